# Counting every data category of 500 components in a folder of 25,000
# files, beside GNU find matching the same patterns in one run. A
# benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET deskcore)
  add_executable(bench_catwalk ${CMAKE_CURRENT_LIST_DIR}/bench_catwalk.cpp)
  target_link_libraries(bench_catwalk PRIVATE deskcore benchmark::benchmark)
endif()
