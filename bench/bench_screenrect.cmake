# Save_Screen_Rectangle + Restore_Screen_Rectangle of a whole 1280 x 1024
# headless screen beside dd writing and reading the same bytes in 20,000-byte
# blocks in the same folder (Debian: libbenchmark-dev, coreutils). A
# benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET trovwin)
  add_executable(bench_screenrect ${CMAKE_CURRENT_LIST_DIR}/bench_screenrect.cpp)
  target_link_libraries(bench_screenrect PRIVATE trovwin trovplat benchmark::benchmark)
endif()
