// Every help key the editor asks for has its page in the tools' help set.
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(HelpKeys, EveryKeyHasItsAnchor) {
    const std::string base = std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/help/werkzeuge/";
    const std::string map = trov_read_file(base + "Werkzeuge.HH");
    const std::string page = trov_read_file(base + "editor.htm");
    ASSERT_FALSE(map.empty());
    std::set<std::string> keys;
    const std::regex define("#define (\\S+) 0x40000 editor\\.htm#(\\S+)");
    for (std::sregex_iterator it(map.begin(), map.end(), define), end; it != end; ++it) {
        EXPECT_EQ((*it)[1], (*it)[2]);
        EXPECT_NE(page.find("<a name=\"" + (*it)[2].str() + "\">"), std::string::npos) << (*it)[2];
        keys.insert((*it)[1]);
    }
    // The sheets' help buttons and the menus' topics.
    for (const char* key : {"Editor", "EDITOR_OVERVIEW", "_ACTUAL_LINES", "_MARKED_AREAS", "_SEARCHING",
                            "_CHANGE_FONT", "_EXIT_EDITOR", "_ADD_LINE", "_SPLIT_JOIN", "_DELETE_LINE",
                            "_ACTION1_MARKS", "_ACTION2_MARKS", "_ONLINE_PRINTING_SHEET"})
        EXPECT_TRUE(keys.count(key)) << key;
}

} // namespace
