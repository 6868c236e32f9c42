# Tree views: a generated tree file of 10^5 elements read and laid out fully
# open beside Qt's QStandardItemModel built from the same file, and adding
# to a flat child list of 10^3 to 10^5 elements (Debian: libbenchmark-dev,
# qtbase5-dev). A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
find_package(Qt5 COMPONENTS Gui QUIET)
if(benchmark_FOUND AND Qt5Gui_FOUND AND TARGET trovgrft)
  add_executable(bench_treeview ${CMAKE_CURRENT_LIST_DIR}/bench_treeview.cpp)
  target_link_libraries(bench_treeview PRIVATE trovgrft trovplat benchmark::benchmark Qt5::Gui)
endif()
