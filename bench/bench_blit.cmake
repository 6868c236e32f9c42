# Back-buffer transfers through the X11 backend beside `x11perf -shmput500`
# on a private Xvfb (Debian: libbenchmark-dev; to run: xvfb, x11-apps).
# A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET trovplat)
  add_executable(bench_blit ${CMAKE_CURRENT_LIST_DIR}/bench_blit.cpp)
  target_link_libraries(bench_blit PRIVATE trovplat benchmark::benchmark)
endif()
