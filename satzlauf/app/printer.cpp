// The printer of a device: its record with the two driver blocks, its
// file form, the printer dialog and the questions the device tabs and the
// outputs ask of it.
#include "druckhof/devices.h"

#include "qveframe.h"
#include "qvenumber.h"
#include "qvesheet.h"
#include "satzutil/lines.h"

#include "plat/print.h"
#include "plat/text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// Manages the printer record of a device: it is read from or written to the settings file, filled
// by the printer dialog, and queried by the tabs and outputs. The record holds a DEVMODE head,
// optionally a full DEVMODE, and the two blocks that build_blocks derives from them, so these have
// to be rebuilt after a change. Most queries pass through valid_printer and give a neutral answer
// when there is no usable record. Size and resolution are looked up from the installed printer by
// its name at each call, while duplex, colour and paper come from the stored head.
int KVL_PROGRAM_COLOUR_MODE = 1;

namespace {

// The name fields hold 100 bytes, so longer text is cut to 99 characters; null gives an empty
// name.
void copy_name(char* out, const char* text) {
    std::snprintf(out, 100, "%s", text ? text : "");
}

// The block handed to the printer: the full DEVMODE when there is one, else
// the head without driver bytes; and the DEVNAMES of the three names.
bool build_blocks(KVL_PRINTER_SETTINGS* p) {
    // The old pair is released first, so the function can run again on a record that already has
    // blocks.
    std::free(p->devnames);
    std::free(p->devmode);
    p->devnames = static_cast<unsigned char*>(std::malloc(PLAT_DEVNAMES_SIZE));
    int size = p->devmode_full ? p->devmode_full_size : PLAT_DEVMODE_HEAD;
    p->devmode = static_cast<unsigned char*>(std::malloc(size_t(size)));
    // If only one allocation worked, that block stays in the record and is released by
    // Free_Printer_Settings.
    if (!p->devnames || !p->devmode) return false;
    plat_devnames_make(p->driver_name, p->device_name, p->port_name, p->devnames);
    if (p->devmode_full) {
        std::memcpy(p->devmode, p->devmode_full, size_t(size));
    } else {
        std::memcpy(p->devmode, p->devmode_head, PLAT_DEVMODE_HEAD);
        // Only the head was copied, so its count of driver bytes must be 0; otherwise a reader of
        // the block would look for bytes beyond its end.
        plat_block_set_short(p->devmode, size, PLAT_DM_DRIVER_EXTRA, 0);
    }
    p->devmode_size = size;
    return true;
}

int head_short(const KVL_PRINTER_SETTINGS* p, int offset) {
    return plat_block_short(p->devmode_head, PLAT_DEVMODE_HEAD, offset);
}

// A text between 0xAE and 0xAF cut to `keep` characters; false when missing.
bool marked(FILE* f, char* out, size_t keep) {
    char buf[256];
    if (Read_Marked_Text(f, buf) < 0) return false;
    // The target needs room for keep + 1 bytes, which is why callers pass 99 for the names and 31
    // for the form.
    size_t n = std::min(std::strlen(buf), keep);
    std::memcpy(out, buf, n);
    out[n] = 0;
    return true;
}

void put_marked(FILE* f, const char* before, const char* text, const char* after) {
    std::fputs(before, f);
    Write_Marked_String(f, Trim_Blanks(text));
    std::fputs(after, f);
}

// The kind is tested too, so a printer record still attached to a device that has become a text
// file does not count.
const KVL_PRINTER_SETTINGS* valid_printer(const KVL_DEVICE* d) {
    if (!d || !Is_Printer_Kind(d->kind) || !d->printer || !d->printer->valid) return nullptr;
    return d->printer;
}

// Fails when the printer named in the record is no longer found, and then leaves landscape as it
// was. The orientation comes from the built block, or from the head while there is none.
bool printer_device(const KVL_PRINTER_SETTINGS* p, PLAT_PRINTER* dev, bool* landscape) {
    if (!p || !p->valid || !plat_printer_find(p->device_name, dev)) return false;
    const unsigned char* block = p->devmode ? p->devmode : p->devmode_head;
    int size = p->devmode ? p->devmode_size : PLAT_DEVMODE_HEAD;
    *landscape = plat_block_short(block, size, PLAT_DM_ORIENTATION) == 2;
    return true;
}

} // namespace

// The zeroed memory makes the names empty, the block pointers null and the record not valid. It
// becomes valid only through Read_Printer_Settings or Printer_Dialog.
KVL_PRINTER_SETTINGS* New_Printer_Settings() {
    auto* p = static_cast<KVL_PRINTER_SETTINGS*>(std::calloc(1, sizeof(KVL_PRINTER_SETTINGS)));
    if (!p) return nullptr;
    p->block_mode = p->top_down = p->optimised = 1;
    return p;
}

void Free_Printer_Settings(KVL_PRINTER_SETTINGS* p) {
    if (!p) return;
    std::free(p->devnames);
    std::free(p->devmode);
    std::free(p->devmode_full);
    std::free(p);
}

// The older form has no WINPRINTER line, so n stays 1 and the three mode numbers are not read;
// they keep their default of 1. Null stands for a stored "no printer" as well as for unreadable
// data. The caller owns the result.
KVL_PRINTER_SETTINGS* Read_Printer_Settings(FILE* f, int older_form) {
    int n = 1;
    if (!older_form && (std::fscanf(f, " WINPRINTER %d", &n) != 1 || n == 0)) return nullptr;
    KVL_PRINTER_SETTINGS* p = New_Printer_Settings();
    if (!p) return nullptr;
    // The record is not attached to a device yet, so a failure from here on must release it.
    auto fail = [&]() -> KVL_PRINTER_SETTINGS* {
        Free_Printer_Settings(p);
        return nullptr;
    };
    if (n > 1 && std::fscanf(f, "%d%d%d", &p->block_mode, &p->top_down, &p->optimised) != 3) return fail();
    if (!marked(f, p->driver_name, 99) || !marked(f, p->device_name, 99) || !marked(f, p->port_name, 99))
        return fail();
    int fields = 0;
    if (std::fscanf(f, "%d", &fields) != 1) return fail();
    // Stored low byte first: 259 becomes the bytes 3, 1, 0, 0.
    for (int i = 0; i < 4; ++i) p->devmode_head[PLAT_DM_FIELDS + i] = uint8_t(unsigned(fields) >> (8 * i));
    for (int off = PLAT_DM_ORIENTATION; off <= 68; off += 2) {
        int v;
        if (std::fscanf(f, "%d", &v) != 1) return fail();
        plat_block_set_short(p->devmode_head, PLAT_DEVMODE_HEAD, off, v);
    }
    char form[32] = {};
    if (!marked(f, form, 31)) return fail();
    // The form has at most 31 characters and the head was zeroed, so the name stays terminated.
    std::memcpy(p->devmode_head + PLAT_DM_FORM_NAME, form, std::strlen(form));
    int size = 0, extra = 0;
    if (std::fscanf(f, "%d%d", &size, &extra) != 2) return fail();
    // Both are 16-bit fields of the block: nothing larger is allocated.
    if (size > 0xFFFF || extra > 0xFFFF) return fail();
    // Two zeros mean that only the head was stored; build_blocks then makes the block from the
    // head.
    if (size >= 0 && extra >= 0 && size + extra > 0) {
        p->devmode_full_size = size + extra;
        p->devmode_full = static_cast<unsigned char*>(std::malloc(size_t(p->devmode_full_size)));
        if (!p->devmode_full) return fail();
        for (int i = 0; i < p->devmode_full_size; ++i) {
            int b;
            if (std::fscanf(f, " %i", &b) != 1 || b < 0 || b > 255) return fail();
            p->devmode_full[i] = uint8_t(b);
        }
        auto u16 = [&](int off) {
            return off + 2 <= p->devmode_full_size ? int(p->devmode_full[off] | p->devmode_full[off + 1] << 8) : -1;
        };
        // The block carries both sizes itself, and they must agree with the numbers read before
        // it. A block too short to hold them gives -1, which cannot match, as neither size is
        // negative here.
        if (u16(PLAT_DM_SIZE) != size || u16(PLAT_DM_DRIVER_EXTRA) != extra) return fail();
    }
    p->valid = 1;
    if (!build_blocks(p)) return fail();
    return p;
}

// A missing or invalid record becomes "WINPRINTER 0", which Read_Printer_Settings takes as no
// printer. Otherwise form 2 is written, the one with the three mode numbers. The order of the
// values must stay the same as in the reader.
int Write_Printer_Settings(FILE* f, const KVL_PRINTER_SETTINGS* p) {
    std::fprintf(f, "  WINPRINTER %d\n", p && p->valid ? 2 : 0);
    if (!p || !p->valid) return 1;
    std::fprintf(f, "  %d %d %d\n", p->block_mode, p->top_down, p->optimised);
    put_marked(f, "  ", p->driver_name, "\n");
    put_marked(f, "  ", p->device_name, "\n");
    put_marked(f, "  ", p->port_name, "\n");
    // The top byte is shifted as unsigned, because a set high bit would not fit an int.
    int fields = int(p->devmode_head[40] | p->devmode_head[41] << 8 | p->devmode_head[42] << 16 |
                     unsigned(p->devmode_head[43]) << 24);
    std::fprintf(f, "  %d", fields);
    for (int off = PLAT_DM_ORIENTATION; off <= 68; off += 2) std::fprintf(f, " %d", head_short(p, off));
    char form[33] = {};
    std::memcpy(form, p->devmode_head + PLAT_DM_FORM_NAME, 32);
    form[31] = 0;
    put_marked(f, " ", form, "\n");
    if (!p->devmode_full) {
        std::fputs("  0 0\n", f);
        return 1;
    }
    const unsigned char* b = p->devmode_full;
    // Both numbers are taken from the block itself, since the reader compares them with the same
    // bytes.
    int size = b[36] | b[37] << 8, extra = b[38] | b[39] << 8;
    std::fprintf(f, "  %d %d\n  ", size, extra);
    const int n = p->devmode_full_size;
    for (int i = 0; i < n; ++i) {
        std::fprintf(f, "%d", b[i]);
        // Thirty numbers go on a line. With 45 bytes the break after the loop ends the second
        // line; with 60 the last one has already been written here.
        if ((i + 1) % 30 == 0) std::fputs("\n  ", f);
        else if (i + 1 < n) std::fputc(' ', f);
    }
    if (n % 30 != 0) std::fputc('\n', f);
    return 1;
}

// With return_default set, the default printer is taken without a parent window. Returning 0
// leaves the record as it was, because it is touched only after the choice, the lookup and the
// allocation have succeeded.
int Printer_Dialog(KVL_DEVICE* device, int return_default) {
    if (!device || !device->printer) return 0;
    KVL_PRINTER_SETTINGS* p = device->printer;
    PLAT_PAGE_SETUP ps;
    PLAT_PRINTER dev;
    bool landscape = false;
    // The dialog starts from the recorded printer if it is still found, otherwise from the
    // defaults of the page setup.
    if (printer_device(p, &dev, &landscape)) {
        ps.printer = dev.name;
        ps.landscape = landscape;
    }
    if (!plat_page_setup(return_default ? nullptr : QVEFrameHandle(), &ps,
                         return_default ? PLAT_PS_RETURN_DEFAULT : 0))
        return 0;
    if (!plat_printer_find(ps.printer, &dev)) return 0;
    unsigned char head[PLAT_DEVMODE_HEAD];
    plat_devmode_make(dev, ps.landscape, head);
    auto* full = static_cast<unsigned char*>(std::malloc(PLAT_DEVMODE_HEAD));
    if (!full) return 0;
    std::memcpy(full, head, PLAT_DEVMODE_HEAD);
    std::free(p->devmode_full);
    p->devmode_full = full;
    // The new full block is just a head, so driver bytes of the former printer are dropped.
    p->devmode_full_size = PLAT_DEVMODE_HEAD;
    std::memcpy(p->devmode_head, head, PLAT_DEVMODE_HEAD);
    copy_name(p->driver_name, "trovdruck");
    copy_name(p->device_name, dev.name.c_str());
    copy_name(p->port_name, dev.queue.empty() ? "FILE:" : dev.queue.c_str());
    p->valid = build_blocks(p) ? 1 : 0;
    double h, w;
    // Comes after valid is set, because the lookup behind it refuses an invalid record. If no size
    // is available, the device keeps its old one.
    if (Printer_Page_Size(device, &h, &w)) {
        device->height = h;
        device->width = w;
    }
    return 1;
}

int Current_Printer_Dialog() {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!d) return 0;
    // A new record stays attached even when the dialog is cancelled; it is not valid then, and
    // valid_printer passes over it.
    if (!d->printer && !(d->printer = New_Printer_Settings())) return 0;
    return Printer_Dialog(d, 0);
}

int Printer_Caps(const KVL_PRINTER_SETTINGS* p, PLAT_PRINT_CAPS* caps) {
    PLAT_PRINTER dev;
    bool landscape = false;
    if (!printer_device(p, &dev, &landscape)) return 0;
    plat_printer_caps(dev, landscape, caps);
    return 1;
}

int Printer_Page_Size(KVL_DEVICE* device, double* height, double* width) {
    PLAT_PRINT_CAPS c;
    if (!device || !Printer_Caps(device->printer, &c) || !c.raster) return 0;
    // Hundredths of a millimetre, kept to the hundredth.
    auto mm = [](int pixels, int dpi) { return dpi > 0 ? std::lround(pixels * 2540.0 / dpi) / 100.0 : 0.0; };
    *width = mm(c.phys_w, c.dpi_x);
    *height = mm(c.phys_h, c.dpi_y);
    return 1;
}

int Current_Printer_Page_Size(double* height, double* width) {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!d || !Is_Printer_Kind(d->kind)) return 0;
    return Printer_Page_Size(d, height, width);
}

// Takes width before height, unlike the two functions above. Without a device both become 0 and
// the call still succeeds; for a kind not handled here it returns 0 and leaves them unset.
int Current_Device_Page_Size(double* width, double* height) {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!d) {
        *width = *height = 0;
        return 1;
    }
    if (d->kind >= 1 && d->kind <= 4) {
        *width = d->width;
        *height = d->height;
        return 1;
    }
    // The arguments change places here because Printer_Page_Size expects the height first.
    if (Is_Printer_Kind(d->kind)) return Printer_Page_Size(d, height, width);
    return 0;
}

int Printer_Resolution() {
    PLAT_PRINT_CAPS c;
    const KVL_PRINTER_SETTINGS* p = valid_printer(KVL_CURRENT_DEVICE);
    if (!p || !Printer_Caps(p, &c) || !c.raster) return 0;
    return c.dpi_y;
}

// The result points into the printer record, so it must not be kept beyond a printer change or the
// record's release.
const char* Printer_Device_Name() {
    const KVL_PRINTER_SETTINGS* p = valid_printer(KVL_CURRENT_DEVICE);
    return p ? p->device_name : "?? unbekannt ??";
}

// The DEVMODE names the duplex edge relative to the page's long side, so landscape exchanges modes
// 2 and 3: a stored 3 gives 3 upright but 2 in landscape. The result is 1 for one-sided and 0
// without a valid printer or with another value.
int Printer_Duplex_Mode(const KVL_DEVICE* device) {
    const KVL_PRINTER_SETTINGS* p = valid_printer(device);
    if (!p) return 0;
    bool landscape = head_short(p, PLAT_DM_ORIENTATION) == 2;
    switch (head_short(p, PLAT_DM_DUPLEX)) {
    case 1: return 1;
    case 2: return landscape ? 3 : 2;
    case 3: return landscape ? 2 : 3;
    default: return 0;
    }
}

int Is_Duplex_Swap_Sides(int mode) { return mode == 2; }
int Is_Duplex_Swap_Top_Bottom(int mode) { return mode == 3; }

namespace {
// Whether the printer keeps a colour print: no device, no raster pictures,
// under 300 dpi, or a monochrome DEVMODE.
bool printer_blocks_colour(const KVL_PRINTER_SETTINGS* p) {
    PLAT_PRINT_CAPS c;
    // The lookup stands first because the capabilities are filled in only when it succeeds.
    return !Printer_Caps(p, &c) || !c.raster || c.dpi_y < 300 || head_short(p, PLAT_DM_COLOR) == 1;
}
} // namespace

// Writes 2 when the printer keeps colour out and 1 when it does not. Without a valid printer it
// returns 0 and writes nothing.
int Printer_Colour_Support(const KVL_DEVICE* device, int* out) {
    const KVL_PRINTER_SETTINGS* p = valid_printer(device);
    if (!p) return 0;
    *out = printer_blocks_colour(p) ? 2 : 1;
    return 1;
}

// Bit 1 stands for the printer and bit 2 for the program's own colour mode, so 3 means that both
// limit colour. A device without a valid printer can only get the second bit.
int Device_Colour_Limits(const KVL_DEVICE* device, int* out) {
    if (!device) return 0;
    int bits = 0;
    const KVL_PRINTER_SETTINGS* p = valid_printer(device);
    if (p && printer_blocks_colour(p)) bits |= 1;
    if (KVL_PROGRAM_COLOUR_MODE != 1) bits |= 2;
    *out = bits;
    return 1;
}

int Current_Device_Colour_Limits(int* out) { return Device_Colour_Limits(KVL_CURRENT_DEVICE, out); }

// Without a valid printer the values are those of a new record, and the result 0 tells the caller
// so.
int Printer_Print_Mode(int* block_mode, int* top_down, int* optimised) {
    const KVL_PRINTER_SETTINGS* p = valid_printer(KVL_CURRENT_DEVICE);
    *block_mode = p ? p->block_mode : 1;
    *top_down = p ? p->top_down : 1;
    *optimised = p ? p->optimised : 1;
    return p ? 1 : 0;
}

const char* Paper_Size_Name(int code) {
    static const char* const names[] = {"Benutzer", "Letter", "Letter Small", "Tabloid", "Ledger", "Legal",
                                        "Statement", "Executive", "A3", "A4", "A4 klein", "A5", "B4", "B5",
                                        "Folio", "Quarto"};
    // The code is the index into the table, so the order of the names is fixed: 9 gives "A4".
    // Codes 16 to 23 have no name here.
    if (code >= 0 && code <= 15) return names[code];
    if (code == 24) return "C";
    if (code == 25) return "D";
    if (code == 26) return "E";
    return "????";
}

// Collects the data for printing on the current device; each of the three outputs may be null. The
// buffer for the paper name needs 20 bytes.
int Open_Printer_DC(char* paper_name, PLAT_PAGE_SETUP* setup, PLAT_PRINT_CAPS* caps) {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!valid_printer(d)) return 0;
    PLAT_PRINT_CAPS c;
    // If the recorded printer is not found, the user may choose another in the dialog, and the
    // lookup is tried once more.
    if (!Printer_Caps(d->printer, &c) && (!Current_Printer_Dialog() || !Printer_Caps(d->printer, &c))) return 0;
    const KVL_PRINTER_SETTINGS* p = d->printer;
    if (!c.raster) {
        Init_Message();
        Set_Message_Title("Fehler");
        Fill_Message(CP850("Der ausgewählte Windows-Drucker"));
        char name[33] = {};
        // The device name fills the first 32 bytes of a DEVMODE and may lack a terminator, hence
        // the larger buffer.
        std::memcpy(name, p->devmode ? p->devmode : p->devmode_head, 32);
        name[32] = 0;
        Fill_Message(Trim_Blanks(name));
        Fill_Message("kann keine Rasterbilder darstellen.");
        Show_Message();
        return 0;
    }
    if (paper_name) std::snprintf(paper_name, 20, "%s", Paper_Size_Name(head_short(p, PLAT_DM_PAPER_SIZE)));
    if (setup) {
        PLAT_PRINTER dev;
        bool landscape = false;
        // Printer_Caps has already found this printer by the same lookup; it is repeated for the
        // name and the orientation.
        printer_device(p, &dev, &landscape);
        setup->printer = dev.name;
        setup->landscape = landscape;
    }
    if (caps) *caps = c;
    return 1;
}
