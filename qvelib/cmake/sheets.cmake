# The sheet tests run sheet_gallery with the screen fonts of the build's
# data folder.
if(TARGET trovwin_sheets_tests)
  target_compile_definitions(trovwin_sheets_tests PRIVATE
    TROV_DATA_DIR="${CMAKE_BINARY_DIR}/data/DATA")
  add_dependencies(trovwin_sheets_tests screen_fonts)
endif()
