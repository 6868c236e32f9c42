// Reading lists: keywords, pieces of lines, text operand lines, includes,
// CR LF lists, path expansion and the picture search.
#include "kvl_test_util.h"

#include "kvlraster/picture.h"

#include <cstring>
#include <filesystem>

namespace {

// A line matches when a table name follows the "#" directly, whatever comes after it: "#SHOWTEXTX"
// still gives SHOWTEXT. "#SHOW" is too short, lower case does not match, and a line without "#" is
// no keyword.
TEST(Keywords, TableMatchesByPrefixAndFirstCharacter) {
    struct Case {
        const char* line;
        const char* want; // null: no match
    } cases[] = {
        {"#SHOWTEXTX\n", "SHOWTEXT"}, {"#SHOWTEXT\n", "SHOWTEXT"}, {"#UNLOADMASK 3\n", "UNLOADMASK"},
        {"#ZTVK\n", "ZTVK"},          {"#FOO\n", nullptr},         {"#showtext\n", nullptr},
        {"#SETYPOS\n", "SETYPOS"},    {"#SHOW\n", nullptr},         {"SHOWTEXT\n", nullptr},
        {"#END_OF_TEXT\n", "END_OF_TEXT"},
    };
    for (const Case& c : cases) {
        const KVL_KEYWORD* k = Match_Keyword(c.line);
        if (!c.want) {
            EXPECT_EQ(k, nullptr) << c.line;
        } else {
            ASSERT_NE(k, nullptr) << c.line;
            EXPECT_STREQ(k->name, c.want);
        }
    }
    // Every entry is found under its own name.
    for (const KVL_KEYWORD& k : KVL_KEYWORD_TABLE) {
        std::string line = std::string("#") + k.name + "\n";
        const KVL_KEYWORD* m = Match_Keyword(line.c_str());
        ASSERT_NE(m, nullptr) << k.name;
        EXPECT_STREQ(m->name, k.name);
    }
}

TEST_F(Interpreter, UnknownKeywordEndsTheListWithItsConsoleLine) {
    FILE* console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    KVL_CONSOLE = console;
    open("Kommentar\n#NEWPAGE\n#FOO bar\n#NEWPAGE\n");
    const KVL_KEYWORD* k = Find_Next_Keyword();
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->name, "NEWPAGE");
    EXPECT_EQ(Find_Next_Keyword(), nullptr);
    EXPECT_EQ(KVL_UNKNOWN_KEYWORD_LINE, 3);
    // The stored text has lost its newline, while the console line below still carries it.
    EXPECT_STREQ(KVL_UNKNOWN_KEYWORD_TEXT, "#FOO bar");
    std::rewind(console);
    char text[100] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, console);
    std::fclose(console);
    // The line read keeps its newline: an empty line follows.
    EXPECT_EQ(std::string(text, n), "unknown Keyword: #FOO bar\n\n");
}

TEST_F(Interpreter, ListWithoutKeywordsEndsQuietly) {
    open("nur Text\nnoch eine Zeile");
    EXPECT_EQ(Find_Next_Keyword(), nullptr);
    // Both kinds of end return null from the search. The line number 0 tells a normal end from an
    // unknown keyword.
    EXPECT_EQ(KVL_UNKNOWN_KEYWORD_LINE, 0);
    EXPECT_EQ(KVL_CURRENT_FILE, nullptr); // the list was closed at its end
}

TEST_F(Interpreter, LongKeywordLineGivesItsRestAsFirstOperand) {
    // The "#" with its name makes 8 characters and the filler 91, so the search takes a piece of
    // 99. What follows stays in the file and comes out as the next line.
    std::string line = "#NEWPAGE" + std::string(91, 'x') + "REST\n#ZTVK\n";
    open(line);
    ASSERT_NE(Find_Next_Keyword(), nullptr);
    char text[300];
    ASSERT_EQ(Read_KVL_Line(text, sizeof text), text);
    EXPECT_STREQ(text, "REST\n");
}

TEST_F(Interpreter, TextOperandLines) {
    open(" Titel\n \n\nX\n Ende");
    char text[300];
    struct {
        // One leading character is dropped, whatever it is: " Titel" gives "Titel" and "X" gives
        // an empty text. An empty line also counts as a text, and the last line needs no newline.
        const char* want;
    } cases[] = {{"Titel"}, {""}, {""}, {""}, {"Ende"}};
    for (auto& c : cases) {
        ASSERT_EQ(Read_Text_Operand_Line(text, sizeof text), 1);
        EXPECT_STREQ(text, c.want);
    }
    // The end of the file gives 0, so a caller can tell it from an empty text line, which gives 1.
    EXPECT_EQ(Read_Text_Operand_Line(text, sizeof text), 0);
}

TEST_F(Interpreter, CrLfListsReadAsLfLists) {
    open("#SHOWTEXT\r\n Zeile\r\n\r\n#END_OF_TEXT\r\n");
    ASSERT_NE(Find_Next_Keyword(), nullptr);
    char text[300];
    ASSERT_TRUE(Read_KVL_Line(text, sizeof text));
    EXPECT_STREQ(text, " Zeile\n");
    // The position is taken between two lines and used to read the empty line twice. That works
    // only if the reader leaves the file exactly behind the line it returned, its CR LF included.
    fpos_t pos;
    ASSERT_EQ(std::fgetpos(KVL_CURRENT_FILE, &pos), 0);
    ASSERT_TRUE(Read_KVL_Line(text, sizeof text));
    EXPECT_STREQ(text, "\n");
    ASSERT_EQ(std::fsetpos(KVL_CURRENT_FILE, &pos), 0);
    ASSERT_TRUE(Read_KVL_Line(text, sizeof text));
    EXPECT_STREQ(text, "\n");
    ASSERT_TRUE(Read_KVL_Line(text, sizeof text));
    EXPECT_STREQ(text, "#END_OF_TEXT\n");
}

TEST_F(Interpreter, IncludeStackHoldsNineFiles) {
    for (int i = 0; i < KVL_INCLUDE_MAX; ++i)
        ASSERT_NE(Open_KVL_File(list("L" + std::to_string(i) + ".KVL", "#NEWPAGE\n").c_str(), "rb"),
                  nullptr)
            << i;
    // The depth is the index of the current entry and is -1 with no file open, so nine open files
    // give 8.
    EXPECT_EQ(KVL_INCLUDE_DEPTH, 8);
    std::string tenth = list("L9.KVL", "#NEWPAGE\n");
    // The refused tenth file must leave the depth and the current path alone, so that reading can
    // go on in the ninth.
    EXPECT_EQ(Open_KVL_File(tenth.c_str(), "rb"), nullptr);
    EXPECT_EQ(KVL_INCLUDE_DEPTH, 8);
    EXPECT_STREQ(KVL_CURRENT_PATH, (dir / "L8.KVL").c_str());
    // Closing goes back to the including file.
    EXPECT_EQ(Close_KVL_File(), KVL_INCLUDE_STACK[7].file);
    EXPECT_STREQ(KVL_CURRENT_PATH, (dir / "L7.KVL").c_str());
    Close_All_KVL_Files();
    EXPECT_EQ(KVL_INCLUDE_DEPTH, -1);
    EXPECT_EQ(KVL_CURRENT_FILE, nullptr);
    EXPECT_STREQ(KVL_CURRENT_PATH, "");
}

TEST_F(Interpreter, ReadingContinuesInTheIncludingFile) {
    open("#NEWPAGE\n#ZTVK\n");
    ASSERT_NE(Find_Next_Keyword(), nullptr);
    // The inner list is opened while the outer one stands behind its first keyword, which is the
    // state in which an include happens.
    ASSERT_NE(Open_KVL_File(list("inner.KVL", "text\n#STOREPAGENR\n").c_str(), "rb"), nullptr);
    const KVL_KEYWORD* k = Find_Next_Keyword();
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->name, "STOREPAGENR");
    // The inner list has ended, so this search closes it and goes on in the outer list, returning
    // ZTVK without the caller noticing the change. The depth is then 0.
    k = Find_Next_Keyword();
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->name, "ZTVK");
    EXPECT_EQ(KVL_INCLUDE_DEPTH, 0);
}

// A translation that copies the list with one line changed.
int translate_upper(const char* path, const char* copy) {
    FILE* in = std::fopen(path, "rb");
    FILE* out = std::fopen(copy, "wb");
    if (!in || !out) return 0;
    // The copy holds this one keyword whatever the input contains, so the keyword found later
    // shows which of the two files is being read.
    std::fputs("#ZTVK\n", out);
    std::fclose(in);
    std::fclose(out);
    return 1;
}

TEST_F(Interpreter, TranslatedCopyNeverTouchesAFileOfThatName) {
    std::string path = list("LISTE.KVL", "#NEWPAGE\n");
    // A file under the old copy name stays as it is.
    std::string other = list("LISTE_KVL.TMP", "fremd");
    // The hook and its switch are both needed for the translation. They are set back right after
    // the file is opened, so later files are read untranslated.
    KVL_TRANSLATE_LIST = translate_upper;
    KVL_TRANSLATION_ACTIVE = 1;
    FILE* f = Open_KVL_File(path.c_str(), "rb");
    KVL_TRANSLATE_LIST = nullptr;
    KVL_TRANSLATION_ACTIVE = 0;
    ASSERT_NE(f, nullptr);
    // The entry is marked as temporary, which is how closing knows that this file is to be deleted
    // and an ordinary list is not.
    EXPECT_EQ(KVL_INCLUDE_STACK[0].temporary, 1);
    // The path is copied because closing the files empties KVL_CURRENT_PATH, and the name is
    // needed afterwards to check the deletion.
    std::string copy = KVL_CURRENT_PATH;
    EXPECT_NE(copy, other);
    const KVL_KEYWORD* k = Find_Next_Keyword();
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->name, "ZTVK");
    Close_All_KVL_Files();
    EXPECT_FALSE(std::filesystem::exists(copy));
    std::ifstream in(other);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "fremd");
}

TEST_F(Interpreter, ExpandPath) {
    plat_env_set("KVLTESTVAR", "/daten");
    plat_env_unset("KVLTESTUNSET");
    std::snprintf(KVL_PROJECT_ID, sizeof KVL_PROJECT_ID, "P4711");
    struct Case {
        const char* name;
        int alternative;
        int result;
        std::string want;
        int more;
    } cases[] = {
        {"  %KVLTESTVAR%/x.bmp rest", 0, 1, "/daten/x.bmp", 0},
        {"%PROJ%.KVL", 0, 1, "P4711.KVL", 0},
        {"%FONT%\\A.BFF", 1, 1, Font_Folder_Alternative(1) + "\\A.BFF", 1},
        {"%FONT%\\A.BFF", 4, 1, Font_Folder_Alternative(4) + "\\A.BFF", 1},
        {"%DFNT%\\B.BFF", 0, 1, KVL_FOLDERS.base + "\\B.BFF", 0},
        {"%KVLTESTUNSET%x", 0, 0, "", 0},
        {"%%x", 0, 0, "", 0},
        {"a%KVLTESTVAR", 0, 0, "", 0},
        {"a%", 0, 0, "", 0},
        {"", 0, 1, "", 0},
    };
    for (const Case& c : cases) {
        // The buffer and the flag start with values that no case expects, so both must be written
        // even when the expansion fails.
        char out[KVL_PATH_MAX + 1] = "alt";
        int more = -1;
        EXPECT_EQ(Expand_KVL_Path(c.name, out, sizeof out, c.alternative, &more), c.result) << c.name;
        EXPECT_EQ(out, c.want) << c.name;
        // The flag is 1 only for names with FONT, also for alternative 4, so it says that
        // alternatives exist and not that another one is left.
        EXPECT_EQ(more, c.more) << c.name;
    }
    char small[8];
    int more;
    // The expanded path "/daten/lang" has 11 characters and does not fit into 8 bytes. The result
    // is 0, not a shortened path.
    EXPECT_EQ(Expand_KVL_Path("%KVLTESTVAR%/lang", small, sizeof small, 0, &more), 0);
    plat_env_unset("KVLTESTVAR");
}

TEST_F(Interpreter, FontFolderStepsDecideTheAlternativesTried) {
    // Five folders, the file only in alternative 1.
    namespace fs = std::filesystem;
    for (int i = 0; i < 5; ++i) fs::create_directories(dir / ("alt" + std::to_string(i)));
    // These five settings are the FONT alternatives 0 to 4 in this order, so the folder number
    // shows which alternative was hit.
    KVL_FOLDERS.language[0] = dir / "alt0";
    KVL_FOLDERS.language[1] = dir / "alt1";
    KVL_FOLDERS.program_res = dir / "alt2";
    KVL_FOLDERS.program_indep = dir / "alt3";
    KVL_FOLDERS.base = dir / "alt4";
    list("alt1/F.BFF", "x");
    char out[KVL_PATH_MAX + 1];
    KVL_FONT_FOLDER_STEP = 1;
    ASSERT_EQ(Find_KVL_File("%FONT%/F.BFF", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), dir / "alt1/F.BFF");
    // With step 2 only the alternatives 0, 2 and 4 are tried. The file in alternative 1 is passed
    // over until a second one appears in alternative 4.
    KVL_FONT_FOLDER_STEP = 2;
    EXPECT_EQ(Find_KVL_File("%FONT%/F.BFF", out, sizeof out), 0);
    list("alt4/F.BFF", "x");
    ASSERT_EQ(Find_KVL_File("%FONT%/F.BFF", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), dir / "alt4/F.BFF");
    // A name without FONT is tried once.
    EXPECT_EQ(Find_KVL_File((dir / "fehlt.KVL").c_str(), out, sizeof out), 0);
    Set_Resolution_Folders(300, nullptr);
    Update_Font_Folder_Step();
    EXPECT_EQ(KVL_FONT_FOLDER_STEP, 2); // no program folder of its own
}

TEST_F(Interpreter, PictureSearchByExtensionList) {
    list("BILD_M.bmp", "x");
    // The entries are endings added to the name and tried in order. "BILD.bmp" does not exist, so
    // "BILD_M.bmp" matches and the index is 1.
    const char* ext[] = {".bmp", "_M.bmp", ".ocm"};
    char out[KVL_PATH_MAX + 1];
    int index = 9;
    ASSERT_EQ(Find_Picture_File((dir / "BILD").c_str(), out, sizeof out, ext, 3, &index), 1);
    EXPECT_EQ(std::string(out), dir / "BILD_M.bmp");
    EXPECT_EQ(index, 1);
    // The inline picture keeps the position of its entry.
    ASSERT_EQ(Find_Picture_File("!!INLINE_OCM!!", out, sizeof out, ext, 3, &index), 1);
    EXPECT_STREQ(out, "!!INLINE_OCM!!");
    EXPECT_EQ(index, 2);
    // A failed search also resets its results, the index to -1 and the path to empty, so nothing
    // from the search before remains.
    EXPECT_EQ(Find_Picture_File((dir / "FEHLT").c_str(), out, sizeof out, ext, 3, &index), 0);
    EXPECT_EQ(index, -1);
    EXPECT_STREQ(out, "");
    // The raster engine finds pictures the same way.
    int position = -1;
    char path[KVL_PATH_MAX + 1];
    // Setting a finder returns the previous one. The test puts in null to learn it and restores it
    // at once.
    KVL_PICTURE_FINDER old = Set_Picture_Finder(nullptr);
    Set_Picture_Finder(old);
    ASSERT_EQ(old, Find_Picture_File);
    // The ending of the given name is replaced before the list is tried: "BILD.x" leads to
    // "BILD_M.bmp".
    EXPECT_NE(old((dir / "BILD.x").c_str(), path, sizeof path, ext, 3, &position), 0);
    EXPECT_EQ(position, 1);
}

TEST_F(Interpreter, CaptionLines) {
    // The first line holds the three counts. A count of -1 reads until END_OF_TEXT, here two
    // lines, 0 reads none and 1 reads exactly one.
    open(" -1 0 1\n Kopf 1\n Kopf 2\n END_OF_TEXT\n Fuss\n#NEWPAGE\n");
    KVL_CAPTION_LINES caption;
    char* store = nullptr;
    ASSERT_EQ(Read_Caption_Lines("SHOWPARA", &caption, &store), 1);
    ASSERT_EQ(caption.count[0], 2);
    EXPECT_STREQ(caption.lines[0][0], "Kopf 1");
    EXPECT_STREQ(caption.lines[0][1], "Kopf 2");
    EXPECT_EQ(caption.count[1], 0);
    ASSERT_EQ(caption.count[2], 1);
    EXPECT_STREQ(caption.lines[2][0], "Fuss");
    Free_Caption_Lines(&caption, store);
    // Reading must stop right behind the last caption line, or the keyword after it would be lost.
    const KVL_KEYWORD* k = Find_Next_Keyword();
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->name, "NEWPAGE");
}

TEST_F(Interpreter, CaptionFormatErrorAndOverflow) {
    FILE* console = std::tmpfile();
    KVL_CONSOLE = console;
    open(" x\n");
    KVL_CAPTION_LINES caption;
    char* store = nullptr;
    // The operand line has no numbers. The console message names the keyword passed in, so callers
    // must give their own.
    EXPECT_EQ(Read_Caption_Lines("SHOWGRAFIC", &caption, &store), 0);
    std::rewind(console);
    char text[100] = {};
    EXPECT_GT(std::fread(text, 1, sizeof text - 1, console), 0u);
    EXPECT_STREQ(text, " *** Format-Error in Keyword SHOWGRAFIC\n");
    std::fclose(console);
    Close_All_KVL_Files();
    // Ten lines of 250 characters pass the store of 2200.
    std::string many = " 10 0 0\n";
    for (int i = 0; i < 10; ++i) many += " " + std::string(250, 'a') + "\n";
    open(many);
    EXPECT_EQ(Read_Caption_Lines("SHOWPARA", &caption, &store), 0);
    // After a failure nothing is handed over: the store is null and the caller has nothing to
    // free.
    EXPECT_EQ(store, nullptr);
}

TEST_F(Interpreter, LengthOperand) {
    open("7 10 1.0 0.5\n2 x\n");
    double v = 0;
    ASSERT_EQ(Read_Length_Operand(100.0, &v), 1);
    // The expected length is 10 + 3000 / 25.4 + 50, about 178.11. The 50 is the operand 0.5 times
    // the 100.0 passed in. The product is cut to a whole number before the division, which itself
    // keeps its fraction.
    EXPECT_DOUBLE_EQ(v, 10 + int(300 * 10.0 * 1.0) / 25.4 + 50);
    // The second line breaks off at a letter, so the result is 0 and not a length made from the
    // part that could be read.
    EXPECT_EQ(Read_Length_Operand(100.0, &v), 0);
}

} // namespace
