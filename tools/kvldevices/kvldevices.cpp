// kvldevices: shows a device list of the print manager (DEVICES.KVL of
// any version) and writes it as version 4.
//
//   kvldevices FILE [--write OUT] [--testpage NAME]
//
// One block a device: its kind, symbol, standard mark, sheet and margins,
// its page style, fonts and language, and for devices with a printer the
// printer's names, print mode and DEVMODE fields. The file itself is never
// changed; --write puts the list into OUT (the current device first).
// --testpage prints the test page of the device NAME through the print
// run on its printer (unattended: a PDF writer does not ask for a file).
// Exit status 0 when the list was read without errors, 1 otherwise, 2 for
// a wrong call or a file that cannot be opened or written.
#include "druckhof/devices.h"
#include "druckhof/printrun.h"
#include "druckhof/testpage.h"

#include "kvloutput/printer.h"

#include "satzutil/lines.h"
#include "satzutil/toolrt.h"

#include "plat/path.h"
#include "plat/print.h"
#include "plat/text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns the device list held in the print manager's globals into readable text and, on request,
// passes it on to a file or a printer. main reads the input into KVL_DEVICES, walks the linked
// list through first and next, and has list_device append each block to one string that goes out
// in a single write. The options work on the same globals afterwards. Writing has to come before
// the test page, which replaces KVL_CURRENT_DEVICE, the device the written list puts first. Text
// is built in code page 850, so command line names are converted before they are shown or
// compared.
const char* kind_name(int kind) {
    static const char* const names[6] = {"Drucker", "Viewer", "Textdatei", "RTF-Datei", "Vorlix-Datei",
                                         "PDF-Writer"};
    return kind >= 0 && kind < 6 ? names[kind] : "?";
}

std::string trimmed(const char* text) { return Trim_Blanks(text); }

// Appends to the caller's string, so all devices share one buffer. The printer part returns early
// when d->printer is null or not valid; a DEVMODE line therefore appears only for valid printer
// settings.
void list_device(std::string& out, const KVL_DEVICE* d) {
    const KVL_DEVICE_SETTINGS& s = d->settings;
    // The height is printed before the width: a sheet 297 high and 210 wide shows as 297.00 x
    // 210.00 mm.
    plat_appendf(out, CP850("Gerät %d \"%s\": %s, Symbol %d%s, Papier %d, %.2f x %.2f mm\n"), d->id,
                 Device_Name(d), kind_name(d->kind), d->symbol, d->standard ? ", Standard" : "", d->paper_format,
                 d->height, d->width);
    // The logo is shown one higher than its index, so index 0 prints as logo 1.
    plat_appendf(out, CP850("  Ränder oben %.0f links %.0f unten %.0f rechts %.0f; Kopfart %d, Logo %d%s\n"),
                 s.margin_top, s.margin_left, s.margin_bottom, s.margin_right, s.header_kind,
                 Get_Company_Logo_Index(s.logo) + 1, s.logo_on ? " an" : " aus");
    plat_appendf(out, "  Schrift %d/%d, Farbe %d, Sprache %d \"%s\", Text \"%s\" %.2f, Tabelle \"%s\" %.2f\n",
                 s.font_kind, s.font_style, s.colour, s.language_index, trimmed(s.language_name).c_str(),
                 s.text_font.name, s.text_font.height, s.table_font.name, s.table_font.height);
    plat_appendf(out, "  Datum %d, Seiten %d ab %.0f, Blatt %d ab %.0f \"%s\", Layout %d/%d\n", s.date_on,
                 s.page_numbers_on, s.first_page_number, s.sheet_numbers_on, s.first_sheet_number,
                 trimmed(s.sheet_prefix).c_str(), s.layout_index_kind, s.layout_id);
    // Header texts that are blank after trimming get no line, so a device shows between none and
    // three of them.
    for (const char* h : {s.header_text_1, s.header_text_2, s.header_text_3})
        if (Trimmed_Length(h)) plat_appendf(out, "  Kopfzeile \"%s\"\n", trimmed(h).c_str());
    // A device without an extension has a null pointer here and gets no RTF line.
    if (const KVL_DEVICE_EXTENSION* e = s.extension) {
        const KVL_RTF_SETTINGS& r = e->data;
        plat_appendf(out, "  RTF (Version %d): Position %d/%d, Vorschub %d, Text %d, Grafik %d, Tabelle %d/%d, "
                          "mehrspaltig %d, aufrufen %d, geschachtelt %d, %.0f %% x %.0f %%\n",
                     e->version, r.positioning, r.reference, r.page_breaks, r.text_export, r.graphic_export,
                     r.table_export, r.table_form, r.multi_column, r.open_after_export, r.nested_areas, r.row_width,
                     r.row_height);
    }
    const KVL_PRINTER_SETTINGS* p = d->printer;
    if (!p) {
        out += "  kein Drucker\n";
        return;
    }
    if (!p->valid) {
        out += CP850("  Drucker ungültig\n");
        return;
    }
    plat_appendf(out, CP850("  Drucker \"%s\", Treiber \"%s\", Anschluss \"%s\", %s%s\n"), p->device_name,
                 p->driver_name, p->port_name, p->block_mode ? "blockweise" : "zeilenweise",
                 p->block_mode ? "" : (p->top_down ? ", von oben, " : ", von unten, "));
    if (!p->block_mode) out += p->optimised ? "optimiert\n" : "standard\n";
    const unsigned char* h = p->devmode_head;
    auto f = [&](int offset) { return plat_block_short(h, PLAT_DEVMODE_HEAD, offset); };
    // Puts the 32-bit field mask together from four bytes, lowest first: 01 02 00 00 gives 0x201.
    // The last byte is made unsigned before the shift because 0x80 << 24 does not fit a signed
    // int.
    unsigned fields = unsigned(h[40] | h[41] << 8 | h[42] << 16 | unsigned(h[43]) << 24);
    char form[33] = {};
    // The name field may fill all 32 bytes without a terminator. Setting form[31] to 0 ends the
    // text in any case, at the price of the last byte: at most 31 characters are shown.
    std::memcpy(form, h + PLAT_DM_FORM_NAME, 32);
    form[31] = 0;
    plat_appendf(out,
                 CP850("  DEVMODE: Felder 0x%x, Ausrichtung %d, Papier %d (%s), Länge %d, Breite %d, Kopien %d, "
                       "Qualität %d, Farbe %d, Duplex %d, y-Auflösung %d, Formular \"%s\", %d Bytes\n"),
                 fields, f(PLAT_DM_ORIENTATION), f(PLAT_DM_PAPER_SIZE), Paper_Size_Name(f(PLAT_DM_PAPER_SIZE)),
                 f(PLAT_DM_PAPER_LENGTH), f(PLAT_DM_PAPER_WIDTH), f(PLAT_DM_COPIES), f(PLAT_DM_PRINT_QUALITY),
                 f(PLAT_DM_COLOR), f(PLAT_DM_DUPLEX), f(PLAT_DM_Y_RESOLUTION), form,
                 p->devmode_full ? p->devmode_full_size : 0);
}

int usage() {
    // The escape \x8e is the capital A umlaut in code page 850. It ends before the T, which is no
    // hexadecimal digit.
    plat_message(stderr, "Aufruf: kvldevices DATEI [--write AUSGABE] [--testpage GER\x8eT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Init_Tool_Runtime();
    const char* file = nullptr;
    const char* write = nullptr;
    const char* testpage = nullptr;
    // An option counts only when a value follows it. A trailing --write, a second file name or an
    // unknown option therefore falls through to usage, as does a file name that starts with a
    // dash.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc) write = argv[++i];
        else if (std::strcmp(argv[i], "--testpage") == 0 && i + 1 < argc) testpage = argv[++i];
        else if (!file && argv[i][0] != '-') file = argv[i];
        else return usage();
    }
    if (!file) return usage();
    FILE* in = std::fopen(plat_native(file).c_str(), "rb");
    if (!in) {
        plat_message(stderr, "kvldevices: %s nicht lesbar\n", plat_utf8_to_cp850(file).c_str());
        return 2;
    }
    // Logo numbers are kept only for logos the installation has.
    Load_Company_Logos();
    int version = 0;
    // A failed read does not end the program: whatever reached KVL_DEVICES is still listed, and ok
    // is kept for the heading and the exit status.
    int ok = Read_Device_List_From(in, &version);
    std::fclose(in);
    std::string out;
    plat_appendf(out, CP850("Geräteliste %s: Version %d, Merker 0x%x, %d Geräte%s\n"),
                 plat_utf8_to_cp850(file).c_str(), version, KVL_DEVICES.flags, KVL_DEVICES.count,
                 ok ? "" : ", mit Lesefehlern");
    if (KVL_STANDARD_PRINTER) plat_appendf(out, "Standarddrucker %d, ", KVL_STANDARD_PRINTER->id);
    if (KVL_STANDARD_VIEWER) plat_appendf(out, "Standardviewer %d, ", KVL_STANDARD_VIEWER->id);
    if (KVL_CURRENT_DEVICE) plat_appendf(out, CP850("aktuelles Gerät %d\n"), KVL_CURRENT_DEVICE->id);
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next) list_device(out, d);
    // The listing goes out before the options are carried out, so it is there even when writing or
    // printing fails.
    plat_write_data(stdout, out);
    if (write) {
        FILE* o = std::fopen(plat_native(write).c_str(), "wb");
        // A null o skips the writer and leaves written false. The result of fclose counts as well,
        // since buffered data may fail to reach the disk only then.
        bool written = o && Write_Device_List_To(o);
        if (o && std::fclose(o) != 0) written = false;
        if (!written) {
            plat_message(stderr, "kvldevices: %s nicht schreibbar\n", plat_utf8_to_cp850(write).c_str());
            return 2;
        }
    }
    if (testpage) {
        // The wanted name gets the code page of the list and loses its outer blanks, because the
        // comparison below is exact.
        const std::string wanted = trimmed(plat_utf8_to_cp850(testpage).c_str());
        KVL_DEVICE* device = nullptr;
        // The loop stops at the first match, so of two devices with the same name the earlier one
        // prints.
        for (KVL_DEVICE* d = KVL_DEVICES.first; d && !device; d = d->next)
            if (wanted == Device_Name(d)) device = d;
        // A device that exists but is no printer, such as a viewer, is refused with the same
        // message as an unknown name.
        if (!device || !Is_Printer_Kind(device->kind)) {
            plat_message(stderr, CP850("kvldevices: kein Drucker \"%s\" in der Liste\n"), wanted.c_str());
            return 2;
        }
        // Print_Device_Test_Page takes no argument; the device and the unattended mode reach it
        // through these globals, so they are set first.
        KVL_CURRENT_DEVICE = device;
        KVL_UNATTENDED_RUN = 1;
        Install_Printer_Port();
        // The result is kept in a variable so that the printer DC is released on success and on
        // failure alike.
        const int printed = Print_Device_Test_Page();
        Release_Printer_DC();
        if (!printed) {
            plat_message(stderr, CP850("kvldevices: Testseite von \"%s\" nicht gedruckt\n"), wanted.c_str());
            return 1;
        }
    }
    // Read errors give status 1 only here, so a wanted output file or test page is still made from
    // a list read with errors.
    return ok ? 0 : 1;
}
