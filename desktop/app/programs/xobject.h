// External components: a component kept outside the desk as a 7-Zip
// archive <name>.XQVE (its files stored as AAAA<rest>, with AAAA.info),
// represented on the desk by a link object (kind 6) whose <name>.PTH holds
// the archive's path. Converting, opening with Werkgriff, making a local
// copy, the link sheet (also for links to PDF documents) and packing up the
// work copies in %HOME%\XQVE that an interrupted run left behind.
// 7za always runs with an argument vector, in a worker thread while the
// busy animation plays; unpacking takes only plain AAAA... names.
#pragma once
#include <atomic>
#include <string>

struct DESKTOP_OBJECT;

// ---- Actions on the active desk object --------------------------------------

// Component menu "_XOBJECT": the active component packed into a chosen
// archive and turned into a link. The component stays as it was on every
// failure; an archive that exists (.XQVE or .~QVE) is refused first.
void Convert_To_External_Component();
// Link menu and the seventh button: the link's archive opened with
// %EXEC%/Werkgriff as a watched program; the link shows state 5 meanwhile.
void Open_External_Component();
// The link sheet's confirmation: display name (blanks trimmed), <name>.TIT
// with the description and a newline, <name>.PTH with the link and the
// object's description written. 1 when every file was written.
int Apply_Link_Edit(DESKTOP_OBJECT* object, const char* name, const char* description, const char* link);
// Link menus "lokale Kopie erzeugen": the archived component unpacked and
// copied into the open folder as a new component beside the link.
void Import_External_Component();
// The sheet "Name, Bezeichnung und Link" for the active link (kind 6, or
// kind 7 sub 1 for a PDF document). With `file_choice` the file dialog for
// the link opens at once (a new link object).
void Edit_Link_Object(int file_choice);
// Work copies left in %HOME%\XQVE packed into Lost+Found(<n>).XQVE on the
// user's desktop folder; a copy whose packing failed stays for the next
// start.
void Recover_External_Work_Copies();

// ---- Work copies and archives -------------------------------------------------

// The first %HOME%\XQVE\<AAAA..ZZZZ> that does not exist yet (not made);
// %HOME%\XQVE is made when missing. "" when HOME is unset, XQVE is not
// readable and writable, or no name is free.
std::string Make_Work_Copy_Dir();
// `path` is <work copy>\AAAA: removes the files <work copy>\AAAA*, then
// #PROLOG, then the directory. Nothing is removed when no AAAA file is
// there. 1 when the directory is gone.
int Remove_Work_Copy(const char* path);

// One archive run of 7za: packing `names` of `folder` into `archive`
// ("7z" type) or unpacking the plain AAAA... files of `archive` into
// `folder`. Run by Archive_Worker_Thread while the caller polls.
struct ARCHIVE_RUN {
    int unpack = 0;           // 0 pack, 1 unpack
    std::string archive;      // Linux path
    std::string folder;       // Linux path
    std::string log;          // %TEMP%/7zprot.txt ("" none)
    std::atomic<int> busy{0}; // set by the caller, cleared by the worker
    int status = 0;           // 0 success; valid once busy dropped
};
extern ARCHIVE_RUN Archive_Run;
// The worker: runs Archive_Run, stores its status, clears the busy flag.
void Archive_Worker_Thread();
// Runs Archive_Run in the worker thread; meanwhile discards typed keys and
// sleeps 60 ms at a time (the caller's busy animation draws). The exit
// status (0 success).
int Run_Archive_Command();

// What AAAA.info says: the owner (null or "": no OWNER lines) and the
// program class (program_folder null: no class lines).
struct EXTERNAL_ARCHIVE_INFO {
    const char* owner;          // code page 850, blanks trimmed by the writer
    const char* program_folder; // PROGHOME
    const char* program_name;   // PROGNAME
    int class_number;           // APPNUM
};
// Writes AAAA.info (a system path) as described above. 1 when written.
int Write_External_Info(const char* path, const EXTERNAL_ARCHIVE_INFO* info);

enum {
    XARCHIVE_OK = 0,
    XARCHIVE_NO_DIR,  // the work directory cannot be made
    XARCHIVE_INFO,    // AAAA.info cannot be written
    XARCHIVE_COPY,    // a file of the component cannot be copied
    XARCHIVE_PACK,    // 7za failed (or is missing)
};
// The whole packing without a desk and without a screen (also for build
// tools): the files <name>* of `folder` (regular files only, links are
// passed over) copied into the new directory `work_dir` as AAAA<rest>,
// AAAA.info written, everything packed into `archive` (replaced only when
// the new one is complete, never over an existing file), and `work_dir`
// removed again. System paths or
// Linux paths; `log` (Linux path) gets 7za's output when given. With
// `run_in_worker` the 7za run goes through Run_Archive_Command.
int Make_External_Archive(const char* folder, const char* name, const char* archive, const char* work_dir,
                          const EXTERNAL_ARCHIVE_INFO* info, const char* log, int run_in_worker = 0);
// The archive path for a chosen file name: an extension other than
// ".XQVE" (any case) stays part of the name, ".XQVE" is appended.
std::string External_Archive_Path(const char* chosen);

// What the actions ask of the user; tests answer in their place. Each may
// be null (then the file dialog and the sheet are shown).
struct XOBJECT_HOOKS {
    // The file dialog: `path` (system path, `size` bytes) holds the
    // proposal and gets the choice; 1 chosen, 0 cancelled.
    int (*choose_file)(int save, const char* title, const char* filter, char* path, int size);
    // The sheet "in externes Bauteil umwandeln": 1 "umwandeln", 0 otherwise.
    int (*confirm_convert)();
};
extern XOBJECT_HOOKS Xobject_Hooks;

// Fills the operations table (open, convert, link sheet, local copy,
// recovery) and the hooks of the desk core, the pointer, the start-up and
// the pseudo-components that reach the link sheet and Werkgriff.
void Install_External_Component_Operations();
