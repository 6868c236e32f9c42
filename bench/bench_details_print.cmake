# details: the joined print list <key>.KVL of 500 positions with 100 KB
# lists each against GNU sed doing the same two rewrites on the same files.
find_package(benchmark REQUIRED)
add_executable(bench_details_print ${CMAKE_CURRENT_LIST_DIR}/bench_details_print.cpp)
target_link_libraries(bench_details_print PRIVATE details_core benchmark::benchmark)
