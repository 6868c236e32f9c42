# Scanning the applications' chapter declarations (#NADS) of 200 program
# folders with two definition files each, beside GNU grep listing the same
# files. A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET nad)
  add_executable(bench_appscan ${CMAKE_CURRENT_LIST_DIR}/bench_appscan.cpp)
  target_link_libraries(bench_appscan PRIVATE nad benchmark::benchmark)
endif()
