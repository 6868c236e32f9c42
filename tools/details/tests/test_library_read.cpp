// The positions library is read at every start through a read buffer of its
// record file: every record and every piece of one must read exactly as
// without the buffer, across window ends, for records larger than the
// window, and at the file's end; a library opened to read only changes
// nothing and is not made when missing.
#include "details_test_support.h"

#include "qvepartlib.h"
#include "qvevlen.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace details_test;

namespace library_read_test {

std::vector<uint8_t> record_bytes(int rec, int len) {
    std::vector<uint8_t> b(static_cast<size_t>(len));
    for (int j = 0; j < len; ++j)
        b[size_t(j)] = uint8_t(rec * 31 + j * 7 + j / 251);
    return b;
}

int record_length(int rec) { return rec % 9 == 4 ? 9000 + rec * 37 : rec % 5 == 0 ? 0 : 60 + rec * 13; }

// A record file of blocks of `unit` bytes: record r holds bytes(r), its key
// starts with r and r / 256; the records of `freed` are freed.
void write_file(const std::string& path, int unit, int records,
                const std::function<std::vector<uint8_t>(int)>& bytes, const std::vector<int>& freed) {
    ASSERT_EQ(vioCreat(path.c_str(), unit, 8), 0);
    const int w = vioOpen(path.c_str(), 2, 0);
    ASSERT_GE(w, 0);
    for (int r = 0; r < records; ++r) {
        const std::vector<uint8_t> b = bytes(r);
        ASSERT_EQ(vioWrite(w, r, b.data(), int32_t(b.size())), int(b.size())) << r;
        const uint8_t key[8] = {uint8_t(r), uint8_t(r >> 8), uint8_t(r * 7), 3, 4, 5, 6, uint8_t(r % 251)};
        ASSERT_EQ(vioSetKey(w, r, key, 8), 0);
    }
    for (int r : freed) ASSERT_GE(vioFree(w, r), 0);
    ASSERT_EQ(vioClose(w), 0);
}

TEST(LibraryRead, BufferedReadsEqualPlainReads) {
    TempDir t{"details-libread"};
    const std::string path = t / "TEST#LIB";
    const int records = 60;
    write_file(path, 256, records, [](int r) { return record_bytes(r, record_length(r)); }, {7});
    if (HasFatalFailure()) return;

    for (int buffer : {1024, 4096, 1 << 20}) {
        const int plain = vioOpen(path.c_str(), 0, 0), buffered = vioOpen(path.c_str(), 0, buffer);
        ASSERT_GE(plain, 0);
        ASSERT_GE(buffered, 0);
        ASSERT_EQ(vioNumRec(buffered), records);
        for (int r = 0; r < records; ++r) {
            SCOPED_TRACE("buffer " + std::to_string(buffer) + " record " + std::to_string(r));
            const int len = vioRecLen(plain, r);
            ASSERT_EQ(vioRecLen(buffered, r), len);
            uint8_t k1[8] = {}, k2[8] = {};
            EXPECT_EQ(vioInqKey(buffered, r, k2, 8), vioInqKey(plain, r, k1, 8));
            EXPECT_EQ(std::memcmp(k1, k2, 8), 0);
            if (len < 0) continue; // the freed record answers alike
            EXPECT_EQ(std::vector<uint8_t>(k2, k2 + 1), std::vector<uint8_t>{uint8_t(r)});
            std::vector<uint8_t> a(size_t(len) + 1), b(size_t(len) + 1);
            EXPECT_EQ(vioRead(buffered, r, b.data()), vioRead(plain, r, a.data()));
            a.resize(size_t(len)), b.resize(size_t(len));
            EXPECT_EQ(b, record_bytes(r, len));
            // Pieces: the start, across the middle, the last byte, beyond the end.
            for (int pos : {0, len / 3, len - 1, len, len + 5}) {
                uint8_t p1[300] = {}, p2[300] = {};
                const int n1 = vioRdPrt(plain, r, pos, p1, 300), n2 = vioRdPrt(buffered, r, pos, p2, 300);
                EXPECT_EQ(n2, n1) << pos;
                if (n1 > 0) {
                    EXPECT_EQ(std::memcmp(p1, p2, size_t(n1)), 0) << pos;
                }
            }
        }
        // Read backwards too: every window taken anew.
        for (int r = records - 1; r >= 0; --r) {
            const int len = vioRecLen(plain, r);
            if (len <= 0) continue;
            std::vector<uint8_t> b(static_cast<size_t>(len));
            ASSERT_EQ(vioRead(buffered, r, b.data()), len);
            EXPECT_EQ(b, record_bytes(r, len)) << r;
        }
        // Nothing can be written through it.
        EXPECT_LT(vioWrite(buffered, 0, "x", 1), 0);
        EXPECT_EQ(vioClose(buffered), 0);
        EXPECT_EQ(vioClose(plain), 0);
    }
    const int check = vioOpen(path.c_str(), 0, 0);
    ASSERT_GE(check, 0);
    std::vector<uint8_t> b(static_cast<size_t>(record_length(1)));
    EXPECT_EQ(vioRead(check, 1, b.data()), record_length(1));
    EXPECT_EQ(b, record_bytes(1, record_length(1)));
    vioClose(check);
}

// A directory many windows long (3000 entries, some freed): every entry's
// key, length and state read through the buffer as without it, in order,
// backwards and at random, one window and one record apart alike.
TEST(LibraryRead, EntriesAcrossManyWindowsReadAsPlain) {
    TempDir t{"details-libread"};
    const std::string path = t / "MANY#LIB";
    const int records = 3000;
    std::vector<int> freed;
    for (int r = 11; r < records; r += 97) freed.push_back(r);
    write_file(
        path, 64, records,
        [](int r) {
            const uint8_t data[3] = {uint8_t(r), uint8_t(r >> 8), 7};
            return std::vector<uint8_t>(data, data + 1 + r % 3);
        },
        freed);
    if (HasFatalFailure()) return;

    std::vector<int> order;
    for (int r = 0; r < records; ++r) order.push_back(r);
    for (int r = records - 1; r >= 0; --r) order.push_back(r);
    unsigned seed = 3;
    for (int i = 0; i < 4000; ++i) order.push_back(int((seed = seed * 1103515245u + 12345u) >> 8) % records);
    for (int buffer : {1024, 4096, 64 * 1024}) {
        const int plain = vioOpen(path.c_str(), 0, 0), buffered = vioOpen(path.c_str(), 0, buffer);
        ASSERT_GE(plain, 0);
        ASSERT_GE(buffered, 0);
        for (size_t i = 0; i < order.size(); ++i) {
            const int r = order[i];
            SCOPED_TRACE("buffer " + std::to_string(buffer) + " step " + std::to_string(i) + " record " +
                         std::to_string(r));
            uint8_t k1[8] = {}, k2[8] = {};
            ASSERT_EQ(vioInqKey(buffered, r, k2, 8), vioInqKey(plain, r, k1, 8));
            ASSERT_EQ(std::memcmp(k1, k2, 8), 0);
            ASSERT_EQ(vioRecLen(buffered, r), vioRecLen(plain, r));
            uint8_t d1[3] = {}, d2[3] = {};
            ASSERT_EQ(vioRead(buffered, r, d2), vioRead(plain, r, d1));
            ASSERT_EQ(std::memcmp(d1, d2, 3), 0);
        }
        EXPECT_EQ(vioClose(buffered), 0);
        EXPECT_EQ(vioClose(plain), 0);
    }
}

TEST(LibraryRead, OpenForReadingMakesNothing) {
    TempDir t{"details-libread"};
    const std::string path = t / "NONE#LIB", prefix = t / "NONE-";
    EXPECT_LT(QVELibOpenForReading(path.c_str(), prefix.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    const int lib = QVELibOpen(path.c_str(), prefix.c_str());
    ASSERT_GE(lib, 0);
    const char header[] = "1    : Kopfzeile";
    ASSERT_EQ(QVELibNewPart(lib, header, int32_t(sizeof header)), 0);
    ASSERT_EQ(QVELibClose(lib), 0);
    const int reader = QVELibOpenForReading(path.c_str(), prefix.c_str());
    ASSERT_GE(reader, 0);
    char got[sizeof header] = {};
    EXPECT_EQ(QVELibGetPartHeader(reader, 0, got, int32_t(sizeof got)), 0);
    EXPECT_STREQ(got, header);
    EXPECT_EQ(QVELibMaxPartID(reader), 1);
    EXPECT_LT(QVELibNewPart(reader, header, int32_t(sizeof header)), 0);
    EXPECT_EQ(QVELibClose(reader), 0);
}

} // namespace library_read_test
