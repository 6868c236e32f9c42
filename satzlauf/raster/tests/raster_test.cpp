// The page raster record: strides, creation, depth, colours, attributes,
// copy, protection, the byte stream and running out of memory.
#include "raster_test_util.h"

#include <string>

namespace {

// The fixture outlives the locals of a test body, so rasters held in a RasterPtr are released
// before state is destroyed.
class Raster : public ::testing::Test {
protected:
    RunState state;
};

TEST_F(Raster, StridesOfEachDepth)
{
    // Rows round up to a multiple of four bytes: 33 bits need 5 bytes and get 8, and 7 pixels of
    // 24 bits need 21 and get 24. Width 0 still has a non-zero stride, and at 24 bits it is a bare
    // 3, not rounded. A negative 1-bit width counts as 0.
    struct Case {
        int width, depth, stride;
    } cases[] = {{1, 1, 4},   {33, 1, 8},  {0, 1, 4},  {-7, 1, 4}, {7, 24, 24},
                 {5, 24, 16}, {0, 24, 3},  {1, 24, 4}, {3, 32, 12}, {0, 32, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(Raster_Stride(c.width, c.depth), c.stride) << c.width << " " << c.depth;
        if (c.width < 0)
            continue;
        RasterPtr r = make_raster(c.width, 2, c.depth);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->stride, c.stride) << c.width << " " << c.depth;
        EXPECT_EQ(r->depth, c.depth);
    }
}

TEST_F(Raster, EmptyPageHasOneGuardRow)
{
    KVL_OPEN_BLOCK_DEPTH = 3;
    RasterPtr r(Raster_Create_Page(0, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->stride, 4);
    EXPECT_EQ(r->origin, r->rows);
    EXPECT_EQ(std::memcmp(r->rows, "\0\0\0\0", 4), 0);
    EXPECT_EQ(Raster_Outer_Height(r.get()), 0);
    EXPECT_EQ(r->block_depth, 3);
    EXPECT_EQ(r->depth, 1);
    EXPECT_EQ(r->colors.mode, 1);

    // A new raster takes its block_depth from this global when it is created, and a negative value
    // is stored as 0.
    KVL_OPEN_BLOCK_DEPTH = -2;
    // Width 10 and height 5 each grow by 2 + 3 for the outer size, giving 15 and 10. The 64 is the
    // capacity of the first stream chunk.
    RasterPtr s(Raster_Create(1000, 10, 5, 64, 2, 3));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->block_depth, 0);
    EXPECT_EQ(s->kind, 1000);
    EXPECT_EQ(s->first.capacity, 64);
    EXPECT_EQ(Raster_Outer_Height(s.get()), 10);
    EXPECT_EQ(Raster_Outer_Width(s.get()), 15);
    EXPECT_EQ(Raster_Outer_Height(nullptr), 0);
}

TEST_F(Raster, BlackAndWhiteKeepOneBitOtherColoursMakeThirtyTwo)
{
    RasterPtr r = make_raster(10, 3);
    r->origin[0] = 0x80; // ink at (0, 0)
    Raster_Set_Fg_Color(r.get(), 0, 0, 0);
    Raster_Set_Bg_Color(r.get(), 255, 255, 255);
    Raster_Set_Fg_Color(r.get(), 255, 255, 255);
    EXPECT_EQ(r->depth, 1);
    EXPECT_EQ(r->colors.mode, 1);

    Raster_Set_Fg_Color(r.get(), 255, 0, 0);
    EXPECT_EQ(r->depth, 32);
    EXPECT_EQ(r->colors.mode, 32);
    int red = -1, green = -1, blue = -1;
    Raster_Get_Fg_Color(r.get(), &red, &green, &blue);
    EXPECT_EQ(red, 255);
    EXPECT_EQ(green, 0);
    EXPECT_EQ(blue, 0);
    // Former ink is the fixed black, paper the fixed white, not the colours.
    EXPECT_EQ(rgb(r.get(), 0, 0), 0x000000u);
    EXPECT_EQ(rgb(r.get(), 1, 0), 0xFFFFFFu);
    EXPECT_EQ(r->origin[3 + 4], 0); // the fourth byte of a 32-bit pixel
    // Null may stand for components the caller does not want; here the call only has to return.
    Raster_Get_Fg_Color(r.get(), nullptr, &green, nullptr);
}

TEST_F(Raster, ComponentsAreClamped)
{
    // Clamping must work both on a raster that is already in colour and on one where this very
    // call raises the depth.
    struct Case {
        bool colour_first;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        RasterPtr r = make_raster(4, 1);
        if (c.colour_first)
            Raster_Set_Bg_Color(r.get(), 10, 20, 30);
        Raster_Set_Fg_Color(r.get(), 300, -5, 128);
        int red, green, blue;
        Raster_Get_Fg_Color(r.get(), &red, &green, &blue);
        EXPECT_EQ(red, 255);
        EXPECT_EQ(green, 0);
        EXPECT_EQ(blue, 128);
        EXPECT_EQ(r->depth, 32);
        EXPECT_EQ(r->colors.fg24[0], 128); // blue first
        EXPECT_EQ(r->colors.fg24[2], 255);
    }
    // The colour set alone follows the same rules.
    KVL_COLOR_SET cs;
    Init_Text_Settings(&cs);
    Color_Set_Bg(&cs, 255, 255, 255);
    EXPECT_EQ(cs.mode, 1);
    Color_Set_Bg(&cs, 1, 2, 3);
    EXPECT_EQ(cs.mode, 32);
    int red, green, blue;
    Color_Get_Bg(&cs, &red, &green, &blue);
    // Packs the three components into one number: 1, 2, 3 gives 10000 + 200 + 3 = 10203.
    EXPECT_EQ(red * 10000 + green * 100 + blue, 10203);
}

TEST_F(Raster, SameColourTwiceStillRaisesTheDepth)
{
    RasterPtr r = make_raster(8, 2);
    {
        FailAfter none(0); // the conversion fails, the colour stays stored
        Raster_Set_Fg_Color(r.get(), 0, 128, 0);
    }
    EXPECT_EQ(r->depth, 1);
    EXPECT_EQ(r->colors.mode, 32);
    EXPECT_EQ(r->colors.fg32[1], 128);
    // Mode and depth disagree after the failure. Setting the same colour again must retry the
    // conversion, so the setter cannot return early just because the colour is unchanged.
    Raster_Set_Fg_Color(r.get(), 0, 128, 0);
    EXPECT_EQ(r->depth, 32);
    EXPECT_EQ(rgb(r.get(), 0, 0), 0xFFFFFFu);
}

TEST_F(Raster, DepthOnlyRises)
{
    RasterPtr r = make_raster(9, 2, 32);
    unsigned char* before = r->rows;
    // Asking for a lower depth succeeds without touching the pixels or the storage, while 8, which
    // is not a supported depth, and a null raster return 0.
    EXPECT_EQ(Raster_Set_Depth(r.get(), 24), 1);
    EXPECT_EQ(r->depth, 32);
    EXPECT_EQ(r->rows, before);
    EXPECT_EQ(Raster_Set_Depth(r.get(), 8), 0);
    EXPECT_EQ(Raster_Set_Depth(nullptr, 24), 0);

    RasterPtr m = make_raster(9, 2);
    m->origin[1] = 0x80; // ink at (8, 0)
    EXPECT_EQ(Raster_Set_Depth(m.get(), 24), 1);
    EXPECT_EQ(m->depth, 24);
    EXPECT_EQ(m->colors.mode, 1);
    // Nine pixels of 3 bytes make 27, rounded up to 28.
    EXPECT_EQ(m->stride, 28);
    EXPECT_EQ(rgb(m.get(), 8, 0), 0u);
    EXPECT_EQ(rgb(m.get(), 7, 0), 0xFFFFFFu);
    EXPECT_EQ(rgb(m.get(), 8, 1), 0xFFFFFFu);
    // 24 to 32 keeps the pixels.
    m->origin[0] = 1;
    m->origin[1] = 2;
    m->origin[2] = 3;
    EXPECT_EQ(Raster_Set_Depth(m.get(), 32), 1);
    // The stored bytes 1, 2, 3 are blue, green and red, so the value reads red first as 0x030201.
    EXPECT_EQ(rgb(m.get(), 0, 0), 0x030201u);
    EXPECT_EQ(rgb(m.get(), 8, 0), 0u);
    EXPECT_EQ(m->origin[3], 0);
    // Black and white in mode 1 keep 24 bits; another colour gives 32.
    RasterPtr t = make_raster(3, 1, 24);
    Raster_Set_Fg_Color(t.get(), 255, 255, 255);
    EXPECT_EQ(t->depth, 24);
    Raster_Set_Fg_Color(t.get(), 1, 1, 1);
    EXPECT_EQ(t->depth, 32);
}

TEST_F(Raster, FailedConversionLeavesTheRasterAsItWas)
{
    RasterPtr r = make_raster(20, 3);
    r->origin[0] = 0xAA;
    // A shallow copy that shares its pointers with r. It serves only for comparing and must not be
    // cleared or freed.
    KVL_RASTER before = *r;
    FailAfter none(0);
    EXPECT_EQ(Raster_Set_Depth(r.get(), 32), 0);
    EXPECT_EQ(r->depth, before.depth);
    EXPECT_EQ(r->stride, before.stride);
    EXPECT_EQ(r->rows, before.rows);
    EXPECT_EQ(r->origin, before.origin);
    EXPECT_EQ(r->origin[0], 0xAA);
}

TEST_F(Raster, AttributesSaveAndRestoreColours)
{
    RasterPtr r = make_raster(4, 1);
    KVL_RASTER_ATTR saved;
    Raster_Get_Attributes(&saved, r.get());
    EXPECT_EQ(saved.mode, 1);
    EXPECT_EQ(saved.bg_red + saved.bg_green + saved.bg_blue, 765);
    Raster_Set_Fg_Color(r.get(), 0, 0, 200);
    Raster_Set_Bg_Color(r.get(), 50, 60, 70);
    Raster_Set_Attributes(r.get(), &saved);
    KVL_RASTER_ATTR now;
    Raster_Get_Attributes(&now, r.get());
    EXPECT_EQ(now.fg_blue, 0);
    EXPECT_EQ(now.bg_red, 255);
    EXPECT_EQ(now.mode, 32); // the restore never lowers the mode
    EXPECT_EQ(r->depth, 32);

    KVL_RASTER_ATTR defaults{};
    Raster_Get_Attributes(&defaults, nullptr);
    EXPECT_EQ(defaults.mode, 1);
    EXPECT_EQ(defaults.fg_red, 0);
    EXPECT_EQ(defaults.bg_blue, 255);

    // A record's higher mode raises a raster that only saw black and white.
    RasterPtr m = make_raster(4, 1);
    // The record holds plain black on white, so mode 32 alone has to cause the raise in depth.
    KVL_RASTER_ATTR colour{32, 0, 0, 0, 255, 255, 255};
    Raster_Set_Attributes(m.get(), &colour);
    EXPECT_EQ(m->depth, 32);

    Raster_Reset_Fg_Color(r.get());
    Raster_Reset_Bg_Color(r.get());
    int red, green, blue;
    Raster_Get_Bg_Color(r.get(), &red, &green, &blue);
    EXPECT_EQ(red + green + blue, 765);
}

TEST_F(Raster, PixelSets)
{
    RasterPtr r = make_raster(2, 1, 24);
    // The set lives inside the raster record, so the pointer is good only as long as the raster
    // is. 1-bit rasters have none, and a null raster gets a default set.
    EXPECT_EQ(Raster_Pixel_Set(r.get()), &r->colors.set24);
    RasterPtr m = make_raster(2, 1);
    EXPECT_EQ(Raster_Pixel_Set(m.get()), nullptr);
    KVL_PIXEL_SET* d = Raster_Pixel_Set32(nullptr);
    EXPECT_EQ(d->bytes, 4);
    unsigned char px[4] = {9, 9, 9, 9};
    Pixel_Put_Fg_Bg(px, d, 1);
    EXPECT_EQ(px[0] + px[1] + px[2] + px[3], 0);
    Pixel_Put_Fg_Bg(px, d, 0);
    EXPECT_EQ(Pixel_Compare(px, d->bg, d), 0);
    // Averages round down, (20 + 41) / 2 giving 30, and the sum must not wrap in a byte: 255 with
    // 255 stays 255.
    unsigned char a[3] = {10, 20, 255}, b[3] = {20, 41, 255}, avg[3];
    Raster_Pixel_Set24(nullptr)->average(a, b, avg);
    EXPECT_EQ(avg[0], 15);
    EXPECT_EQ(avg[1], 30);
    EXPECT_EQ(avg[2], 255);
}

TEST_F(Raster, ProtectedRastersSurviveFreeAndClear)
{
    KVL_RASTER* (*protect[])(KVL_RASTER*) = {Raster_Protect, Raster_Protect_Static};
    for (auto fn : protect) {
        // A raw pointer, because the test calls Raster_Free itself: the first call must do nothing
        // while the raster is protected, and the last one releases it.
        KVL_RASTER* r = Raster_Create_Page(16, 2);
        fn(r);
        EXPECT_EQ(Raster_Clear(r), 0);
        Raster_Free(r);
        EXPECT_NE(r->rows, nullptr); // still ours to read (ASan would see a use after free)
        EXPECT_EQ(r->width, 16);
        Raster_Unprotect(r);
        EXPECT_EQ(Raster_Clear(r), 1);
        EXPECT_EQ(r->rows, nullptr);
        EXPECT_EQ(r->depth, 1);
        Raster_Free(r);
    }
    EXPECT_EQ(Raster_Clear(nullptr), 0);
}

TEST_F(Raster, StreamChunks)
{
    RasterPtr r = make_raster(1, 1);
    unsigned char data[400];
    for (int i = 0; i < 400; ++i)
        data[i] = (unsigned char)i;
    EXPECT_EQ(Raster_Append_Bytes(data, 300, r.get()), 1);
    EXPECT_EQ(r->first.capacity, 500);
    EXPECT_EQ(r->first.used, 300);
    // The first chunk has 200 bytes left and takes data[0] to data[199]; the other 200 go into a
    // new chunk, which becomes the tail.
    EXPECT_EQ(Raster_Append_Bytes(data, 400, r.get()), 1);
    EXPECT_EQ(r->first.used, 500);
    ASSERT_NE(r->first.next, nullptr);
    EXPECT_EQ(r->tail, r->first.next);
    EXPECT_EQ(r->tail->capacity, 500);
    EXPECT_EQ(r->tail->used, 200);
    EXPECT_EQ(r->stream_total, 700);
    EXPECT_EQ(r->first.data[300], 0);
    EXPECT_EQ(r->first.data[499], 199);
    EXPECT_EQ(r->tail->data[0], 200); // the 201st byte of the second append
    // 50 bytes of room left in a chunk: a reserve of 100 starts a new one.
    EXPECT_EQ(Raster_Append_Bytes(data, 250, r.get()), 1);
    EXPECT_EQ(r->tail->used, 450);
    // The reserve keeps the next 100 bytes together: without it, 50 would go into the old tail and
    // 50 into a new chunk. The tail is noted after this call and still changes on the append, so
    // the new chunk is linked only then. The total so far is 700 + 250 = 950.
    EXPECT_EQ(Raster_Reserve_Bytes(100, r.get()), 1);
    KVL_STREAM_CHUNK* before = r->tail;
    EXPECT_EQ(Raster_Append_Bytes(data, 100, r.get()), 1);
    EXPECT_NE(r->tail, before);
    EXPECT_EQ(r->tail->used, 100);
    EXPECT_EQ(r->tail->capacity, 950); // the larger of 500 and the total so far
    EXPECT_EQ(Raster_Append_Bytes(data, 0, r.get()), 1);
    EXPECT_EQ(Raster_Append_Bytes(nullptr, 5, r.get()), 0);
    EXPECT_EQ(Raster_Reserve_Bytes(1, nullptr), 0);

    // A first chunk of 10 is filled before a second one opens, and that one has the usual minimum
    // of 500.
    RasterPtr s(Raster_Create(0, 1, 1, 10, 0, 0));
    EXPECT_EQ(Raster_Append_Bytes(data, 30, s.get()), 1);
    EXPECT_EQ(s->first.used, 10);
    EXPECT_EQ(s->tail->used, 20);
    EXPECT_EQ(s->tail->capacity, 500);
}

TEST_F(Raster, CopyAcrossDepths)
{
    RasterPtr src = white_raster(7, 3, 24);
    Raster_Set_Fg_Color(src.get(), 10, 20, 30); // becomes 32 bits
    src->origin[5] = 77;
    RasterPtr dst = make_raster(2, 2);
    Raster_Set_Fg_Color(dst.get(), 0, 0, 0);
    EXPECT_EQ(Raster_Copy(src.get(), dst.get()), 1);
    EXPECT_EQ(dst->depth, 32);
    EXPECT_EQ(dst->width, 7);
    EXPECT_EQ(dst->height, 3);
    EXPECT_EQ(std::memcmp(dst->origin, src->origin, size_t(src->height * src->stride)), 0);
    // The depth of the source is taken over but not its colours, so a 32-bit copy can be in mode
    // 1.
    EXPECT_EQ(dst->colors.mode, 1); // fresh colours
    EXPECT_EQ(Raster_Copy(nullptr, dst.get()), 0);

    // A protected target keeps its storage; the copy gets new rows.
    KVL_RASTER owned;
    Raster_Init(&owned, 0, 4, 1, 0, 0, 0);
    RasterPtr prot = make_raster(4, 1);
    // After the copy the record no longer points to these rows, so the test keeps the address and
    // frees them itself. The new rows belong to prot, whose protection is gone, and are released
    // with it.
    unsigned char* theirs = prot->rows;
    Raster_Protect(prot.get());
    EXPECT_EQ(Raster_Copy(src.get(), prot.get()), 1);
    EXPECT_NE(prot->rows, theirs);
    EXPECT_EQ(prot->protection, 0);
    std::free(theirs);
    Raster_Clear(&owned);
}

TEST_F(Raster, CopyOfATrimmedRasterStaysInsideTheTarget)
{
    // Trimming leaves the wide stride: the copy goes row by row.
    RasterPtr src = make_raster(200, 4);
    // Byte 20 of row 2 is columns 160 to 167, the only ink, so trimming leaves 8 columns. The
    // source stride stays at 28 bytes while the target's is 4; copying by the source stride would
    // run past the target's rows.
    src->origin[2 * src->stride + 20] = 0xFF;
    KVL_PLACED_BLOCK b{};
    b.raster = src.get();
    Trim_Block_Raster(&b);
    ASSERT_EQ(src->width, 8);
    RasterPtr dst = make_raster(1, 1);
    EXPECT_EQ(Raster_Copy(src.get(), dst.get()), 1);
    EXPECT_EQ(dst->stride, 4);
    EXPECT_EQ(dst->origin[0], 0xFF);
}

TEST_F(Raster, InitLikeGivesWhiteRowsAtTheModelsDepth)
{
    RasterPtr model(Raster_Create(7, 5, 2, 0, 1, 2));
    Raster_Set_Depth(model.get(), 24);
    KVL_RASTER r;
    // The record is on the stack, so Raster_Clear below releases its rows and Raster_Free is not
    // used.
    EXPECT_EQ(Raster_Init_Like(&r, model.get()), 1);
    EXPECT_EQ(r.depth, 24);
    EXPECT_EQ(r.kind, 7);
    EXPECT_EQ(r.trailing, 2);
    EXPECT_EQ(rgb(&r, 4, 1), 0xFFFFFFu);
    Raster_Clear(&r);
    EXPECT_EQ(Raster_Init_Like(nullptr, model.get()), 0);
}

TEST_F(Raster, OutOfMemoryIsToldOnce)
{
    testing::internal::CaptureStderr();
    {
        FailAfter none(0);
        EXPECT_EQ(Raster_Create_Page(100, 100), nullptr);
        EXPECT_EQ(Raster_Create(0, 10, 10, 0, 0, 0), nullptr);
        // Both calls fail at their first allocation, the record, which makes two failures. With
        // the next block three creations have failed, yet the message may appear only once.
        EXPECT_EQ(FailAfter::failures(), 2);
    }
    {
        FailAfter one(1); // the record, then not the rows
        EXPECT_EQ(Raster_Create_Page(10, 10), nullptr);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Raster_Memory_Message_Count(), 1);
    size_t first = err.find("zum Erstellen der Druckdatei vorhanden.");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("zum Erstellen der Druckdatei vorhanden.", first + 1), std::string::npos);
}

TEST_F(Raster, SizesPastTheLimitCountAsOutOfMemory)
{
    testing::internal::CaptureStderr();
    FailAfter counting(1000);
    // 2^16 rows of 2^16 bytes: the 32-bit product would wrap.
    EXPECT_EQ(Raster_Create_Page(1 << 19, 1 << 16), nullptr);
    EXPECT_EQ(Raster_Create_Page(1000, -5), nullptr);
    // The budget drops by one per allocation. Both creations got their record and then refused the
    // size, so no request for rows was made.
    EXPECT_EQ(counting.budget(), 1000 - 2); // only the records were asked for
    // Ends the capture and drops the text; only the message count matters here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Raster_Memory_Message_Count(), 1);
    KVL_RASTER r;
    EXPECT_EQ(Raster_Init(&r, 0, 1 << 19, 1 << 16, 0, 0, 0), 0);
    EXPECT_EQ(r.stride, 0);
}

} // namespace
