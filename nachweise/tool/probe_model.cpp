// nachweise-probe's commands on the program's own model:
//
//   nachweise-probe texts DATEI.qxp [--daten ORDNER]
//   nachweise-probe model DATEI.qxp|TEXT [--daten ORDNER] [--fenster]
//   nachweise-probe def [--daten ORDNER]
//   nachweise-probe values [--daten ORDNER]
//   nachweise-probe model DATEI.qxp --update [--daten ORDNER]
//   nachweise-probe factors [--nad NAME]
//   nachweise-probe situation DATEI.qxp NACHWEIS [--lastfall] [--daten ORDNER]
//   nachweise-probe generate DATEI.qxp [NACHWEIS REGEL] [--daten ORDNER] [--fenster]
//   nachweise-probe blocks DATEI.qxp [--daten ORDNER]
//
// texts writes the file's actions and verifications as EINWIRK-2003 and
// NACHWEISE-2003; model reads them (from an export file through those
// texts, or a text as it stands) into the model and prints it with the
// selection lists; def prints nachweis.def as loaded; values prints the 45
// tables after nachweis.val. model --update also gives every automatic
// extremisation the factors of its verification's kind. factors prints
// the safety-factor rules of road bridges as CSV: per type code, variant,
// presence of possible settlements (code 108) and action code 100 to 128
// the four factors, from the current national annex document or the one
// named. situation prints the factor records of one verification's kind
// for all actions (or load cases) and the message the selection causes.
// generate runs the texts, the model update and then each generation rule
// (or the one numbered REGEL of verification NACHWEIS) and prints its
// load-group text with a line of what the generation did; blocks writes
// every automatic extremisation through the parameter-block writer of its
// verification's type code.
// --daten ORDNER stands for the component's
// private data path; --fenster opens the frame first, so that messages
// are sheets.
#include "nachweis.h"
#include "nwblocks.h"
#include "nwdef.h"
#include "nwlists.h"
#include "nwlkgen.h"
#include "nwmodel.h"
#include "nwrules.h"
#include "nwsituation.h"
#include "nad.h"
#include "nwtexts.h"
#include "nwval.h"
#include "qvecurob.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qvesheet.h"
#include "qvetext.h"

#include <plat/text.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Output collected by put until flush hands it to stdout. Its umlauts and quotation marks are
// CP850 bytes, such as \x84 for ä and \xae, \xaf around names. Functions that write to stdout
// themselves bypass it, so flush has to come before them or the order of the lines changes.
std::string g_out;

void put(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so one call adds at most 2047 bytes. Long lists are therefore put
// together value by value.
void put(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    g_out += buffer;
}

void flush() {
    plat_write_data(stdout, g_out);
    g_out.clear();
    std::fflush(stdout);
}

// The caller closes the file. On failure the message is already out when null is returned, so
// callers just give up.
FILE* open_file(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        plat_message(stderr, CP850("nachweise-probe: %s lässt sich nicht öffnen\n"),
                     plat_utf8_to_cp850(path).c_str());
    return f;
}

// The export file's groups with the library's look-ups: after
// "#QXP_EINWNCHW", or from the start of a file of the groups alone.
bool read_export(const std::string& path) {
    FILE* f = open_file(path);
    if (!f) return false;
    if (!Seek_Marker_Line(f, "#QXP_EINWNCHW", 0)) std::rewind(f);
    int ok = Read_Export_Groups(f);
    std::fclose(f);
    if (!ok)
        plat_message(stderr,
                     CP850("nachweise-probe: %s: Einwirkungen und Nachweise nicht lesbar\n"),
                     plat_utf8_to_cp850(path).c_str());
    return ok != 0;
}

// Tells a text from an export file by a line that begins with one of the two headings; the last
// digit of the year is left open. The file is rewound at the end, so that the reader starts at the
// top whatever was found.
bool is_text(FILE* f) {
    std::string rest;
    char line[512];
    std::rewind(f);
    bool found = false;
    while (std::fgets(line, sizeof line, f))
        if (!std::strncmp(line, "EINWIRK-200", 11) || !std::strncmp(line, "NACHWEISE-200", 13)) {
            found = true;
            break;
        }
    std::rewind(f);
    return found;
}

// Writes straight to stdout and not through g_out. If the first text fails, the second is not
// attempted and the result is 1.
int texts(const std::string& path) {
    if (!read_export(path)) return 1;
    int ok = Write_Einwirk_2003(stdout) && Write_Nachweise_2003(stdout);
    std::fflush(stdout);
    Free_Export_Groups();
    return ok ? 0 : 1;
}

// Prints nothing for a record without a comment, so callers need not test. Each depth is two
// blanks, which sets the comment below its record.
void comment(int depth, const char* text) {
    if (!text) return;
    g_out.append(size_t(depth) * 2, ' ');
    put("Kommentar \xae%s\xaf\n", text);
}

// Prints the linked lists of the model in their stored order and then the selection lists. model
// publishes the actions and refreshes the numbers before it calls this, so the output shows the
// state after those steps.
void dump_model() {
    put("Einwirkungen: %d (ID-Z\x84hler %d %d %d, reserviert %d)\n", Model.n_actions,
        Model.action_ids, Model.case_ids, Model.imperfection_ids, Model.reserved);
    for (const EINWIRKUNG_RECORD* a = Model.actions_first; a; a = a->next) {
        put("  ID %d Nr %d Typ %d Untertyp %d Flag %d Ableiten %d Code %d Art %d \xae%s\xaf\n",
            a->ID, a->number, a->type, a->subtype, a->flag, a->derive, a->code, a->kind, a->name);
        comment(2, a->comment);
    }
    put("Ordner: %d\n", Model.n_folders);
    // References to other records are printed as positions or indices and not as addresses, which
    // keeps two runs comparable. A missing link appears as 0.
    for (const ORDNER_RECORD* o = Model.folders_first; o; o = o->next) {
        put("  Klasse %d Wert %d Schl\x81ssel %d Position %d Einwirkung %d Verweis %d Art %d "
            "\xae%s\xaf\n",
            o->folder_class, o->value, Folder_Key(o), o->position,
            Index_of_Einwirkung_Record(o->action), o->link ? o->link->position : 0, o->kind,
            o->name);
        comment(2, o->comment);
    }
    put("Lastf\x84lle: %d\n", Model.n_cases);
    for (const LASTFALL_RECORD* l = Model.cases_first; l; l = l->next) {
        put("  ID %d Nr %d Klasse %d Unterklasse %d Einwirkung %d Ordner %d \xae%s\xaf\n", l->ID,
            l->number, l->lf_class, l->subclass, Index_of_Einwirkung_Record(l->action),
            l->folder ? l->folder->position : 0, l->name);
        comment(2, l->comment);
    }
    put("Imperfektionen: %d\n", Model.n_imperfections);
    for (const IMPERFEKTION_RECORD* i = Model.imperfections_first; i; i = i->next) {
        put("  ID %d Nr %d Art %d Zeilen %d Werte %d %d %g %g \xae%s\xaf\n", i->ID, i->number,
            i->kind, i->n_rows, i->int1, i->int2, i->double1, i->double2, i->name);
        for (int r = 0; r < i->n_rows; ++r)
            put("    %d %g\n", i->rows[r].value, i->rows[r].x);
        comment(2, i->comment);
    }
    // Eleven groups, 0 to 10; those without a name are left out.
    for (int k = 0; k < 11; ++k)
        if (Model.alt_names[k][0]) put("Alternativgruppe %d \xae%s\xaf\n", k, Model.alt_names[k]);
    const NACHWEIS_GLOBALS& g = Model.globals;
    put("Globale Faktoren:\n  Snow %d\n  Para %d %d", g.snow, g.para_int[0], g.para_int[1]);
    for (double x : g.para)
        put(" %g", x);
    put("\n  Holz %d %d %d %d", g.holz_int[0], g.holz_int[1], g.holz_int[2], g.holz_int[3]);
    for (double x : g.holz)
        put(" %g", x);
    put("\n  more %d", g.more_int);
    for (double x : g.more)
        put(" %g", x);
    put("\n  rest %d %d\n", g.rest, g.rest_value);
    put("Nachweise: %d\n", Model.n_verifications);
    for (const NACHWEIS_RECORD* v = Model.first; v; v = v->next) {
        put("  Nachweis %d Art %d Eigenschaft %d Zustand %d \xae%s\xaf\n", v->number, v->kind,
            v->property_flag, v->state, v->name);
        put("    Definition \xae%s\xaf\n", v->definition ? v->definition->name : "");
        put("    reserviert %d %d %d; Listen", v->reserved[0], v->reserved[1], v->reserved[2]);
        // Element 0 of a list holds its length and the numbers follow from index 1: {3, 7, 8, 9}
        // prints as [7 8 9]. A null list prints as [], just like one of length 0.
        for (const int32_t* list : v->lists) {
            put(" [");
            for (int k = 1; list && k <= list[0]; ++k)
                put(k > 1 ? " %d" : "%d", list[k]);
            put("]");
        }
        put("\n    Werte");
        for (int32_t p : v->properties)
            put(" %d", p);
        put("\n    Extremierungen %d, Lastkollektive %d, Vorschriften %d\n", v->n_extr, v->n_lkom,
            v->n_rules);
        for (const EXTR_RECORD* e = v->extr_first; e; e = e->next) {
            put("    Extremierung %d Klasse %d Einstellungen", e->number, e->extr_class);
            for (int32_t s : e->settings)
                put(" %d", s);
            put(" \xae%s\xaf\n", e->name);
            for (int k = 0; k < e->n_elements; ++k)
                put("      Ziel %d: %g %g %g %g\n", e->elements[k].number, e->elements[k].values[0],
                    e->elements[k].values[1], e->elements[k].values[2], e->elements[k].values[3]);
        }
        for (const LKOM_RECORD* l = v->lkom_first; l; l = l->next) {
            put("    Lastkollektiv %d Einstellungen", l->number);
            for (int32_t s : l->settings)
                put(" %d", s);
            put(" \xae%s\xaf\n", l->name);
            for (int k = 0; k < l->n_elements; ++k)
                put("      Ziel %d Gewicht %d Kombination %g Faktor %g Produkt %g\n",
                    l->elements[k].number, l->elements[k].weight_flag, l->elements[k].factor,
                    l->elements[k].gamma, l->elements[k].product);
        }
        for (const LKOM_GEN_RULE* r = v->rule_first; r; r = r->next) {
            put("    Vorschrift %d erzeugt %d Verfahren %d Grenzzustand %d Kombination %d "
                "Imperfektionen %d %d %d "
                "Leitend %d Alle %d \xae%s\xaf\n",
                r->number, r->n_generated, r->mode, r->limit_state, r->combination,
                r->allow_no_imperfection, r->allow_several_imperfections, r->imperfection_signs,
                r->leading_must_be_unfavourable, r->all_variable_together, r->name);
            for (int k = 0; k < r->n_entries; ++k)
                put("      Eintrag %d %d %d %d\n", r->entries[k].kind, r->entries[k].number,
                    r->entries[k].value1, r->entries[k].value2);
            put("      automatisch %d Situation %d\n", r->automatic, r->situation_or_per_action);
            // The three factor tables share one row type, so a single loop prints them and the
            // label tells them apart.
            const struct {
                const char* label;
                const RULE_FACTOR_ROW* rows;
                int n;
            } parts[3] = {{"Lastfall", r->load_case_rows, r->n_load_case_rows},
                          {"Einwirkung", r->action_rows, r->n_action_rows},
                          {"Imperfektion", r->imperfection_rows, r->n_imperfection_rows}};
            for (const auto& part : parts)
                for (int k = 0; k < part.n; ++k)
                    put("      %s %d gilt %d: %g %g %g %g\n", part.label, part.rows[k].number,
                        part.rows[k].valid, part.rows[k].lead, part.rows[k].accompany,
                        part.rows[k].unfavourable, part.rows[k].favourable);
        }
        comment(2, v->comment);
    }
    put("Auswahl: Einwirkungen %d\n", Einwirkung_Items.count);
    for (int i = 0; i < Einwirkung_Items.count; ++i) {
        const EINWIRKUNG_ITEM& a = Einwirkung_Items.items[i];
        // The literal is split after \x81 because a hex escape takes in all hex digits that
        // follow, and the d of "dung" is one.
        put("  %d Nr %d Typ %d psi %d Erm\x81"
            "dung %d Dauer %d abgeleitet %d \xae%s\xaf\n",
            a.index, a.number, a.type, a.psi_class, a.fatigue_flag, a.duration_class,
            a.duration_derived, a.text);
    }
    put("Auswahl: Ordner %d\n", Ordner_Items.count);
    // A missing parent folder prints as -1 but a missing action as 0.
    for (int i = 0; i < Ordner_Items.count; ++i) {
        const ORDNER_ITEM& o = Ordner_Items.items[i];
        put("  Nr %d Code %d Gruppe %d Eltern %d Einwirkung %d \xae%s\xaf\n", o.number, o.type_code,
            o.group, o.parent ? o.parent->number : -1, o.action ? o.action->number : 0, o.text);
    }
    put("Auswahl: Lastf\x84lle %d\n", Lastfall_Items.count);
    for (int i = 0; i < Lastfall_Items.count; ++i) {
        const LASTFALL_ITEM& l = Lastfall_Items.items[i];
        put("  Nr %d Gruppe %d Ordner %d Einwirkung %d \xae%s\xaf\n", l.number, l.group,
            l.folder ? l.folder->number : -1, l.action ? l.action->number : 0, l.text);
    }
    put("Auswahl: Imperfektionen %d\n", Imperfektion_Items.count);
    for (int i = 0; i < Imperfektion_Items.count; ++i)
        put("  Nr %d \xae%s\xaf\n", Imperfektion_Items.items[i].number,
            Imperfektion_Items.items[i].text);
    put("Alternativgruppen bis %d\n", Alt_Group_Count);
}

// Fills the model from either kind of file. A text is read as it stands; an export file is first
// turned into the two texts, so both kinds end in the same two readers. The caller frees the
// model.
bool read_model(const std::string& path) {
    FILE* f = open_file(path);
    if (!f) return false;
    if (is_text(f)) {
        Read_Einwirk_2003(f);
        Read_Nachweise_2003(f);
        std::fclose(f);
    } else {
        // Closed here because read_export opens the file again by its path.
        std::fclose(f);
        if (!read_export(path)) return false;
        FILE* temp = std::tmpfile();
        if (!temp) return false;
        Write_Einwirk_2003(temp);
        // Going from writing to reading on one stream needs a repositioning in between, and the
        // reader has to start at the first line. The temporary file vanishes when it is closed.
        std::rewind(temp);
        Read_Einwirk_2003(temp);
        std::fclose(temp);
        temp = std::tmpfile();
        if (!temp) return false;
        Write_Nachweise_2003(temp);
        std::rewind(temp);
        Read_Nachweise_2003(temp);
        std::fclose(temp);
        // The export groups feed the two writers, so they can go once both texts are written.
        Free_Export_Groups();
    }
    return true;
}

// Prints the model with or without the update. The actions are published before either branch, and
// the count of changes comes after the dump, where it does not shift the lines above it.
int model(const std::string& path, bool update) {
    if (!read_model(path)) return 1;
    Publish_Action_Model(0);
    if (update) {
        int changed = Update_Verification_Model();
        dump_model();
        put("Aktualisiert: %d\n", changed);
    } else {
        // Without --update the number lists are still brought up to date, while
        // Update_Verification_Model is not run.
        Update_Chosen_Number_Lists();
        dump_model();
    }
    flush();
    Free_Verification_Model();
    Free_Action_Model();
    return 0;
}

// Siblings are handled by the loop and children by recursion, so the depth of the calls follows
// the nesting and not the length of a list.
void dump_structure(const STRUCTURE_NODE* n, int depth) {
    for (; n; n = n->next) {
        g_out.append(size_t(depth) * 2, ' ');
        // The root mark is tested first: a root prints as "Wurzel" whatever its kind. Otherwise a
        // kind other than 0 makes a "Nachweis" and 0 a "Gruppe".
        put("%s %d Flags 0x%x Farben %06x %06x %06x %06x \xae%s\xaf\n",
            n->root   ? "Wurzel"
            : n->kind ? "Nachweis"
                      : "Gruppe",
            n->kind, n->flags, n->colors[0], n->colors[1], n->colors[2], n->colors[3], n->name);
        dump_structure(n->child, depth + 1);
    }
}

// Unlike values, this command fails without its file, since there are no definitions to print.
int def() {
    if (!Read_Nachweis_Def()) return 1;
    put("Hilfe \xae%s\xaf\n", Nachweis_Help_File);
    for (const NACHWEIS_DEFINITION* d = Nachweis_Definitions; d; d = d->next) {
        put("Definition %d \xae%s\xaf \xae%s\xaf \xae%s\xaf\n", d->values[0], d->name, d->text2,
            d->text3);
        put("  Werte");
        for (int32_t v : d->values)
            put(" %d", v);
        put(" /");
        for (int32_t v : d->values2)
            put(" %d", v);
        put("\n  Faktor %g Feld %d x %d, Schalter %d\n", d->factor, d->panel_width, d->panel_height,
            d->n_buttons);
        for (int i = 0; i < d->n_buttons; ++i) {
            const NACHWEIS_DEF_BUTTON& b = d->buttons[i];
            put("    %d Typ %d %d %d Vorgabe %d Bereich %d %d Breite %d H\x94he %d \xae%s\xaf\n",
                b.id, b.type, b.int1, b.int2, b.default_value, b.low, b.high, b.width,
                b.extra_height, b.text);
        }
        for (int i = 0; i < d->n_entries; ++i)
            put("  Eintrag %d %d \xae%s\xaf\n", d->entry_code[i], d->entry_value[i],
                d->entry_text[i]);
    }
    put("Farben:");
    for (int i = 0; i < NACHWEIS_DEF_COLORS; ++i)
        put(" %06x", Nachweis_Colors[i]);
    put("\nStruktur:\n");
    dump_structure(Nachweis_Structure, 1);
    flush();
    return 0;
}

// The result of the reader is not needed: without a file the tables keep their defaults, and those
// are printed.
int values() {
    Read_Nachweis_Val();
    for (const NACHWEIS_VAL_TABLE& t : Nachweis_Val_Tables) {
        // The word already ends in its colon, so a printed line has the same form as a line of
        // nachweis.val.
        put("%s", t.word);
        for (int i = 0; i < t.count; ++i)
            put(" %g", t.values[i]);
        put("\n");
    }
    flush();
    return 0;
}

// A document of the list by name, made current; false (after the German
// message) when the list has no such document or it cannot be read.
bool select_nad(const std::string& name) {
    Build_NAD_List();
    // The names in the list are compared as CP850, while the command line delivers UTF-8.
    std::string wanted = plat_utf8_to_cp850(name);
    bool listed = false;
    // Entries without a name are passed over. The name has to match in full, including upper and
    // lower case.
    for (int i = 0; i < NAD_List.count; ++i)
        if (NAD_List.name[i] && wanted == NAD_List.name[i]) listed = true;
    if (!listed) {
        plat_message(stderr, CP850("nachweise-probe: Ein Anwendungsdokument «%s» gibt es nicht.\n"),
                     wanted.c_str());
        return false;
    }
    // The selection only names the document; the load after it can still fail, and just the result
    // 1 counts as read.
    Select_NAD(wanted.c_str());
    if (Load_Selected_NAD() != 1) {
        plat_message(stderr,
                     CP850("nachweise-probe: Das Anwendungsdokument «%s» lässt sich nicht "
                           "lesen.\n"),
                     wanted.c_str());
        return false;
    }
    return true;
}

// One set of inputs for the factor rules besides type and action code. p goes into properties[0],
// q into properties[3], and situation to Set_Rule_Situation; -1 there means no particular
// situation.
struct FACTOR_VARIANT {
    std::string label;
    int p, q, situation;
};

// Gives the inputs to try for a type code. Type 371 gets six variants (p from 1 to 6), type 343
// three (q from 0 to 2), type 61 the situations -1, 1 and 2, and a type not named here the one
// variant "-". There is thus at least one variant for each type.
std::vector<FACTOR_VARIANT> factor_variants(int type, bool situations) {
    std::vector<FACTOR_VARIANT> v;
    if (type == 371 || type == 372 || type == 373 || type == 571 || type == 572) {
        for (int p = 1; p <= 6; ++p)
            v.push_back({"p=" + std::to_string(p), p, 0, -1});
    } else if (type == 63 || type == 343 || type == 543) {
        for (int q = 0; q <= 2; ++q)
            v.push_back({"q=" + std::to_string(q), 0, q, -1});
    } else if (type == 61 || type == 91) {
        // The situations 1 and 2 are listed only if they can take effect; otherwise they would
        // repeat the rows of -1 under another label.
        for (int s : {-1, 1, 2})
            if (s == -1 || situations) v.push_back({"Situation=" + std::to_string(s), 0, 0, s});
    } else {
        v.push_back({"-", 0, 0, -1});
    }
    return v;
}

// Runs through type, variant, presence of the settlement and action code, and prints one CSV row
// for each combination. A named annex document has to be loaded before the first rule is asked,
// because the factors come from the current one.
int factors(const std::string& nad) {
    if (!nad.empty() && !select_nad(nad)) return 1;
    // The rule situation takes only under the applications 114 and 115.
    int application = Set_Rule_Situation(-1);
    // Set_Rule_Situation answers with the application in force, so the call above both resets the
    // situation and tells whether others can be tried.
    bool situations = application == 114 || application == 115;
    if (!situations)
        plat_message(stderr,
                     CP850("Hinweis: Die Anwendung %d ist nicht 114 oder 115; für die "
                           "Typcodes 61 und 91 gilt nur die Situation -1.\n"),
                     application);
    // A load case in a folder of code 108, there or not.
    Free_Action_Model();
    EINWIRKUNG_RECORD* action = New_Einwirkung_Record();
    ORDNER_RECORD* folder = New_Ordner_Record();
    LASTFALL_RECORD* settlement = New_Lastfall_Record();
    if (!action || !folder || !settlement) return 1;
    folder->folder_class = 2;
    folder->value = 7;
    folder->action = action;
    settlement->action = action;
    // The first call, with a null array, returns just the number of codes; the second fills the
    // vector sized by it.
    std::vector<int> types(size_t(Rule_Dispatch_Type_Codes(nullptr, 0)));
    Rule_Dispatch_Type_Codes(types.data(), int(types.size()));
    // These four codes are added to those of the dispatch. Each falls into the last branch of
    // factor_variants and so gets the single variant "-".
    for (int extra : {0, 4, 1000, -1})
        types.push_back(extra);
    put("Typcode,Aktionscode,Variante,Code108,leitend,begleitend,unguenstig,guenstig\n");
    // Each variant gives 2 x 29 = 58 rows: the codes 100 to 128, without and with the settlement.
    // Type 371 with its six variants thus fills 348 rows.
    for (int type : types)
        for (const FACTOR_VARIANT& variant : factor_variants(type, situations)) {
            if (situations) Set_Rule_Situation(variant.situation);
            // Made anew and zeroed for each variant, so that no p or q carries over from the one
            // before.
            int32_t properties[20] = {};
            properties[0] = variant.p;
            properties[3] = variant.q;
            for (int present = 0; present <= 1; ++present) {
                // The load case itself stays in the model; hanging it into the folder or taking it
                // out is all that changes between the two passes.
                settlement->folder = present ? folder : nullptr;
                for (int code = 100; code <= 128; ++code) {
                    double l, a, u, f;
                    Choose_Action_Code_Factors(type, code, properties, &l, &a, &u, &f);
                    put("%d,%d,%s,%d,%.4f,%.4f,%.4f,%.4f\n", type, code, variant.label.c_str(),
                        present, l, a, u, f);
                }
                flush();
            }
        }
    // The situation is state outside this function, so it goes back to -1 before leaving.
    Set_Rule_Situation(-1);
    Free_Action_Model();
    flush();
    return 0;
}

// Searches by the number the user sees, not by the position in the list. The first match wins;
// null means there is none.
NACHWEIS_RECORD* find_verification(int number) {
    for (NACHWEIS_RECORD* v = Model.first; v; v = v->next)
        if (v->number == number) return v;
    return nullptr;
}

// Prints the factor records for one verification. The number is checked before the file is read,
// so a mistyped one costs no work and leaves nothing to free.
int situation(const std::string& path, const std::string& number, bool per_load_case) {
    char* end = nullptr;
    long wanted = std::strtol(number.c_str(), &end, 10);
    // strtol stops at the first character that is no digit: "12a" leaves end on the a and is
    // refused. An empty text leaves end on the terminator and so needs its own test.
    if (number.empty() || *end) {
        plat_message(stderr, CP850("nachweise-probe: \"%s\" ist keine Nachweisnummer\n"),
                     plat_utf8_to_cp850(number).c_str());
        return 1;
    }
    if (!read_model(path)) return 1;
    Publish_Action_Model(0);
    NACHWEIS_RECORD* v = find_verification(int(wanted));
    if (!v) {
        plat_message(stderr, CP850("nachweise-probe: Einen Nachweis %ld gibt es nicht\n"), wanted);
        Free_Verification_Model();
        Free_Action_Model();
        return 1;
    }
    // Everything is marked as selected, standing in for a user's choice, so that the factors cover
    // all actions and load cases.
    for (int i = 0; i < Einwirkung_Items.count; ++i)
        Einwirkung_Items.items[i].selected = 1;
    for (int i = 0; i < Lastfall_Items.count; ++i)
        Lastfall_Items.items[i].selected = 1;
    // A verification may lack a definition; standard, limit state and combination are then 0.
    const NACHWEIS_DEFINITION* d = v->definition;
    int standard = d ? d->values[10] : 0, limit_state = d ? d->values[6] : 0,
        combination = d ? d->values[8] : 0;
    put("Nachweis %d Art %d Norm %d Grenzzustand %d Kombination %d %s\n", v->number, v->kind,
        standard, limit_state, combination, per_load_case ? "je Lastfall" : "je Einwirkung");
    // The computation may print a message of its own; flushing first keeps the heading above it.
    flush();
    int n = 0;
    FACTOR_RECORD* records =
        Compute_Situation_Factors(v, &n, standard, per_load_case, limit_state, combination, 0);
    put("Faktoren: %d\n", n);
    for (int i = 0; i < n; ++i)
        put("  Nr %d: %.4f %.4f %.4f %.4f\n", records[i].number, records[i].lead,
            records[i].accompany, records[i].unfavourable, records[i].favourable);
    flush();
    // The records belong to this function after the call and go back through their own release
    // function.
    Free_Factor_Records(records);
    Free_Verification_Model();
    Free_Action_Model();
    return 0;
}

// The definitions are needed before any text is read: without them the
// verifications are dropped and nothing is generated.
bool definitions_there() {
    // Both commands that use this test it before they open the export file, so the user gets the
    // real reason and not a file that seems to have no rules.
    if (Read_Nachweis_Def()) return true;
    const char* data = CurOb_Privat_Datapath();
    plat_message(stderr,
                 CP850("nachweise-probe: Ohne nachweis.def (im Datenpfad %s) gibt es keine "
                       "Nachweisarten; mit --daten ORDNER lässt sich der Ordner angeben.\n"),
                 data ? data : "(keiner)");
    return false;
}

// The export file through its texts into the model, as the rule kind does;
// false (after the reason) when a text does not read back.
bool model_through_texts(const std::string& path) {
    // Like the export branch of read_model, but each step is checked. On failure the groups and a
    // half-filled model may remain; generate and blocks free them in both cases.
    if (!read_export(path)) return false;
    bool ok = true;
    // Pass 0 carries the actions and pass 1 the verifications, each through a temporary file of
    // its own. The first failure ends the loop.
    for (int pass = 0; ok && pass < 2; ++pass) {
        FILE* temp = std::tmpfile();
        if (!temp) {
            ok = false;
            break;
        }
        int written = pass == 0 ? Write_Einwirk_2003(temp) : Write_Nachweise_2003(temp);
        std::rewind(temp);
        // A text that could not be written counts as not read, so both failures end in the same
        // message.
        int read = written ? (pass == 0 ? Read_Einwirk_2003(temp) : Read_Nachweise_2003(temp)) : 0;
        if (!read || std::ferror(temp)) {
            plat_message(stderr,
                         CP850("nachweise-probe: %s: Der Text %s lässt sich nicht zurücklesen\n"),
                         plat_utf8_to_cp850(path).c_str(),
                         pass == 0 ? "EINWIRK-2003" : "NACHWEISE-2003");
            ok = false;
        }
        std::fclose(temp);
        // The actions are published between the two passes, so they are in place before the
        // verifications are read.
        if (ok && pass == 0) Publish_Action_Model(0);
    }
    return ok;
}

// Accepts a whole decimal number and nothing after it. long can be wider than int, so the range is
// tested before the conversion: 3000000000 is refused and not cut to another number. On failure
// value stays untouched.
bool parse_number(const std::string& text, const char* what, int* value) {
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || n < INT32_MIN || n > INT32_MAX) {
        plat_message(stderr, CP850("nachweise-probe: \"%s\" ist keine %s\n"),
                     plat_utf8_to_cp850(text).c_str(), what);
        return false;
    }
    *value = int(n);
    return true;
}

// Runs each generation rule, or the one named by verification and rule number. rest holds the file
// alone or the file and both numbers; the caller admits no other count.
int generate(const std::vector<std::string>& rest) {
    int wanted_v = 0, wanted_r = 0;
    bool one = rest.size() == 3;
    if (one && (!parse_number(rest[1], "Nachweisnummer", &wanted_v) ||
                !parse_number(rest[2], "Vorschriftsnummer", &wanted_r)))
        return 1;
    if (!definitions_there()) return 1;
    if (!model_through_texts(rest[0])) {
        Free_Export_Groups();
        Free_Verification_Model();
        Free_Action_Model();
        return 1;
    }
    Update_Verification_Model();
    int found = 0, vi = 0;
    // vi and ri count positions, because the writer takes positions and not numbers. A rule
    // numbered 7 that stands second in its list is passed as ri 1.
    for (NACHWEIS_RECORD* v = Model.first; v; v = v->next, ++vi) {
        int ri = 0;
        for (LKOM_GEN_RULE* r = v->rule_first; r; r = r->next, ++ri) {
            // Both counters advance in the loop headers, so a skipped rule still takes up its
            // position.
            if (one && (v->number != wanted_v || r->number != wanted_r)) continue;
            ++found;
            put("Nachweis %d Art %d, Vorschrift %d \xae%s\xaf:\n", v->number, v->kind, r->number,
                r->name);
            // The writer below prints straight to stdout; without this flush its text would come
            // before its heading.
            flush();
            int n = Write_Rule_Load_Groups(vi, ri, stdout);
            std::fflush(stdout);
            // The Gen_ variables describe the run just finished, so they are printed before the
            // next rule starts.
            put("Vorschrift %d: %d Lastkollektive behalten, %lld Kombinationen durchlaufen, %s%s\n",
                r->number, n, Gen_Combinations_Visited,
                Gen_Limit_Reached ? "Grenze erreicht" : "Grenze nicht erreicht",
                Gen_Interrupted ? ", mit Esc abgebrochen" : "");
            flush();
        }
    }
    Free_Export_Groups();
    Free_Verification_Model();
    Free_Action_Model();
    Free_Generation_Tables();
    // found counts the rules that were run, not the groups they kept: a rule that yields no group
    // still makes the command succeed.
    if (!found) {
        if (one)
            plat_message(stderr,
                         CP850("nachweise-probe: Eine Vorschrift %d des Nachweises %d gibt es "
                               "nicht\n"),
                         wanted_r, wanted_v);
        else
            plat_message(stderr, CP850("nachweise-probe: Die Datei hat keine "
                                       "Generierungsvorschrift\n"));
        return 1;
    }
    return 0;
}

// Writes the parameter block of each extremisation of class 1. The preparation and the release are
// those of generate, so the two commands work on the same state of the model.
int blocks(const std::string& path) {
    if (!definitions_there()) return 1;
    if (!model_through_texts(path)) {
        Free_Export_Groups();
        Free_Verification_Model();
        Free_Action_Model();
        return 1;
    }
    Update_Verification_Model();
    int written = 0;
    for (NACHWEIS_RECORD* v = Model.first; v; v = v->next)
        for (EXTR_RECORD* x = v->extr_first; x; x = x->next) {
            if (x->extr_class != 1) continue;
            put("Nachweis %d Art %d, Extremierung %d:\n", v->number, v->kind, x->number);
            flush();
            // Zero means that no block was written, which is noted in the output and is not an
            // error. The note waits in g_out until the next flush, which comes before any further
            // direct output.
            if (Write_Extr_With_Block(stdout, v, x, 0))
                ++written;
            else
                put("  (ohne Parameterblock)\n");
            std::fflush(stdout);
        }
    put("Extremierungen mit Parameterblock: %d\n", written);
    flush();
    Free_Export_Groups();
    Free_Verification_Model();
    Free_Action_Model();
    Free_Generation_Tables();
    return 0;
}

// The frame for message sheets, as a program with a window has it.
void open_frame() {
    // If graphics cannot be started, the remaining steps are skipped and the command goes on
    // without a frame.
    if (Init_Grafik_Mode() != 0) return;
    Init_RFont();
    Init_Prop_Sheets();
    pxFgc(0x20000000 | 0xC0C0C0);
    // The last column and row are included, so the rectangle covers the whole area.
    pxRect(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    pxFlsh();
}

} // namespace

// -1 when the arguments are not one of these commands.
int Nachweise_Probe_Model(const std::vector<std::string>& args) {
    // The results differ in meaning: -1 leaves the arguments to the caller, 0 and 1 are the
    // outcome of a command that ran.
    if (args.empty()) return -1;
    const std::string& command = args[0];
    // The command is checked before the options are read, because --daten takes effect at once and
    // must not do so for a foreign command.
    if (command != "texts" && command != "model" && command != "def" && command != "values" &&
        command != "factors" && command != "situation" && command != "generate" &&
        command != "blocks")
        return -1;
    std::vector<std::string> rest;
    bool frame = false, update = false, per_load_case = false;
    std::string nad;
    for (size_t i = 1; i < args.size(); ++i) {
        // An option without its value, or one that belongs to another command, falls through to
        // rest and spoils the count tested below. "values --update" leaves one entry where none is
        // allowed and gives -1.
        if (args[i] == "--daten" && i + 1 < args.size()) {
            Set_CurOb_Privat_Datapath(plat_utf8_to_cp850(args[++i]).c_str());
        } else if (args[i] == "--fenster") {
            frame = true;
        } else if (args[i] == "--update" && command == "model") {
            update = true;
        } else if (args[i] == "--lastfall" && command == "situation") {
            per_load_case = true;
        } else if (args[i] == "--nad" && i + 1 < args.size() && command == "factors") {
            // Kept as UTF-8; select_nad converts it itself.
            nad = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    if (frame)
        open_frame();
    else
        Init_RFont();
    // Handled on its own because it accepts two counts, the file alone or with both numbers, while
    // the other commands have one fixed count.
    if (command == "generate") {
        if (rest.size() != 1 && rest.size() != 3) return -1;
        return generate(rest);
    }
    // The number of plain arguments each command needs: one file, or for situation a file and a
    // number. def, values and factors take none. With the count checked, the calls below can index
    // rest freely.
    size_t files = command == "texts" || command == "model" || command == "blocks" ? 1
                   : command == "situation"                                      ? 2
                                                                                 : 0;
    if (rest.size() != files) return -1;
    if (command == "blocks") return blocks(rest[0]);
    if (command == "texts") return texts(rest[0]);
    if (command == "model") return model(rest[0], update);
    if (command == "def") return def();
    if (command == "factors") return factors(nad);
    if (command == "situation") return situation(rest[0], rest[1], per_load_case);
    // The command was checked at the top, so "values" is the one left here.
    return values();
}
