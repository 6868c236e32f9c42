// The help key of the picture view's sheets ("Bildraum") and its topics
// have their anchors in the tools' help set.
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace test_help {

TEST(BildraumHelp, KeysHaveTheirAnchors) {
    const std::string base = std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/help/werkzeuge/";
    const std::string map = trov_read_file(base + "Werkzeuge.HH");
    const std::string page = trov_read_file(base + "bildraum.htm");
    ASSERT_FALSE(page.empty());
    int found = 0;
    const std::regex define("#define (\\S+) 0x40000 bildraum\\.htm#(\\S+)");
    for (std::sregex_iterator it(map.begin(), map.end(), define), end; it != end; ++it) {
        EXPECT_EQ((*it)[1], (*it)[2]);
        EXPECT_NE(page.find("<a name=\"" + (*it)[2].str() + "\">"), std::string::npos) << (*it)[2];
        found += (*it)[1] == "Bildraum";
    }
    EXPECT_EQ(found, 1);
}

} // namespace test_help
