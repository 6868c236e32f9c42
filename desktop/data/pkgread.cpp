// Reading packages: the key values for the package sheet's information
// area, the loader that makes a component of a package (or fills the
// active one from a template) and the uudecoding of mailed packages.
// Packages come from other people: every line is read within bounds and
// only plain file names of the open folder are written.
#include "data_int.h"

#include "deskhist.h"
#include "deskindex.h"
#include "deskmsg.h"
#include "deskstate.h"
#include "deskview.h"

#include "plat/path.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvemouse.h"
#include "qvesheet.h"
#include "qveuucode.h"
#include "qveviewarea.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace deskdata;

// Reads packages for display, decodes mailed ones and loads them onto the desk. Read_Package_Info
// collects the key lines up to END#, and Read_Package_Header draws them and sets Package_Valid.
// Uudecode_Package_File turns mail text into POSTPACK.PCK in the temp folder. Load_Package passes
// over the key lines, then takes header, symbol, history and category blocks in file order and
// finally creates or updates the desktop object. Each step goes on where the one before stopped in
// the stream, so their order is fixed.
int Package_Valid = 0;
// Either pointer may stay null; the loader tests them before the call and uses them only for a new
// component.
PACKAGE_LOAD_HOOKS Package_Load_Hooks = {};

namespace {

constexpr int KEY_LINE_LIMIT = 254;
constexpr size_t TEXT_STORE = 10000;
constexpr int CVR_MAX = 39;
constexpr int CNM_MAX = 16;
constexpr int NAME_LINE_LIMIT = 256;
constexpr int CRLF_LINE_LIMIT = 512;

// Red is the lowest byte, green the next and blue the third, so rgb(0, 0, 140) is 0x208C0000.
constexpr PX_COLOR rgb(int r, int g, int b) { return 0x20000000 | b << 16 | g << 8 | r; }
constexpr PX_COLOR BLACK = rgb(0, 0, 0);
constexpr PX_COLOR LABEL = rgb(0, 0, 140);
constexpr PX_COLOR RULE = rgb(120, 120, 105);
constexpr PX_COLOR TRANSPARENT = rgb(255, 0, 255);
constexpr int FONT = 4096;
constexpr int FONT_EMPHASISED = 0x11000;

// One line of at most `limit` bytes without its line end (LF or CR LF); the
// rest of a longer line is passed over. False at the end of the file.
bool read_line(FILE* f, std::string& line, size_t limit) {
    line.clear();
    int c;
    // Tells an empty line from the end of the file. A last line without a line end is still
    // delivered.
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < limit) line += char(c);
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Holds the cursor to go back to, or -1 when there is none, as without a frame window. There is a
// single slot, so busy_cursor and restore_cursor must be used in pairs and not nested.
int saved_cursor = -1;
void busy_cursor() {
    saved_cursor = -1;
    if (!QVEFrameHandle()) return;
    saved_cursor = currentMouseCursor();
    setMouseCursor(6);
}
void restore_cursor() {
    if (saved_cursor >= 0 && QVEFrameHandle()) setMouseCursor(saved_cursor);
    saved_cursor = -1;
}

// The bytes of one category block, read from the package with a budget.
struct Block {
    FILE* f;
    long long left;
    int get() {
        // A used-up budget looks like the end of the file, so a wrong length inside a block cannot
        // draw bytes from the next one.
        if (left <= 0) return EOF;
        int c = std::fgetc(f);
        if (c == EOF) {
            left = 0;
            return EOF;
        }
        --left;
        return c;
    }
    // Moves the file to the end of the block however much of it was used, so that the next block
    // line is found.
    void skip_rest() {
        while (get() != EOF) {
        }
    }
};

} // namespace

// Returns the number of bytes stored, with the CR LF included, and 0 at the end of the file or for
// unusable arguments. Only the pair CR LF ends a line; a single LF stays in the text. A longer
// line is continued by the next call: with size 5, "abcdef" and its line end come as "abcd" and
// then "ef" with CR LF.
int Read_Crlf_Line(FILE* stream, char* buffer, int size) {
    if (!stream || !buffer || size <= 0) return 0;
    int n = 0;
    int c;
    while (n < size - 1 && (c = std::fgetc(stream)) != EOF) {
        buffer[n++] = char(c);
        if (c == '\n' && n >= 2 && buffer[n - 2] == '\r') break;
    }
    buffer[n] = 0;
    return n;
}

void Show_Unpack_Error() {
    const std::string lines[] = {"Die Daten in der Paketdatei sind", u("unvollständig oder enthalten Formatfehler,"),
                                 u("die das Entpacken unmöglich machen!"), " ",
                                 u("Die Dateien zum Bauteil können nicht"), u("vollständig erzeugt werden.")};
    // With a sink installed the title travels as the first line, and no box is drawn.
    if (Desk_Message_Sink) {
        std::vector<const char*> p{"Fehler beim Entpacken"};
        for (const std::string& l : lines)
            p.push_back(l.c_str());
        Desk_Message_Sink(p.data(), int(p.size()));
        return;
    }
    // The busy cursor may be showing when this is called during a load, so it is changed for the
    // message and put back afterwards.
    const int cursor = QVEFrameHandle() ? currentMouseCursor() : -1;
    if (cursor >= 0) setMouseCursor(0);
    Init_Message();
    Set_Message_Title("Fehler beim Entpacken");
    Set_Message_Symbol(3, 0, 0, 0);
    for (const std::string& l : lines)
        Fill_Message(l.c_str());
    Draw_Message();
    if (cursor >= 0) setMouseCursor(cursor);
}

// Returns 0 only when there is no path or the file cannot be opened. A 1 does not mean a usable
// package: the caller has to look at is_package and loadable.
int Read_Package_Info(const char* path, PACKAGE_INFO* info) {
    *info = PACKAGE_INFO{};
    std::string p = trim(path ? path : "");
    if (p.empty()) return 0;
    FILE* f = std::fopen(plat_native(p).c_str(), "rb");
    if (!f) return 0;
    info->opened = 1;
    std::string line;
    // Only the first 15 characters are compared, so further text after them on the line is
    // accepted.
    if (!read_line(f, line, KEY_LINE_LIMIT) || line.compare(0, 15, "QVE-PostPack V1") != 0) {
        std::fclose(f);
        return 1;
    }
    info->is_package = 1;
    size_t used = 0;
    struct Single {
        const char* key;
        std::string* value;
        int* has;
    } singles[] = {{"DAT=", &info->dat, &info->has_dat}, {"SRV=", &info->srv, &info->has_srv},
                   {"VER=", &info->ver, &info->has_ver}, {"DSK=", &info->dsk, &info->has_dsk},
                   {"OBJ=", &info->obj, &info->has_obj}, {"PTH=", &info->pth, &info->has_pth},
                   {"CLS=", &info->cls, &info->has_cls}, {"CLN=", &info->cln, &info->has_cln}};
    while (read_line(f, line, KEY_LINE_LIMIT)) {
        if (line.compare(0, 4, "END#") == 0) break;
        if (line.size() < 4) continue;
        // The equals sign is part of the key. Unknown keys, such as the CTS= line the writer puts
        // out, are passed over.
        const std::string key = line.substr(0, 4);
        const std::string value = line.substr(4);
        std::vector<std::string>* list = key == "CVR=" ? &info->cvr : key == "CNM=" ? &info->cnm : nullptr;
        Single* single = nullptr;
        for (Single& s : singles)
            if (key == s.key) single = &s;
        if (!list && !single) continue;
        // The values share one store of 10,000 bytes: a value that would not
        // fit ends the reading.
        if (used + value.size() + 1 > TEXT_STORE) break;
        // A value costs its length plus one. A repeated key replaces the earlier value but is
        // charged again.
        used += value.size() + 1;
        if (single) {
            *single->value = value;
            *single->has = 1;
        } else {
            const size_t max = list == &info->cvr ? CVR_MAX : CNM_MAX;
            // A full list keeps its size and its last entry is replaced, so a 40th CVR line takes
            // the place of the 39th.
            if (list->size() >= max) list->back() = value;
            else list->push_back(value);
        }
    }
    std::fclose(f);
    // A package with an SRV key carries a service message and no component, so it can be shown but
    // not loaded.
    info->loadable = !info->has_srv;
    return 1;
}

// Returns 0 in every case; the outcome is in Package_Valid, which is cleared first and set only in
// the branch that shows a component.
int Read_Package_Header(int area, const char* path) {
    Clear_Scrollable_View_Area(area);
    Package_Valid = 0;
    PACKAGE_INFO info;
    Read_Package_Info(path, &info);
    auto background = [&] { Add_View_Area_Bitmap(area, "ppd-Background.bmp", 105, 70, 300, 260, TRANSPARENT); };
    if (!info.opened) {
        background();
    } else if (!info.is_package) {
        background();
        Add_View_Area_Text(area, 15, 25, "Die Datei ist keine QVE-Paketdienst-Datei", FONT, BLACK, 0);
    } else if (info.has_srv) {
        if (info.srv == "DETAILS") {
            Add_View_Area_Bitmap(area, "PPD-Details-Message.bmp", 30, 15, 318, 287, TRANSPARENT);
        } else if (info.srv == "R7-DUNO") {
            Add_View_Area_Bitmap(area, "PPD-Duno-Message.bmp", 18, 7, 331, 295, TRANSPARENT);
        } else {
            background();
            Add_View_Area_Text(area, 15, 25, u("Die QVE-Paketdienst-Datei enthält keine Bauteildaten!").c_str(), FONT,
                               BLACK, 0);
        }
    } else {
        Package_Valid = 1;
        background();
        auto heading = [&](int y, const char* text, int rule_y) {
            Add_View_Area_Text(area, 15, y, text, FONT_EMPHASISED, BLACK, 0);
            Add_View_Area_Line(area, 15, rule_y, 430, rule_y, RULE);
            Add_View_Area_Line(area, 15, rule_y + 1, 430, rule_y + 1, RULE);
        };
        // Takes y by reference and moves it down one line, so a missing key leaves no gap. With
        // version and desk present y goes from 45 to 75, the next heading stands at 85 and its
        // rows begin at 110.
        auto row = [&](int& y, const char* label, const std::string& value, bool emphasised) {
            Add_View_Area_Text(area, 15, y, label, FONT, LABEL, 0);
            Add_View_Area_Text(area, 115, y, value.c_str(), emphasised ? FONT_EMPHASISED : FONT, BLACK, 0);
            y += 15;
        };
        heading(25, "QVE-System des Absenders", 31);
        int y = 45;
        if (info.has_ver) row(y, "QVE-Version:", info.ver, false);
        if (info.has_dsk) row(y, "Schreibtisch:", info.dsk, false);
        heading(y + 10, "Bauteil", y + 16);
        y += 35;
        if (info.has_dat) row(y, "gepackt am:", info.dat, false);
        if (info.has_obj) row(y, "Bezeichnung:", info.obj, false);
        if (info.has_pth) row(y, "Pfad:", info.pth, false);
        if (info.has_cls) row(y, "Programm:", info.cls, true);
        for (size_t i = 0; i < info.cvr.size(); ++i) {
            // The label stands only beside the first of the version lines.
            if (i == 0) Add_View_Area_Text(area, 15, y, "Version:", FONT, LABEL, 0);
            Add_View_Area_Text(area, 115, y, info.cvr[i].c_str(), FONT, BLACK, 0);
            y += 15;
        }
        if (info.has_cln) row(y, "Problemklasse:", info.cln, true);
        heading(y + 10, "Lieferumfang", y + 16);
        y += 35;
        for (const std::string& c : info.cnm) {
            Add_View_Area_Text(area, 15, y, c.c_str(), FONT, BLACK, 0);
            y += 15;
        }
    }
    Layout_Scrollable_View_Area(area);
    return 0;
}

// Returns 1 when the text was decoded up to its closing line. A 0 also covers a file that is
// already a plain package and needs no decoding.
int Uudecode_Package_File(const char* path) {
    FILE* in = std::fopen(plat_native(trim(path ? path : "")).c_str(), "rb");
    if (!in) return 0;
    std::string line;
    if (read_line(in, line, 79) && line.compare(0, 12, "QVE-PostPack") == 0) {
        std::fclose(in);
        return 0;
    }
    // The test above has used up the first line, which may itself be the begin line.
    std::rewind(in);
    bool begun = false;
    // Whatever stands before the begin line, such as the head of a mail, is passed over.
    while (read_line(in, line, 79))
        if (line.compare(0, 22, "begin 666 QVE-Postpack") == 0) {
            begun = true;
            break;
        }
    if (!begun) {
        std::fclose(in);
        return 0;
    }
    // Written beside the package and renamed at the end: the text may be
    // POSTPACK.PCK itself, which must not be emptied while it is read.
    const std::string decoded = temp_file("POSTPACK.DEC");
    FILE* out = create_target(decoded, 0600);
    if (!out) {
        std::fclose(in);
        return 0;
    }
    int result = 0;
    unsigned char bytes[64];
    while (read_line(in, line, 79)) {
        if (line.empty()) continue;
        // The backquote stands for length zero and ends the data. The result becomes 1 only here,
        // so a text that breaks off earlier gives 0.
        if (line[0] == '`') {
            result = 1;
            break;
        }
        // A line that announces more bytes than its characters hold, or
        // more than a line carries, is no line of a package.
        const int n = Uudecode_Line(line.c_str(), bytes);
        if (n < 0) break;
        std::fwrite(bytes, 1, size_t(n), out);
    }
    std::fclose(in);
    if (std::fclose(out) != 0) result = 0;
    if (std::rename(plat_native(decoded).c_str(), plat_native(temp_file("POSTPACK.PCK")).c_str()) != 0) {
        remove_file(decoded);
        result = 0;
    }
    return result;
}

// Mode 0 puts the files under the active object's name and creates no new object.
int Load_Template_Package(const char* path) {
    return Load_Package(path, 0);
}

// Mode 1 makes a new component, another mode fills the active one. Damage before the category
// blocks ends the load with 0. A damaged category block merely ends the reading, or that block's
// part of it, and the result is still 1 with the files that had arrived. The object is reported
// through created only on success; before that *created is null.
int Load_Package(const char* path, int mode, DESKTOP_OBJECT** created) {
    if (created) *created = nullptr;
    const std::string package = trim(path ? path : "");
    FILE* f = std::fopen(plat_native(package).c_str(), "rb");
    if (!f) {
        say({"Die Paketdatei", package, u("kann nicht geöffnet werden!")});
        return 0;
    }
    busy_cursor();
    std::vector<std::string> made; // files of a new component, removed when the load fails
    // Closes the package, so its caller must return at once. Files are removed only in mode 1;
    // otherwise they carry the names of an existing component and stay.
    auto give_up = [&](bool unpack_error) {
        std::fclose(f);
        if (unpack_error) Show_Unpack_Error();
        if (mode == 1)
            for (const std::string& m : made)
                remove_file(m);
        restore_cursor();
        return 0;
    };
    std::string line;
    bool end_found = false;
    while (read_line(f, line, CRLF_LINE_LIMIT))
        if (line.compare(0, 4, "END#") == 0) {
            end_found = true;
            break;
        }
    if (!end_found) return give_up(true);
    // The header line "0 «Header» n", then "QVE-V1.0", the depth and the
    // folder lines.
    while (read_line(f, line, CRLF_LINE_LIMIT) && trim(line).empty()) {
    }
    if (line.compare(0, 10, "0 \xAEHeader\xAF") != 0) return give_up(true);
    if (!read_line(f, line, CRLF_LINE_LIMIT) || !read_line(f, line, CRLF_LINE_LIMIT)) return give_up(true);
    long depth = std::strtol(line.c_str(), nullptr, 10);
    // A text that is no number gives depth 0 and no folder lines. A depth larger than the file
    // ends with the file, so it cannot keep the loop running.
    for (long i = 0; i < depth; ++i)
        if (!read_line(f, line, CRLF_LINE_LIMIT)) return give_up(true);
    if (!read_line(f, line, CRLF_LINE_LIMIT)) return give_up(true);
    short kind = 0, sub = 0, x = 0, y = 0;
    unsigned short changed = 0, compressed = 0, state = 0;
    long old_id = 0;
    char old_name[13];
    // All nine fields must be there. The width of 12 keeps the name and its closing zero within
    // the 13 bytes of old_name.
    if (std::sscanf(line.c_str(), "%hd%hd%hx%hx%hx%hd%hd%ld%12s", &kind, &sub, &changed, &compressed, &state, &x, &y,
                    &old_id, old_name) != 9)
        return give_up(true);
    std::string display;
    // The display name stands between the marks 0xAE and 0xAF. Without the closing mark the rest
    // of the line is taken, without the opening one the name stays empty, and more than 99 bytes
    // are cut.
    if (size_t open = line.find('\xAE'); open != std::string::npos) {
        size_t close = line.find('\xAF', open + 1);
        display = line.substr(open + 1, (close == std::string::npos ? line.size() : close) - open - 1);
        if (display.size() > 99) display.resize(99);
    }

    char target[13] = "";
    if (mode == 1) {
        // Only the name is settled here; the object itself is made after the files have been
        // written.
        if (!Find_Free_Object_Name(target)) {
            say({"Im Projektordner ist kein", "Objektname mehr frei!"});
            return give_up(false);
        }
    } else {
        if (!Active_Desk_Object) return give_up(false);
        std::snprintf(target, sizeof target, "%s", Active_Desk_Object->name);
    }
    const std::string base = target;

    // The symbol: layers of a colour line and 256 words, up to the header's
    // 0xFE line.
    std::string mask_text;
    bool fe = false;
    // The symbol is collected in memory first, so a package that breaks off here has not yet
    // touched a file.
    while (read_line(f, line, CRLF_LINE_LIMIT)) {
        if (!line.empty() && static_cast<unsigned char>(line[0]) == 0xFE) {
            fe = true;
            break;
        }
        mask_text += line + "\n";
    }
    if (!fe) return give_up(true);
    const std::string msk = base + ".MSK";
    FILE* m = create_target(msk);
    if (!m) {
        say({"Die Datei", msk, "kann nicht angelegt werden!"});
        return give_up(false);
    }
    made.push_back(msk);
    {
        const char* p = mask_text.c_str();
        for (;;) {
            char* end = nullptr;
            // Numbers are read across line ends, so the layout of the lines does not matter. When
            // no further number follows, the symbol is finished.
            long colour = std::strtol(p, &end, 10);
            if (end == p) break;
            p = end;
            unsigned short words[256];
            int w = 0;
            for (; w < 256; ++w) {
                unsigned long v = std::strtoul(p, &end, 16);
                if (end == p) break;
                words[w] = static_cast<unsigned short>(v);
                p = end;
            }
            // A layer is written only after its 256 words have been read, so an incomplete last
            // one leaves nothing in the file.
            if (w < 256) break;
            std::fprintf(m, "%d\n", int(colour));
            // The words go out again as 16 rows of 16 hexadecimal numbers.
            for (int r = 0; r < 16; ++r) {
                for (int c = 0; c < 16; ++c)
                    std::fprintf(m, "%hx ", words[r * 16 + c]);
                std::fputc('\n', m);
            }
        }
    }
    const bool msk_ok = std::fclose(m) == 0;
    const std::string his = base + ".HIS";
    // The history is not started when the symbol file failed to close properly; the message below
    // then names the symbol file.
    FILE* h = msk_ok ? create_target(his) : nullptr;
    if (!h) {
        say({"Die Datei", msk_ok ? his : msk, "kann nicht angelegt werden!"});
        return give_up(false);
    }
    made.push_back(his);
    // Used a second time: it now tells whether the history reached its 0xFE line. If not, the loop
    // over the category blocks is not entered.
    fe = false;
    while (read_line(f, line, CRLF_LINE_LIMIT)) {
        if (!line.empty() && static_cast<unsigned char>(line[0]) == 0xFE) {
            fe = true;
            break;
        }
        std::fputs(line.c_str(), h);
        std::fputc('\n', h);
    }
    if (std::fclose(h) != 0) {
        say({"Die Datei", his, "kann nicht geschrieben werden!"});
        return give_up(false);
    }

    // The category blocks.
    unsigned present = 0;
    while (fe) {
        // The normal end too: after the last block there is no further line to read.
        if (!read_line(f, line, CRLF_LINE_LIMIT)) break; // the empty line
        if (!read_line(f, line, CRLF_LINE_LIMIT)) break;
        int k = 0;
        long long size = -1;
        char short_name[4] = "";
        {
            const char* p = line.c_str();
            char* end = nullptr;
            // Takes the block line apart. "3 «DEF» 1223" gives number 3, short name DEF and 1223
            // bytes.
            k = int(std::strtol(p, &end, 10));
            if (end == p || std::strncmp(end, " \xAE", 2) != 0) break;
            p = end + 2;
            const char* close = std::strchr(p, '\xAF');
            // The short name must have one to three characters, which with the closing zero fills
            // short_name exactly.
            if (!close || close - p > 3 || close == p) break;
            std::memcpy(short_name, p, size_t(close - p));
            short_name[close - p] = 0;
            p = close + 1;
            if (*p != ' ') break;
            size = std::strtoll(p + 1, &end, 10);
            if (end == p + 1 || size < 0) break;
        }
        // Keeps the shift below within the range of the category bits.
        if (k < 1 || k > DATA_CATEGORY_MAX) break;
        present |= 1u << (k - 1);
        // The CAD category's files belong in the desk's CAD folder under
        // the component's object id (the new one for a new component), as
        // the backup loader puts them.
        std::string prefix = base;
        if (Is_Cad_Category(short_name)) {
            // The new object does not exist yet, so its id is reckoned as the highest one plus 1.
            // It has to agree with what Next_Object_Id hands out further down, or the drawings
            // would belong to another id.
            const long id = mode == 1 ? DESK.max_oid + 1 : (Active_Desk_Object ? long(Active_Desk_Object->id) : 0);
            const std::string cad = Cad_Folder();
            std::error_code ec;
            // The error code form throws no exception; if the folder is missing, creating the file
            // in it fails and is reported there.
            std::filesystem::create_directories(plat_native(cad), ec);
            prefix = cad + "\\" + std::to_string(id);
        }
        Block b{f, size};
        // The byte is counted against the block but not evaluated, since archives and plain files
        // are stored in the same entry form.
        b.get(); // the type byte
        int c = b.get();
        // An entry is 0xFE, a head line, the content and perhaps a time stamp. After each one c
        // holds the byte that decides whether another entry follows.
        while (c == 0xFE) {
            std::string head;
            // A head beyond the limit is cut, but its line is still read to the end.
            while ((c = b.get()) != EOF && c != '\n')
                if (head.size() < NAME_LINE_LIMIT) head += char(c);
            // The name runs up to the head's last blank (it may be empty:
            // a file named like the component).
            size_t blank = head.find_last_of(' ');
            char* end = nullptr;
            // The size follows the last blank, so a name may contain blanks itself. "_DEF.#C#
            // 1200" gives the name _DEF.#C# and 1200 bytes.
            long long entry_size = blank == std::string::npos ? -1 : std::strtoll(head.c_str() + blank + 1, &end, 10);
            if (c == EOF || blank == std::string::npos || end == head.c_str() + blank + 1 || entry_size < 0) {
                Show_Unpack_Error();
                break;
            }
            const std::string name = head.substr(0, blank);
            FILE* out = nullptr;
            std::string file = prefix + name;
            // With a refused name out stays null, yet the content is read all the same, so that
            // the next entry is found in its place.
            if (Is_Plain_Stored_Name(name.c_str())) {
                out = create_target(file);
                if (!out) {
                    say({"Die Datei", file, "kann nicht angelegt werden!"});
                    return give_up(false);
                }
                made.push_back(file);
            } else {
                // Only names of the folder itself: the entry is passed over.
                Show_Unpack_Error();
            }
            long long copied = 0;
            char piece[256];
            while (copied < entry_size) {
                int n = 0;
                // The byte count is tested before b.get(), so no byte beyond the entry is taken.
                // An entry of 600 bytes is copied in pieces of 256, 256 and 88.
                while (n < int(sizeof piece) && copied + n < entry_size && (c = b.get()) != EOF)
                    piece[n++] = char(c);
                if (out) std::fwrite(piece, 1, size_t(n), out);
                copied += n;
                // Ends the copying when the block runs out first; the comparison below then
                // reports the shortfall.
                if (n == 0 || (c == EOF && copied < entry_size)) break;
            }
            if (out && std::fclose(out) != 0) {
                say({"Die Datei", file, "kann nicht geschrieben werden!"});
                return give_up(false);
            }
            if (copied < entry_size) {
                Show_Unpack_Error();
                break;
            }
            c = b.get();
            if (c == 0xF0) {
                std::string stamp;
                // Reads up to the second 0xF0 and keeps no more than 43 characters of the stamp.
                while ((c = b.get()) != EOF && c != 0xF0)
                    if (stamp.size() < 43) stamp += char(c);
                int date = 0, time = 0;
                // The time is set after the file has been closed, as a later write would change it
                // again.
                if (out && std::sscanf(stamp.c_str(), "%d%d", &date, &time) == 2)
                    Set_File_Dos_Time(file.c_str(), unsigned(date) & 0xFFFF, unsigned(time) & 0xFFFF);
                c = b.get();
            }
        }
        b.skip_rest();
    }
    std::fclose(f);

    DESKTOP_OBJECT* o = nullptr;
    bool mapped = false;
    if (mode == 1) {
        o = New_Desk_Object(target);
        if (!o) {
            // The same clean-up as in give_up, done by hand because the package is already closed
            // and must not be closed twice.
            for (const std::string& made_file : made)
                remove_file(made_file);
            restore_cursor();
            return 0;
        }
        std::snprintf(o->name, sizeof o->name, "%s", target);
        o->state = 0;
        o->kind = kind;
        o->sub = sub;
        o->changed_mask = changed;
        o->compressed_mask = compressed;
        o->id = int32_t(Next_Object_Id());
        o->class_entry = Find_Program_Class(sub);
        if (!o->class_entry) {
            // A class this installation knows under another number (the
            // alias list); without one the number stays as packed.
            const int alias = Map_Program_Class(sub);
            if (alias >= 0) {
                o->sub = int16_t(alias);
                o->class_entry = Find_Program_Class(o->sub);
            }
            // Remembers that the class was not known under the packed number, so the category bits
            // of the package may not fit the class entry now in use.
            mapped = true;
        }
        std::snprintf(o->display_name, sizeof o->display_name, "%s", display.c_str());
        const std::string dashes(38, '-');
        Write_History_Entry(target, dashes.c_str(), 0);
        Write_History_Entry(target, "als Paket vom QVE-Paketservice geladen", 0);
        Write_History_Entry(target, dashes.c_str(), 0);
    } else {
        // Not null here, since the load was given up earlier without an active object. Its class,
        // id and place on the desk stay as they are; the display name comes from the package.
        o = Active_Desk_Object;
        std::snprintf(o->display_name, sizeof o->display_name, "%s", display.c_str());
        const std::string dashes(38, '-');
        Write_History_Entry(target, dashes.c_str(), 0);
        Write_History_Entry(target, "aus Vorlagenverwaltung geladen", 0);
        Write_History_Entry(target, dashes.c_str(), 0);
    }
    // Drops the compressed bit of categories that did not arrive: a mask of 5 with only category 3
    // present (bit value 4) becomes 4.
    o->compressed_mask = uint16_t(o->compressed_mask & present);
    // For a mapped class the mask is worked out anew from the archives now on disk. Category j
    // counts as compressed when a file such as ABCD_DEF.#C# exists under the component's name.
    if (mapped && o->class_entry && o->class_entry->category_count > 0) {
        uint16_t rebuilt = 0;
        for (int j = 0; j < o->class_entry->category_count && j < DATA_CATEGORY_MAX; ++j)
            if (file_exists(base + "_" + o->class_entry->categories[j].short_name + ".#C#"))
                rebuilt = uint16_t(rebuilt | (1u << j));
        o->compressed_mask = rebuilt;
    }
    if (mode == 1) {
        int px = 0, py = 0;
        // The position is taken over only when the hook reports success; otherwise the object
        // keeps the one it was created with.
        if (Package_Load_Hooks.place && Package_Load_Hooks.place(o, &px, &py)) {
            o->x = int16_t(px);
            o->y = int16_t(py);
        }
        if (Package_Load_Hooks.redraw) Package_Load_Hooks.redraw();
    }
    if (created) *created = o;
    restore_cursor();
    return 1;
}
