// "EINWIRK-2003" and "NACHWEISE-2003": written from the export file's
// action and verification groups, read into the program's model.
#include "nwtexts.h"

#include "nachweis.h"
#include "nwdef.h"
#include "nwgen.h"
#include "nwmodel.h"
#include "nwmsg.h"
#include "nwpayload.h"
#include "ptrarr.h"
#include "qvetext.h"

#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Passed with the current line and function to the source-tracking allocator wherever this code
// allocates, grows or frees model memory.
const char* const kModule = "nwtexts";

// Both groups are owned here and are replaced only through Set_Export_Groups. They are set and
// cleared as a pair, because verification elements hold pointers to targets that live among the
// actions.
EinwirkungsGruppe* g_actions = nullptr;
NachweisGruppe* g_verifications = nullptr;

// ---- The library's look-ups -------------------------------------------------------

const KIND_FCT* rule_group_kinds(int kind) {
    // Group kind 100 is read with the program's own record type; for other kinds the null return
    // means this table offers no reader.
    return kind == 100 ? &TROV_NACHWEIS_GRUPPE : nullptr;
}
const KIND_FCT* rule_verification_kinds(int kind) {
    // Every kind except 0 shares one table, whose address later serves as the type tag:
    // extension_of and Write_Nachweise_2003 cast a payload only when v->table equals this address.
    return kind != 0 ? &NACHWEIS_DATA_FCT_0 : nullptr;
}
const KIND_FCT* rule_load_group_kinds(int kind) {
    // Only kind 100 is handled here. The other load group kinds are passed on to the library's
    // standard look-up, so they are still read although Write_Nachweise_2003 skips them.
    return kind == 100 ? &TROV_LGRP_FCT_0 : QVEExport_Nachweis_Kinds()->load_collective_group(kind);
}
// The initialiser is positional: group look-up, verification look-up, load group look-up. Two of
// the functions have the same signature pattern as the third, so a swapped order would compile and
// pick wrong tables.
const NACHWEIS_KIND_TABLE kRuleNachweisKinds = {rule_group_kinds, rule_verification_kinds,
                                                rule_load_group_kinds};

// ---- Reading helpers ----------------------------------------------------------------------

bool ri(FILE* f, int32_t* v) {
    return std::fscanf(f, "%d", v) == 1;
}
bool rd(FILE* f, double* v) {
    return std::fscanf(f, "%lf", v) == 1;
}

// A delimited name: read whole, cut to `keep` and padded with blanks to it
// (an empty name stays empty). False when no opening delimiter came.
bool read_name(FILE* f, char* buffer, int keep) {
    // Set first so that the buffer is a valid empty string on the early failure returns. The
    // buffer must hold keep + 1 bytes.
    buffer[0] = 0;
    int c = Skip_Blanks(f);
    if (c != QVE_TEXT_OPEN) return false;
    // The delimiter is put back because Read_Quoted_String is told to look for the opening mark
    // itself.
    std::ungetc(c, f);
    if (Read_Quoted_String(f, buffer, keep + 1, QVE_TEXT_OPEN, QVE_TEXT_CLOSE) < 0) return false;
    size_t n = std::strlen(buffer);
    // A name of exactly `keep` characters needs no padding. With keep = 24, a name of 5 characters
    // gets 19 blanks at positions 5 to 23 and the terminator at 24.
    if (n > 0 && n < size_t(keep)) {
        std::memset(buffer + n, ' ', size_t(keep) - n);
        buffer[keep] = 0;
    }
    return true;
}

// Each section ends with -1. A different number here means that the count and the records did not
// agree, so the callers stop rather than read the next section out of step.
bool end_mark(FILE* f) {
    int32_t v;
    return ri(f, &v) && v == -1;
}

// A copy of a text block in the model's allocator; null for none.
char* read_comment(FILE* f) {
    char* text = Read_Text_Block(f);
    if (!text) return nullptr;
    char* copy = Strdup_With_Source(kModule, __LINE__, __func__, text);
    // The text block comes from the C heap and goes back there; the copy belongs to the
    // source-tracking allocator, so that Read_Einwirk_2003 can release it with Free_With_Source
    // when a comment is replaced.
    std::free(text);
    return copy;
}

// From the start: the first line beginning with the word; the rest of that
// line in `rest`.
bool find_header(FILE* f, const char* word, std::string& rest) {
    // Every search starts at the beginning, so a caller can try a second header word after the
    // first has failed. On success the stream stands at the start of the line after the header.
    std::rewind(f);
    size_t n = std::strlen(word);
    std::string line;
    for (;;) {
        line.clear();
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            line += char(c);
        // Tested before the end-of-file check, so a header on a last line without a newline is
        // still found. A line shorter than the word does not match.
        if (line.compare(0, n, word) == 0) {
            rest = line.substr(n);
            return true;
        }
        // The stream has run out and its last line did not match either.
        if (c == EOF) return false;
    }
}

// Warns only. The callers then lower the version to the newest layout they know and read on.
void younger_version(const char* line3, const char* line4) {
    const char* lines[4] = {"Die das System beschreibende Datei wurde mit",
                            CP850("einer jüngeren Version des Eingabemoduls erzeugt."), line3,
                            line4};
    Rule_Message("Warnung", lines, 4);
}

// A list of integers whose count comes first; allocated as the values
// arrive. False when a value does not convert.
bool read_int_list(FILE* f, int32_t** list) {
    // Slot 0 of the result holds the count and the values start at slot 1: the text "3 7 8 9"
    // becomes {3, 7, 8, 9}. A count of 0 or less gives a null list and still succeeds.
    int32_t n;
    if (!ri(f, &n)) return false;
    *list = nullptr;
    if (n <= 0) return true;
    int32_t* values = nullptr;
    int capacity = 0;
    for (int i = 0; i < n; ++i) {
        int32_t v;
        if (!ri(f, &v)) {
            Free_With_Source(kModule, __LINE__, __func__, values);
            return false;
        }
        // Value i goes to slot i + 1, so the block must reach one past the values. The first value
        // allocates 8 slots, enough for 7 values; the eighth needs slot 8 and doubles the block to
        // 16. Growing on arrival means a huge count in the text reserves nothing by itself.
        if (i + 1 >= capacity) {
            int grown = capacity ? capacity * 2 : 8;
            auto* bigger = static_cast<int32_t*>(Realloc_With_Source(
                kModule, __LINE__, __func__, values, sizeof(int32_t) * size_t(grown)));
            // A failed reallocation leaves the old block alive, so it is released here before
            // giving up.
            if (!bigger) {
                Free_With_Source(kModule, __LINE__, __func__, values);
                return false;
            }
            values = bigger;
            capacity = grown;
        }
        values[i + 1] = v;
        // The count is kept in step with each stored value, so the block is consistent at every
        // turn of the loop.
        values[0] = i + 1;
    }
    *list = values;
    return true;
}

// ---- Writing helpers ---------------------------------------------------------------------

bool is_imperfection_action(const Einwirkung* a) {
    // A null action counts as ordinary, not as an imperfection.
    return a && (a->flags & EINWIRKUNG_IMPERFECTION);
}

// The two bytes are the delimiters around a name. A null name is still written as an empty pair,
// because read_name rejects a record that has no opening delimiter.
void write_name(FILE* f, const QVEName& n) {
    std::fprintf(f, "\xae%s\xaf\n", n.name ? n.name : "");
}

// A target as the texts write it: an imperfection as minus its number.
int target_number(int kind, const void* target) {
    if (!target) return 0;
    // Relies on every target type beginning with its QVEName; a member placed before it would make
    // this cast read the wrong bytes.
    const QVEName* n = static_cast<const QVEName*>(target);
    // Only load case targets can be imperfections, which are recognised by a number above the
    // offset. Offset + 3 is written as -3, while ordinary load case 3 is written as 3, so the sign
    // keeps the two apart.
    if (kind == TARGET_LOAD_CASE && n->number > IMPERFEKTION_NUMBER_OFFSET)
        return -(n->number - IMPERFEKTION_NUMBER_OFFSET);
    return n->number;
}

// The folders in the order the action text writes them. A folder is
// named in the text by its position (from 1), which is how the reader
// finds it again; its ID would name no folder after reading.
struct FOLDER_POSITIONS {
    std::vector<const TeilEinwirkungsGruppe*> folders;
    // Linear search by address. A null folder, or one that was not collected, gives 0, which
    // Read_Einwirk_2003 takes as no folder.
    int of(const TeilEinwirkungsGruppe* folder) const {
        for (size_t i = 0; i < folders.size(); ++i)
            if (folders[i] == folder) return int(i) + 1;
        return 0;
    }
};

const Trov_Nachweis_Data* extension_of(const Nachweis* v) {
    // The payload is an untyped pointer, so the table address is compared before the cast. Without
    // this check a payload of another kind would be read as Nachweis_Data.
    if (!v->payload || v->table != &NACHWEIS_DATA_FCT_0) return nullptr;
    return static_cast<const Nachweis_Data*>(v->payload)->extension;
}

// The settings row at the position when it belongs to the record.
const int32_t* settings_row(const Trov_Nachweis_Data* ext, int position, int number) {
    // The settings rows of one verification are a single array: first one per Extremierung, then
    // one per Lastkollektiv. Column 0 holds the record's number and must match, otherwise the row
    // is taken as belonging to something else and the caller keeps its default settings.
    if (!ext || position < 0 || position >= ext->n_settings) return nullptr;
    const int32_t* row = ext->settings[position];
    return row[0] == number ? row : nullptr;
}

} // namespace

const NACHWEIS_KIND_TABLE* Rule_Nachweis_Kinds(void) {
    return &kRuleNachweisKinds;
}
const EINWIRKUNG_KIND_TABLE* Rule_Einwirkung_Kinds(void) {
    return QVEExport_Einwirkung_Kinds();
}

// Takes ownership of both groups. A group that is passed in again is kept, so one of the pair can
// be exchanged without destroying the other. The verifications go first because they refer to the
// actions.
void Set_Export_Groups(EinwirkungsGruppe* actions, NachweisGruppe* verifications) {
    if (g_verifications != verifications) Destroy_NachweisGruppe(g_verifications);
    if (g_actions != actions) Destroy_EinwirkungsGruppe(g_actions);
    g_actions = actions;
    g_verifications = verifications;
}

void Free_Export_Groups(void) {
    Set_Export_Groups(nullptr, nullptr);
}

// Returns 1 only when both groups were read. The old groups are released before anything is read,
// so after a failure neither group is set.
int Read_Export_Groups(FILE* stream) {
    Free_Export_Groups();
    if (!stream) return 0;
    EinwirkungsGruppe* actions =
        Lies_EinwirkungsGruppe_With_Callbacks(stream, Rule_Einwirkung_Kinds());
    if (!actions) return 0;
    // The verifications are read against the actions just loaded, which is why the actions must
    // come first and must stay alive as long as the verifications do.
    NachweisGruppe* verifications =
        Lies_NachweisGruppe_With_Callbacks(stream, actions, Rule_Nachweis_Kinds());
    if (!verifications) {
        // Not yet handed to Set_Export_Groups, so the actions have to be released here.
        Destroy_EinwirkungsGruppe(actions);
        return 0;
    }
    Set_Export_Groups(actions, verifications);
    return 1;
}

EinwirkungsGruppe* Export_Actions(void) {
    return g_actions;
}
NachweisGruppe* Export_Verifications(void) {
    return g_verifications;
}

// Imperfections share the ID range of the load cases in the library's model and are moved up by an
// offset. This turns a text ID into a model ID; Imperfection_ID goes the other way.
int Next_Imperfection_ID(int n) {
    return n + IMPERFEKTION_ID_OFFSET;
}
// The number must lie strictly above the offset, so a valid result is at least 1 and -1 clearly
// means that this is no imperfection or that the pointer is null.
int Imperfection_Number(const TeilEinwirkung* p) {
    return p && p->name.number > IMPERFEKTION_NUMBER_OFFSET
               ? p->name.number - IMPERFEKTION_NUMBER_OFFSET
               : -1;
}
// Whether it is an imperfection is decided by the number, not by the ID, so an imperfection that
// has no ID yet can give a result of 0 or less. Write_Einwirk_2003 treats such an ID as missing.
int Imperfection_ID(const TeilEinwirkung* p) {
    return p && p->name.number > IMPERFEKTION_NUMBER_OFFSET ? p->name.ID - IMPERFEKTION_ID_OFFSET
                                                            : -1;
}
int Is_Imperfection(const TeilEinwirkung* p) {
    return p && p->name.number > IMPERFEKTION_NUMBER_OFFSET ? 1 : 0;
}

// ---- Writing EINWIRK-2003 ------------------------------------------------------------------

int Write_Einwirk_2003(FILE* f) {
    if (!f || !g_actions) return 0;
    const EinwirkungsGruppe* group = g_actions;
    // For each kind of record this pass finds the count, the highest ID and how many records have
    // no ID. All are needed before the first record is written, because they stand in the line
    // under the header.
    int n_actions = 0, max_action = 0, no_action = 0;
    int n_cases = 0, max_case = 0, no_case = 0;
    int n_imps = 0, max_imp = 0, no_imp = 0, n_folders = 0;
    int count = Count_EinwirkungsGruppe_Einwirkungen(group);
    for (int a = 0; a < count; ++a) {
        const Einwirkung* action = Get_EinwirkungsGruppe_Einwirkung(group, a);
        int partials = Count_Einwirkung_TeilEinwirkungen(action);
        if (is_imperfection_action(action)) {
            for (int i = 0; i < partials; ++i) {
                // The offset is taken off before the test, so an imperfection without an ID gives
                // a value of 0 or less and is counted as missing.
                int id = Get_Einwirkung_TeilEinwirkung(action, i)->name.ID - IMPERFEKTION_ID_OFFSET;
                ++n_imps;
                if (id > 0) {
                    if (id > max_imp) max_imp = id;
                } else {
                    ++no_imp;
                }
            }
            continue;
        }
        ++n_actions;
        if (action->name.ID > 0) {
            if (action->name.ID > max_action) max_action = action->name.ID;
        } else {
            ++no_action;
        }
        // Folders are counted for ordinary actions only, the same choice the folder section makes
        // below; the two must agree or the reader loses its place.
        n_folders += Count_Einwirkung_TeilEinwirkungsGruppen(action);
        for (int i = 0; i < partials; ++i) {
            int id = Get_Einwirkung_TeilEinwirkung(action, i)->name.ID;
            ++n_cases;
            if (id > 0) {
                if (id > max_case) max_case = id;
            } else {
                ++no_case;
            }
        }
    }
    // The leading newline puts the header at the start of a line whatever was written before, as
    // find_header requires. The 7 selects the newest layout the reader knows.
    std::fprintf(f, "\nEINWIRK-2003 7\n");
    // The second figure of each pair is the highest ID after the gaps are filled. With action IDs
    // 3, 0, 7, 0 the highest is 7 and two are missing, so 9 is written; the loop below then gives
    // out 8 and 9.
    std::fprintf(f, " %d %d %d %d %d %d %d %d\n", n_actions, max_action + no_action, n_cases,
                 max_case + no_case, n_imps, max_imp + no_imp, n_folders, 0);
    int next_id = max_action;
    for (int a = 0; a < count; ++a) {
        Einwirkung* action = Get_EinwirkungsGruppe_Einwirkung(group, a);
        if (is_imperfection_action(action)) continue;
        // New IDs start above the highest existing one, so they cannot clash. The result is stored
        // in the model, so a second export writes the same IDs.
        if (action->name.ID <= 0) action->name.ID = ++next_id;
        if (action->type <= 0) action->type = action->name.type != 0 ? 2 : 1;
        if (action->subtype <= 0) action->subtype = 1;
        // The code word is split into two columns: its low four bits, and bit 24 as 0 or 1. For
        // 0x01000002 these are 2 and 1.
        std::fprintf(f, " %d %d %d %d %d %d %d %d ", action->name.ID, action->name.number,
                     action->type, action->subtype, (action->flags & 0x10000) ? 1 : 0,
                     action->code & 0xF, (action->code >> 24) & 1, 2);
        write_name(f, action->name);
    }
    std::fprintf(f, " -1\n");
    // All folders are collected before any is written, since a folder may link to one that comes
    // later. The order must equal that of the writing loop below, because the positions depend on
    // it.
    FOLDER_POSITIONS positions;
    for (int a = 0; a < count; ++a) {
        const Einwirkung* action = Get_EinwirkungsGruppe_Einwirkung(group, a);
        if (is_imperfection_action(action)) continue;
        for (int g = 0; g < Count_Einwirkung_TeilEinwirkungsGruppen(action); ++g)
            positions.folders.push_back(Get_Einwirkung_TeilEinwirkungsGruppe(action, g));
    }
    // Counts ordinary actions only, from 0, so it matches the position of the action in the
    // section above. Folders and load cases name their action by this index, not by its ID.
    int index = 0;
    for (int a = 0; a < count; ++a) {
        const Einwirkung* action = Get_EinwirkungsGruppe_Einwirkung(group, a);
        if (is_imperfection_action(action)) continue;
        for (int g = 0; g < Count_Einwirkung_TeilEinwirkungsGruppen(action); ++g) {
            const TeilEinwirkungsGruppe* folder = Get_Einwirkung_TeilEinwirkungsGruppe(action, g);
            // Type 30 becomes class 1, type 1000 class 2, and every other type class 0.
            int folder_class = folder->name.type == 30 ? 1 : folder->name.type == 1000 ? 2 : 0;
            std::fprintf(f, " %d %d 0 0 %d %d %d ", folder_class, folder->value,
                         positions.of(folder->link), index, 2);
            write_name(f, folder->name);
        }
        ++index;
    }
    std::fprintf(f, " -1\n");
    next_id = max_case;
    index = 0;
    for (int a = 0; a < count; ++a) {
        const Einwirkung* action = Get_EinwirkungsGruppe_Einwirkung(group, a);
        if (is_imperfection_action(action)) continue;
        for (int i = 0; i < Count_Einwirkung_TeilEinwirkungen(action); ++i) {
            TeilEinwirkung* p = Get_Einwirkung_TeilEinwirkung(action, i);
            if (p->name.ID <= 0) p->name.ID = ++next_id;
            uint32_t t = p->name.type;
            // Types 30 to 55 become class 2 with subclasses 1 to 26, so type 34 gives subclass 5.
            // Type 0 becomes class 999, and the remaining types keep class 1, subclass 1.
            int lf_class = 1, subclass = 1;
            if (t >= 30 && t <= 55) {
                lf_class = 2;
                subclass = int(t) - 29;
            } else if (t == 0) {
                lf_class = 999;
            }
            std::fprintf(f, " %d %d %d %d %d %d ", p->name.ID, p->name.number, lf_class, subclass,
                         index, positions.of(p->group));
            write_name(f, p->name);
        }
        ++index;
    }
    std::fprintf(f, " -1\n");
    next_id = max_imp;
    for (int a = 0; a < count && n_imps > 0; ++a) {
        const Einwirkung* action = Get_EinwirkungsGruppe_Einwirkung(group, a);
        if (!is_imperfection_action(action)) continue;
        for (int i = 0; i < Count_Einwirkung_TeilEinwirkungen(action); ++i) {
            TeilEinwirkung* p = Get_Einwirkung_TeilEinwirkung(action, i);
            int id = p->name.ID - IMPERFEKTION_ID_OFFSET;
            if (id <= 0) {
                // IDs are counted without the offset in the text but stored with it in the model,
                // so the new ID is converted before it is kept.
                id = ++next_id;
                p->name.ID = Next_Imperfection_ID(id);
            }
            int number = p->name.number - IMPERFEKTION_NUMBER_OFFSET;
            // Without the parameter block of kind 2 the line is written as kind 1, with zeros in
            // the remaining columns. The row count is then 0, so the reader expects no rows after
            // it.
            if (p->param_kind != 2) {
                std::fprintf(f, " %d %d %d 0 0 0 0.0 0.0 ", id, number, 1);
                write_name(f, p->name);
                continue;
            }
            const QVEParam* b = p->param;
            // These values are written when the kind is 2 but no parameter block is attached.
            int rows = 0, int1 = 1, int2 = 1;
            double d1 = 0.1, d2 = 2.5;
            if (b) {
                rows = Get_QVEParam_Int(b, 0);
                int1 = Get_QVEParam_Int(b, 1);
                int2 = Get_QVEParam_Int(b, 2);
                d1 = Get_QVEParam_Double(b, 0);
                d2 = Get_QVEParam_Double(b, 1);
                // Only the rows the block really holds.
                int have = b->n_int - 5 < b->n_double - 2 ? b->n_int - 5 : b->n_double - 2;
                if (have < 0) have = 0;
                // The row count in the line must equal the rows that follow, so it is lowered
                // here, before the line is printed.
                if (rows > have) rows = have;
                if (rows < 0) rows = 0;
            }
            std::fprintf(f, " %d %d %d %d %d %d %f %f ", id, number, 2, rows, int1, int2, d1, d2);
            write_name(f, p->name);
            for (int r = 0; r < rows; ++r)
                std::fprintf(f, " %d %f\n", b->ints[5 + r], b->doubles[2 + r]);
        }
    }
    std::fprintf(f, " -1\n");
    // Ten numbered entries with empty names, closed by -1. The reader stores them in
    // Model.alt_names.
    for (int i = 0; i < 10; ++i)
        std::fprintf(f, " %d \xae\xaf\n", i);
    std::fprintf(f, " -1\n");
    // Comments: actions numbered over the ordinary actions; folders, load
    // cases and imperfections over all records of their section.
    index = 0;
    for (int a = 0; a < count; ++a) {
        const Einwirkung* action = Get_EinwirkungsGruppe_Einwirkung(group, a);
        if (is_imperfection_action(action)) continue;
        // An action without a comment writes nothing but still advances the index, so the later
        // numbers stay correct.
        if (action->name.comment && *action->name.comment) {
            std::fprintf(f, " %d %d ", 1, index);
            Write_Text_Block(f, action->name.comment);
        }
        ++index;
    }
    for (int kind = 2; kind <= 4; ++kind) {
        index = 0;
        for (int a = 0; a < count; ++a) {
            const Einwirkung* action = Get_EinwirkungsGruppe_Einwirkung(group, a);
            // Passes 2 and 3 take the ordinary actions, pass 4 only the imperfection actions. The
            // actions of the other sort must not advance the index, because their records are not
            // in that section.
            if (is_imperfection_action(action) != (kind == 4)) continue;
            int n = kind == 2 ? Count_Einwirkung_TeilEinwirkungsGruppen(action)
                              : Count_Einwirkung_TeilEinwirkungen(action);
            // The index runs on from one action to the next. If the first action has 2 load cases,
            // the first load case of the second action has index 2.
            for (int i = 0; i < n; ++i, ++index) {
                const QVEName& name = kind == 2
                                          ? Get_Einwirkung_TeilEinwirkungsGruppe(action, i)->name
                                          : Get_Einwirkung_TeilEinwirkung(action, i)->name;
                if (!name.comment || !*name.comment) continue;
                std::fprintf(f, " %d %d ", kind, index);
                Write_Text_Block(f, name.comment);
            }
        }
    }
    std::fprintf(f, " -1\n");
    return std::ferror(f) ? 0 : 1;
}

// ---- Writing NACHWEISE-2003 ------------------------------------------------------------------

int Write_Nachweise_2003(FILE* f) {
    if (!f || !g_verifications) return 0;
    if (!Nachweis_Def_Loaded()) Read_Nachweis_Def();
    const NachweisGruppe* group = g_verifications;
    int count = Count_NachweisGruppe_Nachweise(group);
    // The header line carries the number of verifications; the version stands alone on the next
    // line.
    std::fprintf(f, "\nNACHWEISE-2003 %d\n5\n", count);
    for (int i = 0; i < count; ++i) {
        const Nachweis* v = Get_NachweisGruppe_Nachweis(group, i);
        int nx = Count_Nachweis_Extremierungen(v), nl = Count_Nachweis_Lastkollektive(v);
        // Counts with the same three conditions that the writing loop further down uses to skip
        // groups. If one is changed the other must follow.
        int rules = 0;
        for (int g = 0; g < Count_Nachweis_LastkollektivGruppen(v); ++g) {
            const LastkollektivGruppe* lg = Get_Nachweis_LastkollektivGruppe(v, g);
            if (lg->table && lg->table->id == 100 && lg->payload) ++rules;
        }
        // The third column is inverted: bit 0x1000 set in the type writes 0, clear writes 1. The
        // three closing zeros are read back into the record's reserved fields.
        std::fprintf(f, " %d %d %d %d %d %d 0 0 0 ", v->name.number, v->kind,
                     (v->name.type & 0x1000) ? 0 : 1, nx, nl, rules);
        write_name(f, v->name);
        // Three empty integer lists, each just a count of 0.
        std::fprintf(f, " 0 0 0\n");
        const NACHWEIS_DEFINITION* d = Find_Nachweis_Definition(v->kind);
        const Nachweis_Data* data = v->payload && v->table == &NACHWEIS_DATA_FCT_0
                                        ? static_cast<const Nachweis_Data*>(v->payload)
                                        : nullptr;
        // A kind without a definition writes 0 buttons. The reader drops such a verification, but
        // its lines must still be complete so that the next one is found.
        int buttons =
            d ? (d->n_buttons < NACHWEIS_DEF_MAX_BUTTONS ? d->n_buttons : NACHWEIS_DEF_MAX_BUTTONS)
              : 0;
        std::fprintf(f, "%d\n", buttons);
        for (int j = 0; j < buttons; ++j) {
            const NACHWEIS_DEF_BUTTON& b = d->buttons[j];
            // Each button writes a line even when it has no value, because the reader assigns the
            // values by position. Button IDs count from 1: ID 3 takes ints[2].
            int value = 0;
            if ((b.type == NWDEF_BUTTON_VALUE || b.type == NWDEF_BUTTON_VALUE2) && data &&
                b.id >= 1 && b.id <= data->n_int)
                value = data->ints[b.id - 1];
            std::fprintf(f, "%d\n", value);
        }
        const Trov_Nachweis_Data* ext = extension_of(v);
        for (int x = 0; x < nx; ++x) {
            const Extremierung* e = Get_Nachweis_Extremierung(v, x);
            // Used when no settings row belongs to this Extremierung. A -1 is replaced by the
            // default of the definition when the text is read; the zeros stay as they are.
            int s[10] = {(e->name.type & 0x10000) ? 4 : -1,
                         -1,
                         (e->name.type & 0x2) ? 1 : 0,
                         0,
                         -1,
                         -1,
                         -1,
                         -1,
                         0,
                         0};
            // Columns 0 and 1 of a row are the record's number and its first element row; the ten
            // settings are columns 2 to 11.
            if (const int32_t* row = settings_row(ext, x, e->name.number))
                for (int k = 0; k < 10; ++k)
                    s[k] = row[2 + k];
            int ne = Count_Extremierung_Elemente(e);
            std::fprintf(f, " %d %d %d", e->name.number, ne, (e->name.type & 0x20000) ? 1 : 2);
            for (int k = 0; k < 10; ++k)
                std::fprintf(f, " %d", s[k]);
            std::fprintf(f, " ");
            write_name(f, e->name);
            for (int k = 0; k < ne; ++k) {
                const ExtremierungsElement* el = Get_Extremierung_Element(e, k);
                // An element without a target still takes a full line, since the element count is
                // already written.
                if (!el->target)
                    std::fprintf(f, " 0 0 0 0 0\n");
                else
                    std::fprintf(f, " %d %f %f %f %f\n", target_number(el->target_kind, el->target),
                                 el->values[3], el->values[2], el->values[1], el->values[0]);
            }
        }
        for (int k = 0; k < nl; ++k) {
            const Lastkollektiv* lc = Get_Nachweis_Lastkollektiv(v, k);
            int s[10] = {-1, -1, 0, 0, -1, -1, -1, -1, 0, 0};
            // Rows for the Lastkollektive follow those of the Extremierungen, so with nx = 2 the
            // first one is at position 2.
            const int32_t* row = settings_row(ext, nx + k, lc->name.number);
            if (row)
                for (int m = 0; m < 10; ++m)
                    s[m] = row[2 + m];
            int ne = Count_Lastkollektiv_Elemente(lc);
            std::fprintf(f, " %d %d", lc->name.number, ne);
            for (int m = 0; m < 10; ++m)
                std::fprintf(f, " %d", s[m]);
            std::fprintf(f, " ");
            write_name(f, lc->name);
            // One element row per element, from the row's first element row on.
            const int32_t(*rows)[TROV_ELEMENT_WIDTH] =
                row ? Get_Element_Rows(ext, nx + k) : nullptr;
            // The rows left in the shared element table from this record's first row to its end.
            // With 10 element rows and a first row of 7, offsets 0 to 2 may be read.
            int n_rows = rows ? ext->n_elements - row[1] : 0;
            for (int m = 0; m < ne; ++m) {
                const LastkollektivElement* el = Get_Lastkollektiv_Element(lc, m);
                if (!el->target) {
                    std::fprintf(f, " 0 0 0 0\n");
                    continue;
                }
                int target = target_number(el->target_kind, el->target);
                int weight = 1;
                // The stored weight counts only when the row names the same target; otherwise the
                // weight is 1. Comparing through target_number keeps imperfection -3 distinct from
                // load case 3.
                if (m < n_rows && rows[m][0] == target) weight = rows[m][1];
                std::fprintf(f, " %d %d %f %f\n", target, weight, el->coefficient, el->factor);
            }
        }
        for (int g = 0; g < Count_Nachweis_LastkollektivGruppen(v); ++g) {
            const LastkollektivGruppe* lg = Get_Nachweis_LastkollektivGruppe(v, g);
            if (!lg->table || lg->table->id != 100 || !lg->payload) continue;
            // The cast rests on the check for table ID 100 just above.
            const TROV_LGRP* r = static_cast<const TROV_LGRP*>(lg->payload);
            std::fprintf(f, "%d %d %d %d %d %d %d %d %d %d %d ", lg->name.number, r->n_generated,
                         r->n_entries, r->mode, r->limit_state, r->combination,
                         r->allow_no_imperfection, r->allow_several_imperfections,
                         r->leading_must_be_unfavourable, r->all_variable_together,
                         r->imperfection_signs);
            write_name(f, lg->name);
            for (int k = 0; k < r->n_entries; ++k)
                std::fprintf(f, "%d %d %d %d\n", r->entries[k][0], r->entries[k][1],
                             r->entries[k][2], r->entries[k][3]);
            // The row counts come before the rows, which lie in one array, so a single loop writes
            // the sum of the three. With 4, 2 and 1 that is 7 lines.
            std::fprintf(f, "%d %d %d %d %d\n", r->n_load_case_rows, r->n_action_rows, r->automatic,
                         r->situation_or_per_action, r->n_imperfection_rows);
            int n_rows = r->n_load_case_rows + r->n_action_rows + r->n_imperfection_rows;
            for (int k = 0; k < n_rows; ++k) {
                const TROV_LGRP_FACTOR_ROW& row = r->rows[k];
                std::fprintf(f, "%d %d %.4f %.4f %.4f %.4f\n", row.number, row.valid,
                             double(row.lead), double(row.accompany), double(row.unfavourable),
                             double(row.favourable));
            }
        }
        // Written even when it is empty: from version 5 on the reader takes one text block after
        // each verification.
        Write_Text_Block(f, v->name.comment ? v->name.comment : "");
    }
    const TROV_NACHWEIS_GRUPPE_RECORD* globals =
        group->payload && group->table == &TROV_NACHWEIS_GRUPPE
            ? static_cast<const TROV_NACHWEIS_GRUPPE_RECORD*>(group->payload)
            : nullptr;
    // Without the program's own group record only the snow line is written, and the reader keeps
    // its reset values for the rest.
    if (!globals) {
        std::fprintf(f, "Snow: %d\n", 0);
    } else {
        std::fprintf(f, "Snow: %d\n", globals->snow);
        std::fprintf(f, "Para: %d %d", globals->para_int[0], globals->para_int[1]);
        for (double x : globals->para)
            std::fprintf(f, " %.2f", x);
        std::fprintf(f, "\nHolz: %d %d %d %d", globals->holz_int[0], globals->holz_int[1],
                     globals->holz_int[2], globals->holz_int[3]);
        for (int k = 0; k < 4; ++k)
            std::fprintf(f, " %.2f", globals->holz[k]);
        for (int k = 4; k < 9; ++k)
            std::fprintf(f, " %.2f", globals->holz[k]);
        std::fprintf(f, "\nmore: %d", globals->more_int);
        for (double x : globals->more)
            std::fprintf(f, " %.0f", x);
        std::fprintf(f, "\n");
    }
    return std::ferror(f) ? 0 : 1;
}

// ---- Reading EINWIRK ---------------------------------------------------------------------------

int Read_Einwirk_2003(FILE* f) {
    Free_Action_Model();
    if (!f) return 0;
    std::string rest;
    int version = 1;
    if (find_header(f, "EINWIRK-2003", rest)) {
        if (std::sscanf(rest.c_str(), "%d", &version) != 1) version = 1;
    } else if (!find_header(f, "EINWIRK-2001", rest)) {
        return 0;
    }
    if (version > 7) {
        younger_version("Der Versuch, die Struktur von Einwirkungen und",
                        CP850("Lastfällen einzulesen, kann hierbei fehlschlagen!"));
        version = 7;
    }
    // The six counts are pairs of record count and highest ID for actions, load cases and
    // imperfections. Even places drive the loops, odd places go to the model.
    int32_t counts[6], n_folders = 0;
    for (int32_t& c : counts)
        if (!ri(f, &c)) return 1;
    Model.action_ids = counts[1];
    Model.case_ids = counts[3];
    Model.imperfection_ids = counts[5];
    if (version >= 2 && !ri(f, &n_folders)) return 1;
    if (version >= 3 && !ri(f, &Model.reserved)) return 1;
    for (int i = 0; i < counts[0]; ++i) {
        int32_t v[8] = {};
        // The number of columns grew with the version: 5 up to version 3, then 6, 7 and 8. The
        // last column has the same meaning in all of them, hence v[n - 1] for the kind below.
        int n = version >= 6 ? 8 : version == 5 ? 7 : version == 4 ? 6 : 5;
        for (int k = 0; k < n; ++k)
            if (!ri(f, &v[k])) return 1;
        char name[25];
        if (!read_name(f, name, 24)) return 1;
        EINWIRKUNG_RECORD* a = New_Einwirkung_Record();
        if (!a) return 1;
        // Has to be asked after the record was created: it is the first when it stands at the head
        // of the list.
        bool first = a == Model.actions_first;
        std::memcpy(a->name, name, sizeof name);
        a->ID = v[0];
        a->number = v[1];
        a->type = v[2];
        a->subtype = v[3];
        a->flag = version >= 4 ? v[4] : 0;
        // Before version 5 the text has no code: the first action gets 0 and the others 2.
        a->code = version >= 5 ? v[5] : first ? 0 : 2;
        a->derive = version >= 6 ? v[6] : 0;
        a->kind = v[n - 1];
    }
    // Runs once all actions are in the model and before folders and load cases refer to them.
    Derive_Action_Codes();
    if (!end_mark(f)) return 1;
    if (version >= 2) {
        // The link of each folder names a folder by its position in the list,
        // which may come later: resolved when all are read.
        int32_t* links = nullptr;
        int n_read = 0;
        bool ok = true;
        for (int i = 0; i < n_folders; ++i) {
            int32_t v[7];
            for (int32_t& x : v)
                if (!ri(f, &x)) ok = false;
            char name[32];
            if (!ok || !read_name(f, name, 31)) {
                ok = false;
                // Leaves the loop instead of returning, so that the links read so far are still
                // resolved and the temporary array is released.
                break;
            }
            ORDNER_RECORD* o = New_Ordner_Record();
            if (!o) {
                ok = false;
                break;
            }
            std::memcpy(o->name, name, sizeof name);
            o->folder_class = v[0];
            o->value = v[1];
            // The text names the action by its position from 0, so the actions must already be in
            // the model.
            o->action = Get_Einwirkung_Record(v[5]);
            o->kind = v[6];
            o->position = v[4];
            auto* grown = static_cast<int32_t*>(Realloc_With_Source(
                kModule, __LINE__, __func__, links, sizeof(int32_t) * size_t(n_read + 1)));
            if (!grown) {
                ok = false;
                break;
            }
            links = grown;
            links[n_read++] = v[4];
        }
        int i = 0;
        // Goes through records and links side by side. The n_read limit matters when the array
        // could not grow: the last folder then has a record but no link. Link 3 means position 2
        // in the list, and 0 means none.
        for (ORDNER_RECORD* o = Model.folders_first; o && i < n_read; o = o->next, ++i)
            o->link = links[i] >= 1 ? Get_Ordner_Record(links[i] - 1) : nullptr;
        Free_With_Source(kModule, __LINE__, __func__, links);
        if (!ok || !end_mark(f)) return 1;
    }
    for (int i = 0; i < counts[2]; ++i) {
        int32_t v[6] = {};
        int n = version >= 2 ? 6 : 5;
        for (int k = 0; k < n; ++k)
            if (!ri(f, &v[k])) return 1;
        char name[25];
        if (!read_name(f, name, 24)) return 1;
        LASTFALL_RECORD* l = New_Lastfall_Record();
        if (!l) return 1;
        std::memcpy(l->name, name, sizeof name);
        l->ID = v[0];
        l->number = v[1];
        l->lf_class = v[2];
        l->subclass = v[3];
        l->action = Get_Einwirkung_Record(v[4]);
        // Positions in the text start at 1 while the look-up starts at 0. Version 1 has no folder
        // column.
        l->folder = version >= 2 && v[5] >= 1 ? Get_Ordner_Record(v[5] - 1) : nullptr;
    }
    if (!end_mark(f)) return 1;
    for (int i = 0; i < counts[4]; ++i) {
        int32_t v[6];
        double d[2];
        for (int32_t& x : v)
            if (!ri(f, &x)) return 1;
        if (!rd(f, &d[0]) || !rd(f, &d[1])) return 1;
        char name[25];
        if (!read_name(f, name, 24)) return 1;
        IMPERFEKTION_RECORD* imp = New_Imperfektion_Record();
        if (!imp) return 1;
        std::memcpy(imp->name, name, sizeof name);
        imp->ID = v[0];
        imp->number = v[1];
        imp->kind = v[2];
        imp->int1 = v[4];
        imp->int2 = v[5];
        imp->double1 = d[0];
        imp->double2 = d[1];
        imp->n_rows = 0;
        // The row count comes from the text: rows are kept as they arrive.
        int capacity = 0;
        for (int r = 0; r < v[3]; ++r) {
            IMPERFEKTION_ROW row;
            // Stops at the first incomplete row. n_rows counts the rows really kept, so it can be
            // smaller than the figure in the text.
            if (!ri(f, &row.value) || !rd(f, &row.x)) break;
            if (imp->n_rows == capacity) {
                int grown = capacity ? capacity * 2 : 4;
                auto* bigger = static_cast<IMPERFEKTION_ROW*>(
                    Realloc_With_Source(kModule, __LINE__, __func__, imp->rows,
                                        sizeof(IMPERFEKTION_ROW) * size_t(grown)));
                if (!bigger) break;
                imp->rows = bigger;
                capacity = grown;
            }
            imp->rows[imp->n_rows++] = row;
        }
    }
    if (!end_mark(f)) return 1;
    for (;;) {
        int32_t index;
        // The section is left at its closing -1, which is consumed here, so the comments follow
        // directly. The range test also protects the index into alt_names.
        if (!ri(f, &index) || index < 0 || index > 10) break;
        char name[46];
        if (!read_name(f, name, 45)) break;
        Strip_Blanks(name, 2);
        std::memcpy(Model.alt_names[index], name, sizeof name);
    }
    if (version >= 7) {
        for (;;) {
            int32_t kind, index;
            // Kind -1 ends the comments and has no index after it, which is why the kind is tested
            // before the index is read.
            if (!ri(f, &kind) || kind < 0 || !ri(f, &index)) break;
            char** target = nullptr;
            if (kind == 1) {
                if (EINWIRKUNG_RECORD* a = Get_Einwirkung_Record(index)) target = &a->comment;
            } else if (kind == 2) {
                if (ORDNER_RECORD* o = Get_Ordner_Record(index)) target = &o->comment;
            } else if (kind == 3) {
                // Load cases and imperfections are found by counting along their lists from 0, as
                // the writer numbers them over the whole section.
                int k = 0;
                for (LASTFALL_RECORD* l = Model.cases_first; l && !target; l = l->next, ++k)
                    if (k == index) target = &l->comment;
            } else if (kind == 4) {
                int k = 0;
                for (IMPERFEKTION_RECORD* imp = Model.imperfections_first; imp && !target;
                     imp = imp->next, ++k)
                    if (k == index) target = &imp->comment;
            }
            // Without a record to hold it the text block would stay unread and the next numbers
            // would come from its middle, so reading of comments ends here.
            if (!target || index < 0) break;
            // A second comment for the same record replaces the first one, which is released
            // before it is overwritten.
            Free_With_Source(kModule, __LINE__, __func__, *target);
            *target = read_comment(f);
        }
    }
    return 1;
}

// ---- Reading NACHWEISE -------------------------------------------------------------------------

namespace {

void default_setting(int32_t& value, const NACHWEIS_DEFINITION* d, int def_value) {
    // def_value counts from 1, so 9 takes values[8]. Zero is a real setting and is kept; only
    // negative values are replaced, and without a definition they stay negative.
    if (value < 0 && d) value = d->values[def_value - 1];
}

// Negative settings take the definition's defaults.
void settings_defaults(int32_t* s, const NACHWEIS_DEFINITION* d) {
    default_setting(s[0], d, 9);
    default_setting(s[1], d, 10);
    default_setting(s[4], d, 5);
    default_setting(s[5], d, 5);
    default_setting(s[6], d, 7);
    default_setting(s[7], d, 8);
}

// Returns null on failure and leaves the old block with its record, so callers must assign the
// result only after testing it. The elements are moved as raw bytes, so T must be a plain type.
template <class T> T* grow_elements(T* elements, int n) {
    return static_cast<T*>(
        Realloc_With_Source(kModule, __LINE__, __func__, elements, sizeof(T) * size_t(n)));
}

// One verification; false when reading must end (the record read so far
// stays in the model).
bool read_verification(FILE* f, int version) {
    int32_t v[9] = {};
    // Version 1 has no column for the rules. The three reserved values are the last ones in either
    // layout, so they are found from the end: v[5] to v[7] or v[6] to v[8].
    int n = version == 1 ? 8 : 9;
    for (int k = 0; k < n; ++k)
        if (!ri(f, &v[k])) return false;
    char name[51];
    if (!read_name(f, name, 50)) return false;
    NACHWEIS_RECORD* rec = New_Nachweis_Record();
    if (!rec) return false;
    std::memcpy(rec->name, name, sizeof name);
    rec->number = v[0];
    rec->kind = v[1];
    rec->property_flag = v[2];
    int n_extr = v[3], n_lkom = v[4], n_rules = version == 1 ? 0 : v[5];
    for (int k = 0; k < 3; ++k)
        rec->reserved[k] = v[n - 3 + k];
    rec->state = 2;
    rec->definition = Find_Nachweis_Definition(rec->kind);
    const NACHWEIS_DEFINITION* d = rec->definition;
    // The defaults go in first and the values from the text overwrite them by position, so a text
    // with fewer values leaves the remaining properties at their defaults.
    if (d)
        for (int k = 0; k < NACHWEIS_DEF_MAX_BUTTONS; ++k)
            rec->properties[k] = d->buttons[k].default_value;
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k)
        ok = read_int_list(f, &rec->lists[k]);
    int32_t n_props = 0;
    if (ok) ok = ri(f, &n_props);
    for (int k = 0; ok && k < n_props; ++k) {
        int32_t value;
        ok = ri(f, &value);
        // Surplus values are read, to keep the place in the text, but not stored.
        if (ok && k < 20) rec->properties[k] = value;
    }
    for (int x = 0; ok && x < n_extr; ++x) {
        int32_t head[13];
        // Number, element count and class, then the ten settings. The loop does not leave early,
        // but after a failure it reads nothing more.
        for (int32_t& h : head)
            if (ok) ok = ri(f, &h);
        char xname[31];
        if (!ok || !read_name(f, xname, 30)) {
            ok = false;
            break;
        }
        EXTR_RECORD* e = New_Extremierung_Record(rec);
        if (!e) {
            ok = false;
            break;
        }
        // The record is counted before its elements are read, so it remains in the model with the
        // elements that arrived if the text breaks off.
        ++rec->n_extr;
        std::memcpy(e->name, xname, sizeof xname);
        e->number = head[0];
        e->extr_class = head[2];
        std::memcpy(e->settings, head + 3, sizeof e->settings);
        settings_defaults(e->settings, d);
        for (int k = 0; ok && k < head[1]; ++k) {
            EXTR_ELEMENT el{};
            double w[4];
            ok = ri(f, &el.number) && rd(f, &w[0]) && rd(f, &w[1]) && rd(f, &w[2]) && rd(f, &w[3]);
            if (!ok) break;
            // Written fourth value first.
            for (int m = 0; m < 4; ++m)
                el.values[m] = w[3 - m];
            EXTR_ELEMENT* grown = grow_elements(e->elements, e->n_elements + 1);
            if (!grown) {
                ok = false;
                break;
            }
            e->elements = grown;
            e->elements[e->n_elements++] = el;
        }
    }
    for (int x = 0; ok && x < n_lkom; ++x) {
        // Two values before the settings instead of three: a Lastkollektiv has no class.
        int32_t head[12];
        for (int32_t& h : head)
            if (ok) ok = ri(f, &h);
        char lname[31];
        if (!ok || !read_name(f, lname, 30)) {
            ok = false;
            break;
        }
        LKOM_RECORD* l = New_Lastkollektiv_Record(rec);
        if (!l) {
            ok = false;
            break;
        }
        ++rec->n_lkom;
        std::memcpy(l->name, lname, sizeof lname);
        l->number = head[0];
        std::memcpy(l->settings, head + 2, sizeof l->settings);
        settings_defaults(l->settings, d);
        for (int k = 0; ok && k < head[1]; ++k) {
            LKOM_ELEMENT el{};
            ok = ri(f, &el.number) && ri(f, &el.weight_flag) && rd(f, &el.factor) &&
                 rd(f, &el.gamma);
            if (!ok) break;
            // Kept ready beside its two parts: factor 1.5 and gamma 0.7 give 1.05.
            el.product = el.factor * el.gamma;
            LKOM_ELEMENT* grown = grow_elements(l->elements, l->n_elements + 1);
            if (!grown) {
                ok = false;
                break;
            }
            l->elements = grown;
            l->elements[l->n_elements++] = el;
        }
    }
    for (int x = 0; ok && x < n_rules; ++x) {
        int32_t head[11] = {};
        // Before version 4 the last column is missing and imperfection_signs stays 0 from the
        // initialiser.
        int values = version >= 4 ? 11 : 10;
        for (int k = 0; ok && k < values; ++k)
            ok = ri(f, &head[k]);
        char rname[31];
        if (!ok || !read_name(f, rname, 30)) {
            ok = false;
            break;
        }
        LKOM_GEN_RULE* r = New_Generation_Rule(rec);
        if (!r) {
            ok = false;
            break;
        }
        ++rec->n_rules;
        std::memcpy(r->name, rname, sizeof rname);
        r->number = head[0];
        r->n_generated = head[1];
        r->mode = head[3];
        r->limit_state = head[4];
        r->combination = head[5];
        r->allow_no_imperfection = head[6];
        r->allow_several_imperfections = head[7];
        r->leading_must_be_unfavourable = head[8];
        r->all_variable_together = head[9];
        r->imperfection_signs = head[10];
        // head[2] only says how many entries to expect; n_entries grows with each one stored.
        for (int k = 0; ok && k < head[2]; ++k) {
            LKOM_RULE_ENTRY entry;
            ok = ri(f, &entry.kind) && ri(f, &entry.number) && ri(f, &entry.value1) &&
                 ri(f, &entry.value2);
            if (!ok) break;
            auto* grown = grow_elements(r->entries, r->n_entries + 1);
            if (!grown) {
                ok = false;
                break;
            }
            r->entries = grown;
            r->entries[r->n_entries++] = entry;
        }
        // From version 3 on the factor rows follow the entries and are read by a function of their
        // own.
        if (ok && version >= 3) ok = Read_Generation_Rule(f, r) == 1;
    }
    if (ok && version >= 5) rec->comment = read_comment(f);
    // Done only at the end, since the whole text of the verification must be consumed before the
    // next one can start. The record must not be used after this; the result still tells whether
    // the text was complete.
    if (!rec->definition) {
        // Verifications of a kind the definitions do not know are dropped.
        Free_Nachweis_Record(rec);
    }
    return ok;
}

void read_globals(FILE* f) {
    NACHWEIS_GLOBALS& g = Model.globals;
    char word[16];
    // The lines are recognised by their first word, and an unknown word or the end of the file
    // ends the section. The width 15 leaves room for the terminator in the 16 bytes.
    while (std::fscanf(f, " %15s", word) == 1) {
        if (!std::strcmp(word, "Snow:")) {
            if (!ri(f, &g.snow) || g.snow < 0) g.snow = 0;
        } else if (!std::strcmp(word, "Para:")) {
            if (!ri(f, &g.para_int[0]) || !ri(f, &g.para_int[1])) return;
            for (int k = 0; k < 6; ++k)
                if (!rd(f, &g.para[k])) return;
            // The last two values may be absent; both then get the fixed figures below. The failed
            // conversion stops at the first letter of the next word, so the loop still recognises
            // the following line.
            if (!rd(f, &g.para[6]) || !rd(f, &g.para[7])) {
                g.para[6] = 1.5;
                g.para[7] = 1.15;
            }
        } else if (!std::strcmp(word, "Holz:")) {
            for (int32_t& x : g.holz_int)
                if (!ri(f, &x)) return;
            // A short list leaves the remaining values as they were and goes on with the next
            // word.
            for (double& x : g.holz)
                if (!rd(f, &x)) break;
        } else if (!std::strcmp(word, "more:")) {
            if (!ri(f, &g.more_int)) return;
            for (double& x : g.more)
                if (!rd(f, &x)) break;
        } else if (!std::strcmp(word, "rest:")) {
            if (!ri(f, &g.rest)) g.rest = 0;
            ri(f, &g.rest_value);
            return;
        } else {
            return;
        }
    }
}

} // namespace

// Returns 0 when the definitions cannot be loaded, without a stream or without a header, and 1
// otherwise, even if the text broke off and only part of the model was filled.
int Read_Nachweise_2003(FILE* f) {
    // The definitions supply the defaults and decide which verifications are kept, so they come
    // first. If they cannot be loaded the function returns before the existing model is released.
    if (!Nachweis_Def_Loaded() && !Read_Nachweis_Def()) return 0;
    Free_Verification_Model();
    Reset_Nachweis_Globals();
    if (!f) return 0;
    std::string rest;
    int version = 1, count = 0;
    if (find_header(f, "NACHWEISE-2003", rest)) {
        // The count stands on the header line and has been cut off by find_header; the version is
        // the next number in the stream.
        if (std::sscanf(rest.c_str(), "%d", &count) != 1) return 1;
        if (!ri(f, &version)) return 1;
    } else if (find_header(f, "NACHWEISE-2001", rest)) {
        if (std::sscanf(rest.c_str(), "%d", &count) != 1) return 1;
    } else {
        return 0;
    }
    if (version == 0) return 1;
    if (version > 5) {
        younger_version("Der Versuch, die Struktur der definierten",
                        "Nachweise einzulesen, kann hierbei fehlschlagen!");
        version = 5;
    }
    for (int i = 0; i < count; ++i)
        if (!read_verification(f, version)) return 1;
    read_globals(f);
    return 1;
}
