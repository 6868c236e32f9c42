# details: the positions library against SQLite (Debian: libsqlite3-dev,
# libbenchmark-dev): reading at start, sorting the list, compaction at the end.
find_package(benchmark REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(DETAILSBENCH_SQLITE REQUIRED IMPORTED_TARGET sqlite3)

add_executable(bench_details ${CMAKE_CURRENT_LIST_DIR}/bench_details.cpp)
target_link_libraries(bench_details PRIVATE details_core benchmark::benchmark PkgConfig::DETAILSBENCH_SQLITE)
