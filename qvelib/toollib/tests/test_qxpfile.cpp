// Whole export files: sections, objects and their order, links with their
// objects, targets, order and texts, dropped and broken links.
#include "qveexport.h"
#include "qxp_fake_groups.h"
#include "stream_util.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string header()
{
    std::string h = "\n0x2 1 " + G("Kopf") + " 1 0\n0\n3 0 6\n 1 2 3\n";
    for (int i = 0; i < 6; ++i) h += G("h" + std::to_string(i)) + "\n";
    return h;
}

// The type is put in decimal behind "0x", so it reads back as the same number only below 10; the
// tests use 3 and 4. The n_int argument has to match the numbers in values, and with 0 the values
// line is left out.
std::string object(int type, int number, int id, const std::string& name = "", int n_int = 1,
                   const std::string& values = " 3\n")
{
    return "\n0x" + std::to_string(type) + " " + std::to_string(number) + " " + G(name) + " " + std::to_string(id) +
           " 0\n0\n" + std::to_string(n_int) + " 0 0\n" + (n_int ? values : "");
}

// A record of type 1 with an empty block closes the object list. The qxp function adds it, so
// callers pass only the real objects.
std::string end_object()
{
    return "\n0x1 0 " + G("") + " 0 0\n0\n0 0 0\n";
}

// The key has seven words: object ID, object type, target ID, target type, two order words and the
// kind. "1|3|11|1|0|5|0" ties object 1 of type 3 to the target of type 1 with ID 11. The default
// block holds a single double.
std::string link(const std::string& key, const std::string& values = "0 1 0\n 1.0\n")
{
    return "<QXP\n" + key + "\n" + values;
}

// By default no actions and no verifications.
std::string qxp(const std::string& objects, const std::string& links, const std::string& groups = "0\n0\n")
{
    return "#QXP_HEADER\n" + header() + "#QXP_EINWNCHW\n" + groups + "#QXP_OBJECTS\n" + objects + end_object() +
           "#QXP_PARAM\n" + links;
}

// Each test gets a fresh fixture, so no file content passes from one to the next. A test that
// reads a second time after a success calls Free first; after a failed read the struct is used
// again as it is.
class QxpFile : public ::testing::Test {
protected:
    TempDir dir{"qxp"};
    QVEExportFile file;
    QxpFile() { Init_QVEExportFile(&file, 0); }
    ~QxpFile() override { Free_QVEExportFile(&file); }

    std::string put(const std::string& text) {
        std::string path = dir / "T.QXP";
        // Binary mode keeps the bytes as they are in the text, which the tests need to compare
        // file offsets with string positions.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Reads and returns what the reader printed.
    std::string read(const std::string& text, const int32_t* pattern = nullptr, QVEEXPORT_ACCEPT_FCT accept = nullptr,
                     void* user = nullptr, int* result = nullptr) {
        std::string path = put(text);
        testing::internal::CaptureStdout();
        int rc = Read_QVEExportFile(path.c_str(), pattern, &file, accept, user);
        // Empties the C buffer while the capture is still on, so that the messages land in the
        // returned text.
        std::fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        // A caller that passes result checks the code itself, which is how the failing reads are
        // tested. Without it the read must return 1.
        if (result) *result = rc;
        else EXPECT_EQ(rc, 1) << out;
        return out;
    }
    // Gives the sixth key word of each link in list order. The tests number their links in that
    // word, so one comparison shows both which links were kept and how they were sorted.
    std::vector<int> link_ids() {
        std::vector<int> ids;
        for (int i = 0; i < Count_QVEExportFile_ParamLinks(&file); ++i)
            ids.push_back(Get_QVEExportFile_ParamLink(&file, i)->key[QXP_KEY_ORDER_2]);
        return ids;
    }
    void expect_empty() {
        EXPECT_EQ(file.header, nullptr);
        EXPECT_EQ(file.objects, nullptr);
        EXPECT_EQ(file.links, nullptr);
        EXPECT_EQ(Count_QVEExportFile_ParamLinks(&file), 0);
    }
};

TEST_F(QxpFile, BrokenSectionsFailTheWholeRead)
{
    const std::string good = qxp(object(3, 1, 1), link("1|3|0|9|0|0|0"));
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"no param marker", qxp(object(3, 1, 1), "").substr(0, good.find("#QXP_PARAM"))},
        {"markers out of order", "#QXP_HEADER\n" + header() + "#QXP_OBJECTS\n" + end_object() +
                                     "#QXP_EINWNCHW\n1\n0\n#QXP_PARAM\n"},
        {"header of type 3", "#QXP_HEADER\n" + object(3, 1, 1) + "#QXP_EINWNCHW\n#QXP_OBJECTS\n" + end_object() +
                                 "#QXP_PARAM\n"},
        {"object that does not read", qxp("\n0x3 1 " + G("") + " 1 0\n0\n2 0 0\n 1\n", "")},
        {"no end object", qxp("", "").substr(0, good.find("\n0x1 0"))},
    };
    // The struct goes from one failure straight into the next read without a Free, so a failed
    // read must leave nothing behind. The -1 in rc shows that the 0 really came from the reader.
    for (const Case& c : cases) {
        int rc = -1;
        read(c.text, nullptr, nullptr, nullptr, &rc);
        EXPECT_EQ(rc, 0) << c.what;
        expect_empty();
    }
    int rc = -1;
    EXPECT_EQ(Read_QVEExportFile((dir / "missing.qxp").c_str(), nullptr, &file, nullptr, nullptr), 0);
    EXPECT_EQ(Read_QVEExportFile(nullptr, nullptr, &file, nullptr, nullptr), 0);
    // After all these failures the same struct must still take a good file.
    read(good, nullptr, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, 1);
}

TEST_F(QxpFile, HeaderAndObjectsInOrder)
{
    read(qxp(object(4, 2, 7) + object(3, 5, 8) + object(3, 1, 9), ""));
    ASSERT_TRUE(file.header);
    EXPECT_EQ(file.header->block.n_int, 3);
    EXPECT_EQ(file.header->block.n_double, 0);
    EXPECT_EQ(file.header->block.n_string, 6);
    EXPECT_STREQ(Get_QVEParam_String(&file.header->block, 5), "h5");
    ASSERT_EQ(Count_QVEExportFile_Objects(&file), 3);
    // The file holds 4/2, 3/5 and 3/1; the list is sorted by type and then by number.
    int want[3][2] = {{3, 1}, {3, 5}, {4, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Get_QVEExportFile_Object(&file, i)->name.type, uint32_t(want[i][0]));
        EXPECT_EQ(Get_QVEExportFile_Object(&file, i)->name.number, want[i][1]);
    }
    EXPECT_EQ(Get_QVEExportFile_Object(&file, 3), nullptr);
    EXPECT_NE(std::string(file.path).find("/T.QXP"), std::string::npos);
    EXPECT_EQ(file.path[0], '/');
    // No broken link ended the section, so there is no stop position.
    EXPECT_EQ(file.links_end, -1);
}

TEST_F(QxpFile, PathsBeyondTheOldLimitAreKeptWhole)
{
    std::string folder = dir.path();
    while (folder.size() < 400) folder += "/Projektordner_mit_langem_Namen";
    // The length comes from nested folders, because a single name of 400 characters would exceed
    // the usual limit for one path component.
    std::filesystem::create_directories(folder);
    std::string path = folder + "/T.QXP";
    std::ofstream(path, std::ios::binary) << qxp(object(3, 1, 1), "");
    ASSERT_EQ(Read_QVEExportFile(path.c_str(), nullptr, &file, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(file.path), path);
    // Relative paths are kept as full paths.
    std::string here = std::filesystem::current_path();
    // The working directory belongs to the whole process and has to be set back. The read in
    // between is checked with EXPECT, as an ASSERT would leave the test before that.
    std::filesystem::current_path(folder);
    Free_QVEExportFile(&file);
    EXPECT_EQ(Read_QVEExportFile("./T.QXP", nullptr, &file, nullptr, nullptr), 1);
    std::filesystem::current_path(here);
    EXPECT_EQ(std::string(file.path), path);
}

TEST_F(QxpFile, WithoutGroupReadersGroupTargetsAreDropped)
{
    // The readers are a global setting. They are kept here and put back at the end, or later tests
    // in the same process would run without them.
    const QVEEXPORT_GROUP_READERS* standard = Get_QVEExport_Group_Readers();
    EXPECT_EQ(standard, &QVEExport_Standard_Group_Readers);
    Set_QVEExport_Group_Readers(nullptr);
    std::string out = read(qxp(object(3, 1, 1), link("1|3|4|1|0|0|0") + link("1|3|0|9|0|1|0") +
                                                    link("2|3|0|9|0|2|0") + link("1|3|5|0|0|3|0")));
    EXPECT_EQ(Count_QVEExportFile_ParamLinks(&file), 0);
    // Each link gives one message, and the read still succeeds. The third link names a missing
    // object and a target that cannot be found either, yet only the object is reported: it is
    // looked up first.
    EXPECT_EQ(out, "Find_QVEExportParam_Loadcomb: (type=1, ID=4) nicht gefunden\n"
                   "Find_QVEExportParam_Loadcomb: (type=9, ID=0) nicht gefunden\n"
                   "Find_QVEExportParam_Obj: (type=3, ID=2) nicht gefunden\n"
                   "Find_QVEExportParam_Loadcomb: (type=0, ID=5) nicht gefunden\n");
    EXPECT_EQ(file.actions, nullptr);
    EXPECT_EQ(file.verifications, nullptr);
    Set_QVEExport_Group_Readers(standard);
}

TEST_F(QxpFile, StandardReadersResolveGroupTargets)
{
    // One action with load case 1 (ID 4) and one verification (ID 7).
    std::string groups = "1\n0x2 1 " + G("A") + " 3 0\n0 2 1 0 0\n1\n0x1 1 " + G("LF") + " 4 0\n0 0\n0\n"
                         "1\n0x10000001 1 " + G("V") + " 7 0\n0\n0\n0\n0\n";
    std::string out = read(qxp(object(3, 1, 1), link("1|3|4|1|0|0|0") + link("1|3|7|8|0|1|0"), groups));
    // The link 1|3|4|1 is the one dropped in the test above; with the groups read, its target is
    // found and nothing is printed.
    EXPECT_EQ(out, "");
    ASSERT_EQ(Count_QVEExportFile_ParamLinks(&file), 2);
    EXPECT_STREQ(Get_QVEExportParam_Item_Text(Get_QVEExportFile_ParamLink(&file, 0), nullptr, 0, 0), "Lastfall 1: LF");
    // A group section that does not read fails the file.
    Free_QVEExportFile(&file);
    Init_QVEExportFile(&file, 0);
    int rc = -1;
    // One action is announced, but its record does not read.
    read(qxp(object(3, 1, 1), "", "1\nkaputt\n"), nullptr, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, 0);
}

// Records of a small component: one action with a load case and an
// imperfection, a second action, a verification with an extremisation
// holding a nested one, a load collective and a group that made one.
struct Component {
    FakeGroups g;
    FakeRecord *action, *lc, *imp, *action2, *verification, *ext, *nested, *lk, *group, *generated;
    // The two numbers of add are the number shown in texts and the ID used in link keys: "LF 1" is
    // shown as load case 1 and linked as 11.
    Component() {
        action = g.add(QXP_RECORD_ACTION, 1, 100, "Eigengewicht");
        lc = g.add(QXP_RECORD_PARTIAL_ACTION, 1, 11, "LF 1", action);
        imp = g.add(QXP_RECORD_PARTIAL_ACTION, 50001, 12, "Schiefstellung", action);
        action2 = g.add(QXP_RECORD_ACTION, 2, 20, "Wind");
        verification = g.add(QXP_RECORD_VERIFICATION, 1, 30, "Tragfähigkeit");
        // An extremisation whose ID is an action's as well.
        ext = g.add(QXP_RECORD_EXTREMISATION, 2, 100, "max M", verification);
        nested = g.add(QXP_RECORD_EXTREMISATION, 3, 41, "min N", verification);
        // Both extremisations have the verification as owner; only outer tells that one lies
        // within the other. The text then shows both numbers, "2/3".
        nested->outer = ext;
        lk = g.add(QXP_RECORD_LOAD_COLLECTIVE, 4, 50, "LK 4", verification);
        group = g.add(QXP_RECORD_LOAD_COLLECTIVE_GROUP, 6, 60, "Gruppe", verification);
        generated = g.add(QXP_RECORD_LOAD_COLLECTIVE, 1, 61, "LK 1", verification);
        // With group set, the text names the group and its number 6 instead of "LK 1".
        generated->group = group;
    }
};

TEST_F(QxpFile, TargetsResolveAndLinksSortAsShown)
{
    Component c;
    // Declared after the component, so that it is destroyed while the records still exist.
    FakeReadersInstalled on(c.g, &file);
    // Key word 5 numbers the links so that their order shows.
    std::string links = link("1|3|41|10|0|1|0") + link("1|3|100|4|0|2|0") + link("1|3|30|8|0|3|0") +
                        link("1|3|12|2|0|4|0") + link("1|3|11|1|0|5|0") + link("1|3|100|3|0|6|0") +
                        link("1|3|999|9|0|7|0") + link("2|3|11|1|0|8|0") + link("1|3|61|6|0|9|0") +
                        link("1|3|60|7|0|10|0") + link("1|3|50|5|0|11|0") + link("1|3|11|1|0|12|5");
    std::string out = read(qxp(object(3, 2, 2) + object(3, 1, 1), links));
    EXPECT_EQ(c.g.reads, 1);
    EXPECT_EQ(out, "");
    // Object 1 before object 2; action targets (class 1, by rank: load
    // case, action, imperfection) before verification targets; a nested
    // extremisation (10) before its own (4); a group's load collectives
    // (6) before the group (7); the summary (class 3) last.
    EXPECT_EQ(link_ids(), (std::vector<int>{5, 6, 4, 1, 2, 11, 9, 10, 3, 7, 8}));

    auto* first = Get_QVEExportFile_ParamLink(&file, 0);
    EXPECT_EQ(first->object, Get_QVEExportFile_Object(&file, 0));
    EXPECT_EQ(first->item, c.lc);
    EXPECT_EQ(first->owner, c.action);
    EXPECT_EQ(first->kind, Get_Kind_Descriptor(0));
    // Type 3 looks among the actions only, though an extremisation has ID 100.
    auto* of_action = Get_QVEExportFile_ParamLink(&file, 1);
    EXPECT_EQ(of_action->item, c.action);
    EXPECT_EQ(of_action->owner, c.action);
    auto* summary = Get_QVEExportFile_ParamLink(&file, 9);
    // The summary belongs to no single record, so the list of verifications stands in as both item
    // and owner.
    EXPECT_EQ(summary->item, file.verifications);
    EXPECT_EQ(summary->owner, file.verifications);

    Free_QVEExportFile(&file);
    // One destroy for the actions and one for the verifications.
    EXPECT_EQ(c.g.destroys, 2);
}

TEST_F(QxpFile, TextsOfLinks)
{
    Component c;
    FakeReadersInstalled on(c.g, &file);
    // One int, 13 doubles and two strings; the second string is the comment that appears in
    // brackets in the item text.
    std::string comment_values = "1 13 2\n 0\n 0 0 0 0 0 0 0 0 0 0 0 0 0\n" + G("L") + "\n" + G("Kommentar") + "\n";
    read(qxp(object(3, 1, 1, "", 1, " 3\n"),
             link("1|3|41|10|0|1|2", comment_values) + link("1|3|11|1|0|2|0") + link("1|3|0|9|0|3|0") +
                 link("1|3|61|6|0|4|0") + link("1|3|100|3|0|5|0")));
    ASSERT_EQ(Count_QVEExportFile_ParamLinks(&file), 5);
    char buf[100];
    // Copies the text out of buf at once, as the next call writes over it.
    auto text = [&](int i, auto fn) { return std::string(fn(Get_QVEExportFile_ParamLink(&file, i), buf, 100, 0)); };
    // load case, action, nested extremisation, generated load collective, summary
    EXPECT_EQ(text(0, Get_QVEExportParam_Item_Text), "Lastfall 1: LF 1");
    EXPECT_EQ(text(0, Get_QVEExportParam_Owner_Text), "Einwirkung 1: Eigengewicht");
    EXPECT_EQ(text(1, Get_QVEExportParam_Item_Text), "Einwirkung 1");
    EXPECT_EQ(text(2, Get_QVEExportParam_Item_Text), "Extremierung 2/3 [Kommentar]: min N");
    EXPECT_EQ(text(2, Get_QVEExportParam_Owner_Text), "Nachweis 1: Tragfähigkeit");
    // A generated load collective is known by its group.
    EXPECT_EQ(text(3, Get_QVEExportParam_Item_Text), "Generierung 6: Gruppe");
    EXPECT_EQ(text(4, Get_QVEExportParam_Owner_Text), "Zusammenfassung");
    EXPECT_EQ(text(0, Get_QVEExportParam_Object_Text), "Schnitt 1: Stab 3 bei s = 0.00 m");

    // Without a buffer the texts share the module buffer.
    const char* a = Get_QVEExportParam_Item_Text(Get_QVEExportFile_ParamLink(&file, 0), nullptr, 0, 0);
    const char* b = Get_QVEExportParam_Owner_Text(Get_QVEExportFile_ParamLink(&file, 2), nullptr, 0, 0);
    // The second call has overwritten the first text, so a caller that needs two texts at once
    // must pass buffers.
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a, "Nachweis 1: Tragfähigkeit");
    EXPECT_STREQ(Get_QVEExportParam_Item_Text(nullptr, buf, 100, 0), "????");
    // Flags of the caller: 1 leaves out the number, 2 the name.
    EXPECT_EQ(std::string(Get_QVEExportParam_Item_Text(Get_QVEExportFile_ParamLink(&file, 0), buf, 100, 1)),
              "Lastfall: LF 1");
    // A size of 8 leaves room for seven characters and the closing zero, so "Lastfall 1" is cut to
    // "Lastfal".
    EXPECT_EQ(std::string(Get_QVEExportParam_Item_Text(Get_QVEExportFile_ParamLink(&file, 0), buf, 8, 2)),
              "Lastfal");
}

TEST_F(QxpFile, DefaultTextsOfObjects)
{
    struct Case {
        int type, n_int;
        std::string values;
        const char* name;
        std::string want;
    } cases[] = {
        {3, 1, " 3\n", "", "Schnitt 4: Stab 3 bei s = 0.00 m"},
        {4, 2, " 7 1\n", "", "Punkt 7 bei x = 0.00 m"},
        {4, 2, " 7 4\n", "", "Punkt 7"},
        {4, 2, " 7 2\n", "Auflager", "Auflager"},
    };
    // A section shows its own number 4 and takes the bar from its first int. A point shows its
    // first int, 7, and not its number; the second int decides whether a coordinate follows. A
    // name replaces the whole default text.
    for (const Case& c : cases) {
        QVEExportObject* o = nullptr;
        ReadStream s(object(c.type, 4, 1, c.name, c.n_int, c.values));
        o = Read_QVEExportObject(s);
        ASSERT_TRUE(o);
        // The link is built by hand with just the object type and the object, which is all these
        // texts need. It only borrows the object, so that is freed separately below.
        QVEExportParamLink l;
        Init_QVEExportParamLink(&l);
        l.key[QXP_KEY_OBJECT_TYPE] = c.type;
        l.object = o;
        char buf[100];
        EXPECT_EQ(std::string(Get_QVEExportParam_Object_Text(&l, buf, 100, 0)), c.want);
        Free_QVEExportObject(o);
    }
}

// Goes by the order word, not by the kind: the link numbered 2 is refused by returning 0. The user
// pointer must lead to an int, which counts the calls.
int refuse_kind_two(QVEExportParamLink* link, void* user)
{
    ++*static_cast<int*>(user);
    return link->key[QXP_KEY_ORDER_2] != 2;
}

TEST_F(QxpFile, PatternAcceptCallbackAndBrokenLinks)
{
    Component c;
    FakeReadersInstalled on(c.g, &file);
    std::string links = link("1|3|11|1|0|1|0") + link("1|3|11|1|0|2|0") + link("1|4|11|1|0|3|0") +
                        link("1|3|11|1|0|4|7") + link("1|3|11|1|0|5|0");
    int calls = 0;
    read(qxp(object(3, 1, 1) + object(4, 1, 1, "", 2, " 1 1\n"), links), nullptr, refuse_kind_two, &calls);
    // Kind 7 has no quantity table and never reaches the callback.
    EXPECT_EQ(calls, 4);
    // Link 2 was refused by the callback and link 4 has kind 7. Link 3 hangs on the object of type
    // 4 and so comes after the two of type 3.
    EXPECT_EQ(link_ids(), (std::vector<int>{1, 5, 3}));
    Free_QVEExportFile(&file);

    // One entry for each key word, where -1 matches any value. Only the object type is fixed, at
    // 4, and of the five links just number 3 has it.
    int32_t points[7] = {-1, 4, -1, -1, -1, -1, -1};
    read(qxp(object(3, 1, 1) + object(4, 1, 1, "", 2, " 1 1\n"), links), points);
    EXPECT_EQ(link_ids(), (std::vector<int>{3}));
    Free_QVEExportFile(&file);

    // A broken link ends the section; the links before it stay.
    std::string text = qxp(object(3, 1, 1), link("1|3|11|1|0|1|0") + link("1|3 |11|1|0|2|0") + link("1|3|11|1|0|3|0"));
    // The blank in "1|3 |" makes the second key unreadable. The read as a whole still returns 1,
    // but the third link is not reached although it is well formed.
    read(text);
    EXPECT_EQ(link_ids(), (std::vector<int>{1}));
    // The reading stopped in the broken key line.
    size_t key = text.find("1|3 |");
    // The stop position lies between the start of the broken key and the end of its line; the
    // reader need not stop at an exact character.
    ASSERT_GE(file.links_end, long(key));
    EXPECT_LT(file.links_end, long(text.find('\n', key)));
    // Lines count from 1, so the number is one more than the line breaks before the key.
    int line = 1;
    for (size_t i = 0; i < key; ++i) line += text[i] == '\n';
    EXPECT_EQ(file.links_end_line, line);
}

TEST_F(QxpFile, FailingGroupsFailTheRead)
{
    Component c;
    c.g.fail_verifications = true;
    FakeReadersInstalled on(c.g, &file);
    int rc = -1;
    read(qxp(object(3, 1, 1), ""), nullptr, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, 0);
    // Only one of the two lists was made before the failure, and it must be destroyed exactly
    // once.
    EXPECT_EQ(c.g.destroys, 1);
    expect_empty();
}

} // namespace
