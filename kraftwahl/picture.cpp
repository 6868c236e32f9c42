// The picture description "~~~~foto.inp" that the picture view reads: the
// identification overview with the named bars, a cut's coordinate system as
// a tripod on the structure, and the closing picture. Also the derived data
// of the identification that the pictures use (bar numbers per name,
// candidates near an identified cut).
//
// The picture view reads and deletes the file as soon as it appears, so the
// description is written under a temporary name in TEMP and renamed onto
// its real name only when it is complete.
#include "kraftwahl.h"

#include <plat/fs.h>
#include <plat/path.h>
#include <plat/text.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

// Slot i holds the bar number taken from the cut identified as name i + 1, or 0 while there is
// none. Update_Identification rebuilds the table, and Name_Of_Bar only reads it, so a changed
// identified_as shows in the pictures after the next rebuild. Indexing relies on named_count
// staying within KW_MAX_NAMED.
int32_t Named_Bar_Number[KW_MAX_NAMED];

namespace {

const char* const SYMBOLS = "KwaFotoSymbols.bmp";

// A flat polygon with 3 or 4 corners in use. For a triangle the fourth corner is zero filled and
// must not be written, so loops run to count. The normals of the slanted faces are not of unit
// length.
struct FACE {
    int count;
    double v[4][3];
    double normal[3];
};

// The tripod: three square shafts 0.15 thick from the origin to 2.0 (their
// starts cut along the plane where two shafts meet) and three arrowheads up
// to 2.65. Built for the x axis and turned cyclically for y and z.
std::vector<FACE> tripod_faces() {
    // t is half the shaft thickness (2 * 0.075 = 0.15), h half the width of the arrowhead's base.
    const double t = 0.075, h = 0.2, L = 2.0, tip = 2.65;
    // Faces of the x arrow in (x, y, z).
    std::vector<FACE> x;
    // The two starting corners have x equal to y: the edge at y = t begins at x = 0.075, the one
    // at y = -t at x = -0.075. This is the slanted cut that lets the turned shafts meet at the
    // origin without overlapping.
    x.push_back({4, {{t, t, -t}, {L, t, -t}, {L, -t, -t}, {-t, -t, -t}}, {0, 0, -1}});
    x.push_back({4, {{t, t, t}, {L, t, t}, {L, t, -t}, {t, t, -t}}, {0, 1, 0}});
    x.push_back({4, {{-t, -t, t}, {L, -t, t}, {L, t, t}, {t, t, t}}, {0, 0, 1}});
    x.push_back({4, {{-t, -t, -t}, {L, -t, -t}, {L, -t, t}, {-t, -t, t}}, {0, -1, 0}});
    x.push_back({4, {{L, h, h}, {L, -h, h}, {L, -h, -h}, {L, h, -h}}, {-1, 0, 0}});
    // The head narrows by 0.2 over a length of 0.65, so (0.2, 0.65) is perpendicular to its slope
    // (0.65, -0.2): 0.13 - 0.13 = 0.
    x.push_back({3, {{L, h, -h}, {L, -h, -h}, {tip, 0, 0}}, {0.2, 0.0, -0.65}});
    x.push_back({3, {{L, h, h}, {L, h, -h}, {tip, 0, 0}}, {0.2, 0.65, 0.0}});
    x.push_back({3, {{L, -h, h}, {L, h, h}, {tip, 0, 0}}, {0.2, 0.0, 0.65}});
    x.push_back({3, {{L, -h, -h}, {L, -h, h}, {tip, 0, 0}}, {0.2, -0.65, 0.0}});
    auto turn = [](const double p[3], int k, double out[3]) {
        // k cyclic turns x -> y -> z.
        double a = p[0], b = p[1], c = p[2];
        // One turn takes (1, 0, 0) to (0, 1, 0), two take it to (0, 0, 1). The turn is a pure
        // rotation, so the corner order of a face keeps its sense relative to the normal.
        for (int i = 0; i < k; ++i) {
            double na = c, nb = a, nc = b;
            a = na;
            b = nb;
            c = nc;
        }
        out[0] = a;
        out[1] = b;
        out[2] = c;
    };
    std::vector<FACE> faces;
    // Shafts 0..11 first, then the heads 12..26.
    for (int k = 0; k < 3; ++k)
        for (int f = 0; f < 4; ++f) {
            FACE g = x[f];
            for (int i = 0; i < g.count; ++i)
                turn(x[f].v[i], k, g.v[i]);
            turn(x[f].normal, k, g.normal);
            faces.push_back(g);
        }
    for (int k = 0; k < 3; ++k)
        for (int f = 4; f < 9; ++f) {
            FACE g = x[f];
            for (int i = 0; i < g.count; ++i)
                turn(x[f].v[i], k, g.v[i]);
            turn(x[f].normal, k, g.normal);
            faces.push_back(g);
        }
    return faces;
}

// A symbol cut out of the bitmap and the point in space where it is placed. The anchor counts from
// the corner of rect, not from that of the bitmap.
struct LABEL {
    int rect[4];
    int anchor[2];
    double pos[3];
};

// The order is fixed by Write_Cut_Picture: 0 to 2 lie beyond the three arrow tips (3.2 against
// 2.65), 3 and 4 at the flat arrows at height 16, 5 and 6 on the x axis on either side of the
// tripod. The function picks entries by these indices.
const LABEL BAR_LABELS[7] = {
    {{9, 0, 26, 37}, {4, 18}, {3.2, 0, 0}},      {{32, 39, 56, 66}, {12, 13}, {0, 3.2, 0}},
    {{21, 68, 40, 103}, {10, 18}, {0, 0, 3.2}},  {{0, 116, 26, 144}, {13, 14}, {2.5, 0, 16}},
    {{0, 146, 25, 174}, {13, 14}, {0, 2.5, 16}}, {{0, 176, 35, 211}, {17, 17}, {-1.2, 0, 0}},
    {{0, 213, 35, 248}, {17, 17}, {4.5, 0, 0}}};
// Stands in for the first three entries of BAR_LABELS only, so the order x, y, z must be the same.
const LABEL PLATE_LABELS[3] = {{{0, 0, 7, 28}, {4, 14}, {3.2, 0, 0}},
                               {{0, 39, 30, 61}, {15, 11}, {0, 3.4, 0}},
                               {{0, 68, 19, 89}, {10, 10}, {0, 0, 3.2}}};

void delimited(FILE* f, const char* text) {
    std::fprintf(f, "\xae%s\xaf\n", text ? text : "");
}

void header(FILE* f, int height) {
    std::fprintf(f, "Foto 2\nSetWindowTop\nInitialWinSize 600 %d\nBackgroundColor 255 251 240\n"
                    "StartData\n",
                 height);
}

void picture_label(FILE* f, const int rect[4], const int anchor[2], const double pos[3]) {
    std::fprintf(f, "%d %d %d\n", -11, 0, 0);
    delimited(f, SYMBOLS);
    std::fprintf(f, "%d %d %d %d %d %d\n", rect[0], rect[1], rect[2], rect[3], anchor[0],
                 anchor[1]);
    std::fprintf(f, "%d %d %d %f %f %f\n", 255, 255, 255, pos[0], pos[1], pos[2]);
}

// Adds a further turn to the axes kept as three rows in s. Transform_Vector changes its vector in
// place, hence the local copy that is written back row by row.
void multiply_rows(double s[9], const double m[9]) {
    // Each row a of s becomes m a.
    for (int r = 0; r < 3; ++r) {
        double a[3] = {s[3 * r], s[3 * r + 1], s[3 * r + 2]};
        Transform_Vector(m, a, 0);
        std::memcpy(s + 3 * r, a, sizeof a);
    }
}

// Writes through `body` into a new file in TEMP and renames it onto
// ~~~~foto.inp; 0 when the file could not be written (nothing is left).
template <class Body> int write_picture(Body body) {
    // Both names lie in the same directory, so the rename is a single step within one file system
    // and replaces a picture not yet fetched.
    std::string target = plat_native(Picture_File_Path());
    std::string temp = plat_native(std::string(g_kw.temp) + "\\~~~~foto.XXXXXX");
    // mkstemp puts the unique letters into the buffer itself, so it needs a writable,
    // zero-terminated copy of the pattern.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int fd = ::mkstemp(name.data());
    FILE* stream = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!stream) {
        // When only fdopen failed, the file already exists and its descriptor is open, so both
        // have to be cleared away here.
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.data());
        }
        return 0;
    }
    body(stream);
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    // fclose stands before the && so that the stream is closed even after a failed flush. Its
    // result counts too, since buffered data may fail only at this point.
    ok = std::fclose(stream) == 0 && ok;
    ok = ok && std::rename(name.data(), target.c_str()) == 0;
    if (!ok) ::unlink(name.data());
    return ok ? 1 : 0;
}

} // namespace

// The path has the backslash form. Code that opens the file has to pass it through plat_native
// first, as write_picture does.
std::string Picture_File_Path() {
    return std::string(g_kw.temp) + "\\~~~~foto.inp";
}

// Reads the number right after the first "Stab": "Stab 12" gives 12, as %d skips the blank. A null
// name, a name without "Stab" or one with letters following, such as "Stabwerk 3", gives 0.
int Bar_Number_Of_Name(const char* name) {
    const char* p = name ? std::strstr(name, "Stab") : nullptr;
    int bar = 0;
    if (!p || std::sscanf(p + 4, "%d", &bar) != 1) return 0;
    return bar;
}

// Works in two passes over the cut list: the first resets all candidate marks and refills
// Named_Bar_Number, the second marks cuts near an identified one. It has to run after
// identifications change and before the overview is written.
void Update_Identification() {
    const int n = g_kw.args.named_count;
    std::memset(Named_Bar_Number, 0, sizeof Named_Bar_Number);
    int identified = 0;
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next) {
        cut->candidate = 0;
        if (cut->identified_as > 0 && cut->identified_as <= n) {
            Named_Bar_Number[cut->identified_as - 1] = Bar_Number_Of_Name(cut->name);
            ++identified;
        }
    }
    // Without an identified cut there is nothing to measure from, and with all names assigned
    // there is nothing left to suggest. The marks were already cleared above, so leaving here
    // means no candidates.
    if (identified == 0 || identified >= n) return;
    for (SELECT_CUT* id = g_kw.cuts; id; id = id->next) {
        if (id->identified_as <= 0) continue;
        for (SELECT_CUT* other = g_kw.cuts; other; other = other->next) {
            if (other->identified_as > 0) continue;
            double d2 = 0;
            for (int i = 0; i < 3; ++i)
                d2 += (other->origin[i] - id->origin[i]) * (other->origin[i] - id->origin[i]);
            // The limit is exclusive: an offset of 0.5 in all three directions gives about 0.87
            // and marks the cut, a distance of exactly 1.0 does not.
            if (std::sqrt(d2) < 1.0) other->candidate = 1;
        }
    }
}

int Identified_Count() {
    int count = 0;
    for (SELECT_CUT* cut = g_kw.cuts; cut; cut = cut->next)
        if (cut->identified_as > 0) ++count;
    return count;
}

// The slot in g_kw.named is emptied only if it still points to this cut, so a cut that has
// meanwhile taken the same name keeps it. Named_Bar_Number and the candidate marks stay as they
// are until Update_Identification runs.
void Clear_Identification(SELECT_CUT* cut) {
    if (!cut || cut->identified_as <= 0) return;
    if (cut->identified_as <= KW_MAX_NAMED && g_kw.named[cut->identified_as - 1] == cut)
        g_kw.named[cut->identified_as - 1] = nullptr;
    cut->identified_as = 0;
}

// If two names belong to the same bar, the first one wins. Slots without a cut hold 0, so the
// argument has to be a real bar number.
const char* Name_Of_Bar(int32_t bar) {
    for (int i = 0; i < g_kw.args.named_count; ++i)
        if (Named_Bar_Number[i] == bar) return g_kw.args.names[i];
    return nullptr;
}

int Bar_Is_Named(int32_t bar) {
    return Name_Of_Bar(bar) != nullptr;
}

// The first entry of g_kw.bars is not a bar but the bounding box of the structure; the bars start
// at its successor. With a cut, that cut's bar is highlighted and its origin marked; with null,
// the named bars are highlighted and labelled and the identified cuts marked.
void Write_Bar_Records(FILE* file, const SELECT_CUT* cut) {
    if (!g_kw.bars) return;
    static const double kLow[3] = {-5, -5, 4}, kHigh[3] = {5, 5, 14};
    const int cut_bar = cut ? Bar_Number_Of_Name(cut->name) : 0;
    const BAR_LINE* box = g_kw.bars;
    double s = 0, centre[3], target[3];
    for (int i = 0; i < 3; ++i) {
        const double extent = std::fabs(double(box->end[i]) - double(box->start[i]));
        // The largest ratio of extent to available space sets one scale for all axes, which keeps
        // the proportions. Extents of 20, 10 and 5 in the space of 10 each give s = 2, so the
        // structure is drawn 10 by 5 by 2.5, centred at (0, 0, 9) above the tripod.
        s = std::max(s, extent / (kHigh[i] - kLow[i]));
        centre[i] = (double(box->start[i]) + double(box->end[i])) / 2;
        target[i] = (kLow[i] + kHigh[i]) / 2;
    }
    // A box without extent has no scale and would lead to a division by zero; neither bars nor
    // markers are written then.
    if (s == 0) return;
    const double k = 1 / s;
    auto place = [&](const float p[3], double out[3]) {
        for (int i = 0; i < 3; ++i)
            out[i] = (double(p[i]) - centre[i]) * k + target[i];
    };
    for (const BAR_LINE* bar = box->next; bar; bar = bar->next) {
        double a[3], b[3];
        place(bar->start, a);
        place(bar->end, b);
        const char* name = cut ? nullptr : Name_Of_Bar(bar->bar);
        const bool lit = cut ? bar->bar == cut_bar : name != nullptr;
        if (lit) {
            std::fprintf(file, "%d %d %d 255 0 0\n", -12, 0, 0);
            std::fprintf(file, "%f %f %f %f %f %f\n", a[0], a[1], a[2], b[0], b[1], b[2]);
            if (name) {
                std::fprintf(file, "%d %d %d\n", -13, 4099, 1);
                delimited(file, name);
                std::fprintf(file, "0 80 80 %f %f %f\n", (a[0] + b[0]) / 2, (a[1] + b[1]) / 2,
                             (a[2] + b[2]) / 2);
            }
        } else {
            std::fprintf(file, "%d %d %d 0 0 0\n", -12, 1, 0);
            std::fprintf(file, "%f %f %f %f %f %f\n", a[0], a[1], a[2], b[0], b[1], b[2]);
        }
    }
    static const int kMarker[4] = {0, 251, 8, 259}, kAnchor[2] = {4, 5};
    auto marker = [&](const SELECT_CUT* c) {
        float p[3] = {float(c->origin[0]), float(c->origin[1]), float(c->origin[2])};
        double q[3];
        place(p, q);
        picture_label(file, kMarker, kAnchor, q);
    };
    // Markers go through the same place() as the bars, otherwise they would not lie on the drawn
    // structure.
    if (cut) {
        marker(cut);
    } else {
        for (const SELECT_CUT* c = g_kw.cuts; c; c = c->next)
            if (c->identified_as > 0) marker(c);
    }
}

// The names come from Named_Bar_Number, so Update_Identification must have run before. Returns 0
// without a bar list or when writing failed.
int Write_Overview_Picture() {
    if (!g_kw.bars) return 0;
    return write_picture([](FILE* f) {
        header(f, 600);
        Write_Bar_Records(f, nullptr);
    });
}

// Builds the drawing axes in a local copy, so the cut itself is unchanged. The plate rotation, the
// reversal and the turn are applied in this order; matrix products do not commute, so swapping
// them changes the picture.
int Write_Cut_Picture(const SELECT_CUT* cut) {
    if (!cut) return 0;
    double s[9];
    std::memcpy(s, cut->axes, sizeof s);
    if (g_kw.args.object_kind == 0) multiply_rows(s, cut->plate_rotation);
    if (cut->reverse) {
        static const double kReverse[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
        multiply_rows(s, kReverse);
    }
    // 1, 2 and 3 stand for a quarter, a half and a three-quarter turn about x, the third undoing
    // the first. Other values leave the axes alone.
    if (cut->rotation >= 1 && cut->rotation <= 3) {
        static const double kTurn[3][9] = {{1, 0, 0, 0, 0, 1, 0, -1, 0},
                                           {1, 0, 0, 0, -1, 0, 0, 0, -1},
                                           {1, 0, 0, 0, 0, -1, 0, 1, 0}};
        multiply_rows(s, kTurn[cut->rotation - 1]);
    }
    const bool plates = g_kw.args.object_kind == 1;
    LABEL labels[7];
    std::memcpy(labels, BAR_LABELS, sizeof labels);
    if (plates) std::memcpy(labels, PLATE_LABELS, sizeof PLATE_LABELS);
    // Labels 3 and 4 are left out because they belong to the flat arrows, which are drawn
    // unturned.
    for (int i : {0, 1, 2, 5, 6})
        Transform_Vector(s, labels[i].pos, 1);
    // Keeps symbols 5 and 6 on their sides of the structure although x now points the other way.
    // With otherwise unturned axes, symbol 5 moves from -1.2 to 1.2 by the reversal and the swap
    // puts it at -4.5, on the negative side again.
    if (cut->reverse) std::swap(labels[5].pos, labels[6].pos);
    std::vector<FACE> faces = tripod_faces();
    for (FACE& f : faces) {
        Transform_Vector(s, f.normal, 0);
        for (int i = 0; i < f.count; ++i)
            Transform_Vector(s, f.v[i], 1);
    }
    // The first entry is the bounding box, so only a second one means that there are bars to draw
    // and that the taller window is needed.
    const bool bars = g_kw.bars && g_kw.bars->next;
    return write_picture([&](FILE* f) {
        header(f, bars ? 900 : 600);
        for (const FACE& face : faces) {
            std::fprintf(f, "%d %d %d\n", face.count, 3, 0);
            std::fprintf(f, "%f %f %f\n", face.normal[0], face.normal[1], face.normal[2]);
            for (int i = 0; i < face.count; ++i)
                std::fprintf(f, "%d %.3f %.3f %.3f 0.0 0.0 0.0\n", 0, face.v[i][0], face.v[i][1],
                             face.v[i][2]);
        }
        // One closed outline of two flat arrows along x and y, joined at the origin. Doubled when
        // written, the tips reach 2.0, just short of labels 3 and 4 at 2.5.
        static const double kArrow[12][2] = {{-0.05, -0.05}, {0.75, -0.05}, {0.75, -0.15},
                                             {1.0, 0.0},     {0.75, 0.15},  {0.75, 0.05},
                                             {0.05, 0.05},   {0.05, 0.75},  {0.15, 0.75},
                                             {0.0, 1.0},     {-0.15, 0.75}, {-0.05, 0.75}};
        // The outline is written twice with opposite normals, one face for each side.
        for (int side = 0; side < 2; ++side) {
            std::fprintf(f, "%d %d %d\n", 12, side ? 4 : 1, 0);
            std::fprintf(f, "%f %f %f\n", 0.0, 0.0, side ? 1.0 : -1.0);
            for (const auto& p : kArrow)
                std::fprintf(f, "%d %.3f %.3f %.3f %.4f %.4f %.4f\n", 0, 2.0 * p[0], 2.0 * p[1],
                             16.0, 0.0, 0.0, 0.0);
        }
        for (const LABEL& l : labels)
            picture_label(f, l.rect, l.anchor, l.pos);
        Write_Bar_Records(f, cut);
    });
}

// Leaves out header(), as nothing is to be drawn, but takes the same route through the temporary
// file.
int Write_Close_Picture() {
    return write_picture([](FILE* f) { std::fputs("Foto 2\nCloseWindow\n", f); });
}
