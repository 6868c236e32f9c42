// The edge walker: integer stepping of one triangle edge, row by row.
#include "tri_int.h"

void Tri_Edge_Setup(TRI_EDGE* e, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int left) {
    const int64_t dx = x1 - x0, dy = y1 - y0;
    e->run_x = x0;
    e->start_x = x0;
    if (dy <= 0) {
        // Horizontal: the end that bounds the span on this side.
        e->next_x = left ? std::min(x0, x1) : std::max(x0, x1);
        e->end_x = e->next_x;
        e->dir = 1;
        e->steps_left = 0;
        e->two_major = e->two_dx = e->two_dy = 0;
        e->err_minor = e->err_run = 0;
        e->x_major = 0;
        return;
    }
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t m = std::max(adx, dy);
    e->next_x = x0;
    e->end_x = x1;
    e->dir = dx < 0 ? -1 : 1;
    e->steps_left = adx;
    e->two_dx = 2 * adx;
    e->err_run = m;
    e->err_minor = m;
    e->two_major = 2 * m;
    e->two_dy = 2 * dy;
    e->x_major = adx > dy;
    if (e->x_major) {
        // The first row of a flat edge holds half a run, centred on the corner.
        const int64_t q = m / (2 * dy);
        e->err_run = 3 * m - 2 * dy * (q + 1);
        if (q != 0) {
            e->steps_left = adx - q;
            e->next_x = e->steps_left <= 0 ? x1 : x0 + q * e->dir;
        }
    }
}

int64_t Tri_Edge_Step(TRI_EDGE* e) {
    const int64_t X = e->next_x;
    e->run_x = X;
    if (e->err_run > e->two_dy) {
        // Several pixels in this row.
        const int64_t k = e->err_run / e->two_dy + 1;
        e->err_minor += (e->two_major - e->two_dx) * k;
        e->steps_left -= k;
        e->err_run += e->two_major - e->two_dy * k;
        e->next_x = e->steps_left > 0 ? X + k * e->dir : e->end_x;
        e->run_x = X + e->dir;
    } else {
        e->err_run += e->two_major - e->two_dy;
        if (X != e->end_x) {
            e->err_minor -= e->two_dx;
            if (e->err_minor <= 0) {
                e->err_minor += e->two_major;
                e->steps_left -= 1;
                e->run_x = X + e->dir;
                e->next_x = e->steps_left > 0 ? e->run_x : e->end_x;
            }
        }
    }
    if (e->steps_left <= 0) return e->end_x;
    return (e->run_x + e->next_x) >> 1;
}

// The stepping has a closed form. With a = |dx| and b = dy:
//
// a <= b (one pixel per row): after j rows the edge has made
//   s = floor((2aj + b) / 2b) steps (at most a), err_minor = b - 2aj + 2bs
//   while it has not arrived, err_run stays b.
//
// a > b (runs): err_minor stays a. err_run E moves by 2a - 2b k per row with
//   k the row's steps; without the single-step rule at E = 2b it would always
//   lie in [2a - 2b, 2a), so its value after j rows is the one number of that
//   range congruent to E0 + 2aj modulo 2b. The rule (one step instead of two
//   when E = 2b) leaves E one 2b higher for one row and the next row catches
//   up; it follows itself only when a = 2b (E0 = 2b, then every odd row).
//   The steps made are (E0 + 2aj - E) / 2b. The edge arrives only in its
//   last row, so a jump to an earlier row never meets the end.
void Tri_Edge_Skip(TRI_EDGE* e, int64_t rows) {
    if (rows <= 0 || e->two_dy <= 0) return;
    const tri_i128 a = e->two_dx / 2, b = e->two_dy / 2, j = rows;
    const tri_i128 x0 = e->start_x, dir = e->dir;
    if (!e->x_major) {
        if (a == 0) return; // vertical: nothing moves
        tri_i128 s = (2 * a * j + b) / (2 * b);
        if (s > a) s = a;
        e->next_x = int64_t(x0 + dir * s);
        e->run_x = e->next_x;
        e->steps_left = int64_t(a - s);
        tri_i128 at = j;
        if (s == a) {
            // Arrived: the error term stopped changing in the arriving row.
            tri_i128 num = 2 * a * b - b;
            at = (num + 2 * a - 1) / (2 * a);
        }
        e->err_minor = int64_t(b - 2 * a * at + 2 * b * s);
        return;
    }
    const tri_i128 q = a / (2 * b);
    const tri_i128 E0 = 3 * a - 2 * b * (q + 1);
    const tri_i128 lo = 2 * a - 2 * b;
    auto normal = [&](tri_i128 r) {
        tri_i128 t = (E0 + 2 * a * r - lo) % (2 * b);
        if (t < 0) t += 2 * b;
        return lo + t;
    };
    auto actual = [&](tri_i128 r) {
        if (r == 0) return E0;
        bool tie = a == 2 * b ? (r & 1) != 0 : normal(r - 1) == 2 * b;
        return normal(r) + (tie ? 2 * b : 0);
    };
    auto steps = [&](tri_i128 r) { return q + (E0 + 2 * a * r - actual(r)) / (2 * b); };
    const tri_i128 done = steps(j), before = steps(j - 1);
    e->err_run = int64_t(actual(j));
    e->err_minor = int64_t(a);
    e->steps_left = int64_t(a - done);
    e->next_x = e->steps_left > 0 ? int64_t(x0 + dir * done) : e->end_x;
    e->run_x = int64_t(x0 + dir * (before + 1));
}
