// The messenger's files: desk names in file-name form and back, the message
// format other programs read, markers and the desk states.
#include "chatfiles.h"

#include "file_bytes_util.h"
#include "trov_test_dir.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string cp(const std::string& utf8) { return plat_utf8_to_cp850(utf8); }

void put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string fixture(const std::string& name) {
    return std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/chat/" + name;
}

// Desk names (code page 850) to file names and, where a receiver finds such
// a file, back to the name it hands on.
TEST(ChatFileNames, FormAndBack) {
    struct Case {
        std::string name;      // code page 850
        std::string file_form; // bytes of the file name (umlauts in code page 1252)
        std::string back;      // what the receiver passes on; "" when the file is refused
    } cases[] = {
        {"Statik", "Statik", "Statik"},
        {"  Statik   ", "Statik", "Statik"},
        {cp("Büro"), "B\xFCro", cp("Büro")},
        {cp("ÄÖÜäöüß"), "\xC4\xD6\xDC\xE4\xF6\xFC\xDF", cp("ÄÖÜäöüß")},
        // The colon of "Büro: Nord" becomes '_', which comes back as '_'.
        {cp("Büro:Nord"), "B\xFCro_Nord", cp("Büro_Nord")},
        {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j", ""}, // longer than a desk name
        {"a*b?c", "a_b_c", "a_b_c"},
        {"Haus 2", "Haus 2", "Haus 2"},
        {cp("é"), cp("é"), cp("é")}, // only the German letters change
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(Make_Chat_File_Name(c.name.c_str())), c.file_form) << c.name;
        char into[64];
        EXPECT_EQ(Chat_File_Name_Into(c.name.c_str(), into, sizeof into), int(c.file_form.size()));
        EXPECT_EQ(std::string(into), c.file_form);
        char back[64] = "x";
        const std::string file = c.file_form + ".MESSAGE";
        EXPECT_EQ(Chat_Sender_Name(file.c_str(), back, sizeof back), c.back.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(std::string(back), c.back) << c.name;
    }
    char small[4];
    EXPECT_EQ(Chat_File_Name_Into("Statik", small, sizeof small), -1);
}

// Names found in a CHAT folder come from outside: only names this system
// writes are taken as senders.
TEST(ChatFileNames, SendersFromFoundNames) {
    struct Case {
        std::string file;
        const char* sender; // null: refused
    } cases[] = {
        {"Statik.MESSAGE", "Statik"},
        {"Statik.extra.MESSAGE", "Statik"}, // up to the first '.'
        {"ABCDEFGHIJKLMN.MESSAGE", "ABCDEFGHIJKLMN"},
        {"ABCDEFGHIJKLMNO.MESSAGE", nullptr}, // 15 characters
        {".MESSAGE", nullptr},
        {"-rf.MESSAGE", nullptr},
        {" Statik.MESSAGE", nullptr},
        {"Statik .MESSAGE", nullptr},
        {"Sta\ttik.MESSAGE", nullptr},
        {"Sta\x01tik.MESSAGE", nullptr},
        {"a;b.MESSAGE", "a;b"}, // one argument: nothing to fear from a shell
        {"$(x).MESSAGE", "$(x)"},
        {"a:b.MESSAGE", nullptr},
        {"a\"b.MESSAGE", nullptr},
        {"a|b.MESSAGE", nullptr},
        {"a<b.MESSAGE", nullptr},
        // A code page 850 umlaut is no name this system wrote.
        {"B\x81ro.MESSAGE", nullptr},
    };
    for (const Case& c : cases) {
        char out[64] = "x";
        EXPECT_EQ(Chat_Sender_Name(c.file.c_str(), out, sizeof out), c.sender ? 1 : 0) << c.file;
        EXPECT_EQ(std::string(out), c.sender ? c.sender : "") << c.file;
    }
    char tiny[3];
    EXPECT_EQ(Chat_Sender_Name("Statik.MESSAGE", tiny, sizeof tiny), 0);
    EXPECT_EQ(Chat_Sender_Name(nullptr, tiny, sizeof tiny), 0);
}

class ChatFolder : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    TempDir dir{"chat"};
};

// The message file as the outside program reads it: 100-character pieces,
// the line end as 0x01; an empty text only the length line.
TEST_F(ChatFolder, MessageFileFormat) {
    const std::string text = file_bytes(fixture("nachricht.txt"));
    ASSERT_EQ(text.size(), 230u);
    const std::string home = dir / "USER.2";
    fs::create_directories(home);
    ASSERT_EQ(Write_Chat_Message(home.c_str(), cp("Büro").c_str(), text.c_str()), 1);
    EXPECT_EQ(file_bytes(plat_native(home + "\\CHAT\\B\xFCro.MESSAGE")), file_bytes(fixture("nachricht.golden")));
    std::string read;
    ASSERT_EQ(Read_Chat_Message((home + "\\CHAT\\B\xFCro.MESSAGE").c_str(), read), 1);
    EXPECT_EQ(read, text);
    // Nothing but the message is left in the folder.
    int files = 0;
    for (const auto& e : fs::directory_iterator(home + "/CHAT")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);

    ASSERT_EQ(Write_Chat_Message(home.c_str(), "Statik", ""), 1);
    EXPECT_EQ(file_bytes(home + "/CHAT/Statik.MESSAGE"), "TXB0\n");
    ASSERT_EQ(Read_Chat_Message((home + "/CHAT/Statik.MESSAGE").c_str(), read), 1);
    EXPECT_EQ(read, "");
    // Exactly 100 characters: one piece.
    const std::string hundred(100, 'x');
    ASSERT_EQ(Write_Chat_Message(home.c_str(), "Statik", hundred.c_str()), 1);
    EXPECT_EQ(file_bytes(home + "/CHAT/Statik.MESSAGE"), "TXB100\n\xAE" + hundred + "\xAF\n");
}

// A second message from the same desk replaces the first one.
TEST_F(ChatFolder, SecondMessageReplacesTheFirst) {
    const std::string home = dir / "USER.3";
    fs::create_directories(home);
    ASSERT_EQ(Write_Chat_Message(home.c_str(), "Statik", "erste Nachricht, etwas l\x84nger"), 1);
    ASSERT_EQ(Write_Chat_Message(home.c_str(), "Statik", "zweite"), 1);
    EXPECT_EQ(file_bytes(home + "/CHAT/Statik.MESSAGE"), "TXB6\n\xAEzweite\xAF\n");
}

// A desk whose folder cannot be reached gets no message; a damaged message
// file is read as far as it goes.
TEST_F(ChatFolder, MessageThatCannotBeWrittenAndDamagedFiles) {
    EXPECT_EQ(Write_Chat_Message((dir / "fehlt/USER.4").c_str(), "Statik", "x"), 0);
    // A file where the desk folder should be: no CHAT folder below it.
    put(dir / "USER.5", "kein Ordner");
    EXPECT_EQ(Write_Chat_Message((dir / "USER.5").c_str(), "Statik", "x"), 0);
    EXPECT_EQ(Make_Chat_Folder((dir / "USER.5").c_str()), 0);
    struct Case {
        std::string bytes;
        int ok;
        std::string text;
    } cases[] = {
        {"TXB", 0, ""},
        {"", 0, ""},
        {"Hallo", 0, ""},
        {"TXB50\n\xAEnur ein Teil\xAF\n", 1, "nur ein Teil"},
        {"TXB7\n\xAEzwei\x01" "ab\xAF\n", 1, "zwei\nab"},
    };
    for (const Case& c : cases) {
        put(dir / "kaputt.MESSAGE", c.bytes);
        std::string read = "alt";
        EXPECT_EQ(Read_Chat_Message((dir / "kaputt.MESSAGE").c_str(), read), c.ok) << c.bytes;
        EXPECT_EQ(read, c.text) << c.bytes;
    }
    std::string read;
    EXPECT_EQ(Read_Chat_Message((dir / "fehlt.MESSAGE").c_str(), read), 0);
}

// Markers are made once: the second attempt finds the first one.
TEST_F(ChatFolder, MarkersAreMadeOnce) {
    const std::string home = dir / "USER.1";
    ASSERT_EQ(Make_Chat_Folder(home.c_str()), 0); // the desk folder itself is missing
    fs::create_directories(home);
    ASSERT_EQ(Make_Chat_Folder(home.c_str()), 1);
    const std::string marker = Chat_File(home.c_str(), "Statik.WINDOW");
    EXPECT_EQ(Create_Chat_Marker(marker.c_str()), 1);
    EXPECT_EQ(file_bytes(home + "/CHAT/Statik.WINDOW"), "xxx\n");
    EXPECT_EQ(Create_Chat_Marker(marker.c_str()), 0);
    EXPECT_EQ(Create_Chat_Marker((dir / "fehlt/CHAT/x.WINDOW").c_str()), -1);
}

// The desk states, checked in their order.
TEST_F(ChatFolder, DeskStates) {
    const std::string ready = dir / "bereit", quiet = dir / "ruhig", free_ = dir / "frei",
                      locked = dir / "gesperrt";
    put(ready + "/LOCKFILE", "ws1\n");
    put(quiet + "/LOCKFILE", "ws2\n");
    put(quiet + "/CHAT/#QUIET", "xxx\n");
    put(free_ + "/CHAT/#QUIET", "xxx\n"); // nobody there: no matter what it wished
    put(locked + "/LOCKFILE", "ws3\n");
    chmod(locked.c_str(), 0500);
    const bool can_lock_out = access(locked.c_str(), W_OK) != 0;
    struct Case {
        std::string home;
        int state;
    } cases[] = {
        {ready, DESK_PEER_READY},
        {ready + "/", DESK_PEER_READY},
        {quiet, DESK_PEER_QUIET},
        {free_, DESK_PEER_FREE},
        {dir / "fehlt", DESK_PEER_NO_ACCESS},
        {ready + "/LOCKFILE", DESK_PEER_NO_ACCESS}, // a file, no folder
        {"", DESK_PEER_NO_ACCESS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Desk_Peer_State(c.home.c_str()), c.state) << c.home;
    }
    if (can_lock_out) {
        EXPECT_EQ(Desk_Peer_State(locked.c_str()), DESK_PEER_NO_ACCESS);
    }
    // Upper-cased as the desk list keeps it, the folder is still found.
    std::string upper = ready;
    for (size_t i = dir.path().size(); i < upper.size(); ++i) upper[i] = char(std::toupper(upper[i]));
    EXPECT_EQ(Desk_Peer_State(upper.c_str()), DESK_PEER_READY);
}

} // namespace
