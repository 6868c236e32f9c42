// The editor's help keys are in the tools' help set: each in the key map
// Werkzeuge.HH with its page and anchor, and the anchor on that page.
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace test_help_keys {

TEST(AnnexHelp, EveryKeyOfTheEditorHasItsPageAndAnchor) {
    const std::string folder = TROV_HELP_SOURCE_DIR;
    const std::string map = trov_read_file(folder + "/Werkzeuge.HH");
    const std::string page = trov_read_file(folder + "/annexpult.htm");
    const std::string project = trov_read_file(folder + "/Werkzeuge.qhp");
    ASSERT_FALSE(page.empty());
    EXPECT_NE(project.find("<file>annexpult.htm</file>"), std::string::npos);
    for (const char* key :
         {"EuroNads", "NAD_SELECTION_SHEET", "_LOAD_DATA_PAKET", "ShortCut_SendMail"}) {
        SCOPED_TRACE(key);
        const std::string k = key;
        EXPECT_NE(map.find("#define " + k + " 0x40000 annexpult.htm#" + k + "\n"),
                  std::string::npos);
        EXPECT_NE(page.find("<a name=\"" + k + "\"></a>"), std::string::npos);
    }
}

} // namespace test_help_keys
