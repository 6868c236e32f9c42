// Position packages: one position with its work files as a "QVE-PostPack
// V1" file of the service "DETAILS". Written for export (uuencoded, sent by
// mail or stored in a folder) and for templates; read back through a
// preview of its sender and contents and loaded as a new position. The
// file dialog, the mail, the file-name rules and the decoding are the
// package service's.
#include "packages.h"
#include "positionwork.h"

#include "deskdata.h"
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvegraf.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"
#include "qveuucode.h"
#include "qveviewarea.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int FONT = 4096, BOLD = 0x11000;

// Outlives the export so that Position_Mail_Subject can hand out a pointer into it.
std::string g_mail_subject;

// What the last usable preview remembered.
struct REMEMBERED_PACKAGE {
    VERIFICATION_TYPE_NODE* type = nullptr;
    std::string number, name;
};
// Links the preview to the loading: Read_Position_Package fills it for a usable package and
// Create_Position_From_Package takes type, number and name from it. A null type means that nothing
// is remembered. The node belongs to the type tree and is not owned here.
REMEMBERED_PACKAGE g_remembered;

std::string native(const std::string& system_path) { return plat_native(system_path); }

// Removes blanks at both ends but no tabs, and gives an empty string for blanks alone. For "  A1 "
// the first character is at 2 and the last at 3, so 2 characters are kept.
std::string trimmed(const std::string& text) {
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

void say(const char* title, std::initializer_list<std::string> lines) { Details_Message(title ? title : "", lines); }

// A line without its line end (CR LF or LF); false at the end of the file.
// A line longer than the buffer keeps its start, the rest is dropped.
bool read_line(FILE* f, std::string& line, size_t limit = 4096) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        // Beyond the limit characters are still read but not kept, so the next call starts at the
        // next line and not in the middle of this one.
        if (line.size() < limit) line.push_back(char(c));
    }
    // Tells an empty line, which is a result, from the end of the file, where no character was
    // read at all. A last line without a line end still counts.
    if (!any) return false;
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// A line shorter than the start text does not match, so callers need no length check of their own.
bool begins(const std::string& line, const char* start) { return line.compare(0, std::strlen(start), start) == 0; }

// The work files <key>-.* of the project folder, by name.
std::vector<std::string> work_files() {
    std::vector<std::string> names;
    const std::string prefix = std::string(Component_Key) + "-.";
    std::error_code ec;
    // Both the start and the step report through the error code, so an unreadable folder ends the
    // search with the names found so far instead of throwing.
    for (auto it = fs::directory_iterator(".", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must go on after the prefix: with the key ABCD, "ABCD-.TXT" is taken and a bare
        // "ABCD-." is not. Folders are passed over.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 && it->is_regular_file(ec))
            names.push_back(name);
    }
    // A directory has no fixed order; sorting gives the same files the same block order in each
    // package.
    std::sort(names.begin(), names.end());
    return names;
}

// Indexed by the weekday number with Sunday as 0.
const char* const WEEKDAYS[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

// Copies exactly the given number of bytes from the current place, or fails. 20000 bytes go in
// pieces of 9192, 9192 and 1616; a size of 0 succeeds without touching either file.
bool copy_bytes(FILE* in, FILE* out, long size) {
    char buffer[9192];
    while (size > 0) {
        // The last piece is held to what is left, otherwise the read would swallow the start of
        // the next block.
        const size_t want = size_t(std::min<long>(size, long(sizeof buffer)));
        const size_t got = std::fread(buffer, 1, want, in);
        if (got == 0) return false;
        if (std::fwrite(buffer, 1, got, out) != got) return false;
        size -= long(got);
    }
    return true;
}

// Writes the header up to END#, one block for each work file and the end mark. Each step runs only
// while ok holds, so the first failed write stops the rest. The line ends are spelled out as CR LF
// because the caller opens the file in binary mode.
bool write_package(FILE* f, const char* number, const char* name, const VERIFICATION_TYPE_NODE* type) {
    bool ok = std::fputs("QVE-PostPack V1\r\nSRV=DETAILS\r\n", f) >= 0;
    PLAT_TIME t{};
    plat_local_time(plat_time_now(), &t);
    // The double remainder keeps the index within 0 to 6 even for a negative weekday: -1 becomes
    // 6, "Sa".
    ok = ok && std::fprintf(f, "DAT=%s %02d.%02d.%04d (%02d:%02d)\r\n", WEEKDAYS[((t.wday % 7) + 7) % 7], t.day,
                            t.month, t.year, t.hour, t.minute) >= 0;
    const PACKAGE_SENDER sender = Read_Package_Sender();
    ok = ok && std::fprintf(f, "#ID=%s\r\nORG=%s\r\n", sender.id.c_str(), sender.org.c_str()) >= 0;
    // Without NAME the line is left out altogether; the reader then leaves has_dsk unset and the
    // preview shows no such row.
    if (const char* desk = QVEGetEnv("NAME")) ok = ok && std::fprintf(f, "DSK=%s\r\n", desk) >= 0;
    ok = ok && std::fprintf(f, "CLS=%s\r\nCLN=%s\r\n", type->program_name, Type_Display_Path(type)) >= 0;
    if (const char* exec = QVEGetEnv("EXEC")) {
        const std::string version = std::string(exec) + "\\" + type->program_name + "\\VERSION";
        if (FILE* v = std::fopen(native(version).c_str(), "rb")) {
            std::string line;
            // Each line of the program's VERSION file becomes a CVR line of its own, cut at 258
            // characters. A program without that file simply adds none.
            while (ok && read_line(v, line, 258))
                ok = std::fprintf(f, "CVR=%s\r\n", line.c_str()) >= 0;
            std::fclose(v);
        }
    }
    // These two numbers, not the program name, are what the reader uses to find the type again on
    // the receiving installation.
    ok = ok && std::fprintf(f, "APP=%d\r\nINM=%d\r\n", type->application_number, type->type_number) >= 0;
    // Both fields have a fixed width, padded or cut: the number "12" is written with three blanks
    // behind it, "1234567" as "12345". Null texts become blank fields.
    ok = ok && std::fprintf(f, "NUM=%-5.5s\r\nNAM=%-45.45s\r\nEND#\r\n", number ? number : "", name ? name : "") >= 0;
    // Block names are stored without the component key: "ABCD-.TXT" goes in as "-.TXT".
    // Load_Package_Files puts the receiving component's key in front.
    const size_t key = std::strlen(Component_Key);
    for (const std::string& file : work_files()) {
        if (!ok) break;
        FILE* in = std::fopen(native(file).c_str(), "rb");
        if (!in) return false;
        std::fseek(in, 0, SEEK_END);
        // The size is written before the data, so the reader can take the contents by count even
        // if they look like a separator line. No line end follows the data; the next separator
        // starts right after the last byte.
        const long size = std::ftell(in);
        std::rewind(in);
        ok = std::fprintf(f, "%s\r\n%s %ld\r\n%s\r\n", PACKAGE_BLOCK_LINE, file.c_str() + key, size,
                          PACKAGE_BLOCK_LINE) >= 0 &&
             copy_bytes(in, f, size);
        std::fclose(in);
    }
    // The reader calls a package incomplete unless it reaches this mark.
    ok = ok && std::fprintf(f, "%s\r\n***END***\r\n", PACKAGE_BLOCK_LINE) >= 0;
    // Flushing brings write errors that were still waiting in the buffer into the result.
    return ok && std::fflush(f) == 0 && !std::ferror(f);
}

} // namespace

// The result is a system path with a backslash and must pass through native() before the C or
// filesystem functions get it. Without TEMP the current folder is used.
std::string Details_Temp_File(const char* name) {
    const char* temp = QVEGetEnv("TEMP");
    return std::string(temp ? temp : ".") + "\\" + name;
}

int Write_Position_Package(const char* number, const char* name, const VERIFICATION_TYPE_NODE* type,
                           const char* path) {
    if (!type || !path) return 0;
    const std::string target = native(path);
    FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) return 0;
    bool ok = write_package(f, number, name, type);
    // Closing can still fail to write, so it counts as much as the writing itself.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        // A cut package must not pass for a whole one.
        std::remove(target.c_str());
        return 0;
    }
    // Only the working package travels uuencoded; a template stays plain.
    const std::string pack = native(Details_Temp_File(DETAILS_PACKAGE_NAME));
    if (target == pack && plat_fs_exists(pack.c_str())) Uuencode_Position_Package();
    return 1;
}

int Uuencode_Position_Package() {
    const std::string pack = native(Details_Temp_File(DETAILS_PACKAGE_NAME));
    const std::string uue = native(Details_Temp_File("DETLPACK.UUE"));
    return Uuencode_Package_File_As(pack.c_str(), uue.c_str());
}

// Reads the header alone and leaves the blocks and the remembered package untouched. The state
// tells how far the checks got; values read before a later check failed stay in the record, so the
// preview can name the program.
POSITION_PACKAGE_INFO Read_Position_Package_Info(const char* path) {
    POSITION_PACKAGE_INFO info{};
    info.state = PACKAGE_UNREADABLE;
    FILE* f = path ? std::fopen(native(path).c_str(), "rb") : nullptr;
    if (!f) return info;
    std::string line;
    // Just the start of the first line is compared, so further text behind the signature is
    // accepted.
    if (!read_line(f, line) || line.compare(0, 15, "QVE-PostPack V1") != 0) {
        std::fclose(f);
        info.state = PACKAGE_FOREIGN;
        return info;
    }
    // Ties each header key to its flag and its value, so one loop serves them all. A new text key
    // needs one row here. If a key comes twice, the later value wins.
    struct KEY {
        const char* key;
        int* has;
        std::string* value;
    } keys[] = {{"SRV=", &info.has_srv, &info.srv}, {"DAT=", &info.has_dat, &info.dat},
                {"#ID=", &info.has_id, &info.id},   {"ORG=", &info.has_org, &info.org},
                {"DSK=", &info.has_dsk, &info.dsk}, {"CLS=", &info.has_cls, &info.cls},
                {"CLN=", &info.has_cln, &info.cln}, {"NUM=", &info.has_num, &info.num},
                {"NAM=", &info.has_nam, &info.nam}};
    std::string app, inm;
    int store = 0;
    while (read_line(f, line)) {
        if (begins(line, "END#")) break;
        // A shorter line cannot hold a four-character key, and substr(4) would throw on it.
        if (line.size() < 4) continue;
        const std::string value = line.substr(4);
        // The values of a header share 10230 characters.
        if (store + int(value.size()) + 1 > 10230) break;
        // Each value costs its length plus one, so 10 characters use 11. Values of unknown keys
        // count too. When the limit is reached, reading stops and later keys are treated as
        // absent.
        store += int(value.size()) + 1;
        if (begins(line, "CVR=")) {
            // Fifteen version lines are kept; further ones are dropped, though they still use up
            // the shared space.
            if (info.cvr_count < 15) info.cvr[info.cvr_count++] = value;
            continue;
        }
        if (begins(line, "APP=")) info.has_app = 1, app = value;
        else if (begins(line, "INM=")) info.has_inm = 1, inm = value;
        for (KEY& k : keys)
            if (begins(line, k.key)) *k.has = 1, *k.value = value;
    }
    std::fclose(f);
    // Accepts text that starts with a number: "12 x" gives 12, while an empty text or "x" is
    // refused and leaves the output unchanged.
    auto number = [](const std::string& text, int* out) {
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str()) return false;
        *out = int(v);
        return true;
    };
    // The order matters: the service is settled first, because APP and INM are looked at only for
    // a DETAILS package, and the type is looked up only once both numbers are known. That last
    // test also stores the node in the record.
    if (!info.has_srv) info.state = PACKAGE_NO_SERVICE;
    else if (info.srv != "DETAILS") info.state = PACKAGE_OTHER_SERVICE;
    else if (!info.has_app || !info.has_inm || !number(app, &info.application) || !number(inm, &info.type_number))
        info.state = PACKAGE_NO_TYPE_NUMBERS;
    else if (!(info.type = Find_Type_By_Application(info.application, info.type_number)))
        info.state = PACKAGE_TYPE_MISSING;
    else info.state = PACKAGE_USABLE;
    return info;
}

void Forget_Position_Package() { g_remembered = REMEMBERED_PACKAGE{}; }

// Shows the package in the view area and returns its state. It forgets the previous package first,
// so after an unusable file nothing of an earlier one can be turned into a position.
int Read_Position_Package(int area, const char* path) {
    Forget_Position_Package();
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0), red = Nearest_RGB_Color(255, 0, 0),
                   olive = Nearest_RGB_Color(140, 140, 0);
    
    Clear_View_Area(area);
    // Called before the texts so that they lie on top of the picture. The usable case does without
    // it and fills the area with rows.
    auto background = [&] {
        Add_Bitmap_to_View_Area(area, "ppd-Background.bmp", 130, 40, 334, 260, Nearest_RGB_Color(255, 0, 255));
        Fix_Last_Bitmap_of_View_Area(area);
    };
    // A colour of 0 stands for "not given" and is replaced by black.
    auto text = [&](int y, const std::string& t, int font = FONT, PX_COLOR colour = 0) {
        Add_Text_to_View_Area(area, 15, y, t.c_str(), font, colour ? colour : black, 0);
    };
    const POSITION_PACKAGE_INFO info = Read_Position_Package_Info(path);
    char line[600];
    // Returns a copy, because the shared line buffer is written again for later texts.
    auto program_line = [&] {
        if (info.has_cls) std::snprintf(line, sizeof line, "zum Programm %s.", info.cls.c_str());
        else std::snprintf(line, sizeof line, "zu einem nicht genannten Programm.");
        return std::string(line);
    };
    switch (info.state) {
    case PACKAGE_UNREADABLE:
        background();
        break;
    case PACKAGE_FOREIGN:
        background();
        text(25, "Die Datei ist keine QVE-Paketdienst-Datei");
        break;
    case PACKAGE_NO_SERVICE:
        background();
        text(25, "Die QVE-Paketdienst-Datei enth\x84lt Daten");
        text(40, program_line());
        text(60, "Bitte versuchen Sie die Bauteildaten");
        text(75, "direkt unter QVE einzuladen.");
        break;
    case PACKAGE_OTHER_SERVICE:
        background();
        text(25, "Die QVE-Paketdienst-Datei enth\x84lt Daten");
        text(40, program_line());
        text(60, "Bitte versuchen Sie die Daten");
        std::snprintf(line, sizeof line, "im Modul %s einzuladen.", info.srv.c_str());
        text(75, line);
        break;
    case PACKAGE_NO_TYPE_NUMBERS:
        background();
        text(25, "Es ist ein interner Fehler aufgetreten!");
        text(40, "Das zum Detailnachweisprogramm geh\x94rende");
        text(55, "Bearbeitungsprogramm kann nicht ermittelt werden.");
        break;
    case PACKAGE_TYPE_MISSING:
        background();
        text(25, "Die QVE-Paketdienst-Datei enth\x84lt Daten zu");
        text(40, "einem Detailnachweis, dessen Bearbeitungs-");
        text(55, "programm nicht auf dem Rechner installiert ist.");
        std::snprintf(line, sizeof line, "Installieren Sie das Programm %s (%s)", info.cls.c_str(), info.cln.c_str());
        text(75, line);
        text(90, "und versuchen Sie es erneut.");
        break;
    default: {
        // From here on the package can be loaded. Missing number or name lines get question marks,
        // so the new position has something to show.
        g_remembered.type = info.type;
        g_remembered.number = info.has_num ? info.num : "???";
        g_remembered.name = info.has_nam ? info.nam : "???????????";
        // Moves y down by 15 only when a row is drawn, so absent values leave no gap.
        auto row = [&](int& y, const char* label, const std::string& value, bool bold) {
            Add_Text_to_View_Area(area, 15, y, label, FONT, black, 0);
            Add_Text_to_View_Area(area, 115, y, value.c_str(), bold ? BOLD : FONT, black, 0);
            y += 15;
        };
        text(25, "Absender", BOLD, olive);
        Add_Line_to_View_Area(area, 15, 31, 400, 31, red);
        Add_Line_to_View_Area(area, 15, 32, 400, 32, red);
        int y = 50;
        if (info.has_org) row(y, "Absender:", info.org, false);
        if (info.has_id) row(y, "Identifikation:", info.id, false);
        if (info.has_dsk) row(y, "Schreibtisch:", info.dsk, false);
        // The second heading follows the rows actually drawn: with organisation and identification
        // y ends at 80 and the heading stands at 95, its lines at 101 and 102 and the next row at
        // 120.
        const int heading = y + 15;
        text(heading, "Detailnachweis", BOLD, olive);
        Add_Line_to_View_Area(area, 15, heading + 6, 400, heading + 6, red);
        Add_Line_to_View_Area(area, 15, heading + 7, 400, heading + 7, red);
        y = heading + 25;
        if (info.has_dat) row(y, "gepackt am:", info.dat, false);
        if (info.has_num) row(y, "Pos.-nummer:", info.num, false);
        if (info.has_nam) row(y, "Pos.-name:", info.nam, false);
        if (info.has_cls) row(y, "Programm:", info.cls, true);
        if (info.has_cln) row(y, "Nachweis:", info.cln, true);
        // The label stands beside the first version line; the others line up under it.
        for (int i = 0; i < info.cvr_count; ++i)
            row(y, i == 0 ? "Version:" : "", info.cvr[i], false);
    }
    }
    Update_View_Area(area);
    // Import_Package enables its OK button by this value.
    return info.state;
}

// Decides which block names may become files. The leading hyphen is required because the component
// key is put in front of it. Control characters, path separators, colons, ".." and names over 200
// characters are refused: "-.TXT" passes, "-.A/B" and "-..X" do not.
bool Is_Package_File_Name(const char* name) {
    if (!name || name[0] != '-') return false;
    const size_t n = std::strlen(name);
    if (n > 200) return false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
    }
    return std::strstr(name, "..") == nullptr;
}

namespace {

// The blocks read into a folder of their own; the outcome and the names.
struct READ_BLOCKS {
    // Starts as a failure, so a return on a file error needs no assignment. After a whole package
    // it is the number of names.
    int result = PACKAGE_LOAD_FAILED;
    std::vector<std::string> names;
};

// Skips the header, then copies block after block into the folder. The names are kept without a
// key and in code page 850, as the package holds them.
READ_BLOCKS read_blocks(FILE* f, const std::string& folder) {
    READ_BLOCKS r;
    std::fseek(f, 0, SEEK_END);
    // Needed further down to compare each announced size with what is left of the file.
    const long total = std::ftell(f);
    std::rewind(f);
    std::string line;
    bool header_end = false;
    while (read_line(f, line))
        if (begins(line, "END#")) {
            header_end = true;
            break;
        }
    if (!header_end) {
        r.result = PACKAGE_LOAD_INCOMPLETE;
        return r;
    }
    // Every break from this loop means that the structure ended early or did not fit, and leads to
    // the incomplete result below. The returns inside carry the other outcomes.
    for (;;) {
        if (!read_line(f, line) || !begins(line, PACKAGE_BLOCK_LINE)) break;
        if (!read_line(f, line)) break;
        if (begins(line, "***END***")) {
            // A package without any block gives 0, and Load_Package_Files moves nothing for it.
            r.result = int(r.names.size());
            return r;
        }
        // The line reads name, blank, size: in "-.TXT 42" the blank is at 5, the name is "-.TXT"
        // and the size 42.
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) break;
        const std::string name = line.substr(0, blank);
        char* end = nullptr;
        const long size = std::strtol(line.c_str() + blank + 1, &end, 10);
        // Refuses a size without digits and a negative one.
        if (end == line.c_str() + blank + 1 || size < 0) break;
        if (!Is_Package_File_Name(name.c_str())) {
            r.result = PACKAGE_LOAD_BAD_NAME;
            return r;
        }
        if (!read_line(f, line) || !begins(line, PACKAGE_BLOCK_LINE)) break;
        // A size beyond what the file still holds is a cut package.
        if (size > total - std::ftell(f)) break;
        const std::string file = folder + "/" + plat_cp850_to_utf8(name);
        FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) return r;
        const bool ok = copy_bytes(f, out, size);
        if (std::fclose(out) != 0 || !ok) return r;
        // A repeated name overwrites the earlier file and must be listed once only; a second entry
        // would make the move fail, since the file would be gone by then.
        if (std::find(r.names.begin(), r.names.end(), name) == r.names.end()) r.names.push_back(name);
    }
    r.result = PACKAGE_LOAD_INCOMPLETE;
    return r;
}

// Moves a file, copying across file systems.
bool move_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    ec.clear();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    // A source that cannot be removed does not count as a failure: the copy is complete, and the
    // caller clears the whole folder afterwards.
    fs::remove(from, ec);
    return true;
}

} // namespace

// Unpacks into a folder of its own and touches the project's work files only after the whole
// package was read. Returns the number of files, or a failure code. With `create` the files become
// a new position, which needs a preceding preview; otherwise they stay in the project folder.
int Load_Package_Files(const char* path, int create) {
    FILE* f = path ? std::fopen(native(path).c_str(), "rb") : nullptr;
    if (!f) return PACKAGE_LOAD_FAILED;
    std::string base = native(Details_Temp_File("DETLIMP.XXXXXX"));
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer with a
    // closing zero.
    std::vector<char> pattern(base.begin(), base.end());
    pattern.push_back(0);
    if (!::mkdtemp(pattern.data())) {
        std::fclose(f);
        say("Fehler", {"Im TEMP-Verzeichnis kann kein Arbeitsordner angelegt werden."});
        return PACKAGE_LOAD_FAILED;
    }
    const std::string folder = pattern.data();
    READ_BLOCKS r = read_blocks(f, folder);
    std::fclose(f);
    int result = r.result;
    if (result > 0) {
        // Work files of another position would otherwise mix with those of the package. A package
        // that failed to read does not get here and leaves them alone.
        Delete_Work_Files();
        for (const std::string& name : r.names)
            if (!move_file(folder + "/" + plat_cp850_to_utf8(name), native(std::string(Component_Key) + name))) {
                // Some files may have been moved already; half a set must not stay behind as work
                // files.
                Delete_Work_Files();
                say("Fehler", {"Die Dateien des Paketes k\x94nnen nicht in den Projektordner", "kopiert werden."});
                result = PACKAGE_LOAD_FAILED;
                break;
            }
    }
    std::error_code ec;
    // Reached after success and after failed reading or moving alike, so the temporary folder does
    // not pile up. An error while removing it is ignored.
    fs::remove_all(folder, ec);
    if (result == PACKAGE_LOAD_INCOMPLETE) say("Fehler", {"Die Paketdatei ist unvollst\x84ndig."});
    else if (result == PACKAGE_LOAD_BAD_NAME)
        say("Fehler", {"Die Paketdatei enth\x84lt einen unzul\x84ssigen Dateinamen.", "Es wird nichts geladen."});
    // On success the files have gone into the library and the work files are already deleted by
    // the call; on failure they are removed here.
    if (result > 0 && create && !Create_Position_From_Package()) {
        Delete_Work_Files();
        return PACKAGE_LOAD_FAILED;
    }
    return result;
}

// Turns the work files in the project folder into a new position of the remembered type and
// selects it. Null without a remembered package, or when creating or archiving fails.
DETAIL_POSITION* Create_Position_From_Package() {
    if (!g_remembered.type) return nullptr;
    std::string number = trimmed(g_remembered.number);
    // Create_Position refuses a blank number, so a package with an empty number field gets
    // question marks instead of being lost. Longer numbers are cut to 5 characters below.
    if (number.empty()) number = "???";
    DETAIL_POSITION* pos =
        Create_Position(g_remembered.type, number.substr(0, 5).c_str(), g_remembered.name.c_str(), plat_time_now());
    if (!pos) return nullptr;
    if (!Archive_Data_to_Lib(pos)) {
        // The position exists already at this point; without its files it would be an empty entry,
        // so it is taken out again.
        Delete_Position_Part(pos);
        return nullptr;
    }
    // The library now holds the contents, and the loose copies are no longer needed.
    Delete_Work_Files();
    Selected_Position = pos;
    return pos;
}

// Puts the files of a position into the project folder, ready for packing. The caller deletes them
// afterwards, also when this returns 0, since some may already be there.
int Provide_Position_Files(DETAIL_POSITION* pos) {
    if (!pos || !pos->type) return 0;
    // The package takes every file that matches <key>-.*, so leftovers of another position would
    // be packed along.
    Delete_Work_Files();
    if (!Extract_Data_from_Lib(pos)) return 0;
    // A position never worked on starts from its type's input template.
    if (*pos->type->input_template) Provide_Input_File(pos->type);
    // The project text: number and the whole name.
    FILE* txt = std::fopen(native(Component_File("-.TXT")).c_str(), "wb");
    if (!txt) return 0;
    // Number and name are stored padded with blanks; trimmed, "12   " and "Balken" give the line
    // "12: Balken".
    std::fprintf(txt, "%s: %s\r\n", trimmed(pos->number).c_str(), trimmed(pos->name).c_str());
    return std::fclose(txt) == 0;
}

// The pointer holds until the next export by mail sets a new subject.
const char* Position_Mail_Subject() { return g_mail_subject.c_str(); }

// With send 1 the package goes out by mail, and place and folder are ignored. Otherwise place 1 is
// the desktop, 2 the documents folder, and any other value the given folder. The result is 1 on
// success; on most failures a message has been shown.
int Export_Position_Package(DETAIL_POSITION* pos, int send, int place, const char* file_name, const char* folder) {
    if (!pos || !pos->type) return 0;
    const std::string name = Package_File_Name(trimmed(file_name ? file_name : "").c_str(), 2);
    // The name is checked after the package service has put it into shape, and before any work
    // file is touched.
    if (name.empty() || name == "." || name == ".." || name[0] == '-') {
        say("Fehler", {"Der Paketdateiname", name, "ist nicht zul\x84ssig!"});
        return 0;
    }
    std::string target_dir, shown_dir;
    // The target folder is settled before packing, so a wrong folder ends the export early.
    if (send != 1) {
        if (place == 1 || place == 2) {
            shown_dir = place == 1 ? plat_desktop_folder() : plat_documents_folder();
            std::error_code ec;
            // Failure to create the folder is not reported here; the check below then finds that
            // it does not exist.
            fs::create_directories(plat_cp850_to_utf8(shown_dir), ec);
            target_dir = plat_cp850_to_utf8(shown_dir);
        } else {
            shown_dir = trimmed(folder ? folder : "");
            // Removes separators at the end, as one is added when the target is put together:
            // "C:\Pakete\" becomes "C:\Pakete".
            while (shown_dir.size() > 1 && (shown_dir.back() == '\\' || shown_dir.back() == '/'))
                shown_dir.pop_back();
            target_dir = shown_dir.empty() ? std::string() : native(shown_dir);
        }
        struct stat st;
        // An empty name, a missing path and a path that is no folder all get the same message.
        if (target_dir.empty() || ::stat(target_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            say("Fehler", {"Das Verzeichnis", shown_dir, "existiert nicht!"});
            return 0;
        }
    }
    const std::string pack_system = Details_Temp_File(DETAILS_PACKAGE_NAME);
    const std::string pack = native(pack_system);
    // A package left from an earlier run must not be taken for the new one.
    std::remove(pack.c_str());
    const int provided = Provide_Position_Files(pos);
    // Nothing is written unless the files were provided completely.
    const int written = provided && Write_Position_Package(pos->number, pos->name, pos->type, pack_system.c_str());
    // Comes before the check of the result, so the work files go away after a failure too.
    Delete_Work_Files();
    if (!written) {
        std::remove(pack.c_str());
        say("Fehler", {"Die Datei", pack_system, "kann nicht angelegt werden!"});
        return 0;
    }
    if (send == 1) {
        const std::string mail_system = Details_Temp_File(name.c_str());
        const std::string mail_file = native(mail_system);
        std::remove(mail_file.c_str());
        // Gives the attachment the chosen name. Both files lie in the same TEMP folder, so
        // renaming is enough.
        if (std::rename(pack.c_str(), mail_file.c_str()) != 0) {
            say("Fehler", {"Die Datei", mail_system, "kann nicht angelegt werden!"});
            return 0;
        }
        // Subject and names stay in the system's code page up to the platform.
        g_mail_subject = std::string(pos->type->program_name) + "-Position (" + Type_Display_Path(pos->type) + ")";
        const PACKAGE_SENDER sender = Read_Package_Sender();
        const std::string note = sender.org + "\r\n\r\nBearbeiter:\r\nDurchwahl:\r\n\r\nProblembeschreibung:\r\n\r\n";
        Send_Details_Package_Mail(mail_system.c_str(), g_mail_subject.c_str(), note.c_str());
        // Says that the mail was handed over, not that it was sent.
        return 1;
    }
    const std::string target = target_dir + "/" + plat_cp850_to_utf8(name);
    std::error_code ec;
    // Copied rather than renamed, because the target can be on another file system. An existing
    // file of that name is replaced without a question, and the working package is removed whether
    // or not the copy succeeds.
    fs::copy_file(pack, target, fs::copy_options::overwrite_existing, ec);
    std::remove(pack.c_str());
    if (ec) {
        // The message uses the folder as the user knows it, in code page 850, not the converted
        // target path.
        say("Fehler", {"Die Datei", shown_dir + "\\" + name, "kann nicht geschrieben werden!"});
        return 0;
    }
    return 1;
}

// ---- The sheets ---------------------------------------------------------------------------

namespace {

// The centre of a sheet on the screen, kept between openings. A negative cx means that it was not
// opened yet and goes to the middle of the screen.
struct SHEET_PLACE {
    int cx = -1, cy = -1;
};
SHEET_PLACE g_export_place, g_import_place;

// Cuts or fills to exactly n characters, as the input fields work on blank-padded text. trimmed()
// undoes it when a field is read.
std::string padded(const std::string& text, size_t n) {
    std::string s = text.substr(0, n);
    s.resize(n, ' ');
    return s;
}

} // namespace

void Export_Position() {
    DETAIL_POSITION* pos = Selected_Position;
    if (!pos || !pos->type) return;
    static char file_name[100];
    std::snprintf(file_name, sizeof file_name, "%s", Package_File_Name(trimmed(pos->name).c_str(), 1).c_str());
    static char folder[201];
    std::snprintf(folder, sizeof folder, "%s", padded("C:\\", 200).c_str());
    static int send, place;
    // Being static, both would keep the last choice; each opening starts anew with mail and the
    // desktop.
    send = 1, place = 1;
    if (g_export_place.cx < 0) g_export_place.cx = NPIXEL_X / 2, g_export_place.cy = NPIXEL_Y / 2;
    // The frame is 320 by 260 pixels around the centre: with the centre at 640, 512 it runs from
    // 480 to 799 and from 382 to 641. Check_Prop_Sheet_Frames gets the addresses and may change
    // these values, so everything below is placed from x0 and y0 afterwards.
    int x0 = g_export_place.cx - 160, y0 = g_export_place.cy - 130, x1 = g_export_place.cx + 159,
        y1 = g_export_place.cy + 129;
    Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 1, "Position in Paketdatei exportieren", 20, 1);
    Add_Alternativ_Button_to_PS(x0 + 20, y0 + 48, 1, 1, 1, 1, "direkt per E-Mail versenden", nullptr, &send);
    Add_Alternativ_Button_to_PS(x0 + 20, y0 + 68, 1, 1, 1, 2, "nur Paketdatei erzeugen", nullptr, &send);
    Draw_Funny_Text_to_PS(x0 + 20, y0 + 108, "Paketdateiname", 4096, 2);
    Draw_Funny_Text_to_PS(x0 + 20, y0 + 142, "speichern unter", 4096, 2);
    const int name_field = Add_Text_to_PS(x0 + 125, y0 + 95, 20, 0, 0, file_name);
    Set_Text_Button_to_ScrollMode(name_field, 99);
    const int p1 = Add_Alternativ_Button_to_PS(x0 + 20, y0 + 152, 0, 4, 2, 1, "Windows-Desktop", nullptr, &place);
    const int p2 = Add_Alternativ_Button_to_PS(x0 + 20, y0 + 172, 0, 4, 2, 2, "Eigene Dateien", nullptr, &place);
    const int p3 = Add_Alternativ_Button_to_PS(x0 + 20, y0 + 194, 0, 4, 2, 3, " ", nullptr, &place);
    const int folder_field = Add_Text_to_PS(x0 + 40, y0 + 192, 28, 0, 0, folder);
    Set_Text_Button_to_ScrollMode(folder_field, 200);
    const int browse = Add_Escape_Area_to_PS(x0 + 283, y0 + 191, x0 + 303, y0 + 211, 0, 5);
    const int cancel = Add_Single_Button_to_PS(x0 + 21, y0 + 231, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x0 + 147, y0 + 231, 1, 0, nullptr, "DETAILS");
    Add_Single_Button_to_PS(x0 + 273, y0 + 231, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_OK_Button(2);
    Set_Windows_Break_Button(3);
    Activate_Prop_Sheet();
    pxDrawTransparentDIB("ppd-logo.bmp", x0 + 165, y0 + 124, x0 + 300, y0 + 184, 0, -1, 255, 0, 0);
    Move_Mouse_Cursor_to_Button_of_PS(cancel, 0, 0);
    // The addresses are handed over before the sheet is used; the values are read after it has
    // closed.
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    // Keeps the fields in step with the choices: name and place matter only when a file is made
    // (send 2), the folder and its browse button only when place is 3 as well. With send 2 and
    // place 1 the name is open and the folder is not.
    auto activity = [&] {
        const int file = send == 2 ? 1 : 0;
        for (int m : {name_field, p1, p2, p3})
            Change_Activity_PS(m, file);
        const int own = send == 2 && place == 3 ? 1 : 0;
        Change_Activity_PS(folder_field, own);
        Change_Activity_PS(browse, own);
        if (own) pxDrawTransparentDIB("expl_but.bmp", x0 + 284, y0 + 192, x0 + 302, y0 + 210, 0, -1, 255, 0, 0);
    };
    int confirmed = 0;
    for (;;) {
        pxFlsh();
        const int r = Edit_Prop_Sheet();
        // The numbers are those given to the elements above: 1 for the way of sending, 4 for the
        // place, 5 for browsing, 2 for OK and 3 for cancelling.
        if (r == 1 || r == 4) {
            activity();
        } else if (r == 5) {
            char chosen[260];
            char chosen_name[100];
            std::snprintf(chosen_name, sizeof chosen_name, "%s", trimmed(file_name).c_str());
            if (Choose_Details_Package_File(chosen, 1, chosen_name)) {
                std::snprintf(file_name, sizeof file_name, "%s", padded(chosen_name, 99).c_str());
                std::string dir = chosen;
                // Splits the chosen path after its last separator: "C:\Pakete\a.x" leaves
                // "C:\Pakete\". Export_Position_Package removes the closing separator again.
                const size_t slash = dir.find_last_of("/\\");
                dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
                std::snprintf(folder, sizeof folder, "%s", padded(dir, 200).c_str());
                activity();
            }
        } else if (r == 2) {
            confirmed = 1;
            break;
        } else if (r == 3 || r < 0) {
            break;
        }
    }
    Undefine_Prop_Sheet();
    pxFlsh();
    // Adds how far the sheet was moved, so it opens there next time, after cancelling too.
    g_export_place.cx += dx;
    g_export_place.cy += dy;
    if (!confirmed) return;
    setMouseCursor(6);
    Export_Position_Package(pos, send, place, file_name, folder);
    setMouseCursor(0);
}

// Asks for a package file, previews it at each change of the name, and loads it as a new position
// after OK. The preview and the loading share `shown` and the remembered package, so what is
// loaded is what was last previewed.
void Import_Package() {
    static char field[260];
    std::snprintf(field, sizeof field, "%s", padded("", 259).c_str());
    if (g_import_place.cx < 0) g_import_place.cx = NPIXEL_X / 2, g_import_place.cy = NPIXEL_Y / 2;
    // The frame is 500 by 430 pixels around the centre; the buttons at the lower edge are placed
    // from y1, the fields from y0.
    int x0 = g_import_place.cx - 250, y0 = g_import_place.cy - 215, x1 = g_import_place.cx + 249,
        y1 = g_import_place.cy + 214;
    Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 1, "Paketdienst", 15, 1);
    Draw_Funny_Text_to_PS(x0 + 372, y1 - 13, "Position laden", 4096, 2);
    Draw_Funny_Text_to_PS(x0 + 13, y0 + 57, "Dateiname des Paketes", 4096, 2);
    Draw_Funny_Text_to_PS(x0 + 13, y0 + 108, "Informationen (Absender, Lieferumfang)", 4096, 2);
    const int name_field = Add_Text_to_PS(x0 + 14, y0 + 64, 54, 1, 4, field);
    Set_Text_Button_to_ScrollMode(name_field, 259);
    Add_Escape_Area_to_PS(x1 - 30, y0 + 64, x1 - 10, y0 + 84, 1, 3);
    const int area = Create_View_Area(x0 + 14, y0 + 116, x1 - 13, y1 - 40, 1, 1);
    Add_Single_Button_to_PS(x0 + 11, y1 - 27, 1, 2, nullptr, &SYMBOLIC_BREAK_RASTER);
    Add_Help_to_PS(x0 + 221, y1 - 27, 1, 0, nullptr, "DETAILS");
    const int ok = Add_Single_Button_to_PS(x1 - 33, y1 - 27, 0, 1, nullptr, &SYMBOLIC_OK_RASTER);
    Set_Windows_Break_Button(2);
    Activate_Prop_Sheet();
    pxDrawTransparentDIB("expl_but.bmp", x1 - 29, y0 + 65, x1 - 11, y0 + 83, 0, -1, 255, 0, 0);
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    // The path that the preview actually read: the decoded package in TEMP, or the typed file when
    // nothing was decoded. It can therefore differ from the text in the field.
    std::string shown;
    Read_Position_Package(area, trimmed(field).c_str());
    int confirmed = 0;
    for (;;) {
        pxFlsh();
        int r = Edit_Prop_Sheet();
        if (r == 3) {
            char chosen[260];
            // Leaving the file dialog without a choice keeps the field and the preview as they
            // are.
            if (!Choose_Details_Package_File(chosen, 0, nullptr)) continue;
            std::snprintf(field, sizeof field, "%s", padded(chosen, 259).c_str());
            Change_Activity_PS(name_field, 1);
            // Falls into the next branch, so a chosen file is decoded and previewed just like a
            // typed name.
            r = 4;
        }
        if (r == 4) {
            // The typed name goes to the platform as it stands (code page 850).
            const std::string typed = trimmed(field);
            shown = Decode_Details_Package(typed.c_str()) ? Details_Temp_File(DETAILS_PACKAGE_NAME)
                                                                          : typed;
            // OK can be used only while the file shown is usable; a change to a foreign or broken
            // file switches it off again.
            Change_Activity_PS(ok, Read_Position_Package(area, shown.c_str()) == PACKAGE_USABLE);
        } else if (r == 1) {
            const std::string typed = trimmed(field);
            // Opens the typed file once more, since it may have gone since the preview. If it
            // cannot be opened, the sheet stays open for a correction.
            if (FILE* f = std::fopen(native(typed).c_str(), "rb")) {
                std::fclose(f);
                confirmed = 1;
                break;
            }
            say("details", {"Die Datei", typed, "kann nicht ge\x94" "ffnet werden!", "Bitte kontrollieren Sie den Dateinamen."});
        } else if (r == 2 || r < 0) {
            break;
        } else if (r >= 0) {
            // What none of the sheet's own elements claimed is offered to the view area, which is
            // redrawn if it made use of it.
            if (Handle_View_Area_Events(area)) Update_View_Area(area);
        }
    }
    // The view area lies inside the sheet and is removed before it.
    Remove_View_Area(area);
    Undefine_Prop_Sheet();
    pxFlsh();
    g_import_place.cx += dx;
    g_import_place.cy += dy;
    // Runs after the sheet is closed and before the package is forgotten, because creating the
    // position needs the type, number and name from the preview.
    if (confirmed) Load_Package_Files(shown.c_str(), 1);
    Forget_Position_Package();
}
