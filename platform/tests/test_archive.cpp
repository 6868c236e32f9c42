// Packing and extraction with paths through the real 7za: a folder tree
// goes in and comes back equal; archives with names that leave the target
// or with link entries are refused before anything is written.
#include "plat/archive.h"
#include "trov_test_dir.h"
#include "trov_test_special_archive.h"
#include "trov_test_zip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace test_archive {

namespace fs = std::filesystem;

// Every path below `root` (relative, '/' after folders) with the content
// of each file, sorted.
std::vector<std::string> tree_of(const std::string& root) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), root).string();
        // The link test comes first because is_directory follows links: a link to a folder would
        // otherwise be listed as a folder. The iterator does not step into linked folders by
        // default, so a link gives one line, and its target is not part of the comparison.
        if (it->is_symlink())
            out.push_back(rel + " -> link");
        else if (it->is_directory())
            out.push_back(rel + "/");
        else
            out.push_back(rel + " = " + trov_read_file(it->path().string()));
    }
    // Directory iteration has no fixed order; only sorted lists of two trees can be compared with
    // ==.
    std::sort(out.begin(), out.end());
    return out;
}

// The listing as sorted paths, folders marked with '/' as in tree_of, so that the order inside the
// archive does not matter. A failed listing is recorded with EXPECT, since ASSERT needs a void
// function, and whatever was listed is still returned.
std::vector<std::string> entry_paths(const std::string& archive) {
    std::vector<PLAT_ARCHIVE_ENTRY> entries;
    EXPECT_EQ(plat_archive_list(archive, entries), PLAT_ARCHIVE_OK);
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.path + (e.folder ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

// Each test gets its own folder with a fresh source tree, and the log lies beside that tree, not
// in it, so it is never packed or compared.
class ArchiveTree : public ::testing::Test {
protected:
    TempDir t{"trov-archive"};
    std::string src, log;
    void SetUp() override {
        // Without a folder, t / "src" would be "/src" and the lines below would write at the top
        // of the file system. A fatal failure here also keeps the test body from running.
        ASSERT_TRUE(t.ok());
        src = t / "src";
        fs::create_directories(src + "/ABCD/AAAB/tief");
        // The bytes 0xAE and 0xAF are not valid UTF-8 on their own: the content must come back as
        // bytes, not as text.
        trov_write_file(src + "/ABCD.QVE", "2 0 0000 0000 0000 10 20 7 ABCD \xae" "Ordner\xaf\n");
        trov_write_file(src + "/ABCD/#DESKTOP", "");
        trov_write_file(src + "/ABCD/AAAB/tief/daten.txt", "unten\n");
        // The length is given because the content starts with a zero byte; without it the string
        // would end there and the file would be empty.
        trov_write_file(src + "/ABCD/leer.bin", std::string("\0\1\2", 3));
        // Lies beside the packed names and is never requested, so its appearance in an archive
        // shows that more than the named items was packed.
        trov_write_file(src + "/fremd.txt", "nicht im Archiv\n");
        log = t / "7zprot.txt";
    }
};

TEST_F(ArchiveTree, PackedFolderComesBackEqualInBothFormats) {
    for (const char* type : {"zip", "7z"}) {
        SCOPED_TRACE(type);
        const std::string archive = t / (std::string("ordner.") + type + ".x"); // extension never decides
        ASSERT_EQ(plat_archive_pack(archive, type, src, {"ABCD.QVE", "ABCD"}, log.c_str()), PLAT_ARCHIVE_OK)
            << trov_read_file(log);
        EXPECT_FALSE(trov_read_file(log).empty());
        EXPECT_EQ(entry_paths(archive),
                  (std::vector<std::string>{"ABCD.QVE", "ABCD/", "ABCD/#DESKTOP", "ABCD/AAAB/", "ABCD/AAAB/tief/",
                                            "ABCD/AAAB/tief/daten.txt", "ABCD/leer.bin"}));
        const std::string out = t / (std::string("aus-") + type);
        ASSERT_EQ(plat_archive_extract_tree(archive, out, log.c_str()), PLAT_ARCHIVE_OK) << trov_read_file(log);
        std::vector<std::string> want = tree_of(src);
        // The text must equal the line tree_of builds from SetUp's content, newline included. If
        // the two differ, nothing is removed and the comparison below fails.
        want.erase(std::remove(want.begin(), want.end(), "fremd.txt = nicht im Archiv\n"), want.end());
        EXPECT_EQ(tree_of(out), want);
        struct stat st;
        ASSERT_EQ(stat(out.c_str(), &st), 0);
        // Owner only: a target with any group or other bits fails here.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // The target must be new: a second run into it is refused unchanged.
        EXPECT_EQ(plat_archive_extract_tree(archive, out), PLAT_ARCHIVE_FAILED);
        EXPECT_EQ(tree_of(out), want);
    }
}

TEST_F(ArchiveTree, PackRefusesBadRequestsAndReportsFailure) {
    const std::string archive = t / "x.zip";
    EXPECT_EQ(plat_archive_pack(archive, "rar", src, {"ABCD"}), PLAT_ARCHIVE_FAILED);
    EXPECT_EQ(plat_archive_pack(archive, "zip", src, {}), PLAT_ARCHIVE_FAILED);
    // "../src/ABCD" leads back to a folder that exists, so its refusal comes from the form of the
    // name and not from a missing file.
    for (const char* name : {"../src/ABCD", "/etc/hostname", "C:ABCD", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(plat_archive_pack(archive, "zip", src, {name}), PLAT_ARCHIVE_FAILED);
    }
    // Has to stand before the packing of "-sdel" below, which creates this very file.
    EXPECT_FALSE(fs::exists(archive));
    // A name that does not exist: 7za's own failure comes through.
    EXPECT_EQ(plat_archive_pack(archive, "zip", src, {"FEHLT"}, log.c_str()), PLAT_ARCHIVE_FAILED);
    // A name beginning with '-' is a name, not a switch.
    trov_write_file(src + "/-sdel", "bleibt\n");
    ASSERT_EQ(plat_archive_pack(archive, "zip", src, {"-sdel"}, log.c_str()), PLAT_ARCHIVE_OK)
        << trov_read_file(log);
    // As a switch, -sdel makes 7za delete the files it has packed; the file still being there
    // shows it was read as a name.
    EXPECT_EQ(trov_read_file(src + "/-sdel"), "bleibt\n");
    EXPECT_EQ(entry_paths(archive), (std::vector<std::string>{"-sdel"}));
}

TEST_F(ArchiveTree, EscapingNamesAndLinksRefuseTheWholeArchive) {
    trov_write_file(t / "aussen.txt", "bleibt\n");
    struct Case {
        const char* what;
        TrovZipEntry bad;
    } cases[] = {
        {"parent", {"../x", "böse\n"}},
        {"parent on the way", {"a/../../x", "böse\n"}},
        {"absolute", {"/tmp/trov-archive-abs", "böse\n"}},
        {"drive letter", {"C:x", "böse\n"}},
        {"backslash parent", {"..\\x", "böse\n"}},
        {"link", {"verweis", t / "aussen.txt", 0120777}},
        {"link folder", {"ABCD/verweis", "/", 0120777}},
    };
    // All cases share one archive name and one target: the archive is overwritten each time, and
    // the target must still be absent when the next case starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = t / "boese.zip";
        // The good entry comes first, so an extraction that checks only as it writes would leave
        // ABCD/gut.txt behind and be noticed.
        ASSERT_TRUE(trov_write_file(archive, trov_zip_bytes({{"ABCD/gut.txt", "gut\n"}, c.bad})));
        const std::string out = t / "neu/ziel";
        // Only the parent of the target is made. From neu/ziel both "../x" and "a/../../x" lead to
        // neu/x, which the emptiness check below would find.
        fs::create_directories(t / "neu");
        EXPECT_EQ(plat_archive_extract_tree(archive, out, log.c_str()), PLAT_ARCHIVE_REFUSED)
            << trov_read_file(log);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_TRUE(fs::is_empty(t / "neu"));
        EXPECT_FALSE(fs::exists(t / "x"));
        EXPECT_FALSE(fs::exists("/tmp/trov-archive-abs"));
        EXPECT_EQ(trov_read_file(t / "aussen.txt"), "bleibt\n");
    }
    // The same writer with harmless names is accepted: the refusals above
    // come from the names, not from the file.
    const std::string good = t / "gut.zip";
    ASSERT_TRUE(trov_write_file(good, trov_zip_bytes({{"ABCD/", ""}, {"ABCD/gut.txt", "gut\n"}})));
    ASSERT_EQ(plat_archive_extract_tree(good, t / "gut", log.c_str()), PLAT_ARCHIVE_OK) << trov_read_file(log);
    EXPECT_EQ(tree_of(t / "gut"), (std::vector<std::string>{"ABCD/", "ABCD/gut.txt = gut\n"}));
}

TEST_F(ArchiveTree, LinksInThePackedFolderStayLinksAndAreRefusedBack) {
    fs::create_symlink(src + "/fremd.txt", src + "/ABCD/verweis");
    const std::string archive = t / "mitlink.7z";
    ASSERT_EQ(plat_archive_pack(archive, "7z", src, {"ABCD"}, log.c_str()), PLAT_ARCHIVE_OK) << trov_read_file(log);
    std::vector<PLAT_ARCHIVE_ENTRY> entries;
    ASSERT_EQ(plat_archive_list(archive, entries), PLAT_ARCHIVE_OK);
    auto it = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.path == "ABCD/verweis"; });
    // Fatal, because the iterator is dereferenced next.
    ASSERT_NE(it, entries.end());
    EXPECT_TRUE(it->link);
    EXPECT_EQ(plat_archive_extract_tree(archive, t / "aus"), PLAT_ARCHIVE_REFUSED);
    EXPECT_FALSE(fs::exists(t / "aus"));
}

TEST_F(ArchiveTree, LinksDevicesAndFifosAreRefusedInEveryFormat) {
    const std::string outside = t / "aussen.txt";
    trov_write_file(outside, "bleibt\n");
    // The loop variables are std::string, not const char*, so that == below compares the text and
    // + joins it.
    for (const std::string format : {"zip", "7z", "tar"}) {
        for (const std::string kind : {"symlink", "hardlink", "device", "fifo"}) {
            SCOPED_TRACE(format + " " + kind);
            const std::string archive = trov_special_archive(t.path(), format, kind, outside);
            if ((format == "zip" || format == "7z") && kind == "hardlink") {
                EXPECT_EQ(archive, "");
                continue;
            }
            // The helper also returns "" when 7za fails to build the archive; outside the two
            // skipped pairs that must stop the test and not pass as a skip.
            ASSERT_NE(archive, "");
            std::vector<PLAT_ARCHIVE_ENTRY> entries;
            ASSERT_EQ(plat_archive_list(archive, entries), PLAT_ARCHIVE_OK);
            ASSERT_EQ(entries.size(), 2u);
            for (const auto& e : entries)
                EXPECT_EQ(plat_archive_entry_special(e), e.path == "AAAA.ERF") << e.path;
            // Flat extraction (the external components) and extraction with
            // paths: refused, nothing written.
            const std::string flat = t / ("flach-" + format + "-" + kind);
            // The flat target exists beforehand and must stay empty, while the tree target below
            // must not come into being at all.
            fs::create_directories(flat);
            EXPECT_EQ(plat_archive_extract(archive, {}, flat, log.c_str()), PLAT_ARCHIVE_REFUSED);
            EXPECT_TRUE(fs::is_empty(flat));
            const std::string tree = t / ("baum-" + format + "-" + kind);
            EXPECT_EQ(plat_archive_extract_tree(archive, tree, log.c_str()), PLAT_ARCHIVE_REFUSED);
            // symlink_status does not follow links, so even a dangling link left at this path
            // would count as existing.
            EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
            EXPECT_EQ(trov_read_file(outside), "bleibt\n");
        }
    }
    // The 7za named by the caller is the one that lists: one that does not
    // exist lists nothing.
    std::vector<PLAT_ARCHIVE_ENTRY> entries;
    // The archive is a tar the loop has already listed without error, so the result can only come
    // from the program path.
    EXPECT_EQ(plat_archive_list(trov_special_archive(t.path(), "tar", "fifo", outside), entries, nullptr, t / "kein-7za"),
              PLAT_ARCHIVE_NO_PROGRAM);
}

// Unreadable content and a missing file both give FAILED, not REFUSED, which the tests above
// expect for archives that can be listed but hold a forbidden entry.
TEST_F(ArchiveTree, BrokenArchiveFailsAndLeavesNothing) {
    const std::string archive = t / "kaputt.zip";
    trov_write_file(archive, "kein Archiv");
    EXPECT_EQ(plat_archive_extract_tree(archive, t / "aus"), PLAT_ARCHIVE_FAILED);
    EXPECT_EQ(plat_archive_extract_tree(t / "fehlt.zip", t / "aus"), PLAT_ARCHIVE_FAILED);
    EXPECT_FALSE(fs::exists(t / "aus"));
}

} // namespace test_archive
