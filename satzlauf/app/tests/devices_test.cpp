// Devices in memory and their printers: ids, the standard devices, new
// devices from the standard printer, deletion; the printer's page size,
// resolution, colour limits, duplex and paper names; the device answer.
#include "app_test_util.h"

#include "plat/print.h"

#include <cmath>

namespace {

// Builds small device lists in memory and checks list order, ids, standard marks and printer
// answers. The tests share the program's globals: KVL_DEVICES holds the list, KVL_CURRENT_DEVICE
// is what calls without a device argument work on, and Fix_Standard_Devices brings
// KVL_STANDARD_PRINTER and KVL_STANDARD_VIEWER up to date. Hence the order in the bodies: add
// devices, fix the standard devices where they matter, set the current device, then ask. Printers
// are picked by name, such as Buero or Plotter, and the expected figures belong to those names.
class DevicesTest : public AppTest {};

TEST_F(DevicesTest, IdsFillTheFirstGap) {
    for (int i = 0; i < 4; ++i) add("x", KVL_KIND_VIEWER);
    // Delete_Device takes no argument and removes the current device, so 3 is made current first.
    // With ids 1 to 4 this opens the gap the next record must fill.
    KVL_CURRENT_DEVICE = Find_Device_By_Id(3);
    Delete_Device();
    EXPECT_EQ(KVL_CURRENT_DEVICE, Find_Device_By_Id(2)); // the one before
    KVL_DEVICE* d = Create_Device_Record();
    EXPECT_EQ(d->id, 3);
    EXPECT_EQ(KVL_DEVICES.last, d);
    // Unlike Create_Device_Record, which appends, New_Device puts its device at the front and
    // makes it current. Ids 1 to 4 are in use again, so it gets 5; the count is 4 - 1 + 1 + 1 = 5.
    KVL_DEVICE* n = New_Device();
    EXPECT_EQ(n->id, 5);
    EXPECT_EQ(KVL_DEVICES.first, n);
    EXPECT_EQ(KVL_CURRENT_DEVICE, n);
    EXPECT_EQ(KVL_DEVICES.count, 5);
    EXPECT_STREQ(Device_Name(n), "neues Ger\x84t");
    // The stored name is longer than its text, 17 characters against the 11 from Device_Name, so
    // compare names through Device_Name and not through the field.
    EXPECT_EQ(std::strlen(n->name), 17u);
    // Deleting the first makes the next one current.
    Delete_Device();
    EXPECT_EQ(KVL_CURRENT_DEVICE, Find_Device_By_Id(1));
}

TEST_F(DevicesTest, StandardDevicesOnePerKind) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> devices; // kind, standard
        int printer, viewer;                      // positions of the standard devices (-1 none)
        std::vector<int> marks;                   // standard flags afterwards
    } cases[] = {
        {"two printers marked: the first", {{0, 1}, {0, 1}, {1, 0}}, 0, 2, {1, 0, 1}},
        {"none marked: the first of each kind", {{2, 1}, {1, 0}, {0, 0}, {1, 0}}, 2, 1, {1, 1, 1, 0}},
        {"PDF writers and files keep their marks", {{5, 1}, {3, 1}}, -1, -1, {1, 1}},
    };
    // The second row traced: no printer or viewer is marked, so the printer at position 2 and the
    // viewer at 1 get the mark, the second viewer at 3 stays at 0, and the text file at 0 keeps
    // its 1.
    for (const Case& c : cases) {
        Clear_Device_List();
        std::vector<KVL_DEVICE*> ds;
        for (auto [kind, standard] : c.devices) ds.push_back(add("d", kind, standard));
        Fix_Standard_Devices();
        EXPECT_EQ(KVL_STANDARD_PRINTER, c.printer < 0 ? nullptr : ds[size_t(c.printer)]) << c.what;
        EXPECT_EQ(KVL_STANDARD_VIEWER, c.viewer < 0 ? nullptr : ds[size_t(c.viewer)]) << c.what;
        for (size_t i = 0; i < ds.size(); ++i) EXPECT_EQ(ds[i]->standard, c.marks[i]) << c.what << " " << i;
    }
    // A newly marked printer wins over the old one.
    Clear_Device_List();
    KVL_DEVICE* a = add("a", 0, 1);
    KVL_DEVICE* b = add("b", 0, 0);
    Fix_Standard_Devices();
    EXPECT_EQ(KVL_STANDARD_PRINTER, a);
    // Now both are marked and a comes first in the list, yet b must win: list order does not
    // decide against a printer that already was the standard one.
    b->standard = 1;
    Fix_Standard_Devices();
    EXPECT_EQ(KVL_STANDARD_PRINTER, b);
    EXPECT_EQ(a->standard, 0);
    // Deleting the standard viewer: the next fix takes the first viewer left.
    KVL_DEVICE* v1 = add("v1", 1, 1);
    KVL_DEVICE* v2 = add("v2", 1, 0);
    Fix_Standard_Devices();
    KVL_CURRENT_DEVICE = v1;
    Delete_Device();
    // The pointer must be cleared by the deletion itself, before the next fix, or it would still
    // point at the removed device.
    EXPECT_EQ(KVL_STANDARD_VIEWER, nullptr);
    Fix_Standard_Devices();
    EXPECT_EQ(KVL_STANDARD_VIEWER, v2);
    EXPECT_EQ(v2->standard, 1);
}

TEST_F(DevicesTest, NewDevicesTakeTheStandardPrinterAndTheDefaultPrinter) {
    KVL_DEVICE* p = add("Drucker", 0, 1, "Plotter");
    p->settings.margin_left = 33;
    p->settings.header_kind = KVL_HEADER_MINIMAL;
    p->settings.colour = 2;
    std::snprintf(p->settings.text_font.name, sizeof p->settings.text_font.name, "Courier");
    Fix_Standard_Devices();
    // The settings come from the standard printer, so the fix above has to run first. The text
    // font is the exception: Courier is not taken over.
    KVL_DEVICE* n = Create_Device_Record();
    EXPECT_EQ(n->settings.margin_left, 33);
    EXPECT_EQ(n->settings.header_kind, KVL_HEADER_MINIMAL);
    EXPECT_EQ(n->settings.colour, 2);
    EXPECT_STREQ(n->settings.text_font.name, "Arial");
    // The default printer, without a dialog, and its page as the sheet.
    ASSERT_NE(n->printer, nullptr);
    EXPECT_EQ(n->printer->valid, 1);
    EXPECT_STREQ(n->printer->device_name, "Buero");
    EXPECT_NEAR(n->height, 297, 0.05);
    EXPECT_NEAR(n->width, 210, 0.05);
    // A height of 296.98 gives 29698 and passes; 296.996 would give 29699.6 and fail.
    EXPECT_NEAR(n->height * 100, std::round(n->height * 100), 1e-6); // hundredths of a millimetre
    // The Plotter's page (1200 x 1440 dpi).
    double h = 0, w = 0;
    // Height comes before width here, while Current_Device_Page_Size takes the width first.
    ASSERT_EQ(Printer_Page_Size(p, &h, &w), 1);
    EXPECT_NEAR(h, 594, 0.05);
    EXPECT_NEAR(w, 420, 0.05);
    // A printer without raster pictures has no page size to give.
    KVL_DEVICE* r = add("r", 0, 0, "Ohne Raster");
    h = w = -1;
    EXPECT_EQ(Printer_Page_Size(r, &h, &w), 0);
    // On failure the output keeps what the caller put in, here the -1.
    EXPECT_EQ(h, -1);
}

TEST_F(DevicesTest, PrinterQuestions) {
    struct Case {
        const char* printer;
        int kind;
        bool landscape;
        int resolution, limits, colour_support;
    } cases[] = {
        {"Buero", 0, false, 600, 0, 1},
        {"Farbe240", 0, false, 240, 1, 2}, // under 300 dpi: no colour
        {"Grau", 0, false, 300, 1, 2},     // monochrome DEVMODE
        {"Ohne Raster", 0, false, 0, 1, 2},
        {"Plotter", 5, true, 1440, 0, 1},
    };
    for (const Case& c : cases) {
        Clear_Device_List();
        KVL_DEVICE* d = add("d", c.kind, 1, c.printer);
        // The Plotter's 1440 is its vertical resolution, the value PaperNames reads as dpi_y; the
        // landscape row expects the same number, so turning the sheet must not swap in 1200.
        if (c.landscape) plat_block_set_short(d->printer->devmode, d->printer->devmode_size, PLAT_DM_ORIENTATION, 2);
        KVL_CURRENT_DEVICE = d;
        EXPECT_EQ(Printer_Resolution(), c.resolution) << c.printer;
        int limits = -1, support = -1;
        EXPECT_EQ(Device_Colour_Limits(d, &limits), 1);
        EXPECT_EQ(limits, c.limits) << c.printer;
        EXPECT_EQ(Printer_Colour_Support(d, &support), 1);
        EXPECT_EQ(support, c.colour_support) << c.printer;
        EXPECT_STREQ(Printer_Device_Name(), c.printer);
        // Program colour mode 2 adds bit 2 to the device's own limits: 0 becomes 2 for Buero, 1
        // becomes 3 for Farbe240. The mode is a global, so it goes back to 1 before the next row.
        KVL_PROGRAM_COLOUR_MODE = 2;
        Current_Device_Colour_Limits(&limits);
        EXPECT_EQ(limits, c.limits | 2) << c.printer;
        KVL_PROGRAM_COLOUR_MODE = 1;
    }
    // No printer kind, no record: the answers for no printer.
    KVL_DEVICE* v = add("v", KVL_KIND_VIEWER);
    KVL_CURRENT_DEVICE = v;
    int limits = -1, support = -7, b = 0, t = 0, o = 0;
    EXPECT_EQ(Printer_Resolution(), 0);
    EXPECT_STREQ(Printer_Device_Name(), "?? unbekannt ??");
    EXPECT_EQ(Printer_Colour_Support(v, &support), 0);
    // A refused question leaves the output alone, unlike Printer_Print_Mode below, which returns 0
    // and still fills its three values.
    EXPECT_EQ(support, -7);
    EXPECT_EQ(Device_Colour_Limits(v, &limits), 1);
    EXPECT_EQ(limits, 0);
    EXPECT_EQ(Device_Colour_Limits(nullptr, &limits), 0);
    EXPECT_EQ(Printer_Print_Mode(&b, &t, &o), 0);
    EXPECT_EQ(b + t + o, 3);
    EXPECT_EQ(Print_Mode_Dialog(), 0); // says so and asks nothing
    double w = -1, h = -1;
    EXPECT_EQ(Current_Device_Page_Size(&w, &h), 1);
    EXPECT_EQ(w, v->width);
    EXPECT_EQ(h, v->height);
    // Having no current device is not a failure: the call returns 1 and overwrites the viewer's
    // sizes with zeros.
    KVL_CURRENT_DEVICE = nullptr;
    EXPECT_EQ(Current_Device_Page_Size(&w, &h), 1);
    EXPECT_EQ(w + h, 0);
}

TEST_F(DevicesTest, DuplexByOrientation) {
    struct Case {
        int duplex, orientation, mode;
    } cases[] = {{1, 1, 1}, {1, 2, 1}, {2, 1, 2}, {2, 2, 3}, {3, 1, 3}, {3, 2, 2}, {0, 1, 0}, {4, 1, 0}};
    KVL_DEVICE* d = add("d", 0, 1, "Buero");
    for (const Case& c : cases) {
        // Both values go into devmode_head, the block Printer_Duplex_Mode answers from. Landscape
        // exchanges modes 2 and 3: duplex 2 gives mode 2 upright and 3 in landscape, duplex 3 the
        // reverse. Duplex values outside 1 to 3 give 0.
        plat_block_set_short(d->printer->devmode_head, PLAT_DEVMODE_HEAD, PLAT_DM_DUPLEX, c.duplex);
        plat_block_set_short(d->printer->devmode_head, PLAT_DEVMODE_HEAD, PLAT_DM_ORIENTATION, c.orientation);
        int mode = Printer_Duplex_Mode(d);
        EXPECT_EQ(mode, c.mode) << c.duplex << "/" << c.orientation;
        EXPECT_EQ(Is_Duplex_Swap_Sides(mode), mode == 2);
        EXPECT_EQ(Is_Duplex_Swap_Top_Bottom(mode), mode == 3);
    }
    d->kind = KVL_KIND_TEXT_FILE;
    EXPECT_EQ(Printer_Duplex_Mode(d), 0);
}

TEST_F(DevicesTest, PaperNames) {
    struct Case {
        int code;
        const char* name;
    } cases[] = {{0, "Benutzer"}, {9, "A4"}, {8, "A3"}, {10, "A4 klein"}, {15, "Quarto"}, {16, "????"},
                 {20, "????"},    {23, "????"}, {24, "C"}, {26, "E"},      {27, "????"},   {-1, "????"}};
    // Unknown codes get question marks whether they lie beyond the ends, like -1 and 27, or in
    // gaps between known ones, like 16 and 23.
    for (const Case& c : cases) EXPECT_STREQ(Paper_Size_Name(c.code), c.name) << c.code;
    KVL_DEVICE* d = add("d", 0, 1, "Plotter");
    // Open_Printer_DC is given no device and opens the printer of the current one.
    KVL_CURRENT_DEVICE = d;
    char paper[20];
    PLAT_PAGE_SETUP ps;
    PLAT_PRINT_CAPS caps;
    ASSERT_EQ(Open_Printer_DC(paper, &ps, &caps), 1);
    EXPECT_STREQ(paper, "Benutzer"); // 420 x 594 has no code of its own
    EXPECT_EQ(ps.printer, "Plotter");
    EXPECT_EQ(caps.dpi_y, 1440);
}

} // namespace
