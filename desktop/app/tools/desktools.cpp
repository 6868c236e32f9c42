// The desk tools' dispatcher. A tool's name is compared whole with the
// built-in keys: a name that only begins with one is an ordinary tool and
// runs its item key.
#include "desktools.h"

#include "desk/deskconfigsheets.h"
#include "desk/deskdispatch.h"
#include "desk/deskdraw.h"
#include "deskobj.h"
#include "desk/deskpointer.h"
#include "base/desksheet.h"
#include "deskview.h"
#include "drawer.h"
#include "installtool.h"
#include "start/messenger.h"

#include "plat/path.h"
#include "plat/registry.h"
#include "plat/text.h"
#include "plat/shellexec.h"
#include "qvecalc.h"
#include "qvegraf.h"
#include "qveenv.h"
#include "qvehelp.h"
#include "qvemenu.h"
#include "qvemouse.h"
#include "qveproc.h"
#include "qvepx.h"
#include "qvereg.h"
#include "qvesheet.h"
#include "qveviewarea.h"

#include <cstdio>
#include <cstring>
#include <string>

// Runs, explains and deselects the desk's tools, with Active_Desk_Object as the shared state that
// says which tool is meant. Install_Desk_Tools registers the actions; the small menu sends their
// keys through Dispatch_Desk_Key, which brings control back to Run_Cookie, Help_Cookie or
// deselect. Run_Cookie looks the tool's name up in a table of built-in functions and hands other
// names to Run_Drawer_Item. Where a function in Desk_Tool_Hooks is set, it is called in place of
// the desktop's own.
DESK_TOOL_HOOKS Desk_Tool_Hooks;
const char* const DESK_WEB_ADDRESS_VALUE = "WebAddress";

namespace {

// An unset variable becomes an empty string, as building a std::string from a null pointer is not
// allowed.
std::string env(const char* name) {
    const char* v = QVEGetEnv(name);
    return v ? v : "";
}

// Deactivate_Cookie is called while Active_Desk_Object is still set; the pointer is cleared only
// afterwards.
void deselect() {
    if (Active_Desk_Object) Deactivate_Cookie();
    Active_Desk_Object = nullptr;
}

// Builds <EXEC>\<name> and passes it as the only argument. The string is kept in a local variable
// because argv points into it during the call.
void start_program(const char* name) {
    std::string path = env("EXEC") + "\\" + name;
    char* argv[] = {path.data(), nullptr};
    QVESpawnv(QVE_SPAWN_FORGET, argv[0], argv);
}

void help_index() {
    if (Desk_Tool_Hooks.help)
        Desk_Tool_Hooks.help("Index");
    else
        Hilfsblick("Index");
}

void internet_tool() {
    const int area = Desk_Tool_Hooks.internet_panel ? Desk_Tool_Hooks.internet_panel() : Internet_Panel();
    Internet_Panel_Action(area);
}

void calculator() {
    if (Desk_Tool_Hooks.calculator)
        Desk_Tool_Hooks.calculator();
    else
        Calculator();
}

void messenger() {
    if (Desk_Tool_Hooks.messenger_sheet)
        Desk_Tool_Hooks.messenger_sheet();
    else
        Messenger_Sheet();
}

// The functions take no argument; one that needs the tool itself reads Active_Desk_Object.
struct BuiltIn {
    const char* name;
    void (*run)();
};

// In this order, each compared against the whole name.
const BuiltIn BUILT_IN[] = {
    {"#HILFE", help_index},
    {"#INTERNET", internet_tool},
    {"#OBJEKTBLICK", Start_Object_Viewer},
    {"#CALC", calculator},
    {"#DRAWER1", Open_Drawer},
    {"#DRAWER2", Close_Drawer},
    {"#INSTALL", [] { Desk_Tool_Hooks.installations_tool ? Desk_Tool_Hooks.installations_tool() : Installations_Tool(); }},
    {"#HARDW", [] { Desk_Tool_Hooks.hardware_sheet ? Desk_Tool_Hooks.hardware_sheet() : Hardware_Configuration_Sheet(); }},
    {"#DESK", [] { Desk_Tool_Hooks.desk_config_sheet ? Desk_Tool_Hooks.desk_config_sheet() : Desk_Configuration_Sheet(); }},
    {"#KVLHEAD", [] {}},
    {"#CHAT", messenger},
};

} // namespace

void Run_Cookie() {
    // Kept because the tool's function may change Active_Desk_Object; the comparison at the end
    // needs the object that was started.
    DESKTOP_OBJECT* tool = Active_Desk_Object;
    if (!tool) return;
    bool built_in = false;
    for (const BuiltIn& b : BUILT_IN)
        if (std::strcmp(tool->name, b.name) == 0) {
            // Set for an entry whose function does nothing too, so #KVLHEAD doesn't fall through
            // to Run_Drawer_Item.
            built_in = true;
            b.run();
            // The drawer's icon changes its name while its entry runs. Without the break, later
            // entries would be compared with the new name and could run as well.
            break;
        }
    if (!built_in) Run_Drawer_Item();
    // Run_Drawer_Item deselects its entry; the built-in tools are
    // deselected here (the drawer's own icon too, renamed meanwhile).
    if (Active_Desk_Object == tool) deselect();
}

void Help_Cookie() {
    DESKTOP_OBJECT* tool = Active_Desk_Object;
    if (!tool) return;
    if (Desk_Tool_Hooks.help)
        Desk_Tool_Hooks.help(tool->name);
    else
        Hilfsblick(tool->name);
    deselect();
}

void Start_Object_Viewer() { start_program("Objektblick"); }

// Shows a picture with three clickable areas near the right edge of the screen and returns the one
// chosen. Area 3 gives 0, the same as no choice, so Internet_Panel_Action does nothing for it.
int Internet_Panel() {
    const int update = pxBuff(-1);
    const int right = NPIXEL_X;
    Define_Prop_Sheet(right - 317, 336, right - 83, 463, 0, 0, "", 2, 0);
    const int escape = Add_Escape_Area_to_PS(right - 314, 339, right - 86, 460, 1, 1);
    Set_Escape_Area_to_MouseMoveEvent(escape, 1);
    Set_ClickOutsideEvent_to_PS(2);
    const int view = Create_Scrollable_View_Area(right - 314, 339, right - 86, 460, 0, 0);
    const std::string picture = env("DATA") + "\\Internet.bmp";
    Add_View_Area_Bitmap(view, picture.c_str(), 0, 0, 229, 122, -1);
    int chosen = 0;
    Add_View_Area_Hot_Rect(view, 5, 8, 217, 34, 1, &chosen);
    Add_View_Area_Hot_Rect(view, 5, 43, 215, 79, 2, &chosen);
    Add_View_Area_Hot_Rect(view, 5, 91, 120, 117, 3, &chosen);
    // Receives the value of pxBuff(-1) along with the address of chosen, which must stay valid
    // until the chooser returns.
    Run_Picture_Chooser(view, &chosen, update);
    return chosen == 3 ? 0 : chosen;
}

void Internet_Panel_Action(int area) {
    if (area == 1) {
        std::string address;
        plat_reg_get_string(PLAT_HIVE_MACHINE, Get_Install_Key_Path(), DESK_WEB_ADDRESS_VALUE, nullptr, address);
        // Without an address in the registry the click has no effect.
        if (address.empty()) return;
        if (Desk_Tool_Hooks.open_address)
            Desk_Tool_Hooks.open_address(address.c_str());
        else
            plat_shell_open(plat_native(address).c_str());
    } else if (area == 2) {
        // Writes out all open output streams before the other program starts.
        std::fflush(nullptr);
        start_program("Nachzug");
    }
}

void Show_Tool_Menu() {
    static const std::string run = plat_utf8_to_cp850("starten"), off = plat_utf8_to_cp850("abwählen"),
                             help = plat_utf8_to_cp850("Hilfe");
    // The menu, its items and their texts are static, so the pointers stored in them stay valid
    // after this function returns. The items are filled anew at each call.
    static QVE_MENUE_ITEM items[3];
    static QVE_MENUE menu{};
    const std::string* texts[3] = {&run, &off, &help};
    static const char* const keys[3] = {"_RUNCOOKIE", "_DEAKTIVATECOOKIE", "_HELPCOOKIE"};
    for (int i = 0; i < 3; ++i) {
        items[i] = QVE_MENUE_ITEM{};
        items[i].text = const_cast<char*>(texts[i]->c_str());
        items[i].active = 1;
        items[i].data = const_cast<char*>(keys[i]);
        // One function serves all three entries: it finds the chosen entry's key in
        // MENUE_EXEC_DATA and dispatches it to the actions added in Install_Desk_Tools.
        items[i].fct = [] {
            if (const char* key = static_cast<const char*>(MENUE_EXEC_DATA)) Dispatch_Desk_Key(key);
        };
    }
    menu.n = 3;
    menu.items = items;
    Menue_Manager(&menu);
}

void Install_Desk_Tools() {
    // A tool of the row or the drawer chosen: its small menu.
    auto tool_active = [] {
        const DESKTOP_OBJECT* o = Active_Desk_Object;
        if (!o) return 0;
        // The row is searched by address. An object not in it counts as a tool only while the
        // drawer is open and it is neither a component nor a folder.
        for (const DESKTOP_OBJECT* t = DESKV.tools; t; t = t->next)
            if (t == o) return 1;
        return DESKV.drawer_open && o->kind != DESK_KIND_COMPONENT && o->kind != DESK_KIND_FOLDER ? 1 : 0;
    };
    Add_Desk_Action({23, nullptr, +tool_active, Show_Tool_Menu});
    Add_Desk_Action({0, "_RUNCOOKIE", nullptr, Run_Cookie});
    Add_Desk_Action({0, "_DEAKTIVATECOOKIE", nullptr, [] { deselect(); }});
    Add_Desk_Action({0, "_HELPCOOKIE", nullptr, Help_Cookie});
    // Button 17 ("Werkzeug starten") runs every active object that no other
    // part takes (components, folders, links and pseudo-components have
    // their rows before this one): the tools of the row and of the drawer.
    Append_Desk_Action({17, nullptr, +[] { return Active_Desk_Object && !DESKV.multiple_choice ? 1 : 0; }, Run_Cookie});
    Desk_Pointer_Hooks.run_cookie = [](DESKTOP_OBJECT* tool) {
        if (!tool) return;
        // Run_Cookie takes its tool from Active_Desk_Object, so the pointer has to be set first.
        Active_Desk_Object = tool;
        Run_Cookie();
    };
}
