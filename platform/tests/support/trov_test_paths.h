// Folders of the sources and of the build, as the test programs name them
// (TROV_TEST_SOURCE_DIR, TROV_BIN_DIR, TROV_DATA_DIR, ...). The build passes
// each as a path relative to the top of the sources or of the build
// (trov_test_paths in cmake/trov.cmake); the two tops are known only to the
// test main's library. A test program's own objects then name no folder of
// one clone or build: the compiler cache serves them to a clone in another
// folder, and the sanitizer build links the objects of the normal build.
#pragma once

// root 0: top of the sources, 1: top of the build. The answer lives as long
// as the program.
const char* trov_test_path(int root, const char* relative);

// Whether this test program runs with AddressSanitizer's run-time (the
// libraries it tests are instrumented, its own code need not be).
bool trov_test_sanitized();
