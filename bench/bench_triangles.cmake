# Triangle drawing of the window library beside cairo filling the same
# triangles (a benchmark, not a test). Included from bench/.
find_package(benchmark QUIET)
find_package(PkgConfig QUIET)
if(benchmark_FOUND AND PkgConfig_FOUND AND TARGET trovwin)
  pkg_check_modules(BENCH_TRI_CAIRO QUIET IMPORTED_TARGET cairo)
  if(BENCH_TRI_CAIRO_FOUND)
    add_executable(bench_triangles ${CMAKE_CURRENT_LIST_DIR}/bench_triangles.cpp)
    target_link_libraries(bench_triangles PRIVATE trovwin trovplat benchmark::benchmark
                                                  PkgConfig::BENCH_TRI_CAIRO)
  endif()
endif()
