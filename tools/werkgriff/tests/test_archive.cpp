// The external component's cycle on real 7-Zip archives: the lock table,
// opening, saving, updating, saving under a new name, releasing, and the
// component's record and run information.
#include "werkgriff_fixture.h"

#include "trov_test_special_archive.h"

namespace test_werkgriff_archive {

using namespace werkgriff_fixture;
namespace fs = std::filesystem;

TEST_F(Cycle, LockTable) {
    make_archive(place + "/T.XQVE", component());
    // Not ".XQVE": 7 before any rename.
    std::string path = place + "/T.zip";
    EXPECT_EQ(Lock_External_Component(path), 7);
    EXPECT_TRUE(exists(place + "/T.XQVE"));
    // A stale ".~QVE" is never overwritten: 8.
    trov_write_file(place + "/T.~QVE", "alt");
    path = place + "/T.XQVE";
    EXPECT_EQ(Lock_External_Component(path), 8);
    EXPECT_EQ(trov_read_file(place + "/T.~QVE"), "alt");
    EXPECT_TRUE(exists(place + "/T.XQVE"));
    fs::remove(place + "/T.~QVE");
    // Not a readable file: 2.
    fs::create_directories(place + "/D.XQVE");
    path = place + "/D.XQVE";
    EXPECT_EQ(Lock_External_Component(path), 2);
    // Missing archive without a lock file: 9.
    path = place + "/N.XQVE";
    EXPECT_EQ(Lock_External_Component(path), 9);
    EXPECT_TRUE(rec.lock_warnings.empty());
}

TEST_F(Cycle, ForeignLockShowsDeskAndNodeAndCanBeTakenOver) {
    make_archive(place + "/T.XQVE", component());
    fs::rename(place + "/T.XQVE", place + "/T.~QVE");
    const std::string foreign = "DESK:\n\xAEPlatz 9\xAF\nNODE:\n\xAE/net/knoten2\xAF\n";
    trov_write_file(place + "/T.busy", foreign);
    std::string path = place + "/T.XQVE";
    // Button 2: both files stay.
    rec.lock_choice = 2;
    EXPECT_EQ(Lock_External_Component(path), 99);
    ASSERT_EQ(rec.lock_warnings.size(), 1u);
    EXPECT_EQ(rec.lock_warnings[0].first, "Platz 9");
    EXPECT_EQ(rec.lock_warnings[0].second, "/net/knoten2");
    EXPECT_EQ(trov_read_file(place + "/T.busy"), foreign);
    EXPECT_TRUE(exists(place + "/T.~QVE"));
    // Button 1, then "Nein": still untouched.
    rec.lock_choice = 1;
    rec.yes = 0;
    EXPECT_EQ(Lock_External_Component(path), 99);
    EXPECT_EQ(trov_read_file(place + "/T.busy"), foreign);
    // "Ja": locked again for this desk (without TROVNET only the desk).
    rec.yes = 1;
    EXPECT_EQ(Lock_External_Component(path), 0);
    EXPECT_EQ(path, place + "/T.~QVE");
    EXPECT_FALSE(exists(place + "/T.XQVE"));
    EXPECT_EQ(trov_read_file(place + "/T.busy"), "DESK:\n\xAE" "1\xAF\n");
}

TEST_F(Cycle, OpenWorkAndCloseWithSaving) {
    make_archive(place + "/T.XQVE", component());
    fs::create_directories(home + "/XQVE/AAAA"); // taken: the work area is AAAB
    std::string path = place + "/T.XQVE";
    ASSERT_EQ(Open_External_Archive(path), 1) << (rec.messages.empty() ? "" : rec.messages[0]);
    EXPECT_EQ(path, place + "/T.~QVE");
    EXPECT_TRUE(exists(place + "/T.~QVE"));
    EXPECT_TRUE(exists(place + "/T.busy"));
    EXPECT_EQ(WG.work_area, home + "\\XQVE\\AAAB");
    EXPECT_EQ(current_dir(), home + "/XQVE/AAAB");
    EXPECT_EQ(WG.display_archive, place + "/T.XQVE");

    ASSERT_EQ(Open_Component_Data(), 1);
    ASSERT_TRUE(WG.component);
    EXPECT_STREQ(WG.component->display_name, "Tr\x84ger Pos. 3");
    EXPECT_EQ(WG.component->sub, 7);
    EXPECT_EQ(WG.component->changed_mask, 3);
    EXPECT_EQ(WG.component->state, 2);
    EXPECT_EQ(WG.component->id, 4711);
    EXPECT_EQ(WG.additional, "Zusatz eins");
    EXPECT_EQ(WG.variant[0], "Variante A");
    EXPECT_EQ(WG.variant[1], "");
    EXPECT_EQ(WG.variant[2], "Variante C");
    EXPECT_EQ(trov_read_file(WG.trovobj),
              "Ablage Meier\nTr\x84ger Pos. 3\nZusatz eins\n\n7\n4711\n\nAAAA\n");
    const std::string his = trov_read_file("AAAA.HIS");
    EXPECT_NE(his.find(std::string("- Am Schreibtisch 1 ") + CP850("geöffnet") + "\n"), std::string::npos);

    trov_write_file("AAAA.NEU", "neue Daten\n");
    ASSERT_EQ(Save_External_Component(WG.archive = path, 1), 1);
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(exists(place + "/T.XQVE"));
    for (const char* gone : {"/T.~QVE", "/T.busy", "/T.-QVE"})
        EXPECT_FALSE(exists(place + gone)) << gone;
    EXPECT_FALSE(exists(home + "/XQVE/AAAB"));
    EXPECT_EQ(entries(place + "/T.XQVE"), (std::vector<std::string>{"AAAA.HIS", "AAAA.NEU", "AAAA.QVE",
                                                                     "AAAA.TIT", "AAAA.info"}));
}

TEST_F(Cycle, UpdateKeepsTheLockAndAStaleBuildAddsNothing) {
    make_archive(place + "/T.XQVE", component());
    // A ".-QVE" left by an interrupted save, holding a file of old times.
    make_archive(place + "/T.-QVE", {{"AAAA.ALT", "alt\n"}});
    WG.archive = place + "/T.XQVE";
    ASSERT_EQ(Open_External_Archive(WG.archive), 1);
    ASSERT_EQ(Open_Component_Data(), 1);
    trov_write_file("AAAA.NEU", "neu\n");
    WG.history_mark = 3;
    ASSERT_EQ(Update_External_Archive(), 1);
    EXPECT_EQ(WG.history_mark, -1);
    EXPECT_TRUE(exists(place + "/T.~QVE"));
    EXPECT_TRUE(exists(place + "/T.busy"));
    EXPECT_FALSE(exists(place + "/T.XQVE"));
    EXPECT_FALSE(exists(place + "/T.-QVE"));
    std::vector<std::string> names = entries(place + "/T.~QVE");
    EXPECT_TRUE(std::count(names.begin(), names.end(), "AAAA.NEU"));
    EXPECT_FALSE(std::count(names.begin(), names.end(), "AAAA.ALT"));
    EXPECT_NE(trov_read_file("AAAA.HIS").find("Am Schreibtisch 1 aktualisiert"), std::string::npos);
    Release_External_Component(WG.archive);
}

TEST_F(Cycle, ReleaseGivesTheOldContentBack) {
    make_archive(place + "/T.XQVE", component());
    WG.archive = place + "/T.XQVE";
    ASSERT_EQ(Open_External_Archive(WG.archive), 1);
    trov_write_file("AAAA.NEU", "verworfen\n");
    const std::string work = WG.work_area;
    Release_External_Component(WG.archive);
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(WG.archive, place + "/T.XQVE");
    EXPECT_FALSE(exists(place + "/T.~QVE"));
    EXPECT_FALSE(exists(place + "/T.busy"));
    EXPECT_FALSE(exists(plat_native(work)));
    EXPECT_EQ(entries(place + "/T.XQVE"),
              (std::vector<std::string>{"AAAA.HIS", "AAAA.QVE", "AAAA.TIT", "AAAA.info"}));
}

TEST_F(Cycle, SaveAsRefusesAnExistingNameAndMovesTheLock) {
    make_archive(place + "/T.XQVE", component());
    trov_write_file(place + "/Da.XQVE", "schon da");
    WG.archive = place + "/T.XQVE";
    ASSERT_EQ(Open_External_Archive(WG.archive), 1);
    ASSERT_EQ(Open_Component_Data(), 1);
    {
        ArchEnv answer("TROVANSWER", (place + "/Da.XQVE").c_str());
        EXPECT_EQ(Save_External_Component_As(), 0);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0], "Es existiert bereits ein externes|QVE-Bauteil mit dem angegebenen Namen!");
        EXPECT_EQ(trov_read_file(place + "/Da.XQVE"), "schon da");
    }
    // The other cases of the name check.
    std::string name = place + "/Neu.zip";
    EXPECT_EQ(Check_Archive_Name(name), 2);
    name = place + "/a*b.XQVE";
    EXPECT_EQ(Check_Archive_Name(name), 3);
    {
        ArchEnv answer("TROVANSWER", (place + "/Neu.XQVE").c_str());
        trov_write_file("AAAA.NEU", "neu\n");
        ASSERT_EQ(Save_External_Component_As(), 1);
    }
    EXPECT_EQ(WG.archive, place + "/Neu.~QVE");
    EXPECT_EQ(WG.display_archive, place + "/Neu.XQVE");
    EXPECT_TRUE(exists(place + "/Neu.busy"));
    EXPECT_FALSE(exists(place + "/T.busy"));
    // The old archive is free again with the content of its last save.
    EXPECT_EQ(entries(place + "/T.XQVE"),
              (std::vector<std::string>{"AAAA.HIS", "AAAA.QVE", "AAAA.TIT", "AAAA.info"}));
    std::vector<std::string> names = entries(place + "/Neu.~QVE");
    EXPECT_TRUE(std::count(names.begin(), names.end(), "AAAA.NEU"));
    Release_External_Component(WG.archive);
    EXPECT_TRUE(exists(place + "/Neu.XQVE"));
}

TEST_F(Cycle, ABrokenArchiveIsFreeAgainAfterItsMessage) {
    trov_write_file(place + "/K.XQVE", "kein Archiv");
    make_archive(place + "/S.XQVE", {{"AAAA.QVE", kObjectLine}, {"sub/AAAA.X", "tief"}}, {"-r"});
    for (const char* base : {"K", "S"}) {
        rec.messages.clear();
        std::string path = place + "/" + base + ".XQVE";
        EXPECT_EQ(Open_External_Archive(path), 0) << base;
        ASSERT_EQ(rec.messages.size(), 1u) << base;
        EXPECT_EQ(rec.messages[0], "Die Objektdatei kann nicht decodiert werden!");
        EXPECT_TRUE(exists(place + "/" + base + ".XQVE")) << base;
        EXPECT_FALSE(exists(place + "/" + base + ".~QVE")) << base;
        EXPECT_FALSE(exists(place + "/" + base + ".busy")) << base;
        EXPECT_TRUE(fs::is_empty(home + "/XQVE")) << base;
    }
}

// A member AAAA.ERF that is a symbolic link to a file outside (as zip -y
// packs it), a hard link, a device or a FIFO: whatever the format, the
// archive is refused with its message before anything reaches the work
// area, and it is free again.
TEST_F(Cycle, LinksDevicesAndFifosAmongTheMembersAreRefusedInEveryFormat) {
    const std::string outside = t / "aussen.txt";
    trov_write_file(outside, "bleibt\n");
    std::vector<std::pair<std::string, std::string>> archives; // what, bytes
    for (const std::string format : {"zip", "7z", "tar"})
        for (const std::string kind : {"symlink", "hardlink", "device", "fifo"}) {
            const std::string made = trov_special_archive(t.path(), format, kind, outside);
            if (!made.empty()) archives.emplace_back(format + " " + kind, trov_read_file(made));
        }
    ASSERT_EQ(archives.size(), 10u);
    // The case as it was found: zip -y on a link in the component's folder.
    if (fs::exists("/usr/bin/zip")) {
        fs::remove_all(src);
        fs::create_directories(src);
        trov_write_file(src + "/AAAA.QVE", kObjectLine);
        fs::create_symlink(outside, src + "/AAAA.ERF");
        PLAT_SPAWN_OPTS o;
        o.cwd = src.c_str();
        o.output_file = "/dev/null";
        o.stop_pipe = false;
        PLAT_PROC p;
        ASSERT_EQ(plat_spawn({"/usr/bin/zip", "-y", "-q", t / "y.zip", "AAAA.QVE", "AAAA.ERF"}, &o, &p), 0);
        ASSERT_EQ(plat_proc_wait(&p), 0);
        archives.emplace_back("zip -y", trov_read_file(t / "y.zip"));
    }
    for (const auto& [what, bytes] : archives) {
        SCOPED_TRACE(what);
        rec.messages.clear();
        std::string path = place + "/L.XQVE";
        ASSERT_TRUE(trov_write_file(path, bytes));
        EXPECT_EQ(Open_External_Archive(path), 0);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0], "Die Objektdatei kann nicht decodiert werden!");
        EXPECT_TRUE(exists(place + "/L.XQVE"));
        EXPECT_FALSE(exists(place + "/L.~QVE"));
        EXPECT_FALSE(exists(place + "/L.busy"));
        EXPECT_TRUE(!exists(home + "/XQVE") || fs::is_empty(home + "/XQVE"));
        EXPECT_EQ(trov_read_file(outside), "bleibt\n");
        fs::remove(path);
    }
}

TEST_F(Cycle, RunInformationAndAMissingObjectLine) {
    make_archive(place + "/T.XQVE", {{"AAAA.HIS", ""}});
    WG.archive = place + "/T.XQVE";
    ASSERT_EQ(Open_External_Archive(WG.archive), 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(Open_Component_Data(), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("AAAA.QVE"), std::string::npos);
    ASSERT_TRUE(WG.component);
    EXPECT_EQ(WG.component->sub, 0);
    EXPECT_EQ(WG.component->kind, DESK_KIND_COMPONENT);
    WG.component->state = 1;
    trov_write_file("AAAA.RTI", "SAVE 17\nSAVE 2\nSTAT 4\nSTAT 2\nHIST Lastfall 3 gerechnet\r\nANDERS\n");
    Reload_Component_State();
    EXPECT_EQ(WG.component->changed_mask, 2);
    EXPECT_EQ(WG.component->state, 4);
    EXPECT_FALSE(exists("AAAA.RTI"));
    EXPECT_NE(trov_read_file("AAAA.HIS").find("- Lastfall 3 gerechnet\n"), std::string::npos);
    Release_External_Component(WG.archive);
}

} // namespace test_werkgriff_archive
