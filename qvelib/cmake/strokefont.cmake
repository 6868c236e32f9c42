# The built-in stroke font: strokefont_gen (data/strokefont) turns the Hershey
# Roman simplex font into the int16 table of the stroke text, generated into
# the build tree and compiled into the window library.
if(TARGET trovwin)
  find_file(TROV_HERSHEY_ROMAN_SIMPLEX rowmans.jhf
            PATHS /usr/share/hershey-fonts NO_DEFAULT_PATH)
  if(NOT TROV_HERSHEY_ROMAN_SIMPLEX)
    message(FATAL_ERROR "rowmans.jhf not found: the stroke font needs hershey-fonts-data")
  endif()
  set(TROV_STROKE_FONT_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/px_stroke_font.cpp)
  add_custom_command(
    OUTPUT ${TROV_STROKE_FONT_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND strokefont_gen ${TROV_HERSHEY_ROMAN_SIMPLEX} ${TROV_STROKE_FONT_SOURCE}
    DEPENDS strokefont_gen ${TROV_HERSHEY_ROMAN_SIMPLEX}
    COMMENT "Stroke font from ${TROV_HERSHEY_ROMAN_SIMPLEX}"
    VERBATIM)
  target_sources(trovwin PRIVATE ${TROV_STROKE_FONT_SOURCE})
endif()
