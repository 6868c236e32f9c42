// Tables: the table and column records, the line store (one array per
// column, one of line ids and one of lock values, all in line order and all
// of the same length once the table has been checked), the functions that
// define, fill, query and empty tables, the consistency check, the line
// operations of the table editor and the columns' choice lists.
#include "sheet_int.h"

#include "qvetabel.h"

#include "qvefont.h"
#include "qvemenu.h"
#include "plat/text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// These three stay unset until the first Add_Tabel_to_PS of the process fills them in; code that
// draws a table can rely on them because no table exists before that.
PX_COLOR TABEL_CELL_CI, TABEL_MARK_CI, TABEL_EDIT_MARK_CI;
// The text pointer of the entry last picked from a column's choice list. choice_chosen copies only
// the pointer, so the characters stay where the menu has them.
const char* TABEL_CHOICE;
int TABEL_PENDING_KEY;
TABEL_POLL_FCT TABEL_POLL_INFO_FUNC;
TABEL_TEXTBUF_FCT TABEL_TEXTBUF_INFO_FUNC;
void* TABEL_STAY_IN_TAB_MODE;
// Counts down the requests that may still succeed: -1 switches the counter off, 2 lets two
// requests through and refuses the third. At 0 it stays at 0, so later requests are refused too
// until the value is set anew.
int PS_Tabel_Fail_After = -1;

namespace {

bool g_colours_set = false;

// Every allocation of the line store goes through here, so that a test can
// let the n-th one fail.
void* store_alloc(void* old, size_t bytes) {
    // A refusal looks like a failed realloc: the result is null and the old block stays valid,
    // which lets reserve keep its array as it was.
    if (PS_Tabel_Fail_After == 0) return nullptr;
    if (PS_Tabel_Fail_After > 0) --PS_Tabel_Fail_After;
    return std::realloc(old, bytes);
}

// Room for `need` elements in an array of capacity *cap.
template <class T> bool reserve(T*& array, int* cap, int need) {
    if (need <= *cap) return true;
    // Grows by doubling so that filling line by line does not reallocate each time: the first
    // request gives 16, and 17 elements at capacity 16 give 32. The new elements are not
    // initialised, and the old ones are moved bytewise.
    int next = std::max({need, *cap * 2, 16});
    T* grown = static_cast<T*>(store_alloc(array, size_t(next) * sizeof(T)));
    // Array and capacity are changed only after success, so a caller may return at once on false
    // and still have a consistent list.
    if (!grown) return false;
    array = grown;
    *cap = next;
    return true;
}

// A block of text buffers of one column.
struct TextBlock {
    // A block hangs either in text_blocks (in use) or in spare_blocks (empty, kept for refilling);
    // this one link serves both lists.
    TextBlock* next;
    // slots is how many buffers the block has room for, used how many were handed out in order.
    // Buffers given back do not lower used; they go through the column's free_texts.
    int slots, used;
    // The buffers follow the header in the same allocation, each width + 1 bytes long, so freeing
    // the block frees its texts too.
    char* data() { return reinterpret_cast<char*>(this + 1); }
};

// A text buffer of the column holding text (cut, blank-padded), or null.
// Buffers come from the column's blocks: a line costs no allocation of
// its own.
char* take_text(PS_TABEL_COLUMN* c, const char* text) {
    // Each buffer counts as one request here, even when no memory is allocated for it. A test can
    // thus stop between two cells of the same block.
    if (PS_Tabel_Fail_After == 0) return nullptr;
    if (PS_Tabel_Fail_After > 0) --PS_Tabel_Fail_After;
    int w = std::max(c->width, 0);
    char* b = nullptr;
    // Sources are tried from cheapest to dearest: a buffer given back, the next slot of the top
    // block, a spare block, and only then malloc.
    if (c->free_count > 0) {
        b = c->free_texts[--c->free_count];
    } else {
        TextBlock* top = static_cast<TextBlock*>(c->text_blocks);
        if (!top || top->used == top->slots) {
            TextBlock* nb = static_cast<TextBlock*>(c->spare_blocks);
            if (nb) {
                c->spare_blocks = nb->next;
            } else {
                // Block sizes run 64, 128, 256 and so on up to 65536 buffers, so long tables need
                // few allocations.
                int slots = top ? std::min(top->slots * 2, 1 << 16) : 64;
                nb = static_cast<TextBlock*>(
                    std::malloc(sizeof(TextBlock) + size_t(slots) * size_t(w + 1)));
                if (!nb) return nullptr;
                nb->slots = slots;
            }
            nb->next = top;
            nb->used = 0;
            c->text_blocks = top = nb;
        }
        // With width 10 a buffer takes 11 bytes, so the third one starts at byte 22. Since spare
        // blocks are used again with the same step, a column's width must not change while it has
        // blocks.
        b = top->data() + size_t(top->used++) * size_t(w + 1);
    }
    // Text longer than the column is cut and null counts as empty. At width 5, "ab" becomes "ab"
    // and three blanks, with the closing zero at index 5.
    int n = text ? int(strnlen(text, size_t(w))) : 0;
    if (n > 0) std::memcpy(b, text, size_t(n));
    std::memset(b + n, ' ', size_t(w - n));
    b[w] = 0;
    return b;
}

// A buffer given back to its column (null: nothing).
void give_text(PS_TABEL_COLUMN* c, char* b) {
    // Lets Insert_Tabel_Line hand back its whole list after a shortage, including entries for
    // which no buffer was taken.
    if (!b) return;
    if (c->free_count == c->free_capacity) {
        int cap = std::max(16, c->free_capacity * 2);
        char** grown = static_cast<char**>(std::realloc(c->free_texts, size_t(cap) * sizeof(char*)));
        if (!grown) return; // kept in its block until the column goes
        c->free_texts = grown;
        c->free_capacity = cap;
    }
    c->free_texts[c->free_count++] = b;
}

// Overwrites an existing buffer of width + 1 bytes. memmove allows text to point into that same
// buffer, as it may when a caller passes on what Get_Text_Column_of_Tabel returned.
void put_text(char* buffer, const char* text, int width) {
    int n = text ? int(strnlen(text, size_t(width))) : 0;
    if (n > 0) std::memmove(buffer, text, size_t(n));
    std::memset(buffer + n, ' ', size_t(width - n));
    buffer[width] = 0;
}

// Turns a member number into its table record. Type and data are checked before the cast, so a
// column's number passed by mistake gives the message and null rather than a misread record.
PS_TABEL* tabel_of(int index, const char* fn, const char* entry = "'tabel'-Entry") {
    PS_MEMBER* m = PS_Added_Member(index);
    if (!m || m->type != PS_TABLE || !m->data) {
        std::printf("%s: illegal %s!\n", fn, entry);
        return nullptr;
    }
    return static_cast<PS_TABEL*>(m->data);
}

PS_TABEL_COLUMN* column_of(int index, const char* fn) {
    PS_MEMBER* m = PS_Added_Member(index);
    if (!m || m->type != PS_TABLE_COLUMN || !m->data) {
        std::printf("%s: illegal Column-Entry!\n", fn);
        return nullptr;
    }
    return static_cast<PS_TABEL_COLUMN*>(m->data);
}

// A column of the kind, or null after the function's message.
PS_TABEL_COLUMN* column_of_kind(int index, int kind, const char* fn, const char* wrong) {
    PS_TABEL_COLUMN* c = column_of(index, fn);
    if (c && c->kind != kind) {
        std::printf("%s:%s wrong Column-Type!\n", fn, wrong);
        return nullptr;
    }
    return c;
}

// Empties a column; its memory stays for the next filling.
void empty_cells(PS_TABEL_COLUMN* c) {
    // Moving the blocks one by one turns their order round: in use they hang newest first, as
    // spares the oldest and smallest comes first. A refill therefore takes 64, 128, 256 in the
    // same order as the first filling.
    while (TextBlock* b = static_cast<TextBlock*>(c->text_blocks)) {
        c->text_blocks = b->next;
        b->next = static_cast<TextBlock*>(c->spare_blocks);
        c->spare_blocks = b;
    }
    // The entries of free_texts point into blocks that are now spare. If they were kept, one
    // buffer could be handed out twice, once from here and once from its block.
    c->free_count = 0;
    c->count = 0;
}

void free_cells(PS_TABEL_COLUMN* c) {
    // Puts the blocks in use onto the spare list first, so that the one loop below frees them all.
    empty_cells(c);
    for (TextBlock* b = static_cast<TextBlock*>(c->spare_blocks); b;) {
        TextBlock* next = b->next;
        std::free(b);
        b = next;
    }
    c->spare_blocks = nullptr;
    std::free(c->free_texts);
    c->free_texts = nullptr;
    c->free_count = c->free_capacity = 0;
    std::free(c->cells.doub);
    c->cells.doub = nullptr;
    c->count = c->capacity = 0;
}

// Frees the menu and its item array but not the entry texts, which are the caller's strings.
void free_choice_list(PS_TABEL_COLUMN* c) {
    if (!c->choice_list) return;
    std::free(c->choice_list->items);
    std::free(c->choice_list);
    c->choice_list = nullptr;
}

// Cuts a column to n cells.
void cut_column(PS_TABEL_COLUMN* c, int n) {
    // The text buffers of the lines cut off go back to the column before count drops, because
    // afterwards nothing would point to them.
    if (c->kind == 2)
        for (int i = n; i < c->count; ++i) give_text(c, c->cells.text[i].text);
    c->count = std::min(c->count, n);
}

// The value a new or padded cell of a double column takes.
PS_TABEL_DOUB_CELL new_doub(const PS_TABEL_COLUMN* c, bool appended) {
    // The offset applies only to a line appended after an existing one: with a last value of 5.0
    // and an offset of 2.5 the new cell gets 7.5. The first line, inserted lines and padding take
    // the plain default. It must be called before count grows, as it reads the last cell.
    PS_TABEL_DOUB_CELL d{1, c->default_value};
    if (appended && c->offset_on && c->count > 0)
        d.value = c->cells.doub[c->count - 1].value + c->default_offset;
    return d;
}

// Pads a column to n cells with the column's defaults; false when memory
// ran out on the way (the cells made so far stay).
bool pad_column(PS_TABEL_COLUMN* c, int n) {
    if (c->count >= n) return true;
    if (c->kind == 1) {
        // A double column is padded wholly or not at all, while a text column can stop halfway
        // when a buffer is missing. Check_Tabel therefore reads count afterwards instead of
        // relying on the result.
        if (!reserve(c->cells.doub, &c->capacity, n)) return false;
        while (c->count < n) {
            PS_TABEL_DOUB_CELL d = new_doub(c, false);
            c->cells.doub[c->count++] = d;
        }
        return true;
    }
    if (!reserve(c->cells.text, &c->capacity, n)) return false;
    while (c->count < n) {
        char* b = take_text(c, c->default_text);
        if (!b) return false;
        c->cells.text[c->count++].text = b;
    }
    return true;
}

// Lock values can be filled in without Add_Lock_Column_to_Tabel, so a list that has entries must
// be kept in step with the lines just like one that was asked for.
bool has_locks(const PS_TABEL* t) { return t->lock_on || t->lock_count > 0; }

void memory_message() {
    Init_Message();
    Fill_Message(CP850("Der derzeitige Speicherzustand läßt"));
    Fill_Message("die angeforderte Aktion nicht zu.");
    Fill_Message("Brechen Sie die Bearbeitung des");
    Fill_Message("Eigenschaftsblattes ab und verlassen");
    Fill_Message("Sie die aktuelle QVE-Anwendung.");
    Draw_Message();
}

void choice_chosen() { TABEL_CHOICE = MENUE_EXEC_TEXT; }

// n must be the length of text. An entry shorter than that does not match. Without regard to case
// only ASCII letters are folded; bytes from 128 up must be equal, so umlauts still differ by case.
bool starts_with(const char* entry, const char* text, size_t n, int ignore_case) {
    if (!ignore_case) return std::strncmp(entry, text, n) == 0;
    for (size_t i = 0; i < n; ++i) {
        if (!entry[i]) return false;
        unsigned char a = static_cast<unsigned char>(entry[i]);
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (a < 128 && b < 128 ? std::tolower(a) != std::tolower(b) : a != b) return false;
    }
    return true;
}

int add_column(int x, int y, int activity, int tabel, int width, int kind, const char* fn) {
    PS_TABEL* t = tabel_of(tabel, fn);
    if (!t) return -1;
    // The record holds a hundred columns; a further one has no place.
    if (t->column_count >= PS_TABEL_MAX_COLUMNS) {
        std::printf("%s: illegal 'tabel'-Entry!\n", fn);
        return -1;
    }
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_TABEL_COLUMN* c = static_cast<PS_TABEL_COLUMN*>(std::calloc(1, sizeof(PS_TABEL_COLUMN)));
    // The new member is counted only at the end of the function, so leaving here does not add a
    // half-made member to the sheet.
    if (!c) return -1;
    // Table and column point at each other: the column finds its table here, and the table lists
    // the column in the order of adding. The first one added sets the length in Check_Tabel.
    c->tabel = t;
    c->x = x, c->y = y;
    c->activity = activity;
    c->inactive_colour = PS_Sheet_Color(4);
    c->kind = kind;
    c->width = std::max(width, 0);
    t->columns[t->column_count++] = c;
    m->x1 = x, m->y1 = y;
    m->x2 = x + c->width * PS_Char_Width + 16;
    // The height follows the visible lines, not the filled ones: 5 lines with a character height
    // of 14 give 5 * 16 + 9 = 89 pixels.
    m->y2 = y + t->visible * (PS_Char_Height + 2) + 9;
    m->type = PS_TABLE_COLUMN;
    m->return_code = 0;
    m->aux1 = m->aux2 = 0;
    m->padded = 1;
    m->activity = m->initial_activity = activity;
    m->action_state = 0;
    m->dont_copy = 0;
    m->data = c;
    ++PS_Member_Count;
    return index;
}

} // namespace

// ---- definition ----------------------------------------------------------------------------

int Add_Tabel_to_PS(int spare, int visible, int max_lines) {
    int index = 0;
    PS_MEMBER* m = PS_New_Slot(&index);
    if (!m) return -1;
    PS_TABEL* t = static_cast<PS_TABEL*>(std::calloc(1, sizeof(PS_TABEL)));
    if (!t) return -1;
    if (!g_colours_set) {
        TABEL_CELL_CI = Nearest_Color_Index(235, 245, 225);
        TABEL_MARK_CI = 0x1000009F;
        TABEL_EDIT_MARK_CI = 0x100000A7;
        g_colours_set = true;
    }
    t->spare = spare;
    t->visible = visible;
    t->max_lines = max_lines;
    t->active = 1;
    // -1 means that no lines are marked; Destroy_Tabel_Contents goes back to the same state.
    t->mark_start = t->mark_end = -1;
    t->member = m;
    // The table's own member has an empty rectangle and activity -1; the area on the screen
    // belongs to the column members.
    m->x1 = m->y1 = m->x2 = m->y2 = 0;
    m->type = PS_TABLE;
    m->return_code = 0;
    m->aux1 = m->aux2 = 0;
    m->padded = 1;
    m->activity = m->initial_activity = -1;
    m->action_state = 0;
    m->dont_copy = 0;
    m->data = t;
    ++PS_Member_Count;
    return index;
}

int Add_Doub_Column_to_Tabel(int x, int y, int activity, int tabel, int width, const char* format,
                             double default_value) {
    int index = add_column(x, y, activity, tabel, width, 1, "Add_Doub_Column_to_Tabel");
    if (index < 0) return -1;
    PS_TABEL_COLUMN* c = static_cast<PS_TABEL_COLUMN*>(PS_Added_Member(index)->data);
    // Only the pointer is kept, so the format string must live as long as the column.
    c->format = format;
    c->default_value = default_value;
    return index;
}

int Add_Text_Column_to_Tabel(int x, int y, int activity, int tabel, int width) {
    return add_column(x, y, activity, tabel, width, 2, "Add_Text_Column_to_Tabel");
}

int Add_Lock_Column_to_Tabel(int tabel, void (*lock_callback)()) {
    PS_TABEL* t = tabel_of(tabel, "Add_Lock_Column_to_Tabel");
    if (!t) return -1;
    // Locks are not a column member: nothing is added to the sheet or to the table's columns, and
    // the result is 1 for success, not a member number.
    t->lock_on = 1;
    t->lock_callback = lock_callback;
    return 1;
}

void Add_Count_Column_to_Tabel(int count_x, int count_y, int digits, int tabel) {
    PS_TABEL* t = tabel_of(tabel, "Add_Count_Column_to_Tabel");
    if (!t) return;
    t->count_on = 1;
    t->count_x = count_x, t->count_y = count_y, t->count_digits = digits;
}

int Set_Doub_Columns_Default_Offset(int column, double offset) {
    PS_TABEL_COLUMN* c = column_of_kind(column, 1, "Set_Doub_Columns_Default_Offset", "");
    if (!c) return 0;
    c->offset_on = 1;
    c->default_offset = offset;
    return 1;
}

void Set_Text_Column_Defaultstring(int column, const char* text) {
    // The pointer is kept and read again whenever a line is made, so the string must outlive the
    // column. Null gives blank cells.
    if (PS_TABEL_COLUMN* c = column_of(column, "Set_Text_Column_Defaultstring"))
        c->default_text = text;
}

void Set_Column_Deactiv_Color(int column, PX_COLOR colour) {
    if (PS_TABEL_COLUMN* c = column_of(column, "Set_Column_Deactiv_Color"))
        c->inactive_colour = colour;
}

void Set_Column_Activity(PS_MEMBER* column, int activity) {
    // Changes the column record only. The activity in the member, which add_column set to the same
    // value, stays as it is.
    if (column && column->data) static_cast<PS_TABEL_COLUMN*>(column->data)->activity = activity;
}

void Set_Tabel_Column_ReturnCode(int column, int code) {
    // The code is stored in the sheet member, not in the column record; column_of serves only to
    // check the number.
    if (column_of(column, "Set_Tabel_Column_ReturnCode")) PS_Added_Member(column)->return_code = code;
}

void Set_Tabel_to_Constant_Size(int tabel, int value) {
    if (PS_TABEL* t = tabel_of(tabel, "Set_Tabel_to_Constant_Size")) t->constant_size = value;
}

void Connect_SelectMenue_to_TabelColumn(int column, int argc, char** argv) {
    PS_TABEL_COLUMN* c = column_of(column, "Connect_SelectMenue_to_TabelColumn");
    if (!c || argc < 0) return;
    QVE_MENUE* menu = static_cast<QVE_MENUE*>(std::calloc(1, sizeof(QVE_MENUE)));
    // At least one item is requested, because calloc may return null for a size of zero and an
    // empty list would then look like a shortage of memory.
    QVE_MENUE_ITEM* items =
        static_cast<QVE_MENUE_ITEM*>(std::calloc(size_t(std::max(argc, 1)), sizeof(QVE_MENUE_ITEM)));
    if (!menu || !items) {
        std::free(menu);
        std::free(items);
        return;
    }
    int longest = 0;
    for (int i = 0; i < argc; ++i) {
        // The items take over the text pointers from argv: the strings must stay alive as long as
        // the list, the argv array itself need not. A null text is allowed and skipped when
        // measuring.
        items[i] = QVE_MENUE_ITEM{argv ? argv[i] : nullptr, 1, nullptr, 0, nullptr, choice_chosen};
        if (items[i].text) longest = std::max(longest, int(std::strlen(items[i].text)));
    }
    menu->n = argc;
    menu->reserved[0] = longest;
    menu->reserved[3] = 1;
    menu->items = items;
    // A list connected again replaces the one before; each is freed with
    // its sheet.
    free_choice_list(c);
    c->choice_list = menu;
}

// ---- filling and reading ------------------------------------------------------------------

int Fill_Doub_Column_of_Tabel(int column, double value) {
    PS_TABEL_COLUMN* c = column_of_kind(column, 1, "Fill_Doub_Column_of_Tabel", "");
    // Filling lengthens this column alone and leaves line_count untouched. The other columns must
    // be filled likewise and the table then checked; until then Inquire_Tabel_Length gives the old
    // length.
    if (!c || !reserve(c->cells.doub, &c->capacity, c->count + 1)) return 0;
    c->cells.doub[c->count++] = PS_TABEL_DOUB_CELL{1, value};
    return 1;
}

int Fill_Text_Column_of_Tabel(int column, const char* text) {
    PS_TABEL_COLUMN* c = column_of_kind(column, 2, "Fill_Text_Column_of_Tabel", "");
    if (!c || !reserve(c->cells.text, &c->capacity, c->count + 1)) return 0;
    char* b = take_text(c, text);
    // -1 means that no text buffer was to be had, 0 a wrong column or no room in the cell array.
    // In both cases count is unchanged and the column is still valid.
    if (!b) return -1;
    c->cells.text[c->count++].text = b;
    return 1;
}

int Fill_Lock_Column_of_Tabel(int tabel, int value) {
    PS_TABEL* t = tabel_of(tabel, "Fill_Lock_Column_of_Tabel");
    if (!t) return -1;
    if (!reserve(t->locks, &t->lock_capacity, t->lock_count + 1)) return 0;
    t->locks[t->lock_count++] = value;
    return 1;
}

namespace {

// The line checks of the two ReSet functions.
bool reset_line_ok(const PS_TABEL_COLUMN* c, int line, const char* fn) {
    const char* why = line < 0              ? "line-Entry < 0!"
                      : c->count == 0       ? "no Values defined!"
                      : line >= c->count    ? "line-Entry out of range!"
                                            : nullptr;
    if (why) std::printf("%s: %s\n", fn, why);
    return !why;
}

bool get_line_ok(const PS_TABEL_COLUMN* c, int line, const char* fn) {
    if (line >= 0 && line < c->count) return true;
    std::printf("%s: Inquire out of range!\n", fn);
    return false;
}

} // namespace

int ReSet_Doub_Column_of_Tabel(int column, int line, double value) {
    const char* fn = "ReSet_Doub_Column_of_Tabel";
    PS_TABEL_COLUMN* c = column_of_kind(column, 1, fn, "");
    if (!c || !reset_line_ok(c, line, fn)) return 0;
    c->cells.doub[line] = PS_TABEL_DOUB_CELL{1, value};
    return 1;
}

int ReSet_Text_Column_of_Tabel(int column, int line, const char* text) {
    const char* fn = "ReSet_Text_Column_of_Tabel";
    PS_TABEL_COLUMN* c = column_of_kind(column, 2, fn, " ");
    if (!c || !reset_line_ok(c, line, fn)) return 0;
    // The text is written into the cell's existing buffer, so this needs no memory and pointers
    // fetched earlier for the cell show the new text.
    put_text(c->cells.text[line].text, text, c->width);
    return 1;
}

double Get_Doub_Column_of_Tabel(int column, int line) {
    const char* fn = "Get_Doub_Column_of_Tabel";
    PS_TABEL_COLUMN* c = column_of_kind(column, 1, fn, "");
    if (!c || !get_line_ok(c, line, fn)) return 0.0;
    return c->cells.doub[line].value;
}

char* Get_Text_Column_of_Tabel(int column, int line) {
    const char* fn = "Get_Text_Column_of_Tabel";
    PS_TABEL_COLUMN* c = column_of_kind(column, 2, fn, "");
    if (!c || !get_line_ok(c, line, fn)) return nullptr;
    // This is the column's own buffer, padded with blanks to the full width. The caller must not
    // free it, and it may be used for another line once this one is deleted or the table emptied.
    return c->cells.text[line].text;
}

int Get_Tabel_Line_Id(int tabel, int line) {
    PS_TABEL* t = tabel_of(tabel, "Get_Tabel_Line_Id", "Tabel-Entry");
    if (!t) return 0;
    if (line < 0 || line >= t->id_count) {
        std::printf("Get_Tabel_Line_Id: Inquire out of range!\n");
        return 0;
    }
    // Ids come from the first check as 1 to n and stay with their line when lines move. Inserted
    // lines have 0 and copies the negative id of their source. As 0 is also the error result, it
    // does not prove that the line exists.
    return t->line_ids[line];
}

int Inquire_Tabel_Length(int tabel) {
    PS_TABEL* t = tabel_of(tabel, "Inquire_Tabel_Length");
    return t ? t->line_count : -1;
}

int Inquire_Tabel_Scroll(int tabel) {
    PS_TABEL* t = tabel_of(tabel, "Inquire_Tabel_Scroll");
    return t ? t->scroll : 0;
}

int Set_Tabel_Scroll(int tabel, int first_line) {
    PS_TABEL* t = tabel_of(tabel, "Set_Tabel_Scroll");
    if (!t) return 0;
    Pop_RFont(0);
    if (first_line != t->scroll) {
        int old = t->scroll;
        t->scroll = first_line;
        // The check brings the wish into range: with 20 lines, 5 of them visible, a first line of
        // 30 becomes 15. The result is therefore the position reached, not the one asked for.
        Check_Tabel(t);
        if (t->active && t->scroll != old) Draw_Tabel_Lines(t, t->scroll, t->scroll + t->visible);
    }
    Push_RFont();
    return t->scroll;
}

void Re_Check_Tabel(int tabel) {
    if (PS_TABEL* t = tabel_of(tabel, "Re_Check_Tabel")) Check_Tabel(t);
}

void Destroy_Tabel_Contents(int tabel) {
    PS_TABEL* t = tabel_of(tabel, "Destroy_Tabel_Contents");
    if (!t) return;
    // The arrays keep their room for the next filling (a table is often
    // emptied to be filled again); they are freed with the sheet.
    for (int i = 0; i < t->column_count; ++i) empty_cells(t->columns[i]);
    // With no ids left, the next check numbers the new lines from 1 again.
    t->id_count = 0;
    // The lock values go with the lines: a table filled again gets new ones.
    t->lock_count = 0;
    t->line_count = t->scroll = t->count_scroll = 0;
    t->mark_start = t->mark_end = -1;
}

// ---- the check ---------------------------------------------------------------------------------

void Check_Tabel(PS_TABEL* t) {
    if (t->column_count == 0) {
        std::printf("Check_Tabel: 0 Columns defined\n");
        return;
    }
    int n = t->columns[0]->count;
    for (int i = 1; i < t->column_count; ++i)
        if (t->columns[i]->count != n) std::printf("Check_Tabel: Column-Length differs\n");
    if (t->lock_count > 0 && t->lock_count != n)
        std::printf("Check_Tabel: LOCK-Column-Length differs\n");
    // The limit only leads to a message; surplus lines are kept. A max_lines of 0 means as many as
    // are visible, and a negative value sets no limit.
    if ((t->max_lines > 0 && n > t->max_lines) || (t->max_lines == 0 && n > t->visible))
        std::printf("Check_Tabel: too much Lines added\n");
    // Every list gets the first column's length: short ones are padded
    // with the defaults of new lines, long ones cut. When memory runs short
    // the table keeps the lines that every list has.
    for (int i = 0; i < t->column_count; ++i) {
        pad_column(t->columns[i], n);
        // n can only shrink here. If the second column runs out of memory at 4 of 5 lines, the
        // later lists aim at 4, and the first column, already at 5, is cut further down.
        n = std::min(n, t->columns[i]->count);
    }
    if (has_locks(t) && t->lock_count < n) {
        if (reserve(t->locks, &t->lock_capacity, n))
            while (t->lock_count < n) t->locks[t->lock_count++] = 0;
        if (t->lock_count < n) n = t->lock_count;
    }
    // Missing ids are given by position: with 3 ids and 5 lines the new ones are 4 and 5. A table
    // without ids is left to the step after the scroll correction, so that a shortage there costs
    // the ids but no lines.
    if (t->id_count > 0 && t->id_count < n) {
        if (reserve(t->line_ids, &t->id_capacity, n))
            while (t->id_count < n) t->line_ids[t->id_count] = t->id_count + 1, ++t->id_count;
        if (t->id_count < n) n = t->id_count;
    }
    // Only now is n final, so only now can the lists that were handled while it was larger be cut
    // to it.
    for (int i = 0; i < t->column_count; ++i) cut_column(t->columns[i], n);
    t->lock_count = std::min(t->lock_count, n);
    t->id_count = std::min(t->id_count, n);

    t->line_count = n;
    int old = t->scroll;
    // Keeps the last page full: 12 lines, 5 visible and scroll 9 give 7. With 3 lines the result
    // would be -2, which the next line raises to 0.
    if (t->scroll + t->visible > n) t->scroll = n - t->visible;
    if (t->scroll < 0) t->scroll = 0;
    if (t->id_count == 0 && n > 0) {
        if (reserve(t->line_ids, &t->id_capacity, n)) {
            for (int i = 0; i < n; ++i) t->line_ids[i] = i + 1;
            t->id_count = n;
        }
    }
    // Lines are redrawn only if the correction moved them; a position changed by the caller
    // beforehand is not noticed here, which is why Set_Tabel_Scroll compares for itself.
    if (t->active && t->scroll != old) {
        Draw_Tabel_Lines(t, t->scroll, t->scroll + t->visible);
    } else if (t->count_on) {
        PS_Draw_Line_Numbers(t, false);
    }
    t->count_scroll = t->scroll;
}

void Set_Activity_of_Tabel(int tabel, int active) {
    PS_TABEL* t = tabel_of(tabel, "Set_Activity_of_Tabel");
    if (!t) return;
    t->active = active;
    if (t->count_on) PS_Draw_Line_Numbers(t, true);
}

// ---- line operations ---------------------------------------------------------------------------

int Insert_Tabel_Line(PS_TABEL* t, int at) {
    // A negative position or one past the end means appending, which also decides whether a double
    // column adds its offset. The lists must already be line_count long, as Check_Tabel leaves
    // them.
    bool append = at < 0 || at >= t->line_count;
    int n = t->line_count;
    if (append) at = n;
    bool locks = has_locks(t);
    // Everything the line needs is had first; a shortage leaves the table
    // as it was.
    char* texts[PS_TABEL_MAX_COLUMNS] = {};
    bool ok = reserve(t->line_ids, &t->id_capacity, n + 1) &&
              (!locks || reserve(t->locks, &t->lock_capacity, n + 1));
    for (int i = 0; ok && i < t->column_count; ++i) {
        PS_TABEL_COLUMN* c = t->columns[i];
        ok = c->kind == 1 ? reserve(c->cells.doub, &c->capacity, n + 1)
                          : reserve(c->cells.text, &c->capacity, n + 1) &&
                                (texts[i] = take_text(c, c->default_text)) != nullptr;
    }
    if (!ok) {
        // Only buffers need giving back. Arrays that have already grown merely keep spare room,
        // since no count has changed yet.
        for (int i = 0; i < t->column_count; ++i) give_text(t->columns[i], texts[i]);
        memory_message();
        return 0;
    }
    // Shifts the elements from at onwards up by one: with 5 lines and at 2, three are moved. Room
    // for one more must be reserved beforehand; when appending, nothing moves.
    auto open = [at](auto* array, int count) {
        std::memmove(array + at + 1, array + at, size_t(count - at) * sizeof(*array));
    };
    // A table whose ids could not be made goes on without them.
    if (t->id_count == n) {
        open(t->line_ids, n);
        t->line_ids[at] = 0;
        t->id_count = n + 1;
    }
    if (locks) {
        open(t->locks, n);
        t->locks[at] = 0;
        t->lock_count = n + 1;
    }
    for (int i = 0; i < t->column_count; ++i) {
        PS_TABEL_COLUMN* c = t->columns[i];
        if (c->kind == 1) {
            // Worked out before the cells are shifted and before count grows, because the offset
            // builds on the present last cell.
            PS_TABEL_DOUB_CELL d = new_doub(c, append);
            open(c->cells.doub, n);
            c->cells.doub[at] = d;
        } else {
            open(c->cells.text, n);
            c->cells.text[at].text = texts[i];
        }
        c->count = n + 1;
    }
    t->line_count = n + 1;
    return 1;
}

// Needs no memory and so cannot fail; a line out of range is ignored. Scroll position and marks
// are not adjusted here; a later Check_Tabel corrects the scroll.
void Delete_Tabel_Line(PS_TABEL* t, int line) {
    int n = t->line_count;
    if (line < 0 || line >= n) return;
    auto close = [line](auto* array, int count) {
        std::memmove(array + line, array + line + 1, size_t(count - line - 1) * sizeof(*array));
    };
    if (line < t->id_count) {
        close(t->line_ids, t->id_count);
        --t->id_count;
    }
    if (line < t->lock_count) {
        // A set lock does not prevent the deletion, it only causes the message. A caller that
        // wants to respect locks has to test them first.
        if (t->locks[line]) std::printf("!Autsch\n");
        close(t->locks, t->lock_count);
        --t->lock_count;
    }
    for (int i = 0; i < t->column_count; ++i) {
        PS_TABEL_COLUMN* c = t->columns[i];
        if (line >= c->count) continue;
        if (c->kind == 1) {
            close(c->cells.doub, c->count);
        } else {
            // The buffer must go back before the gap is closed, as closing overwrites the only
            // pointer to it.
            give_text(c, c->cells.text[line].text);
            close(c->cells.text, c->count);
        }
        --c->count;
    }
    t->line_count = n - 1;
}

void Copy_Tabel_Line_Values(PS_TABEL* t, int to, int from) {
    for (int i = 0; i < t->column_count; ++i) {
        PS_TABEL_COLUMN* c = t->columns[i];
        // A line copied onto itself is skipped, because memcpy must not be given overlapping
        // memory. Ids and locks are left alone.
        if (to < 0 || from < 0 || to >= c->count || from >= c->count || to == from) continue;
        // Text is copied into the target's own buffer, not by pointer; otherwise two lines would
        // share one buffer and it would be given back twice. The closing zero is already there.
        if (c->kind == 1) c->cells.doub[to] = c->cells.doub[from];
        else std::memcpy(c->cells.text[to].text, c->cells.text[from].text, size_t(c->width));
    }
}

int Copy_Tabel_Line(PS_TABEL* t, int from, int at) {
    if (from < 0 || from >= t->line_count) return 0;
    if (at < 0 || at > t->line_count) at = t->line_count;
    if (!Insert_Tabel_Line(t, at)) return 0;
    // The insertion pushes the source down if it lies at or after the new line: from 4 with at 2
    // the source is now 5, while from 1 with at 3 it stays 1.
    if (from >= at) ++from;
    Copy_Tabel_Line_Values(t, at, from);
    if (from < t->id_count && at < t->id_count) {
        int id = t->line_ids[from];
        t->line_ids[at] = id > 0 ? -id : id;
    }
    return 1;
}

void Swap_Tabel_Lines(PS_TABEL* t, int a, int b) {
    if (a < 0 || b < 0 || a >= t->line_count || b >= t->line_count) return;
    for (int i = 0; i < t->column_count; ++i) {
        PS_TABEL_COLUMN* c = t->columns[i];
        // Text cells swap their pointers and no characters are moved. A text pointer fetched
        // before thus follows its line to the new place.
        if (c->kind == 1) std::swap(c->cells.doub[a], c->cells.doub[b]);
        else std::swap(c->cells.text[a].text, c->cells.text[b].text);
    }
    if (a < t->id_count && b < t->id_count) std::swap(t->line_ids[a], t->line_ids[b]);
    if (a < t->lock_count && b < t->lock_count) std::swap(t->locks[a], t->locks[b]);
}

// ---- records freed with the sheet ----------------------------------------------------------------

void PS_Free_Tabel_Data(PS_MEMBER* m) {
    // Frees what the record owns, not the record itself. Table and columns are separate members
    // and neither branch looks at the other's record, so the order of freeing does not matter.
    if (m->type == PS_TABLE) {
        PS_TABEL* t = static_cast<PS_TABEL*>(m->data);
        std::free(t->line_ids);
        std::free(t->locks);
        t->line_ids = nullptr;
        t->locks = nullptr;
    } else if (m->type == PS_TABLE_COLUMN) {
        PS_TABEL_COLUMN* c = static_cast<PS_TABEL_COLUMN*>(m->data);
        free_cells(c);
        free_choice_list(c);
    }
}

// ---- choice lists ------------------------------------------------------------------------------

int SelectMenue_Text_Index(const char* text, int count, char** entries, int ignore_case) {
    // The first entry that begins with text wins, even if a later one matches exactly: "Rot" finds
    // "Rotgrau" if that comes first. Trailing blanks count, so a padded cell text does not match a
    // shorter entry.
    if (!text || !entries || !*text || count <= 0) return -1;
    size_t n = std::strlen(text);
    for (int i = 0; i < count; ++i)
        if (entries[i] && starts_with(entries[i], text, n, ignore_case)) return i;
    return -1;
}

const char* Check_SelectMenue_Text(const char* text, int count, char** entries, int default_index,
                                   int ignore_case) {
    static const char k_empty[] = "";
    int i = SelectMenue_Text_Index(text, count, entries, ignore_case);
    // Falls back from the match to the default entry and then to an empty string, so the result is
    // never null. It points at the caller's entry or at a constant and must not be freed.
    if (i >= 0) return entries[i];
    if (entries && default_index >= 0 && default_index < count && entries[default_index])
        return entries[default_index];
    return k_empty;
}

// ---- callbacks and modes of table editing ---------------------------------------------------------

TABEL_POLL_FCT Set_Tabel_Polling_InfoFunc(TABEL_POLL_FCT f) { return TABEL_POLL_INFO_FUNC = f; }

TABEL_TEXTBUF_FCT Set_Tabel_WinTextBuf_InfoFunc(TABEL_TEXTBUF_FCT f) {
    // Returns the function just set, not the former one; a caller that wants to put the old one
    // back must save it beforehand.
    return TABEL_TEXTBUF_INFO_FUNC = f;
}

void* Set_Stay_In_Tab_Mode(void* p) {
    TABEL_STAY_IN_TAB_MODE = p;
    TABEL_EDIT.marker.shown = 0;
    return p;
}

int Tabel_KeyCode_Interpreter(int code) {
    GET_FLOAT_EXTERN_MODE = 1;
    if (code == 298) {
        Get_Number_from_Storage();
    } else if (code == 299) {
        if (PS_Calculator_Activate) PS_Calculator_Activate();
        // Both codes end as 298 in the pending key, whether or not a calculator is connected;
        // other codes are passed on unchanged.
        code = 298;
    }
    PS_Tabel_Set_Pending_Key(code);
    return 0;
}
