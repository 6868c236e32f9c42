# Raster text in font 0 and FONT0.BFF beside cairo show_text (Debian:
# libbenchmark-dev, libcairo2-dev). A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_TEXT_CAIRO QUIET IMPORTED_TARGET cairo)
endif()
if(benchmark_FOUND AND BENCH_TEXT_CAIRO_FOUND AND TARGET trovwin)
  add_executable(bench_text ${CMAKE_CURRENT_LIST_DIR}/bench_text.cpp)
  target_link_libraries(bench_text PRIVATE trovwin trovplat benchmark::benchmark
                                           PkgConfig::BENCH_TEXT_CAIRO)
  target_compile_definitions(bench_text PRIVATE
    TROV_BENCH_SCREEN_FONTS="${CMAKE_BINARY_DIR}/data/DATA/SCREEN")
  add_dependencies(bench_text screen_fonts)
endif()
