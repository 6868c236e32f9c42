// "nachweis.def": the verification definitions, the colour table and the
// display structure. Read once per process; "nachweis.val" follows.
#include "nwdef.h"

#include "nwmsg.h"
#include "nwval.h"
#include "ptrarr.h"
#include "qvecurob.h"
#include "qvehelp.h"
#include "qvetext.h"

#include <plat/path.h>
#include <plat/text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Loads "nachweis.def" front to back into a linked list of definitions, a colour table and a tree
// of display nodes. Read_Nachweis_Def drives it: an optional help file name, then definitions
// until one fails to read or stays incomplete, then the colour and structure chapters. The order
// matters, because tree nodes copy names from the definitions and colour values from the table as
// they are made. Free_Nachweis_Def empties these globals and clears the flag that makes later
// reads return at once.
NACHWEIS_DEFINITION* Nachweis_Definitions = nullptr;
STRUCTURE_NODE* Nachweis_Structure = nullptr;
uint32_t Nachweis_Colors[NACHWEIS_DEF_COLORS] = {};
char Nachweis_Help_File[300] = "";

namespace {

const char* const kModule = "nwdef";
bool g_loaded = false;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// A text of the file that may be empty: Read_Quoted_String answers 0 both
// for an empty text and a missing delimiter, so the delimiter is looked at.
bool read_field(FILE* f, char* buffer, int size) {
    buffer[0] = 0;
    int c = Skip_Blanks(f);
    if (c != QVE_TEXT_OPEN) {
        if (c != EOF) std::ungetc(c, f);
        return false;
    }
    std::ungetc(c, f);
    return Read_Quoted_String(f, buffer, size, QVE_TEXT_OPEN, QVE_TEXT_CLOSE) >= 0;
}

// Reads either "#", which stands for the range 0 to 0, or "(low high" and one closing character
// that is consumed without being compared.
bool read_range(FILE* f, NACHWEIS_DEF_BUTTON* b) {
    int c = Skip_Blanks(f);
    if (c == '#') {
        b->low = b->high = 0;
        return true;
    }
    if (c != '(') return false;
    if (std::fscanf(f, "%d%d", &b->low, &b->high) != 2) return false;
    return std::fgetc(f) != EOF;
}

// One button after its id; false on a format error.
bool read_button(FILE* f, NACHWEIS_DEF_BUTTON* b) {
    for (;;) {
        int c = Skip_Blanks(f);
        if (c == 'A') {
            if (std::fscanf(f, "%d", &b->default_value) != 1) return false;
            b->type = NWDEF_BUTTON_VALUE2;
            if (std::fscanf(f, "%d%d", &b->int1, &b->int2) != 2) return false;
            if (!read_range(f, b)) return false;
        } else if (c == 'L') {
            if (std::fscanf(f, "%d", &b->default_value) != 1) return false;
            b->type = NWDEF_BUTTON_VALUE;
            if (!read_range(f, b)) return false;
        } else if (c == 'T') {
            b->type = NWDEF_BUTTON_TEXT;
            if (std::fscanf(f, "%d%d", &b->extra_height, &b->int2) != 2) return false;
        } else if (c == 'Y') {
            // An extra height in front: the button's id comes again.
            if (std::fscanf(f, "%d", &b->extra_height) != 1) return false;
            // After "Y 12 7 L" the extra height is 12, the id is 7, and the loop turns once more
            // to take L as the real button type.
            if (std::fscanf(f, "%d", &b->id) != 1) return false;
            continue;
        } else {
            return false;
        }
        break;
    }
    if (std::fscanf(f, "%d", &b->width) != 1) return false;
    return read_field(f, b->text, sizeof b->text);
}

// The buffer must hold width + 1 bytes. A three-letter name padded to 50 gets 47 blanks and its
// terminator at index 50; a longer one is cut there.
void pad_name(char* name, int width) {
    size_t n = std::strlen(name);
    if (n > size_t(width)) n = size_t(width);
    std::memset(name + n, ' ', size_t(width) - n);
    name[width] = 0;
}

// A help file name from the file is joined to the data path: only a plain
// name, never a path that leads elsewhere.
bool plain_file_name(const char* name) {
    if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strchr(name, ':')) return false;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) return false;
    return true;
}

// Null means that no definition starts here or that memory ran out; otherwise the caller owns the
// result. With *complete false the definition holds only what was read before the stop, and the
// stream no longer stands at the start of a next one.
NACHWEIS_DEFINITION* read_definition(FILE* f, bool* complete) {
    *complete = false;
    int32_t v[11];
    if (std::fscanf(f, "%d%i%i%i%i%i%i%i%i%i%i", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                    &v[7], &v[8], &v[9], &v[10]) != 11)
        return nullptr;
    auto* d = static_cast<NACHWEIS_DEFINITION*>(
        Alloc_With_Source(kModule, __LINE__, __func__, sizeof(NACHWEIS_DEFINITION)));
    if (!d) return nullptr;
    // Early returns below rely on these zeros: n_buttons stays 0 until the whole button list is
    // read, and append_definition needs a null next.
    std::memset(d, 0, sizeof *d);
    std::memcpy(d->values, v, sizeof v);
    read_field(f, d->name, sizeof d->name);
    pad_name(d->name, 50);
    read_field(f, d->text2, sizeof d->text2);
    read_field(f, d->text3, sizeof d->text3);
    if (std::fscanf(f, "%d%d%d", &d->values2[0], &d->values2[1], &d->values2[2]) != 3) return d;
    int slot = 0, read = 0;
    for (;;) {
        int id;
        if (std::fscanf(f, "%d", &id) != 1 || id < 0) break;
        NACHWEIS_DEF_BUTTON b{};
        b.id = id;
        if (!read_button(f, &b)) return d;
        d->buttons[slot] = b;
        ++read;
        // slot stops at the last index, so further buttons are still parsed to keep the stream in
        // step, each overwriting the last element; read counts them all and is capped below.
        if (slot == NACHWEIS_DEF_MAX_BUTTONS - 1)
            plat_message(stdout, "maximale Anzahl von <IndivNachweisPropsButtons> erreicht!!\n");
        else
            ++slot;
    }
    d->n_buttons = read < NACHWEIS_DEF_MAX_BUTTONS ? read : NACHWEIS_DEF_MAX_BUTTONS;
    if (d->n_buttons) Compute_Panel_Size(d);
    int entries = 0;
    if (std::fscanf(f, "%d", &entries) != 1) entries = 0;
    for (int i = 0; i < entries; ++i) {
        int code, value;
        char text[41];
        if (std::fscanf(f, "%d%d", &code, &value) != 2) break;
        if (!read_field(f, text, sizeof text)) break;
        // Surplus entries are read and dropped, so that the factor behind them is still found.
        if (d->n_entries < NACHWEIS_DEF_MAX_ENTRIES) {
            d->entry_code[d->n_entries] = code;
            d->entry_value[d->n_entries] = value;
            std::memcpy(d->entry_text[d->n_entries], text, sizeof text);
            ++d->n_entries;
        }
    }
    if (std::fscanf(f, "%lf", &d->factor) == 1) *complete = true;
    return d;
}

// Appending keeps the file order, so of two definitions of the same kind Find_Nachweis_Definition
// returns the one that came first.
void append_definition(NACHWEIS_DEFINITION* d) {
    NACHWEIS_DEFINITION** at = &Nachweis_Definitions;
    while (*at)
        at = &(*at)->next;
    *at = d;
}

STRUCTURE_NODE* new_node(void) {
    auto* n = static_cast<STRUCTURE_NODE*>(
        Alloc_With_Source(kModule, __LINE__, __func__, sizeof(STRUCTURE_NODE)));
    if (!n) return nullptr;
    std::memset(n, 0, sizeof *n);
    n->flags = 4096;
    n->colors[0] = int32_t(kBlack);
    n->colors[1] = int32_t(kBlack);
    n->colors[2] = int32_t(kWhite);
    n->colors[3] = int32_t(kBlack);
    return n;
}

} // namespace

int Nachweis_Def_Loaded(void) {
    return g_loaded ? 1 : 0;
}

// Siblings are walked in the loop and children by recursion, so the stack depth follows the
// nesting and not the number of nodes. next is fetched before its node is freed.
void Free_Structure(STRUCTURE_NODE* node) {
    while (node) {
        STRUCTURE_NODE* next = node->next;
        Free_Structure(node->child);
        Free_With_Source(kModule, __LINE__, __func__, node);
        node = next;
    }
}

void Free_Nachweis_Def(void) {
    while (Nachweis_Definitions) {
        NACHWEIS_DEFINITION* next = Nachweis_Definitions->next;
        Free_With_Source(kModule, __LINE__, __func__, Nachweis_Definitions);
        Nachweis_Definitions = next;
    }
    Free_Structure(Nachweis_Structure);
    Nachweis_Structure = nullptr;
    std::memset(Nachweis_Colors, 0, sizeof Nachweis_Colors);
    Nachweis_Help_File[0] = 0;
    g_loaded = false;
}

NACHWEIS_DEFINITION* Find_Nachweis_Definition(int kind) {
    for (NACHWEIS_DEFINITION* d = Nachweis_Definitions; d; d = d->next)
        if (d->values[0] == kind) return d;
    return nullptr;
}

// Width is that of the widest button, at least 170; height is 90 plus 19 and the extra height for
// each button. A value button of width 60 with a text 80 wide needs 60 + 80 + 70 = 210; two
// buttons without extra height give 90 + 38 = 128.
void Compute_Panel_Size(NACHWEIS_DEFINITION* d) {
    if (!d) return;
    int width = 170, height = 90;
    for (int i = 0; i < d->n_buttons && i < NACHWEIS_DEF_MAX_BUTTONS; ++i) {
        const NACHWEIS_DEF_BUTTON& b = d->buttons[i];
        int candidate = 0;
        if (b.type == NWDEF_BUTTON_VALUE || b.type == NWDEF_BUTTON_VALUE2)
            candidate = b.width + Text_Width_in_Font(b.text, 0x1000) + 70;
        else if (b.type == NWDEF_BUTTON_TEXT)
            candidate = b.width + Text_Width_in_Font(b.text, 0x1000) + 50;
        height += b.extra_height + 19;
        if (candidate > width) width = candidate;
    }
    d->panel_width = width;
    d->panel_height = height;
}

// Without a stream it makes the root; otherwise it reads one node behind its "*" (kind 1, a
// definition id) or "+" (a name of its own). The caller links the node and owns it.
STRUCTURE_NODE* Read_Nachweis_Def_Structure(FILE* f, int node_kind) {
    STRUCTURE_NODE* n = new_node();
    if (!n) return nullptr;
    if (!f) {
        n->root = 1;
        std::strcpy(n->name, "ROOT");
        return n;
    }
    if (node_kind == 1) {
        if (std::fscanf(f, "%d", &n->kind) != 1 || n->kind <= 0) {
            plat_message(stdout, "Formatfehler in Nachweis.def (Kap. STRUCTURE); Nachweis-Id?\n");
            Free_With_Source(kModule, __LINE__, __func__, n);
            return nullptr;
        }
        const NACHWEIS_DEFINITION* d = Find_Nachweis_Definition(n->kind);
        // The name is copied, so the definitions must be loaded first; an id without a definition
        // shows question marks but keeps its node.
        std::snprintf(n->name, sizeof n->name, "%s", d ? d->name : "????????");
    } else {
        read_field(f, n->name, sizeof n->name);
    }
    int v[5];
    // One character is dropped unchecked on either side of the five numbers. In "12(1 0 3 -1 2)"
    // the bracket must follow the id directly: a blank would be dropped in its place and the scan
    // would stop at the bracket.
    std::fgetc(f);
    if (std::fscanf(f, "%d%d%d%d%d", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5) {
        Free_With_Source(kModule, __LINE__, __func__, n);
        return nullptr;
    }
    std::fgetc(f);
    if (v[0]) n->flags |= 0x10000;
    // An index outside the table, such as -1, leaves the default colour from new_node in that
    // slot.
    for (int i = 0; i < 4; ++i)
        if (v[i + 1] >= 0 && v[i + 1] < NACHWEIS_DEF_COLORS)
            n->colors[i] = int32_t(Nachweis_Colors[v[i + 1]]);
    return n;
}

int Read_Nachweis_Def_Chapters(FILE* f) {
    if (!f) return 0;
    if (!Seek_Marker_Line(f, "#COLORS", 1)) return 0;
    char line[300];
    // The first line without four numbers, or with a negative index, ends the table; an index
    // beyond the table is skipped. Red lies in the lowest byte: 255 128 0 becomes 0x0080FF.
    while (std::fgets(line, sizeof line, f)) {
        int index, r, g, b;
        if (std::sscanf(line, "%d%d%d%d", &index, &r, &g, &b) != 4 || index < 0) break;
        if (index < NACHWEIS_DEF_COLORS)
            Nachweis_Colors[index] =
                uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
    }
    if (!Seek_Marker_Line(f, "#STRUCTURE", 1)) return 0;
    Free_Structure(Nachweis_Structure);
    Nachweis_Structure = Read_Nachweis_Def_Structure(nullptr, 0);
    if (!Nachweis_Structure) return 0;
    STRUCTURE_NODE* current = Nachweis_Structure;
    // child_next tells whether the next node hangs under current or beside it; it starts true so
    // that the first node goes under the root. With A { B C } D, B goes under A, C beside B, and
    // after the closing brace D beside A.
    bool child_next = true;
    for (;;) {
        int c = Skip_Blanks(f);
        if (c == EOF) return 0;
        // Only a following "#" counts as a regular end; on the other returns the nodes linked so
        // far stay in Nachweis_Structure.
        if (c == '#') return 1;
        if (c == '{') {
            child_next = true;
            continue;
        }
        if (c == '}') {
            if (child_next)
                child_next = false; // an empty pair of braces
            else if (current->parent)
                current = current->parent;
            continue;
        }
        if (c != '*' && c != '+') {
            plat_message(stdout,
                         "Formatfehler in Nachweis.def (Kap. STRUCTURE); erwarte * + { }\n");
            return 0;
        }
        STRUCTURE_NODE* n = Read_Nachweis_Def_Structure(f, c == '*' ? 1 : 2);
        if (!n) return 0;
        if (child_next) {
            n->parent = current;
            STRUCTURE_NODE** at = &current->child;
            while (*at)
                at = &(*at)->next;
            *at = n;
        } else {
            n->parent = current->parent;
            current->next = n;
        }
        current = n;
        child_next = false;
    }
}

int Read_Nachweis_Def(void) {
    if (g_loaded) return 1;
    const char* data = CurOb_Privat_Datapath();
    std::string base = data ? data : "";
    std::string path = base + "\\nachweis.def";
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) {
        const char* lines[2] = {CP850("Dateieröffungsfehler:"), path.c_str()};
        Rule_Message("Nachweis.def", lines, 2);
        return 0;
    }
    char help[256];
    if (read_field(f, help, sizeof help) && help[0]) {
        if (plain_file_name(help)) {
            std::snprintf(Nachweis_Help_File, sizeof Nachweis_Help_File, "%s\\%s", base.c_str(),
                          help);
            Append_Helpfile(Nachweis_Help_File);
        } else {
            plat_message(stdout,
                         "Nachweis.def: Hilfedatei \"%s\" ist kein einfacher Dateiname und bleibt "
                         "unbeachtet\n",
                         help);
        }
    }
    for (;;) {
        bool complete;
        NACHWEIS_DEFINITION* d = read_definition(f, &complete);
        if (!d) break;
        append_definition(d);
        if (!complete) break;
    }
    Read_Nachweis_Def_Chapters(f);
    std::fclose(f);
    // Set before the call below, so that code asking Nachweis_Def_Loaded from there gets 1 and a
    // nested read returns at once.
    g_loaded = true;
    Read_Nachweis_Val();
    return 1;
}
