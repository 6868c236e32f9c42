// The number store that all programs of a desk share: the last fifty
// numbers used, as texts in the desk's shared block, most recent first; its
// sheet "QVE - Zahlenablage" hands a stored number to the float field being
// edited. And visual numbers: screen rectangles registered with the value
// they show, stored by a click.
//
// Any program of the user may write the block, so the count and every slot
// are read clamped and cut, and every read and update holds the block's
// lock: concurrent programs never tear an entry.
#include "sheet_int.h"

#include "qvefont.h"
#include "qvemouse.h"

#include "plat/env.h"
#include "plat/shm.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const char* Global_Data_Storage_Name() {
    static char name[128];
    std::string tag;
    if (plat_env_get("TROVSTORAGETAG", tag) && !tag.empty())
        std::snprintf(name, sizeof name, "Windows_Global_Data_Storage-%s", tag.c_str());
    else
        std::snprintf(name, sizeof name, "Windows_Global_Data_Storage");
    return name;
}

namespace {

PLAT_SHM g_block;
bool g_mapped = false;

constexpr int k_text_max = NUMBER_STORAGE_SLOT - 1;

unsigned char* slot(int i) {
    return static_cast<unsigned char*>(g_block.addr) + NUMBER_STORAGE_SLOTS_AT +
           i * NUMBER_STORAGE_SLOT;
}

int read_count() {
    int32_t n = 0;
    std::memcpy(&n, static_cast<unsigned char*>(g_block.addr) + NUMBER_STORAGE_COUNT_AT, 4);
    return std::clamp<int32_t>(n, 0, NUMBER_STORAGE_SLOTS);
}

void write_count(int n) {
    int32_t v = n;
    std::memcpy(static_cast<unsigned char*>(g_block.addr) + NUMBER_STORAGE_COUNT_AT, &v, 4);
}

// Slot i as a text of at most 21 characters, whatever the block holds.
void read_slot(int i, char* out) {
    std::memcpy(out, slot(i), k_text_max);
    out[k_text_max] = 0;
}

void write_slot(int i, const char* text) {
    std::memset(slot(i), 0, NUMBER_STORAGE_SLOT);
    std::memcpy(slot(i), text, std::min(std::strlen(text), size_t(k_text_max)));
}

} // namespace

unsigned char* Map_Global_Data_Storage() {
    if (g_mapped) {
        if (plat_shm_live(&g_block)) return static_cast<unsigned char*>(g_block.addr);
        // The desktop that made the block has ended: its block counts as
        // absent (a new desktop's is opened anew). The old memory stays
        // mapped, as a caller may still hold a pointer into it; only the
        // handle lets go, and with it the name of the stale block.
        PLAT_SHM stale = g_block;
        stale.addr = nullptr;
        plat_shm_close(&stale);
        g_block = PLAT_SHM{};
        g_mapped = false;
    }
    int r = plat_shm_open(Global_Data_Storage_Name(), GLOBAL_DATA_STORAGE_SIZE, &g_block);
    if (r == -ENOENT) {
        std::printf("Can't access MapFile\n");
        return nullptr;
    }
    if (r != 0) {
        std::printf("Can't address MapFile\n");
        return nullptr;
    }
    g_mapped = true;
    return static_cast<unsigned char*>(g_block.addr);
}

void Flush_Global_Data_Storage() {
    // The block is shared memory: every program sees an update at once.
}

void Unmap_Global_Data_Storage() {
    if (!g_mapped) return;
    plat_shm_close(&g_block);
    g_block = PLAT_SHM{};
    g_mapped = false;
}

void Init_Number_Storage() {}
void ReInit_Number_Storage() {}
void Exit_Number_Storage() {}

int Fill_Number_Storage(double x) {
    if (!Map_Global_Data_Storage()) return 0;
    if (x == 0.0 || !std::isfinite(x)) return 1;
    char text[64];
    bool fixed = (x > 0.01 && x < 99999999.0) || (x < -0.01 && x > -9999999.0);
    std::snprintf(text, sizeof text, fixed ? "%14.5f" : "%14g", x);
    text[k_text_max] = 0;
    plat_shm_lock(&g_block);
    int n = read_count();
    char texts[NUMBER_STORAGE_SLOTS][NUMBER_STORAGE_SLOT];
    for (int i = 0; i < n; ++i) read_slot(i, texts[i]);
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i)
        if (std::strcmp(texts[i], text) == 0) found = i;
    if (found != 0) {
        int moved = found > 0 ? found : std::min(n, NUMBER_STORAGE_SLOTS - 1);
        for (int i = moved; i > 0; --i) write_slot(i, texts[i - 1]);
        write_slot(0, text);
        if (found < 0) write_count(std::min(n + 1, NUMBER_STORAGE_SLOTS));
        else write_count(n);
    }
    plat_shm_unlock(&g_block);
    Flush_Global_Data_Storage();
    return 2;
}

int Read_Number_Storage(char out[][NUMBER_STORAGE_SLOT], int max) {
    if (!Map_Global_Data_Storage()) return 0;
    plat_shm_lock(&g_block);
    int n = std::min(read_count(), max);
    for (int i = 0; i < n; ++i) read_slot(i, out[i]);
    plat_shm_unlock(&g_block);
    return n;
}

void Get_Number_from_Storage() {
    if (!Map_Global_Data_Storage()) return;
    static char texts[NUMBER_STORAGE_SLOTS][NUMBER_STORAGE_SLOT];
    static int selection = 0;
    int n = Read_Number_Storage(texts, NUMBER_STORAGE_SLOTS);
    // As wide as its title needs in the title bar's font (the bar keeps 45
    // pixels for its disc and edges), at least 161.
    static const char* const title = "QVE - Zahlenablage";
    Pop_RFont(0x1000);
    int title_width = 0;
    if (pxQTxX(title, int(std::strlen(title)), &title_width, nullptr, nullptr, nullptr) != 0) title_width = 0;
    Push_RFont();
    const int half = std::max(80, (title_width + 45 + 1) / 2);
    int x1 = M_XPOS - half, y1 = M_YPOS - 30, x2 = M_XPOS + half, y2 = M_YPOS + 35;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    int shape = currentMouseCursor();
    setMouseCursor(0);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 0, title, 1, 0);
    selection = 0;
    int list = Add_Stringlist_to_PS(x1 + 8, y1 + 36, 1, 1, 14, 10, NUMBER_STORAGE_SLOTS,
                                    &selection);
    for (int i = 0; i < n; ++i) Fill_Stringlist_of_PS(list, PS_Sheet_Color(5), texts[i]);
    Activate_Prop_Sheet();
    pxFlsh();
    int r = Quick_Edit_Prop_Sheet(list);
    double v = 0.0;
    if (r >= 0 && selection >= 0 && selection < n && PS_Read_Float(texts[selection], &v)) {
        FLOAT_EXTERN_VALUE = v;
        GET_FLOAT_EXTERN_MODE = 1;
    } else {
        GET_FLOAT_EXTERN_MODE = 0;
    }
    Undefine_Prop_Sheet();
    setMouseCursor(shape);
}

// ---- visual numbers --------------------------------------------------------------------------

namespace {

struct VisualNumber {
    int x0, y0, x1, y1;
    double value;
};
struct VisualLayer {
    int capacity, count;
    int* dx;
    int* dy;
    VisualNumber* entries;
};

constexpr int k_layers = 20;
VisualLayer g_layers[k_layers];
int g_top = -1;
int g_no_offset = 0;

} // namespace

int Define_Visual_Number_Layer(int capacity) {
    if (g_top >= k_layers - 1) {
        std::printf("Visual_Number_Layer: Stack-Overflow\n");
        return 0;
    }
    capacity = std::max(capacity, 1);
    VisualNumber* e = static_cast<VisualNumber*>(std::calloc(size_t(capacity), sizeof(VisualNumber)));
    if (!e) return 0;
    g_layers[++g_top] = VisualLayer{capacity, 0, &g_no_offset, &g_no_offset, e};
    return 1;
}

void Undefine_Visual_Number_Layer() {
    if (g_top < 0) {
        std::printf("Visual_Number_Layer: Stack-Underflow\n");
        return;
    }
    std::free(g_layers[g_top].entries);
    g_layers[g_top--] = VisualLayer{};
}

int Add_Visual_Number(int x0, int y0, int x1, int y1, double value) {
    if (g_top < 0) {
        std::printf("Add_Visual_Number: No Layer defined\n");
        return -1;
    }
    VisualLayer& l = g_layers[g_top];
    if (l.count >= l.capacity) {
        std::printf("Add_Visual_Number: Number Overflow\n");
        return -1;
    }
    l.entries[l.count] = VisualNumber{x0, y0, x1, y1, value};
    return l.count++;
}

void Change_Visual_Number_Value(int index, double value) {
    if (g_top < 0) {
        std::printf("Add_Visual_Number: No Layer defined\n");
        return;
    }
    VisualLayer& l = g_layers[g_top];
    if (index < 0 || index >= l.count) {
        std::printf("Change_Visual_Number_Value: Undefined num\n");
        return;
    }
    l.entries[index].value = value;
}

void Use_Visual_Number_Pick_Offsets(int* dx, int* dy) {
    if (g_top < 0) {
        std::printf("Add_Visual_Number: No Layer defined\n");
        return;
    }
    g_layers[g_top].dx = dx ? dx : &g_no_offset;
    g_layers[g_top].dy = dy ? dy : &g_no_offset;
}

int Search_and_Store_Visual_Number(int x, int y) {
    if (g_top < 0) return -1;
    const VisualLayer& l = g_layers[g_top];
    int dx = *l.dx, dy = *l.dy;
    for (int i = l.count - 1; i >= 0; --i) {
        const VisualNumber& e = l.entries[i];
        if (x < e.x0 + dx || x > e.x1 + dx || y < e.y0 + dy || y > e.y1 + dy) continue;
        Show_Visual_Number_Message(e.x0 + dx, e.y0 + dy, e.x1 + dx, e.y1 + dy);
        return Fill_Number_Storage(e.value);
    }
    return -1;
}

void Show_Visual_Number_Message(int x0, int y0, int x1, int y1) {
    int v[4];
    pxQVwp(&v[0], &v[1], &v[2], &v[3]);
    pxView(0, 0, PS_Screen_Width() - 1, PS_Screen_Height() - 1);
    Pop_RFont(0);
    PS_Keep_Fg keep;
    int gw = RFONT_WIDTH + RFONT_SPACE, gh = RFONT_HEIGHT;
    int bw = 11 * gw + 10, bh = gh + 6;
    int bx = x0 - 1 <= 20 ? x0 + 9 : x0 - 11;
    int by = y1 + 1 < PS_Screen_Height() - 3 * bh ? y1 + 6 : y0 - 1 - bh - 5;
    int sx1 = std::min(x0 - 1, bx), sy1 = std::min(y0 - 1, by);
    int sx2 = std::max(x1 + 1, bx + bw + PS_Shadow_Dx), sy2 = std::max(y1 + 1, by + bh + PS_Shadow_Dy);
    PS_SAVED_RECT saved{};
    msHdCu();
    PS_Save_Rect(&saved, sx1, sy1, sx2, sy2);
    Draw_Prop_Sheet_Box(bx, by, bx + bw, by + bh);
    pxFgc(0);
    pxText(bx + 5, by + gh, "gespeichert", 11);
    pxFlsh();
    QVE_MESSAGE rec;
    InitQVEMessage(&rec);
    for (int i = 0; i < 6; ++i) {
        pxSBop(3);
        pxFgc(1);
        pxRect(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
        pxSBop(0);
        pxFlsh();
        rec.timeout = 200;
        GetQVEMessage(QVE_TIMEOUT, &rec);
    }
    rec.timeout = 500;
    GetQVEMessage(QVE_TIMEOUT, &rec);
    PS_Restore_Rect(&saved);
    msShCu();
    pxFlsh();
    Push_RFont();
    pxView(v[0], v[1], v[2], v[3]);
}
