# A document tab of 10,000 objects in one assembly: selecting the
# assembly's row, a rubber band over all, "Alles anzeigen" with every row
# hidden; beside Qt and OpenCASCADE doing the same bare. One run on a
# private Xvfb; the counter "ratio" of a tab benchmark is its time over the
# bare time of the same command.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET raumschau_core)
  add_executable(bench_raumschau_tree ${CMAKE_CURRENT_LIST_DIR}/bench_raumschau_tree.cpp)
  target_include_directories(bench_raumschau_tree PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests)
  target_link_libraries(bench_raumschau_tree PRIVATE raumschau_core trovplat benchmark::benchmark)
endif()
