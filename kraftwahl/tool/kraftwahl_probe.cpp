// kraftwahl-probe: the forces selection without its window.
//
//   kraftwahl-probe <export file> <maximum> <mask and options> <object kind>
//                   <material mask> [<count> <name 1> ...]
//
// Started like the program, with TEMP set: loads the export file and the
// bar-geometry file, deletes an old Kraftwahl.res, turns plate forces for
// object kind 1, then reads commands from standard input, one a line:
//
//   tree                       cuts, groups, subgroups, rows, layout widths
//   click ROW                  a click on row ROW (numbered as in tree)
//   group N | group -N         select or deselect group/subgroup N
//   deselect-all | dedup       clear the selection, drop duplicate rows
//   rule CUT REV ROT S1..S6    transformation rules of cut CUT
//   formulas [CUT]             the formula text of the selected rows
//   apply CUT                  formula lines follow, up to a line "."
//   name POS CUT               cut CUT gets named-cut position POS (then
//                              the candidate cuts near the named ones)
//   picture overview|CUT|close writes ~~~~foto.inp into TEMP (starts nothing)
//   write                      writes Kraftwahl.res
//   read                       reads it back as the caller does
//
// Output is code page 850 (UTF-8 on a terminal); errors and the program's
// messages go to stderr.
#include "kraftwahl.h"

#include "qveenv.h"

#include <plat/path.h>
#include <plat/text.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Commands append their code page 850 text here and flush_out hands it on in one piece. A command
// that returns without flushing would leave its text in front of the next command's output.
std::string out;

void flush_out() {
    plat_write_data(stdout, out);
    out.clear();
}

// Lets the compiler check the arguments against the format. The attribute stands on a separate
// declaration because GCC does not accept it after the declarator of a definition.
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Flushes the collected output first, so that text already produced by a command reaches stdout
// before the message goes to stderr. vsnprintf cuts a message at 399 characters and still
// terminates it.
void error(const char* format, ...) {
    flush_out();
    va_list args;
    va_start(args, format);
    char text[400];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    plat_message(stderr, "kraftwahl-probe: %s\n", text);
}

// The two bytes are the opening and closing guillemets of code page 850. They make empty texts and
// blanks at the ends visible; a null pointer prints like an empty text.
void quoted(const char* text) {
    plat_appendf(out, "\xae%s\xaf", text ? text : "");
}

// Borrowed pointers into the lists of g_kw, with the parents a row needs for the checks on whether
// it can be selected. Nothing is owned here, so a RowRef must not outlive a change to those lists.
struct RowRef {
    SELECT_CUT* cut;
    SELECT_GROUP* group;
    SELECT_SUBGROUP* subgroup;
    FORCE_ROW* row;
};

// Walks cuts, groups, subgroups and rows in the same nesting as print_tree, so element n - 1 is
// the row printed as "Zeile n". If one of the two walks changes order, click hits the wrong row.
std::vector<RowRef> all_rows() {
    std::vector<RowRef> rows;
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next)
        for (SELECT_GROUP* group = cut->groups; group; group = group->next)
            for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                for (FORCE_ROW* row = sub->rows; row; row = row->next)
                    rows.push_back({cut, group, sub, row});
    return rows;
}

void print_tree() {
    // The head of the bar list holds the bounding box and is included in bar_count, so it is taken
    // off here: a count of 5 prints 4 bars, and 0 stays 0.
    int bars = g_kw.bar_count > 0 ? g_kw.bar_count - 1 : 0;
    plat_appendf(out, CP850("Schnitte: %d, Stäbe: %d"), g_kw.cut_count, bars);
    if (g_kw.bars) {
        const BAR_LINE* box = g_kw.bars;
        plat_appendf(out, " (Begrenzung %.2f %.2f %.2f bis %.2f %.2f %.2f)", box->start[0],
                     box->start[1], box->start[2], box->end[0], box->end[1], box->end[2]);
    }
    plat_appendf(out, CP850(", ausgewählt: %d\n"), g_kw.selected_count);
    // Starts behind the head, which was printed above as the bounding box.
    for (const BAR_LINE* bar = g_kw.bars ? g_kw.bars->next : nullptr; bar; bar = bar->next)
        plat_appendf(out, "Stab %d: %.2f %.2f %.2f bis %.2f %.2f %.2f\n", bar->bar, bar->start[0],
                     bar->start[1], bar->start[2], bar->end[0], bar->end[1], bar->end[2]);
    plat_appendf(out, "Breiten: Schnittname %d, Zeilenname %d, Kommentar %d, Werte",
                 g_kw.widest_cut_name, g_kw.widest_row_name, g_kw.widest_label);
    for (int c = 0; c < KW_COMPONENTS; ++c)
        plat_appendf(out, " %d", g_kw.widest_value[c]);
    out += "\n";
    // Both counters start at 1 for the reader and run on across the whole tree. row_number does
    // not restart with a cut or group, which is what makes it usable as the argument of click.
    int cut_number = 0, row_number = 0;
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next) {
        plat_appendf(out, "Schnitt %d ", ++cut_number);
        quoted(cut->name);
        plat_appendf(out, " Material %d%s, Symbol %d", cut->material_bit,
                     Cut_Qualifies(cut) ? "" : " (gesperrt)", cut->icon);
        if (cut->identified_as) plat_appendf(out, ", Name %d", cut->identified_as);
        out += "\n";
        if (cut->comment) {
            out += "  Kommentar ";
            quoted(cut->comment);
            out += "\n";
        }
        if (cut->description) {
            out += "  Beschreibung ";
            quoted(cut->description);
            out += "\n";
        }
        plat_appendf(out, "  Ursprung %.3f %.3f %.3f, Achsen", cut->origin[0], cut->origin[1],
                     cut->origin[2]);
        // Sets the nine axis values as three triples: a blank before most values, " / " before the
        // fourth and seventh (i = 3 and 6).
        for (int i = 0; i < 9; ++i)
            plat_appendf(out, "%s%.3f", i % 3 ? " " : (i ? " / " : " "), cut->axes[i]);
        out += "\n";
        plat_appendf(out, "  Regeln: umgedreht %d, Drehung %d, Vorzeichen", cut->reverse,
                     cut->rotation);
        for (int s : cut->sign_reversal)
            plat_appendf(out, " %d", s);
        out += "\n";
        for (SELECT_GROUP* group = cut->groups; group; group = group->next) {
            plat_appendf(out, "  Gruppe %d ", group->sequence);
            quoted(group->name);
            plat_appendf(out, " offen %d\n", group->open);
            for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next) {
                plat_appendf(out, "    Untergruppe %d Art %d ", sub->sequence, sub->kind);
                quoted(sub->name);
                plat_appendf(out, " offen %d\n", sub->open);
                for (FORCE_ROW* row = sub->rows; row; row = row->next) {
                    plat_appendf(out, "      Zeile %d Art %d Nr %d Wert %.3f ", ++row_number,
                                 row->kind, row->number, static_cast<double>(row->value));
                    quoted(row->name);
                    out += " ";
                    quoted(row->label);
                    plat_appendf(out, "%s%s\n", row->selected ? CP850(" ausgewählt") : "",
                                 Row_Is_Selectable(group, sub) ? "" : " (gesperrt)");
                    // The forces are copied into doubles because Apply_Transformation works in
                    // place; the stored row keeps its raw values. For object kind 2 it returns at
                    // once, and both lines then show the same numbers.
                    double v[KW_COMPONENTS];
                    out += "        roh";
                    for (int c = 0; c < KW_COMPONENTS; ++c) {
                        v[c] = row->forces[c];
                        plat_appendf(out, " %.3f", v[c]);
                    }
                    Apply_Transformation(cut, v);
                    out += " / transformiert";
                    for (double x : v)
                        plat_appendf(out, " %.3f", x);
                    out += "\n";
                }
            }
        }
    }
    flush_out();
}

// Succeeds when exactly n integers follow and nothing else: with n = 1, "3" passes while "3 4" and
// "3x" fail. After a failure the array may be partly filled or untouched, so callers test the
// result before they use a value.
bool read_ints(std::istringstream& in, int* values, int n) {
    for (int i = 0; i < n; ++i)
        if (!(in >> values[i])) return false;
    std::string rest;
    return !(in >> rest);
}

// Reads the result file back through Read_Selection_Result_File and prints its rows. When the read
// fails, the function leaves before the values are touched and before Free_Selection_Result.
void print_read() {
    SELECTION_RESULT result;
    std::string path = plat_native(Selection_Result_Path());
    if (!Read_Selection_Result_File(path.c_str(), &result)) {
        out += CP850("Ergebnis: keine gültige Auswahl\n");
        flush_out();
        return;
    }
    plat_appendf(out, "Ergebnis: %d Zeilen, %d Werte\n", result.rows, result.values);
    // One buffer, sized by the value count of the file, is filled again for each row.
    std::vector<float> values(static_cast<size_t>(result.values));
    for (int i = 0; i < result.rows; ++i) {
        Result_Row_Values(&result, i, values.data());
        plat_appendf(out, "Zeile %d:", i + 1);
        for (float v : values)
            plat_appendf(out, " %f", static_cast<double>(v));
        plat_appendf(out, " | %d %f |", result.row[i].number,
                     static_cast<double>(result.row[i].value));
        // Seven texts belong to a row; the bar before k = 2 sets the first two apart from the
        // other five.
        for (int k = 0; k < 7; ++k) {
            out += k == 2 ? " | " : " ";
            quoted(Result_Row_Text(&result, i, k));
        }
        out += "\n";
    }
    Free_Selection_Result(&result);
    flush_out();
}

// Runs one input line, chosen by its first word; a blank line does nothing. A refused command
// reports through error and returns, and main goes on with the next line, so one bad line does not
// end the session.
void command(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) return;
    if (word == "tree") {
        print_tree();
    } else if (word == "click") {
        int n;
        // Collected anew for each click, since commands in between may have changed the lists. The
        // range check reads n only after read_ints has succeeded.
        std::vector<RowRef> rows = all_rows();
        if (!read_ints(in, &n, 1) || n < 1 || n > static_cast<int>(rows.size())) {
            error("click: unbekannte Zeile");
            return;
        }
        const RowRef& r = rows[static_cast<size_t>(n - 1)];
        // The cut must be listed and qualify, and the row must be selectable, before Click_Row is
        // called; the group command applies matching checks to its buttons.
        if (!Cut_Is_Listed(r.cut) || !Cut_Qualifies(r.cut) ||
            !Row_Is_Selectable(r.group, r.subgroup)) {
            error(CP850("click: Zeile %d ist nicht auswählbar"), n);
            return;
        }
        // A refused click prints the maximum message to stderr, after a flush that keeps the order
        // of the output. The count follows in either case, so a script sees that the selection has
        // its old or new size.
        if (!Click_Row(r.row)) {
            flush_out();
            for (const char* text : KW_MAXIMUM_MESSAGE)
                plat_message(stderr, "%s\n", text);
        }
        plat_appendf(out, CP850("ausgewählt: %d\n"), g_kw.selected_count);
        flush_out();
    } else if (word == "group") {
        int n;
        if (!read_ints(in, &n, 1) || n == 0) {
            error("group: Nummer fehlt");
            return;
        }
        // Two flags keep an unknown number apart from one that exists but cannot be selected, so
        // each gets its own message.
        bool shown = false, found = false;
        for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next)
            for (SELECT_GROUP* group = cut->groups; group; group = group->next) {
                // Groups and subgroups are looked up by the same number. The sign says only
                // whether to select or deselect, so the search uses the absolute value and
                // Select_Group_Rows later gets the signed one.
                if (group->sequence == std::abs(n)) {
                    found = true;
                    shown = Cut_Is_Listed(cut) && Cut_Qualifies(cut) &&
                            Group_Buttons_Shown(group, nullptr);
                }
                for (SELECT_SUBGROUP* sub = group->subgroups; sub; sub = sub->next)
                    if (sub->sequence == std::abs(n)) {
                        found = true;
                        shown = Cut_Is_Listed(cut) && Cut_Qualifies(cut) &&
                                Group_Buttons_Shown(group, sub);
                    }
            }
        if (!found || !shown) {
            error(found ? CP850("group: Gruppe %d ist nicht auswählbar") : "group: keine Gruppe %d",
                  std::abs(n));
            return;
        }
        Select_Group_Rows(n);
        plat_appendf(out, CP850("ausgewählt: %d\n"), g_kw.selected_count);
        flush_out();
    } else if (word == "deselect-all") {
        Deselect_All_Rows();
        plat_appendf(out, CP850("ausgewählt: %d\n"), g_kw.selected_count);
        flush_out();
    } else if (word == "dedup") {
        int changed = Deselect_Duplicate_Rows();
        plat_appendf(out, CP850("doppelte Zeilen: %s, ausgewählt: %d\n"),
                     changed ? "abgewählt" : "keine", g_kw.selected_count);
        flush_out();
    } else if (word == "rule") {
        int v[9];
        SELECT_CUT* cut = nullptr;
        // The order matters: v is filled before v[0] picks the cut, and the cut is found before
        // the ranges are tested. Object kind 2 is refused because Apply_Transformation ignores the
        // rules for it.
        bool ok = read_ints(in, v, 9) && (cut = Cut_At(v[0] - 1)) != nullptr &&
                  g_kw.args.object_kind != 2 && (v[1] == 0 || v[1] == 1) && v[2] >= 0 && v[2] <= 3;
        for (int i = 3; ok && i < 9; ++i)
            ok = v[i] == 0 || v[i] == 1;
        if (!ok) {
            error("rule: erwartet Schnitt, umdrehen 0/1, Drehung 0..3 und sechs Vorzeichen 0/1");
            return;
        }
        // Everything is checked by now, so a refused rule leaves the cut as it was. Example: "rule
        // 2 1 0 0 0 1 0 0 0" reverses cut 2 and flips its third component, which turns forces 1 2
        // 3 into -1 -2 -3.
        cut->reverse = v[1];
        cut->rotation = v[2];
        for (int i = 0; i < KW_COMPONENTS; ++i)
            cut->sign_reversal[i] = v[3 + i];
        // Apply_Transformation reads the matrix and signs built here, not the rule fields; without
        // this call the new rules would have no effect.
        Build_Transformation(cut);
        out += "Regeln gesetzt\n";
        flush_out();
    } else if (word == "formulas") {
        int n = 0;
        std::string rest;
        // Stays null when no cut is given, and Build_Formula_Text is then called with null.
        SELECT_CUT* cut = nullptr;
        if (in >> rest) {
            std::istringstream number(rest);
            if (!(number >> n) || !(cut = Cut_At(n - 1))) {
                error("formulas: unbekannter Schnitt");
                return;
            }
        }
        std::string text = Build_Formula_Text(cut);
        out += text.empty() ? std::string("(keine Summierungsformeln)\n") : text;
        flush_out();
    } else if (word == "apply") {
        int n;
        // Only noted here and reported after the loop. The formula lines must be consumed even for
        // a bad cut number, or main would run them as commands.
        bool ok = read_ints(in, &n, 1) && Cut_At(n - 1);
        std::string text, next;
        while (std::getline(std::cin, next) && next != ".")
            text += next + "\n";
        if (!ok) {
            error("apply: unbekannter Schnitt");
            return;
        }
        // Takes the index counted from 0, while the command counts cuts from 1. A null result is
        // reported as 0 rows.
        SELECT_SUBGROUP* sub = Evaluate_Formulas(n - 1, text.c_str());
        int rows = 0;
        for (FORCE_ROW* row = sub ? sub->rows : nullptr; row; row = row->next)
            ++rows;
        plat_appendf(out, CP850("angewandt: %d Zeilen, ausgewählt: %d\n"), rows,
                     g_kw.selected_count);
        flush_out();
    } else if (word == "name") {
        int v[2];
        if (!read_ints(in, v, 2) || !Assign_Named_Cut(v[0], v[1] - 1)) {
            error("name: erwartet Position 1..%d und Schnitt", g_kw.args.named_count);
            return;
        }
        plat_appendf(out, "Name %d: Schnitt %d\n", v[0], v[1]);
        // Has to run before the candidate flags are read below, so that they reflect the name just
        // assigned.
        Update_Identification();
        int index = 1;
        std::string candidates;
        for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next, ++index)
            if (cut->candidate) candidates += " " + std::to_string(index);
        plat_appendf(out, "Kandidaten:%s\n", candidates.empty() ? " keine" : candidates.c_str());
        flush_out();
    } else if (word == "picture") {
        std::string what;
        in >> what;
        int written = 0;
        if (what == "overview") {
            Update_Identification();
            written = Write_Overview_Picture();
        } else if (what == "close") {
            written = Write_Close_Picture();
        } else {
            // A missing or non-numeric word gives 0 and so no cut. Object kind 2 is refused here
            // for single cuts, while overview and close remain open to it.
            int n = std::atoi(what.c_str());
            SELECT_CUT* cut = n > 0 ? Cut_At(n - 1) : nullptr;
            if (!cut || g_kw.args.object_kind == 2) {
                error("picture: erwartet overview, close oder einen Schnitt");
                return;
            }
            written = Write_Cut_Picture(cut);
        }
        out += written ? "Bild geschrieben\n" : "kein Bild\n";
        flush_out();
    } else if (word == "write") {
        KW_WRITE_RESULT result = Write_Selection_Result();
        // A failed write prints its message lines to stdout with the other output; the other
        // outcomes print one status text.
        if (result.status == KW_WRITE_FAILED) {
            out += "Fehler:\n";
            for (const std::string& text : result.lines)
                out += text + "\n";
        } else {
            plat_appendf(out, "%s\n", Write_Status_Text(result.status));
        }
        flush_out();
    } else if (word == "read") {
        print_read();
    } else {
        error("unbekannter Befehl: %s", plat_utf8_to_cp850(word).c_str());
    }
}

} // namespace

// Both early exits return 0 like a normal end, so a caller has to look at the output rather than
// the exit code. TEMP is checked before the state is set up, and the parsed command line is freed
// on that path.
int main(int argc, char** argv) {
    KW_COMMAND_LINE line;
    std::string why;
    if (!Parse_Kraftwahl_Command_Line(argc, argv, &line, &why)) {
        if (!why.empty()) plat_message(stderr, "%s\n", why.c_str());
        return 0;
    }
    const char* temp = QVEGetEnv("TEMP");
    if (!temp || !*temp) {
        Free_Kraftwahl_Command_Line(&line);
        return 0;
    }
    // From here on the arguments are read from g_kw.args, and Free_Kraftwahl_State does the
    // clean-up at the end.
    Init_Kraftwahl_State(&line, temp);
    Load_Component_Export(g_kw.args.export_path);
    Read_Bar_Geometry_File(g_kw.args.export_path);
    Delete_Selection_Result();
    // Must follow the loading, since it walks the loaded cuts, and must run once: it overwrites
    // the stored forces, so a second call would turn them again.
    if (g_kw.args.object_kind == 1) Rotate_Plate_Forces();
    std::string text;
    while (std::getline(std::cin, text))
        command(text);
    Free_Kraftwahl_State();
    return 0;
}
