# A document tab of 10,000 named objects, half hidden and a quarter
# transparent: its view state saved into the state file and restored on a
# reload, beside QSettings writing and reading the same keys alone plus
# OpenCASCADE erasing and setting the same shapes with one redraw. One run
# on a private Xvfb; the counter "ratio" of a tab benchmark is its time over
# the bare time.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET raumschau_core)
  add_executable(bench_raumschau_state ${CMAKE_CURRENT_LIST_DIR}/bench_raumschau_state.cpp)
  target_include_directories(bench_raumschau_state PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests)
  target_link_libraries(bench_raumschau_state PRIVATE raumschau_core trovplat benchmark::benchmark)
endif()
