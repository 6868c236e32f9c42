// SETPRTPROPS: printer-property sets of the running list applied to the
// device record and the interpreter, with their stack.
#include "kvl/prtprops.h"
#include "kvl/furniture.h"
#include "kvl/graphic.h"
#include "kvl/identity.h"
#include "kvl/interp.h"

#include "druckhof/devices.h"
#include "kvloutput/geometry.h"

#include "plat/env.h"

#include "qvetext.h"

#include <cstring>
#include <string>

// Reads SETPRTPROPS blocks from the running list and turns them into changes of device, identity
// and page state. The state holds a base set, the current set and a stack; the base is taken from
// the device at the first block after a reset. A block pushes or pops the current set, or derives
// a new one from base or current and reads its changes. Applying writes the set to KVL_RUN_DEVICE
// and KVL_JOB_IDENTITY, rebuilds the page furniture and numbering, and then refills the current
// set from the device.
KVL_PROPS_STATE KVL_PRINTER_PROPS_STATE;
// Both hooks may stay null: without the first the device keeps its logo when a set is applied,
// without the second the logo is exported as -1.
KVL_COMPANY_LOGO* (*KVL_GET_COMPANY_LOGO)(int) = nullptr;
int (*KVL_COMPANY_LOGO_INDEX)(const KVL_COMPANY_LOGO*) = nullptr;

namespace {

// The device's texts and the width they are padded to.
char* device_text(KVL_DEVICE_SETTINGS& s, int slot, int* width) {
    // Only slots 0 to 5 exist here. The width leaves out the last byte of each array, which
    // Apply_Printer_Props needs for the terminating zero.
    switch (slot) {
    case 0:
        *width = int(sizeof s.date_text) - 1;
        return s.date_text;
    case 1:
        *width = int(sizeof s.sheet_prefix) - 1;
        return s.sheet_prefix;
    case 2:
        *width = int(sizeof s.page_ranges) - 1;
        return s.page_ranges;
    case 3:
        *width = int(sizeof s.header_text_1) - 1;
        return s.header_text_1;
    case 4:
        *width = int(sizeof s.header_text_2) - 1;
        return s.header_text_2;
    case 5:
        *width = int(sizeof s.header_text_3) - 1;
        return s.header_text_3;
    default:
        return nullptr;
    }
}

// Continues the text slots with 6 to 13. Unlike device_text, the size handed back is that of the
// whole array, terminating zero included.
char* identity_text(int slot, int* size) {
    KVL_IDENTITY& id = KVL_JOB_IDENTITY;
    switch (slot) {
    case 6:
        *size = sizeof id.filer_name;
        return id.filer_name;
    case 7:
        *size = sizeof id.basic_name;
        return id.basic_name;
    case 8:
        *size = sizeof id.suffix_name;
        return id.suffix_name;
    case 9:
        *size = sizeof id.program_name;
        return id.program_name;
    case 10:
        *size = sizeof id.program_string;
        return id.program_string;
    case 11:
        *size = sizeof id.identification;
        return id.identification;
    case 12:
        *size = sizeof id.section_texts[0];
        return id.section_texts[0];
    case 13:
        *size = sizeof id.section_texts[1];
        return id.section_texts[1];
    default:
        return nullptr;
    }
}

// The integer slots the device keeps (slot 18 and 19 are reals there).
int32_t* device_int(KVL_DEVICE_SETTINGS& s, int slot) {
    // Slots 2 and 18 to 21 give null and are handled apart by filling and applying: 2 converts
    // between logo pointer and index, 20 and 21 live in KVL_JOB_IDENTITY.
    switch (slot) {
    case 0:
        return &s.header_kind;
    case 1:
        return &s.logo_on;
    case 3:
        return &s.font_kind;
    case 4:
        return &s.font_style;
    case 5:
        return &s.colour;
    case 6:
        return &s.language_index;
    case 7:
        return &s.texts_on;
    case 8:
        return &s.tables_on;
    case 9:
        return &s.table_style;
    case 10:
        return &s.graphics_on;
    case 11:
        return &s.date_on;
    case 12:
        return &s.date_mode;
    case 13:
        return &s.page_numbers_on;
    case 14:
        return &s.sheet_numbers_on;
    case 15:
        return &s.sheet_prefix_on;
    case 16:
        return &s.print_range;
    case 17:
        return &s.print_selection;
    case 22:
        return &s.layout_index_kind;
    case 23:
        return &s.layout_id;
    default:
        return nullptr;
    }
}

// Slots filled from the device but never written back into it.
bool exported_only(int slot) {
    // Font kind, font style, colour and language. A change to them in a set does not reach the
    // device, and the refill afterwards puts the device's values back into the current set.
    return slot >= 3 && slot <= 6;
}

std::string trimmed_right(const char* text) {
    // Removes the padding that Apply_Printer_Props adds, so that a text keeps its length when it
    // goes to the device and back.
    std::string t = text;
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// A name that stays inside its folder: no separator, drive or "..".
bool plain_name(const char* name) {
    // Two dots are refused anywhere in the name, so "a..b" is turned down as well.
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strstr(name, "..")) return false;
    return !std::strpbrk(name, "\\/:");
}

// The program definition folder EXEC\program\name; a name that would lead
// elsewhere leaves the folder as it is.
void set_program_folder(const char* name) {
    // Needs EXEC and the program name, which must already be the new one. With EXEC = C:\X,
    // program P and name N the folder becomes C:\X\P\N. A path that does not fit with its
    // terminating zero leaves the old folder in place without a message.
    std::string exec = plat_env_str("EXEC");
    if (exec.empty()) return;
    const char* program = KVL_JOB_IDENTITY.program_name;
    if (!plain_name(name) || !plain_name(program)) {
        std::fprintf(KVL_CONSOLE, "SETPRTPROPS: program definition %s\\%s ignored\n", program,
                     name);
        std::fflush(KVL_CONSOLE);
        return;
    }
    std::string path = exec + "\\" + program + "\\" + name;
    if (path.size() < sizeof KVL_PROGRAM_FOLDER)
        Set_Identity_Text(KVL_PROGRAM_FOLDER, sizeof KVL_PROGRAM_FOLDER, path.c_str());
}

const char* last_component(const char* path) {
    // Without a separator the whole text is the name; a path that ends in one yields an empty
    // text.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return name;
}

bool ignores_header_kind(const KVL_DEVICE* device) {
    return device->kind == KVL_KIND_VIEWER || device->kind == KVL_KIND_RTF_FILE;
}

// The changes of one SETPRTPROPS block into the set; false when a count,
// a pair or a slot number is bad (nothing is applied then).
bool read_changes(FILE* f, KVL_PRINTER_PROPS* set) {
    // Three lists follow one another, each led by its count: slot and integer, slot and real, then
    // slot and text. The set may already be partly changed when false is returned, so callers
    // should pass a copy they can discard.
    int count = 0;
    if (std::fscanf(f, "%d", &count) != 1) return false;
    for (int i = 0; i < count; ++i) {
        int slot, value;
        if (std::fscanf(f, "%d%d", &slot, &value) != 2 ||
            Set_Printer_Prop_Int(set, slot, value) != 0)
            return false;
    }
    if (std::fscanf(f, "%d", &count) != 1) return false;
    for (int i = 0; i < count; ++i) {
        int slot;
        double value;
        if (std::fscanf(f, "%d%lf", &slot, &value) != 2 ||
            Set_Printer_Prop_Real(set, slot, value) != 0)
            return false;
    }
    if (std::fscanf(f, "%d", &count) != 1) return false;
    for (int i = 0; i < count; ++i) {
        int slot;
        if (std::fscanf(f, "%d", &slot) != 1 || slot < 0 || slot >= KVL_PROPS_TEXT_SLOTS)
            return false;
        // The text is on the line after its slot number and may contain spaces, so it is read by
        // character instead of by fscanf.
        Skip_Line(f);
        std::string text;
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            text += char(c);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // A last line without a line end still counts; only the end of the file with nothing read
        // is an error.
        if (c == EOF && text.empty()) return false;
        if (text.size() > KVL_PROPS_TEXT_MAX) text.resize(KVL_PROPS_TEXT_MAX);
        Set_Printer_Prop_Text(set, slot, text.c_str());
    }
    return true;
}

// Refilling makes the current set show what the device really took over, including slots it
// ignored. Without a running device neither happens.
void apply_and_refill(const KVL_PRINTER_PROPS* set) {
    KVL_PROPS_STATE& st = KVL_PRINTER_PROPS_STATE;
    if (!KVL_RUN_DEVICE) return;
    Apply_Printer_Props(set, KVL_RUN_DEVICE);
    Fill_Printer_Props_From_Device(KVL_RUN_DEVICE, &st.current);
}

} // namespace

void Reset_Printer_Props_State() {
    // Clearing have_base is enough to have the next SETPRTPROPS block build base and current anew.
    KVL_PRINTER_PROPS_STATE.have_base = 0;
    KVL_PRINTER_PROPS_STATE.depth = 0;
}

// Without a device only the identity texts, the program definition and the section numbers are
// filled in.
void Fill_Printer_Props_From_Device(const KVL_DEVICE* device, KVL_PRINTER_PROPS* set) {
    if (!set) return;
    if (device) {
        // A copy, because device_int and device_text hand out writable pointers and the device is
        // const here.
        KVL_DEVICE_SETTINGS s = device->settings;
        for (int slot = 0; slot < KVL_PROPS_INT_SLOTS; ++slot)
            if (int32_t* v = device_int(s, slot)) Set_Printer_Prop_Int(set, slot, *v);
        int logo = -1;
        if (s.logo && KVL_COMPANY_LOGO_INDEX) logo = KVL_COMPANY_LOGO_INDEX(s.logo);
        Set_Printer_Prop_Int(set, 2, logo);
        // The 0.1 keeps a real just below a whole number from being cut to the one before: 2.9999
        // gives 3.
        Set_Printer_Prop_Int(set, 18, int(s.first_page_number + 0.1));
        Set_Printer_Prop_Int(set, 19, int(s.first_sheet_number + 0.1));
        const double geometry[4] = {s.margin_top, s.margin_left, s.margin_bottom, s.margin_right};
        for (int i = 0; i < 4; ++i)
            Set_Printer_Prop_Real(set, i, geometry[i]);
        Set_Printer_Prop_Real(set, 4, s.graphics_factor);
        for (int slot = 0; slot <= 5; ++slot) {
            int width = 0;
            Set_Printer_Prop_Text(set, slot, trimmed_right(device_text(s, slot, &width)).c_str());
        }
    }
    for (int slot = 6; slot <= 13; ++slot) {
        int size = 0;
        Set_Printer_Prop_Text(set, slot, identity_text(slot, &size));
    }
    const char* definition = last_component(KVL_PROGRAM_FOLDER);
    Set_Printer_Prop_Text(set, 14, *definition ? definition : nullptr);
    Set_Printer_Prop_Int(set, 20, KVL_JOB_IDENTITY.section_numbers[0]);
    Set_Printer_Prop_Int(set, 21, KVL_JOB_IDENTITY.section_numbers[1]);
}

void Apply_Printer_Props(const KVL_PRINTER_PROPS* set, KVL_DEVICE* device) {
    if (!set || !device) return;
    // Blocks already placed belong to the old settings, so their page goes out before anything
    // changes.
    if (KVL_PLACED_BLOCKS) Output_Page();
    KVL_DEVICE_SETTINGS& s = device->settings;
    int value = 0;
    double real = 0;
    // Identity and print-section texts first: the program definition folder
    // is built from the program name.
    for (int slot = 6; slot <= 13; ++slot) {
        int size = 0;
        char* field = identity_text(slot, &size);
        // A null text means that the set does not define the slot, and the field keeps its
        // content.
        if (const char* text = Printer_Prop_Text(set, slot)) Set_Identity_Text(field, size, text);
    }
    if (const char* name = Printer_Prop_Text(set, 14)) set_program_folder(name);
    if (Get_Printer_Prop_Int(set, 20, &value) == 0) KVL_JOB_IDENTITY.section_numbers[0] = value;
    if (Get_Printer_Prop_Int(set, 21, &value) == 0) KVL_JOB_IDENTITY.section_numbers[1] = value;

    for (int slot = 0; slot < KVL_PROPS_INT_SLOTS; ++slot) {
        int32_t* field = device_int(s, slot);
        if (!field || exported_only(slot) || Get_Printer_Prop_Int(set, slot, &value) != 0) continue;
        // Viewer and RTF devices keep their own header kind and layout.
        if ((slot == 0 || slot == 22 || slot == 23) && ignores_header_kind(device)) continue;
        *field = value;
    }
    // A negative index, as exported for a device without a logo, leaves the present logo alone.
    if (Get_Printer_Prop_Int(set, 2, &value) == 0 && KVL_GET_COMPANY_LOGO && value >= 0)
        s.logo = KVL_GET_COMPANY_LOGO(value);
    if (Get_Printer_Prop_Int(set, 18, &value) == 0) s.first_page_number = value;
    if (Get_Printer_Prop_Int(set, 19, &value) == 0) s.first_sheet_number = value;
    if (Get_Printer_Prop_Real(set, 4, &real) == 0) s.graphics_factor = real;
    for (int slot = 0; slot <= 5; ++slot) {
        int width = 0;
        char* field = device_text(s, slot, &width);
        if (const char* text = Printer_Prop_Text(set, slot)) {
            std::memcpy(field, Pad_To_Width(text, width), size_t(width));
            field[width] = 0;
        }
    }

    const char* program = KVL_JOB_IDENTITY.program_name;
    // Both depend on the program name and therefore follow the identity texts.
    Start_Translation(program);
    Set_Resolution_Folders(KVL_DEVICE_RES_X, *program ? program : nullptr);

    // The page furniture of the changed device, and the page body between.
    Free_Page_Furniture();
    Prepare_Page_Furniture();
    Reset_Page_State();

    // Page numbering: relative to the current page, or from the start. The
    // numbers are set before the range is read, so that a restart below
    // the current page keeps its pages in the range.
    const int base = set->flags & KVL_PROPS_CONTINUE_NUMBERS ? KVL_PAGE_NUMBER - 1 : 0;
    if (set->flags & KVL_PROPS_SET_NUMBERS) {
        KVL_PAGE_NUMBER = int(base + s.first_page_number + 0.1);
        KVL_SHEET_NUMBER = int(base + s.first_sheet_number + 0.1);
    }
    KVL_DEVICE_RANGE.range = s.print_range == 2 ? KVL_RANGE_SELECTED : KVL_RANGE_ALL;
    std::snprintf(KVL_DEVICE_RANGE.page_list, sizeof KVL_DEVICE_RANGE.page_list, "%s",
                  s.page_ranges);
    KVL_DEVICE_RANGE.selection = s.print_selection;
    // The range is read with the page number relative to base, together with base itself, so that
    // a list of pages can count from the point of the change.
    Parse_Page_Range(KVL_PAGE_NUMBER - base, base);
    Update_Page_Output();
}

void SETPRTPROPS_Handler() {
    KVL_PROPS_STATE& st = KVL_PRINTER_PROPS_STATE;
    FILE* f = KVL_CURRENT_FILE;
    if (!f) return;
    // Done before the action is read, so that even a push as the first block has a valid current
    // set to store.
    if (!st.have_base) {
        Init_Printer_Props(&st.base, 0);
        if (KVL_RUN_DEVICE) Fill_Printer_Props_From_Device(KVL_RUN_DEVICE, &st.base);
        Derive_Printer_Props(&st.base, &st.current);
        st.depth = 0;
        st.have_base = 1;
    }
    int word = 0;
    if (std::fscanf(f, "%d", &word) != 1) return;
    // The lower 16 bits are the action; the upper ones carry flags for a derived set.
    const int action = word & 0xFFFF;
    if (action == KVL_PROPS_PUSH) {
        // Entries exist for depths 0..9 only: an unbalanced pop before may
        // have left the depth below 0.
        if (st.depth >= 0 && st.depth < KVL_PROPS_STACK_MAX)
            Copy_Printer_Props(&st.current, &st.stack[st.depth]);
        else if (st.depth >= KVL_PROPS_STACK_MAX) {
            std::fprintf(KVL_CONSOLE, "Push_KVL_PRINTER_Properties: Stack Overflow\n");
            std::fflush(KVL_CONSOLE);
        }
        // Counted even when the stack is full, so that the matching pops stay in step: the surplus
        // pop restores nothing, and the next one finds the right entry.
        ++st.depth;
        return;
    }
    if (action == KVL_PROPS_POP) {
        // The depth is lowered first, so the entry read is the one the matching push wrote. An
        // unmatched pop leaves it below 0, and the next push then only brings it back up without
        // storing.
        --st.depth;
        if (st.depth >= 0 && st.depth < KVL_PROPS_STACK_MAX) {
            KVL_PRINTER_PROPS set;
            Copy_Printer_Props(&st.stack[st.depth], &set);
            apply_and_refill(&set);
        } else if (st.depth < 0) {
            std::fprintf(KVL_CONSOLE, "Pop_KVL_PRINTER_Properties: Stack Underflow\n");
            std::fflush(KVL_CONSOLE);
        }
        return;
    }
    if (action != KVL_PROPS_DERIVE_BASE && action != KVL_PROPS_DERIVE_CURRENT) return;
    KVL_PRINTER_PROPS set;
    // Deriving from the base undoes earlier changes, while deriving from current builds on them.
    Derive_Printer_Props(action == KVL_PROPS_DERIVE_BASE ? &st.base : &st.current, &set);
    set.flags |= int(unsigned(word) & 0xFFFF0000u);
    // The changes went into the local set, so a bad block leaves device and current set as they
    // were.
    if (!read_changes(f, &set)) return;
    apply_and_refill(&set);
}
