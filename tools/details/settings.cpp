// The settings of a component (<key>prop.def), the user's order of the
// positions list (user string DetailsSortCriteria), the sorting itself and
// the component history.
#include "details.h"

#include "deskhist.h"
#include "qveenv.h"
#include "qvereg.h"

#include <plat/path.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Loads and stores a component's settings and the list's sort order, both held in globals, and
// sorts the positions. Read_Settings and Write_Settings share one text layout, so a change to one
// needs the same change in the other. Sort_Positions_By gathers pointers from the linked list at
// Position_Head and hands them to sort_by_key, which sorts precomputed keys and writes the
// pointers back in order. Compare_Positions states the same order for a single pair, so the two
// must be changed together.
DETAILS_SETTINGS Details_Settings = {1, 0, 1, 1, nullptr, 0};
int List_Sort_Key = SORT_BY_TYPE;
int List_Sort_Direction = 0;

namespace {

FILE* open_system(const std::string& path, const char* mode) { return std::fopen(plat_native(path).c_str(), mode); }

// Takes the difference as long long and returns only its sign, because a plain cast to int could
// lose it: a difference of 2^32 would become 0.
int sign(long long d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Compares the first n bytes ignoring the case of ASCII letters.
int compare_nocase(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        // ASCII letters only, without the locale's tolower: the list sorts
        // on every redraw
        int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb) return ca < cb ? -1 : 1;
        // Both bytes are equal here, so a zero means both texts ended together; bytes behind the
        // terminator are never read.
        if (!ca) return 0;
    }
    return 0;
}

// What "%d" reads of the number field: blanks, a sign, digits. Done by hand,
// because the list sorts on every redraw and sscanf would dominate it.
bool read_integer(const char* text, int* value) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    // Only one sign is taken, and a digit must follow it directly: "-7" gives -7, while "-" and "-
    // 7" are refused.
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    if (*text < '0' || *text > '9') return false;
    // The value stops growing once it reaches 10^12, so a long run of digits is still consumed but
    // cannot overflow long long.
    long long v = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (v < 1000000000000LL) v = v * 10 + (*text - '0');
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

} // namespace

// Also clears the tree selection, which matters because Read_Settings picks a node only while none
// is selected. The tree_flags in the type nodes are not reset.
void Default_Settings() { Details_Settings = DETAILS_SETTINGS{1, 0, 1, 1, nullptr, 0}; }

// Without the file, or if its first four numbers cannot be read, the values already in
// Details_Settings stay, so defaults have to be set beforehand. Values out of range are replaced
// at the end, after the file is closed.
void Read_Settings() {
    FILE* f = open_system(Component_File("prop.def"), "rb");
    if (!f) return;
    int v[4] = {1, 0, 1, 1};
    if (std::fscanf(f, "%d%d%d%d", &v[0], &v[1], &v[2], &v[3]) == 4) {
        Details_Settings.symbol = v[0];
        Details_Settings.print_sort_key = v[1];
        Details_Settings.print_direction = v[2];
        Details_Settings.current_view = v[3];
    }
    // Only view 2 has a tree section. The search goes line by line because the rest of the first
    // line and a blank line stand before the #TREEDEF mark.
    if (Details_Settings.current_view == 2) {
        char line[256];
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) found = std::strncmp(line, "#TREEDEF", 8) == 0;
        int selected[2];
        if (found && std::fscanf(f, "%d%d", &selected[0], &selected[1]) == 2) {
            for (VERIFICATION_TYPE_NODE* n = Next_Type_Node(nullptr); n; n = Next_Type_Node(n)) {
                int t[3];
                if (std::fscanf(f, "%d%d%d", &t[0], &t[1], &t[2]) != 3) break;
                // The saved lines carry no lookup of their own: they must follow the order of
                // Next_Type_Node. At the first node that differs reading stops; nodes before it
                // keep the flags just read, the others their former ones.
                if (t[0] != n->program_group || t[1] != n->type_number) break;
                n->tree_flags = t[2];
                if (!Details_Settings.selected_tree_node && t[0] == selected[0] && t[1] == selected[1])
                    Details_Settings.selected_tree_node = n;
            }
        }
    }
    std::fclose(f);
    // Each field falls back on its own, to its default and not to the nearest limit: a symbol of 7
    // becomes 1, not 4.
    if (Details_Settings.symbol < 1 || Details_Settings.symbol > 4) Details_Settings.symbol = 1;
    if (Details_Settings.print_sort_key < 0 || Details_Settings.print_sort_key > 4) Details_Settings.print_sort_key = 0;
    if (Details_Settings.print_direction < 1 || Details_Settings.print_direction > 2)
        Details_Settings.print_direction = 1;
    if (Details_Settings.current_view < 1 || Details_Settings.current_view > 3) Details_Settings.current_view = 1;
}

int Write_Settings() {
    FILE* f = open_system(Component_File("prop.def"), "wb");
    if (!f) return 0;
    std::fprintf(f, " %d %d %d %d\n", Details_Settings.symbol, Details_Settings.print_sort_key,
                 Details_Settings.print_direction, Details_Settings.current_view);
    if (Details_Settings.current_view == 2) {
        const VERIFICATION_TYPE_NODE* s = Details_Settings.selected_tree_node;
        // With no node selected the pair "0 0" is written, so the two numbers Read_Settings
        // expects are always there.
        std::fprintf(f, "\n#TREEDEF\n%d %d\n", s ? s->program_group : 0, s ? s->type_number : 0);
        for (VERIFICATION_TYPE_NODE* n = Next_Type_Node(nullptr); n; n = Next_Type_Node(n))
            std::fprintf(f, "%d %d %d\n", n->program_group, n->type_number, n->tree_flags);
    }
    // Buffered output may reach the disk only on closing, so the result of fclose decides between
    // 1 and 0.
    return std::fclose(f) == 0 ? 1 : 0;
}

int Copy_Component_Symbol() {
    if (!Details_Settings.symbol_confirmed) return 0;
    static const char* const names[4] = {"DETAILS.MSK", "DETAILS2.MSK", "DETAILS3.MSK", "DETAILS4.MSK"};
    const char* data = QVEGetEnv("DATA");
    // Keeps the index into names valid whatever the setting holds; symbol 2 gives names[1],
    // DETAILS2.MSK.
    const int symbol = std::clamp(Details_Settings.symbol, 1, 4);
    std::string source = std::string(data ? data : "") + "\\" + names[symbol - 1];
    FILE* in = open_system(source, "rb");
    if (!in) return 0;
    // Opened only after the source, since "wb" empties an existing target: a missing source leaves
    // the old symbol file as it was.
    FILE* out = open_system(Component_File(".MSK"), "wb");
    if (!out) {
        std::fclose(in);
        return 0;
    }
    char buffer[4096];
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, out) == n;
    std::fclose(in);
    // fclose stands first so that the file is closed even when copying has already failed.
    ok = std::fclose(out) == 0 && ok;
    return ok ? 1 : 0;
}

// If the user string is missing or does not hold two integers, both globals keep their values. A
// direction other than 1 counts as ascending.
void Read_Sort_Criteria() {
    char text[64];
    int key, direction;
    if (QVEGetUserString("DetailsSortCriteria", text, sizeof text) > 0 &&
        std::sscanf(text, "%d%d", &key, &direction) == 2) {
        // values that no column can give are the defaults
        List_Sort_Key = key >= 0 && key <= 4 ? key : SORT_BY_TYPE;
        List_Sort_Direction = direction == 1 ? 1 : 0;
    }
}

int Write_Sort_Criteria() {
    char text[32];
    std::snprintf(text, sizeof text, "%d %d", List_Sort_Key, List_Sort_Direction);
    return QVESetUserString("DetailsSortCriteria", text);
}

int Write_History_Line(const char* text) { return Write_History_Entry(Component_Key, text, 0); }

// Negative when a comes first, positive when b does, 0 for a tie or an unknown key. Descending
// negates the whole result, so in SORT_BY_NUMBER the texts that are no numbers then come before
// the numbers.
int Compare_Positions(const DETAIL_POSITION* a, const DETAIL_POSITION* b, int key, int descending) {
    int r = 0;
    switch (key) {
    case SORT_BY_TYPE:
        r = a->program_group != b->program_group ? sign(a->program_group - b->program_group)
                                                 : sign(a->type_number - b->type_number);
        break;
    case SORT_BY_NUMBER: {
        int va, vb;
        const bool ia = read_integer(a->number, &va), ib = read_integer(b->number, &vb);
        // By value "9" comes before "10", which a text comparison would reverse. The subtraction
        // is done in long long because the difference of two ints may not fit an int.
        if (ia && ib) r = sign(static_cast<long long>(va) - vb);
        else if (ia != ib) r = ia ? -1 : 1;
        else r = compare_nocase(a->number, b->number, 5);
        break;
    }
    case SORT_BY_NAME: r = compare_nocase(a->name, b->name, 45); break;
    case SORT_BY_CREATED: r = sign(a->created - b->created); break;
    case SORT_BY_CHANGED: r = sign(a->changed - b->changed); break;
    default: break;
    }
    return descending ? -r : r;
}

namespace {

// The list sorts on every redraw, so each position's key is worked out once
// per sort and the sort compares plain integers (and, for names, bytes
// already folded to lower case). The keys order exactly as
// Compare_Positions does: equal keys where it answers 0, so the sort leaves
// the same order.
struct KEYED_POSITION {
    uint64_t key;
    DETAIL_POSITION* position;
};
struct NAMED_POSITION {
    uint64_t head; // the first 8 folded bytes, the first one highest
    // Holds folded bytes 8 to 47 of the padded copy; only the first 37 take part in the
    // comparison, which with head makes NAME_BYTES.
    unsigned char rest[40];
    DETAIL_POSITION* position;
};

constexpr int NAME_BYTES = 45;
constexpr int NUMBER_BYTES = 5;

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

// The first n bytes up to the terminator, folded, the rest zero: comparing
// such copies byte by byte answers as compare_nocase does.
void fold_copy(const char* text, int n, unsigned char* out) {
    int i = 0;
    for (; i < n && text[i]; ++i) out[i] = fold(static_cast<unsigned char>(text[i]));
    for (; i < n; ++i) out[i] = 0;
}

// Flipping the top bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFFFFFFFFFF and
// 0 becomes 0x8000000000000000, just above it.
uint64_t signed_key(int64_t v) { return static_cast<uint64_t>(v) ^ (uint64_t(1) << 63); }

// Numbers that read as "%d" first, by value; the others after them, by
// their five bytes ignoring case.
uint64_t number_key(const DETAIL_POSITION* p) {
    int v;
    // Adding 2^31 moves the int range to 0 up to 2^32 - 1, so "-1" gives 2147483647 and "12" gives
    // 2147483660.
    if (read_integer(p->number, &v)) return static_cast<uint64_t>(static_cast<int64_t>(v) + (int64_t(1) << 31));
    unsigned char b[NUMBER_BYTES];
    fold_copy(p->number, NUMBER_BYTES, b);
    // Bit 40 lies above both the shifted numbers and the five text bytes in bits 0 to 39, so every
    // text key is greater than every number key.
    uint64_t k = uint64_t(1) << 40;
    for (int i = 0; i < NUMBER_BYTES; ++i) k |= uint64_t(b[i]) << (8 * (NUMBER_BYTES - 1 - i));
    return k;
}

// For the type, the group fills the upper 32 bits and the type number the lower, each with its
// sign bit flipped: group 1, type 2 gives 0x8000000180000002. An unknown key gives 0 for all
// positions, which makes them equal.
uint64_t position_key(const DETAIL_POSITION* p, int key) {
    switch (key) {
    case SORT_BY_TYPE:
        return (uint64_t(static_cast<uint32_t>(p->program_group) ^ 0x80000000u) << 32) |
               (static_cast<uint32_t>(p->type_number) ^ 0x80000000u);
    case SORT_BY_NUMBER: return number_key(p);
    case SORT_BY_CREATED: return signed_key(p->created);
    case SORT_BY_CHANGED: return signed_key(p->changed);
    default: return 0;
    }
}

void sort_by_name(DETAIL_POSITION** v, int n, int descending) {
    // Static so that the memory is reused by the next sort; every element is filled again before
    // sorting. The shared buffer rules out two sorts running at once.
    static std::vector<NAMED_POSITION> named;
    named.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // 48 bytes, 8 for head and 40 for rest, so the memcpy below stays inside; the three bytes
        // past NAME_BYTES remain zero.
        unsigned char b[48] = {};
        fold_copy(v[i]->name, NAME_BYTES, b);
        uint64_t head = 0;
        // The first byte ends up highest, so one integer comparison orders the eight bytes as
        // memcmp would, and most of the time rest need not be looked at when names differ early.
        for (int j = 0; j < 8; ++j) head = head << 8 | b[j];
        named[size_t(i)].head = head;
        std::memcpy(named[size_t(i)].rest, b + 8, sizeof named[0].rest);
        named[size_t(i)].position = v[i];
    }
    auto less = [](const NAMED_POSITION& a, const NAMED_POSITION& b) {
        if (a.head != b.head) return a.head < b.head;
        return std::memcmp(a.rest, b.rest, NAME_BYTES - 8) < 0;
    };
    // Descending swaps the arguments instead of negating the result: a negated less would answer
    // true for equal names, which std::sort does not allow.
    if (descending)
        std::sort(named.begin(), named.end(), [&less](const NAMED_POSITION& a, const NAMED_POSITION& b) { return less(b, a); });
    else
        std::sort(named.begin(), named.end(), less);
    for (int i = 0; i < n; ++i) v[i] = named[size_t(i)].position;
}

void sort_by_key(DETAIL_POSITION** v, int n, int key, int descending) {
    if (key == SORT_BY_NAME) {
        sort_by_name(v, n, descending);
        return;
    }
    static std::vector<KEYED_POSITION> keyed;
    keyed.resize(size_t(n));
    for (int i = 0; i < n; ++i) keyed[size_t(i)] = KEYED_POSITION{position_key(v[i], key), v[i]};
    if (descending)
        std::sort(keyed.begin(), keyed.end(), [](const KEYED_POSITION& a, const KEYED_POSITION& b) { return a.key > b.key; });
    else
        std::sort(keyed.begin(), keyed.end(), [](const KEYED_POSITION& a, const KEYED_POSITION& b) { return a.key < b.key; });
    for (int i = 0; i < n; ++i) v[i] = keyed[size_t(i)].position;
}

} // namespace

// A program_group of 0 takes every position and ignores type_number. Returns the number of
// pointers stored in out, at most max.
int Sort_Positions_By(DETAIL_POSITION** out, int max, int program_group, int type_number, int key, int descending) {
    int n = 0;
    for (DETAIL_POSITION* p = Position_Head; p; p = p->next) {
        if (program_group != 0 && (p->program_group != program_group || p->type_number != type_number)) continue;
        // Counting goes on past max but storing stops, so a full array holds the first matches in
        // list order, and only those are then sorted.
        if (n < max) out[n] = p;
        ++n;
    }
    const int kept = std::min(n, max);
    sort_by_key(out, kept, key, descending);
    return kept;
}

// Translates the print settings into the arguments of the sort: print key 4 means by type, and 0
// to 3 become the sort keys 1 to 4. Direction 2 is descending, anything else ascending.
void Print_Sort_Order(int print_key, int print_direction, int* key, int* descending) {
    *key = print_key == 4 ? SORT_BY_TYPE : print_key + 1;
    *descending = print_direction == 2 ? 1 : 0;
}
