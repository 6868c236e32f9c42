// The verification types: every engineering program below EXEC that
// computes detail verifications describes its types in ICONS.DEF. The scan
// reads them, joins overlay programs into their base programs and applies
// the replacements of old types by new ones.
#include "details.h"

#include "qvecurob.h"
#include "qveenv.h"
#include "qvetext.h"

#include <plat/path.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Scan_Verification_Types fills these tables and the tree together, and Free_Verification_Types
// empties them together. Only the entries below the counts are valid. Nodes hold copies of a
// program's name, title and paths, and find their table entry again by name.
PROGRAM_DIRECTORY Program_Directories[DETAILS_MAX_PROGRAMS];
int Program_Directory_Count = 0;
// Kept in the order of reading; where an old pair occurs twice, the first entry wins.
TYPE_REPLACEMENT Type_Replacements[DETAILS_MAX_REPLACEMENTS];
int Type_Replacement_Count = 0;
// Head of the chain of top-level nodes. It owns the whole tree: siblings hang together by next and
// prev, a group points to its first child, and each child points back to its parent.
VERIFICATION_TYPE_NODE* Verification_Types = nullptr;
// Group of the first program whose folder path begins with the current program path, or 0 if there
// is none.
int Own_Program_Group = 0;

namespace {

// Copies at most size - 1 bytes and always ends the target with a zero; a null source gives an
// empty text. With size 4, "abcdef" becomes "abc". size must be at least 1.
void copy_cut(char* target, size_t size, const char* source) {
    const size_t n = source ? strnlen(source, size - 1) : 0;
    if (n) std::memcpy(target, source, n);
    target[n] = 0;
}

// Upper case of ASCII and of the German letters of code page 850.
void to_upper_cp850(char* text) {
    // Read as unsigned bytes, since plain char may be signed and would then never equal 0x84.
    // Other bytes from 0x80 upwards stay as they are.
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        if (*p == 0x84) *p = 0x8E;
        else if (*p == 0x94) *p = 0x99;
        else if (*p == 0x81) *p = 0x9A;
        else if (*p < 0x80) *p = static_cast<unsigned char>(std::toupper(*p));
    }
}

// Slash and backslash count as the same. A text shorter than start fails at its closing zero, so
// nothing is read past its end. An empty start matches everything, which callers must rule out
// themselves.
bool starts_with_nocase(const char* text, const char* start) {
    for (; *start; ++text, ++start) {
        char a = *text, b = *start;
        if (a == '/') a = '\\';
        if (b == '/') b = '\\';
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b))) return false;
    }
    return true;
}

// Takes paths with backslashes and has plat_native turn them into the platform's form. The result
// is null if the file cannot be opened; otherwise the caller closes it. Binary mode can leave a
// carriage return at the line end, which readers have to cut off.
FILE* open_system(const std::string& path) { return std::fopen(plat_native(path).c_str(), "rb"); }

// The integer on the line that begins with the marker, or false.
bool marker_line_number(FILE* f, const char* marker, int* value) {
    // Searches from the top wherever the stream stands, so callers may ask for markers in any
    // order. The first line with the marker decides: if no number follows it, the answer is false
    // and later lines are not tried. After a hit the stream stands on the following line.
    std::rewind(f);
    char line[256];
    const size_t n = std::strlen(marker);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, marker, n) == 0) return std::sscanf(line + n, "%d", value) == 1;
    }
    return false;
}

// Deletes the node, the siblings after it and everything below them. To remove a single node,
// unlink it first, otherwise its later siblings go too. Neighbours and parent are not told.
void free_nodes(VERIFICATION_TYPE_NODE* node) {
    while (node) {
        VERIFICATION_TYPE_NODE* next = node->next;
        free_nodes(node->child);
        delete node;
        node = next;
    }
}

VERIFICATION_TYPE_NODE* last_of(VERIFICATION_TYPE_NODE* node) {
    while (node && node->next) node = node->next;
    return node;
}

// Whoever points at the node is moved on to its successor: the previous sibling, else the parent,
// else the head of the tree. Clearing next is what lets free_nodes delete this node without the
// rest of its chain. The children stay attached.
void unlink_node(VERIFICATION_TYPE_NODE* node, VERIFICATION_TYPE_NODE** top) {
    if (node->prev) node->prev->next = node->next;
    else if (node->parent) node->parent->child = node->next;
    else *top = node->next;
    if (node->next) node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

// The description file of a type: its program and input template.
void read_type_definition(VERIFICATION_TYPE_NODE* node, const PROGRAM_DIRECTORY* entry) {
    // Needs data_directory, type_number and icon to be set already. Failures here only cost a
    // console line or a default; the type stays in the tree.
    std::string def = std::string(node->data_directory) + "\\" + std::to_string(node->type_number) + ".def";
    if (!QVEPathExist((std::string(node->data_directory) + "\\" + node->icon).c_str()))
        copy_cut(node->icon, sizeof node->icon, "DETAILS.BMP");
    FILE* f = open_system(def);
    if (!f) {
        std::printf("Can't open %s\n", def.c_str());
    } else {
        if (Seek_Marker_Line(f, "#EXECUTE", 1)) {
            char line[260];
            for (int i = 0; i < 2 && Read_Line(line, sizeof line, f); ++i) {
                Strip_Blanks(line, 3);
                line[std::strcspn(line, "\r")] = 0;
                if (!*line) continue;
                // entry->path ends with a backslash, so the line can simply be appended: "calc" in
                // folder BASE becomes ...\BASE\calc.
                std::string full = std::string(entry->path) + line;
                copy_cut(i == 0 ? node->program : node->input_template, sizeof node->program, full.c_str());
            }
        }
        std::fclose(f);
    }
    if (!*node->program)
        std::printf("icon %d: unknown executepath\n", node->type_number);
    else if (!QVEPathExist(node->program))
        std::printf("icon %d: Can't execute %s\n", node->type_number, node->program);
}

// Reads a parenthesised flag list after its "(".
void read_flags(FILE* f, VERIFICATION_TYPE_NODE* node) {
    // Consumes everything up to and including the ")", or to the end of the file. An R on a group
    // node has no effect.
    for (int c; (c = std::fgetc(f)) != EOF && c != ')';)
        if (c == 'R' && node->type_number > 0) node->refresh = 1;
}

// Declared ahead because read_entry and read_list call each other, one level of braces per round.
VERIFICATION_TYPE_NODE* read_list(FILE* f, const PROGRAM_DIRECTORY* entry, VERIFICATION_TYPE_NODE* parent,
                                  bool* bad);

// Reads a number, a quoted key, a quoted title, then optionally flags in parentheses and children
// in braces. The caller owns the returned node; a null result always comes with *bad set.
VERIFICATION_TYPE_NODE* read_entry(FILE* f, const PROGRAM_DIRECTORY* entry, VERIFICATION_TYPE_NODE* parent,
                                   bool* bad) {
    int n;
    if (std::fscanf(f, "%d", &n) != 1) {
        *bad = true;
        return nullptr;
    }
    char key[256] = "", title[256] = "";
    // A failed key skips reading the title. Either failure ends the entry only while the key is
    // still empty, so with a key present the node is built from whatever title was read.
    if (Read_Quoted_String(f, key, sizeof key, QVE_TEXT_OPEN, QVE_TEXT_CLOSE) <= 0 ||
        Read_Quoted_String(f, title, sizeof title, QVE_TEXT_OPEN, QVE_TEXT_CLOSE) < 0) {
        // a title may be empty; a key may not
        if (!*key) {
            *bad = true;
            return nullptr;
        }
    }
    auto* node = new VERIFICATION_TYPE_NODE{};
    // Zero and negative numbers both become 0, the mark of a group node.
    node->type_number = n > 0 ? n : 0;
    node->parent = parent;
    copy_cut(node->key, sizeof node->key, key);
    // "Eins", byte 0xB3 and "Unter" give the title "Eins" and the subtitle "Unter". The byte is
    // overwritten with a zero, so the title must be copied after this step.
    char* split = std::strchr(title, '\xB3');
    if (split) {
        *split = 0;
        copy_cut(node->subtitle, sizeof node->subtitle, split + 1);
    }
    copy_cut(node->title, sizeof node->title, title);
    copy_cut(node->program_name, sizeof node->program_name, entry->name);
    copy_cut(node->program_title, sizeof node->program_title, entry->title);
    std::string data = std::string(entry->path) + "data";
    copy_cut(node->data_directory, sizeof node->data_directory, data.c_str());
    copy_cut(node->icon, sizeof node->icon, (std::string(key) + ".bmp").c_str());
    node->program_group = entry->program_group;
    int c = Skip_Blanks(f);
    if (c == '(') {
        read_flags(f, node);
        c = Skip_Blanks(f);
    }
    if (c == '{') {
        node->child = read_list(f, entry, node, bad);
        // A group whose list is empty or malformed is dropped whole, and *bad carries the failure
        // up through all enclosing lists.
        if (*bad || !node->child) {
            *bad = true;
            free_nodes(node);
            return nullptr;
        }
        c = Skip_Blanks(f);
        if (c != '}') {
            // the child list ended at something else: take it as its end
            if (c != EOF) std::ungetc(c, f);
        }
    } else if (c != EOF) {
        // The character belongs to the list around this entry, as "+" or "}", so it goes back for
        // read_list. One character is all that ungetc promises to hold, and it is read again
        // before the next one is pushed back.
        std::ungetc(c, f);
    }
    // Comes last because it relies on the fields filled above. Groups have no .def file.
    if (node->type_number > 0) read_type_definition(node, entry);
    return node;
}

// Reads entries joined by "+" and links them as siblings below parent. The result is all or
// nothing: if one entry fails, those already read are freed and null is returned.
VERIFICATION_TYPE_NODE* read_list(FILE* f, const PROGRAM_DIRECTORY* entry, VERIFICATION_TYPE_NODE* parent,
                                  bool* bad) {
    VERIFICATION_TYPE_NODE* first = nullptr;
    VERIFICATION_TYPE_NODE* last = nullptr;
    for (;;) {
        VERIFICATION_TYPE_NODE* node = read_entry(f, entry, parent, bad);
        if (!node) {
            free_nodes(first);
            return nullptr;
        }
        node->prev = last;
        if (last) last->next = node;
        else first = node;
        last = node;
        int c = Skip_Blanks(f);
        if (c != '+') {
            // Any other character ends the list without an error and is put back, so that
            // read_entry can find its "}".
            if (c != EOF) std::ungetc(c, f);
            return first;
        }
    }
}

// One console line per scan for a full replacement table.
bool told_replacements = false;

void read_replacements(FILE* f) {
    int m;
    // This call also rewinds the stream, so it does not matter where the type list stopped, even
    // if it was malformed.
    if (!marker_line_number(f, "#REPLACE", &m)) return;
    bool& told = told_replacements;
    for (int i = 0; i < m; ++i) {
        TYPE_REPLACEMENT r;
        // Blanks in the format match any white space, line ends included, so "(20,5) (20,6)" may
        // stand on lines of its own or not. A pair that does not fit this form ends the reading,
        // even before m is reached.
        if (std::fscanf(f, " (%d,%d) (%d,%d)", &r.old_group, &r.old_type, &r.new_group, &r.new_type) != 4) break;
        // Checked after a pair has been read, so a table that is filled exactly gives no message.
        if (Type_Replacement_Count >= DETAILS_MAX_REPLACEMENTS) {
            if (!told) std::printf("more than %d replacements: the rest is ignored\n", DETAILS_MAX_REPLACEMENTS);
            told = true;
            break;
        }
        Type_Replacements[Type_Replacement_Count++] = r;
    }
}

VERIFICATION_TYPE_NODE* copy_node(const VERIFICATION_TYPE_NODE* p, VERIFICATION_TYPE_NODE* parent) {
    // Copies the fields one to one, the child pointer included. Until the caller clears child in
    // the source, both nodes own the same children and freeing both would delete them twice.
    auto* c = new VERIFICATION_TYPE_NODE(*p);
    c->prev = c->next = nullptr;
    c->parent = parent;
    c->tree_element = nullptr;
    return c;
}

// Joins list B into list A (A's parent is `parent`). B's nodes are consumed.
void join_type_lists(VERIFICATION_TYPE_NODE** a_first, VERIFICATION_TYPE_NODE* b, VERIFICATION_TYPE_NODE* parent) {
    // Each node of B ends in one of three ways: a group with the same key has its children joined
    // one level down, a type with the same number hands its data to A's node, anything else is
    // appended. SUB{1}, 2, 5 joined with SUB{3}, 2, 6 gives SUB{1, 3}, 2, 5, 6. Matches are sought
    // only on the same level.
    while (b) {
        VERIFICATION_TYPE_NODE* b_next = b->next;
        bool taken = false;
        for (VERIFICATION_TYPE_NODE* a = *a_first; a && !taken; a = a->next) {
            if (a->type_number == 0 && b->type_number == 0 && std::strcmp(a->key, b->key) == 0) {
                VERIFICATION_TYPE_NODE* children = b->child;
                // The recursion consumes the children, so b must let go of them before it is freed
                // below.
                b->child = nullptr;
                join_type_lists(&a->child, children, a);
                taken = true;
            } else if (a->type_number > 0 && a->type_number == b->type_number) {
                // The fields are copied one by one so that a keeps its links and therefore its
                // place in the tree.
                std::memcpy(a->key, b->key, sizeof a->key);
                std::memcpy(a->title, b->title, sizeof a->title);
                std::memcpy(a->subtitle, b->subtitle, sizeof a->subtitle);
                std::memcpy(a->program_name, b->program_name, sizeof a->program_name);
                std::memcpy(a->program_title, b->program_title, sizeof a->program_title);
                std::memcpy(a->data_directory, b->data_directory, sizeof a->data_directory);
                std::memcpy(a->icon, b->icon, sizeof a->icon);
                std::memcpy(a->program, b->program, sizeof a->program);
                std::memcpy(a->input_template, b->input_template, sizeof a->input_template);
                a->application_number = b->application_number;
                a->program_group = b->program_group;
                taken = true;
            }
        }
        if (!taken) {
            VERIFICATION_TYPE_NODE* c = copy_node(b, parent);
            b->child = nullptr;
            // The children still point to b, which is about to be deleted, while Next_Type_Node
            // climbs by way of parent. Deeper levels need no change because their parents were
            // moved, not copied.
            for (VERIFICATION_TYPE_NODE* k = c->child; k; k = k->next) k->parent = c;
            VERIFICATION_TYPE_NODE* last = last_of(*a_first);
            c->prev = last;
            if (last) last->next = c;
            else *a_first = c;
        }
        // Without this, free_nodes would also delete the rest of B, which b_next still has to
        // visit.
        b->next = nullptr;
        free_nodes(b);
        b = b_next;
    }
}

// The first top-level node of a program directory.
VERIFICATION_TYPE_NODE* top_node_of(const char* program_name) {
    // Compares folder names. The result is null for a program without a readable tree, and for an
    // overlay whose only top node has already been joined into its base.
    for (VERIFICATION_TYPE_NODE* n = Verification_Types; n; n = n->next)
        if (std::strcmp(n->program_name, program_name) == 0) return n;
    return nullptr;
}

const PROGRAM_DIRECTORY* directory_named(const char* name) {
    for (int i = 0; i < Program_Directory_Count; ++i)
        if (std::strcmp(Program_Directories[i].name, name) == 0) return &Program_Directories[i];
    return nullptr;
}

// Looks for exactly this pair and does not apply the replacements, which is what lets the scan
// find an old type in order to remove it.
VERIFICATION_TYPE_NODE* find_pair_raw(int group, int type) {
    VERIFICATION_TYPE_NODE* top = Verification_Types;
    while (top && top->program_group != group) top = top->next;
    if (!top || !top->child) return nullptr;
    // Depth-first from the program's first child, on into the programs after
    // it; only types of the asked program group count, so that a position
    // never lands on another program's type of the same number.
    VERIFICATION_TYPE_NODE* n = top->child;
    while (n) {
        // Only nodes without children can be the answer.
        if (!n->child && n->type_number == type && n->program_group == group) return n;
        n = Next_Type_Node(n);
    }
    return nullptr;
}

void scan_directory(const std::string& exec, const std::string& name, bool* told_programs) {
    namespace fs = std::filesystem;
    // With an error code the iterator does not throw; a folder that cannot be read simply yields
    // no files.
    std::error_code ec;
    std::vector<std::string> files;
    for (auto it = fs::directory_iterator(plat_native(exec + "\\" + name), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string file = it->path().filename().string();
        // "APP" plus four digits plus ".DEF" is 11 characters. The check also makes the fixed
        // positions used below valid.
        if (file.size() != 11) continue;
        std::string up = file;
        for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (up.compare(0, 3, "APP") != 0 || up.compare(7, 4, ".DEF") != 0) continue;
        if (!std::all_of(up.begin() + 3, up.begin() + 7, [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
            continue;
        files.push_back(file);
    }
    // The iterator promises no order. Sorting makes the lowest application number the first entry,
    // and the scan gives that one to the types.
    std::sort(files.begin(), files.end());
    PROGRAM_DIRECTORY* entry = nullptr;
    bool told_numbers = false;
    for (const std::string& file : files) {
        FILE* f = open_system(exec + "\\" + name + "\\" + file);
        if (!f) continue;
        int one = 0, group = 0;
        char text[100];
        // The number after #GROUP must be 1; then come a quoted text and the program group. The
        // chain stops at the first part that fails, and the file is passed over.
        bool ok = Seek_Marker_Line(f, "#GROUP", 1) && std::fscanf(f, "%d", &one) == 1 && one == 1 &&
                  Read_Marked_String(f, text) > 0 && std::fscanf(f, "%d", &group) == 1;
        if (!ok) {
            std::fclose(f);
            continue;
        }
        if (!entry) {
            // The table entry is made at the first qualifying file, so folders without one take no
            // place. With a full table the folder is left out as a whole; *told_programs is shared
            // by all folders, which keeps it to one message per scan.
            if (Program_Directory_Count >= DETAILS_MAX_PROGRAMS) {
                if (!*told_programs)
                    std::printf("more than %d verification programs: the rest is ignored\n", DETAILS_MAX_PROGRAMS);
                *told_programs = true;
                std::fclose(f);
                return;
            }
            entry = &Program_Directories[Program_Directory_Count++];
            *entry = PROGRAM_DIRECTORY{};
            copy_cut(entry->path, sizeof entry->path, (exec + "\\" + name + "\\").c_str());
            copy_cut(entry->name, sizeof entry->name, name.c_str());
            copy_cut(entry->title, sizeof entry->title, name.c_str());
            // The group comes from the first qualifying file; later files add their application
            // numbers and may change title and level.
            entry->program_group = group;
        }
        // atoi starts after "APP" and stops at the dot, so APP0089.DEF gives 89.
        if (entry->application_count < DETAILS_MAX_APPLICATIONS)
            entry->applications[entry->application_count++] = std::atoi(file.c_str() + 3);
        else if (!told_numbers) {
            std::printf("%s: more than %d application numbers: the rest is ignored\n", name.c_str(),
                        DETAILS_MAX_APPLICATIONS);
            told_numbers = true;
        }
        int level;
        // The highest level among the folder's files counts; without a marker it stays 0, the
        // level of a base program.
        if (marker_line_number(f, "#OVERLAY", &level) && level > entry->overlay_level) entry->overlay_level = level;
        if (Seek_Marker_Line(f, "#NAME", 1) && Read_Marked_String(f, text) > 0)
            copy_cut(entry->title, sizeof entry->title, text);
        std::fclose(f);
    }
    if (entry) to_upper_cp850(entry->title);
}

} // namespace

// Gives the nodes in the order parent, children, next sibling; null starts at the head, and null
// comes back at the end. For G{SUB{1}, 2} the order is G, SUB, 1, 2: from 1 it climbs to SUB and
// takes its sibling. A node must not be freed before its successor has been fetched.
VERIFICATION_TYPE_NODE* Next_Type_Node(VERIFICATION_TYPE_NODE* node) {
    if (!node) return Verification_Types;
    if (node->child) return node->child;
    while (node) {
        if (node->next) return node->next;
        node = node->parent;
    }
    return nullptr;
}

// The caller owns the returned chain, whose top nodes have no parent. A malformed list gives null
// and leaves no nodes behind.
VERIFICATION_TYPE_NODE* Read_Type_List(FILE* stream, const PROGRAM_DIRECTORY* entry) {
    bool bad = false;
    VERIFICATION_TYPE_NODE* list = read_list(stream, entry, nullptr, &bad);
    if (bad) {
        free_nodes(list);
        return nullptr;
    }
    return list;
}

// Every node pointer obtained earlier is invalid afterwards. For the tables it is enough to set
// the counts to 0.
void Free_Verification_Types() {
    free_nodes(Verification_Types);
    Verification_Types = nullptr;
    Program_Directory_Count = 0;
    Type_Replacement_Count = 0;
    Own_Program_Group = 0;
}

// Makes one step only: with (20,5) to (20,6) and (20,6) to (20,7), the pair (20,5) ends at (20,6).
// A pair without an entry stays unchanged.
void Replace_Type_Pair(int* program_group, int* type_number) {
    for (int i = 0; i < Type_Replacement_Count; ++i) {
        const TYPE_REPLACEMENT& r = Type_Replacements[i];
        if (r.old_group == *program_group && r.old_type == *type_number) {
            *program_group = r.new_group;
            *type_number = r.new_type;
            return;
        }
    }
}

// Because of the replacement step, stored positions with an old pair find the new type although
// the old node has left the tree.
VERIFICATION_TYPE_NODE* Find_Verification_Type(int program_group, int type_number) {
    Replace_Type_Pair(&program_group, &type_number);
    return find_pair_raw(program_group, type_number);
}

VERIFICATION_TYPE_NODE* Find_Type_By_Application(int application_number, int type_number) {
    int family[3] = {application_number, 0, 0};
    int count = 1;
    if (application_number == 89 || application_number == 96 || application_number == 97) {
        // All three are searched whichever was asked for, and in this fixed order, so a type of 89
        // wins over one of 96 or 97 with the same number.
        family[0] = 89, family[1] = 96, family[2] = 97;
        count = 3;
    }
    for (int i = 0; i < count; ++i)
        for (VERIFICATION_TYPE_NODE* n = Next_Type_Node(nullptr); n; n = Next_Type_Node(n))
            if (n->type_number > 0 && n->type_number == type_number && n->application_number == family[i]) return n;
    return nullptr;
}

const char* Type_Display_Path(const VERIFICATION_TYPE_NODE* node) {
    // The buffer is shared by all calls: the text holds only until the next one and must be copied
    // to be kept. Longer paths are cut to 119 characters.
    static char buffer[120];
    if (!node) return "";
    std::string path = node->title;
    if (*node->subtitle) {
        if (!path.empty() && path.back() == '-') path.pop_back();
        else path += ' ';
        path += node->subtitle;
    }
    copy_cut(buffer, sizeof buffer, path.c_str());
    return buffer;
}

// Copies the lines between #TEXT and #END, without their line ends, and returns how many. Null, a
// group node, a missing file or a missing marker give 0. lines must have room for max_lines rows;
// rows from the returned count on are left untouched.
int Type_Text_Lines(const VERIFICATION_TYPE_NODE* node, char lines[][260], int max_lines) {
    if (!node || node->type_number <= 0) return 0;
    FILE* f = open_system(std::string(node->data_directory) + "\\" + std::to_string(node->type_number) + ".def");
    if (!f) return 0;
    int count = 0;
    if (Seek_Marker_Line(f, "#TEXT", 1)) {
        char line[260];
        while (count < max_lines && Read_Line(line, sizeof line, f) && std::strncmp(line, "#END", 4) != 0) {
            line[std::strcspn(line, "\r\n")] = 0;
            std::memcpy(lines[count++], line, sizeof line);
        }
    }
    std::fclose(f);
    return count;
}

// The order of the steps matters: programs first, then their trees and replacements, then
// application numbers, then the joining of overlays, and last the removal of replaced types, whose
// successors may only have come in with an overlay.
int Scan_Verification_Types() {
    Free_Verification_Types();
    const char* exec_value = QVEGetEnv("EXEC");
    if (!exec_value) {
        std::printf("unknown EXEC (Environment)\n");
        return 0;
    }
    std::string exec = exec_value;
    while (!exec.empty() && (exec.back() == '\\' || exec.back() == '/')) exec.pop_back();

    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> dirs;
    for (auto it = fs::directory_iterator(plat_native(exec), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) dirs.push_back(it->path().filename().string());
    // The table order follows from this and decides which programs fit in, how the trees are
    // chained and which base is chosen, so it must not depend on the file system.
    std::sort(dirs.begin(), dirs.end());
    bool told_programs = false;
    told_replacements = false;
    for (const std::string& d : dirs) scan_directory(exec, d, &told_programs);
    if (Program_Directory_Count == 0) return 0;

    int highest_group = 0, highest_level = 0;
    for (int i = 0; i < Program_Directory_Count; ++i) {
        highest_group = std::max(highest_group, Program_Directories[i].program_group);
        highest_level = std::max(highest_level, Program_Directories[i].overlay_level);
    }
    const char* own = CurOb_Programpath();
    // An empty program path would match the very first entry, hence the test of *own.
    for (int i = 0; own && *own && i < Program_Directory_Count; ++i)
        if (starts_with_nocase(Program_Directories[i].path, own)) {
            Own_Program_Group = Program_Directories[i].program_group;
            break;
        }

    // The type trees of all programs, chained in table order.
    for (int i = 0; i < Program_Directory_Count; ++i) {
        FILE* f = open_system(std::string(Program_Directories[i].path) + "ICONS.DEF");
        // The program keeps its place in the table even without a type tree.
        if (!f) continue;
        VERIFICATION_TYPE_NODE* list = Read_Type_List(f, &Program_Directories[i]);
        if (list) {
            VERIFICATION_TYPE_NODE* last = last_of(Verification_Types);
            list->prev = last;
            if (last) last->next = list;
            else Verification_Types = list;
        }
        read_replacements(f);
        std::fclose(f);
    }

    // Step 8 comes before the joins here, so that a type taken over from an
    // overlay carries the overlay's application number with it.
    for (VERIFICATION_TYPE_NODE* n = Next_Type_Node(nullptr); n; n = Next_Type_Node(n)) {
        const PROGRAM_DIRECTORY* entry = directory_named(n->program_name);
        // Names were sorted, so entry 0 is the folder's lowest application number. Groups get 0.
        n->application_number = n->type_number > 0 && entry && entry->application_count > 0 ? entry->applications[0] : 0;
    }

    // Overlays into their base programs.
    for (int g = 1; g <= highest_group; ++g) {
        const PROGRAM_DIRECTORY* base_entry = nullptr;
        // The base is the program with the lowest level that has a tree, the first in table order
        // among equals. It need not be level 0.
        for (int level = 0; level <= highest_level && !base_entry; ++level)
            for (int i = 0; i < Program_Directory_Count && !base_entry; ++i)
                if (Program_Directories[i].program_group == g && Program_Directories[i].overlay_level == level &&
                    top_node_of(Program_Directories[i].name))
                    base_entry = &Program_Directories[i];
        if (!base_entry) continue;
        VERIFICATION_TYPE_NODE* base = top_node_of(base_entry->name);
        // Levels are joined in rising order, so where several overlays bring the same type, the
        // highest one has the last word.
        for (int k = base_entry->overlay_level + 1; k <= highest_level; ++k)
            for (int i = 0; i < Program_Directory_Count; ++i) {
                const PROGRAM_DIRECTORY& e = Program_Directories[i];
                if (e.program_group != g || e.overlay_level != k) continue;
                VERIFICATION_TYPE_NODE* over = top_node_of(e.name);
                if (!over || over == base) continue;
                if (base->type_number != 0 || over->type_number != 0 || std::strcmp(base->key, over->key) != 0)
                    continue; // nothing to join into: the overlay stays a program of its own
                // The overlay's node leaves the chain before it is freed, otherwise the programs
                // after it would be deleted with it. Its children are detached as well, because
                // the join takes them over.
                unlink_node(over, &Verification_Types);
                VERIFICATION_TYPE_NODE* children = over->child;
                over->child = nullptr;
                join_type_lists(&base->child, children, base);
                free_nodes(over);
            }
    }

    // Replaced types leave the tree when their successor exists.
    for (int i = 0; i < Type_Replacement_Count; ++i) {
        const TYPE_REPLACEMENT& r = Type_Replacements[i];
        if (r.new_type <= 0) continue;
        // If the successor is not installed, the old type stays in the tree.
        if (!find_pair_raw(r.new_group, r.new_type)) continue;
        VERIFICATION_TYPE_NODE* old = find_pair_raw(r.old_group, r.old_type);
        // A pair that replaces itself would otherwise delete its own successor.
        if (!old || old == find_pair_raw(r.new_group, r.new_type)) continue;
        unlink_node(old, &Verification_Types);
        free_nodes(old);
    }
    // The number of programs, not of types: it can be above 0 while the tree is empty.
    return Program_Directory_Count;
}
