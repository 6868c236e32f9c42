// Component error files: expansion with the program's texts, the print
// list and the cancelled-run file.
#include "desk_test_util.h"

#include "deskmsg.h"
#include "deskobj.h"
#include "errfile.h"

#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Runs component error files through expansion, print conversion and the cancelled-run
// replacement, comparing results byte for byte. The fixture registers classes 101 and 102 and
// makes a class 101 component the active object. Tests write a text catalogue and an ABCD.ERF,
// call the function under test, then read ABCD.ERF back. Inputs and expectations are UTF-8 in the
// source but CP850 on disk, so the helpers convert both ways.
class ErrorFiles : public ProjectFolder {
  protected:
    void SetUp() override {
        ProjectFolder::SetUp();
        def("TRAEGER", "APP0101.DEF", simple_def(""));
        def("LEER", "APP0102.DEF", simple_def(""));
        // The definitions must be on disk before the load, since the class lookup below relies on
        // the loaded registry.
        Load_Program_Registry();
        obj_.sub = 101;
        obj_.class_entry = Find_Program_Class(101);
        Active_Desk_Object = &obj_;
    }
    void TearDown() override {
        // The global points into this fixture object, so it is cleared before the fixture is
        // destroyed.
        Active_Desk_Object = nullptr;
        ProjectFolder::TearDown();
    }
    void texts(const std::string& utf8) { write_file(exec_ + "/TRAEGER/ERRORS.TXT", cp850(utf8)); }
    void erf(const std::string& utf8) { write_file(folder_ + "/ABCD.ERF", cp850(utf8)); }
    std::string expanded() { return plat_cp850_to_utf8(read_file(folder_ + "/ABCD.ERF")); }
};

TEST_F(ErrorFiles, NumbersBecomeTextsWithTheirParameters) {
    // Entry 171 stands before 17 so that matching only a prefix of the number would pick the wrong
    // text.
    texts("###\nohne Nummer\n#171\nStab @1 ohne Querschnitt\n#17\nStab @1: Ausnutzung @2\nzweite "
          "Zeile @3@x@\n"
          "#18\nAuflager @10 @0 @31 @123\n");
    // A bare #NO takes the ### text; lines before the first marker, or after a #NO without #TX,
    // are dropped.
    erf("Kopf wird übergangen\n#NO 17 X5 2.5\n#TX\nfreier Text\n  eingerückt\n#NO 17 Y1\n#NO\n"
        "#NO 99 a b\n#NO 18 1 2 3 4 5 6 7 8 9 zehn\nunbekannt\n");
    ASSERT_EQ(1, Expand_Error_File());
    // At most two digits form a parameter number: @123 reads as the absent parameter 12 followed
    // by a literal 3, while @10 gives "zehn".
    EXPECT_EQ("#RD\n"
              "Stab X5: Ausnutzung 2.5\n"
              "zweite Zeile \n"
              "freier Text\n"
              "  eingerückt\n"
              "Stab Y1: Ausnutzung \n"
              "zweite Zeile \n"
              "ohne Nummer\n"
              "#NO 99 a b   (nicht näher beschrieben)\n"
              "Auflager zehn   3\n",
              expanded());
    EXPECT_TRUE(desk_messages().empty());
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/ABCD.ER#"));
    // Expanded once: a second call leaves the file as it is.
    texts("#17\nanders\n");
    ASSERT_EQ(1, Expand_Error_File());
    // 28 bytes cover the #RD mark (4) and the first expanded line (24).
    EXPECT_EQ("#RD\nStab X5: Ausnutzung 2.5\n", expanded().substr(0, 28));
}

TEST_F(ErrorFiles, ParametersAreCutAndCounted) {
    texts("#5\n@1|@30|@31\n");
    // Parameter 1 has 40 characters and is cut to 32; q2 to q31 make 31 parameters, of which the
    // last is dropped, leaving @31 empty.
    std::string line = "#NO 5 " + std::string(40, 'p');
    for (int i = 2; i <= 31; ++i)
        line += " q" + std::to_string(i);
    erf(line + "\n");
    ASSERT_EQ(1, Expand_Error_File());
    EXPECT_EQ("#RD\n" + std::string(32, 'p') + "|q30|\n", expanded());
}

TEST_F(ErrorFiles, LongLinesAreReadInChunks) {
    texts("#1\neins\n");
    erf("#TX\n" + std::string(600, 'a') + "\n#NO 1\n");
    ASSERT_EQ(1, Expand_Error_File());
    // The 600 characters come out as 498 + 102, each piece ending in its own newline.
    EXPECT_EQ("#RD\n" + std::string(498, 'a') + "\n" + std::string(102, 'a') + "\neins\n",
              expanded());
}

TEST_F(ErrorFiles, WithoutErrorsTxtTheRawLinesAreKept) {
    obj_.class_entry = Find_Program_Class(102);
    erf("#NO 17 X5 2.5\n#NO\n");
    ASSERT_EQ(1, Expand_Error_File());
    EXPECT_EQ("#RD\n#NO 17 X5 2.5   (nicht näher beschrieben)\n#NO   (nicht näher beschrieben)\n",
              expanded());
    // Two #NO lines, yet just one three-line message: the missing catalogue is reported once per
    // expansion.
    ASSERT_EQ(3u, desk_messages().size());
    EXPECT_EQ("Installationsfehler!", desk_messages()[0]);
    EXPECT_EQ("Die Fehlerbeschreibungsdatei (ERRORS.TXT)", desk_messages()[1]);
    EXPECT_EQ(cp850("für LEER kann nicht geöffnet werden!"), desk_messages()[2]);
}

TEST_F(ErrorFiles, AFailedWriteKeepsTheOriginal) {
    texts("#17\nStab @1\n");
    erf("#NO 17 X5\n");
    // A directory occupying the temporary name makes the write fail, and the original must survive
    // that.
    std::filesystem::create_directories(folder_ + "/ABCD.ER#"); // cannot be created as a file
    EXPECT_EQ(0, Expand_Error_File());
    EXPECT_EQ("#NO 17 X5\n", expanded());
    std::filesystem::remove(folder_ + "/ABCD.ER#");
    std::filesystem::remove(folder_ + "/ABCD.ERF");
    EXPECT_EQ(0, Expand_Error_File()); // no file at all
}

TEST_F(ErrorFiles, PrintListAndCancelledRunEqualTheirGoldenFiles) {
    texts("#17\nStab @1: Ausnutzung @2\n");
    erf("#NO 17 X5 2.5\n#TX\nfrei\n");
    ASSERT_EQ(1, Expand_Error_File());
    FILE* f = std::fopen((folder_ + "/ABCD.ERF").c_str(), "rb");
    ASSERT_NE(nullptr, f);
    std::string list = folder_ + "/ABCD.KVL";
    EXPECT_EQ(1, Convert_Error_File(f, list.c_str()));
    // An output path in a folder that doesn't exist must yield 0.
    EXPECT_EQ(0, Convert_Error_File(f, (folder_ + "/NICHT/DA.KVL").c_str()));
    std::fclose(f);
    EXPECT_EQ(read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/errors_print.kvl"),
              read_file(list));

    write_file(folder_ + "/ABCD.RTI", "SAVE 1\n");
    ASSERT_EQ(1, Write_Cancelled_Run_Error());
    EXPECT_EQ(read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/cancelled.erf"),
              read_file(folder_ + "/ABCD.ERF"));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/ABCD.RTI"));
    ASSERT_EQ(1, Expand_Error_File()); // marked: not expanded again
    EXPECT_EQ(read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/cancelled.erf"),
              read_file(folder_ + "/ABCD.ERF"));
}

} // namespace
