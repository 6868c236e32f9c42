# View areas: one keystroke in a 5,000-character edit field of 600 x 400
# (rewrap and redraw) beside Qt's QTextLayout laying out and painting the
# same text into a QImage, and a full redraw of an area of 500 texts and
# rectangles beside cairo drawing the same (Debian: libbenchmark-dev,
# qtbase5-dev, libcairo2-dev). A benchmark, not a test. Included from bench/.
find_package(benchmark QUIET)
find_package(Qt5 COMPONENTS Gui QUIET)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_VIEWAREA_CAIRO QUIET IMPORTED_TARGET cairo)
endif()
if(benchmark_FOUND AND Qt5Gui_FOUND AND BENCH_VIEWAREA_CAIRO_FOUND AND TARGET trovtools)
  add_executable(bench_viewarea ${CMAKE_CURRENT_LIST_DIR}/bench_viewarea.cpp)
  target_link_libraries(bench_viewarea PRIVATE trovtools trovwin trovplat benchmark::benchmark
                                               Qt5::Gui PkgConfig::BENCH_VIEWAREA_CAIRO)
  # The edit field's layout entry, which its key loop calls after each key.
  target_include_directories(bench_viewarea PRIVATE ${CMAKE_SOURCE_DIR}/qvelib/toollib)
  # Both sides draw with DejaVu Sans of 15 px: ours from the screen fonts the
  # build makes.
  target_compile_definitions(bench_viewarea
                             PRIVATE TROV_SCREEN_FONTS="${CMAKE_BINARY_DIR}/data/DATA/SCREEN")
  if(TARGET screen_fonts)
    add_dependencies(bench_viewarea screen_fonts)
  endif()
endif()
