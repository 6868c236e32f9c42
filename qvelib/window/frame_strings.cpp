// The client program's string table: strings 1..14 that set the frame's
// kind, title, sizes, flags and the name of its placement value. Each
// program registers its compiled-in strings; a file "<program>.str" beside
// the program may override single ones.
#include "frameint.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

constexpr int k_strings = 15;
struct ClientStrings {
    bool have[k_strings] = {};
    std::string text[k_strings];
};
ClientStrings g_compiled;
ClientStrings g_override;
bool g_override_read = false;

// The file beside the running program: its name without extension + ".str".
std::string override_file() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    exe.replace_extension(".str");
    return exe.string();
}

void read_override() {
    g_override_read = true;
    g_override = ClientStrings{};
    std::string file = override_file();
    if (file.empty()) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        int id = 0;
        char extra = 0;
        // A line whose number cannot be read keeps the compiled-in string.
        if (std::sscanf(line.substr(0, eq).c_str(), " %d %c", &id, &extra) != 1) continue;
        if (id < 1 || id >= k_strings) continue;
        g_override.have[id] = true;
        g_override.text[id] = line.substr(eq + 1);
    }
}

} // namespace

int QVESetClientStrings(const char* const* strings, int count) {
    g_compiled = ClientStrings{};
    for (int id = 1; strings && id < count && id < k_strings; ++id)
        if (strings[id]) {
            g_compiled.have[id] = true;
            g_compiled.text[id] = strings[id];
        }
    g_override_read = false;
    return 0;
}

int QVESetClientString(int id, const char* text) {
    if (id < 1 || id >= k_strings) return -1;
    g_compiled.have[id] = text != nullptr;
    g_compiled.text[id] = text ? text : "";
    return 0;
}

int Load_Client_String(int id, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    buf[0] = 0;
    if (id < 1 || id >= k_strings) return 0;
    if (!g_override_read) read_override();
    const std::string* s = nullptr;
    if (g_override.have[id]) s = &g_override.text[id];
    else if (g_compiled.have[id]) s = &g_compiled.text[id];
    if (!s) return 0;
    size_t n = std::min(s->size(), size_t(size - 1));
    std::memcpy(buf, s->data(), n);
    buf[n] = 0;
    return int(n);
}
