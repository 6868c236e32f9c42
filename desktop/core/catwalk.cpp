// The data-category file walk. A folder is listed once and the listing
// kept while the folder's change time stays, so that counting every
// category of many components costs one listing, not a search per pattern.
#include "catwalk.h"

#include "deskmsg.h"
#include "deskobj.h"
#include "progreg.h"

#include "plat/fsattr.h"
#include "plat/path.h"
#include "plat/text.h"
#include "qvedos.h"

#include <dirent.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

CATWALK_ACTIONS Catwalk_Actions;

namespace {

struct Listing {
    struct timespec changed;
    bool racy;                       // listed within the time stamp's resolution of a change
    std::string folder;              // Linux path
    std::vector<std::string> native; // file names as on the disk, byte order
    std::vector<std::string> names;  // the same in code page 850
    std::vector<std::string> upper;  // in upper case
    std::vector<int> by_upper;       // indices ordered by the upper-case names
};
std::map<std::string, Listing> listings;

std::string upper_of(const std::string& s) {
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(plat_cp850_toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string absolute_native(const std::string& folder_sys) {
    std::string native = plat_native(folder_sys.empty() ? "." : folder_sys);
    if (native.empty() || native[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return "";
        native = std::string(cwd) + "/" + native;
    }
    return native;
}

// The folder's files, renewed when its change time moved: names only (a
// size is asked for a file the walk takes). Null when the folder cannot be
// read.
const Listing* folder_listing(const std::string& folder_sys) {
    std::string native = absolute_native(folder_sys);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    auto it = listings.find(native);
    if (it != listings.end() && !it->second.racy &&
        it->second.changed.tv_sec == st.st_mtim.tv_sec &&
        it->second.changed.tv_nsec == st.st_mtim.tv_nsec)
        return &it->second;
    DIR* dir = opendir(native.c_str());
    if (!dir) return nullptr;
    Listing l;
    l.changed = st.st_mtim;
    // File systems stamp changes with a coarse clock: a file made in the
    // same tick as the listing would leave the change time as it was. Such
    // a listing serves this walk only.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    double age =
        double(now.tv_sec - st.st_mtim.tv_sec) + double(now.tv_nsec - st.st_mtim.tv_nsec) * 1e-9;
    l.racy = age < 0.1;
    l.folder = native;
    while (struct dirent* d = readdir(dir)) {
        bool file = d->d_type == DT_REG;
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            struct stat fs;
            file = fstatat(dirfd(dir), d->d_name, &fs, 0) == 0 && S_ISREG(fs.st_mode);
        }
        if (file) l.native.emplace_back(d->d_name);
    }
    closedir(dir);
    std::sort(l.native.begin(), l.native.end());
    for (const std::string& n : l.native) {
        l.names.push_back(plat_is_utf8(n) ? plat_utf8_to_cp850(n) : n);
        l.upper.push_back(upper_of(l.names.back()));
    }
    l.by_upper.resize(l.names.size());
    for (size_t i = 0; i < l.by_upper.size(); ++i)
        l.by_upper[i] = static_cast<int>(i);
    std::sort(l.by_upper.begin(), l.by_upper.end(),
              [&](int a, int b) { return l.upper[a] < l.upper[b]; });
    return &(listings[native] = std::move(l));
}

void drop_listing(const std::string& folder_sys) {
    listings.erase(absolute_native(folder_sys));
}

bool ends_with_archive_mark(const std::string& name) {
    return name.size() >= 3 && name.compare(name.size() - 3, 3, "#C#") == 0;
}

void refuse(int action) {
    static const char* const what[] = {"", "", "Sichern", "Komprimieren", "Kopieren"};
    std::string line =
        std::string("Die Aktion \"") + what[action] + "\" ist hier nicht verf\x81gbar.";
    const char* lines[] = {line.c_str()};
    Desk_Message(lines, 1);
}

bool action_ready(int action) {
    switch (action) {
    case CATWALK_BACKUP:
        return Catwalk_Actions.backup != nullptr;
    case CATWALK_ARCHIVE:
        return Catwalk_Actions.archive != nullptr;
    case CATWALK_COPY:
        return Catwalk_Actions.copy != nullptr;
    default:
        return true;
    }
}

void apply(int action, const std::string& path, int name_pos, uint32_t size, bool on_archive) {
    switch (action) {
    case CATWALK_DELETE:
        QVERemoveFile(path.c_str(), 0);
        break;
    case CATWALK_BACKUP:
        Catwalk_Actions.backup(path.c_str(), size);
        break;
    case CATWALK_ARCHIVE:
        if (!on_archive) Catwalk_Actions.archive(path.c_str(), name_pos);
        break;
    case CATWALK_COPY:
        Catwalk_Actions.copy(path.c_str());
        break;
    default:
        break;
    }
}

} // namespace

void Forget_Folder_Listings() {
    listings.clear();
}

bool Category_Name_Matches(const char* pattern, const char* name, int prefix_len) {
    std::string searched(prefix_len, '?');
    int digits[12], n_digits = 0;
    for (int i = 0; pattern[i]; ++i) {
        if (pattern[i] == '@') {
            searched += '?';
            if (n_digits < 12) digits[n_digits++] = prefix_len + i;
        } else
            searched += pattern[i];
    }
    if (!plat_dos_pattern_match(searched.c_str(), name)) return false;
    if (n_digits == 0) return true;
    if (std::strlen(name) != searched.size()) return false;
    for (int k = 0; k < n_digits; ++k)
        if (name[digits[k]] < '0' || name[digits[k]] > '9') return false;
    return true;
}

void Walk_Category_Files(int class_no, int category, int compressed, int action,
                         DESKTOP_OBJECT* object, int32_t /*object_id*/, int32_t* bytes,
                         int32_t* count) {
    *bytes = 0;
    *count = 0;
    PROGRAM_CLASS* entry = Find_Program_Class(class_no);
    if (!entry || !object || category < 0 || category >= entry->category_count) return;
    if (!action_ready(action)) {
        refuse(action);
        return;
    }
    const DATA_CATEGORY* cat = &entry->categories[category];
    std::string path = object->name;
    size_t cut = path.find_last_of("\\/");
    std::string folder = cut == std::string::npos ? "" : path.substr(0, cut);
    std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
    int name_pos = cut == std::string::npos ? 0 : static_cast<int>(cut + 1);

    if (compressed) {
        std::string archive = path + "_" + cat->short_name + ".#C#";
        struct stat st;
        if (stat(plat_native(archive).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        uint32_t size = static_cast<uint32_t>(st.st_size);
        *bytes = static_cast<int32_t>(size);
        *count = 1;
        apply(action, archive, name_pos, size, true);
        if (action == CATWALK_DELETE) drop_listing(folder);
        return;
    }

    const Listing* listing = folder_listing(folder);
    if (!listing) return;
    std::string upper_base = upper_of(base);
    // Every name of the walk begins with the component's name: only that
    // stretch of the listing is looked at.
    auto first =
        std::lower_bound(listing->by_upper.begin(), listing->by_upper.end(), upper_base,
                         [&](int i, const std::string& key) { return listing->upper[i] < key; });
    std::vector<int> range;
    for (auto it = first; it != listing->by_upper.end(); ++it) {
        const std::string& u = listing->upper[*it];
        if (u.compare(0, upper_base.size(), upper_base) != 0) break;
        range.push_back(*it);
    }
    std::sort(range.begin(), range.end());

    // Found names are kept first: a delete must not change what a later
    // pattern of the same walk finds in the kept listing.
    std::vector<std::pair<std::string, uint32_t>> found;
    for (const CATEGORY_PATTERN* p = cat->patterns; p; p = p->next)
        for (int i : range) {
            const std::string& name = listing->names[i];
            if (!Category_Name_Matches(p->text, name.c_str(), static_cast<int>(base.size())))
                continue;
            if (ends_with_archive_mark(name)) continue;
            struct stat fs;
            std::string file = listing->folder + "/" + listing->native[i];
            uint32_t size = stat(file.c_str(), &fs) == 0 ? static_cast<uint32_t>(fs.st_size) : 0;
            found.emplace_back(name, size);
        }
    for (const auto& [name, size] : found) {
        if (action != CATWALK_COUNT)
            apply(action, path.substr(0, name_pos) + name, name_pos, size, false);
        ++*count;
        *bytes += static_cast<int32_t>(size);
    }
    if (action == CATWALK_DELETE) drop_listing(folder);
}
