// Export objects and parameter links: the text forms, payloads, key lines
// and patterns, quantity tables and the accessors.
#include "qveexport.h"
#include "stream_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct ObjectDeleter {
    void operator()(QVEExportObject* o) const { Free_QVEExportObject(o); }
};
using Object = std::unique_ptr<QVEExportObject, ObjectDeleter>;
struct LinkDeleter {
    void operator()(QVEExportParamLink* l) const { Free_QVEExportParamLink(l); }
};
using Link = std::unique_ptr<QVEExportParamLink, LinkDeleter>;

// Returns the text even if writing fails; the failure is recorded by the expectation.
std::string write_object(const QVEExportObject* o)
{
    WriteStream w;
    EXPECT_EQ(Write_QVEExportObject(w, o), 1);
    return w.text();
}

// The result is null when the text cannot be read. What the reader left in the stream goes to
// rest, which shows how far it read.
Object read_object(const std::string& text, std::string* rest = nullptr)
{
    ReadStream s(text);
    Object o(Read_QVEExportObject(s));
    if (rest) *rest = s.rest();
    return o;
}

// A cut on bar `bar` at s with the given block doubles.
Object make_cut(int number, int bar, std::vector<double> doubles)
{
    // The object is built by the reader from text, with the bar as the single int of its block.
    // The block is then enlarged for the doubles, still with one int.
    Object o(read_object("\n0x3 " + std::to_string(number) + " " + std::to_string(100 + number) + " " + G("") +
                         " 0\n0\n1 0 0\n " + std::to_string(bar) + "\n"));
    EXPECT_TRUE(o);
    Realloc_QVEParam(&o->block, 1, int(doubles.size()), 0);
    for (size_t i = 0; i < doubles.size(); ++i) o->block.doubles[i] = doubles[i];
    return o;
}

// The numbers after TXB give the length of the comment: "Name" has 4 characters, and "Zeile", the
// \x01 and "zwei" make 10. In the text \x01 stands for a line feed, so that the comment stays on
// one line there.
TEST(QVEExportObject, CutWithPayloadAndBothCommentsRoundTrips)
{
    const std::string text = "\n"
                             "0x3 1 " + G("Feldmitte") + " 11 1\n"
                             "TXB4\n" + G("Name") + "\n#EOC\n" +
                             std::to_string(1 + 0x10000000) + "\n"
                             "2 2 0\n 3 0\n 5.000000e-01 1.000000e+00\n"
                             "TXB10\n" + G("Zeile\x01zwei") + "\n#QXP_OBJECT_EOC\n"
                             "1\n"
                             "2 1 1\n 7 8\n 2.500000e+00\n" + G("Mitte") + "\n"
                             "\n#QXP_OBJECT_EOD\n";
    std::string rest;
    Object o = read_object(text + "after", &rest);
    ASSERT_TRUE(o);
    // The reader stops exactly behind the end mark, so objects can follow one another in a stream.
    EXPECT_EQ(rest, "after");
    EXPECT_EQ(o->name.type, 3u);
    EXPECT_EQ(o->name.ID, 11);
    EXPECT_STREQ(o->name.comment, "Name");
    EXPECT_STREQ(Get_QVEExportObject_Comment(o.get()), "Zeile\nzwei");
    ASSERT_EQ(o->payload_table, Get_Payload_Callbacks(1));
    EXPECT_EQ(write_object(o.get()), text);

    QVEExportCutData cut;
    ASSERT_EQ(Get_QVEExportObject_Cut_Data(o.get(), &cut), 1);
    EXPECT_EQ(cut.ints[0], 7);
    EXPECT_EQ(cut.ints[1], 8);
    // Entries beyond the two stored ints and the one stored double come out as zero.
    EXPECT_EQ(cut.ints[4], 0);
    EXPECT_EQ(cut.doubles[0], 2.5);
    EXPECT_EQ(cut.doubles[7], 0.0);
    EXPECT_STREQ(cut.text, "Mitte");
    EXPECT_EQ(Get_QVEExportObject_Int2(o.get()), 0);
}

TEST(QVEExportObject, UnknownPayloadIsPassedOverAndBadObjectsFail)
{
    std::string rest;
    // No callbacks are known for payload 7. The object is still accepted with a null payload, and
    // the lines up to the end mark are passed over.
    Object o = read_object("\n0x4 2 5 " + G("P") + " 0 0\n7\n0 0 0\nwhat 7 holds\n" + G("x") +
                               "\n#QXP_OBJECT_EOD\nafter",
                           &rest);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->payload, nullptr);
    EXPECT_EQ(o->payload_table, nullptr);
    EXPECT_EQ(rest, "after");
    QVEExportCutData cut;
    EXPECT_EQ(Get_QVEExportObject_Cut_Data(o.get(), &cut), 0);
    EXPECT_EQ(Get_QVEExportObject_Cut_Data(nullptr, &cut), 0);

    // An empty stream, an object that stops after its header, and a block that announces two ints
    // but holds one.
    for (std::string bad : {std::string(), "0x3 1 " + G("") + " 1 0\n", "0x3 1 " + G("") + " 1 0\n0\n2 0 0\n 1\n"})
        EXPECT_FALSE(read_object(bad)) << bad;
}

TEST(QVEExportObject, CutDataOfFlagZeroAndOfAPointIsZero)
{
    Object cut = read_object("\n0x3 1 1 " + G("") + " 0\n1\n0 0 0\n0\n\n#QXP_OBJECT_EOD\n");
    ASSERT_TRUE(cut);
    ASSERT_TRUE(cut->payload);
    QVEExportCutData data;
    // Filled beforehand to show that the call clears the structure. A flag of 0 gives an empty
    // payload, which still counts as cut data, so the result is 1.
    data.ints[0] = 9;
    EXPECT_EQ(Get_QVEExportObject_Cut_Data(cut.get(), &data), 1);
    EXPECT_EQ(data.ints[0], 0);
    EXPECT_EQ(data.text, nullptr);
}

TEST(QVEExportObject, Axes)
{
    const double pi = std::acos(-1.0);
    // Doubles 1 to 3 are the origin, 4 to 12 the three axis rows and 13 the angle. The result
    // holds the origin in its first three places and the nine axis values after it.
    std::vector<double> d(14, 0.0);
    d[1] = 1, d[2] = 2, d[3] = 3;
    for (int i = 0; i < 9; ++i) d[4 + i] = i + 1; // rows 1 2 3 / 4 5 6 / 7 8 9
    Object cut = make_cut(1, 3, d);
    double a[12];
    // Mode 2 with angle 0: the identity whatever the block holds.
    ASSERT_EQ(Get_QVEExportObject_Axes(cut.get(), a, 2, 0), 1);
    EXPECT_EQ(std::vector<double>(a, a + 12), (std::vector<double>{1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // The last argument of 1 swaps rows and columns, so the first row becomes 1 4 7.
    ASSERT_EQ(Get_QVEExportObject_Axes(cut.get(), a, 0, 1), 1);
    EXPECT_EQ(std::vector<double>(a + 3, a + 12), (std::vector<double>{1, 4, 7, 2, 5, 8, 3, 6, 9}));

    // At a quarter turn cos is 0 and sin is 1, so the row (1, 2, 3) becomes (1, -3, 2). Mode 2
    // turns the identity instead of the stored rows, and (0, 1, 0) becomes (0, 0, 1). The
    // comparison allows for cos not being exactly 0.
    cut->block.doubles[13] = pi / 2;
    ASSERT_EQ(Get_QVEExportObject_Axes(cut.get(), a, 1, 0), 1);
    // Each row (x, y, z) becomes (x, y cos - z sin, z cos + y sin).
    const double want1[9] = {1, -3, 2, 4, -6, 5, 7, -9, 8};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[3 + i], want1[i], 1e-12) << i;
    ASSERT_EQ(Get_QVEExportObject_Axes(cut.get(), a, 2, 0), 1);
    const double want2[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[3 + i], want2[i], 1e-12) << i;

    // Fewer doubles than the axes need: 0.0 for the missing ones.
    Object short_cut = make_cut(2, 3, {0.5, 1.0});
    ASSERT_EQ(Get_QVEExportObject_Axes(short_cut.get(), a, 0, 0), 1);
    EXPECT_EQ(std::vector<double>(a, a + 12), (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    EXPECT_EQ(Get_QVEExportObject_Axes(nullptr, a, 0, 0), 0);
    // The call before left 0.0 here, so the 1.0 shows that the axes are written even though the
    // call returns 0.
    EXPECT_EQ(a[3], 1.0);
    EXPECT_EQ(Get_QVEExportObject_Axes(cut.get(), nullptr, 0, 0), 0);
}

TEST(QVEExportParamLink, KeyLines)
{
    // Up to seven words are read and missing ones become -1. After the seventh the rest of the
    // line is ignored. White space before the first number is skipped, but a blank next to a
    // separator or before the line end makes the line fail.
    struct Case {
        std::string line;
        int ok;
        std::vector<int32_t> key;
    } cases[] = {
        {"12|3|5|1\n", 1, {12, 3, 5, 1, -1, -1, -1}},
        {"1|2|3|4|5|6|7|extra words\n", 1, {1, 2, 3, 4, 5, 6, 7}},
        {"1|2|3|4|5|6|7\n", 1, {1, 2, 3, 4, 5, 6, 7}},
        {"\n 12|3\n", 1, {12, 3, -1, -1, -1, -1, -1}},
        {"12 |3\n", 0, {}},
        {"12|3 \n", 0, {}},
        {"12|x\n", 0, {}},
        {"12;3\n", 0, {}},
    };
    for (const Case& c : cases) {
        Link l(Create_QVEExportParamLink());
        ReadStream s(c.line);
        EXPECT_EQ(Read_Link_Key(s, l.get()), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(std::vector<int32_t>(l->key, l->key + 7), c.key) << c.line;
        }
    }
    int32_t key[7] = {1, 4, 2, 1, 0, 0, 0};
    // A -1 in the pattern accepts any value, so this one asks only for a 4 in word 1. A null
    // pattern accepts every key, while a null key matches none.
    int32_t points[7] = {-1, 4, -1, -1, -1, -1, -1};
    EXPECT_EQ(Match_Link_Key(key, points), 1);
    key[1] = 3;
    EXPECT_EQ(Match_Link_Key(key, points), 0);
    EXPECT_EQ(Match_Link_Key(key, nullptr), 1);
    EXPECT_EQ(Match_Link_Key(nullptr, points), 0);
}

std::string link_text(const std::string& key, const std::string& values)
{
    return "<QXP link\n" + key + "\n" + values;
}

TEST(QVEExportParamLink, PatternPassesOverOtherLinksWithTheirValues)
{
    // Three links whose second key word is 3, 4 and 3. To reach the middle one the reader has to
    // pass over the first together with its values, or it would take those for the next link.
    std::string file = link_text("1|3|2|1|0|0|0", "0 1 0\n 1.0\n") +
                       link_text("2|4|2|1|0|0|0", "0 2 0\n 2.0 3.0\n") + link_text("3|3|2|1", "0 0 0\n");
    int32_t points[7] = {-1, 4, -1, -1, -1, -1, -1};
    ReadStream s(file);
    Link l(Create_QVEExportParamLink());
    ASSERT_EQ(Read_QVEExportParamLink(s, points, l.get()), 1);
    EXPECT_EQ(l->key[0], 2);
    EXPECT_EQ(l->values.n_double, 2);
    EXPECT_EQ(l->values.doubles[1], 3.0);
    // The remaining link does not match, so the reader runs to the end of the stream and reports
    // 0.
    EXPECT_EQ(Read_QVEExportParamLink(s, points, l.get()), 0);

    ReadStream all(file);
    // The same link object takes all three reads, so a read has to replace the values of the one
    // before.
    int n = 0;
    while (Read_QVEExportParamLink(all, nullptr, l.get())) ++n;
    EXPECT_EQ(n, 3);

    Link w(Create_QVEExportParamLink());
    ReadStream one(link_text("7|3|1|1|2|-1|0", "0 1 0\n 1.250000e+00\n"));
    ASSERT_EQ(Read_QVEExportParamLink(one, nullptr, w.get()), 1);
    WriteStream out;
    ASSERT_EQ(Write_QVEExportParamLink(out, w.get()), 1);
    // The word after <QXP is not kept: what was read as "<QXP link" is written as "<QXP".
    EXPECT_EQ(out.text(), "<QXP\n7|3|1|1|2|-1|0\n0 1 0\n 1.250000e+00\n");
}

TEST(QVEExportParamLink, KindsAndTheirTexts)
{
    // Kinds 0 and 2 share one table, 1 and 3 the other. Numbers outside the known kinds give null.
    EXPECT_EQ(Get_Kind_Descriptor(0), Get_Kind_Descriptor(2));
    EXPECT_EQ(Get_Kind_Descriptor(1), Get_Kind_Descriptor(3));
    EXPECT_NE(Get_Kind_Descriptor(0), Get_Kind_Descriptor(1));
    EXPECT_EQ(Get_Kind_Descriptor(5), nullptr);
    EXPECT_EQ(Get_Kind_Descriptor(-1), nullptr);
    const QVEEXPORT_KIND* a = Get_Kind_Descriptor(0);
    const QVEEXPORT_KIND* b = Get_Kind_Descriptor(1);
    EXPECT_STREQ(a->rows[6].symbol, "N");
    EXPECT_EQ(a->rows[12].index, 24);
    EXPECT_STREQ(b->rows[0].symbol, "ur");
    EXPECT_EQ(b->rows[0].index, 12);
    // Moments are kNm, in both tables.
    for (int row : {9, 10, 11}) {
        EXPECT_STREQ(a->rows[row].unit, "kNm");
        EXPECT_STREQ(b->rows[row].unit, "kNm");
    }

    Link l(Create_QVEExportParamLink());
    // One int, thirteen doubles and two texts, so that 9.5 is double 12, the last one.
    ReadStream s(link_text("1|3|2|1|-1|0|2", std::string("1 13 2\n 4\n") +
                                                  " 0 0 0 0 0 0 0 0 0 0 0 0 9.5\n" + G("Etikett") + "\n" + G("Notiz") + "\n"));
    ASSERT_EQ(Read_QVEExportParamLink(s, nullptr, l.get()), 1);
    EXPECT_EQ(Get_Link_Kind_Descriptor(l.get()), a);
    EXPECT_EQ(Get_QVEExportParam_Int0(l.get()), 4);
    EXPECT_EQ(Get_QVEExportParam_Double12(l.get()), 9.5);
    EXPECT_STREQ(Get_QVEExportParam_Label(l.get()), "Etikett");
    // Key word 4 is -1: no comment.
    EXPECT_EQ(Get_QVEExportParam_Comment(l.get()), nullptr);
    l->key[QXP_KEY_ORDER_1] = 0;
    EXPECT_STREQ(Get_QVEExportParam_Comment(l.get()), "Notiz");
    // The values are still stored, but the accessors go by the kind in the key: under kind 1 the
    // same data give no label and 0 for the int.
    l->key[QXP_KEY_KIND] = 1;
    EXPECT_EQ(Get_QVEExportParam_Label(l.get()), nullptr);
    EXPECT_EQ(Get_QVEExportParam_Int0(l.get()), 0);
    // The key has seven words, so index 7 is past its end and gives 0.
    EXPECT_EQ(Get_Link_Key(l.get(), 7), 0);
    EXPECT_EQ(Get_Link_Key(l.get(), 0), 1);
}

} // namespace
