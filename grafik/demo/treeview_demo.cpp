// treeview_demo: a tree file in the tree dialog, or a check list.
//
//   treeview_demo BAUM.TRE [--flags HEX] [--help SCHLUESSEL]
//   treeview_demo --list TEXT...
//
// The first form reads the tree of the file and shows it with two picture
// sets (folders for the inner rows, sheets for the leaves) and the options
// given. Prints "Bereit" once the first sheet is up and, for every pass,
// where the tree lies and its line pitch; at the end the dialog's result,
// the block's word 0 and, after OK or a pick, the picked element's path and
// one line "id TAB path" for every fully checked element (not the partly
// checked ones). Every pass ends with
// the selection's path and the ids of the checked elements. The second form shows
// the texts as a check list (every other text checked, the first one
// included) and prints the result and the marks as they came back.
#include "treeview.h"

#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvestdio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const k_strings[15] = {
    nullptr, "0",     "QVE - Baumansicht",
    "1024",  "768",   nullptr,
    nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr,
    nullptr, "0x1",   "TreeViewDemoWindowSize",
};

// A 12 x 12 mask drawn as text: '#' set.
struct MASK {
    unsigned char bits[12 * 2];
    RASTER_PICTURE picture;
    explicit MASK(const char* const rows[12]) : bits{}, picture{12, 12, 2, bits} {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12 && rows[y][x]; ++x)
                if (rows[y][x] == '#') bits[y * 2 + x / 8] |= 0x80 >> (x % 8);
    }
};

const char* const k_folder_outline[12] = {
    "            ", "####        ", "#  #######  ", "#        #  ", "#        #  ", "#        #  ",
    "#        #  ", "#        #  ", "#        #  ", "##########  ", "            ", "            ",
};
const char* const k_folder_fill[12] = {
    "            ", "            ", " ##         ", " ########   ", " ########   ", " ########   ",
    " ########   ", " ########   ", " ########   ", "            ", "            ", "            ",
};
const char* const k_sheet_outline[12] = {
    " ######     ", " #    ##    ", " #    # #   ", " #    ####  ", " #       #  ", " # ##### #  ",
    " #       #  ", " # ##### #  ", " #       #  ", " #########  ", "            ", "            ",
};
const char* const k_sheet_fill[12] = {
    "            ", "  ####      ", "  ####      ", "  ####      ", "  #######   ", "  #     #   ",
    "  #######   ", "  #     #   ", "  #######   ", "            ", "            ", "            ",
};

MASK g_folder_outline(k_folder_outline), g_folder_fill(k_folder_fill);
MASK g_sheet_outline(k_sheet_outline), g_sheet_fill(k_sheet_fill);
RASTER_PICTURE* g_pictures[4] = {&g_folder_outline.picture, &g_folder_fill.picture,
                                 &g_sheet_outline.picture, &g_sheet_fill.picture};
// Outline black, fill in the line's colour.
int32_t g_colours[2] = {0, -1};
// Rows by the items' values: 0 and 1 folders, 2 sheets, whatever the state.
const int32_t k_index[12] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};

int g_pass = 0;

void on_start(TREEVIEW* view, void*) {
    const TREEVIEW_GEOMETRY& g = view->geo;
    std::printf("%sDurchgang %d, Baum bei %d %d, Zeilenabstand %d\n", g_pass == 0 ? "Bereit\n" : "",
                g_pass + 1, g.list[0], g.list[1], g.line_pitch);
    std::fflush(stdout);
    ++g_pass;
}

void print_ids(TREEVIEW_ELEMENT* e) {
    for (; e; e = e->next_sibling) {
        if ((e->item->flags & (TV_CHECKED | TV_PARTLY)) == TV_CHECKED)
            std::printf(" %d", e->item->id);
        print_ids(e->first_child);
    }
}

// The selection and the marks as the pass leaves them.
void on_end(TREEVIEW* view, void*) {
    char path[400];
    TREEVIEW_SELECTION s{};
    getTreeViewSelection(view, &s);
    std::printf("Auswahl: %s\nMarkiert:",
                s.item ? getTreeViewElementPath(s.element, path, sizeof path, "\\") : "-");
    print_ids(view->root);
    std::printf("\n");
    std::fflush(stdout);
}

void print_checked(TREEVIEW_ELEMENT* e) {
    char path[400];
    for (; e; e = e->next_sibling) {
        if ((e->item->flags & (TV_CHECKED | TV_PARTLY)) == TV_CHECKED)
            std::printf("%d\t%s\n", e->item->id,
                        getTreeViewElementPath(e, path, sizeof path, "\\"));
        print_checked(e->first_child);
    }
}

void register_stdio() {
    static QVE_STDIO_FCT_TABLE io{};
    io.count = QVE_STDIO_FCT_COUNT;
    io.fscanf = std::fscanf;
    io.fprintf = std::fprintf;
    io.fseek = std::fseek;
    io.ftell = std::ftell;
    io.fgets = std::fgets;
    io.fgetc = std::fgetc;
    io.ungetc = std::ungetc;
    io.sscanf = std::sscanf;
    io.sprintf = std::sprintf;
    QVESetStdioFctPtr(&io);
}

bool open_screen() {
    QVESetClientStrings(k_strings, 15);
    if (Init_Grafik_Mode() != 0) {
        std::fprintf(stderr, "treeview_demo: Grafikmodus nicht erreichbar\n");
        return false;
    }
    Init_RFont();
    Init_Mouse_Move_Restriction(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    BLACK_CI = Nearest_Color_Index(0, 0, 0);
    EDIT_BG_CI = Nearest_RGB_Color(255, 255, 255);
    Set_MouseWheel_Activity(1);
    Init_Prop_Sheets();
    Set_Prop_Sheet_Screen_Base(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFgc(Nearest_RGB_Color(70, 80, 95));
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFlsh();
    g_colours[0] = Nearest_RGB_Color(0, 0, 0);
    return true;
}

void close_screen() {
    Exit_Prop_Sheets();
    Exit_Grafik_Mode();
}

int run_list(int n, char** texts) {
    std::vector<int> marks(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        marks[size_t(i)] = i % 2 == 0;
    if (!open_screen()) return 1;
    int dx = 0, dy = 0;
    const int r = TreeViewSelectionList(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1, "Auswahl", nullptr,
                                        "Eintraege", texts, marks.data(), n, &dx, &dy);
    std::printf("Ergebnis %d\nMarken", r);
    for (int m : marks)
        std::printf(" %d", m);
    std::printf("\n");
    std::fflush(stdout);
    close_screen();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) return run_list(argc - 2, argv + 2);
    const char* file = nullptr;
    const char* help_key = nullptr;
    long flags = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--flags") == 0 && i + 1 < argc) {
            char* end = nullptr;
            flags = std::strtol(argv[++i], &end, 16);
            if (*end || !*argv[i]) {
                std::fprintf(stderr, "treeview_demo: Optionen %s ungueltig\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--help") == 0 && i + 1 < argc) {
            help_key = argv[++i];
        } else if (!file && argv[i][0] != '-') {
            file = argv[i];
        } else {
            file = nullptr;
            break;
        }
    }
    if (!file) {
        std::fprintf(stderr, "Aufruf: treeview_demo BAUM.TRE [--flags HEX] [--help SCHLUESSEL]\n"
                             "       treeview_demo --list TEXT...\n");
        return 2;
    }
    register_stdio();
    FILE* f = std::fopen(file, "rb");
    TREEVIEW* view = f ? readTreeViewFromFILE(f) : nullptr;
    if (f) std::fclose(f);
    if (!view) {
        std::fprintf(stderr, "Baumdatei kann nicht gelesen werden: %s\n", file);
        return 1;
    }
    if (!open_screen()) {
        deleteTreeView(view);
        return 1;
    }

    TREEVIEW_AREA block{};
    block.flags = int32_t(flags);
    block.x1 = 0;
    block.y1 = 0;
    block.x2 = NPIXEL_X - 1;
    block.y2 = NPIXEL_Y - 1;
    block.centre_x = NPIXEL_X / 2;
    block.centre_y = NPIXEL_Y / 2;
    block.button_base = 1;
    block.first_line = 1;
    block.first_column = 1;
    setTreeViewRasterImages(&block, 3, k_index, 2, g_pictures, 2, g_colours);
    TREEVIEW_SHEET_HOOKS hooks = {on_start, nullptr, nullptr, nullptr, on_end, nullptr};
    const int r = TreeViewPropSheetEx("Baum", help_key, view, &block, &hooks);
    std::printf("Ergebnis %d, Wort 0: 0x%X\n", r, unsigned(block.flags));
    if (r) {
        char path[400];
        std::printf("Pfad: %s\n",
                    TreeViewElementPick
                        ? getTreeViewElementPath(TreeViewElementPick, path, sizeof path, "\\")
                        : "-");
        print_checked(view->root);
    }
    std::fflush(stdout);
    deleteTreeView(view);
    close_screen();
    return 0;
}
