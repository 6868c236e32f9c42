// The work path: the marker claimed in TEMP (TMPNR, the next free slot in a
// second process, the fallback), nested levels with their files, and the
// server state saved and restored exactly, or refused with its line.
#include "qvework.h"

#include "file_bytes_util.h"
#include "px_test_util.h"
#include "qvedatapath.h"
#include "qvefont.h"
#include "qvemouse.h"
#include "qverpc.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Runs the work path and server state functions on real files in a fresh folder that TEMP points
// to. A claimed marker is named # plus three digits of TMPNR and three of the slot; a level's
// files add two digits, so TMPNR 5, slot 0, level 1 gives #00500001.STA. Levels must be left
// before the marker can go, and saving needs an open level, so ServerState enters level 1 first.
// Its tests set a drawing state, save it, spoil it, restore it and compare snapshots taken before
// and after.
std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

class WorkPath : public PxTest {
  protected:
    std::string dir, old_temp, old_tmpnr;
    bool had_temp = false, had_tmpnr = false;
    void SetUp() override {
        PxTest::SetUp();
        // The frame claimed its marker in the process's TEMP when it made
        // its window; give it up and start in a folder of this test.
        ASSERT_EQ(Server_Application_Level(), 0);
        std::string temp = plat_env_str("TEMP");
        ASSERT_FALSE(temp.empty());
        // Must run while TEMP still has its old value and no level is open; the next line checks
        // that the old marker really went.
        Exit_Server_Application_Path();
        EXPECT_EQ(names_in(temp).count("#000000"), 0u);
        char tmpl[] = "/tmp/trov-work-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The flags tell a variable that was unset from one that was empty, so that TearDown can
        // put back either.
        had_temp = plat_env_get("TEMP", old_temp);
        had_tmpnr = plat_env_get("TMPNR", old_tmpnr);
        plat_env_set("TEMP", dir.c_str());
        plat_env_set("TMPNR", "5");
    }
    void TearDown() override {
        // Levels first: while one is open, leaving the path keeps the marker, and files would stay
        // behind.
        while (Server_Application_Level() > 0)
            Exit_Server_Application();
        Exit_Server_Application_Path();
        plat_env_set("TEMP", had_temp ? old_temp.c_str() : nullptr);
        plat_env_set("TMPNR", had_tmpnr ? old_tmpnr.c_str() : nullptr);
        fs::remove_all(dir);
        PxTest::TearDown();
    }
    std::string at_dir(const char* name) const { return dir + "/" + name; }
};

TEST_F(WorkPath, MarkerAndLevelFiles) {
    ASSERT_EQ(Init_Server_Application(), 0);
    EXPECT_EQ(Server_Application_Level(), 1);
    // One call claims the marker and enters level 1. Level 0 gets a swap file but no state file,
    // which is why saving there fails.
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"#005000", "#00500000.SRF", "#00500001.SRF",
                                                    "#00500001.STA"}));
    // Readable and writable by the owner alone, whatever the umask would have allowed beyond that.
    for (const char* f : {"#005000", "#00500001.STA", "#00500001.SRF"})
        EXPECT_EQ(fs::status(at_dir(f)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << f;
    EXPECT_EQ(std::string(Make_Server_Application_Path(1)), dir + "/#00500001");
    // Level 0 is not entered again from here.
    EXPECT_EQ(Init_Server_Application_Path(nullptr), 1);
    // This leaves only the extra entry from the line above; the marker still belongs to the open
    // level.
    EXPECT_EQ(Exit_Server_Application_Path(), 0);
    EXPECT_TRUE(fs::exists(at_dir("#005000")));

    ASSERT_EQ(Init_Server_Application(), 0);
    EXPECT_EQ(Server_Application_Level(), 2);
    EXPECT_TRUE(fs::exists(at_dir("#00500002.STA")));
    EXPECT_TRUE(fs::exists(at_dir("#00500002.SRF")));
    ASSERT_EQ(Exit_Server_Application(), 0);
    EXPECT_EQ(Server_Application_Level(), 1);
    EXPECT_FALSE(fs::exists(at_dir("#00500002.STA")));
    EXPECT_FALSE(fs::exists(at_dir("#00500002.SRF")));
    EXPECT_EQ(Save_Server_State(), 0); // level 1's state file open again
    // Leaving the last level also gives up the path, so marker and level 0's swap file go with it.
    ASSERT_EQ(Exit_Server_Application(), 0);
    EXPECT_EQ(Server_Application_Level(), 0);
    EXPECT_EQ(names_in(dir), std::set<std::string>{});
    EXPECT_EQ(Exit_Server_Application(), 0); // nothing left to leave
    EXPECT_EQ(Server_Application_Level(), 0);
}

TEST_F(WorkPath, SecondProcessTakesTheNextSlot) {
    // go carries the parent's signals to the child, back the child's answer. Each read blocks
    // until its byte arrives, which fixes the order without any waiting times.
    int go[2], back[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(back), 0);
    // Empties the output buffers before the fork, so the child does not inherit pending text and
    // print it a second time.
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char c;
        // Waits until the parent holds slot 0; without this either process might come first.
        int bad = read(go[0], &c, 1) != 1;
        Init_Server_Application();
        // Slot 001, level 01. Failures are gathered in bad, since a failed gtest check in the
        // child would not reach the parent's result.
        bad |= std::string(Make_Server_Application_Path(1)) != dir + "/#00500101";
        bad |= write(back[1], "x", 1) != 1;
        bad |= read(go[0], &c, 1) != 1; // both hold their markers meanwhile
        Exit_Server_Application();
        // Ends the child at once, without the fixture's TearDown, which would remove the folder
        // the parent is still using.
        _exit(bad);
    }
    ASSERT_EQ(Init_Server_Application(), 0);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    char c;
    ASSERT_EQ(read(back[0], &c, 1), 1);
    EXPECT_TRUE(fs::exists(at_dir("#005000")));
    EXPECT_TRUE(fs::exists(at_dir("#005001")));
    EXPECT_TRUE(fs::exists(at_dir("#00500101.STA")));
    // The second byte lets the child leave; until then both markers exist side by side.
    ASSERT_EQ(write(go[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child's exit takes away its own marker and leaves the parent's alone.
    EXPECT_FALSE(fs::exists(at_dir("#005001")));
    EXPECT_TRUE(fs::exists(at_dir("#005000")));
    for (int fd : {go[0], go[1], back[0], back[1]})
        close(fd);
}

TEST_F(WorkPath, MarkerNamesAndFallback) {
    // A planted marker name is skipped, even a link to elsewhere.
    fs::create_symlink(dir + "/nirgends", at_dir("#005000"));
    // The leading blank and the trailing letter do not count: the marker below shows 005.
    plat_env_set("TMPNR", " 5x");
    EXPECT_EQ(Init_Server_Application_Path(nullptr), 0);
    EXPECT_TRUE(fs::exists(at_dir("#005001")));
    EXPECT_TRUE(fs::exists(at_dir("#00500100.SRF")));
    // The link's target was not created, so claiming did not write through the link.
    EXPECT_FALSE(fs::exists(dir + "/nirgends"));
    EXPECT_EQ(Exit_Server_Application_Path(), 0);
    // Only the planted link is left: the path removes what it claimed and nothing else.
    EXPECT_EQ(names_in(dir), std::set<std::string>{"#005000"});

    plat_env_set("TMPNR", nullptr);
    EXPECT_EQ(Init_Server_Application_Path(nullptr), 0);
    EXPECT_TRUE(fs::exists(at_dir("#000000")));
    Exit_Server_Application_Path();

    // A given base path: no marker made, its swap files stay.
    std::string base = dir + "/eigen";
    EXPECT_EQ(Init_Server_Application_Path(base.c_str()), 0);
    // The level's two digits follow the given base directly, without a separator.
    EXPECT_EQ(std::string(Make_Server_Application_Path(0)), base + "00");
    EXPECT_EQ(Exit_Server_Application_Path(), 0);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"#005000", "eigen00.SRF"}));

    // No TEMP folder to claim in: ".\#APLW" in the current folder.
    fs::remove(at_dir("eigen00.SRF"));
    plat_env_set("TEMP", (dir + "/fehlt").c_str());
    fs::path cwd = fs::current_path();
    // The fallback lands in the current folder, so the test moves into its own to keep the file
    // where TearDown removes it.
    fs::current_path(dir);
    EXPECT_EQ(Init_Server_Application_Path(nullptr), 0);
    EXPECT_EQ(std::string(Make_Server_Application_Path(0)), dir + "/#APLW00");
    EXPECT_EQ(Exit_Server_Application_Path(), 0);
    // Done before the folder is removed, or the process would be left in a directory that no
    // longer exists.
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(at_dir("#APLW00.SRF"))); // not claimed: kept
}

TEST_F(WorkPath, SaveAtLevelZeroFails) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Save_Server_State(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Save_Server_State: Schreibfehler\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Restore_Server_State(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Restore_Server_State: Lesefehler\n");
    // Resetting without an open level is no error, unlike saving and restoring.
    EXPECT_EQ(Reset_Server_State(), 0);
}

// The drawing state a program sets up, to be saved, spoilt and restored.
struct DrawingState {
    int view[4], fg, bg, line, fill[16], op, font, rpc[7], counters;
    CROSS_CURSOR_STATE cross;
    std::string data_path;
    // Reads everything back through the query functions, so a snapshot shows what the library
    // holds and not what the test once passed in.
    static DrawingState now() {
        DrawingState s{};
        pxQVwp(&s.view[0], &s.view[1], &s.view[2], &s.view[3]);
        pxQFgc(&s.fg);
        pxQBgc(&s.bg);
        pxQLn(&s.line);
        pxQFA(s.fill);
        pxQBop(&s.op);
        pxQFID(&s.font);
        Get_RPC_Color(s.rpc);
        s.counters = Get_Mouse_Cursor_Counters();
        GetCrossCursorState(&s.cross);
        char p[201];
        Get_QVE_Data_Path(p, sizeof p);
        s.data_path = p;
        return s;
    }
    // The cross cursor is judged by four of its fields; arrays are compared element by element.
    bool operator==(const DrawingState& o) const {
        return std::equal(view, view + 4, o.view) && fg == o.fg && bg == o.bg && line == o.line &&
               std::equal(fill, fill + 16, o.fill) && op == o.op && font == o.font &&
               std::equal(rpc, rpc + 7, o.rpc) && counters == o.counters &&
               cross.active == o.cross.active && cross.color == o.cross.color &&
               cross.x0 == o.cross.x0 && cross.y1 == o.cross.y1 && data_path == o.data_path;
    }
};

class ServerState : public WorkPath {
  protected:
    std::vector<unsigned char> glyphs;
    void SetUp() override {
        WorkPath::SetUp();
        ASSERT_EQ(Init_Server_Application(), 0);
    }
    void set_up_state(bool user_font) {
        pxView(10, 20, 300, 200);
        pxFgc(12);
        pxBgc(3);
        pxSULn(0xF0F0);
        const int fill[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        pxSUFA(fill);
        pxSBop(3);
        Set_RPC_Color(-1, 7, 6, 5, 4, 3, 2);
        Set_QVE_Data_Path("/daten/eins;/daten/zwei");
        // Shown twice, while spoil hides once: the counters then differ from the saved ones, and a
        // restore has to bring back the count and not just visible or hidden.
        msShCu();
        msShCu();
        CROSS_CURSOR_STATE cross{0, 4, 5, 6, 400, 300};
        SetCrossCursorState(&cross);
        if (user_font) {
            // 256 characters of 10 rows at 2 bytes make 5120 bytes, since 10 pixels do not fit one
            // byte.
            glyphs.resize(256 * 10 * 2); // 10 x 10 cells, two bytes a row
            // 37 is odd, so any 256 bytes in a row are all different and a shifted or swapped
            // glyph is noticed.
            for (size_t i = 0; i < glyphs.size(); ++i)
                glyphs[i] = static_cast<unsigned char>(i * 37);
            ASSERT_EQ(pxSUFn(glyphs.data(), 1, 9, 10, 10, 2), 0);
        } else {
            ASSERT_EQ(pxSFnt(2), 0);
        }
        // The value depends on both coordinates: (1,0) gets 131 and (0,1) gets 7919, so a screen
        // restored one column or row off does not match.
        for (int y = 0; y < PXScreen.height; ++y)
            for (int x = 0; x < PXScreen.width; ++x)
                set(x, y, uint32_t(x * 131 + y * 7919) & 0xFFFFFF);
    }
    // Moves the saved settings away from what set_up_state chose, so that a restore that does
    // nothing cannot pass. The palette is left alone, which the palette test relies on.
    static void spoil() {
        pxView(0, 0, 50, 50);
        pxFgc(1);
        pxBgc(0);
        pxSLn(0);
        pxSFA(0);
        pxSBop(0);
        pxSFnt(0);
        Init_RPC_Color();
        Set_QVE_Data_Path("");
        msHdCu();
        SetCrossCursorActivity(0);
        // A plain colour that later tells whether a restore touched the screen.
        clear(0x445566);
    }
    static std::vector<uint32_t> screen() {
        std::vector<uint32_t> out;
        for (int y = 0; y < PXScreen.height; ++y)
            for (int x = 0; x < PXScreen.width; ++x)
                out.push_back(at(x, y));
        return out;
    }
    std::string sta() const { return dir + "/#00500001.STA"; }
};

TEST_F(ServerState, UserFontStateRestoresExactly) {
    set_up_state(true);
    DrawingState before = DrawingState::now();
    std::vector<uint32_t> pixels = screen();
    ASSERT_EQ(Save_Server_State(), 0);
    std::string bytes = file_bytes(sta());
    // Fixed offsets are checked, not just a round trip, because a change of layout made in both
    // saving and restoring would otherwise go unseen.
    EXPECT_EQ(word_at(bytes, 0), 1);
    EXPECT_EQ(word_at(bytes, 8), PXScreen.width);
    EXPECT_EQ(word_at(bytes, 28), 10);
    // -1 stands for a user font, whose data then follows the block; a numbered font has its number
    // here, as the next test shows with 2.
    EXPECT_EQ(word_at(bytes, 124), -1);
    EXPECT_EQ(word_at(bytes, 164), before.counters);
    // The seven RPC colours start at 168, so this is the second one; 7 x 4 bytes end at 196, where
    // the data path begins.
    EXPECT_EQ(word_at(bytes, 168 + 4), 7);
    // 23 characters and the closing zero; the s suffix keeps that zero in the string.
    EXPECT_EQ(bytes.substr(196, 24), "/daten/eins;/daten/zwei\0"s);
    EXPECT_EQ(word_at(bytes, 396) & 0xFFFF, 256 * 10 * 2); // the font's data length
    int mouse = word_at(bytes, 128);
    EXPECT_EQ(mouse, msBfSz());
    // After the 396-byte block come 12 bytes of font header, 5120 of glyphs, 256 entries of 12
    // bytes and the mouse part: 8600 + mouse. The pixels end the file at 4 bytes each.
    size_t screen_at = 396 + 12 + glyphs.size() + 256 * 12 + size_t(mouse);
    EXPECT_EQ(bytes.size(), screen_at + size_t(PXScreen.width) * PXScreen.height * 4);

    std::vector<unsigned char> saved_glyphs = glyphs;
    // If the restored font still pointed at the program's buffer, the comparison at the end would
    // find zeros instead of the saved glyphs.
    glyphs.assign(glyphs.size(), 0); // the program's own copy is gone
    spoil();
    ASSERT_EQ(Restore_Server_State(), 0);
    EXPECT_TRUE(DrawingState::now() == before);
    EXPECT_TRUE(screen() == pixels);
    const int16_t* metrics = nullptr;
    const unsigned char* font = static_cast<const unsigned char*>(pxQUFn(&metrics));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(metrics[0], -1);
    EXPECT_EQ(metrics[3], 10);
    EXPECT_EQ(metrics[5], 12);
    EXPECT_TRUE(std::equal(saved_glyphs.begin(), saved_glyphs.end(), font));
}

TEST_F(ServerState, NumberedFontStateRestoresExactly) {
    set_up_state(false);
    DrawingState before = DrawingState::now();
    std::vector<uint32_t> pixels = screen();
    ASSERT_EQ(Save_Server_State(), 0);
    EXPECT_EQ(word_at(file_bytes(sta()), 124), 2);
    spoil();
    ASSERT_EQ(Restore_Server_State(), 0);
    EXPECT_EQ(DrawingState::now().font, 2);
    EXPECT_TRUE(DrawingState::now() == before);
    EXPECT_TRUE(screen() == pixels);
}

TEST_F(ServerState, PaletteIsSetOnlyWhereItDiffers) {
    set_up_state(false);
    ASSERT_EQ(Save_Server_State(), 0);
    int mouse = msBfSz();
    // Without the screen part the restore fails at its end; what it did
    // before stays visible.
    fs::resize_file(sta(), 396 + 256 * 12 + size_t(mouse));
    spoil();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Restore_Server_State(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Restore_Server_State: Lesefehler\n");
    EXPECT_EQ(at(0, 0), 0x445566u); // an equal palette: not cleared

    int r = 0, g = 0, b = 0, r7 = 0, g7 = 0, b7 = 0;
    pxQCR(3, &r, &g, &b);
    pxQCR(7, &r7, &g7, &b7);
    // 255 - v never equals v, as 255 is odd, so colour 7 is sure to differ from the saved palette.
    ASSERT_EQ(pxSCR(7, 255 - r7, 255 - g7, 255 - b7), 0);
    // Colour 3 is the background that set_up_state chose, so its change affects the clearing as
    // well.
    ASSERT_EQ(pxSCR(3, 0, 0, 0), 0);
    spoil();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Restore_Server_State(), -1);
    testing::internal::GetCapturedStderr();
    // Starting at -1 keeps a query that writes nothing from passing as a match.
    int r2 = -1, g2 = -1, b2 = -1;
    pxQCR(7, &r2, &g2, &b2);
    EXPECT_EQ(std::vector<int>({r2, g2, b2}), std::vector<int>({r7, g7, b7}));
    pxQCR(3, &r2, &g2, &b2); // the background's colour first, then cleared
    EXPECT_EQ(std::vector<int>({r2, g2, b2}), std::vector<int>({r, g, b}));
    // The pixel has the restored colour 3, so a differing palette did clear the screen, and only
    // after that entry was set. The point lies inside the saved view of 10,20 to 300,200.
    EXPECT_EQ(at(20, 30), Get_PX_Pixel_Value(3));
}

TEST_F(ServerState, DamagedStateFilesFail) {
    set_up_state(true);
    ASSERT_EQ(Save_Server_State(), 0);
    std::string good = file_bytes(sta());
    // Each case breaks off in another part: inside the 396-byte block, after 100 of 5120 glyph
    // bytes, and one byte before the end of the pixels.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short block", good.substr(0, 200)},
        {"short font", good.substr(0, 396 + 12 + 100)},
        {"font length too small",
         [&] {
             // The low 16 bits at 396 hold the font's length; this turns 5120 into 5 while the
             // file keeps its full size, so the length itself has to be checked.
             std::string b = good;
             b[396] = 5;
             b[397] = 0;
             return b;
         }()},
        {"short screen", good.substr(0, good.size() - 1)},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the damaged bytes are in
        // the file before the restore reads it.
        std::ofstream(sta(), std::ios::binary | std::ios::trunc) << c.bytes;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Restore_Server_State(), -1) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Restore_Server_State: Lesefehler\n")
            << c.what;
    }
}

} // namespace
