// The key-file tools speak to terminals, pipes and logs: every line they
// write, errors and the library's reports alike, must be UTF-8, with the
// German letters spelled out.
#include "test_treeio_util.h"

#include <plat/text.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_tool_messages {

using namespace keystest;

namespace {

// One run of a key-file tool, with the commands that prepare its folder, the exact exit code and a
// fragment that the output must contain.
struct ToolCase {
    const char* name;
    std::vector<std::vector<std::string>> setup; // runs first, tool names resolved
    std::vector<std::string> argv;
    int code;
    const char* want; // UTF-8
};

// Each case starts the real program in a folder of its own and checks three things: the exit code,
// that the whole output is UTF-8, and that the German text appears in it.
TEST(ToolMessages, LinesAreUtf8AndSpelledInGerman)
{
    // Only a fragment is searched for, so the rest of a message may change without touching the
    // table. Several file names hold umlauts themselves, to check that names from the command line
    // come out in UTF-8 too.
    const std::vector<ToolCase> cases = {
        {"tiotool usage", {}, {"tiotool", "t.idx"}, 3, "SCHLÜSSEL WERT"},
        {"tiotool key too long", {{"tiotool", "t.idx", "create", "4"}}, {"tiotool", "t.idx", "insert", "zulang", "1"}, 3,
         "Schlüssel \"zulang\" länger als 4 Bytes"},
        {"tiotool empty scan", {{"tiotool", "t.idx", "create", "4"}}, {"tiotool", "t.idx", "scan"}, 0, "0 Schlüssel\n"},
        {"tiotool check short header", {}, {"tiotool", "kurz.idx", "check"}, 2, "kurz.idx: Kopf unvollständig"},
        {"tiotool dump counts", {{"tiotool", "t.idx", "create", "4"}}, {"tiotool", "t.idx", "dump"}, 0,
         "Schlüssellänge 4"},
        {"keyfile usage", {}, {"keyfile", "k"}, 2, "SCHLÜSSEL DATEI"},
        {"qvefile usage", {}, {"qvefile"}, 2, "Aufruf: qvefile"},
        {"qvefile attr of a missing file", {}, {"qvefile", "attr", "Bär.txt"}, 1, "qvefile: Bär.txt: nicht gefunden"},
        {"qvefile rm of a missing file", {}, {"qvefile", "rm", "Öl.txt"}, 1, "Öl.txt: Löschen fehlgeschlagen"},
        {"partlib usage", {}, {"partlib", "b.lib"}, 2, "PRÄFIX"},
        {"partlib library in a missing folder", {}, {"partlib", "Gräben/b.lib", "list"}, 1,
         "partlib: Gräben/b.lib: Bibliothek kann nicht geöffnet werden"},
        {"partlib delete of a missing part", {{"partlib", "b.lib", "new", "Kopf"}}, {"partlib", "b.lib", "delete", "7"}, 1,
         "partlib: 7: Löschen fehlgeschlagen"},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case, because several cases create t.idx or b.lib and tioCreat refuses
        // a file that exists.
        TempDir d;
        // Four bytes, far fewer than the 116 of an index header, for the short header case; the
        // other cases ignore the file.
        trov_write_file(d / "kurz.idx", "kurz");
        // Taken by value, since the tool name in front is replaced by its resolved name and the
        // table is const.
        for (std::vector<std::string> step : c.setup) {
            step[0] = tool(step[0].c_str());
            // A failed preparation ends the test here, before it could look like a wrong message
            // of the tool under test.
            ASSERT_EQ(0, run(step, d.path()).code);
        }
        std::vector<std::string> argv = c.argv;
        argv[0] = tool(argv[0].c_str());
        // The folder is the working directory, so the short names from the table work and appear
        // in the messages as written there.
        RunResult r = run(argv, d.path());
        EXPECT_EQ(c.code, r.code) << r.out;
        // Looks at the complete output, so a wrongly encoded line outside the wanted fragment
        // fails as well.
        EXPECT_TRUE(plat_is_utf8(r.out)) << r.out;
        EXPECT_NE(std::string::npos, r.out.find(c.want)) << r.out;
    }
}

} // namespace

namespace {

// The check's reasons for refusing a header reach the terminal in UTF-8.
TEST(ToolMessages, HeaderFaultsAreSpelledInGerman)
{
    using namespace keystest;
    TempDir d;
    ASSERT_EQ(0, run({tool("tiotool"), "t.idx", "create", "4"}, d.path()).code);
    std::string bytes = trov_read_file(d / "t.idx");
    // The change below touches bytes 112 and 113; this makes sure that they are inside the header.
    ASSERT_GT(bytes.size(), 114u);
    // The 16-bit key length is stored at offset 112. 99 replaces the 4 from the creation and lies
    // outside 1..50, so the check has exactly this fault to report.
    put_le16(bytes, 112, 99);
    trov_write_file(d / "t.idx", bytes);
    RunResult r = run({tool("tiotool"), "t.idx", "check"}, d.path());
    EXPECT_NE(0, r.code);
    EXPECT_TRUE(plat_is_utf8(r.out)) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Kopf fehlerhaft: Schlüssellänge außerhalb 1..50")) << r.out;
}

} // namespace

} // namespace test_tool_messages
