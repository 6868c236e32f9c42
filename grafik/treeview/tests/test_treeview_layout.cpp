// Layout and drawing of tree views: cell and column sizes, the table of
// visible elements with boxes and connector bits, the size a view would
// like and its slider decisions, scroll limits, pictures, colours, check
// marks, and whole views against reviewed golden pictures.
#include "treeview_test_util.h"

namespace {

// Lays out small trees in areas of known size and compares the geometry with values worked out
// from the font and picture sizes, then shows some of them and counts pixels. A tree is read from
// text or built item by item, area_of supplies the area, and layoutTreeView fills a geometry
// record together with the view's table of visible lines. Drawing tests first define a property
// sheet and then activate the view in it, after which v->geo holds the geometry in use. The sheets
// start at 0, 0, so list coordinates serve directly as screen coordinates.
TREEVIEW_AREA area_of(int flags, int x1, int y1, int x2, int y2) {
    TREEVIEW_AREA a{};
    a.flags = flags;
    a.x1 = x1, a.y1 = y1, a.x2 = x2, a.y2 = y2;
    a.button_base = 100;
    a.first_line = 1;
    a.first_column = 1;
    return a;
}

// Haus (open) > {Dach (open) > {Ziegel}, Keller}
const char* const kHouse = " Haus\n2 1 0 2\n Dach\n2 2 0 1\n Ziegel\n0 3 0 0\n Keller\n0 4 0 0\n";

// Works through the four font slots, which the raster and small flags select between them. The
// expected sizes come from the font table and not from constants, so the test holds for whatever
// heights the fonts have; only the width of slot 0 is fixed at 8.
TEST_F(TreeViewScreen, CellAndColumnWithoutPictures) {
    TREEVIEW* v = read_view(kHouse);
    ASSERT_NE(v, nullptr);
    tv_init_fonts();
    const TV_FONT& f0 = tv_font(0);
    ASSERT_EQ(f0.W, 8) << "raster font 0 is 8 pixels wide";
    const struct {
        int flags;
        int slot;
        bool rounded;
    } cases[] = {{TVA_RASTER_FONTS, 0, true},
                 {TVA_RASTER_FONTS | TVA_SMALL_FONT, 1, true},
                 {0, 2, false},
                 {TVA_SMALL_FONT, 3, false}};
    for (const auto& c : cases) {
        TREEVIEW_AREA a = area_of(c.flags, 10, 10, 400, 300);
        TREEVIEW_GEOMETRY g;
        int32_t info[3];
        layoutTreeView(v, &a, &g, info);
        const TV_FONT& f = tv_font(c.slot);
        // Without pictures the cell is 10 pixels wide, or W if the font is wider, followed by a
        // gap of a third of W but at least 3.
        int colw = std::max(10, f.W) + std::max(f.W / 3, 3);
        // With raster fonts the column has to be a whole number of characters; slots 2 and 3 keep
        // the plain sum.
        if (c.rounded) colw = (colw + f.W - 1) / f.W * f.W;
        EXPECT_EQ(g.font_slot, c.slot);
        EXPECT_EQ(g.column_width, colw) << c.flags;
        EXPECT_EQ(g.line_pitch, std::max(f.H, 10) + 1) << c.flags;
        // None of the cases sets this flag: the layout adds it because the area has no picture
        // table.
        EXPECT_TRUE(g.flags & TVA_NO_PICTURES);
        EXPECT_EQ(info[0], 10);
    }
    // W = 8: 10 + 3 = 13 rounds up to 16.
    TREEVIEW_AREA a = area_of(TVA_RASTER_FONTS, 10, 10, 400, 300);
    TREEVIEW_GEOMETRY g;
    layoutTreeView(v, &a, &g, nullptr);
    EXPECT_EQ(g.column_width, 16);
}

// Checks each line's stored boxes against its depth and row. Bit d of the connectors is set where
// a connector to a later line at depth d continues below this line: Dach has 0x2 for Keller and
// 0x4 for Ziegel, Ziegel only 0x2 as Keller's connector passes it, and the last line has none.
TEST_F(TreeViewScreen, TableBoxesAndConnectors) {
    TREEVIEW* v = read_view(kHouse);
    ASSERT_NE(v, nullptr);
    TREEVIEW_AREA a = area_of(TVA_RASTER_FONTS, 10, 10, 400, 300);
    int32_t info[3];
    ASSERT_EQ(getTreeViewInfo(v, &a, info), 1);
    ASSERT_EQ(v->visible_count, 4);
    const char* names[] = {"Haus", "Dach", "Ziegel", "Keller"};
    const int depth[] = {0, 1, 2, 1};
    const int connectors[] = {0x2, 0x6, 0x2, 0x0};
    TREEVIEW_GEOMETRY g;
    layoutTreeView(v, &a, &g, nullptr);
    const TV_FONT& f = tv_font(0);
    for (int j = 0; j < 4; ++j) {
        TREEVIEW_ELEMENT* e = getTreeViewElementAtPosition(v, j + 1);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->item->text, names[j]);
        EXPECT_EQ(e->connectors, connectors[j]) << names[j];
        // A label starts two columns to the right of its element's own column, which holds the
        // box. At depth 2 and a column width of 16 that is pixel 64.
        EXPECT_EQ(e->label[0], g.column_width * (depth[j] + 2));
        EXPECT_EQ(e->label[2] - e->label[0], int(std::strlen(names[j])) * f.W);
        // Rows are counted from the top of the whole list, not of the window, so these values do
        // not depend on the scroll position.
        EXPECT_EQ(e->label[1], (g.line_pitch - f.H) / 2 + j * g.line_pitch);
        EXPECT_EQ(e->box[0], depth[j] * g.column_width + (g.column_width - 10) / 2);
        // Corners are inclusive, so a difference of 9 is a box 10 pixels high.
        EXPECT_EQ(e->box[3] - e->box[1], 9);
    }
    // Positions count from 1, and one past the last visible line gives null.
    EXPECT_EQ(getTreeViewElementAtPosition(v, 5), nullptr);
    EXPECT_EQ(g.longest_label, 6);
    // The widest line is Ziegel: 6 characters of 8 pixels after 4 columns of 16 make 48 + 64 = 112
    // pixels, exactly 7 columns. The added column_width - 1 rounds a partly used column up.
    EXPECT_EQ(g.content_columns,
              (8 * 6 + g.column_width * 4 + g.column_width - 1) / g.column_width);
    // Hiding Dach takes its subtree out; closing Haus leaves the root.
    v->root->first_child->item->flags |= TV_HIDDEN;
    layoutTreeView(v, &a, &g, nullptr);
    EXPECT_EQ(v->visible_count, 2);
    EXPECT_STREQ(getTreeViewElementAtPosition(v, 2)->item->text, "Keller");
    v->root->item->flags &= ~TV_OPEN;
    layoutTreeView(v, &a, &g, nullptr);
    EXPECT_EQ(v->visible_count, 1);
    EXPECT_EQ(getTreeViewInfo(v, nullptr, info), 0);
    EXPECT_EQ(getTreeViewInfo(nullptr, &a, info), 0);
    EXPECT_EQ(getTreeViewInfo(v, &a, nullptr), 0);
}

// The wanted size and the vertical slider are decided by the whole tree, as if every branch were
// open, while the scroll limit follows the visible lines. So a closed root with 50 children asks
// for 51 lines and gets a slider, yet its last first line is 1.
TEST_F(TreeViewScreen, ClosedRootWithFiftyChildren) {
    TREEVIEW* v = new_view();
    TREEVIEW_ELEMENT* root = addTreeViewItem(v, nullptr, owned("Wurzel", 0));
    for (int i = 0; i < 50; ++i)
        addTreeViewItem(v, root, owned("Kind", 0, i));
    TREEVIEW_AREA a = area_of(TVA_RASTER_FONTS, 0, 0, 300, 199);
    TREEVIEW_GEOMETRY g;
    int32_t info[3];
    layoutTreeView(v, &a, &g, info);
    EXPECT_EQ(v->visible_count, 1);
    EXPECT_TRUE(g.flags & TVA_VSLIDER);
    EXPECT_FALSE(g.flags & TVA_HSLIDER);
    EXPECT_EQ(info[2], 51 * g.line_pitch + 16);
    // From the right edge go 8 pixels of margin and 16 for the vertical slider.
    EXPECT_EQ(g.list[2], 300 - 8 - 16);
    // The area is 200 pixels high and loses 8 above and 8 below, so 184 pixels are shared out in
    // whole lines.
    EXPECT_EQ(g.lines_fit, (199 - 16 + 1) / g.line_pitch);
    EXPECT_EQ(g.last_first_line, 1);
    // Never a vertical slider with 0x8; always a horizontal one with 0x400.
    a.flags |= TVA_NO_VSLIDER | TVA_HSLIDER;
    layoutTreeView(v, &a, &g, info);
    EXPECT_FALSE(g.flags & TVA_VSLIDER);
    EXPECT_TRUE(g.flags & TVA_HSLIDER);
    // The second 16 is the height of the horizontal slider, which adds to the wanted height and
    // also shortens the list at line level below.
    EXPECT_EQ(info[2], 51 * g.line_pitch + 16 + 16);
    EXPECT_EQ(g.list[3], 199 - 8 - 16);
}

// Start positions outside the limits are moved to the nearest allowed one. With the root column
// hidden the smallest first column is 2, so both 0 and 1 become 2; where everything fits, 9 falls
// back to 1.
TEST_F(TreeViewScreen, ScrollLimitsAndHiddenRootColumn) {
    TREEVIEW* v = read_view(kHouse);
    ASSERT_NE(v, nullptr);
    const struct {
        int flags, first_line, first_column;
        int want_min, want_column, want_line;
    } cases[] = {
        {TVA_RASTER_FONTS, 1, 1, 1, 1, 1},
        {TVA_RASTER_FONTS | TVA_HIDE_ROOT_COLUMN, 1, 1, 2, 2, 1},
        {TVA_RASTER_FONTS | TVA_HIDE_ROOT_COLUMN, 0, 0, 2, 2, 1},
        {TVA_RASTER_FONTS, 9, 9, 1, 1, 1}, // everything fits
    };
    for (const auto& c : cases) {
        TREEVIEW_AREA a = area_of(c.flags, 10, 10, 400, 300);
        a.first_line = c.first_line, a.first_column = c.first_column;
        TREEVIEW_GEOMETRY g;
        layoutTreeView(v, &a, &g, nullptr);
        EXPECT_EQ(g.min_first_column, c.want_min);
        EXPECT_EQ(g.first_column, c.want_column);
        EXPECT_EQ(g.first_line, c.want_line);
    }
    // A window of two lines and three columns: the limits follow.
    TREEVIEW_AREA a = area_of(TVA_RASTER_FONTS | TVA_NO_HSLIDER | TVA_NO_VSLIDER, 0, 0, 0, 0);
    TREEVIEW_GEOMETRY g;
    // This first layout only measures column_width and line_pitch, from which the real window is
    // then sized. Both sliders are forbidden, so just the 16 pixels of margin have to be added.
    layoutTreeView(v, &a, &g, nullptr);
    a.x2 = 16 + 3 * g.column_width - 1;
    a.y2 = 16 + 2 * g.line_pitch - 1;
    a.first_line = 9, a.first_column = 9;
    layoutTreeView(v, &a, &g, nullptr);
    EXPECT_EQ(g.lines_fit, 2);
    EXPECT_EQ(g.columns_fit, 3);
    // Four visible lines in a window of two: the last start that still fills it is 4 - 2 + 1 = 3.
    EXPECT_EQ(g.last_first_line, 3);
    EXPECT_EQ(g.first_line, 3);
    // The same rule across: content_columns - 3 + 1. With 7 columns of content the view can start
    // at column 5 at most.
    EXPECT_EQ(g.last_first_column, g.content_columns - 2);
    EXPECT_EQ(g.first_column, g.content_columns - 2);
}

// ---- pictures and colours ---------------------------------------------------------------

unsigned char kBlock[2 * 12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Width, height, bytes per row and the bits: 16 pixels take 2 bytes, times 12 rows. Tests rely on
// all 16 * 12 = 192 pixels being painted.
RASTER_PICTURE kBlockPicture{16, 12, 2, kBlock};

// An item's value picks a row of four entries in the index table, and the entry picks the picture.
// The picture's size replaces the 10 pixel cell when it is larger: 16 + 3 = 19 rounds up to 24
// with 8 pixel characters.
TEST_F(TreeViewScreen, PictureCellAndPictureChoice) {
    TREEVIEW* v = read_view(" Wurzel\n2 0 0 2\n A\n0 1 1 0\n B\n0 2 2 0\n");
    ASSERT_NE(v, nullptr);
    RASTER_PICTURE* pictures[1] = {&kBlockPicture};
    const int32_t colours[1] = {tv_rgb(255, 0, 0)};
    // Row 0 and row 1 show picture 0 in every state; value 2 has no row.
    const int32_t index[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    TREEVIEW_AREA a = area_of(TVA_RASTER_FONTS, 20, 20, 400, 300);
    ASSERT_EQ(setTreeViewRasterImages(&a, 2, index, 1, pictures, 1, colours), &a);
    TREEVIEW_GEOMETRY g;
    layoutTreeView(v, &a, &g, nullptr);
    EXPECT_FALSE(g.flags & TVA_NO_PICTURES);
    EXPECT_EQ(g.column_width, (16 + 3 + 7) / 8 * 8);
    EXPECT_EQ(g.line_pitch, std::max(tv_font(0).H, 12) + 1);

    ASSERT_EQ(Define_Prop_Sheet(0, 0, 500, 400, 0, 0, "", 20, -1), 0);
    ASSERT_EQ(activateTreeView(v, &a), 1);
    const TREEVIEW_GEOMETRY& s = v->geo;
    // Counts over the full width of a line, so a picture is found wherever the depth puts it.
    auto red_in_line = [&](int line) {
        int y0 = s.list[1] + (line - 1) * s.line_pitch;
        return count(s.list[0], y0, s.list[2], y0 + s.line_pitch - 1, tv_px(255, 0, 0));
    };
    EXPECT_EQ(red_in_line(1), 16 * 12); // root: value 0
    EXPECT_EQ(red_in_line(2), 16 * 12); // A: value 1
    EXPECT_EQ(red_in_line(3), 0);       // B: value 2, only two rows
    // An index outside the pictures switches them off.
    const int32_t outside[4] = {1, 1, 1, 1};
    TREEVIEW_AREA b = a;
    setTreeViewRasterImages(&b, 1, outside, 1, pictures, 1, colours);
    // With one picture only index 0 exists. A bad index counts for the whole area, not just for
    // the lines that would use it.
    layoutTreeView(v, &b, &g, nullptr);
    EXPECT_TRUE(g.flags & TVA_NO_PICTURES);
}

// The setters store the caller's pointers and copy nothing, so tables, pictures and colours must
// live as long as the area is used. Each setter also chooses the kind of picture through
// TVA_IMAGE_LISTS, and hands back the area it was given, or null for a null area.
TEST_F(TreeViewScreen, ImageTableSetters) {
    TREEVIEW_AREA a = area_of(0, 0, 0, 10, 10);
    const int32_t index[4] = {0, 0, 0, 0};
    RASTER_PICTURE* layers[1] = {&kBlockPicture};
    const int32_t colours[1] = {-1};
    TREEVIEW_IMAGE image{1, colours, 0, layers};
    TREEVIEW_IMAGE* images[1] = {&image};
    ASSERT_EQ(setTreeViewImages(&a, 1, index, 1, images), &a);
    EXPECT_TRUE(a.flags & TVA_IMAGE_LISTS);
    EXPECT_EQ(a.image_count, 1);
    EXPECT_EQ(a.images, images);
    // A count of 0 clears the table but the area keeps image lists.
    ASSERT_EQ(setTreeViewImages(&a, 1, index, 0, images), &a);
    EXPECT_EQ(a.image_count, 0);
    EXPECT_EQ(a.index_rows, 0);
    EXPECT_EQ(a.images, nullptr);
    EXPECT_EQ(a.index_table, nullptr);
    EXPECT_TRUE(a.flags & TVA_IMAGE_LISTS);
    ASSERT_EQ(setTreeViewRasterImages(&a, 1, index, 1, layers, 1, colours), &a);
    EXPECT_FALSE(a.flags & TVA_IMAGE_LISTS);
    EXPECT_EQ(a.images_per_set, 1);
    EXPECT_EQ(a.image_colours, colours);
    ASSERT_EQ(setTreeViewRasterImages(&a, 1, index, 1, layers, 1, nullptr), &a);
    // Without colours there is no set size either, although 1 was passed.
    EXPECT_EQ(a.images_per_set, 0);
    EXPECT_EQ(a.image_colours, nullptr);
    EXPECT_EQ(setTreeViewImages(nullptr, 1, index, 1, images), nullptr);
    EXPECT_EQ(setTreeViewRasterImages(nullptr, 1, index, 1, layers, 1, colours), nullptr);
}

TEST_F(TreeViewScreen, ColoursAndLayeredImages) {
    TREEVIEW_COLOURS before, after;
    ASSERT_EQ(getTreeViewColours(&before), 1);
    TREEVIEW_COLOURS none;
    for (PX_COLOR& c : none.colour)
        c = -10000;
    // An entry of -10000 leaves that colour as it is, so a record filled with it changes nothing.
    // This lets a caller set a single colour, as entry 6 below, without reading the others first.
    EXPECT_EQ(setTreeViewColours(&none), 1);
    getTreeViewColours(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    none.colour[6] = tv_rgb(1, 2, 3);
    setTreeViewColours(&none);
    getTreeViewColours(&after);
    EXPECT_EQ(after.colour[6], tv_rgb(1, 2, 3));
    EXPECT_EQ(after.colour[5], before.colour[5]);
    EXPECT_EQ(setTreeViewColours(nullptr), 0);
    EXPECT_EQ(getTreeViewColours(nullptr), 0);

    // Two layers: the first in the caller's colour (-1), the second a
    // NULL picture; a 3 x 3 third layer in its own colour on top.
    unsigned char dot[3] = {0xE0, 0xE0, 0xE0};
    RASTER_PICTURE small{3, 3, 1, dot};
    RASTER_PICTURE* layers[3] = {&kBlockPicture, nullptr, &small};
    const int32_t colours[3] = {-1, tv_rgb(9, 9, 9), tv_rgb(0, 255, 0)};
    TREEVIEW_IMAGE image{3, colours, 0, layers};
    pxView(0, 0, 1023, 767);
    // The last argument is the colour for layers marked -1; the others use their own. Layers are
    // painted in order, so the 3 x 3 dot covers 9 of the block's 192 pixels and 183 stay blue.
    Draw_TreeViewImage(&image, 100, 100, tv_rgb(0, 0, 255));
    Draw_TreeViewImage(nullptr, 100, 100, tv_rgb(1, 1, 1));
    EXPECT_EQ(count(80, 80, 120, 120, tv_px(0, 0, 255)), 16 * 12 - 9);
    EXPECT_EQ(count(80, 80, 120, 120, tv_px(0, 255, 0)), 9);
    EXPECT_EQ(count(80, 80, 120, 120, tv_px(9, 9, 9)), 0);
    // The block lies from (100 - 8, 100 - 6) to (100 + 7, 100 + 5).
    EXPECT_EQ(at(92, 94), tv_px(0, 0, 255));
    EXPECT_EQ(at(107, 105), tv_px(0, 0, 255));
    EXPECT_NE(at(91, 94), tv_px(0, 0, 255));
    EXPECT_NE(at(108, 105), tv_px(0, 0, 255));
    EXPECT_EQ(at(100, 100), tv_px(0, 255, 0));
}

// ---- check marks and whole views ----------------------------------------------------------

TEST_F(TreeViewScreen, CheckMarksOnLabels) {
    // Checked, checked and partly, partly, unchecked: set by hand, no
    // propagation between these leaves of an unmarked root. Unmarked lines
    // between them, as a frame reaches into the neighbouring line.
    TREEVIEW* v = new_view();
    TREEVIEW_ELEMENT* root = addTreeViewItem(v, nullptr, owned("Wurzel", TV_OPEN));
    TREEVIEW_ELEMENT* e[4];
    const char* names[4] = {"voll", "halb", "teil", "leer"};
    for (int i = 0; i < 4; ++i) {
        e[i] = addTreeViewItem(v, root, owned(names[i], 0));
        addTreeViewItem(v, root, owned("----", 0));
    }
    e[0]->item->flags |= TV_CHECKED;
    e[1]->item->flags |= TV_CHECKED | TV_PARTLY;
    e[2]->item->flags |= TV_PARTLY;
    // Adding children may not leave a state on the root, as a marked root label would draw in the
    // fill colour too.
    root->item->flags &= ~TV_STATE_BITS;
    TREEVIEW_AREA a = area_of(TVA_RASTER_FONTS, 20, 20, 400, 300);
    ASSERT_EQ(Define_Prop_Sheet(0, 0, 500, 400, 0, 0, "", 20, -1), 0);
    ASSERT_EQ(activateTreeView(v, &a), 1);
    const uint32_t fill = tv_px(120, 200, 120);
    const TREEVIEW_GEOMETRY& g = v->geo;
    // Counts fill pixels in a label's box widened by grow on each side. Growing by 1 adds exactly
    // the ring in which the frame of a partly checked label lies, so the difference of two counts
    // isolates the frame.
    auto box_count = [&](TREEVIEW_ELEMENT* x, int grow) {
        int x1 = g.list[0] + x->label[0] - grow, x2 = g.list[0] + x->label[2] + grow;
        int y1 = g.list[1] + x->label[1] - grow, y2 = g.list[1] + x->label[3] + grow;
        return count(x1, y1, x2, y2, fill);
    };
    // All four names have four letters, so the size of the first box holds for each of them.
    int w = e[0]->label[2] - e[0]->label[0] + 1, h = e[0]->label[3] - e[0]->label[1] + 1;
    // The ring one pixel outside a w by h box: two rows of w + 2 and two columns of h. For w = 33,
    // four 8 pixel characters with inclusive edges, that is 70 + 2 * h.
    int frame = 2 * (w + 2) + 2 * h;
    // Filled: the box less the text's pixels.
    EXPECT_GT(box_count(e[0], 0), w * h / 2);
    EXPECT_EQ(box_count(e[0], 1), box_count(e[0], 0));
    // Hatched and framed: fewer filled pixels inside, the frame outside.
    EXPECT_GT(box_count(e[1], 0), 0);
    EXPECT_LT(box_count(e[1], 0), box_count(e[0], 0));
    EXPECT_EQ(box_count(e[1], 1) - box_count(e[1], 0), frame);
    // Framed only.
    EXPECT_EQ(box_count(e[2], 0), 0);
    EXPECT_EQ(box_count(e[2], 1), frame);
    EXPECT_EQ(box_count(e[3], 1), 0);
    // With 0x1000 no marks at all.
    deactivateTreeView(v);
    a.flags |= TVA_NO_CHECKS;
    // The view had to be deactivated first, since activating one that is already shown is refused
    // with 0.
    ASSERT_EQ(activateTreeView(v, &a), 1);
    for (auto* x : e)
        EXPECT_EQ(box_count(x, 1), 0);
}

// The fixture tree: a path header, pictures, connectors, open and closed
// boxes, checked, partly and hatched labels, an alternative-colour label,
// a hidden branch and a selection.
const char* const kGoldenTree = " Tragwerk\n2 1 0 3\n"
                                " Dach\n2 2 1 3\n"
                                " Sparren\n1 3 2 0\n"
                                " Pfetten \316bfett\316n\n0 4 2 0\n"
                                " Ziegel\n0x10 5 2 0\n"
                                " W\x84"
                                "nde\n0x22 6 1 2\n"
                                " Au\xE1"
                                "enwand\n0x1 7 2 0\n"
                                " Innenwand\n0x0 8 2 0\n"
                                " Keller\n0 9 1 1\n"
                                " Gr\x81"
                                "ndung\n0x1 10 2 0\n";

// The three bit tables hold 10 rows of 2 bytes and list 19 values each; the twentieth byte is zero
// by the rules of the language.
unsigned char kFolderBits[2 * 10] = {0x7C, 0x00, 0x82, 0x00, 0xFF, 0xE0, 0x80, 0x20, 0x80, 0x20,
                                     0x80, 0x20, 0x80, 0x20, 0x80, 0x20, 0xFF, 0xE0, 0x00};
unsigned char kFolderFill[2 * 10] = {0x00, 0x00, 0x7C, 0x00, 0x00, 0x00, 0x7F, 0xC0, 0x7F, 0xC0,
                                     0x7F, 0xC0, 0x7F, 0xC0, 0x7F, 0xC0, 0x00, 0x00, 0x00};
unsigned char kLeafBits[2 * 10] = {0x00, 0x00, 0x1E, 0x00, 0x3F, 0x00, 0x7F, 0x80, 0x7F, 0x80,
                                   0x7F, 0x80, 0x3F, 0x00, 0x1E, 0x00, 0x0C, 0x00, 0x0C};
RASTER_PICTURE kFolder{11, 10, 2, kFolderBits};
RASTER_PICTURE kFolderInside{11, 10, 2, kFolderFill};
RASTER_PICTURE kLeaf{9, 10, 2, kLeafBits};

// The tables are static because the area keeps pointers to them after this function returns. Two
// pictures make a set, so set s starts at pictures[2 * s]: the folder and its inside, then the
// leaf with an empty second layer. The two colours go with the layers, not with the sets.
void golden_area(TREEVIEW_AREA* a, int flags) {
    *a = area_of(flags, 20, 20, 330, 250);
    static RASTER_PICTURE* pictures[4] = {&kFolder, &kFolderInside, &kLeaf, nullptr};
    static const int32_t colours[2] = {tv_rgb(90, 60, 20), tv_rgb(240, 210, 120)};
    // Row 0 nothing; row 1 folders (set 0); row 2 leaves (set 1).
    static const int32_t index[12] = {-1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1};
    setTreeViewRasterImages(a, 3, index, 2, pictures, 2, colours);
}

// Compares two complete views with stored pictures, one with the path header and pictures at
// normal size, one with the small font and without the root's column. Each round tears down its
// view and its sheet, so the second case starts from nothing.
TEST_F(TreeViewScreen, GoldenViews) {
    const struct {
        const char* name;
        int flags;
    } cases[] = {
        {"treeview_pictures.png", TVA_RASTER_FONTS | TVA_PATH_HEADER},
        {"treeview_small_hidden_root.png",
         TVA_RASTER_FONTS | TVA_SMALL_FONT | TVA_HIDE_ROOT_COLUMN},
    };
    for (const auto& c : cases) {
        TREEVIEW* v = read_view(kGoldenTree);
        ASSERT_NE(v, nullptr);
        // The hidden branch: Innenwand.
        searchTreeViewItemID(v, nullptr, 8)->item->flags |= TV_HIDDEN;
        TREEVIEW_ELEMENT* sel = searchTreeViewItemID(v, nullptr, 7);
        TREEVIEW_SELECTION s{sel->item, sel, 0};
        // The selection is set before the view is shown, with position 0; activation works out the
        // line, which the check for a position above 0 confirms.
        setTreeViewSelection(v, &s);
        TREEVIEW_AREA a;
        golden_area(&a, c.flags);
        if (c.flags & TVA_PATH_HEADER) a.first_line = 2; // the header shows Tragwerk
        // Replaces the bottom edge of 250 from golden_area.
        a.y2 = 150;
        pxFgc(tv_rgb(7, 7, 7));
        pxRect(0, 0, 400, 300);
        ASSERT_EQ(Define_Prop_Sheet(0, 0, 350, 270, 0, 0, "", 20, -1), 0) << c.name;
        ASSERT_EQ(activateTreeView(v, &a), 1);
        Activate_Prop_Sheet();
        EXPECT_GT(v->selected_position, 0);
        EXPECT_TRUE(golden(c.name, 10, 10, 340, 260)) << c.name;
        deactivateTreeView(v);
        Undefine_Prop_Sheet();
    }
}

} // namespace
