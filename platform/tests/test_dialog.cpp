// Message boxes on the headless backend: text on stderr, the answer from
// TROVANSWER.
#include "plat/dialog.h"
#include "plat/env.h"
#include "plat/text.h"

#include <gtest/gtest.h>

#include <string>

TEST(MessageBox, HeadlessAnswersFromTheSetting) {
    plat_env_set("TROVDISPLAY", "headless");
    struct Case {
        const char* answer; // null: unset
        int buttons;
        int default_button;
        int expect;
        bool warned;
    };
    const Case cases[] = {
        {nullptr, PLAT_MB_OKCANCEL, 0, PLAT_ID_OK, false},
        {nullptr, PLAT_MB_YESNOCANCEL, 2, PLAT_ID_CANCEL, false},
        {nullptr, PLAT_MB_YESNO, 5, PLAT_ID_YES, false}, // no such button: the first
        {"Abbrechen", PLAT_MB_OKCANCEL, 0, PLAT_ID_CANCEL, false},
        {"abbrechen", PLAT_MB_ABORTRETRYIGNORE, 1, PLAT_ID_ABORT, false},
        {"Cancel", PLAT_MB_RETRYCANCEL, 0, PLAT_ID_CANCEL, false},
        {" Nein ", PLAT_MB_YESNO, 0, PLAT_ID_NO, false},
        {"yes", PLAT_MB_YESNOCANCEL, 1, PLAT_ID_YES, false},
        {"Wiederholen", PLAT_MB_RETRYCANCEL, 1, PLAT_ID_RETRY, false},
        {"Ignore", PLAT_MB_ABORTRETRYIGNORE, 0, PLAT_ID_IGNORE, false},
        {"2", PLAT_MB_OKCANCEL, 0, PLAT_ID_CANCEL, false},
        {"OK", PLAT_MB_OK, 0, PLAT_ID_OK, false},
        // An answer the box does not offer: the default button, and a note.
        {"Ja", PLAT_MB_OKCANCEL, 1, PLAT_ID_CANCEL, true},
        {"7", PLAT_MB_OK, 0, PLAT_ID_OK, true},
        {"vielleicht", PLAT_MB_YESNO, 1, PLAT_ID_NO, true},
    };
    for (const Case& c : cases) {
        if (c.answer) plat_env_set("TROVANSWER", c.answer);
        else plat_env_unset("TROVANSWER");
        testing::internal::CaptureStderr();
        int r = plat_message_box(nullptr, "Abbruch", CP850("Daten gehen verloren.\nWirklich?"),
                                 c.buttons, PLAT_MB_ICON_QUESTION, c.default_button);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.expect) << (c.answer ? c.answer : "(unset)");
        EXPECT_NE(err.find("[Abbruch] Daten gehen verloren.\nWirklich?"), std::string::npos) << err;
        EXPECT_EQ(err.find("TROVANSWER") != std::string::npos, c.warned) << err;
    }
    // The message leaves as UTF-8 also when stderr is no terminal.
    plat_env_set("TROVANSWER", "OK");
    testing::internal::CaptureStderr();
    plat_message_box(nullptr, CP850("Größe"), CP850("Länge"), PLAT_MB_OK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Größe] Länge"), std::string::npos) << err;
    plat_env_unset("TROVANSWER");
}
