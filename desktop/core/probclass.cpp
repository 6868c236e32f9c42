// The problem-class catalogue: display groups from DATA\Probclass.def, the
// registry's entries assigned to them, the two link pseudo-classes and the
// result of a choice. The catalogue is tried once per run; a missing or
// broken one leaves the choice to the list sheet.
#include "probclass.h"

#include "desk_int.h"

#include "plat/path.h"
#include "qveenv.h"
#include "qvetext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Keeps a linked list of display groups read from Probclass.def, writes group numbers into the
// registry's table entries, and turns both into rows for a choice. The registry has to be loaded
// first, because the catalogue only marks entries already in Program_Class_Table. A failed read
// leaves the list empty, while Problem_Class_List_Entries needs no groups and works straight from
// the table. The outcome of a choice ends up in the two Chosen_Class strings, and
// Reset_Problem_Class_Catalogue allows another attempt.
DISPLAY_GROUP* Display_Group_List = nullptr;
PROGRAM_CLASS Link_Pseudo_Classes[2];
char Chosen_Class_Default_Name[33] = "";
char Chosen_Class_Mask_Path[261] = "";

namespace {

// g_tried is set before anything can fail, so a failed attempt is not repeated until a reset;
// g_read becomes 1 only once the groups are read and the entries assigned.
int g_tried = 0, g_read = 0;

std::string env_value(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

// The head moves on before its node is freed, so no freed node is read and the list is null
// afterwards.
void free_groups() {
    while (DISPLAY_GROUP* g = Display_Group_List) {
        Display_Group_List = g->next;
        std::free(g);
    }
}

void build_link_records() {
    static const char* const values[2][3] = {
        {"Link auf externes Bauteil", "XObject.MSK", "externes Bauteil"},
        {"Link auf PDF-Dokument", "PDFDoku.MSK", "PDF-Dokument"}};
    for (int i = 0; i < 2; ++i) {
        PROGRAM_CLASS* e = &Link_Pseudo_Classes[i];
        std::memset(e, 0, sizeof *e);
        // These numbers, 0 and 1, also occur in the registry's table, so a link record is chosen
        // by its PROBLEM_CLASS result code and not by class_no.
        e->class_no = int16_t(i);
        e->os_mask = 0xFFFF;
        Copy_Cut(e->class_name, sizeof e->class_name, values[i][0]);
        Copy_Cut(e->mask_file, sizeof e->mask_file, values[i][1]);
        Copy_Cut(e->default_name, sizeof e->default_name, values[i][2]);
        Copy_Cut(e->program_name, sizeof e->program_name, "QVE-intern");
    }
}

// One group of the EGROUPS section; false when it cannot be read.
bool read_group(FILE* f, DISPLAY_GROUP* g) {
    if (std::fscanf(f, "%d", &g->number) != 1) return false;
    // Longer names are cut; their rest is read and dropped.
    if (Read_Quoted_String(f, g->name, sizeof g->name, QVE_TEXT_OPEN, QVE_TEXT_CLOSE) <= 0) return false;
    char word[256];
    if (std::fscanf(f, "%255s", word) != 1) return false;
    Copy_Cut(g->word, sizeof g->word, word);
    // A missing value fails the group, and with it the whole catalogue.
    for (int& v : g->values)
        if (std::fscanf(f, "%d", &v) != 1) return false;
    return true;
}

// The pairs of a GROUPS or CLASSES section, each handed to apply.
template <typename F> void read_pairs(FILE* f, const char* section, F apply) {
    if (!Find_Keyword_Line(section, f, nullptr)) return;
    char line[200];
    while (Read_Line(line, sizeof line, f)) {
        int a, b;
        // The section ends at the first line that does not begin with two numbers, an empty line
        // included; text after the second number is ignored.
        if (std::sscanf(line, "%d %d", &a, &b) != 2) break;
        apply(a, b);
    }
}

// Runs after both sections so that it overrides their assignments. A negative group marks a later
// class of a group that another class already leads.
void hide_unofferable_entries() {
    for (int i = 0; i < Program_Class_Count; ++i) {
        PROGRAM_CLASS* e = &Program_Class_Table[i];
        if (e->class_no == 902) continue;
        if (e->group < 0 || (e->category_count == 0 && !e->service_menu)) e->display_group = DISPLAY_GROUP_HIDDEN;
    }
}

} // namespace

int Load_Problem_Class_Catalogue() {
    if (g_tried) return g_read;
    g_tried = 1;
    // Built before the file is opened, so the link records exist even when the catalogue cannot be
    // read.
    build_link_records();
    const std::string path = env_value("DATA") + "\\Probclass.def";
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) return 0;
    int count = -1;
    bool ok = Find_Keyword_Line("EGROUPS", f, &count) && count >= 0;
    // tail points at the link to fill next, which keeps the groups in file order; Display_Group_At
    // and Display_Group_Index count in that order.
    DISPLAY_GROUP** tail = &Display_Group_List;
    for (int n = 0; ok && n < count; ++n) {
        auto* g = static_cast<DISPLAY_GROUP*>(std::calloc(1, sizeof(DISPLAY_GROUP)));
        if (!g || !read_group(f, g)) {
            // The group is not linked yet, so free_groups would miss it; it may also be null here,
            // which free accepts.
            std::free(g);
            ok = false;
            break;
        }
        *tail = g;
        tail = &g->next;
    }
    if (!ok) {
        // The groups read so far are not used.
        free_groups();
        std::fclose(f);
        return 0;
    }
    read_pairs(f, "GROUPS", [](int group, int display) {
        // Only classes of definition files: the built-in pseudo-classes
        // carry a 3 in their group field without belonging to a group.
        for (int i = 0; i < Program_Class_Count; ++i)
            if (Program_Class_Table[i].group == group && Program_Class_Table[i].folder[0]) {
                Program_Class_Table[i].display_group = int16_t(display);
                break;
            }
    });
    // Fills only entries whose display group is still 0, so a number from GROUPS or from the
    // definition file's #EGROUP wins. A negative number, say -3, puts the class below the
    // earlier-classes header of group 3.
    read_pairs(f, "CLASSES", [](int class_no, int display) {
        for (int i = 0; i < Program_Class_Count; ++i)
            if (Program_Class_Table[i].class_no == class_no && Program_Class_Table[i].display_group == 0) {
                Program_Class_Table[i].display_group = int16_t(display);
                break;
            }
    });
    std::fclose(f);
    hide_unofferable_entries();
    g_read = 1;
    return 1;
}

int Problem_Class_Catalogue_Tried() { return g_tried; }
int Problem_Class_Catalogue_Read() { return g_read; }

// The display_group numbers stay in the registry's entries; loading the registry anew clears them.
void Reset_Problem_Class_Catalogue() {
    free_groups();
    g_tried = g_read = 0;
    Chosen_Class_Default_Name[0] = Chosen_Class_Mask_Path[0] = 0;
}

DISPLAY_GROUP* Find_Display_Group(int number) {
    for (DISPLAY_GROUP* g = Display_Group_List; g; g = g->next)
        if (g->number == number) return g;
    return nullptr;
}

int Display_Group_Index(const DISPLAY_GROUP* group) {
    int n = 0;
    for (const DISPLAY_GROUP* g = Display_Group_List; g; g = g->next, ++n)
        if (g == group) return n;
    return -1;
}

// A negative index skips the loop and fails the final test; one past the end runs out of list.
// Both give null.
DISPLAY_GROUP* Display_Group_At(int index) {
    DISPLAY_GROUP* g = Display_Group_List;
    for (; g && index > 0; --index) g = g->next;
    return index == 0 ? g : nullptr;
}

int Display_Group_Count() {
    int n = 0;
    for (const DISPLAY_GROUP* g = Display_Group_List; g; g = g->next) ++n;
    return n;
}

// Here g is a group number as stored in display_group, not a position in the list. Rows beyond max
// are counted but not written, and the returned count is capped.
int Display_Group_Rows(int g, CLASS_ROW* rows, int max) {
    int n = 0;
    auto add = [&](int kind, PROGRAM_CLASS* entry, int result) {
        if (n < max) rows[n] = CLASS_ROW{kind, entry, result};
        ++n;
    };
    for (int i = 0; i < Program_Class_Count; ++i) {
        PROGRAM_CLASS* e = &Program_Class_Table[i];
        if (e->group >= 0 && e->display_group == g) add(CLASS_ROW_ENTRY, e, e->class_no);
    }
    if (g == 0) {
        add(CLASS_ROW_LINK, &Link_Pseudo_Classes[0], PROBLEM_CLASS_EXTERNAL_LINK);
        add(CLASS_ROW_LINK, &Link_Pseudo_Classes[1], PROBLEM_CLASS_PDF_LINK);
    }
    bool header = false;
    // Group 0 is left out because -0 equals 0 and its entries would be listed a second time.
    for (int i = 0; g != 0 && i < Program_Class_Count; ++i) {
        PROGRAM_CLASS* e = &Program_Class_Table[i];
        if (e->display_group != -g) continue;
        if (!header) add(CLASS_ROW_EARLIER_HEADER, nullptr, 0), header = true;
        add(CLASS_ROW_ENTRY, e, e->class_no);
    }
    return n < max ? n : max;
}

// Repeated searches for the next higher number give ascending order without sorting: 120, 15, 40
// come out as 15, 40, 120. Of entries sharing a number only the first in the table is considered.
int Problem_Class_List_Entries(PROGRAM_CLASS** out, int max) {
    int n = 0;
    int last = -1;
    for (;;) {
        // The smallest class number above the last one offered.
        PROGRAM_CLASS* next = nullptr;
        for (int i = 0; i < Program_Class_Count; ++i) {
            PROGRAM_CLASS* e = &Program_Class_Table[i];
            if (e->class_no <= last) continue;
            if (!next || e->class_no < next->class_no) next = e;
        }
        if (!next) break;
        // Moves on even when the entry is not offered; otherwise the same one would be found again
        // without end.
        last = next->class_no;
        if (next->group >= 0 && (next->category_count > 0 || next->service_menu)) {
            if (n < max) out[n] = next;
            ++n;
        }
    }
    return n < max ? n : max;
}

// A class with group -4 is not offered itself, so the definition file class with group 4 is
// returned in its place. Without such a class the entry itself is returned, and null for an
// unknown number.
PROGRAM_CLASS* Preselected_Class_Entry(int class_no) {
    PROGRAM_CLASS* e = Find_Program_Class(class_no);
    if (e && e->group < 0) {
        for (int i = 0; i < Program_Class_Count; ++i)
            if (Program_Class_Table[i].group == -e->group && Program_Class_Table[i].folder[0])
                return &Program_Class_Table[i];
    }
    return e;
}

int Store_Problem_Class_Choice(int result) {
    const PROGRAM_CLASS* e = nullptr;
    std::string folder;
    if (result == PROBLEM_CLASS_EXTERNAL_LINK || result == PROBLEM_CLASS_PDF_LINK) {
        // A choice can arrive before any catalogue attempt, when the link records would still be
        // all zero.
        if (!g_tried) build_link_records();
        e = &Link_Pseudo_Classes[result == PROBLEM_CLASS_EXTERNAL_LINK ? 0 : 1];
        folder = env_value("DATA");
    } else if ((e = Find_Program_Class(result))) {
        // Copied into a string at once, since Program_Data_Path returns a buffer that its next
        // call overwrites.
        folder = Program_Data_Path(e);
    } else {
        return 0;
    }
    Copy_Cut(Chosen_Class_Default_Name, sizeof Chosen_Class_Default_Name, e->default_name);
    Copy_Cut(Chosen_Class_Mask_Path, sizeof Chosen_Class_Mask_Path, (folder + "\\" + e->mask_file).c_str());
    return 1;
}

// Opens the class's own definition file, APP0015.DEF for class 15, and copies the lines after
// #TEXT up to the first empty one or max. Built-in entries have no folder and give 0.
int Read_Class_Text(const PROGRAM_CLASS* entry, char (*lines)[80], int max) {
    if (!entry || !entry->folder[0]) return 0;
    char name[16];
    std::snprintf(name, sizeof name, "APP%04d.DEF", entry->class_no);
    const std::string path = env_value("EXEC") + "\\" + entry->folder + "\\" + name;
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) return 0;
    int n = 0;
    if (Seek_Marker_Line(f, "#TEXT", 1)) {
        char line[256];
        while (n < max && Read_Line(line, sizeof line, f)) {
            // The file is opened in binary mode, so line ends are stripped here; otherwise a line
            // holding only CR and LF would not count as empty.
            size_t len = std::strlen(line);
            while (len && (line[len - 1] == '\r' || line[len - 1] == '\n')) line[--len] = 0;
            if (len == 0) break;
            Copy_Cut(lines[n++], 80, line);
        }
    }
    std::fclose(f);
    return n;
}
