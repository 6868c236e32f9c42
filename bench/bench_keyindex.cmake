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

# The same with a large node cache, built from the index sources directly:
# for comparison only, the library keeps its ten entries.
add_executable(bench_keyindex_bigcache ${CMAKE_CURRENT_LIST_DIR}/bench_keyindex.cpp
               ${CMAKE_CURRENT_LIST_DIR}/../qvelib/files/treeio.cpp
               ${CMAKE_CURRENT_LIST_DIR}/../qvelib/files/stdiofct.cpp)
target_compile_definitions(bench_keyindex_bigcache PRIVATE TREEIO_CACHE_ENTRIES=4096 KEYBENCH_CACHE=4096)
target_include_directories(bench_keyindex_bigcache PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../qvelib/include
                           ${CMAKE_CURRENT_LIST_DIR}/../qvelib/files ${KEYBENCH_LMDB_INCLUDE})
target_link_libraries(bench_keyindex_bigcache PRIVATE trovplat benchmark::benchmark PkgConfig::KEYBENCH_SQLITE
                      ${KEYBENCH_LMDB_LIB})
