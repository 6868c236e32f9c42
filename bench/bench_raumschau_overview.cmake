# One wheel step of a document tab's default view with its overview
# following (camera copy, fit with margin over every vertex, the band, both
# redraws) against OpenCASCADE's own path for the same work: two bare
# V3d_Views, the camera copied, V3d_View::FitAll on bounding boxes, both
# redrawn. One run on a private Xvfb (Debian: libbenchmark-dev, xvfb, the
# OpenCASCADE packages); the widget benchmark's counter "ratio" is its time
# per step over the bare time.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET raumschau_core)
  add_executable(bench_raumschau_overview ${CMAKE_CURRENT_LIST_DIR}/bench_raumschau_overview.cpp)
  target_include_directories(bench_raumschau_overview PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests)
  target_link_libraries(bench_raumschau_overview PRIVATE raumschau_core trovplat
                                                         benchmark::benchmark)
endif()
