# Loading a waste bin of 10,000 object descriptions and storing one more
# object in it, beside GNU find and cat reading the same descriptions, in
# one run. A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET deskapp)
  add_executable(bench_storage ${CMAKE_CURRENT_LIST_DIR}/bench_storage.cpp)
  target_link_libraries(bench_storage PRIVATE deskapp deskcore trovwin benchmark::benchmark)
endif()
