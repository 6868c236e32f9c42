// The device list file DEVICES.KVL in DRAM: writing (version 4, the
// current device first), reading every version from 1 on, the one-time
// import of the older device files, the per-object title data file and the
// backup kept around an outside program's run.
#include "druckhof/devices.h"
#include "druckhof/convert.h"
#include "druckhof/languages.h"

#include "satzutil/lines.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <string>
#include <unistd.h>

// Settings travel between the in-memory device list and text files whose fields are positional, so
// each writer and its reader must change together. Reading clears the list, builds one device per
// "#DEVICE" section and then picks the current device; an absent list leads to the import path. A
// device's record has a fixed front and a numbered tail that lets shorter, older records load with
// defaults. Title fields exist twice: the working copy follows the current object, while
// list_title keeps what the list held and is what gets written back. Title data must therefore be
// read into KVL_TITLE_DATA before the list is read.
char KVL_DRAM_PATH[261] = "";
// Set only when Read_Title_Data fills KVL_TITLE_DATA itself; reading into another record leaves it
// alone. While it is 0, devices get default title fields.
int KVL_TITLE_DATA_PRESENT = 0;
KVL_DEVICE_SETTINGS KVL_TITLE_DATA;
char KVL_OBJECT_FILER_NAME[80] = "";
char KVL_OBJECT_IDENTIFICATION[259] = "";

namespace {

// Holds the path as dram_file builds it, before native(); empty means no backup is pending. The
// longest case fits: 260 characters of folder, a separator, "DEVICES.KVL" and ".999" make 276 plus
// the terminator.
char g_backup[300] = ""; // the recorded backup of DEVICES.KVL

// The separator is added here, so KVL_DRAM_PATH is expected without one at its end. The result
// still has to go through native() before a file call.
std::string dram_file(const char* name) { return std::string(KVL_DRAM_PATH) + "\\" + name; }
std::string native(const std::string& path) { return plat_native(path); }

// The field needs width + 1 bytes, because the terminator goes behind the padded text. A null text
// gives a field of blanks.
void set_padded(char* field, int width, const char* text) {
    std::memcpy(field, Pad_To_Width(text ? text : "", width), size_t(width));
    field[width] = 0;
}

// A marked text padded to its field; false when missing.
bool read_text(FILE* f, char* field, int width) {
    char buf[256];
    if (Read_Marked_Text(f, buf) < 0) return false;
    set_padded(field, width, buf);
    return true;
}

// Padding is trimmed before writing, and read_text puts it back on reading, so field widths are
// not part of the file format.
void put(FILE* f, const char* before, const char* text, const char* after) {
    std::fputs(before, f);
    Write_Marked_String(f, Trim_Blanks(text));
    std::fputs(after, f);
}

// Stops at the first number that cannot be read; the targets before it already hold their new
// values. Callers have to treat false as a partly filled record.
bool ints(FILE* f, std::initializer_list<int32_t*> v) {
    for (int32_t* p : v)
        if (std::fscanf(f, "%d", p) != 1) return false;
    return true;
}
bool doubles(FILE* f, std::initializer_list<double*> v) {
    for (double* p : v)
        if (std::fscanf(f, "%lf", p) != 1) return false;
    return true;
}

// The face name goes on its own line before the five numbers, in the order read_font expects.
void write_font(FILE* f, const KVL_WINDOWS_FONT& font) {
    put(f, "  ", font.name, "\n");
    std::fprintf(f, "  %.2f %.2f %.2f %d %d\n", font.height, font.width, font.weight, font.italic, font.pitch);
}

// A font of the tail: 0 a missing face name, 1 read (values that cannot be
// read stay as they are).
int read_font(FILE* f, KVL_WINDOWS_FONT* font) {
    char buf[256];
    if (Read_Marked_Text(f, buf) < 0) return 0;
    std::snprintf(font->name, sizeof font->name, "%.99s", buf);
    // The numbers are read into a copy, so a line that breaks off after two of them changes none
    // of the font's five values. The face name has already been taken over by then.
    KVL_WINDOWS_FONT v = *font;
    if (std::fscanf(f, " %lf %lf %lf %d %d", &v.height, &v.width, &v.weight, &v.italic, &v.pitch) == 5) {
        *font = v;
        Round_Font_Height(font);
    }
    return 1;
}

// The title fields of the ZTV-K page style: from the title data read at the
// start, else their defaults.
void take_title_fields(KVL_DEVICE_SETTINGS* s) {
    KVL_DEVICE_SETTINGS d;
    Init_Device_Settings(&d);
    // Both choices are objects of the same type, so this binds a reference without copying; d has
    // to live until the end of the function for that reason.
    const KVL_DEVICE_SETTINGS& t = KVL_TITLE_DATA_PRESENT ? KVL_TITLE_DATA : d;
    s->title_flag_1 = t.title_flag_1;
    s->title_flag_2 = t.title_flag_2;
    s->title_flag_3 = t.title_flag_3;
    s->title_flag_4 = t.title_flag_4;
    s->title_flag_5 = t.title_flag_5;
    s->title_flag_6 = t.title_flag_6;
    std::memcpy(s->title_text_1, t.title_text_1, sizeof s->title_text_1);
    std::memcpy(s->title_text_2, t.title_text_2, sizeof s->title_text_2);
    std::memcpy(s->title_text_3, t.title_text_3, sizeof s->title_text_3);
    std::memcpy(s->title_text_4, t.title_text_4, sizeof s->title_text_4);
    std::memcpy(s->title_text_5, t.title_text_5, sizeof s->title_text_5);
    std::memcpy(s->title_text_6, t.title_text_6, sizeof s->title_text_6);
    s->title_value_1 = t.title_value_1;
    s->title_value_2 = t.title_value_2;
    s->title_value_3 = t.title_value_3;
}

// The title fields as the list holds them, from the record's own.
void keep_list_title(KVL_DEVICE_SETTINGS* s) {
    // Has to run while the record still holds the values from the list, that is before
    // take_title_fields overwrites them.
    KVL_LIST_TITLE& t = s->list_title;
    const int32_t flags[6] = {s->title_flag_1, s->title_flag_2, s->title_flag_3,
                              s->title_flag_4, s->title_flag_5, s->title_flag_6};
    std::memcpy(t.flags, flags, sizeof t.flags);
    t.values[0] = s->title_value_1, t.values[1] = s->title_value_2, t.values[2] = s->title_value_3;
    std::memcpy(t.text_1, s->title_text_1, sizeof t.text_1);
    std::memcpy(t.text_2, s->title_text_2, sizeof t.text_2);
    std::memcpy(t.text_3, s->title_text_3, sizeof t.text_3);
    std::memcpy(t.text_4, s->title_text_4, sizeof t.text_4);
    std::memcpy(t.text_5, s->title_text_5, sizeof t.text_5);
    std::memcpy(t.text_6, s->title_text_6, sizeof t.text_6);
}

// Settings that hold for one program run only.
void reset_run_settings(KVL_DEVICE_SETTINGS* s) {
    // These fields are stored in the list too, but the values read from it are replaced here, so a
    // range or page selection from an earlier run does not come back.
    s->texts_on = 1;
    s->tables_on = 1;
    s->graphics_on = 1;
    s->graphics_factor = 1.0;
    s->date_mode = 1;
    s->print_range = 1;
    s->print_selection = 0;
    s->first_page_number = 1;
    s->range_from = 1;
    s->range_to = 999999;
    char ranges[40];
    // Gives "1-999999", the same span as range_from and range_to above, so both forms of the range
    // agree.
    std::snprintf(ranges, sizeof ranges, "%d-%d", 1, 999999);
    set_padded(s->page_ranges, 100, ranges);
}

// Logo numbers in the files count from 1, while the table counts from 0: number 3 fetches entry 2.
// Zero and numbers beyond KVL_LOGO_COUNT give null, meaning no logo.
KVL_COMPANY_LOGO* logo_by_number(int n) { return n >= 1 && n <= KVL_LOGO_COUNT ? Get_Company_Logo(n - 1) : nullptr; }

// The title data file's name: the object identification, used only as a
// plain file name in the current folder, and "KVL.ZTV".
bool title_data_name(std::string* name) {
    std::string id = Trim_Blanks(Object_Identification_Or_Empty(KVL_OBJECT_IDENTIFICATION));
    // An identification with a separator, a colon or ".." would lead out of the current folder, so
    // it yields no name and title data is neither read nor written. An empty one passes and gives
    // plain "KVL.ZTV".
    if (id.find_first_of("/\\:") != std::string::npos || id.find("..") != std::string::npos) return false;
    *name = id + "KVL.ZTV";
    return true;
}

void write_device(FILE* f, const KVL_DEVICE* d) {
    // The line breaks in front put the marker at the start of a line, where Read_Device_List_From
    // looks for it.
    std::fputs("\n\n#DEVICE\n", f);
    put(f, "  ", d->name, "");
    // The sixth number tells the reader whether a printer block follows at the end of the section.
    // The kind is stored as a file code, which read_device translates back.
    std::fprintf(f, "  %d %d %d %d %d %d %.0f %.0f\n", d->id, Device_Kind_File_Code(d->kind), d->symbol, d->standard,
                 d->paper_format, d->printer ? 1 : 0, d->height, d->width);
    Write_Device_Record(&d->settings, f);
    KVL_DEVICE_EXTENSION* e = d->settings.extension;
    if (e && e->write) {
        std::fprintf(f, "%d\n", e->version);
        e->write(f, e);
    } else {
        // The version number is written even without an extension writer, because read_device
        // expects a number here from version 2 on.
        std::fputs("0\n", f);
    }
    if (d->printer) Write_Printer_Settings(f, d->printer);
}

// Reads one device after its "#DEVICE" line; false on an error (the device
// keeps what was read).
bool read_device(FILE* f, int version, int number) {
    // The record is created before anything is read, so a section that fails later still leaves
    // its device behind with the fields set so far.
    KVL_DEVICE* d = Create_Device_Record();
    if (!d) return false;
    char name[256];
    if (Read_Marked_Text(f, name) < 0) return false;
    // Cuts the name to 99 characters before it is handed on.
    name[99] = 0;
    Set_Device_Name(d, name);
    // Lists before version 4 carry no id, so the section's position stands in: the third "#DEVICE"
    // gets 3. From version 4 on the stored id replaces it.
    d->id = number;
    if (version >= 4 && std::fscanf(f, "%d", &d->id) != 1) return false;
    int code, symbol, standard, paper, has_printer;
    double height, width;
    if (std::fscanf(f, "%d%d%d%d%d%lf%lf", &code, &symbol, &standard, &paper, &has_printer, &height, &width) != 7 ||
        Device_Kind_From_File_Code(code) < 0)
        return false;
    d->kind = Device_Kind_From_File_Code(code);
    d->symbol = symbol;
    d->standard = standard;
    d->paper_format = paper;
    d->height = height;
    d->width = width;
    if (!Read_Device_Record(&d->settings, f)) return false;
    // Comes after the kind is set and the record is read, and before the extension block, whose
    // reader is fetched from settings.extension just below.
    Attach_RTF_Settings(d);
    if (version >= 2) {
        int ext_version;
        if (std::fscanf(f, "%d", &ext_version) != 1) return false;
        KVL_DEVICE_EXTENSION* e = d->settings.extension;
        if (e && e->read && !e->read(f, e, ext_version)) return false;
    }
    if (has_printer) {
        // The device owns its printer settings, so those it already has are released before the
        // ones from the file take their place.
        Free_Printer_Settings(d->printer);
        d->printer = Read_Printer_Settings(f, 0);
    }
    return true;
}

void make_current_standard() {
    Fix_Standard_Devices();
    // Which device was current is not marked in the file. The standard printer takes that role
    // after reading, and without one the head of the list does.
    KVL_CURRENT_DEVICE = KVL_STANDARD_PRINTER ? KVL_STANDARD_PRINTER : KVL_DEVICES.first;
}

// DEVICES.KVL is missing: the older printer file, once.
int import_older_files() {
    // Every way out returns 1: having nothing to import counts as a valid start, not as an error.
    std::string path = dram_file("PRNMDWIN.DEF");
    FILE* f = std::fopen(native(path).c_str(), "r");
    if (!f) return 1;
    KVL_DEVICE* d = Create_Device_Record();
    if (!d) {
        std::fclose(f);
        return 1;
    }
    Set_Device_Name(d, "Drucker");
    KVL_PRINTER_SETTINGS* p = Read_Printer_Settings(f, 1);
    std::fclose(f);
    // Deleted before the result is checked, so an unreadable file is not tried again at the next
    // start.
    plat_fs_delete_file(native(path).c_str());
    if (!p) {
        // Delete_Device takes no argument and is aimed through KVL_CURRENT_DEVICE, so the
        // half-made device is made current first and the pointer is cleared afterwards.
        KVL_CURRENT_DEVICE = d;
        Delete_Device();
        KVL_CURRENT_DEVICE = nullptr;
        return 1;
    }
    Free_Printer_Settings(d->printer);
    d->printer = p;
    KVL_CURRENT_DEVICE = d;
    // This resets the settings to defaults before filling them, so changes to d->settings belong
    // after this call.
    Import_Older_Device_Settings(&d->settings);
    d->standard = 1;
    Attach_RTF_Settings(d);
    KVL_STANDARD_PRINTER = d;
    KVL_STANDARD_VIEWER = Create_Standard_Viewer();
    Create_Standard_Text_File();
    // With the list on disk, the next start finds DEVICES.KVL and does not come back to the
    // import. The imported printer is current, so it is written first.
    Write_Device_List();
    return 1;
}

} // namespace

const char* Object_Identification_Or_Empty(const char* text) { return text ? text : ""; }

int Write_Device_Record(const KVL_DEVICE_SETTINGS* s, FILE* f) {
    std::fprintf(f, "  %.0f %.0f %.0f %.0f\n", s->margin_top, s->margin_left, s->margin_bottom, s->margin_right);
    // A negative index, for no logo, is written as 0 and any other one greater: index 2 goes out
    // as 3, which logo_by_number turns back into index 2.
    int logo = Get_Company_Logo_Index(s->logo);
    // The list's own title fields: the current object's go into its title
    // data file, not into the desk's list.
    const KVL_LIST_TITLE& t = s->list_title;
    std::fprintf(f, "  %d %d %d %d %d %d %d %d %d %.1f %.1f %.1f\n", s->header_kind, s->logo_on, t.flags[0],
                 t.flags[1], t.flags[2], t.flags[3], t.flags[4], t.flags[5], logo < 0 ? 0 : logo + 1, t.values[0],
                 t.values[1], t.values[2]);
    put(f, "  ", t.text_1, "");
    put(f, " ", t.text_2, "");
    put(f, " ", t.text_3, "\n");
    put(f, "    ", t.text_4, "");
    put(f, " ", t.text_5, "");
    put(f, " ", t.text_6, "\n");
    // A language this run could not resolve goes back as it was read, as
    // long as nobody chose another one for the device.
    const bool unresolved = s->unresolved_language[0] && s->language_index == 0;
    std::fprintf(f, "  %d %d %d %d %d %d %d %.2f\n", s->font_kind, s->font_style, s->colour,
                 unresolved ? s->unresolved_language_index : s->language_index, s->tables_on, s->table_style,
                 s->graphics_on, s->graphics_factor);
    std::fprintf(f, "  %d %d %d %d %d %d %.0f %.0f %.0f %.0f", s->date_on, s->date_mode, s->page_numbers_on,
                 s->sheet_numbers_on, s->sheet_prefix_on, s->print_range, s->first_page_number,
                 s->first_sheet_number, s->range_from, s->range_to);
    put(f, " ", s->date_text, "");
    put(f, " ", s->sheet_prefix, "\n");
    put(f, "  ", s->header_text_1, "\n");
    put(f, "  ", s->header_text_2, "\n");
    put(f, "  ", s->header_text_3, "\n");
    // The tail level: 1 adds the print selection and page ranges, 2 the language name, 3 the two
    // fonts, 4 texts_on and 5 the layout pair. A further part goes at the end with a higher
    // number, and the limit in Read_Device_Record has to rise with it.
    std::fprintf(f, "  %d\n", 5);
    std::fprintf(f, "  %d\n", s->print_selection);
    put(f, "  ", s->page_ranges, "\n");
    // The name of the language the index stands for (the stored name when
    // the table does not know the index).
    char language[104];
    std::memcpy(language, s->language_name, sizeof language);
    if (unresolved)
        std::memcpy(language, s->unresolved_language, sizeof language);
    else
        Get_Language_Name_Padded(s->language_index, language, 100);
    put(f, "  ", language, "\n");
    write_font(f, s->text_font);
    write_font(f, s->table_font);
    std::fprintf(f, "  %d\n", s->texts_on);
    std::fprintf(f, "  %d %d\n", s->layout_index_kind, s->layout_id);
    // Reports only stream errors seen so far. Buffered output can still fail on closing, which
    // Write_Device_List checks separately.
    return std::ferror(f) ? 0 : 1;
}

int Read_Device_Record(KVL_DEVICE_SETTINGS* s, FILE* f) {
    // Defaults come first, so fields that a shorter tail does not hold have defined values.
    Init_Device_Settings(s);
    int logo = 0;
    if (!doubles(f, {&s->margin_top, &s->margin_left, &s->margin_bottom, &s->margin_right}) ||
        !ints(f,
              {&s->header_kind, &s->logo_on, &s->title_flag_1, &s->title_flag_2, &s->title_flag_3,
                                 &s->title_flag_4, &s->title_flag_5, &s->title_flag_6, &logo}) ||
        !doubles(f, {&s->title_value_1, &s->title_value_2, &s->title_value_3}))
        return 0;
    s->logo = logo_by_number(logo);
    // A number without a matching logo also switches the logo off, so logo_on is not left set with
    // a null logo.
    if (!s->logo) s->logo_on = 0;
    if (!read_text(f, s->title_text_1, 10) || !read_text(f, s->title_text_2, 40) ||
        !read_text(f, s->title_text_3, 40) || !read_text(f, s->title_text_4, 40) ||
        !read_text(f, s->title_text_5, 40) || !read_text(f, s->title_text_6, 10))
        return 0;
    if (!ints(f,
              {&s->font_kind, &s->font_style, &s->colour, &s->language_index, &s->tables_on,
                                 &s->table_style, &s->graphics_on}) ||
        !doubles(f, {&s->graphics_factor}) ||
        !ints(f,
              {&s->date_on, &s->date_mode, &s->page_numbers_on, &s->sheet_numbers_on,
                                 &s->sheet_prefix_on, &s->print_range}) ||
        !doubles(f, {&s->first_page_number, &s->first_sheet_number, &s->range_from, &s->range_to}))
        return 0;
    if (!read_text(f, s->date_text, 10) || !read_text(f, s->sheet_prefix, 5) || !read_text(f, s->header_text_1, 99) ||
        !read_text(f, s->header_text_2, 149) || !read_text(f, s->header_text_3, 199))
        return 0;
    // If the level cannot be read it stays -1: all tail parts are skipped and the result is 0, yet
    // the closing steps below still run. A missing text returns at once instead, without those
    // steps.
    int tail = -1;
    bool ok = std::fscanf(f, "%d", &tail) == 1;
    if (ok && tail >= 1) {
        ok = std::fscanf(f, "%d", &s->print_selection) == 1;
        if (!read_text(f, s->page_ranges, 100)) return 0;
    }
    if (tail >= 2 && !read_text(f, s->language_name, 100)) return 0;
    if (tail >= 3 && (!read_font(f, &s->text_font) || !read_font(f, &s->table_font))) return 0;
    if (tail >= 4 && std::fscanf(f, "%d", &s->texts_on) != 1) ok = false;
    if (tail >= 5 && std::fscanf(f, "%d%d", &s->layout_index_kind, &s->layout_id) != 2) ok = false;
    // Level 0 is a valid record without a tail. A level above 5 has its known parts read but
    // counts as an error.
    ok = ok && tail >= 0 && tail <= 5 && !std::ferror(f);
    reset_run_settings(s);
    // The order matters: swapped with the next call, the current object's title fields would be
    // kept as the list's own and written into the list for every object.
    keep_list_title(s);
    take_title_fields(s);
    // The index follows the name; an unknown name prints German and is
    // kept for the list.
    Resolve_Device_Language(s, 0);
    return ok ? 1 : 0;
}

int Resolve_Device_Language(KVL_DEVICE_SETTINGS* s, int message) {
    if (!s) return 0;
    if (s->unresolved_language[0] && s->language_index == 0) {
        // Known since it was read, and the fall-back is in place: tried
        // again quietly (a translation made since may know it now).
        int index = s->unresolved_language_index;
        // The lookup gets copies, since it may change both the index and the name; a failed retry
        // so leaves the stored pair and the fall-back untouched.
        char name[104];
        std::memcpy(name, s->unresolved_language, sizeof name);
        name[sizeof name - 1] = 0;
        if (Find_Language(&index, name, 100, 0)) {
            s->language_index = index;
            std::memcpy(s->language_name, name, sizeof name);
            s->unresolved_language[0] = 0;
            s->unresolved_language_index = 0;
        }
        // Also returned when the language is still unknown, so 1 does not prove that the name was
        // resolved. Only the first failed lookup is reported to the caller.
        return 1;
    }
    char as_read[104];
    // Name and index are saved before Find_Language can replace them with the fall-back; on
    // failure this pair is what Write_Device_Record later writes back.
    std::memcpy(as_read, s->language_name, sizeof as_read);
    as_read[sizeof as_read - 1] = 0;
    const int as_read_index = s->language_index;
    const int found = Find_Language(&s->language_index, s->language_name, 100, message);
    if (found) {
        s->unresolved_language[0] = 0;
        s->unresolved_language_index = 0;
    } else {
        std::memcpy(s->unresolved_language, as_read, sizeof as_read);
        s->unresolved_language_index = as_read_index;
    }
    return found;
}

int Write_Device_List_To(FILE* f) {
    // No line break follows the flags, because each device section begins with its own.
    std::fprintf(f, "KVL-DEVICES V%d %d", 4, KVL_DEVICES.flags);
    bool title_written = false;
    auto one = [&](const KVL_DEVICE* d) {
        write_device(f, d);
        // All devices share one title data file, so only the first suitable one in writing order
        // fills it, with the current device ahead of the rest. After a failed attempt the next
        // suitable device tries; the failure does not affect the list's result.
        if (!title_written && d->settings.header_kind == KVL_HEADER_ZTVK && d->kind != KVL_KIND_TEXT_FILE)
            title_written = Write_Title_Data(&d->settings) != 0;
    };
    if (KVL_CURRENT_DEVICE) one(KVL_CURRENT_DEVICE);
    for (KVL_DEVICE* d = KVL_DEVICES.first; d; d = d->next)
        if (d != KVL_CURRENT_DEVICE) one(d);
    return std::ferror(f) ? 0 : 1;
}

int Write_Device_List() {
    // Gives the title data a source even when no device in the list pass qualifies. That pass uses
    // the same file name and may replace this content with another device's.
    if (KVL_STANDARD_PRINTER && KVL_STANDARD_PRINTER->settings.header_kind == KVL_HEADER_ZTVK)
        Write_Title_Data(&KVL_STANDARD_PRINTER->settings);
    // A temporary file beside the list, renamed over it once complete: a
    // failed write keeps the old list whole.
    std::string target = native(dram_file("DEVICES.KVL"));
    std::string tmp = target + ".neu";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && Write_Device_List_To(f);
    // Closing flushes the last buffered data, so a full disk may show only here. It must also come
    // before the rename, which would otherwise publish an incomplete file.
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        // The pointer is already closed and serves only as a sign that the temporary file was
        // created.
        if (f) std::remove(tmp.c_str());
        // The user must not take the settings for saved: a message box
        // while the sheet is open, else a console line.
        const std::string where = plat_utf8_to_cp850(target);
        const std::string first = CP850("Die Geräteliste ") + where + " wurde nicht geschrieben,";
        const char* lines[] = {first.c_str(), CP850("die zuletzt gespeicherten Einstellungen bleiben erhalten.")};
        Druckhof_Message(lines, 2);
        return 0;
    }
    return 1;
}

int Read_Device_List_From(FILE* f, int* version_out) {
    Clear_Device_List();
    int version = 0;
    // A first line that does not match gives version 0. No section is read then, and the result is
    // an empty list without an error.
    if (std::fscanf(f, "KVL-DEVICES V%d", &version) != 1) version = 0;
    if (version >= 3) {
        int flags;
        if (std::fscanf(f, " %i", &flags) == 1) KVL_DEVICES.flags = flags;
    }
    if (version_out) *version_out = version;
    int errors = 0, number = 0;
    char line[256];
    // The number rises only on "#DEVICE" lines and counts failed sections too. After a failure the
    // loop skips lines up to the next marker, so one damaged section does not stop those behind
    // it.
    while (version > 0 && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "#DEVICE", 7) == 0 && !read_device(f, version, ++number)) ++errors;
    make_current_standard();
    return errors ? 0 : 1;
}

int Read_Device_List() {
    Clear_Device_List();
    FILE* f = std::fopen(native(dram_file("DEVICES.KVL")).c_str(), "rb");
    if (!f) return import_older_files();
    int version = 0;
    int ok = Read_Device_List_From(f, &version);
    std::fclose(f);
    // Leaving here keeps a list with errors on disk as it is; the conversion below would replace
    // it with only what could be read.
    if (!ok) return 0;
    // Versions 1 to 3 are rewritten in the present format once they have been read without errors.
    if (version > 0 && version < 4) Write_Device_List();
    return 1;
}

void Import_Older_Device_Settings(KVL_DEVICE_SETTINGS* s) {
    Init_Device_Settings(s);
    std::string path = dram_file("SATZLAUF.CHC");
    if (FILE* f = std::fopen(native(path).c_str(), "r")) {
        int a, b, c, d;
        if (std::fscanf(f, "%d%d%d%d", &a, &b, &c, &d) == 4) {
            s->first_sheet_number = a;
            s->first_page_number = b;
            // Bit 0 is the sheet number switch and bit 1 the page number switch: 2 means page
            // numbers only, 3 means both.
            s->sheet_numbers_on = c & 1;
            s->page_numbers_on = (c >> 1) & 1;
            s->date_on = d;
        }
        int e, g, h;
        if (std::fscanf(f, "%d%d%d", &e, &g, &h) == 3) {
            // One number holds kind and style: odd values give style 1, even ones style 2, and
            // each pair shares a kind. So 1 and 2 give kind 0, while 4 gives kind 1 with style 2.
            s->font_kind = (e - 1) / 2;
            s->font_style = (e & 1) ? 1 : 2;
            s->tables_on = g != 0;
            // Zero meant no tables; the style still needs a value, so it becomes 1 while tables_on
            // stays off.
            s->table_style = g == 0 ? 1 : g;
            s->graphics_on = h;
        }
        double factor;
        if (std::fscanf(f, "%lf", &factor) == 1) s->graphics_factor = factor;
        int p[4];
        if (std::fscanf(f, "%d%d%d%d", &p[0], &p[1], &p[2], &p[3]) == 4) {
            char prefix[6];
            std::memcpy(prefix, s->sheet_prefix, sizeof prefix);
            // The prefix is stored as character codes. Three of the four numbers read are used,
            // and the rest of the five-character field keeps its default.
            for (int i = 0; i < 3; ++i) prefix[i] = char(p[i]);
            std::memcpy(s->sheet_prefix, prefix, sizeof prefix);
            s->sheet_prefix_on = Trimmed_Length(s->sheet_prefix) > 0;
        }
        int header;
        if (std::fscanf(f, "%d", &header) == 1) s->header_kind = header + 1;
        std::fclose(f);
        plat_fs_delete_file(native(path).c_str());
    }
    path = dram_file("PRNTHEAD.DEF");
    if (FILE* f = std::fopen(native(path).c_str(), "r")) {
        char line[256];
        char* fields[3] = {s->header_text_1, s->header_text_2, s->header_text_3};
        const int widths[3] = {99, 149, 199};
        // Lines that are missing leave the default text in place; the widths match those used by
        // Read_Device_Record.
        for (int i = 0; i < 3 && Read_Line(line, sizeof line, f); ++i) set_padded(fields[i], widths[i], line);
        std::fclose(f);
        plat_fs_delete_file(native(path).c_str());
    }
    path = dram_file("LASTLOGO.NUM");
    if (FILE* f = std::fopen(native(path).c_str(), "r")) {
        int n;
        if (std::fscanf(f, "%d", &n) == 1) s->logo = logo_by_number(n);
        s->logo_on = s->logo != nullptr;
        std::fclose(f);
        plat_fs_delete_file(native(path).c_str());
    }
    // Applied last, so a known filer name replaces the default in this title field.
    if (KVL_OBJECT_FILER_NAME[0]) set_padded(s->title_text_2, 40, KVL_OBJECT_FILER_NAME);
}

int Write_Title_Data(const KVL_DEVICE_SETTINGS* s) {
    std::string name;
    if (!title_data_name(&name)) return 0;
    FILE* f = std::fopen(native(name).c_str(), "w");
    if (!f) return 0;
    // The order differs from the device record: flags 2 to 5 come first, flags 1 and 6 later, and
    // value 3 stands before 1 and 2. Read_Title_Data depends on exactly this sequence.
    std::fprintf(f, "%d %d %d %d\n", s->title_flag_2, s->title_flag_3, s->title_flag_4, s->title_flag_5);
    std::fprintf(f, "%f %f %f\n", s->title_value_3, s->title_value_1, s->title_value_2);
    std::fprintf(f, "%s\n%s\n%s\n%s\n", s->title_text_2, s->title_text_3, s->title_text_4, s->title_text_5);
    std::fprintf(f, "%d %d\n", s->title_flag_1, s->title_flag_6);
    std::fprintf(f, "%s\n%s\n", s->title_text_1, s->title_text_6);
    return std::fclose(f) == 0 ? 1 : 0;
}

int Read_Title_Data(KVL_DEVICE_SETTINGS* s) {
    std::string name;
    if (!title_data_name(&name)) return 0;
    FILE* f = std::fopen(native(name).c_str(), "r");
    if (!f) return 0;
    char line[100];
    std::fscanf(f, "%d%d%d%d", &s->title_flag_2, &s->title_flag_3, &s->title_flag_4, &s->title_flag_5);
    std::fscanf(f, "%lf%lf%lf", &s->title_value_3, &s->title_value_1, &s->title_value_2);
    // The number reads stop before the line break. Without this skip the first text would come out
    // as the empty rest of that line and all later ones would shift by one.
    Skip_Rest_of_Line(f);
    char* texts[4] = {s->title_text_2, s->title_text_3, s->title_text_4, s->title_text_5};
    // A missing line gives a blank field, whereas numbers that cannot be read keep the values s
    // had before. A short file therefore still returns 1.
    for (char* t : texts) set_padded(t, 40, Read_Line(line, sizeof line, f) ? line : "");
    std::fscanf(f, "%d%d", &s->title_flag_1, &s->title_flag_6);
    Skip_Rest_of_Line(f);
    set_padded(s->title_text_1, 10, Read_Line(line, sizeof line, f) ? line : "");
    set_padded(s->title_text_6, 10, Read_Line(line, sizeof line, f) ? line : "");
    std::fclose(f);
    if (s == &KVL_TITLE_DATA) KVL_TITLE_DATA_PRESENT = 1;
    return 1;
}

int Backup_Device_List() {
    // Only one backup can be recorded, so a pending one is put back first; otherwise its name
    // would be lost.
    if (g_backup[0]) Restore_Device_List();
    std::string list = dram_file("DEVICES.KVL");
    std::string backup;
    for (int i = 0; i <= 999 && backup.empty(); ++i) {
        // Tries DEVICES.KVL.0, then .1 and so on up to .999, so a file left from an earlier run is
        // not overwritten. With all names taken there is no backup and the list stays where it is.
        std::string name = list + "." + std::to_string(i);
        if (!plat_fs_exists(native(name).c_str())) backup = name;
    }
    if (backup.empty()) return 0;
    std::rename(native(list).c_str(), native(backup).c_str());
    // Success is judged by whether the backup exists, which also catches a list that was not there
    // to be renamed.
    if (!plat_fs_exists(native(backup).c_str())) return 0;
    // The rename took the list away, so a new one is written from the settings in memory for the
    // time of the outside run.
    Write_Device_List();
    std::snprintf(g_backup, sizeof g_backup, "%s", backup.c_str());
    return 1;
}

int Restore_Device_List() {
    if (!g_backup[0]) return 1;
    std::string list = native(dram_file("DEVICES.KVL")), backup = native(g_backup);
    // If the backup has vanished, the present list is kept and only the record of the backup is
    // dropped.
    if (plat_fs_exists(backup.c_str())) {
        // Whatever the list holds after the outside run is discarded in favour of the backup.
        std::remove(list.c_str());
        std::rename(backup.c_str(), list.c_str());
        // If the rename did not bring the list back, it is written anew from memory so that the
        // next start does not take the import path.
        if (!plat_fs_exists(list.c_str())) Write_Device_List();
    }
    g_backup[0] = 0;
    return 1;
}
