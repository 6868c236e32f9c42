# The red-black tree of the load-collective generation beside glibc tsearch
# and std::set (Debian: libbenchmark-dev). A benchmark, not a test.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET nachweise)
  add_executable(bench_rbtree ${CMAKE_CURRENT_LIST_DIR}/bench_rbtree.cpp)
  target_link_libraries(bench_rbtree PRIVATE nachweise benchmark::benchmark)
endif()
