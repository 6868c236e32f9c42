// The category table of one component, the walk's data actions, the
// questions and messages of the data operations and the desktop's version
// text.
#include "data_int.h"

#include "catwalk.h"
#include "deskmsg.h"
#include "deskstate.h"
#include "progreg.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvesheet.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Works out what one component's data categories hold and runs the counting, backup, archive and
// delete passes over them. Fill_Data_Condition builds the table by calling walk once per category;
// walk sends an uncompressed CAD category to its own folder scan and the rest to the general
// category walker, whose callbacks Connect_Data_Actions sets. Archive runs report through the
// globals Archive_Stream and Archive_Error, so two of them must not overlap. The file helpers take
// desk paths with backslashes and turn them into native ones just before the system call.
DATA_CONDITION Data_Condition;
// While this is set, ask passes its lines here and shows no message box; a nonzero result counts
// as yes.
int (*Data_Question)(const char* const* lines, int count) = nullptr;

namespace deskdata {

std::string cp(const char* utf8) {
    return plat_utf8_to_cp850(utf8);
}

// The pointers borrow the text of the strings in the list, which live until the call has returned.
void say(std::initializer_list<std::string> lines) {
    std::vector<const char*> p;
    for (const std::string& l : lines)
        p.push_back(l.c_str());
    Desk_Message(p.data(), static_cast<int>(p.size()));
}

int ask(std::initializer_list<std::string> lines) {
    std::vector<const char*> p;
    for (const std::string& l : lines)
        p.push_back(l.c_str());
    if (Data_Question) return Data_Question(p.data(), static_cast<int>(p.size())) ? 1 : 0;
    Init_Message();
    for (const char* l : p)
        Fill_Message(l);
    return Answer_is_Yes(0) == 1 ? 1 : 0;
}

namespace {

// The CAD category's files counted, backed up with the entry name <rest>
// (the backup loader puts it back as <id><rest>) or deleted. They cannot be
// packed into an archive of the project folder.
void walk_cad(const DATA_CATEGORY* cat, long object_id, int action, int32_t* bytes, int32_t* count) {
    // A CAD category asked for as an archive counts as an error, so that compress_category returns
    // false and does not report an empty archive as success.
    if (action == CATWALK_ARCHIVE) {
        Archive_Error = 1;
        return;
    }
    for (const CAD_FILE& f : Cad_Category_Files(cat, object_id)) {
        if (action == CATWALK_BACKUP)
            Write_Backup_File_Entry_Named(f.path.c_str(), f.rest.c_str(), long(f.size));
        else if (action == CATWALK_DELETE)
            remove_file(f.path);
        // Counted for whichever action runs, so a backup or delete pass gives back totals just as
        // a pure count does.
        ++*count;
        *bytes += int32_t(f.size);
    }
}

} // namespace

// Clears both totals first, so callers get the sums of this one pass and zeros when the component
// has no class. The CAD branch checks the index before it reads the category table; other indexes
// go on to the general walker unchanged.
void walk(const DATA_CONDITION* dc, int i, int compressed, int action, int32_t* bytes, int32_t* count) {
    *bytes = 0;
    *count = 0;
    if (!dc->class_entry) return;
    if (i >= 0 && i < dc->class_entry->category_count && !compressed &&
        Is_Cad_Category(dc->class_entry->categories[i].short_name)) {
        walk_cad(&dc->class_entry->categories[i], dc->object_id, action, bytes, count);
        return;
    }
    // The general walker wants a desktop object, so a temporary one is filled from the table. It
    // is zeroed first because only the name, kind, class number and class entry are set here.
    DESKTOP_OBJECT o;
    std::memset(&o, 0, sizeof o);
    std::snprintf(o.name, sizeof o.name, "%s", dc->name);
    o.kind = DESK_KIND_COMPONENT;
    o.sub = dc->class_entry->class_no;
    o.class_entry = dc->class_entry;
    Connect_Data_Actions();
    Walk_Category_Files(dc->class_entry->class_no, i, compressed, action, &o, int32_t(dc->object_id), bytes,
                        count);
}

// Success is judged by Archive_Error alone. It is cleared here so that an earlier failure does not
// count, set when the output cannot be opened, and read after the stream has been closed.
bool compress_category(const DATA_CONDITION* dc, int i, const std::string& path) {
    LZW_BIT_STREAM* s = Open_Bit_Output(path.c_str());
    Archive_Error = 0;
    if (!s) {
        Archive_Error = 1;
    } else {
        Archive_Stream = s;
        int32_t bytes = 0, count = 0;
        walk(dc, i, 0, CATWALK_ARCHIVE, &bytes, &count);
        Close_Bit_Output(s);
    }
    return !Archive_Error;
}

std::string temp_file(const char* name) {
    const char* t = QVEGetEnv("TEMP");
    std::string folder = t ? t : "";
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '\\' || last == '/') ? folder + name : folder + "\\" + name;
}

int create_target_fd(const std::string& path, int access, mode_t mode) {
    const std::string native = plat_native(path);
    struct stat st;
    // lstat looks at the entry itself, so a link is removed and its target is left alone. A
    // directory of that name stays, and the open below then fails because of O_EXCL.
    if (::lstat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(native.c_str());
    return ::open(native.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

FILE* create_target(const std::string& path, mode_t mode) {
    // O_EXCL makes the file a newly created one, so the mode given here applies to it and no old
    // content remains.
    const int fd = create_target_fd(path, O_WRONLY, mode);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
}

// Returns -1 for a missing path and for anything but a regular file, so 0 means an existing empty
// file.
long long file_size(const std::string& path) {
    struct stat st;
    if (stat(plat_native(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

bool file_exists(const std::string& path) {
    return file_size(path) >= 0;
}

// A file that was not there to begin with counts as removed, so clean-up code may call this
// without checking first.
bool remove_file(const std::string& path) {
    return ::unlink(plat_native(path).c_str()) == 0 || !file_exists(path);
}

} // namespace deskdata

using namespace deskdata;

bool Is_Cad_Category(const char* short_name) { return short_name && std::strcmp(short_name, "CAD") == 0; }

// The desk's own home folder comes before the HOME setting; with neither, the folder is the
// relative "CAD".
std::string Cad_Folder() {
    std::string home = DESK.home[0] ? DESK.home : "";
    if (home.empty()) {
        const char* h = QVEGetEnv("HOME");
        home = h ? h : "";
    }
    if (home.empty()) return "CAD";
    const char last = home.back();
    return (last == '\\' || last == '/') ? home + "CAD" : home + "\\CAD";
}

// The files of the CAD category of the component with the given object id:
// <HOME>\CAD\<id><rest>, where <id><rest> matches one of the category's
// patterns with the id in place of the four letters. A rest that begins
// with a digit belongs to another id (15 and 150), unless the pattern asks
// for a digit there.
std::vector<CAD_FILE> Cad_Category_Files(const DATA_CATEGORY* cat, long object_id) {
    std::vector<CAD_FILE> found;
    // An object without its id owns no drawings.
    if (!cat || object_id <= 0) return found;
    const std::string folder = Cad_Folder();
    const std::string native_folder = plat_native(folder);
    DIR* dir = ::opendir(native_folder.c_str());
    if (!dir) return found;
    std::vector<std::string> native;
    while (struct dirent* d = ::readdir(dir)) {
        struct stat st;
        // Regular files only: a link is no file of the desk's.
        if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            native.emplace_back(d->d_name);
    }
    ::closedir(dir);
    // Directory order is arbitrary; sorting makes repeated runs deliver the files in the same
    // order.
    std::sort(native.begin(), native.end());
    const std::string id = std::to_string(object_id);
    const char last = folder.empty() ? '\\' : folder.back();
    const std::string sep = last == '\\' || last == '/' ? "" : "\\";
    // Results come pattern by pattern in list order, and by sorted name within a pattern.
    for (const CATEGORY_PATTERN* p = cat->patterns; p; p = p->next)
        for (const std::string& n : native) {
            // Patterns are compared with the code page form of the name, while the native form n
            // is kept for the stat call. A name that is not valid UTF-8 is taken as it stands.
            const std::string name = plat_is_utf8(n) ? plat_utf8_to_cp850(n) : n;
            if (name.compare(0, id.size(), id) != 0) continue;
            const std::string rest = name.substr(id.size());
            // Besides a literal digit, a leading '@' in the pattern also counts as asking for one.
            const bool digit_asked = p->text[0] == '@' || (p->text[0] >= '0' && p->text[0] <= '9');
            if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9' && !digit_asked) continue;
            if (!Category_Name_Matches(p->text, name.c_str(), int(id.size()))) continue;
            // Names ending in #C# have the form of a category archive and are left out of the
            // drawings.
            if (name.size() >= 3 && name.compare(name.size() - 3, 3, "#C#") == 0) continue;
            struct stat st;
            // A file whose size cannot be read stays in the list with size 0.
            const uint32_t size = ::stat((native_folder + "/" + n).c_str(), &st) == 0 ? uint32_t(st.st_size) : 0u;
            found.push_back({folder + sep + name, rest, size});
        }
    return found;
}

// Bounds the loops over the table's arrays: a count of -1 gives 0 and one above DATA_CATEGORY_MAX
// gives the maximum. A component without a class gives 0, so loop bodies may use class_entry
// without testing it.
int Data_Category_Count(const DATA_CONDITION* dc) {
    if (!dc || !dc->class_entry) return 0;
    int n = dc->class_entry->category_count;
    return n < 0 ? 0 : n > DATA_CATEGORY_MAX ? DATA_CATEGORY_MAX : n;
}

void Fill_Data_Condition(DATA_CONDITION* dc, const DESKTOP_OBJECT* object) {
    std::memset(dc, 0, sizeof *dc);
    if (!object) return;
    std::snprintf(dc->name, sizeof dc->name, "%s", object->name);
    // Name, class and id must be in place before the loop, since both the category count and walk
    // read them from the table.
    dc->class_entry = object->class_entry ? object->class_entry : Find_Program_Class(object->sub);
    dc->object_id = object->id;
    for (int i = 0; i < Data_Category_Count(dc); ++i) {
        int32_t bytes = 0, count = 0;
        const int packed = (object->compressed_mask >> i) & 1;
        walk(dc, i, packed, CATWALK_COUNT, &bytes, &count);
        // A total that has turned negative, as a 32-bit sum past 2147483647 does, is stored as the
        // lowest int, so such totals share one recognisable value.
        dc->size[i] = bytes < 0 ? int(0x80000000u) : bytes;
        dc->file_count[i] = count;
        dc->changed[i] = (object->changed_mask >> i) & 1;
        dc->compressed[i] = packed;
    }
}

// Refills the table from the active object and preselects the categories whose short name begins
// with DEF. Earlier choices are lost, because filling clears the table.
void Scan_Package_Categories() {
    Fill_Data_Condition(&Data_Condition, Active_Desk_Object);
    for (int i = 0; i < Data_Category_Count(&Data_Condition); ++i)
        Data_Condition.chosen[i] =
            std::strncmp(Data_Condition.class_entry->categories[i].short_name, "DEF", 3) == 0 ? 1 : 0;
}

namespace {
void backup_action(const char* path, uint32_t size) {
    Write_Backup_File_Entry(path, static_cast<long>(size));
}
} // namespace

void Connect_Data_Actions() {
    Catwalk_Actions.backup = backup_action;
    Catwalk_Actions.archive = Compress_File_LZW;
}

std::string Desk_Version_Text() {
    const char* data = QVEGetEnv("DATA");
    std::string path = std::string(data ? data : "") + "\\VERSION";
    FILE* f = std::fopen(plat_native(path).c_str(), "r");
    int major = 0, minor = 0;
    bool ok = false;
    if (f) {
        char line[256];
        if (std::fgets(line, sizeof line, f)) ok = std::sscanf(line, "QVE - Version: %d.%d", &major, &minor) == 2;
        std::fclose(f);
    }
    if (!ok) return "QVE ?.??";
    char text[64];
    std::snprintf(text, sizeof text, "QVE %d.%02d", major, minor);
    return text;
}
