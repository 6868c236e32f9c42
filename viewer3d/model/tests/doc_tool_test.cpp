// raumschau-doc as a program: its outputs, exit codes and the files it
// leaves behind.
#include "doc_test_util.h"

namespace {

// This is argv[0] of every run in this file. It is a std::string so that it can stand in the
// braced argument lists that runProgram takes.
const std::string kDoc = RAUMSCHAU_DOC;
// Printed to stdout for a file that is missing, breaks JSON syntax or breaks the document format.
// Only a syntax error puts the parser's own line in front of it.
const char kUnreadable[] = "JSONParser: Datei kann nicht gelesen werden\n";

} // namespace

TEST(RaumschauDocTool, CheckCountsPerListAndClass)
{
    TempDir dir;
    const ProgramRun run = runProgram({kDoc, "check", std::string(TROV_TEST_SOURCE_DIR) + "/golden/document.json"}, dir);
    EXPECT_EQ(run.code, 0) << run.err;
    // The number after a list name counts its top elements, while the class lines also count what
    // is nested inside them. So 15 objects give class counts that add up to 23, and the one
    // element of selections gives 4 + 2 = 6.
    EXPECT_EQ(run.out, "tools: 5 Elemente\n"
                       "  appearance 3\n"
                       "  arrowapp 2\n"
                       "objects: 15 Elemente\n"
                       "  reference 3\n"
                       "  include 1\n"
                       "  part/box 2\n"
                       "  part/cylinder 2\n"
                       "  part/extrusion 1\n"
                       "  part/mounting 1\n"
                       "  assembly 1\n"
                       "  union 1\n"
                       "  NULL 1\n"
                       "  part/haunchedbeam 1\n"
                       "  part/halfspace 1\n"
                       "  part/bolt 2\n"
                       "  part/weld 1\n"
                       "  part/reinforcingmat 1\n"
                       "  part/reinfmatpoly 1\n"
                       "  part/plate 1\n"
                       "  compound 1\n"
                       "  part/sphere 1\n"
                       "presentations: 4 Elemente\n"
                       "  dimension 1\n"
                       "  pload 3\n"
                       "selections: 1 Elemente\n"
                       "  selection 4\n"
                       "  selectiontree 2\n");
}

TEST(RaumschauDocTool, UnreadableFilesGiveTheParserLineAndExit1)
{
    TempDir dir;
    // Offset 31 in the expected line is the "}" that stands where the first value of "parts" or
    // its "]" should come.
    trov_write_file(dir / "syntax.json", "[{\"type\": \"objects\", \"parts\": [}]");
    // Valid JSON, but a part needs a "prim". Such a format error adds no parser line.
    trov_write_file(dir / "format.json", "[{\"type\": \"objects\", \"parts\": [{\"type\": \"part\"}]}]");
    const struct
    {
        std::string file;
        std::string out;
    } cases[] = {
        {dir / "syntax.json", std::string("JSON parse error: Invalid value. (31)\n") + kUnreadable},
        {dir / "format.json", kUnreadable},
        {dir / "missing.json", kUnreadable},
    };
    for (const auto &c : cases) {
        // The verbs must agree in exit code and output. The runs can share dir because runProgram
        // numbers its capture files.
        for (const char *verb : {"check", "tree", "canon"}) {
            const ProgramRun run = runProgram({kDoc, verb, c.file}, dir);
            EXPECT_EQ(run.code, 1) << verb << " " << c.file;
            EXPECT_EQ(run.out, c.out) << verb << " " << c.file;
        }
    }
}

TEST(RaumschauDocTool, CanonWritesThroughATemporaryFileAndNeverTheInput)
{
    TempDir dir;
    const std::string golden = fixture("document.json");
    trov_write_file(dir / "source.json", fixture("document_source.json"));
    // Kept to show further down that refused runs leave the input byte for byte as it was.
    const std::string source = trov_read_file(dir / "source.json");

    // To standard output, and into a new file.
    ProgramRun run = runProgram({kDoc, "canon", dir / "source.json"}, dir);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, golden);
    run = runProgram({kDoc, "canon", dir / "source.json", dir / "out.json"}, dir);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(trov_read_file(dir / "out.json"), golden);

    // Options in any place; "classid" and compact forms read back.
    run = runProgram({kDoc, "canon", "--classid", dir / "out.json", dir / "ids.json", "--compact"}, dir);
    EXPECT_EQ(run.code, 0) << run.err;
    const std::string ids = trov_read_file(dir / "ids.json");
    // The class is written as a number here: 3 stands for a part with prim "box".
    EXPECT_NE(ids.find("{\"id\":10,\"classid\":3,"), std::string::npos);
    EXPECT_EQ(ids.find('\n'), std::string::npos);
    run = runProgram({kDoc, "canon", dir / "ids.json"}, dir);
    EXPECT_EQ(run.out, golden);

    // A failing read leaves OUT as it was; OUT may not be the input.
    trov_write_file(dir / "bad.json", "[1");
    // The array is never closed, so reading fails after OUT has been named but before it may be
    // touched.
    run = runProgram({kDoc, "canon", dir / "bad.json", dir / "out.json"}, dir);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(trov_read_file(dir / "out.json"), golden);
    // Two spellings of one file. The second differs as text, so comparing the path strings would
    // not notice that OUT is the input.
    for (const std::string &same : {dir / "source.json", dir.path() + "/./source.json"}) {
        run = runProgram({kDoc, "canon", dir / "source.json", same}, dir);
        // Exit 2 is the code for wrong arguments; 1 is kept for files that cannot be read or
        // written.
        EXPECT_EQ(run.code, 2) << same;
        EXPECT_EQ(trov_read_file(dir / "source.json"), source);
    }
    // An OUT that cannot be written: exit 1, nothing left behind.
    run = runProgram({kDoc, "canon", dir / "source.json", dir / "no/such/folder.json"}, dir);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("kann nicht geschrieben werden"), std::string::npos);
    // The folder also holds the captured outputs of the runs, so only names containing ".neu" are
    // looked for, not an exact set of files.
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".neu"), std::string::npos) << entry.path();
}

TEST(RaumschauDocTool, TreeAndGen)
{
    TempDir dir;
    ProgramRun run = runProgram({kDoc, "tree", std::string(TROV_TEST_SOURCE_DIR) + "/golden/document.json"}, dir);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, fixture("document_tree.txt"));

    // gen is deterministic and its output is canonical.
    EXPECT_EQ(runProgram({kDoc, "gen", "120", dir / "a.json"}, dir).code, 0);
    // A second process with the same count must give the same bytes.
    EXPECT_EQ(runProgram({kDoc, "gen", "120", dir / "b.json"}, dir).code, 0);
    const std::string a = trov_read_file(dir / "a.json");
    // The lower bound keeps the comparisons below from passing on empty or tiny files.
    EXPECT_GT(a.size(), 100000u);
    EXPECT_EQ(a, trov_read_file(dir / "b.json"));
    run = runProgram({kDoc, "canon", dir / "a.json"}, dir);
    EXPECT_EQ(run.out, a);
    run = runProgram({kDoc, "check", dir / "a.json"}, dir);
    EXPECT_NE(run.out.find("objects: 120 Elemente\n"), std::string::npos);
    EXPECT_NE(run.out.find("  part/plate "), std::string::npos);
    EXPECT_NE(run.out.find("  selectiontree 2\n"), std::string::npos);
}

TEST(RaumschauDocTool, WrongArgumentsPrintTheUsage)
{
    TempDir dir;
    // Covers missing and surplus operands, an unknown option, a count that is no number or
    // negative, and a verb in the wrong case.
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"check"}, {"check", "a", "b"}, {"canon"}, {"canon", "a", "b", "c"}, {"canon", "a", "--pretty"},
        {"gen", "x", "f"}, {"gen", "-1", "f"}, {"gen", "5"}, {"tree"}, {"Check", "a"},
    };
    for (const auto &args : wrong) {
        std::vector<std::string> argv = {kDoc};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProgramRun run = runProgram(argv, dir);
        EXPECT_EQ(run.code, 2) << args.size();
        // rfind with start 0 can match only at the very beginning, so this is a prefix test; the
        // rest of the usage text is left open.
        EXPECT_EQ(run.err.rfind("Aufruf: raumschau-doc check DATEI\n", 0), 0u);
        EXPECT_TRUE(run.out.empty());
    }
}
