// Data-category archives: <name>_<short>.#C#, one entry per member file
// (name suffix, "*", DOS date and time, NUL, a 12-bit LZW code stream), the
// coder that writes and reads them, the category actions of the
// data-condition sheet and the DOS time stamps of the desktop.
#include "data_int.h"

#include "catwalk.h"
#include "deskdrive.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvetoolbusy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace deskdata;

LZW_BIT_STREAM* Archive_Stream = nullptr;
int Archive_Error = 0;
DATA_PROGRESS Archive_Progress = {0, 0, -1};

namespace {

constexpr int TABLE_SIZE = 5021;
constexpr int END_CODE = 256;
constexpr int FIRST_CODE = 257;
constexpr int LAST_CODE = 4095;
constexpr size_t IO_BUFFER = 1 << 16;

// The expanding dictionary, indexed by code.
struct DictEntry {
    int code;
    int prefix;
    unsigned char byte;
};
DictEntry dict[TABLE_SIZE];

// The compressing dictionary: open addressing over the key
// (prefix << 8 | byte) with four times as many slots as codes, so that a
// search ends after a probe or two even with a full dictionary. The codes
// are those of any exact dictionary: the stream depends on the data alone.
constexpr int CODE_SLOTS = 16384;
struct CodeSlot {
    int32_t key; // -1 empty
    int32_t code;
};
CodeSlot code_table[CODE_SLOTS];
unsigned char in_block[IO_BUFFER];
unsigned char out_block[IO_BUFFER];

inline uint32_t code_slot(int32_t key) { return (uint32_t(key) * 2654435761u) >> (32 - 14); }

// 12-bit codes, most significant bit first, collected in a buffer that is
// written in blocks; the stream's pending bits are taken over at the start
// and handed back at the end.
class CodeOutput {
  public:
    explicit CodeOutput(LZW_BIT_STREAM* s) : s_(s) {
        unsigned used = 0;
        while (used < 8 && (0x80u >> used) != s->mask)
            ++used;
        if (used >= 8) used = 0;
        bits_ = used;
        acc_ = used ? uint32_t(s->byte & 0xFF) >> (8 - used) : 0;
    }
    void put(int code) {
        acc_ = (acc_ << 12) | uint32_t(code);
        bits_ += 12;
        while (bits_ >= 8) {
            bits_ -= 8;
            buf_[n_++] = static_cast<unsigned char>(acc_ >> bits_);
        }
        acc_ &= (1u << bits_) - 1;
        if (n_ >= sizeof buf_ - 4) drain();
    }
    void finish() {
        drain();
        s_->mask = static_cast<unsigned char>(0x80u >> bits_);
        s_->byte = bits_ ? int((acc_ << (8 - bits_)) & 0xFF) : 0;
    }

  private:
    void drain() {
        if (n_ && std::fwrite(buf_, 1, n_, s_->file) != n_) Archive_Error = 1;
        n_ = 0;
    }
    LZW_BIT_STREAM* s_;
    uint32_t acc_ = 0;
    unsigned bits_ = 0;
    size_t n_ = 0;
    unsigned char (&buf_)[IO_BUFFER] = out_block;
};

// The member being expanded.
std::string member_path;
unsigned member_date = 0, member_time = 0;

void count_progress_byte() {
    if (Archive_Progress.bar < 0) return;
    if (++Archive_Progress.done % 64 == 0 && Archive_Progress.total > 0)
        Set_Progress(Archive_Progress.bar, double(Archive_Progress.done) / double(Archive_Progress.total));
}

inline void put_byte(LZW_BIT_STREAM* s, int byte) {
    if (putc_unlocked(byte, s->file) == EOF) Archive_Error = 1;
}

// Writes the pending partial byte and resets the stream.
void flush_bits(LZW_BIT_STREAM* s) {
    if (s->mask != 0x80) put_byte(s, s->byte);
    s->mask = 0x80;
    s->byte = 0;
}

// -1 at the end of the file.
inline int read_code(LZW_BIT_STREAM* s) {
    int code = 0;
    for (int bit = 0; bit < 12; ++bit) {
        if (s->mask == 0x80) {
            int c = getc_unlocked(s->file);
            if (c == EOF) return -1;
            s->byte = c;
            count_progress_byte();
        }
        code <<= 1;
        if (s->byte & s->mask) code |= 1;
        s->mask >>= 1;
        if (s->mask == 0) s->mask = 0x80;
    }
    return code;
}

int name_position(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? 0 : int(cut + 1);
}

std::string archive_name(const DATA_CONDITION* dc, int i) {
    return std::string(dc->name) + "_" + dc->class_entry->categories[i].short_name + ".#C#";
}

// Expands one archive into the members named by prefix_len characters of
// its path and their stored suffixes; the members created are listed.
// True when every member was complete.
bool expand_archive(const std::string& archive, int prefix_len, std::vector<std::string>* written) {
    Archive_Error = 0;
    FILE* f = std::fopen(plat_native(archive).c_str(), "rb");
    if (!f) {
        Archive_Error = 1;
        return false;
    }
    std::vector<char> buffer(IO_BUFFER);
    setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    LZW_BIT_STREAM s{f, 0x80, 0};
    Archive_Stream = &s;
    for (;;) {
        FILE* member = Open_Archive_Entry(archive.c_str(), prefix_len);
        if (!member) break;
        written->push_back(member_path);
        std::vector<char> out_buffer(IO_BUFFER);
        setvbuf(member, out_buffer.data(), _IOFBF, out_buffer.size());
        int r = Expand_File_LZW(&s, member);
        // An empty member is the two end codes: the second one's last byte
        // has not been read yet.
        if (r == 0 && std::ftell(member) == 0) getc_unlocked(f);
        bool bad = std::ferror(member) != 0;
        if (std::fclose(member) != 0) bad = true;
        if (r != 0 || bad) {
            Archive_Error = 1;
            break;
        }
        Set_File_Dos_Time(member_path.c_str(), member_date, member_time);
    }
    std::fclose(f);
    Archive_Stream = nullptr;
    return Archive_Error == 0;
}

void expansion_warning(const std::string* long_name) {
    if (long_name)
        say({"Warnung", "Es ist ein Fehler beim", "Dekomprimieren der Daten aufgetreten!", " ",
             u("Unter Umständen ist der dekomprimierte"), "Datenbestand der Datenkategorie", *long_name,
             u("unvollständig.")});
    else
        say({"Warnung", "Es ist ein Fehler beim", "Dekomprimieren der Daten aufgetreten!", " ",
             u("Unter Umständen ist der dekomprimierte"), u("Datenbestand unvollständig.")});
}

void open_strip(const char* label, int64_t total) {
    Archive_Progress.total = total;
    Archive_Progress.done = 0;
    Archive_Progress.bar = -1;
    if (Open_Progress_Strip(label)) Archive_Progress.bar = Step_Progress_Strip(250);
}

void close_strip() {
    if (Archive_Progress.bar >= 0) Remove_Progress_Bar(Archive_Progress.bar);
    Archive_Progress.bar = -1;
    Close_Progress_Strip();
}

int64_t chosen_total(const DATA_CONDITION* dc) {
    int64_t total = 0;
    for (int i = 0; i < Data_Category_Count(dc); ++i)
        if (dc->chosen[i] && dc->size[i] > 0) total += dc->size[i];
    return total;
}

} // namespace

bool Is_Plain_Stored_Name(const char* name) {
    if (!name) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (*p < 0x20 || *p == 0x7F || *p == '/' || *p == '\\' || *p == ':') return false;
    return std::strstr(name, "..") == nullptr;
}

// ---- Time stamps ----------------------------------------------------------------------

int Read_File_Dos_Time(const char* path, uint16_t* date, uint16_t* time) {
    return Get_File_Dos_Time(path, date, time) == 0 ? 1 : 0;
}

int64_t Dos_Time_Seconds(unsigned date, unsigned time) {
    static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = int((date >> 9) & 127) + 1980;
    const int month = int((date >> 5) & 15);
    const int day = int(date & 31);
    const int hour = int((time >> 11) & 31);
    const int minute = int((time >> 5) & 63);
    const int seconds2 = int(time & 31);
    // Leap years by the Gregorian rule: 2100 is none (a DOS date reaches
    // 2107).
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    int64_t days = 3650 + 365LL * (year - 1980);
    for (int y = 1972; y < year; y += 4)
        if (leap(y)) ++days;
    if (month >= 1 && month <= 12)
        for (int m = 1; m < month; ++m)
            days += month_days[m - 1] + (m == 2 && leap(year) ? 1 : 0);
    days += day - 1;
    int64_t t = days * 86400 + hour * 3600 + minute * 60 + 2 * seconds2;
    // Local time: the standard offset first, an hour less where daylight
    // saving time is in force.
    tzset();
    t += timezone;
    time_t tt = time_t(t);
    struct tm local;
    if (localtime_r(&tt, &local) && local.tm_hour != hour) t -= 3600;
    return t;
}

int Set_File_Dos_Time(const char* path, unsigned date, unsigned time) {
    struct timespec times[2];
    times[0].tv_sec = time_t(Dos_Time_Seconds(date, time));
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return utimensat(AT_FDCWD, plat_native(path ? path : "").c_str(), times, 0) == 0 ? 0 : -1;
}

// ---- The coder -----------------------------------------------------------------------------

LZW_BIT_STREAM* Open_Bit_Output(const char* path) {
    FILE* f = create_target(path ? path : "");
    if (!f) return nullptr;
    auto* s = new (std::nothrow) LZW_BIT_STREAM{f, 0x80, 0};
    if (!s) std::fclose(f);
    else setvbuf(f, nullptr, _IOFBF, IO_BUFFER);
    return s;
}

int Close_Bit_Output(LZW_BIT_STREAM* stream) {
    if (!stream) return 0;
    const int before = Archive_Error;
    Archive_Error = 0;
    flush_bits(stream);
    if (std::fclose(stream->file) != 0) Archive_Error = 1;
    const int failed = Archive_Error;
    Archive_Error = before || failed;
    if (Archive_Stream == stream) Archive_Stream = nullptr;
    delete stream;
    return failed ? 1 : 0;
}

void Compress_File_LZW(const char* path, int name_offset) {
    LZW_BIT_STREAM* s = Archive_Stream;
    if (Archive_Error || !s || !path) return;
    FILE* in = std::fopen(plat_native(path).c_str(), "rb");
    if (!in) {
        // The walk has just found it: a file that cannot be read now would
        // be lost with the category's files, so the category stays as it is.
        Archive_Error = 1;
        return;
    }
    // Whole blocks are read into the coder's own buffer.
    std::setvbuf(in, nullptr, _IONBF, 0);
    uint16_t date = 0, time = 0;
    Read_File_Dos_Time(path, &date, &time);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%d %d", int(date), int(time));
    const size_t len = std::strlen(path);
    const char* suffix = size_t(name_offset) + 4 <= len ? path + name_offset + 4 : "";
    if (std::fputs(suffix, s->file) == EOF || std::fputc('*', s->file) == EOF ||
        std::fputs(stamp, s->file) == EOF || std::fputc(0, s->file) == EOF)
        Archive_Error = 1;

    std::memset(code_table, 0xFF, sizeof code_table);
    CodeOutput out(s);
    int current = -1;
    int next_code = FIRST_CODE;
    size_t got;
    while (!Archive_Error && (got = std::fread(in_block, 1, sizeof in_block, in)) > 0) {
        size_t i = 0;
        if (current < 0) current = in_block[i++];
        for (; i < got; ++i) {
            const int c = in_block[i];
            const int32_t key = (current << 8) | c;
            uint32_t slot = code_slot(key);
            for (;;) {
                const CodeSlot& e = code_table[slot];
                if (e.key == key || e.key < 0) break;
                slot = (slot + 1) & (CODE_SLOTS - 1);
            }
            CodeSlot& e = code_table[slot];
            if (e.key == key) {
                current = e.code;
                continue;
            }
            if (next_code <= LAST_CODE) {
                e.key = key;
                e.code = next_code++;
            }
            out.put(current);
            current = c;
        }
        // The bar moves per block; it is redrawn only when its width changes.
        if (Archive_Progress.bar >= 0) {
            Archive_Progress.done += got;
            if (Archive_Progress.total > 0)
                Set_Progress(Archive_Progress.bar, double(Archive_Progress.done) / double(Archive_Progress.total));
        }
    }
    if (std::ferror(in)) Archive_Error = 1;
    if (!Archive_Error) {
        // An empty file is two end codes.
        out.put(current < 0 ? END_CODE : current);
        out.put(END_CODE);
    }
    out.finish();
    flush_bits(s);
    if (std::ferror(s->file)) Archive_Error = 1;
    std::fclose(in);
}

FILE* Open_Archive_Entry(const char* archive_path, int prefix_len) {
    LZW_BIT_STREAM* s = Archive_Stream;
    if (!s || !archive_path) return nullptr;
    std::string suffix;
    int c;
    for (;;) {
        c = std::fgetc(s->file);
        if (c == EOF) return nullptr;
        if (c == '*' || c == 0) break;
        if (suffix.size() >= 255) {
            Archive_Error = 1;
            return nullptr;
        }
        suffix += char(c);
    }
    unsigned date = 0, time = 0;
    if (c == '*') {
        std::string stamp;
        for (;;) {
            c = std::fgetc(s->file);
            if (c == EOF) return nullptr;
            if (c == 0) break;
            if (stamp.size() >= 43) {
                Archive_Error = 1;
                return nullptr;
            }
            stamp += char(c);
        }
        if (std::sscanf(stamp.c_str(), "%u %u", &date, &time) != 2) date = time = 0;
    }
    // Only plain names of the archive's own folder; never an archive.
    if (!Is_Plain_Stored_Name(suffix.c_str()) ||
        (suffix.size() >= 3 && suffix.compare(suffix.size() - 3, 3, "#C#") == 0)) {
        Archive_Error = 1;
        return nullptr;
    }
    std::string path(archive_path);
    if (prefix_len < 0 || size_t(prefix_len) > path.size()) prefix_len = int(path.size());
    member_path = path.substr(0, size_t(prefix_len)) + suffix;
    member_date = date & 0xFFFF;
    member_time = time & 0xFFFF;
    s->mask = 0x80;
    s->byte = 0;
    FILE* member = create_target(member_path);
    if (!member) Archive_Error = 1;
    return member;
}

int Expand_File_LZW(LZW_BIT_STREAM* stream, FILE* member) {
    int code = read_code(stream);
    if (code < 0 || code > END_CODE) return 1;
    if (code == END_CODE) return 0;
    putc_unlocked(code, member);
    int previous = code;
    int next_code = FIRST_CODE;
    unsigned char text[LAST_CODE + 2];
    for (;;) {
        int n = read_code(stream);
        if (n < 0) return 1;
        if (n == END_CODE) return 0;
        if (n > next_code || (n == next_code && next_code > LAST_CODE)) return 1;
        // The string backwards into the end of the buffer.
        int pos = int(sizeof text);
        int walk = n;
        if (n == next_code) {
            --pos; // the first byte of the previous string follows it
            walk = previous;
        }
        while (walk > END_CODE) {
            text[--pos] = dict[walk].byte;
            walk = dict[walk].prefix;
        }
        text[--pos] = static_cast<unsigned char>(walk);
        if (n == next_code) text[sizeof text - 1] = text[pos];
        const unsigned char first = text[pos];
        std::fwrite(text + pos, 1, sizeof text - size_t(pos), member);
        if (next_code <= LAST_CODE) {
            dict[next_code].prefix = previous;
            dict[next_code].byte = first;
            ++next_code;
        }
        previous = n;
    }
}

// ---- Archives of a component ------------------------------------------------------------

int Expand_Category_Archive(const char* archive_path) {
    std::string archive(archive_path ? archive_path : "");
    std::vector<std::string> written;
    if (expand_archive(archive, name_position(archive) + 4, &written)) {
        remove_file(archive);
        return 1;
    }
    for (const std::string& m : written)
        remove_file(m);
    expansion_warning(nullptr);
    return 0;
}

void Decompress_All_Categories(DESKTOP_OBJECT* object) {
    if (!object) return;
    std::string prefix = std::string(object->name) + "_";
    for (char& ch : prefix)
        ch = char(plat_cp850_toupper(static_cast<unsigned char>(ch)));
    std::vector<std::string> archives;
    if (DIR* d = opendir(".")) {
        while (struct dirent* e = readdir(d)) {
            std::string native = e->d_name;
            std::string name = plat_is_utf8(native) ? plat_utf8_to_cp850(native) : native;
            std::string upper = name;
            for (char& ch : upper)
                ch = char(plat_cp850_toupper(static_cast<unsigned char>(ch)));
            if (upper.size() >= prefix.size() + 4 && upper.compare(0, prefix.size(), prefix) == 0 &&
                upper.compare(upper.size() - 4, 4, ".#C#") == 0)
                archives.push_back(name);
        }
        closedir(d);
    }
    bool all = true;
    for (const std::string& a : archives)
        if (!Expand_Category_Archive(a.c_str())) all = false;
    Forget_Folder_Listings();
    if (all) object->compressed_mask = 0;
}

void Compress_Chosen_Categories(DATA_CONDITION* dc) {
    if (!dc || !dc->class_entry) return;
    open_strip("Komprimierung", chosen_total(dc));
    for (int i = 0; i < Data_Category_Count(dc); ++i) {
        if (!dc->chosen[i] || dc->compressed[i]) continue;
        // The CAD category's files lie in the desk's CAD folder, outside
        // the project folder that holds the archives: they stay as they
        // are (as in a compressed package).
        if (Is_Cad_Category(dc->class_entry->categories[i].short_name)) continue;
        const std::string archive = archive_name(dc, i);
        if (!compress_category(dc, i, archive)) {
            say({"Warnung", "Es ist ein Fehler beim", "Komprimieren der Daten aufgetreten!",
                 "Die Komprimierung wird abgebrochen!"});
            remove_file(archive);
            Forget_Folder_Listings();
            break;
        }
        int32_t bytes = 0, count = 0;
        walk(dc, i, 0, CATWALK_DELETE, &bytes, &count);
        dc->compressed[i] = 1;
    }
    close_strip();
}

void Expand_Chosen_Categories(DATA_CONDITION* dc) {
    if (!dc || !dc->class_entry) return;
    open_strip("Dekomprimierung", chosen_total(dc));
    for (int i = 0; i < Data_Category_Count(dc); ++i) {
        if (!dc->chosen[i] || !dc->compressed[i]) continue;
        const std::string archive = archive_name(dc, i);
        std::vector<std::string> written;
        if (expand_archive(archive, int(std::strlen(dc->name)), &written)) {
            remove_file(archive);
            dc->compressed[i] = 0;
        } else {
            // The archive stays the category's data: what was written of it
            // goes again, so that no half category stands beside it.
            for (const std::string& m : written)
                remove_file(m);
            std::string long_name = dc->class_entry->categories[i].long_name;
            expansion_warning(&long_name);
        }
        Forget_Folder_Listings();
    }
    close_strip();
}

int Delete_Chosen_Categories(DATA_CONDITION* dc) {
    if (!dc) return 0;
    if (!ask({u("Die ausgewählten Daten-Kategorien"), u("sollen gelöscht werden ??"), "", "WARNUNG!",
              u("Die Löschaktion kann nicht"), u("rückgängig gemacht werden!")}))
        return 0;
    for (int i = 0; i < Data_Category_Count(dc); ++i) {
        if (!dc->chosen[i]) continue;
        int32_t bytes = 0, count = 0;
        walk(dc, i, dc->compressed[i], CATWALK_DELETE, &bytes, &count);
    }
    return 1;
}
