# Werkgriff's opening and saving of an external component beside `7za e`
# and `7za a` on the same files, in one run. A benchmark, not a test.
# Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET werkgriff_core)
  add_executable(bench_werkgriff ${CMAKE_CURRENT_LIST_DIR}/bench_werkgriff.cpp)
  target_link_libraries(bench_werkgriff PRIVATE werkgriff_core benchmark::benchmark)
endif()
