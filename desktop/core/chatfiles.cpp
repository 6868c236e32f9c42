// The messenger's files in the CHAT folders of the desks.
#include "chatfiles.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "qvetext.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both directions of naming use this set: file_form turns each of these characters into '_', and
// Chat_Sender_Name refuses a file name that still holds one.
constexpr const char* kReplaced = "\\/:*?\"<>|";

// The library's letter tables work in module buffers: one caller at a time,
// since the receiver thread names files as well.
std::mutex g_letters;

// The result is copied into the returned string before the lock is released, so a call from the
// other thread cannot overwrite it.
std::string to_ansi(const std::string& oem) {
    std::lock_guard<std::mutex> lock(g_letters);
    return Oem_To_Ansi_Umlauts(oem.c_str());
}

std::string to_oem(const std::string& ansi) {
    std::lock_guard<std::mutex> lock(g_letters);
    return Ansi_To_Oem_Umlauts(ansi.c_str());
}

std::string trimmed(const char* name) {
    std::string s = name ? name : "";
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Trims blanks, converts the letters, then replaces: " A/B " gives "A_B". Different names can
// therefore share one file name, and a null or blank name gives an empty one.
std::string file_form(const char* name) {
    std::string s = to_ansi(trimmed(name));
    // strchr also finds the terminating zero of its text, so a zero byte has to be excluded first.
    for (char& c : s)
        if (c && std::strchr(kReplaced, c)) c = '_';
    return s;
}

std::string without_trailing_separators(const char* home) {
    std::string h = home ? home : "";
    while (h.size() > 1 && (h.back() == '\\' || h.back() == '/')) h.pop_back();
    return h;
}

bool is_read_write_dir(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           access(native.c_str(), R_OK | W_OK | X_OK) == 0;
}

} // namespace

// The static buffer is overwritten by the next call and is not guarded between threads;
// Chat_File_Name_Into writes to the caller's memory instead. A name that does not fit gives an
// empty text.
char* Make_Chat_File_Name(const char* name) {
    static char buffer[512];
    if (Chat_File_Name_Into(name, buffer, sizeof buffer) < 0) buffer[0] = 0;
    return buffer;
}

int Chat_File_Name_Into(const char* name, char* out, int size) {
    if (!out || size <= 0) return -1;
    const std::string s = file_form(name);
    // A name is refused rather than cut: with size 8, seven bytes and the zero fit, eight bytes do
    // not.
    if (s.size() >= size_t(size)) {
        out[0] = 0;
        return -1;
    }
    std::memcpy(out, s.c_str(), s.size() + 1);
    return int(s.size());
}

int Chat_Sender_Name(const char* file_name, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (!file_name) return 0;
    // Only the part before the first dot counts: "DESK.MESSAGE" gives "DESK".
    const char* dot = std::strchr(file_name, '.');
    const std::string base(file_name, dot ? size_t(dot - file_name) : std::strlen(file_name));
    if (base.empty() || base.size() > CHAT_NAME_MAX) return 0;
    for (unsigned char c : base)
        if (c < 0x20 || c == 0x7F || std::strchr(kReplaced, c)) return 0;
    // A name the outside program could take for an option, or one that no
    // trimmed desk name gives.
    if (base.front() == '-' || base.front() == ' ' || base.back() == ' ') return 0;
    const std::string name = to_oem(base);
    // The name must lead back to exactly this file name; one that changes on the way there and
    // back is refused, and out stays empty.
    if (file_form(name.c_str()) != base || name.size() >= size_t(size)) return 0;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 1;
}

std::string Chat_Folder(const char* home) {
    return without_trailing_separators(home) + "\\CHAT";
}

std::string Chat_File(const char* home, const char* file_name) {
    return Chat_Folder(home) + "\\" + (file_name ? file_name : "");
}

int Make_Chat_Folder(const char* home) {
    if (!home || !*home) return 0;
    const std::string native = plat_native(Chat_Folder(home));
    // The result is ignored because the folder may already exist; the check below decides. Only
    // the last level is created, so a missing home gives 0.
    mkdir(native.c_str(), 0777);
    return is_read_write_dir(native) ? 1 : 0;
}

int Write_Chat_Text(FILE* stream, const char* text) {
    return Write_Text_Block(stream, text) >= 0 ? 1 : 0;
}

// The text is empty both on failure and for an empty message; only the return value tells them
// apart.
int Read_Chat_Message(const char* path, std::string& text) {
    text.clear();
    FILE* f = path ? std::fopen(plat_native(path).c_str(), "rb") : nullptr;
    if (!f) return 0;
    // "TXB0" carries no text: the reader gives none, the message is empty.
    int length = -1;
    const bool header = std::fscanf(f, "TXB%d", &length) == 1 && length >= 0;
    int ok = 0;
    if (header && length == 0) {
        ok = 1;
    } else if (header) {
        // The header scan has consumed the block's beginning, which Read_Text_Block needs to see
        // again.
        std::rewind(f);
        if (char* t = Read_Text_Block(f)) {
            for (char* p = t; *p; ++p)
                if (*p == 1) *p = '\n';
            text = t;
            std::free(t);
            ok = 1;
        }
    }
    std::fclose(f);
    return ok;
}

int Write_Chat_Message(const char* desk_home, const char* own_name, const char* text) {
    if (!Make_Chat_Folder(desk_home)) return 0;
    const std::string name = file_form(own_name);
    if (name.empty()) return 0;
    const std::string target = plat_native(Chat_File(desk_home, (name + ".MESSAGE").c_str()));
    // Beside the target under a name the receivers do not look for.
    const std::string temp = plat_native(Chat_File(desk_home, (name + ".MSGNEW").c_str()));
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return 0;
    const bool written = Write_Chat_Text(f, text) == 1;
    // Closing writes out what is still buffered, so a full disk may show only here.
    const bool closed = std::fclose(f) == 0;
    // The rename puts the finished file in place in one step, so a receiver never meets a
    // half-written message. An earlier message of the same sender still lying there is replaced.
    if (!written || !closed || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}

// Gives 1 when this call made the marker, 0 when it already existed and -1 on an error.
int Create_Chat_Marker(const char* path) {
    if (!path) return -1;
    // Created exclusively: the receiver thread and the messenger sheet may
    // reach for the same marker at once.
    const int fd = plat_fs_open(plat_native(path).c_str(), PLAT_FS_CREATE_NEW, 0666);
    if (fd == -EEXIST) return 0;
    if (fd < 0) return -1;
    const bool ok = plat_fs_write(fd, "xxx\n", 4) == 4;
    plat_fs_close(fd);
    return ok ? 1 : -1;
}

// The order decides: without LOCKFILE the desk counts as free, even if a #QUIET marker is still in
// its CHAT folder.
int Desk_Peer_State(const char* home) {
    if (!home || !*home) return DESK_PEER_NO_ACCESS;
    const std::string h = without_trailing_separators(home);
    if (!is_read_write_dir(plat_native(h))) return DESK_PEER_NO_ACCESS;
    if (!plat_fs_exists(plat_native(h + "\\LOCKFILE").c_str())) return DESK_PEER_FREE;
    if (plat_fs_exists(plat_native(Chat_File(h.c_str(), "#QUIET")).c_str())) return DESK_PEER_QUIET;
    return DESK_PEER_READY;
}
