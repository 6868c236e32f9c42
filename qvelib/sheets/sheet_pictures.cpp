// The button pictures of the sheets, drawn here as text art and turned
// into 1-bit tables at compile time: the ten standard pictures with the
// coloured versions of eight of them (one art per picture, a digit per
// layer), check box and radio button, the title-bar buttons, the small
// cancel button, the four arrows and the empty move picture. Also the
// drawing helpers that all sheet drawing shares.
#include "sheet_int.h"

#include "plat/text.h"

#include <cstddef>

namespace {

// ---- text art to bits ------------------------------------------------------------

template <int W, int H> struct Bits {
    // Each row starts on a new byte: a picture 22 wide and 20 high takes 3 bytes per row, 60 in
    // all.
    unsigned char b[H * ((W + 7) / 8)];
};

// Written out as a loop because std::strlen cannot be relied on in constant expressions.
constexpr int art_length(const char* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

constexpr bool in_set(char c, const char* set) {
    for (int i = 0; set[i]; ++i)
        if (set[i] == c) return true;
    return false;
}

// Bits of a W x H picture: set where the art (aw x ah, placed at (dx, dy))
// has one of the characters of `ink`.
template <int W, int H, int AH>
constexpr Bits<W, H> art_bits(const char* const (&art)[AH], const char* ink, int dx = 0,
                              int dy = 0) {
    // Starts with all bits clear, so only ink sets pixels, and the rows and columns that an offset
    // leaves free stay empty.
    Bits<W, H> out{};
    constexpr int bpr = (W + 7) / 8;
    const int aw = art_length(art[0]);
    for (int r = 0; r < AH; ++r) {
        // The tables are constinit, so reaching a throw stops the build instead of raising
        // anything at run time: a row of the wrong length never gets into the program.
        if (art_length(art[r]) != aw) throw "Zeilen verschieden lang";
        for (int c = 0; c < aw; ++c) {
            int x = c + dx, y = r + dy;
            // The offset counts here: art 21 wide placed at dx 1 needs W of at least 22.
            if (x >= W || y >= H) throw "Bild zu gross";
            // The leftmost pixel is the highest bit of its byte. In a picture 22 wide, x 9 and y 2
            // fall in byte 2 * 3 + 1 = 7, with the bit 0x80 >> 1 = 0x40.
            if (in_set(art[r][c], ink)) out.b[y * bpr + x / 8] |= (unsigned char)(0x80 >> (x % 8));
        }
    }
    return out;
}

// Each digit names a row of the matching colour table, counted from 1: here 1 is green, 2 grey and
// 3 white. A dot belongs to no layer, so the button shows through. The one-colour picture keeps
// only the 1s.
constexpr const char* k_ok_art[] = {
    ".....................",
    "...............333...",
    "..............33111..",
    ".............3311112.",
    "............33111112.",
    "...........331111122.",
    "...........31111112..",
    ".333......331111122..",
    ".3111....331111122...",
    ".31111..331111122....",
    "..11111331111122.....",
    "...111111111112......",
    "....11111111122......",
    ".....111111122.......",
    "......1111122........",
    ".......11122.........",
    "........222..........",
    ".....................",
    ".....................",
};
// Uses the digits like the art above, with a slightly lighter grey for 2.
constexpr const char* k_partok_art[] = {
    ".........3...........",
    "........331..........",
    ".......33111.........",
    "......3311122........",
    ".3....311112.........",
    "331..3311122.....3...",
    ".1113311122.....331..",
    "..11111112.....33111.",
    "...1111122....3311122",
    "....11122....3311112.",
    ".....1223....3111122.",
    "......2331..3311122..",
    "........1113311112...",
    ".........111111122...",
    "..........1111122....",
    "...........11122.....",
    "............122......",
    ".............2.......",
    ".....................",
};
// The red strokes are digit 2 here, with 1 the grey and 3 the white edge, so the one-colour
// picture takes its ink from 2 instead of 1.
constexpr const char* k_break_art[] = {
    ".....................",
    "...3...........3.....",
    "..332.........332....",
    "...222.......33222...",
    "....222.....3322211..",
    ".....222...3322211...",
    "......222.3322211....",
    ".......222322211.....",
    "........2222211......",
    ".......3322211.......",
    "......3322222........",
    ".....332221222.......",
    "....3322211.222......",
    "...3322211...222.....",
    "..3322211.....222....",
    "...22211.......222...",
    "....211.........211..",
    ".....1...........1...",
    ".....................",
};
// As with the cancel art, the main colour is digit 2, a blue, and supplies the one-colour picture.
constexpr const char* k_help_art[] = {
    "........333..........",
    "......3332223........",
    ".....332222222.......",
    "....33222222222......",
    "....322222122222.....",
    "....3222111.12221....",
    "....32221...32221....",
    ".....2221....2221....",
    "......2113....211....",
    ".......1332....1.....",
    "........3222.........",
    "........32221........",
    ".........2221........",
    "..........211........",
    "........3331.........",
    "........3222.........",
    "........32221........",
    ".........2221........",
    "..........111........",
};
// Four layers: 1 is the black outline, 2 and 3 are two greys and 4 is white. The one-colour
// picture shows the outline alone.
constexpr const char* k_more_art[] = {
    ".....................",
    ".....................",
    ".....................",
    ".....................",
    ".....................",
    ".....................",
    "..11111111111111111..",
    ".1333333333333333331.",
    "22344444434444444431.",
    "22333333333333333331.",
    "2233333333111111111..",
    "22333333333331.......",
    "22333333331111.......",
    "22333333333331.......",
    "2233333333111........",
    ".133333333331........",
    "..1111111111.........",
    ".....................",
    ".....................",
};
// The only standard art 34 columns wide instead of 21, so its tables have sizes of their own.
// Digit 2 is the green arrow, 3 the red one; the one-colour picture keeps both along with the
// black outline.
constexpr const char* k_copy_art[] = {
    "..................................",
    "............11111111111...........",
    ".......2....15555555551...........",
    ".......22...15555555551...........",
    ".......222..15444444451...........",
    ".22222222.2.15555555551...........",
    ".22222222.2.15555555551...........",
    ".......222..15444444451...........",
    ".......22...15555555551.......3...",
    ".......2....15555555551.......33..",
    "............15444444451.......333.",
    "............15555555551.33333333.3",
    "............15555555551.33333333.3",
    "............15444444451.......333.",
    "............15555555551.......33..",
    "............15555555551.......3...",
    "............15555555551...........",
    "............11111111111...........",
    "..................................",
};
// Six layers; digit 1 draws the black lines, which are all that the one-colour picture shows. The
// fill digits 2 to 6 exist only in the coloured version.
constexpr const char* k_remove_art[] = {
    "........11111........",
    "........14441........",
    "..11111111111111111..",
    "..16666666666666661..",
    "..11111111111111111..",
    "....1111111111111....",
    "....1522222223331....",
    "....1523223223331....",
    "....1523223223331....",
    "....1523223223331....",
    "....1523223223331....",
    "....1523223223331....",
    "....1523223223331....",
    "....1523223223331....",
    "....1523223223331....",
    "....1523223223331....",
    "....1522222223331....",
    "....1111111111111....",
    ".....................",
};
// Also six layers, with the black lines as digit 1, but the other digits stand for different
// colours than in the art above: 2, for example, is a light blue here.
constexpr const char* k_print_art[] = {
    ".....11111111111.....",
    ".....16666666661.....",
    ".....16666666661.....",
    ".....16666666661.....",
    ".....16666666661.....",
    ".....16666666661.....",
    ".1111111111111111111.",
    ".1222222222222222221.",
    ".1222222222225524421.",
    ".1222222222225524421.",
    ".1222222222222222221.",
    ".1222222222222222221.",
    ".1333333333333333331.",
    ".1331111111111111331.",
    ".1111666666666661111.",
    "....1655555555561....",
    "....1666666666661....",
    "....1655555555561....",
    "....1111111111111....",
};

// Art with # has a single ink and no coloured version.
constexpr const char* k_yes_art[] = {
    "..............",
    "..............",
    "...........##.",
    "..........###.",
    ".........###..",
    "........###...",
    ".##....###....",
    ".###..###.....",
    "..######......",
    "...####.......",
    "....##........",
    "..............",
    "..............",
};

constexpr const char* k_chbox_art[] = {
    "############", "#..........#", "#..........#", "#..........#",
    "#..........#", "#..........#", "#..........#", "#..........#",
    "#..........#", "#..........#", "#..........#", "############",
};

// Same 12 x 12 size as the check box, and likewise only the outline, with the inside left empty.
constexpr const char* k_radio_art[] = {
    "....####....", "..##....##..", ".#........#.", ".#........#.",
    "#..........#", "#..........#", "#..........#", "#..........#",
    ".#........#.", ".#........#.", "..##....##..", "....####....",
};

constexpr const char* k_win_ok_art[] = {
    ".............", ".............", "..........##.", ".........##..",
    "........##...", "..##...##....", "...##.##.....", "....###......",
    ".....#.......", ".............", ".............",
};

constexpr const char* k_win_break_art[] = {
    ".............", ".............", "...##....##..", "....##..##...",
    ".....####....", "......##.....", ".....####....", "....##..##...",
    "...##....##..", ".............", ".............",
};

// The cross fills only the middle of the 16 x 16 field; the empty border is part of the picture
// and counts when it is placed.
constexpr const char* k_small_break_art[] = {
    "................", "................", "................", "................",
    "....##....##....", ".....##..##.....", "......####......", ".......##.......",
    "......####......", ".....##..##.....", "....##....##....", "................",
    "................", "................", "................", "................",
};

constexpr const char* k_left_art[] = {
    "................", "................", "................", "................",
    "........#.......", ".......##.......", "......###.......", ".....####.......",
    "......###.......", ".......##.......", "........#.......", "................",
    "................", "................", "................", "................",
};

// The exact mirror image of the left arrow: columns 5 to 8 there become 7 to 10 here.
constexpr const char* k_right_art[] = {
    "................", "................", "................", "................",
    ".......#........", ".......##.......", ".......###......", ".......####.....",
    ".......###......", ".......##.......", ".......#........", "................",
    "................", "................", "................", "................",
};

// The step buttons show these at (x1 - 1, y1 - 3) of their 13 x 10 box.
constexpr const char* k_up_art[] = {
    "................", "................", "................", "................",
    "................", "................", ".......#........", "......###.......",
    ".....#####......", "....#######.....", "................", "................",
    "................", "................", "................", "................",
};

// The four ink rows of the up arrow in reverse order, in the same rows 6 to 9, so both arrows sit
// alike. Placed at (x1 - 1, y1 - 3), the ink covers columns 3 to 9 and rows 3 to 6 of the 13 x 10
// box, which leaves three pixels free on every side.
constexpr const char* k_down_art[] = {
    "................", "................", "................", "................",
    "................", "................", "....#######.....", ".....#####......",
    "......###.......", ".......#........", "................", "................",
    "................", "................", "................", "................",
};

// ---- the tables ------------------------------------------------------------------

#define PS_ART(name, w, h, art, ink, dx, dy) constinit Bits<w, h> name = art_bits<w, h>(art, ink, dx, dy)

// The 1-bit standard pictures: the art's ink one pixel in from the left
// and top, where the coloured version lies on the button.
PS_ART(g_ok, 22, 20, k_ok_art, "1", 1, 1);
PS_ART(g_partok, 22, 20, k_partok_art, "1", 1, 1);
PS_ART(g_break, 22, 20, k_break_art, "2", 1, 1);
PS_ART(g_help, 22, 20, k_help_art, "2", 1, 1);
PS_ART(g_more, 22, 20, k_more_art, "1", 1, 1);
// One column and one row more than the art, as with the other standard pictures, to make room for
// the offset of 1.
PS_ART(g_copy, 35, 20, k_copy_art, "123", 1, 1);
PS_ART(g_remove, 22, 20, k_remove_art, "1", 1, 1);
PS_ART(g_print, 22, 20, k_print_art, "1", 1, 1);
PS_ART(g_yes, 14, 13, k_yes_art, "#", 0, 0);
// No bit is set, so drawing it paints nothing. It still has a size and an address, and that
// address is what makes it one of the standard pictures.
Bits<14, 13> g_no{};
PS_ART(g_chbox, 12, 12, k_chbox_art, "#", 0, 0);
PS_ART(g_radio, 12, 12, k_radio_art, "#", 0, 0);
PS_ART(g_win_ok, 13, 11, k_win_ok_art, "#", 0, 0);
PS_ART(g_win_break, 13, 11, k_win_break_art, "#", 0, 0);
PS_ART(g_small_break, 16, 16, k_small_break_art, "#", 0, 0);
PS_ART(g_left, 16, 16, k_left_art, "#", 0, 0);
PS_ART(g_right, 16, 16, k_right_art, "#", 0, 0);
PS_ART(g_up, 16, 16, k_up_art, "#", 0, 0);
PS_ART(g_down, 16, 16, k_down_art, "#", 0, 0);
Bits<16, 16> g_move{};

// A coloured version: its layers (one per digit of the art) and colours.
template <int W, int H, int N> struct Layered {
    Bits<W, H> bits[N];
    // These records and the pointers below refer to members of the same object. A copied Layered
    // would still point into the original, so the objects stay where they are defined.
    RASTER_PICTURE pictures[N];
    RASTER_PICTURE* pointers[N];
    // Palette indexes, which are known only at run time; compute fills them from rgb and then sets
    // the flag.
    PX_COLOR colors[N];
    int rgb[N][3];
    bool computed;
};

// The height must equal the number of art rows, and the number of layers follows from the rows of
// the colour table, so neither can disagree with its table.
template <int W, int H, int N>
constexpr Layered<W, H, N> layered(const char* const (&art)[H], const int (&rgb)[N][3]) {
    Layered<W, H, N> l{};
    // Sets the limit of seven layers; an art with more needs a longer list here.
    const char digits[7][2] = {"1", "2", "3", "4", "5", "6", "7"};
    for (int k = 0; k < N; ++k) {
        // Goes over the whole art once per digit. A character is a single digit, so each pixel
        // lands in one layer at most. A digit without a row in the colour table would land in none
        // and stay see-through.
        l.bits[k] = art_bits<W, H>(art, digits[k]);
        for (int c = 0; c < 3; ++c) l.rgb[k][c] = rgb[k][c];
    }
    return l;
}

// Connects a public picture with its layers without copying them. pic.colors points to the array
// inside l, so colours that compute fills in later show up in pic without linking again.
template <int W, int H, int N> void link(Layered<W, H, N>& l, COLOR_LAYER_PICTURE& pic) {
    for (int k = 0; k < N; ++k) {
        l.pictures[k] = RASTER_PICTURE{W, H, (W + 7) / 8, l.bits[k].b};
        l.pointers[k] = &l.pictures[k];
    }
    pic.count = N;
    pic.colors = l.colors;
    pic.layers = l.pointers;
}

// Searches the palette once per picture. After that the flag makes the call cheap enough to repeat
// before each drawing.
template <int W, int H, int N> void compute(Layered<W, H, N>& l) {
    if (l.computed) return;
    for (int k = 0; k < N; ++k) l.colors[k] = Nearest_Color_Index(l.rgb[k][0], l.rgb[k][1], l.rgb[k][2]);
    l.computed = true;
}

// The row order is the digit order: the first row colours digit 1, the second digit 2. Swapping
// rows recolours the art.
constexpr int k_ok_rgb[3][3] = {{32, 160, 0}, {128, 128, 128}, {255, 255, 255}};
constexpr int k_partok_rgb[3][3] = {{32, 160, 0}, {144, 144, 144}, {255, 255, 255}};
constexpr int k_break_rgb[3][3] = {{150, 150, 127}, {255, 0, 0}, {255, 255, 255}};
constexpr int k_help_rgb[3][3] = {{112, 112, 112}, {0, 160, 192}, {255, 255, 255}};
constexpr int k_more_rgb[4][3] = {{0, 0, 0}, {128, 128, 128}, {176, 176, 176}, {255, 255, 255}};
// Five rows for the digits 1 to 5: black, green, red, yellow and white.
constexpr int k_copy_rgb[5][3] = {
    {0, 0, 0}, {32, 160, 0}, {255, 0, 0}, {255, 255, 0}, {255, 255, 255}};
constexpr int k_remove_rgb[6][3] = {{0, 0, 0},       {239, 195, 0},   {224, 160, 64},
                                    {150, 150, 127}, {255, 255, 0},   {255, 255, 255}};
constexpr int k_print_rgb[6][3] = {{0, 0, 0},     {166, 202, 240}, {0, 127, 207},
                                   {255, 255, 0}, {0, 0, 255},     {255, 255, 255}};

// Exactly as large as the art, without the offset of the one-colour tables. The bits are ready at
// build time, while the pointers and colours stay empty until link and compute have run.
constinit Layered<21, 19, 3> g_ok_c = layered<21, 19>(k_ok_art, k_ok_rgb);
constinit Layered<21, 19, 3> g_partok_c = layered<21, 19>(k_partok_art, k_partok_rgb);
constinit Layered<21, 19, 3> g_break_c = layered<21, 19>(k_break_art, k_break_rgb);
constinit Layered<21, 19, 3> g_help_c = layered<21, 19>(k_help_art, k_help_rgb);
constinit Layered<21, 19, 4> g_more_c = layered<21, 19>(k_more_art, k_more_rgb);
constinit Layered<34, 19, 5> g_copy_c = layered<34, 19>(k_copy_art, k_copy_rgb);
constinit Layered<21, 19, 6> g_remove_c = layered<21, 19>(k_remove_art, k_remove_rgb);
constinit Layered<21, 19, 6> g_print_c = layered<21, 19>(k_print_art, k_print_rgb);

// The library sheet's drop-down triangle and the organiser's rename (a
// pencil over a text line) and delete (a waste bin) pictures.
constexpr const char* k_dropdown_art[] = {
    "............",
    "............",
    "............",
    "###########.",
    ".#########..",
    "..#######...",
    "...#####....",
    "....###.....",
    ".....#......",
    "............",
    "............",
    "............",
};
constexpr const char* k_rename_art[] = {
    "................................",
    "......................##........",
    ".....................#..#.......",
    "....................#....#......",
    "...................#....#.......",
    "..................#.#..#........",
    ".................#...##.........",
    "................#....#..........",
    "...............#....#...........",
    "..............#....#............",
    ".............#....#.............",
    "............##...#..............",
    "............###.#...............",
    "............####................",
    "................................",
    "..##.###.##.#.###.#.##.###.##...",
    "..##.###.##.#.###.#.##.###.##...",
    "................................",
    "..##########################....",
    "................................",
};
constexpr const char* k_wastebin_art[] = {
    "..............####..............",
    "..........############..........",
    ".........#............#.........",
    ".........##############.........",
    "..........#..........#..........",
    "..........#.#..#..#..#..........",
    "..........#.#..#..#..#..........",
    "..........#.#..#..#..#..........",
    "..........#.#..#..#..#..........",
    "..........#.#..#..#..#..........",
    "..........#.#..#..#..#..........",
    "..........#.#..#..#..#..........",
    "..........#.#..#..#..#..........",
    "..........#.#..#..#..#..........",
    "..........#.#..#..#..#..........",
    "..........#.#..#..#..#..........",
    "..........#..........#..........",
    "...........##########...........",
    "................................",
    "................................",
};
// These three have neither a coloured version nor a comment, and the standard table does not list
// them.
PS_ART(g_dropdown, 12, 12, k_dropdown_art, "#", 0, 0);
PS_ART(g_rename, 32, 20, k_rename_art, "#", 0, 0);
PS_ART(g_wastebin, 32, 20, k_wastebin_art, "#", 0, 0);

// Borrows the bits instead of copying them, so the table has to outlive the picture; the ones used
// here are all static.
template <int W, int H> constexpr RASTER_PICTURE picture(Bits<W, H>& b) {
    return RASTER_PICTURE{W, H, (W + 7) / 8, b.b};
}

} // namespace

RASTER_PICTURE PS_DROPDOWN_RASTER = picture(g_dropdown), PS_RENAME_RASTER = picture(g_rename),
               PS_WASTEBIN_RASTER = picture(g_wastebin);
RASTER_PICTURE SYMBOLIC_OK_RASTER = picture(g_ok), SYMBOLIC_PARTOK_RASTER = picture(g_partok),
               SYMBOLIC_BREAK_RASTER = picture(g_break), SYMBOLIC_HELP_RASTER = picture(g_help),
               SYMBOLIC_MORE_RASTER = picture(g_more), SYMBOLIC_COPY_RASTER = picture(g_copy),
               SYMBOLIC_REMOVE_RASTER = picture(g_remove),
               SYMBOLIC_PRINT_RASTER = picture(g_print), SYMBOLIC_YES_RASTER = picture(g_yes),
               SYMBOLIC_NO_RASTER = picture(g_no);
RASTER_PICTURE CHBOX_BUTTON_LAYOUT = picture(g_chbox), RADIO_BUTTON_LAYOUT = picture(g_radio),
               WINDOWS__OK_RASTER = picture(g_win_ok), WINDOWS_BREAK_RASTER = picture(g_win_break),
               BREAK_BUTTON_RASTER = picture(g_small_break),
               FLY_XM_BUTTON_RASTER = picture(g_left), FLY_XP_BUTTON_RASTER = picture(g_right),
               FLY_UP_BUTTON_RASTER = picture(g_up), FLYDWN_BUTTON_RASTER = picture(g_down),
               MOVE_BUTTON_RASTER = picture(g_move);

// Empty until the linker object below has run: the count is 0 and the pointers are null, and
// drawing one then paints nothing.
COLOR_LAYER_PICTURE SYMBOLIC_OK_COLOR, SYMBOLIC_PARTOK_COLOR, SYMBOLIC_BREAK_COLOR,
    SYMBOLIC_HELP_COLOR, SYMBOLIC_MORE_COLOR, SYMBOLIC_COPY_COLOR, SYMBOLIC_REMOVE_COLOR,
    SYMBOLIC_PRINT_COLOR;

namespace {

// The layer records point into the tables; linked before main runs.
struct Linker {
    // Runs as the constructor of a static object, which has to stay below the pictures it fills.
    // The order relative to static objects of other source files is not fixed, so their
    // constructors must not count on linked layers.
    Linker() {
        link(g_ok_c, SYMBOLIC_OK_COLOR);
        link(g_partok_c, SYMBOLIC_PARTOK_COLOR);
        link(g_break_c, SYMBOLIC_BREAK_COLOR);
        link(g_help_c, SYMBOLIC_HELP_COLOR);
        link(g_more_c, SYMBOLIC_MORE_COLOR);
        link(g_copy_c, SYMBOLIC_COPY_COLOR);
        link(g_remove_c, SYMBOLIC_REMOVE_COLOR);
        link(g_print_c, SYMBOLIC_PRINT_COLOR);
    }
} g_linker;

// Computes the colours of one coloured picture (when not yet done).
void compute_colors(COLOR_LAYER_PICTURE* p) {
    // Each Layered has a type of its own through its sizes, so the match is made by address, one
    // branch per picture. Any other pointer is ignored. A new coloured picture needs a branch
    // here, a link call above and a row in the table below.
    if (p == &SYMBOLIC_OK_COLOR) compute(g_ok_c);
    else if (p == &SYMBOLIC_PARTOK_COLOR) compute(g_partok_c);
    else if (p == &SYMBOLIC_BREAK_COLOR) compute(g_break_c);
    else if (p == &SYMBOLIC_HELP_COLOR) compute(g_help_c);
    else if (p == &SYMBOLIC_MORE_COLOR) compute(g_more_c);
    else if (p == &SYMBOLIC_COPY_COLOR) compute(g_copy_c);
    else if (p == &SYMBOLIC_REMOVE_COLOR) compute(g_remove_c);
    else if (p == &SYMBOLIC_PRINT_COLOR) compute(g_print_c);
}

struct Standard {
    RASTER_PICTURE* picture;
    // Null for the last two pictures, as is their comment; callers must expect a standard picture
    // without either.
    COLOR_LAYER_PICTURE* colored;
    const char* comment;
};

// Texts with umlauts go through CP850, plain ones stand as they are. The search compares
// addresses, so the order of the rows does not matter.
const Standard k_standard[10] = {
    {&SYMBOLIC_OK_RASTER, &SYMBOLIC_OK_COLOR, CP850("bestätigen")},
    {&SYMBOLIC_PARTOK_RASTER, &SYMBOLIC_PARTOK_COLOR, CP850("selektiv bestätigen")},
    {&SYMBOLIC_BREAK_RASTER, &SYMBOLIC_BREAK_COLOR, "abbrechen"},
    {&SYMBOLIC_HELP_RASTER, &SYMBOLIC_HELP_COLOR, "Hilfe"},
    {&SYMBOLIC_MORE_RASTER, &SYMBOLIC_MORE_COLOR, "bearbeiten"},
    {&SYMBOLIC_COPY_RASTER, &SYMBOLIC_COPY_COLOR, "speichern, laden"},
    {&SYMBOLIC_REMOVE_RASTER, &SYMBOLIC_REMOVE_COLOR, CP850("löschen")},
    {&SYMBOLIC_PRINT_RASTER, &SYMBOLIC_PRINT_COLOR, "drucken"},
    {&SYMBOLIC_YES_RASTER, nullptr, nullptr},
    {&SYMBOLIC_NO_RASTER, nullptr, nullptr},
};

// Compares the address and not the contents: a copy of a standard picture, even with the same
// bits, is not found.
const Standard* standard(const RASTER_PICTURE* p) {
    for (const Standard& s : k_standard)
        if (s.picture == p) return &s;
    return nullptr;
}

} // namespace

// Does all the palette searches in one go, so that later drawings find the colours ready. Rows
// without a coloured version are skipped.
void PS_Compute_Layer_Colors() {
    for (const Standard& s : k_standard)
        if (s.colored) compute_colors(s.colored);
}

// Null has three causes: no picture given, a picture that is not standard, or a standard one
// without colours. PS_Is_Standard_Picture tells the last case from the others.
COLOR_LAYER_PICTURE* PS_Colored_Version(const RASTER_PICTURE* p) {
    const Standard* s = p ? standard(p) : nullptr;
    return s ? s->colored : nullptr;
}
const char* PS_Picture_Comment(const RASTER_PICTURE* p) {
    const Standard* s = p ? standard(p) : nullptr;
    return s ? s->comment : nullptr;
}
bool PS_Is_Standard_Picture(const RASTER_PICTURE* p) { return p && standard(p); }

// ---- drawing helpers ---------------------------------------------------------------

void PS_Fg(int k) { pxFgc(PS_Sheet_Color(k)); }

// The colour stays selected afterwards, as it does after PS_Fg and PS_Box; a caller that needs the
// old one has to keep it.
void PS_Line(int k, int x1, int y1, int x2, int y2) {
    PS_Fg(k);
    pxLine(x1, y1, x2, y2);
}

void PS_Box(int k, int x1, int y1, int x2, int y2) {
    PS_Fg(k);
    pxRect(x1, y1, x2, y2);
}

void PS_Draw_Picture(const RASTER_PICTURE* p, int x, int y) {
    // A missing or empty picture is skipped without a message, so callers need not test for one.
    if (!p || !p->bits || p->width <= 0 || p->height <= 0) return;
    // Paints in the current foreground colour, so select that first. The corners are inclusive,
    // hence the - 1: a picture 22 wide at x 10 reaches to 31.
    pxMask(x, y, x + p->width - 1, y + p->height - 1, p->bits, p->bytes_per_row);
}

void PS_Draw_Color_Picture(COLOR_LAYER_PICTURE* p, int x, int y) {
    if (!p) return;
    // Must come before the colours are read, since until then the array holds only zeros.
    compute_colors(p);
    PS_Keep_Fg keep;
    // The layers share no pixel, so their order does not affect the result; each one adds its own
    // colour to the picture.
    for (int k = 0; k < p->count; ++k) {
        PX_COLOR c = p->colors[k];
        // Colour -1 is not passed on; index 0 takes its place, so the layer is still drawn.
        pxFgc(c == -1 ? 0 : c);
        PS_Draw_Picture(p->layers[k], x, y);
    }
}
