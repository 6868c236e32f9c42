/*
 * Records pictures into enhanced (EMF) and Windows (WMF) metafiles and checks the bytes that come
 * out. A recording is a drawing context: it is created from a setup, pictures are blitted or drawn
 * straight into it, and closing it yields an object with the bytes, which the caller deletes. The
 * tests hand those bytes to the metafile reader and compare headers, records, bounds and pixels,
 * or compare two recordings byte for byte. Damaged copies must be refused, an old file must stay
 * until the recording closes, and two converters serve as independent readers where installed.
 */
#include "plat/display.h"
#include "plat/metafile.h"
#include "plat/png.h"
#include "plat/process.h"
#include "trov_test_dir.h"
#include "base64_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder of its own, so tests may count the directory entries to find
// leftover temporary files.
class Metafiles : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it must be a writable copy and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/trov-mf-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // With an error code remove_all reports a failure without throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Reads a little-endian 32-bit value whatever the byte order of the machine. There is no range
// check: at + 3 must lie inside b.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Counterpart of u32 for damaging a field in place: it overwrites four bytes and never grows b.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Left at 0, the viewport is missing, which an EMF recording refuses; the tests that record an EMF
// pass one.
PLAT_METAFILE_SETUP setup_of(int ww, int wh, int vw = 0, int vh = 0) {
    PLAT_METAFILE_SETUP s;
    s.window_w = ww, s.window_h = wh;
    s.viewport_w = vw, s.viewport_h = vh;
    // The frame counts in hundredths of a millimetre, so this is 25.4 mm by 12.7 mm.
    s.frame[2] = 2540, s.frame[3] = 1270;
    // The length is given because the text holds zeros: four letters, a zero, two dots and two
    // closing zeros make 9. Without it the description would end after trov.
    s.description.assign("trov\0..\0\0", 9);
    return s;
}

// A 1-bit picture of w x h: the pixel (x, y) is black when pick(x, y).
PLAT_DC* mono_picture(int w, int h, const std::function<bool(int, int)>& pick) {
    // The caller owns the returned context and destroys it. Black pixels are never written below,
    // so the loop relies on a new mono context starting with zero bits.
    PLAT_DC* m = plat_dc_create_mono(w, h);
    int mw, mh, stride;
    uint8_t* bits = plat_dc_mono_bits(m, &mw, &mh, &stride);
    // The leftmost pixel is the highest bit of its byte: x = 10 falls into byte 1 under the mask
    // 0x80 >> 2 = 0x20. Rows are stepped by the stride the context reports, not by a width worked
    // out here.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!pick(x, y)) bits[y * stride + x / 8] |= uint8_t(0x80 >> (x % 8)); // 1: white
    return m;
}

// Fields of 3 x 2 pixels with a black diagonal from the top left. Pixel (3, 0) is white as 1 + 0
// is odd; (5, 5) would be white as 1 + 2 is odd, but the diagonal makes it black. The diagonal
// helps to tell a flipped or shifted picture from a right one.
bool checker(int x, int y) { return ((x / 3) + (y / 2)) % 2 == 0 || x == y; }

// Lists the pixels as the reader reports them: top row first, left to right without padding, as
// 0x00RRGGBB.
std::vector<uint32_t> expected_mono(int w, int h, const std::function<bool(int, int)>& pick) {
    std::vector<uint32_t> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.push_back(pick(x, y) ? 0 : 0xFFFFFFu);
    return v;
}

// Records one checker picture and returns the closed recording, which the caller must delete; null
// means that creating or closing failed. With a file name the bytes go to that file as well as
// into the returned object.
PLAT_METAFILE* record_mono(int kind, int ww, int wh, int x, int y, int w, int h, const char* file = nullptr) {
    // The viewport is half the window, so logical and device units differ and a mix-up of the two
    // shows in the bounds.
    PLAT_METAFILE_SETUP s = setup_of(ww, wh, ww / 2, wh / 2);
    PLAT_DC* dc = plat_metafile_create(kind, file, &s);
    if (!dc) return nullptr;
    PLAT_DC* m = mono_picture(w, h, checker);
    plat_dc_blit(dc, x, y, w, h, m, 0, 0, PLAT_ROP_SRCCOPY);
    // The picture is destroyed before the recording closes, so the blit must have taken over the
    // pixels by then.
    plat_dc_destroy(m);
    return plat_metafile_close(dc);
}

TEST_F(Metafiles, EnhancedMetafileOfOneBitmap) {
    // A 37 x 11 picture (width not a multiple of 32: padded DIB rows) on a
    // canvas of 100 x 40 at (5, 7); the viewport is half the window.
    PLAT_METAFILE* mf = record_mono(PLAT_METAFILE_EMF, 100, 40, 5, 7, 37, 11);
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(mf->kind, PLAT_METAFILE_EMF);
    PLAT_METAFILE_INFO info;
    std::string why;
    ASSERT_EQ(plat_metafile_read(mf->bytes.data(), mf->bytes.size(), &info, &why), 0) << why;
    EXPECT_EQ(info.kind, PLAT_METAFILE_EMF);
    // Stored little-endian, these are the bytes 0x20, E, M, F.
    EXPECT_EQ(info.signature, 0x464D4520u);
    EXPECT_EQ(info.version, 0x10000u);
    EXPECT_EQ(info.total_bytes, mf->bytes.size());
    // The count includes the header and the end record; the list of types below names the same
    // six.
    EXPECT_EQ(info.record_count, 6u);
    EXPECT_EQ(info.handles, 1);
    EXPECT_EQ(info.description, std::u16string(u"trov\0..\0\0", 9));
    EXPECT_EQ(std::vector<int>(info.frame, info.frame + 4), (std::vector<int>{0, 0, 2540, 1270}));
    // Pixels and millimetres of the reference screen fit together: 1920 / 508 * 25.4 = 96 and 1440
    // / 381 * 25.4 = 96, the resolution checked below.
    EXPECT_EQ(info.device_px[0], 1920);
    EXPECT_EQ(info.device_px[1], 1440);
    EXPECT_EQ(info.device_mm[0], 508);
    EXPECT_EQ(info.device_mm[1], 381);
    EXPECT_DOUBLE_EQ(plat_metafile_screen_ppi_x(), 96.0);
    EXPECT_DOUBLE_EQ(plat_metafile_screen_ppi_y(), 96.0);
    EXPECT_EQ(info.micrometers[0], 508000);
    // Mode 8 is MM_ANISOTROPIC, in which window and viewport extents scale each axis on its own.
    EXPECT_EQ(info.map_mode, 8);
    EXPECT_EQ(info.window_ext[0], 100);
    EXPECT_EQ(info.window_ext[1], 40);
    EXPECT_EQ(info.viewport_ext[0], 50);
    EXPECT_EQ(info.viewport_ext[1], 20);
    std::vector<uint32_t> types;
    for (const PLAT_METAFILE_RECORD& r : info.records) types.push_back(r.type);
    // In order: header, map mode, window extent, viewport extent, the stretched bitmap, end. The
    // mapping has to stand before the bitmap, since a player applies records in sequence.
    EXPECT_EQ(types, (std::vector<uint32_t>{1, 17, 9, 11, 81, 14}));
    ASSERT_EQ(info.bitmaps.size(), 1u);
    const PLAT_METAFILE_BITMAP& bm = info.bitmaps[0];
    EXPECT_EQ(bm.bit_count, 1);
    EXPECT_EQ(bm.dest_x, 5);
    EXPECT_EQ(bm.dest_y, 7);
    EXPECT_EQ(bm.dest_w, 37);
    EXPECT_EQ(bm.dest_h, 11);
    EXPECT_EQ(bm.src_w, 37);
    EXPECT_EQ(bm.rop, 0x00CC0020u);
    // Device units: half the logical ones; x 5..41 -> 2..20, y 7..17 -> 3..8.
    EXPECT_EQ(std::vector<int>(bm.bounds, bm.bounds + 4), (std::vector<int>{2, 3, 20, 8}));
    // With one bitmap the bounds of the whole picture in the header equal those of its record.
    EXPECT_EQ(std::vector<int>(info.bounds, info.bounds + 4), (std::vector<int>{2, 3, 20, 8}));
    EXPECT_EQ(bm.width, 37);
    EXPECT_EQ(bm.height, 11);
    // A row of 37 bits takes 8 bytes in a DIB, as rows are padded to 32 bits; the reader must drop
    // the 27 spare bits.
    EXPECT_EQ(bm.pixels, expected_mono(37, 11, checker));
    // The header's description sits right after its 108 fixed bytes.
    EXPECT_EQ(u32(mf->bytes, 64), 108u);
    // The length counts 16-bit characters, not bytes: 9 characters take 18 bytes, padded to 20
    // before the next record.
    EXPECT_EQ(u32(mf->bytes, 60), 9u);
    plat_metafile_delete(mf);
}

TEST_F(Metafiles, WindowsMetafileOfOneBitmap) {
    PLAT_METAFILE* mf = record_mono(PLAT_METAFILE_WMF, 64, 30, 0, 0, 64, 30);
    ASSERT_NE(mf, nullptr);
    PLAT_METAFILE_INFO info;
    std::string why;
    ASSERT_EQ(plat_metafile_read(mf->bytes.data(), mf->bytes.size(), &info, &why), 0) << why;
    EXPECT_EQ(info.kind, PLAT_METAFILE_WMF);
    EXPECT_EQ(info.wmf_type, 1); // in memory
    EXPECT_EQ(info.wmf_header_words, 9);
    EXPECT_EQ(info.wmf_version, 0x300);
    // WMF sizes count 16-bit words, hence the factor 2; the 9 header words above are 18 bytes.
    EXPECT_EQ(info.wmf_size_words * 2, mf->bytes.size());
    EXPECT_EQ(info.map_mode, 8);
    EXPECT_EQ(info.window_ext[0], 64);
    EXPECT_EQ(info.window_ext[1], 30);
    std::vector<uint32_t> fns;
    for (const PLAT_METAFILE_RECORD& r : info.records) fns.push_back(r.type);
    // Map mode, window extent, the stretched bitmap and the end record. Unlike the EMF there is no
    // viewport record, although record_mono passes a viewport.
    EXPECT_EQ(fns, (std::vector<uint32_t>{0x0103, 0x020C, 0x0F43, 0x0000}));
    ASSERT_EQ(info.bitmaps.size(), 1u);
    const PLAT_METAFILE_BITMAP& bm = info.bitmaps[0];
    EXPECT_EQ(bm.dest_w, 64);
    EXPECT_EQ(bm.dest_h, 30);
    EXPECT_EQ(bm.bit_count, 1);
    EXPECT_EQ(bm.pixels, expected_mono(64, 30, checker));
    // The header names the largest record in words. That is the bitmap at index 2, whose size the
    // reader gives in bytes.
    EXPECT_EQ(info.wmf_max_record_words, info.records[2].size / 2);
    plat_metafile_delete(mf);
}

TEST_F(Metafiles, ColourPicturesKeepTheirColours) {
    for (int kind : {PLAT_METAFILE_EMF, PLAT_METAFILE_WMF}) {
        SCOPED_TRACE(kind);
        std::vector<uint32_t> px(13 * 5);
        // The factor differs in each colour byte, so swapped channels show: pixel 1 is 0x030507
        // and would come back as 0x070503. No two of the 65 pixels are equal.
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 0x030507u) & 0xFFFFFFu;
        PLAT_SURFACE s;
        s.pixels = px.data(), s.width = 13, s.height = 5, s.stride = 13;
        PLAT_DC* src = plat_dc_create_surface(&s);
        PLAT_METAFILE_SETUP setup = setup_of(13, 5, 13, 5);
        PLAT_DC* dc = plat_metafile_create(kind, nullptr, &setup);
        ASSERT_NE(dc, nullptr);
        EXPECT_TRUE(plat_metafile_is_recording(dc));
        plat_dc_blit(dc, 0, 0, 13, 5, src, 0, 0, PLAT_ROP_SRCCOPY);
        plat_dc_destroy(src);
        PLAT_METAFILE* mf = plat_metafile_close(dc);
        ASSERT_NE(mf, nullptr);
        EXPECT_FALSE(plat_metafile_is_recording(dc));
        PLAT_METAFILE_INFO info;
        std::string why;
        ASSERT_EQ(plat_metafile_read(mf->bytes.data(), mf->bytes.size(), &info, &why), 0) << why;
        ASSERT_EQ(info.bitmaps.size(), 1u);
        // Colours other than black and white force 24 bits. A row of 13 pixels is then 39 bytes
        // plus one of padding, which the reader has to skip.
        EXPECT_EQ(info.bitmaps[0].bit_count, 24);
        EXPECT_EQ(info.bitmaps[0].pixels, px);
        plat_metafile_delete(mf);
    }
}

TEST_F(Metafiles, NothingDrawnGivesAPictureWithoutBitmap) {
    for (int kind : {PLAT_METAFILE_EMF, PLAT_METAFILE_WMF}) {
        PLAT_METAFILE_SETUP setup = setup_of(20, 20, 20, 20);
        // The nested calls are fine even when creating fails, because closing null gives null and
        // the assertion below reports it.
        PLAT_METAFILE* mf = plat_metafile_close(plat_metafile_create(kind, nullptr, &setup));
        ASSERT_NE(mf, nullptr);
        PLAT_METAFILE_INFO info;
        std::string why;
        ASSERT_EQ(plat_metafile_read(mf->bytes.data(), mf->bytes.size(), &info, &why), 0) << why;
        EXPECT_TRUE(info.bitmaps.empty());
        // The records are those of the one-bitmap tests less the bitmap: 6 - 1 for EMF and 4 - 1
        // for WMF. The WMF header is not listed as a record, the EMF header is.
        EXPECT_EQ(info.records.size(), kind == PLAT_METAFILE_EMF ? 5u : 3u);
        plat_metafile_delete(mf);
    }
}

TEST_F(Metafiles, RecordingsThatCannotStart) {
    PLAT_METAFILE_SETUP ok = setup_of(10, 10, 10, 10);
    // 32768 is one more than a signed 16-bit coordinate can hold, and WMF stores its extents in 16
    // bits.
    PLAT_METAFILE_SETUP wide = setup_of(32768, 10, 10, 10);
    PLAT_METAFILE_SETUP empty = setup_of(0, 10, 10, 10);
    PLAT_METAFILE_SETUP no_viewport = setup_of(10, 10, 0, 0);
    // Each row spoils one thing and leaves the rest valid, so a null result can be put down to
    // that one thing. The reason must be filled in every time.
    struct Case {
        const char* what;
        int kind;
        const PLAT_METAFILE_SETUP* setup;
        std::string file;
    } cases[] = {
        {"unknown kind", 1, &ok, ""},
        {"16-bit coordinates", PLAT_METAFILE_WMF, &wide, ""},
        {"empty extent", PLAT_METAFILE_EMF, &empty, ""},
        {"EMF without viewport", PLAT_METAFILE_EMF, &no_viewport, ""},
        {"missing folder", PLAT_METAFILE_EMF, &ok, dir + "/fehlt/bild.emf"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(plat_metafile_create(c.kind, c.file.empty() ? nullptr : c.file.c_str(), c.setup, &why), nullptr)
            << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    EXPECT_EQ(plat_metafile_close(nullptr), nullptr);
}

TEST_F(Metafiles, FilesAreReplacedOnlyWhenClosed) {
    const std::string path = dir + "/bild.emf";
    // The unnamed stream is destroyed at the end of the statement, so the old content is on disk
    // before the recording starts.
    std::ofstream(path) << "alt";
    // A recording into the file leaves the old file alone until it closes.
    PLAT_METAFILE_SETUP setup = setup_of(16, 8, 16, 8);
    PLAT_DC* dc = plat_metafile_create(PLAT_METAFILE_EMF, path.c_str(), &setup);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(trov_read_file(path), "alt");
    plat_metafile_discard(dc);
    EXPECT_EQ(trov_read_file(path), "alt");
    // The old file must be the one entry left: a dropped recording takes its temporary file with
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "temporary file left";

    PLAT_METAFILE* mf = record_mono(PLAT_METAFILE_EMF, 40, 20, 0, 0, 40, 20, path.c_str());
    ASSERT_NE(mf, nullptr);
    const std::string bytes = trov_read_file(path);
    // The object in memory and the file hold the same bytes, so callers may use either.
    EXPECT_EQ(bytes, std::string(mf->bytes.begin(), mf->bytes.end()));
    PLAT_METAFILE_INFO info;
    std::string why;
    ASSERT_EQ(plat_metafile_read_file(path.c_str(), &info, &why), 0) << why;
    EXPECT_EQ(info.bitmaps.at(0).pixels, expected_mono(40, 20, checker));
    plat_metafile_delete(mf);

    // A WMF on disk says so in its header.
    const std::string wpath = dir + "/bild.wmf";
    mf = record_mono(PLAT_METAFILE_WMF, 40, 20, 0, 0, 40, 20, wpath.c_str());
    ASSERT_NE(mf, nullptr);
    ASSERT_EQ(plat_metafile_read_file(wpath.c_str(), &info, &why), 0) << why;
    // A recording in memory has type 1 in this header field; one written to a file has type 2.
    EXPECT_EQ(info.wmf_type, 2);
    plat_metafile_delete(mf);
    // Still no temporary files after two closed recordings: just bild.emf and bild.wmf.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(Metafiles, ReaderRejectsDamagedBytes) {
    PLAT_METAFILE* emf = record_mono(PLAT_METAFILE_EMF, 40, 20, 2, 2, 30, 10);
    PLAT_METAFILE* wmf = record_mono(PLAT_METAFILE_WMF, 40, 20, 2, 2, 30, 10);
    ASSERT_TRUE(emf && wmf);
    const std::vector<uint8_t> E = emf->bytes, W = wmf->bytes;
    // Record offsets: EMF header (108 + 20 description bytes), map mode,
    // window, viewport, bitmap; WMF header 18, map mode 8, window 10, bitmap.
    const size_t e_bitmap = 128 + 12 + 16 + 16, w_bitmap = 18 + 8 + 10;
    // Each case breaks one rule of the format. In the EMF header, 40 holds the signature, 48 the
    // byte count and 52 the record count; inside a record, +4 is its size. In the bitmap record,
    // +8 is the left bound and +60 the size of the pixel data. In the WMF header, 2 holds the
    // header size in words, 6 the total size and 12 the largest record.
    struct Case {
        const char* what;
        bool wmf;
        // Changes the copy it is given. The end record of an EMF takes the last 20 bytes, so
        // writing 70 there replaces its type 14; the last 6 bytes of a WMF are its whole end
        // record, which the cut removes.
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"cut short", false, [](auto& b) { b.resize(b.size() - 4); }},
        {"header byte count", false, [](auto& b) { put32(b, 48, u32(b, 48) + 4); }},
        {"header record count", false, [](auto& b) { put32(b, 52, 5); }},
        {"record size not a multiple of 4", false, [&](auto& b) { put32(b, 128 + 4, 14); }},
        {"record past the end", false, [&](auto& b) { put32(b, e_bitmap + 4, u32(b, e_bitmap + 4) + 400); }},
        {"no end record", false, [](auto& b) { put32(b, b.size() - 20, 70); }},
        {"description without two zeros", false, [](auto& b) { b[108 + 16] = 'x'; }},
        {"bounds off the mapping", false, [&](auto& b) { put32(b, e_bitmap + 8, 9); }},
        {"bitmap outside its record", false, [&](auto& b) { put32(b, e_bitmap + 60, u32(b, e_bitmap + 60) + 8); }},
        {"signature", false, [](auto& b) { b[40] = 'X'; }},
        {"wmf size words", true, [](auto& b) { put32(b, 6, u32(b, 6) + 1); }},
        {"wmf largest record", true, [](auto& b) { put32(b, 12, 5); }},
        {"wmf cut short", true, [](auto& b) { b.resize(b.size() - 6); }},
        {"wmf record past the end", true, [&](auto& b) { put32(b, w_bitmap, u32(b, w_bitmap) + 100); }},
        {"wmf header words", true, [](auto& b) { b[2] = 8; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one damage from hiding the next.
        std::vector<uint8_t> b = c.wmf ? W : E;
        c.damage(b);
        std::string why;
        // The info pointer may be null: the reader then checks the bytes and gives just the
        // verdict.
        EXPECT_EQ(plat_metafile_read(b.data(), b.size(), nullptr, &why), -1) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // The undamaged ones pass.
    EXPECT_EQ(plat_metafile_read(E.data(), E.size(), nullptr), 0);
    EXPECT_EQ(plat_metafile_read(W.data(), W.size(), nullptr), 0);
    plat_metafile_delete(emf);
    plat_metafile_delete(wmf);
}

// ---- Drawing straight into a recording -----------------------------------------

// A bitmap as both drawing paths take it: 1-bit rows (1 white) or rows of
// blue, green, red (and a fourth byte).
struct Bitmap {
    int w = 0, h = 0, bpp = 0; // bpp 0: 1 bit
    // Bytes from one row to the next, padding included; it may be larger than the width needs.
    long stride = 0;
    std::vector<uint8_t> bytes;
    uint32_t px(int x, int y) const { // 0x00RRGGBB, as a blit sees it
        const uint8_t* row = bytes.data() + y * stride;
        if (!bpp) return row[x / 8] & (0x80 >> (x % 8)) ? 0xFFFFFFu : 0u;
        const uint8_t* p = row + x * bpp;
        // Puts blue, green, red in memory into 0x00RRGGBB; a fourth byte is ignored.
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
};

// w x h with rows padded by `pad` bytes; colour(x, y) gives 0x00RRGGBB
// (1 bit: white when not 0).
Bitmap bitmap(int w, int h, int bpp, const std::function<uint32_t(int, int)>& colour, int pad = 3) {
    Bitmap b;
    b.w = w, b.h = h, b.bpp = bpp;
    // Examples: 37 pixels of 1 bit take 5 bytes and with 3 of padding give 8; 13 pixels of 3 bytes
    // give 39 + 3 = 42. With the default padding the stride differs from the bare row length, so a
    // drawing path that ignores it goes wrong at the second row.
    b.stride = (bpp ? long(w) * bpp : (w + 7) / 8) + pad;
    b.bytes.assign(size_t(b.stride) * size_t(h), 0xA5); // padding that must not be read
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.bytes.data() + y * b.stride;
        for (int x = 0; x < w; ++x) {
            const uint32_t v = colour(x, y);
            if (!bpp) {
                uint8_t& byte = row[x / 8];
                // Bits have to be cleared as well as set, since the row starts as 0xA5. Bits
                // beyond the width in the last byte keep that filling and must not show up in a
                // picture.
                if (v) byte |= uint8_t(0x80 >> (x % 8));
                else byte &= uint8_t(~(0x80 >> (x % 8)));
            } else {
                row[x * bpp] = uint8_t(v), row[x * bpp + 1] = uint8_t(v >> 8), row[x * bpp + 2] = uint8_t(v >> 16);
                // A filling that has to be ignored: if it got into the colour, the comparison with
                // the blit would fail.
                if (bpp == 4) row[x * bpp + 3] = 0x5A;
            }
        }
    }
    return b;
}

// Draws the bitmap the general way: a context holding it, blitted.
void blit_bitmap(PLAT_DC* dc, int x, int y, const Bitmap& b) {
    // Serves as the reference for draw_bitmap: both take the same bitmap and position, and the
    // recordings must come out equal.
    PLAT_DC* src = nullptr;
    // The surface refers to these pixels, so both are declared outside the branch and live until
    // the blit is done.
    std::vector<uint32_t> px;
    PLAT_SURFACE s;
    if (!b.bpp) {
        src = plat_dc_create_mono(b.w, b.h);
        int mw, mh, st;
        uint8_t* bits = plat_dc_mono_bits(src, &mw, &mh, &st);
        for (int r = 0; r < b.h; ++r)
            for (int c = 0; c < b.w; ++c)
                if (b.px(c, r)) bits[r * st + c / 8] |= uint8_t(0x80 >> (c % 8));
    } else {
        for (int r = 0; r < b.h; ++r)
            for (int c = 0; c < b.w; ++c) px.push_back(b.px(c, r));
        s.pixels = px.data(), s.width = b.w, s.height = b.h, s.stride = b.w;
        src = plat_dc_create_surface(&s);
    }
    plat_dc_blit(dc, x, y, b.w, b.h, src, 0, 0, PLAT_ROP_SRCCOPY);
    plat_dc_destroy(src);
}

// Returns the result of the direct call, 0 when it was accepted. The last argument of the mono
// call says that a 1 bit is white, as in Bitmap.
int draw_bitmap(PLAT_DC* dc, int x, int y, const Bitmap& b) {
    return b.bpp ? plat_metafile_draw_bgr(dc, x, y, b.w, b.h, b.bytes.data(), b.stride, b.bpp)
                 : plat_metafile_draw_mono(dc, x, y, b.w, b.h, b.bytes.data(), b.stride, false);
}

// Runs draw on a new recording and returns a copy of its bytes, so the metafile can be deleted
// here. Window and viewport are equal, which makes one logical unit one device unit. An empty
// result means that creating or closing failed.
std::vector<uint8_t> recorded(int kind, int ww, int wh, const std::function<void(PLAT_DC*)>& draw) {
    PLAT_METAFILE_SETUP s = setup_of(ww, wh, ww, wh);
    PLAT_DC* dc = plat_metafile_create(kind, nullptr, &s);
    if (!dc) return {};
    draw(dc);
    PLAT_METAFILE* mf = plat_metafile_close(dc);
    if (!mf) return {};
    std::vector<uint8_t> b = mf->bytes;
    plat_metafile_delete(mf);
    return b;
}

// Grey values in steps of 16 across and 3 down, cut to one byte and copied into the three
// channels: (1, 2) gives 22 and so 0x161616. Values between black and white keep the picture from
// being stored with 1 bit.
uint32_t grey_ramp(int x, int y) { return uint32_t((x * 16 + y * 3) & 0xFF) * 0x010101u; }
uint32_t mono_of(int x, int y) { return checker(x, y) ? 0u : 0xFFFFFFu; }

TEST_F(Metafiles, DrawingStraightInGivesTheBytesOfABlit) {
    // Canvas 61 x 23. Positions inside, across every edge, wholly outside;
    // widths that are no multiple of 8 and odd x offsets for the bit paths.
    struct Case {
        // Two of these lie wholly outside: x = -40 with width 30 ends before column 0, and y = 23
        // is the first row below the canvas. They must still return 0 and give the bytes the blit
        // gives. The case at 45, 17 reaches to 75 x 27 and is cut at 61 x 23.
        const char* what;
        int x, y, w, h, bpp;
        std::function<uint32_t(int, int)> colour;
    } cases[] = {
        {"mono inside", 5, 3, 37, 11, 0, mono_of},
        {"mono whole canvas", 0, 0, 61, 23, 0, mono_of},
        {"mono across left and top", -11, -4, 30, 10, 0, mono_of},
        {"mono across right and bottom", 45, 17, 30, 10, 0, mono_of},
        {"mono larger than the canvas", -3, -2, 70, 30, 0, mono_of},
        {"mono all white", 9, 1, 17, 5, 0, [](int, int) { return 0xFFFFFFu; }},
        {"mono left of the canvas", -40, 2, 30, 5, 0, mono_of},
        {"mono below the canvas", 2, 23, 30, 5, 0, mono_of},
        {"bgr inside", 7, 2, 13, 9, 3, grey_ramp},
        {"bgrx across left", -5, 4, 19, 9, 4, grey_ramp},
        {"bgr black and white stays 1 bit", 3, 3, 21, 7, 3, mono_of},
        {"bgrx across right and bottom", 50, 20, 19, 9, 4, grey_ramp},
    };
    for (int kind : {PLAT_METAFILE_EMF, PLAT_METAFILE_WMF})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == PLAT_METAFILE_EMF ? " EMF" : " WMF"));
            const Bitmap b = bitmap(c.w, c.h, c.bpp, c.colour);
            const std::vector<uint8_t> want = recorded(kind, 61, 23, [&](PLAT_DC* dc) { blit_bitmap(dc, c.x, c.y, b); });
            // Starts at -1 so that a recording that fails before drawing is not taken for a
            // success.
            int rc = -1;
            const std::vector<uint8_t> got =
                recorded(kind, 61, 23, [&](PLAT_DC* dc) { rc = draw_bitmap(dc, c.x, c.y, b); });
            EXPECT_EQ(rc, 0);
            // recorded returns an empty vector on failure; without this check two failures would
            // count as equal.
            ASSERT_FALSE(want.empty());
            EXPECT_EQ(got, want);
        }
    // Mixed with blits, in order: a later picture covers an earlier one.
    const Bitmap m = bitmap(30, 12, 0, mono_of), g = bitmap(9, 5, 3, grey_ramp);
    // The three pictures overlap, so both the order and the change between 1 bit and colour matter
    // to the result.
    const std::vector<uint8_t> want = recorded(PLAT_METAFILE_EMF, 61, 23, [&](PLAT_DC* dc) {
        blit_bitmap(dc, 2, 2, m);
        blit_bitmap(dc, 10, 4, g);
        blit_bitmap(dc, 12, 6, m);
    });
    EXPECT_EQ(recorded(PLAT_METAFILE_EMF, 61, 23, [&](PLAT_DC* dc) {
                  draw_bitmap(dc, 2, 2, m);
                  blit_bitmap(dc, 10, 4, g);
                  draw_bitmap(dc, 12, 6, m);
              }),
              want);
    // Bits that hold ink as 1 are the same picture inverted.
    Bitmap ink = m;
    // This inverts the padding bytes too, which makes no difference because they are not part of
    // the picture.
    for (uint8_t& v : ink.bytes) v = uint8_t(~v);
    EXPECT_EQ(recorded(PLAT_METAFILE_EMF, 61, 23,
                       [&](PLAT_DC* dc) {
                           plat_metafile_draw_mono(dc, 2, 2, ink.w, ink.h, ink.bytes.data(), ink.stride, true);
                       }),
              recorded(PLAT_METAFILE_EMF, 61, 23, [&](PLAT_DC* dc) { blit_bitmap(dc, 2, 2, m); }));
}

TEST_F(Metafiles, DrawingStraightInRefusesWhatItCannotDraw) {
    const Bitmap b = bitmap(8, 4, 3, grey_ramp);
    std::vector<uint32_t> px(64);
    PLAT_SURFACE s;
    s.pixels = px.data(), s.width = 8, s.height = 8, s.stride = 8;
    // An ordinary surface context: it can be drawn on, but it is no recording, so the direct calls
    // must refuse it and leave its pixels at 0.
    PLAT_DC* plain = plat_dc_create_surface(&s);
    PLAT_METAFILE_SETUP setup = setup_of(20, 20, 20, 20);
    PLAT_DC* dc = plat_metafile_create(PLAT_METAFILE_EMF, nullptr, &setup);
    ASSERT_NE(dc, nullptr);
    uint8_t bits[8] = {0xFF};
    EXPECT_EQ(plat_metafile_draw_bgr(plain, 0, 0, 8, 4, b.bytes.data(), b.stride, 3), -1) << "no recording";
    EXPECT_EQ(plat_metafile_draw_mono(plain, 0, 0, 8, 1, bits, 1, false), -1) << "no recording";
    EXPECT_EQ(plat_metafile_draw_bgr(nullptr, 0, 0, 8, 4, b.bytes.data(), b.stride, 3), -1);
    EXPECT_EQ(plat_metafile_draw_bgr(dc, 0, 0, 8, 4, nullptr, b.stride, 3), -1) << "no pixels";
    EXPECT_EQ(plat_metafile_draw_bgr(dc, 0, 0, 8, 4, b.bytes.data(), b.stride, 2), -1) << "2 bytes a pixel";
    // 8 pixels of 3 bytes need 24 bytes; a stride of 23 is one short, and rows would run into each
    // other.
    EXPECT_EQ(plat_metafile_draw_bgr(dc, 0, 0, 8, 4, b.bytes.data(), 23, 3), -1) << "rows shorter than the width";
    // 9 pixels need 2 bytes and the stride is 1, whereas a width of 8 would fit exactly.
    EXPECT_EQ(plat_metafile_draw_mono(dc, 0, 0, 9, 1, bits, 1, false), -1) << "rows shorter than the width";
    EXPECT_EQ(plat_metafile_draw_mono(dc, 0, 0, 0, 1, bits, 1, false), -1) << "empty";
    EXPECT_EQ(px, std::vector<uint32_t>(64, 0));
    // Nothing of that landed in the recording.
    PLAT_METAFILE* mf = plat_metafile_close(dc);
    ASSERT_NE(mf, nullptr);
    PLAT_METAFILE_INFO info;
    ASSERT_EQ(plat_metafile_read(mf->bytes.data(), mf->bytes.size(), &info), 0);
    // Refused calls must not leave a part of the picture behind, so the recording closes as if
    // nothing had been drawn.
    EXPECT_TRUE(info.bitmaps.empty());
    plat_metafile_delete(mf);
    // A closed recording is no recording any more.
    EXPECT_EQ(plat_metafile_draw_mono(dc, 0, 0, 8, 1, bits, 1, false), -1);
    plat_dc_destroy(plain);
}

TEST_F(Metafiles, EveryRecordingStartsOnAnEmptyCanvas) {
    // Canvases are reused: what an earlier recording drew (closed or
    // dropped, larger or of another width) must not show in a later one.
    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "closed");
        PLAT_METAFILE_SETUP big = setup_of(300, 200, 300, 200);
        PLAT_DC* dc = plat_metafile_create(PLAT_METAFILE_EMF, nullptr, &big);
        ASSERT_NE(dc, nullptr);
        // Fills the canvas to its last pixel, so whatever a reuse fails to clear is there to be
        // found.
        blit_bitmap(dc, 0, 0, bitmap(300, 200, 3, grey_ramp));
        // The two ways a recording can end; both must leave the canvas fit for the next one.
        if (drop) plat_metafile_discard(dc);
        else plat_metafile_delete(plat_metafile_close(dc));
        for (int kind : {PLAT_METAFILE_EMF, PLAT_METAFILE_WMF}) {
            // Nothing is drawn here, so a bitmap in the result could come from the earlier
            // recording alone.
            PLAT_METAFILE* empty = plat_metafile_close(plat_metafile_create(kind, nullptr, &big));
            ASSERT_NE(empty, nullptr);
            PLAT_METAFILE_INFO info;
            ASSERT_EQ(plat_metafile_read(empty->bytes.data(), empty->bytes.size(), &info), 0);
            EXPECT_TRUE(info.bitmaps.empty()) << "a canvas of the same size";
            plat_metafile_delete(empty);
        }
        // Another width: a small picture in the middle is all there is.
        PLAT_METAFILE* mf = record_mono(PLAT_METAFILE_EMF, 77, 50, 20, 9, 37, 11);
        ASSERT_NE(mf, nullptr);
        PLAT_METAFILE_INFO info;
        ASSERT_EQ(plat_metafile_read(mf->bytes.data(), mf->bytes.size(), &info), 0);
        ASSERT_EQ(info.bitmaps.size(), 1u);
        EXPECT_EQ(info.bitmaps[0].dest_x, 20);
        EXPECT_EQ(info.bitmaps[0].dest_y, 9);
        EXPECT_EQ(info.bitmaps[0].pixels, expected_mono(37, 11, checker));
        plat_metafile_delete(mf);
    }
}

TEST_F(Metafiles, AColourFoundLateMakesAColourPicture) {
    // Black and white rows first, then one colour pixel in the middle of a
    // later row: the rows already packed as bits come back as 24 bits.
    for (int kind : {PLAT_METAFILE_EMF, PLAT_METAFILE_WMF})
        for (int cx : {0, 7, 8, 29, 36}) {
            // The columns probe the packed bytes: 0 and 7 are the ends of the first byte, 8 starts
            // the second, 29 lies inside the fourth, and 36 is the last pixel, in a byte that is
            // not full.
            SCOPED_TRACE(cx);
            // Rows 0 to 5 are plain black and white, so they are already taken as bits when row 6
            // brings the colour. An early switch to 24 bits would miss this path.
            const auto colour = [&](int x, int y) { return x == cx && y == 6 ? 0x123456u : mono_of(x, y); };
            const Bitmap b = bitmap(37, 11, 4, colour);
            PLAT_METAFILE_SETUP s = setup_of(50, 20, 50, 20);
            PLAT_DC* dc = plat_metafile_create(kind, nullptr, &s);
            ASSERT_NE(dc, nullptr);
            draw_bitmap(dc, 3, 2, b);
            PLAT_METAFILE* mf = plat_metafile_close(dc);
            ASSERT_NE(mf, nullptr);
            PLAT_METAFILE_INFO info;
            std::string why;
            ASSERT_EQ(plat_metafile_read(mf->bytes.data(), mf->bytes.size(), &info, &why), 0) << why;
            ASSERT_EQ(info.bitmaps.size(), 1u);
            // One coloured pixel changes the depth of the whole picture, not of its row alone.
            EXPECT_EQ(info.bitmaps[0].bit_count, 24);
            std::vector<uint32_t> want;
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 37; ++x) want.push_back(colour(x, y));
            // Comparing the full picture shows that the rows before the coloured pixel, and the
            // part of its row to the left, were unpacked correctly.
            EXPECT_EQ(info.bitmaps[0].pixels, want);
            plat_metafile_delete(mf);
        }
}

// Readers of other makers take our files for what they are: libwmf
// (wmf2svg) for Windows metafiles and libemf2svg (emf2svg-conv) for
// enhanced ones give back the bitmap we drew.
int run_tool(const std::vector<std::string>& argv, const std::string& log) {
    // Runs the tool with its output in the log and returns its exit code. -100 means it could not
    // be started, -1 that it had not ended after 60 seconds and was terminated.
    PLAT_SPAWN_OPTS o;
    o.output_file = log.c_str();
    o.stop_pipe = false;
    PLAT_PROC p;
    if (plat_spawn(argv, &o, &p) != 0) return -100;
    int code = -1;
    if (plat_proc_wait_ms(&p, 60000, &code) != 1) {
        plat_proc_terminate(&p);
        return -1;
    }
    return code;
}

TEST_F(Metafiles, OtherReadersSeeTheSameBitmap) {
    if (access("/usr/bin/wmf2svg", X_OK) != 0 || access("/usr/bin/emf2svg-conv", X_OK) != 0)
        GTEST_SKIP() << "wmf2svg (libwmf-bin) or emf2svg-conv (emf2svg) missing";
    const std::vector<uint32_t> want = expected_mono(100, 40, checker);
    // WMF: wmf2svg writes the bitmap as a PNG file beside the SVG.
    PLAT_METAFILE* mf = record_mono(PLAT_METAFILE_WMF, 120, 60, 10, 10, 100, 40, (dir + "/a.wmf").c_str());
    ASSERT_NE(mf, nullptr);
    // This frees the object in memory; the file written at the close stays for the converter.
    plat_metafile_delete(mf);
    ASSERT_EQ(run_tool({"/usr/bin/wmf2svg", "-o", dir + "/a.svg", dir + "/a.wmf"}, dir + "/wmf.log"), 0)
        << trov_read_file(dir + "/wmf.log");
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_png_read((dir + "/a-1.png").c_str(), px, &w, &h), 0) << trov_read_file(dir + "/a.svg");
    // The size is that of the stored bitmap, 100 x 40, and not the 50 x 20 it would take up in the
    // halved viewport.
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(px, want);
    // EMF: emf2svg-conv embeds it as a PNG in the SVG, placed through the
    // mapping (the viewport is half the window: 10 logical units are 5).
    mf = record_mono(PLAT_METAFILE_EMF, 120, 60, 10, 10, 100, 40, (dir + "/b.emf").c_str());
    ASSERT_NE(mf, nullptr);
    plat_metafile_delete(mf);
    ASSERT_EQ(run_tool({"/usr/bin/emf2svg-conv", "-i", dir + "/b.emf", "-o", dir + "/b.svg"}, dir + "/emf.log"), 0)
        << trov_read_file(dir + "/emf.log");
    const std::string svg = trov_read_file(dir + "/b.svg");
    // Window 120 x 60 and viewport 60 x 30 turn the position 10, 10 into 5, 5; a reader that
    // missed the mapping records would place it elsewhere.
    EXPECT_NE(svg.find("x=\"5.0000\" y=\"5.0000\""), std::string::npos) << svg;
    const size_t at = svg.find("base64,");
    ASSERT_NE(at, std::string::npos) << svg;
    // The data starts 7 characters after the match, behind "base64,", and runs to the quote that
    // closes the attribute.
    const std::string png = base64_decoded(svg.substr(at + 7, svg.find('"', at) - at - 7));
    {
        // The inner block closes the stream, so the PNG is complete on disk before it is read.
        std::ofstream f(dir + "/b.png", std::ios::binary);
        f << png;
    }
    ASSERT_EQ(plat_png_read((dir + "/b.png").c_str(), px, &w, &h), 0);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(px, want);
}

} // namespace
