// The print-list bit fonts of a print run.
#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvloutput/winfont.h"

#include "plat/env.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Fills a fixed set of global font pointers for a print run, either from .BFF files in one base
// folder or by rendering Windows fonts, and then copies them into index tables and roles.
// Load_Bit_Fonts drives this: it frees the previous set, picks the source by KVL_FONT_CLASS and
// fills the tables last, because they hold nothing but copies of the pointers. A font that cannot
// be had ends the process there. Load_Bit_Font stands apart: it loads a single font below the DATA
// folder for its caller and returns null on failure.
int KVL_FONT_CLASS = 0;
// The value 1 puts the M monospaced fonts at indices 0 and 1; other values put the S fonts there.
int KVL_MONO_SIZE_OPTION = 0;
// When nonzero, Apply_Layout_Mono_Option falls back to this value and ignores bit 0x10 of its
// word.
int KVL_MONO_SIZE_DEFAULT = 0;

BITFONT* KVL_FONT_SMALL = nullptr;
BITFONT* KVL_FONT_NORMAL = nullptr;
BITFONT* KVL_FONT_BIG = nullptr;
BITFONT* KVL_FONT_HUGE = nullptr;
BITFONT* KVL_FONT_TINY = nullptr;
BITFONT* KVL_FONT_MONO_SMALL_M = nullptr;
BITFONT* KVL_FONT_MONO_NORMAL_M = nullptr;
BITFONT* KVL_FONT_MONO_SMALL_S = nullptr;
BITFONT* KVL_FONT_MONO_NORMAL_S = nullptr;
BITFONT* KVL_FONT_MONO_TINY = nullptr;

BITFONT* KVL_FONT_TABLE[KVL_FONT_INDICES];
// Runs parallel to KVL_FONT_TABLE: the same index gives the companion font, which can be the font
// itself (2 and 10) or null (11).
BITFONT* KVL_INDEX_FONT_TABLE[KVL_FONT_INDICES];
KVL_FONT_ROLE_NAMES KVL_FONT_ROLES;
KVL_EXPORT_FONT_DESCRIPTOR KVL_EXPORT_FONT_DESCRIPTORS[KVL_FONT_INDICES];
const KVL_WIN_FONT_SET* KVL_TEXT_FONT_SET = nullptr;
const KVL_WIN_FONT_SET* KVL_TABLE_FONT_SET = nullptr;

namespace {

// Stays within 1 to 3, since Set_Bit_Font_Family refuses other values.
int default_family = 2;

// Free_Bit_Fonts finds the fonts to free through this list alone, so a new global font pointer has
// to be entered here too.
BITFONT** const slots[] = {&KVL_FONT_SMALL,         &KVL_FONT_NORMAL,       &KVL_FONT_BIG,
                           &KVL_FONT_HUGE,          &KVL_FONT_TINY,         &KVL_FONT_MONO_SMALL_M,
                           &KVL_FONT_MONO_NORMAL_M, &KVL_FONT_MONO_SMALL_S, &KVL_FONT_MONO_NORMAL_S,
                           &KVL_FONT_MONO_TINY};

BITFONT** const roles[] = {&KVL_FONT_ROLES.index0,        &KVL_FONT_ROLES.index1,
                           &KVL_FONT_ROLES.index0_companion, &KVL_FONT_ROLES.index1_companion,
                           &KVL_FONT_ROLES.small,          &KVL_FONT_ROLES.normal,
                           &KVL_FONT_ROLES.tiny,           &KVL_FONT_ROLES.mono_normal_m,
                           &KVL_FONT_ROLES.mono_normal_s};

// The set cannot be had: the run cannot go on.
[[noreturn]] void font_failed(const char* what) {
    std::printf("Loading %s BitFont failed\n", what);
    std::fflush(stdout);
    std::exit(2);
}

// Does not return null, so callers can set the spacing of the result at once.
BITFONT* load(const char* file, const char* what) {
    std::string path = KVL_FOLDERS.base + "\\" + file;
    BITFONT* f = Bitfont_Load(path.c_str());
    if (!f) font_failed(what);
    return f;
}

// Needs the font pointers in their final state. In class 0 the Small, Normal, Big and Huge
// pointers are null, and so are the entries copied from them.
void fill_tables() {
    bool m = KVL_MONO_SIZE_OPTION == 1;
    BITFONT** t = KVL_FONT_TABLE;
    BITFONT** c = KVL_INDEX_FONT_TABLE;
    t[0] = m ? KVL_FONT_MONO_NORMAL_M : KVL_FONT_MONO_NORMAL_S;
    c[0] = m ? KVL_FONT_MONO_NORMAL_S : KVL_FONT_MONO_TINY;
    t[1] = m ? KVL_FONT_MONO_SMALL_M : KVL_FONT_MONO_SMALL_S;
    c[1] = m ? KVL_FONT_MONO_SMALL_S : KVL_FONT_MONO_TINY;
    t[2] = KVL_FONT_TINY, c[2] = KVL_FONT_TINY;
    t[3] = KVL_FONT_SMALL, c[3] = KVL_FONT_TINY;
    t[4] = KVL_FONT_NORMAL, c[4] = KVL_FONT_SMALL;
    t[5] = KVL_FONT_BIG, c[5] = KVL_FONT_NORMAL;
    t[6] = KVL_FONT_MONO_SMALL_M, c[6] = KVL_FONT_MONO_SMALL_S;
    t[7] = KVL_FONT_MONO_NORMAL_M, c[7] = KVL_FONT_MONO_NORMAL_S;
    t[8] = KVL_FONT_MONO_SMALL_S, c[8] = KVL_FONT_MONO_TINY;
    t[9] = KVL_FONT_MONO_NORMAL_S, c[9] = KVL_FONT_MONO_TINY;
    t[10] = KVL_FONT_MONO_TINY, c[10] = KVL_FONT_MONO_TINY;
    t[11] = KVL_FONT_HUGE, c[11] = nullptr;
    KVL_FONT_ROLES.index0 = t[0];
    KVL_FONT_ROLES.index1 = t[1];
    KVL_FONT_ROLES.index0_companion = c[0];
    KVL_FONT_ROLES.index1_companion = c[1];
    KVL_FONT_ROLES.small = KVL_FONT_SMALL;
    KVL_FONT_ROLES.normal = KVL_FONT_NORMAL;
    KVL_FONT_ROLES.tiny = KVL_FONT_TINY;
    KVL_FONT_ROLES.mono_normal_m = KVL_FONT_MONO_NORMAL_M;
    KVL_FONT_ROLES.mono_normal_s = KVL_FONT_MONO_NORMAL_S;
    KVL_FONT_ROLES.mono_text_flags = 0x4000;
}

void load_family_files() {
    // Indexed by class; the empty entry only keeps the place of class 0, which does not come here.
    // Class 4 gives "SWISS#S.BFF" for the small font, and classes 5 and 6 read the same files.
    static const char* const stems[] = {"", "TIMES_", "TIMES#", "SWISS_", "SWISS#", "SCRIPT_",
                                        "SCRIPT_"};
    std::string stem = stems[KVL_FONT_CLASS];
    KVL_FONT_SMALL = load((stem + "S.BFF").c_str(), "Small");
    Bitfont_Set_Spacing(KVL_FONT_SMALL, 1);
    KVL_FONT_NORMAL = load((stem + "M.BFF").c_str(), "Normal");
    KVL_FONT_BIG = load((stem + "L.BFF").c_str(), "Big");
    KVL_FONT_HUGE = load((stem + "H.BFF").c_str(), "HUGE");
}

void load_shared_files() {
    KVL_FONT_MONO_TINY = load("TINY_S.BFF", "Tiny");
    // In classes 1 and 3 two pointers share one font, so TINY_S.BFF has to be loaded first.
    if (KVL_FONT_CLASS == 1 || KVL_FONT_CLASS == 3) KVL_FONT_TINY = KVL_FONT_MONO_TINY;
    else KVL_FONT_TINY = load("TINY#S.BFF", "Tiny");
    KVL_FONT_MONO_SMALL_M = load("MONOS_M.BFF", "Small-Monospaced");
    Bitfont_Set_Spacing(KVL_FONT_MONO_SMALL_M, -2);
    KVL_FONT_MONO_NORMAL_M = load("MONON_M.BFF", "Normal-Monospaced");
    Bitfont_Set_Spacing(KVL_FONT_MONO_NORMAL_M, -2);
    KVL_FONT_MONO_SMALL_S = load("MONOS_S.BFF", "Small-Monospaced");
    Bitfont_Set_Spacing(KVL_FONT_MONO_SMALL_S, -1);
    KVL_FONT_MONO_NORMAL_S = load("MONON_S.BFF", "Normal-Monospaced");
    Bitfont_Set_Spacing(KVL_FONT_MONO_NORMAL_S, -1);
}

// Class 7: every font rendered from the device's Windows font sets.
void render_windows_fonts() {
    // The index is the place in KVL_EXPORT_FONT_DESCRIPTORS and has to match the index fill_tables
    // gives the same font.
    struct Entry {
        BITFONT** slot;
        int index;
        bool mono;
        double height, weight;
        const char* what;
    };
    const Entry entries[] = {
        {&KVL_FONT_SMALL, 3, false, 0.75, 1.0, "Small"},
        {&KVL_FONT_NORMAL, 4, false, 1.0, 1.0, "Normal"},
        {&KVL_FONT_BIG, 5, false, 1.25, 1.5, "Big"},
        {&KVL_FONT_HUGE, 11, false, 1.4, 1.5, "Huge"},
        {&KVL_FONT_TINY, 2, false, 0.6, 1.0, "Tiny"},
        {&KVL_FONT_MONO_SMALL_M, 6, true, 1.0, 1.0, "Normal-Monospaced"},
        {&KVL_FONT_MONO_NORMAL_M, 7, true, 1.0, 1.3, "Normal-Monospaced"},
        {&KVL_FONT_MONO_SMALL_S, 8, true, 0.75, 1.0, "Small-Monospaced"},
        {&KVL_FONT_MONO_NORMAL_S, 9, true, 0.75, 1.3, "Small-Monospaced"},
        {&KVL_FONT_MONO_TINY, 10, true, 0.6, 1.0, "Tiny-Monospaced"},
    };
    // The larger resolution sets the scale against 300: a device of 600 by 300 gives 2.0, so the
    // small font is requested with height 0.75 * 2.0 = 1.5.
    double base = double(KVL_DEVICE_RES_X > KVL_DEVICE_RES_Y ? KVL_DEVICE_RES_X : KVL_DEVICE_RES_Y) /
                  300.0;
    for (const Entry& e : entries) {
        const KVL_WIN_FONT_SET* set = e.mono ? KVL_TABLE_FONT_SET : KVL_TEXT_FONT_SET;
        KVL_FONT_REQUEST req = {e.height * base, 1.0, e.weight};
        BITFONT* f = Render_Windows_Font_Set(set, &req);
        if (!f) font_failed(e.what);
        *e.slot = f;
        KVL_EXPORT_FONT_DESCRIPTORS[e.index] = {set, req};
    }
    // Indices 0 and 1 have no font of their own. Their descriptors are copies chosen by the same
    // test as in fill_tables, and the loop must have filled 6 to 9 before.
    bool m = KVL_MONO_SIZE_OPTION == 1;
    KVL_EXPORT_FONT_DESCRIPTORS[0] = KVL_EXPORT_FONT_DESCRIPTORS[m ? 7 : 9];
    KVL_EXPORT_FONT_DESCRIPTORS[1] = KVL_EXPORT_FONT_DESCRIPTORS[m ? 6 : 8];
}

} // namespace

// Freeing first lets the set be loaded again without losing the old fonts. The result is 1
// whenever the call returns, since a failed font exits the process.
int Load_Bit_Fonts() {
    Free_Bit_Fonts();
    if (KVL_FONT_CLASS > 7) KVL_FONT_CLASS = 7;
    if (KVL_FONT_CLASS == 7) {
        render_windows_fonts();
    } else {
        if (KVL_FONT_CLASS >= 1) load_family_files();
        load_shared_files();
    }
    fill_tables();
    return 1;
}

void Free_Bit_Fonts() {
    // Each font once, however many slots and names share it.
    for (BITFONT** s : slots) {
        BITFONT* f = *s;
        if (!f) continue;
        // Clears every pointer to the font, the current one included, before it is freed. A second
        // pointer to a shared font is then null when the outer loop gets there, so no font is
        // freed twice.
        for (BITFONT** t : slots)
            if (*t == f) *t = nullptr;
        Bitfont_Free(f);
    }
    // Roles and tables still hold copies of the freed pointers, so they are cleared as well.
    for (BITFONT** r : roles) *r = nullptr;
    for (int i = 0; i < KVL_FONT_INDICES; ++i) {
        KVL_FONT_TABLE[i] = KVL_INDEX_FONT_TABLE[i] = nullptr;
        KVL_EXPORT_FONT_DESCRIPTORS[i] = {};
    }
    KVL_FONT_ROLES.mono_text_flags = 0;
    Forget_Export_Font_Mapping();
}

// For indices 3, 4, 5 and 11 the result points into a static string and holds only until the next
// call for one of these; the other names are literals. Family 2 with hash_variant 1 and index 5
// gives "SWISS#L.BFF".
const char* Bit_Font_File_Name(int family, int hash_variant, int font_index) {
    static std::string name;
    if (family < 1 || family > 3) family = default_family;
    switch (font_index) {
    case 0:
    case 7: return "MONON_M.BFF";
    case 1:
    case 6: return "MONOS_M.BFF";
    // Family 3 gets the # file whatever hash_variant says; families 1 and 2 get it only for
    // hash_variant 1.
    case 2: return hash_variant == 1 || family == 3 ? "TINY#S.BFF" : "TINY_S.BFF";
    case 8: return "MONOS_S.BFF";
    case 9: return "MONON_S.BFF";
    case 10: return "TINY_S.BFF";
    case 3:
    case 4:
    case 5:
    case 11: {
        const char* stem = family == 1   ? (hash_variant == 1 ? "TIMES#" : "TIMES_")
                           : family == 2 ? (hash_variant == 1 ? "SWISS#" : "SWISS_")
                                         : "SCRIPT_";
        char size = font_index == 3 ? 'S' : font_index == 4 ? 'M' : font_index == 5 ? 'L' : 'H';
        name = std::string(stem) + size + ".BFF";
        return name.c_str();
    }
    default: return "";
    }
}

// The font is not entered in the global pointers, so Free_Bit_Fonts does not reach it; the caller
// releases it with Free_Bit_Font.
BITFONT* Load_Bit_Font(int family, int hash_variant, int resolution, int font_index) {
    std::string data;
    // The index is checked here because an unknown one would yield an empty file name and a path
    // that names just the folder.
    if (!plat_env_get("DATA", data) || font_index < 0 || font_index > 11) return nullptr;
    // A resolution other than 180 or 360 falls back to the 300 folder.
    const char* folder = resolution == 180 ? "\\F180X180" : resolution == 360 ? "\\F360X360"
                                                                              : "\\F300X300";
    std::string path = data + folder + "\\" + Bit_Font_File_Name(family, hash_variant, font_index);
    return Bitfont_Load(path.c_str());
}

void Free_Bit_Font(BITFONT* font) {
    if (font) Bitfont_Free(font);
}

// A number outside 1 to 3 changes nothing, but the current family is still returned.
int Set_Bit_Font_Family(int n) {
    int previous = default_family;
    if (n >= 1 && n <= 3) default_family = n;
    return previous;
}

int Get_Bit_Font_Family() { return default_family; }

// With a = 20, m = 60 and spacing 0, the excess of 40 is capped at 1.5 * 20 = 30, and the width is
// 20 + 0.3 * 30 = 29. A missing font or header gives 0 for both results.
int Bit_Font_Char_Width(const BITFONT* font, int* out_excess) {
    if (!font || !font->header) {
        if (out_excess) *out_excess = 0;
        return 0;
    }
    const unsigned char* h = font->header;
    // Both values are stored low byte first; the cast to 16 bits keeps the sign, so FF FF reads as
    // -1 and not 65535.
    int a = int16_t(h[50] | (h[51] << 8));
    int m = int16_t(h[52] | (h[53] << 8));
    int excess = 0;
    if (m >= a) {
        excess = m - a;
        int limit = int(1.5 * a);
        if (excess > limit) excess = limit;
    }
    if (out_excess) *out_excess = excess;
    return int(a + 0.3 * excess + font->spacing + 0.5);
}

// Switches indices 0 and 1 and their roles without loading anything. Called before the fonts are
// loaded it copies null pointers, but the stored option takes effect when fill_tables runs.
void Select_Text_Fonts(int n) {
    KVL_MONO_SIZE_OPTION = n;
    bool m = n == 1;
    KVL_FONT_TABLE[0] = m ? KVL_FONT_MONO_NORMAL_M : KVL_FONT_MONO_NORMAL_S;
    KVL_INDEX_FONT_TABLE[0] = m ? KVL_FONT_MONO_NORMAL_S : KVL_FONT_MONO_TINY;
    KVL_FONT_TABLE[1] = m ? KVL_FONT_MONO_SMALL_M : KVL_FONT_MONO_SMALL_S;
    KVL_INDEX_FONT_TABLE[1] = m ? KVL_FONT_MONO_SMALL_S : KVL_FONT_MONO_TINY;
    KVL_FONT_ROLES.index0 = KVL_FONT_TABLE[0];
    KVL_FONT_ROLES.index1 = KVL_FONT_TABLE[1];
    KVL_FONT_ROLES.index0_companion = KVL_INDEX_FONT_TABLE[0];
    KVL_FONT_ROLES.index1_companion = KVL_INDEX_FONT_TABLE[1];
}

// With a default of 0, word 0x12 selects 2, 0x13 selects 1 and 0x03 selects 0, because bit 0x10 is
// not set. With a default of 1, 0x02 selects 2 and 0x05 keeps 1.
void Apply_Layout_Mono_Option(int word) {
    int d = KVL_MONO_SIZE_DEFAULT, low = word & 0xF, n;
    if (d != 0) n = low == 2 ? 2 : low == 3 ? 1 : d;
    else n = !(word & 0x10) ? 0 : low == 2 ? 2 : 1;
    Select_Text_Fonts(n);
}

// Uses the codes that Apply_Layout_Mono_Option reads from the low four bits; option 0 also comes
// out as 3.
int Layout_Mono_Option_Code() { return KVL_MONO_SIZE_OPTION == 2 ? 2 : 3; }
