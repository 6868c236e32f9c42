# Annex editor sheets: the EN 1990 factor sheet built, drawn and scrolled by
# a page on the headless display, beside Qt painting the same pictures and
# number texts into a QImage (offscreen) (Debian: libbenchmark-dev,
# qtbase5-dev). A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
find_package(Qt5 COMPONENTS Gui QUIET)
if(benchmark_FOUND AND Qt5Gui_FOUND AND TARGET annex_core)
  add_executable(bench_annex_sheets ${CMAKE_CURRENT_LIST_DIR}/bench_annex_sheets.cpp)
  target_link_libraries(bench_annex_sheets PRIVATE annex_core trovtools trovwin trovplat
                                                   benchmark::benchmark Qt5::Gui)
  # The sheet's pictures and the screen fonts as the build makes them.
  target_compile_definitions(bench_annex_sheets
                             PRIVATE TROV_BENCH_DATA="${CMAKE_BINARY_DIR}/data/DATA")
  foreach(t annex_pictures screen_fonts)
    if(TARGET ${t})
      add_dependencies(bench_annex_sheets ${t})
    endif()
  endforeach()
endif()
