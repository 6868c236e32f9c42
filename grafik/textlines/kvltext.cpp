// Print-list text lines: the line readers every block reader of the library
// shares, the visible length and escape-free copy, and the drawing of a line
// (or a window of its characters) with its in-line escapes.
#include "kvltext.h"

#include "qvefont.h"
#include "qvepx.h"
#include "qvestdio.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned char kEscape = 0xCE;
constexpr int kStackDepth = 9;
constexpr int kLineSize = 300;
constexpr int kMarkColor = -24; // special colour of marked fields
constexpr int kMarkPattern = 3;

// Save slots of {>n} and {<n}: shared by every line and widget of the
// process, zero (font 0, nothing on) at start.
KVL_TEXT_STATE g_slots[10];

// The walk over a line by its forms: calls visible(p, n) for each run of
// visible characters between escapes, stops at a 0xCE at the end or a
// group without "}". The runs are found with the library's byte search,
// not a byte at a time.
template <class F> void walk_visible(const char* text, F visible) {
    if (!text) return;
    for (const char* p = text;;) {
        const char* e = strchrnul(p, char(kEscape));
        if (e != p && !visible(p, size_t(e - p))) return;
        if (!*e || !e[1]) return;
        if (e[1] != '{') {
            p = e + 2;
            continue;
        }
        const char* close = std::strchr(e + 1, '}');
        if (!close) return;
        p = close + 1;
    }
}

// Metrics of a raster font as the RFONT_* words publish them.
struct CELL {
    int x0, y0, w, h, s;
};
CELL current_cell() { return {RFONT_X0, RFONT_Y0, RFONT_WIDTH, RFONT_HEIGHT, RFONT_SPACE}; }

// One call of Draw_Text_Line.
struct LINE_DRAW {
    int font;     // the caller's font
    int flags;    // the caller's flags
    CELL c;       // the caller's font cell
    int y, top, bottom;
    int pen;
    int next, end; // next visible character to draw, end of the window
    KVL_TEXT_STATE st;
    KVL_TEXT_STATE stack[kStackDepth];
    int depth = 0;

    KVL_TEXT_STATE start() const { return {0, 0, 0, flags & 1, flags, font}; }

    void select(int f) {
        if (f != st.font) Set_RFont(unsigned(f));
    }

    // Baseline of a piece in the current font, by the position flags.
    int piece_y() const {
        if (st.flags & 0x2000) return y + (RFONT_Y0 - c.y0);
        if (st.flags & 0x1000) return y + (c.h - c.y0) - (RFONT_HEIGHT - RFONT_Y0);
        return y;
    }

    static void mark(int x0, int y0, int x1, int y1) {
        int color;
        pxQFgc(&color);
        pxSFA(kMarkPattern);
        pxFgc(GetQVEColor(kMarkColor));
        pxRect(x0, y0, x1, y1);
        pxFgc(color);
        pxSFA(0);
    }

    void piece(const char* s, int n) {
        const int step = c.w + c.s;
        const int x1 = pen + step * n - c.s - 1;
        if (st.marked) mark(pen, top, x1, bottom);
        if (st.underline) pxLine(pen, bottom, x1, bottom);
        if (st.overline) pxLine(pen, top, x1, top);
        if (font & 0x1000) {
            // A screen font of varying width: the pen moves by the text.
            int py = piece_y(), ex = 0;
            pxText(pen, py, s, n);
            if (st.bold) pxText(pen + 1, py, s, n);
            pxQTxX(s, n, &ex, nullptr, nullptr, nullptr);
            pen += ex;
        } else if (st.font == font) {
            pxText(pen, y, s, n);
            if (st.bold) pxText(pen + 1, y, s, n);
            pen += step * n;
        } else {
            // A smaller fixed font set character by character in the
            // caller's cells.
            int x = pen + (c.w - RFONT_WIDTH + c.s - RFONT_SPACE - c.x0 + RFONT_X0) / 2;
            int py = piece_y();
            for (int k = 0; k < n; ++k, x += step) {
                pxChar(x, py, static_cast<unsigned char>(s[k]));
                if (st.bold) pxChar(x + 1, py, static_cast<unsigned char>(s[k]));
            }
            pen += step * n;
        }
        next += n;
    }

    // x of visible character p in the current font, counted from the pen.
    int x_of(double p) const { return int(pen + (RFONT_WIDTH + RFONT_SPACE) * (p - next)); }

    // from and to of a group: missing or negative ones are next and end,
    // none beyond end.
    void range(int read, int first_arg, float from, float to, double* a, double* b) const {
        *a = (read < first_arg + 1 || from < 0) ? next : from;
        *b = (read < first_arg + 2 || to < 0 || to > end) ? end : to;
    }

    void group(char letter, const char* args) {
        auto sscanf_fn = QVE_STDIO_FCT->sscanf;
        switch (letter) {
        case '-': {
            float a = 0, from = -1, to = -1;
            int read = sscanf_fn(args, " %f %f %f", &a, &from, &to);
            if (read < 1) a = 0;
            double fa, fb;
            range(read, 1, from, to, &fa, &fb);
            int row = int((y - RFONT_Y0) + (a + 1) * RFONT_HEIGHT / 2);
            pxLine(x_of(fa), row, x_of(fb) - RFONT_SPACE - 1, row);
            break;
        }
        case 'U': {
            float from = -1, to = -1;
            int read = sscanf_fn(args, " %f %f", &from, &to);
            double fa, fb;
            range(read, 0, from, to, &fa, &fb);
            mark(x_of(fa), top, x_of(fb) - RFONT_SPACE - 1, bottom);
            break;
        }
        case '>': {
            int n = -1;
            if (sscanf_fn(args, " %d", &n) == 1 && n >= 0 && n <= 9) g_slots[n] = st;
            break;
        }
        case '<': {
            int n = -1;
            if (sscanf_fn(args, " %d", &n) == 1 && n >= 0 && n <= 9) {
                select(g_slots[n].font);
                st = g_slots[n];
            }
            break;
        }
        default: break;
        }
    }

    // The command after 0xCE.
    void command(char cmd) {
        switch (cmd) {
        case '(':
            if (depth < kStackDepth) stack[depth++] = st;
            break;
        case ')':
            if (depth > 0) {
                KVL_TEXT_STATE back = stack[--depth];
                select(back.font);
                st = back;
            }
            break;
        case '/':
        case '\\': {
            int smaller = st.font == 1        ? 0
                          : st.font == 0      ? 2
                          : st.font == 0x1001 ? 0x1000
                          : st.font == 0x1000 ? 0x1002
                                              : -1;
            if (smaller < 0) break;
            select(smaller);
            st.font = smaller;
            st.flags = flags | (cmd == '/' ? 0x2000 : 0x1000);
            break;
        }
        case '^': st.overline = 1; break;
        case '_': st.underline = 1; break;
        case 'u': st.marked = 1; break;
        case 'b': st.bold = 1; break;
        case 'n':
        case 's': st.bold = 0; break;
        case 'r':
            select(font);
            st = start();
            break;
        default: break;
        }
    }

    void run(const char* text) {
        int total = 0;
        const char* p = text;
        while (*p) {
            if (static_cast<unsigned char>(*p) != kEscape) {
                const char* q = p;
                while (*p && static_cast<unsigned char>(*p) != kEscape) ++p;
                int first_in_run = total;
                total += int(p - q);
                if (total > next) {
                    int upto = std::min(total, end);
                    piece(q + (next - first_in_run), upto - next);
                    if (total >= end) return; // escapes behind the window stay unread
                }
                continue;
            }
            if (!p[1]) return;
            if (p[1] != '{') {
                command(p[1]);
                p += 2;
                continue;
            }
            const char* close = std::strchr(p + 2, '}');
            if (!close) return;
            if (close > p + 2) {
                // The arguments, cut to a line's length: groups hold numbers.
                char args[kLineSize];
                size_t n = std::min(size_t(close - (p + 3)), sizeof args - 1);
                std::memcpy(args, p + 3, n);
                args[n] = '\0';
                group(p[2], args);
            }
            p = close + 1;
        }
    }
};

} // namespace

int MT_Next_Inputline(FILE* stream) {
    QVE_STDIO_FCT->fscanf(stream, "%*[^\n]");
    return QVE_STDIO_FCT->fgetc(stream);
}

namespace {

// MT_KVL_fgets answering the length of the line it leaves in the buffer.
char* kvl_fgets(char* buffer, int size, FILE* stream, size_t& len) {
    if (!QVE_STDIO_FCT->fgets(buffer, size, stream)) return nullptr;
    len = std::strlen(buffer);
    if (len > 0 && buffer[len - 1] == '\n') {
        buffer[--len] = '\0';
        // Print lists are text files: a line written with CR LF reads as one
        // written with LF.
        if (len > 0 && buffer[len - 1] == '\r') buffer[--len] = '\0';
    } else {
        MT_Next_Inputline(stream);
    }
    return buffer;
}

} // namespace

char* MT_KVL_fgets(char* buffer, int size, FILE* stream) {
    size_t len;
    return kvl_fgets(buffer, size, stream, len);
}

char* MT_Next_String_Ex(FILE* stream, int flags) {
    char line[kLineSize];
    size_t len;
    if (!kvl_fgets(line, sizeof line, stream, len)) return nullptr;
    if (flags & 1)
        while (len > 0 && std::isspace(static_cast<unsigned char>(line[len - 1]))) line[--len] = '\0';
    // The copy starts behind the line's first character, its length known.
    const char* from = len > 1 ? line + 1 : "";
    const size_t n = len > 1 ? len - 1 : 0;
    auto* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, from, n + 1);
    return copy;
}

char* MT_Next_String(FILE* stream) { return MT_Next_String_Ex(stream, 1); }

int MT_String_Length(const char* text) {
    size_t n = 0;
    walk_visible(text, [&](const char*, size_t run) {
        n += run;
        return true;
    });
    return int(n);
}

void Remove_KVL_Escapes(const char* text, char* buffer, int size) {
    if (!buffer || size < 1) return;
    const size_t room = size_t(size - 1);
    size_t n = 0;
    walk_visible(text, [&](const char* run, size_t length) {
        const size_t take = std::min(length, room - n);
        std::memcpy(buffer + n, run, take);
        n += take;
        return n < room;
    });
    buffer[n] = '\0';
}

void Draw_Text_Line(int font, int x, int y, const char* text, int first, int count, int flags) {
    if (count < 1 || !text || !*text) return;
    LINE_DRAW d;
    d.font = font;
    d.flags = flags;
    d.c = current_cell();
    d.y = y;
    d.top = y - d.c.y0;
    d.bottom = d.top + d.c.h - 1;
    d.pen = x;
    d.end = first + count;
    // There is no character before the first: a window that begins before
    // it starts with character 0 at x.
    d.next = std::max(first, 0);
    d.st = d.start();
    d.run(text);
    if (d.st.font != font) Set_RFont(unsigned(font));
}

void Draw_Special_Text_to_PS(int x, int y, const char* text, int font, int kind) {
    Pop_RFont(unsigned(font));
    int color;
    pxQFgc(&color);
    if (kind == 0) pxFgc(MENUE_SUN_CI);
    else if (kind == 1) pxFgc(MENUE_LIN_CI);
    else if (kind == 2) pxFgc(BLACK_CI);
    Draw_Text_Line(font, x, y, text, 0, MT_String_Length(text), 0);
    pxFgc(color);
    Push_RFont();
}
