// Companion tools of the system and small services around them: the 3D
// picture view, the component chooser and the plan editor started from the
// EXEC folder (the two last waited for with a small animated box), the
// chooser's result file, 7-Zip archives and the check of typed file names.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// ---- Launchers ------------------------------------------------------------------
// Starts "Bildraum.EXE" from EXEC with the component; while a view started
// here still runs, its window comes to the front instead.
void Start_3D_View(int component_id);

// Starts `tool` from EXEC (".exe" names the program there) with the
// arguments and waits while a window whose title begins with `title`
// exists (first at most 3 s for it to appear), in a small box with
// wait_text (left edge text_left pixels left of the middle) and a moving
// square. When such a window exists already, the message busy_lines is
// shown and nothing is started. 1 after a run, 0 otherwise.
int Run_Tool_And_Wait(const char* title, const std::vector<std::string>& busy_lines, const char* tool,
                      std::vector<std::string> args, const char* wait_text, int text_left);

// The chooser's answer (one static record).
struct KVL_COMPONENT_CHOICE {
    int number1, number2, extra;
    char text1[40], text2[40], text3[40], text4[260], text5[40], text6[40], text7[260];
};
// Starts "Teilwahl.exe" and waits for its window; its answer from
// TEMP\Teilwahl.tmp (the file is deleted), or null.
KVL_COMPONENT_CHOICE* Choose_Component(int number);
// Starts "Planschau.exe" and waits for its window: 1 after a run, 0 when it
// was already running or could not be started.
int Edit_Plan(const char* plan, const char* second);
int Edit_Plan_File(const char* plan);
// Reads a chooser result into the record (extra flag and text 7 cleared
// first; a text without its opening byte stays as it was). 1 when the two
// numbers were read.
int Read_Component_Choice(FILE* file, KVL_COMPONENT_CHOICE* choice);

// ---- Archives ----------------------------------------------------------------------
// Extracts the files `names` (blank-separated 7-Zip wildcards, quotes
// group; null or empty: all) of the archive into the folder, without their
// paths; the archiver's output goes to TEMP\7zprot.txt. 0 done, 1 archive
// not readable, 2 folder not writable, 3 EXEC not set, 4 TEMP not set, 5
// the extraction failed or was refused (a link or a bad name in the
// archive).
int Extract_With_7za(const char* archive, const char* names, const char* folder);
// Packs the regular files of the folder whose names begin with `prefix`
// (links and sub-folders are never packed) into a new 7-Zip archive under
// their own names: a file already standing at the archive's name is
// removed first, so nothing of an earlier attempt returns. The archiver's
// output goes to TEMP\7zprot.txt. 0 done, 2 folder not readable, 3 EXEC
// not set, 4 TEMP not set, 5 packing failed, 6 no file to pack.
int Pack_With_7za(const char* archive, const char* folder, const char* prefix);

// ---- File names ---------------------------------------------------------------------
// 1 for an acceptable name (empty counts), 0 for "." or ".." or a name with
// one of \/:*?"<>|; with show the reason is shown in a message.
int Check_File_Name(const char* name, int show);
