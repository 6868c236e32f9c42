# Text runs of the print manager beside cairo setting the same text in the
# same face and size on an A1 surface (Debian: libbenchmark-dev,
# libcairo2-dev, fonts-urw-base35). A benchmark, not a test. Included from
# bench/.
find_package(benchmark QUIET)
find_package(PkgConfig QUIET)
find_package(Freetype QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_TEXTRUN_CAIRO QUIET IMPORTED_TARGET cairo cairo-ft)
endif()
if(benchmark_FOUND AND BENCH_TEXTRUN_CAIRO_FOUND AND Freetype_FOUND AND TARGET kvloutput)
  add_executable(bench_textrun ${CMAKE_CURRENT_LIST_DIR}/bench_textrun.cpp)
  target_link_libraries(bench_textrun PRIVATE kvloutput kvlraster trovwin trovplat
                                              benchmark::benchmark Freetype::Freetype
                                              PkgConfig::BENCH_TEXTRUN_CAIRO)
  target_compile_definitions(bench_textrun PRIVATE TROV_DATA_OUT="${CMAKE_BINARY_DIR}/data")
  add_dependencies(bench_textrun kvl_fonts)
endif()
