// File selection: request records, the platform's open and save dialog, and
// the user's file browser.
#include "qvefilesel.h"

#include "qveenv.h"
#include "qveframe.h"
#include "qveproc.h"
#include "qvereg.h"

#include "plat/dialog.h"
#include "plat/events.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both separators count, so paths typed either way split alike in offsets, propose_name and
// QVE_Clean_Start_Name.
bool is_sep(char c) { return c == '\\' || c == '/'; }

// Copies at most n characters and ends the copy.
void copy_cut(char* dst, const char* src, size_t n) {
    // A null source gives an empty copy. The target needs n + 1 bytes, since the terminator comes
    // after the n characters.
    size_t len = src ? std::min(std::strlen(src), n) : 0;
    if (len) std::memcpy(dst, src, len);
    dst[len] = 0;
}

// An empty description, then the filter's first string (the terminator of
// both kept inside the buffer).
void fill_custom_filter(char* buf, size_t size, const char* filter) {
    std::memset(buf, 0, size);
    // Only the first string is copied, because strlen stops at its terminator. With a size of 100,
    // at most 98 characters go to positions 1 to 98 and the terminator lands at 99 at the latest.
    copy_cut(buf + 1, filter, size - 2);
}

// The strings of a filter list up to the first empty one.
std::vector<std::string> filter_strings(const char* filter) {
    std::vector<std::string> v;
    // A null filter gives one string, whereas a filter that begins with its end gives an empty
    // list. The list must close with an empty string, or the loop runs past it.
    if (!filter) return {"*.*"};
    for (const char* p = filter; *p; p += std::strlen(p) + 1) v.emplace_back(p);
    return v;
}

// Position after the last separator, and after the last "." that follows
// it (the length without one).
void offsets(const char* path, int32_t* file_offset, int32_t* ext_offset) {
    // For "C:\dir\a.txt" the file offset is 7 and the extension offset 9.
    size_t len = std::strlen(path), name = 0;
    for (size_t i = 0; i < len; ++i)
        if (is_sep(path[i])) name = i + 1;
    // The search starts at the name, so a dot in a folder name is not taken for an extension.
    const char* dot = std::strrchr(path + name, '.');
    *file_offset = int32_t(name);
    *ext_offset = dot ? int32_t(dot - path + 1) : int32_t(len);
}

// The box of a dialog error, with its code.
void dialog_error(unsigned code) {
    char text[64];
    std::snprintf(text, sizeof text, "Fehler 0x%x bei der Dateiauswahl", code);
    plat_message_box(nullptr, "QVEGetFileName", text, PLAT_MB_OK, PLAT_MB_ICON_INFO);
}

// What the dialog has to know of a request.
struct Request {
    int32_t flags;
    const char* title;
    const char* start_name;
    const char* filter;
    const char* default_extension;
    int32_t filter_index;
    // Holds the proposed name on entry; run_dialog writes the choice over it only when it returns
    // 0.
    char* file;
    int size; // of the file buffer
};

// Translates the request's flag bits into those of the platform dialog. The low bits add up
// independently, while 0x1000 and 0x2000 are judged together at the end.
unsigned dialog_flags(int32_t f) {
    unsigned d = 0;
    if (f & 0x0001) d |= PLAT_FD_PATH_MUST_EXIST | PLAT_FD_FILE_MUST_EXIST;
    if (f & 0x0002) d |= PLAT_FD_NO_READONLY_RETURN;
    if (f & 0x0004) d |= PLAT_FD_OVERWRITE_PROMPT;
    if (f & 0x0008) d |= PLAT_FD_PATH_MUST_EXIST;
    if (f & 0x0010) d |= PLAT_FD_CREATE_PROMPT;
    if (f & 0x0020) d |= PLAT_FD_MULTI;
    // This step must follow the single bits, because 0x1000 alone also takes a flag back: 0x1002
    // first gets PLAT_FD_NO_READONLY_RETURN from 0x0002 and loses it again here. 0x2000 alone
    // makes a save dialog; both bits together ask for an existing file that is not read-only.
    if ((f & 0x2000) && !(f & 0x1000)) d |= PLAT_FD_SAVE | PLAT_FD_NO_READONLY_RETURN;
    else if ((f & 0x2000) && (f & 0x1000))
        d |= PLAT_FD_NO_READONLY_RETURN | PLAT_FD_PATH_MUST_EXIST | PLAT_FD_FILE_MUST_EXIST;
    else if (f & 0x1000)
        d = (d & ~PLAT_FD_NO_READONLY_RETURN) | PLAT_FD_READONLY | PLAT_FD_PATH_MUST_EXIST | PLAT_FD_FILE_MUST_EXIST;
    return d;
}

// Runs the dialog as a program of its own, which leaves its answer in a temporary file. Returns 0
// with the path in r.file, 1 on cancel and 2 on failure, after the error box has been shown.
int run_dialog(const Request& r) {
    PLAT_FILE_DIALOG d;
    d.flags = dialog_flags(r.flags);
    d.title = r.title ? r.title : "";
    d.folder = r.start_name ? r.start_name : "";
    d.file = r.file;
    std::vector<std::string> strings = filter_strings(r.filter);
    // Strings are taken in pairs of description and pattern. Of three strings the last is dropped;
    // a single one serves as both, through the next line.
    for (size_t i = 0; i + 1 < strings.size(); i += 2) d.filters.emplace_back(strings[i], strings[i + 1]);
    if (strings.size() == 1) d.filters.emplace_back(strings[0], strings[0]);
    d.filter_index = r.filter_index;
    d.default_ext = r.default_extension ? r.default_extension : "";
    if (PLAT_WINDOW* w = QVEFrameHandle()) d.owner = plat_window_frame_id(w);

    const char* temp = QVEGetEnv("TEMP");
    std::string answer = plat_dialog_answer_file(temp ? temp : "");
    std::vector<std::string> argv;
    if (answer.empty() || !plat_file_dialog_argv(d, answer, argv)) {
        // The answer file's name was already given out, so it is removed here too when the command
        // line cannot be built.
        if (!answer.empty()) plat_fs_delete_file(plat_native(answer).c_str());
        dialog_error(0xFFFF); // the dialog could not be made
        return 2;
    }
    // These pointers lead into the strings of argv, which must stay unchanged until the spawn is
    // done. The null entry ends the list.
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int code = QVESpawnv(QVE_SPAWN_WAIT, args[0], args.data());
    std::string path;
    // A failed start is turned into -1 without reading the answer, so that it is not mistaken for
    // the 0 of a cancel.
    int got = code == QVE_SPAWN_FAILED ? -1 : plat_file_dialog_answer(answer, path);
    plat_fs_delete_file(plat_native(answer).c_str());
    if (got == 0) return 1;
    if (got < 0) {
        dialog_error(0xFFFF);
        return 2;
    }
    // An equal length is refused as well, since the terminator needs a byte: a buffer of 300 takes
    // at most 299 characters.
    if (path.size() >= size_t(r.size)) { // the buffer is too small for the choice
        dialog_error(0x3003);
        return 2;
    }
    std::memcpy(r.file, path.c_str(), path.size() + 1);
    return 0;
}

// The proposed name "Datei" in a start folder.
void propose_name(QVE_GET_FILE_NAME_EX* q) {
    size_t len = std::strlen(q->file);
    // Two bytes are needed beyond the length, for the backslash and the terminator. "C:" becomes
    // "C:\" and then, if max_length is at least 9, "C:\Datei".
    if (len && q->file[len - 1] == ':' && int(len + 2) <= q->max_length) {
        q->file[len++] = '\\';
        q->file[len] = 0;
    }
    if (len && (q->file[len - 1] == ':' || is_sep(q->file[len - 1])) && int(len + 6) <= q->max_length)
        std::strcat(q->file, "Datei");
}

int dialog_ex(QVE_GET_FILE_NAME_EX* q) {
    // Must come before the request is built and run, so that the dialog starts with the completed
    // name.
    propose_name(q);
    Request r{q->flags, q->title, q->start_name, q->filter, q->default_extension, q->filter_index,
              q->file, std::clamp(q->max_length, 1, 300)};
    int result = run_dialog(r);
    // The offsets are set only after a choice; a cancel or failure leaves the earlier ones.
    if (result == 0) offsets(q->file, &q->file_offset, &q->extension_offset);
    return result;
}

std::string delimited(const std::string& text) { return "\xAE" + text + "\xAF\n"; }

// The fields both request records share, as on entry.
template <class R>
void fill_common(R* q, int32_t flags, const char* title, const char* start_name, const char* filter,
                 const char* default_extension) {
    q->flags = flags;
    // The texts are kept as pointers, so the caller's strings must outlive the request record.
    q->title = title;
    q->start_name = start_name;
    // The written terminator and the literal's own one together end the list after its single
    // string.
    q->filter = filter ? filter : "*.*\0";
    q->default_extension = default_extension;
    q->filter_index = 1;
    q->file_offset = q->extension_offset = 0;
}

} // namespace

// Replaces characters in place, one for one, so the length never changes. "C:\dir.\a?b" becomes
// "C:\dir_\a_b": the colon at position 1 stays, the dot before a separator and the question mark
// go.
void QVE_Clean_Start_Name(char* s) {
    if (!s) return;
    size_t len = std::strlen(s);
    for (size_t i = 0; i < len; ++i) {
        char c = s[i];
        const bool last = i + 1 == len;
        if ((c == ' ' || c == '.') && (last || is_sep(s[i + 1]))) s[i] = '_';
        else if (std::strchr("\"*<>?|", c)) s[i] = '_';
        else if (c == ':' && i != 1) s[i] = '_';
        else if (is_sep(c) && i > 0 && is_sep(s[i - 1])) s[i] = '_';
    }
}

int InitQVEGetFileName(QVE_GET_FILE_NAME* q, int32_t flags, const char* title, const char* start_name,
                       const char* filter, const char* default_extension, char* caller_buffer,
                       int32_t caller_size) {
    if (!q) return 2;
    fill_common(q, flags, title, start_name, filter, default_extension);
    fill_custom_filter(q->custom_filter, sizeof q->custom_filter, q->filter);
    // The proposal is cut to the buffer but, unlike in InitQVEGetFileNameEx, not cleaned.
    copy_cut(q->file, start_name, sizeof q->file - 1);
    q->caller_buffer = caller_buffer ? caller_buffer : q->file;
    q->caller_size = caller_buffer ? caller_size : 80;
    return 0;
}

int QVEGetFileName(QVE_GET_FILE_NAME* q) {
    if (!q) return 2;
    Request r{q->flags, q->title, q->start_name, q->filter, q->default_extension, q->filter_index, q->file,
              int(sizeof q->file)};
    int result = run_dialog(r);
    if (result == 0) offsets(q->file, &q->file_offset, &q->extension_offset);
    return result;
}

int InitQVEGetFileNameEx(QVE_GET_FILE_NAME_EX* q, int32_t flags, const char* title, const char* start_name,
                         const char* filter, const char* default_extension, char* caller_buffer,
                         int32_t caller_size, int32_t max_length) {
    if (!q) return 2;
    fill_common(q, flags, title, start_name, filter, default_extension);
    q->custom_filter = q->custom_filter_buffer;
    // The record points into itself from here on. A plain copy of it would still refer to the
    // buffers of the first one.
    q->file = q->file_buffer;
    q->caller_buffer = caller_buffer ? caller_buffer : q->file;
    q->caller_size = caller_buffer ? caller_size : 4;
    q->custom_filter_size = 100;
    q->max_length = max_length <= 0 ? 1 : std::min(max_length, 300);
    fill_custom_filter(q->custom_filter_buffer, sizeof q->custom_filter_buffer, q->filter);
    copy_cut(q->file_buffer, start_name, sizeof q->file_buffer - 1);
    // Cleaning works on the record's own copy, as start_name is constant.
    QVE_Clean_Start_Name(q->file_buffer);
    return 0;
}

int QVEGetFileNameWinEx(QVE_GET_FILE_NAME_EX* q) {
    if (!q) return 2;
    return dialog_ex(q);
}

int QVEGetFileNameEx(QVE_GET_FILE_NAME_EX* q) {
    if (!q) return 2;
    // Requests with the multiple selection bit skip the browser and go straight to the dialog.
    if (!(q->flags & 0x0020)) {
        char setting[21] = "";
        if (QVEGetUserString("SearchFileToolFlag", setting, sizeof setting) > 0 && std::atoi(setting) == 2) {
            int r = Run_File_Browser_Tool(q);
            // Only 2 falls through to the dialog; a choice or a cancel in the browser is final.
            if (r != 2) return r;
        }
    }
    return dialog_ex(q);
}

// Writes the request as a text file of sections, runs the browser on it and reads the choice from
// the .OUT file beside it. Returns 0, 1 or 2 like the dialog.
int Run_File_Browser_Tool(QVE_GET_FILE_NAME_EX* q) {
    if (!q) return 2;
    char desk[261] = "";
    if (QVEGetUserString("LastDesktop", desk, sizeof desk) <= 0 || !desk[0]) return 2;
    const char* exec_v = QVEGetEnv("EXEC");
    if (!exec_v) return 2;
    std::string exec = exec_v;
    std::string folder = desk;
    if (!is_sep(folder.back())) folder += '/';
    std::string request = folder + "TMP/Dateigang.def";
    std::string program = exec + (is_sep(exec.back()) ? "" : "/") + "Dateigang";

    std::string text = "#TITLE\n" + delimited(q->title ? q->title : "") + "\n#FILTER\n";
    for (const std::string& s : filter_strings(q->filter)) text += delimited(s);
    text += "END\n\n#STARTPATH\n";
    std::string start;
    if (q->start_name) {
        std::vector<char> clean(q->start_name, q->start_name + std::strlen(q->start_name) + 1);
        QVE_Clean_Start_Name(clean.data());
        start = clean.data();
        // Only the folder is passed on: "C:\a\b.txt" gives "C:\a\", "C:b.txt" gives "C:", and a
        // bare name gives nothing.
        size_t cut = start.find_last_of("\\/");
        start = cut == std::string::npos ? (start.size() >= 2 && start[1] == ':' ? start.substr(0, 2) : "")
                                         : start.substr(0, cut + 1);
    }
    text += delimited(start) + "\n";
    // The request counts filters from 1, the browser's file from 0.
    if (q->filter_index > 0) text += "#FINDEX\n" + std::to_string(q->filter_index - 1) + "\n\n";
    if (q->file[0]) {
        std::string path = q->file;
        size_t cut = path.find_last_of("\\/");
        std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
        // A drive without a separator is taken off: "C:b.txt" proposes "b.txt". A path that ends
        // in a separator leaves no name and asks for the last one.
        if (name.size() >= 2 && name[1] == ':' && cut == std::string::npos) name = name.substr(2);
        text += name.empty() ? "#USELASTNAME\n\n" : "#DEFAULTNAME\n" + delimited(name) + "\n";
    }
    FILE* f = std::fopen(plat_native(request).c_str(), "wb");
    if (!f) return 2;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close is checked too, because buffered text may fail to reach the disk only then.
    if (std::fclose(f) != 0 || !ok) return 2;

    const char* mode = (q->flags & 0x2000) ? ((q->flags & 0x1000) ? "r+w" : "write") : "read";
    std::string m = mode;
    char* argv[] = {program.data(), m.data(), nullptr};
    // A browser that cannot start answers nothing: that is no cancel.
    if (QVESpawnv(QVE_SPAWN_WAIT, program.c_str(), argv) == QVE_SPAWN_FAILED) return 2;

    // Replaces the four characters ".def".
    std::string out = request.substr(0, request.size() - 4) + ".OUT";
    FILE* a = std::fopen(plat_native(out).c_str(), "rb");
    // No answer file means that the user cancelled.
    if (!a) return 1;
    char line[260];
    if (!std::fgets(line, sizeof line, a)) {
        std::fclose(a);
        return 2;
    }
    std::fclose(a);
    plat_fs_delete_file(plat_native(out).c_str());
    size_t len = std::strlen(line);
    while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
    if (int(len) >= std::clamp(q->max_length, 1, 300)) {
        dialog_error(0x3003);
        return 2;
    }
    std::memcpy(q->file, line, len + 1);
    offsets(q->file, &q->file_offset, &q->extension_offset);
    return 0;
}
