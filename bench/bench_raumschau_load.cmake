# A viewer document's load into its object tree (QtOcJSONParser::parse)
# against reading the file plus RapidJSON's bare DOM parse. One run; the
# ratio is printed at the end (Debian: libbenchmark-dev, rapidjson-dev).
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET raumschau_core)
  add_executable(bench_raumschau_load ${CMAKE_CURRENT_LIST_DIR}/bench_raumschau_load.cpp)
  target_include_directories(bench_raumschau_load SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIR})
  target_link_libraries(bench_raumschau_load PRIVATE raumschau_core benchmark::benchmark)
endif()
