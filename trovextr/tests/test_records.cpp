// The action and verification readers: the fixture file, a table of small
// record texts with their outcomes, every cut-off of the fixture (freed
// cleanly under ASan), the walks and the look-ups.
#include "nachweis.h"
#include "actions_text.h"
#include "stream_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

const std::string kRecordFixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/";

// The file is opened in binary mode, so the text keeps its bytes and offsets into it stay exact on
// every platform.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The group section of the fixture (after its marker line).
std::string fixture_groups()
{
    std::string all = slurp(kRecordFixtures + "beispiel.qxp");
    size_t at = all.find("#QXP_EINWNCHW\n");
    // The marker is 14 characters long with its newline. The section ends where the objects marker
    // begins, so the end of this text is the end of the last verification, which the cut-off test
    // relies on.
    return all.substr(at + 14, all.find("#QXP_OBJECTS") - at - 14);
}

// Owns what a test has read and frees it on every way out, including a failed ASSERT. The
// verifications go first because their elements point at actions and partial actions. A group that
// was never read stays null, which both destroy functions accept. The struct must not be copied,
// since both copies would free the same records.
struct Groups {
    EinwirkungsGruppe* actions = nullptr;
    NachweisGruppe* verifications = nullptr;
    ~Groups() {
        Destroy_NachweisGruppe(verifications);
        Destroy_EinwirkungsGruppe(actions);
    }
};

// Reads the actions and then the verification text with the export file's
// tables.
bool read_both(const std::string& actions, const std::string& verifications, Groups& g)
{
    // The actions have to be read first, because the verification reader looks up the targets of
    // its elements in them. If they fail, the verifications stay null and are not tried.
    ReadStream a(actions);
    g.actions = Lies_EinwirkungsGruppe_With_Callbacks(a, QVEExport_Einwirkung_Kinds());
    if (!g.actions) return false;
    ReadStream v(verifications);
    g.verifications = Lies_NachweisGruppe_With_Callbacks(v, g.actions, QVEExport_Nachweis_Kinds());
    return g.verifications != nullptr;
}

TEST(Records, FixtureReadsWithLinksTargetsAndNesting)
{
    // Both readers share this stream: the verification reader starts where the action reader
    // stopped.
    ReadStream in(fixture_groups());
    Groups g;
    g.actions = Lies_EinwirkungsGruppe_With_Callbacks(in, QVEExport_Einwirkung_Kinds());
    ASSERT_NE(g.actions, nullptr);
    g.verifications = Lies_NachweisGruppe_With_Callbacks(in, g.actions, QVEExport_Nachweis_Kinds());
    ASSERT_NE(g.verifications, nullptr);

    Einwirkung* a1 = Get_EinwirkungsGruppe_Einwirkung(g.actions, 0);
    Einwirkung* a2 = Get_EinwirkungsGruppe_Einwirkung(g.actions, 1);
    ASSERT_EQ(Count_Einwirkung_TeilEinwirkungsGruppen(a1), 2);
    // A link to a group read later in the same action.
    EXPECT_EQ(Get_Einwirkung_TeilEinwirkungsGruppe(a1, 0)->link, Get_Einwirkung_TeilEinwirkungsGruppe(a1, 1));
    EXPECT_EQ(Get_Einwirkung_TeilEinwirkung(a1, 0)->group, Get_Einwirkung_TeilEinwirkungsGruppe(a1, 0));
    EXPECT_EQ(Get_Einwirkung_TeilEinwirkung(a1, 0)->param->n_int, 2);
    EXPECT_EQ(Get_Einwirkung_TeilEinwirkung(a1, 1)->group, nullptr);
    EXPECT_EQ(a1->code, 0x1000005);
    // The action without the group bit has it after reading.
    EXPECT_EQ(a2->flags, EINWIRKUNG_HAS_GROUPS | EINWIRKUNG_IMPERFECTION);
    EXPECT_EQ(Get_Einwirkung_TeilEinwirkung(a2, 0)->owner, a2);

    ASSERT_EQ(Count_NachweisGruppe_Nachweise(g.verifications), 2);
    Nachweis* v1 = Get_NachweisGruppe_Nachweis(g.verifications, 0);
    Nachweis* v2 = Get_NachweisGruppe_Nachweis(g.verifications, 1);
    // The group bit only says that a group count is present; here that count is 0.
    EXPECT_TRUE(v2->name.type & NACHWEIS_HAS_GROUPS);
    EXPECT_EQ(Count_Nachweis_LastkollektivGruppen(v2), 0);
    Extremierung* x = Get_Nachweis_Extremierung(v1, 0);
    EXPECT_EQ(x->owner, v1);
    EXPECT_EQ(x->option, OPTION_PARAM_BLOCK | OPTION_SUB_EXTREMA);
    EXPECT_EQ(x->param.n_int, 10);
    EXPECT_EQ(x->param.ints[1], 2);
    EXPECT_EQ(x->param.doubles[2], 2.5);
    // The element naming load case 99 is dropped; the imperfection is found.
    ASSERT_EQ(Count_Extremierung_Elemente(x), 2);
    EXPECT_EQ(Get_Extremierung_Element(x, 0)->target, a1);
    // A target can be an action or a partial action. This element names the imperfection, which is
    // a partial action of the second action.
    EXPECT_EQ(Get_Extremierung_Element(x, 1)->target, Get_Einwirkung_TeilEinwirkung(a2, 0));
    EXPECT_EQ(Get_Extremierung_Element(x, 1)->values[3], 1.4);
    auto* sub = static_cast<Extremierung*>(Get_PtrArray_Item(&x->subs, 0));
    auto* inner = static_cast<Extremierung*>(Get_PtrArray_Item(&sub->subs, 0));
    EXPECT_EQ(sub->parent, x);
    // Only the outermost extremisation has an owner. A nested one is tied to the tree by its
    // parent alone, so its verification is found by going up the parents.
    EXPECT_EQ(sub->owner, nullptr);
    EXPECT_EQ(inner->parent, sub);
    EXPECT_EQ(inner->name.ID, 213);

    Lastkollektiv* lc = Get_Nachweis_Lastkollektiv(v1, 0);
    EXPECT_EQ(lc->owner, v1);
    EXPECT_EQ(Get_Lastkollektiv_Element(lc, 0)->factor, 1.35);
    EXPECT_EQ(Get_Lastkollektiv_Element(lc, 1)->coefficient, 0.7);
    EXPECT_EQ(Get_Lastkollektiv_Element(lc, 1)->target, a2);

    LastkollektivGruppe* lg = Get_Nachweis_LastkollektivGruppe(v1, 0);
    EXPECT_EQ(lg->owner, v1);
    EXPECT_EQ(lg->extremisation->name.type, EXTREMIERUNG_OF_GROUP);
    // The group brings its own extremisation, with the same ID as its first collective. The IDs of
    // the collectives run on from there, 231 at index 0 and 233 at index 2.
    EXPECT_EQ(lg->extremisation->name.ID, 231);
    ASSERT_EQ(Count_LastkollektivGruppe_Lastkollektive(lg), 3);
    Lastkollektiv* full = Get_LastkollektivGruppe_Lastkollektiv(lg, 0);
    EXPECT_EQ(full->name.type, 2u);
    EXPECT_EQ(full->name.ID, 231);
    EXPECT_EQ(full->group, lg);
    EXPECT_EQ(full->owner, v1);
    // The target pointer does not tell its type. The cast holds because number 50003 belongs to
    // the imperfection; for an element that names an action it would be wrong.
    EXPECT_EQ(static_cast<TeilEinwirkung*>(Get_Lastkollektiv_Element(full, 1)->target)->name.number, 50003);
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(lg, 1)->name.type, 1u);
    EXPECT_STREQ(Get_LastkollektivGruppe_Lastkollektiv(lg, 1)->name.name, "Einwirkungen");
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(lg, 2)->name.type, 2u | 0x100000u | 0x200000u);
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(lg, 2)->name.ID, 233);
    // There are three collectives, so index 3 is the first one past the end. It answers null, just
    // as a negative index does.
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(lg, 3), nullptr);
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(lg, -1), nullptr);
}

// Every cut-off of the fixture either reads or fails; failures free all
// they built (the sanitizer build checks), and only the whole text reads
// completely.
TEST(Records, EveryCutOffFailsCleanly)
{
    std::string text = fixture_groups();
    // The loop cuts at every single character, so the text also breaks off inside numbers, names
    // and counts, not just between lines.
    for (size_t n = 0; n < text.size(); ++n) {
        // A new holder for each cut frees the records before the next one is tried, so a fault
        // shows up at the length that caused it.
        Groups g;
        ReadStream in(text.substr(0, n));
        g.actions = Lies_EinwirkungsGruppe_With_Callbacks(in, QVEExport_Einwirkung_Kinds());
        if (g.actions)
            g.verifications = Lies_NachweisGruppe_With_Callbacks(in, g.actions, QVEExport_Nachweis_Kinds());
        // The second verification ends the text with three counts: a cut
        // before its last count cannot read.
        if (n + 3 < text.size()) {
            // The last three cuts are run but not judged. A text that lacks just its final
            // newline, for example, still has its last count and may read.
            EXPECT_EQ(g.verifications, nullptr) << n;
        }
    }
    Groups g;
    // The action reader gets the whole text and simply stops after its own records. The
    // verification text is found by its beginning, the count 2 and the type word of the first
    // verification.
    EXPECT_TRUE(read_both(text, text.substr(text.find("2\n0x10000001")), g));
}

// One text with its expected outcome. The check runs only when the text was read, so refused texts
// have none.
struct Case {
    const char* what;
    std::string verifications; // after the action group kActions
    bool reads;
    std::function<void(NachweisGruppe*)> check;
};

// Wraps the body into a group of one verification with number 1 and ID 201. The body holds the
// extremisations, the load collectives and the load-collective groups in this order, each part led
// by its count. The default type has the group bit set, so the third count is then required; an
// empty body is 0, 0, 0.
std::string verification(const std::string& body, uint32_t type = 0x10000001)
{
    char head[64];
    std::snprintf(head, sizeof head, "1\n0x%x 1 ", type);
    return head + G("V") + " 201 0\n0\n" + body;
}

// The caller gives the target kind and number of the one element, and four values are added behind
// them. The two zeros at the end say that there are no load collectives and no groups.
std::string extremisation_with(const std::string& element)
{
    return verification("1\n0x1 2 " + G("X") + " 211 0\n1\n" + element + " 1.0 2.0 3.0 4.0\n0\n0\n");
}

TEST(Records, TableOfRecordTexts)
{
    // The checks below capture this lambda by reference, so the table can be used only while this
    // test runs.
    auto first = [](NachweisGruppe* g) { return Get_NachweisGruppe_Nachweis(g, 0); };
    std::vector<Case> cases = {
        {"target kind 1", extremisation_with("1 2"), true,
         [&](NachweisGruppe* g) {
             // Of the target kinds tried, 1 and 2 are accepted, while 0, 3, 4 and -1 fail the
             // whole read.
             EXPECT_EQ(Count_Extremierung_Elemente(Get_Nachweis_Extremierung(first(g), 0)), 1);
         }},
        {"target kind 0", extremisation_with("0 1"), false, nullptr},
        {"target kind 3", extremisation_with("3 1"), false, nullptr},
        {"target kind -1", extremisation_with("-1 1"), false, nullptr},
        {"unknown target dropped", extremisation_with("2 77"), true,
         [&](NachweisGruppe* g) {
             // A valid kind with an unknown number is milder than a bad kind: the element is left
             // out and the read still succeeds.
             EXPECT_EQ(Count_Extremierung_Elemente(Get_Nachweis_Extremierung(first(g), 0)), 0);
         }},
        {"element line that does not convert", extremisation_with("2 x"), false, nullptr},
        {"load collective with target kind 4", verification("0\n1\n0x1 4 " + G("K") + " 221 0\n1\n4 1 1.0 1.0\n0\n"),
         false, nullptr},
        {"load collective element naming the imperfection",
         verification("0\n1\n0x1 4 " + G("K") + " 221 0\n1\n2 50003 1.5 0.5\n0\n"), true,
         [&](NachweisGruppe* g) {
             LastkollektivElement* e = Get_Lastkollektiv_Element(Get_Nachweis_Lastkollektiv(first(g), 0), 0);
             // The element names its target by number, 50003, and the ID 50103 shows that the
             // right record was found.
             EXPECT_EQ(static_cast<TeilEinwirkung*>(e->target)->name.ID, 50103);
         }},
        {"empty group", "0\n", true,
         [](NachweisGruppe* g) {
             // The count alone is enough for a group. Without a kind number after it, the kind is
             // 0.
             EXPECT_EQ(Count_NachweisGruppe_Nachweise(g), 0);
             EXPECT_EQ(g->kind, 0);
             EXPECT_EQ(g->table, nullptr);
         }},
        {"group kind with its name record", "0 7\n0x5 9 " + G("Gruppe") + " 900 0\n", true,
         [](NachweisGruppe* g) {
             // With a kind number after the count, the group's own name record follows on the next
             // line.
             EXPECT_EQ(g->kind, 7);
             EXPECT_EQ(g->name.ID, 900);
         }},
        {"verification without the group bit", verification("0\n0\n7\n", 0x1), true,
         [&](NachweisGruppe* g) {
             // Without the bit the reader takes no group count, so the 7 stays unread; taken as a
             // count it would demand seven groups. The bit is set after the read all the same.
             EXPECT_EQ(first(g)->name.type, 0x1u | NACHWEIS_HAS_GROUPS);
             EXPECT_EQ(Count_Nachweis_LastkollektivGruppen(first(g)), 0);
         }},
        {"verification with the bit and no group count", verification("0\n0\n", 0x10000001), false, nullptr},
        {"option word: parameter block kept at ten values",
         verification("1\n0x80001 2 " + G("X") + " 211 0\n2\n12 0 1\n 1 2 3 4 5 6 7 8 9 10 11 12\n" + G("s") +
                      "\n0\n0\n0\n"),
         true,
         [&](NachweisGruppe* g) {
             Extremierung* x = Get_Nachweis_Extremierung(first(g), 0);
             EXPECT_EQ(x->param.n_int, 10);
             EXPECT_EQ(x->param.ints[9], 10);
             EXPECT_EQ(x->param.n_double, 10);
             EXPECT_EQ(x->param.n_string, 0);
         }},
        {"option word that does not convert", verification("1\n0x80001 2 " + G("X") + " 211 0\nz\n0\n0\n0\n"), false,
         nullptr},
        {"load-collective group with a broken load-group text",
         verification("0\n0\n1\n0x1 6 " + G("G") + " 231 0\n0\n1 /\n1 0 1 'A' /\n9 1.0 1.0 /\n"), false, nullptr},
        {"load-collective group of an unknown kind keeps no payload",
         verification("0\n0\n1\n0x1 6 " + G("G") + " 231 0\n0\n0 /\n"), true,
         [&](NachweisGruppe* g) {
             LastkollektivGruppe* lg = Get_Nachweis_LastkollektivGruppe(first(g), 0);
             // An unknown kind does not fail the read. The group is kept with its extremisation
             // and merely has nothing to count.
             EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(lg), 0);
             EXPECT_NE(lg->extremisation, nullptr);
         }},
    };
    for (const Case& c : cases) {
        Groups g;
        EXPECT_EQ(read_both(kActions, c.verifications, g), c.reads) << c.what;
        // EXPECT does not stop the loop, so a text that wrongly failed to read arrives here with a
        // null group and has to be skipped.
        if (c.reads && g.verifications && c.check) c.check(g.verifications);
    }
}

// Sub-extremisations nest as deep as the text says, up to a fixed depth.
std::string nested(int levels)
{
    std::string text;
    // Each level is an extremisation with option 4, no elements and a count of sub-extremisations.
    // The count is 1 on every level but the last, so nested(2) gives the records 300 and 301, the
    // second inside the first.
    for (int i = 0; i < levels; ++i) text += "0x80001 " + std::to_string(i) + " " + G("N") + " " + std::to_string(300 + i) + " 0\n4\n0\n" + (i + 1 < levels ? "1\n" : "0\n");
    return text;
}

TEST(Records, NestingStopsAtAFixedDepth)
{
    // The outermost extremisation lies at depth 0, so EXTREMIERUNG_MAX_DEPTH + 1 levels still read
    // and one more fails. With 100000 levels the reader has to give up at the limit instead of
    // recursing through the whole text.
    for (int levels : {2, EXTREMIERUNG_MAX_DEPTH + 1, EXTREMIERUNG_MAX_DEPTH + 2, 100000}) {
        Groups g;
        bool reads = read_both(kActions, verification("1\n" + nested(levels) + "0\n0\n"), g);
        EXPECT_EQ(reads, levels <= EXTREMIERUNG_MAX_DEPTH + 1) << levels;
    }
}

TEST(Records, ActionTexts)
{
    struct ActionCase {
        const char* what;
        std::string text;
        bool reads;
    };
    // The beginning of one action whose fourth number, 1, says that it has groups. Each case goes
    // on with the group count, the groups, the count of partial actions and the partial actions.
    // Groups and partial actions refer to a group by its ID, with -1 for none; any other ID that
    // is not found fails the read.
    std::string head = "1\n0x2 1 " + G("A") + " 101 0\n0 2 1 1 0\n";
    std::vector<ActionCase> cases = {
        {"empty action group", "0\n", true},
        {"group link to a later group", head + "2\n0x1e 1 " + G("G1") + " 131 0\n132\n0 1\n0x1e 2 " + G("G2") + " 132 0\n-1\n0 2\n0\n", true},
        {"group link to no group", head + "1\n0x1e 1 " + G("G1") + " 131 0\n999\n0 1\n0\n", false},
        {"partial action naming no group", head + "0\n1\n0x1 1 " + G("L") + " 111 0\n5\n0 0\n0\n", false},
        {"partial action without group", head + "0\n1\n0x1 1 " + G("L") + " 111 0\n-1\n0 0\n0\n", true},
        {"parameter kind 3", head + "0\n1\n0x1 1 " + G("L") + " 111 0\n-1\n0 3\n0\n", false},
        {"parameter kind 1 has no block", head + "0\n1\n0x1 1 " + G("L") + " 111 0\n-1\n0 1\n0\n", true},
        {"parameter kind 2 with its block", head + "0\n1\n0x1 1 " + G("L") + " 111 0\n-1\n0 2\n1 0 0\n 4\n0\n", true},
        {"load pictures", head + "0\n1\n0x1 1 " + G("L") + " 111 0\n-1\n0\n2\n0\n0\n", true},
        {"load picture missing", head + "0\n1\n0x1 1 " + G("L") + " 111 0\n-1\n0\n2\n0\n", false},
    };
    for (const ActionCase& c : cases) {
        ReadStream in(c.text);
        EinwirkungsGruppe* group = Lies_EinwirkungsGruppe(in);
        EXPECT_EQ(group != nullptr, c.reads) << c.what;
        // A refused text leaves null here, which the destroy function accepts.
        Destroy_EinwirkungsGruppe(group);
    }
}

TEST(Records, WalksRemoveAndHandTheActionIndex)
{
    Groups g;
    // Each verification text begins with its own count line. Cutting off these two characters
    // leaves the bare record, and three of them follow the common count 3.
    ASSERT_TRUE(read_both(kActions, "3\n" + verification("0\n0\n0\n").substr(2) + verification("0\n0\n0\n").substr(2) +
                                        verification("0\n0\n0\n").substr(2),
                          g));
    ASSERT_EQ(Count_NachweisGruppe_Nachweise(g.verifications), 3);
    std::vector<int> seen;
    // Keeps the verification at index 0 and removes the others: a result of 1 goes on, and -1
    // removes the record and goes on.
    auto keep_first = [](Nachweis*, int* index, void* user) {
        static_cast<std::vector<int>*>(user)->push_back(*index);
        return *index == 0 ? 1 : -1;
    };
    EXPECT_EQ(ForEach_Nachweis(g.verifications, keep_first, &seen), -1);
    // After a removal the next record moves into the free place, so the index stays. The second
    // and the third verification are therefore both seen at index 1.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(Count_NachweisGruppe_Nachweise(g.verifications), 1);
    EXPECT_EQ(ForEach_Nachweis(g.verifications, [](Nachweis*, int*, void*) { return -1; }, nullptr), -1);
    EXPECT_EQ(Count_NachweisGruppe_Nachweise(g.verifications), 0);
    // The group is empty by now, so the callback never runs and its 5 never shows; the walk
    // answers 0.
    EXPECT_EQ(ForEach_Nachweis(g.verifications, [](Nachweis*, int*, void*) { return 5; }, nullptr), 0);

    seen.clear();
    auto record = [](TeilEinwirkung*, int* index, void* user) {
        static_cast<std::vector<int>*>(user)->push_back(*index);
        return 1;
    };
    EXPECT_EQ(ForEach_TeilEinwirkung(g.actions, record, &seen), 1);
    // The index is that of the action, not of the partial action: the first action has two partial
    // actions and the second has one.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1}));
    // 0 ends the walk at once.
    seen.clear();
    EXPECT_EQ(ForEach_TeilEinwirkung(g.actions, [](TeilEinwirkung*, int* index, void* user) {
        static_cast<std::vector<int>*>(user)->push_back(*index);
        return 0;
    }, &seen), 0);
    // The result 0 stops the whole walk, not just the one over the current action.
    EXPECT_EQ(seen.size(), 1u);
    // -1 frees the partial actions; the actions stay.
    EXPECT_EQ(ForEach_TeilEinwirkung(g.actions, [](TeilEinwirkung*, int*, void*) { return -1; }, nullptr), -1);
    EXPECT_EQ(Count_EinwirkungsGruppe_Einwirkungen(g.actions), 2);
    EXPECT_EQ(Count_Einwirkung_TeilEinwirkungen(Get_EinwirkungsGruppe_Einwirkung(g.actions, 0)), 0);
    // The actions can be freed here because the verifications, which could point at them, were all
    // removed above.
    EXPECT_EQ(ForEach_Einwirkung(g.actions, [](Einwirkung*, int*, void*) { return -1; }, nullptr), -1);
    EXPECT_EQ(Count_EinwirkungsGruppe_Einwirkungen(g.actions), 0);
}

TEST(Records, LookUpsTakeTheFirstMatch)
{
    // Both actions have a load case with number 7, so only the order decides. The fourth number on
    // their second lines is 0, and so their text has no group count and the load cases have no
    // line naming a group.
    std::string two = "2\n"
                      "0x2 1 " + G("A") + " 101 0\n0 2 1 0 0\n1\n0x1 7 " + G("erste") + " 111 0\n0 0\n0\n"
                      "0x2 2 " + G("B") + " 102 0\n0 2 1 0 0\n1\n0x1 7 " + G("zweite") + " 112 0\n0 0\n0\n";
    ReadStream in(two);
    EinwirkungsGruppe* group = Lies_EinwirkungsGruppe(in);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(Find_Lastfall_by_Number(group, 7)->name.name, "erste");
    EXPECT_EQ(Find_Lastfall_by_Number(group, 8), nullptr);
    EXPECT_EQ(Find_Einwirkung_by_Number(group, 2)->name.ID, 102);
    Einwirkung* b = Get_EinwirkungsGruppe_Einwirkung(group, 1);
    // The index is found by comparing pointers in the list; a pointer that is not in it gives -1.
    EXPECT_EQ(Index_in_PtrArray(&group->actions, b), 1);
    EXPECT_EQ(Index_in_PtrArray(&group->actions, nullptr), -1);
    EXPECT_EQ(Find_by_ID(&b->partials, 112), Get_Einwirkung_TeilEinwirkung(b, 0));
    EXPECT_EQ(Find_Lastfall_by_Number(nullptr, 7), nullptr);
    Destroy_EinwirkungsGruppe(group);
    // Null records answer null, 0 or -1.
    EXPECT_EQ(Count_NachweisGruppe_Nachweise(nullptr), 0);
    EXPECT_EQ(Index_of_Nachweis(nullptr, nullptr), -1);
    EXPECT_EQ(Get_Nachweis_Extremierung(nullptr, 0), nullptr);
    EXPECT_EQ(Count_LastkollektivGruppe_Lastkollektive(nullptr), 0);
    Destroy_NachweisGruppe(nullptr);
    Destroy_EinwirkungsGruppe(nullptr);
}

// Counts the calls that reach the get function of the table. The test sets it back to 0 before it
// uses it.
int g_gets = 0;
Lastkollektiv* counting_get(const void*, int, const KIND_FCT*)
{
    ++g_gets;
    return nullptr;
}
// Apart from its number and the get function the table is empty, so the readers have to check a
// function pointer before they call it.
const KIND_FCT kCounting = {5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, counting_get, nullptr, nullptr};
// Answers with the same table for every kind number. The table has static storage because groups
// keep a pointer to it.
const KIND_FCT* counting_kind(int)
{
    return &kCounting;
}

TEST(Records, KindTablesForOneReadOnly)
{
    // A negative index never reaches the table.
    LastkollektivGruppe lg{};
    lg.table = &kCounting;
    g_gets = 0;
    EXPECT_EQ(Get_LastkollektivGruppe_Lastkollektiv(&lg, -1), nullptr);
    EXPECT_EQ(g_gets, 0);
    Get_LastkollektivGruppe_Lastkollektiv(&lg, 0);
    EXPECT_EQ(g_gets, 1);

    // The table is current during the read and restored after it, also
    // after a failure; null reads with the current one.
    const NACHWEIS_KIND_TABLE mine = {counting_kind, counting_kind, counting_kind};
    // The comparisons after each read mean something only if the empty table is the current one at
    // the start.
    EXPECT_EQ(Get_Nachweis_Kind_Table(), Empty_Nachweis_Kind_Table());
    ReadStream bad("x");
    EXPECT_EQ(Lies_NachweisGruppe_With_Callbacks(bad, nullptr, &mine), nullptr);
    EXPECT_EQ(Get_Nachweis_Kind_Table(), Empty_Nachweis_Kind_Table());
    ReadStream empty("0\n");
    NachweisGruppe* group = Lies_NachweisGruppe_With_Callbacks(empty, nullptr, &mine);
    ASSERT_NE(group, nullptr);
    // The kind read is 0 while the table carries the number 5, so the reader takes what the lookup
    // returns without comparing the numbers.
    EXPECT_EQ(group->table, &kCounting); // slot 1 for kind 0 (no create slot: no payload)
    EXPECT_EQ(group->payload, nullptr);
    Destroy_NachweisGruppe(group);
    ReadStream plain("0\n");
    group = Lies_NachweisGruppe_With_Callbacks(plain, nullptr, nullptr);
    // Null leaves the current table in place. That is the empty one again, so the group gets no
    // table.
    EXPECT_EQ(group->table, nullptr);
    Destroy_NachweisGruppe(group);
    const EINWIRKUNG_KIND_TABLE actions = {counting_kind, counting_kind, counting_kind, counting_kind};
    ReadStream none("0\n");
    EinwirkungsGruppe* a = Lies_EinwirkungsGruppe_With_Callbacks(none, &actions);
    EXPECT_NE(a, nullptr);
    // The action readers keep a current table of their own, which has to be restored in the same
    // way.
    EXPECT_EQ(Get_Einwirkung_Kind_Table(), Empty_Einwirkung_Kind_Table());
    Destroy_EinwirkungsGruppe(a);
}

} // namespace
