# Document loading of the 3D viewer against the bare RapidJSON parse
# (Debian: libbenchmark-dev, rapidjson-dev). Uses the document generator of
# raumschau-doc.
find_package(benchmark REQUIRED)
if(TARGET viewer_model)
  add_executable(bench_raumschau_doc ${CMAKE_CURRENT_LIST_DIR}/bench_raumschau_doc.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/../viewer3d/model/tool/doc_gen.cpp)
  target_include_directories(bench_raumschau_doc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../viewer3d/model/tool)
  target_include_directories(bench_raumschau_doc SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIR})
  target_link_libraries(bench_raumschau_doc PRIVATE viewer_model benchmark::benchmark)
endif()
