# Helpers shared by every folder of the build.

# The main of every test program (private HOME, XDG folders, TMPDIR, TEMP)
# and the TempDir helper (trov_test_dir.h).
add_library(trov_test_main STATIC ${CMAKE_SOURCE_DIR}/platform/tests/support/test_main.cpp)
target_include_directories(trov_test_main PUBLIC ${CMAKE_SOURCE_DIR}/platform/tests/support)
target_link_libraries(trov_test_main PUBLIC GTest::gtest)

# Test programs are mostly GoogleTest macros: optimising them took a third
# of their compile time and debug info most of the rest. They need neither;
# the code they test keeps the build type's flags.
# Under the sanitizers the libraries and programs they test are
# instrumented, the test programs' own code is not: that halves their
# compile time, and the run-time still watches every allocation and every
# access the instrumented code makes.
# TROV_SANITIZED tells them that the run-time is there all the same.
if(TROV_SANITIZE)
  set(_trov_test_options -O0 -g0 -fno-sanitize=all -DTROV_SANITIZED=1)
else()
  set(_trov_test_options -O0 -g0)
endif()
set(TROV_TEST_COMPILE_OPTIONS ${_trov_test_options} CACHE STRING
    "Extra compile options of the test programs")

# GoogleTest and the standard headers the tests share, parsed once: every
# test program of the build takes this precompiled header (trov_add_tests).
# A program of its own carries it, so that it is compiled with exactly the
# flags of the test programs (executables: -fPIE) and none of the folder
# macros a test program adds (they would make it unusable for the others).
add_executable(trov_test_pch ${CMAKE_SOURCE_DIR}/cmake/pch_host.cpp)
target_link_libraries(trov_test_pch PRIVATE GTest::gtest)
target_compile_options(trov_test_pch PRIVATE ${TROV_TEST_COMPILE_OPTIONS})
target_precompile_headers(trov_test_pch PRIVATE
  <gtest/gtest.h> <algorithm> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <iterator> <map> <memory> <set> <sstream> <string> <vector>)
set_target_properties(trov_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TROV_TESTBIN_DIR})

# trov_add_tests(<name> LIBS <libs...> [SOURCES <files...>] [TEST_DIR <dir>] [NO_PCH])
# One test executable per library, area or program family; without SOURCES
# every *.cpp of the tests folder is taken. TEST_DIR is that folder (the
# fixtures lie there); by default tests/ of the calling folder. NO_PCH for
# test programs on Qt: Qt compiles them position-independent (-fPIC), which
# the shared precompiled header is not.
function(trov_add_tests name)
  cmake_parse_arguments(T "NO_PCH" "TEST_DIR" "LIBS;SOURCES" ${ARGN})
  if(NOT T_TEST_DIR)
    set(T_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${T_TEST_DIR}/*.cpp)
  endif()
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  # The window library's shared object carries the platform layer. A test
  # that also links a static library built on the platform alone (the
  # raster engine) would otherwise pull archive copies of platform objects
  # in before it: two definitions, which AddressSanitizer refuses. Named as
  # a file, the shared object stands first on the link line.
  if("trovwin" IN_LIST T_LIBS)
    target_link_libraries(${name} PRIVATE $<TARGET_LINKER_FILE:trovwin>)
    add_dependencies(${name} trovwin)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} trov_test_main pthread)
  target_compile_options(${name} PRIVATE ${TROV_TEST_COMPILE_OPTIONS})
  if(NOT T_NO_PCH)
    target_precompile_headers(${name} REUSE_FROM trov_test_pch)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TROV_TEST_SOURCE_DIR="${T_TEST_DIR}"
    TROV_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    TROV_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    TROV_TESTBIN_DIR="${TROV_TESTBIN_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "TROVDISPLAY=headless")
endfunction()

# Script tests run under this wrapper: private HOME, XDG folders, TMPDIR
# and TEMP, removed afterwards (add_test(... COMMAND ${TROV_PRIVATE_ENV} ...)).
set(TROV_PRIVATE_ENV ${CMAKE_SOURCE_DIR}/cmake/private_env.sh)

# trov_test_program(<target>): a program only tests start; it is built into
# ${TROV_TESTBIN_DIR} (TROV_TESTBIN_DIR in the tests), never into bin/.
function(trov_test_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TROV_TESTBIN_DIR})
endfunction()
