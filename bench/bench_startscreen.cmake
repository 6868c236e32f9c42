# The start screen's 40 cross-fade steps and 61 cloud frames into the back
# buffer against Magick++ blending the same frames (BlendCompositeOp)
# (Debian: libbenchmark-dev, libmagick++-dev).
find_package(benchmark QUIET)
find_package(PkgConfig QUIET)
if(benchmark_FOUND AND PkgConfig_FOUND)
  pkg_check_modules(BENCH_START_MAGICKXX QUIET IMPORTED_TARGET Magick++)
endif()
if(benchmark_FOUND AND BENCH_START_MAGICKXX_FOUND AND TARGET deskapp)
  add_executable(bench_startscreen ${CMAKE_CURRENT_LIST_DIR}/bench_startscreen.cpp)
  target_link_libraries(bench_startscreen PRIVATE $<TARGET_LINKER_FILE:trovwin> deskapp benchmark::benchmark
                                                  PkgConfig::BENCH_START_MAGICKXX)
endif()
