# A table block of 50,000 rows of 200 characters with in-line escapes: read
# and searched for a term in its last row, beside grep -i -n -F over the
# same rows without escapes (Debian: libbenchmark-dev, grep). A benchmark,
# not a test. Included from bench/.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET trovgrft)
  add_executable(bench_kvltable ${CMAKE_CURRENT_LIST_DIR}/bench_kvltable.cpp)
  target_link_libraries(bench_kvltable PRIVATE trovgrft trovplat benchmark::benchmark)
endif()
