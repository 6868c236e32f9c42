# The picture view's full redraw step (project, sort, light, shade,
# background, draw) beside cairo filling and stroking the same projected
# polygons in the same order (Debian: libbenchmark-dev, libcairo2-dev). A
# benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_BILDRAUM_CAIRO QUIET IMPORTED_TARGET cairo)
endif()
if(benchmark_FOUND AND BENCH_BILDRAUM_CAIRO_FOUND AND TARGET bildraum_core)
  add_executable(bench_bildraum ${CMAKE_CURRENT_LIST_DIR}/bench_bildraum.cpp)
  target_link_libraries(bench_bildraum PRIVATE $<TARGET_LINKER_FILE:trovwin> bildraum_core benchmark::benchmark
                                               PkgConfig::BENCH_BILDRAUM_CAIRO)
  add_dependencies(bench_bildraum trovwin)
endif()
