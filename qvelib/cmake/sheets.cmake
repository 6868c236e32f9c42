# The sheet tests run sheet_gallery with the screen fonts of the build's
# data folder.
if(TARGET trovwin_sheets_tests)
  trov_test_paths(trovwin_sheets_tests
    TROV_DATA_DIR "${CMAKE_BINARY_DIR}/data/DATA")
  add_dependencies(trovwin_sheets_tests screen_fonts)
endif()
