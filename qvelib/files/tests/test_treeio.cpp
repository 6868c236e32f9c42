// Index files: format, slots, errors, tree operations and cursor.
#include "qvetreeio.h"
#include "test_treeio_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace test_treeio {

using namespace keystest;

namespace {

// A key of the file's user length from text (zero-padded).
std::string K(const std::string& text, size_t len = 8) {
    // "k01" becomes those three characters and five zero bytes. The zeros matter because memcmp
    // compares the full key length; text longer than len is cut off.
    std::string k(len, '\0');
    std::memcpy(k.data(), text.data(), std::min(len, text.size()));
    return k;
}

// Two digits keep k01 to k99 in numeric order. From 100 on the name gets three digits and k100
// sorts between k10 and k11, so only tests that don't depend on the order go that far.
std::string key_name(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "k%02d", i);
    return b;
}

// Creates FILE with 8-byte memcmp keys and inserts k<from>..k<to> (value i).
int make_index(const std::string& path, int from, int to, char dup = 0) {
    // EXPECT is used throughout because ASSERT can't stand in a function that returns a value. The
    // file must not exist yet. The caller gets the open handle and has to close it; with to
    // smaller than from the index stays empty.
    EXPECT_EQ(0, tioCreat(path.c_str(), 8, TIO_CMP_MEMCMP, dup));
    int h = tioOpen(path.c_str(), 1, nullptr);
    EXPECT_GE(h, 0);
    // A successful insertion answers with the data value, here the number in the key.
    for (int i = from; i <= to; ++i) EXPECT_EQ(i, tioInsert(h, K(key_name(i)).data(), i));
    return h;
}

// Runs fn and returns what it printed to standard output, where the library reports its errors.
// The flush sends out buffered text while the capture is still on, and googletest allows only one
// such capture at a time.
std::string stdout_of(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace

// A node holds 14 keys, so the fifteenth splits the full root: seven keys stay left, k08 moves up
// and seven go right. The file is built once by the tool and once in this process, and both must
// match the stored image byte by byte.
TEST(TreeIo, FifteenAscendingKeysMatchTheGoldenImage) {
    TempDir d;
    const std::string tiotool = tool("tiotool");
    ASSERT_EQ(0, run({tiotool, "t.idx", "create", "8", "--type", "7"}, d.path()).code);
    std::string script;
    for (int i = 1; i <= 15; ++i) script += "insert " + key_name(i) + " " + std::to_string(i) + "\n";
    // All insertions go to one tool process through its standard input.
    RunResult r = run({tiotool, "t.idx", "run"}, d.path(), script);
    ASSERT_EQ(0, r.code) << r.out;

    std::string bytes = trov_read_file(d / "t.idx");
    // The header takes 116 bytes. A node with 8-byte keys takes 8 + 14 * 16 = 232, so three nodes
    // make 812 bytes in all.
    EXPECT_EQ(116u + 3 * 232u, bytes.size());
    EXPECT_EQ(trov_read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/keys/asc15_key8_type7.idx"), bytes);
    EXPECT_EQ("t.idx", std::string(bytes.c_str())); // the relative name as given
    EXPECT_EQ("(k01 k02 k03 k04 k05 k06 k07) k08 (k09 k10 k11 k12 k13 k14 k15)", tree_text(bytes));
    // Offset 84 holds the file offset of the root. The root is the last of the three nodes
    // written, in slot 2 at 116 + 464 = 580.
    EXPECT_EQ(116 + 2 * 232, le32(bytes, 84));

    r = run({tiotool, "t.idx", "dump"}, d.path());
    ASSERT_EQ(0, r.code);
    // The children of the root are named by file offset: 116 is slot 0 and 348 = 116 + 232 is slot
    // 1.
    EXPECT_NE(std::string::npos, r.out.find("Slot 2 @580: Wurzel, 1 Schlüssel, links 116\n  [0] \"k08\" = 8, rechts 348"))
        << r.out;
    r = run({tiotool, "t.idx", "check"}, d.path());
    EXPECT_EQ(0, r.code) << r.out;

    // The same operations in this process give the same bytes.
    std::string cwd = std::filesystem::current_path();
    // The header keeps the name as it was given, so the file has to be created under a relative
    // name of the same length to be comparable.
    std::filesystem::current_path(d.path());
    int h = make_index("u.idx", 1, 15);
    EXPECT_EQ(0, tioClose(h));
    std::string again = trov_read_file(d / "u.idx");
    std::filesystem::current_path(cwd);
    // Only the name may differ between the two files. Both names have five characters, so the
    // replacement moves nothing behind them.
    again.replace(0, 5, "t.idx");
    EXPECT_EQ(bytes, again);
}

// With duplicates a key is stored with four more bytes: 46 becomes 50, the longest allowed, and 47
// would need 51 and is refused. Type 3 is stored as type 1.
TEST(TreeIo, CreateChecksParametersAndWritesTheHeader) {
    TempDir d;
    struct Case {
        int keylen, type;
        char dup;
        int result, error;
        // Key length on disk, node size and compare type as read from the header. The node size is
        // 14 * stored length + 120, so 50 gives 820 and 5 gives 190.
        int stored, node_size, stored_type;
    } cases[] = {
        {46, 7, 1, 0, -1, 50, 820, 7}, {47, 7, 1, -1, 15, 0, 0, 0}, {51, 7, 0, -1, 15, 0, 0, 0},
        {0, 7, 0, -1, 15, 0, 0, 0},    {50, 3, 0, 0, -1, 50, 820, 1}, {5, 8, 0, 0, -1, 5, 190, 8},
        {1, 1, 0, 0, -1, 1, 134, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keylen " << c.keylen << " dup " << int(c.dup) << " type " << c.type);
        std::string path = d / ("c" + std::to_string(n++));
        std::string out = stdout_of([&] { EXPECT_EQ(c.result, tioCreat(path.c_str(), c.keylen, c.type, c.dup)); });
        if (c.result < 0) {
            EXPECT_EQ(c.error, tioGetErr());
            EXPECT_EQ("treeio: \"tioCreat\": Unzulaessige Parameter.\n", out);
            // Refused parameters must not leave an empty or half-written file behind.
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        std::string b = trov_read_file(path);
        // A new index is the bare header; the first node comes with the first insertion.
        ASSERT_EQ(116u, b.size());
        EXPECT_EQ(0, le32(b, 80));
        EXPECT_EQ(0, le32(b, 84));
        EXPECT_EQ(0, le32(b, 88));
        EXPECT_EQ(0, le32(b, 92));
        EXPECT_EQ(c.node_size, le32(b, 100));
        EXPECT_EQ(0, le16(b, 104));
        EXPECT_EQ(c.dup, le16(b, 106));
        // 7 is half the 14 keys of a full node. The deletion tests show it as the fewest keys a
        // node below the root keeps.
        EXPECT_EQ(7, le16(b, 108));
        EXPECT_EQ(c.stored_type, le16(b, 110));
        EXPECT_EQ(c.stored, le16(b, 112));
        int h = tioOpen(path.c_str(), 1, nullptr);
        ASSERT_GE(h, 0);
        // The caller sees the key length it asked for, without the four extra bytes of a file with
        // duplicates: 46 where the header says 50.
        EXPECT_EQ(c.keylen, tioKeySize(h));
        EXPECT_EQ(c.dup, tioDup(h));
        EXPECT_EQ(0, tioNumKeys(h));
        EXPECT_EQ(0, tioClose(h));
    }
    // The file left by the first case. The parameters are valid, so its existence is the only
    // reason for refusal.
    std::string existing = d / "c0";
    std::string out = stdout_of([&] { EXPECT_EQ(-1, tioCreat(existing.c_str(), 8, 7, 0)); });
    EXPECT_EQ(5, tioGetErr());
    EXPECT_EQ("treeio: \"tioCreat\": File-System existiert bereits.\n", out);
}

// Fills all handle slots, then goes through the error codes and the printed messages. The last
// error code and the operation name are kept between calls, and several expectations depend on
// that.
TEST(TreeIo, SlotsHandlesAndErrorMessages) {
    TempDir d;
    std::string path = d / "a.idx";
    ASSERT_EQ(0, tioCreat(path.c_str(), 4, 7, 0));
    std::vector<int> open;
    for (int i = 0; i < TIO_MAX_FILES; ++i) {
        int h = tioOpen(path.c_str(), 1, nullptr);
        // Handles are slot numbers given out from 0 upwards, and one file may take several slots
        // at once.
        ASSERT_EQ(i, h);
        open.push_back(h);
    }
    std::string out = stdout_of([&] { EXPECT_EQ(-1, tioOpen(path.c_str(), 1, nullptr)); });
    // Running out of slots has the code 0, so a failure must be recognised by the result -1 and
    // not by a nonzero code.
    EXPECT_EQ(0, tioGetErr());
    EXPECT_EQ("treeio: \"tioOpen\": Alle Files in Arbeit.\n", out);
    for (int h : open) EXPECT_EQ(0, tioClose(h));

    struct Case {
        const char* what;
        std::function<int()> call;
        int result, error;
        const char* printed;
    } cases[] = {
        {"mode 3", [&] { return tioOpen(path.c_str(), 3, nullptr); }, -1, 15,
         "treeio: \"tioOpen\": Unzulaessige Parameter.\n"},
        {"missing file", [&] { return tioOpen((d / "none").c_str(), 1, nullptr); }, -1, 7,
         "treeio: \"tioOpen\": File-System kann nicht eroeffnet werden.\n"},
        {"close unopened", [] { return tioClose(3); }, -1, 1, "treeio: \"tioClose\": Falscher File-Deskriptor.\n"},
        {"handle 10", [] { return tioSearch(10, "abcd"); }, -1, 1,
         "treeio: \"tioSearch\": Falscher File-Deskriptor.\n"},
        {"handle -1", [] { return tioNumKeys(-1); }, -1, 1, "treeio: \"tioNumKeys\": Falscher File-Deskriptor.\n"},
        {"rename null", [] { return tioRename(nullptr, "x"); }, -1, 3,
         "treeio: \"tioNumKeys\": Falscher File-Name.\n"}, // keeps the operation name
        {"dup of bad handle", [] { return int(tioDup(12)); }, 0, 3, ""},
    };
    // The order of the cases matters. The null rename prints "tioNumKeys" because the case before
    // it set that name, and the last case prints nothing and still finds the code 3 of the rename.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int r = 0;
        out = stdout_of([&] { r = c.call(); });
        EXPECT_EQ(c.result, r);
        EXPECT_EQ(c.error, tioGetErr());
        EXPECT_EQ(c.printed, out);
    }
    testing::internal::CaptureStderr();
    // Prints the last error again, to the stream given and without the "treeio: " in front.
    tioPrErr(stderr);
    EXPECT_EQ("\"tioNumKeys\": Falscher File-Name.\n", testing::internal::GetCapturedStderr());

    // Rename never replaces; unlink never removes a folder.
    std::string other = d / "b.idx";
    ASSERT_EQ(0, tioCreat(other.c_str(), 4, 7, 0));
    // The target exists, so the rename is refused; the source must still be there for the rename
    // that follows.
    EXPECT_EQ(-1, tioRename(path.c_str(), other.c_str()));
    EXPECT_EQ(3, tioGetErr());
    EXPECT_EQ(0, tioRename(path.c_str(), (d / "c.idx").c_str()));
    EXPECT_EQ(0, tioExist(path.c_str()));
    EXPECT_EQ(1, tioExist((d / "c.idx").c_str()));
    std::filesystem::create_directory(d / "dir");
    EXPECT_EQ(-1, tioUnlink((d / "dir").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(d / "dir"));
    EXPECT_EQ(0, tioUnlink(other.c_str()));
    EXPECT_EQ(0, tioExist(other.c_str()));
}

TEST(TreeIo, OpenCorrectsANodeCountThatCannotHoldTheKeys) {
    TempDir d;
    std::string path = d / "n.idx";
    int h = make_index(path, 1, 15);
    ASSERT_EQ(1, tioDelete(h, K("k01").data())); // merge: two of three nodes free... then refill
    // The 14 keys left in one node grow by 20 more, so that the tree needs several nodes again and
    // takes up free ones.
    for (int i = 20; i < 40; ++i) tioInsert(h, K(key_name(i)).data(), i);
    ASSERT_EQ(0, tioClose(h));
    std::string b = trov_read_file(path);
    const int ns = 232;
    // Nodes lie one after another behind the 116-byte header, so the file size gives the number of
    // node slots, used or free.
    int slots = (int(b.size()) - 116) / ns;
    int free_count = int(free_list(b).size());
    int real_nodes = le32(b, 92);
    // Each slot is either part of the tree or on the free list. Opening can therefore work out the
    // node count as slots minus free nodes.
    ASSERT_EQ(slots, real_nodes + free_count);
    put_le32(b, 88, 15 * real_nodes); // more keys than the nodes can hold
    // One node holds 14 keys at most, and the key count now claims at least 15, so the two numbers
    // contradict each other and opening has to notice.
    put_le32(b, 92, 1);
    trov_write_file(path, b);
    std::string out = stdout_of([&] { h = tioOpen(path.c_str(), 1, nullptr); });
    ASSERT_GE(h, 0);
    EXPECT_EQ("tioOpen(" + path + "): nKeys = " + std::to_string(15 * real_nodes) + ", numRecs = 1 falsch !!!\n" +
                  "tioOpen: numFileRecs = " + std::to_string(slots) + ", numRecs = " + std::to_string(real_nodes) +
                  " korrigiert !!!\n",
              out);
    EXPECT_EQ(0, tioClose(h));
    // The corrected count must also get into the file by the time it is closed, so that the next
    // opening finds it right.
    EXPECT_EQ(real_nodes, le32(trov_read_file(path), 92));
}

// A key placed into a node that has room leaves the node as a fresh write
// would: stray bytes in its unused room (another program's leftovers, a
// torn write) are cleared, so that the file equals one built cleanly.
TEST(TreeIo, InsertIntoANodeWithRoomClearsItsUnusedBytes) {
    TempDir d;
    for (int at : {1, 3, 6}) { // the new key first, in the middle, last
        SCOPED_TRACE(at);
        std::vector<int> stored;
        for (int i = 1; i <= 6; ++i)
            if (i != at) stored.push_back(i);
        const std::string path = d / "g.idx", clean = d / "c.idx";
        // Both names are used again in each round, and tioCreat refuses an existing file.
        std::remove(path.c_str());
        std::remove(clean.c_str());
        ASSERT_EQ(0, tioCreat(path.c_str(), 8, TIO_CMP_MEMCMP, 0));
        int h = tioOpen(path.c_str(), 1, nullptr);
        ASSERT_GE(h, 0);
        for (int i : stored) ASSERT_EQ(i, tioInsert(h, K(key_name(i)).data(), i));
        ASSERT_EQ(0, tioClose(h));
        std::string bytes = trov_read_file(path);
        const size_t root = size_t(le32(bytes, 84)), node = 8 * 14 + 120;
        // Five keys fit into a single node, which is then the root and a leaf at the same time.
        ASSERT_EQ(116u + node, bytes.size());
        // The used part is 8 + 16 * 5 = 88 bytes, so the remaining 144 of the 232 are filled with
        // a byte that a clean write would not leave there.
        for (size_t i = root + 8 + 16 * stored.size(); i < root + node; ++i) bytes[i] = char(0xA5);
        trov_write_file(path, bytes);

        h = tioOpen(path.c_str(), 1, nullptr);
        ASSERT_GE(h, 0);
        EXPECT_EQ(at, tioInsert(h, K(key_name(at)).data(), at));
        char out[9] = {};
        EXPECT_EQ(at, tioSearch(h, K(key_name(at)).data()));
        EXPECT_EQ(1, tioFirst(h, out));
        // Stepping through all keys shows that the fill was not taken for keys and that the new
        // one went to its sorted place.
        for (int i = 2; i <= 6; ++i) EXPECT_EQ(i, tioNext(h, out));
        ASSERT_EQ(0, tioClose(h));

        ASSERT_EQ(0, tioCreat(clean.c_str(), 8, TIO_CMP_MEMCMP, 0));
        h = tioOpen(clean.c_str(), 1, nullptr);
        // The reference gets the six keys in ascending order, whichever of them came last in the
        // other file.
        for (int i = 1; i <= 6; ++i) ASSERT_EQ(i, tioInsert(h, K(key_name(i)).data(), i));
        ASSERT_EQ(0, tioClose(h));
        // The names g.idx and c.idx differ in the header, so the comparison starts behind the 80
        // bytes of the name field.
        EXPECT_EQ(trov_read_file(clean).substr(80), trov_read_file(path).substr(80)); // past the name
    }
}

TEST(TreeIo, SearchInsertAndSteppingEdges) {
    TempDir d;
    int h = make_index(d / "s.idx", 2, 40); // even keys are what we store below
    for (int i = 2; i <= 40; ++i)
        if (i % 2) {
            // Removes the 19 odd keys k03 to k39 from the 39 inserted ones, which leaves the 20
            // even keys k02 to k40.
            ASSERT_EQ(i, tioDelete(h, K(key_name(i)).data()));
        }
    ASSERT_EQ(20, tioNumKeys(h));
    char out[9] = {};

    // Existing key: the stored value comes back, nothing changes.
    EXPECT_EQ(10, tioInsert(h, K("k10").data(), 99));
    EXPECT_EQ(20, tioNumKeys(h));
    // The value offered for the existing key was 99; the stored 10 must not have been replaced.
    EXPECT_EQ(10, tioSearch(h, K("k10").data()));
    // Values share the return with the failure answers -1 and -2, so a negative value is refused
    // as a bad parameter.
    EXPECT_EQ(-1, tioInsert(h, K("k11").data(), -1));
    EXPECT_EQ(15, tioGetErr());

    // Missing key: -2 without an error code; the cursor stands where it would be.
    tioSearch(10, nullptr); // sets code 1
    EXPECT_EQ(-2, tioSearch(h, K("k11").data()));
    // The 1 left by the bad handle is still there. A missing key is told only by the result -2,
    // not by the error code.
    EXPECT_EQ(1, tioGetErr());
    // After the failed search for k11 the cursor stands between k10 and k12, so a step forward
    // gives k12.
    EXPECT_EQ(12, tioNext(h, out));
    EXPECT_STREQ("k12", out);
    // The step moved the cursor, so the search is repeated before the other direction is tried.
    EXPECT_EQ(-2, tioSearch(h, K("k11").data()));
    EXPECT_EQ(10, tioPrev(h, out));
    EXPECT_STREQ("k10", out);

    // End and beginning: -2 with code 2; the cursor stays on the edge key.
    EXPECT_EQ(40, tioLast(h, out));
    EXPECT_EQ(-2, tioNext(h, out));
    EXPECT_EQ(2, tioGetErr());
    // Stepping again at the end gives the same answer; the cursor has not run past k40. That is
    // why the step back yields k38 and not k40.
    EXPECT_EQ(-2, tioNext(h, out));
    EXPECT_EQ(38, tioPrev(h, out));
    EXPECT_STREQ("k38", out);
    EXPECT_EQ(2, tioFirst(h, out));
    EXPECT_EQ(-2, tioPrev(h, out));
    EXPECT_EQ(4, tioNext(h, out));

    // Partial search.
    struct Case {
        const char* key;
        int result;
        const char* out;
    } partial[] = {
        {"k00", 2, "k02"}, {"k", 2, "k02"}, {"k17", 18, "k18"}, {"k18", 18, "k18"}, {"k40", 40, "k40"},
        {"k41", -2, ""},   {"l", -2, ""},
    };
    for (const Case& c : partial) {
        SCOPED_TRACE(c.key);
        // Cleared for each case, so that a key from the previous one can't pass for a result when
        // nothing is found.
        std::memset(out, 0, sizeof out);
        EXPECT_EQ(c.result, tioSrPrtl(h, K(c.key).data(), out));
        EXPECT_STREQ(c.out, out);
    }

    // Delete through the cursor: the next step starts at the root's key 0.
    EXPECT_EQ(20, tioSearch(h, K("k20").data()));
    // A null key means the key under the cursor, which is why the search for k20 comes just
    // before.
    EXPECT_EQ(20, tioDelete(h, nullptr));
    TIO_CURSOR c;
    ASSERT_EQ(0, tioGetCur(h, &c));
    // Depth 1 means that the cursor stands in the root and no longer in the leaf of the deleted
    // key.
    EXPECT_EQ(1, c.depth);
    char root_key0[9] = {};
    std::memcpy(root_key0, c.key, 8);
    int after_root = tioNext(h, out);
    // The shape of the tree is not fixed here, so the next key is only required to lie behind the
    // root's first one. The line after compares the number in its name with the returned value.
    EXPECT_GT(std::string(out), std::string(root_key0));
    EXPECT_EQ(std::stoi(std::string(out).substr(1)), after_root);
    EXPECT_EQ(-2, tioSearch(h, K("k20").data()));
    EXPECT_EQ(19, tioNumKeys(h));
    EXPECT_EQ(0, tioClose(h));
}

// 0 is a valid data value and has to be kept apart from "not found", which is -2. Callers must
// test for a negative result, not for zero.
TEST(TreeIo, DataValueZeroIsAFoundKey) {
    TempDir d;
    int h = make_index(d / "z.idx", 1, 5);
    ASSERT_EQ(0, tioInsert(h, K("k03a").data(), 0));
    char out[9] = {};
    EXPECT_EQ(0, tioSearch(h, K("k03a").data()));
    EXPECT_EQ(0, tioSrPrtl(h, K("k03a").data(), out));
    EXPECT_STREQ("k03a", out);
    // Looks for the copy of a key that has a given data value, here 0.
    EXPECT_EQ(0, tioSerNum(h, K("k03a").data(), 0));
    EXPECT_EQ(0, tioDelete(h, K("k03a").data()));
    EXPECT_EQ(-2, tioSearch(h, K("k03a").data()));
    EXPECT_EQ(5, tioNumKeys(h));
    EXPECT_EQ(0, tioClose(h));
}

TEST(TreeIo, DuplicatesKeepSerialOrderAndEveryCopyStaysReachable) {
    TempDir d;
    ASSERT_EQ(0, tioCreat((d / "d.idx").c_str(), 6, TIO_CMP_MEMCMP, 1));
    int h = tioOpen((d / "d.idx").c_str(), 1, nullptr);
    ASSERT_GE(h, 0);
    EXPECT_EQ(6, tioKeySize(h));
    // Thirty other keys bring the tree beyond a single node, so the copies are looked up through
    // several levels.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(100 + i, tioInsert(h, K(key_name(i), 6).data(), 100 + i));
    // Three copies of "dup": serials 0, 1, 2; the first copy has data value 0.
    ASSERT_EQ(0, tioInsert(h, K("dup", 6).data(), 0));
    ASSERT_EQ(7, tioInsert(h, K("dup", 6).data(), 7));
    ASSERT_EQ(8, tioInsert(h, K("dup", 6).data(), 8));
    EXPECT_EQ(33, tioNumKeys(h));
    char out[7] = {};
    std::vector<int> seen;
    // The partial search lands on the first copy and tioNext walks on through equal keys until
    // another one comes. The condition is r >= 0 because the first copy has the value 0.
    for (int r = tioSrPrtl(h, K("dup", 6).data(), out); r >= 0 && std::string(out) == "dup"; r = tioNext(h, out))
        seen.push_back(r);
    EXPECT_EQ((std::vector<int>{0, 7, 8}), seen);
    EXPECT_EQ(0, tioSearch(h, K("dup", 6).data()));
    EXPECT_EQ(8, tioSerNum(h, K("dup", 6).data(), 8));
    EXPECT_EQ(0, tioSerNum(h, K("dup", 6).data(), 0));
    // No copy has the value 9. Unlike a failed tioSearch, this also sets the error code, to 2.
    EXPECT_EQ(-2, tioSerNum(h, K("dup", 6).data(), 9));
    EXPECT_EQ(2, tioGetErr());

    // Deleting by key takes the first copy (value 0), not a later one.
    EXPECT_EQ(0, tioDelete(h, K("dup", 6).data()));
    // Without the serial-0 copy the others are still found.
    EXPECT_EQ(7, tioSearch(h, K("dup", 6).data()));
    // Removing the first copy leaves the others in order; a search by key gives the lowest
    // remaining serial.
    EXPECT_EQ(8, tioSerNum(h, K("dup", 6).data(), 8));
    EXPECT_EQ(7, tioDelete(h, K("dup", 6).data()));
    EXPECT_EQ(8, tioSearch(h, K("dup", 6).data()));
    EXPECT_EQ(8, tioDelete(h, K("dup", 6).data()));
    EXPECT_EQ(-2, tioSearch(h, K("dup", 6).data()));
    // Deleting a key with no copies left answers -2, like a search for it.
    EXPECT_EQ(-2, tioDelete(h, K("dup", 6).data()));
    // A later copy gets the next serial of the file.
    ASSERT_EQ(1, tioInsert(h, K("k05", 6).data(), 1));
    EXPECT_EQ(0, tioClose(h));
    std::string b = trov_read_file(d / "d.idx");
    // The three copies of "dup" used the serials 0, 1 and 2. The second k05 gets 3, although all
    // "dup" copies are gone: serials are not handed out again.
    EXPECT_EQ(3, le32(b, 96)); // last serial handed out
    TIO_CHECK_RESULT cr;
    EXPECT_EQ(0, tioCheckFile((d / "d.idx").c_str(), nullptr, nullptr, &cr));
    // The thirty keys from the loop plus the second k05.
    EXPECT_EQ(31, cr.keys);
}

// A cursor is a copy that the caller can keep and put back after moving elsewhere. tioPutCur
// checks the depth but not the node offsets in the path; a wrong offset shows at the next step.
TEST(TreeIo, CursorSaveRestoreAndRefusedDepth) {
    TempDir d;
    int h = make_index(d / "c.idx", 1, 60);
    char out[9] = {};
    ASSERT_EQ(20, tioSearch(h, K("k20").data()));
    TIO_CURSOR saved;
    ASSERT_EQ(0, tioGetCur(h, &saved));
    // Sixty keys do not fit into one node of 14, so the path has at least the root and one node
    // below it.
    EXPECT_GE(saved.depth, 2);
    EXPECT_EQ(std::string("k20"), std::string(saved.key));
    EXPECT_EQ(50, tioSearch(h, K("k50").data()));
    EXPECT_EQ(60, tioLast(h, out));
    ASSERT_EQ(0, tioPutCur(h, &saved));
    // Stepping goes on from the saved k20 and not from k60, where tioLast had left the cursor.
    EXPECT_EQ(21, tioNext(h, out));
    EXPECT_STREQ("k21", out);

    TIO_CURSOR bad = saved;
    bad.depth = 11;
    EXPECT_EQ(-1, tioPutCur(h, &bad));
    EXPECT_EQ(15, tioGetErr());
    EXPECT_EQ(22, tioNext(h, out)); // the cursor is unchanged
    bad = saved;
    // Nodes start at 116 and then every 232 bytes, so 117 cannot be one. The cursor is accepted
    // all the same, and tioNext reports error 9.
    bad.path[bad.depth - 1] = 117; // not a node offset
    ASSERT_EQ(0, tioPutCur(h, &bad));
    EXPECT_EQ(-1, tioNext(h, out));
    EXPECT_EQ(9, tioGetErr());
    EXPECT_EQ(0, tioClose(h));
}

TEST(TreeIo, FlushWritesTheHeaderAndReadOnlyHandlesClose) {
    TempDir d;
    std::string path = d / "f.idx";
    int h = make_index(path, 1, 100);
    ASSERT_EQ(0, tioFlush(h));
    std::string b = trov_read_file(path);
    // Offset 104 is a mark for unfinished changes: 0 after a flush or a close, 1 once nodes have
    // been written since.
    EXPECT_EQ(0, le16(b, 104));
    EXPECT_EQ(100, le32(b, 88));
    int nodes = le32(b, 92);
    // Without deletions no node is free, so the node count from the header accounts for the whole
    // file.
    EXPECT_EQ(116u + size_t(nodes) * 232u, b.size());
    // Changes after the flush: the mark reaches the disk with the first node.
    for (int i = 101; i < 220; ++i) tioInsert(h, K(key_name(i)).data(), i);
    // The handle is still open and not flushed. A program that ended at this point would leave the
    // mark set in the file.
    EXPECT_EQ(1, le16(trov_read_file(path), 104));
    EXPECT_EQ(0, tioClose(h));
    EXPECT_EQ(0, le16(trov_read_file(path), 104));

    // Mode 0 opens for reading only. Searching, flushing and closing must still work, while the
    // insertion is refused with code 10.
    h = tioOpen(path.c_str(), 0, nullptr);
    ASSERT_GE(h, 0);
    std::string out = stdout_of([&] { EXPECT_EQ(-1, tioInsert(h, K("new").data(), 1)); });
    EXPECT_EQ(10, tioGetErr());
    EXPECT_EQ("treeio: \"tioInsert\": Schreibfehler.\n", out);
    EXPECT_EQ(50, tioSearch(h, K("k50").data()));
    EXPECT_EQ(0, tioFlush(h));
    EXPECT_EQ(0, tioClose(h)); // the slot is free again
    // The closed handle is no longer accepted, which shows that closing a read-only file gives up
    // its slot.
    EXPECT_EQ(-1, tioNumKeys(h));
}

TEST(TreeIo, BlockTransfers) {
    TempDir d;
    std::string data(20000, '\0');
    // A changing pattern, so that bytes moved or lost at a block border show up in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    int fd = ::open((d / "b").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(20000, bioWrite(fd, data.data(), 20000));
    ::lseek(fd, 0, SEEK_SET);
    std::vector<char> buf(40000);
    // Asks for twice as much as the file has; the answer is the number of bytes found before the
    // end, not an error.
    EXPECT_EQ(20000, bioRead(fd, buf.data(), 40000));
    EXPECT_EQ(data, std::string(buf.data(), 20000));
    // At the end of the file the answer is 0, which differs from the -1 for a closed or invalid
    // descriptor below.
    EXPECT_EQ(0, bioRead(fd, buf.data(), 10));
    ::close(fd);
    EXPECT_EQ(-1, bioRead(fd, buf.data(), 10));
    EXPECT_EQ(-1, bioWrite(-1, buf.data(), 10));
}

// The deletion cases, each from a tree of ascending keys k01..k<n>.
TEST(TreeIo, DeletionRebalancesAsATable) {
    // A node below the root needs seven keys. With 16 keys the right leaf has eight and can lend
    // one after k01 is deleted: k08 comes down and k09 goes up. With 15 keys it has only seven, so
    // the remaining six, k08 and those seven merge into one full node of 14.
    struct Case {
        const char* name;
        int last;                      // keys k01..k<last> (k00 too when with_k00)
        bool with_k00;
        std::vector<const char*> deletes;
        const char* tree;              // afterwards, straight from the file
        // Nodes given up go to the free list and not back to the system, so the two numbers add up
        // to the three nodes written at first.
        int nodes, free_nodes;
    } cases[] = {
        {"borrow from the right sibling", 16, false, {"k01"},
         "(k02 k03 k04 k05 k06 k07 k08) k09 (k10 k11 k12 k13 k14 k15 k16)", 3, 0},
        {"merge with the right sibling, root gone", 15, false, {"k01"},
         "k02 k03 k04 k05 k06 k07 k08 k09 k10 k11 k12 k13 k14 k15", 1, 2},
        {"borrow from the left sibling", 15, true, {"k15"},
         "(k00 k01 k02 k03 k04 k05 k06) k07 (k08 k09 k10 k11 k12 k13 k14)", 3, 0},
        {"merge into the left sibling", 15, false, {"k15"},
         "k01 k02 k03 k04 k05 k06 k07 k08 k09 k10 k11 k12 k13 k14", 1, 2},
        {"inner key replaced by its predecessor", 16, false, {"k08"},
         "(k01 k02 k03 k04 k05 k06 k07) k09 (k10 k11 k12 k13 k14 k15 k16)", 3, 0},
        {"leaf delete without rebalancing", 16, false, {"k16"},
         "(k01 k02 k03 k04 k05 k06 k07) k08 (k09 k10 k11 k12 k13 k14 k15)", 3, 0},
        {"delete all", 15, false,
         {"k08", "k01", "k15", "k02", "k14", "k03", "k13", "k04", "k12", "k05", "k11", "k06", "k10", "k07", "k09"},
         "()", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        std::string path = d / "x.idx";
        int h = make_index(path, 1, c.last);
        if (c.with_k00) {
            // k00 sorts into the left leaf and gives it eight keys, so that it can lend one when
            // k15 is taken from the right leaf. Its data value is 0, hence the expected result 0.
            ASSERT_EQ(0, tioInsert(h, K("k00").data(), 0));
        }
        int keys = tioNumKeys(h);
        // The number behind the letter is the data value, and a deletion answers with the value it
        // removed.
        for (const char* k : c.deletes) ASSERT_EQ(std::stoi(k + 1), tioDelete(h, K(k).data())) << k;
        EXPECT_EQ(keys - int(c.deletes.size()), tioNumKeys(h));
        ASSERT_EQ(0, tioClose(h));
        std::string b = trov_read_file(path);
        EXPECT_EQ(c.tree, tree_text(b));
        EXPECT_EQ(c.nodes, le32(b, 92));
        EXPECT_EQ(size_t(c.free_nodes), free_list(b).size());
        TIO_CHECK_RESULT r;
        // The library's own check goes over the finished file as well and must find no fault.
        EXPECT_EQ(0, tioCheckFile(path.c_str(), nullptr, nullptr, &r));
        if (c.nodes == 0) {
            // The next insertion takes a free node; the file does not grow.
            h = tioOpen(path.c_str(), 1, nullptr);
            ASSERT_EQ(5, tioInsert(h, K("new").data(), 5));
            ASSERT_EQ(0, tioClose(h));
            std::string after = trov_read_file(path);
            EXPECT_EQ(b.size(), after.size());
            EXPECT_EQ("new", tree_text(after));
            // One of the three free nodes has become the new root.
            EXPECT_EQ(2u, free_list(after).size());
        }
    }
}

// A key taken out of a leaf that keeps enough keys leaves the file as a
// fresh write of the leaf would: the keys and values behind it moved over,
// stray bytes in its unused room (another program's leftovers, a torn
// write) and the room it leaves cleared, so that the file equals one built
// cleanly with the remaining keys. As a root leaf and as a leaf below a
// root; the key first, in the middle, last.
TEST(TreeIo, DeleteFromALeafWithKeysToSpareLeavesTheFileAsBuiltCleanly) {
    struct Case {
        int last;  // keys k01..k<last>
        int gone;  // the key deleted
        const char* tree;
    } cases[] = {
        {10, 1, "k02 k03 k04 k05 k06 k07 k08 k09 k10"},
        {10, 5, "k01 k02 k03 k04 k06 k07 k08 k09 k10"},
        {10, 10, "k01 k02 k03 k04 k05 k06 k07 k08 k09"},
        {16, 9, "(k01 k02 k03 k04 k05 k06 k07) k08 (k10 k11 k12 k13 k14 k15 k16)"},
        {16, 12, "(k01 k02 k03 k04 k05 k06 k07) k08 (k09 k10 k11 k13 k14 k15 k16)"},
        {16, 16, "(k01 k02 k03 k04 k05 k06 k07) k08 (k09 k10 k11 k12 k13 k14 k15)"},
    };
    // Node size for 8-byte keys: 232 bytes for 14 keys.
    const size_t node = 8 * 14 + 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        TempDir d;
        const std::string path = d / "g.idx", clean = d / "c.idx";
        int h = make_index(path, 1, c.last);
        ASSERT_EQ(0, tioClose(h));
        // Stray bytes after the keys of the leaf that holds the key.
        std::string bytes = trov_read_file(path);
        bool dirtied = false;
        for (size_t at = 116; at + node <= bytes.size(); at += node) {
            // A node begins with its key count, and 8 bytes of head plus 16 per key are in use.
            // With ten keys that is 168 bytes, and the other 64 are the unused room.
            const size_t count = size_t(le32(bytes, at)), used = 8 + 16 * count;
            // The keys lie together behind the head and 8 bytes of numbers per key. A match at or
            // behind the end of the used part belongs to a later node, and "not found" is a huge
            // number, so both cases skip this node.
            if (bytes.find(K(key_name(c.gone)), at + 8 + 8 * count) >= at + used) continue;
            for (size_t i = at + used; i < at + node; ++i) bytes[i] = char(0xA5);
            dirtied = true;
        }
        // Without this the test could pass although no byte had been changed.
        ASSERT_TRUE(dirtied);
        trov_write_file(path, bytes);

        h = tioOpen(path.c_str(), 1, nullptr);
        ASSERT_GE(h, 0);
        EXPECT_EQ(c.gone, tioDelete(h, K(key_name(c.gone)).data()));
        EXPECT_EQ(-2, tioSearch(h, K(key_name(c.gone)).data()));
        char out[9] = {};
        // If k01 is the deleted key, the walk starts at k02.
        int expect = c.gone == 1 ? 2 : 1;
        EXPECT_EQ(expect, tioFirst(h, out));
        for (int i = expect + 1; i <= c.last; ++i) {
            if (i == c.gone) continue;
            EXPECT_EQ(i, tioNext(h, out));
        }
        EXPECT_EQ(-2, tioNext(h, out));
        ASSERT_EQ(0, tioClose(h));
        std::string after = trov_read_file(path);
        EXPECT_EQ(c.tree, tree_text(after));

        // Builds the reference without the deleted key. For k01 the range 1 to 0 is empty and only
        // creates the file.
        h = make_index(clean, 1, c.gone - 1);
        for (int i = c.gone + 1; i <= c.last; ++i) ASSERT_EQ(i, tioInsert(h, K(key_name(i)).data(), i));
        ASSERT_EQ(0, tioClose(h));
        EXPECT_EQ(trov_read_file(clean).substr(80), after.substr(80)); // past the name
    }
}

// Insertions and deletions in random order on a tree of several levels
// (splits, deletions in place and with borrowing and merging on both
// sides, inner keys replaced, the root shrinking, freed nodes taken again)
// give the file they have always given: the golden file was written by
// an earlier build of this library.
TEST(TreeIo, MixedInsertionsAndDeletionsMatchTheGoldenFile) {
    TempDir d;
    const std::string path = d / "mixed.idx";
    ASSERT_EQ(0, tioCreat(path.c_str(), 8, TIO_CMP_MEMCMP, 0));
    int h = tioOpen(path.c_str(), 1, nullptr);
    ASSERT_GE(h, 0);
    // The C++ standard fixes the number sequence of mt19937 for a seed, so the same keys arise on
    // each platform. The golden file depends on the seed and on the order and number of the calls
    // to rng.
    std::mt19937 rng(124);
    std::vector<std::string> keys;
    for (int i = 0; i < 900; ++i) {
        std::string k(8, '\0');
        for (char& ch : k) ch = static_cast<char>(rng() & 0xFF);
        keys.push_back(k);
    }
    // Exchanges each place with a random one at or before it. std::shuffle is not fixed by the
    // standard to one result, and with another order the file would no longer match.
    auto shuffled = [&] {
        std::vector<int> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        for (size_t i = order.size() - 1; i > 0; --i) std::swap(order[i], order[rng() % (i + 1)]);
        return order;
    };
    // Notes which keys are in the tree; the expected result of each deletion and the final key
    // count come from it.
    std::vector<bool> in(keys.size(), false);
    for (int i : shuffled()) {
        ASSERT_EQ(i, tioInsert(h, keys[size_t(i)].data(), i));
        in[size_t(i)] = true;
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<int> order = shuffled();
        for (size_t n = 0; n < 500; ++n) {
            const int i = order[n];
            // A key that an earlier round removed and did not put back answers -2.
            ASSERT_EQ(in[size_t(i)] ? i : -2, tioDelete(h, keys[size_t(i)].data()));
            in[size_t(i)] = false;
        }
        // Some of these keys are still in the tree. Inserting them changes nothing and returns the
        // stored value, which is i in either case. In the first round this holds for all 300,
        // since just the first 500 of the order were deleted.
        for (size_t n = 500; n < 800; ++n) {
            const int i = order[n];
            ASSERT_EQ(i, tioInsert(h, keys[size_t(i)].data(), i));
            in[size_t(i)] = true;
        }
    }
    // Deletions last, so that no insertion rewrites the nodes they left.
    std::vector<int> order = shuffled();
    for (size_t n = 0; n < 400; ++n) {
        const int i = order[n];
        ASSERT_EQ(in[size_t(i)] ? i : -2, tioDelete(h, keys[size_t(i)].data()));
        in[size_t(i)] = false;
    }
    ASSERT_EQ(0, tioClose(h));
    std::string bytes = trov_read_file(path);
    TIO_CHECK_RESULT r;
    EXPECT_EQ(0, tioCheckFile(path.c_str(), nullptr, nullptr, &r));
    // Ties the number of keys found by the check to the test's own record, apart from the golden
    // file.
    EXPECT_EQ(int(std::count(in.begin(), in.end(), true)), r.keys);
    std::string golden = trov_read_file(std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/keys/mixed900_key8_type7.idx");
    // A wrong size ends the test here; the content is compared with EXPECT_TRUE so that a
    // difference does not print the binary data.
    ASSERT_EQ(golden.size(), bytes.size());
    EXPECT_TRUE(golden.substr(80) == bytes.substr(80)) << "the file differs from the golden one"; // past the name
}

TEST(TreeIo, CompareTypes) {
    TempDir d;
    // Type 1 (strncmp) stops at a zero byte; type 8 without a function too.
    // Type 8 with a function orders as the function says.
    auto reverse = [](const char* a, const char* b, size_t n) { return -std::memcmp(a, b, n); };
    struct Case {
        int type;
        TIO_CMP_FCT fn;
        const char* first;
        // With strncmp the first two keys are equal, since both end at the zero behind "a", so two
        // of the three insertions count. A comparison over the full length keeps all three.
        int keys;
    } cases[] = {
        {1, nullptr, "a", 2},
        {8, nullptr, "a", 2},
        {8, reverse, "b", 3},
        {7, nullptr, "a", 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        std::string path = d / ("t" + std::to_string(n++));
        ASSERT_EQ(0, tioCreat(path.c_str(), 4, c.type, 0));
        // The compare function is given at opening and not at creation; the header has room only
        // for the type number.
        int h = tioOpen(path.c_str(), 1, c.fn);
        ASSERT_GE(h, 0);
        // The explicit length of 4 is needed because a plain literal would end at the first zero
        // byte and lose the x.
        tioInsert(h, std::string("a\0x\0", 4).data(), 1);
        tioInsert(h, std::string("a\0y\0", 4).data(), 2); // same as the first for strncmp
        tioInsert(h, std::string("b\0\0\0", 4).data(), 3);
        EXPECT_EQ(c.keys, tioNumKeys(h));
        char out[5] = {};
        // With the reversed order b comes first. For the other types the first key starts with "a"
        // and a zero, so the string comparison sees just "a".
        tioFirst(h, out);
        EXPECT_STREQ(c.first, out);
        EXPECT_EQ(0, tioClose(h));
    }
}

} // namespace test_treeio
