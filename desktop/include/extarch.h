// External components on disk: one component kept outside the desks as a
// 7-Zip archive. Whoever opens one (the desktop, Werkgriff, the
// internal-forces export) follows these rules:
//   <base>.XQVE  the archive at rest
//   <base>.~QVE  the same archive while in use; the rename is the lock
//   <base>.busy  the lock file: who holds the lock (desk and network node)
//   <base>.-QVE  a new archive being built when the work is saved
//   %HOME%\XQVE\<AAAA..ZZZZ>  the work area with the unpacked files
// Paths are system paths (mapped with plat_native at each file operation).
// No rename here ever replaces a file the lock protects, so that two desks
// racing for one archive cannot both win.
#pragma once
#include <string>

enum {
    EXT_ARCHIVE_AT_REST = 0,  // ".XQVE"
    EXT_ARCHIVE_IN_USE = 1,   // ".~QVE"
    EXT_ARCHIVE_LOCK = 2,     // ".busy"
    EXT_ARCHIVE_BUILDING = 3, // ".-QVE"
};

// The extension of each name above, with its dot.
const char* External_Archive_Extension(int which);
// The path without its extension (everything from the last dot behind the
// last separator; the whole path when it has none).
std::string External_Archive_Base(const std::string& path);
// <base> with the extension of `which`.
std::string External_Archive_Name(const std::string& base, int which);
// 1 when the path ends in the extension of `which` (compared without case,
// as the files travel between systems).
int External_Archive_Has_Extension(const std::string& path, int which);

// ---- Lock file ---------------------------------------------------------------------
// Writes <base>.busy: "DESK:" and the desk (environment NAME), "NODE:" and
// the network node directory (TROVNET), each value blank-trimmed between
// the bytes 0xAE and 0xAF; a pair only when its variable is set. 1 when
// written.
int Write_External_Lock_File(const std::string& base);
// Reads <base>.busy word by word; desk and node default to "unbekannt". 0
// when the file cannot be read.
int Read_External_Lock_File(const std::string& base, std::string& desk, std::string& node);

// ---- Lock ----------------------------------------------------------------------------
// Takes the lock: <base>.XQVE renamed to <base>.~QVE without replacing. 0,
// or -errno (-EEXIST when a .~QVE stands there already).
int Take_External_Lock(const std::string& base);
// Gives the lock back: <base>.~QVE renamed to <base>.XQVE without
// replacing, then <base>.busy deleted. 0, or -errno of the step that failed
// (the lock file stays when the rename failed).
int Give_Back_External_Lock(const std::string& base);
// Puts a newly built <base>.-QVE in place. Closing: it becomes <base>.XQVE
// (without replacing) and only then <base>.~QVE and <base>.busy go, so that
// a failed rename leaves the old archive and the lock as they were.
// Updating: it replaces <base>.~QVE and the lock stays. 0, or -errno.
int Commit_External_Archive(const std::string& base, int closing);
// Moves the lock of an archive in use to a new base: <old>.~QVE becomes
// <old>.XQVE again (free, with the content of its last save), <old>.busy is
// copied to <new>.busy and deleted. 0, or -errno.
int Move_External_Lock(const std::string& old_base, const std::string& new_base);

// ---- Work area ------------------------------------------------------------------------
// %HOME%\XQVE (the folder of all work areas).
std::string External_Work_Root(const char* home);
// The first name <root>\AAAA .. <root>\ZZZZ (last letter fastest) for which
// nothing exists, without making it; "" when none is free.
std::string Free_External_Work_Name(const std::string& root);
// Makes the work area: the root when missing, then the first free name as
// a new private folder (mkdir, which fails on any existing name, so two
// programs never share one). "" when the root cannot be made or no name is
// free.
std::string Make_External_Work_Area(const char* home);
// Removes the work area and everything in it; links inside are removed,
// never followed, and a work area that is itself a link is only unlinked.
// 1 when it is gone.
int Remove_External_Work_Area(const std::string& path);
