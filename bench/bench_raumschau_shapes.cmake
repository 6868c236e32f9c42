# The shape builders of the 3D viewer against OpenCASCADE reading the same
# finished shapes from BRep and STEP, and half-space cuts against the bare
# Boolean cut (Debian: libbenchmark-dev, libocct-data-exchange-dev).
find_package(benchmark REQUIRED)
if(TARGET viewer_shapes AND TARGET occt_step)
  add_executable(bench_raumschau_shapes ${CMAKE_CURRENT_LIST_DIR}/bench_raumschau_shapes.cpp)
  target_link_libraries(bench_raumschau_shapes PRIVATE viewer_shapes occt_step benchmark::benchmark)
endif()
