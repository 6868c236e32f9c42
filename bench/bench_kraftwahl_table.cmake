# The selection table of Kraftwahl with 10,000 open rows: one click (the
# pending click taken, the area cleared, every item added again, the
# visible part drawn headless) beside Qt's QTableView on a
# QStandardItemModel of 10,000 x 8 (offscreen) changing one row and
# painting its viewport into a QImage. One run; the counter "ratio" is the
# table's time over Qt's. A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
find_package(Qt5 QUIET COMPONENTS Widgets)
if(benchmark_FOUND AND Qt5Widgets_FOUND AND TARGET Kraftwahl)
  file(GLOB _kw_app ${CMAKE_SOURCE_DIR}/kraftwahl/app/*.cpp)
  list(FILTER _kw_app EXCLUDE REGEX "/main\\.cpp$")
  add_executable(bench_kraftwahl_table ${CMAKE_CURRENT_LIST_DIR}/bench_kraftwahl_table.cpp
                                       ${CMAKE_SOURCE_DIR}/kraftwahl/app/main.cpp ${_kw_app})
  target_compile_definitions(bench_kraftwahl_table PRIVATE KW_NO_MAIN
                             TROV_BENCH_DATA="${TROV_DATA_OUT}/DATA")
  target_include_directories(bench_kraftwahl_table PRIVATE ${CMAKE_SOURCE_DIR}/kraftwahl/app
                                                           ${CMAKE_SOURCE_DIR}/grafik/include)
  target_link_libraries(bench_kraftwahl_table PRIVATE $<TARGET_LINKER_FILE:trovwin> kraftwahl_core
                                                      trovplat benchmark::benchmark Qt5::Widgets)
  add_dependencies(bench_kraftwahl_table trovwin screen_fonts kraftwahl_pictures)
endif()
