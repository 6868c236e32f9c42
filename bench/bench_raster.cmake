# The page raster engine beside cairo on A1 and RGB24 image surfaces: spans,
# lines, glyph blits and an A4 page composed from placed blocks (Debian:
# libbenchmark-dev, libcairo2-dev). A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_RASTER_CAIRO QUIET IMPORTED_TARGET cairo)
endif()
if(benchmark_FOUND AND BENCH_RASTER_CAIRO_FOUND AND TARGET kvlraster)
  add_executable(bench_raster ${CMAKE_CURRENT_LIST_DIR}/bench_raster.cpp)
  target_link_libraries(bench_raster PRIVATE kvlraster trovplat benchmark::benchmark
                                             PkgConfig::BENCH_RASTER_CAIRO)
endif()
