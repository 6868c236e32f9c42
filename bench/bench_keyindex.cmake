# Key index benchmark: the B-tree index files against SQLite and LMDB
# (Debian: libsqlite3-dev, liblmdb-dev, libbenchmark-dev).
find_package(benchmark REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KEYBENCH_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
find_library(KEYBENCH_LMDB_LIB lmdb REQUIRED)
find_path(KEYBENCH_LMDB_INCLUDE lmdb.h REQUIRED)

add_executable(bench_keyindex ${CMAKE_CURRENT_LIST_DIR}/bench_keyindex.cpp)
target_include_directories(bench_keyindex PRIVATE ${KEYBENCH_LMDB_INCLUDE})
target_link_libraries(bench_keyindex PRIVATE trovwin benchmark::benchmark PkgConfig::KEYBENCH_SQLITE
                      ${KEYBENCH_LMDB_LIB})
