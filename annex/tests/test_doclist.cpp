// The document list through annex-probe: loading with and without user
// files, unique names, copies, rename and delete of shipped documents,
// deleting and saving with renumbering, failures of files.
#include "annex_test_util.h"

#include "annex.h"
#include "qveenv.h"

#include <filesystem>
#include <fstream>

namespace test_doclist {

using annex_test::row;

// Adds nothing to the shared installation; it gives these tests a suite name of their own.
class DocList : public annex_test::Install {};

// Expected list rows of the two shipped documents while neither is current, which is the first
// argument of row. A test in which one of them is current builds that row itself.
const std::string STANDARD = row(false, 'S', 19, "EC-Standardparameter");
const std::string GERMANY = row(false, 'S', 18, "Deutschland");

// An empty start name and an unknown one both fall back to Deutschland. Naming a shipped document
// moves the current mark and leaves the order of the list alone.
TEST_F(DocList, WithoutUserFilesTheShippedTwoAndTheStartName) {
    struct Case {
        const char* start;
        std::string want;
    } cases[] = {
        {"", STANDARD + row(true, 'S', 18, "Deutschland")},
        {"Deutschland", STANDARD + row(true, 'S', 18, "Deutschland")},
        {"Niemandsland", STANDARD + row(true, 'S', 18, "Deutschland")},
        {"EC-Standardparameter", row(true, 'S', 19, "EC-Standardparameter") + GERMANY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ToolRun r = probe(std::string("load ") + c.start + "\nlist\n");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.want);
        EXPECT_EQ(r.err, "");
    }
}

// The files are read in the order 1 to 5. The three plain names become Norden, Norden(2) and
// Norden(3), so the fifth file, stored as Norden(2), finds 2 and 3 taken and becomes Norden(4).
TEST_F(DocList, EqualNamesGetCountersAndLocalDefinitionsAreShortened) {
    user_nad(1, "Norden", 3);
    user_nad(2, "Norden", 4);
    user_nad(3, "Norden", 5);
    user_nad(4, "lokale Definitionen", 6);
    user_nad(5, "Norden(2)", 7);
    ToolRun r = probe("load Norden\nlist\n");
    // The last of the equal names wins the start name; a name that equals
    // a suffixed one gets the next counter.
    EXPECT_EQ(r.out, STANDARD + GERMANY + row(false, 'U', 3, "Norden") +
                         row(false, 'U', 4, "Norden(2)") + row(true, 'U', 5, "Norden(3)") +
                         row(false, 'U', 6, "lok. Definitionen") + row(false, 'U', 7, "Norden(4)"));
}

// A name holds 25 characters and "Kopie von " takes 10, which leaves 15. The 15-character name
// fits whole, while one of 20 is cut to 12 characters plus three dots. Copies of user documents
// keep their code; those of the shipped ones get 0 and 16 here instead of 18 and 19.
TEST_F(DocList, CopiesTakeNameCodeAndValues) {
    user_nad(1, "Zwanzig Zeichen lang", 9); // 20 characters
    // The umlaut is a single byte in this code page, so the byte count equals the character count
    // and the name just fits.
    user_nad(2, "F\x81nfzehn Zeilen", 11);  // 15 characters
    // select counts from 1 over the whole list: 1 is EC-Standardparameter, 3 and 4 are the two
    // user files. The first copy is made of Deutschland, which is current after a load without a
    // name.
    ToolRun r = probe("load\ncopy\nselect 1\ncopy\nselect 3\ncopy\nselect 4\ncopy\nlist\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, STANDARD + GERMANY + row(false, 'U', 9, "Zwanzig Zeichen lang") +
                         row(false, 'U', 11, "F\x81nfzehn Zeilen") +
                         row(false, 'U', 0, "Kopie von Deutschland") +
                         row(false, 'U', 16, "Kopie von EC-Standardp...") +
                         row(false, 'U', 9, "Kopie von Zwanzig Zeic...") +
                         row(true, 'U', 11, "Kopie von F\x81nfzehn Zeilen"));
}

// Rename and delete are first tried on Deutschland, then delete on EC-Standardparameter. Both rows
// must survive with their names, and the last select shows in the current mark.
TEST_F(DocList, ShippedDocumentsRefuseRenameAndDelete) {
    ToolRun r = probe("load\nrename Neu 3\ndelete\nselect 1\ndelete\nlist\n");
    EXPECT_EQ(r.out, row(true, 'S', 19, "EC-Standardparameter") + GERMANY);
    EXPECT_NE(r.err.find("trov-Voreinstellung und kann nicht | ge\xc3\xa4ndert werden!"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("trov-Voreinstellung und kann nicht | gel\xc3\xb6scht werden!"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Frage:"), std::string::npos) << "no question for a shipped document";
}

// Entry 6 is Vier; once it is gone, Drei before it becomes current. Entry 3 is Eins; there the
// successor Zwei moves up and becomes current. The save then writes Zwei as 1.NAD and Drei as
// 2.NAD and removes 3.NAD. That gap is where the next load stops, so the old 4.NAD does not come
// back.
TEST_F(DocList, DeletingTheLastMakesItsPredecessorCurrentAndSaveRenumbers) {
    user_nad(1, "Eins", 1);
    user_nad(2, "Zwei", 2);
    user_nad(3, "Drei", 3);
    user_nad(4, "Vier", 4);
    ToolRun r = probe("load\nselect 6\ndelete\nlist\nselect 3\ndelete\nlist\nsave\n");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string after_last = STANDARD + GERMANY + row(false, 'U', 1, "Eins") +
                                   row(false, 'U', 2, "Zwei") + row(true, 'U', 3, "Drei");
    const std::string after_first =
        STANDARD + GERMANY + row(true, 'U', 2, "Zwei") + row(false, 'U', 3, "Drei");
    EXPECT_EQ(r.out, after_last + after_first + "save ok\n");
    namespace fs = std::filesystem;
    EXPECT_TRUE(fs::exists(dram + "/NADS/1.NAD"));
    EXPECT_TRUE(fs::exists(dram + "/NADS/2.NAD"));
    EXPECT_FALSE(fs::exists(dram + "/NADS/3.NAD"));
    EXPECT_TRUE(fs::exists(dram + "/NADS/4.NAD")) << "a file further up stays, never loaded";
    // The table file holds the two documents in list order.
    const std::string tables = trov_read_file(dram + "/BRAX-NADs.def");
    // The heading line is part of the search text, so a name that turns up elsewhere in the tables
    // cannot match.
    const size_t zwei = tables.find("#NAD\nZwei\n"), drei = tables.find("#NAD\nDrei\n");
    EXPECT_NE(zwei, std::string::npos) << tables;
    EXPECT_NE(drei, std::string::npos);
    EXPECT_LT(zwei, drei);
    EXPECT_EQ(tables.find("#NAD\nEins"), std::string::npos);
    EXPECT_FALSE(fs::exists(dram + "/BRAX-NADs.def.neu"));
    // Loaded again: the renumbered documents in their order.
    ToolRun again = probe("load\nlist\n");
    // The current mark is not saved with the list: a load without a name starts on Deutschland
    // again.
    EXPECT_EQ(again.out, STANDARD + row(true, 'S', 18, "Deutschland") + row(false, 'U', 2, "Zwei") +
                             row(false, 'U', 3, "Drei"));
}

// A fresh desk has no DRAM\NADS yet: the probe makes it as the editor
// does at its start, and a copy is saved into it.
TEST_F(DocList, FreshDeskWithoutDocumentFolderSaves) {
    std::filesystem::remove_all(dram + "/NADS");
    // The copy puts one user document into the list, so the save has a 1.NAD to write.
    ToolRun r = probe("load\ncopy\nsave\n");
    EXPECT_EQ(r.out, "save ok\n") << r.err;
    EXPECT_TRUE(std::filesystem::exists(dram + "/NADS/1.NAD"));
}

// Makes the save fail at two places, first at the table file and then at a document file. Each
// time the message must name the file concerned, and 1.NAD must keep its old bytes.
TEST_F(DocList, FailedSaveSaysWhichFileAndKeepsTheOldOnes) {
    user_nad(1, "Eins", 1);
    const std::string before = trov_read_file(dram + "/NADS/1.NAD");
    // The table file's work file cannot be made: a folder of its name.
    std::filesystem::create_directories(dram + "/BRAX-NADs.def.neu/x");
    // Entry 3 is Eins. The rename changes its name and its code, so a 1.NAD written despite the
    // failure would differ from `before`. The blocking folder has a child, so it cannot be removed
    // as an empty one either.
    ToolRun r = probe("load\nselect 3\nrename Anders 2\nsave\n");
    EXPECT_EQ(r.out, "save fehlgeschlagen\n");
    EXPECT_NE(r.err.find("Fehler: Die Datei | " + dram +
                         "\\BRAX-NADs.def | kann nicht geschrieben werden!"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(trov_read_file(dram + "/NADS/1.NAD"), before);
    // A document file that cannot be written is named as well.
    std::filesystem::remove_all(dram + "/BRAX-NADs.def.neu");
    // Without write permission no file can be created, renamed or removed in the folder, while the
    // old 1.NAD can still be read for the comparison.
    std::filesystem::permissions(dram + "/NADS", std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_exec);
    r = probe("load\nselect 3\nrename Anders 2\nsave\n");
    // Given back before the checks, so that the folder can be changed again whatever they find.
    std::filesystem::permissions(dram + "/NADS", std::filesystem::perms::owner_all);
    // Permission bits do not bind root, so under that user the save may succeed and the three
    // checks would not hold.
    if (::geteuid() != 0) {
        EXPECT_EQ(r.out, "save fehlgeschlagen\n");
        EXPECT_NE(r.err.find(dram + "\\NADS\\1.NAD"), std::string::npos) << r.err;
        EXPECT_EQ(trov_read_file(dram + "/NADS/1.NAD"), before);
    }
}

// The two failures are treated differently. A shipped document without its file keeps its place,
// code and current mark, and an error is reported. A user file that cannot be read ends the
// loading, so Drei in 3.NAD is missing from the list although its file is good.
TEST_F(DocList, MissingShippedFileStaysAShippedEntryAndUnreadableUserFileEndsTheList) {
    std::filesystem::remove(data + "/NAD/Deutschland.NAD");
    user_nad(1, "Eins", 1);
    // Number 2 lies above the one user document that was loaded, so the save below removes this
    // file.
    trov_write_file(dram + "/NADS/2.NAD", "kein NAD\n");
    user_nad(3, "Drei", 3);
    ToolRun r = probe("load\nlist\nsave\n");
    EXPECT_EQ(r.out, STANDARD + row(true, 'S', 18, "Deutschland") + row(false, 'U', 1, "Eins") +
                         "save ok\n");
    EXPECT_NE(r.err.find(data + "\\NAD\\Deutschland.NAD | kann nicht gelesen werden!"),
              std::string::npos)
        << r.err;
    // Saved: only the user document, the shipped stand-in is no user file.
    EXPECT_FALSE(std::filesystem::exists(dram + "/NADS/2.NAD"));
    const std::string tables = trov_read_file(dram + "/BRAX-NADs.def");
    EXPECT_EQ(tables.find("#NAD\nDeutschland"), std::string::npos);
}

// In the process: counters that need more room cut the base by their
// length, so "(100)" still fits the 25 characters.
class NameCounters : public annex_test::Install {
  protected:
    // These tests call the document functions in their own process, so the two folders are set in
    // its environment and not in the one handed to the probe.
    void SetUp() override {
        annex_test::Install::SetUp();
        QVESetEnv("DATA", data.c_str(), 1);
        QVESetEnv("DRAM", dram.c_str(), 1);
    }
    // The document list and the environment belong to the process and outlast the fixture, so they
    // are put back for the tests that follow.
    void TearDown() override {
        Free_All_Documents();
        QVESetEnv("DATA", nullptr, 1);
        QVESetEnv("DRAM", nullptr, 1);
    }
};

// Split_Name_Counter cuts the suffix off in place and returns its number. A name without a counter
// gives 1 and stays whole, as does "(5)", which would leave no base. "C(x)" is cut too but gives
// 0.
TEST_F(NameCounters, SplitAndUnique) {
    struct Split {
        const char* name;
        int n;
        const char* base;
    } splits[] = {{"Norden(2)", 2, "Norden"}, {"Norden", 1, "Norden"}, {"(5)", 1, "(5)"},
                  {"A()", 1, "A()"},          {"B(12)", 12, "B"},      {"C(x)", 0, "C"}};
    for (const Split& s : splits) {
        char name[NAD_NAME_LENGTH + 1];
        std::snprintf(name, sizeof name, "%s", s.name);
        EXPECT_EQ(Split_Name_Counter(name), s.n) << s.name;
        EXPECT_STREQ(name, s.base) << s.name;
    }
    // Twenty letters and "(99)" make 24 characters, so "(100)" brings the name to exactly 25 with
    // no letter lost. The 25 letters of the second case must give up three for "(2)", which leaves
    // A to V.
    struct Unique {
        const char* a;
        const char* b;
        const char* want;
    } uniques[] = {
        {"ABCDEFGHIJKLMNOPQRST(99)", "ABCDEFGHIJKLMNOPQRST(99)", "ABCDEFGHIJKLMNOPQRST(100)"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUV(2)"},
        {"kurz", "kurz", "kurz(2)"},
    };
    for (const Unique& u : uniques) {
        // Names are compared across the whole list, so documents left from the case before would
        // shift the counters.
        Free_All_Documents();
        ANNEX_DOCUMENT* a = New_Default_Document();
        ANNEX_DOCUMENT* b = New_Default_Document();
        ASSERT_TRUE(a && b);
        std::snprintf(a->nad.name, sizeof a->nad.name, "%s", u.a);
        std::snprintf(b->nad.name, sizeof b->nad.name, "%s", u.b);
        Make_Document_Names_Unique();
        // The earlier document keeps its name; the later one has to give way.
        EXPECT_STREQ(a->nad.name, u.a);
        EXPECT_STREQ(b->nad.name, u.want);
        EXPECT_LE(std::strlen(b->nad.name), size_t(NAD_NAME_LENGTH));
    }
}

} // namespace test_doclist
