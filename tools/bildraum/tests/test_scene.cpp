// The scene file as a table of files: header, records, the first read and
// the following reads, broken records, and the idle poll that takes a file
// only once its size stood still.
#include "scene.h"
#include "settings.h"
#include "view.h"

#include "plat/text.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <filesystem>
#include <string>

namespace test_scene {

// A fresh program state: defaults, nothing read yet.
struct BildraumScene : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so every test gets its own directory; the
    // SetUp and TearDown calls made by hand inside a test leave it in place.
    TempDir dir{"bildraum-scene"};
    // Runs once before each test and again by hand wherever a test needs another first read, so it
    // has to reset everything an earlier read may have set.
    void SetUp() override {
        Free_Scene();
        Init_View_State();
        Default_Settings(PSET);
        // Header settings count only in a first read; left at its old value, this flag would make
        // the next case's header be ignored.
        SCENE_FIRST_READ = 1;
        SCENE_REQUEST = SCENE_REQUESTS{};
    }
    // Table tests call this per row and GoogleTest once more at the end, so Free_Scene must bear
    // an already empty scene.
    void TearDown() override { Free_Scene(); }
    // The name is the same in every call, so a file left lying by one case is replaced by the next
    // one.
    std::string file(const std::string& text) {
        const std::string p = dir / "ABCDfoto.inp";
        trov_write_file(p, text);
        return p;
    }
    int read(const std::string& text) { return Read_Scene_Path(file(text).c_str()); }
    static int count_lines() {
        int n = 0;
        for (SCENE_LINE* l = SCENE_DATA.lines; l; l = l->next) ++n;
        return n;
    }
};

// Four vertices, material 1, the face normal, then edge flag, point and normal for each vertex.
// The corners span x 0 to 2 and y 0 to 3 at z = 0, which gives the box and target numbers used
// below. The closing newline lets further records follow directly.
const char* QUAD = "4 1 1  0 0 1  1 0 0 0 0 0 1  1 2 0 0 0 0 1  1 2 3 0 0 0 1  1 0 3 0 0 0 1\n";

TEST_F(BildraumScene, VersionsHeadersAndRecords) {
    struct Case {
        const char* name;
        std::string text;
        int faces;
        bool deleted;
    };
    // The second quad behind the end codes shows that reading stops there: 1 face, not 2. Without
    // StartData the quad is swallowed as header, yet the file is deleted, because its first line
    // marks it as a scene; files without that mark stay.
    const Case cases[] = {
        {"version 1 without header", std::string("Foto 1\n") + QUAD, 1, true},
        {"header to the end without StartData", std::string("Foto 2\nRotationSpeed 50\n") + QUAD, 0, true},
        {"code 0 ends the records", std::string("Foto 2\nStartData\n") + QUAD + "0 0 0\n" + QUAD, 1, true},
        {"code -5 ends the records", std::string("Foto 1\n") + QUAD + "-5 0 0\n" + QUAD, 1, true},
        {"not a scene file", "Bild 2\n" + std::string(QUAD), 0, false},
        {"empty file", "", 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::string p = file(c.text);
        EXPECT_EQ(Read_Scene_Path(p.c_str()), c.faces) << c.name;
        EXPECT_EQ(!std::filesystem::exists(p), c.deleted) << c.name;
        TearDown();
    }
}

TEST_F(BildraumScene, HeaderSettingsOfTheFirstRead) {
    // The speed 5 and the window 300 x 200 lie below the lower limits and come out as 10 and 550 x
    // 430. The frame sizes all differ, so a swapped order of top, bottom, left and right would
    // show.
    read("Foto 2\nRotationSpeed 5\nInitialWinSize 300 200\nBackgroundColor 10 20 30\n"
         "InitialFrameSize 2 3 4 5\nRotationIncrement 7.5\nSetWindowTop\nStartData\n" +
         std::string(QUAD));
    EXPECT_EQ(VIEW.rot_speed, 10);
    EXPECT_EQ(SCENE_REQUEST.window_w, 550);
    EXPECT_EQ(SCENE_REQUEST.window_h, 430);
    EXPECT_EQ(SCENE_REQUEST.window_top, 1);
    EXPECT_EQ(SCENE_REQUEST.close_window, 0);
    // Packs three components into one number: 10 * 10000 + 20 * 100 + 30 = 102030.
    EXPECT_EQ(PSET.background[0] * 10000 + PSET.background[1] * 100 + PSET.background[2], 102030);
    EXPECT_EQ(PSET.margin_top, 2);
    EXPECT_EQ(PSET.margin_bottom, 3);
    EXPECT_EQ(PSET.margin_left, 4);
    EXPECT_EQ(PSET.margin_right, 5);
    EXPECT_EQ(VIEW.rot_increment, 7.5);

    // A second file: its settings are ignored, its CloseWindow obeyed.
    Free_Scene();
    // Only Free_Scene ran in between, not SetUp, so this is a following read. As a first read it
    // would have set the background to 1 and the speed to its upper limit.
    read("Foto 2\nBackgroundColor 1 2 3\nRotationSpeed 500\nCloseWindow\nStartData\n" + std::string(QUAD));
    EXPECT_EQ(PSET.background[0], 10);
    EXPECT_EQ(VIEW.rot_speed, 10);
    EXPECT_EQ(SCENE_REQUEST.close_window, 1);

    // Makes the next read a first one again, so that 500 is taken and cut to the upper limit of
    // 200.
    SetUp();
    read("Foto 2\nRotationSpeed 500\nStartData\n");
    EXPECT_EQ(VIEW.rot_speed, 200);
}

TEST_F(BildraumScene, EyeGivenOrComputed) {
    // Two numbers are no eye position: the computed one stands.
    read("Foto 2\nInitialEyePosition 5 6\nStartData\n" + std::string(QUAD));
    // The target is the middle of the box: (0 + 2) / 2 = 1 and (0 + 3) / 2 = 1.5.
    EXPECT_DOUBLE_EQ(VIEW.target[0], 1.0);
    EXPECT_DOUBLE_EQ(VIEW.target[1], 1.5);
    EXPECT_DOUBLE_EQ(VIEW.target[2], 0.0);
    // Box 2 x 3 x 0: d = 2 sqrt(13), h = d / 2: no factor.
    const double d = 2 * std::sqrt(13.0);
    // The offsets from the target are -d, 1.5 d and -0.5 d; with d about 7.211 the eye stands near
    // (-6.211, 12.317, -3.606).
    EXPECT_NEAR(VIEW.eye[0], 1.0 - d, 1e-9);
    EXPECT_NEAR(VIEW.eye[1], 1.5 + 1.5 * d, 1e-9);
    EXPECT_NEAR(VIEW.eye[2], 0.0 - 0.5 * d, 1e-9);

    SetUp();
    read("Foto 2\nInitialEyePosition 5 6 7\nStartData\n" + std::string(QUAD));
    EXPECT_EQ(VIEW.eye[0] * 100 + VIEW.eye[1] * 10 + VIEW.eye[2], 567);
}

TEST_F(BildraumScene, DefaultEyeFactors) {
    struct Case {
        double dx, dy, dz;
        double factor;
    };
    // h / (2 diagonal): tall and narrow 12, slim 6, medium 2, flat 1.
    for (const Case& c : {Case{0.1, 0.1, 10, 12}, Case{1, 1, 10, 6}, Case{3, 3, 10, 2}, Case{10, 10, 1, 1}}) {
        SetUp();
        char text[256];
        // A single line from the origin to (dx, dy, dz) gives a box of just these sizes without
        // any face.
        std::snprintf(text, sizeof text, "Foto 1\n-12 0 0 0 0 0 0 0 0 %g %g %g\n", c.dx, c.dy, c.dz);
        read(text);
        // For 3 x 3 x 10 the diagonal is sqrt(118), about 10.863, so d = 2 * 10.863 * 2, about
        // 43.45. The x offset is exactly -d, so checking x alone is enough to prove the factor.
        const double d = 2 * std::sqrt(c.dx * c.dx + c.dy * c.dy + c.dz * c.dz) * c.factor;
        EXPECT_NEAR(VIEW.eye[0], VIEW.target[0] - d, 1e-9) << c.factor;
    }
}

TEST_F(BildraumScene, ElementsAndNormals) {
    // Texts stand between the bytes AE and AF. The literals are split after \xae because a hex
    // escape takes in all hex digits that follow, and the b of "bild" is one.
    const std::string text = "Foto 1\n"
                             "3 2 0  0 0 0  1 0 0 0 0 0 2  0 1 0 0 0 3 0  999 0 1 0 0 0 0\n"
                             "-11 0 0 \xae" "bild.bmp\xaf 1 2 11 12 3 4 255 0 255 1 1 1\n"
                             "-12 1 0 10 20 30 0 0 0 1 1 1\n"
                             "-13 4 1 \xae" "Halle\xaf 0 0 255 2 2 2\n";
    EXPECT_EQ(read(text), 1);
    SCENE_FACE* f = SCENE_DATA.faces;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->material, 2);
    // A zero normal has no direction to scale and stays zero, while the vertex normals (0, 0, 2)
    // and (0, 3, 0) come out with length 1.
    EXPECT_EQ(f->normal[0] == 0 && f->normal[1] == 0 && f->normal[2] == 0, true);
    EXPECT_DOUBLE_EQ(f->vertices[0].n[2], 1.0);
    EXPECT_DOUBLE_EQ(f->vertices[1].n[1], 1.0);
    EXPECT_EQ(f->vertices[2].edge, 999);
    // The centre is the middle of the extent, (0 + 1) / 2; the mean of the x values 0, 1, 0 would
    // be a third.
    EXPECT_DOUBLE_EQ(f->centre[0], 0.5);
    ASSERT_NE(SCENE_DATA.pictures, nullptr);
    EXPECT_STREQ(SCENE_DATA.pictures->file, "bild.bmp");
    EXPECT_EQ(SCENE_DATA.pictures->anchor[1], 4);
    ASSERT_NE(SCENE_DATA.lines, nullptr);
    EXPECT_EQ(SCENE_DATA.lines->depth_cue, 1);
    ASSERT_NE(SCENE_DATA.labels, nullptr);
    EXPECT_STREQ(SCENE_DATA.labels->text, "Halle");
    EXPECT_EQ(SCENE_DATA.labels->font, 4);
    // The label at (2, 2, 2) sets this, since the face ends at z = 0 and the line at 1: labels
    // widen the box too.
    EXPECT_DOUBLE_EQ(SCENE_DATA.box_max[2], 2.0);
}

TEST_F(BildraumScene, BrokenRecordsKeepWhatWasRead) {
    struct Case {
        const char* name;
        std::string tail;
    };
    const Case cases[] = {
        {"truncated face", "4 1 1 0 0 1 1 0 0 0 0 0 1 1 2"},
        {"huge vertex count", "2000000000 1 1 0 0 1 1 0 0 0 0 0 1\n"},
        {"line without its points", "-12 0 0 1 2 3 0 0"},
        {"label without text", "-13 4 0 0 0 0 1 1 1\n"},
        {"picture with five numbers", "-11 0 0 \xae" "a.bmp\xaf 1 2 3 4 5"},
    };
    for (const Case& c : cases) {
        SetUp();
        // One whole face and one whole line precede each broken tail, hence the counts of 1 below.
        const std::string p = file(std::string("Foto 1\n") + QUAD + "-12 0 0 1 2 3 0 0 0 1 1 1\n" + c.tail);
        EXPECT_EQ(Read_Scene_Path(p.c_str()), 1) << c.name;
        EXPECT_EQ(SCENE_DATA.face_count, 1) << c.name;
        EXPECT_EQ(count_lines(), 1) << c.name;
        EXPECT_FALSE(std::filesystem::exists(p)) << c.name;
        // Nothing of the broken record widened the box.
        EXPECT_EQ(SCENE_DATA.box_max[0], 2.0) << c.name;
        EXPECT_EQ(SCENE_DATA.box_max[2], 1.0) << c.name;
        TearDown();
    }
}

int g_reloads = 0;
void count_reload() { ++g_reloads; }

TEST_F(BildraumScene, PollTakesAFileOnceItsSizeStoodStill) {
    const std::string key = dir / "ABCD";
    std::snprintf(COMPONENT_KEY, sizeof COMPONENT_KEY, "%s", key.c_str());
    SCENE_RELOADED = count_reload;
    g_reloads = 0;
    EXPECT_EQ(Poll_Scene_File(), 0);
    const std::string p = key + "foto.inp";
    trov_write_file(p, "Foto 1\n");
    EXPECT_EQ(Poll_Scene_File(), 0); // first sight
    trov_write_file(p, std::string("Foto 1\n") + QUAD);
    EXPECT_EQ(Poll_Scene_File(), 0); // grew since
    EXPECT_TRUE(std::filesystem::exists(p));
    // The size equals that of the previous look, so the file is now read and deleted.
    EXPECT_EQ(Poll_Scene_File(), 1);
    EXPECT_FALSE(std::filesystem::exists(p));
    EXPECT_EQ(SCENE_DATA.face_count, 1);
    EXPECT_EQ(g_reloads, 1);

    // No scene file: the view empties once, the file stays and is not
    // taken again while unchanged.
    trov_write_file(p, "kein Bild\n");
    // First sight of the new file, which only notes its size; the next poll takes it.
    Poll_Scene_File();
    // The result 1 reports a changed view, not a successful read: the old face is gone.
    EXPECT_EQ(Poll_Scene_File(), 1);
    EXPECT_EQ(SCENE_DATA.face_count, 0);
    EXPECT_TRUE(std::filesystem::exists(p));
    EXPECT_EQ(Poll_Scene_File(), 0);
    EXPECT_EQ(Poll_Scene_File(), 0);
    EXPECT_EQ(g_reloads, 2);
    // SetUp resets neither the hook nor the key, so they are cleared here for the tests that
    // follow.
    SCENE_RELOADED = nullptr;
    COMPONENT_KEY[0] = 0;
}

// A newer description renamed over the file while the view reads the older
// one stays for the next look: the view deletes only the file it read.
TEST_F(BildraumScene, ANewerFileRenamedInWhileReadingStays) {
    std::string big = "Foto 1\n";
    // The size keeps the reader busy long enough for the other thread to catch the file open.
    for (int i = 0; i < 200000; ++i) big += QUAD;
    const std::string p = file(big);
    const std::string newer = dir / "neu.tmp";
    trov_write_file(newer, std::string("Foto 1\n") + QUAD);
    // As soon as the file is open in this process, the newer one takes its
    // name (the writer's rename).
    std::atomic<bool> renamed{false};
    std::thread writer([&] {
        // The deadline ends the thread even if the open file is never seen, so that join returns.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!renamed && std::chrono::steady_clock::now() < end) {
            for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
                // A descriptor may be closed between listing and reading its link; with the error
                // code this yields no match instead of an exception.
                std::error_code ec;
                if (std::filesystem::read_symlink(e.path(), ec) == p) {
                    // The rename gives the name to the newer file, while the reader's open
                    // descriptor still leads to the older content.
                    std::filesystem::rename(newer, p);
                    renamed = true;
                    break;
                }
            }
        }
    });
    const int faces = Read_Scene_Path(p.c_str());
    // Must come before the assertion: leaving the test with a joinable thread would terminate the
    // program.
    writer.join();
    ASSERT_TRUE(renamed);
    EXPECT_EQ(faces, 200000);
    EXPECT_EQ(trov_read_file(p), std::string("Foto 1\n") + QUAD);
}

} // namespace test_scene
