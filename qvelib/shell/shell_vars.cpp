// Shell variables and aliases (one list, apart from the process
// environment), the quoting scan all scanners share, and the two
// substitutions every prepared line goes through: aliases, then $name/%name.
#include "shellint.h"

#include "qveenv.h"

#include <plat/clock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Stores shell variables and aliases in one linked list, told apart by a mark bit in the first
// byte of the name, and rewrites command lines with their values. Both substitutions edit the
// caller's buffer in place and carry the free room along, through the same insert and delete
// helpers. The escape and modifier characters steer scanning and lookup throughout. A failed
// substitution returns 0 and leaves its reason in subst_failure, which has to be read before the
// next substitution clears it.
unsigned char Shell_Esc = '\\';
unsigned char Shell_Modchar = ',';

namespace {
SHELL_VAR* var_head = nullptr;
SHELL_VAR* var_tail = nullptr;
std::string get_result;          // the value Shell_Get_Var handed out last
bool get_result_valid = false;
// Null unless the latest substitution failed. It points to static text, so nobody frees it.
const char* subst_failure = nullptr;

// The significant part of a name: its first 16 characters.
void key_of(const char* name, char key[17])
{
    // strncpy fills a short name up with zeros and cuts a long one, so two names that differ from
    // the 17th character on are the same variable.
    std::strncpy(key, name, 16);
    key[16] = 0;
}

// Besides the entry it can report the one before it, which unlinking needs. That is null for the
// head, and it is left untouched when nothing is found.
SHELL_VAR* find_var(const char* key, SHELL_VAR** before)
{
    SHELL_VAR* prev = nullptr;
    for (SHELL_VAR* v = var_head; v; prev = v, v = v->next) {
        if (std::strncmp(v->name, key, 16) == 0) {
            if (before) *before = prev;
            return v;
        }
    }
    return nullptr;
}

bool is_marked(const char* name)
{
    return (static_cast<unsigned char>(name[0]) & SHELL_ALIAS_MARK) != 0;
}
} // namespace

bool Shell_Is_Name_Char(unsigned char c)
{
    // The modifier character is tested first, so it ends a name even if it is otherwise allowed in
    // one: with ',' in force "a:b" is one name, with ':' the name stops at "a". Zero switches the
    // modifier off.
    if (c == 0 || (Shell_Modchar && c == Shell_Modchar)) return false;
    if (c >= '0' && c <= '9') return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return c == '!' || c == '#' || c == '*' || c == ':' || c == '_' || c == '`';
}

const char* Shell_Name_End(const char* text, std::string* copy)
{
    const char* p = text;
    while (*p) {
        if (*p == '`') {
            // A backquoted file name is part of the name as a whole.
            const char* close = std::strchr(p + 1, '`');
            // Between two backquotes other characters count too, such as '/' or a blank. A
            // backquote without a partner is taken as an ordinary name character.
            if (close) {
                p = close + 1;
                continue;
            }
        }
        if (!Shell_Is_Name_Char(static_cast<unsigned char>(*p))) break;
        ++p;
    }
    if (copy) copy->assign(text, size_t(p - text));
    return p;
}

// ---------------------------------------------------------------- the list

const char* Shell_Lookup(const char* name, bool alias)
{
    char key[17];
    key_of(name, key);
    // The mark makes an alias and a variable of the same spelling two separate entries.
    if (alias && key[0]) key[0] = char(static_cast<unsigned char>(key[0]) | SHELL_ALIAS_MARK);
    SHELL_VAR* v = find_var(key, nullptr);
    // The result points into the list and is valid until that entry is set again or removed;
    // callers that go on to change things copy it.
    return v ? v->value : nullptr;
}

void Shell_Unset_Var(const char* name)
{
    if (!name || !*name) return;
    char key[17];
    key_of(name, key);
    SHELL_VAR* prev = nullptr;
    SHELL_VAR* v = find_var(key, &prev);
    if (!v) return;
    if (prev)
        prev->next = v->next;
    else
        var_head = v->next;
    // Removing the last entry moves the tail back. If it was also the first, prev is null and both
    // ends of the list become null.
    if (var_tail == v) var_tail = prev;
    std::free(v->value);
    std::free(v);
}

int Shell_Set_Var(const char* name, const char* value)
{
    // An empty name is ignored but reported as success; 0 means that memory ran out.
    if (!name || !*name) return 1;
    if (!value) value = "";
    size_t n = std::strlen(value);
    SHELL_VAR* v = static_cast<SHELL_VAR*>(std::calloc(1, sizeof(SHELL_VAR)));
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!v || !copy) {
        std::free(v);
        std::free(copy);
        Shell_Message("Insufficient memory to create alias\n");
        return 0;
    }
    std::memcpy(copy, value, n + 1);
    // The old entry goes only after the new value has been copied. That allows a value that points
    // into the old entry, and a failed allocation leaves the old one in place. The new entry joins
    // the end, so listings follow the order of last setting.
    Shell_Unset_Var(name);
    key_of(name, v->name);
    v->value = copy;
    if (var_tail)
        var_tail->next = v;
    else
        var_head = v;
    var_tail = v;
    return 1;
}

void Shell_List_Vars()
{
    for (SHELL_VAR* v = var_head; v; v = v->next)
        if (!is_marked(v->name)) Shell_Printf(stdout, "%-16.16s: %s\n", v->name, v->value);
}

void Shell_List_Aliases()
{
    for (SHELL_VAR* v = var_head; v; v = v->next)
        if (is_marked(v->name))
            Shell_Printf(stdout, "%c%-7.7s: %s\n", char(static_cast<unsigned char>(v->name[0]) & 0x7F),
                         v->name + 1, v->value);
}

void Shell_Set_Esc(const char* text)
{
    Shell_Set_Var("esc", text ? text : "");
    // Null or an empty text turns escaping off. The variable then stays in the list with an empty
    // value.
    Shell_Esc = text ? static_cast<unsigned char>(text[0]) : 0;
}

void Shell_Set_Modchar(const char* text)
{
    Shell_Set_Var("modchar", text ? text : "");
    Shell_Modchar = text ? static_cast<unsigned char>(text[0]) : 0;
}

// ---------------------------------------------------------------- lookup

namespace {
// Splits a path-like value for the modifiers d, p, r and e.
std::string modifier_part(const std::string& value, char letter)
{
    // For "C:/dir/job.sh" the dot is at 10, the colon at 1 and the last separator at 6. That gives
    // d = "C", p = "/dir", r = "job" and e = "sh".
    size_t dot = value.find('.');
    size_t stem_end = dot == std::string::npos ? value.size() : dot;
    size_t colon = value.substr(0, stem_end).find(':');
    size_t dir_start = colon == std::string::npos ? 0 : colon + 1;
    size_t last_sep = std::string::npos;
    for (size_t i = dir_start; i < stem_end; ++i)
        if (value[i] == '/' || value[i] == '\\') last_sep = i;
    switch (letter) {
    case 'd':
        return colon == std::string::npos ? std::string() : value.substr(0, colon);
    case 'p':
        if (last_sep == std::string::npos) return std::string();
        // For "C:/job.sh" the part before the separator is empty, which would read as no directory
        // at all; the root is returned instead.
        if (last_sep == dir_start) return "/";
        return value.substr(dir_start, last_sep - dir_start);
    case 'r': {
        size_t from = last_sep == std::string::npos ? dir_start : last_sep + 1;
        return value.substr(from, stem_end - from);
    }
    case 'e':
        return dot == std::string::npos ? std::string() : value.substr(dot + 1);
    default:
        return value;
    }
}

std::string two(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// The whole text of a file with inner line ends turned into blanks.
bool read_backquoted(const std::string& name, std::string& out)
{
    std::string native = Shell_Native(name.c_str());
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) return false;
    std::string raw;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) raw.append(buf, n);
    std::fclose(f);
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // "a", CR, LF, "b", LF becomes "a b": the CR of a pair is dropped, the inner LF turns into
        // a blank and the final LF vanishes. A CR on its own is kept.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        if (c == '\n') {
            if (i + 1 < raw.size()) out += ' ';
            continue;
        }
        out += c;
    }
    return true;
}

// The value of the name at text, with `known` telling whether the name is a
// shell variable, alias or special name at all (so that only unknown names
// fall back to the environment).
bool get_var(const char* text, std::string& value, bool* known)
{
    *known = false;
    bool alias = (static_cast<unsigned char>(text[0]) & SHELL_ALIAS_MARK) != 0;
    std::string name;
    const char* end;
    if (alias) {
        // The mark is removed to read the name and put back by Shell_Lookup.
        unsigned char first = static_cast<unsigned char>(text[0]) & 0x7F;
        end = Shell_Name_End(text + 1, &name);
        name.insert(name.begin(), char(first));
        // An alias counts only as a whole word, so something like "ls.txt" doesn't call the alias
        // ls.
        if (*end && *end != ' ' && *end != ';' && *end != '|') return false;
        const char* v = Shell_Lookup(name.c_str(), true);
        if (!v) return false;
        *known = true;
        value = v;
        return true;
    }
    end = Shell_Name_End(text, &name);
    if (name.empty()) return false;
    bool modifiable = true;
    bool have = false;

    // One or two digits mean an argument, so $10 is argument ten while $123 is looked up as a
    // variable. An argument that doesn't exist is still a known name and gives nothing, without a
    // look at the environment.
    bool digits = name.size() <= 2;
    for (char c : name)
        if (c < '0' || c > '9') digits = false;
    if (digits) {
        *known = true;
        int k = Shell_Atoi(name.c_str());
        if (k < Shell_State.argc && Shell_State.argv && Shell_State.argv[k]) {
            value = Shell_State.argv[k];
            have = true;
        }
    } else if (name[0] == '`') {
        *known = true;
        modifiable = false;
        std::string file = name.substr(1);
        if (!file.empty() && file.back() == '`') file.pop_back();
        if (file.size() > 80) file.resize(80);
        std::vector<char> buf(SHELL_LINE_SIZE, '\0');
        std::memcpy(buf.data(), file.data(), file.size());
        // Variables inside the backquotes are replaced first, so a file name may itself be built
        // from them. The buffer is zero-filled, so the copied name is already terminated, and the
        // room passed on is what the name leaves free.
        Shell_Subst_Vars(buf.data(), SHELL_LINE_SIZE - int(file.size()));
        try {
            have = read_backquoted(buf.data(), value);
        } catch (const std::bad_alloc&) {
            Shell_Message("Not enough memory to expand $`%s`\n", buf.data());
            have = false;
        }
    } else if (name == "esc") {
        *known = true;
        if (Shell_Esc) value.assign(1, char(Shell_Esc));
        // An escape that is switched off is a known name with an empty value, so the environment
        // is not asked for "esc".
        have = true;
    } else if (name.size() == 1 && std::strchr("!#*.:cq_ehpPntTds", name[0])) {
        *known = true;
        have = true;
        PLAT_TIME tm{};
        switch (name[0]) {
        case '!': value = std::to_string(Shell_History.next_number); break;
        case '#': value = std::to_string(Shell_State.argc); break;
        case '*': {
            // A modifier would treat the joined arguments as one path, so it isn't applied to
            // them.
            modifiable = false;
            // Leaves room for 10000 characters and the closing zero; Shell_Join_Args cuts what
            // goes beyond.
            std::vector<char> buf(10001, '\0');
            Shell_Join_Args(Shell_State.argc, Shell_State.argv, buf.data(), int(buf.size()));
            value = buf.data();
            break;
        }
        case '.': value = "."; break;
        case ':': value = ":"; break;
        case 'c': value = ","; break;
        case 'q': value = "="; break;
        case '_': value = "\n"; break;
        case 'e': value = "\x1b"; break;
        case 'h': value = "\b \b"; break;
        case 'p':
        case 'P': {
            std::string cwd = Shell_Current_Dir();
            for (char& c : cwd)
                if (c == '\\') c = '/';
            if (cwd.size() > 79) cwd.resize(79);
            // P is p without the drive: "C:/dir" becomes "/dir".
            if (name[0] == 'P' && cwd.size() >= 2 && cwd[1] == ':') cwd.erase(0, 2);
            value = cwd;
            have = !value.empty();
            break;
        }
        case 'n': {
            char d = Shell_Current_Drive();
            // A current directory that lies on no mapped drive has no letter, and the name then
            // has no value.
            have = d != 0;
            if (d) value.assign(1, d);
            break;
        }
        case 't':
        case 'T':
            have = plat_local_time(plat_time_now(), &tm);
            if (have) value = two(tm.hour) + ":" + two(tm.minute) + ":" + two(tm.second);
            break;
        case 'd':
            have = plat_local_time(plat_time_now(), &tm);
            if (have) value = two(tm.day) + "." + two(tm.month) + "." + std::to_string(tm.year);
            break;
        case 's': value = std::to_string(Shell_State.level); break;
        }
    } else {
        const char* v = Shell_Lookup(name.c_str(), false);
        if (v) {
            *known = true;
            value = v;
            have = true;
        }
    }
    if (!have) return false;
    // The modifier is read from the text behind the name: with f set to "C:/dir/job.sh", "f,r"
    // gives "job".
    if (modifiable && Shell_Modchar && static_cast<unsigned char>(*end) == Shell_Modchar && end[1]) {
        value = modifier_part(value, end[1]);
        // An empty part, such as the extension of a name without a dot, counts as no value. The
        // name stays known, so the environment is not tried instead.
        if (value.empty()) return false;
    }
    return true;
}
} // namespace

char* Shell_Get_Var(const char* text)
{
    get_result_valid = false;
    get_result.clear();
    std::string value;
    bool known;
    // The environment is not consulted here, unlike in Shell_Subst_Vars. The pointer returned
    // belongs to get_result and lasts until the next call.
    if (!text || !get_var(text, value, &known)) return nullptr;
    get_result = value;
    get_result_valid = true;
    return get_result.data();
}

// ---------------------------------------------------------------- Shell_Assign

void Shell_Assign(char* text, int set, int alias)
{
    // Moves strlen(text) bytes, which is the rest of the text including its closing zero.
    if (*text == '"') std::memmove(text, text + 1, std::strlen(text));
    size_t n = std::strlen(text);
    if (n && text[n - 1] == '"') text[--n] = 0;
    if (!*text) {
        Shell_List_Vars();
        return;
    }
    char* p = text;
    while (*p && *p != ' ' && *p != '=') {
        if (!Shell_Is_Name_Char(static_cast<unsigned char>(*p))) {
            Shell_Message("<%c> is illegal in a variable name, use {a-z A-Z 0-9 _ :}\n", *p);
            return;
        }
        ++p;
    }
    std::string name(text, size_t(p - text));
    while (*p == '=' || *p == ' ') ++p;
    // Blanks and '=' after the name have been skipped, so "a=b", "a = b" and "a b" all give the
    // value "b".
    const char* value = p;
    // A name without a value counts as 1, so "verify" alone switches it on and "verify=0" switches
    // it off.
    int number = *value ? Shell_Atoi(value) : 1;

    if (alias) {
        if (name.empty()) return;
        // The mark is set before the name reaches the list functions, so they work on the alias
        // and leave a variable of that name alone.
        name[0] = char(static_cast<unsigned char>(name[0]) | SHELL_ALIAS_MARK);
        if (set)
            Shell_Set_Var(name.c_str(), value);
        else
            Shell_Unset_Var(name.c_str());
        return;
    }
    // For these two the presence in the list is the switch, so the value stored is empty.
    if (name == "verify" || name == "break") {
        if (set && number != 0)
            Shell_Set_Var(name.c_str(), "");
        else
            Shell_Unset_Var(name.c_str());
    } else if (name == "history") {
        if (set) {
            Shell_Make_History(number > 0 ? number : 0);
        } else {
            // Recomputed from the settings: the environment's HISTORY, else 100.
            Shell_Unset_Var("history");
            Shell_Make_History(0);
        }
    } else if (name == "esc") {
        Shell_Set_Esc(set ? value : nullptr);
    } else if (name == "modchar") {
        Shell_Set_Modchar(set ? value : nullptr);
    } else if (set) {
        Shell_Set_Var(name.c_str(), value);
    } else {
        Shell_Unset_Var(name.c_str());
    }
}

// ---------------------------------------------------------------- scanning

char* Shell_Scan(char* text, const char* set, int* stars, bool remove)
{
    // Finds the first character of set that is neither quoted nor escaped, or returns null. With
    // remove the text is edited on the way: escapes and single quotes go, double quotes stay, so
    // 'a b';c scanned for ';' becomes a b;c. An unclosed quote hides the rest of the text.
    char quote = 0;
    char* p = text;
    auto drop = [](char* at) { std::memmove(at, at + 1, std::strlen(at)); };
    while (*p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool esc = Shell_Esc && c == Shell_Esc;
        if (quote) {
            // Inside quotes the escape has a meaning only before a quote character, which then
            // doesn't close the quotes. Elsewhere in them it is ordinary text.
            if (esc && (p[1] == '"' || p[1] == '\'')) {
                if (remove)
                    drop(p), ++p;
                else
                    p += 2;
                continue;
            }
            if (c == static_cast<unsigned char>(quote)) {
                quote = 0;
                if (remove && c == '\'')
                    drop(p);
                else
                    ++p;
                continue;
            }
            ++p;
            continue;
        }
        if (esc) {
            if (remove)
                drop(p);
            else
                ++p;
            // Steps over the escaped character, whatever it is. An escape at the very end has
            // nothing behind it, and the test keeps p from running past the closing zero.
            if (*p) ++p;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = char(c);
            if (remove && c == '\'')
                drop(p);
            else
                ++p;
            continue;
        }
        // The set is tested before the wildcards, so a '*' that belongs to it ends the scan and is
        // not counted.
        if (std::strchr(set, char(c))) return p;
        if (stars && (c == '*' || c == '?')) ++*stars;
        ++p;
    }
    return nullptr;
}

int Shell_Insert_Text(const char* text, char* position, int room)
{
    int n = int(std::strlen(text));
    // Room includes the place for the closing zero, so with a room of 5 a text of 4 fits and one
    // of 5 is refused. A refusal returns 0 and leaves the line as it was.
    if (n == 0 || n >= room) return 0;
    std::memmove(position + n, position, std::strlen(position) + 1);
    std::memcpy(position, text, size_t(n));
    return n;
}

void Shell_Delete_Text(int count, char* position)
{
    size_t rest = std::strlen(position);
    // A count beyond the end removes what is there and no more.
    if (size_t(count) > rest) count = int(rest);
    std::memmove(position, position + count, rest - size_t(count) + 1);
}

const char* Shell_Subst_Failure()
{
    return subst_failure;
}

// ---------------------------------------------------------------- $name

int Shell_Subst_Vars(char* line, int room)
{
    subst_failure = nullptr;
    bool quoted = false;
    bool brace = false;
    // Inserted values are scanned again; each one is a region, remembered by
    // the length of the text after it (which later edits inside it keep).
    std::vector<size_t> regions;
    char* p = line;
    while (*p && room > 0) {
        size_t len = std::strlen(line);
        while (!regions.empty() && len - regions.back() <= size_t(p - line)) regions.pop_back();
        unsigned char c = static_cast<unsigned char>(*p);
        if (Shell_Esc && c == Shell_Esc) {
            // An escaped '$' or '%' loses its escape and stays as a plain sign. Other escapes are
            // kept together with their character for the scanners that come later.
            if (p[1] == '$' || p[1] == '%') {
                Shell_Delete_Text(1, p);
                ++room;
                ++p;
            } else {
                p += p[1] ? 2 : 1;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quoted = !quoted;
            ++p;
            continue;
        }
        if (quoted) {
            ++p;
            continue;
        }
        // The '}' comes up only after the value before it has been inserted and scanned: with a
        // set to "x", "${a}b" turns into "x}b" and then into "xb".
        if (brace && c == '}') {
            Shell_Delete_Text(1, p);
            ++room;
            brace = false;
            continue;
        }
        if (c != '$' && c != '%') {
            ++p;
            continue;
        }
        char mark = char(c);
        Shell_Delete_Text(1, p);
        ++room;
        // A doubled sign leaves one, which is stepped over and not looked at again: "$$x" ends as
        // "$x".
        if (*p == '$' || *p == '%') {
            ++p;
            continue;
        }
        if (*p == '{') {
            Shell_Delete_Text(1, p);
            ++room;
            brace = true;
        }
        if (!Shell_Is_Name_Char(static_cast<unsigned char>(*p))) {
            // Static because subst_failure goes on pointing to it after the return.
            static char why[64];
            std::snprintf(why, sizeof why, "'%c' without a variable name", mark);
            subst_failure = why;
            return 0;
        }
        std::string name;
        const char* end = Shell_Name_End(p, &name);
        std::string value;
        bool known = false;
        bool have = get_var(p, value, &known);
        // Only names that mean nothing to the shell reach the environment; a known name without a
        // value stays empty.
        if (!have && !known) {
            const char* env = QVEGetEnv(name.c_str());
            if (env) {
                value = env;
                have = true;
            }
        }
        // Measured before the deletion, because end points into the line that is about to shift.
        // The name is taken out whether it had a value or not, so an unknown one vanishes.
        int name_len = int(end - p);
        Shell_Delete_Text(name_len, p);
        room += name_len;
        // Only these four letters are removed as modifiers; with a set to "x", "$a,z" ends as
        // "x,z".
        if (Shell_Modchar && static_cast<unsigned char>(*p) == Shell_Modchar && p[1] &&
            std::strchr("depr", p[1])) {
            Shell_Delete_Text(2, p);
            room += 2;
        }
        if (have && !value.empty()) {
            // A value that contains its own name opens a region inside a region without getting
            // past the first. This limit ends such a loop, where room alone might not.
            if (regions.size() >= SHELL_NEST_LIMIT) {
                subst_failure = "variable values refer to each other too deeply";
                Shell_Message("%s, line dropped\n", subst_failure);
                *line = 0;
                return 0;
            }
            // p stays at the start of the inserted text, so names inside it are replaced too. A
            // value that doesn't fit is left out, and the scan goes on behind it.
            int n = Shell_Insert_Text(value.c_str(), p, room);
            if (n > 0) {
                room -= n;
                size_t new_len = std::strlen(line);
                // If "$a z" has become "$b z", the length is 4 and the value covers 2, so 2 is
                // stored. Replacing $b by "y" gives "y z", with still 2 characters behind it, and
                // both regions end once p reaches index 1.
                regions.push_back(new_len - (size_t(p - line) + size_t(n)));
            }
        }
    }
    return room;
}

// ---------------------------------------------------------------- aliases

namespace {
// Words of an alias call: blanks separate, a quoted word is one word.
void split_words(const std::string& text, std::vector<std::string>& words, std::vector<size_t>& starts)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        size_t start = i;
        if (text[i] == '"' || text[i] == '\'') {
            // A quoted word keeps its quotes and reaches to the matching one, or to the end of the
            // text if there is none.
            size_t close = text.find(text[i], i + 1);
            i = close == std::string::npos ? text.size() : close + 1;
        } else {
            while (i < text.size() && text[i] != ' ') ++i;
        }
        words.push_back(text.substr(start, i - start));
        starts.push_back(start);
    }
}

// The highest @digit a value uses, or -1.
int highest_param(const char* value)
{
    // "copy @1 @2" gives 2; -1 tells the caller that the arguments can simply stay where they are.
    int high = -1;
    for (const char* q = value; *q; ++q)
        if (*q == '@' && q[1] >= '0' && q[1] <= '9') high = std::max(high, q[1] - '0');
    return high;
}
} // namespace

int Shell_Expand_Aliases(char* line, int room)
{
    subst_failure = nullptr;
    // Counts over the whole line and not per statement, so two aliases that call each other end at
    // the limit.
    int expansions = 0;
    char* p = line;
    while (*p) {
        while (*p == ' ') ++p;
        char* s = p;
        std::string last;
        bool have_last = false;
        for (;;) {
            if (!*s || !Shell_Is_Name_Char(static_cast<unsigned char>(*s))) break;
            std::string word;
            const char* wend = Shell_Name_End(s, &word);
            if (*wend && *wend != ' ' && *wend != ';' && *wend != '|') break;
            const char* v = Shell_Lookup(word.c_str(), true);
            // The same value twice in a row ends the loop, which allows an alias to start with its
            // own name: ls set to "ls -l" is expanded once.
            if (!v || (have_last && last == v)) break;
            if (++expansions > SHELL_NEST_LIMIT) {
                subst_failure = "aliases expand to each other too deeply";
                Shell_Message("%s, line dropped\n", subst_failure);
                *line = 0;
                return 0;
            }
            std::string value = v;
            last = value;
            have_last = true;
            int high = highest_param(value.c_str());
            if (high < 0) {
                int wlen = int(wend - s);
                // Tested before the word is deleted, so an alias that would not fit leaves the
                // line untouched.
                if (int(value.size()) - wlen >= room) break;
                Shell_Delete_Text(wlen, s);
                room += wlen;
                room -= Shell_Insert_Text(value.c_str(), s, room);
                continue;
            }
            // Parameters: the statement (up to '|' outside quotes) is taken
            // out and rebuilt from the value and its words.
            char* bar = Shell_Scan(s, "|", nullptr, false);
            size_t stmt_len = bar ? size_t(bar - s) : std::strlen(s);
            std::string stmt(s, stmt_len);
            while (!stmt.empty() && stmt.back() == ' ') stmt.pop_back();
            std::vector<std::string> words;
            std::vector<size_t> starts;
            split_words(stmt, words, starts);
            std::string built;
            for (const char* q = value.c_str(); *q; ++q) {
                if (*q == '@' && q[1] >= '0' && q[1] <= '9') {
                    // With cc set to "copy @1 dest", the call "cc a b" has the words cc, a and b
                    // and builds "copy a dest". @0 is the alias name itself, and a number without
                    // a word adds nothing.
                    size_t k = size_t(q[1] - '0');
                    if (k < words.size()) built += words[k];
                    ++q;
                } else {
                    built += *q;
                }
            }
            // Words beyond the highest number used are appended as they were written, so the call
            // above ends as "copy a dest b". With @9 in use nothing is appended.
            if (high < 9 && words.size() > size_t(high) + 1) {
                built += ' ';
                built += stmt.substr(starts[size_t(high) + 1]);
            }
            if (int(built.size()) - int(stmt_len) >= room) break;
            Shell_Delete_Text(int(stmt_len), s);
            room += int(stmt_len);
            if (!bar) {
                room -= Shell_Insert_Text(built.c_str(), s, room);
            } else {
                // Keep a blank before the '|' that followed the statement.
                std::string with_blank = built + " ";
                room -= Shell_Insert_Text(with_blank.c_str(), s, room);
            }
        }
        // The search starts again at the statement's beginning, so a '|' brought in by an alias
        // counts too, and the command behind it is checked for aliases in turn.
        char* bar = Shell_Scan(p, "|", nullptr, false);
        if (!bar) break;
        p = bar + 1;
    }
    return room;
}
