// The process environment as the system sees it: names without regard to
// case, access serialised (the built-in shell runs on a second thread),
// values in code page 850 (the process environment itself holds UTF-8 so
// that Linux programs see proper text). A byte of a value that is no part
// of valid UTF-8 is taken as a CP850 byte as it stands. Code never calls
// getenv/setenv directly.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// True and the value when the variable exists (any spelling of the name).
bool plat_env_get(std::string_view name, std::string& value);
// The value, or `def` when the variable is missing.
std::string plat_env_str(std::string_view name, std::string_view def = "");
bool plat_env_has(std::string_view name);
// Sets (value non-null) or removes (null) a variable. An existing variable
// of another spelling is replaced and keeps its spelling. 0 or -1 for a bad
// name (empty or containing '=').
int plat_env_set(std::string_view name, const char* value);
inline int plat_env_unset(std::string_view name) {
    return plat_env_set(name, nullptr);
}
// A snapshot "NAME=value" (CP850) of every variable, in the order of the
// environment.
std::vector<std::string> plat_env_list();
// A snapshot in the process's own form (UTF-8), for handing to a child.
std::vector<std::string> plat_env_native();

// Called once early by every program (the window library does it at load):
// keeps the user's real home in TROVUSERHOME before anyone sets HOME to a
// desk (a TROVUSERHOME handed down by the parent stays), and forces the
// numeric locale "C". Harmless when called again.
void plat_env_init();
// The user's real home (TROVUSERHOME, else HOME, else the password entry),
// in code page 850 like every value here.
std::string plat_user_home();
// The user's folder XDG_<NAME>_DIR ("DESKTOP", "DOCUMENTS", ...): the
// variable of that name when it holds an absolute path, else the line of
// user-dirs.dirs in the XDG config folder ("$HOME/..." or absolute; HOME the
// user's real home); empty when none is named or it is the home itself.
std::string plat_xdg_user_dir(const char* name);
// The user's documents and desktop folders: the XDG folder, else
// $HOME/Documents and $HOME/Desktop (code page 850, "/" separated).
std::string plat_documents_folder();
std::string plat_desktop_folder();
