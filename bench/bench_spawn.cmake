# Waiting child starts through the process functions beside dash starting the
# same program in a loop (Debian: libbenchmark-dev, dash). A benchmark, not a
# test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET trovwin)
  add_executable(bench_spawn ${CMAKE_CURRENT_LIST_DIR}/bench_spawn.cpp)
  target_link_libraries(bench_spawn PRIVATE trovwin trovplat benchmark::benchmark)
endif()
