// Message boxes outside property sheets. X11: drawn by us in a small
// top-level window; headless: the text goes to stderr and the answer comes
// from TROVANSWER (a button name: "OK", "Abbrechen", "Ja", "Nein",
// "Wiederholen", "Ignorieren"; English names and numbers are accepted too;
// unset: the default button).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum PLAT_MB_BUTTONS {
    PLAT_MB_OK = 0,
    PLAT_MB_OKCANCEL = 1,
    PLAT_MB_ABORTRETRYIGNORE = 2,
    PLAT_MB_YESNOCANCEL = 3,
    PLAT_MB_YESNO = 4,
    PLAT_MB_RETRYCANCEL = 5,
};
enum PLAT_MB_ICON { PLAT_MB_ICON_NONE = 0, PLAT_MB_ICON_ERROR = 1, PLAT_MB_ICON_QUESTION = 2,
                    PLAT_MB_ICON_WARNING = 3, PLAT_MB_ICON_INFO = 4 };
// Answers (the classic numbering).
enum PLAT_MB_ANSWER { PLAT_ID_OK = 1, PLAT_ID_CANCEL = 2, PLAT_ID_ABORT = 3, PLAT_ID_RETRY = 4,
                      PLAT_ID_IGNORE = 5, PLAT_ID_YES = 6, PLAT_ID_NO = 7 };

struct PLAT_WINDOW;
// Shows a message box (title and text CP850; text may hold line breaks) above
// `owner` (may be null) and returns the answer. default_button is 0-based.
int plat_message_box(PLAT_WINDOW* owner, const char* title, const char* text, int buttons,
                     int icon = PLAT_MB_ICON_NONE, int default_button = 0);

// ---- File dialogs ----------------------------------------------------------------------
// The open and save dialogs are a helper program of ours ("trovdateiwahl",
// on Qt's QFileDialog), started by the caller with an argument vector and
// waited for, so that a frame keeps repainting meanwhile. The helper writes
// its answer to a file the caller names. On the headless display it shows
// nothing and answers from TROVANSWER: a path is chosen, unset, empty or
// "Abbrechen" cancels; a path the flags forbid is refused (cancelled, with
// the reason on stderr).
enum PLAT_FD_FLAGS : unsigned {
    PLAT_FD_SAVE = 0x01,              // a save dialog (else open)
    PLAT_FD_FILE_MUST_EXIST = 0x02,
    PLAT_FD_PATH_MUST_EXIST = 0x04,   // the folder must exist
    PLAT_FD_OVERWRITE_PROMPT = 0x08,  // ask before an existing file is chosen for saving
    PLAT_FD_CREATE_PROMPT = 0x10,     // ask before a missing file is chosen for opening
    PLAT_FD_MULTI = 0x20,             // several files (the first is answered)
    PLAT_FD_READONLY = 0x40,          // opened for reading only
    PLAT_FD_NO_READONLY_RETURN = 0x80, // a file the user may not write is refused
    PLAT_FD_FOLDER = 0x100,           // a folder is chosen (it must exist), not a file
};

struct PLAT_FILE_DIALOG {
    unsigned flags = 0;
    std::string title;  // CP850
    std::string folder; // initial folder, system path
    std::string file;   // proposed name or path, system path
    // Description and patterns ("*.kvl;*.txt"); empty: every file.
    std::vector<std::pair<std::string, std::string>> filters;
    int filter_index = 1; // 1-based
    std::string default_ext;
    uint64_t owner = 0; // frame id the dialog stays above, 0 none
};

// An empty answer file of our own for a dialog helper, in `folder` (a
// system path; empty or unusable: /tmp), made so that nobody else holds the
// name. Empty when none can be made.
std::string plat_dialog_answer_file(const std::string& folder);

// The helper's argument vector (argv[0] its path: EXEC, PATH, then the
// running program's folder) for a dialog that answers into answer_file.
// False when the helper cannot be found.
bool plat_file_dialog_argv(const PLAT_FILE_DIALOG& d, const std::string& answer_file,
                           std::vector<std::string>& argv);
// The helper's side: the dialog and answer file back from its arguments
// (without argv[0]). False for arguments it does not know.
bool plat_file_dialog_parse(const std::vector<std::string>& args, PLAT_FILE_DIALOG& d, std::string& answer_file);
// Writes the answer (chosen: the path, a system path; cancelled: null).
bool plat_file_dialog_write_answer(const std::string& answer_file, const char* path);
// Reads it: 1 chosen (path set), 0 cancelled, -1 no answer (the helper
// failed).
int plat_file_dialog_answer(const std::string& answer_file, std::string& path);
// Why the flags forbid choosing the path ("" when they allow it); CP850.
std::string plat_file_dialog_refusal(const PLAT_FILE_DIALOG& d, const std::string& path);
// The headless answer from TROVANSWER: 1 chosen, 0 cancelled or refused.
int plat_file_dialog_headless(const PLAT_FILE_DIALOG& d, std::string& path);

// ---- Font dialog -----------------------------------------------------------------------
// Like the file dialogs, a helper program of ours ("trovschriftwahl", on
// Qt's QFontDialog) answering into a file. On the headless display it shows
// nothing and answers from TROVANSWER: "Face;Size[;Word...]" with the size
// in points (a decimal point or comma allowed) and the words "fett" (weight
// 700), "kursiv", "fest" (fixed pitch) or a weight 100..900; unset, empty or
// "Abbrechen" cancels.
struct PLAT_FONT_CHOICE {
    std::string face;      // CP850
    int point_tenths = 100; // size in tenths of a point
    int weight = 400;       // 100..900
    bool italic = false;
    bool fixed_pitch = false;
};
bool plat_font_dialog_argv(const PLAT_FONT_CHOICE& initial, const std::string& title, uint64_t owner,
                           const std::string& answer_file, std::vector<std::string>& argv);
bool plat_font_dialog_parse(const std::vector<std::string>& args, PLAT_FONT_CHOICE& initial, std::string& title,
                            uint64_t& owner, std::string& answer_file);
// Chosen: the font; cancelled: null.
bool plat_font_dialog_write_answer(const std::string& answer_file, const PLAT_FONT_CHOICE* chosen);
// 1 chosen (font set), 0 cancelled, -1 no answer (the helper failed).
int plat_font_dialog_answer(const std::string& answer_file, PLAT_FONT_CHOICE& font);
// The answer a text in TROVANSWER's form gives: 1 chosen, 0 cancelled or not
// understood (the reason on stderr).
int plat_font_dialog_headless(const PLAT_FONT_CHOICE& initial, PLAT_FONT_CHOICE& chosen);
