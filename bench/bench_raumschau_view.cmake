# Redraws of the viewer's base 3D view against OpenCASCADE's own sample path
# (a bare Xw_Window with V3d_View and AIS_InteractiveContext) on the same
# 2,000 solids, in one run on a private Xvfb (Debian: libbenchmark-dev,
# xvfb, the OpenCASCADE packages). Cross-check: DRAWEXE (occt-draw) with
# vinit, vdisplay, vfit, vfps on raumschau-viewprobe --write-brep's file.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET viewer_views)
  add_executable(bench_raumschau_view ${CMAKE_CURRENT_LIST_DIR}/bench_raumschau_view.cpp)
  target_include_directories(bench_raumschau_view PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests)
  target_link_libraries(bench_raumschau_view PRIVATE viewer_views viewprobe_scene trovplat
                                                     benchmark::benchmark)
endif()
