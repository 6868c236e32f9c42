# The RTF export of a generated print list beside pandoc writing the same
# texts and tables from Markdown as RTF (Debian: libbenchmark-dev; pandoc
# for the comparison, skipped without it). A benchmark, not a test.
# Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET druckhof_app)
  add_executable(bench_rtf ${CMAKE_CURRENT_LIST_DIR}/bench_rtf.cpp)
  target_link_libraries(bench_rtf PRIVATE $<TARGET_LINKER_FILE:trovwin> druckhof_app kvl kvloutput kvlraster
                                          benchmark::benchmark)
  add_dependencies(bench_rtf trovwin kvl_fonts)
  target_compile_definitions(bench_rtf PRIVATE TROV_DATA_OUT="${CMAKE_BINARY_DIR}/data")
  # The in-process run of lists the RTF tests use too.
  target_include_directories(bench_rtf PRIVATE ${CMAKE_SOURCE_DIR}/satzlauf/output/tests)
endif()
