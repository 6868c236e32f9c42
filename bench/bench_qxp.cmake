# Export-file reading against a RapidJSON DOM parse of the same objects and
# links (Debian: libbenchmark-dev, rapidjson-dev); and the driver of long
# mutation runs over the sample export file (build it with TROV_SANITIZE).
find_package(benchmark QUIET)
find_path(QXPBENCH_RAPIDJSON_DIR rapidjson/document.h)
if(benchmark_FOUND AND QXPBENCH_RAPIDJSON_DIR AND TARGET trovtools)
  add_executable(bench_qxp ${CMAKE_CURRENT_LIST_DIR}/bench_qxp.cpp)
  target_include_directories(bench_qxp SYSTEM PRIVATE ${QXPBENCH_RAPIDJSON_DIR})
  target_link_libraries(bench_qxp PRIVATE trovtools benchmark::benchmark)
endif()
if(TARGET trovtools)
  add_executable(qxp_mutate_run ${CMAKE_CURRENT_LIST_DIR}/qxp_mutate_run.cpp)
  target_include_directories(qxp_mutate_run PRIVATE ${CMAKE_SOURCE_DIR}/qvelib/testutil)
  target_link_libraries(qxp_mutate_run PRIVATE trovtools)
endif()
