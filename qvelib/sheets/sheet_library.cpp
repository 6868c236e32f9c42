// The sheet-contents library: a copy button saves the values of its sheet
// under a name, or loads a saved set back, in the key file DRAM\<library>
// (the program's library name, else the current object's program name);
// the button's library number is the record type. The library sheet lets
// the user choose, its organiser renames and deletes entries.
//
// The record of a sheet, little-endian without header: per member (those
// marked not to copy left out) its type and activity as int32, then its
// value: a double (float field, slide control), the field's width of text
// bytes (text field), an int32 (check box, radio button, string and symbol
// list selection), or for a table column the number of lines N and N cells
// (a double, or the column's width of text bytes).
#include "sheet_int.h"

#include "qvetabel.h"

#include "qvecurob.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qvekey.h"
#include "qvemouse.h"
#include "plat/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The flags tell a name that was never set, or was cleared, from one set to an empty text; readers
// test the flag and not the string.
std::string g_libname, g_title, g_helpkey;
bool g_libname_set = false, g_title_set = false, g_helpkey_set = false;

// The remembered centres of the three sheets (set on first use).
bool g_centres_known = false;
// Organiser and rename sheet start off the screen's middle, by -50/-50 and +30/0, so they do not
// cover the library sheet exactly. Each sheet adds its displacement here when it closes.
int g_lib_cx, g_lib_cy, g_org_cx, g_org_cy, g_ren_cx, g_ren_cy;
// Must run before a sheet reads a centre. The flag lets only the first call compute them, so later
// calls do not undo the displacements added since.
void know_centres() {
    if (g_centres_known) return;
    int cx = PS_Screen_Width() / 2, cy = PS_Screen_Height() / 2;
    g_lib_cx = cx, g_lib_cy = cy;
    g_org_cx = cx - 50, g_org_cy = cy - 50;
    g_ren_cx = cx + 30, g_ren_cy = cy;
    g_centres_known = true;
}

// Copies at most limit bytes, so a longer text is cut and the caller may reuse its buffer. A null
// text clears the flag and leaves the old string in place. The pointer returned belongs to store
// and holds until the next setting.
const char* keep(std::string& store, bool& set, const char* text, size_t limit) {
    if (!text) {
        set = false;
        return nullptr;
    }
    store.assign(text, strnlen(text, limit));
    set = true;
    return store.c_str();
}

// ---- the record ----

void put32(std::vector<unsigned char>& out, int32_t v) {
    // Shifting the unsigned value gives the same bytes on any host and is well defined for
    // negatives: 258 becomes 02 01 00 00, -2 becomes FE FF FF FF.
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(u >> (8 * i)));
}
void put_double(std::vector<unsigned char>& out, double d) {
    uint64_t u = 0;
    // The bit pattern is copied, not converted, so the double comes back exactly in
    // Reader::get_double.
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(u >> (8 * i)));
}
// Puts exactly n bytes, since the reader takes the width from the sheet and not from the record.
// With n = 5, "AB" gives A, B, 0, blank, blank; a text of n or more characters fills the field
// without a terminator; a null text gives 0 and four blanks.
void put_bytes(std::vector<unsigned char>& out, const char* text, int n) {
    // A buffer shorter than the field gives its terminator and blanks.
    int have = text ? int(strnlen(text, size_t(n))) : 0;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<unsigned char>(i < have ? text[i] : i == have ? 0 : ' '));
}

// A cursor over bytes it does not own. Each get checks left before it touches p, so a failed get
// neither moves the cursor nor changes the target.
struct Reader {
    const unsigned char* p;
    int left;
    bool get32(int32_t* v) {
        if (left < 4) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= uint32_t(p[i]) << (8 * i);
        *v = int32_t(u);
        p += 4, left -= 4;
        return true;
    }
    bool get_double(double* d) {
        if (left < 8) return false;
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i) u |= uint64_t(p[i]) << (8 * i);
        std::memcpy(d, &u, 8);
        p += 8, left -= 8;
        return true;
    }
    // A null target skips the n bytes, which keeps the following members aligned when a field has
    // no buffer.
    bool get_bytes(char* to, int n) {
        if (n < 0 || left < n) return false;
        if (to) std::memcpy(to, p, size_t(n));
        p += n, left -= n;
        return true;
    }
};

// Saving and loading both take the width from here, so they agree on the byte count. A missing
// description or a negative width counts as 0 bytes.
int text_field_width(const PS_MEMBER& m) {
    const PS_TEXT* t = static_cast<const PS_TEXT*>(m.data);
    return t ? std::max(t->width, 0) : 0;
}

// Appends the current sheet's record in member order. PS_Load_Sheet_Record and load_member walk
// the same order with the same sizes, so a change to a case here needs its counterpart there.
// Without a sheet, out stays as it was.
void record_of(std::vector<unsigned char>& out) {
    PROP_SHEET* s = PS_Current();
    if (!s || !s->members) return;
    for (int i = 0; i < PS_Member_Count; ++i) {
        const PS_MEMBER& m = s->members[i];
        // The same test stands in PS_Load_Sheet_Record; a member left out on one side only would
        // shift what follows it.
        if (m.dont_copy) continue;
        // Type and activity are written even for members without a value, such as a PS_TABLE,
        // which thus takes 8 bytes. The type is what the loader checks the sheet's layout against.
        put32(out, m.type);
        put32(out, m.activity);
        switch (m.type) {
        case PS_FLOAT_FIELD: {
            const PS_FLOAT* f = static_cast<const PS_FLOAT*>(m.data);
            // A missing value is written as 0.0 and not left out, because the loader expects 8
            // bytes for the field in either case.
            put_double(out, f && f->value ? *f->value : 0.0);
            break;
        }
        case PS_SLIDE_CONTROL: {
            const PS_SLIDE* f = static_cast<const PS_SLIDE*>(m.data);
            put_double(out, f && f->value ? *f->value : 0.0);
            break;
        }
        case PS_TEXT_FIELD: {
            const PS_TEXT* t = static_cast<const PS_TEXT*>(m.data);
            // The caller's buffer goes before the field's own work buffer; load_member makes the
            // same choice.
            put_bytes(out, t ? (t->text ? t->text : t->work) : nullptr, text_field_width(m));
            break;
        }
        case PS_CHECK_BOX: {
            const PS_LOGICAL_BUTTON* b = static_cast<const PS_LOGICAL_BUTTON*>(m.data);
            put32(out, b && b->value ? *b->value : 0);
            break;
        }
        case PS_RADIO_BUTTON: {
            const PS_ALTERNATIV_BUTTON* b = static_cast<const PS_ALTERNATIV_BUTTON*>(m.data);
            put32(out, b && b->value ? *b->value : 0);
            break;
        }
        case PS_STRING_LIST: {
            const PS_STRINGLIST* l = static_cast<const PS_STRINGLIST*>(m.data);
            put32(out, l && l->selection ? *l->selection : 0);
            break;
        }
        case PS_SYMBOL_LIST: {
            const PS_SYMBOLLIST* l = static_cast<const PS_SYMBOLLIST*>(m.data);
            put32(out, l && l->selection ? *l->selection : 0);
            break;
        }
        case PS_TABLE_COLUMN: {
            const PS_TABEL_COLUMN* c = static_cast<const PS_TABEL_COLUMN*>(m.data);
            // The column may hold fewer cells than the table has lines, and the smaller number
            // avoids reading past them: 5 lines with 3 cells give N = 3.
            int n = c && c->tabel ? std::min(c->tabel->line_count, c->count) : 0;
            put32(out, n);
            for (int line = 0; c && line < n; ++line) {
                // A column of another kind leaves just its count in the record; load_member gives
                // such a cell the size 0 to match.
                if (c->kind == 1) put_double(out, c->cells.doub[line].value);
                else if (c->kind == 2) put_bytes(out, c->cells.text[line].text, c->width);
            }
            break;
        }
        default:
            break;
        }
    }
}

// Loads one member's value; false when the record cannot hold it.
bool load_member(Reader& r, PS_MEMBER& m, int index) {
    // The case comes from the sheet's member, whose type the caller has already compared with the
    // record. The bytes are consumed even where the target pointer is null, so the next member
    // starts at the right place.
    switch (m.type) {
    case PS_FLOAT_FIELD: {
        PS_FLOAT* f = static_cast<PS_FLOAT*>(m.data);
        double d = 0;
        if (!r.get_double(&d)) return false;
        if (f && f->value) *f->value = d;
        // work is set along with the value, so the two agree after loading, and it is set even if
        // there is no value pointer.
        if (f) f->work = d;
        return true;
    }
    case PS_SLIDE_CONTROL: {
        PS_SLIDE* f = static_cast<PS_SLIDE*>(m.data);
        double d = 0;
        if (!r.get_double(&d)) return false;
        if (f && f->value) *f->value = d;
        return true;
    }
    case PS_TEXT_FIELD: {
        PS_TEXT* t = static_cast<PS_TEXT*>(m.data);
        int w = text_field_width(m);
        if (r.left < w) return false;
        // Copies the full width w, with the terminator and blanks that put_bytes added to a
        // shorter text, so the buffer needs room for w bytes.
        return r.get_bytes(t ? (t->text ? t->text : t->work) : nullptr, w);
    }
    case PS_CHECK_BOX:
    case PS_RADIO_BUTTON:
    case PS_STRING_LIST:
    case PS_SYMBOL_LIST: {
        int32_t v = 0;
        // The number is read before the test for missing data; the other way round, the reader
        // would stand 4 bytes short for the next member.
        if (!r.get32(&v)) return false;
        int* target = nullptr;
        if (!m.data) return true;
        if (m.type == PS_CHECK_BOX) target = static_cast<PS_LOGICAL_BUTTON*>(m.data)->value;
        else if (m.type == PS_RADIO_BUTTON) target = static_cast<PS_ALTERNATIV_BUTTON*>(m.data)->value;
        else if (m.type == PS_STRING_LIST) target = static_cast<PS_STRINGLIST*>(m.data)->selection;
        else target = static_cast<PS_SYMBOLLIST*>(m.data)->selection;
        if (target) *target = v;
        return true;
    }
    case PS_TABLE:
        // Empties the table so that columns loaded after it fill it afresh. No bytes are read, as
        // the record has none for the table itself.
        Destroy_Tabel_Contents(index);
        return true;
    case PS_TABLE_COLUMN: {
        PS_TABEL_COLUMN* c = static_cast<PS_TABEL_COLUMN*>(m.data);
        int32_t n = 0;
        // A missing column description fails here, unlike in the cases above: without its kind and
        // width, the size of the cells to skip is unknown.
        if (!r.get32(&n) || n < 0 || !c) return false;
        int cell = c->kind == 1 ? 8 : c->kind == 2 ? c->width : 0;
        // A count the rest of the record cannot hold, or more lines than the
        // table allows, is not believed.
        if (cell > 0 && int64_t(n) * cell > r.left) return false;
        // A max_lines of 0 or less sets no limit.
        if (c->tabel && c->tabel->max_lines > 0 && n > c->tabel->max_lines) return false;
        // One byte more than the width, because a full-width cell comes without a terminator and
        // the fill call below takes a C string.
        std::string text(size_t(std::max(c->width, 0)) + 1, 0);
        for (int i = 0; i < n; ++i) {
            if (c->kind == 1) {
                double d = 0;
                r.get_double(&d);
                Fill_Doub_Column_of_Tabel(index, d);
            } else if (c->kind == 2) {
                r.get_bytes(text.data(), c->width);
                text[size_t(c->width)] = 0;
                Fill_Text_Column_of_Tabel(index, text.c_str());
            }
        }
        return true;
    }
    default:
        return true;
    }
}

void access_message() {
    PS_Tabel_Message("Auf die Datei zur Speicherung der", "Eigenschaftsblatt-Inhalte kann",
                     "zur Zeit nicht zugegriffen werden.");
}

// A library name that stays a file name inside DRAM.
bool plain_name(const std::string& name) {
    // The name is appended to the DRAM path, so separators, a drive colon and ".." are refused, as
    // is an empty name, which would leave just the directory. "A.B" passes, "A..B" does not.
    if (name.empty()) return false;
    if (name.find_first_of("/\\:") != std::string::npos) return false;
    return name.find("..") == std::string::npos;
}

// ---- the entries ----

struct Entries {
    // Index i here is also line i of the string list, so a list selection can be used directly as
    // an index. After a change to keys, fill_list must run again.
    std::vector<QVE_KEY_DATA> keys;
    int count() const { return int(keys.size()); }
    const char* name(int i) const { return keys[size_t(i)].name; }
    // Replaces keys by the file's entries of one type. If there are none, or the first cannot be
    // had, the list stays empty.
    void read(int file, int type) {
        keys.clear();
        int n = QVEKeyFileNoOfTypeKeys(file, type);
        if (n <= 0) return;
        QVE_KEY_DATA kd;
        if (QVEKeyFileFirst(file, type, &kd) != 0) return;
        do {
            // Stops at the first key of another type. Together with the bound n below, this ends
            // the walk even if the count and the chain of keys disagree.
            if (kd.type != type) break;
            keys.push_back(kd);
        } while (int(keys.size()) < n && QVEKeyFileNext(&kd) == 0);
    }
};

// The old lines are cut off first, so repeated calls do not pile up. This changes the list's
// contents; callers with the sheet already on screen follow it with Draw_List_Member.
void fill_list(int member, const Entries& e) {
    Truncate_Stringlist_of_PS(member, 0, 0);
    for (int i = 0; i < e.count(); ++i) Fill_Stringlist_of_PS(member, BLACK_CI, e.name(i));
}

// Sets each character on its own at a fixed step of 6, so the third stands at x + 12 whatever the
// font's own spacing. The font and mouse calls come in pairs around the drawing and must stay
// paired.
void letters(int x, int y, const char* text) {
    PS_Keep_Fg keep;
    Pop_RFont(2);
    msHdCu();
    PS_Fg(9);
    for (int i = 0; text[i]; ++i) pxText(x + 6 * i, y, text + i, 1);
    msShCu();
    Push_RFont();
}

// Undoes the padding to 29 characters of the edit fields. A text of blanks alone becomes empty,
// which the organiser then refuses as a name.
void blank_trail(char* name) {
    int n = int(std::strlen(name));
    while (n > 0 && name[n - 1] == ' ') name[--n] = 0;
}

// The rename sheet: 1 when the user confirmed (name then replaced).
int rename_sheet(char* name) {
    // The corners are worked out from the remembered centre and passed by address to the frame
    // check, so members must be placed from x1 and y1 after that call.
    know_centres();
    int x1 = g_ren_cx - 138, x2 = g_ren_cx + 137, y1 = g_ren_cy - 55, y2 = g_ren_cy + 54;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, "NEUE BEZEICHNUNG", 6, 1);
    char edit[32];
    // The field is 29 wide, so the name is padded or cut to exactly 29 characters; "ABC" gets 26
    // blanks.
    std::snprintf(edit, sizeof edit, "%-29.29s", name);
    Add_Text_to_PS(x1 + 14, y1 + 44, 29, 1, 0, edit);
    Add_Help_to_PS(x1 + 127, y1 + 82, 1, 0, nullptr, "@LIB_ENTITY_RENAME");
    Add_Single_Button_to_PS(x1 + 237, y1 + 81, 1, 2, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Single_Button_to_PS(x1 + 15, y1 + 81, 1, 3, nullptr, &SYMBOLIC_BREAK_RASTER);
    Activate_Prop_Sheet();
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    int code = Edit_Prop_Sheet();
    Undefine_Prop_Sheet();
    // The displacement goes into the remembered centre, also after a cancel, so the next opening
    // starts from the shifted place.
    g_ren_cx += dx, g_ren_cy += dy;
    // 2 is the number given to the OK button above. With another code, name stays untouched.
    if (code != 2) return 0;
    edit[29] = 0;
    blank_trail(edit);
    // At most 29 characters and the terminator are copied, so name must have room for 30 bytes.
    std::strcpy(name, edit);
    return 1;
}

// Works directly on the open file and keeps e in step with it. The caller gets back the changed
// entries and a selection, and has to refill its own list.
void organiser(int file, int type, Entries& e, int* selection, const char* library) {
    know_centres();
    int x1 = g_org_cx - 149, x2 = g_org_cx + 149, y1 = g_org_cy - 60, y2 = g_org_cy + 59;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    char title[120];
    std::snprintf(title, sizeof title, "%s-BIBLIOTHEK", library ? library : "");
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1, title, 6, 1);
    Add_Single_Button_to_PS(x1 + 129, y1 + 91, 1, 1, nullptr, &PS_RENAME_RASTER);
    Add_Single_Button_to_PS(x1 + 179, y1 + 91, 1, 2, nullptr, &PS_WASTEBIN_RASTER);
    // The inner max keeps the upper bound at 0 for an empty list; std::clamp needs a lower bound
    // not above the upper one.
    int sel = std::clamp(*selection, 0, std::max(e.count() - 1, 0));
    int list = Add_Stringlist_to_PS(x1 + 13, y1 + 55, 1, 0, 30, 20, std::max(e.count(), 1), &sel);
    fill_list(list, e);
    Add_Single_Button_to_PS(x1 + 254, y1 + 91, 1, 3, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Help_to_PS(x1 + 66, y1 + 92, 1, 0, nullptr, "@LIB_ORGANIZER");
    // Added with activity -1: renames and deletions reach the file at once, so there is nothing
    // left to cancel.
    Add_Single_Button_to_PS(x1 + 20, y1 + 91, -1, 5, nullptr, &SYMBOLIC_BREAK_RASTER);
    Activate_Prop_Sheet();
    letters(x1 + 29, y1 + 49, CP850("EINTRÄGE ZUM AKTUELLEN EIGENSCHAFTSBLATT"));
    Draw_Funny_Line_to_PS(1, x1 + 107, y1 + 87, x1 + 107, y1 + 118);
    Draw_Funny_Line_to_PS(1, x1 + 237, y1 + 87, x1 + 237, y1 + 118);
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    for (;;) {
        int code = Edit_Prop_Sheet();
        if (code == 3 || code == 5) break;
        if (e.count() == 0) break;
        sel = std::clamp(sel, 0, e.count() - 1);
        if (code == 1) {
            char name[40];
            std::snprintf(name, sizeof name, "%s", e.name(sel));
            // An unchanged name is passed over without a message; an empty one goes on to the
            // refusal below.
            if (rename_sheet(name) && std::strcmp(name, e.name(sel)) != 0) {
                if (name[0] && QVEKeyFileRename(file, type, e.name(sel), name) == 0) {
                    // The entry is changed in place instead of reading the file again, so it keeps
                    // its index and sel still points to it.
                    std::snprintf(e.keys[size_t(sel)].name, QVE_KEY_NAME_SIZE, "%.31s", name);
                    fill_list(list, e);
                    Draw_List_Member(PS_Added_Member(list));
                } else {
                    PS_Tabel_Message("Sorry:", "Die Umbenennung ist",
                                     CP850("zur Zeit nicht möglich."));
                }
            }
        } else if (code == 2) {
            Init_Message();
            Fill_Message(CP850("Der ausgewählte Eintrag"));
            Fill_Message(CP850("soll gelöscht werden?"));
            std::snprintf(PS_Tabel_Last_Message, sizeof PS_Tabel_Last_Message, "%s\n%s\n",
                          CP850("Der ausgewählte Eintrag"), CP850("soll gelöscht werden?"));
            if (!Answer_is_Yes(1)) continue;
            if (QVEKeyFileDelete(file, type, e.name(sel)) != 0) {
                PS_Tabel_Message("Sorry:", "Der Eintrag kann zur Zeit",
                                 CP850("nicht gelöscht werden."));
                continue;
            }
            QVEKeyFileFlush(file);
            // Read again after the flush, so the list shows what the file holds after the
            // deletion.
            e.read(file, type);
            if (e.count() == 0) break;
            // Keeps the selection on a line that exists: with three entries and the last one (2)
            // deleted, sel becomes 1.
            sel = std::min(sel, e.count() - 1);
            fill_list(list, e);
            Draw_List_Member(PS_Added_Member(list));
        }
    }
    Undefine_Prop_Sheet();
    g_org_cx += dx, g_org_cy += dy;
    *selection = sel;
}

} // namespace

// ---- settings ----------------------------------------------------------------------------

const char* Set_Libname_of_PS(const char* name) {
    return keep(g_libname, g_libname_set, name, 4096);
}
const char* Set_CopyAction_Title(const char* title) {
    return keep(g_title, g_title_set, title, 54);
}
const char* Set_CopyAction_Helpkey(const char* key) {
    return keep(g_helpkey, g_helpkey_set, key, 54);
}
// The flag counts for saving and loading alike, so it must be set the same way both times. An
// unknown index is ignored.
void Set_DontCopyFlag_PS(int index) {
    if (PS_MEMBER* m = PS_Added_Member(index)) m->dont_copy = 1;
}

// ---- the record --------------------------------------------------------------------------

void PS_Sheet_Record(unsigned char** data, int* length) {
    // The buffer comes from malloc and passes to the caller, who releases it with free. It is at
    // least 1 byte long, so a null pointer means that memory ran out, while an empty record shows
    // as length 0.
    std::vector<unsigned char> out;
    record_of(out);
    *length = int(out.size());
    *data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(out.size(), 1)));
    if (*data && !out.empty()) std::memcpy(*data, out.data(), out.size());
}

// Returns 1 when each copied member was loaded, else 0. Loading stops at the first mismatch, and
// members before it keep their new values; bytes left over at the end are ignored.
int PS_Load_Sheet_Record(const unsigned char* data, int length) {
    PROP_SHEET* s = PS_Current();
    if (!s || !s->members) return 0;
    Reader r{data, length};
    for (int i = 0; i < PS_Member_Count; ++i) {
        PS_MEMBER& m = s->members[i];
        if (m.dont_copy) continue;
        int32_t type = 0, activity = 0;
        // The order matters: the type is read and compared before the activity, so a record of
        // another layout stops here before it changes this member.
        if (!r.get32(&type) || type != m.type || !r.get32(&activity)) return 0;
        m.activity = activity;
        if (!load_member(r, m, i)) return 0;
    }
    return 1;
}

void Save_Prop_Sheet_Contents(QVE_KEY_DATA kd) {
    std::vector<unsigned char> out;
    record_of(out);
    // An empty record, as when no sheet is current, writes nothing. kd is a copy, so the caller's
    // key data stays as it was.
    if (!out.empty()) QVEKeyFileWrite(&kd, out.data(), int32_t(out.size()));
}

void Load_Prop_Sheet_Contents(QVE_KEY_DATA kd) {
    int size = QVEKeyFileSize(&kd);
    // Takes what lies from kd.pos to the end: size 120 and position 20 give 100 bytes. A failed
    // size query or a position past the end gives an empty buffer.
    std::vector<unsigned char> data(size_t(std::max(size - kd.pos, 0)));
    int n = data.empty() ? 0 : QVEKeyFileRead(&kd, data.data(), int32_t(data.size()));
    // A read error becomes an empty record, so it ends in the same message as a short one.
    if (n < 0) n = 0;
    if (!PS_Load_Sheet_Record(data.data(), n))
        PS_Tabel_Message("Versions-Synchronisationsfehler:", CP850("Die gespeicherten Inhalte können"),
                         "nicht (vollständig) geladen werden.");
    // Runs after a failed load too, because some members may already have new values to show.
    Activate_Prop_Sheet();
    pxFlsh();
}

// ---- the library sheet -------------------------------------------------------------------

int Edit_CopyAction_of_PS(int file, int type, char* name, const char* library) {
    // Returns 1 to save and 2 to load under the chosen name, or 0 after a cancel, when name is not
    // written. name needs 30 bytes. The record itself is not touched here; the caller does that
    // afterwards.
    know_centres();
    Entries e;
    e.read(file, type);
    int x1 = g_lib_cx - 184, x2 = g_lib_cx + 183, y1 = g_lib_cy - 69, y2 = g_lib_cy + 69;
    Check_Prop_Sheet_Frames(&x1, &y1, &x2, &y2);
    Define_Prop_Sheet(x1, y1, x2, y2, 1, 1,
                      g_title_set ? g_title.c_str() : "INHALT DES EIGENSCHAFTSBLATTES", 10, 1);
    bool entries = e.count() > 0;
    // save and load always stand opposite to each other. Saving is the start, since it works with
    // an empty library too.
    int save = 1, load = 0, selection = 0;
    char text[32];
    std::memset(text, ' ', 29);
    text[29] = 0;
    int save_box = Add_Logical_Button_to_PS(x1 + 11, y1 + 46, 1, 8, &save, nullptr, nullptr,
                                            &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    int load_box = Add_Logical_Button_to_PS(x1 + 11, y1 + 75, entries ? 1 : -1, 7, &load, nullptr,
                                            nullptr, &CHBOX_BUTTON_LAYOUT, &CHBOX_BUTTON_LAYOUT);
    int field = Add_Text_to_PS(x1 + 83, y1 + 44, 29, 1, 0, text);
    int drop = Add_Single_Button_to_PS(x1 + 337, y1 + 47, entries ? 1 : -1, 2, nullptr,
                                       &PS_DROPDOWN_RASTER);
    Reset_Button_Frame(drop);
    int list = Add_Stringlist_to_PS(x1 + 82, y1 + 73, -1, 0, 30, 10, std::max(e.count(), 1),
                                    &selection);
    fill_list(list, e);
    int organise = Add_Single_Button_to_PS(x1 + 177, y1 + 110, entries ? 1 : -1, 1, nullptr,
                                           &SYMBOLIC_MORE_RASTER);
    Add_Help_to_PS(x1 + 90, y1 + 110, 1, 0, nullptr,
                   g_helpkey_set ? g_helpkey.c_str() : "@COPY_AND_SAVE_PSLIB");
    Add_Single_Button_to_PS(x1 + 329, y1 + 110, 1, 4, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Single_Button_to_PS(x1 + 13, y1 + 110, 1, 6, nullptr, &SYMBOLIC_BREAK_RASTER);
    Activate_Prop_Sheet();
    letters(x1 + 37, y1 + 52, "SICHERN");
    letters(x1 + 43, y1 + 62, "UNTER");
    letters(x1 + 43, y1 + 82, "LADEN");
    letters(x1 + 49, y1 + 92, "VON");
    Draw_Funny_Area_to_PS(1, x1 + 333, y1 + 44, x1 + 355, y1 + 64, 0);
    Draw_Funny_Line_to_PS(1, x1 + 167, y1 + 106, x1 + 167, y1 + 137);
    Draw_Funny_Line_to_PS(1, x1 + 276, y1 + 106, x1 + 276, y1 + 137);
    if (library) letters(x1 + 207, y1 + 123, library);
    letters(x1 + 207, y1 + 131, "BIBLIOTHEK");
    pxFlsh();
    int dx = 0, dy = 0;
    Prop_Sheet_Displacement(&dx, &dy);
    // Brings the members in line with save, load and the number of entries, and has to run after
    // each change of these. Without entries it forces saving, so loading cannot stay chosen once
    // the last entry is deleted.
    auto modes = [&] {
        entries = e.count() > 0;
        if (!entries) save = 1, load = 0;
        Change_Activity_PS(save_box, 1);
        Change_Activity_PS(load_box, entries ? 1 : -1);
        Change_Activity_PS(drop, save && entries ? 1 : -1);
        Change_Activity_PS(field, save ? 1 : -1);
        Change_Activity_PS(list, load ? 1 : -1);
        Change_Activity_PS(organise, entries ? 1 : -1);
    };
    int result = 0;
    for (;;) {
        int code = Edit_Prop_Sheet();
        if (code == 7 || code == 8) {
            // The box just clicked has already changed its own value, so the other takes the
            // opposite: clearing save (0) sets load to 1.
            if (code == 8) load = save ? 0 : 1;
            else save = load ? 0 : 1;
            modes();
        } else if (code == 2 && entries) {
            // The list opens over the field and its button, which are hidden
            // under it until it closes: one member at a time on that place.
            Change_Activity_PS(field, 0);
            Change_Activity_PS(drop, 0);
            Change_Position_PS(list, x1 + 83, y1 + 44);
            Change_Activity_PS(list, 1);
            // A negative result leaves the text field as it was. A chosen name is padded to the
            // field's 29 characters.
            if (Quick_Edit_Prop_Sheet(list) >= 0 && selection >= 0 && selection < e.count())
                std::snprintf(text, sizeof text, "%-29.29s", e.name(selection));
            // Closed: the list back to its place, then the field and button.
            Change_Activity_PS(list, 0);
            Change_Position_PS(list, x1 + 82, y1 + 73);
            Change_Activity_PS(list, -1);
            {
                PS_Keep_Fg keep;
                PS_Box(1, x1 + 328, y1 + 44, x1 + 355, y1 + 64);
            }
            // The same rectangle as drawn at the opening; the list lay over it, so it has to be
            // drawn again.
            Draw_Funny_Area_to_PS(1, x1 + 333, y1 + 44, x1 + 355, y1 + 64, 0);
            Change_Activity_PS(drop, 1);
            Change_Activity_PS(field, 1);
            Activate_Prop_Sheet();
        } else if (code == 1 && entries) {
            organiser(file, type, e, &selection, library);
            // The organiser and the rename sheet have defined their own members meanwhile. The
            // shared count is set back to this sheet before its list is filled.
            PS_Member_Count = PS_Current()->capacity;
            fill_list(list, e);
            if (e.count() == 0) save = 1, load = 0;
            modes();
            Draw_List_Member(PS_Added_Member(list));
        } else if (code == 4) {
            if (save) {
                std::string t(text, 29);
                if (t.find_first_not_of(' ') == std::string::npos) {
                    PS_Tabel_Message("Zur Speicherung der Daten", CP850("muß eine Bezeichnung"),
                                     "angegeben werden.");
                    // A name of blanks alone leaves the sheet open for another try.
                    continue;
                }
                std::snprintf(name, 30, "%.29s", text);
                blank_trail(name);
                result = 1;
            } else {
                // Without a valid selection the OK button does nothing and the sheet stays open.
                if (selection < 0 || selection >= e.count()) continue;
                std::snprintf(name, 30, "%.29s", e.name(selection));
                result = 2;
            }
            break;
        } else if (code == 6) {
            break;
        }
    }
    Undefine_Prop_Sheet();
    g_lib_cx += dx, g_lib_cy += dy;
    return result;
}

void Run_Prop_Sheet_Library(int type) {
    const char* dram_value = QVEGetEnv("DRAM");
    std::string dram = dram_value ? dram_value : "";
    std::string library;
    // The first source that exists wins, even if its name then proves unusable: the edited sheet's
    // own library, the name set by the program, the current object's program name.
    if (const char* own = PS_Editor_Sheet_Library()) library = own;
    else if (g_libname_set) library = g_libname;
    else if (const char* program = CurOb_Programname()) library = program;
    // With none of the three sources library is still empty, and plain_name refuses it here before
    // a file is opened.
    if (dram.empty() || !plain_name(library)) return access_message();
    std::string path = dram + "\\" + library;
    int file = QVEKeyFileOpen(path.c_str());
    if (file < 0) return access_message();
    char name[40] = {0};
    int r = Edit_CopyAction_of_PS(file, type, name, library.c_str());
    QVE_KEY_DATA kd;
    if (r == 1) {
        // An existing entry of that name is reused, so saving again under it replaces its
        // contents; a new key is made only when the search fails.
        if (QVEKeyFileSearch(file, type, name, &kd) != 0 &&
            QVEKeyFileNew(file, type, name, &kd) != 0) {
            // From the opening on, each way out has to close the file, the early returns included.
            QVEKeyFileClose(file);
            return access_message();
        }
        kd.pos = 0;
        // Must come after the library sheet has been taken down, because the record is made from
        // whatever sheet PS_Current gives.
        Save_Prop_Sheet_Contents(kd);
    } else if (r == 2) {
        // Searched anew by name, as the library sheet hands back the name alone and not the key
        // data.
        if (QVEKeyFileSearch(file, type, name, &kd) != 0) {
            QVEKeyFileClose(file);
            return access_message();
        }
        kd.pos = 0;
        Load_Prop_Sheet_Contents(kd);
    }
    // Reached after saving, loading and a cancel (r = 0) alike.
    QVEKeyFileClose(file);
}
