// The package writer: %TEMP%\POSTPACK.PCK for the active component with the
// categories chosen in Data_Condition: the key lines (CR LF), the header
// block in the backup header's layout, one block per category ("U" its
// files, "C" its archive), optionally uuencoded for mail.
#include "data_int.h"

#include "catwalk.h"
#include "deskdrive.h"
#include "deskmsg.h"
#include "deskview.h"

#include "plat/clock.h"
#include "plat/path.h"
#include "plat/registry.h"
#include "qveenv.h"
#include "qveframe.h"
#include "qvetoolbusy.h"
#include "qveuucode.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace deskdata;

// Builds a component's package in the temp folder and can turn it into mail text.
// Write_Package_In_Form writes the key lines, then the header, then one block per chosen category;
// header and blocks are first made in files of their own, because their length stands in front of
// them. It works on the globals Data_Condition and Active_Desk_Object, so the table must be filled
// and the choices made beforehand. The category walks write to Backup_Output_Handle and report
// trouble through the Backup_ flags. Uuencode_Package_File then replaces the finished package by
// its text form.
std::string Package_Mail_Subject;

namespace {

// Takes off blanks at both ends but no tabs; null or nothing but blanks gives an empty string.
std::string trimmed(const char* text) {
    std::string s(text ? text : "");
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Appends a file's bytes; false when it cannot be read whole or the output
// fails.
bool append_file(FILE* out, const std::string& path) {
    FILE* in = std::fopen(plat_native(path).c_str(), "rb");
    if (!in) return false;
    // One buffer of 65536 bytes is shared by successive calls, so two calls must not run at the
    // same time.
    static std::vector<char> block(1 << 16);
    size_t n;
    bool ok = true;
    while ((n = std::fread(block.data(), 1, block.size(), in)) > 0)
        if (std::fwrite(block.data(), 1, n, out) != n) {
            ok = false;
            break;
        }
    // fread returns 0 at the end of the file as well as on an error; only ferror tells the two
    // apart.
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    return ok;
}

// The progress display of one run. A bar of -1 means there is none, and set and end then leave the
// bar alone, so the writer need not care whether the strip could be opened. There is no
// destructor: a return path after start has to call end itself. The bar is removed before the
// strip that holds it.
struct Strip {
    int bar = -1;
    bool open = false;
    void start() {
        open = Open_Progress_Strip("Erzeuge Paketdatei") != 0;
        if (open) bar = Step_Progress_Strip(250);
    }
    void set(double f) {
        if (bar >= 0) Set_Progress(bar, f);
    }
    void end() {
        if (bar >= 0) Remove_Progress_Bar(bar);
        bar = -1;
        if (open) Close_Progress_Strip();
        open = false;
    }
};

// An empty list shows nothing; fail uses that when the user has already seen a message.
void cannot_make(std::initializer_list<std::string> lines) {
    if (lines.size()) say(lines);
}

} // namespace

std::string Uuencode_Line(const unsigned char* b, int n) {
    // The longest package line has 45 bytes, which gives 1 + 15 * 4 = 61 characters and the
    // closing zero. A larger n would need a larger buffer.
    char line[64];
    return ::Uuencode_Line(b, line, n);
}

namespace {

// A whole line of 45 bytes: "M" and fifteen groups of four characters, the
// line coder's result without its checks per group (every line of a
// package but the last one).
char* encode_full_line(const unsigned char* b, char* out) {
    // Entry v is the character with code 32 + v, except that 0 is written as a backquote and not
    // as a blank.
    static constexpr char six[65] = "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
    *out++ = 'M';
    for (int i = 0; i < 45; i += 3) {
        // Three bytes form 24 bits that are cut into four groups of six. The bytes 43 61 74 (hex)
        // give 16, 54, 5 and 52, written as 0V%T.
        const uint32_t v = uint32_t(b[i]) << 16 | uint32_t(b[i + 1]) << 8 | b[i + 2];
        out[0] = six[v >> 18];
        out[1] = six[(v >> 12) & 63];
        out[2] = six[(v >> 6) & 63];
        out[3] = six[v & 63];
        out += 4;
    }
    return out;
}

} // namespace

// Writes the text beside the package and puts it in the package's place only when it is complete.
// Returns 1 when the text form has taken over the package's name, otherwise 0.
int Uuencode_Package_File() {
    const std::string pack = temp_file("POSTPACK.PCK"), uue = temp_file("POSTPACK.UUE");
    FILE* in = std::fopen(plat_native(pack).c_str(), "rb");
    if (!in) return 0;
    FILE* out = create_target(uue, 0600);
    if (!out) {
        std::fclose(in);
        return 0;
    }
    // Unbuffered: whole blocks are read and their text written at once.
    std::setvbuf(in, nullptr, _IONBF, 0);
    std::setvbuf(out, nullptr, _IONBF, 0);
    constexpr size_t LINES = 4096;
    // The block is a whole multiple of 45 bytes, so full reads leave no short line in the middle
    // of the text. A short line can arise only from the last read.
    std::vector<unsigned char> block(45 * LINES);
    // A line is at most 61 characters and CR LF; the opening line goes
    // before the first block.
    std::vector<char> text(LINES * 63 + 64);
    static const char opening[] = "\r\nbegin 666 QVE-Postpack\r\n";
    // The opening text waits in the buffer and goes out with the first block, or with the closing
    // lines if the package is empty.
    char* p = std::copy(opening, opening + sizeof opening - 1, text.data());
    bool ok = true;
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), in)) > 0) {
        for (size_t i = 0; i < got; i += 45) {
            // A rest of 100 bytes gives lines of 45, 45 and 10 bytes.
            const int n = int(got - i < 45 ? got - i : 45);
            if (n == 45) {
                p = encode_full_line(block.data() + i, p);
            } else {
                ::Uuencode_Line(block.data() + i, p, n);
                // The coder ends its line with a zero; p moves onto that zero and the CR
                // overwrites it.
                p += std::strlen(p);
            }
            *p++ = '\r';
            *p++ = '\n';
        }
        const size_t len = size_t(p - text.data());
        if (std::fwrite(text.data(), 1, len, out) != len) ok = false;
        p = text.data();
    }
    if (std::ferror(in)) ok = false;
    // The single backquote is a line of length zero. Uudecode_Package_File takes it as the end of
    // the data and reports a text without it as incomplete.
    static const char closing[] = "`\r\nend\r\n";
    p = std::copy(closing, closing + sizeof closing - 1, p);
    const size_t len = size_t(p - text.data());
    if (std::fwrite(text.data(), 1, len, out) != len) ok = false;
    std::fclose(in);
    // Closing can still report a failed write, so its result counts before the package is
    // replaced.
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
        // The package stays as it was; the half text goes.
        remove_file(uue);
        return 0;
    }
    remove_file(pack);
    return std::rename(plat_native(uue).c_str(), plat_native(pack).c_str()) == 0 ? 1 : 0;
}

PACKAGE_SENDER Read_Package_Sender() {
    PACKAGE_SENDER sender;
    // Pairs each registry name with the field it fills. A value that cannot be read is passed over
    // and its field keeps its initial state.
    const struct {
        const char* name;
        std::string* value;
    } texts[] = {{"Kennung", &sender.id},
                 {"Organisation", &sender.org},
                 {"Support", &sender.support},
                 {"Adresse", &sender.address}};
    for (const auto& t : texts) {
        PLAT_REG_TYPE type;
        std::string value;
        if (plat_reg_get_string(PLAT_HIVE_USER, PACKAGE_SENDER_KEY, t.name, &type, value) != PLAT_REG_OK) continue;
        // A key line ends at its line end: a stored line break would start
        // a line of its own in the package.
        value = value.substr(0, value.find_first_of("\r\n"));
        *t.value = value;
    }
    return sender;
}

// Without a form there are no sender lines, the path is the current folder and the header keeps
// the view's depth.
int Write_Package(int compress, int uuencode) { return Write_Package_In_Form(nullptr, compress, uuencode); }

// Returns 1 when the package is finished, and 0 after the user has been shown a message. The form
// may be null, and each use of it tests for that.
int Write_Package_In_Form(const PACKAGE_FORM* form, int compress, int uuencode) {
    DATA_CONDITION* dc = &Data_Condition;
    DESKTOP_OBJECT* o = Active_Desk_Object;
    Connect_Data_Actions();
    const std::string pack_path = temp_file("POSTPACK.PCK");
    FILE* pack = create_target(pack_path, 0600);
    if (!pack) {
        say({pack_path, u("Datei kann nicht geöffnet werden")});
        return 0;
    }
    Strip strip;
    strip.start();
    const PROGRAM_CLASS* cls = dc->class_entry;
    const int categories = Data_Category_Count(dc);

    // The key part.
    std::fputs("QVE-PostPack V1\r\n", pack);
    PLAT_TIME t{};
    // If the local time cannot be had, the date line falls back to 1 January 1970, a Thursday, and
    // so keeps its usual form.
    if (!plat_local_time(plat_time_now(), &t)) t = PLAT_TIME{1970, 1, 1, 0, 0, 0, 4, 0};
    static const char* const weekdays[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    std::fprintf(pack, "DAT=%s %02d.%02d.%04d (%02d:%02d)\r\n", weekdays[t.wday >= 0 && t.wday < 7 ? t.wday : 0],
                 t.day, t.month, t.year, t.hour, t.minute);
    std::fprintf(pack, "VER=%s\r\n", Desk_Version_Text().c_str());
    if (form && form->sender_lines) {
        const PACKAGE_SENDER sender = Read_Package_Sender();
        std::fprintf(pack, "#ID=%s\r\n", sender.id.c_str());
        if (!sender.org.empty()) std::fprintf(pack, "ORG=%s\r\n", sender.org.c_str());
        if (!sender.support.empty()) std::fprintf(pack, "SUP=%s\r\n", sender.support.c_str());
    }
    if (const char* name = QVEGetEnv("NAME")) std::fprintf(pack, "DSK=%s\r\n", name);
    std::fprintf(pack, "OBJ=%s\r\n", o ? o->display_name : "");
    std::string here;
    if (form && form->folder) {
        here = form->folder;
    } else {
        char cwd[4096];
        here = ::getcwd(cwd, sizeof cwd) ? plat_path_from_native(cwd) : ".";
    }
    // A folder C:\WORK and the name ABCD give PTH=C:\WORK\ABCD*.*.
    std::fprintf(pack, "PTH=%s\\%s*.*\r\n", here.c_str(), dc->name);
    std::fprintf(pack, "CLS=%s\r\n", cls ? cls->folder : "");
    std::fprintf(pack, "CLN=%s\r\n", cls ? cls->class_name : "");
    Package_Mail_Subject = std::string(cls ? cls->folder : "") + "-Bauteil";
    if (cls) {
        const char* exec = QVEGetEnv("EXEC");
        std::string version = std::string(exec ? exec : "") + "\\" + cls->folder + "\\VERSION";
        if (FILE* v = std::fopen(plat_native(version).c_str(), "rb")) {
            char line[512];
            // Each line of the program's VERSION file becomes a CVR line. A line longer than 511
            // characters is spread over several of them.
            while (std::fgets(line, sizeof line, v)) {
                size_t n = std::strlen(line);
                // The file is opened in binary mode, so a CR is still there and has to go along
                // with the LF.
                while (n && (line[n - 1] == '\n' || line[n - 1] == '\r'))
                    line[--n] = 0;
                std::fprintf(pack, "CVR=%s\r\n", line);
            }
            std::fclose(v);
        }
    }
    int chosen = 0;
    for (int i = 0; i < categories; ++i)
        if (dc->chosen[i]) ++chosen;
    std::fprintf(pack, "CTS= %d\r\n", chosen);
    // cls needs no test here: without a class the category count is 0 and the loop does not run.
    for (int i = 0; i < categories; ++i)
        if (dc->chosen[i]) std::fprintf(pack, "CNM=%s\r\n", trimmed(cls->categories[i].long_name).c_str());
    // END# stops the readers of the key lines; the loader passes over the empty line before it
    // expects the header.
    std::fputs("END#\r\n\r\n", pack);

    // The header block: it tells the receiver which categories arrive
    // compressed.
    const std::string header_path = temp_file("HEADER.PCK");
    FILE* header = create_target(header_path, 0600);
    if (!header) {
        say({header_path, u("Datei kann nicht geöffnet werden")});
        std::fclose(pack);
        strip.end();
        return 0;
    }
    // The header has to show the categories as they will travel, so their bits are added to the
    // object's mask for the time of writing. The old mask is put back right after, because the
    // component's own files are not being compressed.
    uint16_t old_mask = o ? o->compressed_mask : 0;
    // The CAD category's files lie outside the project folder and are
    // never packed into an archive: they travel as they are.
    auto packs_compressed = [&](int i) {
        // False also for a category that is already compressed: its existing archive is copied by
        // the walk and not packed a second time.
        return compress && !dc->compressed[i] && !Is_Cad_Category(cls->categories[i].short_name);
    };
    if (o && compress)
        for (int i = 0; i < categories; ++i)
            if (dc->chosen[i] && packs_compressed(i)) o->compressed_mask |= uint16_t(1u << i);
    const int old_depth = DESKV.depth;
    if (form && form->flat_header) DESKV.depth = 0;
    Write_Backup_Header(header);
    // The depth belongs to the view as a whole, so it is restored before anything else runs.
    DESKV.depth = old_depth;
    if (o) o->compressed_mask = old_mask;
    // The error flag must be read before fclose, as the stream is gone afterwards.
    const bool header_bad = std::ferror(header) != 0;
    const bool header_closed = std::fclose(header) == 0;
    const long long header_size = file_size(header_path);
    if (header_bad || !header_closed || header_size < 0) {
        say({"Unbekanntes Fehlerereignis:", "Paket-Datei kann nicht erzeugt werden."});
        remove_file(header_path);
        std::fclose(pack);
        strip.end();
        return 0;
    }
    std::fprintf(pack, "0 \xAEHeader\xAF %lld\r\n", header_size);
    bool ok = append_file(pack, header_path);
    // The loader stops at lines that begin with 0xFE; this one separates the header part from the
    // category blocks.
    std::fputs("\xFE\r\n", pack);
    remove_file(header_path);
    strip.set(0.3);

    const std::string temp_path = temp_file("PACKTEMP.PCK");
    // Both flags are global and may still be set from an earlier operation, which would make the
    // first category fail.
    Backup_Medium_Full = 0;
    Backup_Read_Failed = 0;
    // The common way out once categories are being written: it shows the lines if there are some,
    // removes the temporary and the unfinished package and ends the strip. It closes pack, so its
    // caller must return at once.
    auto fail = [&](std::initializer_list<std::string> lines) {
        cannot_make(lines);
        remove_file(temp_path);
        std::fclose(pack);
        remove_file(pack_path);
        strip.end();
        return 0;
    };
    for (int i = 0; ok && i < categories; ++i) {
        if (!dc->chosen[i]) continue;
        const DATA_CATEGORY& cat = cls->categories[i];
        std::string head, tail;
        if (!packs_compressed(i)) {
            Backup_Output_Handle = create_target_fd(temp_path, O_RDWR, 0600);
            if (Backup_Output_Handle < 0)
                return fail({"Die Datei", temp_path, u("kann nicht geöffnet werden!"), "",
                             "Paket-Datei kann nicht erzeugt werden.", ""});
            Clear_Crit_Error();
            // Each block starts with a type byte, which counts towards the block's size: C for an
            // archive the component already holds, U for plain files.
            const char type = dc->compressed[i] ? 'C' : 'U';
            if (::write(Backup_Output_Handle, &type, 1) != 1) Backup_Medium_Full = 1;
            int32_t bytes = 0, count = 0;
            if (!Backup_Medium_Full) walk(dc, i, dc->compressed[i], CATWALK_BACKUP, &bytes, &count);
            // The handle is closed and reset before the checks below, so that none of their
            // returns leaves it open.
            if (::close(Backup_Output_Handle) != 0) Backup_Medium_Full = 1;
            Backup_Output_Handle = -1;
            if (Report_Crit_Error(1)) {
                std::vector<std::string> lines;
                // The texts are copied first and the pointers taken in a second loop, because a
                // growing vector would move the strings and leave earlier pointers dangling.
                for (int k = 0; const char* l = Crit_Error_Line(k); ++k)
                    lines.emplace_back(l);
                std::vector<const char*> p;
                for (const std::string& l : lines)
                    p.push_back(l.c_str());
                p.push_back("Paket-Datei kann nicht erzeugt werden.");
                Desk_Message(p.data(), int(p.size()));
                return fail({});
            }
            if (Backup_Read_Failed)
                return fail({"Eine Datei der Kategorie", cat.long_name, "konnte nicht gelesen werden.",
                             "Paket-Datei kann nicht erzeugt werden."});
            if (Backup_Medium_Full) return fail({"Paket-Datei kann nicht erzeugt werden."});
        } else {
            if (!compress_category(dc, i, temp_path)) {
                // A package without this category would look complete: the
                // caller gets none.
                say({"Warnung", "Es ist ein Fehler beim", "Komprimieren der Daten aufgetreten!",
                     "Die Komprimierung wird abgebrochen!"});
                remove_file(temp_path);
                std::fclose(pack);
                remove_file(pack_path);
                strip.end();
                return 0;
            }
            const long long archive_size = file_size(temp_path);
            uint16_t date = 0, time = 0;
            Read_File_Dos_Time(temp_path.c_str(), &date, &time);
            char buf[64];
            // An archive made here gets the entry head that the walk otherwise writes. For DEF
            // with 1200 bytes it is C, 0xFE and "_DEF.#C# 1200"; the loader puts the component's
            // name in front of it.
            std::snprintf(buf, sizeof buf, "C%c_%s.#C# %lld\n", 0xFE, cat.short_name, archive_size);
            head = buf;
            // The DOS date and time follow the content between two 0xF0 bytes, where the loader
            // looks for them.
            std::snprintf(buf, sizeof buf, "%c %d %d %c", 0xF0, int(date), int(time), 0xF0);
            tail = buf;
        }
        const long long size = file_size(temp_path);
        if (size < 0) return fail({"Unbekanntes Fehlerereignis:", "Paket-Datei kann nicht erzeugt werden."});
        // The size covers head, content and tail, because the loader uses it as the limit of the
        // block. In the DEF example a 16-byte head, 1200 bytes and the 7-byte tail " 0 0 " with
        // its two marks make 1223. Categories are numbered from 1 in the package.
        std::fprintf(pack, "\r\n%d \xAE%s\xAF %lld\r\n", i + 1, cat.short_name,
                     (long long)(head.size() + size_t(size) + tail.size()));
        std::fwrite(head.data(), 1, head.size(), pack);
        if (!append_file(pack, temp_path)) ok = false;
        std::fwrite(tail.data(), 1, tail.size(), pack);
    }
    remove_file(temp_path);
    if (std::ferror(pack)) ok = false;
    if (std::fclose(pack) != 0) ok = false;
    if (!ok) {
        say({"Paket-Datei kann nicht erzeugt werden."});
        remove_file(pack_path);
        strip.end();
        return 0;
    }
    strip.set(0.6);
    if (uuencode && !Uuencode_Package_File()) {
        say({"Die Paket-Datei kann nicht", "in Textform gebracht werden."});
        strip.end();
        return 0;
    }
    strip.set(1.0);
    // Leaves the full bar on the screen for half a second; without a strip there is nothing to
    // wait for.
    if (strip.open) plat_sleep_ms(500);
    strip.end();
    return 1;
}
