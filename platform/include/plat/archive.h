// 7-Zip archives through Debian's 7za, always with an argument vector and
// the file names behind "--", so that neither a shell nor 7za's switch
// parser ever reads a name. Entries are listed first and checked: links
// and entries whose name is empty, "." or ".." refuse the whole archive.
// Extraction goes into a new private folder inside the target, and only
// regular files are moved from there into the target (replacing a file of
// the same name, never writing through a symbolic link).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PLAT_ARCHIVE_ENTRY {
    std::string path; // as the archive stores it
    bool folder = false;
    bool link = false; // symbolic or hard link
    uint64_t size = 0;
};

enum {
    PLAT_ARCHIVE_OK = 0,
    PLAT_ARCHIVE_NO_PROGRAM = -1, // 7za not found or not startable
    PLAT_ARCHIVE_FAILED = -2,     // 7za reported an error, or moving the files failed
    PLAT_ARCHIVE_REFUSED = -3,    // a link or a bad name among the entries
};

// The entries of the archive (7za l -slt). The program's output is appended
// to `log` when given (a Linux path).
int plat_archive_list(const std::string& archive, std::vector<PLAT_ARCHIVE_ENTRY>& entries,
                      const char* log = nullptr);
// The base name an extraction without paths gives the entry ("" for none).
std::string plat_archive_base_name(const std::string& entry_path);
// Extracts the files matching `names` (7za wildcards; all when empty)
// without their paths into `folder` (a Linux path), after the check above.
// The output of both 7za runs goes to `log` (truncated first) when given.
int plat_archive_extract(const std::string& archive, const std::vector<std::string>& names,
                         const std::string& folder, const char* log = nullptr);
