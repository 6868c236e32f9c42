// The page: its state, the placed blocks of the current page, the keywords
// that move the vertical position or end the page, stored page numbers, and
// the page end that hands the finished page to the output driver.
#include "kvl/interp.h"
#include "kvl/furniture.h"

#include "kvloutput/blocktree.h"
#include "kvloutput/geometry.h"
#include "kvlraster/state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Collects rasters as blocks on the list of the current page and, when the page ends, sends them
// to the output driver and starts an empty page. Add_Placed_Block appends to the list; Make_Room,
// NEWPAGE_Handler and SETYPOS_Handler decide when Output_Page runs. Output_Page spreads, trims,
// merges or sorts the blocks as the driver's flags ask, then hands them over as rows or bitmaps,
// with a block tree besides if wanted. Each block is linked twice, through next and placed.next,
// and code that changes one chain must bring the other into line with relink or
// follow_placed_order. Vertical positions grow downwards from KVL_BODY_TOP to KVL_BOTTOM_LIMIT.
int KVL_BODY_TOP = 0, KVL_BOTTOM_LIMIT = 0, KVL_HEADER_HEIGHT = 0;
int KVL_CURRENT_Y = 0, KVL_LOWEST_Y = 0;
// Heights counted from KVL_BODY_TOP, not page rows.
int KVL_Y_SLOTS[10];
// The group number given to new blocks. Output_Page uses it to move whole groups apart.
int KVL_BLOCK_SEQUENCE = 0;
KVL_PAGE_BLOCK* KVL_PLACED_BLOCKS = nullptr;
KVL_PAGE_BLOCK* KVL_PLACED_TAIL = nullptr;
// A heading waits here until it is placed. A page end leaves it waiting, so it moves on to the
// next page.
KVL_RASTER* KVL_PENDING_HEADING = nullptr;
char KVL_PENDING_HEADING_TEXT[300];
void (*KVL_DRAW_PAGE_HEADER)() = nullptr;
void (*KVL_DRAW_PAGE_FOOTER)() = nullptr;
int (*KVL_KEEP_TOGETHER)() = nullptr;
const char* (*KVL_HEADER_FIELD_TEXT)(int) = nullptr;

namespace {

// Page numbers by stored number; -1 marks an entry that was not stored.
std::vector<int> stored_pages;

int block_height(const KVL_PAGE_BLOCK* b) { return Block_Height(&b->placed); }
int block_width(const KVL_PAGE_BLOCK* b) { return Block_Width(&b->placed); }
// The first row below the block: y 100 and height 20 give 120, and the last row is 119.
int block_bottom(const KVL_PAGE_BLOCK* b) { return b->placed.y + block_height(b); }

// Centimetres to dots at the vertical resolution.
int cm_to_dots(double cm) { return int(int(KVL_DEVICE_RES_Y * 10.0 * cm) / 25.4); }

// Looks behind b only. When a page is cleared from the front, a raster shared by two blocks is
// thus kept at the first and freed at the second.
bool raster_used_later(const KVL_PAGE_BLOCK* b, const KVL_RASTER* r) {
    for (const KVL_PAGE_BLOCK* p = b->next; p; p = p->next)
        if (p->placed.raster == r) return true;
    return false;
}

// Releases a raster unless it is protected or a later block still uses it.
void release_raster(KVL_PAGE_BLOCK* b) {
    KVL_RASTER* r = b->placed.raster;
    // The block keeps its pointer to the freed raster, so the caller must replace that pointer or
    // free the block. This has to run while b->next is still valid.
    if (!r || r->protection != KVL_UNPROTECTED || raster_used_later(b, r)) return;
    Raster_Free(r);
}

// Takes the next chain as right and rebuilds placed.next and the tail from it. With an empty list
// the tail becomes null, and the next block added becomes the head.
void relink() {
    KVL_PLACED_TAIL = nullptr;
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) {
        b->placed.next = b->next ? &b->next->placed : nullptr;
        KVL_PLACED_TAIL = b;
    }
}

// The page's list in the order of its placed blocks' links, as the block
// tree left them (a page block begins with its placed block).
static_assert(offsetof(KVL_PAGE_BLOCK, placed) == 0, "a page block begins with its placed block");
// The reverse of relink: here placed.next is right and next is copied from it. A null first
// empties the page's list.
void follow_placed_order(KVL_PLACED_BLOCK* first) {
    KVL_PLACED_BLOCKS = reinterpret_cast<KVL_PAGE_BLOCK*>(first);
    for (KVL_PLACED_BLOCK* p = first; p; p = p->next)
        reinterpret_cast<KVL_PAGE_BLOCK*>(p)->next = reinterpret_cast<KVL_PAGE_BLOCK*>(p->next);
    relink();
}

// The row buffer: one page row in the depth of the deepest block so far.
struct RowBuffer {
    std::vector<unsigned char> bytes;
    int depth = 1;
    int width = 0;
    void reset(int w) {
        width = w;
        depth = 1;
        // Room for four bytes a pixel from the start, so deepen can change the depth without a
        // larger buffer. A width of 2000 needs 8016 bytes.
        size_t need = size_t(w) * 4 + 16;
        if (bytes.size() < need) bytes.resize(need);
        clear();
    }
    bool blank = true; // nothing drawn since the last clear
    // One bit per pixel rounds up to whole bytes: 13 pixels take 2 bytes, and at 24 bits 39.
    int length_bytes() const { return depth == 1 ? (width + 7) / 8 : width * depth / 8; }
    void clear() {
        blank = true;
        // White depends on the depth: 0 bits at one bit per pixel, 0xFF bytes in colour. The depth
        // must therefore be set before clearing.
        if (depth == 1) {
            // Only the row's bytes (and the slack behind them) are ever
            // drawn or read at one bit per pixel.
            std::memset(bytes.data(), 0, std::min(bytes.size(), size_t(width + 7) / 8 + 16));
            return;
        }
        if (depth != 32) {
            std::fill(bytes.begin(), bytes.end(), 0xFF);
            return;
        }
        const uint32_t white = 0x00FFFFFF; // blue, green, red, 0 in memory order
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) std::memcpy(&bytes[i], &white, 4);
    }
    // Converts to the deeper depth, keeping what was drawn.
    void deepen(int to) {
        if (to <= depth) return;
        if (blank) {
            depth = to;
            clear();
            return;
        }
        // The conversion reads from a copy, since the wider pixels would overwrite old ones not
        // yet read. The copy is made before depth changes because length_bytes depends on it.
        std::vector<unsigned char> old(bytes.begin(), bytes.begin() + length_bytes());
        int from = depth;
        depth = to;
        int b = to / 8;
        for (int x = width - 1; x >= 0; --x) {
            unsigned char v[3];
            if (from == 1) {
                // A set bit is black and becomes 0, a clear bit becomes 0xFF. Pixel 10 is in byte
                // 1 under the mask 0x20.
                unsigned char ink = (old[size_t(x) / 8] & (0x80 >> (x % 8))) ? 0 : 0xFF;
                v[0] = v[1] = v[2] = ink;
            } else {
                std::memcpy(v, &old[size_t(x) * 3], 3);
            }
            unsigned char* p = &bytes[size_t(x) * b];
            p[0] = v[0], p[1] = v[1], p[2] = v[2];
            if (b == 4) p[3] = 0;
        }
    }
};
RowBuffer row_buffer;

} // namespace

int Page_In_Print_Range() { return Page_Number_In_Range(KVL_PAGE_NUMBER) ? 1 : 0; }
void Update_Page_Output() { Set_Page_Output(Page_In_Print_Range()); }

void Clear_Stored_Page_Numbers() { stored_pages.clear(); }

void Store_Page_Number(int n) {
    if (n < 0 || n > 99999) return;
    // Grows with 100 entries to spare, so that rising numbers do not resize it each time: storing
    // 250 in an empty table makes 350 entries. The limit above bounds its size.
    if (size_t(n) >= stored_pages.size()) stored_pages.resize(size_t(n) + 100, -1);
    stored_pages[size_t(n)] = KVL_PAGE_NUMBER;
}

int Get_Stored_Page_Number(int n) {
    // A number outside the table gives the same -1 as one that was not stored.
    if (n < 0 || size_t(n) >= stored_pages.size()) return -1;
    return stored_pages[size_t(n)];
}

// Appends a raster to the page, which from then on frees it with the block unless it is protected.
// On a null result nothing was placed and the raster still belongs to the caller. x counts in
// steps of 8 pixels, y in rows.
KVL_PAGE_BLOCK* Add_Placed_Block(KVL_RASTER* raster, int x, int y, int kind, void* parent) {
    if (!raster) return nullptr;
    auto* b = static_cast<KVL_PAGE_BLOCK*>(std::calloc(1, sizeof(KVL_PAGE_BLOCK)));
    if (!b) return nullptr;
    b->placed.x = x;
    b->placed.y = y + raster->leading;
    // The low byte of kind holds the turn; Merge_Overlapping_Blocks uses its two lowest bits and
    // clears both copies together.
    b->placed.turn = static_cast<unsigned char>(kind & 0xFF);
    b->placed.raster = raster;
    b->placed.parent = static_cast<KVL_PLACED_BLOCK*>(parent);
    b->placed.number = KVL_BLOCK_SEQUENCE;
    b->kind = kind;
    // The setting is noted when the block is placed, so switching it off later does not allow the
    // page to be spread.
    b->flags = Text_Flag(KVL_FLAG_NO_SPREAD) ? 0x200 : 0;
    b->left_margin = 8 * KVL_LEFT_COLUMN;
    b->usable_width = KVL_USABLE_WIDTH;
    if (KVL_PLACED_TAIL) {
        // Both chains are extended together, which saves a relink.
        KVL_PLACED_TAIL->next = b;
        KVL_PLACED_TAIL->placed.next = &b->placed;
    } else {
        KVL_PLACED_BLOCKS = b;
    }
    KVL_PLACED_TAIL = b;
    // With x 10 and a width of 200 pixels the block reaches to 280.
    KVL_RIGHTMOST_X = std::max(KVL_RIGHTMOST_X, x * 8 + block_width(b));
    return b;
}

KVL_PAGE_BLOCK* Add_Placed_Block_At(KVL_RASTER* raster, int x, int y) {
    return Add_Placed_Block(raster, x, y, 0, nullptr);
}

int Pending_Heading_Height() {
    if (!KVL_PENDING_HEADING) return 0;
    // The gap is a quarter as large at the top of an empty page. Place_Pending_Heading works out
    // the same gap, and the two must agree or the height reserved differs from the height used.
    int gap = KVL_PLACED_BLOCKS ? Scale_To_Device_X(130) : Scale_To_Device_X(130) / 4;
    return Raster_Outer_Height(KVL_PENDING_HEADING) + gap;
}

void Place_Pending_Heading() {
    if (!KVL_PENDING_HEADING) return;
    // The chapter reaches the page header with its heading.
    size_t n = strnlen(KVL_PENDING_HEADING_TEXT, sizeof KVL_HEADER_TITLE - 1);
    // A title too long for the header field is cut to fit, with room for the closing 0.
    std::memcpy(KVL_HEADER_TITLE, KVL_PENDING_HEADING_TEXT, n);
    KVL_HEADER_TITLE[n] = 0;
    int gap = KVL_PLACED_BLOCKS ? Scale_To_Device_X(130) : Scale_To_Device_X(130) / 4;
    KVL_RASTER* h = KVL_PENDING_HEADING;
    // Cleared before placing: the raster now belongs to the page, and Pending_Heading_Height gives
    // 0 from here on.
    KVL_PENDING_HEADING = nullptr;
    // The kind has a low byte of 0, so the heading is not turned; as it is not 0 itself,
    // Output_Page does not trim the block.
    Add_Placed_Block(h, 0, KVL_CURRENT_Y + gap, 0x300000, nullptr);
    KVL_CURRENT_Y += Raster_Outer_Height(h) + gap;
    // What follows the heading starts a new group.
    ++KVL_BLOCK_SEQUENCE;
}

void Place_Pending_Heading_Block() { Place_Pending_Heading(); }

namespace {
// Sorts the blocks from list up to, but not including, stop and links the last one to stop. It
// rewrites next alone, so the caller must relink afterwards and attach the new head to whatever
// stood before. An empty range gives stop as head and null as tail.
void sort_by(KVL_PAGE_BLOCK* list, KVL_PAGE_BLOCK* stop, KVL_PAGE_BLOCK** head,
             KVL_PAGE_BLOCK** tail, bool x_first) {
    std::vector<KVL_PAGE_BLOCK*> v;
    for (KVL_PAGE_BLOCK* b = list; b && b != stop; b = b->next) v.push_back(b);
    // Stable, so blocks at the same place keep the order in which they were placed.
    std::stable_sort(v.begin(), v.end(), [x_first](const KVL_PAGE_BLOCK* a, const KVL_PAGE_BLOCK* b) {
        int ax = a->placed.x, ay = a->placed.y, bx = b->placed.x, by = b->placed.y;
        return x_first ? (ax != bx ? ax < bx : ay < by) : (ay != by ? ay < by : ax < bx);
    });
    KVL_PAGE_BLOCK* h = nullptr;
    KVL_PAGE_BLOCK* t = nullptr;
    for (KVL_PAGE_BLOCK* b : v) {
        if (t) t->next = b;
        else h = b;
        t = b;
    }
    if (t) t->next = stop;
    if (!h) h = stop;
    if (head) *head = h;
    if (tail) *tail = t;
}
} // namespace

// Orders by row, then from left to right within a row.
void Sort_Blocks(KVL_PAGE_BLOCK* list, KVL_PAGE_BLOCK* stop, KVL_PAGE_BLOCK** head,
                 KVL_PAGE_BLOCK** tail) {
    sort_by(list, stop, head, tail, false);
}

// Orders by column, then from top to bottom within a column.
void Sort_Block_Nodes(KVL_PAGE_BLOCK* list, KVL_PAGE_BLOCK* stop, KVL_PAGE_BLOCK** head,
                      KVL_PAGE_BLOCK** tail) {
    sort_by(list, stop, head, tail, true);
}

namespace {
bool is_white(const unsigned char* p, int bytes) {
    // At four bytes a pixel the last byte must be 0, the form in which the row buffer also writes
    // white.
    return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && (bytes == 3 || p[3] == 0);
}
} // namespace

// Makes the pixels of two overlapping rasters agree where they meet, so that a block painted later
// does not wipe out the ink of an earlier one. Turned blocks are first replaced by upright
// rasters, because the comparison goes by unturned rows and columns.
void Merge_Overlapping_Blocks() {
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) {
        if (!(b->placed.turn & 3) || !b->placed.raster) continue;
        KVL_RASTER* turned = Raster_Rotate(b->placed.raster, b->placed.turn & 3);
        if (!turned) continue;
        // The old raster goes only once the turned one exists.
        release_raster(b);
        b->placed.raster = turned;
        b->placed.turn = 0;
        b->kind &= ~0xFF;
    }
    for (KVL_PAGE_BLOCK* a = KVL_PLACED_BLOCKS; a; a = a->next) {
        for (KVL_PAGE_BLOCK* b = a->next; b; b = b->next) {
            KVL_RASTER* ra = a->placed.raster;
            KVL_RASTER* rb = b->placed.raster;
            if (!ra || !rb || ra == rb) continue;
            int ax = Block_X(&a->placed), ay = a->placed.y, bx = Block_X(&b->placed), by = b->placed.y;
            // The common area, ends included: blocks at 0 with width 100 and at 80 with width 50
            // share columns 80 to 99.
            int x1 = std::max(ax, bx), x2 = std::min(ax + ra->width, bx + rb->width) - 1;
            int y1 = std::max(ay, by), y2 = std::min(ay + ra->height, by + rb->height) - 1;
            if (x1 > x2 || y1 > y2) continue;
            int depth = std::max(ra->depth, rb->depth);
            // Both rasters need the same depth before pixels can be compared. The row addresses
            // are worked out after this call, from the fields as it leaves them.
            if (!Raster_Set_Depth(ra, depth) || !Raster_Set_Depth(rb, depth)) continue;
            for (int y = y1; y <= y2; ++y) {
                unsigned char* pa = ra->origin + (long long)(y - ay) * ra->stride;
                unsigned char* pb = rb->origin + (long long)(y - by) * rb->stride;
                for (int x = x1; x <= x2; ++x) {
                    int xa = x - ax, xb = x - bx;
                    if (depth == 1) {
                        int va = pa[xa / 8] & (0x80 >> (xa % 8));
                        int vb = pb[xb / 8] & (0x80 >> (xb % 8));
                        // At one bit per pixel, black in either raster becomes black in both.
                        if (va || vb) {
                            pa[xa / 8] |= static_cast<unsigned char>(0x80 >> (xa % 8));
                            pb[xb / 8] |= static_cast<unsigned char>(0x80 >> (xb % 8));
                        }
                    } else {
                        int n = depth / 8;
                        unsigned char* qa = pa + (long long)xa * n;
                        unsigned char* qb = pb + (long long)xb * n;
                        if (std::memcmp(qa, qb, size_t(n)) == 0) continue;
                        // White takes the colour of the other raster. Where both have different
                        // colours, each keeps its own.
                        if (is_white(qa, n)) std::memcpy(qa, qb, size_t(n));
                        else if (is_white(qb, n)) std::memcpy(qb, qa, size_t(n));
                    }
                }
            }
        }
    }
}

int Make_Room(int needed) {
    // An empty page is not ended: what does not fit on it is set on it.
    if (!KVL_PLACED_BLOCKS || KVL_BOTTOM_LIMIT - KVL_CURRENT_Y >= needed) return 0;
    int rewound = Output_Page();
    Set_Page_Output(1);
    return rewound;
}

void Release_Unless_Placed(KVL_RASTER* r) {
    if (!r) return;
    // The protection ends first: if the raster is still placed, the page frees it with its last
    // block; otherwise it is freed below. The caller must not rely on the pointer afterwards.
    Raster_Unprotect(r);
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next)
        if (b->placed.raster == r) return;
    Raster_Free(r);
}

void Remove_Placed_Blocks_Above(int level) {
    // link points at the pointer that leads to b, so the first block is taken out like any other.
    KVL_PAGE_BLOCK** link = &KVL_PLACED_BLOCKS;
    while (KVL_PAGE_BLOCK* b = *link) {
        if (b->placed.raster && b->placed.raster->block_depth > level) {
            release_raster(b);
            *link = b->next;
            std::free(b);
            continue;
        }
        link = &b->next;
    }
    // The placed.next links and the tail may still point to freed blocks until this call.
    relink();
}

void Reset_Page_State() {
    while (KVL_PLACED_BLOCKS) {
        KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS;
        release_raster(b);
        KVL_PLACED_BLOCKS = b->next;
        std::free(b);
    }
    KVL_PLACED_TAIL = nullptr;
    KVL_CURRENT_Y = KVL_LOWEST_Y = KVL_BODY_TOP;
    KVL_BLOCK_SEQUENCE = 0;
    // The slots start at the height a waiting heading will take at the top of the new page, with
    // the small gap of an empty page.
    int slot = KVL_PENDING_HEADING
                   ? Raster_Outer_Height(KVL_PENDING_HEADING) + Scale_To_Device_X(130) / 4
                   : 0;
    for (int& s : KVL_Y_SLOTS) s = slot;
    Reset_Side_By_Side_Row();
}

int Output_Page() {
    bool bitmaps = Driver_Wants_Page_Bitmap();
    int flags = KVL_DRIVER_FLAGS;
    if (KVL_CURRENT_DRIVER && KVL_CURRENT_DRIVER->query_flags)
        flags = KVL_DRIVER_FLAGS = KVL_CURRENT_DRIVER->query_flags();
    // The hook runs before the list is measured or the print range tested. Its result is passed on
    // to the caller.
    int rewound = KVL_KEEP_TOGETHER ? KVL_KEEP_TOGETHER() : 0;
    KVL_BLOCK_NODE* tree = nullptr;
    // A page outside the print range is not drawn, but its blocks are still released and the
    // counters move on.
    bool printed = Page_In_Print_Range() != 0;
    if (printed) {
        row_buffer.reset(KVL_PAGE_WIDTH);
        Driver_Begin_Page();
        if (KVL_DRAW_PAGE_HEADER) KVL_DRAW_PAGE_HEADER();

        // These values let the row loop run not once when the page is empty.
        int first = 0, last = -1;
        if (KVL_PLACED_BLOCKS) {
            int top = KVL_PLACED_BLOCKS->placed.y, bottom = 0;
            for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) {
                top = std::min(top, b->placed.y);
                bottom = std::max(bottom, block_bottom(b));
            }
            first = std::max(KVL_HEADER_HEIGHT, top);
            last = std::min(KVL_BOTTOM_LIMIT, std::max(KVL_HEADER_HEIGHT, bottom));
        }
        // Spreading the free height over the groups of the page.
        bool keep = Text_Flag(KVL_FLAG_NO_SPREAD) || (flags & KVL_DRV_KEEP_PLACES);
        int groups = 0;
        for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) {
            // A single block placed without spreading holds the whole page in place.
            if (b->flags & 0x200) keep = true;
            groups = std::max(groups, b->placed.number);
        }
        if (!keep && groups > 0 && KVL_PLACED_BLOCKS) {
            // With 100 free rows and four groups the gap is 25, unless the upper bound is smaller.
            // Group 4 then moves by 75, which stays within the free height.
            int gap = std::min((KVL_BOTTOM_LIMIT - last) / groups, Scale_To_Device_X(60));
            if (gap > Scale_To_Device_X(5)) {
                for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) {
                    // Groups 0 and 1 stay; group 3 moves by two gaps.
                    if (b->placed.number > 1) b->placed.y += gap * (b->placed.number - 1);
                    // The last row to output moves down with the blocks, or their lower rows would
                    // be missing.
                    last = std::max(last, block_bottom(b));
                }
            }
        }
        if (flags & KVL_DRV_TRIM_BLOCKS) {
            KVL_PAGE_BLOCK** link = &KVL_PLACED_BLOCKS;
            while (KVL_PAGE_BLOCK* b = *link) {
                if (b->kind == 0 && b->placed.raster &&
                    b->placed.raster->protection == KVL_UNPROTECTED)
                    Trim_Block_Raster(&b->placed);
                // A block with no height left is taken off the list, and its raster is released if
                // no later block needs it.
                if (b->placed.raster && block_height(b) <= 0) {
                    release_raster(b);
                    *link = b->next;
                    std::free(b);
                    continue;
                }
                link = &b->next;
            }
            relink();
        }
        // Bitmap drivers get each raster separately, so overlaps have to be settled beforehand. In
        // row output they meet in the row buffer.
        if (bitmaps && !(flags & KVL_DRV_UNTURNED)) Merge_Overlapping_Blocks();
        if (flags & KVL_DRV_SORT_BLOCKS) {
            KVL_PAGE_BLOCK* tail = nullptr;
            Sort_Blocks(KVL_PLACED_BLOCKS, nullptr, &KVL_PLACED_BLOCKS, &tail);
            // The sort changes next alone; tail and placed.next follow here.
            relink();
        }
        // A block driver gets the page as a tree besides its rows; without a
        // tree the page goes out as to any other driver.
        if (Driver_Wants_Blocks()) {
            // The tree is built along placed.next, which must match the list first.
            relink();
            KVL_PLACED_BLOCK *head = nullptr, *tail = nullptr;
            tree = Build_Block_Tree(KVL_PLACED_BLOCKS ? &KVL_PLACED_BLOCKS->placed : nullptr, 0,
                                    KVL_HEADER_HEIGHT, KVL_PAGE_WIDTH - 1, KVL_BOTTOM_LIMIT - 1,
                                    (flags & KVL_DRV_TREE_FIT) ? KVL_TREE_FIT : 0,
                                    (flags & KVL_DRV_TREE_SHALLOW) ? 1 : -1, &head, &tail);
            // Building the tree may reorder the blocks, so the page list takes over that order
            // before the rows are drawn.
            follow_placed_order(head);
            if (tree) bitmaps = false;
        }
        if (!bitmaps) {
            // Blocks finished with are passed over for good; in a list in
            // the order of their rows (a text page's lines) the walk also
            // ends at the first block below the row.
            bool in_row_order = true;
            for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b && b->next; b = b->next)
                if (b->next->placed.y < b->placed.y) in_row_order = false;
            KVL_PAGE_BLOCK* open = KVL_PLACED_BLOCKS;
            for (int y = first; y <= last; ++y) {
                int content = 0;
                while (open && open->placed.done) open = open->next;
                for (KVL_PAGE_BLOCK* b = open; b; b = b->next) {
                    // In row order every later block starts below this row too; in any other order
                    // the walk has to go on.
                    if (b->placed.y > y && in_row_order) break;
                    if (b->placed.done || b->placed.y > y || !b->placed.raster) continue;
                    int d = b->placed.raster->depth;
                    // A row begins at one bit per pixel and is deepened when a deeper block
                    // reaches it; what earlier blocks drew is converted.
                    if (d > row_buffer.depth) row_buffer.deepen(d);
                    Block_Row_To_Output(&b->placed, y, &content, row_buffer.bytes.data(),
                                        row_buffer.width, row_buffer.depth);
                    row_buffer.blank = false;
                    // The block has given its last row: with y 100 and height 20 that is row 119.
                    if (y >= block_bottom(b) - 1) b->placed.done = 1;
                }
                // An empty row is not sent; the driver is moved past it when the next filled row
                // comes.
                if (!content) continue;
                // Rows left out before this one: the driver moves on to it.
                if (y != Driver_Row_Counter() + Driver_Pending_Rows()) Driver_Skip_To_Row(y);
                int length = row_buffer.width;
                if (row_buffer.depth == 1 && length % 8) {
                    // Clears the bits beyond the page width: for 13 pixels the second byte is
                    // masked with 0xF8 and keeps five bits.
                    row_buffer.bytes[size_t(length / 8)] &=
                        static_cast<unsigned char>(0xFF << (8 - length % 8));
                }
                Driver_Put_Row(row_buffer.depth, row_buffer.bytes.data(), length);
                // Each new row starts at one bit again, so a colour picture does not make the rest
                // of the page deep. The depth comes first, as clear fills by it.
                row_buffer.depth = 1;
                row_buffer.clear();
            }
        } else {
            int previous = KVL_HEADER_HEIGHT;
            for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) {
                if (!b->placed.raster) continue;
                Driver_Put_Page_Bitmap(b->placed.raster, Block_X(&b->placed), b->placed.y,
                                       b->placed.y, block_bottom(b) - 1, previous,
                                       b->left_margin, b->usable_width);
                // Tells the driver where the block before ended; for the first block it is the
                // header height.
                previous = block_bottom(b);
                b->placed.done = 1;
            }
        }
        if (tree) Driver_Put_Block(tree, KVL_HEADER_HEIGHT, KVL_HEADER_HEIGHT, KVL_BOTTOM_LIMIT);
        if (KVL_DRAW_PAGE_FOOTER) KVL_DRAW_PAGE_FOOTER();
        Driver_End_Page();
    }
    // Also run for pages that were not printed, or their blocks would turn up on the next page.
    Reset_Page_State();
    Free_Block_Tree(tree);
    ++KVL_SHEET_NUMBER;
    ++KVL_PAGE_NUMBER;
    char busy[32];
    std::snprintf(busy, sizeof busy, "Seite: %d", KVL_PAGE_NUMBER);
    Check_Busy_Abort(busy);
    // Has to follow the new page number, which the print range is tested against.
    Update_Page_Output();
    return rewound;
}

void STOREPAGENR_Handler() {
    int n;
    // %i also takes hexadecimal with 0x, and octal with a leading 0.
    if (KVL_CURRENT_FILE && std::fscanf(KVL_CURRENT_FILE, " %i", &n) == 1) Store_Page_Number(n);
}

void NEWPAGE_Handler() {
    // An empty page is not ended, so two of these in a row leave no blank page.
    if (KVL_PLACED_BLOCKS) Output_Page();
}

void SETYPOS_Handler() {
    FILE* f = KVL_CURRENT_FILE;
    // Keeps the lowest position reached before the move, as base 4 below counts from it. This
    // happens even if the mode cannot be read.
    KVL_LOWEST_Y = std::max(KVL_LOWEST_Y, KVL_CURRENT_Y);
    int mode;
    if (!f || std::fscanf(f, " %i", &mode) != 1) return;
    int entry_y = KVL_CURRENT_Y;
    int y;
    // This part of the mode tells what follows: 0x300 stores the position in a slot, 0x400 returns
    // to one, 0x200 gives dots, and anything else centimetres.
    int kind = mode & 0xF00;
    if (kind == 0x300 || kind == 0x400) {
        int slot;
        if (std::fscanf(f, " %i", &slot) != 1 || slot < 0 || slot > 9) return;
        if (kind == 0x300) {
            // Stored relative to the page body, with the height of a waiting heading included, so
            // the slot points below that heading.
            KVL_Y_SLOTS[slot] = KVL_CURRENT_Y - KVL_BODY_TOP + Pending_Heading_Height();
            return;
        }
        y = KVL_BODY_TOP + KVL_Y_SLOTS[slot];
    } else {
        int value;
        if (kind == 0x200) {
            if (std::fscanf(f, " %i", &value) != 1) return;
        } else {
            float cm;
            if (std::fscanf(f, " %f", &cm) != 1) return;
            // At 300 dots per inch 1 cm gives 3000 / 25.4, cut to 118.
            value = cm_to_dots(cm);
        }
        bool content = KVL_PLACED_BLOCKS != nullptr;
        // With 0x2000 alone the distance counts on an empty page, with 0x4000 alone on a page with
        // content; with both it is 0.
        if (mode & 0x2000) {
            if (content || (mode & 0x4000)) value = 0;
        } else if (mode & 0x4000) {
            if (!content) value = 0;
        }
        // The lowest digit picks the base: body top, bottom limit, lowest position, or else the
        // current one. Going up from the bottom limit takes a negative value.
        switch (mode & 0xF) {
        case 2: y = KVL_BODY_TOP + value; break;
        case 3: y = KVL_BOTTOM_LIMIT + value; break;
        case 4: y = KVL_LOWEST_Y + value; break;
        default: y = KVL_CURRENT_Y + value; break;
        }
    }
    if (y < KVL_BODY_TOP) {
        y = KVL_BODY_TOP;
    } else if (y > KVL_BOTTOM_LIMIT) {
        // A target below the limit ends the page instead, and the position is then the top of the
        // new one.
        Output_Page();
        return;
    }
    // With 0x1000 the position stays as it was; the keyword then serves to end the page if the
    // target does not fit.
    KVL_CURRENT_Y = (mode & 0x1000) ? entry_y : y;
    if (mode & 0x1000) return;
    int group = 0;
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next)
        if (block_bottom(b) <= y) group = std::max(group, b->placed.number);
    KVL_BLOCK_SEQUENCE = group;
}
