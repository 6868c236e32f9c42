// The #CONVERT rewrite of a print list through its substitution file.
#include "kvl/subst.h"

#include "kvl/graphic.h"
#include "kvl/interp.h"
#include "kvlraster/raster.h"

#include "plat/path.h"
#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Replaces the marker names in a print list by texts from a substitution file. Rewrite_KVL_Markers
// holds the whole substitution file in memory, sends the list through convert_line piece by piece
// into a scratch file, and renames that over the list only if every read and write succeeded.
// #CONVERT lines and the line after each are left out. The new list takes over the old one's mode
// and times.
enum { SUBST_LINE = 500 };

// The substitution text of a name: the line "NAME=" and the text from the
// next 0xAE to its matching 0xAF (nested pairs kept, lines included).
bool substitution(const std::string& subst, const std::string& name, std::string& text) {
    // The equals sign is part of the key, so that the name AB does not match a line starting ABC=.
    const std::string key = name + "=";
    size_t at = 0;
    while (at < subst.size()) {
        const size_t end = subst.find('\n', at);
        const size_t stop = end == std::string::npos ? subst.size() : end;
        if (subst.compare(at, key.size(), key) == 0 && at + key.size() <= stop) {
            // The opening 0xAE may stand on a later line than the name. If none follows, the name
            // counts as not found.
            size_t p = subst.find('\xAE', at + key.size());
            if (p == std::string::npos) return false;
            int depth = 1;
            text.clear();
            for (++p; p < subst.size(); ++p) {
                const char c = subst[p];
                // Only the outer pair is dropped: in 0xAE a 0xAE b 0xAF c 0xAF the text is
                // everything between the first and the last mark, inner marks included.
                if (c == '\xAE') ++depth;
                else if (c == '\xAF' && --depth == 0) return true;
                text += c;
            }
            return true; // the file ends inside the text: what stands is used
        }
        at = stop + 1;
    }
    return false;
}

// One line of the list with every marker name replaced.
std::string convert_line(const char* line, char marker, const std::string& subst, bool consume_blank) {
    std::string out;
    for (const char* p = line; *p;) {
        if (*p != marker) {
            out += *p++;
            continue;
        }
        // A name runs to the next blank or line end. With % as marker and X as the text of NAME,
        // "%NAME rest" becomes "X rest", or "Xrest" when the blank is consumed.
        const char* start = ++p;
        while (*p && *p != ' ' && *p != '\n' && *p != '\r') ++p;
        const std::string name(start, size_t(p - start));
        std::string text;
        // The inserted text is not searched for markers again. An unknown name vanishes from the
        // line and is reported on the console.
        if (substitution(subst, name, text)) out += text;
        else std::fprintf(KVL_CONSOLE, "%s in SubFile nicht gefunden\n", name.c_str());
        if (consume_blank && *p == ' ') ++p;
    }
    return out;
}

bool read_whole(FILE* f, std::string& s) {
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) {
        s.append(b, n);
        // The limit is checked after each piece, so an oversized file is refused without being
        // read to its end.
        if (s.size() > size_t(KVL_EMBEDDED_PICTURE_MAX)) return false;
    }
    return !std::ferror(f);
}

// A caller's function gets the three parts separately; without one they are joined by line feeds
// into a single message.
void tell(KVL_SUBST_MESSAGE message, const char* first, const char* second, const char* third) {
    if (message) {
        message(first, second, third);
        return;
    }
    const std::string text = std::string(first) + "\n" + second + "\n" + third;
    Raster_Message(text.c_str());
}

} // namespace

int Rewrite_KVL_Markers(char marker, const char* list_path, const char* subst_path, int flags,
                        KVL_SUBST_MESSAGE message) {
    if (!list_path || !subst_path) return 0;
    std::string subst;
    FILE* sf = std::fopen(plat_native(subst_path).c_str(), "rb");
    if (!sf || !read_whole(sf, subst)) {
        if (sf) std::fclose(sf);
        tell(message, CP850("Kann KVL-Ersatztextdatei"), subst_path, CP850("nicht öffnen"));
        return 0;
    }
    std::fclose(sf);

    const std::string native = plat_native(list_path);
    FILE* list = std::fopen(native.c_str(), "rb");
    if (!list) {
        tell(message, CP850("Kann KVL-Datei"), list_path, CP850("nicht öffnen"));
        return 0;
    }
    // The scratch file is made exclusively beside the list and renamed over
    // it at the end, so that no other run's file is touched and the list is
    // never missing.
    const size_t slash = native.rfind('/');
    std::string scratch =
        (slash == std::string::npos ? std::string() : native.substr(0, slash + 1)) + "####_XXXXXX.KVL";
    // The 4 is the length of the ending .KVL, which stays behind the random part. The chosen name
    // is written back into scratch.
    const int fd = mkstemps(scratch.data(), 4);
    FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out) {
        // When fdopen fails, no stream owns the descriptor, so it is closed by hand.
        if (fd >= 0) close(fd), unlink(scratch.c_str());
        std::fclose(list);
        tell(message, CP850("Kann temporäre"), CP850("KVL-Zwischendatei ####.KVL"), CP850("nicht öffnen"));
        return 0;
    }
    struct stat old_times;
    // Taken before the first read, because reading can change the access time that is to be kept.
    const bool have_times = fstat(fileno(list), &old_times) == 0;

    char line[SUBST_LINE];
    bool drop_next = false, ok = true;
    while (ok && std::fgets(line, sizeof line, list)) {
        if (drop_next) {
            drop_next = false;
            continue;
        }
        if (std::strncmp(line, "#CONVERT", 8) == 0) {
            drop_next = true;
            continue;
        }
        const std::string s = convert_line(line, marker, subst, flags & KVL_SUBST_CONSUME_BLANK);
        ok = std::fwrite(s.data(), 1, s.size(), out) == s.size();
    }
    // fgets stops in the same way at the end and at an error; without this test a half-read list
    // would replace the whole one.
    ok = ok && !std::ferror(list);
    std::fclose(list);
    // Buffered data may fail to be written only at this point. fclose stands first so that the
    // stream is closed even when ok is already false.
    ok = (std::fclose(out) == 0) && ok;
    // mkstemps creates the file for its owner alone, so the list's own mode is copied over before
    // the rename.
    if (ok && have_times) chmod(scratch.c_str(), old_times.st_mode & 07777);
    if (!ok || std::rename(scratch.c_str(), native.c_str()) != 0) {
        // After a failure only the scratch file goes; the list keeps its old content.
        unlink(scratch.c_str());
        return 0;
    }
    if (have_times) {
        const struct timespec times[2] = {old_times.st_atim, old_times.st_mtim};
        utimensat(AT_FDCWD, native.c_str(), times, 0);
    }
    return 1;
}
