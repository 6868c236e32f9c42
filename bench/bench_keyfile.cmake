# Key file benchmark: records under 36-byte keys against SQLite
# (Debian: libsqlite3-dev, libbenchmark-dev).
find_package(benchmark REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KEYFILEBENCH_SQLITE REQUIRED IMPORTED_TARGET sqlite3)

add_executable(bench_keyfile ${CMAKE_CURRENT_LIST_DIR}/bench_keyfile.cpp)
target_link_libraries(bench_keyfile PRIVATE trovwin benchmark::benchmark PkgConfig::KEYFILEBENCH_SQLITE)
