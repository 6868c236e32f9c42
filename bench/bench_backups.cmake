# The backup index of a medium with 5,000 header files beside cat of the
# same files, and loading a 200 MB category of 50 files beside cp of them,
# in one run. A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET deskcore)
  add_executable(bench_backups ${CMAKE_CURRENT_LIST_DIR}/bench_backups.cpp)
  target_link_libraries(bench_backups PRIVATE deskcore trovwin benchmark::benchmark)
endif()
