// Message boxes outside property sheets. X11: drawn by us in a small
// top-level window; headless: the text goes to stderr and the answer comes
// from TROVANSWER (a button name: "OK", "Abbrechen", "Ja", "Nein",
// "Wiederholen", "Ignorieren"; English names and numbers are accepted too;
// unset: the default button).
#pragma once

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
