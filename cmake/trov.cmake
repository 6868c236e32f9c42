# Helpers shared by every folder of the build.

# trov_add_tests(<name> LIBS <libs...> [SOURCES <files...>])
# One test executable per library or program family; without SOURCES every
# tests/*.cpp of the calling folder is taken.
function(trov_add_tests name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main pthread)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TROV_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
    TROV_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    TROV_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TROVDISPLAY=headless")
endfunction()
