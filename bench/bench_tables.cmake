# Table benchmark: the sheets' table store against an in-memory SQLite table
# of the same columns (Debian: libsqlite3-dev, libbenchmark-dev).
find_package(benchmark QUIET)
find_package(PkgConfig QUIET)
if(benchmark_FOUND AND PkgConfig_FOUND AND TARGET trovwin)
  pkg_check_modules(TABLEBENCH_SQLITE QUIET IMPORTED_TARGET sqlite3)
  if(TABLEBENCH_SQLITE_FOUND)
    add_executable(bench_tables ${CMAKE_CURRENT_LIST_DIR}/bench_tables.cpp)
    target_link_libraries(bench_tables PRIVATE trovwin trovplat benchmark::benchmark
                                               PkgConfig::TABLEBENCH_SQLITE)
  endif()
endif()
