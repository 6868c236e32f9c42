// The patch installer's core: version files (PROG.ID), the patch list and
// the installation's states, the HTTP transfers, and the installation of
// one patch. Paths here are native (Linux) paths.
#pragma once
#include <string>
#include <vector>

// ---- Version files -------------------------------------------------------------
// The scrambled form of PROG.ID: texts to file bytes and back. Decode gives
// the number of texts, 0 for an unusable form.
std::string Encode_Prog_Id(const std::vector<std::string>& texts);
int Decode_Prog_Id(const std::string& bytes, std::vector<std::string>& texts);
int Read_Prog_Id(const std::string& path, std::vector<std::string>& texts);
// 1 when written (a new file renamed over the old one), else 0.
int Write_Prog_Id(const std::string& path, const std::vector<std::string>& texts);
bool Is_Finite_Value(double v);

// Builds as number * 100 + letter value (a = 1 ... z = 26).
int Build_Value(int number, char letter);
// "%d%c": a build; false when no number leads.
bool Parse_Build(const std::string& s, int& number, char& letter);
// "%d/%d-%d%c" (with two values the build is 0).
bool Parse_Release_Build(const std::string& s, int& month, int& year, int& number, char& letter);

// ---- Patch list ---------------------------------------------------------------------
struct PATCH_LIST_ENTRY {
    std::string name, folder;
    std::vector<std::string> alternatives;
    bool system = false, empty = false;
    int month = 0, year = 0, build = 0; // system: build = major
    char letter = 0;                    // system: minor as a number
    int minor = 0;
    int unused[3] = {0, 0, 0};
    int old_build = 0, old_minor = 0; // oldest patchable (system: major, minor)
    char old_letter = 0;
    int installed = 0, state = 0, error = 0;
    int inst_month = 0, inst_year = 0, inst_build = 0, inst_minor = 0;
    char inst_letter = 0;
    int no_predecessor = 0; // the '/' flag
};

struct PATCH_ENTRY {
    int relevant = 1, chosen = 1, stage = 0, error = 0;
    std::string file, product, version, from, to;
    // What the signed list says the patch is (Bind_Patch_Entry): the
    // program's name ("QVE" for the system), its release, the build it
    // starts from and the build it brings (system: versions in
    // thousandths). A patch's signature covers these with its bytes.
    bool bound = false, system = false;
    std::string program;
    int month = 0, year = 0, from_value = 0, to_value = 0;
};

// Reads the words of a patch list; false when "NACHZUG-VERSION:" 1 is missing.
bool Read_Patch_List_Text(const std::string& text, std::vector<PATCH_LIST_ENTRY>& entries);
// Fills installed, state and error from the program tree (TROVWIN).
void Compare_Entries(std::vector<PATCH_LIST_ENTRY>& entries, const std::string& trovwin);
// Compare_Patch_List: reads the list file; 1 on success.
int Compare_Patch_List(const std::string& list_file, const std::string& trovwin,
                       std::vector<PATCH_LIST_ENTRY>& entries);
// The same on the list's text (the verified body).
int Compare_Patch_List_Text(const std::string& text, const std::string& trovwin,
                            std::vector<PATCH_LIST_ENTRY>& entries);
// The patch file name of one entry, whatever its state ("" for an empty entry).
std::string Patch_File_Name(const PATCH_LIST_ENTRY& entry);
// The patch file names of the entries in state 1.
std::vector<std::string> Patch_File_Names(const std::vector<PATCH_LIST_ENTRY>& entries);
// Make_Patch_Names: one PATCH_ENTRY per name that is a safe file name,
// bound to its list entry.
void Make_Patch_Names(const std::vector<PATCH_LIST_ENTRY>& entries, std::vector<PATCH_ENTRY>& patches);
void Bind_Patch_Entry(PATCH_ENTRY& patch, const PATCH_LIST_ENTRY& entry);
// What a patch's signature covers before the patch's bytes: its file name,
// program, release, from-build and target, as the signed list gives them.
std::string Patch_Signed_Text(const PATCH_ENTRY& patch);
// The body of a stored list (the part after the response header; the whole
// text when it has none).
std::string Patch_List_Body(const std::string& stored);
// The list's signature: `signature` (64 bytes, "nachzug.lst.sig" beside the
// list on the server) over the body of the stored list file. True with the
// verified body.
bool Check_Patch_List_Signature(const std::string& list_file, const std::string& signature,
                                const std::string& public_key, std::string& body);
// Signs a patch site (the folder a server serves: main/download/nachzug.lst
// and main/download/patches/): the list's signature beside it, and for
// every entry of the list whose patch lies in patches/ the patch's
// signature "<name>.sig" over its signed text and its bytes. The number of
// signed patches, -1 when the list or the key is unusable; `report` gets a
// line per patch (signed, or missing).
int Sign_Patch_Site(const std::string& site, const std::string& seed, std::vector<std::string>& report);
// Add_Patch_Entry: false for a name outside [A-Za-z0-9._-] (dropped with a console line).
bool Add_Patch_Entry(const std::string& name, std::vector<PATCH_ENTRY>& patches);
bool Patch_Name_Safe(const std::string& name);
// The URL path of a patch's page (null: the general page).
std::string Patch_Page_Path(const PATCH_ENTRY* patch);

// ---- Server ---------------------------------------------------------------------------
struct NACHZUG_SERVER {
    std::string url = "https://patches.trov-gmbh.de";
    std::string ident = "QVE";
    std::string public_key; // 64 hexadecimal digits
    int connect_ms = 10000, receive_ms = 30000;
};
// Plain http:// is taken only for a loopback address (127.x.x.x, ::1);
// every other server needs https://.
bool Nachzug_Server_Allowed(const std::string& url);
// The settings of the installation key (NachzugServer, NachzugIdent,
// NachzugKey, NachzugConnectTimeout, NachzugReceiveTimeout, in seconds).
NACHZUG_SERVER Nachzug_Server_Settings();

// The header collector: reset by a null chunk. -1 refused, 0 incomplete,
// 1 complete (length and body offset within the chunk set).
struct HTTP_HEADER_SCAN {
    std::string buffer;
};
int Scan_Http_Header(HTTP_HEADER_SCAN& scan, const char* chunk, int length, long& announced, int& body_offset);

// Progress of a download: stored bytes and announced length.
typedef void (*HTTP_PROGRESS_FCT)(void* user, long stored, long announced);
// Http_Get_File: 1 when the body was stored whole. The file is made new
// (O_EXCL, 0600; an existing one is removed first); nothing stays on failure
// unless keep_partial. *fd_out (when given) receives a descriptor of the
// stored file, read from its start.
int Http_Get_File(const NACHZUG_SERVER& server, const std::string& path, const std::string& file,
                  const std::string& tag, HTTP_PROGRESS_FCT progress, void* user, int* fd_out = nullptr);
// Load_Patch_List: the whole response into the list file; 1 when written.
int Load_Patch_List(const NACHZUG_SERVER& server, const std::string& list_file);
std::string Http_Request(const NACHZUG_SERVER& server, const std::string& path, const std::string& tag);

// ---- Installation ------------------------------------------------------------------
struct PATCH_OPTIONS {
    std::string home;
    int vqve = 0, nqve = 0, vmin = 0, vmax = 0, vnew = 0;
    std::string nqve_text;
    int vnew_number = 0;
    char vnew_letter = 0;
};
// Read_Patch_Options: false when options.def is missing.
bool Read_Patch_Options(const std::string& pack, PATCH_OPTIONS& options);
int System_Version_Value(double v);
// 0 when unreadable, else thousandths.
int Read_System_Prog_Id(const std::string& trovwin);

struct INSTALL_CONTEXT {
    std::string trovtop, trovwin, exec; // native
    std::string public_key;             // maker's key, hexadecimal
};
// The download folder ("Download" in TROVTOP), made 0700 when missing;
// "" when it is a link, not a folder or not ours.
std::string Prepare_Download_Folder(const std::string& trovtop);
// Checks the signature "<file>.sig" against the signed text (prefix) and
// the stored file's descriptor.
bool Check_Patch_Signature(int fd, const std::string& sig_bytes, const std::string& public_key,
                           const std::string& signed_text);
// Unpack_Patch: 0 unpacked into download/pack, 1 the pack folder exists,
// 2 the archive was refused or 7za failed. The installation's own 7za
// (EXEC/7za) lists and extracts; there is no other.
int Unpack_Patch(const std::string& download, const std::string& file, const std::string& exec);
void Clear_Pack_Folder(const std::string& download);
bool Remove_Tree(const std::string& folder);
// Install_Unpacked_Patch: 0 or 11..21; nothing changed unless 0. With the
// patch's bound entry, the content must match it (20), and a target build
// below the installed one is refused (21) whatever VMAX says. The copy runs
// under the installation's journal (journal.h).
int Install_Unpacked_Patch(const INSTALL_CONTEXT& ctx, const std::string& pack, const PATCH_ENTRY* bound = nullptr);
const char* Patch_Error_Text(int code);

// One patch of the installation loop: download with its signature (error
// 3 or 4), unpack (1 or 2), install (11..19), clear up. The stage function
// is told each stage (1..4); p.stage ends at 5 with p.error set. With
// delete_download the patch file and its signature go afterwards.
typedef void (*PATCH_STAGE_FCT)(void* user, const PATCH_ENTRY& patch);
int Install_Patch(const INSTALL_CONTEXT& ctx, const NACHZUG_SERVER& server, const std::string& download,
                  PATCH_ENTRY& p, PATCH_STAGE_FCT stage, HTTP_PROGRESS_FCT progress, void* user,
                  bool delete_download);

// ---- The run ------------------------------------------------------------------------
struct NACHZUG_RUN {
    // Native paths: TROVTOP, TROVWIN, EXEC; ORG_EXEC, ORG_DATA; the download folder.
    std::string top, win, exec, org_exec, org_data, download;
    bool network = false, busy = false, connection_error = false;
    NACHZUG_SERVER server;
    std::vector<PATCH_LIST_ENTRY> entries;
    std::vector<PATCH_ENTRY> patches;
    bool installing = false, cancel_request = false;
    // Why the list was refused: 0 not, 1 its signature is missing or
    // wrong, 2 plain http:// to a server that is not this machine.
    int refused = 0;
    // The start's recovery of an interrupted installation (journal.h).
    int recovered = 0;
    std::string recovered_patch;
};
// The German lines of a refused list (code page 850).
std::vector<std::string> Patch_List_Refusal_Lines(int refused);
// The desktop's frame title; compared over its own length.
extern const char* const NACHZUG_DESKTOP_TITLE;
std::string Patch_List_File(const NACHZUG_RUN& run);
// Writes "PatchLock" (false when it cannot); Remove_Patch_Lock deletes the
// lock in any spelling of its name.
bool Write_Patch_Lock(const NACHZUG_RUN& run);
void Remove_Patch_Lock(const NACHZUG_RUN& run);
void Delete_Patch_List(const NACHZUG_RUN& run);
bool Play_Patch_Sound(const NACHZUG_RUN& run);
// Start steps 1..7: paths (false when TROVTOP, TROVWIN or EXEC is missing),
// the recovery of an interrupted installation, mode, download folder (down mode), the list, its evaluation, the patch
// entries; the list is deleted in down mode or without patches. *dialogs
// tells whether the screen is needed (patches, or busy mode); *folder_error
// that the download folder could not be made.
bool Nachzug_Start(NACHZUG_RUN& run, bool* dialogs, bool* folder_error);
// The installation of the chosen patches (steps 1..4). ask_cancel is asked
// before a patch when a close was requested: true ends the loop. With
// delete_downloads the patch files go after each patch. False when the
// download folder could not be entered (the lock is then removed).
typedef bool (*NACHZUG_ASK_FCT)(void* user);
bool Run_Installation(NACHZUG_RUN& run, bool delete_downloads, NACHZUG_ASK_FCT ask_cancel,
                      PATCH_STAGE_FCT stage, HTTP_PROGRESS_FCT progress, void* user);
// "NachzugAutoMode": "1" with the box ticked, else "-1".
void Write_Auto_Mode(bool ticked);

// ---- Network check --------------------------------------------------------------------
struct DESK_CHECK_ENTRY {
    std::string name;   // at most 14 characters
    std::string folder; // as the register names it (system path)
    int desk_state = 0; // 0 kein Zugriff, 1 frei, 2 besetzt
    int message_state = 0; // 0 none, 1 gesendet, 2 angezeigt, 3 gelesen
};
extern const char* const NACHZUG_LOGOUT_TEXT;
// The registers: %TROVTOP%\LOCATION.DEF, then <documents>\trov\location.def
// (names already listed skipped); sorted by name without regard to case.
void Load_Desk_List(const std::string& trovtop, const std::string& documents, std::vector<DESK_CHECK_ENTRY>& list);
bool Desk_In_List(const std::vector<DESK_CHECK_ENTRY>& list, const std::string& name);
int Desk_State(const std::string& folder);
const char* Desk_State_Text(int state);
const char* Message_State_Text(int state);
void Send_Logout_Request(std::vector<DESK_CHECK_ENTRY>& list);
int Check_Chat_States(std::vector<DESK_CHECK_ENTRY>& list);
int Occupied_Desks(const std::vector<DESK_CHECK_ENTRY>& list);
