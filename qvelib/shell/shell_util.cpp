// Output and path helpers of the shell: text to a terminal is UTF-8, to
// files and pipes CP850; paths are written the system's way (drive letter,
// either separator) and mapped through the platform's drive table.
#include "shellint.h"

#include <plat/path.h>
#include <plat/text.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

bool Shell_To_Int(const char* text, int* value)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Collected as a negative number, whose range reaches INT_MIN.
    int64_t n = 0;
    bool fits = true;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (fits) n = n * 10 - (*p - '0');
        if (n < int64_t(INT_MIN)) fits = false;
    }
    if (!negative) {
        n = -n;
        if (n > int64_t(INT_MAX)) fits = false;
    }
    *value = fits ? int(n) : (negative ? INT_MIN : INT_MAX);
    return fits;
}

int Shell_Atoi(const char* text)
{
    int value = 0;
    Shell_To_Int(text, &value);
    return value;
}

bool Shell_Is_Terminal(int fd)
{
    return fd >= 0 && ::isatty(fd) == 1;
}

void Shell_Write(FILE* stream, const char* text, size_t length)
{
    if (!length) return;
    int fd = ::fileno(stream);
    if (Shell_Is_Terminal(fd)) {
        std::string utf8 = plat_cp850_to_utf8(std::string_view(text, length));
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
    } else {
        std::fwrite(text, 1, length, stream);
    }
}

void Shell_Puts(FILE* stream, const char* text)
{
    Shell_Write(stream, text, std::strlen(text));
}

static void shell_vprintf(FILE* stream, const char* prefix, const char* format, va_list args)
{
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text = prefix;
    if (n < 0) return;
    if (size_t(n) < sizeof small) {
        text.append(small, size_t(n));
    } else {
        std::string big(size_t(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, args);
        big.resize(size_t(n));
        text += big;
    }
    Shell_Write(stream, text.data(), text.size());
}

void Shell_Printf(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    shell_vprintf(stream, "", format, args);
    va_end(args);
}

void Shell_Message(const char* format, ...)
{
    // What the shell wrote on its standard output so far comes first.
    std::fflush(stdout);
    va_list args;
    va_start(args, format);
    shell_vprintf(stderr, "TROVShell: ", format, args);
    va_end(args);
    std::fflush(stderr);
}

// ---------------------------------------------------------------- paths

static std::string current_native()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    if (ec) return std::string();
    return p.string();
}

char Shell_Current_Drive()
{
    PLAT_DRIVE d;
    std::string cwd = current_native();
    if (!cwd.empty() && plat_drive_of_native(cwd, &d)) return d.letter;
    return 0;
}

static bool is_sep(char c)
{
    return c == '/' || c == '\\';
}

std::string Shell_System_Abs(const char* syspath)
{
    std::string s = syspath ? syspath : "";
    // "/x" and "\x" lie at the root of the current drive; "//host" and
    // names with a drive letter are left alone.
    if (!s.empty() && is_sep(s[0]) && !(s.size() > 1 && is_sep(s[1]))) {
        char drive = Shell_Current_Drive();
        if (drive) return std::string(1, drive) + ":" + s;
    }
    return s;
}

std::string Shell_Native(const char* syspath)
{
    std::string sys = Shell_System_Abs(syspath);
    std::string native;
    if (plat_path_to_native(sys, native) == PLAT_PATH_OK) return native;
    return plat_native(sys);
}

std::string Shell_Drive_Form(const std::string& native)
{
    PLAT_DRIVE d;
    if (!native.empty() && native[0] == '/' && plat_drive_of_native(native, &d)) {
        std::string rest;
        if (d.root == "/")
            rest = native.substr(1);
        else
            rest = native.size() > d.root.size() ? native.substr(d.root.size() + 1) : "";
        while (!rest.empty() && rest.back() == '/') rest.pop_back();
        return plat_utf8_to_cp850(std::string(1, d.letter) + ":/" + rest);
    }
    return plat_utf8_to_cp850(native);
}

std::string Shell_Current_Dir()
{
    std::string cwd = current_native();
    if (cwd.empty()) return cwd;
    return Shell_Drive_Form(cwd);
}

bool Shell_Change_Dir(const char* syspath)
{
    if (!syspath || !*syspath) return false;
    std::string native = Shell_Native(syspath);
    if (native.empty()) return false;
    // "C:" alone means the root of that drive here: there is no remembered
    // directory per drive.
    return ::chdir(native.c_str()) == 0;
}
