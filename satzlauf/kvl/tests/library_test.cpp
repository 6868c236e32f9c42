// Masks and macros loaded by keyword and drawn by graphic records, the
// include stack, pictures by name on colour and monochrome devices, and
// pictures through the converter (a stub that records its arguments, and
// the real one).
#include "graphic_test_util.h"

#include "cltn/namedlib.h"
#include "kvlraster/bmp.h"
#include "satzutil/toolrt.h"

#include <filesystem>
#include <sys/stat.h>
#include <utime.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 10 x 4 pixels drawn, nothing cut.
const char* BAR_MASK = "0 0 10 4 2\nff c0 ff c0\nff c0 ff c0\n00 00 00 00 00 00 00 00\n";
// 3 x 2, its origin one pixel right of its left column.
const char* SMALL_MASK = "1 0 3 2 1\ne0 e0\n00 00\n";
// Cuts a 8 x 2 hole, draws nothing.
const char* HOLE_MASK = "0 0 8 2 1\n00 00\nff ff\n";

// Fixture for the mask, macro, picture and converter tests. It drives keyword handlers through
// keywords() and record blocks through the inherited records(), and clears the state that would
// outlive a test.
class Library : public Graphic {
protected:
    void TearDown() override {
        // The slots and the environment belong to the process, so a mask or a converter setting
        // left here would still be there for the next test.
        Free_Mask_And_Macro_Slots();
        plat_env_unset("EXEC");
        for (const char* v : {"NCLOG", "NCBMP", "NCEXIT"}) plat_env_unset(v);
        Graphic::TearDown();
    }
    // Runs the keywords of a list to its end.
    void keywords(const std::string& text) {
        // Closing first empties the include stack, so the loop ends with this list and does not
        // read on in an earlier one.
        Close_All_KVL_Files();
        open(text);
        while (const KVL_KEYWORD* k = Find_Next_Keyword()) k->handler();
    }
    std::string file(const std::string& name, const std::string& text) { return list(name, text); }
};

TEST_F(Library, MaskSlotsByKeyword) {
    const std::string bar = file("bar.msk", BAR_MASK), small = file("small.msk", SMALL_MASK);
    // The header is good, but the planes break off at "zz", which is no hex number.
    const std::string broken = file("broken.msk", "0 0 10 4 2\nff c0 zz\n");
    // Each text runs with the bar already in slots 5 and 199. A missing file leaves the old mask
    // in place, while a file that opens but holds no usable mask empties the slot. Number 200 is
    // refused by both keywords: loading leaves it empty, unloading leaves slot 5 alone.
    struct Case {
        std::string text;
        int slot;
        int width; // 0: empty; -1: the bar loaded before
    } cases[] = {
        {"#LOADMASK\n5 " + small + "\n", 5, 3},
        {"#LOADMASK\n5 " + (dir / "missing.msk") + "\n", 5, -1},
        {"#LOADMASK\n5 " + broken + "\n", 5, 0},
        {"#LOADMASK\n200 " + small + "\n", 200, 0},
        {"#UNLOADMASK\n199\n", 199, 0},
        {"#UNLOADMASK\n200\n", 5, -1},
        // Bytes per row below the width, a width of 0, and planes whose
        // size passes every int: no mask.
        {"#LOADMASK\n5 " + file("narrow.msk", "0 0 10 1 1\nff ff\n") + "\n", 5, 0},
        {"#LOADMASK\n5 " + file("empty.msk", "0 0 0 1 1\n") + "\n", 5, 0},
        {"#LOADMASK\n5 " + file("huge.msk", "0 0 8 2 1073741824\n") + "\n", 5, 0},
        // A width whose row length would wrap round an int.
        {"#LOADMASK\n5 " + file("wide.msk", "0 0 2147483647 1 2\nff ff\n00 00\n") + "\n", 5, 0},
    };
    for (const Case& c : cases) {
        keywords("#LOADMASK\n5 " + bar + "\n#LOADMASK\n199 " + bar + "\n");
        // The pointer, not just the width, is kept: a case of -1 must find the very same mask, not
        // a fresh one of equal size.
        KVL_MASK* before = KVL_MASK_SLOT[5];
        ASSERT_NE(before, nullptr);
        keywords(c.text);
        const KVL_MASK* m = KVL_MASK_SLOT[c.slot];
        if (c.width == 0) EXPECT_EQ(m, nullptr) << c.text;
        else if (c.width < 0) EXPECT_EQ(m, before) << c.text;
        else EXPECT_TRUE(m && m->width == c.width) << c.text;
        Free_Mask_And_Macro_Slots();
    }
}

TEST_F(Library, LibrariesKeepTheFirstMaskAndTheLastMacro) {
    // LM_A comes twice with different widths, 10 and then 3, so the width found tells which one
    // was kept. LM_C lacks the fifth number of its header; LM_D is well formed, so its absence
    // shows that the reading had stopped.
    const std::string masks = file("masks.lib", std::string("Kopfzeile\n#LM_A erste\n") + BAR_MASK +
                                                     "#LM_A\n" + SMALL_MASK + "#LM_B\n" + SMALL_MASK +
                                                     "#LM_C\n0 0 5 5\n#LM_D\n" + SMALL_MASK);
    // A macro's header is its reference point, then xmin, ymin, xmax, ymax. The two LK_A differ in
    // the reference point, (0, 0) and (5, 6). LK_B has xmin 2 above xmax 1.
    const std::string macros = file("macros.lib", "#LK_A\n0 0 0 0 1 1\n1 0 0 1 1\n0\n"
                                                  "#LK_A\n5 6 0 0 1 1\n1 0 0 1 1\n0\n"
                                                  "#LK_B\n0 0 2 0 1 1\n0\n#LK_C\n0 0 0 0 1 1\n0\n");
    keywords("#LIBMASK\n" + masks + "\n#LIBMACRO\n" + macros + "\n");
    const auto* a = static_cast<const KVL_MASK*>(Lib_Mask_Find("LM_A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 10);
    EXPECT_NE(Lib_Mask_Find("LM_B"), nullptr);
    // A damaged entry ends the library: later ones are not read.
    EXPECT_EQ(Lib_Mask_Find("LM_C"), nullptr);
    EXPECT_EQ(Lib_Mask_Find("LM_D"), nullptr);
    const auto* k = static_cast<const KVL_MACRO*>(Lib_Macro_Find("LK_A"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->x0, 5);
    EXPECT_EQ(k->y0, 6);
    // xmin above xmax stops the reading at that entry.
    EXPECT_EQ(Lib_Macro_Find("LK_B"), nullptr);
    EXPECT_EQ(Lib_Macro_Find("LK_C"), nullptr);
}

TEST_F(Library, ListIncludingItselfNestsUntilTheStackIsFull) {
    const std::string self = dir / "self.KVL";
    list("self.KVL", "#INCLUDE\n" + self + "\n#STOREPAGENR\n3\n");
    Close_All_KVL_Files();
    ASSERT_NE(Open_KVL_File(self.c_str(), "rb"), nullptr);
    int deepest = 0, stores = 0;
    while (const KVL_KEYWORD* k = Find_Next_Keyword()) {
        k->handler();
        // Read after the handler, because it is INCLUDE that raises the depth. With a limit of 4
        // the depths would run 0, 1, 2, 3; the INCLUDE at depth 3 opens nothing, and the four open
        // levels then run their STOREPAGENR one after the other.
        deepest = std::max(deepest, KVL_INCLUDE_DEPTH);
        stores += std::string(k->name) == "STOREPAGENR";
    }
    EXPECT_EQ(deepest, KVL_INCLUDE_MAX - 1);
    EXPECT_EQ(stores, KVL_INCLUDE_MAX); // each level goes on after its INCLUDE
    EXPECT_EQ(Get_Stored_Page_Number(3), 1);
}

TEST_F(Library, MaskRecordsBySlotNameAndFile) {
    const std::string bar = file("bar.msk", BAR_MASK), hole = file("hole.msk", HOLE_MASK);
    keywords("#LOADMASK\n7 " + bar + "\n#LIBMASK\n" +
             file("m.lib", std::string("#RM_SMALL\n") + SMALL_MASK) + "\n");
    // The line "1 0 0 9 0" after a record is a probe: it inks 9 pixels, its end point left out, if
    // the block goes on. Slot numbers, names and files that lead to no mask must therefore give 9,
    // not 0.
    struct Case {
        std::string records;
        int ink;
        int x, y; // one inked pixel (raster); -1: none to check
    } cases[] = {
        {"26 20 20 7\n", 40, X(20), Y(20)},
        {"26 20 20 8\n1 0 0 9 0\n", 9, X(5), Y(0)}, // empty slot: the record succeeds
        {"26 20 20 201\n", 0, -1, -1},
        {"34 20 20 RM_SMALL\n", 6, X(19), Y(20)},
        {"34 20 20 RM_NONE\n1 0 0 9 0\n", 9, X(5), Y(0)},
        {"28 20 20 " + bar + "\n", 40, X(29), Y(17)},
        {"28 20 20 " + (dir / "none.msk") + "\n1 0 0 9 0\n", 9, X(5), Y(0)},
        // A filled square cut by the hole mask: two rows of eight fewer.
        {"24 20 30 40 10\n28 20 20 " + hole + "\n", 21 * 21 - 16, X(20), Y(21)},
        // Skipped: the name is read, nothing drawn, the block goes on.
        {"61\n28 20 20 " + bar + "\n60\n1 0 0 9 0\n", 9, X(5), Y(0)},
    };
    for (const Case& c : cases) {
        // Expected ink follows from the masks: the bar gives 10 * 4 = 40 and the small one 3 * 2 =
        // 6, starting at X(19) because its origin lies one pixel in. The square from 20 to 40 and
        // 10 to 30 has 21 * 21 = 441 pixels, 425 after the hole; the pixel checked there lies just
        // above the cut.
        KVL_RASTER* r = records(c.records);
        EXPECT_EQ(ink_count(r), c.ink) << c.records;
        if (c.x >= 0) {
            EXPECT_TRUE(ink(r, c.x, c.y)) << c.records;
        }
        // The scratch slot has to be empty after the block, whichever record supplied the mask.
        EXPECT_EQ(KVL_MASK_SLOT[KVL_SCRATCH_SLOT], nullptr);
        Reset_Page_State();
    }
}

TEST_F(Library, MacrosScaledTurnedAndNeverDrawingThemselves) {
    // A line 10 long from the reference point (2, 0) along x.
    const std::string line = file("line.mac", "2 0 0 0 10 0\n1 2 0 12 0\n0\n");
    // A line, itself again, a second line.
    file("self.mac", "0 0 0 0 10 10\n1 0 0 10 0\n29 0 5 1 0 9\n1 0 10 10 10\n0\n");
    // The path is needed before the file is written, since the macro names itself in its own
    // record 33.
    const std::string self_file = dir / "selffile.mac";
    file("selffile.mac", "0 0 0 0 10 10\n1 0 0 10 0\n33 0 5 1 0 " + self_file + "\n1 0 10 10 10\n0\n");
    // RK_OUTER calls RK_INNER, which stands after it in the library, so the order of the entries
    // must not matter. Its ink is 10 for the outer line and 11 for the upright inner one, whose
    // two ends Y(40) and Y(50) are both inked.
    const std::string lib = file("mac.lib", "#RK_OUTER\n0 0 0 0 10 10\n1 0 0 10 0\n35 0 20 1 0 RK_INNER\n0\n"
                                            "#RK_INNER\n0 0 0 0 10 10\n1 0 0 0 10\n0\n");
    keywords("#LOADMACRO\n8 " + line + "\n#LOADMACRO\n9 " + dir / "self.mac" + "\n#LIBMACRO\n" + lib + "\n");
    // After the position come the scale and the angle in degrees: scale 2 makes the line of 10
    // into 20 pixels, scale 0 draws nothing. The macros that call themselves give 20, their own
    // two lines; the inner call adds nothing, yet the line after it is drawn.
    struct Case {
        std::string records;
        int ink;
        std::vector<std::pair<int, int>> points; // inked raster pixels
    } cases[] = {
        {"29 20 20 1 0 8\n", 10, {{X(20), Y(20)}, {X(29), Y(20)}}},
        {"29 20 20 2 0 8\n", 20, {{X(39), Y(20)}}},
        // Turned: the float turn puts x a hair below 20.
        {"29 20 20 2 90 8\n", 20, {{X(19), Y(21)}, {X(19), Y(40)}}},
        {"71 10 0 0 0 1 0\n29 20 20 1 0 8\n", 10, {{X(30), Y(20)}}}, // under the transformation
        {"29 20 20 0 0 8\n", 0, {}},
        {"29 20 20 1 0 10\n", 0, {}},
        {"29 20 20 1 0 9\n", 20, {{X(20), Y(20)}, {X(20), Y(30)}}},
        {"33 20 20 1 0 " + self_file + "\n", 20, {{X(20), Y(30)}}},
        {"35 20 20 1 0 RK_OUTER\n", 21, {{X(29), Y(20)}, {X(20), Y(40)}, {X(20), Y(50)}}},
        {"35 20 20 1 0 RK_NONE\n1 0 0 9 0\n", 9, {{X(0), Y(0)}}},
        {"61\n33 20 20 1 0 " + line + "\n60\n", 0, {}},
    };
    for (const Case& c : cases) {
        KVL_RASTER* r = records(c.records);
        EXPECT_EQ(ink_count(r), c.ink) << c.records;
        for (auto [x, y] : c.points) EXPECT_TRUE(ink(r, x, y)) << c.records << " at " << x << "," << y;
        // No transformation may outlast the block, neither one from a macro nor the one set by
        // record 71; it would move whatever is drawn next.
        EXPECT_EQ(KVL_TRANSFORM_COUNT, 0) << c.records;
        EXPECT_EQ(KVL_MACRO_SLOT[KVL_SCRATCH_SLOT], nullptr);
        Reset_Page_State();
    }
    // The count must be back at 0 even though the macro called itself while it was being drawn.
    EXPECT_EQ(KVL_MACRO_SLOT[9]->in_use, 0);
}

bool magick(const std::string& args) {
    // The arguments go through the shell, so callers must quote paths themselves. Output is thrown
    // away; only exit status 0 counts as success.
    return std::system(("convert " + args + " > /dev/null 2>&1").c_str()) == 0;
}

TEST_F(Library, PicturesFollowTheDevice) {
    // "logo" exists in both forms and "mono" only as "_M", so the depth of the raster shows which
    // file was taken: 32 for the red one, 1 for the black one.
    ASSERT_TRUE(magick("-size 4x3 xc:red BMP3:'" + dir / "logo.bmp" + "'"));
    ASSERT_TRUE(magick("-size 4x3 xc:black -type bilevel BMP3:'" + dir / "logo_M.bmp" + "'"));
    ASSERT_TRUE(magick("-size 2x2 xc:black -type bilevel BMP3:'" + dir / "mono_M.bmp" + "'"));
    const std::string logo = dir / "logo", mono = dir / "mono";
    // The length is given explicitly because the data contain a zero byte, which would otherwise
    // end the string after the first byte. The inline case below holds the same bytes and must
    // give the same ink.
    std::ofstream(dir / "runs.ocm", std::ios::binary) << std::string("\xC1\x00\xC1", 3);
    // The 4 x 3 logo inks 12 pixels; record 63 with factor 2 makes it 8 x 6, hence 48. In the last
    // two cases 0 means that even the probe line was not drawn.
    struct Case {
        int colour;
        std::string records;
        int depth, ink;
    } cases[] = {
        {1, "27 20 20 " + logo + "\n", 32, 12},
        {0, "27 20 20 " + logo + "\n", 1, 12},
        {1, "27 20 20 " + mono + "\n", 1, 4}, // only the monochrome form
        {0, "63 1 20 20 2 " + logo + "\n", 1, 48},
        {0, "63 0 20 20 " + logo + "\n", 1, 12},
        {0, "27 16 20 " + dir / "runs" + "\n", 1, 16},
        {0, "27 16 20 !!INLINE_OCM!!\nc1 00 c1 ffff\n", 1, 16},
        // A missing picture ends the block, also when records are skipped.
        {0, "27 20 20 " + dir / "none" + "\n1 0 0 9 0\n", 1, 0},
        {0, "61\n27 20 20 " + dir / "none" + "\n60\n1 0 0 9 0\n", 1, 0},
    };
    for (const Case& c : cases) {
        KVL_COLOR_OUTPUT = c.colour;
        KVL_RASTER* r = records(c.records);
        EXPECT_EQ(r->depth, c.depth) << c.records;
        EXPECT_EQ(ink_count(r), c.ink) << c.records;
        if (c.depth == 32) {
            // Four bytes a pixel, with red at index 2 and green at 1. The cast makes the row
            // offset a long long before it is multiplied.
            const unsigned char* p = r->origin + (long long)Y(20) * r->stride + X(20) * 4;
            EXPECT_EQ(p[2], 0xFF);
            EXPECT_EQ(p[1], 0);
        }
        Reset_Page_State();
    }
}

// ---- CONVERT ------------------------------------------------------------------------

std::string bytes_of(const std::string& path) {
    // Binary, so that lists and pictures compare byte for byte. A file that cannot be opened reads
    // as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Convert : public Library {
protected:
    const std::string fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/convert";
    std::string list_path;
    void SetUp() override {
        Library::SetUp();
        // The list is rewritten in place, so the test works on a copy and the fixture stays as it
        // is.
        list_path = list("liste.KVL", bytes_of(fixtures + "/liste.KVL"));
        // Access time first, then modification time, an hour apart so that a mix-up of the two
        // would show.
        const struct utimbuf old = {978307200, 978310800}; // 2001
        utime(list_path.c_str(), &old);
    }
    void TearDown() override {
        // The folder is a global buffer; emptied, it cannot steer a later test.
        KVL_PROGRAM_FOLDER[0] = 0;
        Library::TearDown();
    }
    // Opens the list already on disk. Unlike keywords() it writes no new text, so the file that
    // gets rewritten is the one the test compares afterwards.
    void run_list() {
        Close_All_KVL_Files();
        ASSERT_NE(Open_KVL_File(list_path.c_str(), "rb"), nullptr);
        while (const KVL_KEYWORD* k = Find_Next_Keyword()) k->handler();
    }
    int files() {
        // Counts the entries of the test's folder. SetUp puts a single list there, so 1 means that
        // nothing was added.
        int n = 0;
        for (auto& e : fs::directory_iterator(dir.path())) n += !e.path().empty();
        return n;
    }
};

TEST_F(Convert, ListIsRewrittenKeepsItsTimesAndRunsOn) {
    // The fixtures folder serves as the program folder here; the next test names one that does not
    // exist and expects the list unchanged.
    std::snprintf(KVL_PROGRAM_FOLDER, sizeof KVL_PROGRAM_FOLDER, "%s", fixtures.c_str());
    run_list();
    EXPECT_EQ(bytes_of(list_path), bytes_of(fixtures + "/liste_golden.KVL"));
    struct stat st;
    ASSERT_EQ(stat(list_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 978310800);
    EXPECT_EQ(files(), 1); // no scratch file left beside it
    EXPECT_EQ(console_text(), "FEHLT in SubFile nicht gefunden\n");
    // Reading started again at the rewritten list's beginning.
    EXPECT_EQ(Get_Stored_Page_Number(42), 1);
}

TEST_F(Convert, WithoutSubstitutionsTheListStaysAndReadingGoesOn) {
    std::snprintf(KVL_PROGRAM_FOLDER, sizeof KVL_PROGRAM_FOLDER, "%s", (dir / "nowhere").c_str());
    // Replaces the copy from SetUp under the same name. Each CONVERT is followed by a store with
    // its own number, so a keyword lost after either of them would be noticed.
    list("liste.KVL", "#CONVERT\n$\n#STOREPAGENR\n7\n#CONVERT\n$\n#STOREPAGENR\n8\n");
    const std::string before = bytes_of(list_path);
    run_list();
    EXPECT_EQ(bytes_of(list_path), before);
    EXPECT_EQ(files(), 1);
    EXPECT_EQ(Get_Stored_Page_Number(7), 1);
    EXPECT_EQ(Get_Stored_Page_Number(8), 1);
}

// ---- The converter --------------------------------------------------------------------

class Converter : public Library {
protected:
    // exec is the folder the EXEC variable points to, where the converter is found; log receives
    // the stub's arguments, one to a line.
    std::string exec, log;
    void SetUp() override {
        Library::SetUp();
        exec = dir / "EXEC";
        fs::create_directories(exec);
        log = dir / "args.txt";
        // The stub logs its arguments, takes the word after -o as output name and the last one as
        // source, keeps a copy of the source, delivers the prepared BMP and exits with NCEXIT or
        // 0. The copy is needed because the source is gone once the record is done.
        std::ofstream(exec + "/nconvert") << "#!/bin/sh\n"
                                             "printf '%s\\n' \"$@\" > \"$NCLOG\"\n"
                                             "out=; prev=; last=\n"
                                             "for a; do [ \"$prev\" = -o ] && out=$a; prev=$a; last=$a; done\n"
                                             "cp \"$last\" \"$NCLOG.src\"\n"
                                             "cp \"$NCBMP\" \"$out\"\n"
                                             "exit ${NCEXIT:-0}\n";
        fs::permissions(exec + "/nconvert", fs::perms::owner_all);
        // Black, 3 x 2: a converted picture that is drawn adds exactly 6 pixels of ink.
        ASSERT_TRUE(magick("-size 3x2 xc:black -type bilevel BMP3:'" + dir / "out.bmp" + "'"));
        plat_env_set("EXEC", exec.c_str());
        plat_env_set("NCLOG", log.c_str());
        plat_env_set("NCBMP", (dir / "out.bmp").c_str());
    }
    // Empty when there is no log, that is when the stub has not run since the log was last
    // removed.
    std::vector<std::string> arguments() {
        std::vector<std::string> args;
        std::ifstream in(log);
        for (std::string a; std::getline(in, a);) args.push_back(a);
        return args;
    }
    // Counts what is left in the tool's temporary folder; after a record it must be 0, whether the
    // conversion worked or not.
    int temporary_files() {
        int n = 0;
        for (auto& e : fs::directory_iterator(Tool_Temp_Folder())) n += !e.path().empty();
        return n;
    }
};

std::string joined(const std::vector<std::string>& v, size_t from) {
    std::string s;
    for (size_t i = from; i < v.size(); ++i) s += (i > from ? " " : "") + v[i];
    return s;
}

TEST_F(Converter, ArgumentsForEachSizeRule) {
    // The stub copies its source without decoding it, so these bytes need not be a real picture.
    std::ofstream(dir / "x.png") << "picture";
    const std::string x = txt(dir / "x.png");
    // Sizes are for 300 dots per inch. Record 0x21 with 150 dpi and factors 2 and 1 gives 300 /
    // 150 = 2, hence 400% and 200%; 0x22 turns 30 and 40.4 into 60 and 80.8, rounded to 81; 0x08
    // takes centimetres, so 2.54 is 300 pixels; 0x04 drops the sign of -10. Where the size would
    // not change, -resize is left out.
    struct Case {
        std::string record;
        std::string size; // the arguments between the output name and the source
    } cases[] = {
        {"75 0x1000 10 20 " + txt("pic.png") + " {89 50 4E 47}", "-truecolors"},
        {"75 0x21 0 0 150 2 1 " + x, "-resize 400% 200% -truecolors"},
        {"75 0x02 0 0 30 40 " + x, "-resize 30 40 -truecolors"},
        {"75 0x22 0 0 150 30 40.4 " + x, "-resize 60 81 -truecolors"},
        {"75 0x08 0 0 2.54 1.27 " + x, "-resize 300 150 -truecolors"},
        {"75 0x04 10 20 30 -10 " + x, "-resize 30 10 -truecolors"},
        {"75 0x20 0 0 300 " + x, "-truecolors"},
        {"75 0x20 0 0 150 " + x, "-resize 200% 200% -truecolors"},
        {"75 0x01 0 0 1 1 " + x, "-truecolors"},
        {"75 0x10 0 0 150 " + x, "-truecolors"},
    };
    for (const Case& c : cases) {
        // Without this, arguments logged for the case before could pass for those of this one.
        fs::remove(log);
        KVL_RASTER* r = records(c.record + "\n1 50 50 59 50\n");
        const std::vector<std::string> a = arguments();
        // Five fixed arguments, at least -truecolors, and the source; fewer would make the
        // indexing below run past the end.
        ASSERT_GE(a.size(), 7u) << c.record;
        EXPECT_EQ(a[0], "-quiet");
        EXPECT_EQ(a[1], "-out");
        EXPECT_EQ(a[2], "bmp");
        EXPECT_EQ(a[3], "-o");
        EXPECT_EQ(a[4].substr(0, 1), "/");
        // Drops the last argument, the source, and starts at index 5, behind the output name.
        EXPECT_EQ(joined(std::vector<std::string>(a.begin(), a.end() - 1), 5), c.size) << c.record;
        EXPECT_EQ(a.back().substr(0, 1), "/");
        // The stub's picture was drawn, the line after it too.
        EXPECT_EQ(ink_count(r), 6 + 9) << c.record;
        EXPECT_EQ(temporary_files(), 0) << c.record;
        Reset_Page_State();
    }
}

TEST_F(Converter, EmbeddedBytesGoToAPrivateFileWithACleanedExtension) {
    // The extension starts at the last dot, loses characters such as the slash and is cut to eight
    // letters: "evil.p/ng" gives ".png", ".efghijklm" gives ".efghijkl". A name without a dot gets
    // none.
    struct Case {
        std::string name, extension;
    } cases[] = {{"pic.png", ".png"}, {"../../x/evil.p/ng", ".png"}, {"a.b-c$d.efghijklm", ".efghijkl"}, {"ohne", ""}};
    for (const Case& c : cases) {
        // The hex data may run over a line end; all four bytes must still arrive.
        records("75 0x1000 10 20 " + txt(c.name) + "\n{89 50\n 4E 47}\n");
        const std::vector<std::string> a = arguments();
        ASSERT_FALSE(a.empty());
        const fs::path source = a.back();
        EXPECT_EQ(source.parent_path(), fs::path(Tool_Temp_Folder())) << c.name;
        EXPECT_EQ(source.extension().string(), c.extension) << c.name;
        // Reads the stub's copy, since the source itself must no longer exist.
        std::ifstream in(log + ".src", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, "\x89PNG") << c.name;
        EXPECT_FALSE(fs::exists(source));
        Reset_Page_State();
    }
    // Skipped: the data are read past, nothing is converted.
    fs::remove(log);
    // The 9 pixels of the probe show that the reading went past the closing brace, although the
    // record was skipped.
    KVL_RASTER* r = records("61\n75 0x1000 0 0 " + txt("p.png") + " {89 50}\n60\n1 0 0 9 0\n");
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(ink_count(r), 9);
    // Without "{" the block ends.
    r = records("75 0x1000 0 0 " + txt("p.png") + " 89 50\n1 0 0 9 0\n");
    EXPECT_EQ(ink_count(r), 0);
    EXPECT_EQ(temporary_files(), 0);
}

TEST_F(Converter, FailedConversionIsNamedAndLeftOut) {
    // The stub still delivers its picture before it exits with 3, so it is the exit code alone
    // that keeps the 6 pixels out.
    plat_env_set("NCEXIT", "3");
    KVL_RASTER* r = records("75 0x1000 0 0 " + txt("plan.png") + " {89 50}\n1 0 0 9 0\n");
    EXPECT_EQ(ink_count(r), 9);
    EXPECT_EQ(console_text(), "Bild plan.png nicht umgewandelt: nconvert endete mit 3\n");
    EXPECT_EQ(temporary_files(), 0);
    // No converter at all.
    plat_env_set("EXEC", (dir / "nowhere").c_str());
    r = records("75 0x1000 0 0 " + txt("plan.png") + " {89 50}\n1 0 0 9 0\n");
    EXPECT_EQ(ink_count(r), 9);
    // The console text holds both messages, hence the line end before the second. Only the minus
    // sign is checked, not the number after it.
    EXPECT_NE(console_text().find("\nBild plan.png nicht umgewandelt: nconvert endete mit -"), std::string::npos);
    EXPECT_EQ(temporary_files(), 0);
}

// The real converter: a PNG ImageMagick writes now comes back as an
// uncompressed 24-bit BMP with the same pixels; bad calls write nothing.
TEST_F(Converter, RealConverterKeepsThePixels) {
    const std::string bin = TROV_BIN_DIR;
    const std::string png = dir / "p.png", bmp = dir / "p.bmp";
    // The two odd pixels sit in the top row and in the far bottom corner, so rows in the wrong
    // order or a shift would show.
    ASSERT_TRUE(magick("-size 5x3 xc:'#102030' -fill '#ff8000' -draw 'point 1,0' -fill '#00ff00' "
                       "-draw 'point 4,2' PNG24:'" + png + "'"));
    auto nconvert = [&](const std::string& args) {
        // Answers the exit code, or -1 if the program did not end by itself. err.txt is written
        // afresh on each call, so it holds the messages of the last one only.
        const int rc = std::system(("'" + bin + "/nconvert' " + args + " 2>'" + dir / "err.txt" + "'").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    ASSERT_EQ(nconvert("-quiet -out bmp -o '" + bmp + "' -truecolors '" + png + "'"), 0);
    KVL_BMP_IMAGE image;
    ASSERT_EQ(Load_BMP_Image(&image, bmp.c_str()), 1);
    EXPECT_EQ(BMP_Header_Bits(image.info_header), 24);
    EXPECT_EQ(BMP_Header_Compression(image.info_header), 0);
    ASSERT_EQ(BMP_Width(&image), 5);
    ASSERT_EQ(BMP_Height(&image), 3);
    auto colour = [&](int x, int y) {
        // BMP_Pixel answers red first, whereas the raster bytes read at the end of this test have
        // red at index 2.
        const unsigned char* p = BMP_Pixel(&image, x, y);
        return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(colour(0, 0), 0x102030u);
    EXPECT_EQ(colour(1, 0), 0xFF8000u);
    EXPECT_EQ(colour(4, 2), 0x00FF00u);
    Free_BMP_Image(&image);
    ASSERT_EQ(nconvert("-quiet -out bmp -o '" + bmp + "' -resize 200% 100% -truecolors '" + png + "'"), 0);
    KVL_BMP_INFO info;
    ASSERT_EQ(Read_BMP_Info(&info, bmp.c_str()), 1);
    EXPECT_EQ(BMP_Header_Width(info.info_header), 10);
    // The good output has to go, or the check that bad calls write nothing would find it.
    fs::remove(bmp);
    std::ofstream(dir / "t.txt") << "kein Bild";
    // An unknown option, another output format, a source that is no picture, a source that is
    // absent, and a width of 0.
    const std::string bad[] = {
        "-quiet -out bmp -o '" + bmp + "' -rotate 90 -truecolors '" + png + "'",
        "-quiet -out png -o '" + bmp + "' -truecolors '" + png + "'",
        "-quiet -out bmp -o '" + bmp + "' -truecolors '" + dir / "t.txt" + "'",
        "-quiet -out bmp -o '" + bmp + "' -truecolors '" + dir / "fehlt.png" + "'",
        "-quiet -out bmp -o '" + bmp + "' -resize 0 5 -truecolors '" + png + "'",
    };
    for (const std::string& args : bad) {
        EXPECT_NE(nconvert(args), 0) << args;
        EXPECT_FALSE(fs::exists(bmp)) << args;
        std::ifstream in(dir / "err.txt");
        std::string first, second;
        // A failed call gives exactly one line of message: the first read succeeds, the second
        // does not.
        EXPECT_TRUE(std::getline(in, first)) << args;
        EXPECT_FALSE(std::getline(in, second)) << args;
    }
    // Through record 75, with embedded PNG bytes, on a colour device.
    std::ifstream in(png, std::ios::binary);
    std::string hex;
    // c is an int so that a byte FF in the PNG is not taken for the end of the file. The buffer b
    // holds two digits, a space and the closing zero.
    for (int c; (c = in.get()) != EOF;) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X ", c);
        hex += b;
    }
    // From here on the record finds the real converter instead of the stub.
    plat_env_set("EXEC", bin.c_str());
    KVL_COLOR_OUTPUT = 1;
    KVL_RASTER* r = records("75 0x1000 20 20 " + txt("bild.png") + " {" + hex + "}\n");
    EXPECT_EQ(console_text(), "");
    ASSERT_EQ(r->depth, 32);
    // One pixel right of the corner at (20, 20) is the picture's pixel (1, 0), the orange one.
    // None of the 5 * 3 pixels is white, so all 15 count as ink.
    const unsigned char* p = r->origin + (long long)Y(20) * r->stride + (X(20) + 1) * 4;
    EXPECT_EQ(unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0], 0xFF8000u);
    EXPECT_EQ(ink_count(r), 15);
    EXPECT_EQ(temporary_files(), 0);
}

} // namespace
