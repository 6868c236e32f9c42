# The desktop's data services beside their peers in one run: category
# archives (12-bit LZW) beside `compress -b 12` (ncompress), a backup
# beside `tar -cf`, uuencoding a package beside `uuencode` (sharutils).
# A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET deskcore)
  add_executable(bench_catdata ${CMAKE_CURRENT_LIST_DIR}/bench_catdata.cpp)
  target_link_libraries(bench_catdata PRIVATE $<TARGET_LINKER_FILE:trovwin> deskcore benchmark::benchmark)
  add_dependencies(bench_catdata trovwin)
endif()
