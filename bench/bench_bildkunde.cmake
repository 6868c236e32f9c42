# The picture-information tool on 200 pictures against ImageMagick's
# `identify` on the same pictures, one process start per picture each
# (Debian: libbenchmark-dev, imagemagick).
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET Bildkunde AND TARGET nconvert)
  add_executable(bench_bildkunde ${CMAKE_CURRENT_LIST_DIR}/bench_bildkunde.cpp)
  target_link_libraries(bench_bildkunde PRIVATE trovplat benchmark::benchmark)
  target_compile_definitions(bench_bildkunde PRIVATE TROV_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(bench_bildkunde Bildkunde nconvert)
endif()
