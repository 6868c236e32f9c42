// The viewer launcher's reading of the application definition: the
// program folder that the "#CWD" section names for the launcher.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Positions the file after the first line that begins with `key` (at most
// 100 characters of it count); with from_start the file is rewound first.
// False when no line begins with it.
bool Seek_Key_Line(FILE* file, const char* key, bool from_start);
// The program folder for the launcher named `base`: the "#CWD" entry
// "<base>=<folder>" (name without regard to case) of
// <exec>/<program>/app<NNNN>.def, as <exec>/<folder>. System paths (code
// page 850). False when exec or program is missing, the file cannot be
// opened or no entry counts.
bool Find_Program_Folder(const char* exec, const char* program, int32_t application,
                         const std::string& base, std::string& folder);
// The real program beside the launcher: <folder>/_<base>_<extension>.
std::string Real_Program_Path(const std::string& own);
// The launcher's base name (last element without its extension).
std::string Launcher_Base_Name(const std::string& own);
