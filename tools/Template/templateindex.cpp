// Reading the template index and writing the chooser's result file.
#include "templateindex.h"

#include "plat/path.h"
#include "qveenv.h"
#include "qvetext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads a class's index file into TEMPLATE_ENTRY records and writes the chosen package's path to
// the result file. Paths are built from environment values with backslashes and pass through
// plat_native only for fopen, so the entries keep the backslash form. An unset variable counts as
// empty text.
std::string env_text(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

} // namespace

std::string Template_Store_Folder(int class_no) {
    return env_text("DRAM") + "\\Templates\\" + std::to_string(class_no);
}

std::vector<TEMPLATE_ENTRY> Read_Template_Index(int class_no) {
    std::vector<TEMPLATE_ENTRY> entries;
    const std::string folder = Template_Store_Folder(class_no);
    const std::string index = folder + "\\index." + std::to_string(class_no);
    FILE* f = std::fopen(plat_native(index).c_str(), "rb");
    if (!f) return entries;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        int n = 0, end = 0;
        // `end` stays 0 unless ".ppd" matched too, and only line ends may follow it: "2.ppd\r\n"
        // starts entry 2, while "2.txt" and empty lines are skipped.
        if (std::sscanf(line, "%d.ppd%n", &n, &end) != 1 || end == 0 ||
            std::strspn(line + end, "\r\n") != std::strlen(line + end))
            continue;
        TEMPLATE_ENTRY e;
        e.number = n;
        e.package = folder + "\\" + std::to_string(n) + ".ppd";
        e.symbol = folder + "\\" + std::to_string(n) + ".msk";
        // The name on the next line, between 0xAE and 0xAF.
        if (std::fgets(line, sizeof line, f)) {
            char* open = std::strchr(line, '\xAE');
            if (open) {
                char* close = std::strchr(open + 1, '\xAF');
                // Without the closing mark the name runs to the line's end.
                e.name.assign(open + 1, close ? size_t(close - open - 1) : std::strcspn(open + 1, "\r\n"));
            }
        }
        if (char* text = Read_Text_Block(f)) {
            e.description = text;
            std::free(text);
        }
        entries.push_back(e);
    }
    std::fclose(f);
    return entries;
}

int Write_Template_Result(int class_no, const std::string& package) {
    const std::string result = env_text("TEMP") + "\\Template." + std::to_string(class_no);
    FILE* f = std::fopen(plat_native(result).c_str(), "wb");
    if (!f) return 0;
    std::fprintf(f, "%s\n", package.c_str());
    const bool ok = !std::ferror(f);
    // fclose comes first so that the file is closed even after a failed write; its own result
    // counts because buffered bytes may only be written then.
    return std::fclose(f) == 0 && ok ? 1 : 0;
}
