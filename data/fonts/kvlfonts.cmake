# Makes the print-list fonts of one resolution folder (see CMakeLists.txt):
# cmake -DBFFGEN= -DDIR= -DDPI= -DURW= -DURWT1= -DTROV= -DSTAMP= -DFONTS=name|face|percent[|widening[|cell room at 180 dpi]],...
# The kerning pairs come from the metrics files of the faces' Type 1 cuts.
file(MAKE_DIRECTORY ${DIR})
string(REPLACE "," ";" _fonts "${FONTS}")
foreach(entry IN LISTS _fonts)
  string(REPLACE "|" ";" _e "${entry}")
  list(GET _e 0 _name)
  list(GET _e 1 _face)
  list(GET _e 2 _pct)
  set(_bold)
  set(_room)
  list(LENGTH _e _n)
  if(_n GREATER 3)
    list(GET _e 3 _w)
    set(_bold --embolden ${_w})
  endif()
  if(_n GREATER 4 AND DPI EQUAL 180)
    list(GET _e 4 _r)
    set(_room --cell-room ${_r})
  endif()
  # 8 points at DPI, in pixels, times the percentage, rounded.
  math(EXPR _px "(8 * ${DPI} * ${_pct} + 3600) / 7200")
  execute_process(
    COMMAND ${BFFGEN} --kvl --size ${_px} ${_bold} ${_room} --kern --afm ${URWT1}/${_face}.afm
            --symbol ${URW}/StandardSymbolsPS.otf
            --signs ${TROV} ${URW}/${_face}.otf ${DIR}/${_name}.BFF
    RESULT_VARIABLE _rc OUTPUT_QUIET)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "bffgen failed for ${DIR}/${_name}.BFF")
  endif()
endforeach()
file(TOUCH ${STAMP})
