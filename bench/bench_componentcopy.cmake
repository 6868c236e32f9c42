# Copying a component's files beside `cp --preserve=timestamps` of the same
# files, in one run. A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET deskcore)
  add_executable(bench_componentcopy ${CMAKE_CURRENT_LIST_DIR}/bench_componentcopy.cpp)
  target_link_libraries(bench_componentcopy PRIVATE $<TARGET_LINKER_FILE:trovwin> deskcore benchmark::benchmark)
  add_dependencies(bench_componentcopy trovwin)
endif()
