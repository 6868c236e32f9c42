// The #SHOWXYPLOT block: reading into the plot object, writing it back,
// replacing and freeing plots.
#include "xyplot_test_util.h"

#include <cstring>
#include <memory>

namespace {

// Feeds #SHOWXYPLOT blocks as text to the reader, checks the fields of the resulting plot object,
// and prints the object again to see that a second reading agrees. Most inputs come from a helper
// that puts a fixed header in front of the given segment and frame lines; the fuller one is a
// fixture file. Damaged blocks must give no plot, or leave an existing plot as it was. Ownership
// is tested too: who frees a plot after a deletion or an assignment, whether it succeeds or fails.
// The client's stdio functions are registered before each test and removed after it.
class XYPlotIO : public ::testing::Test {
  protected:
    void SetUp() override { register_xy_client(); }
    void TearDown() override { QVESetStdioFctPtr(nullptr); }
};

// A small block: header counts, type and sizes, segments, options and
// frames; `frames` is appended after the options line's frame count.
std::string block(const std::string& segments, const std::string& frames_line,
                  const std::string& frames = "") {
    // Three header counts of 0 mean that no header lines follow. The 4.567 has one decimal more
    // than the writer keeps, which a later test relies on. Each argument must bring its own line
    // ends.
    return "\n#SHOWXYPLOT\n0 0 0\n0 4.567 13.00 3.50\n" + segments + frames_line + frames;
}

// Printing turns hexadecimal type words into decimal, so the fixture cannot be compared directly;
// the expected text is made from it by replacing those words.
TEST_F(XYPlotIO, FixtureReadsAndWritesBackIdentically) {
    PlotPtr p = read_plot(read_fixture("beam.kvl"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->state, XYPLOT_VALID);
    EXPECT_EQ(p->nSegments, 6);
    EXPECT_EQ(p->nFrames, 3);
    EXPECT_EQ(p->rows, 3);
    EXPECT_EQ(p->columns, 12);
    EXPECT_EQ(p->axisBand, 32);
    EXPECT_FLOAT_EQ(p->maxparam, 13.0f);
    EXPECT_EQ(p->header.count[0] + p->header.count[1] + p->header.count[2], 3);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the b and e of "ber" would become part of \x81.
    EXPECT_STREQ(p->header.group3[0], "Pos. 12, Decke \x81"
                                      "ber EG");
    EXPECT_EQ(p->segments[1].nr2, 2);
    EXPECT_EQ(p->frames[0].type, 0x21);
    EXPECT_EQ(p->frames[1].nPlots, 2);
    EXPECT_FLOAT_EQ(p->frames[1].curves[1].values[3], -55.0f);
    EXPECT_STREQ(p->frames[2].header.group3[0], "Band");

    const std::string once = print_of(p.get());
    PlotPtr again = read_plot(once);
    ASSERT_TRUE(again);
    // Printing what was read from the first print must change nothing, so one pass already gives
    // the settled form.
    EXPECT_EQ(print_of(again.get()), once);
    // The written block is the fixture with the type words in decimal.
    std::string want = read_fixture("beam.kvl");
    // Each search text includes the count after the type word, which keeps 0x2 from matching
    // inside 0x21. Only the first match is replaced, and a text that is not found makes replace
    // throw.
    for (auto [from, to] : {std::pair{"0x0 3", "0 3"}, std::pair{"0x21 1", "33 1"},
                            std::pair{"0x2 2", "2 2"}, std::pair{"0x4 2", "4 2"}})
        want.replace(want.find(from), std::strlen(from), to);
    EXPECT_EQ(once, want);
}

TEST_F(XYPlotIO, ReaderCases) {
    // One segment: the line with its count, then the line of the segment itself.
    const std::string seg1 = "1 0 1\n 1 0 2 1\n";
    // Each row is a whole stream and whether a plot must come of it. The rows with 2000000000
    // claim far more segments or curves than their few lines hold and must be refused.
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"no frames", block(seg1, "0 0\n"), true},
        {"starts with the counts", "0 0 0\n0 0 0 0\n" + seg1 + "0 0\n", true},
        {"another block", "#SHOWTABLE\n0 0 0\n", false},
        {"keyword with a tail", "#SHOWXYPLOTS\n0 0 0\n", false},
        {"negative header count", "#SHOWXYPLOT\n0 -1 0\n", false},
        {"negative segments", block("-1 0 1\n", "0 0\n"), false},
        {"negative frames", block(seg1, "0 -1\n"), false},
        {"header line missing", "#SHOWXYPLOT\n2 0 0\n only one\n", false},
        {"values cut short", block(seg1, "0 1\n", "0 0 0\n0 1\n0 1\n0 0 0\n0\n1.0\n"), false},
        {"a word for a number", block(seg1, "0 1\n", "0 0 0\nx 1\n"), false},
        {"counts no stream can hold", block("2000000000 0 1\n 1 0 2 1\n", "0 0\n"), false},
        {"huge curve count", block(seg1, "0 1\n", "0 0 0\n0 2000000000\n0 1\n0 0 0\n0\n1 2\n"),
         false},
        {"empty stream", "", false},
    };
    for (const auto& c : cases) {
        PlotPtr p = read_plot(c.text);
        // Only the presence of a plot is compared; the row's name in the message tells which input
        // went wrong.
        EXPECT_EQ(bool(p), c.ok) << c.what;
    }
}

TEST_F(XYPlotIO, NoFramesEndsWithOptionsAndZero) {
    PlotPtr p = read_plot(block("1 0 1\n 1 0 2 1\n", "0x40 0\n"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nFrames, 0);
    EXPECT_EQ(p->rows, 0);
    EXPECT_EQ(p->options, 0x40);
    const std::string text = print_of(p.get());
    // The options word was read as 0x40 and is written as 64; with no frames this line is the
    // last, and its five characters end the text.
    EXPECT_EQ(text.substr(text.size() - 5), "64 0\n");
    // Print sizes keep two decimals.
    EXPECT_NE(text.find("\n0 4.57 13.00 3.50\n"), std::string::npos) << text;
}

// 0x1004 is 4100, which must be read for the frame and the curve alike and written in decimal for
// both. Without segments a curve has no values, so its pointer stays null and the block ends after
// the curve's type.
TEST_F(XYPlotIO, CurvesWithoutSegmentsAndHexTypes) {
    PlotPtr p =
        read_plot(block("0 0 1\n", "0 1\n", "0 0 0\n0x1004 1\n0 1\n0 0 1\n curve\n0x1004\n"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nSegments, 0);
    EXPECT_EQ(p->frames[0].type, 4100);
    EXPECT_EQ(p->frames[0].curves[0].type, 4100);
    EXPECT_EQ(p->frames[0].curves[0].values, nullptr);
    const std::string text = print_of(p.get());
    EXPECT_NE(text.find("\n4100 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n curve\n4100\n"), std::string::npos) << text;
}

// The count of -3 is kept as read and printed again, so code that walks the curves must treat a
// negative count like 0.
TEST_F(XYPlotIO, NegativeCurveCountStaysAndMeansNoCurves) {
    PlotPtr p = read_plot(block("1 0 1\n 1 0 2 1\n", "0 1\n", "0 0 0\n0 -3\n0 1\n"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->frames[0].nPlots, -3);
    EXPECT_EQ(p->frames[0].curves, nullptr);
    PlotPtr again = read_plot(print_of(p.get()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->frames[0].nPlots, -3);
}

TEST_F(XYPlotIO, MissingHeaderLineReadsBackEmpty) {
    PlotPtr p = read_plot("#SHOWXYPLOT\n2 0 0\n first\n second\n0 0 0 0\n0 0 1\n0 0\n");
    ASSERT_TRUE(p);
    std::free(p->header.lines[1]);
    // The line has just been freed, so the pointer must be cleared before the plot is printed and
    // later deleted. The header count still says 2, and the printed block must still supply two
    // lines for the reader.
    p->header.lines[1] = nullptr;
    PlotPtr back = read_plot(print_of(p.get()));
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->header.lines[0], "first");
    EXPECT_STREQ(back->header.lines[1], "");
}

TEST_F(XYPlotIO, NewEmptyPlotDefaults) {
    PlotPtr p(newEmptyXYPlot());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->state, XYPLOT_VALID);
    EXPECT_FLOAT_EQ(p->minparam, 0.0f);
    EXPECT_FLOAT_EQ(p->maxparam, 1.0f);
    EXPECT_EQ(p->columns, 12);
    EXPECT_EQ(p->firstColumn, 1);
    EXPECT_EQ(p->lastColumn, 12);
    EXPECT_EQ(p->axisBand, 32);
    EXPECT_EQ(p->rows, 0);
    // A new plot without segments or frames must still print as a block that the reader accepts.
    PlotPtr back = read_plot(print_of(p.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nFrames, 0);
}

TEST_F(XYPlotIO, InvalidAndNullObjects) {
    EXPECT_EQ(printXYPlot(nullptr, nullptr), 0);
    TextOut out;
    EXPECT_EQ(printXYPlot(out.f, nullptr), 0);
    EXPECT_EQ(deleteXYPlot(nullptr), 0);
    XYPLOT* p = newEmptyXYPlot();
    // Any state but XYPLOT_VALID makes the deletion refuse with 0, so the state has to be set back
    // before the plot can really be freed.
    p->state = 0;
    EXPECT_EQ(deleteXYPlot(p), 0); // not freed: still ours
    p->state = XYPLOT_VALID;
    EXPECT_EQ(deleteXYPlot(p), 1);
    EXPECT_EQ(refreshXYPlot(nullptr, nullptr), 0);
    // A failed assignment still frees the source (the leak checker watches).
    XYPLOT* invalid = newEmptyXYPlot();
    invalid->state = 0;
    // release gives up the smart pointer's hold, so from here on only the assignment can free the
    // source.
    EXPECT_EQ(assignXYPlot(invalid, read_plot(read_fixture("beam.kvl")).release()), 0);
    invalid->state = XYPLOT_VALID;
    deleteXYPlot(invalid);
    EXPECT_EQ(assignXYPlot(nullptr, newEmptyXYPlot()), 0);
}

TEST_F(XYPlotIO, AssignAndRefreshReplaceTheContents) {
    PlotPtr p(newEmptyXYPlot());
    p->window.area[1] = 77; // window state stays with the target
    // Two blocks in one stream: each refresh takes one, so the first call brings the fixture's 3
    // frames and the second the small block with 1 segment and none.
    TextIn in(read_fixture("beam.kvl") + block("1 0 1\n 1 0 2 1\n", "0 0\n"));
    EXPECT_EQ(refreshXYPlot(p.get(), in.f), 1);
    EXPECT_EQ(p->nFrames, 3);
    EXPECT_EQ(p->window.area[1], 77);
    EXPECT_EQ(p->state, XYPLOT_VALID);
    EXPECT_EQ(refreshXYPlot(p.get(), in.f), 1);
    EXPECT_EQ(p->nFrames, 0);
    EXPECT_EQ(p->nSegments, 1);
    // At the end of the stream the plot keeps what it has.
    EXPECT_EQ(refreshXYPlot(p.get(), in.f), 0);
    EXPECT_EQ(p->nSegments, 1);
    // A damaged block leaves it as it was too.
    TextIn bad(block("1 0 1\n 1 0 2 1\n", "0 1\n", "0 0 0\n0 1\n"));
    // The block announces one frame but stops after the frame's type and curve count.
    EXPECT_EQ(refreshXYPlot(p.get(), bad.f), 0);
    EXPECT_EQ(p->nSegments, 1);
    // With source and target the same object, freeing the source as in other assignments would
    // destroy the plot that p still owns.
    EXPECT_EQ(assignXYPlot(p.get(), p.get()), 1);
    EXPECT_EQ(p->nSegments, 1);
}

} // namespace
