// Comparison of a picture a program wrote (TROVSCREENSHOT) with a reviewed
// golden PNG of the tests' fixtures: same size, every pixel's colour equal
// (alpha ignored); a failure names the count and the first difference, and
// copies the picture into the folder TROVFAILEDSHOTS names, when set.
#pragma once
#include "plat/png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline ::testing::AssertionResult png_equals_golden(const std::string& got_file,
                                                    const std::string& golden_file) {
    std::vector<uint32_t> got, want;
    int gw = 0, gh = 0, ww = 0, wh = 0;
    if (plat_png_read(got_file.c_str(), got, &gw, &gh) != 0)
        return ::testing::AssertionFailure() << "cannot read " << got_file;
    if (plat_png_read(golden_file.c_str(), want, &ww, &wh) != 0)
        return ::testing::AssertionFailure() << "cannot read " << golden_file;
    if (gw != ww || gh != wh)
        return ::testing::AssertionFailure()
               << "size " << gw << "x" << gh << ", golden " << ww << "x" << wh << " in " << golden_file;
    size_t diff = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if ((got[i] & 0xFFFFFF) != (want[i] & 0xFFFFFF) && diff++ == 0) first = i;
    if (diff == 0) return ::testing::AssertionSuccess();
    // Where a failing picture is kept to be looked at (the test's own
    // folders are removed when it ends).
    if (const char* keep = std::getenv("TROVFAILEDSHOTS")) {
        std::error_code ec;
        std::filesystem::create_directories(keep, ec);
        std::filesystem::copy_file(got_file,
                                   std::filesystem::path(keep) / std::filesystem::path(got_file).filename(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    return ::testing::AssertionFailure() << diff << " pixels differ from " << golden_file
                                         << ", the first at " << first % size_t(gw) << ","
                                         << first / size_t(gw);
}

// The same, but a missing golden is first written from the picture when
// TROVWRITEGOLDEN is set (to be looked at before it is kept), and the
// comparison fails.
inline ::testing::AssertionResult png_equals_new_golden(const std::string& got_file,
                                                        const std::string& golden_file) {
    if (!std::filesystem::exists(golden_file) && std::getenv("TROVWRITEGOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(golden_file).parent_path());
        std::filesystem::copy_file(got_file, golden_file);
        return ::testing::AssertionFailure() << "golden written: " << golden_file;
    }
    return png_equals_golden(got_file, golden_file);
}
