// The current-object context: the record, its file, the program's paths and
// the multi-program levels.
#include "curob_int.h"
#include "qvecurob.h"
#include "qveenv.h"

#include <plat/fs.h>
#include <plat/path.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Keeps one process-wide record of the current object, filled on first use from a small text file
// and handed out through getters that give null for a missing text. The setters change the record
// in memory, and Update_CurOb_File writes it back. A second file can list further programs for the
// same object: CurOb_MultiProg_Level counts its entries, and only after that can
// Set_CurOb_MultiProg lay one of them over the record's program fields. Level 0 brings the
// object's own program back by forcing a reload.
CUROB_INFO info = [] {
    CUROB_INFO i{};
    i.level_count = -1;
    i.level_title[0] = ' ';
    return i;
}();

// Unsigned, so that they compare equal to what fgetc returns; in a signed char 0xAE would be
// negative and never match.
constexpr unsigned char kOpen = 0xAE, kClose = 0xAF;

FILE* open_read(const std::string& syspath)
{
    return std::fopen(plat_native(syspath).c_str(), "rb");
}

bool is_folder(const std::string& syspath)
{
    return plat_fs_is_dir(plat_native(syspath).c_str());
}

// One text line without its line end (LF, or CR LF as DOS files have it).
// False at end of file before any character.
bool read_line(FILE* f, std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// A text field from a line: at most 98 characters are read, the field's
// limit cut, trailing then leading blanks dropped.
void field(const std::string& line, char* out, size_t limit)
{
    std::string s = line.substr(0, std::min<size_t>(line.size(), 98));
    // The cut comes before the trimming, so leading blanks use up room: with limit 4, "  ABCDE"
    // becomes "  AB" and then "AB". The caller's buffer needs limit + 1 bytes.
    if (s.size() > limit) s.resize(limit);
    size_t end = s.find_last_not_of(' ');
    s = end == std::string::npos ? std::string() : s.substr(0, end + 1);
    size_t start = s.find_first_not_of(' ');
    s = start == std::string::npos ? std::string() : s.substr(start);
    std::memcpy(out, s.c_str(), s.size() + 1);
}

int32_t number(const std::string& line)
{
    const char* p = line.c_str();
    char* end;
    long v = std::strtol(p, &end, 10);
    // A line that does not start with a number gives 0; text after the digits is ignored, so "12
    // x" is 12.
    return end == p ? 0 : static_cast<int32_t>(v);
}

void copy(char* out, const char* in, size_t limit)
{
    size_t n = std::min(std::strlen(in), limit);
    std::memcpy(out, in, n);
    out[n] = 0;
}

std::string object_file_name()
{
    // TROVOBJ names the file itself, TEMP only the folder for the default name. With neither set
    // the result is empty, which load takes as no record and Update_CurOb_File as failure.
    if (const char* obj = QVEGetEnv("TROVOBJ")) return obj;
    if (const char* temp = QVEGetEnv("TEMP")) return std::string(temp) + "\\#CURRENT.OBJ";
    return std::string();
}

// The program's display name from "#NAME" of its application definition:
// the delimited text after the "#NAME" line. True when one was found.
bool read_program_string(const char* program_path, int32_t application, char* out)
{
    char name[300];
    // Application 7 is looked up as APP0007.DEF in the program's folder.
    std::snprintf(name, sizeof name, "%s\\APP%04d.DEF", program_path, application);
    FILE* f = open_read(name);
    if (!f) return false;
    std::string line;
    bool found = false;
    while (read_line(f, line)) {
        if (line.compare(0, 5, "#NAME") != 0) continue;
        char buf[33];
        // The text may follow after blank lines. An empty delimited text still counts as found and
        // replaces the caller's fallback; without an opening mark the fallback stays.
        if (Read_Guillemet_String(f, buf, 32) >= 0) {
            std::memcpy(out, buf, sizeof buf);
            found = true;
        }
        break; // only the first "#NAME" counts
    }
    std::fclose(f);
    return found;
}

// Program path from EXEC and the program name; missing without EXEC or
// without the folder.
void build_program_path()
{
    const char* exec = QVEGetEnv("EXEC");
    std::string path = exec ? std::string(exec) + "\\" : std::string();
    path += info.program_name;
    copy(info.program_path, path.c_str(), 260);
    // Without EXEC the stored path is the bare program name. The flag, not the text, tells whether
    // the path can be used.
    info.no_program_path = !exec || !is_folder(info.program_path);
}

void load()
{
    // Reads the record once; every later call returns here until curob_reset or level 0 clears the
    // flag.
    if (info.loaded) return;
    // A fresh record: every text empty and missing.
    int32_t level_count = info.level_count, selected = info.selected_level;
    // The level data must outlive a reload: after a return to level 0 the count is still needed to
    // select another level without counting again.
    char title[66];
    std::memcpy(title, info.level_title, sizeof title);
    info = CUROB_INFO{};
    info.level_count = level_count;
    info.selected_level = selected;
    std::memcpy(info.level_title, title, sizeof title);
    // Set before the file is opened, so a missing file is not tried again on each getter call; the
    // texts then simply stay missing.
    info.loaded = 1;
    info.no_filer_name = info.no_basic_name = info.no_suffix_name = info.no_program_name = 1;
    info.no_version_string = info.no_identification = info.no_program_path = info.no_program_string = 1;
    info.no_private_data_path = info.no_private_font_path = info.no_root_path = 1;

    std::string name = object_file_name();
    if (name.empty()) return;
    FILE* f = open_read(name);
    if (!f) return;
    std::string line;
    // The lines have a fixed order, the same one Update_CurOb_File writes. A short file leaves the
    // remaining fields missing, while a blank line gives an empty text that is present.
    if (read_line(f, line)) {
        field(line, info.filer_name, 32);
        info.no_filer_name = 0;
    }
    if (read_line(f, line)) {
        field(line, info.basic_name, 32);
        info.no_basic_name = 0;
    }
    if (read_line(f, line)) {
        field(line, info.suffix_name, 32);
        info.no_suffix_name = 0;
    }
    if (read_line(f, line)) {
        field(line, info.program_name, 12);
        info.no_program_name = 0;
        build_program_path();
        // The program's name serves as display name until its definition file supplies a better
        // one.
        copy(info.program_string, info.program_name, 32);
        info.no_program_string = 0;
    }
    if (read_line(f, line)) info.application_number = number(line);
    if (read_line(f, line)) info.object_id = number(line);
    if (read_line(f, line)) {
        field(line, info.version_string, 32);
        info.no_version_string = 0;
    }
    if (read_line(f, line)) {
        field(line, info.identification, 4);
        info.no_identification = 0;
    }
    std::fclose(f);

    std::error_code ec;
    // The root is the working directory at the moment of loading; a later change of directory
    // shows only after a reload.
    std::string cwd = std::filesystem::current_path(ec).string();
    if (!ec) {
        copy(info.root_path, plat_path_from_native(cwd).c_str(), 260);
        info.no_root_path = 0;
    }
    if (!info.no_program_path) {
        std::string data = std::string(info.program_path) + "\\DATA";
        copy(info.private_data_path, data.c_str(), 260);
        info.no_private_data_path = !is_folder(data);
        info.no_private_font_path = 0;
        // Has to wait until here, because the definition's file name needs the application number,
        // which stands after the program name in the file.
        read_program_string(info.program_path, info.application_number, info.program_string);
    }
}

// The flag is read after loading, hence by reference.
char* text(char* value, const char& missing)
{
    load();
    return missing ? nullptr : value;
}

std::string level_file_name()
{
    // Built from at most four characters of identification and without a folder: "AB12" gives
    // "AB12.mpl".
    return std::string(info.identification) + ".mpl";
}

} // namespace

void curob_reset(void)
{
    // Unlike a return to level 0, this also forgets the level count and title, so levels must be
    // counted again before one can be selected.
    info = CUROB_INFO{};
    info.level_count = -1;
    info.level_title[0] = ' ';
}

// The getters return pointers into the record itself, so a later reload, setter or level change
// alters the text behind them.
char* CurOb_Filername(void) { return text(info.filer_name, info.no_filer_name); }
char* CurOb_Basicname(void) { return text(info.basic_name, info.no_basic_name); }
char* CurOb_Suffixname(void) { return text(info.suffix_name, info.no_suffix_name); }
char* CurOb_Programname(void) { return text(info.program_name, info.no_program_name); }
char* CurOb_Versionstring(void) { return text(info.version_string, info.no_version_string); }
char* CurOb_Identification(void) { return text(info.identification, info.no_identification); }
char* CurOb_Programpath(void) { return text(info.program_path, info.no_program_path); }
char* CurOb_Programstring(void) { return text(info.program_string, info.no_program_string); }
char* CurOb_Privat_Datapath(void) { return text(info.private_data_path, info.no_private_data_path); }
char* CurOb_Privat_Fontpath(void) { return text(info.program_path, info.no_private_font_path); }
char* CurOb_Rootpath(void) { return text(info.root_path, info.no_root_path); }

int32_t CurOb_Application_Number(void)
{
    load();
    return info.application_number;
}

int32_t CurOb_Object_Id(void)
{
    load();
    return info.object_id;
}

int32_t Set_CurOb_Object_Id(int32_t id)
{
    // Loading first matters in the setters: otherwise the next getter would load the file and
    // overwrite the new value.
    load();
    info.object_id = id;
    return id;
}

char* Set_CurOb_Basicname(const char* name)
{
    load();
    copy(info.basic_name, name ? name : "", 32);
    return info.basic_name;
}

int Set_CurOb_Privat_Datapath(const char* path)
{
    load();
    copy(info.private_data_path, path ? path : "", 260);
    // The path is stored even when it is no folder, but CurOb_Privat_Datapath then gives null and
    // the result is 1.
    info.no_private_data_path = !is_folder(info.private_data_path);
    return info.no_private_data_path ? 1 : 0;
}

int Update_CurOb_File(void)
{
    // The old content must be in the record before "wb" empties the file, or the fields not set by
    // the program would be lost.
    load();
    std::string name = object_file_name();
    if (name.empty()) return -1;
    FILE* f = std::fopen(plat_native(name).c_str(), "wb");
    if (!f) return -1;
    std::fprintf(f, "%s\n%s\n%s\n%s\n%d\n%d\n%s\n%s\n", info.filer_name, info.basic_name, info.suffix_name,
                 info.program_name, info.application_number, info.object_id, info.version_string,
                 info.identification);
    bool failed = std::ferror(f) != 0 || plat_fs_flush_stream(f) != 0;
    // fclose stands first in the condition so that the file is closed even after a failed write;
    // its own error counts too.
    if (std::fclose(f) != 0 || failed) return -1;
    return 0;
}

int32_t CurOb_MultiProg_Level(void)
{
    // Every early return below thus leaves 0, and Set_CurOb_MultiProg refuses to select; load
    // carries the value over.
    info.level_count = 0;
    load();
    if (info.no_identification) return 0;
    FILE* f = open_read(level_file_name());
    if (!f) return 0;
    std::string line;
    int32_t result;
    if (!read_line(f, line)) {
        result = 1; // an empty file: one level said, none to select
    } else if (line.substr(0, std::min<size_t>(line.size(), 98)).compare(0, 18, "MULTIPROGLEVEL 1.0") != 0) {
        result = 0;
    } else {
        int32_t count = 0;
        // Counts lines, not the numbers in them: entries starting with 7, 3 and 9 give 3. The
        // first line without a leading number, even a blank one, ends the list.
        while (read_line(f, line)) {
            int v;
            if (std::sscanf(line.c_str(), "%d", &v) != 1) break;
            ++count;
        }
        info.level_count = count;
        result = count;
    }
    std::fclose(f);
    return result;
}

void Set_CurOb_MultiProg(int32_t level)
{
    // Level 0 is refused too while no levels are counted, and choosing the current level again
    // does nothing.
    if (info.level_count < 1 || level < 0 || level > info.level_count || level == info.selected_level) return;
    if (level == 0) {
        // Only marks the record stale; the next getter reads the file again, dropping setter
        // changes that were not written.
        info.loaded = 0;
        info.selected_level = 0;
        return;
    }
    load();
    FILE* f = open_read(level_file_name());
    if (!f) return;
    std::string line;
    // Skips the header and the level - 1 entries before the wanted one: for level 2 the header and
    // the first entry.
    for (int32_t i = 0; i < level; ++i)
        if (!read_line(f, line)) {
            std::fclose(f);
            return;
        }
    int application;
    char program[33], title[66];
    // An entry without a number or with an empty program name is refused before the record is
    // touched, so the earlier selection stays valid.
    if (std::fscanf(f, "%d", &application) != 1 || Read_Guillemet_String(f, program, 32) <= 0) {
        std::fclose(f);
        return;
    }
    if (Read_Guillemet_String(f, title, 65) >= 0) std::memcpy(info.level_title, title, sizeof title);
    std::fclose(f);

    // Only the program's fields change from here on; filer name, basic name, object id and
    // identification still describe the same object.
    info.application_number = application;
    copy(info.program_name, program, 12); // the record's limit
    info.no_program_name = 0;
    build_program_path();
    copy(info.program_string, info.program_name, 32);
    info.no_program_string = 0;
    copy(info.version_string, "unknown", 32);
    info.no_version_string = 0;
    if (info.no_program_path) {
        info.no_private_data_path = 1;
        info.no_private_font_path = 1;
    } else {
        std::string data = std::string(info.program_path) + "\\DATA";
        copy(info.private_data_path, data.c_str(), 260);
        info.no_private_data_path = !is_folder(data);
        info.no_private_font_path = 0;
        read_program_string(info.program_path, info.application_number, info.program_string);
    }
    info.selected_level = level;
}

char* CurOb_MultiProg_Title(void)
{
    return info.selected_level ? info.level_title : nullptr;
}

int Skip_Blank_Chars(FILE* stream)
{
    int c;
    // CR belongs to the DOS line end, which the files still may have.
    do {
        c = std::fgetc(stream);
    } while (c == '\t' || c == '\n' || c == ' ' || c == '\r');
    return c;
}

int Read_Guillemet_String(FILE* stream, char* buf, int maximum)
{
    int c = Skip_Blank_Chars(stream);
    if (c != kOpen) {
        // The character goes back, so the caller can read on from it; buf is left untouched in
        // this case.
        if (c != EOF) std::ungetc(c, stream);
        return -1;
    }
    int n = 0;
    // Stops at the closing mark, the end of the file or maximum characters, so buf needs maximum +
    // 1 bytes. Line ends inside the text are kept.
    while (n < maximum) {
        c = std::fgetc(stream);
        if (c == EOF || c == kClose) break;
        buf[n++] = static_cast<char>(c);
    }
    buf[n] = 0;
    return n;
}
