// Shared pieces of the export tests (text, RTF and Vorlix files): the
// messages the print manager shows, the chosen lists, a program the desktop
// names for a file type in the test's own XDG folders, and the file sheet
// answered in the test's process.
#pragma once
#include "app_test_util.h"
#include "sheet_events_util.h"

#include "druckhof/convert.h"
#include "druckhof/listsel.h"
#include "druckhof/printrun.h"

#include "golden_png.h"

#include "plat/clock.h"
#include "plat/png.h"

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The messages shown, each as its lines joined by "|".
inline std::vector<std::string> EXPORT_MESSAGES;
inline void record_export_message(const char* const* lines, int count) {
    std::string m;
    for (int i = 0; i < count; ++i)
        m += std::string(i ? "|" : "") + lines[i];
    EXPORT_MESSAGES.push_back(m);
}

// The chosen lists of the table: every name given, all chosen.
inline void choose_lists(const std::vector<std::string>& names) {
    std::vector<const char*> n;
    for (const std::string& s : names)
        n.push_back(s.c_str());
    Clear_Print_List_Table();
    Take_Job_List_Names(int(n.size()), n.data(), 0, nullptr);
}

// The desktop's program for some MIME types, a stand-in in the folder
// `dir`: it appends the file it was started with to `log` (one line a
// start). `env` holds HOME, DISPLAY and the XDG folders that make it the
// handler, for a program's environment or this process (DesktopScope).
struct DesktopProgram {
    std::string log;
    std::vector<std::pair<std::string, std::string>> env;

    DesktopProgram(const std::string& dir, const std::vector<std::string>& mime_types)
        : log(dir + "/geoeffnet") {
        namespace fs = std::filesystem;
        for (const char* d : {"home", "data/applications", "config", "sysdata", "sysconfig", "bin"})
            fs::create_directories(dir + "/" + d);
        const std::string program = dir + "/bin/textverarbeitung";
        write_file(program, "#!/bin/sh\necho \"$@\" >> '" + log + "'\n");
        fs::permissions(program, fs::perms::owner_all);
        std::string types, defaults;
        for (const std::string& m : mime_types)
            types += m + ";", defaults += m + "=textverarbeitung.desktop\n";
        write_file(dir + "/data/applications/textverarbeitung.desktop",
                   "[Desktop Entry]\nType=Application\nName=Textverarbeitung\nExec=" + program +
                       " %f\nMimeType=" + types + "\n");
        write_file(dir + "/config/mimeapps.list", "[Default Applications]\n" + defaults);
        env = {{"HOME", dir + "/home"},
               {"DISPLAY", ":97"},
               {"XDG_DATA_HOME", dir + "/data"},
               {"XDG_DATA_DIRS", dir + "/sysdata"},
               {"XDG_CONFIG_HOME", dir + "/config"},
               {"XDG_CONFIG_DIRS", dir + "/sysconfig"}};
    }
    // The variables a desktop session would add, which send xdg-open
    // elsewhere: a program's environment goes without them.
    static const std::vector<std::string>& session_variables() {
        static const std::vector<std::string> names = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                                       "KDE_FULL_SESSION",
                                                       "GNOME_DESKTOP_SESSION_ID"};
        return names;
    }
    // The files the stand-in was started with, once it was started `starts`
    // times (waited for up to 20 s); what it has written by then.
    std::vector<std::string> opened(size_t starts = 1) const {
        std::vector<std::string> lines;
        for (int i = 0; i < 2000; ++i) {
            lines.clear();
            std::istringstream in(read_file(log));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (lines.size() >= starts) break;
            plat_sleep_ms(10);
        }
        return lines;
    }
};

// The desktop program's variables set in this process while it lives; the
// session's own variables unset; everything as before afterwards.
class DesktopScope {
  public:
    explicit DesktopScope(const DesktopProgram& p) {
        for (const auto& [name, value] : p.env)
            keep(name), plat_env_set(name, value.c_str());
        for (const std::string& name : DesktopProgram::session_variables())
            keep(name), plat_env_unset(name);
    }
    ~DesktopScope() {
        for (const auto& [name, value] : saved_)
            plat_env_set(name, value ? value->c_str() : nullptr);
    }
    DesktopScope(const DesktopScope&) = delete;
    DesktopScope& operator=(const DesktopScope&) = delete;

  private:
    void keep(const std::string& name) {
        std::string v;
        saved_.emplace_back(name,
                            plat_env_get(name, v) ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// ---- The file sheet answered in the test's process ------------------------------------

// The sheet as it was first seen after it opened: place, pointer, its
// members by return code, and its picture with the title bar.
struct SeenExportSheet {
    bool taken = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int pointer_x = 0, pointer_y = 0;
    PS_MEMBER browse{}, check{}, ok{}, cancel{}, page{};
    std::vector<uint32_t> pixels;
};
inline SeenExportSheet g_seen_sheet;
inline std::string g_wanted_sheet_title;

inline void look_at_export_sheet() {
    const PROP_SHEET* s = PS_Current();
    if (!s || !s->activated || g_sheet_polls != 1 || g_wanted_sheet_title.empty() ||
        std::string(s->title) != g_wanted_sheet_title)
        return;
    SeenExportSheet& g = g_seen_sheet;
    if (!g.taken) {
        g.taken = true;
        g.x1 = s->x1, g.y1 = s->y1, g.x2 = s->x2, g.y2 = s->y2;
        g.pointer_x = M_XPOS, g.pointer_y = M_YPOS;
        for (int i = 0; i < s->capacity; ++i) {
            const PS_MEMBER& m = s->members[i];
            if (m.return_code == 1 && m.type != PS_TITLE_BAR) g.browse = m;
            if (m.return_code == 5) g.check = m;
            if (m.return_code == 2) g.ok = m;
            if (m.return_code == 3) g.cancel = m;
            if (m.return_code == 4 && m.type == PS_ESCAPE_AREA) g.page = m;
        }
        g.pixels = SheetTest::grab(s->x1, s->y1 - 10, s->x2, s->y2); // with the title bar
    }
    // Off the buttons, whose comment boxes would wait for the mouse.
    msStCu(s->x1 + 300, s->y1 + 120);
}

// The print manager's sheets on the headless screen over a main sheet
// "Druckhof", in the folder work/ with the chosen list ABCDKVL1 (`list`),
// the sheets' pictures of the installation, the file selection's helper
// answering from TROVANSWER, and the messages recorded.
class ExportSheetFixture : public SheetTest {
  protected:
    // The installation's data (its screen fonts too: a sheet is measured in
    // the fonts a user sees) and the text of the list.
    explicit ExportSheetFixture(std::string list) : list_(std::move(list)) {}

    void SetUp() override {
        SheetTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        sheet_input_stages().clear();
        g_seen_sheet = SeenExportSheet{};
        g_sheet_probe = look_at_export_sheet;
        EXPORT_MESSAGES.clear();
        Druckhof_Message_Sink = record_export_message;
        PS_Short_Keys[0] = PS_Short_Keys[1] = 1;
        namespace fs = std::filesystem;
        fs::create_directories(dir + "/DATA");
        const std::string data = std::string(TROV_DATA_OUT) + "/DATA";
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename() != "KVL")
                fs::create_symlink(e.path(), dir + "/DATA/" + e.path().filename().string());
        fs::create_directory_symlink(std::string(TROV_TEST_SOURCE_DIR) + "/../../../data/kvl",
                                     dir + "/DATA/KVL");
        plat_env_set("DATA", (dir + "/DATA").c_str());
        had_exec_ = plat_env_get("EXEC", old_exec_);
        plat_env_set("EXEC", TROV_BIN_DIR);
        plat_env_set("TROVDISPLAY", "headless");
        fs::create_directories(dir + "/work");
        old_cwd_ = fs::current_path();
        fs::current_path(dir + "/work");
        Clear_Device_List();
        old_unattended_ = KVL_UNATTENDED_RUN;
        KVL_UNATTENDED_RUN = 0;
        write_file(dir + "/work/ABCDKVL1", list_);
        choose_lists({"ABCDKVL1"});
        Define_Prop_Sheet(20, 20, 980, 680, 1, 0, "Druckhof", 1, 0);
        Activate_Prop_Sheet();
    }
    void TearDown() override {
        Druckhof_Message_Sink = nullptr;
        KVL_UNATTENDED_RUN = old_unattended_;
        Clear_Print_List_Table();
        Clear_Device_List();
        std::filesystem::current_path(old_cwd_);
        plat_env_set("EXEC", had_exec_ ? old_exec_.c_str() : nullptr);
        for (const char* v : {"DATA", "TROVANSWER", "TROVDISPLAY"})
            plat_env_unset(v);
        QVECloseAllDIBs();
        FlushQVEMessageQueue();
        M_LEFT = M_RIGHT = M_MIDDLE = 0;
        g_sheet_probe = nullptr;
        g_wanted_sheet_title.clear();
        sheet_input_stages().clear();
        PS_Short_Keys[0] = PS_Short_Keys[1] = 0;
        SheetTest::TearDown();
    }

    static int centre_x(const PS_MEMBER& m) { return (m.x1 + m.x2) / 2; }
    static int centre_y(const PS_MEMBER& m) { return (m.y1 + m.y2) / 2; }

    // The sheet as first seen: 446 x 272 with its title bar, the pointer on
    // the confirm button.
    static ::testing::AssertionResult opened_as_a_file_sheet() {
        const SeenExportSheet& g = g_seen_sheet;
        if (!g.taken) return ::testing::AssertionFailure() << "the sheet was not seen";
        const int w = g.x2 - g.x1 + 1, h = g.y2 - g.y1 + 11;
        if (w != 446 || h != 272)
            return ::testing::AssertionFailure() << "size " << w << " x " << h;
        if (g.pointer_x < g.ok.x1 || g.pointer_x > g.ok.x2 || g.pointer_y < g.ok.y1 ||
            g.pointer_y > g.ok.y2)
            return ::testing::AssertionFailure()
                   << "pointer at " << g.pointer_x << "," << g.pointer_y;
        return ::testing::AssertionSuccess();
    }
    // The sheet as first seen, written as `name` and compared with `golden`.
    ::testing::AssertionResult looks_like(const std::string& name, const std::string& golden) {
        const SeenExportSheet& g = g_seen_sheet;
        if (!g.taken) return ::testing::AssertionFailure() << "the sheet was not seen";
        const int w = g.x2 - g.x1 + 1, h = g.y2 - g.y1 + 11;
        const std::string shot = dir + "/" + name;
        if (plat_png_write(shot.c_str(), g.pixels.data(), w, h, w) != 0)
            return ::testing::AssertionFailure() << "not written: " << shot;
        return png_equals_new_golden(shot, golden);
    }
    // Runs `sheet` once cancelled to see where its members stand (into
    // `at`), and begins the input of its next run: the browse button (the
    // file selection answers `chosen`), then the pointer off the buttons.
    SheetInput browse_next(int (*sheet)(), const std::string& chosen, SeenExportSheet& at) {
        g_seen_sheet = SeenExportSheet{};
        SheetInput().then(true).key("Escape");
        EXPECT_EQ(sheet(), 0);
        EXPECT_TRUE(g_seen_sheet.taken) << "the sheet " << g_wanted_sheet_title << " was not seen";
        at = g_seen_sheet;
        EXPORT_MESSAGES.clear();
        plat_env_set("TROVANSWER", chosen.c_str());
        SheetInput input;
        input.then(true)
            .click(centre_x(at.browse), centre_y(at.browse))
            .then(true)
            .move(at.x1 + 300, at.y1 + 120);
        return input;
    }
    // The sheet answered: a file chosen with the browse button, the check
    // box cleared, confirmed. Its result.
    int browse_clear_and_confirm(int (*sheet)(), const std::string& chosen) {
        SeenExportSheet at;
        browse_next(sheet, chosen, at)
            .click(centre_x(at.check), centre_y(at.check))
            .click(centre_x(at.ok), centre_y(at.ok));
        return at.taken ? sheet() : -1;
    }

  private:
    std::string list_;
    std::string old_exec_;
    std::filesystem::path old_cwd_;
    bool had_exec_ = false;
    int old_unattended_ = 0;
};
