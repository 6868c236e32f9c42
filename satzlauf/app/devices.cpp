// The device list: records with their defaults, ids, the current device,
// the standard printer and viewer, and the offer of the standard devices.
#include "druckhof/devices.h"
#include "druckhof/exportsheets.h"

#include "qvesheet.h"
#include "satzutil/lines.h"

#include "plat/text.h"

#include <cstdlib>
#include <cstring>

// The list owns its records, while the three device pointers below merely refer to records in it,
// so Delete_Device and Clear_Device_List reset them when a record goes. A record is built unlinked
// with defaults, linked at one end and then given its kind, after which Attach_RTF_Settings has to
// run again, because it gives an extension to RTF devices only. The list head also holds the count
// and the flag bits by which Offer_Standard_Devices remembers its two questions.
KVL_DEVICE_LIST KVL_DEVICES;
KVL_DEVICE* KVL_CURRENT_DEVICE = nullptr;
KVL_DEVICE* KVL_STANDARD_PRINTER = nullptr;
KVL_DEVICE* KVL_STANDARD_VIEWER = nullptr;
FILE* KVL_APP_CONSOLE = nullptr;

namespace {

// The field must hold width + 1 bytes: exactly width characters are copied, padded with blanks,
// and the terminator goes to index width. A null text counts as empty, so the field ends up as all
// blanks.
void set_padded(char* field, int width, const char* text) {
    std::memcpy(field, Pad_To_Width(text ? text : "", width), size_t(width));
    field[width] = 0;
}

void default_font(KVL_WINDOWS_FONT* font, const char* face) {
    std::memset(font, 0, sizeof *font);
    std::snprintf(font->name, sizeof font->name, "%s", face);
    // The divisor 72.0 makes this a floating division: 8 * 300 = 2400, and 2400 / 72.0 is about
    // 33.33.
    font->height = 8 * 300 / 72.0;
    font->width = 0;
    font->weight = 400;
    font->italic = 0;
    font->pitch = 2;
}

int smallest_free_id() {
    // Tries the numbers upwards and searches the list for each, so gaps left by deleted devices
    // are filled again: with ids 1, 2 and 4 in the list the result is 3. Unlinked records are not
    // seen, so two of them made in a row get the same id. If all 32000 are taken the result is -1.
    for (int id = 1; id <= 32000; ++id)
        if (!Find_Device_By_Id(id)) return id;
    return -1;
}

// Defaults of a new record, not linked (the printer record comes later).
KVL_DEVICE* fresh_device() {
    // The zeroed memory gives null links, no printer record and kind 0, the printer kind, so a new
    // record starts as a printer until its creator sets another kind.
    auto* d = static_cast<KVL_DEVICE*>(std::calloc(1, sizeof(KVL_DEVICE)));
    if (!d) return nullptr;
    Set_Device_Name(d, CP850("neues Gerät"));
    d->id = smallest_free_id();
    d->height = 297;
    d->width = 210;
    // A new device inherits the settings of the standard printer if there is one; a null source
    // makes Copy_Device_Settings fall back to the built-in defaults. Either way no extension comes
    // along.
    Copy_Device_Settings(&d->settings, KVL_STANDARD_PRINTER ? &KVL_STANDARD_PRINTER->settings : nullptr);
    return d;
}

// The printer record of a new device, filled with the default printer.
void give_default_printer(KVL_DEVICE* d) {
    // The device may be left without a printer record if none can be made, so code that reads
    // d->printer has to test it first.
    d->printer = New_Printer_Settings();
    if (d->printer) Printer_Dialog(d, 1);
}

} // namespace

// The record is already linked at the end of the list when its name, kind and symbol are set, so
// null means that nothing was added.
KVL_DEVICE* Create_Standard_Device(const char* name, int kind, int symbol, int standard) {
    KVL_DEVICE* d = Create_Device_Record();
    if (!d) return nullptr;
    Set_Device_Name(d, name);
    d->kind = kind;
    d->symbol = symbol;
    d->standard = standard;
    // The record was linked while its kind was still that of a printer, so the RTF extension can
    // be attached only now that the real kind is set.
    Attach_RTF_Settings(d);
    return d;
}

KVL_DEVICE* Create_Standard_Viewer() {
    KVL_DEVICE* d = Create_Standard_Device("Viewer", KVL_KIND_VIEWER, 13, 1);
    if (d) d->settings.header_kind = KVL_HEADER_MINIMAL;
    return d;
}

KVL_DEVICE* Create_Standard_Text_File() {
    KVL_DEVICE* d = Create_Standard_Device("Textdatei", KVL_KIND_TEXT_FILE, 15, 0);
    if (d) {
        d->paper_format = 0;
        d->height = 297;
        d->width = 210;
    }
    return d;
}

// Exact inverse of Device_Kind_From_File_Code, so the two tables must be changed together: kind 2
// gives code 4, and code 4 gives kind 2 again. Values outside 0 to 5 give -1 in both directions.
int Device_Kind_File_Code(int kind) {
    static const int code[6] = {0, 2, 4, 3, 5, 1};
    return kind >= 0 && kind < 6 ? code[kind] : -1;
}

int Device_Kind_From_File_Code(int code) {
    static const int kind[6] = {0, 5, 1, 3, 2, 4};
    return code >= 0 && code < 6 ? kind[code] : -1;
}

// Names are stored with a fixed width of 17 characters, padded with blanks; Device_Name trims them
// for display.
void Set_Device_Name(KVL_DEVICE* device, const char* name) { set_padded(device->name, 17, name); }

const char* Device_Name(const KVL_DEVICE* device) { return device ? Trim_Blanks(device->name) : ""; }

void Init_Device_Settings(KVL_DEVICE_SETTINGS* s) {
    // The clearing also drops the extension pointer without releasing it, so settings that still
    // own an extension must not be passed in.
    std::memset(s, 0, sizeof *s);
    s->margin_top = 10;
    s->margin_left = 20;
    s->margin_bottom = 10;
    s->margin_right = 10;
    s->header_kind = KVL_HEADER_TROV;
    s->title_flag_2 = 1;
    set_padded(s->title_text_1, 10, "");
    // The title proper starts with the filer name in its second text, while the list's copy below
    // leaves that text blank.
    set_padded(s->title_text_2, 40, KVL_OBJECT_FILER_NAME);
    // The list's copy of the title fields: the same defaults, no object.
    KVL_LIST_TITLE& t = s->list_title;
    t.flags[1] = 1;
    t.values[0] = 20, t.values[1] = 20, t.values[2] = 30;
    set_padded(t.text_1, 10, "");
    set_padded(t.text_2, 40, "");
    set_padded(t.text_3, 40, "");
    set_padded(t.text_4, 40, "");
    set_padded(t.text_5, 40, "");
    set_padded(t.text_6, 10, "");
    set_padded(s->title_text_3, 40, "");
    set_padded(s->title_text_4, 40, "");
    set_padded(s->title_text_5, 40, "");
    set_padded(s->title_text_6, 10, "");
    s->title_value_1 = 20;
    s->title_value_2 = 20;
    s->title_value_3 = 30;
    s->layout_index_kind = 2;
    // Index into the font kinds offered on the content tab: 0 Times, 1 Swiss, 2 Script, 3 Windows.
    s->font_kind = 1;
    s->font_style = 1;
    s->colour = 1;
    s->texts_on = 1;
    s->tables_on = 1;
    s->table_style = 1;
    s->graphics_on = 1;
    s->graphics_factor = 1.0;
    set_padded(s->language_name, 100, "deutsch");
    default_font(&s->text_font, "Arial");
    default_font(&s->table_font, "Lucida Console");
    s->date_on = 1;
    s->date_mode = 1;
    s->page_numbers_on = 1;
    s->print_range = 1;
    s->first_page_number = 1;
    s->first_sheet_number = 1;
    s->range_from = 1;
    // The upper limit starts far beyond ordinary page numbers, so a new device does not cut off a
    // document until the user narrows the range.
    s->range_to = 999999;
    set_padded(s->date_text, 10, "");
    set_padded(s->sheet_prefix, 5, "");
    set_padded(s->page_ranges, 100, "");
    set_padded(s->header_text_1, 99, "");
    set_padded(s->header_text_2, 149, "");
    set_padded(s->header_text_3, 199, "");
}

// Copies by structure assignment, then takes back what a copy must not share or inherit: both
// Windows fonts return to their defaults, and the extension stays with the source, since two
// records releasing the same one would free it twice.
void Copy_Device_Settings(KVL_DEVICE_SETTINGS* s, const KVL_DEVICE_SETTINGS* source) {
    if (!source) {
        Init_Device_Settings(s);
        return;
    }
    *s = *source;
    default_font(&s->text_font, "Arial");
    default_font(&s->table_font, "Lucida Console");
    s->extension = nullptr;
}

// Returns the first match in list order, or null if no linked record has this id.
KVL_DEVICE* Find_Device_By_Id(int id) {
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next)
        if (d->id == id) return d;
    return nullptr;
}

namespace {
// Links a new record at the end or the front, gives it its RTF settings
// and the default printer.
KVL_DEVICE* link_new_device(bool at_front) {
    KVL_DEVICE* d = fresh_device();
    if (!d) return nullptr;
    // A reference to the list's own end pointer, so the assignment further down moves the real end
    // of the list. The same code thereby serves both directions.
    KVL_DEVICE*& end = at_front ? KVL_DEVICES.first : KVL_DEVICES.last;
    (at_front ? d->next : d->previous) = end;
    // In an empty list there is no neighbour to link to, so the opposite end is set as well, and
    // first and last both point to the new record.
    if (end) (at_front ? end->previous : end->next) = d;
    else (at_front ? KVL_DEVICES.last : KVL_DEVICES.first) = d;
    end = d;
    ++KVL_DEVICES.count;
    Attach_RTF_Settings(d);
    give_default_printer(d);
    return d;
}
} // namespace

KVL_DEVICE* Create_Device_Record() { return link_new_device(false); }

KVL_DEVICE* New_Device() {
    // A device made by the user goes to the front and becomes current, whereas
    // Create_Device_Record appends and leaves the current device alone.
    KVL_DEVICE* d = link_new_device(true);
    if (d) KVL_CURRENT_DEVICE = d;
    return d;
}

// The copy is returned unlinked, without a printer record, and the caller owns it.
KVL_DEVICE* Copy_Device_Record(const KVL_DEVICE* source) {
    auto* d = static_cast<KVL_DEVICE*>(std::calloc(1, sizeof(KVL_DEVICE)));
    if (!d) return nullptr;
    if (source) {
        *d = *source;
        // Must happen before Attach_RTF_Settings below: seeing an extension with a different
        // owner, that function would release it, and it still belongs to the source.
        d->settings.extension = nullptr;
        d->printer = nullptr;
        d->next = d->previous = nullptr;
        d->id = smallest_free_id();
        Attach_RTF_Settings(d);
        // The copy has its own extension with default values by now; only the plain RTF data is
        // taken over, so owner and self-reference stay correct.
        if (d->settings.extension && source->settings.extension)
            d->settings.extension->data = source->settings.extension->data;
    } else {
        KVL_DEVICE* f = fresh_device();
        if (!f) {
            std::free(d);
            return nullptr;
        }
        *d = *f;
        // fresh_device attaches neither an extension nor a printer record, so the structure copy
        // has taken over everything and just the empty shell is freed.
        std::free(f);
    }
    return d;
}

// Releases what the record owns and then the record itself, but does not unlink it; a linked
// record has to be taken out of the list first, as Delete_Device does, or the whole list has to
// go.
void Free_Device_Record(KVL_DEVICE* device) {
    if (!device) return;
    KVL_DEVICE_EXTENSION* e = device->settings.extension;
    if (e && e->release) e->release(e);
    device->settings.extension = nullptr;
    Free_Printer_Settings(device->printer);
    std::free(device);
}

void Delete_Device() {
    KVL_DEVICE* d = KVL_CURRENT_DEVICE;
    if (!d) return;
    // The previous neighbour becomes current, or the next one if the first record goes: from A, B,
    // C deleting B selects A, and deleting A selects B. Deleting the last remaining record leaves
    // null.
    KVL_CURRENT_DEVICE = d->previous ? d->previous : d->next;
    if (KVL_STANDARD_PRINTER == d) KVL_STANDARD_PRINTER = nullptr;
    if (KVL_STANDARD_VIEWER == d) KVL_STANDARD_VIEWER = nullptr;
    if (d->previous) d->previous->next = d->next;
    else KVL_DEVICES.first = d->next;
    if (d->next) d->next->previous = d->previous;
    else KVL_DEVICES.last = d->previous;
    --KVL_DEVICES.count;
    Free_Device_Record(d);
}

void Clear_Device_List() {
    KVL_DEVICE* d = KVL_DEVICES.first;
    while (d) {
        // The link has to be read before the record is freed.
        KVL_DEVICE* next = d->next;
        Free_Device_Record(d);
        d = next;
    }
    // Resets the flag bits too, so a cleared list no longer remembers which offers were made.
    KVL_DEVICES = KVL_DEVICE_LIST{};
    KVL_CURRENT_DEVICE = KVL_STANDARD_PRINTER = KVL_STANDARD_VIEWER = nullptr;
}

void Fix_Standard_Devices() {
    if (!KVL_DEVICES.first) return;
    // The index is also the device kind: 0 for printers, 1 for viewers. Other kinds have no
    // standard device.
    KVL_DEVICE** standard[2] = {&KVL_STANDARD_PRINTER, &KVL_STANDARD_VIEWER};
    for (int kind = 0; kind < 2; ++kind) {
        // A device the user has just marked wins over the old one.
        for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next)
            if (d->kind == kind && d->standard && d != *standard[kind]) {
                *standard[kind] = d;
                break;
            }
        // With printer A as the old standard and B newly marked, the loop above has chosen B, and
        // here A loses its mark.
        for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next)
            if (d->kind == kind && d != *standard[kind]) d->standard = 0;
        // Without a known standard the first device of the kind in list order takes the role.
        if (!*standard[kind])
            for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next)
                if (d->kind == kind) {
                    *standard[kind] = d;
                    d->standard = 1;
                    break;
                }
    }
}

namespace {

// A question of two lines, "ja" focused.
int ask(const char* line1, const char* line2) {
    Init_Message();
    Fill_Message(line1);
    Fill_Message(line2);
    return Answer_is_Yes(1);
}

KVL_DEVICE* make_rtf_device() {
    KVL_DEVICE* d = Create_Standard_Device("RTF-Datei", KVL_KIND_RTF_FILE, 10, 0);
    if (d) {
        // RTF files take Windows fonts only, which is kind 3; the content tab enforces the same
        // value.
        d->settings.font_kind = 3;
        d->settings.header_kind = KVL_HEADER_EMPTY;
    }
    return d;
}

} // namespace

void Offer_Standard_Devices() {
    // The offer runs once in the life of the program; later calls return here before anything is
    // checked.
    static int offered = 0;
    if (offered) return;
    offered = 1;
    if (!(KVL_DEVICES.flags & 0x1) && KVL_DEVICES.count == 0) {
        if (ask(CP850("Es sind keine Ausgaberäte vorhanden."),
                CP850("Sollen die Standardausgaberäte eingerichtet werden?"))) {
            KVL_DEVICE* printer = Create_Standard_Device("Drucker", KVL_KIND_PRINTER, 0, 1);
            KVL_DEVICE* viewer = Create_Standard_Viewer();
            Create_Standard_Text_File();
            make_rtf_device();
            KVL_STANDARD_PRINTER = printer;
            KVL_STANDARD_VIEWER = viewer;
            KVL_CURRENT_DEVICE = KVL_STANDARD_PRINTER ? KVL_STANDARD_PRINTER : KVL_DEVICES.first;
            // Set before writing, so that the list is written with the bit already in place.
            KVL_DEVICES.flags |= 0x1;
            Write_Device_List();
        }
        KVL_DEVICES.flags |= 0x1;
    }
    // If the standard devices have just been set up, the RTF device is among them and the second
    // question is skipped; after a "no" it follows directly.
    bool has_rtf = false;
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next)
        if (d->kind == KVL_KIND_RTF_FILE) has_rtf = true;
    if (!(KVL_DEVICES.flags & 0x2) && !has_rtf) {
        if (ask(CP850("Es ist kein RTF-Ausgaberät vorhanden."),
                CP850("Sollen das RTF-Ausgaberät eingerichtet werden?"))) {
            make_rtf_device();
            KVL_DEVICES.flags |= 0x2;
            Write_Device_List();
        }
        KVL_DEVICES.flags |= 0x2;
    }
    Fix_Standard_Devices();
}

// ---- RTF export settings --------------------------------------------------------

const KVL_RTF_SETTINGS KVL_RTF_DEFAULTS = {1, 0, 1, 1, 2, 1, 1, 1, 1, 1, 103.0, 120.0};

// Starts from the defaults, so fields that an older version lacks keep them. A version above 6
// reads nothing and succeeds with the defaults alone; a number that cannot be read ends with 0.
int Read_RTF_Settings(FILE* file, KVL_DEVICE_EXTENSION* e, int version) {
    KVL_RTF_SETTINGS& s = e->data;
    s = KVL_RTF_DEFAULTS;
    if (version > 6) return 1;
    if (version <= 0) return e->version >= version ? 1 : 0;
    // The stored order; each older version begins further down it.
    int32_t* ints_before[3] = {&s.nested_areas, &s.open_after_export, &s.multi_column};
    int32_t* ints_after[7] = {&s.table_export, &s.table_form, &s.positioning, &s.reference,
                              &s.page_breaks, &s.text_export, &s.graphic_export};
    // Position in the stored order of the first field a version has.
    static const int first[7] = {0, 7, 5, 3, 2, 1, 0};
    // Version 4 starts at position 2, so it reads multi_column, both row sizes and all seven later
    // integers; version 1 starts at 7 and reads from positioning on.
    int start = first[version];
    for (int i = start; i < 3; ++i)
        if (std::fscanf(file, "%d", ints_before[i]) != 1) return 0;
    if (start <= 3 && (std::fscanf(file, "%lf", &s.row_width) != 1 || std::fscanf(file, "%lf", &s.row_height) != 1))
        return 0;
    // The seven later integers begin at position 5 of the stored order, hence the subtraction:
    // start 7 gives index 2.
    for (int i = start <= 5 ? 0 : start - 5; i < 7; ++i)
        if (std::fscanf(file, "%d", ints_after[i]) != 1) return 0;
    return 1;
}

// Writes all twelve fields in the order that Read_RTF_Settings expects for version 6; changing one
// order without the other would mix up the fields.
int Write_RTF_Settings(FILE* file, KVL_DEVICE_EXTENSION* e) {
    const KVL_RTF_SETTINGS& s = e->data;
    return std::fprintf(file, "%d %d %d %lf %lf %d %d %d %d %d %d %d\n", s.nested_areas, s.open_after_export,
                        s.multi_column, s.row_width, s.row_height, s.table_export, s.table_form, s.positioning,
                        s.reference, s.page_breaks, s.text_export, s.graphic_export) > 0
               ? 1
               : 0;
}

void Free_RTF_Settings(KVL_DEVICE_EXTENSION* e) { std::free(e); }

// Brings the extension into line with the kind and may be called repeatedly: a matching one stays
// with its data, while one of another owner or a device that is no longer RTF is released. The
// result is 1 even if memory runs out, so callers have to test the pointer itself.
int Attach_RTF_Settings(KVL_DEVICE* device) {
    if (!device) return 1;
    KVL_DEVICE_EXTENSION* e = device->settings.extension;
    if (e && e->owner == device && device->kind == KVL_KIND_RTF_FILE) return 1;
    if (e) {
        if (e->release) e->release(e);
        device->settings.extension = nullptr;
    }
    if (device->kind != KVL_KIND_RTF_FILE) return 1;
    e = static_cast<KVL_DEVICE_EXTENSION*>(std::calloc(1, sizeof(KVL_DEVICE_EXTENSION)));
    if (!e) return 1;
    e->version = 6;
    e->owner = device;
    e->read = Read_RTF_Settings;
    e->write = Write_RTF_Settings;
    e->release = Free_RTF_Settings;
    e->edit = Edit_RTF_Settings;
    // Points into the extension itself, so its bytes must not be copied to another extension as a
    // whole.
    e->settings = &e->data;
    e->data = KVL_RTF_DEFAULTS;
    device->settings.extension = e;
    return 1;
}
