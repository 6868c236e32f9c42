// Paths. The system writes Windows paths ("C:\TROV\EXEC\FONT3.BFF",
// "%s\FONT%d.BFF") in code page 850; Linux wants UTF-8 paths with '/'.
// Both separators are accepted, '/' is written. Drive letters are mapped
// through the drive table (variable TROVDRIVES, default "C:=/"). When the
// exact name is missing, the name is found without regard to case.
#pragma once
#include <string>
#include <string_view>

enum PLAT_PATH_RESULT {
    PLAT_PATH_OK = 0,
    PLAT_PATH_BAD_DRIVE = -1, // drive letter not in the drive table
    PLAT_PATH_OUTSIDE = -2,   // name leaves its folder
    PLAT_PATH_EMPTY = -3,     // empty name
};

// One entry of the drive table. TROVDRIVES is a ';'-separated list of
// "L:=/folder" entries; ",net" after the folder marks a network drive,
// ",label=NAME" gives a volume label: "C:=/;N:=/srv/trov,net,label=DATEN".
struct PLAT_DRIVE {
    char letter;       // upper case 'A'..'Z'
    std::string root;  // Linux folder (UTF-8), no trailing '/' except "/"
    bool network;
    std::string label; // CP850, may be empty
};
// Looks a drive letter up (either case); false when the table lacks it.
bool plat_drive_lookup(char letter, PLAT_DRIVE* out);
// The drive whose root holds the given Linux path (longest root wins);
// false when none does.
bool plat_drive_of_native(std::string_view native, PLAT_DRIVE* out);

// System path (CP850, either separator, optional drive letter) to the Linux
// path (UTF-8, '/'): drive mapped, separators turned, "." and ".." folded
// lexically, then each missing component looked up without regard to case
// (the last component may not exist yet; it keeps its spelling; a missing
// folder in the middle stays as written, and so does all after it). The
// exact name always wins over another spelling; of several other spellings
// the first in byte order under which the rest is found is taken. A path
// that exists as written costs one stat. "C:NAME" names the same as "C:\NAME", and ".."
// never climbs above a drive's root. A path starting with a separator and
// no drive letter is a Linux path from the root ("/home/x"). A relative
// path stays relative to the current directory. Returns PLAT_PATH_OK or a
// PLAT_PATH_RESULT and, when `why` is given, a German message in CP850
// naming the problem ("Unbekanntes Laufwerk Q:").
int plat_path_to_native(std::string_view syspath, std::string& native, std::string* why = nullptr);
// Convenience: the mapped path, or when mapping fails the input turned to
// UTF-8 with '/'.
std::string plat_native(std::string_view syspath);
// Linux path (UTF-8) back to a system path (CP850, '/' kept). No drive
// letter is put in front: plat_path_to_native takes the result back to the
// same Linux path.
std::string plat_path_from_native(std::string_view native);
// True for a system path with a drive letter ("C:\X", "C:X") or starting
// with either separator.
bool plat_path_is_absolute(std::string_view syspath);

// Lexical clean-up: both separators become '/', repeated '/' and "." are
// dropped, "x/.." folds; a leading ".." of a relative path is kept, one of
// an absolute path is dropped; a trailing '/' goes. The drive prefix ("C:")
// stays as written. "" stays "", a relative path that folds to nothing
// becomes ".". No file system access.
std::string plat_path_normalize(std::string_view path);

// True when `name` (a relative name read from a file or archive, either
// separator) stays inside `folder` once joined and folded: no absolute name,
// no drive letter, no NUL byte, no ".." that climbs out (not even on the way:
// "a/../../dir/x" is refused), and something below the folder is named ("",
// "." and "a/.." are refused). Used before writing or reading any name that
// came from outside. The check is lexical: symbolic links inside the folder
// are the caller's matter (never create them from archive entries).
bool plat_path_inside(std::string_view folder, std::string_view name);
// Joins folder (normalised) and a confined name (folded, '/') into `out`;
// PLAT_PATH_OUTSIDE and `out` untouched when the name escapes. No code page
// conversion: folder and name come in the same form.
int plat_path_join_inside(std::string_view folder, std::string_view name, std::string& out);

// Finds an existing Linux path component by component without regard to
// case (ASCII and the Latin-1 letters); true and the real spelling in `out`
// when every component was found. "." and ".." are folded lexically first.
// When something is missing, `out` holds what was found followed by the
// rest as written.
bool plat_path_find_nocase(std::string_view native, std::string& out);
// Two file names (UTF-8) equal without regard to case, as the lookup above
// compares them: ASCII and Latin-1 letters fold, nothing else ("ß" is not
// "SS").
bool plat_name_equal_nocase(std::string_view a, std::string_view b);
