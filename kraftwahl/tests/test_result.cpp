// The result file Kraftwahl.res in both forms, byte for byte against
// reviewed goldens, what keeps it from being written, and the caller's
// reader.
#include "kw_test_util.h"

#include <algorithm>

#include <plat/text.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

std::string slurp(const std::string& path) {
    return tool_run_slurp(path);
}

// Files in the folder, besides the test's own.
std::vector<std::string> files_in(const TempDir& t) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t.path()))
        names.push_back(e.path().filename());
    // directory_iterator gives entries in no fixed order, so the names are sorted before a test
    // compares them with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Fills g_kw, so a KwState has to exist first. The ASSERT leaves only this helper: after a failed
// load the calling test still goes on.
void load_sample(const char* file = "SCHNITTE.QXP") {
    ASSERT_EQ(Load_Component_Export((kSamples + file).c_str()), 1);
}

// Walks groups, subgroups and rows in list order and returns the first row whose name matches
// exactly. The cut index counts from 0. An index without a cut and an unknown name both give null,
// which click() turns into a test failure.
FORCE_ROW* row_at(int cut, const char* name) {
    SELECT_CUT* c = Cut_At(cut);
    for (SELECT_GROUP* group = c ? c->groups : nullptr; group; group = group->next)
        for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
            for (FORCE_ROW* row = sub->rows; row; row = row->next)
                if (std::strcmp(row->name, name) == 0) return row;
    return nullptr;
}

// For selecting a row that must accept the click. A return of 0 from Click_Row, as when the
// maximum holds the click back, counts as a failure here.
void click(int cut, const char* name) {
    FORCE_ROW* row = row_at(cut, name);
    ASSERT_NE(row, nullptr) << name;
    ASSERT_EQ(Click_Row(row), 1) << name;
}

TEST(KraftwahlResultFile, SingleCutFormReadBackByTheCaller) {
    // Mask 5: N and Vz. The first cut reversed: its N is written negated.
    KwState state({kSamples + "SCHNITTE.QXP", "-1", "5", "0", "255"});
    load_sample();
    Cut_At(0)->reverse = 1;
    // The reverse field is only an input; Build_Transformation has to run after it is set so that
    // the cut's transformation takes it in.
    Build_Transformation(Cut_At(0));
    click(0, "Lastfall 1: Eigengewicht");
    click(2, "Lastkollektiv 1: LK 1");
    KW_WRITE_RESULT result = Write_Selection_Result();
    ASSERT_EQ(result.status, KW_WRITE_DONE);
    std::string bytes = slurp(state.result_path());
    EXPECT_EQ(bytes, slurp(kFixtures + "single.res"));
    EXPECT_EQ(files_in(state.temp()), std::vector<std::string>{"Kraftwahl.res"});

    SELECTION_RESULT read;
    ASSERT_EQ(Read_Selection_Result_File(state.result_path().c_str(), &read), 2);
    // Mask 5 is 1 + 4, two components, so each row carries two values: index 0 is N and index 1 is
    // Vz.
    EXPECT_EQ(read.values, 2);
    float v[2];
    ASSERT_EQ(Result_Row_Values(&read, 0, v), 1);
    // Reversing a cut flips N but not Vz. The 10 read here therefore stands for -10 in the row,
    // while -3 is the row's own Vz. The second row belongs to a cut that is not reversed, so its 0
    // and -42 are plain row values.
    EXPECT_EQ(v[0], 10.0f);
    EXPECT_EQ(v[1], -3.0f);
    ASSERT_EQ(Result_Row_Values(&read, 1, v), 1);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], -42.0f);
    EXPECT_EQ(read.row[1].number, 1);
    EXPECT_EQ(read.row[1].value, 1.0f);
    // Texts 0 and 1 are the row's name and label. Texts 2 to 6 say where it comes from: cut name,
    // cut comment, material with cross-section, group and subgroup.
    EXPECT_STREQ(Result_Row_Text(&read, 0, 0), "Lastfall 1: Eigengewicht");
    EXPECT_STREQ(Result_Row_Text(&read, 0, 1), "Lastfallergebnis (charakteristisch)");
    EXPECT_STREQ(Result_Row_Text(&read, 0, 2), "Schnitt 1: Stab 1 bei s = 0.00 m");
    // The result file holds CP850 text while the expected strings are UTF-8, so texts with umlauts
    // are converted before comparing. Plain ASCII texts are the same in both and need no
    // conversion.
    EXPECT_EQ(plat_cp850_to_utf8(Result_Row_Text(&read, 0, 3)), "Stützenanschluss");
    EXPECT_EQ(plat_cp850_to_utf8(Result_Row_Text(&read, 0, 4)),
              "Material: Stahl,  Querschnitt: Rohr (typisiert) mit ra=10.0cm, ri=9.0cm");
    EXPECT_STREQ(Result_Row_Text(&read, 0, 5), "Lastfallergebnisse");
    EXPECT_STREQ(Result_Row_Text(&read, 0, 6), "Einwirkung 1");
    EXPECT_STREQ(Result_Row_Text(&read, 1, 1), "LK 1");
    // The cut without comment: an empty text, read as none.
    EXPECT_EQ(Result_Row_Text(&read, 1, 3), nullptr);
    EXPECT_STREQ(Result_Row_Text(&read, 1, 6), "Lastkollektive");
    // The result has rows 0 and 1, so row 2 is one past the end; the reader answers null for it.
    EXPECT_EQ(Result_Row_Text(&read, 2, 0), nullptr);
    Free_Selection_Result(&read);
    EXPECT_EQ(read.rows, 0);
}

TEST(KraftwahlResultFile, NothingWrittenAndWhy) {
    struct Case {
        std::vector<std::string> args;
        // select clicks one row of the first cut; name_cuts gives both requested names to cuts.
        // Together they decide which condition for writing is left unmet.
        bool select, name_cuts;
        int status;
    };
    const std::string sample = kSamples + "SCHNITTE.QXP";
    // Each case lacks one thing only: a selected row, a component in the mask, a cut assigned to
    // the requested names, or again a row although the names are assigned. The status therefore
    // points to a single cause.
    const Case cases[] = {
        {{sample, "-1", "63", "0", "255"}, false, false, KW_WRITE_NO_ROW},
        // Argument 3 in hex: mask 0, nothing to write, and now said so.
        {{sample, "-1", "0x3F", "0", "255"}, true, false, KW_WRITE_NO_COMPONENT},
        {{sample, "-1", "63", "0", "255", "2", "links", "rechts"},
         true,
         false,
         KW_WRITE_NO_NAMED_CUT},
        {{sample, "-1", "63", "0", "255", "2", "links", "rechts"}, false, true, KW_WRITE_NO_ROW},
    };
    for (const Case& c : cases) {
        KwState state(c.args);
        load_sample();
        if (c.select) click(0, "Lastfall 1: Eigengewicht");
        if (c.name_cuts) {
            // Name positions count from 1 and cuts from 0: name 1 goes to the first cut, name 2 to
            // the second.
            Assign_Named_Cut(1, 0);
            Assign_Named_Cut(2, 1);
        }
        KW_WRITE_RESULT result = Write_Selection_Result();
        EXPECT_EQ(result.status, c.status) << c.args[2];
        EXPECT_NE(std::string(Write_Status_Text(result.status)).find("nichts"), std::string::npos);
        EXPECT_TRUE(files_in(state.temp()).empty());
    }
}

TEST(KraftwahlResultFile, AFailedWriteLeavesNoResult) {
    KwState state({kSamples + "SCHNITTE.QXP", "-1", "63", "0", "255"});
    load_sample();
    click(0, "Lastfall 1: Eigengewicht");
    // TEMP names no folder: the file cannot be opened.
    std::string missing = state.temp() / "fehlt";
    // Only the program's idea of the folder changes. state.temp() still names the real one, so the
    // second half can put it back and look into it.
    std::snprintf(g_kw.temp, sizeof g_kw.temp, "%s", missing.c_str());
    KW_WRITE_RESULT result = Write_Selection_Result();
    EXPECT_EQ(result.status, KW_WRITE_FAILED);
    EXPECT_EQ(plat_cp850_to_utf8(result.lines[0]), "Die Schnittgrößenübergabedatei");
    // The message joins folder and file name with a backslash, whatever separator the test's own
    // paths use.
    EXPECT_EQ(result.lines[1], missing + "\\Kraftwahl.res");
    EXPECT_EQ(plat_cp850_to_utf8(result.lines[2]), "kann nicht geöffnet werden!");
    // A folder in the way of the result: written, but not put in place;
    // the half-way file is gone too.
    std::snprintf(g_kw.temp, sizeof g_kw.temp, "%s", state.temp().path().c_str());
    std::filesystem::create_directory(state.temp() / "Kraftwahl.res");
    // A file inside keeps the folder from being empty, so a plain remove of the old result cannot
    // clear it out of the way.
    std::ofstream(state.temp() / "Kraftwahl.res/x") << "x";
    result = Write_Selection_Result();
    EXPECT_EQ(result.status, KW_WRITE_FAILED);
    EXPECT_EQ(plat_cp850_to_utf8(result.lines[2]), "kann nicht geschrieben werden!");
    // The listing does not descend into folders: x stays unseen, while a leftover half-way file
    // would show up beside the folder.
    EXPECT_EQ(files_in(state.temp()), std::vector<std::string>{"Kraftwahl.res"});
    EXPECT_TRUE(std::filesystem::is_directory(state.temp() / "Kraftwahl.res"));
}

TEST(KraftwahlResultFile, MultiCutForm) {
    struct Case {
        // Argument 3 of the command line. 63 asks for all six components; 8255 is 8192 + 63, the
        // same mask plus the bit that leaves duplicates out of the file.
        const char* options;
        std::vector<std::pair<int, const char*>> rows;
        const char* golden;
    };
    const Case cases[] = {
        // One extreme at each named cut: raw values, the formulas carried over.
        {"63", {{0, "Extremierung 1: max My"}, {1, "Lastkollektiv 2: LK 2"}}, "multi.res"},
        // The extreme and LK 1 agree within 0.005 at both cuts: one stays.
        {"8255",
         {{0, "Extremierung 1: max My"},
          {0, "Lastkollektiv 1: LK 1"},
          {1, "Lastkollektiv 2: LK 2"}},
         "multi_dedup.res"},
    };
    for (const Case& c : cases) {
        KwState state(
            {kSamples + "SCHNITTE.QXP", "-1", c.options, "1", "255", "2", "links", "rechts"});
        load_sample();
        // Named before clicking, as in the probe, which offers only rows of named cuts. Click_Row
        // itself does not insist on this: NothingWrittenAndWhy clicks while no cut has a name.
        ASSERT_EQ(Assign_Named_Cut(1, 0), 1);
        ASSERT_EQ(Assign_Named_Cut(2, 1), 1);
        // This form writes raw values, so reversing the first cut must not change its numbers.
        // Values transformed by mistake would differ from the golden.
        Cut_At(0)->reverse = 1;
        Build_Transformation(Cut_At(0));
        for (const auto& r : c.rows)
            click(r.first, r.second);
        // Taken before writing because the second case selects three rows and leaves one out of
        // the file. Dropping it there must not deselect it in the tree.
        int selected = g_kw.selected_count;
        KW_WRITE_RESULT result = Write_Selection_Result();
        ASSERT_EQ(result.status, KW_WRITE_DONE) << c.golden;
        EXPECT_EQ(slurp(state.result_path()), slurp(kFixtures + c.golden)) << c.golden;
        // The selection stays as it was.
        EXPECT_EQ(g_kw.selected_count, selected);
    }
}

TEST(KraftwahlCallersReader, BrokenFiles) {
    TempDir t("kwread");
    // A complete file: version, then row count and values per row, the values, then number, value
    // and two texts for the row. The info part repeats the row count and adds five texts. Bytes AE
    // and AF enclose each text. The literals are split because a hex escape swallows following hex
    // digits: "\xaea" would not be AE and then a.
    const std::string good = "V:2\n\n 1 2\n 1.5 -2.0\n 3 0.5 \xae"
                             "a\xaf \xae"
                             "b\xaf\n\n 1 Info\n"
                             " \xae"
                             "c\xaf \xae\xaf \xae"
                             "d\xaf \xae"
                             "e\xaf \xae"
                             "f\xaf\n";
    struct Case {
        std::string text;
        int rows;
        const char* info; // info texts 1..5 of row 1, "-" for none
    };
    const Case cases[] = {
        {good, 1, "c - d e f"},
        // Numbers that do not convert make the result invalid, as texts do.
        {"V:2\n 1 2\n 1.5 x\n 3 0.5 \xae"
         "a\xaf \xae"
         "b\xaf\n",
         0, ""},
        {"V:2\n 1 2\n 1.5 2\n y 0.5 \xae"
         "a\xaf \xae"
         "b\xaf\n",
         0, ""},
        {"V:2\n 1 2\n 1.5 2\n 3 0.5 a \xae"
         "b\xaf\n",
         0, ""},
        {"V:2\n 1 2\n 1.5 2\n 3 0.5 \xae"
         "a\xaf \xae"
         "b",
         0, ""},
        {"V:2\n 0 2\n", 0, ""},
        {"V:2\n 1 0\n", 0, ""},
        {"X:2\n 1 1\n 1\n 1 1 \xae\xaf \xae\xaf\n", 0, ""},
        // The info part: a wrong count skips it, a broken text ends it.
        {"V:2\n 1 1\n 1\n 1 1 \xae"
         "a\xaf \xae"
         "b\xaf\n 2 Info\n \xae"
         "c\xaf\n",
         1, "- - - - -"},
        {"V:2\n 1 1\n 1\n 1 1 \xae"
         "a\xaf \xae"
         "b\xaf\n 1 Info\n \xae"
         "c\xaf \xae"
         "d\xaf x\n",
         1, "c d - - -"},
    };
    for (const Case& c : cases) {
        // Binary mode keeps the bytes and line ends as given. The stream is a temporary, closed at
        // the end of this statement, so the reader below finds the whole text.
        std::ofstream(t / "R.res", std::ios::binary) << c.text;
        SELECTION_RESULT r;
        EXPECT_EQ(Read_Selection_Result_File((t / "R.res").c_str(), &r), c.rows) << c.text;
        EXPECT_EQ(r.rows, c.rows);
        if (c.rows) {
            std::string info;
            // Texts 0 and 1 belong to the row itself, so the info texts start at index 2. In the
            // good file the second one is empty and reads as null, which gives "c - d e f".
            for (int k = 2; k < 7; ++k) {
                const char* text = Result_Row_Text(&r, 0, k);
                info += std::string(k > 2 ? " " : "") + (text ? text : "-");
            }
            EXPECT_EQ(info, c.info) << c.text;
        } else {
            EXPECT_EQ(r.row, nullptr);
        }
        // Runs for refused files as well, so freeing has to cope with a result whose row pointer
        // is null.
        Free_Selection_Result(&r);
    }
    SELECTION_RESULT none;
    EXPECT_EQ(Read_Selection_Result_File((t / "fehlt.res").c_str(), &none), 0);
}

} // namespace
