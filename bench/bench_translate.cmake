# The translated copy of a print list through the translation table beside
# GNU grep finding the same keys in the same list (Debian: libbenchmark-dev,
# grep). A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET druckhof_app)
  add_executable(bench_translate ${CMAKE_CURRENT_LIST_DIR}/bench_translate.cpp)
  target_link_libraries(bench_translate PRIVATE $<TARGET_LINKER_FILE:trovwin> druckhof_app benchmark::benchmark)
  add_dependencies(bench_translate trovwin)
endif()
