// The NAD file: header, section markers, reading, loading, writing and
// saving, the heading search of the old storage, and the one-time move of
// the old single file into numbered documents.
#include "nad.h"
#include "nad_int.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "qvetext.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using nad::scan;

namespace {

// The extra byte holds the terminating zero; read_line drops what goes beyond 300 characters.
constexpr int LINE_SIZE = 301; // lines of the old storage: 300 characters

// `name` must have room for NAD_NAME_LENGTH + 1 bytes, because the whole buffer is copied and not
// just the text. Without a quoted string the name becomes empty instead of keeping its old value.
void read_name(FILE* f, char* name) {
    char buffer[NAD_NAME_LENGTH + 1] = {};
    if (Read_Quoted_String(f, buffer, sizeof buffer, QVE_TEXT_OPEN, QVE_TEXT_CLOSE) > 0)
        std::memcpy(name, buffer, sizeof buffer);
    else
        name[0] = 0;
}

bool write_document(FILE* f, void* context) {
    return Write_NAD(f, static_cast<NAD_DOCUMENT*>(context)) >= 0;
}

} // namespace

// Compares line beginnings, so "#EC2" also fits a line "#EC2 3", which then sets *version to 3;
// without a number *version stays as it was. A result of 1 leaves the stream behind the heading
// line, while 2 (stop line met first) and 0 (neither found) put it back where the search began.
int Seek_Section_Or_Stop(FILE* f, const char* heading, const char* stop, int* version) {
    if (!f || !heading) return 0;
    long start = std::ftell(f);
    size_t hl = std::strlen(heading), sl = stop ? std::strlen(stop) : 0;
    char line[LINE_SIZE];
    while (nad::read_line(f, line, sizeof line)) {
        if (std::strncmp(line, heading, hl) == 0) {
            int v;
            if (version && std::sscanf(line + hl, "%d", &v) == 1) *version = v;
            return 1;
        }
        // The length test keeps a null or empty `stop` from matching, since a comparison of zero
        // characters fits any line.
        if (sl && std::strncmp(line, stop, sl) == 0) {
            std::fseek(f, start, SEEK_SET);
            return 2;
        }
    }
    std::clearerr(f);
    std::fseek(f, start, SEEK_SET);
    return 0;
}

// Only the header decides the result; its version must be a number, but the value is not used. A
// missing code, table source or section leaves what `d` already held, so a caller that needs
// defaults sets them beforehand.
int Read_NAD(FILE* f, NAD_DOCUMENT* d) {
    if (!f || !d) return 0;
    int file_version;
    if (!scan(f, 1, " NAD/Version %d", &file_version)) return 0;
    scan(f, 1, "%d", &d->national_code);
    read_name(f, d->name);
    scan(f, 1, "%d", &d->table_source);
    if (Find_Keyword_Line("#EC0", f, nullptr)) Read_EC0_Section(f, &d->ec0, 1);
    if (Find_Keyword_Line("#EC2", f, nullptr)) Read_EC2_Section(f, &d->ec2);
    if (Find_Keyword_Line("#EC3", f, nullptr)) Read_EC3_Section(f, &d->ec3, 1);
    if (Find_Keyword_Line("#EC5", f, nullptr)) Read_EC5_Section(f, &d->ec5, 1);
    if (Find_Keyword_Line("#EC6", f, nullptr)) Read_EC6_Section(f, &d->ec6);
    if (Find_Keyword_Line("#EC9", f, nullptr)) Read_EC9_Section(f, &d->ec9);
    return 1;
}

// Number 0 takes the shipped file by its name, other numbers a user file: 3 gives \NADS\3.NAD and
// `name` is ignored. Each return of 0 comes before `d` is changed.
int Load_NAD(int number, const char* name, NAD_DOCUMENT* d) {
    if (!d) return 0;
    std::string path =
        number != 0 ? nad::env_path("DRAM", "\\NADS\\" + std::to_string(number) + ".NAD")
                    : nad::env_path("DATA", std::string("\\NAD\\") + (name ? name : "") + ".NAD");
    if (path.empty()) return 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    if (!Read_NAD(f, d)) {
        std::fclose(f);
        return 0;
    }
    d->user_flag = number > 0 ? 1 : 0;
    // The file has no EC1 section, so these tables are loaded apart, under the name just read from
    // the file and not the `name` argument.
    Load_NAD_EC1_Tables(number, d->name, &d->ec1);
    Set_EC1_Table_Source(&d->ec1, d->table_source);
    // The document's flag replaces the switches the sections may have brought along, so this has
    // to follow Read_NAD.
    d->ec2.na_switch = d->ec3.na_switch = d->ec5.na_switch = d->ec6.na_switch = d->ec9.na_switch =
        d->table_source;
    std::fclose(f);
    return 1;
}

// The layout must stay in step with what Read_NAD scans. The result tells of null arguments and
// the last section only; earlier failed writes show in the stream's error flag, which
// write_replacing checks.
int Write_NAD(FILE* f, NAD_DOCUMENT* d) {
    if (!f || !d) return -1;
    std::fprintf(f, "NAD/Version 1\n\n");
    std::fprintf(f, " %d ", d->national_code);
    Write_Guillemet_String(f, d->name);
    std::fprintf(f, " %d\n", d->table_source);
    std::fprintf(f, "\n\n#EC0\n");
    Write_EC0_Section(f, &d->ec0);
    std::fprintf(f, "\n\n#EC2\n");
    Write_EC2_Section(f, &d->ec2);
    std::fprintf(f, "\n\n#EC3\n");
    Write_EC3_Section(f, &d->ec3);
    std::fprintf(f, "\n\n#EC5\n");
    Write_EC5_Section(f, &d->ec5);
    std::fprintf(f, "\n\n#EC6\n");
    Write_EC6_Section(f, &d->ec6);
    std::fprintf(f, "\n\n#EC9\n");
    return Write_EC9_Section(f, &d->ec9);
}

int Write_NAD_File(const char* path, NAD_DOCUMENT* d) {
    if (!path || !d) return 0;
    std::string native;
    if (plat_path_to_native(path, native) != PLAT_PATH_OK) return 0;
    return nad::write_replacing(native, write_document, d);
}

// A null document deletes the user file. The NADS folder must exist already, since the temporary
// file is opened inside it.
int Save_User_NAD(int number, NAD_DOCUMENT* d) {
    std::string path = nad::env_path("DRAM", "\\NADS\\" + std::to_string(number) + ".NAD");
    if (path.empty()) return 0;
    if (!d) return plat_fs_delete_file(path.c_str()) == 0 ? 1 : 0;
    return nad::write_replacing(path, write_document, d);
}

void Set_Standard_Document(NAD_DOCUMENT* d, const char* name) {
    if (!d) return;
    d->national_code = 19;
    d->user_flag = 0;
    d->table_source = 0;
    // The zero fill ends a name that is cut at NAD_NAME_LENGTH, where strncpy adds no terminator.
    std::memset(d->name, 0, sizeof d->name);
    std::strncpy(d->name, name ? name : "", NAD_NAME_LENGTH);
    Set_EC0_Defaults(&d->ec0);
    Reset_EC2_Defaults(&d->ec2);
    Init_EC3_Params(&d->ec3);
    Set_EC5_Defaults(&d->ec5);
    Reset_EC6_Defaults(&d->ec6);
    Set_EC9_Defaults(&d->ec9);
}

int Read_Old_NAD_Entry(FILE* f, NAD_DOCUMENT* doc) {
    if (!f || !doc) return 0;
    char line[LINE_SIZE];
    while (nad::read_line(f, line, sizeof line)) {
        if (std::strncmp(line, "#NAD", 4) != 0) continue;
        // Has to come before the parsing: it gives sections that the old entry lacks their
        // standard values and clears the name, so the bytes copied below are terminated.
        Set_Standard_Document(doc, "");
        int code = 0;
        std::sscanf(line + 4, "%d", &code);
        const char* open = std::strchr(line, QVE_TEXT_OPEN);
        const char* close = open ? std::strchr(open + 1, QVE_TEXT_CLOSE) : nullptr;
        if (open && close)
            std::memcpy(doc->name, open + 1,
                        size_t(std::min<long>(close - open - 1, NAD_NAME_LENGTH)));
        // Old entries hold their sections in this order, with EC0 last. EC6 and EC9 are not read
        // and keep their standard values.
        Read_EC2_Section(f, &doc->ec2);
        Read_EC3_Section(f, &doc->ec3, 0);
        Read_EC5_Section(f, &doc->ec5, 0);
        Read_EC0_Section(f, &doc->ec0, 0);
        std::clearerr(f);
        doc->national_code = code;
        doc->table_source = 0;
        return 1;
    }
    return 0;
}

// Each entry of the old file becomes a numbered document. The documents
// are written into a folder beside NADS that becomes NADS only when every
// entry is written, so a run that breaks off is repeated at the next start.
// Every entry starts from the standard values of all sections.
int Safeguard_Proper_Version() {
    // Failures return printf's character count, 34 for this text, so callers can only tell zero
    // from nonzero.
    std::string nads = nad::env_path("DRAM", "\\NADS");
    if (nads.empty()) return std::printf("Safeguard_Proper_Version: ERROR %d\n", 1);
    // The finished folder is the mark that the move is done; it is made even when there is no old
    // file, so later starts end here.
    if (plat_fs_exists(nads.c_str())) return 0;
    std::string old = nad::env_path("DRAM", "\\NADs-EC2.DEF");
    FILE* f = old.empty() ? nullptr : std::fopen(old.c_str(), "rb");
    std::string work = nads + ".neu";
    std::error_code ec;
    // A folder left by a run that broke off would make mkdir fail.
    std::filesystem::remove_all(work, ec);
    if (::mkdir(work.c_str(), 0777) != 0) {
        if (f) std::fclose(f);
        return std::printf("Safeguard_Proper_Version: ERROR %d\n", 2);
    }
    bool ok = true;
    if (f) {
        static NAD_DOCUMENT doc; // large: not on the stack
        int n = 1;
        // Entries are numbered from 1 in file order. A failed write does not stop the loop, but it
        // clears `ok`, and then the whole folder is discarded.
        while (Read_Old_NAD_Entry(f, &doc)) {
            std::string target = work + "/" + std::to_string(n++) + ".NAD";
            if (!nad::write_replacing(target, write_document, &doc)) ok = false;
        }
        std::fclose(f);
    }
    if (!ok || std::rename(work.c_str(), nads.c_str()) != 0) {
        std::filesystem::remove_all(work, ec);
        return std::printf("Safeguard_Proper_Version: ERROR %d\n", 3);
    }
    return 0;
}
