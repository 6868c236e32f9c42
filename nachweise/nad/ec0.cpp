// The EN 1990 section: partial factors of actions for buildings and bridges
// and the combination coefficients, with the reading rules of every version
// of its body.
#include "nad.h"
#include "nad_int.h"

#include <cstring>

using nad::scan;

namespace {

// Write_EC0_Section stamps this number into the section. A new layout needs both a higher number
// here and a matching branch in Read_EC0_Section, which so far tells apart versions up to 3, 4,
// and 5 onwards.
constexpr int EC0_VERSION = 5;

// Building factors, persistent situation (sup, inf); the other situations
// take 1 where the persistent sup is not 0 (and the inf stays).
const double BUILDING_PERSISTENT[7][2] = {{1.35, 1}, {1.5, 0}, {1.35, 0}, {1, 0},
                                          {1, 1},    {0, 0},   {0, 0}};
// The first three columns stand together in the file; the fourth is stored apart, at the end of
// the section, and only from version 5 on.
const double BUILDING_PSI[12][4] = {
    {0.7, 0.5, 0.3, 0.3}, {0.7, 0.7, 0.6, 0.6}, {1, 0.9, 0.8, 0.8}, {0.7, 0.7, 0.6, 0.6},
    {0.7, 0.5, 0.3, 0.3}, {0, 0, 0, 0},         {0.5, 0.2, 0, 0.5}, {0.7, 0.5, 0.2, 0.5},
    {0.6, 0.2, 0, 0},     {0.6, 0.5, 0, 0},     {1, 1, 1, 1},       {0.8, 0.7, 0.5, 0.5}};
// Row 7 is the one that files up to version 3 lack; inserting or moving rows would shift that
// special case in the reader.
const double BRIDGE_PERSISTENT[15][2] = {{1.35, 1}, {1, 1},   {1, 1},   {1.2, 1},  {1.2, 0},
                                         {1.35, 0}, {1.5, 0}, {1.5, 0}, {1.45, 0}, {1.2, 0},
                                         {1.5, 0},  {1.5, 0}, {1.5, 0}, {0, 0},    {0, 0}};
const double BRIDGE_PSI[53][3] = {
    {0.75, 0.75, 0}, {0.4, 0.4, 0},   {0.4, 0.4, 0},  {0, 0.75, 0},    {0, 0, 0},
    {0, 0.4, 0},     {0, 0, 0},       {0, 0, 0},      {0.6, 0.2, 0},   {0.8, 0, 0},
    {1, 0, 0},       {0.6, 0.6, 0.5}, {0.8, 0, 0},    {1, 0, 1},       {0.4, 0.4, 0},
    {0, 0, 0},       {0, 0, 0},       {0.3, 0.2, 0},  {0.6, 0.6, 0.5}, {0.8, 0, 0},
    {1, 0, 1},       {0.8, -0.1, 0},  {0.8, -0.1, 0}, {0, 1, 0},       {1, 0, 0},
    {1, 1, 0},       {1, 0.8, 0},     {0.8, 0.5, 0},  {1, 1, 0},       {0.8, -0.2, 0},
    {0.8, 0.5, 0},   {0.8, 0.8, 0},   {0.8, 0.8, 0},  {0.8, 0.8, 0},   {0.8, 0.8, 0},
    {0.8, 0.8, 0},   {0.8, 0.8, 0},   {0.8, 0.8, 0},  {0.8, 0.7, 0},   {0.8, 0.7, 0},
    {0.8, 0.7, 0},   {0.8, 0.7, 0},   {0.8, 0.7, 0},  {0.8, 0.7, 0},   {0.8, 0.6, 0},
    {0.8, 0.5, 0},   {0.8, 0.5, 0},   {0.75, 0.5, 0}, {1, 0, 0},       {0.6, 0.6, 0.5},
    {0.8, 0, 0},     {1, 0, 1},       {0.8, 0.7, 0.6}};

} // namespace

// Clears the whole struct first, so version stays 0 until a section is read.
void Set_EC0_Defaults(EC0_PARAMS* r) {
    if (!r) return;
    std::memset(r, 0, sizeof *r);
    for (int s = 0; s < 4; ++s) {
        for (int a = 0; a < 7; ++a) {
            const double* p = BUILDING_PERSISTENT[a];
            // For example {1.5, 0} gives 1.5/0 in situation 0 and 1/0 in the other three, while
            // {1.35, 1} becomes 1/1 there.
            r->building_factors[s][a][0] = s == 0 ? p[0] : (p[0] != 0 ? 1 : 0);
            r->building_factors[s][a][1] = p[1];
        }
        for (int a = 0; a < 15; ++a) {
            const double* p = BRIDGE_PERSISTENT[a];
            r->bridge_factors[s][a][0] = s == 0 ? p[0] : (p[0] != 0 ? 1 : 0);
            r->bridge_factors[s][a][1] = p[1];
        }
    }
    // Accidental actions belong to situation 1, earthquake to situation 2.
    for (int s = 0; s < 4; ++s) {
        // Must run after the loops above, which left rows 5 and 6 at 0 in all four situations. Row
        // 5 ends as 1/1 in situation 1 and 0/0 elsewhere.
        r->building_factors[s][5][0] = r->building_factors[s][5][1] = s == 1 ? 1 : 0;
        r->building_factors[s][6][0] = r->building_factors[s][6][1] = s == 2 ? 1 : 0;
    }
    // The sizes come from the source tables, so the struct's arrays must keep exactly the same
    // dimensions.
    std::memcpy(r->building_psi, BUILDING_PSI, sizeof BUILDING_PSI);
    std::memcpy(r->bridge_psi, BRIDGE_PSI, sizeof BRIDGE_PSI);
}

// Returns 1 when the whole body was read and 0 when a value is missing; r is then partly
// overwritten. No defaults are set here, so the caller must have filled r before. With a mode
// other than 0 the file must already stand behind the heading.
int Read_EC0_Section(FILE* f, EC0_PARAMS* r, int mode) {
    if (!f || !r) return 0;
    int heading_version = 1;
    if (mode == 0) {
        int found = Seek_Section_Or_Stop(f, " Lastfaktoren", "#NAD", &heading_version);
        if (found != 1) return found;
    }
    int last = 0;
    auto pair = [&](double* p) { return (last = scan(f, 2, "%lf%lf", &p[0], &p[1])); };
    for (int a = 0; a < 7; ++a)
        if (!pair(r->building_factors[0][a])) return 0;
    // With heading version 0 the file holds situation 0 alone, and the other three keep what the
    // caller had set.
    if (heading_version > 0)
        for (int s = 1; s < 4; ++s)
            for (int a = 0; a < 7; ++a)
                if (!pair(r->building_factors[s][a])) return 0;
    for (auto& row : r->building_psi)
        if (!scan(f, 3, "%lf%lf%lf", &row[0], &row[1], &row[2])) return 0;
    r->version = 2;
    if (!scan(f, 1, "%d", &r->version)) return 0;
    for (int s = 0; s < 4; ++s)
        for (int a = 0; a < 15; ++a) {
            // Up to version 3 a situation has 14 pairs, 56 in all, instead of 15 and 60. Without
            // the skip every later value would land one row too far.
            if (r->version <= 3 && a == 7) continue;
            if (!pair(r->bridge_factors[s][a])) return 0;
        }
    // Before version 4 the pedestrian row did not exist: it follows the road.
    if (r->version <= 3)
        for (int s = 0; s < 4; ++s) {
            r->bridge_factors[s][7][0] = r->bridge_factors[s][6][0];
            r->bridge_factors[s][7][1] = r->bridge_factors[s][6][1];
        }
    for (auto& row : r->bridge_psi)
        if (!scan(f, 3, "%lf%lf%lf", &row[0], &row[1], &row[2])) return 0;
    // Below version 5 the fourth column keeps the caller's values.
    if (r->version >= 5)
        for (auto& row : r->building_psi)
            if (!scan(f, 1, "%lf", &row[3])) return 0;
    return 1;
}

// Writes the body alone, without the heading that mode 0 of the reader searches for. Two decimals
// are kept, so 0.333 comes back as 0.33.
int Write_EC0_Section(FILE* f, EC0_PARAMS* r) {
    if (!f || !r) return -1;
    int n = 0;
    for (auto& s : r->building_factors)
        for (auto& p : s)
            n = std::fprintf(f, " %.2f %.2f\n", p[0], p[1]);
    for (auto& row : r->building_psi)
        n = std::fprintf(f, " %.2f %.2f %.2f\n", row[0], row[1], row[2]);
    // The current version is written whatever r->version holds, because all 15 bridge rows and the
    // fourth psi column are written too.
    n = std::fprintf(f, " %d\n", EC0_VERSION);
    for (auto& s : r->bridge_factors)
        for (auto& p : s)
            n = std::fprintf(f, " %.2f %.2f\n", p[0], p[1]);
    for (auto& row : r->bridge_psi)
        n = std::fprintf(f, " %.2f %.2f %.2f\n", row[0], row[1], row[2]);
    for (auto& row : r->building_psi)
        n = std::fprintf(f, " %.2f", row[3]);
    return n;
}
