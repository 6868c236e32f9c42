# The desk's text viewer on a 200,000-line file: a redraw of the text area at
# line 190,000 beside sed printing the same lines, and a forward search to
# the last hit beside grep -n -i -F, in one run. A benchmark, not a test.
# Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET deskapp)
  add_executable(bench_textview ${CMAKE_CURRENT_LIST_DIR}/bench_textview.cpp)
  target_link_libraries(bench_textview PRIVATE deskapp trovwin benchmark::benchmark)
endif()
