// The waste bin as a user works it, headless with an event script on the
// demo installation: "Büro" occupied, the component "Dachträger" chosen
// and deleted with the tool bar's waste-bin button (" ja "), the storage
// panel's edge dragged open, its tab "EIMER" chosen and the component's
// red row dragged out of the list onto the desk. Its files leave #DELE and
// are in the desk's folder again (under the folder's first free name),
// with its line in #DESKTOP at the drop point; "Ende" and " ja " end the
// run. (A component goes into the waste bin stripped of its data
// categories but its input data: its results are not kept.)
#include "desk_run_util.h"
#include "desk_test_util.h"

#include "script_run_util.h"

#include <map>

namespace wastebin_run_test {

namespace fs = std::filesystem;

// The line of #DESKTOP that holds the text ("" when none does).
std::string index_line(const std::string& index, const std::string& text) {
    const size_t at = index.find(text);
    if (at == std::string::npos) return "";
    const size_t start = index.rfind('\n', at) == std::string::npos ? 0 : index.rfind('\n', at) + 1;
    return index.substr(start, index.find('\n', at) - start);
}

// A drag with the left button: pressed at the first point, moved through
// the others, let go at the last.
std::string script_drag(const std::vector<std::pair<int, int>>& points) {
    auto at = [](std::pair<int, int> p) { return std::to_string(p.first) + " " + std::to_string(p.second); };
    std::string s = "~300 move " + at(points[0]) + "\n~300 press left " + at(points[0]) + "\n";
    for (size_t i = 1; i < points.size(); ++i) s += "~150 move " + at(points[i]) + "\n";
    return s + "~300 release left " + at(points.back()) + "\n";
}

TEST(WasteBinRun, DeletedComponentDraggedBackFromTheWasteBin) {
    TempDir dir("wastebinrun");
    ASSERT_TRUE(dir.ok());
    const DemoInstallation inst = Lay_Out_Desk_Run(dir.path());
    ASSERT_TRUE(inst.failure.empty()) << inst.failure;
    const std::string root = inst.demo + "/TROV/USER.1/ROOT", bin = root + "/#DELE";
    const std::vector<std::string> rests = {".DEF", ".HIS", ".MSK", ".TIT", "KVL1"};
    std::map<std::string, std::string> files;
    for (const std::string& r : rests) files[r] = read_file(root + "/ABCD" + r);
    ASSERT_NE(files[".HIS"], "");
    const std::string old_line = index_line(read_file(root + "/#DESKTOP"), " ABCD ");
    ASSERT_NE(old_line, "");

    // The desk's first free name once ABCD has gone.
    const std::string script =
        Script_Click("528 290") + "~2500 move 600 500\n" + Script_Click("74 140") + Script_Click("364 22") +
        Script_Click("580 413") +
        // The edge (the desk's right edge at 936) dragged 160 pixels left.
        script_drag({{931, 400}, {920, 402}, {880, 405}, {820, 405}, {776, 405}}) + Script_Click("790 90") +
        // The row "Dachträger" (its label from x 722, baseline 152) below
        // the list's head, dragged onto the desk.
        script_drag({{760, 148}, {745, 160}, {700, 180}, {600, 250}, {450, 300}, {300, 400}}) +
        "~500 move 600 650\n" + Script_Click("516 22") + Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 120000);
    EXPECT_EQ(code, 0) << out;

    // Nothing of it is left in the waste bin.
    ASSERT_TRUE(fs::exists(bin));
    for (const auto& e : fs::directory_iterator(bin)) ADD_FAILURE() << "left in #DELE: " << e.path();
    // Back in the folder under AAAF (AAAA..AAAE are taken), its files as
    // they were, its description and index line at the drop point.
    const std::string index = read_file(root + "/#DESKTOP");
    EXPECT_EQ(index_line(index, " ABCD "), "") << index;
    const std::string line = index_line(index, " AAAF ");
    ASSERT_NE(line, "") << index;
    for (const std::string& r : rests) EXPECT_EQ(read_file(root + "/AAAF" + r), files[r]) << r;
    EXPECT_TRUE(fs::exists(root + "/ABCD.ERG") == false && fs::exists(root + "/AAAF.ERG") == false);
    int kind = 0, sub = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %*x %*x %*x %d %d", &kind, &sub, &x, &y), 4) << line;
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(sub, 101);
    EXPECT_EQ(x, 300 - 2);
    EXPECT_EQ(y, 400 - 73);
    // Kind, class, compressed mask, state, object id and display name as
    // before; of the changed data only the input data's bit is left.
    auto fields = [](const std::string& l, unsigned* changed) {
        int k = 0, s = 0;
        unsigned b = 0, st = 0;
        long id = 0;
        std::sscanf(l.c_str(), "%d %d %x %x %x %*d %*d %ld", &k, &s, changed, &b, &st, &id);
        return std::to_string(k) + " " + std::to_string(s) + " " + std::to_string(b) + " " + std::to_string(st) +
               " " + std::to_string(id) + l.substr(l.find('\xAE'));
    };
    unsigned changed_now = 0, changed_before = 0;
    EXPECT_EQ(fields(line, &changed_now), fields(old_line, &changed_before));
    EXPECT_EQ(changed_before, 7u);
    EXPECT_EQ(changed_now, 5u);
    EXPECT_EQ(read_file(root + "/AAAF.QVE"), line + "\n");
    EXPECT_FALSE(fs::exists(root + "/ABCD.DEF"));
}

// A quick click (press and release handed over at once) on the component
// the pointer rests on while its info box is shown: the box goes and the
// click chooses the component, so that the waste-bin button deletes it.
TEST(WasteBinRun, QuickClickWhileTheInfoBoxShowsChoosesTheComponent) {
    TempDir dir("wastebinclick");
    ASSERT_TRUE(dir.ok());
    const DemoInstallation inst = Lay_Out_Desk_Run(dir.path());
    ASSERT_TRUE(inst.failure.empty()) << inst.failure;
    const std::string root = inst.demo + "/TROV/USER.1/ROOT", bin = root + "/#DELE";
    // The rest on "Dachträger" (the box comes after half a second), then
    // the click in the same place.
    const std::string script = Script_Click("528 290") + "~2500 move 600 500\n~300 move 74 140\n" +
                               "~1500 click left 74 140\n" + Script_Click("364 22") + Script_Click("580 413") +
                               "~500 move 600 650\n" + Script_Click("516 22") + Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 120000);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(fs::exists(bin + "/AAAA.DEF")) << "the component was not chosen";
    EXPECT_FALSE(fs::exists(root + "/ABCD.DEF"));
    EXPECT_EQ(index_line(read_file(root + "/#DESKTOP"), " ABCD "), "");
}

// A quick click that leaves the resting pointer's desk for the tool bar in
// one go (the pointer jumps onto the waste-bin button and clicks there):
// the press ends the rest outside the desk and is the tool bar's.
TEST(WasteBinRun, QuickClickFromTheDeskOntoTheToolBarIsTaken) {
    TempDir dir("wastebinbar");
    ASSERT_TRUE(dir.ok());
    const DemoInstallation inst = Lay_Out_Desk_Run(dir.path());
    ASSERT_TRUE(inst.failure.empty()) << inst.failure;
    const std::string root = inst.demo + "/TROV/USER.1/ROOT", bin = root + "/#DELE";
    const std::string script = Script_Click("528 290") + "~2500 move 600 500\n" + Script_Click("74 140") +
                               "~300 move 400 400\n~800 click left 364 22\n" + Script_Click("580 413") +
                               "~500 move 600 650\n" + Script_Click("516 22") + Script_Click("565 425");
    std::string out;
    const int code = Run_With_Event_Script(std::string(TROV_DATA_OUT) + "/../bin/qvedesk", {}, script, dir.path(),
                                           inst.env, &out, 120000);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(fs::exists(bin + "/AAAA.DEF")) << "the waste-bin button's click was lost";
    EXPECT_FALSE(fs::exists(root + "/ABCD.DEF"));
}

} // namespace wastebin_run_test
