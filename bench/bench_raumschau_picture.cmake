# The picture of the screenshot dialog: the probe's steel frame rendered off
# screen by the print view into a PNG of 15 x 10 cm at 300 and 1200 DPI,
# side by side with OpenCASCADE's Draw harness (DRAWEXE, Debian's
# occt-draw: vinit, vdisplay, vfit, vdump of the same BRep at the same
# size), in one run on a private Xvfb (Debian: libbenchmark-dev, xvfb,
# occt-draw). The counter "ratio" of the print view's benchmarks is its
# time per picture over DRAWEXE's.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET raumschau_core AND TARGET viewprobe_scene)
  add_executable(bench_raumschau_picture ${CMAKE_CURRENT_LIST_DIR}/bench_raumschau_picture.cpp)
  target_include_directories(bench_raumschau_picture PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests)
  target_link_libraries(bench_raumschau_picture PRIVATE raumschau_core viewprobe_scene trovplat
                                                        benchmark::benchmark)
endif()
