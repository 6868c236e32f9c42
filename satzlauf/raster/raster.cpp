// The page raster: creation, depth, colours, attributes, copy, clear, free,
// protection and the byte stream.
#include "kvlraster/raster.h"
#include "kvlraster/state.h"

#include "plat/dialog.h"
#include "plat/text.h"

#include <cstdlib>
#include <cstring>

namespace {

// Manages page rasters: their pixel rows, their colour settings and a byte stream held as a chain
// of chunks. A raster starts with one bit per pixel; setting a colour other than black or white
// raises the mode in its colour set, and follow_mode then converts the rows to that depth.
// Raster_Init has to come first, since it sets the stream's tail and the colour pointers, which
// point into the raster itself. The protection state decides whether Raster_Clear, Raster_Free and
// Raster_Copy may release storage.
unsigned char* put24(unsigned char* dst, const unsigned char* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    return dst + 3;
}

unsigned char* put32(unsigned char* dst, const unsigned char* src)
{
    std::memcpy(dst, src, 4);
    return dst + 4;
}

int compare24(const unsigned char* a, const unsigned char* b) { return std::memcmp(a, b, 3); }
// The fourth byte is compared too, so it has to be the same in equal colours; the depth conversion
// writes 0 there for this to hold.
int compare32(const unsigned char* a, const unsigned char* b) { return std::memcmp(a, b, 4); }

void average3(const unsigned char* a, const unsigned char* b, unsigned char* dst)
{
    // Rounds down, so 255 and 0 give 127. The fourth byte of a 32-bit target is not written.
    for (int i = 0; i < 3; ++i)
        dst[i] = (unsigned char)((a[i] + b[i]) >> 1);
}

// Stands in where a pixel set is asked for without a raster. It is one shared object, set up on
// first use, so a change through one caller is seen by the others.
KVL_COLOR_SET* default_set()
{
    static KVL_COLOR_SET cs;
    static bool ready = false;
    if (!ready) {
        Init_Text_Settings(&cs);
        ready = true;
    }
    return &cs;
}

KVL_ALLOC_HOOK alloc_hook = nullptr;
int memory_messages = 0;

void store(unsigned char* f24, unsigned char* f32, int red, int green, int blue)
{
    // Blue comes first in memory. Both forms are always written together, which lets the rest of
    // the code read a colour from the 32-bit form alone.
    f24[0] = f32[0] = (unsigned char)blue;
    f24[1] = f32[1] = (unsigned char)green;
    f24[2] = f32[2] = (unsigned char)red;
}

int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The colour rule shared by foreground and background.
void set_color(KVL_COLOR_SET* cs, unsigned char* f24, unsigned char* f32, int red, int green,
               int blue)
{
    // An unchanged colour returns before the mode is touched.
    if (red == f32[2] && green == f32[1] && blue == f32[0])
        return;
    // Pure black and white can be shown with one bit and leave the mode at 1. The test comes
    // before clamping: 300, 300, 300 raises the mode although it is stored as 255, 255, 255.
    if (cs->mode == 1) {
        if (red == 255 && green == 255 && blue == 255) {
            store(f24, f32, 255, 255, 255);
            return;
        }
        if (red == 0 && green == 0 && blue == 0) {
            store(f24, f32, 0, 0, 0);
            return;
        }
        cs->mode = KVL_COLOR_DEPTH;
    }
    store(f24, f32, clamp255(red), clamp255(green), clamp255(blue));
}

void get_color(const unsigned char* f32, int* red, int* green, int* blue)
{
    if (red)
        *red = f32[2];
    if (green)
        *green = f32[1];
    if (blue)
        *blue = f32[0];
}

// Raises the raster to its colour mode's depth.
void follow_mode(KVL_RASTER* r)
{
    // The result is not checked. If memory is short the raster keeps its depth while the mode
    // stays raised, so the next colour call tries again.
    if (r->depth < r->colors.mode)
        Raster_Set_Depth(r, r->colors.mode);
}

// Row storage of height + 1 rows; null when the size passes the limit.
unsigned char* alloc_rows(int height, int stride)
{
    // A height of 0 is allowed and gives just the extra row.
    if (height < 0 || stride <= 0)
        return nullptr;
    long long bytes = ((long long)height + 1) * stride;
    if (bytes > KVL_RASTER_MAX_BYTES)
        return nullptr;
    // The rows come back zeroed, and in a 1-bit raster zero bits are white paper.
    return static_cast<unsigned char*>(Raster_Alloc(size_t(bytes), 1));
}

// Rows the caller fills completely (a depth conversion): without a test's
// hook they are not cleared first; the guard row is.
unsigned char* alloc_rows_to_fill(int height, int stride)
{
    // With a hook installed the request goes through it, so that a test sees this allocation and
    // can make it fail.
    if (alloc_hook)
        return alloc_rows(height, stride);
    if (height < 0 || stride <= 0)
        return nullptr;
    long long bytes = ((long long)height + 1) * stride;
    if (bytes > KVL_RASTER_MAX_BYTES)
        return nullptr;
    auto* rows = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
    if (rows)
        std::memset(rows + (long long)height * stride, 0, size_t(stride));
    return rows;
}

// The first chunk is part of the raster, so just its data is freed; the others are freed together
// with their nodes. r->tail is not reset, so the caller must initialise, zero or free the raster
// afterwards.
void free_stream(KVL_RASTER* r)
{
    std::free(r->first.data);
    KVL_STREAM_CHUNK* c = r->first.next;
    while (c) {
        // Read before the node is freed.
        KVL_STREAM_CHUNK* next = c->next;
        std::free(c->data);
        std::free(c);
        c = next;
    }
    r->first = KVL_STREAM_CHUNK{};
}

KVL_RASTER* create(int kind, int width, int height, int stream_size, int leading, int trailing)
{
    auto* r = static_cast<KVL_RASTER*>(Raster_Alloc(1, sizeof(KVL_RASTER)));
    // Raster_Init can fail after it has allocated the rows, namely when the stream buffer is
    // refused. It leaves them in the raster, so they are released here.
    if (!r || !Raster_Init(r, kind, width, height, stream_size, leading, trailing)) {
        if (r) {
            std::free(r->rows);
            free_stream(r);
            std::free(r);
        }
        Raster_Out_Of_Memory();
        return nullptr;
    }
    r->block_depth = KVL_OPEN_BLOCK_DEPTH > 0 ? KVL_OPEN_BLOCK_DEPTH : 0;
    return r;
}

} // namespace

// ---- Memory ---------------------------------------------------------------

KVL_ALLOC_HOOK Raster_Set_Alloc_Hook(KVL_ALLOC_HOOK hook)
{
    KVL_ALLOC_HOOK old = alloc_hook;
    alloc_hook = hook;
    return old;
}

void* Raster_Alloc(size_t count, size_t size)
{
    // Users of this rely on zeroed memory, for instance for the null `next` of a new stream chunk,
    // and release it with std::free. A hook has to return memory that meets both.
    return alloc_hook ? alloc_hook(count, size) : std::calloc(count, size);
}

// The print manager's message sheet is not part of this library; until it
// is, the message goes through the platform's message box (headless: the
// text on stderr).
void Raster_Message(const char* text)
{
    plat_message_box(nullptr, "Druckhof", text, PLAT_MB_OK, PLAT_MB_ICON_ERROR);
}

// Only the first failure of a run is told.
void Raster_Out_Of_Memory()
{
    // Set at the first failure and cleared only by Raster_Memory_Message_Reset, so later failures
    // stay silent until then.
    if (memory_messages > 0)
        return;
    memory_messages = 1;
    Raster_Message(CP850("Es ist nicht genügend Speicher\n"
                         "zum Erstellen der Druckdatei vorhanden.\n"
                         "Der Ausdruck ist deshalb unvollständig."));
}

int Raster_Memory_Message_Count() { return memory_messages; }
void Raster_Memory_Message_Reset() { memory_messages = 0; }

// ---- Strides and creation -------------------------------------------------

int Raster_Stride(int width, int depth)
{
    // Rows are padded to a multiple of 4 bytes: 33 pixels take 8 bytes. A width of 0 or less still
    // gives a positive stride, because alloc_rows refuses any other.
    if (depth == 1) {
        long long s = (((long long)width + 31) / 32) * 4;
        return s <= 0 ? 4 : (s > 0x7FFFFFFF ? 0x7FFFFFFC : int(s));
    }
    if (depth == 24) {
        // 5 pixels take 15 bytes and are padded to 16. The 64-bit arithmetic keeps large widths
        // from overflowing before the cap is applied.
        long long s = (((long long)width * 24 + 31) >> 3) & ~3LL;
        return s <= 0 ? 3 : (s > 0x7FFFFFFF ? 0x7FFFFFFC : int(s));
    }
    long long s = (long long)width * 4;
    return s <= 0 ? 4 : (s > 0x7FFFFFFF ? 0x7FFFFFFC : int(s));
}

// Overwrites the whole structure without releasing anything, so old rows and stream chunks must be
// freed first. After a return of 0 the rows may still be allocated and belong to the caller.
int Raster_Init(KVL_RASTER* r, int kind, int width, int height, int stream_size, int leading,
                int trailing)
{
    if (!r)
        return 0;
    std::memset(r, 0, sizeof *r);
    r->kind = kind;
    r->width = width;
    r->height = height;
    r->leading = leading;
    r->trailing = trailing;
    r->depth = 1;
    // Points into the raster itself, as do the pixel sets of its colours. A raster must therefore
    // not be copied byte by byte to another address.
    r->tail = &r->first;
    Init_Text_Settings(&r->colors);
    int stride = Raster_Stride(width, 1);
    r->rows = alloc_rows(height, stride);
    if (!r->rows) {
        r->stride = 0;
        return 0;
    }
    r->stride = stride;
    // `rows` is the block that gets freed, `origin` the first visible row; they can differ once a
    // raster has been trimmed.
    r->origin = r->rows;
    // Without a size the first chunk stays empty and Raster_Append_Bytes gives it a buffer when
    // needed.
    if (stream_size > 0) {
        r->first.data = static_cast<unsigned char*>(Raster_Alloc(size_t(stream_size), 1));
        if (!r->first.data)
            return 0;
        r->first.capacity = stream_size;
    }
    return 1;
}

KVL_RASTER* Raster_Create(int kind, int width, int height, int stream_size, int leading,
                          int trailing)
{
    return create(kind, width, height, stream_size, leading, trailing);
}

KVL_RASTER* Raster_Create_Page(int width, int height) { return create(0, width, height, 0, 0, 0); }

// Takes over size, margins and depth. The model's stream length becomes the capacity of the first
// chunk, but pixels, stream bytes and colours are not copied.
int Raster_Init_Like(KVL_RASTER* r, const KVL_RASTER* model)
{
    if (!r || !model)
        return 0;
    if (!Raster_Init(r, model->kind, model->width, model->height, model->stream_total,
                     model->leading, model->trailing))
        return 0;
    Raster_Set_Depth(r, model->depth); // a 1-bit raster stays white when this fails
    return 1;
}

// ---- Depth ------------------------------------------------------------------

int Raster_Set_Depth(KVL_RASTER* r, int depth)
{
    if (!r || (depth != 1 && depth != 24 && depth != 32))
        return 0;
    // With no rows there is nothing to convert, so the wanted depth is taken directly, even if it
    // is lower than the recorded one.
    if (!r->rows) {
        int stride = Raster_Stride(r->width, depth);
        unsigned char* rows = alloc_rows(r->height, stride);
        if (!rows)
            return 0;
        r->rows = r->origin = rows;
        r->stride = stride;
        r->depth = depth;
        return 1;
    }
    // The depth is never lowered: asking for 24 on a 32-bit raster succeeds and leaves 32. Callers
    // should look at r->depth, not at what they asked for.
    if (r->depth >= depth)
        return 1;
    int stride = Raster_Stride(r->width, depth);
    unsigned char* rows = alloc_rows_to_fill(r->height, stride);
    // The old rows are still untouched here, so after a failure the raster goes on at its old
    // depth.
    if (!rows)
        return 0;
    int bpp = depth / 8;
    static const unsigned char black[4] = {0, 0, 0, 0};
    static const unsigned char white[4] = {255, 255, 255, 0};
    for (int y = 0; y < r->height; ++y) {
        const unsigned char* src = r->origin + (long long)y * r->stride;
        unsigned char* dst = rows + (long long)y * stride;
        // Clears the padding, since these rows may come uncleared: at 24 bits, 5 pixels leave 1
        // byte of a 16-byte row.
        std::memset(dst + (long long)r->width * bpp, 0, size_t(stride - r->width * bpp));
        if (r->depth == 1 && bpp == 4) {
            // Whole bytes of paper become eight white pixels at once.
            for (int x = 0; x < r->width; ++x, dst += 4) {
                // Only for a full byte that starts on a byte boundary and lies wholly within the
                // width.
                if ((x & 7) == 0 && x + 8 <= r->width && src[x >> 3] == 0) {
                    for (int i = 0; i < 8; ++i)
                        std::memcpy(dst + 4 * i, white, 4);
                    // The loop's own step adds one more pixel, which makes 8 pixels and 32 bytes
                    // in all.
                    x += 7;
                    dst += 28;
                    continue;
                }
                std::memcpy(dst, (src[x >> 3] & (0x80 >> (x & 7))) ? black : white, 4);
            }
        } else if (r->depth == 1) {
            for (int x = 0; x < r->width; ++x, dst += 3)
                std::memcpy(dst, (src[x >> 3] & (0x80 >> (x & 7))) ? black : white, 3);
        } else { // 24 to 32
            for (int x = 0; x < r->width; ++x, dst += 4, src += 3) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 0;
            }
        }
    }
    // Pointers into the old rows become invalid with any successful conversion. Only visible rows
    // were converted, so origin falls back to the start of the new block.
    std::free(r->rows);
    r->rows = r->origin = rows;
    r->stride = stride;
    r->depth = depth;
    return 1;
}

// ---- Colours ------------------------------------------------------------------

KVL_COLOR_SET* Init_Text_Settings(KVL_COLOR_SET* cs)
{
    // Starts with mode 1, black on white. The pixel sets hold pointers to the colour bytes of this
    // very structure, so later colour changes reach them by themselves, but a plain copy would
    // still point to the original.
    if (!cs)
        return cs;
    std::memset(cs, 0, sizeof *cs);
    cs->mode = 1;
    store(cs->bg24, cs->bg32, 255, 255, 255);
    cs->set24 = {cs->fg24, cs->bg24, 3, put24, compare24, average3};
    cs->set32 = {cs->fg32, cs->bg32, 4, put32, compare32, average3};
    return cs;
}

void Color_Set_Fg(KVL_COLOR_SET* cs, int red, int green, int blue)
{
    if (cs)
        set_color(cs, cs->fg24, cs->fg32, red, green, blue);
}

void Color_Set_Bg(KVL_COLOR_SET* cs, int red, int green, int blue)
{
    if (cs)
        set_color(cs, cs->bg24, cs->bg32, red, green, blue);
}

void Color_Get_Fg(const KVL_COLOR_SET* cs, int* red, int* green, int* blue)
{
    if (cs)
        get_color(cs->fg32, red, green, blue);
}

void Color_Get_Bg(const KVL_COLOR_SET* cs, int* red, int* green, int* blue)
{
    if (cs)
        get_color(cs->bg32, red, green, blue);
}

KVL_RASTER_ATTR* Raster_Attr_From_Settings(KVL_RASTER_ATTR* attr, const KVL_COLOR_SET* cs)
{
    if (!attr)
        return attr;
    // Without settings the result is that of a fresh set: one bit, black on white.
    if (!cs) {
        *attr = {1, 0, 0, 0, 255, 255, 255};
        return attr;
    }
    attr->mode = cs->mode;
    get_color(cs->fg32, &attr->fg_red, &attr->fg_green, &attr->fg_blue);
    get_color(cs->bg32, &attr->bg_red, &attr->bg_green, &attr->bg_blue);
    return attr;
}

void Color_Set_Attributes(KVL_COLOR_SET* cs, const KVL_RASTER_ATTR* attr)
{
    if (!cs || !attr)
        return;
    Color_Set_Fg(cs, attr->fg_red, attr->fg_green, attr->fg_blue);
    Color_Set_Bg(cs, attr->bg_red, attr->bg_green, attr->bg_blue);
    // The mode can only rise here; a set that is already in colour stays so when the attributes
    // ask for mode 1.
    if (attr->mode > cs->mode)
        cs->mode = attr->mode;
}

void Raster_Set_Fg_Color(KVL_RASTER* r, int red, int green, int blue)
{
    if (!r)
        return;
    Color_Set_Fg(&r->colors, red, green, blue);
    // May convert all rows at once, including what has already been drawn, so row pointers must be
    // fetched again after a colour change.
    follow_mode(r);
}

void Raster_Set_Bg_Color(KVL_RASTER* r, int red, int green, int blue)
{
    if (!r)
        return;
    Color_Set_Bg(&r->colors, red, green, blue);
    follow_mode(r);
}

void Raster_Reset_Fg_Color(KVL_RASTER* r)
{
    if (!r)
        return;
    // Written directly rather than through set_color, as black never needs a higher mode. A raster
    // already in colour keeps its depth.
    store(r->colors.fg24, r->colors.fg32, 0, 0, 0);
    follow_mode(r);
}

void Raster_Reset_Bg_Color(KVL_RASTER* r)
{
    if (!r)
        return;
    store(r->colors.bg24, r->colors.bg32, 255, 255, 255);
    follow_mode(r);
}

void Raster_Get_Fg_Color(const KVL_RASTER* r, int* red, int* green, int* blue)
{
    if (r)
        get_color(r->colors.fg32, red, green, blue);
}

void Raster_Get_Bg_Color(const KVL_RASTER* r, int* red, int* green, int* blue)
{
    if (r)
        get_color(r->colors.bg32, red, green, blue);
}

KVL_RASTER_ATTR* Raster_Get_Attributes(KVL_RASTER_ATTR* attr, const KVL_RASTER* r)
{
    return Raster_Attr_From_Settings(attr, r ? &r->colors : nullptr);
}

void Raster_Set_Attributes(KVL_RASTER* r, const KVL_RASTER_ATTR* attr)
{
    if (!r || !attr)
        return;
    Color_Set_Attributes(&r->colors, attr);
    follow_mode(r);
}

KVL_PIXEL_SET* Raster_Pixel_Set24(KVL_RASTER* r)
{
    return r ? &r->colors.set24 : &default_set()->set24;
}

KVL_PIXEL_SET* Raster_Pixel_Set32(KVL_RASTER* r)
{
    return r ? &r->colors.set32 : &default_set()->set32;
}

// Needs a raster, and gives null at 1 bit per pixel, so callers have to test the depth before
// using the set.
KVL_PIXEL_SET* Raster_Pixel_Set(KVL_RASTER* r)
{
    if (r->depth == 24)
        return &r->colors.set24;
    if (r->depth == 32)
        return &r->colors.set32;
    return nullptr;
}

void Pixel_Put_Fg_Bg(unsigned char* at, const KVL_PIXEL_SET* set, int fg)
{
    set->put(at, fg ? set->fg : set->bg);
}

int Pixel_Compare(const unsigned char* a, const unsigned char* b, const KVL_PIXEL_SET* set)
{
    return set->compare(a, b);
}

// ---- Sizes, copy, release ------------------------------------------------------

int Raster_Outer_Height(const KVL_RASTER* r)
{
    // The same two margins are added to the height here and to the width below.
    return r ? r->leading + r->height + r->trailing : 0;
}

int Raster_Outer_Width(const KVL_RASTER* r)
{
    return r ? r->leading + r->width + r->trailing : 0;
}

// Copies the pixel rows only; stream bytes and colour settings are not carried over. A target of
// another kind, size, stream length or depth is first set up anew, which is also how its depth can
// become lower.
int Raster_Copy(const KVL_RASTER* src, KVL_RASTER* dst)
{
    if (!src || !dst)
        return 0;
    if (src->kind != dst->kind || src->width != dst->width || src->height != dst->height ||
        src->stream_total != dst->stream_total || src->depth != dst->depth || !dst->rows) {
        if (dst->protection == KVL_UNPROTECTED) {
            std::free(dst->rows);
            free_stream(dst);
        }
        // Raster_Init starts at 1 bit, so the depth of the source has to be set afterwards.
        if (!Raster_Init(dst, src->kind, src->width, src->height, src->stream_total,
                         src->leading, src->trailing) ||
            !Raster_Set_Depth(dst, src->depth))
            return 0;
    }
    // A source without rows counts as copied and leaves the target's pixels as they are.
    if (!src->origin)
        return 1;
    // Row by row: a trimmed source keeps the stride of its untrimmed rows,
    // which may be wider than the target's.
    int n = src->stride < dst->stride ? src->stride : dst->stride;
    for (int y = 0; y < src->height; ++y)
        std::memcpy(dst->origin + (long long)y * dst->stride,
                    src->origin + (long long)y * src->stride, size_t(n));
    return 1;
}

// Releases the contents but keeps the structure. Its tail is then null, so Raster_Append_Bytes
// refuses data until Raster_Init has run again.
int Raster_Clear(KVL_RASTER* r)
{
    if (!r || r->protection != KVL_UNPROTECTED)
        return 0;
    std::free(r->rows);
    free_stream(r);
    std::memset(r, 0, sizeof *r);
    r->depth = 1;
    return 1;
}

// Frees the structure itself as well, so it must come from Raster_Create or a like allocation. A
// protected raster is silently kept and has to be unprotected first.
void Raster_Free(KVL_RASTER* r)
{
    if (!r || r->protection != KVL_UNPROTECTED)
        return;
    std::free(r->rows);
    free_stream(r);
    std::free(r);
}

// Keeps Raster_Clear, Raster_Free and Raster_Copy from releasing the storage; it does not prevent
// drawing. The raster is returned so that calls can be nested.
KVL_RASTER* Raster_Protect(KVL_RASTER* r)
{
    if (r)
        r->protection = KVL_PROTECTED;
    return r;
}

KVL_RASTER* Raster_Unprotect(KVL_RASTER* r)
{
    if (r)
        r->protection = KVL_UNPROTECTED;
    return r;
}

// The release functions test for KVL_UNPROTECTED, so this state blocks them just as KVL_PROTECTED
// does, and Raster_Unprotect lifts it too.
KVL_RASTER* Raster_Protect_Static(KVL_RASTER* r)
{
    if (r)
        r->protection = KVL_STATIC;
    return r;
}

// ---- Byte stream -----------------------------------------------------------------

int Raster_Append_Bytes(const void* data, int length, KVL_RASTER* r)
{
    if (!data || !r || !r->tail)
        return 0;
    if (length <= 0)
        return 1;
    const auto* p = static_cast<const unsigned char*>(data);
    KVL_STREAM_CHUNK* tail = r->tail;
    int room = tail->capacity - tail->used;
    // Fills the last chunk first. These bytes count at once, so a later return of 0 can leave the
    // first part of the data in the stream.
    if (room > 0) {
        int n = room < length ? room : length;
        std::memcpy(tail->data + tail->used, p, size_t(n));
        tail->used += n;
        r->stream_total += n;
        p += n;
        length -= n;
        if (length == 0)
            return 1;
    }
    // A new chunk is as large as the stream so far, but at least 500 bytes and never smaller than
    // the rest: a total of 1200 with 300 bytes left gives 1200, an empty stream with 800 bytes
    // gives 800.
    long long capacity = r->stream_total > 500 ? r->stream_total : 500;
    if (length > capacity)
        capacity = length;
    // Keeps stream_total within an int.
    if ((long long)r->stream_total + length > 0x7FFFFFFF)
        return 0;
    auto* bytes = static_cast<unsigned char*>(Raster_Alloc(size_t(capacity), 1));
    if (!bytes)
        return 0;
    // An empty first chunk takes the buffer itself. Otherwise a node is added, and it is linked
    // only after both allocations have worked, so a failure leaves the chain intact.
    if (tail->data) {
        auto* node = static_cast<KVL_STREAM_CHUNK*>(Raster_Alloc(1, sizeof(KVL_STREAM_CHUNK)));
        if (!node) {
            std::free(bytes);
            return 0;
        }
        tail->next = node;
        r->tail = tail = node;
    }
    tail->data = bytes;
    tail->capacity = int(capacity);
    std::memcpy(bytes, p, size_t(length));
    tail->used = length;
    r->stream_total += length;
    return 1;
}

// Allocates nothing, but closes the last chunk when n bytes no longer fit, so that the next append
// is not split. With capacity 500 and 490 used, n = 20 lowers the capacity to 490 and the next 20
// bytes go together into a new chunk.
int Raster_Reserve_Bytes(int n, KVL_RASTER* r)
{
    if (!r)
        return 0;
    if (r->tail && r->tail->capacity - r->tail->used < n)
        r->tail->capacity = r->tail->used;
    return 1;
}
