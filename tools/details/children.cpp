// The children of details: a position's verification program runs for that
// one position in a slot of its own, with the position's files under the
// slot's names and a current-object file of its own; the idle poller takes
// the files back when the child ends and saves them when the child says it
// changed them. Also the automatic update and the levels file <key>.mpl.
#include "positionwork.h"

#include "qveenv.h"
#include "qvenumber.h"
#include "qveproc.h"

#include <plat/clock.h>
#include <plat/fs.h>
#include <plat/path.h>
#include <plat/text.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Carries a position's files from the library to the work names <key>-.*, on to <key>_NN.* while
// its program runs, and back. Edit_Position starts a program and returns; Poll_Position_Programs
// collects it later, whereas Refresh_One_Position waits and does the whole round in one call. Both
// rounds go through prepare_slot and take_work_files_back. The slot table, Child_Count and the
// remembered object path are shared, so Init_Child_Slots has to run before the first start. The
// work names exist once for all positions, so they must be emptied before the next position uses
// them.
CHILD_SLOT Child_Slots[DETAILS_CHILD_SLOTS];
void (*Position_List_Redraw_Hook)() = nullptr;
// A nonzero answer means yes. Without a hook Confirm_End_With_Children takes the answer as no.
int (*Details_Question_Hook)(const char* title, const char* const* lines) = nullptr;

namespace {

// Number of slots whose process is not 0; it has to change together with Child_Slots, because
// polling stops early when it is 0.
int Child_Count = 0;
std::string Remembered_Temp, Remembered_Object;

std::string native(const std::string& syspath) { return plat_native(syspath); }

// A message the program reports like any failed call of the library.
void print_message(const std::string& text) {
    if (Details_Message_Hook) {
        const char* lines[] = {text.c_str(), nullptr};
        Details_Message_Hook(nullptr, lines);
    } else {
        // The text goes in as an argument, not as the format, so a percent sign in a program path
        // does no harm.
        PrintMessage("%s", text.c_str());
    }
}

void redraw_list() {
    if (Position_List_Redraw_Hook) Position_List_Redraw_Hook();
}

bool starts_with_nocase(const std::string& name, const std::string& prefix) {
    if (name.size() < prefix.size()) return false;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // code page characters above 127 would give with a signed char.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The regular files of the project folder whose names begin with `prefix`.
std::vector<std::string> files_with_prefix(const std::string& prefix) {
    namespace fs = std::filesystem;
    // The names are collected before the caller renames or removes anything, so the directory is
    // not changed while it is being walked. A folder that cannot be read gives an empty list.
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(".", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (starts_with_nocase(name, prefix) && it->is_regular_file(ec)) out.push_back(name);
    }
    return out;
}

// Key "B1", separator '_' and slot 3 give "B1_03". The buffer holds 23 characters, and a longer
// result is cut.
std::string slot_prefix(char separator, int slot) {
    char p[24];
    std::snprintf(p, sizeof p, "%s%c%02d", Component_Key, separator, slot);
    return p;
}

// <key>-.<ext> -> <key>_NN.<ext>, after the slot's old files are gone.
void move_work_files_to_slot(int slot) {
    // The dot belongs to the prefix: "B1_03." matches B1_03.INP but not B1_031.INP.
    const std::string to = slot_prefix('_', slot) + ".";
    for (const std::string& f : files_with_prefix(to)) std::remove(f.c_str());
    const std::string from = std::string(Component_Key) + "-.";
    // With key B1 and slot 3, B1-.INP becomes B1_03.INP. The extension is cut off by length, so it
    // keeps its own case even where the key was matched in another.
    for (const std::string& f : files_with_prefix(from)) std::rename(f.c_str(), (to + f.substr(from.size())).c_str());
}

// The child's files back to <key>-.<ext>: its scratch files <key>~NN* and
// the project text go; nothing else may be lying under the work names.
void take_work_files_back(int slot) {
    for (const std::string& f : files_with_prefix(slot_prefix('~', slot))) std::remove(f.c_str());
    // The work names must be free before the renames below, since what std::rename does with an
    // existing target depends on the platform.
    Delete_Work_Files();
    const std::string from = slot_prefix('_', slot) + ".";
    const std::string to = std::string(Component_Key) + "-.";
    for (const std::string& f : files_with_prefix(from)) {
        const std::string ext = f.substr(from.size());
        // The length check limits this to the extension TXT itself; a longer one that merely
        // begins with TXT is renamed like the others.
        if (starts_with_nocase(ext, "TXT") && ext.size() == 3)
            std::remove(f.c_str());
        else
            std::rename(f.c_str(), (to + ext).c_str());
    }
}

void delete_child_object(int slot) {
    // The path is empty when no usable TROVOBJ was remembered; then there is no file to remove.
    const std::string path = Child_Object_Path(slot);
    if (!path.empty()) std::remove(native(path).c_str());
}

void set_trovobj(const std::string& value) { QVESetEnv("TROVOBJ", value.empty() ? nullptr : value.c_str(), 1); }

int first_free_slot() {
    // A slot counts as taken only once its process number is entered, which happens after a
    // successful start.
    for (int i = 0; i < DETAILS_CHILD_SLOTS; ++i)
        if (Child_Slots[i].process == 0) return i;
    return -1;
}

void too_many_windows() {
    Details_Message("Fehlermeldung", {plat_utf8_to_cp850("Es sind zuviele Detailnachweisfenster geöffnet")});
}

// Steps shared by both starts: the child's object file, TROVOBJ, the work
// files under the slot's names. False when the start must be refused.
bool prepare_slot(const VERIFICATION_TYPE_NODE* type, int slot) {
    // The object file comes first: if it is refused, TROVOBJ and the work files are still
    // untouched and the caller has nothing to undo.
    if (!Prepare_Child_Object(type, slot)) return false;
    set_trovobj(Child_Object_Path(slot));
    move_work_files_to_slot(slot);
    return true;
}

// The order matches the command line a verification program reads: key, type, slot, part id, then
// the optional -refresh.
std::vector<std::string> child_argv(const VERIFICATION_TYPE_NODE* type, int type_number, int slot, int part_id,
                                    bool refresh) {
    std::vector<std::string> a = {type->program, Component_Key, std::to_string(type_number), std::to_string(slot),
                                  std::to_string(part_id)};
    if (refresh) a.emplace_back("-refresh");
    return a;
}

// The pointers lead into the strings of args, so args must live until QVESpawnv returns. The first
// entry serves both as the program to start and as its argument 0.
int spawn(uint32_t mode, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return QVESpawnv(mode, argv[0], argv.data());
}

void start_failed(const VERIFICATION_TYPE_NODE* type) {
    print_message(std::string("Fehler beim Programmaufruf:\n") + type->program);
}

// Strips blanks only, not tabs; null or a text of nothing but blanks gives an empty string.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

void Init_Child_Slots() {
    const char* temp = QVEGetEnv("TEMP");
    Remembered_Temp = temp ? temp : "";
    // Each start points TROVOBJ at a child's file for a while, so the program's own value is kept
    // here to be restored and to derive the child paths from.
    const char* obj = QVEGetEnv("TROVOBJ");
    Remembered_Object = obj ? obj : "";
    for (CHILD_SLOT& s : Child_Slots) s = CHILD_SLOT{0, nullptr};
    Child_Count = 0;
}

int Running_Children() { return Child_Count; }

// Any nonzero value of changed saves the position. The files must already be back under the work
// names, and callers delete them only after this returns. A null position does nothing, not even a
// redraw.
void Finish_Position_Work(DETAIL_POSITION* pos, int changed) {
    if (!pos) return;
    pos->in_work = 0;
    if (changed) {
        pos->changed = int64_t(plat_time_now());
        Update_Position_Dates(pos);
        Change_Position_in_Lib(pos);
        Archive_Data_to_Lib(pos);
    }
    redraw_list();
}

int Provide_Input_File(const VERIFICATION_TYPE_NODE* type) {
    const std::string target = std::string(Component_Key) + "-.INP";
    // An input file that came out of the library wins; the template is copied only when there is
    // none.
    if (plat_fs_exists(target.c_str())) return 1;
    // A type without an input template leaves the input to its program.
    if (!type || !*type->input_template) return 0;
    FILE* in = std::fopen(native(type->input_template).c_str(), "rb");
    if (!in) {
        Details_Message("WARNUNG", {"WARNUNG:  Die Datei", type->input_template, plat_utf8_to_cp850("kann nicht geöffnet werden.")});
        return 0;
    }
    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        Details_Message("WARNUNG", {"WARNUNG:  Die Datei", target, plat_utf8_to_cp850("kann nicht geöffnet werden.")});
        return 0;
    }
    char buf[8192];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = ok && std::fwrite(buf, 1, n, out) == n;
    std::fclose(in);
    // fclose stands first so that the file is closed even after a failed write, and so that an
    // error on the final flush counts too.
    ok = std::fclose(out) == 0 && ok;
    return ok ? 1 : 0;
}

// The first line is "number: name" with the name cut to 20 bytes; from lines = 3 on, the number
// and the full name follow on lines of their own. Number " 3" and name "Stiel" give "3: Stiel",
// "3", "Stiel".
int Write_Project_Text(const DETAIL_POSITION* pos, int lines) {
    const std::string path = std::string(Component_Key) + "-.TXT";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        Details_Message("details", {plat_utf8_to_cp850("Kann Datei zur Übergabe der"), plat_utf8_to_cp850("Projektbezeichnung nicht öffnen")});
        return 0;
    }
    const std::string number = trimmed(pos ? pos->number : "");
    const std::string name = trimmed(pos ? pos->name : "");
    std::fprintf(f, "%s: %s\n", number.c_str(), name.substr(0, 20).c_str());
    if (lines >= 3) std::fprintf(f, "%s\n%s\n", number.c_str(), name.c_str());
    return std::fclose(f) == 0 ? 1 : 0;
}

// Writes the slot as two digits over the tenth and ninth characters from the end of the remembered
// path: for slot 7 an ending "0012345678" becomes "0712345678". A path under 10 characters or a
// slot outside 0 to 99 gives an empty string, which makes the start fail.
std::string Child_Object_Path(int slot) {
    std::string path = Remembered_Object;
    if (path.size() < 10 || slot < 0 || slot > 99) return "";
    path[path.size() - 10] = char('0' + slot / 10);
    path[path.size() - 9] = char('0' + slot % 10);
    return path;
}

// Copies the program's own eight-line object file for the child, replacing the fourth line with
// the type's program name and the fifth with its application number. If the source cannot be
// opened, the other six lines are written empty.
int Prepare_Child_Object(const VERIFICATION_TYPE_NODE* type, int slot) {
    const std::string target = Child_Object_Path(slot);
    if (target.empty() || !type) return 0;
    // Whole lines are read, then cut: a longer line must not spill into the
    // next one and shift the rest.
    std::string lines[8];
    if (FILE* in = std::fopen(native(Remembered_Object).c_str(), "rb")) {
        std::string line;
        int n = 0;
        for (int c; n < 8 && (c = std::fgetc(in)) != EOF;) {
            if (c == '\n') {
                lines[n++] = line.substr(0, 43);
                line.clear();
            } else if (c != '\r') {
                line += char(c);
            }
        }
        // Keeps a last line that has no line end.
        if (n < 8 && !line.empty()) lines[n] = line.substr(0, 43);
        std::fclose(in);
    }
    FILE* out = std::fopen(native(target).c_str(), "w");
    if (!out) {
        std::printf("Can't open %s\n", target.c_str());
        return 0;
    }
    std::fprintf(out, "%s\n%s\n%s\n%s\n%d\n%s\n%s\n%s\n", lines[0].c_str(), lines[1].c_str(), lines[2].c_str(),
                 type->program_name, type->application_number, lines[5].c_str(), lines[6].c_str(), lines[7].c_str());
    return std::fclose(out) == 0 ? 1 : 0;
}

int Start_Position_Program(VERIFICATION_TYPE_NODE* type, int type_number, int part_id, DETAIL_POSITION* pos) {
    if (!type) return 0;
    const int slot = first_free_slot();
    if (slot < 0) {
        too_many_windows();
        return 0;
    }
    if (!prepare_slot(type, slot)) {
        start_failed(type);
        return 0;
    }
    // Empties the output buffer first, so that text already printed appears before anything the
    // child prints.
    std::fflush(stdout);
    const int process = spawn(QVE_SPAWN_REGISTER, child_argv(type, type_number, slot, part_id, false));
    // The child was started with its own TROVOBJ; the program's value returns at once, whether or
    // not the start worked.
    set_trovobj(Remembered_Object);
    if (process > 0) {
        Child_Slots[slot] = CHILD_SLOT{process, pos};
        ++Child_Count;
        return 1;
    }
    start_failed(type);
    delete_child_object(slot);
    // The position's files go back where they came from: nothing of a start
    // that did not happen stays under the slot's names.
    take_work_files_back(slot);
    Delete_Work_Files();
    return 0;
}

// Returns the child's exit code or one of the spawn error values. A missing free slot gives 0,
// which the caller reads as "nothing changed". The slot is never entered in Child_Slots, because
// the call waits for the child and clears up itself.
int Run_Position_Refresh(VERIFICATION_TYPE_NODE* type, int type_number, int part_id) {
    if (!type) return QVE_SPAWN_FAILED;
    const int slot = first_free_slot();
    if (slot < 0) {
        too_many_windows();
        return 0;
    }
    if (!prepare_slot(type, slot)) return QVE_SPAWN_FAILED;
    std::fflush(stdout);
    const int result = spawn(QVE_SPAWN_WAIT, child_argv(type, type_number, slot, part_id, true));
    set_trovobj(Remembered_Object);
    delete_child_object(slot);
    take_work_files_back(slot);
    return result;
}

void Poll_Position_Programs() {
    if (Child_Count <= 0) return;
    for (int i = 0; i < DETAILS_CHILD_SLOTS; ++i) {
        CHILD_SLOT& s = Child_Slots[i];
        if (s.process == 0) continue;
        int32_t code = 0;
        const int answer = CheckQVEProcess(s.process, &code);
        // Answer 5 leaves the slot alone until the next poll; answer 1 brings a valid exit code;
        // everything else is reported and ends the work unsaved.
        if (answer == 5) continue;
        delete_child_object(i);
        take_work_files_back(i);
        if (answer == 1) {
            // The exit code is itself the "changed" flag: Detailprobe ends with 1 after confirming
            // and 0 after cancelling.
            Finish_Position_Work(s.position, code);
        } else {
            char line[64];
            std::snprintf(line, sizeof line, "PROCESS_????[%d]: %d", s.process, answer);
            print_message(line);
            // The state of the child is unknown: nothing is saved, yet the
            // position must not stay marked in work for good.
            Finish_Position_Work(s.position, 0);
        }
        Delete_Work_Files();
        // The slot is released last, when its files and object file have been dealt with, so a new
        // start cannot take it over too early.
        s = CHILD_SLOT{0, nullptr};
        --Child_Count;
    }
}

int Edit_Position() {
    DETAIL_POSITION* pos = Selected_Position;
    // A position in work is refused, so that two programs never edit the same one.
    if (!pos || !pos->type || pos->in_work) return 0;
    if (!Extract_Data_from_Lib(pos)) return 0;
    Provide_Input_File(pos->type);
    Write_Project_Text(pos, 3);
    if (!Start_Position_Program(pos->type, pos->type_number, pos->part_id, pos)) {
        // Needed when no slot was free or the preparation was refused: in those cases the
        // extracted files still lie under the work names.
        Delete_Work_Files();
        return 0;
    }
    // Marked only after a successful start, so a failed one leaves the position selected and open
    // to another try.
    pos->in_work = 1;
    Selected_Position = nullptr;
    redraw_list();
    return 1;
}

// Gives up the slots without saving: files are taken back only to be deleted, and the positions
// lose their in-work mark. The processes themselves are not ended here.
void Abandon_Position_Programs() {
    for (int i = 0; i < DETAILS_CHILD_SLOTS; ++i) {
        CHILD_SLOT& s = Child_Slots[i];
        if (s.process == 0) continue;
        delete_child_object(i);
        take_work_files_back(i);
        Delete_Work_Files();
        if (s.position) s.position->in_work = 0;
        s = CHILD_SLOT{0, nullptr};
    }
    Child_Count = 0;
}

int Confirm_End_With_Children() {
    const int n = Running_Children();
    if (n <= 0) return 1;
    char count[64];
    if (n == 1)
        std::snprintf(count, sizeof count, "Es ist noch eine Position in Bearbeitung!");
    else
        std::snprintf(count, sizeof count, "Es sind noch %d Positionen in Bearbeitung!", n);
    const std::vector<std::string> lines = {count,
                                            "",
                                            plat_utf8_to_cp850("Wenn Sie das Fenster schließen,"),
                                            plat_utf8_to_cp850("werden die hierzu gehörenden"),
                                            plat_utf8_to_cp850("Datenzustände nicht mehr gespeichert."),
                                            "",
                                            "Wollen Sie das wirklich?"};
    std::vector<const char*> p;
    for (const std::string& l : lines) p.push_back(l.c_str());
    p.push_back(nullptr);
    // The pointers in p lead into lines, which must stay unchanged until the question is answered.
    if (!Details_Question_Hook || !Details_Question_Hook("Es sind noch Prozesse aktiv", p.data())) return 0;
    Abandon_Position_Programs();
    return 1;
}

int Refresh_Candidates(DETAIL_POSITION** out, int max) {
    int n = 0;
    // The extra entry keeps the buffer from being empty when there are no positions.
    std::vector<DETAIL_POSITION*> all(size_t(Count_Positions()) + 1);
    const int count = Sort_Positions_By(all.data(), int(all.size()), 0, 0, List_Sort_Key, List_Sort_Direction);
    for (int i = 0; i < count; ++i) {
        DETAIL_POSITION* p = all[size_t(i)];
        if (!p->type || !p->type->refresh) continue;
        // Counting goes on past max, so the result can exceed what was stored: 5 candidates with
        // max 3 fill three entries and return 5. Callers must not read beyond max.
        if (n < max) out[n] = p;
        ++n;
    }
    return n;
}

int Refresh_One_Position(DETAIL_POSITION* pos) {
    if (!pos || !pos->type) return 0;
    Extract_Data_from_Lib(pos);
    Provide_Input_File(pos->type);
    Write_Project_Text(pos, 3);
    const int result = Run_Position_Refresh(pos->type, pos->type_number, pos->part_id);
    // Only a program that ran and reported a change is stored: a failed start
    // (-1) or an unknown end (-2) changed nothing.
    Finish_Position_Work(pos, result != 0 && result != QVE_SPAWN_FAILED && result != QVE_SPAWN_NO_CODE);
    Delete_Work_Files();
    return result;
}

int Write_Multiprog_Levels() {
    // Counts are reset first, since they are kept in the type nodes and would otherwise add up
    // from call to call. Types left with no position are not written.
    for (VERIFICATION_TYPE_NODE* n = Next_Type_Node(nullptr); n; n = Next_Type_Node(n)) n->position_count = 0;
    for (DETAIL_POSITION* p = Position_Head; p; p = p->next)
        if (p->type) ++p->type->position_count;
    FILE* f = std::fopen(Component_File(".mpl"), "w");
    if (!f) return 0;
    std::fprintf(f, "MULTIPROGLEVEL 1.0\n");
    for (VERIFICATION_TYPE_NODE* n = Next_Type_Node(nullptr); n; n = Next_Type_Node(n))
        if (n->position_count > 0)
            std::fprintf(f, "%5d \xAE%s\xAF \xAE%s\xAF \n", n->application_number, n->program_name,
                         Type_Display_Path(n));
    return std::fclose(f) == 0 ? 1 : 0;
}

void Delete_Multiprog_Levels() { std::remove(Component_File(".mpl")); }
