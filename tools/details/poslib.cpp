// The positions of a component: one part of the part library <key>#LIB per
// position, its 100-byte header holding number, name, type and dates. The
// library is opened around each operation and closed right after it, so
// that a crash leaves it consistent; <key>#OLD is the safety copy of the
// run, restored when a run was aborted.
#include "details.h"

#include "qvepartlib.h"
#include "qvevlen.h"

#include <plat/clock.h>
#include <plat/fs.h>
#include <plat/path.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

DETAIL_POSITION* Position_Head = nullptr;
DETAIL_POSITION* Position_Tail = nullptr;
DETAIL_POSITION* Selected_Position = nullptr;
int Highest_Serial = 0;
char Component_Key[12] = "";
void (*Details_Message_Hook)(const char* title, const char* const* lines) = nullptr;

namespace {

std::string native(const std::string& syspath) { return plat_native(syspath); }

bool exists(const std::string& syspath) { return plat_fs_exists(native(syspath).c_str()); }

void remove_file(const std::string& syspath) { std::remove(native(syspath).c_str()); }

// Replaces `to` by `from` in one step.
bool rename_over(const std::string& from, const std::string& to) {
    return std::rename(native(from).c_str(), native(to).c_str()) == 0;
}

// A complete copy under a passing name first, then one rename: a crash
// never leaves a half copy under the final name.
bool copy_over(const std::string& from, const std::string& to) {
    const std::string passing = to + "$";
    remove_file(passing);
    if (plat_fs_copy_file(native(from).c_str(), native(passing).c_str()) != 0) {
        remove_file(passing);
        return false;
    }
    return rename_over(passing, to);
}

void show_message(const char* title, const char* const* lines) {
    if (Details_Message_Hook) {
        Details_Message_Hook(title, lines);
        return;
    }
    std::printf("%s\n", title);
    for (; *lines; ++lines) std::printf("%s\n", *lines);
}

int open_library(const char* path) { return QVELibOpen(path, Component_File("-")); }

std::string side_file(int part) {
    char name[40];
    std::snprintf(name, sizeof name, "%s%04d.spf", Component_Key, part);
    return name;
}

// A freed part answers with a header of length 0, which leaves the buffer
// as it was: the buffer starts zeroed, and a header of zero bytes only is
// no position's (every written one holds " : ").
bool read_header(int lib, int part, unsigned char header[POSITION_HEADER_SIZE]) {
    std::memset(header, 0, POSITION_HEADER_SIZE);
    if (QVELibGetPartHeader(lib, part, header, POSITION_HEADER_SIZE) < 0) return false;
    for (int i = 0; i < POSITION_HEADER_SIZE; ++i)
        if (header[i]) return true;
    return false;
}

void pad_field(char* text, int length) {
    int n = static_cast<int>(std::strlen(text));
    for (; n < length; ++n) text[n] = ' ';
    text[length] = 0;
}

// Records of positions: those freed are kept for the next ones, so that
// reading a large library again reuses its memory instead of returning it
// to the system and asking for it anew.
DETAIL_POSITION* Spare_Positions = nullptr;

DETAIL_POSITION* new_position() {
    DETAIL_POSITION* pos = Spare_Positions;
    if (!pos) return new DETAIL_POSITION{};
    Spare_Positions = pos->next;
    *pos = DETAIL_POSITION{};
    return pos;
}

void free_position(DETAIL_POSITION* pos) {
    pos->next = Spare_Positions;
    Spare_Positions = pos;
}

void append_record(DETAIL_POSITION* pos) {
    pos->prev = Position_Tail;
    pos->next = nullptr;
    if (Position_Tail) Position_Tail->next = pos;
    else Position_Head = pos;
    Position_Tail = pos;
}

void unlink_record(DETAIL_POSITION* pos) {
    if (pos->prev) pos->prev->next = pos->next;
    else Position_Head = pos->next;
    if (pos->next) pos->next->prev = pos->prev;
    else Position_Tail = pos->prev;
}

// Two digits of a value 0..99 (as "%02d" writes them).
char* two_digits(char* at, int value) {
    if (value < 0 || value > 99) return at + std::snprintf(at, 12, "%02d", value);
    at[0] = char('0' + value / 10);
    at[1] = char('0' + value % 10);
    return at + 2;
}

// "DD.MM.YY hh:mm", or "unbekannt". A library of thousands of positions
// is read at every start: the text is built by hand.
void date_text(int64_t t, char* out) {
    PLAT_TIME lt{};
    if (t == 0 || !plat_local_time(t, &lt)) {
        std::strcpy(out, "unbekannt");
        return;
    }
    char text[64];
    char* at = two_digits(text, lt.day);
    *at++ = '.';
    at = two_digits(at, lt.month);
    *at++ = '.';
    at = two_digits(at, (lt.year - 2000) % 100);
    *at++ = ' ';
    at = two_digits(at, lt.hour);
    *at++ = ':';
    at = two_digits(at, lt.minute);
    *at = 0;
    // At most 20 characters, as the field holds.
    const size_t n = std::min<size_t>(size_t(at - text), 20);
    std::memcpy(out, text, n);
    out[n] = 0;
}

// One integer as strtoll reads it in base 10: its end, `at` when none
// reads. A library holds thousands of headers of a few short numbers each,
// read at every start: blanks, a sign and up to 18 digits are read here,
// anything else (other white space, longer numbers) by strtoll itself.
const char* read_integer(const char* at, long long* value) {
    const char* p = at;
    while (*p == ' ') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const char* digits = p;
    long long v = 0;
    while (*p >= '0' && *p <= '9' && p - digits < 18) v = v * 10 + (*p++ - '0');
    if (p == digits || (*p >= '0' && *p <= '9')) {
        char* end = nullptr;
        const long long slow = std::strtoll(at, &end, 10);
        if (end != at) *value = slow;
        return end;
    }
    *value = negative ? -v : v;
    return p;
}

} // namespace

void Details_Message(const char* title, const std::vector<std::string>& lines) {
    std::vector<const char*> p;
    for (const std::string& l : lines) p.push_back(l.c_str());
    p.push_back(nullptr);
    if (Details_Message_Hook) {
        Details_Message_Hook(title, p.data());
        return;
    }
    if (title) std::printf("%s\n", title);
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
}

void Set_Component_Key(const char* key) {
    std::strncpy(Component_Key, key ? key : "", sizeof Component_Key - 1);
    Component_Key[sizeof Component_Key - 1] = 0;
}

const char* Component_File(const char* suffix) {
    static char names[4][64];
    static int next = 0;
    char* out = names[next];
    next = (next + 1) % 4;
    std::snprintf(out, 64, "%s%s", Component_Key, suffix);
    return out;
}

void Compact_Blanks(char* text, int length) {
    int w = 0;
    for (int r = 0; r < length && text[r]; ++r)
        if (text[r] != ' ') text[w++] = text[r];
    for (; w < length; ++w) text[w] = ' ';
    text[length] = 0;
}

void Left_Trim_Field(char* text, int length) {
    int start = 0;
    while (start < length && text[start] == ' ') ++start;
    const size_t n = strnlen(text + start, size_t(length - start));
    std::memmove(text, text + start, n);
    std::memset(text + n, ' ', size_t(length) - n);
    text[length] = 0;
}

void Update_Position_Dates(DETAIL_POSITION* pos) {
    date_text(pos->created, pos->created_text);
    // A position not changed since it was made: the same text, converted once.
    if (pos->changed == pos->created) std::memcpy(pos->changed_text, pos->created_text, sizeof pos->changed_text);
    else date_text(pos->changed, pos->changed_text);
}

void Build_Position_Header(const DETAIL_POSITION* pos, unsigned char header[POSITION_HEADER_SIZE]) {
    std::memset(header, 0, POSITION_HEADER_SIZE);
    char* h = reinterpret_cast<char*>(header);
    char number[6], name[46];
    std::memcpy(number, pos->number, 6);
    std::memcpy(name, pos->name, 46);
    pad_field(number, 5);
    pad_field(name, 45);
    std::memcpy(h, number, 5);
    std::memcpy(h + 5, " : ", 3);
    std::memcpy(h + 8, name, 20);
    int n = std::snprintf(h + 29, POSITION_HEADER_SIZE - 29, " %d %d %d %lld %lld 1", pos->serial, pos->type_number,
                          pos->program_group, static_cast<long long>(pos->created),
                          static_cast<long long>(pos->changed));
    int rest = 29 + n + 1;
    if (n > 0 && rest + 25 < POSITION_HEADER_SIZE) std::memcpy(h + rest, name + 20, 25);
}

int Parse_Position_Header(const unsigned char header[POSITION_HEADER_SIZE], DETAIL_POSITION* pos) {
    // One byte more than the header, so that a header without terminators
    // is still read within its 100 bytes.
    char h[POSITION_HEADER_SIZE + 1];
    std::memcpy(h, header, POSITION_HEADER_SIZE);
    h[POSITION_HEADER_SIZE] = 0;
    std::memset(pos->number, 0, sizeof pos->number);
    std::memset(pos->name, 0, sizeof pos->name);
    std::memcpy(pos->number, h, 5);
    std::memcpy(pos->name, h + 8, 20);
    // Up to six integers, as "%lld" reads them: blanks skipped, a sign, the
    // digits; the first that does not read ends the list.
    long long v[6] = {};
    int count = 0;
    for (const char* at = h + 29; count < 6; ++count) {
        const char* end = read_integer(at, &v[count]);
        if (end == at) break;
        at = end;
    }
    if (count > 4) {
        pos->serial = static_cast<int>(v[0]);
        pos->type_number = static_cast<int>(v[1]);
        pos->program_group = static_cast<int>(v[2]);
        pos->created = v[3];
        pos->changed = v[4];
        if (count == 6 && v[5] == 1) {
            const size_t numbers_end = 29 + std::strlen(h + 29) + 1;
            if (numbers_end < POSITION_HEADER_SIZE) {
                char rest[26] = {};
                std::strncpy(rest, h + numbers_end, 25);
                // the fixed field counts 20 characters even when a writer
                // ended it early
                pad_field(pos->name, 20);
                std::memcpy(pos->name + 20, rest, std::strlen(rest) + 1);
            }
        }
    } else {
        pos->serial = count > 0 ? static_cast<int>(v[0]) : 0;
        pos->type_number = count > 1 ? static_cast<int>(v[1]) : 0;
        pos->created = pos->changed = 0;
        pos->program_group = Own_Program_Group;
    }
    pad_field(pos->number, 5);
    pad_field(pos->name, 45);
    Replace_Type_Pair(&pos->program_group, &pos->type_number);
    Compact_Blanks(pos->number, 5);
    Left_Trim_Field(pos->name, 45);
    return count;
}

int Append_New_Position_to_Lib(DETAIL_POSITION* pos) {
    unsigned char header[POSITION_HEADER_SIZE];
    Build_Position_Header(pos, header);
    int lib = open_library(Component_File("#LIB"));
    int id = lib >= 0 ? QVELibNewPart(lib, header, POSITION_HEADER_SIZE) : -1;
    if (lib >= 0) QVELibClose(lib);
    if (id < 0) {
        std::printf("Append_New_Position_to_Lib failed\n");
        return 0;
    }
    pos->part_id = id;
    return 1;
}

int Change_Position_in_Lib(DETAIL_POSITION* pos) {
    unsigned char header[POSITION_HEADER_SIZE];
    Build_Position_Header(pos, header);
    int lib = open_library(Component_File("#LIB"));
    int r = lib >= 0 ? QVELibSetPartHeader(lib, pos->part_id, header, POSITION_HEADER_SIZE) : -1;
    if (lib >= 0) QVELibClose(lib);
    if (r < 0) {
        std::printf("Change_Position_in_Lib failed\n");
        return 0;
    }
    return 1;
}

int Extract_Data_from_Lib(DETAIL_POSITION* pos) {
    int lib = open_library(Component_File("#LIB"));
    int r = lib >= 0 ? QVELibExtractPart(lib, pos->part_id) : -1;
    if (lib >= 0) QVELibClose(lib);
    if (r < 0) {
        std::printf("Extract_Data_from_Lib failed\n");
        return 0;
    }
    return 1;
}

int Archive_Data_to_Lib(DETAIL_POSITION* pos) {
    int lib = open_library(Component_File("#LIB"));
    int r = lib >= 0 ? QVELibArchivePart(lib, pos->part_id) : -1;
    if (lib >= 0) QVELibClose(lib);
    if (r < 0) {
        std::printf("Archive_Data_to_Lib failed\n");
        return 0;
    }
    return 1;
}

int Read_Positions_Library() {
    Free_Positions();
    // Read only, through one buffer; a missing library is made (empty).
    const char* path = Component_File("#LIB");
    int lib = QVELibExist(path) ? QVELibOpenForReading(path, Component_File("-")) : -1;
    if (lib < 0) lib = open_library(path);
    if (lib < 0) return 0;
    const int max = QVELibMaxPartID(lib);
    int count = 0;
    for (int id = 0; id < max; ++id) {
        unsigned char header[POSITION_HEADER_SIZE];
        if (!read_header(lib, id, header)) continue;
        auto* pos = new_position();
        int values = Parse_Position_Header(header, pos);
        if (values <= 1) {
            free_position(pos);
            continue;
        }
        append_record(pos);
        if (pos->serial > Highest_Serial) Highest_Serial = pos->serial;
        pos->part_id = id;
        Update_Position_Dates(pos);
        pos->type = Find_Verification_Type(pos->program_group, pos->type_number);
        if (!pos->type) std::printf("pos(%d,%d): Can't find corresponding icon\n", pos->program_group, pos->type_number);
        ++count;
    }
    QVELibClose(lib);
    return count;
}

int Load_Positions() {
    const std::string lib = Component_File("#LIB");
    const std::string old = Component_File("#OLD");
    if (exists(old)) {
        static const char* const lines[] = {"Die letzte Sitzung wurde irregulär abgebrochen.",
                                            "Der Datenzustand konnte nicht mehr gesichert werden.", "",
                                            "Es wird eine zuvor erzeugte Sicherungskopie geladen.", nullptr};
        // The source texts are UTF-8; the program speaks code page 850.
        static char converted[80];
        static const char* cp850_lines[5];
        std::snprintf(converted, sizeof converted, "Die letzte Sitzung wurde irregul%cr abgebrochen.", 0x84);
        cp850_lines[0] = converted;
        for (int i = 1; i < 5; ++i) cp850_lines[i] = lines[i];
        show_message("fataler Abbruch", cp850_lines);
        if (!rename_over(old, lib)) std::printf("%s: Sicherungskopie nicht wiederhergestellt\n", lib.c_str());
    }
    if (!exists(lib)) {
        int h = open_library(lib.c_str());
        if (h >= 0) QVELibClose(h);
    }
    if (!copy_over(lib, old)) std::printf("%s: keine Sicherungskopie\n", old.c_str());
    return Read_Positions_Library();
}

void Free_Positions() {
    while (Position_Head) {
        DETAIL_POSITION* next = Position_Head->next;
        free_position(Position_Head);
        Position_Head = next;
    }
    Position_Tail = nullptr;
    Selected_Position = nullptr;
    Highest_Serial = 0;
}

int Count_Positions() {
    int n = 0;
    for (DETAIL_POSITION* p = Position_Head; p; p = p->next) ++n;
    return n;
}

DETAIL_POSITION* Create_Position(VERIFICATION_TYPE_NODE* type, const char* number, const char* name, int64_t now) {
    if (!type || type->type_number <= 0) return nullptr;
    auto* pos = new_position();
    std::strncpy(pos->number, number ? number : "", 5);
    std::strncpy(pos->name, name ? name : "", 45);
    pad_field(pos->number, 5);
    pad_field(pos->name, 45);
    Compact_Blanks(pos->number, 5);
    if (pos->number[0] == ' ') {
        free_position(pos);
        return nullptr;
    }
    Left_Trim_Field(pos->name, 45);
    pos->serial = ++Highest_Serial;
    pos->program_group = type->program_group;
    pos->type_number = type->type_number;
    pos->type = type;
    pos->created = pos->changed = now;
    Update_Position_Dates(pos);
    append_record(pos);
    if (!Append_New_Position_to_Lib(pos)) {
        unlink_record(pos);
        free_position(pos);
        return nullptr;
    }
    Selected_Position = pos;
    return pos;
}

int Rename_Position(DETAIL_POSITION* pos, const char* number, const char* name) {
    if (!pos || !pos->type) return 0;
    char field[6] = {};
    std::strncpy(field, number ? number : "", 5);
    pad_field(field, 5);
    Compact_Blanks(field, 5);
    if (field[0] == ' ') return 0;
    std::memcpy(pos->number, field, sizeof field);
    std::memset(pos->name, 0, sizeof pos->name);
    std::strncpy(pos->name, name ? name : "", 45);
    pad_field(pos->name, 45);
    Left_Trim_Field(pos->name, 45);
    return Change_Position_in_Lib(pos);
}

DETAIL_POSITION* Copy_Position(DETAIL_POSITION* source, const char* number, const char* name, int64_t now) {
    if (!source || !source->type) return nullptr;
    DETAIL_POSITION* copy = Create_Position(source->type, number, name, now);
    if (!copy) return nullptr;
    if (!Extract_Data_from_Lib(source) || !Archive_Data_to_Lib(copy)) {
        // a copy without the source's files would pass for a copy
        Delete_Position_Part(copy);
        Delete_Work_Files();
        return nullptr;
    }
    Delete_Work_Files();
    return copy;
}

int Delete_Position_Part(DETAIL_POSITION* pos) {
    if (!pos) return 0;
    int lib = open_library(Component_File("#LIB"));
    int r = lib >= 0 ? QVELibDeletePart(lib, pos->part_id) : -1;
    if (lib >= 0) QVELibClose(lib);
    if (r < 0) return 0;
    const std::string spf = side_file(pos->part_id);
    if (exists(spf)) remove_file(spf);
    unlink_record(pos);
    if (Selected_Position == pos) Selected_Position = nullptr;
    free_position(pos);
    return 1;
}

void Delete_Work_Files() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string prefix = std::string(Component_Key) + "-.";
    for (auto it = fs::directory_iterator(".", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 && it->is_regular_file(ec))
            fs::remove(it->path(), ec);
    }
}

// The parts are copied record by record inside the record file of the
// library (header, file table and contents are one record under the key
// {header length, file count}), not through work files: nothing of a
// position passes the project folder, and a part is copied whatever its
// files are called.
int Compact_Positions_Library() {
    const std::string lib_name = Component_File("#LIB");
    const std::string tmp_name = Component_File("#TMP");
    remove_file(tmp_name);
    bool ok = vioCreat(tmp_name.c_str(), 256, 8) == 0;
    const int tmp = ok ? vioOpen(tmp_name.c_str(), 2, 10000) : -1;
    const int lib = tmp >= 0 ? vioOpen(lib_name.c_str(), 0, 10000) : -1;
    ok = tmp >= 0 && lib >= 0;
    std::vector<std::pair<int, int>> moved; // side files: old id, new id
    const int max = ok ? vioNumRec(lib) : 0;
    std::vector<int> new_id(max > 0 ? max : 0, -1);
    std::vector<unsigned char> record;
    for (int i = 0; ok && i < max; ++i) {
        unsigned char key[8];
        if (vioInqKey(lib, i, key, 8) != 0) continue;
        const int32_t header_length = int32_t(key[0] | key[1] << 8 | key[2] << 16 | uint32_t(key[3]) << 24);
        // a freed part has a zeroed key; a position's header has 100 bytes
        if (header_length < POSITION_HEADER_SIZE) continue;
        unsigned char header[POSITION_HEADER_SIZE];
        if (vioRdPrt(lib, i, 0, header, POSITION_HEADER_SIZE) != POSITION_HEADER_SIZE) continue;
        bool any = false;
        for (unsigned char c : header) any = any || c;
        if (!any) continue;
        const int length = vioRecLen(lib, i);
        record.resize(size_t(length > 0 ? length : 0));
        const int e = length >= 0 ? vioReserve(tmp) : -1;
        if (e < 0 || (length > 0 && vioRead(lib, i, record.data()) != length) ||
            (length > 0 && vioWrite(tmp, e, record.data(), length) != length) || vioSetKey(tmp, e, key, 8) != 0) {
            std::printf("%s: Teil %d nicht kopiert\n", lib_name.c_str(), i);
            ok = false;
            break;
        }
        new_id[size_t(i)] = e;
        if (e != i && exists(side_file(i))) moved.emplace_back(i, e);
    }
    if (tmp >= 0 && vioClose(tmp) != 0) ok = false;
    if (lib >= 0) vioClose(lib);
    if (ok) ok = rename_over(tmp_name, lib_name);
    if (!ok) {
        // The library of the run holds every change; an incomplete new one
        // must never take its place.
        remove_file(tmp_name);
        std::printf("%s: Komprimierung abgebrochen, die Bibliothek bleibt unver\x84ndert\n", lib_name.c_str());
        Delete_Work_Files();
        return 0;
    }
    for (const auto& [from, to] : moved) rename_over(side_file(from), side_file(to));
    // The records follow the new dense ids.
    for (DETAIL_POSITION* p = Position_Head; p; p = p->next)
        if (p->part_id >= 0 && p->part_id < max) p->part_id = new_id[size_t(p->part_id)];
    Delete_Work_Files();
    return 1;
}

void Remove_Safety_Copy() { remove_file(Component_File("#OLD")); }
