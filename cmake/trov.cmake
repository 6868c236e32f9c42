# Helpers shared by every folder of the build.

# The main of every test program (private HOME, XDG folders, TMPDIR, TEMP)
# and the TempDir helper (trov_test_dir.h).
# trov_test_paths.cpp alone knows where the sources and the build lie
# (trov_test_paths.h).
add_library(trov_test_main STATIC ${CMAKE_SOURCE_DIR}/platform/tests/support/test_main.cpp
                                  ${CMAKE_SOURCE_DIR}/platform/tests/support/trov_test_paths.cpp)
target_include_directories(trov_test_main PUBLIC ${CMAKE_SOURCE_DIR}/platform/tests/support)
target_link_libraries(trov_test_main PUBLIC GTest::gtest)
set(_trov_roots "TROV_SOURCE_ROOT=\"${CMAKE_SOURCE_DIR}\"" "TROV_BUILD_ROOT=\"${CMAKE_BINARY_DIR}\"")
if(TROV_SANITIZE)
  list(APPEND _trov_roots TROV_SANITIZED_BUILD=1)
endif()
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/tests/support/trov_test_paths.cpp PROPERTIES
  COMPILE_DEFINITIONS "${_trov_roots}")

# Test programs are mostly GoogleTest macros: optimising them took a third
# of their compile time and debug info most of the rest. They need neither;
# the code they test keeps the build type's flags.
# Under the sanitizers the libraries and programs they test are
# instrumented, the test programs' own code is not: that halves their
# compile time, and the run-time still watches every allocation and every
# access the instrumented code makes. A test program's objects are thus
# compiled exactly as in the normal build (trov_test_options below takes the
# sanitizer flags off again), and the sanitizer build can take them from
# there (TROV_TEST_OBJECTS_FROM).
# In a unit of several test files (TROV_TEST_UNITY) a test file counts as a
# header to GCC: a test of a fixture in the file's anonymous namespace
# would be warned about as if every file that includes it had its own.
set(TROV_TEST_COMPILE_OPTIONS -O0 -g0 -Wno-subobject-linkage)
option(TROV_TEST_UNITY "Compile the files of a test program together (trov_add_tests)" ON)
set(TROV_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled as one unit; 0: all of a test program")

# trov_test_options(<target>): the compile options of a test program's own
# code: the folder's options without the sanitizer flags, then the test
# options.
function(trov_test_options target)
  get_target_property(opts ${target} COMPILE_OPTIONS)
  if(opts AND TROV_SANITIZE_COMPILE_OPTIONS)
    list(REMOVE_ITEM opts ${TROV_SANITIZE_COMPILE_OPTIONS})
    set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS ${opts})
  endif()
  target_compile_options(${target} PRIVATE ${TROV_TEST_COMPILE_OPTIONS})
endfunction()

# trov_test_paths(<target> <NAME> <path> [<NAME> <path>...]): the macro NAME
# of a test program names a folder or file of the sources or the build. A
# path below the build or the sources becomes a call that finds it at run
# time (trov_test_paths.h), so that no object of a test names the folder of
# one clone; another path stays as it is.
function(trov_test_paths target)
  set(defs)
  while(ARGN)
    list(POP_FRONT ARGN name path)
    string(LENGTH "${CMAKE_BINARY_DIR}/" blen)
    string(LENGTH "${CMAKE_SOURCE_DIR}/" slen)
    string(FIND "${path}/" "${CMAKE_BINARY_DIR}/" bpos)
    string(FIND "${path}/" "${CMAKE_SOURCE_DIR}/" spos)
    if(bpos EQUAL 0)
      string(SUBSTRING "${path}/" ${blen} -1 rel)
      string(REGEX REPLACE "/$" "" rel "${rel}")
      list(APPEND defs "${name}=trov_test_path(1,\"${rel}\")")
    elseif(spos EQUAL 0)
      string(SUBSTRING "${path}/" ${slen} -1 rel)
      string(REGEX REPLACE "/$" "" rel "${rel}")
      list(APPEND defs "${name}=trov_test_path(0,\"${rel}\")")
    else()
      list(APPEND defs "${name}=\"${path}\"")
    endif()
  endwhile()
  target_compile_definitions(${target} PRIVATE ${defs})
endfunction()

# GoogleTest and the standard headers the tests share, parsed once: every
# test program of the build takes this precompiled header (trov_add_tests).
# A program of its own carries it, so that it is compiled with exactly the
# flags of the test programs (executables: -fPIE) and none of the folder
# macros a test program adds (they would make it unusable for the others).
add_executable(trov_test_pch ${CMAKE_SOURCE_DIR}/cmake/pch_host.cpp)
target_link_libraries(trov_test_pch PRIVATE GTest::gtest)
target_include_directories(trov_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests/support)
trov_test_options(trov_test_pch)
target_precompile_headers(trov_test_pch PRIVATE
  <gtest/gtest.h> <trov_test_paths.h> <algorithm> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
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
  # Most of a test file's compile time goes to what every test file shares
  # (GoogleTest's and the standard library's templates): the files of a
  # test program are compiled TROV_TEST_UNITY_BATCH at a time as one unit
  # (0: all of them; TROV_TEST_UNITY=OFF: one by one). The unit names its
  # files relative to itself, so that it is the same in every clone.
  if(TROV_TEST_UNITY)
    list(SORT T_SOURCES)
    list(LENGTH T_SOURCES count)
    set(batch ${TROV_TEST_UNITY_BATCH})
    if(batch LESS_EQUAL 0)
      set(batch ${count})
    endif()
    set(units)
    set(index 0)
    while(T_SOURCES)
      set(members)
      foreach(i RANGE 1 ${batch})
        if(NOT T_SOURCES)
          break()
        endif()
        list(POP_FRONT T_SOURCES src)
        list(APPEND members ${src})
      endforeach()
      list(LENGTH members n)
      if(n EQUAL 1)
        list(APPEND units ${members})
        continue()
      endif()
      set(text "// The test files of ${name}, compiled as one unit (cmake/trov.cmake).\n")
      foreach(src ${members})
        file(RELATIVE_PATH rel ${CMAKE_CURRENT_BINARY_DIR} ${src})
        string(APPEND text "#include \"${rel}\"\n")
      endforeach()
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}_unit${index}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "${text}")
      list(APPEND units ${unit})
      math(EXPR index "${index} + 1")
    endwhile()
    set(T_SOURCES ${units})
  endif()
  # TROV_TEST_OBJECTS_FROM=<the normal build> (CI's sanitizer pass): the
  # test program's own objects are compiled exactly as there
  # (trov_test_options, trov_test_paths), so they are linked from there
  # against this build's libraries instead of being compiled a second time.
  # The other build must be current: CI builds it just before.
  set(reused)
  if(TROV_TEST_OBJECTS_FROM)
    file(RELATIVE_PATH bindir ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    if(bindir)
      set(bindir "${bindir}/")
    endif()
    foreach(src ${T_SOURCES})
      string(FIND "${src}" "${CMAKE_CURRENT_BINARY_DIR}/" inbin)
      if(inbin EQUAL 0)
        file(RELATIVE_PATH rel ${CMAKE_CURRENT_BINARY_DIR} ${src})
      else()
        file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
        string(REPLACE "../" "__/" rel "${rel}")
      endif()
      set(obj ${TROV_TEST_OBJECTS_FROM}/${bindir}CMakeFiles/${name}.dir/${rel}.o)
      if(NOT EXISTS ${obj})
        set(reused)
        break()
      endif()
      list(APPEND reused ${obj})
    endforeach()
  endif()
  if(reused)
    set_source_files_properties(${reused} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    add_executable(${name} ${reused})
    # Nothing is compiled: the precompiled header is not needed either.
    set(T_NO_PCH TRUE)
  else()
    add_executable(${name} ${T_SOURCES})
  endif()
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
  trov_test_options(${name})
  if(NOT T_NO_PCH)
    target_precompile_headers(${name} REUSE_FROM trov_test_pch)
  else()
    target_compile_options(${name} PRIVATE -include trov_test_paths.h)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  trov_test_paths(${name}
    TROV_TEST_SOURCE_DIR "${T_TEST_DIR}"
    TROV_TEST_BINARY_DIR "${CMAKE_CURRENT_BINARY_DIR}"
    TROV_BIN_DIR "${CMAKE_BINARY_DIR}/bin"
    TROV_TESTBIN_DIR "${TROV_TESTBIN_DIR}")
  set(props)
  if(TROV_LAYOUT_GATE)
    set(props ENVIRONMENT_MODIFICATION "TROVLAYOUTCHECK=set:${TROV_LAYOUT_REPORT}"
              FIXTURES_REQUIRED layoutcheck)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "TROVDISPLAY=headless" ${props})
endfunction()

# TROV_LAYOUT_GATE=ON: every test runs with the sheets' layout check on, all
# of them appending to one report, and layoutcheck_clean, run after them,
# fails when the report holds anything (scripts/layoutcheck --expect-none).
# On in the first pass of CI and in every build of the README's commands; the
# sanitizer pass, which runs the same sheets again, leaves it off.
option(TROV_LAYOUT_GATE "Fail the tests when the layout check finds anything on their sheets" ON)
set(TROV_LAYOUT_REPORT ${CMAKE_BINARY_DIR}/layoutcheck/raw.tsv)
function(trov_layout_gate)
  if(NOT TROV_LAYOUT_GATE)
    return()
  endif()
  # The report's folder is made here: a finding that cannot be written is
  # lost, and the gate would pass without it.
  get_filename_component(_dir ${TROV_LAYOUT_REPORT} DIRECTORY)
  file(MAKE_DIRECTORY ${_dir})
  add_test(NAME layoutcheck_start COMMAND ${CMAKE_COMMAND} -E rm -f ${TROV_LAYOUT_REPORT})
  set_tests_properties(layoutcheck_start PROPERTIES FIXTURES_SETUP layoutcheck)
  add_test(NAME layoutcheck_clean
           COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/layoutcheck --merge-only --expect-none
                   --build ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/layoutcheck)
  set_tests_properties(layoutcheck_clean PROPERTIES FIXTURES_CLEANUP layoutcheck)
endfunction()

# Script tests run under this wrapper: private HOME, XDG folders, TMPDIR
# and TEMP, removed afterwards (add_test(... COMMAND ${TROV_PRIVATE_ENV} ...)).
set(TROV_PRIVATE_ENV ${CMAKE_SOURCE_DIR}/cmake/private_env.sh)

# trov_test_program(<target>): a program only tests start; it is built into
# ${TROV_TESTBIN_DIR} (TROV_TESTBIN_DIR in the tests), never into bin/.
function(trov_test_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TROV_TESTBIN_DIR})
endfunction()
