# X/y plot frames: 20 frames of 1,000 segments (band and envelope modes,
# hatching on) drawn into a 1280 x 1024 back buffer and written as PNG,
# beside gnuplot drawing the same data with filledcurves into a PNG of the
# same size (Debian: libbenchmark-dev; to run: gnuplot-nox). A benchmark,
# not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET trovgrft)
  add_executable(bench_xyplot ${CMAKE_CURRENT_LIST_DIR}/bench_xyplot.cpp)
  target_link_libraries(bench_xyplot PRIVATE trovgrft trovplat benchmark::benchmark)
endif()
