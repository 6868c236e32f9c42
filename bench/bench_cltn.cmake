# Collection library benchmark: StrMap and HashBase against std::map and
# std::unordered_map (Debian: libbenchmark-dev).
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET cltn)
  add_executable(bench_cltn ${CMAKE_CURRENT_LIST_DIR}/bench_cltn.cpp)
  target_link_libraries(bench_cltn PRIVATE cltn benchmark::benchmark)
endif()
