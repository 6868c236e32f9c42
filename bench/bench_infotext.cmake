# Info-text rows added with automatic scrolling beside cairo scrolling an
# image surface and showing each row (Debian: libbenchmark-dev,
# libcairo2-dev). A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_INFOTEXT_CAIRO QUIET IMPORTED_TARGET cairo)
endif()
if(benchmark_FOUND AND BENCH_INFOTEXT_CAIRO_FOUND AND TARGET trovgrft)
  add_executable(bench_infotext ${CMAKE_CURRENT_LIST_DIR}/bench_infotext.cpp)
  target_link_libraries(bench_infotext PRIVATE trovgrft trovwin trovplat benchmark::benchmark
                                               PkgConfig::BENCH_INFOTEXT_CAIRO)
endif()
