// Category archives: the code stream against a reference coder written
// apart from it, the entry layout, the legacy and broken forms, the
// category actions and the DOS time stamps.
#include "deskdata_test_util.h"

#include "catwalk.h"

namespace deskdata_archive_test {

using namespace deskdata_test;

// Its helpers give tests the bare code stream of either coder, so that archives can be put
// together by hand: name suffix, '*', DOS date and time in decimal, NUL, stream. Names without a
// path given to the coder land in the same folder that f() names.
class DataArchive : public DataFolder {
  protected:
    // The archive of one file made through the coder's own entry point.
    std::string archive_of(const std::string& name) {
        LZW_BIT_STREAM* s = Open_Bit_Output("T.#C#");
        // EXPECT and not ASSERT: GoogleTest's ASSERT macros return without a value, so they cannot
        // stand in a helper that returns a string.
        EXPECT_NE(nullptr, s);
        Archive_Stream = s;
        Archive_Error = 0;
        Compress_File_LZW(name.c_str(), 0);
        // Closed before the file is read back, because the last codes may fill only part of a byte
        // and must be on disk by then.
        EXPECT_EQ(0, Close_Bit_Output(s));
        EXPECT_EQ(0, Archive_Error);
        return read_file(f("T.#C#"));
    }
    // The reference coder over several inputs in one run: (mode, input)
    // pairs, the outputs in order.
    std::vector<std::string> python(const std::vector<std::pair<const char*, std::string>>& jobs) {
        // One python3 run takes all jobs as triples of mode, input file and output file. The index
        // in the file names ties each output to its job, so the result has the order of jobs.
        std::string cmd = "python3 '" + script("lzw_ref.py") + "'";
        for (size_t i = 0; i < jobs.size(); ++i) {
            write_file(f("py" + std::to_string(i) + ".in"), jobs[i].second);
            cmd += std::string(" ") + jobs[i].first + " '" + f("py" + std::to_string(i) + ".in") + "' '" +
                   f("py" + std::to_string(i) + ".out") + "'";
        }
        EXPECT_EQ(0, std::system(cmd.c_str()));
        std::vector<std::string> out;
        for (size_t i = 0; i < jobs.size(); ++i)
            out.push_back(read_file(f("py" + std::to_string(i) + ".out")));
        return out;
    }
    // The code stream of data by the desktop's coder.
    std::string stream_of(const std::string& data) {
        put("ABCD.TMP", data);
        std::string a = archive_of("ABCD.TMP");
        std::filesystem::remove(f("ABCD.TMP"));
        // The first NUL ends the entry's header, which is plain text. The stream may hold zero
        // bytes of its own, so searching from the end would cut it wrongly.
        return a.substr(a.find('\0') + 1);
    }
};

// The expected bytes after the NUL are twelve-bit codes, high bits first: 041 'A', 042 'B', 101
// "AB", 103 "ABA", 100 end. New strings are numbered from 101, so 103 is used right after it was
// made, a case the reader must handle. Five codes are 60 bits, filled up with zeros to 8 bytes.
// The stamp is "22628 18831", seconds being halved.
TEST_F(DataArchive, KnownStreamsAndEntryLayout) {
    put("ABCD.DEF", "ABABABA");
    set_mtime(f("ABCD.DEF"), 2024, 3, 4, 9, 12, 30);
    // 4.3.2024: (44 << 9) | (3 << 5) | 4; 9:12:30: (9 << 11) | (12 << 5) | 15.
    const std::string stamp = std::to_string((44 << 9) | (3 << 5) | 4) + " " + std::to_string((9 << 11) | (12 << 5) | 15);
    // The length 9 is given because the literal holds NULs, at which the string would otherwise
    // end.
    EXPECT_EQ(std::string(".DEF*") + stamp + std::string("\0\x04\x10\x42\x10\x11\x03\x10\x00", 9),
              archive_of("ABCD.DEF"));
    put("ABCD.ERG", "");
    const std::string empty = archive_of("ABCD.ERG");
    // An empty input gives the end code 100 twice: 24 bits, exactly three bytes.
    EXPECT_EQ(std::string("\x10\x01\x00", 3), empty.substr(empty.size() - 3));
    EXPECT_EQ(".ERG*", empty.substr(0, 5));
}

TEST_F(DataArchive, RandomFilesAgainstReferenceBothWays) {
    struct Case {
        size_t size;
        int alphabet;
    } cases[] = {{0, 256}, {1, 256}, {2, 256}, {3, 3}, {4096, 2}, {9000, 256}, {60000, 256}, {2000000, 4}};
    std::vector<std::string> data, ours;
    std::vector<std::pair<const char*, std::string>> jobs;
    unsigned seed = 1;
    for (const Case& c : cases) {
        data.push_back(random_bytes(c.size, seed++, c.alphabet));
        ours.push_back(stream_of(data.back()));
        // Two jobs for each case, so case i finds the reference's encoding at ref[2 * i] and its
        // decoding of our stream at ref[2 * i + 1].
        jobs.push_back({"enc", data.back()});
        jobs.push_back({"dec", ours.back()});
    }
    const std::vector<std::string> ref = python(jobs);
    for (size_t i = 0; i < data.size(); ++i) {
        SCOPED_TRACE(data[i].size());
        // The stream is determined by the data alone: the reference writes
        // the same bytes and reads ours back.
        EXPECT_TRUE(ours[i] == ref[2 * i]);
        EXPECT_TRUE(ref[2 * i + 1] == data[i]);
        // And the desktop reads the reference's stream.
        put("ABCD_DEF.#C#", ".DEF*0 0" + std::string(1, '\0') + ref[2 * i]);
        ASSERT_EQ(1, Expand_Category_Archive("ABCD_DEF.#C#"));
        EXPECT_TRUE(read_file(f("ABCD.DEF")) == data[i]);
        EXPECT_FALSE(exists(f("ABCD_DEF.#C#")));
    }
    EXPECT_TRUE(desk_messages().empty());
}

// Category 0 is DEF, 1 is ERG, which also takes the numbered DAT files, and 2 is LST with the kvl
// file. Only 0 and 1 are chosen, so the list has to stay as it is.
TEST_F(DataArchive, CompressAndExpandCategoriesKeepNamesAndTimes) {
    put("ABCD.DEF", "Eingabe");
    put("ABCD", "named like the component");
    put("ABCD.ERG", "");
    put("ABCD07.DAT", random_bytes(70000, 9));
    put("ABCD.kvl", "Liste");
    set_mtime(f("ABCD.DEF"), 2024, 7, 14, 15, 30, 0); // summer time
    set_mtime(f("ABCD07.DAT"), 2023, 1, 2, 3, 4, 6);
    DATA_CONDITION dc = table({1});
    dc.chosen[0] = 1;
    Compress_Chosen_Categories(&dc);
    EXPECT_TRUE(desk_messages().empty());
    EXPECT_EQ(1, dc.compressed[0]);
    EXPECT_EQ(1, dc.compressed[1]);
    EXPECT_EQ(0, dc.compressed[2]);
    EXPECT_TRUE(exists(f("ABCD_DEF.#C#")));
    EXPECT_TRUE(exists(f("ABCD_ERG.#C#")));
    EXPECT_FALSE(exists(f("ABCD.DEF")));
    EXPECT_FALSE(exists(f("ABCD07.DAT")));
    EXPECT_TRUE(exists(f("ABCD.kvl")));
    // The file named like the component belongs to no category here.
    EXPECT_TRUE(exists(f("ABCD")));
    // Compressing swapped plain files for archives, so a listing taken before it no longer matches
    // the folder.
    Forget_Folder_Listings();
    Expand_Chosen_Categories(&dc);
    EXPECT_TRUE(desk_messages().empty());
    EXPECT_EQ(0, dc.compressed[0]);
    EXPECT_EQ(0, dc.compressed[1]);
    EXPECT_EQ("Eingabe", read_file(f("ABCD.DEF")));
    EXPECT_EQ("", read_file(f("ABCD.ERG")));
    EXPECT_TRUE(read_file(f("ABCD07.DAT")) == random_bytes(70000, 9));
    struct tm summer{};
    summer.tm_year = 124, summer.tm_mon = 6, summer.tm_mday = 14, summer.tm_hour = 15, summer.tm_min = 30;
    // With -1 mktime itself decides whether summer time applies; a DOS stamp is local time without
    // such a mark. The seconds used here are even, as odd ones would not survive the halving.
    summer.tm_isdst = -1;
    EXPECT_EQ((long long)mktime(&summer), mtime_of(f("ABCD.DEF")));
    struct tm winter{};
    winter.tm_year = 123, winter.tm_mon = 0, winter.tm_mday = 2, winter.tm_hour = 3, winter.tm_min = 4, winter.tm_sec = 6;
    winter.tm_isdst = -1;
    EXPECT_EQ((long long)mktime(&winter), mtime_of(f("ABCD07.DAT")));
    EXPECT_FALSE(exists(f("ABCD_DEF.#C#")));
}

TEST_F(DataArchive, FileNamedLikeTheComponentRoundTrips) {
    put("ABCD", "plain");
    const std::string archive = archive_of("ABCD");
    // An entry stores only what follows the component's name. For "ABCD" itself nothing is left,
    // so the header begins with '*'.
    EXPECT_EQ('*', archive[0]);
    put("ABCD_X.#C#", archive);
    std::filesystem::remove(f("ABCD"));
    ASSERT_EQ(1, Expand_Category_Archive("ABCD_X.#C#"));
    EXPECT_EQ("plain", read_file(f("ABCD")));
}

// Two entries stand directly behind one another: the reader must stop at the end code and take the
// next byte as the start of a new name.
TEST_F(DataArchive, LegacyEntryAndEmptyArchive) {
    // A name ended by NUL at once: no time stamp, DOS date and time 0.
    const std::string alt = stream_of("alt"), empty = stream_of("");
    put("ABCD_DEF.#C#", std::string(".DEF\0", 5) + alt + ".ERG*0 0" + std::string(1, '\0') + empty);
    ASSERT_EQ(1, Expand_Category_Archive("ABCD_DEF.#C#"));
    EXPECT_EQ("alt", read_file(f("ABCD.DEF")));
    EXPECT_EQ("", read_file(f("ABCD.ERG")));
    EXPECT_EQ(Dos_Time_Seconds(0, 0), mtime_of(f("ABCD.DEF")));
    // Date 0 has month 0 and day 0. Month 0 counts as January and day 0 as the day before the
    // first, giving 31 December 1979; passing month -1 to mktime would give 30 November.
    struct tm eve{};
    eve.tm_year = 79, eve.tm_mon = 11, eve.tm_mday = 31, eve.tm_isdst = -1;
    EXPECT_EQ((long long)mktime(&eve), mtime_of(f("ABCD.DEF")));
    // An archive of no bytes holds no entries; expanding it succeeds and removes it.
    put("ABCD_ERG.#C#", "");
    EXPECT_EQ(1, Expand_Category_Archive("ABCD_ERG.#C#"));
    EXPECT_FALSE(exists(f("ABCD_ERG.#C#")));
    EXPECT_TRUE(desk_messages().empty());
}

TEST_F(DataArchive, BrokenArchivesWarnRemoveWhatTheyWroteAndStay) {
    const std::string good = ".ERG*0 0" + std::string(1, '\0') + stream_of("fertig");
    const std::string cut = stream_of(random_bytes(5000, 3));
    const std::string x = stream_of("x");
    // Each case starts with a sound ERG entry, so a finished file must be taken back too when a
    // later entry fails. Joined to "ABCD", the bad names lead to the folder above, across a
    // separator, or to the very archive being read. The bad code is FFF after a single 'A', when
    // no such string exists yet.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", good + ".DEF*0 0" + std::string(1, '\0') + cut.substr(0, cut.size() / 2)},
        {"climbs out", good + "/../../X*0 0" + std::string(1, '\0') + x},
        {"separator", good + "\\X*0 0" + std::string(1, '\0') + x},
        {"archive name", good + "_DEF.#C#*0 0" + std::string(1, '\0') + x},
        {"bad code", good + ".DEF*0 0" + std::string(1, '\0') + std::string("\x04\x1F\xFF\x10\x00", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desk_messages().clear();
        put("ABCD_DEF.#C#", c.bytes);
        DATA_CONDITION dc = table({0});
        dc.compressed[0] = 1;
        Expand_Chosen_Categories(&dc);
        ASSERT_FALSE(desk_messages().empty());
        EXPECT_EQ("Warnung", desk_messages()[0]);
        EXPECT_EQ("Eingabedaten", desk_messages()[6]);
        // The flag must agree with the disk: the archive stays, so the category still counts as
        // compressed.
        EXPECT_EQ(1, dc.compressed[0]);
        EXPECT_TRUE(exists(f("ABCD_DEF.#C#")));
        EXPECT_FALSE(exists(f("ABCD.ERG")));
        EXPECT_FALSE(exists(f("ABCD.DEF")));
        EXPECT_FALSE(exists(dir_ / "X"));
    }
}

// The date keeps years since 1980 in seven bits, so 1980 and 2107 are its limits. For 29.2.2024 it
// is (44 << 9) | (2 << 5) | 29 = 22621.
TEST_F(DataArchive, DosTimesRoundTrip) {
    struct Case {
        int y, mo, d, h, mi, s;
    } cases[] = {{1980, 1, 1, 0, 0, 0}, {2024, 2, 29, 23, 59, 58}, {2024, 7, 14, 15, 30, 2},
                 {2023, 10, 29, 1, 30, 0}, {2107, 12, 31, 12, 0, 0}, {2000, 3, 31, 2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" + std::to_string(c.d));
        put("ABCD.DEF", "x");
        set_mtime(f("ABCD.DEF"), c.y, c.mo, c.d, c.h, c.mi, c.s);
        uint16_t date = 0, time = 0;
        ASSERT_EQ(1, Read_File_Dos_Time("ABCD.DEF", &date, &time));
        EXPECT_EQ(((c.y - 1980) << 9) | (c.mo << 5) | c.d, date);
        EXPECT_EQ((c.h << 11) | (c.mi << 5) | (c.s / 2), time);
        const long long before = mtime_of(f("ABCD.DEF"));
        // Moves the time away first; otherwise the last check would hold even if setting the stamp
        // did nothing. Setting returns 0 on success, reading returns 1.
        ASSERT_EQ(0, Set_File_Dos_Time("ABCD.DEF", 0, 0));
        ASSERT_EQ(0, Set_File_Dos_Time("ABCD.DEF", date, time));
        EXPECT_EQ(before, mtime_of(f("ABCD.DEF")));
    }
}

TEST_F(DataArchive, FailedCompressionChangesNoFileAndNoFlag) {
    put("ABCD.DEF", random_bytes(200, 1));
    put("ABCD.ERG", random_bytes(300000, 2));
    put("ABCD.kvl", "Liste");
    // 20000 bytes hold about 13,333 twelve-bit codes, far too few for 300000 random bytes, while
    // 200 bytes fit easily. The return value tells what failed: 3 the flags, 4 the messages.
    const int code = run_with_file_limit(20000, [this] {
        DATA_CONDITION dc = table({0, 1, 2});
        Compress_Chosen_Categories(&dc);
        // DEF fitted; ERG failed and LST was not tried.
        if (dc.compressed[0] != 1 || dc.compressed[1] != 0 || dc.compressed[2] != 0) return 3;
        if (desk_messages().size() != 4 || desk_messages()[2] != "Komprimieren der Daten aufgetreten!") return 4;
        return 0;
    });
    EXPECT_EQ(0, code);
    // A later failure does not undo a category already finished, and the plain files of the failed
    // one are still whole.
    EXPECT_TRUE(exists(f("ABCD_DEF.#C#")));
    EXPECT_FALSE(exists(f("ABCD_ERG.#C#")));
    EXPECT_TRUE(read_file(f("ABCD.ERG")) == random_bytes(300000, 2));
    EXPECT_EQ("Liste", read_file(f("ABCD.kvl")));
    EXPECT_FALSE(exists(f("ABCD_LST.#C#")));
}

TEST_F(DataArchive, DeleteAsksAndDeletesFilesOrArchive) {
    put("ABCD.DEF", "d");
    put("ABCD_ERG.#C#", "");
    put("ABCD12.DAT", "keep?");
    DATA_CONDITION dc = table({0, 1});
    dc.compressed[1] = 1;
    // The answer 0 must leave everything in place; only 1 lets the deletion go ahead.
    Data_Question = [](const char* const*, int) { return 0; };
    EXPECT_EQ(0, Delete_Chosen_Categories(&dc));
    EXPECT_TRUE(exists(f("ABCD.DEF")));
    Data_Question = [](const char* const*, int) { return 1; };
    EXPECT_EQ(1, Delete_Chosen_Categories(&dc));
    EXPECT_FALSE(exists(f("ABCD.DEF")));
    EXPECT_FALSE(exists(f("ABCD_ERG.#C#")));
    // The compressed category loses its archive, not its plain files.
    EXPECT_TRUE(exists(f("ABCD12.DAT")));
}

} // namespace deskdata_archive_test
