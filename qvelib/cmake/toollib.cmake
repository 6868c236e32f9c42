# The shared program library (trovtools, static): pointer arrays, text
# routines and text blocks, parameter blocks and names, export files, and
# the view-area engine (areas, painter, events, lists, edit field). It
# allocates through the window library, so it sits on trovwin.
file(GLOB TROVTOOLS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/toollib/*.cpp)
add_library(trovtools STATIC ${TROVTOOLS_SOURCES})
target_include_directories(trovtools PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
# The view areas draw the image lists of check items as tree views do.
target_link_libraries(trovtools PUBLIC trovgrft trovwin)

trov_add_tests(trovtools_tests LIBS trovtools TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/toollib/tests)
if(TARGET trovtools_tests)
  target_include_directories(trovtools_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/toollib
                                                     ${CMAKE_CURRENT_SOURCE_DIR}/internal
                                                     ${CMAKE_CURRENT_SOURCE_DIR}/testutil)
  # The sample files of the demo installation.
  trov_test_paths(trovtools_tests
    TROV_DEMO_DATA_DIR "${CMAKE_SOURCE_DIR}/data/demo/DATA"
    TROV_DATA_DIR "${CMAKE_BINARY_DIR}/data/DATA")
endif()
# The damaged export files make the readers print messages: those cases run
# in a program of their own, since a screen opened by a view-area case in
# the same process would turn a message into a sheet waiting for input.
trov_add_tests(trovtools_file_tests LIBS trovtools TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/toollib/tests/files)
if(TARGET trovtools_file_tests)
  target_include_directories(trovtools_file_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/toollib
                                                          ${CMAKE_CURRENT_SOURCE_DIR}/toollib/tests
                                                          ${CMAKE_CURRENT_SOURCE_DIR}/internal
                                                          ${CMAKE_CURRENT_SOURCE_DIR}/testutil)
  trov_test_paths(trovtools_file_tests TROV_DEMO_DATA_DIR "${CMAKE_SOURCE_DIR}/data/demo/DATA")
endif()

# Demo programs of the shared program library: one source file each in
# toollib/demo/.
file(GLOB TROVTOOLS_DEMOS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/toollib/demo/*.cpp)
foreach(src ${TROVTOOLS_DEMOS})
  get_filename_component(demo ${src} NAME_WE)
  add_executable(${demo} ${src})
  target_link_libraries(${demo} PRIVATE trovtools)
  if(TARGET trovtools_tests)
    add_dependencies(trovtools_tests ${demo})
  endif()
endforeach()
