#include "trov_test_paths.h"

#include <deque>
#include <mutex>
#include <string>

#ifndef TROV_SOURCE_ROOT
#error "TROV_SOURCE_ROOT and TROV_BUILD_ROOT come from the build"
#endif

const char* trov_test_path(int root, const char* relative) {
    // Namespace-scope constants of the tests call this before main: the
    // store is made on first use. Each path is kept, so that the pointer
    // stays good for callers that hold it.
    static std::mutex lock;
    static std::deque<std::string> kept;
    std::string path = root == 0 ? TROV_SOURCE_ROOT : TROV_BUILD_ROOT;
    if (relative && *relative) path += std::string("/") + relative;
    std::lock_guard<std::mutex> hold(lock);
    for (const std::string& p : kept)
        if (p == path) return p.c_str();
    kept.push_back(path);
    return kept.back().c_str();
}

bool trov_test_sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(TROV_SANITIZED_BUILD)
    return true;
#else
    return false;
#endif
}
