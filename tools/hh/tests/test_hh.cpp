// hh end to end: archives written here as stored zip files named X.CHM
// (7za reads by signature), a stand-in xdg-open that logs the address it
// gets, and the cache below a private XDG_CACHE_HOME.
#include "chm.h"

#include <plat/process.h>
#include <plat/text.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tests run the built program as a child process, so exit code, output and cache are checked
// as a caller would see them.
const std::string k_hh = std::string(TROV_BIN_DIR) + "/hh";

std::string slurp(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ZipEntry {
    std::string name, data;
    unsigned mode = 0100644; // Unix mode; 0120777 makes a symbolic link
};

// Bitwise CRC-32 as zip expects it. The term 0u - (c & 1u) is all ones when the low bit is set and
// zero otherwise, so the polynomial is mixed in without a branch. Bytes are read as unsigned
// because a negative char would also flip the upper bits of c. An empty string gives 0.
uint32_t crc32_of(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A zip archive of stored entries, names taken exactly as given.
std::string make_zip(const std::vector<ZipEntry>& entries) {
    std::string out, central;
    // Zip numbers are little-endian, low byte first: u32 of 0x04034b50 appends 50 4b 03 04, the
    // "PK" signature by which the file is recognised despite its .CHM name.
    auto u16 = [](std::string& s, unsigned v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::string& s, uint32_t v) {
        u16(s, v & 0xFFFF);
        u16(s, v >> 16);
    };
    for (const ZipEntry& e : entries) {
        // The offset is taken before the local header is appended, so it points at that header;
        // the first entry gets 0.
        uint32_t crc = crc32_of(e.data), offset = uint32_t(out.size());
        u32(out, 0x04034b50);
        // The fourth value, method 0, means stored, which is why the two sizes below are equal.
        // 0x21 is the DOS date 1 January 1980 (month 1 << 5 | day 1); a zero date would have no
        // valid month or day.
        u16(out, 20), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
        u32(out, crc), u32(out, uint32_t(e.data.size())), u32(out, uint32_t(e.data.size()));
        u16(out, unsigned(e.name.size())), u16(out, 0);
        out += e.name + e.data;
        u32(central, 0x02014b50);
        // The high byte 3 declares a Unix origin, which gives the mode in the upper half of the
        // external attributes its meaning. Without it the symbolic link entry might be read as a
        // plain file.
        u16(central, (3u << 8) | 20), u16(central, 20), u16(central, 0), u16(central, 0), u16(central, 0),
            u16(central, 0x21);
        u32(central, crc), u32(central, uint32_t(e.data.size())), u32(central, uint32_t(e.data.size()));
        u16(central, unsigned(e.name.size())), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
        u32(central, uint32_t(e.mode) << 16), u32(central, offset);
        central += e.name;
    }
    // Must be read before the central directory is appended, since the end record has to give
    // where that directory starts.
    uint32_t cd_offset = uint32_t(out.size());
    out += central;
    u32(out, 0x06054b50), u16(out, 0), u16(out, 0);
    u16(out, unsigned(entries.size())), u16(out, unsigned(entries.size()));
    u32(out, uint32_t(central.size())), u32(out, cd_offset), u16(out, 0);
    return out;
}

// #SYSTEM with a version word and one default-topic record.
std::string system_file(const std::string& topic) {
    // The explicit length keeps the NUL bytes; without it the string would end after the first
    // byte.
    std::string s = std::string("\x03\0\0\0", 4);
    std::string data = topic + '\0';
    // Record code and length are two bytes each, low byte first. The high length byte is fixed at
    // 0, so topic plus NUL must stay below 256 bytes: "start.htm" gives length 10.
    s += char(2), s += char(0), s += char(data.size()), s += char(0);
    return s + data;
}

class Hh : public ::testing::Test {
protected:
    std::string dir, cache, log, out;
    void SetUp() override {
        char tmpl[] = "/tmp/trov-hh-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        cache = dir + "/cache";
        log = dir + "/xdg-open.log";
        out = dir + "/out.txt";
        fs::create_directories(dir + "/bin");
        fs::create_directories(dir + "/home");
        // One line is logged per argument, so a split address would show up as several lines. The
        // temporary stream closes at the end of the statement; a script still open for writing
        // could not be executed.
        std::ofstream(dir + "/bin/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log << "'\n";
        fs::permissions(dir + "/bin/xdg-open", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write_chm(const std::string& name, const std::vector<ZipEntry>& entries) {
        std::string p = dir + "/" + name;
        std::ofstream(p, std::ios::binary) << make_zip(entries);
        return p;
    }
    // Returns the exit code, or -1 when the program cannot be started, which no test expects. The
    // old output is removed first so that a message from an earlier run cannot satisfy a check.
    int hh(const std::vector<std::string>& args) {
        std::vector<std::string> env = {"PATH=" + dir + "/bin:/usr/local/bin:/usr/bin:/bin", "HOME=" + dir + "/home",
                                        "XDG_CACHE_HOME=" + cache, "LANG=C.UTF-8"};
        std::vector<std::string> argv = {k_hh};
        argv.insert(argv.end(), args.begin(), args.end());
        fs::remove(out);
        PLAT_SPAWN_OPTS o;
        o.env = &env;
        o.output_file = out.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -1;
        return plat_proc_wait(&p);
    }
    // The addresses xdg-open got, and forget them.
    std::vector<std::string> opened() {
        std::vector<std::string> lines;
        // A missing log reads as no lines, which is how the tests recognise that no browser was
        // started.
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        fs::remove(log);
        return lines;
    }
    std::vector<std::string> cache_entries() {
        std::vector<std::string> names;
        // With the error code, a cache folder that does not exist counts as empty instead of
        // throwing.
        std::error_code ec;
        for (auto& e : fs::directory_iterator(cache + "/trov-GmbH/hh", ec)) names.push_back(e.path().filename());
        return names;
    }
    std::string the_folder() {
        auto names = cache_entries();
        // Empty unless there is exactly one entry, so callers also notice a second unpacking of
        // the same archive.
        return names.size() == 1 ? cache + "/trov-GmbH/hh/" + names[0] : std::string();
    }
};

const std::vector<ZipEntry> k_pages = {
    {"index.htm", "<html>Start</html>"},
    {"sub/Seite Eins.htm", "<html>eins</html>"},
    {"zwei.htm", "<html>zwei</html>"},
};

TEST_F(Hh, PagesAnchorsAndTheStartPage) {
    std::string chm = write_chm("TEST.CHM", k_pages);
    struct Case {
        std::string arg, page, anchor;
        std::string message; // part of the stderr line, "" for none
    } cases[] = {
        {chm, "index.htm", "", ""},
        {chm + "::/zwei.htm", "zwei.htm", "", ""},
        {chm + "::/ZWEI.HTM#Marke_1", "zwei.htm", "Marke_1", ""},
        {chm + "::/sub/seite eins.htm#a b", "sub/Seite%20Eins.htm", "a%20b", ""},
        {chm + "::sub\\Seite Eins.htm", "sub/Seite%20Eins.htm", "", ""},
        {chm + "::/fehlt.htm#x", "index.htm", "", "fehlt.htm"},
        {chm + "::/../TEST.CHM", "index.htm", "", "../TEST.CHM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(hh({c.arg}), 0) << slurp(out);
        std::string folder = the_folder();
        ASSERT_FALSE(folder.empty());
        // The address carries the spelling stored in the archive, not the one asked for: ZWEI.HTM
        // opens zwei.htm. A page that is not found still exits with 0, but shows the start page
        // without the anchor.
        std::string want = "file://" + folder + "/" + c.page + (c.anchor.empty() ? "" : "#" + c.anchor);
        EXPECT_EQ(opened(), std::vector<std::string>{want});
        if (c.message.empty()) EXPECT_EQ(slurp(out), "");
        else EXPECT_NE(slurp(out).find(c.message), std::string::npos) << slurp(out);
    }
}

TEST_F(Hh, StartPageFromTheDefaultTopicElseIndexElseFirstPage) {
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        std::string page;
    } cases[] = {
        {"default topic", {{"#SYSTEM", system_file("/b/Start.htm#oben")}, {"index.htm", "i"}, {"b/start.htm", "s"}},
         "b/start.htm"},
        {"default topic outside", {{"#SYSTEM", system_file("../x.htm")}, {"index.html", "i"}}, "index.html"},
        {"first page", {{"sub/a.htm", "a"}, {"z.htm", "z"}, {"m.html", "m"}, {"bild.png", "p"}}, "m.html"},
    };
    // Numbered names give each case its own cache entry. Several entries then exist, so
    // the_folder() cannot be used and the address is checked by its beginning and end.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string chm = write_chm("S" + std::to_string(n++) + ".CHM", c.entries);
        EXPECT_EQ(hh({chm}), 0) << slurp(out);
        std::string folder = cache + "/trov-GmbH/hh/";
        auto got = opened();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].rfind("file://" + folder, 0), 0u) << got[0];
        EXPECT_EQ(got[0].substr(got[0].size() - c.page.size()), c.page) << got[0];
    }
    // An archive without a page unpacks but has nothing to show.
    EXPECT_EQ(hh({write_chm("LEER.CHM", {{"bild.png", "p"}})}), 1);
    EXPECT_TRUE(opened().empty());
}

TEST_F(Hh, UnpackedOnceAndAgainWhenTheArchiveChanges) {
    std::string chm = write_chm("TEST.CHM", k_pages);
    ASSERT_EQ(hh({chm + "::/zwei.htm"}), 0) << slurp(out);
    std::string folder = the_folder();
    ASSERT_FALSE(folder.empty());
    // The entry is taken as it is: a page changed in the cache stays.
    std::ofstream(folder + "/zwei.htm") << "geaendert";
    ASSERT_EQ(hh({chm + "::/zwei.htm"}), 0);
    EXPECT_EQ(slurp(folder + "/zwei.htm"), "geaendert");
    EXPECT_EQ(cache_entries().size(), 1u);

    // A new archive of another size gets its own entry.
    std::vector<ZipEntry> more = k_pages;
    // The extra page changes the archive's size, so the cache name differs even if both archives
    // carry the same modification time.
    more.push_back({"drei.htm", "drei"});
    write_chm("TEST.CHM", more);
    ASSERT_EQ(hh({chm + "::/drei.htm"}), 0) << slurp(out);
    EXPECT_EQ(cache_entries().size(), 2u);
    auto got = opened();
    // The log was not read between the runs, so it holds the three addresses in order.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NE(got[2].find("/drei.htm"), std::string::npos);
    // no work folders left behind
    for (const std::string& name : cache_entries()) EXPECT_NE(name.rfind(".neu-", 0), 0u) << name;
}

TEST_F(Hh, UnsafeEntriesAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* what;
        ZipEntry bad;
    } cases[] = {
        {"parent", {"../evil", "boom"}},
        {"parent on the way", {"a/../../evil", "boom"}},
        {"inner parent", {"a/../evil", "boom"}},
        {"backslash parent", {"..\\evil", "boom"}},
        {"absolute", {"/tmp/evil-trov-hh", "boom"}},
        {"drive letter", {"C:/evil", "boom"}},
        {"drive relative", {"C:evil", "boom"}},
        {"symbolic link", {"link.htm", "/etc/passwd", 0120777}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The harmless page comes first and is the one requested, so exit code 1 shows that the
        // whole archive is refused, not just the bad entry skipped.
        std::vector<ZipEntry> entries = {{"index.htm", "start"}, c.bad};
        std::string chm = write_chm("BOES" + std::to_string(n++) + ".CHM", entries);
        EXPECT_EQ(hh({chm + "::/index.htm"}), 1);
        std::string msg = slurp(out);
        EXPECT_TRUE(plat_is_utf8(msg)) << msg;
        EXPECT_NE(msg.find("unzulässigen Eintrag"), std::string::npos) << msg;
        EXPECT_TRUE(opened().empty());
        EXPECT_TRUE(cache_entries().empty());
    }
    // A file one level above the unpacked folder would appear in cache_entries(); these checks
    // cover the levels further up and the absolute name.
    EXPECT_FALSE(fs::exists(cache + "/trov-GmbH/evil"));
    EXPECT_FALSE(fs::exists(cache + "/evil"));
    EXPECT_FALSE(fs::exists(dir + "/evil"));
    EXPECT_FALSE(fs::exists("/tmp/evil-trov-hh"));
}

TEST_F(Hh, BadCallsAndMissingFiles) {
    EXPECT_EQ(hh({}), 2);
    EXPECT_NE(slurp(out).find("Aufruf: hh"), std::string::npos);
    EXPECT_EQ(hh({"a", "b"}), 2);
    EXPECT_EQ(hh({dir + "/FEHLT.CHM::/index.htm"}), 1);
    EXPECT_NE(slurp(out).find("nicht gefunden"), std::string::npos) << slurp(out);
    std::ofstream(dir + "/KAPUTT.CHM") << "kein Archiv";
    EXPECT_EQ(hh({dir + "/KAPUTT.CHM"}), 1);
    EXPECT_FALSE(slurp(out).empty());
    // Checked once at the end, because the log would have collected a browser start from each of
    // the calls above.
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(cache_entries().empty());
}

TEST(HhParts, ArgumentAndAddress) {
    CHM_REQUEST r = chm_parse_argument("/x/A.CHM::/sub/p.htm#k");
    EXPECT_EQ(r.file, "/x/A.CHM");
    EXPECT_EQ(r.page, "sub/p.htm");
    EXPECT_EQ(r.anchor, "k");
    r = chm_parse_argument("/x/A.CHM");
    EXPECT_EQ(r.file, "/x/A.CHM");
    EXPECT_EQ(r.page, "");
    // '#' and '%' inside the path are encoded, so the first plain '#' starts the anchor; ä becomes
    // its two UTF-8 bytes.
    EXPECT_EQ(chm_file_url("/a b/ä#%.htm", "x y"), "file:///a%20b/%C3%A4%23%25.htm#x%20y");
    EXPECT_EQ(chm_default_topic(system_file("start.htm")), "start.htm");
    // The record claims 255 bytes where two remain. The length 10 keeps the embedded NULs.
    EXPECT_EQ(chm_default_topic(std::string("\x03\0\0\0\x02\0\xff\0ab", 10)), ""); // length beyond the end
}

} // namespace
