// 7-Zip archives through Debian's 7za, always with an argument vector and
// the file names behind "--", so that neither a shell nor 7za's switch
// parser ever reads a name. Entries are listed first and checked: links
// (symbolic or hard), devices, FIFOs and sockets, in every format 7za reads
// (zip with Unix modes, 7z, tar), and entries whose name is empty, "." or
// ".." refuse the whole archive.
// Extraction goes into a new private folder inside the target, and only
// regular files are moved from there into the target (replacing a file of
// the same name, never writing through a symbolic link).
// Packing and extraction with paths follow the same rules: argv, names
// behind "--", every entry checked before anything is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PLAT_ARCHIVE_ENTRY {
    std::string path; // as the archive stores it
    bool folder = false;
    bool link = false;    // symbolic or hard link
    bool special = false; // device, FIFO or socket
    uint64_t size = 0;
};

enum {
    PLAT_ARCHIVE_OK = 0,
    PLAT_ARCHIVE_NO_PROGRAM = -1, // 7za not found or not startable
    PLAT_ARCHIVE_FAILED = -2,     // 7za reported an error, or moving the files failed
    PLAT_ARCHIVE_REFUSED = -3,    // a link or a bad name among the entries
};

// The entries of the archive (7za l -slt). The program's output is appended
// to `log` when given (a Linux path). `program` is the 7za to run (a Linux
// path; empty: the one on PATH): a caller that extracts with a 7za of its
// own lists with the same one.
int plat_archive_list(const std::string& archive, std::vector<PLAT_ARCHIVE_ENTRY>& entries,
                      const char* log = nullptr, const std::string& program = {});
// True for an entry that no extraction may write: a link, a device, a FIFO
// or a socket.
inline bool plat_archive_entry_special(const PLAT_ARCHIVE_ENTRY& e) { return e.link || e.special; }
// The base name an extraction without paths gives the entry ("" for none).
std::string plat_archive_base_name(const std::string& entry_path);
// Extracts the files matching `names` (7za wildcards; all when empty)
// without their paths into `folder` (a Linux path), after the check above.
// The output of both 7za runs goes to `log` (truncated first) when given.
int plat_archive_extract(const std::string& archive, const std::vector<std::string>& names,
                         const std::string& folder, const char* log = nullptr);

// Packs `names` (relative to `folder`, which becomes 7za's working folder;
// folders are taken with everything below them) into `archive` (a Linux
// path; a relative one is taken from the caller's current folder). `type`
// is "7z" or "zip" and is always named, so the extension never decides.
// Adds to an existing archive: callers that want a fresh one pack to a new
// name. The output goes to `log` (truncated first) when given; only the exit
// status counts. PLAT_ARCHIVE_OK, NO_PROGRAM, FAILED (also for a bad type,
// no names, or a name that is absolute or climbs out of the folder).
int plat_archive_pack(const std::string& archive, const char* type, const std::string& folder,
                      const std::vector<std::string>& names, const char* log = nullptr);

// Extracts the whole archive with its paths into `folder` (a Linux path),
// which must not exist yet: it is created private (0700) for this run.
// Every entry is checked first: a link, an absolute name, a drive letter or
// a name that climbs out with ".." refuses the whole archive, and nothing
// is created. After 7za has run, the tree is walked once more and anything
// that is neither a regular file nor a folder, or a file with a second
// name (a hard link), refuses it as well. On every failure the folder is
// removed again. The output goes to `log` (truncated first) when given;
// `program` as for plat_archive_list, and the same 7za lists and extracts.
// PLAT_ARCHIVE_OK, NO_PROGRAM, FAILED (also when the folder exists or
// cannot be made), REFUSED.
int plat_archive_extract_tree(const std::string& archive, const std::string& folder,
                              const char* log = nullptr, const std::string& program = {});
