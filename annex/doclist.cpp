// The editor's list of national annex documents: allocation, loading once
// per run, saving, unique names, copies and the checks of rename and
// delete. Shipped documents are never written.
#include "annex.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvesheet.h"
#include "qvetext.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

// When set, these two replace the built-in message and question boxes completely; null selects the
// boxes.
ANNEX_MESSAGE_FCT Annex_Message_Fct = nullptr;
ANNEX_QUESTION_FCT Annex_Question_Fct = nullptr;

// The lines need to live only for the duration of the call: show_lines passes pointers into
// temporary strings. A replacement function that wants to keep the text must copy it.
void Annex_Message(const char* title, const char* const* lines, int count) {
    if (Annex_Message_Fct) {
        Annex_Message_Fct(title, lines, count);
        return;
    }
    Init_Message();
    if (title) Set_Message_Title(title);
    for (int i = 0; i < count; ++i)
        Fill_Message(lines[i]);
    Draw_Message();
}

// Nonzero means yes; Delete_Current_Document takes zero as a refusal.
int Annex_Question(const char* question) {
    if (Annex_Question_Fct) return Annex_Question_Fct(question);
    Init_Message();
    Fill_Message(question);
    return Answer_is_Yes(1);
}

// A doubly linked list with first, last and current. current is null or points to a member of the
// list, which is why Delete_Document moves it before freeing.
ANNEX_DOCUMENT_LIST Annex_Document_List = {nullptr, nullptr, nullptr};
char Start_Document_Name[START_NAME_LENGTH + 1] = "";

namespace {

// Keeps a rebuild of the main screen from appending the documents a second time and from losing
// unsaved changes.
bool g_loaded = false;

const char* const STANDARD_NAME = "EC-Standardparameter";
const char* const GERMANY_NAME = "Deutschland";

// Clearing the whole field first keeps a name cut at NAD_NAME_LENGTH terminated and leaves no rest
// of a longer old name behind it. name must not point into d->name, since it would be wiped before
// being copied.
void set_name(NAD_DOCUMENT* d, const char* name) {
    std::memset(d->name, 0, sizeof d->name);
    std::strncpy(d->name, name ? name : "", NAD_NAME_LENGTH);
}

void show_lines(const char* title, std::initializer_list<std::string> lines) {
    std::vector<const char*> texts;
    for (const std::string& l : lines)
        texts.push_back(l.c_str());
    Annex_Message(title, texts.data(), int(texts.size()));
}

// The Linux path of a file under an environment variable's folder.
std::string env_native(const char* variable, const std::string& rest) {
    // An empty result stands for an unset folder or a path that cannot be converted. Saving treats
    // it as a failure for the table file and as nothing to remove for the leftover file.
    const char* folder = QVEGetEnv(variable);
    if (!folder || !*folder) return {};
    std::string native;
    if (plat_path_to_native((std::string(folder) + rest).c_str(), native) != PLAT_PATH_OK)
        return {};
    return native;
}

// BRAX-NADs.def holds one block per user document in list order; it is
// written once, beside the old file, and renamed over it when whole.
bool write_user_tables(const std::string& path) {
    std::string work = path + ".neu";
    FILE* f = std::fopen(work.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (ANNEX_DOCUMENT* d = Annex_Document_List.first; d && ok; d = d->next) {
        // Skipping shipped documents makes the block's position match the number that
        // Save_All_User_Documents gives the document: the second block belongs to 2.NAD.
        if (!d->nad.user_flag) continue;
        // A block is the mark, the name, the table source, an empty line and then the tables. A
        // failed write ends the loop through ok.
        ok = std::fprintf(f, "#NAD\n%s\n%d\n\n", d->nad.name, d->nad.ec1.source) >= 0 &&
             Write_EC1_Tables(f, &d->nad.ec1) >= 0;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    ok = ok && std::fflush(f) == 0 && !std::ferror(f) && fsync(fileno(f)) == 0;
    // Closed even after an earlier error, because the stream has to be released, and a failed
    // close counts as a failed write.
    if (std::fclose(f) != 0) ok = false;
    if (ok && std::rename(work.c_str(), path.c_str()) != 0) ok = false;
    // After a failure the work file goes and the old table file remains as it was.
    if (!ok) std::remove(work.c_str());
    return ok;
}

void cannot_write(const std::string& system_path) {
    show_lines("Fehler", {"Die Datei", system_path, "kann nicht geschrieben werden!",
                          "Der Datenzustand ist nicht gesichert."_cp850});
}

// A shipped document that cannot be read keeps its place as a shipped entry
// with the standard values: it is never saved as a user document.
void missing_shipped(ANNEX_DOCUMENT* d, const char* file, const char* name, int code) {
    // New_Default_Document has marked the entry as a user document, so the flag must be cleared
    // here; code and name are set by hand because the file did not supply them.
    d->nad.user_flag = 0;
    d->nad.national_code = code;
    set_name(&d->nad, name);
    const char* data = QVEGetEnv("DATA");
    show_lines("Fehler", {"Die Datei", std::string(data ? data : "") + "\\NAD\\" + file + ".NAD",
                          "kann nicht gelesen werden!", "Es gelten die Standardwerte."});
}

} // namespace

void Set_Start_Document_Name(const char* name) {
    std::memset(Start_Document_Name, 0, sizeof Start_Document_Name);
    // A longer name is cut; null leaves the name empty, which stands for no choice.
    if (name) std::strncpy(Start_Document_Name, name, START_NAME_LENGTH);
}

ANNEX_DOCUMENT* Allocate_Document() {
    // The zeroed document is linked at the end before its table definitions are read, so a failure
    // can be undone through Delete_Document. It does not become current; that is left to the
    // caller.
    auto* d = static_cast<ANNEX_DOCUMENT*>(std::calloc(1, sizeof(ANNEX_DOCUMENT)));
    if (!d) return nullptr;
    d->prev = Annex_Document_List.last;
    if (Annex_Document_List.last)
        Annex_Document_List.last->next = d;
    else
        Annex_Document_List.first = d;
    Annex_Document_List.last = d;
    if (Read_EC1_Table_Definitions(&d->nad.ec1) <= 0) {
        // Unlinks and frees it again; the current document stays.
        ANNEX_DOCUMENT* current = Annex_Document_List.current;
        Delete_Document(d);
        Annex_Document_List.current = current;
        return nullptr;
    }
    return d;
}

ANNEX_DOCUMENT* New_Default_Document() {
    ANNEX_DOCUMENT* d = Allocate_Document();
    if (!d) return nullptr;
    // The sections are filled in the same sequence in Copy_Current_Document, so a new chapter has
    // to be added in both places. Loading also starts from such a document and reads the file over
    // the defaults.
    NAD_DOCUMENT* n = &d->nad;
    n->national_code = NAD_CODE_NEW;
    n->user_flag = 1;
    n->table_source = 0;
    set_name(n, STANDARD_NAME);
    Set_EC0_Defaults(&n->ec0);
    Load_EC1_Standard_Tables(&n->ec1);
    Set_EC2_Defaults(4, &n->ec2);
    Init_EC3_Params(&n->ec3);
    Set_EC5_Defaults(&n->ec5);
    Set_EC6_Defaults(22, &n->ec6);
    Set_EC9_Defaults(&n->ec9);
    Annex_Document_List.current = d;
    return d;
}

void Delete_Document(ANNEX_DOCUMENT* d) {
    if (!d) return;
    // Must happen while the links are intact. In a list A, B, C, deleting B makes C current and
    // deleting C makes B current; deleting the sole document leaves null.
    if (Annex_Document_List.current == d) Annex_Document_List.current = d->next ? d->next : d->prev;
    if (d->prev)
        d->prev->next = d->next;
    else
        Annex_Document_List.first = d->next;
    if (d->next)
        d->next->prev = d->prev;
    else
        Annex_Document_List.last = d->prev;
    // The EC1 tables are separate allocations and would be lost if the node were freed first.
    Free_EC1_Tables(&d->nad.ec1);
    std::free(d);
}

void Free_All_Documents() {
    while (Annex_Document_List.first)
        Delete_Document(Annex_Document_List.first);
    Annex_Document_List = {nullptr, nullptr, nullptr};
    // Allows a later Load_All_Documents to read everything again.
    g_loaded = false;
}

int Load_All_Documents() {
    if (g_loaded) return 1;
    ANNEX_DOCUMENT* chosen = nullptr;
    ANNEX_DOCUMENT* germany = nullptr;
    struct Shipped {
        const char* file;
        const char* name;
        int code;
    } shipped[] = {{"Standard", STANDARD_NAME, NAD_CODE_STANDARD},
                   {"Deutschland", GERMANY_NAME, NAD_CODE_GERMANY}};
    // Shipped documents come first in the list. When a user document has the same name, it is the
    // later one and so the one that gets a counter.
    for (const Shipped& s : shipped) {
        ANNEX_DOCUMENT* d = New_Default_Document();
        // Creating a document fails for want of table definitions, and without them no document
        // can be read; the caller then ends the program.
        if (!d) {
            show_lines("Fehler", {"Die Tabellendefinitionen NAD\\BRAX-Tabs.def",
                                  "k\x94nnen nicht gelesen werden!"});
            return 0;
        }
        if (!Load_NAD(0, s.file, &d->nad)) missing_shipped(d, s.file, s.name, s.code);
        if (std::strcmp(Start_Document_Name, s.name) == 0) chosen = d;
        if (s.code == NAD_CODE_GERMANY) germany = d;
    }
    // User files are numbered from 1 without gaps, and the first number that does not load ends
    // the search. The document allocated for that attempt is removed again.
    for (int n = 1;; ++n) {
        ANNEX_DOCUMENT* d = New_Default_Document();
        if (!d) break;
        if (!Load_NAD(n, nullptr, &d->nad)) {
            Delete_Document(d);
            break;
        }
        // Compared before names are made unique, so the start name has to match the name as
        // loaded. Without the test for an empty start name, a nameless document would be chosen.
        if (Start_Document_Name[0] && std::strcmp(d->nad.name, Start_Document_Name) == 0)
            chosen = d;
    }
    Make_Document_Names_Unique();
    // Needed in either case, since each New_Default_Document above has moved current. Germany is
    // the choice when no document matched the start name.
    Annex_Document_List.current = chosen ? chosen : germany;
    g_loaded = true;
    return 1;
}

int Save_All_User_Documents() {
    // Writes the common table file first, then one file per user document, then clears the number
    // after the last. The first failure is reported with its path and ends the save with 0.
    int count = 0;
    for (ANNEX_DOCUMENT* d = Annex_Document_List.first; d; d = d->next)
        if (d->nad.user_flag) ++count;
    const char* dram = QVEGetEnv("DRAM");
    const std::string dram_text = dram ? dram : "";
    if (count > 0) {
        std::string path = env_native("DRAM", "\\BRAX-NADs.def");
        if (path.empty() || !write_user_tables(path)) {
            cannot_write(dram_text + "\\BRAX-NADs.def");
            return 0;
        }
    }
    int i = 0;
    for (ANNEX_DOCUMENT* d = Annex_Document_List.first; d; d = d->next) {
        if (!d->nad.user_flag) continue;
        // Counts user documents only, so the files run from 1 to count without a gap, as loading
        // expects.
        ++i;
        if (!Save_User_NAD(i, &d->nad)) {
            cannot_write(dram_text + "\\NADS\\" + std::to_string(i) + ".NAD");
            return 0;
        }
    }
    // The file after the last one goes, so that a deleted document's old
    // number does not come back; a missing file is no failure.
    std::string next = env_native("DRAM", "\\NADS\\" + std::to_string(count + 1) + ".NAD");
    // If three documents were saved and one was deleted, 1 and 2 are written anew and 3.NAD goes.
    // Loading then stops at 3 instead of bringing the old document back.
    if (!next.empty() && access(next.c_str(), F_OK) == 0 && !Save_User_NAD(count + 1, nullptr)) {
        cannot_write(dram_text + "\\NADS\\" + std::to_string(count + 1) + ".NAD");
        return 0;
    }
    return 1;
}

// Cuts the counter off in place and returns it: "Plan(3)" becomes "Plan" and gives 3. A name
// without a counter stays unchanged and gives 1, so that its first duplicate is numbered 2.
int Split_Name_Counter(char* name) {
    if (!name) return 1;
    const int length = int(std::strlen(name));
    if (length < 3 || name[length - 1] != ')') return 1;
    // Starting at length - 3 requires a character between the brackets; stopping above 0 keeps a
    // name such as "(5)" whole, as its base would be empty.
    for (int p = length - 3; p > 0; --p) {
        if (name[p] != '(') continue;
        int n = std::atoi(name + p + 1);
        name[p] = 0;
        return n;
    }
    return 1;
}

void Make_Document_Names_Unique() {
    // The earlier document keeps its name and the later one gets the next counter. With three
    // times "Plan", the first round turns the second and third into "Plan(2)"; the second round
    // then turns the third into "Plan(3)".
    for (ANNEX_DOCUMENT* a = Annex_Document_List.first; a; a = a->next) {
        for (ANNEX_DOCUMENT* b = a->next; b; b = b->next) {
            if (std::strcmp(b->nad.name, "lokale Definitionen") == 0)
                set_name(&b->nad, "lok. Definitionen");
            if (std::strcmp(b->nad.name, a->nad.name) != 0) continue;
            char base[NAD_NAME_LENGTH + 1];
            std::memcpy(base, b->nad.name, sizeof base);
            const int n = Split_Name_Counter(base);
            const std::string suffix = "(" + std::to_string(n + 1) + ")";
            // The base gives way to the counter, so that "(100)" still fits.
            const size_t keep = NAD_NAME_LENGTH - suffix.size();
            // Without this cut set_name would drop the end of the counter, and a name of full
            // length would come out unchanged.
            if (std::strlen(base) > keep) base[keep] = 0;
            set_name(&b->nad, (std::string(base) + suffix).c_str());
        }
    }
}

ANNEX_DOCUMENT* Copy_Current_Document() {
    ANNEX_DOCUMENT* from = Annex_Document_List.current;
    if (!from) return nullptr;
    ANNEX_DOCUMENT* d = Allocate_Document();
    if (!d) return nullptr;
    NAD_DOCUMENT* n = &d->nad;
    const NAD_DOCUMENT* s = &from->nad;
    // A copy must not pass for a shipped document, so the two shipped codes are replaced; other
    // codes are kept.
    n->national_code = s->national_code == NAD_CODE_STANDARD  ? NAD_CODE_NEW
                       : s->national_code == NAD_CODE_GERMANY ? 0
                                                              : s->national_code;
    n->table_source = s->table_source;
    n->user_flag = 1;
    std::string source_name = s->name;
    // Long names are shortened to 15 characters, which holds the new name to 25:
    // "EC-Standardparameter" gives "Kopie von EC-Standardp...".
    if (source_name.size() >= 16) source_name = source_name.substr(0, 12) + "...";
    set_name(n, ("Kopie von " + source_name).c_str());
    // Each section gets its standard contents first, and the source's values are then laid over
    // them.
    Set_EC0_Defaults(&n->ec0);
    Load_EC1_Standard_Tables(&n->ec1);
    Set_EC2_Defaults(4, &n->ec2);
    Init_EC3_Params(&n->ec3);
    Set_EC5_Defaults(&n->ec5);
    Set_EC6_Defaults(22, &n->ec6);
    Set_EC9_Defaults(&n->ec9);
    Copy_EC0_Params(&n->ec0, &s->ec0);
    Copy_EC1_Tables(&n->ec1, &s->ec1);
    Copy_EC2_Params(&n->ec2, &s->ec2);
    Copy_EC3_Params(&n->ec3, &s->ec3);
    Copy_EC5_Params(&n->ec5, &s->ec5);
    Copy_EC6_Params(&n->ec6, &s->ec6);
    Copy_EC9_Params(&n->ec9, &s->ec9);
    Annex_Document_List.current = d;
    return d;
}

// Asked before renaming and deleting. With no current document it refuses silently; for a shipped
// one it shows a message, in which verb is the participle that completes the sentence.
int Check_Document_Changeable(const char* verb) {
    ANNEX_DOCUMENT* d = Annex_Document_List.current;
    if (!d) return 0;
    if (d->nad.user_flag) return 1;
    show_lines(nullptr, {"Das aktuelle Dokument entspricht der",
                         "trov-Voreinstellung und kann nicht", std::string(verb) + " werden!"});
    return 0;
}

void Apply_Document_Name(const char* name, int code) {
    ANNEX_DOCUMENT* d = Annex_Document_List.current;
    if (!d) return;
    // The name sheet pads the text to the full field width, so the blanks have to go before it is
    // stored.
    char* trimmed = Trim_Text(name ? name : "");
    set_name(&d->nad, trimmed ? trimmed : "");
    // Codes outside 0 to 16 become 0. The function does not ask whether the document may be
    // changed; its caller must have done so.
    d->nad.national_code = code < 0 || code > 16 ? 0 : code;
    d->nad.user_flag = 1;
}

int Delete_Current_Document() {
    if (!Check_Document_Changeable("gel\x94scht")) return 0;
    if (!Annex_Question("Aktuelles Dokument l\x94schen?")) return 0;
    // current moves on to a neighbour, so the caller has to redraw list and content.
    Delete_Document(Annex_Document_List.current);
    return 1;
}

// Counts from 0. A negative index or one past the end gives null.
ANNEX_DOCUMENT* Document_At(int index) {
    ANNEX_DOCUMENT* d = Annex_Document_List.first;
    for (int i = 0; d && i < index; ++i)
        d = d->next;
    return index < 0 ? nullptr : d;
}
