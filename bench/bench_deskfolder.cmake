# Reading a project folder of 2,000 components (index, symbols, 20,000
# files to size, a free name), beside GNU find and cat in one run. A
# benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET deskcore)
  add_executable(bench_deskfolder ${CMAKE_CURRENT_LIST_DIR}/bench_deskfolder.cpp)
  target_link_libraries(bench_deskfolder PRIVATE deskcore benchmark::benchmark)
endif()
