// The viewer of a component's text documents. The file stays open while
// the sheet is up and the start of every line is kept, so that drawing at
// line 190000 or searching from there never reads the text from its start.
#include "textview.h"

#include "deskmsg.h"
#include "base/desksheet.h"
#include "textprint.h"

#include "plat/path.h"
#include "plat/text.h"
#include "qvefont.h"
#include "qvegraf.h"
#include "qvepx.h"
#include "qvesheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Reads a text file whole into memory, indexes the start of each line and lets the user scroll,
// search, resize and print it on a modal sheet. View_Text_Document opens the text, measures the
// fonts, builds the sheet and then turns each returned code into an action until the sheet ends.
// The drawing callback and both searches work on the one open document in g_doc, with the font
// choice, search field and scroll area also kept in file-wide variables, so one viewer runs at a
// time. Search texts and font choice outlive a sheet until Reset_Text_Viewer. A nonzero value here
// hides the first line of the text.
int Text_Viewer_Error_List = 0;

namespace {

// line_at cuts here, so neither drawing nor searching reaches past this column, while the longest
// line is measured without the cut.
constexpr int kLineMax = 499;     // characters of a line that count
constexpr int kHistory = 12;      // search texts kept
constexpr int kSearchLength = 15; // characters of a search text
// Must equal the rectangle given to Add_Scrollable_Area_to_PS: x0+9 to x0+501 is 493 pixels, y0+77
// to y0+350 is 274. The searches derive the visible rows and columns from it, with 8 x 12
// characters 61 columns and 22 rows.
constexpr int kAreaWidth = 493, kAreaHeight = 274;
// Indexed by g_choice: 0 small, 1 medium, 2 large.
constexpr int kFonts[3] = {2, 0, 1}; // raster font of each size choice

enum {
    CODE_OK = 1,
    CODE_BACKWARD = 3,
    CODE_FORWARD = 4,
    CODE_HISTORY = 5,
    CODE_SIZE_LARGE = 6,
    CODE_SIZE_MEDIUM = 7,
    CODE_SIZE_SMALL = 8,
    CODE_FIELD = 9,
    CODE_LIST = 10,
    CODE_PRINT = 11,
};

// ---- The search history ----------------------------------------------------
struct SearchHistory {
    // Each entry is kept padded with blanks to 15 characters by the sheet, and comparison is
    // exact, so the same word with other padding would be a second entry.
    char ring[kHistory][kSearchLength + 1];
    int count = 0;  // 0: not set up
    int newest = 0; // ring index of the newest entry
} g_history;

// Starts the history with one entry of 15 blanks, so the count is at least 1 afterwards and entry
// 0 can be read without a null check.
void setup_history() {
    if (g_history.count) return;
    std::memset(g_history.ring, 0, sizeof g_history.ring);
    std::memset(g_history.ring[0], ' ', kSearchLength);
    g_history.count = 1;
    g_history.newest = 0;
}

// Counts back from the newest entry and wraps; kHistory is added so that the remainder is not
// negative. With newest 2, entry 5 is at (2 - 5 + 12) % 12 = 9.
int ring_index(int newest_first) { return (g_history.newest - newest_first + kHistory) % kHistory; }

// ---- The open text ---------------------------------------------------------
// The text is held in memory beside its stream, with a copy folded to
// small letters for the searches.
struct Document {
    FILE* file = nullptr;
    // Both strings have the same length because folding replaces byte by byte, so an offset found
    // in folded is valid in data and in starts.
    std::string data, folded;
    std::vector<long> starts; // offset of each shown line in data
    int lines = 0;            // lines ended by a line feed, the hidden one too
    int longest = 0;
} g_doc;

// Changes one byte into one byte; the searches depend on that to carry offsets over to the
// unfolded text.
unsigned char fold(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    switch (c) { // the code page's umlauts
    case 0x8E: return 0x84; // Ä ä
    case 0x99: return 0x94; // Ö ö
    case 0x9A: return 0x81; // Ü ü
    }
    return c;
}

// The shown line k: at most 499 characters, without its line end (LF, a CR
// before it). *start gets its offset. False past the end.
bool line_at(int k, std::string& line, size_t* start = nullptr) {
    if (k < 0 || size_t(k) >= g_doc.starts.size()) return false;
    const size_t from = size_t(g_doc.starts[size_t(k)]);
    const char* base = g_doc.data.data() + from;
    const void* nl = std::memchr(base, '\n', g_doc.data.size() - from);
    size_t n = nl ? size_t(static_cast<const char*>(nl) - base) : g_doc.data.size() - from;
    // A CR counts as part of the line end only before a line feed: "ab\r\n" gives n = 3, then 2.
    // On a last line without a line feed it stays in the text.
    if (nl && n > 0 && base[n - 1] == '\r') --n;
    line.assign(base, std::min(n, size_t(kLineMax)));
    if (start) *start = from;
    return true;
}

// The pattern of a search text: without its trailing blanks.
std::string pattern_of(const char* text) {
    // A null text counts as empty, and an empty pattern matches nowhere in the functions below.
    std::string p = text ? text : "";
    while (!p.empty() && p.back() == ' ') p.pop_back();
    return p;
}

std::string folded(const std::string& p) {
    std::string f = p;
    for (char& c : f) c = char(fold((unsigned char)c));
    return f;
}

// Leftmost match at or after from, regardless of case, or -1. The length is compared first, and
// from may lie beyond the end of the line, where the loop does not start.
int find_from(const std::string& line, const std::string& p, size_t from) {
    if (p.empty() || line.size() < p.size()) return -1;
    for (size_t j = from; j + p.size() <= line.size(); ++j) {
        size_t k = 0;
        while (k < p.size() && fold(line[j + k]) == fold(p[k])) ++k;
        if (k == p.size()) return int(j);
    }
    return -1;
}

// ---- The sheet's state -------------------------------------------------------
struct Metrics {
    // Nonzero defaults, since these values are used as divisors even if drawing or searching comes
    // before measure_fonts.
    int cw[3] = {8, 8, 8}, lh[3] = {12, 12, 12};
};
Metrics g_metrics;
// Kept from one sheet to the next, so the viewer reopens in the size last used.
int g_choice = -1; // font-size choice, unset until the first call
char g_field[kSearchLength + 1];
// True when g_field holds more than blanks. It must be renewed after each change of the field,
// since search and the highlighting rely on it.
bool g_have_pattern = false;
// The scroll position last drawn; -1 forces the next draw to paint.
int g_last_x = -1, g_last_y = -1;
int g_area = -1;

// The 12 pixels are a margin of 6 on either side; the 6 in the searches and in the drawing is the
// same margin.
int content_width(int choice) { return g_doc.longest * g_metrics.cw[choice] + 12; }
int content_height(int choice) { return g_doc.lines * g_metrics.lh[choice] + 12; }

// Leaves the font of choice 2 selected, so the caller has to set the chosen font afterwards.
void measure_fonts() {
    // Saves the caller's font; the sheet's end puts it back (Push_RFont).
    Pop_RFont(unsigned(kFonts[0]));
    for (int choice = 0; choice < 3; ++choice) {
        if (choice > 0) Set_RFont(unsigned(kFonts[choice]));
        // At least 1, because rows and columns are found by dividing by these values.
        g_metrics.cw[choice] = std::max(1, RFONT_SPACE + RFONT_WIDTH);
        g_metrics.lh[choice] = std::max(1, RFONT_HEIGHT);
    }
}

// ---- Button pictures -----------------------------------------------------------
struct Picture {
    // One bit per pixel, each row padded to whole bytes: a 31 x 15 picture takes 4 * 15 = 60
    // bytes. raster points into this vector, so it must not be resized and a Picture must not be
    // copied.
    std::vector<unsigned char> bits;
    RASTER_PICTURE raster{};
    Picture(int w, int h) : bits(size_t((w + 7) / 8 * h)) { raster = {w, h, (w + 7) / 8, bits.data()}; }
    void set(int x, int y) {
        // Points outside are dropped, so the drawing helpers need no clipping of their own.
        if (x < 0 || y < 0 || x >= raster.width || y >= raster.height) return;
        // The highest bit is the leftmost pixel: x = 10 is byte 1 of its row, mask 0x80 >> 2 =
        // 0x20.
        bits[size_t(y * raster.bytes_per_row + x / 8)] |= (unsigned char)(0x80 >> (x % 8));
    }
    // Both corners belong to the box.
    void box(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y);
    }
};

// A letter A of the height in a 31 x 15 picture (the three font sizes).
Picture* size_picture(int height) {
    auto* p = new Picture(31, 15);
    // The foot always stands on row 14, and the height may be at most 15. For height 10 the top is
    // row 5, the legs spread to 4 pixels either side of column 15, and the bar lies on row 11 from
    // column 12 to 18.
    const int top = 14 - height + 1, mid = 15 / 2;
    for (int y = top; y <= 14; ++y) {
        const int d = (y - top) * 5 / std::max(1, height);
        p->set(mid - d, y), p->set(mid + d, y);
    }
    const int bar = top + height * 2 / 3;
    for (int x = mid - (bar - top) * 5 / std::max(1, height); x <= mid + (bar - top) * 5 / std::max(1, height); ++x)
        p->set(x, bar);
    return p;
}

// An arrow 22 x 20 pointing right (forward) or left (backward).
Picture* arrow_picture(bool right) {
    auto* p = new Picture(22, 20);
    // Each step moves one column toward the tip and shortens it by a pixel at both ends, from 16
    // pixels high at the shaft to 2 at the tip.
    for (int i = 0; i < 8; ++i) {
        const int x = right ? 12 + i : 9 - i;
        p->box(x, 2 + i, x, 17 - i);
    }
    p->box(right ? 3 : 10, 7, right ? 11 : 18, 12);
    return p;
}

// A triangle pointing down, 12 pixels wide in row 3 and 2 wide in row 8.
Picture* list_picture() {
    auto* p = new Picture(12, 12);
    for (int i = 0; i < 6; ++i) p->box(i, 3 + i, 11 - i, 3 + i);
    return p;
}

Picture* printer_picture() {
    auto* p = new Picture(35, 26);
    p->box(9, 1, 25, 1), p->box(9, 1, 9, 9), p->box(25, 1, 25, 9); // the sheet going in
    p->box(2, 9, 32, 10), p->box(2, 9, 3, 19), p->box(31, 9, 32, 19), p->box(2, 18, 32, 19); // body
    p->box(6, 13, 28, 14);                                                                     // slot
    p->box(8, 19, 8, 24), p->box(26, 19, 26, 24), p->box(8, 24, 26, 24);                     // sheet out
    return p;
}

// The order of sizes follows the font choices 0, 1 and 2, since the button loop uses one index for
// both.
struct Pictures {
    Picture* sizes[3] = {size_picture(7), size_picture(10), size_picture(14)};
    Picture* back = arrow_picture(false);
    Picture* forward = arrow_picture(true);
    Picture* list = list_picture();
    Picture* printer = printer_picture();
};
// Built on first use and never freed, so the raster addresses handed to the sheet's buttons stay
// valid.
Pictures& pictures() {
    static Pictures* p = new Pictures;
    return *p;
}

// ---- Sheet members and actions -----------------------------------------------
struct Sheet {
    // The corner after Check_Prop_Sheet_Frames has had its say; later redrawing of single frames
    // starts from it.
    int x0 = 0, y0 = 0;
    int back = -1, forward = -1, history = -1, field = -1, list = -1, print = -1;
    int vslider = -1, hslider = -1;
    int size_value = 1;
    // Bound to the string list, and read as a newest-first index into the history once the list
    // has been edited.
    int list_choice = 0;
    char list_texts[kHistory][kSearchLength + 2];
    TEXT_PRINT_LIST_WRITER writer = nullptr;
};

// A slider is active only when the content exceeds the area. At 12 pixels a line, 21 lines need
// 264 and leave it off; 22 need 276 and turn it on.
void slider_activity(Sheet& s) {
    Change_Activity_PS(s.vslider, content_height(g_choice) > kAreaHeight ? 1 : -1);
    Change_Activity_PS(s.hslider, content_width(g_choice) > kAreaWidth ? 1 : -1);
}

// Empties the list and fills it anew from the history, because remembering one text can shift the
// others. The choice returns to the newest entry.
void fill_history_list(Sheet& s) {
    Truncate_Stringlist_of_PS(s.list, 0, 7);
    for (int i = 0; i < Search_History_Count(); ++i) {
        std::snprintf(s.list_texts[i], sizeof s.list_texts[i], "%s", Search_History_Entry(i));
        Fill_Stringlist_of_PS(s.list, i, s.list_texts[i]);
    }
    s.list_choice = 0;
}

// Moves the text to the left and pads it to the full 15 characters: "  ab" becomes "ab" and 13
// blanks. The buffer must hold 16 bytes, and a field of blanks stays blank.
void strip_leading_blanks(char* field) {
    std::string t = field;
    const size_t first = t.find_first_not_of(' ');
    t = first == std::string::npos ? "" : t.substr(first);
    t.resize(kSearchLength, ' ');
    std::memcpy(field, t.data(), kSearchLength);
    field[kSearchLength] = 0;
}

// Without a pattern neither search direction nor the history button can be used.
void search_buttons(Sheet& s) {
    g_have_pattern = !pattern_of(g_field).empty();
    const int a = g_have_pattern ? 1 : -1;
    Change_Activity_PS(s.back, a);
    Change_Activity_PS(s.forward, a);
    Change_Activity_PS(s.history, a);
}

// The remembered position is cleared first; otherwise the callback could skip a draw in mode 0
// because nothing was scrolled, although the pattern or font has changed.
void redraw_area() {
    g_last_x = g_last_y = -1;
    Refresh_Scrollable_Area_PS(g_area);
}

// The order matters: the field is brought into its padded form before it is remembered, so that
// equal texts compare equal, and the list is filled only after the history has changed.
void field_changed(Sheet& s) {
    strip_leading_blanks(g_field);
    Remember_Search_Text(g_field);
    fill_history_list(s);
    Change_Activity_PS(s.field, 1);
    search_buttons(s);
    redraw_area();
}

// Keeps about the same part of the text in view by scaling both offsets with the content size. The
// old sizes are needed for that, so g_choice may change only after both offsets are computed.
void change_size(Sheet& s, int choice) {
    if (choice == g_choice) return;
    int sx = 0, sy = 0;
    Inquire_Scrollable_Area_PS(g_area, &sx, &sy);
    sx = Text_View_Scaled_Offset(sx, content_width(g_choice), content_width(choice));
    sy = Text_View_Scaled_Offset(sy, content_height(g_choice), content_height(choice));
    g_choice = choice;
    Set_RFont(unsigned(kFonts[choice]));
    // The content gets its new size before the scaled offset is set, as that offset belongs to the
    // new size.
    Resize_Origin_of_Scrollable_Area_PS(g_area, content_width(choice), content_height(choice));
    Set_Scrollable_Area_PS(g_area, sx, sy);
    Set_VSlider_Increment(s.vslider, g_metrics.lh[choice]);
    Set_HSlider_Increment(s.hslider, g_metrics.cw[choice]);
    slider_activity(s);
    redraw_area();
}

void search(bool forward) {
    if (!g_have_pattern) return;
    int sx = 0, sy = 0;
    Inquire_Scrollable_Area_PS(g_area, &sx, &sy);
    const int cw = g_metrics.cw[g_choice], lh = g_metrics.lh[g_choice];
    const int found = forward ? Text_Search_Forward(g_field, cw, lh, &sx, &sy)
                              : Text_Search_Backward(g_field, cw, lh, &sx, &sy);
    // A result of -1, when the view begins beyond the last line, gives neither movement nor a
    // message; 0 brings the message.
    if (found > 0) {
        Set_Scrollable_Area_PS(g_area, sx, sy);
        redraw_area();
    } else if (found == 0) {
        const std::string first = forward ? CP850("Vorwärtssuche:") : CP850("Rückwärtssuche:");
        const char* lines[] = {first.c_str(), "keine (weitere) Zeichenkette gefunden"};
        Desk_Message(lines, 2);
    }
}

// The list lies at the same place as the input field, so the field is switched off while the list
// is edited and field_changed switches it on again. A chosen text then goes the same way as a
// typed one and becomes the newest entry.
void choose_from_history(Sheet& s) {
    Change_Activity_PS(s.field, 0);
    Change_Activity_PS(s.history, 0);
    Change_Activity_PS(s.list, 1);
    Quick_Edit_Prop_Sheet(s.list);
    // The history holds at least one entry, so the upper bound of the clamp is never below 0.
    const char* chosen = Search_History_Entry(std::clamp(s.list_choice, 0, Search_History_Count() - 1));
    if (chosen) {
        std::snprintf(g_field, sizeof g_field, "%-15.15s", chosen);
    }
    Change_Activity_PS(s.list, 0);
    Draw_Funny_Area_to_PS(2, s.x0 + 194, s.y0 + 40, s.x0 + 216, s.y0 + 60, 1);
    Change_Activity_PS(s.history, 1);
    field_changed(s);
}

} // namespace

int Text_View_Scaled_Offset(int offset, int old_size, int new_size) {
    if (old_size <= 0) return offset;
    // Calculated in double, since offset times size could exceed an int for long texts. Offset 300
    // going from size 600 to 900 becomes 450.
    return int(std::lround(double(offset) * new_size / old_size));
}

// ---- The history ------------------------------------------------------------------

void Remember_Search_Text(const char* text) {
    // Keeps each text once, newest first: with A, B, C in the history, remembering C gives C, A, B
    // and leaves the count alone. Texts beyond 15 characters are cut before comparing.
    setup_history();
    char t[kSearchLength + 1];
    std::snprintf(t, sizeof t, "%s", text ? text : "");
    for (int i = 0; i < g_history.count; ++i) {
        if (std::strcmp(g_history.ring[ring_index(i)], t) != 0) continue;
        // Found further back: it moves to the front, the newer ones one back.
        for (int k = i; k > 0; --k)
            std::memcpy(g_history.ring[ring_index(k)], g_history.ring[ring_index(k - 1)], kSearchLength + 1);
        std::memcpy(g_history.ring[g_history.newest], t, kSearchLength + 1);
        return;
    }
    // A new text takes the next place in the ring; once 12 are held, that place is the oldest
    // entry's, which is overwritten.
    g_history.newest = (g_history.newest + 1) % kHistory;
    std::memcpy(g_history.ring[g_history.newest], t, kSearchLength + 1);
    if (g_history.count < kHistory) ++g_history.count;
}

int Search_History_Count() {
    setup_history();
    return g_history.count;
}

// The pointer leads into the ring itself, so its text can change with the next
// Remember_Search_Text; copy it if it must last.
const char* Search_History_Entry(int newest_first) {
    setup_history();
    if (newest_first < 0 || newest_first >= g_history.count) return nullptr;
    return g_history.ring[ring_index(newest_first)];
}

void Reset_Text_Viewer() {
    // The count goes back to 0, and the next access sets up the blank entry again.
    g_history = SearchHistory{};
    g_choice = -1;
    g_field[0] = 0;
    g_have_pattern = false;
}

// ---- The open text --------------------------------------------------------------

int Open_Text_Document(const char* path, int hide_first) {
    // The previous document is closed before the path is tried, so after a failure no document is
    // open.
    Close_Text_Document();
    if (!path) return 0;
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) return 0;
    std::string data;
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) data.append(buffer, n);
    // One pass: the start of each line, the lines ended by a line feed and
    // the longest of them (a last line without one counts neither).
    std::vector<long> starts;
    int lines = 0, longest = 0;
    size_t line_start = 0;
    bool first = true;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\n') continue;
        // A hidden first line is left out of starts only; it still counts in lines and longest.
        if (!(first && hide_first)) starts.push_back(long(line_start));
        first = false;
        ++lines;
        size_t shown = i - line_start;
        // shown > 0 ensures that the CR belongs to this line and that i - 1 is a valid index.
        if (shown > 0 && data[i - 1] == '\r') --shown;
        longest = std::max(longest, int(shown));
        line_start = i + 1;
    }
    // A last line without a line feed can still be displayed and searched. A text ending in a line
    // feed gets no empty line added.
    if (line_start < data.size() && !(first && hide_first)) starts.push_back(long(line_start));
    // The stream stays open for the print list writer and belongs to the document until
    // Close_Text_Document.
    std::rewind(f);
    g_doc.file = f;
    // Must come before data is moved into g_doc, as the move gives its contents away.
    g_doc.folded = folded(data);
    g_doc.data = std::move(data);
    g_doc.starts = std::move(starts);
    g_doc.lines = lines;
    g_doc.longest = longest;
    return 1;
}

// Can be called with nothing open; counts and line starts return to empty, so later line requests
// fail cleanly.
void Close_Text_Document() {
    if (g_doc.file) std::fclose(g_doc.file);
    g_doc = Document{};
}

// Not the number of lines that Text_Document_Line can deliver: "a\nb" gives 1 here but two lines
// there.
int Text_Document_Lines() { return g_doc.lines; }
int Text_Document_Longest() { return g_doc.longest; }
FILE* Text_Document_Stream() { return g_doc.file; }

bool Text_Document_Line(int k, char* out, int size) {
    std::string line;
    if (!line_at(k, line)) return false;
    // The copy is cut to size and ends at a zero byte in the text. With a null out the call only
    // tells whether the line exists.
    if (out && size > 0) std::snprintf(out, size_t(size), "%s", line.c_str());
    return true;
}

// Sets marks to 1 under each match and returns how many there are; marks needs room for length
// bytes. Matches do not overlap: "aa" in "aaaa" counts 2, at 0 and 2.
int Mark_Occurrences(const char* line, int length, const char* pattern, char* marks) {
    const std::string l(line, size_t(std::max(length, 0)));
    const std::string p = pattern_of(pattern);
    std::memset(marks, 0, size_t(std::max(length, 0)));
    int n = 0;
    for (int j = find_from(l, p, 0); j >= 0; j = find_from(l, p, size_t(j) + p.size())) {
        std::memset(marks + j, 1, p.size());
        ++n;
    }
    return n;
}

// Moves *sx and *sy to the next hit and returns 1. It returns 0 without a hit or usable pattern
// and -1 when the view starts past the text; the offsets are then untouched.
int Text_Search_Forward(const char* pattern, int cw, int lh, int* sx, int* sy) {
    const std::string p = pattern_of(pattern);
    if (p.empty() || cw <= 0 || lh <= 0) return 0;
    // Turns pixels into the first visible line and column: with lines of 12, an offset of 126
    // gives (126 - 6) / 12 = 10.
    const int top = std::max(0, (*sy - 6) / lh), col0 = std::max(0, (*sx - 6) / cw);
    const int V = kAreaHeight / lh, W = kAreaWidth / cw, len = int(p.size());
    const int n = int(g_doc.starts.size());
    if (top >= n) return -1;
    auto found = [&](int i, int j) {
        const int first = std::max(top, i - 3);
        // The columns stay as they are if the whole hit fits into them; otherwise the view starts
        // at the hit.
        const int col = (col0 < j && j + len < col0 + W) ? col0 : j;
        *sx = col * cw + 6;
        *sy = first * lh + 6;
        return 1;
    };
    // The lines on screen: only a hit outside the visible columns counts.
    std::string line;
    const int shown_end = std::min(n, top - 1 + V);
    for (int i = top; i < shown_end; ++i) {
        line_at(i, line);
        int j = find_from(line, p, 0);
        while (j >= 0 && !(j + len <= col0 || j > col0 + W + 1)) j = find_from(line, p, size_t(j) + 1);
        if (j >= 0) return found(i, j);
    }
    // The screen already reaches the end of the text, so nothing is left below.
    if (shown_end >= n) return 0;
    // Further down the leftmost hit of a line counts: one pass over the
    // folded text, each hit taken back to its line.
    const std::string fp = folded(p);
    const char* text = g_doc.folded.data();
    const size_t size = g_doc.folded.size();
    size_t pos = size_t(g_doc.starts[size_t(shown_end)]);
    while (pos < size) {
        const void* hit = memmem(text + pos, size - pos, fp.data(), fp.size());
        if (!hit) return 0;
        const size_t at = size_t(static_cast<const char*>(hit) - text);
        // upper_bound gives the first line starting after the hit, so the one before it holds the
        // hit. With starts 0, 10, 25 and a hit at 12 that is index 2 - 1 = 1, column 2.
        const int i = int(std::upper_bound(g_doc.starts.begin(), g_doc.starts.end(), long(at)) - g_doc.starts.begin()) - 1;
        line_at(i, line);
        const int j = int(at - size_t(g_doc.starts[size_t(i)]));
        // Only the counted part of the line (its first 499 characters).
        if (j + len <= int(line.size())) return found(i, j);
        // The hit lay outside the counted characters; the search resumes one byte further on.
        pos = at + 1;
    }
    return 0;
}

// Looks only at lines above the first visible one, from the nearest upward, and takes the leftmost
// hit of a line. Other hits in the new view are not stepped through, as the next search starts
// above it.
int Text_Search_Backward(const char* pattern, int cw, int lh, int* sx, int* sy) {
    const std::string p = pattern_of(pattern);
    if (p.empty() || cw <= 0 || lh <= 0) return 0;
    const int top = std::max(0, (*sy - 6) / lh), col0 = std::max(0, (*sx - 6) / cw);
    const int V = kAreaHeight / lh, W = kAreaWidth / cw, len = int(p.size());
    const std::string fp = folded(p);
    std::string line;
    // A view starting past the text begins with the last line.
    for (int i = std::min(top, int(g_doc.starts.size())) - 1; i >= 0; --i) {
        size_t start = 0;
        if (!line_at(i, line, &start)) continue;
        // The length of the cut line limits the search, so a hit can neither run into the next
        // line nor lie beyond the counted characters.
        const void* hit = memmem(g_doc.folded.data() + start, line.size(), fp.data(), fp.size());
        if (!hit) continue;
        const int j = int(static_cast<const char*>(hit) - (g_doc.folded.data() + start));
        const int col = (col0 < j && j + len < col0 + W) ? col0 : j;
        *sy = std::max(0, i + 4 - V) * lh;
        *sx = col * cw;
        return 1;
    }
    return 0;
}

// ---- Drawing ------------------------------------------------------------------------

int Draw_Text_Document_Area(int mode, int scroll_x, int scroll_y, int x0, int y0, int x1, int y1, intptr_t) {
    // In mode 0 an unchanged position needs no painting; redraw_area clears the remembered one to
    // get past this.
    if (mode == 0 && scroll_x == g_last_x && scroll_y == g_last_y) return 0;
    const int choice = g_choice < 0 ? 1 : g_choice;
    const int cw = g_metrics.cw[choice], lh = g_metrics.lh[choice];
    int vx0, vy0, vx1, vy1, fg = 0;
    // Viewport and foreground colour belong to the caller and are put back at the end.
    pxQVwp(&vx0, &vy0, &vx1, &vy1);
    pxQFgc(&fg);
    pxView(x0, y0, x1, y1);
    const PX_COLOR background = PX_COLOR(GetQVEColor(16));
    const PX_COLOR highlight = Nearest_Color_Index(255, 255, 0);
    if (mode > 0) {
        pxFgc(background);
        pxRect(x0, y0, x1, y1);
    }
    const int u = std::max(0, (scroll_y - 6) / lh), v = std::max(0, (scroll_x - 6) / cw);
    // The y at which the first line's text is placed, one line height below its top. Scrolled by
    // 126 with lines of 12, u is 10 and y is y0 + 12; unscrolled it is y0 + 18, with the margin of
    // 6 above.
    int y = y0 + 6 + (u + 1) * lh - scroll_y;
    const int x = x0 + 6 + v * cw - scroll_x;
    const int columns = (x1 - x0 + 1) / cw;
    const std::string p = g_have_pattern ? pattern_of(g_field) : "";
    // The background is filled in strips, each starting below the previous one, so a strip never
    // wipes out the text already drawn above it.
    int band = y0 - 1; // the last row filled
    std::string line;
    std::vector<char> marks;
    {
        for (int k = u; y - lh <= y1 && line_at(k, line); ++k) {
            // The strip reaches 4 rows below y, leaving room for the parts of letters that hang
            // below the line.
            const int bottom = std::min(y + 4, y1);
            if (bottom > band) {
                pxFgc(background);
                pxRect(x0, band + 1, x1, bottom);
                band = bottom;
            }
            if (int(line.size()) > v) {
                // One column more than fits, for the character cut by the right edge; the viewport
                // clips the rest.
                const int count = std::min(int(line.size()) - v, columns + 1);
                // The whole line is marked, not just its visible part, so that a hit beginning
                // left of the view is still highlighted where it shows.
                marks.assign(line.size(), 0);
                if (!p.empty() && Mark_Occurrences(line.data(), int(line.size()), p.c_str(), marks.data()) > 0) {
                    std::string blocks(size_t(count), ' ');
                    for (int k = 0; k < count; ++k)
                        if (marks[size_t(v + k)]) blocks[size_t(k)] = char(0xDB);
                    // The blocks have to be drawn before the text, which would otherwise be
                    // covered.
                    pxFgc(highlight);
                    pxText(x, y, blocks.data(), count);
                }
                pxFgc(PX_COLOR(BLACK_CI));
                pxText(x, y, line.data() + v, count);
            }
            y += lh;
        }
    }
    // Clears what lies below the last line of a short text.
    if (band < y1) {
        pxFgc(background);
        pxRect(x0, band + 1, x1, y1);
    }
    g_last_x = scroll_x, g_last_y = scroll_y;
    pxView(vx0, vy0, vx1, vy1);
    pxFgc(PX_COLOR(fg));
    return 0;
}

// ---- The sheet ------------------------------------------------------------------------

void View_Text_Document(const char* path, const char* title, const char* help_key, TEXT_PRINT_LIST_WRITER writer) {
    // Must precede reading entry 0 for the field, which relies on the blank first entry.
    setup_history();
    if (!Open_Text_Document(path, Text_Viewer_Error_List)) {
        const std::string t = title ? title : "";
        const char* lines[] = {t.c_str(), "Die Datei", path ? path : "", CP850("kann nicht geöffnet werden")};
        Desk_Message(lines, 4);
        return;
    }
    measure_fonts();
    if (g_choice < 0) g_choice = 1;
    // Needed because measuring ended with the large font selected.
    Set_RFont(unsigned(kFonts[g_choice]));

    Sheet s;
    s.writer = writer;
    int x0 = NPIXEL_X / 2 - 264, y0 = NPIXEL_Y / 2 - 188, x1 = x0 + 528, y1 = y0 + 376;
    Check_Prop_Sheet_Frames(&x0, &y0, &x1, &y1);
    s.x0 = x0, s.y0 = y0;
    const int update = pxBuff(-1);
    Define_Prop_Sheet(x0, y0, x1, y1, 1, 1, title ? title : "", 20, 1);
    Set_Windows_Break_Button(CODE_OK);
    Draw_Funny_Line_to_PS(2, x0 + 406, y0 + 33, x0 + 406, y0 + 69);
    Draw_Funny_Line_to_PS(2, x0 + 454, y0 + 33, x0 + 454, y0 + 69);
    Draw_Funny_Line_to_PS(2, x0 + 287, y0 + 33, x0 + 287, y0 + 69);
    Draw_Funny_Line_to_PS(2, x0 + 1, y0 + 69, x1 - 1, y0 + 69);
    Draw_Funny_Text_to_PS(x0 + 308, y0 + 45, CP850("SCHRIFTGRÖSSE"), 2, 2);
    Draw_Funny_Text_to_PS(x0 + 10, y0 + 47, "suche", 0, 2);
    Draw_Funny_Text_to_PS(x0 + 14, y0 + 58, "nach", 0, 2);
    Draw_Funny_Area_to_PS(2, x0 + 194, y0 + 40, x0 + 216, y0 + 60, 1);

    Pictures& pics = pictures();
    Add_Single_Button_to_PS(x0 + 491, y0 + 39, 1, CODE_OK, nullptr, &SYMBOLIC_OK_RASTER);
    Add_Help_to_PS(x0 + 462, y0 + 40, 1, 0, nullptr, help_key ? help_key : "");
    s.size_value = g_choice;
    // Position i stands for font choice i, the value the button writes to size_value; the codes
    // run the opposite way.
    const int size_codes[3] = {CODE_SIZE_SMALL, CODE_SIZE_MEDIUM, CODE_SIZE_LARGE};
    const int size_x[3] = {295, 331, 367};
    for (int i = 0; i < 3; ++i)
        Reset_Button_Frame(Add_Alternativ_Button_to_PS(x0 + size_x[i], y0 + 48, 1, size_codes[i], 1, i, nullptr,
                                                       &pics.sizes[i]->raster, &s.size_value));
    // The sheet opens with the last search text, so its hits are highlighted from the first draw.
    std::snprintf(g_field, sizeof g_field, "%-15.15s", Search_History_Entry(0));
    strip_leading_blanks(g_field);
    g_have_pattern = !pattern_of(g_field).empty();
    const int a = g_have_pattern ? 1 : -1;
    s.back = Add_Single_Button_to_PS(x0 + 254, y0 + 39, a, CODE_BACKWARD, nullptr, &pics.back->raster);
    s.forward = Add_Single_Button_to_PS(x0 + 226, y0 + 39, a, CODE_FORWARD, nullptr, &pics.forward->raster);
    Reset_Button_Frame(s.back);
    Reset_Button_Frame(s.forward);
    s.field = Add_Text_to_PS(x0 + 57, y0 + 40, kSearchLength, 1, CODE_FIELD, g_field);
    s.history = Add_Single_Button_to_PS(x0 + 198, y0 + 43, a, CODE_HISTORY, nullptr, &pics.list->raster);
    Reset_Button_Frame(s.history);
    Change_Action_State_PS(s.history, 0);
    // Placed exactly over the input field and only switched on while the history button's choice
    // is made.
    s.list = Add_Stringlist_to_PS(x0 + 57, y0 + 40, 0, CODE_LIST, 16, 7, kHistory, &s.list_choice);
    fill_history_list(s);
    s.print = Add_Single_Button_to_PS(x0 + 411, y0 + 37, 1, CODE_PRINT, nullptr, &pics.printer->raster);
    Reset_Button_Frame(s.print);
    Change_Action_State_PS(s.print, 0);
    // A position left over from an earlier sheet must not make the first draw skip.
    g_last_x = g_last_y = -1;
    // From here the callback may run, so document, font choice, metrics and pattern have to be
    // ready.
    g_area = Add_Scrollable_Area_to_PS(x0 + 9, y0 + 77, x0 + 501, y0 + 350, 1, 0, content_width(g_choice),
                                       content_height(g_choice), Draw_Text_Document_Area, 0, 1);
    // One slider step is one line, and for the horizontal one a character; change_size renews
    // both.
    s.vslider = Add_VSlider_to_Scrollable_Area(g_area, 2, g_metrics.lh[g_choice], 1, 0);
    s.hslider = Add_HSlider_to_Scrollable_Area(g_area, 2, g_metrics.cw[g_choice], 1, 0);
    slider_activity(s);
    Activate_Prop_Sheet();
    pxBuff(update);
    pxFlsh();

    for (;;) {
        const int code = Edit_Desk_Sheet(CODE_OK);
        // A negative code ends the viewer just as the OK button does.
        if (code == CODE_OK || code < 0) break;
        switch (code) {
        case CODE_FIELD: field_changed(s); break;
        case CODE_HISTORY: choose_from_history(s); break;
        case CODE_FORWARD: search(true); break;
        case CODE_BACKWARD: search(false); break;
        case CODE_SIZE_SMALL: change_size(s, 0); break;
        case CODE_SIZE_MEDIUM: change_size(s, 1); break;
        case CODE_SIZE_LARGE: change_size(s, 2); break;
        case CODE_PRINT:
            Print_Text_Document(g_doc.file, s.writer);
            redraw_area();
            break;
        default: break;
        }
        pxFlsh();
    }
    // Gives back the font saved in measure_fonts; each successful opening needs exactly one such
    // call.
    Push_RFont();
    Undefine_Prop_Sheet();
    pxFlsh();
    g_area = -1;
    // Comes after the sheet is gone, because the area's callback reads the document.
    Close_Text_Document();
}
