// The sheet "Ordnerstruktur": every project folder of the desk as a tree,
// read from the descriptions <name>.QVE below ROOT. Folders with children
// have an open/close toggle; a click on a name chooses the folder. Also the
// small colour sets of the storage panel's list.
#include "foldertree.h"

#include "deskconf.h"
#include "deskindex.h"
#include "deskview.h"

#include "plat/clipboard.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qvedatapath.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qveviewarea.h"
#include "treeview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Choose_Folder_From_Tree builds the tree and, once the sheet is closed, frees it and clears this
// state, so no node pointer stays valid after it returns.
FOLDER_TREE_STATE Folder_Tree = {};

PX_COLOR Blue_Colour_Set[COLOUR_SET_SIZE];
PX_COLOR Red_Colour_Set[COLOUR_SET_SIZE];
PX_COLOR Yellow_Colour_Set[COLOUR_SET_SIZE];
PX_COLOR Green_Colour_Set[COLOUR_SET_SIZE];
PX_COLOR Grey_Colour_Set[COLOUR_SET_SIZE];

namespace {

// TREE_FONT serves both measuring and drawing; the two must match or the boxes do not fit their
// names. STEP is the indent per level, ROW and ROOT_ROW are the row heights.
enum { TREE_FONT = 4099, STEP = 15, ROW = 19, ROOT_ROW = 24 };

// The pictures of the tree (DATA): the root, the folder symbols by sub-kind
// and the two states of the toggle.
const char ROOT_SYMBOL[] = "OrdRoot.bmp";
const char STANDARD_SYMBOL[] = "OrdStd.bmp";
const char TOGGLE_OPEN[] = "OrdAuf.bmp";
const char TOGGLE_CLOSED[] = "OrdZu.bmp";
// Magenta is the pictures' transparent colour.
const int KEY_R = 255, KEY_G = 0, KEY_B = 255;

const char* folder_symbol(int sub) {
    switch (sub) {
    case 3: return "OrdRot.bmp";
    case 4: return "OrdGelb.bmp";
    case 5: return "OrdBlau.bmp";
    case 8: return "OrdGruen.bmp";
    default: return STANDARD_SYMBOL;
    }
}

struct SetFlags {
    bool blue, red, yellow, green, grey;
};
SetFlags g_sets{};

void fill_set(PX_COLOR* set, bool* done, const int rgb[COLOUR_SET_SIZE][3]) {
    if (*done) return;
    for (int i = 0; i < COLOUR_SET_SIZE; ++i) set[i] = Nearest_RGB_Color(rgb[i][0], rgb[i][1], rgb[i][2]);
    *done = true;
}

// The tree's colours, looked up at the first drawing.
struct TreeColours {
    bool known = false;
    // The background is not covered by known: Draw_Folder_Tree sets it at each drawing.
    PX_COLOR background, guide_light, guide_dark, box, box_light, box_dark, box_outline, text;
};
TreeColours g_colours;

// Every node of the tree in drawing order, for the clicks' values.
std::vector<TREE_NODE*> g_nodes;
// The position in g_nodes of the name just clicked, counted from 1; 0 means the click hit no name.
int g_click = 0;

// The width in pixels in the font selected at the moment, so callers select TREE_FONT first. A
// null or empty text and a failed measurement give 0.
int text_width(const char* text) {
    if (!text || !*text) return 0;
    int ex, ey, xs[4], ys[4];
    return pxQTxX(text, int(std::strlen(text)), &ex, &ey, xs, ys) == 0 ? xs[1] - xs[0] : 0;
}

std::string file_text(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A layered picture made from a bitmap of DATA: one layer per colour, the
// transparent colour left out.
struct LayeredPicture {
    // The image points to layers, these to rasters and these to bits, all inside this struct.
    // Copying it or adding layers later would leave pointers on the old storage.
    std::vector<std::vector<unsigned char>> bits;
    std::vector<RASTER_PICTURE> rasters;
    std::vector<RASTER_PICTURE*> layers;
    std::vector<int32_t> colours;
    TREEVIEW_IMAGE image{};
    bool loaded = false;
};

bool load_layered(const char* name, LayeredPicture* p) {
    if (p->loaded) return !p->layers.empty();
    // Set before the attempt, so a picture that cannot be read is tried once and not again at each
    // drawing.
    p->loaded = true;
    char resolved[261];
    if (QVE_Data_File_Name(name, resolved, sizeof resolved) != 0) return false;
    const std::string bytes = file_text(plat_native(resolved));
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!plat_bmp_decode(bytes, pixels, &w, &h) || w <= 0 || h <= 0) return false;
    const uint32_t key = (uint32_t(KEY_R) << 16) | (uint32_t(KEY_G) << 8) | uint32_t(KEY_B);
    std::map<uint32_t, size_t> layer_of;
    // Bytes per row at one bit a pixel, rounded up: 9 pixels need 2 bytes.
    const int row = (w + 7) / 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF;
            if (c == key) continue;
            auto it = layer_of.find(c);
            if (it == layer_of.end()) {
                it = layer_of.emplace(c, p->bits.size()).first;
                p->bits.emplace_back(size_t(row * h), 0);
                p->colours.push_back(Nearest_Color_Index(int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)));
            }
            // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of its
            // row.
            p->bits[it->second][size_t(y * row + x / 8)] |= uint8_t(0x80 >> (x & 7));
        }
    for (auto& b : p->bits) p->rasters.push_back(RASTER_PICTURE{w, h, row, b.data()});
    // The addresses are taken only after rasters is complete, since push_back can move its
    // elements.
    for (auto& r : p->rasters) p->layers.push_back(&r);
    p->image = TREEVIEW_IMAGE{int32_t(p->layers.size()), p->colours.data(), 0, p->layers.data()};
    return !p->layers.empty();
}

LayeredPicture g_toggle_open, g_toggle_closed;

// The size of a picture of DATA (0 x 0 when it cannot be read).
struct PictureSize {
    int w = 0, h = 0;
};
PictureSize picture_size(const char* name) {
    static std::map<std::string, PictureSize> known;
    auto it = known.find(name);
    if (it != known.end()) return it->second;
    PictureSize s;
    char resolved[261];
    if (QVE_Data_File_Name(name, resolved, sizeof resolved) == 0) {
        const std::string bytes = file_text(plat_native(resolved));
        std::vector<uint32_t> pixels;
        if (!plat_bmp_decode(bytes, pixels, &s.w, &s.h)) s = PictureSize{};
    }
    // Failures are kept too, as 0 x 0, so a missing file is looked up once; Draw_Tree_Nodes leaves
    // such a symbol out.
    known[name] = s;
    return s;
}

void paint_name_box(int x1, int y1, int x2, int y2, void*) {
    // (b, y - 12) .. (e, y + 5): the box, its light and dark edges and the
    // outline outside it.
    const int b = x1, e = x2 - 1, top = y1, bottom = y2 - 1;
    // The rectangle passed in includes the outline: with x1 = 35 and x2 = 80 the box ends at 79
    // and the outline's right edge is at 80.
    pxFgc(g_colours.box);
    pxRect(b, top, e, bottom);
    pxFgc(g_colours.box_light);
    pxLine(b + 1, top + 1, e, top + 1);
    pxLine(b + 1, top + 1, b + 1, bottom);
    pxFgc(g_colours.box_dark);
    pxLine(b, bottom, e, bottom);
    pxLine(e, top, e, bottom);
    pxFgc(g_colours.box_outline);
    pxLine(b + 1, bottom + 1, e + 1, bottom + 1);
    pxLine(e + 1, top + 1, e + 1, bottom + 1);
}

// Runs before the rows are added, because they take their colours straight from g_colours. The
// look-up is repeated only after Reset_Colour_Sets has cleared known.
void look_up_colours() {
    if (g_colours.known) return;
    g_colours.guide_light = Desk_Colour_Shade(220);
    g_colours.guide_dark = Desk_Colour_Shade(180);
    g_colours.box = Nearest_RGB_Color(208, 208, 208);
    g_colours.box_light = Nearest_RGB_Color(255, 255, 255);
    g_colours.box_dark = Nearest_RGB_Color(128, 128, 128);
    g_colours.box_outline = Desk_Colour_Shade(170);
    g_colours.text = Nearest_RGB_Color(0, 0, 0);
    g_colours.known = true;
}

// Sets the link to the parent only; append_child enters the node in the parent's list. Returns
// null when memory runs out.
TREE_NODE* new_node(TREE_NODE* parent, const char* name, const std::string& path, int id, int sub) {
    TREE_NODE* n = new (std::nothrow) TREE_NODE{};
    if (!n) return nullptr;
    n->id = id;
    n->sub = sub;
    n->depth = parent ? parent->depth + 1 : 0;
    n->expanded = 1;
    std::snprintf(n->display_name, sizeof n->display_name, "%s", name);
    n->path = path;
    n->parent = parent;
    return n;
}

// Adds at the end of the list, so siblings keep the sorted order of the scan. The first child's
// previous stays null.
void append_child(TREE_NODE* parent, TREE_NODE* child) {
    if (!parent->first_child) {
        parent->first_child = child;
        return;
    }
    TREE_NODE* last = parent->first_child;
    while (last->next) last = last->next;
    last->next = child;
    child->previous = last;
}

} // namespace

// ---- Colour sets ---------------------------------------------------------------------------

void Init_Blue_Colour_Set() {
    static const int rgb[COLOUR_SET_SIZE][3] = {{0, 48, 174},    {215, 215, 215}, {176, 198, 255},
                                                {94, 138, 255},  {138, 170, 255}, {255, 255, 255}};
    fill_set(Blue_Colour_Set, &g_sets.blue, rgb);
}
void Init_Red_Colour_Set() {
    static const int rgb[COLOUR_SET_SIZE][3] = {{187, 0, 0}, {215, 215, 215}, {255, 159, 159},
                                                {223, 0, 0}, {255, 62, 62},   {255, 255, 255}};
    fill_set(Red_Colour_Set, &g_sets.red, rgb);
}
void Init_Yellow_Colour_Set() {
    static const int rgb[COLOUR_SET_SIZE][3] = {{179, 179, 0}, {215, 215, 215}, {255, 255, 185},
                                                {221, 221, 0}, {244, 244, 0},   {255, 255, 255}};
    fill_set(Yellow_Colour_Set, &g_sets.yellow, rgb);
}
void Init_Green_Colour_Set() {
    static const int rgb[COLOUR_SET_SIZE][3] = {{11, 147, 0}, {215, 215, 215}, {153, 255, 145},
                                                {16, 206, 0}, {18, 236, 0},    {255, 255, 255}};
    fill_set(Green_Colour_Set, &g_sets.green, rgb);
}
void Init_Grey_Colour_Set() {
    static const int rgb[COLOUR_SET_SIZE][3] = {{170, 170, 170}, {185, 185, 185}, {255, 255, 255},
                                                {224, 224, 224}, {255, 255, 255}, {255, 255, 255}};
    fill_set(Grey_Colour_Set, &g_sets.grey, rgb);
}
void Reset_Colour_Sets() {
    // The arrays keep their old colour numbers until the Init functions run again.
    g_sets = SetFlags{};
    g_colours.known = false;
}

// ---- The tree ------------------------------------------------------------------------------

PX_COLOR Desk_Colour_Shade(int v) {
    int r = 0, g = 0, b = 0;
    pxQCR(Desk_Colours[4], &r, &g, &b);
    const double sum = double(r) * r + double(g) * g + double(b) * b;
    // Black has no hue to scale and would lead to a division by zero, so it gives a plain grey.
    if (sum == 0) return Nearest_RGB_Color(v, v, v);
    // Scales the colour to the length of the grey (v, v, v). For (100, 100, 50), whose length is
    // 150, and v = 200 the factor is 346.4 / 150 = 2.31, which gives (230, 230, 115).
    const double f = std::sqrt(3.0 * v * v) / std::sqrt(sum);
    auto part = [f](int c) { return std::min(255, int(c * f)); };
    return Nearest_RGB_Color(part(r), part(g), part(b));
}

// Goes depth first. Each child is measured on the way, so TREE_FONT must be selected before the
// call; node_count and widest build up over the whole recursion.
void Scan_Folder_Tree(TREE_NODE* node) {
    namespace fs = std::filesystem;
    // With the error code, a directory that is missing or cannot be opened leaves the node without
    // children instead of throwing.
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::directory_iterator it(plat_native(node->path), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < 4) continue;
        std::string ext = name.substr(name.size() - 4);
        for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (ext == ".QVE") files.push_back(name);
    }
    // The order of the directory is no order the user sees: by name.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        const std::string text = file_text(plat_native(node->path + "\\" + file));
        size_t pos = 0;
        DESK_INDEX_LINE line;
        if (!Parse_Index_Line(text.data(), text.size(), &pos, &line)) continue;
        if (line.kind != 2 || !line.has_display) continue;
        // The directory comes from the name inside the description, not from the name of the .QVE
        // file.
        TREE_NODE* child = new_node(node, line.display_name, node->path + "\\" + line.name, int(line.id), line.sub);
        if (!child) return; // out of memory: the nodes found so far stay
        // Linked before its own scan, so that Free_Folder_Tree reaches it even if memory runs out
        // deeper down.
        append_child(node, child);
        ++Folder_Tree.node_count;
        // Includes the indent: a name of 80 pixels at depth 2 counts as 110.
        Folder_Tree.widest = std::max(Folder_Tree.widest, text_width(child->display_name) + child->depth * STEP);
        Scan_Folder_Tree(child);
    }
}

void Free_Folder_Tree(TREE_NODE* node) {
    while (node) {
        // Read before the delete. The recursion goes into the children only, so its depth is that
        // of the tree, not the number of siblings.
        TREE_NODE* next = node->next;
        Free_Folder_Tree(node->first_child);
        delete node;
        node = next;
    }
}

int Draw_Tree_Nodes(int view, TREE_NODE* node, int y) {
    Pop_RFont(TREE_FONT);
    for (; node; node = node->next) {
        const int x0 = node->depth * STEP;
        for (int i = 0; i < node->depth; ++i) {
            // At depth 2 the guides stand at 36 and 21, one pair per level. From y - 13 to y + 5
            // they cover 19 pixels, exactly ROW, so they join from row to row.
            const int h = x0 + 6 - STEP * i;
            Add_View_Area_Line(view, h, y - 13, h, y + 5, g_colours.guide_light);
            Add_View_Area_Line(view, h + 2, y - 13, h + 2, y + 5, g_colours.guide_dark);
        }
        const bool root = node == Folder_Tree.root;
        g_nodes.push_back(node);
        // Taken after push_back, so it starts at 1 and 0 stays free for "no name clicked".
        const int index = int(g_nodes.size());
        // The root gets no toggle, so it cannot be closed. The item is given the address of
        // expanded, which the next drawing reads to show or leave out the children.
        if (!root && node->first_child) {
            Add_View_Area_Check_Item(view, x0 + 20, y, "", TREE_FONT, g_colours.text, &node->expanded, nullptr);
            if (load_layered(TOGGLE_OPEN, &g_toggle_open) && load_layered(TOGGLE_CLOSED, &g_toggle_closed))
                Set_Last_Choice_Images(view, &g_toggle_open.image, &g_toggle_closed.image);
        }
        const char* symbol = root ? ROOT_SYMBOL : folder_symbol(node->sub);
        const PictureSize s = picture_size(symbol);
        if (s.w > 0) {
            // Centres the symbol on (x0 + 24, y - 4): 16 pixels wide at x0 = 15, it runs from 31
            // to 46.
            const int sx = x0 + 24 - s.w / 2, sy = y - 4 - s.h / 2;
            Add_View_Area_Bitmap(view, symbol, sx, sy, sx + s.w - 1, sy + s.h - 1,
                                 Nearest_RGB_Color(KEY_R, KEY_G, KEY_B));
        }
        const int w = text_width(node->display_name);
        const int b = root ? x0 + 46 : x0 + 35, e = b + w + 9;
        Add_View_Area_Painted_Item(view, b, y - 12, e + 1, y + 5, nullptr, paint_name_box);
        Add_View_Area_Text(view, b + 4, y, node->display_name, TREE_FONT, g_colours.text, 0);
        Add_View_Area_Hot_Rect(view, x0 + 35, y - 12, x0 + 44 + w, y + 4, index, &g_click);
        y += root ? ROOT_ROW : ROW;
        // Children of a closed folder are neither drawn nor entered in g_nodes, so the click
        // values fit this drawing only.
        if (node->first_child && node->expanded) {
            // The font is given back first, because the recursive call selects and releases it
            // itself.
            Push_RFont();
            y = Draw_Tree_Nodes(view, node->first_child, y);
            Pop_RFont(TREE_FONT);
        }
    }
    Push_RFont();
    return y;
}

void Draw_Folder_Tree(int view) {
    look_up_colours();
    // A click becomes the choice here: Choose_Folder_From_Tree sets marked, draws, and then finds
    // chosen set.
    if (Folder_Tree.marked) {
        Folder_Tree.chosen = Folder_Tree.marked;
        Folder_Tree.marked = nullptr;
    }
    Clear_Scrollable_View_Area(view);
    int w, h;
    Get_View_Area_Size(view, &w, &h);
    g_colours.background = Desk_Colour_Shade(200);
    Set_View_Area_Background(view, g_colours.background);
    g_nodes.clear();
    Draw_Tree_Nodes(view, Folder_Tree.root, ROOT_ROW);
    Layout_Scrollable_View_Area(view);
}

int Choose_Folder_From_Tree() {
    // Each look-up reuses the same buffer: copied at once.
    const char* value = QVEGetEnv("HOME");
    if (!value) return 0;
    const std::string home = value;
    value = QVEGetEnv("NAME");
    if (!value) return 0;
    std::string desk_name = value;
    while (!desk_name.empty() && desk_name.back() == ' ') desk_name.pop_back();
    while (!desk_name.empty() && desk_name.front() == ' ') desk_name.erase(0, 1);

    const int cursor = currentMouseCursor();
    setMouseCursor(6);
    Free_Folder_Tree(Folder_Tree.root);
    Folder_Tree = FOLDER_TREE_STATE{};
    // The root is counted here, as the scan counts only what it finds below it.
    Folder_Tree.node_count = 1;
    Folder_Tree.root = new_node(nullptr, desk_name.c_str(), home + "\\ROOT", 0, 0);
    if (!Folder_Tree.root) {
        setMouseCursor(cursor);
        return 0;
    }
    Pop_RFont(TREE_FONT);
    Scan_Folder_Tree(Folder_Tree.root);
    Push_RFont();
    setMouseCursor(cursor);

    // Allows a row for each node, since all start expanded: 10 nodes give 260, unless the screen
    // sets a lower limit.
    const int height = std::min(Folder_Tree.node_count * ROW + 70, NPIXEL_Y - 90);
    const int width = std::max(Folder_Tree.widest + 90, 150);
    const int update = pxBuff(-1);
    Define_Prop_Sheet(5, 65, width + 4, height + 64, 1, 1, "Ordnerstruktur", 9, 1);
    const int area = Add_Escape_Area_to_PS(10, 100, width - 16, height + 58, 1, 1);
    Set_Escape_Area_to_MouseMoveEvent(area, 1);
    const int view = Create_Scrollable_View_Area(9, 100, width - 1, height + 58, 0, 1);
    Set_Windows_Break_Button(2);
    Activate_Prop_Sheet();
    Draw_Folder_Tree(view);
    pxBuff(update);
    pxFlsh();
    for (;;) {
        const int code = Edit_Prop_Sheet();
        if (code == 2 || code < 0) break;
        if (code != 1) continue;
        // Cleared first because toggles do not write g_click, and an earlier value would otherwise
        // be taken for a new click on a name.
        g_click = 0;
        if (!Edit_Scrollable_View_Area(view)) continue;
        if (g_click > 0 && g_click <= int(g_nodes.size())) Folder_Tree.marked = g_nodes[size_t(g_click - 1)];
        // Shows a folder just opened or closed, and turns marked into chosen for the test below.
        Draw_Folder_Tree(view);
        pxFlsh();
        if (Folder_Tree.chosen) break;
    }
    // Goes before the nodes are freed, since its toggles point into them.
    Delete_Scrollable_View_Area(view);
    Undefine_Prop_Sheet();
    pxFlsh();

    TREE_NODE* chosen = Folder_Tree.chosen;
    if (!chosen) {
        Free_Folder_Tree(Folder_Tree.root);
        Folder_Tree = FOLDER_TREE_STATE{};
        return 0;
    }
    std::string title = chosen->display_name;
    int ancestors = 0;
    // Climbs to the root and puts each name in front: with B chosen below A below ROOT, the title
    // lists ROOT, A, B and ancestors is 2.
    for (TREE_NODE* a = chosen->parent; a; a = a->parent, ++ancestors)
        title = std::string(a->display_name) + " \x1A " + title;
    // Copied out before the tree is freed below; text too long for the field is cut.
    std::snprintf(DESKV.display_path, sizeof DESKV.display_path, "%s", title.c_str());
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", chosen->path.c_str());
    DESKV.depth = ancestors;
    Free_Folder_Tree(Folder_Tree.root);
    Folder_Tree = FOLDER_TREE_STATE{};
    return 1;
}
