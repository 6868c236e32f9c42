# The patch installer's download of a 20 MB patch from the tests' patch
# server, with its progress bar, against curl fetching the same URL
# (Debian: libbenchmark-dev, curl).
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET nachzug_core AND TARGET nachzug_testserver)
  add_executable(bench_nachzug ${CMAKE_CURRENT_LIST_DIR}/bench_nachzug.cpp)
  target_link_libraries(bench_nachzug PRIVATE nachzug_core benchmark::benchmark)
  target_compile_definitions(bench_nachzug PRIVATE TROV_TESTBIN_DIR="${TROV_TESTBIN_DIR}")
  add_dependencies(bench_nachzug nachzug_testserver)
endif()
