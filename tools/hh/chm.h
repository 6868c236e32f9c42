// Compiled HTML help for hh: the argument, the unpacked archive in the
// cache, and the page to show.
#pragma once
#include <string>
#include <vector>

struct CHM_REQUEST {
    std::string file;   // the archive as given (before "::")
    std::string page;   // page inside it without the leading '/', "" for the start page
    std::string anchor; // after '#', "" for none
};
// "<file>::/<page>#<anchor>" (page and anchor optional).
CHM_REQUEST chm_parse_argument(const std::string& arg);

// One entry of the archive's listing (7za l -slt).
struct CHM_ENTRY {
    std::string path;
    bool folder = false;
    bool link = false; // a symbolic or hard link
};
// Reads the entries of a 7za -slt listing; false when it holds none.
bool chm_parse_listing(const std::string& listing, std::vector<CHM_ENTRY>& entries);
// True when an entry may be unpacked: a relative name without drive letter,
// ".." component or NUL, and no link.
bool chm_entry_safe(const CHM_ENTRY& e);

// Unpacks the archive (Linux path) into <cache_base>/<name>-<size>-<mtime>,
// or finds it there complete from an earlier run. False and a German CP850
// message in `why` when the archive is missing, unreadable or holds an entry
// that is not safe (then nothing of it is written).
bool chm_unpack(const std::string& archive, const std::string& cache_base, std::string& folder, std::string& why);

// The file of a page inside the unpacked folder (case ignored); false when
// it does not exist or would lie outside.
bool chm_find_page(const std::string& folder, const std::string& page, std::string& out);
// The start page: the archive's default topic, else index.htm/.html, else
// the first .htm/.html by name.
bool chm_start_page(const std::string& folder, std::string& out);
// The default topic recorded in the archive's #SYSTEM file, "" for none.
std::string chm_default_topic(const std::string& system_file_bytes);

// "file://<path, percent-encoded>[#anchor]".
std::string chm_file_url(const std::string& path, const std::string& anchor);
