# The text editor on a file of 10^5 lines with tabs: loading, paging through
# the whole file with Page Down (each page drawn into the headless back
# buffer), replacing a word throughout and saving; beside Qt's QTextDocument
# with QPlainTextDocumentLayout (loading, each page's rows drawn with
# QTextLayout into a QImage) and Debian's ed (",s/../../g" and "w")
# (Debian: libbenchmark-dev, qtbase5-dev, ed). A benchmark, not a test.
# Included from bench/.
find_package(benchmark QUIET)
find_package(Qt5 COMPONENTS Widgets QUIET)
if(benchmark_FOUND AND Qt5Widgets_FOUND AND TARGET zeilwerk_core)
  add_executable(bench_zeilwerk ${CMAKE_CURRENT_LIST_DIR}/bench_zeilwerk.cpp)
  target_link_libraries(bench_zeilwerk PRIVATE $<TARGET_LINKER_FILE:trovwin> zeilwerk_core trovplat
                                               benchmark::benchmark Qt5::Widgets)
  add_dependencies(bench_zeilwerk trovwin)
endif()
