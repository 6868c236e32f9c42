// Screen care: two balls over a black screen. Each ball's picture is drawn
// once and its round outline kept row by row; a frame only writes those
// rows back at the new places. The pictures leave a black rim inside the
// outline, wider than a frame's step, so a moving ball wipes out its own
// trail.
#include "qveballs.h"
#include "balls_int.h"

#include "qvejob.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qvework.h"

#include "plat/clock.h"
#include "plat/env.h"
#include "plat/path.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int k_rows = 63, k_size = 64, k_centre = 31;
constexpr int k_words = 256; // 64 rows of 8 bytes

// Half widths of the rows from the top to the middle row; the lower half
// mirrors them.
const int k_half[32] = {5,  9,  12, 14, 16, 17, 18, 20, 21, 22, 23, 24, 24, 25, 26, 27,
                        27, 28, 28, 29, 29, 29, 30, 30, 30, 30, 31, 31, 31, 31, 31, 31};

int half_width(int row) {
    return k_half[std::min(row, k_rows - 1 - row)];
}

struct Sprites {
    unsigned char* rows = nullptr; // ball 1's rows, then ball 2's
    int offset[k_rows] = {};       // of each row within a ball's part
    int ball_bytes = 0;
    int width = 0, height = 0;
    int buffer_mode = 0;
} g;

// A whole signed decimal number; false for anything else.
bool read_int(const char*& p, int* out) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < -2147483647 - 1 || v > 2147483647) return false;
    p = end;
    *out = int(v);
    return true;
}

std::string data_file(const std::string& data, const char* name) {
    return plat_native(data + "\\" + name);
}

// Palette entries, one a line: colour number, red, green, blue. Reading
// stops at the first line without its four numbers.
void read_colours(const std::string& data) {
    std::ifstream in(data_file(data, "#BALL.COL"));
    std::string line;
    while (std::getline(in, line)) {
        const char* p = line.c_str();
        int v[4];
        if (!read_int(p, &v[0]) || !read_int(p, &v[1]) || !read_int(p, &v[2]) ||
            !read_int(p, &v[3]))
            break;
        pxSCR(v[0], v[1], v[2], v[3]);
    }
}

// A 16-bit hexadecimal word (with or without "0x").
bool read_word(const std::string& token, unsigned* out) {
    if (token.empty() || token[0] == '-' || token[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(token.c_str(), &end, 16);
    if (*end || errno == ERANGE || v > 0xFFFF) return false;
    *out = unsigned(v);
    return true;
}

// The layers of a picture with its square's top-left corner at (x, y): a
// colour number and 256 words each. A layer short of its words is not
// drawn, and reading ends there.
void draw_picture(const std::string& data, const char* name, int x, int y) {
    std::ifstream in(data_file(data, name));
    std::string token;
    unsigned char mask[k_words * 2];
    while (in >> token) {
        const char* p = token.c_str();
        int colour = 0;
        if (!read_int(p, &colour) || *p) return;
        int n = 0;
        unsigned w = 0;
        while (n < k_words && in >> token && read_word(token, &w)) {
            mask[2 * n] = uint8_t(w & 0xFF);
            mask[2 * n + 1] = uint8_t(w >> 8);
            ++n;
        }
        if (n < k_words) return;
        pxFgc(colour);
        pxMask(x, y, x + k_size - 1, y + k_size - 1, mask, 8);
    }
}

unsigned char* ball_rows(int ball) {
    return g.rows + ptrdiff_t(ball) * g.ball_bytes;
}

void keep_rows(int ball, int x, int y) {
    for (int i = 0; i < k_rows; ++i) {
        int h = half_width(i), cx = x + k_centre;
        pxSave(cx - h, cx + h, y + i, ball_rows(ball) + g.offset[i]);
    }
}

void put_rows(int ball, const BALL_POINT* at) {
    // Held inside the screen before they are made integers.
    int x = int(std::fmax(0.0f, std::fmin(at->x, float(std::max(0, g.width - k_size)))));
    int y = int(std::fmax(0.0f, std::fmin(at->y, float(std::max(0, g.height - k_size)))));
    for (int i = 0; i < k_rows; ++i) {
        int h = half_width(i), cx = x + k_centre;
        pxStor(cx - h, cx + h, y + i, ball_rows(ball) + g.offset[i]);
    }
}

} // namespace

void Balls_Move(BALL_MOTION* m, int width, int height) {
    const float right = float(width - k_size), bottom = float(height - k_size);
    for (int b = 0; b < 2; ++b) {
        BALL_POINT& p = m->at[b];
        BALL_POINT& v = m->v[b];
        if ((v.x < 0 && p.x <= 0) || (v.x > 0 && p.x >= right)) v.x = -v.x;
        if ((v.y < 0 && p.y <= 0) || (v.y > 0 && p.y >= bottom)) v.y = -v.y;
    }
    float dx = m->at[1].x - m->at[0].x, dy = m->at[1].y - m->at[0].y;
    float d = std::sqrt(dx * dx + dy * dy);
    // Balls on the same spot have no line between them to bounce off.
    if (d <= 64 && d > 0) {
        float nx = -dy / d, ny = dx / d; // across the line between the centres
        for (BALL_POINT& v : m->v) {
            float along = v.x * nx + v.y * ny;
            v.x = 2 * along * nx - v.x;
            v.y = 2 * along * ny - v.y;
        }
    }
    for (int b = 0; b < 2; ++b) {
        m->at[b].x += m->v[b].x;
        m->at[b].y += m->v[b].y;
    }
}

int Init_Balls(const BALL_POINT* ball1, const BALL_POINT* ball2) {
    if (g.rows) return 0;
    int bytes = 0, total = 0, offset[k_rows];
    for (int i = 0; i < k_rows; ++i) {
        offset[i] = total;
        if (pxQSav(2 * half_width(i) + 1, nullptr, &bytes) != 0) return 1;
        total += bytes;
    }
    // Cleared, so that rows off the screen stay black.
    auto* rows = static_cast<unsigned char*>(std::calloc(2, size_t(total)));
    if (!rows) return 1;
    g.rows = rows;
    std::copy(offset, offset + k_rows, g.offset);
    g.ball_bytes = total;
    PX_INFO info{};
    pxInfo(0, &info);
    g.width = info.width, g.height = info.height;

    msHdCu();
    Save_Server_State();
    g.buffer_mode = pxBuff(-1);
    pxSCR(14, 0, 0, 0);
    pxFgc(14);
    pxSFA(0);
    pxSBop(0);
    pxView(0, 0, g.width - 1, g.height - 1);
    pxRect(0, 0, g.width - 1, g.height - 1);
    std::string data = plat_env_str("DATA");
    read_colours(data);
    const BALL_POINT* at[2] = {ball1, ball2};
    const char* pictures[2] = {"#BALL1.MSK", "#BALL2.MSK"};
    for (int b = 0; b < 2; ++b) {
        int x = int(at[b]->x), y = int(at[b]->y);
        draw_picture(data, pictures[b], x, y);
        keep_rows(b, x, y);
    }
    pxFlsh();
    return 0;
}

int Draw_Balls(const BALL_POINT* ball1, const BALL_POINT* ball2) {
    if (!g.rows) return -1;
    put_rows(0, ball1);
    put_rows(1, ball2);
    return pxFlsh();
}

int Exit_Balls() {
    if (g.rows) {
        std::free(g.rows);
        g.rows = nullptr;
        Restore_Server_State();
        pxBuff(g.buffer_mode);
        pxFlsh();
    }
    return msShCu();
}

int Play_Balls() {
    std::string data;
    if (!plat_env_get("DATA", data) || data.empty()) return 0;
    PX_INFO info{};
    pxInfo(0, &info);
    const int w = info.width, h = info.height;
    BALL_MOTION m = {{{80, 80}, {float(w - 120), float(h / 2)}},
                     {{1.4142135f, 1.4142135f}, {-1.940285f, 0.4850712f}}};
    if (Init_Balls(&m.at[0], &m.at[1]) != 0) return 1;
    int mx = 0, my = 0;
    msStat(&mx, &my);
    // About 60 frames a second, each due at its own time from the start,
    // so that a slow frame does not delay the ones after it.
    const uint64_t start = plat_clock_ms();
    for (uint64_t frame = 1;; ++frame) {
        Balls_Move(&m, w, h);
        Draw_Balls(&m.at[0], &m.at[1]);
        if (hitkey() >= 0) {
            clearkeybuffer();
            break;
        }
        int x = 0, y = 0;
        int buttons = msStat(&x, &y);
        if (x != mx || y != my || buttons == 1 || buttons == 2) break;
        DoNextJob(100);
        uint64_t due = start + frame * 1000 / 60, now = plat_clock_ms();
        if (due > now) plat_sleep_ms(unsigned(due - now));
    }
    return Exit_Balls();
}
