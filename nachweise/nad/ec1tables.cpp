// The EN 1991 wind and snow tables: their shapes from the shipped
// definition file, their values per document from the values files, the
// choice between the alternative slots 8 and 9, writing, copying and
// freeing.
#include "nad.h"
#include "nad_int.h"

#include "plat/path.h"
#include "qveenv.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

using nad::scan;

namespace {

// The width in the "%199s" of read_definition depends on this size; change both together.
constexpr int DEF_LINE = 200;   // definition lines: 199 characters
constexpr int VALUE_LINE = 300; // values lines: 299 characters
// Copy_EC1_Tables gives this name to each table it fills, in place of the name of the source.
const char USER_COPY_NAME[] = "benutzerdefiniert, editierbar";
// Must itself pass safe_number_format and fit into DEF_LINE characters, since it is copied over a
// refused format.
const char FALLBACK_FORMAT[] = "%6.3f";

// The copy belongs to the caller and is released with free; null means no memory.
char* dup(const char* text) {
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Also takes a half-built table: read_definition allocates with calloc, so members not yet set are
// null and free ignores them.
void free_table(EC1_TABLE* t) {
    if (!t) return;
    std::free(t->title);
    std::free(t->remark);
    std::free(t->data_set_name);
    std::free(t->number_format);
    std::free(t->values);
    std::free(t);
}

// A number format goes to printf with one double: only one floating
// conversion with flags, width and precision is let through.
bool safe_number_format(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        // A second '%' refuses the format, even as a literal percent sign behind the number, as in
        // "%6.3f%%".
        if (conversions++) return false;
        ++p;
        // strchr also finds the terminating zero, so without the test of *p the loop would run
        // past the end of the text.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        // Only digits count as width. "%*f" stops at the star and is refused below, as it would
        // need an extra int argument.
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == '.') {
            ++p;
            while (std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
        }
        // In "%6.3f" the steps above pass 6, the point and 3, and 'f' is accepted here. A length
        // modifier as in "%lf" is refused.
        if (!*p || !std::strchr("fFeEgG", *p)) return false;
    }
    // Text without a conversion would print no value, so zero conversions fail as well.
    return conversions == 1;
}

// Reads one definition behind its "#TAB" line; null when it breaks off
// (`broken` set) or is to be skipped.
EC1_TABLE* read_definition(FILE* f, int slot, bool* broken) {
    char title[DEF_LINE], remark[DEF_LINE];
    int x1, y1, x2, y2, fx, fy, cp, rp, columns, rows;
    char format[DEF_LINE];
    *broken = true;
    // Each return before the format has been read leaves `broken` set, which ends the caller's
    // loop.
    if (!nad::read_line(f, title, sizeof title) || !nad::read_line(f, remark, sizeof remark))
        return nullptr;
    if (!scan(f, 4, "%d%d%d%d", &x1, &y1, &x2, &y2) || !scan(f, 4, "%d%d%d%d", &fx, &fy, &cp, &rp))
        return nullptr;
    if (!scan(f, 2, "%d%d", &columns, &rows) || !scan(f, 1, "%199s", format)) return nullptr;
    *broken = false;
    // The limits keep rows * columns at 10000 or less, so the int products formed later cannot
    // overflow. The definition has been read completely by now, so the caller can go on with the
    // next one.
    if (columns < 1 || columns > 100 || rows < 1 || rows > 100) {
        std::printf("BRAX-Tabs.def: Tabelle %d mit %d x %d Werten wird übergangen\n", slot, rows,
                    columns);
        return nullptr;
    }
    if (!safe_number_format(format)) {
        std::printf("BRAX-Tabs.def: Zahlenformat \"%s\" der Tabelle %d ersetzt durch \"%s\"\n",
                    format, slot, FALLBACK_FORMAT);
        std::strcpy(format, FALLBACK_FORMAT);
    }
    auto* t = static_cast<EC1_TABLE*>(std::calloc(1, sizeof(EC1_TABLE)));
    if (!t) return nullptr;
    t->title = dup(title);
    t->remark = dup(remark);
    t->number_format = dup(format);
    // Values lie row by row, at r * columns + c, and start at 0 until a values file fills them.
    t->values = static_cast<double*>(std::calloc(size_t(rows) * size_t(columns), sizeof(double)));
    if (!t->title || !t->remark || !t->number_format || !t->values) {
        free_table(t);
        *broken = true;
        return nullptr;
    }
    t->columns = columns;
    t->rows = rows;
    t->x1 = x1;
    t->y1 = y1;
    t->x2 = x2;
    t->y2 = y2;
    // The file gives the first field in absolute coordinates, but the table stores its distance
    // from the corner: x1 = 10 and fx = 35 give first_dx = 25.
    t->first_dx = fx - x1;
    t->first_dy = fy - y1;
    t->column_pitch = cp;
    t->row_pitch = rp;
    return t;
}

// The name line of a block equals the name (trailing blanks dropped).
bool same_name(const char* line, const char* name) {
    // Blanks are dropped from the line only, not from the name. The length comparison is needed
    // because strncmp over n characters would also accept a line that is just the beginning of the
    // name.
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t'))
        --n;
    return std::strlen(name) == n && std::strncmp(line, name, n) == 0;
}

// The order marker, name, source is what Load_EC1_Tables_By_Name expects before it hands over to
// Read_EC1_Tables.
bool write_block(FILE* f, const char* name, EC1_TABLES* tables) {
    std::fprintf(f, "#NAD\n%s\n%d\n\n", name, tables->source);
    return Write_EC1_Tables(f, tables) >= 0;
}

} // namespace

int Read_EC1_Table_Definitions(EC1_TABLES* tables) {
    if (!tables) return 0;
    std::string path = nad::env_path("DATA", "\\NAD\\BRAX-Tabs.def");
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    // The old pointers are overwritten without being freed, so the struct may come uninitialised,
    // but tables it already owns must be released beforehand. If the file cannot be opened, the
    // struct stays untouched.
    for (auto& t : tables->table)
        t = nullptr;
    for (auto& s : tables->snow_switch)
        s = 0;
    int count = 0;
    char line[DEF_LINE];
    while (nad::read_line(f, line, sizeof line)) {
        int slot;
        if (std::strncmp(line, "#TAB", 4) != 0 || std::sscanf(line + 4, "%d", &slot) != 1) continue;
        // Slots 1 to 10 map to indexes 0 to 9. The remaining lines of an ignored definition are
        // passed over because they do not start with "#TAB".
        if (slot < 1 || slot > 10) continue;
        bool broken;
        EC1_TABLE* t = read_definition(f, slot, &broken);
        if (broken) break;
        if (!t) continue;
        // A later definition of the same slot replaces the earlier one, yet both are counted: the
        // result is the number of definitions accepted, not of slots filled.
        free_table(tables->table[slot - 1]);
        tables->table[slot - 1] = t;
        ++count;
    }
    std::fclose(f);
    return count;
}

// Reads one block, from the current position to the next "#NAD" or the end of the file. The
// definitions must have been read first, since values go only into tables that exist.
int Read_EC1_Tables(FILE* f, EC1_TABLES* tables) {
    if (!f || !tables) return 0;
    char line[VALUE_LINE];
    for (;;) {
        // The position before the line is kept so that a "#NAD" can be given back; otherwise the
        // search in Load_EC1_Tables_By_Name would miss the following block.
        long at = std::ftell(f);
        if (!nad::read_line(f, line, sizeof line)) break;
        if (std::strncmp(line, "#NAD", 4) == 0) {
            std::fseek(f, at, SEEK_SET); // the next block's header
            break;
        }
        if (std::strncmp(line, "~DATA", 5) == 0) {
            // The first number is read only to get past it; Write_EC1_Tables puts a 1 there.
            int first;
            scan(f, 3, "%d%d%d", &first, &tables->fire_psi_index_variable,
                 &tables->fire_psi_index_wind);
            continue;
        }
        int n;
        if (std::strncmp(line, "~TAB", 4) != 0 || std::sscanf(line + 4, "%d", &n) != 1) continue;
        // Number 99 is no table: it carries the snow switches behind a count and a second number
        // that is not used.
        if (n == 99) {
            int count, other;
            if (!scan(f, 2, "%d%d", &count, &other)) continue;
            // Caps the index at 9; surplus numbers in the file are skipped as lines without a
            // marker.
            if (count > 10) count = 10;
            for (int i = 0; i < count; ++i)
                if (!scan(f, 1, "%d", &tables->snow_switch[i])) break;
            continue;
        }
        if (n < 1 || n > 10 || !tables->table[n - 1]) continue;
        EC1_TABLE* t = tables->table[n - 1];
        char name[VALUE_LINE];
        if (!nad::read_line(f, name, sizeof name)) break;
        // The copy is made before the old name is freed, so the table keeps its name when memory
        // runs out.
        char* copy = dup(name);
        if (!copy) break;
        std::free(t->data_set_name);
        t->data_set_name = copy;
        int count = t->rows * t->columns;
        for (int i = 0; i < count; ++i)
            if (!scan(f, 1, "%lf", &t->values[i])) break;
        t->loaded = 1;
    }
    return 1;
}

// The search does not stop at the first match: if a name occurs twice, the later block is read
// over the earlier one. Returns 1 if at least one block matched.
int Load_EC1_Tables_By_Name(const char* path, const char* name, EC1_TABLES* tables) {
    if (!path || !name || !tables) return 0;
    std::string native;
    if (plat_path_to_native(path, native) != PLAT_PATH_OK) return 0;
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) return 0;
    int found = 0;
    char line[VALUE_LINE];
    while (nad::read_line(f, line, sizeof line)) {
        if (std::strncmp(line, "#NAD", 4) != 0) continue;
        if (!nad::read_line(f, line, sizeof line)) break;
        if (!same_name(line, name)) continue;
        if (!scan(f, 1, "%d", &tables->source)) continue;
        Read_EC1_Tables(f, tables);
        found = 1;
    }
    std::fclose(f);
    return found;
}

// Number 0 selects the values file under DATA; any other number selects the user file under DRAM,
// which Save_EC1_User_Tables writes.
int Load_NAD_EC1_Tables(int number, const char* name, EC1_TABLES* tables) {
    const char* folder = QVEGetEnv(number != 0 ? "DRAM" : "DATA");
    if (!folder) return 0;
    std::string path =
        std::string(folder) + (number != 0 ? "\\BRAX-NADs.def" : "\\NAD\\BRAX-Tabs.val");
    return Load_EC1_Tables_By_Name(path.c_str(), name, tables);
}

int Load_EC1_Standard_Tables(EC1_TABLES* tables) {
    if (!tables) return 0;
    // Set before loading, so the 2 remains when the file or its "~DATA" entry is absent.
    tables->fire_psi_index_variable = tables->fire_psi_index_wind = 2;
    return Load_NAD_EC1_Tables(0, "EC-Standardparameter", tables);
}

void Set_EC1_Table_Source(EC1_TABLES* tables, int flag) {
    if (!tables) return;
    tables->source = flag ? 2 : 1;
    // Slots 8 and 9 are alternatives: the one the flag does not choose goes.
    EC1_TABLE* t = tables->table[flag ? 8 : 7];
    if (!t) return;
    std::free(t->data_set_name);
    t->data_set_name = nullptr;
    t->loaded = 0;
}

int Write_EC1_Tables(FILE* f, EC1_TABLES* tables) {
    if (!f || !tables) return -1;
    int n = std::fprintf(f, "~DATA\n%d %d %d\n\n", 1, tables->fire_psi_index_variable,
                         tables->fire_psi_index_wind);
    for (int slot = 0; slot < 10; ++slot) {
        EC1_TABLE* t = tables->table[slot];
        if (!t || !t->loaded) continue;
        // The name line is written even when empty, because the reader takes the line after the
        // marker as the name and would otherwise swallow the first row of values.
        std::fprintf(f, "~TAB%d\n%s\n", slot + 1, t->data_set_name ? t->data_set_name : "");
        // Stored with three decimals whatever the table's number_format says.
        for (int r = 0; r < t->rows; ++r) {
            for (int c = 0; c < t->columns; ++c)
                std::fprintf(f, " %6.3f", t->values[r * t->columns + c]);
            std::fprintf(f, "\n");
        }
        n = std::fprintf(f, "\n");
    }
    std::fprintf(f, "~TAB99\n %d 0", 10);
    for (int s : tables->snow_switch)
        std::fprintf(f, " %d", s);
    n = std::fprintf(f, "\n\n");
    // ferror also reports a failure of the earlier writes, whose results are not looked at.
    return n < 0 || std::ferror(f) ? -1 : n;
}

namespace {

// Carries the arguments of Save_EC1_User_Tables through the untyped context pointer. It owns
// neither name nor tables, which must outlive the call.
struct UserBlock {
    bool append;
    std::string old_path;
    const char* name;
    EC1_TABLES* tables;
};

bool write_user_file(FILE* f, void* context) {
    auto* u = static_cast<UserBlock*>(context);
    if (u->append) {
        // The blocks written so far come first; a missing file is empty.
        if (FILE* old = std::fopen(u->old_path.c_str(), "rb")) {
            char buffer[8192];
            size_t n;
            bool ok = true;
            while (ok && (n = std::fread(buffer, 1, sizeof buffer, old)) > 0)
                ok = std::fwrite(buffer, 1, n, f) == n;
            // fread returns 0 both at the end and on an error; only ferror tells a complete copy
            // from a cut one.
            ok = ok && !std::ferror(old);
            std::fclose(old);
            if (!ok) return false;
        }
    }
    // The new block goes behind the copied ones; without append it is the only one in the file.
    return write_block(f, u->name, u->tables);
}

} // namespace

// The whole file is written beside and renamed over the old one: a failed
// write leaves the blocks saved before.
int Save_EC1_User_Tables(int append, const char* name, EC1_TABLES* tables) {
    if (!name || !tables) return 0;
    std::string path = nad::env_path("DRAM", "\\BRAX-NADs.def");
    if (path.empty()) return 0;
    UserBlock block{append != 0, path, name, tables};
    return nad::write_replacing(path, write_user_file, &block);
}

// The slot pointers are not reset, so the tables must not be used or freed again until the
// pointers have been set anew.
void Free_EC1_Tables(EC1_TABLES* tables) {
    if (!tables) return;
    for (EC1_TABLE* t : tables->table)
        free_table(t);
}

// Copies contents, not shapes: d needs its own tables, and slots without one are skipped. A slot
// that is not loaded in s becomes not loaded in d; d->source is left as it was.
void Copy_EC1_Tables(EC1_TABLES* d, const EC1_TABLES* s) {
    if (!d || !s) return;
    for (int slot = 0; slot < 10; ++slot) {
        EC1_TABLE* to = d->table[slot];
        if (!to) continue;
        const EC1_TABLE* from = s->table[slot];
        if (from && from->loaded) {
            char* name = dup(USER_COPY_NAME);
            if (!name) {
                to->loaded = 0;
                continue;
            }
            std::free(to->data_set_name);
            to->data_set_name = name;
            // Copies by running index. With 6 places in the target and 4 in the source, the first
            // 4 are taken over and the last 2 become 0.
            int n = to->rows * to->columns, have = from->rows * from->columns;
            for (int i = 0; i < n; ++i)
                to->values[i] = i < have ? from->values[i] : 0.0;
            to->loaded = 1;
        } else {
            to->loaded = 0;
        }
    }
    std::memcpy(d->snow_switch, s->snow_switch, sizeof d->snow_switch);
    d->fire_psi_index_variable = s->fire_psi_index_variable;
    d->fire_psi_index_wind = s->fire_psi_index_wind;
}
