// Component error files: expansion of message numbers with the program's
// texts, the print list of an expanded file and the cancelled-run file.
#include "errfile.h"

#include "deskmsg.h"
#include "deskobj.h"
#include "progreg.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvedos.h"
#include "qveenv.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kLineMax = 498;
constexpr int kParams = 30;
constexpr int kParamLength = 32;

FILE* open_system(const std::string& path, const char* mode) {
    return std::fopen(plat_native(path).c_str(), mode);
}

// One line of at most 498 characters (a longer line comes in chunks), its
// line end cut off. False at the end of the file.
bool read_line(FILE* f, std::string& line) {
    char buf[kLineMax + 1];
    if (!std::fgets(buf, sizeof buf, f)) return false;
    size_t n = std::strlen(buf);
    if (n == kLineMax && buf[n - 1] != '\n') {
        // A line of exactly the length: its line end is no chunk of its own.
        int c = std::fgetc(f);
        if (c == '\r') c = std::fgetc(f);
        if (c != '\n' && c != EOF) std::ungetc(c, f);
    }
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r'))
        buf[--n] = 0;
    line.assign(buf, n);
    return true;
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// A line of ERRORS.TXT that opens the entry of the key: the key, then the
// line end or white space (so "#17" does not take "#171").
bool opens_entry(const std::string& line, const std::string& key) {
    if (!starts_with(line, key.c_str())) return false;
    return line.size() == key.size() || std::isspace(static_cast<unsigned char>(line[key.size()]));
}

// A text line with "@n" standing for the n-th parameter.
std::string with_parameters(const std::string& text, const std::vector<std::string>& params) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '@') {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size()) break;
        if (!std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            ++i; // the at sign goes with the character after it
            continue;
        }
        long n = std::strtol(text.c_str() + i + 1, nullptr, 10);
        if (n >= 1 && n <= kParams && static_cast<size_t>(n) <= params.size()) out += params[n - 1];
        i += n <= 9 ? 1 : 2;
    }
    return out;
}

class Writer {
  public:
    explicit Writer(FILE* f) : f_(f) {}
    void line(const std::string& s) {
        if (std::fwrite(s.data(), 1, s.size(), f_) != s.size() || std::fputc('\n', f_) == EOF)
            ok_ = false;
    }
    bool finish() {
        if (std::fflush(f_) != 0 || std::ferror(f_)) ok_ = false;
        if (std::fclose(f_) != 0) ok_ = false;
        return ok_;
    }

  private:
    FILE* f_;
    bool ok_ = true;
};

// The "#NO" line expanded, or its raw text with the note.
void expand_number(const std::string& line, FILE* texts, Writer& out) {
    std::vector<std::string> words;
    const char* p = line.c_str() + 3;
    while (*p) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p > start) words.emplace_back(start, p);
    }
    std::string key = "###";
    size_t first_param = 0;
    if (!words.empty()) {
        char* end;
        long n = std::strtol(words[0].c_str(), &end, 10);
        if (*end == 0 && end != words[0].c_str()) {
            key = "#" + std::to_string(n);
            first_param = 1;
        }
    }
    std::vector<std::string> params;
    for (size_t i = first_param; i < words.size() && params.size() < kParams; ++i)
        params.push_back(words[i].substr(0, kParamLength));

    if (texts) {
        std::rewind(texts);
        std::string t;
        while (read_line(texts, t)) {
            if (!opens_entry(t, key)) continue;
            while (read_line(texts, t) && !starts_with(t, "#"))
                out.line(with_parameters(t, params));
            return;
        }
    }
    out.line(line + CP850("   (nicht näher beschrieben)"));
}

std::string component_base() {
    return Active_Desk_Object ? Active_Desk_Object->name : "";
}

} // namespace

int Expand_Error_File() {
    DESKTOP_OBJECT* obj = Active_Desk_Object;
    if (!obj) return 0;
    std::string base = component_base();
    FILE* in = open_system(base + ".ERF", "rb");
    if (!in) return 0;
    std::string line;
    if (read_line(in, line) && starts_with(line, "#RD")) {
        std::fclose(in);
        return 1;
    }
    std::rewind(in);

    PROGRAM_CLASS* entry = obj->class_entry ? obj->class_entry : Find_Program_Class(obj->sub);
    std::string folder = entry ? entry->folder : "";
    const char* exec = QVEGetEnv("EXEC");
    FILE* texts = open_system(std::string(exec ? exec : "") + "\\" + folder + "\\ERRORS.TXT", "rb");
    if (!texts) {
        std::string third = CP850("für ") + folder + CP850(" kann nicht geöffnet werden!");
        const char* lines[] = {"Installationsfehler!", "Die Fehlerbeschreibungsdatei (ERRORS.TXT)",
                               third.c_str()};
        Desk_Message(lines, 3);
    }

    FILE* outf = open_system(base + ".ER#", "wb");
    if (!outf) {
        std::fclose(in);
        if (texts) std::fclose(texts);
        return 0;
    }
    Writer out(outf);
    out.line("#RD");
    bool have = read_line(in, line);
    while (have) {
        if (starts_with(line, "#NO")) {
            expand_number(line, texts, out);
        } else if (starts_with(line, "#TX")) {
            while ((have = read_line(in, line)) && !starts_with(line, "#"))
                out.line(line);
            continue; // the line that ended the block is looked at again
        }
        have = read_line(in, line);
    }
    std::fclose(in);
    if (texts) std::fclose(texts);
    // The original goes only once the expansion is complete on the disk.
    std::string tmp = plat_native(base + ".ER#");
    if (!out.finish() || std::rename(tmp.c_str(), plat_native(base + ".ERF").c_str()) != 0) {
        std::remove(tmp.c_str());
        return 0;
    }
    return 1;
}

int Convert_Error_File(FILE* source, const char* print_list) {
    if (!source || !print_list) return 0;
    FILE* f = open_system(print_list, "wb");
    if (!f) return 0;
    Writer out(f);
    for (const char* l : {"", "#CONTENTS", " FEHLERMELDUNGEN + WARNUNGEN", "", "#SETFLAGS", "256",
                          "", "#SETLAYOUT", "19", "", "#SHOWTABLE", " 0 0 0", " 0 0 -1 -1"})
        out.line(l);
    std::rewind(source);
    char first[9];
    if (std::fgets(first, sizeof first, source) && !std::strchr(first, '\n')) {
        int c;
        while ((c = std::fgetc(source)) != EOF && c != '\n') {
        }
    }
    std::string line;
    while (read_line(source, line))
        out.line(" " + line);
    for (const char* l :
         {"#END_OF_TEXT", "", "#SHOWTEXT", " keine weiteren Eintragungen", "#END_OF_TEXT"})
        out.line(l);
    return out.finish() ? 1 : 0;
}

int Write_Cancelled_Run_Error() {
    if (!Active_Desk_Object) return 0;
    std::string base = component_base();
    FILE* f = open_system(base + ".ERF", "wb");
    if (!f) return 0;
    Writer out(f);
    for (const char* l : {"#RD", " ", CP850("   Der zuletzt gestartete Rechenprozeß"),
                          "   wurde vom Benutzer abgebrochen."})
        out.line(l);
    bool ok = out.finish();
    QVERemoveFile((base + ".RTI").c_str(), 0);
    return ok ? 1 : 0;
}
