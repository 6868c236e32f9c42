# The load-collective generation: the stepper and filters beside a bare
# odometer over the same states, and keeping distinct collectives in the
# red-black tree beside std::set (Debian: libbenchmark-dev). A benchmark,
# not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET nachweise)
  add_executable(bench_lkomgen ${CMAKE_CURRENT_LIST_DIR}/bench_lkomgen.cpp)
  target_link_libraries(bench_lkomgen PRIVATE nachweise benchmark::benchmark)
endif()
