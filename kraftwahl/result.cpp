// The result file Kraftwahl.res in TEMP: the selected rows of one cut
// form, or the extremes of the named cuts with the forces of the same
// combinations at every named cut.
//
// The caller takes the file's presence as success. The file is therefore
// written under another name in TEMP, every write and the close checked,
// and only then renamed onto Kraftwahl.res: a write cut short leaves no
// half result behind.
#include "kraftwahl.h"

#include <plat/fs.h>
#include <plat/path.h>
#include <plat/text.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Null is written as an empty pair of bytes, so the number of texts per row stays fixed and the
// reader keeps in step.
void put_text(FILE* stream, const char* text) {
    std::fprintf(stream, "\xae%s\xaf", text ? text : "");
}

// Borrowed pointers into the lists of g_kw, with the path from cut to row kept because a row is
// written together with the names above it. They hold only as long as the lists are not changed.
struct Selected {
    const SELECT_CUT* cut;
    const SELECT_GROUP* group;
    const SELECT_SUBGROUP* subgroup;
    const FORCE_ROW* row;
};

// Collects in list order, which becomes the row order in the file. With `only` the outer loop runs
// once for that cut; with null it follows the whole cut list.
std::vector<Selected> selected_rows(const SELECT_CUT* only) {
    std::vector<Selected> rows;
    for (const SELECT_CUT* cut = only ? only : g_kw.cuts; cut; cut = only ? nullptr : cut->next)
        for (const SELECT_GROUP* group = cut->groups; group; group = group->next)
            for (const SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                for (const FORCE_ROW* row = sub->rows; row; row = row->next)
                    if (row->selected) rows.push_back({cut, group, sub, row});
    return rows;
}

KW_WRITE_RESULT status(int code) {
    KW_WRITE_RESULT result;
    result.status = code;
    return result;
}

// The three lines form one sentence: the subject, the path of the file and the given predicate.
KW_WRITE_RESULT failure(const char* what) {
    KW_WRITE_RESULT result;
    result.status = KW_WRITE_FAILED;
    result.lines[0] = CP850("Die Schnittgrößenübergabedatei");
    result.lines[1] = Selection_Result_Path();
    result.lines[2] = what;
    return result;
}

// Writes through `body` into a new file in TEMP and renames it onto the
// result file.
template <class Body> KW_WRITE_RESULT write_file(Body body) {
    std::string target = plat_native(Selection_Result_Path());
    std::string temp = plat_native(std::string(g_kw.temp) + "\\Kraftwahl.res.XXXXXX");
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int fd = ::mkstemp(name.data());
    FILE* stream = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!stream) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.data());
        }
        return failure(CP850("kann nicht geöffnet werden!"));
    }
    bool written = body(stream);
    // A false from body, such as an object that could not be written, is treated like a write
    // error: the temporary file is dropped and an existing result stays as it was.
    bool ok = written && std::fflush(stream) == 0 && !std::ferror(stream) &&
              plat_fs_flush_stream(stream) == 0;
    ok = std::fclose(stream) == 0 && ok;
    ok = ok && std::rename(name.data(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(name.data());
        return failure(CP850("kann nicht geschrieben werden!"));
    }
    return status(KW_WRITE_DONE);
}

} // namespace

std::string Selection_Result_Path() {
    return std::string(g_kw.temp) + "\\Kraftwahl.res";
}

// As the file's presence counts as success, a result left from an earlier run would be taken for a
// new one unless it is deleted.
void Delete_Selection_Result() {
    plat_fs_delete_file(plat_native(Selection_Result_Path()).c_str());
}

const char* Write_Status_Text(int code) {
    switch (code) {
    case KW_WRITE_DONE:
        return CP850("Die Auswahl ist übergeben.");
    case KW_WRITE_NO_ROW:
        return CP850("Es ist keine Schnittgrößenkombination ausgewählt: nichts übergeben.");
    case KW_WRITE_NO_COMPONENT:
        return CP850("Es ist keine Schnittgrößenkomponente angefordert (Komponentenmaske 0): "
                     "nichts übergeben.");
    case KW_WRITE_NO_NAMED_CUT:
        return CP850("Nicht jedem Namen ist ein Schnitt zugeordnet: nichts übergeben.");
    // Covers KW_WRITE_FAILED and any code not listed above.
    default:
        return CP850("Die Schnittgrößenübergabedatei kann nicht geschrieben werden.");
    }
}

// With named cuts the work passes to Write_Extreme_Result. Otherwise the checks come before the
// file is opened, so a missing selection or an empty mask creates nothing; the missing selection
// is reported first if both apply.
KW_WRITE_RESULT Write_Selection_Result() {
    if (g_kw.args.named_count > 0) return Write_Extreme_Result();
    std::vector<Selected> rows = selected_rows(nullptr);
    if (rows.empty()) return status(KW_WRITE_NO_ROW);
    // Only the six component bits count. A mask of 5 selects components 0 and 2, so components
    // becomes 2 and two numbers are written per row.
    int mask = g_kw.args.mask & 63;
    if (mask == 0) return status(KW_WRITE_NO_COMPONENT);
    int components = 0;
    for (int c = 0; c < KW_COMPONENTS; ++c)
        components += (mask >> c) & 1;
    return write_file([&](FILE* out) {
        std::fprintf(out, "V:2\n\n");
        // Read_Selection_Result_File takes its allocation sizes from these two counts, so they
        // must match the rows and numbers that follow.
        std::fprintf(out, " %d %d\n", static_cast<int>(rows.size()), components);
        for (const Selected& s : rows) {
            double v[KW_COMPONENTS];
            // The transformation works on a copy, which leaves the stored forces alone. It gets
            // all six components, and the mask is applied only to its result.
            for (int c = 0; c < KW_COMPONENTS; ++c)
                v[c] = s.row->forces[c];
            Apply_Transformation(s.cut, v);
            for (int c = 0; c < KW_COMPONENTS; ++c)
                if (mask & (1 << c)) std::fprintf(out, " %f", v[c]);
            std::fprintf(out, "\n %d %f ", s.row->number, static_cast<double>(s.row->value));
            put_text(out, s.row->name);
            std::fputc(' ', out);
            put_text(out, s.row->label);
            std::fputc('\n', out);
        }
        // The row count is repeated because the reader accepts the info part only if it equals the
        // first one. The rows must come in the same order as above, as nothing else links the two
        // parts.
        std::fprintf(out, "\n %d Info\n", static_cast<int>(rows.size()));
        for (const Selected& s : rows) {
            for (const char* text :
                 {static_cast<const char*>(s.cut->name), static_cast<const char*>(s.cut->comment),
                  static_cast<const char*>(s.cut->description),
                  static_cast<const char*>(s.group->name),
                  static_cast<const char*>(s.subgroup->name)}) {
                std::fputc(' ', out);
                put_text(out, text);
            }
            std::fputc('\n', out);
        }
        return true;
    });
}

namespace {

// One selected extreme of a named cut.
struct ExtremeRow {
    int32_t number;
    int32_t kept;
    float value;
    std::string name;
    const char* label;
};

// kept is the number of rows whose own kept is set. Both have to change together, as the file
// states this number ahead of the rows.
struct ExtremeSet {
    const SELECT_CUT* cut;
    int position; // in the cut list
    int32_t kept;
    std::vector<ExtremeRow> rows;
};

int list_position(const SELECT_CUT* cut) {
    int i = 0;
    for (const SELECT_CUT* c = g_kw.cuts; c; c = c->next, ++i)
        if (c == cut) return i;
    return -1;
}

} // namespace

// Called with the current table at the start, after each evaluated cut and after the removal of
// duplicates, provided the run is interactive. Null means no display.
void (*KW_Extreme_Progress)(const KW_EXTREME_VIEW& view) = nullptr;
// Asks whether duplicates are to be removed; nonzero means yes. Without this hook, or when not
// interactive, they are removed unasked if the arguments request it.
int (*KW_Extreme_Ask)() = nullptr;

// Gathers the selected rows of the named cuts, has the same combinations evaluated at the other
// named cuts, drops duplicates on request and writes the table. A row ends up with 6N values, six
// for each of the N named cuts. It needs a cut for all N names and at least one selected row.
KW_WRITE_RESULT Write_Extreme_Result() {
    int n = g_kw.args.named_count;
    if (n < 1) return status(KW_WRITE_NO_NAMED_CUT);
    for (int i = 0; i < n; ++i)
        if (!g_kw.named[i]) return status(KW_WRITE_NO_NAMED_CUT);
    std::vector<ExtremeSet> sets(static_cast<size_t>(n));
    // block[d][e]: rows of set d, six forces each, at named cut e.
    std::vector<std::vector<std::vector<double>>> block(
        static_cast<size_t>(n), std::vector<std::vector<double>>(static_cast<size_t>(n)));
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
        ExtremeSet& set = sets[static_cast<size_t>(i)];
        set.cut = g_kw.named[i];
        set.position = list_position(set.cut);
        std::vector<Selected> rows = selected_rows(set.cut);
        for (const Selected& s : rows) {
            // Puts the given name in front so that rows of different cuts can be told apart: name
            // "A" and row "max" give "A: max".
            std::string name =
                std::string(g_kw.args.names[i] ? g_kw.args.names[i] : "") + ": " + s.row->name;
            set.rows.push_back({s.row->number, 1, s.row->value, name, s.row->label});
        }
        set.kept = static_cast<int32_t>(set.rows.size());
        total += set.rows.size();
        // Zeros stand in the table until a cut is evaluated, and remain where no formulas or no
        // result row can be had.
        for (int e = 0; e < n; ++e)
            block[i][e].assign(set.rows.size() * KW_COMPONENTS, 0.0);
        // At the set's own cut the forces are already known and need no formula.
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < KW_COMPONENTS; ++c)
                block[i][i][r * KW_COMPONENTS + c] = rows[r].row->forces[c];
    }
    if (total == 0) return status(KW_WRITE_NO_ROW);
    const bool interactive = g_kw.args.interactive && KW_Extreme_Progress;
    // The evaluation as it stands, for the interactive table.
    auto show = [&]() {
        if (!interactive) return;
        KW_EXTREME_VIEW view;
        view.named = n;
        std::vector<std::vector<double>> values;
        for (int d = 0; d < n; ++d)
            for (size_t r = 0; r < sets[d].rows.size(); ++r) {
                std::vector<double> v;
                // j / 6 is the named cut and j % 6 the component: j = 8 is component 2 at cut 1.
                // The same split is used below for the rows to be written.
                for (int j = 0; j < KW_COMPONENTS * n; ++j)
                    v.push_back(
                        block[d][j / KW_COMPONENTS][r * KW_COMPONENTS + j % KW_COMPONENTS]);
                values.push_back(std::move(v));
            }
        // i counts through values in the order they were filled, so both loops must run over sets
        // and rows alike.
        size_t i = 0;
        for (int d = 0; d < n; ++d)
            for (const ExtremeRow& row : sets[d].rows)
                view.rows.push_back({d, row.name.c_str(), row.label, row.kept, values[i++]});
        // The view points to names and labels held outside it, and the names live only until
        // Write_Extreme_Result returns.
        KW_Extreme_Progress(view);
    };
    show();
    // The same combinations at the other named cuts, through the formulas.
    for (int d = 0; d < n; ++d) {
        if (sets[d].rows.empty()) continue;
        std::string text = Build_Formula_Text(sets[d].cut);
        if (text.empty()) continue;
        for (int e = 0; e < n; ++e) {
            if (e == d) continue;
            // Result row r is taken as the combination of row r in set d, so the formulas must
            // yield the rows in the order of the set. Surplus rows are ignored, and with too few
            // the rest keep their zeros.
            SELECT_SUBGROUP* sub = Evaluate_Formulas(sets[e].position, text.c_str());
            size_t r = 0;
            for (const FORCE_ROW* row = sub ? sub->rows : nullptr; row && r < sets[d].rows.size();
                 row = row->next, ++r)
                for (int c = 0; c < KW_COMPONENTS; ++c)
                    block[d][e][r * KW_COMPONENTS + c] = row->forces[c];
            show();
        }
    }
    // Every row's 6N values, rows numbered across the sets.
    struct Flat {
        // set and row lead back to the ExtremeRow, where number, texts and the kept mark are held.
        int set;
        size_t row;
        std::vector<double> values;
    };
    std::vector<Flat> flat;
    for (int d = 0; d < n; ++d)
        for (size_t r = 0; r < sets[d].rows.size(); ++r) {
            Flat f{d, r, {}};
            for (int j = 0; j < KW_COMPONENTS * n; ++j)
                f.values.push_back(
                    block[d][j / KW_COMPONENTS][r * KW_COMPONENTS + j % KW_COMPONENTS]);
            flat.push_back(std::move(f));
        }
    if (g_kw.args.remove_duplicates && (!interactive || !KW_Extreme_Ask || KW_Extreme_Ask())) {
        for (size_t r = 0; r < flat.size(); ++r) {
            // Dropped rows are not compared any further, so small differences do not add up along
            // a chain. For single values of 0, 0.004 and 0.008 the second falls to the first,
            // while the third differs from the first by 0.008 and stays.
            if (!sets[flat[r].set].rows[flat[r].row].kept) continue;
            for (size_t s = r + 1; s < flat.size(); ++s) {
                ExtremeRow& later = sets[flat[s].set].rows[flat[s].row];
                if (!later.kept) continue;
                bool same = true;
                // All 6N values must agree within 0.005; one deviation at any named cut keeps the
                // later row.
                for (size_t j = 0; j < flat[r].values.size() && same; ++j)
                    same = std::fabs(flat[r].values[j] - flat[s].values[j]) <= 0.005;
                if (same) {
                    later.kept = 0;
                    --sets[flat[s].set].kept;
                }
            }
        }
    }
    if (g_kw.args.remove_duplicates) show();
    return write_file([&](FILE* out) {
        std::fprintf(out, "\nMULTICUT 1\n%d\n", n);
        for (int i = 0; i < n; ++i)
            if (!Write_QVEExportObject(out, sets[i].cut->object)) return false;
        std::fprintf(out, "\nRESULTS\n");
        // The rows below carry no set number. A reader can assign them only through these counts,
        // which works because flat runs through the sets in order and skips dropped rows.
        for (int i = 0; i < n; ++i)
            std::fprintf(out, " %d", sets[i].kept);
        std::fputc('\n', out);
        for (const Flat& f : flat) {
            const ExtremeRow& row = sets[f.set].rows[f.row];
            if (!row.kept) continue;
            // All 6N values are written here; the component mask applies only to the single-cut
            // form.
            for (double v : f.values)
                std::fprintf(out, " %f", v);
            std::fprintf(out, "\n %d %.2f ", row.number, static_cast<double>(row.value));
            put_text(out, row.name.c_str());
            std::fputc(' ', out);
            put_text(out, row.label);
            std::fputc('\n', out);
        }
        return true;
    });
}
