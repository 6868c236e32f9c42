# The backup selection sheet: sorting 5,000 index entries by name and by
# date beside SQLite's ORDER BY on the same keys, and one scroll step of the
# list of 5,000 items beside cairo painting the visible items into an image
# surface (Debian: libbenchmark-dev, libsqlite3-dev, libcairo2-dev). A
# benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_BACKUPSHEET_SQLITE QUIET IMPORTED_TARGET sqlite3)
  pkg_check_modules(BENCH_BACKUPSHEET_CAIRO QUIET IMPORTED_TARGET cairo)
endif()
if(benchmark_FOUND AND BENCH_BACKUPSHEET_SQLITE_FOUND AND BENCH_BACKUPSHEET_CAIRO_FOUND AND TARGET deskapp)
  add_executable(bench_backupsheet ${CMAKE_CURRENT_LIST_DIR}/bench_backupsheet.cpp)
  target_link_libraries(bench_backupsheet PRIVATE deskapp deskcore trovwin benchmark::benchmark
                                                  PkgConfig::BENCH_BACKUPSHEET_SQLITE PkgConfig::BENCH_BACKUPSHEET_CAIRO)
  target_compile_definitions(bench_backupsheet PRIVATE TROV_SCREEN_FONTS="${CMAKE_BINARY_DIR}/data/DATA/SCREEN"
                                                       TROV_DATA_DIR="${CMAKE_BINARY_DIR}/data/DATA")
  foreach(t screen_fonts deskpictures)
    if(TARGET ${t})
      add_dependencies(bench_backupsheet ${t})
    endif()
  endforeach()
endif()
