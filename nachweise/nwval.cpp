// The gamma and psi tables with their built-in values and the override
// file "nachweis.val".
#include "nwval.h"

#include "qvecurob.h"

#include <plat/path.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The built-in state of one table: the control word with its closing colon, the number of values
// it takes (6 for gamma, 11 for psi) and room for the longer kind. A row with six initialisers
// leaves the other five at zero.
struct VAL_DEFAULT {
    const char* word;
    int count;
    double values[11];
};

// The built-in values, in the order the control words are tried.
const VAL_DEFAULT kDefaults[NACHWEIS_VAL_TABLES] = {
    {"gamma_sup_gebrauch_allways:", 6, {1, 1, 1, 1, 1, 0}},
    {"gamma_inf_gebrauch_allways:", 6, {1, 0, 0, 0, 1, 0}},
    {"gamma_altenorm_allways_inf:", 6, {1, 0, 0, 0, 0, 0}},
    {"gamma_altenorm_allways_sup:", 6, {1, 1, 1, 1, 1, 1}},
    {"gamma_altenorm_NCHW001_sup:", 6, {1, 1, 1, 0.5714, 1, 1}},
    {"gamma_altenorm_NCHW002_sup:", 6, {1, 0.8, 0.8, 1, 1, 0.8}},
    {"DIN1045_gamma_inf1_linear_norm:", 6, {1, 0, 0, 0, 1, 0}},
    {"DIN1045_gamma_sup1_linear_norm:", 6, {1.35, 1.5, 1.35, 1, 1, 0}},
    {"DIN1045_gamma_sup1_nonlin_norm:", 6, {1.35, 1.5, 1.35, 1.5, 1, 0}},
    {"DIN1045_gamma_inf1_linear_spec:", 6, {1, 0, 1, 0, 1, 1}},
    {"DIN1045_gamma_sup1_linear_spec:", 6, {1, 1, 1, 1, 1, 1}},
    {"DIN1045_gamma_inf1_linear_nor1:", 6, {0.9, 0, 0, 0, 1, 0}},
    {"DIN1045_gamma_sup1_linear_nor1:", 6, {1.1, 1.5, 1.35, 1, 1, 0}},
    {"DIN1045_gamma_sup1_nonlin_nor1:", 6, {1.1, 1.5, 1.35, 1.5, 1, 0}},
    {"DIN1045_gamma_inf1_linear_spe1:", 6, {1, 0, 1, 0, 1, 1}},
    {"DIN1045_gamma_sup1_linear_spe1:", 6, {1, 1, 1, 1, 1, 1}},
    {"DIN1045_gamma_inf1_linear_nor2:", 6, {0.95, 0, 0, 0, 1, 0}},
    {"DIN1045_gamma_sup1_linear_nor2:", 6, {1.05, 1.5, 1.35, 1, 1, 0}},
    {"DIN1045_gamma_sup1_nonlin_nor2:", 6, {1.05, 1.5, 1.35, 1.5, 1, 0}},
    {"DIN1045_gamma_inf1_linear_spe2:", 6, {1, 0, 0, 0, 1, 1}},
    {"DIN1045_gamma_sup1_linear_spe2:", 6, {1, 1, 1, 1, 1, 1}},
    {"DIN1045_gamma_sup1_linear_mued:", 6, {1, 1, 0, 1, 1, 0}},
    {"DIN1045_gamma_inf1_linear_mued:", 6, {1, 0, 0, 1, 1, 0}},
    {"Eurocode_gamma_inf1_norm:", 6, {1, 0, 0, 0, 1, 0}},
    {"Eurocode_gamma_sup1_norm:", 6, {1.35, 1.5, 1.35, 1, 1, 0}},
    {"Eurocode_gamma_inf1_spec:", 6, {1, 0, 1, 0, 1, 1}},
    {"Eurocode_gamma_sup1_spec:", 6, {1, 1, 1, 1, 1, 1}},
    {"DIN18800_gamma_inf1_norm:", 6, {1, 0, 0, 0, 1, 0}},
    {"DIN18800_gamma_sup1_norm:", 6, {1.35, 1.5, 1.5, 1.5, 1.2, 0}},
    {"DIN18800_gamma_inf1_spec:", 6, {1, 0, 0, 0, 1, 0}},
    {"DIN18800_gamma_sup1_spec:", 6, {1, 1, 1, 1, 1, 1}},
    {"DIN1045_psi_X:", 11, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"DIN1045_psi_0:", 11, {0.7, 0.7, 1, 0.7, 0.7, 0, 0.5, 0.6, 0.6, 1, 0.8}},
    {"DIN1045_psi_1:", 11, {0.5, 0.7, 0.9, 0.7, 0.5, 0, 0.2, 0.5, 0.5, 1, 0.7}},
    {"DIN1045_psi_2:", 11, {0.3, 0.6, 0.8, 0.6, 0.3, 0, 0, 0, 0, 1, 0.5}},
    {"DIN1045_psi_0snow:", 11, {0.7, 0.7, 1, 0.7, 0.7, 0, 0.7, 0.6, 0.6, 1, 0.8}},
    {"DIN1045_psi_1snow:", 11, {0.5, 0.7, 0.9, 0.7, 0.5, 0, 0.5, 0.5, 0.5, 1, 0.7}},
    {"DIN1045_psi_2snow:", 11, {0.3, 0.6, 0.8, 0.6, 0.3, 0, 0.2, 0, 0, 1, 0.5}},
    {"DIN1045_psi_mued:", 11, {1, 1, 1, 1, 1, 0, 0, 0, 0.5, 1, 0}},
    {"Eurocode_psi_X:", 11, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Eurocode_psi_0:", 11, {0.7, 0.7, 1, 0.7, 0.7, 0, 0.5, 0.6, 0.6, 1, 0.8}},
    {"Eurocode_psi_1:", 11, {0.5, 0.7, 0.9, 0.7, 0.5, 0, 0.2, 0.2, 0.5, 1, 0.7}},
    {"Eurocode_psi_2:", 11, {0.3, 0.6, 0.8, 0.6, 0.3, 0, 0, 0, 0, 1, 0.5}},
    {"DIN18800_psi_N:", 11, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"DIN18800_psi_H:", 11, {0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9}},
};

// The values in force: the built-in ones, replaced table by table from the override file. They are
// all zero until the first reset, so code that reads Nachweis_Val_Tables directly needs
// Nachweis_Val_Table, Read_Nachweis_Val or Reset_Nachweis_Val to have run before.
double g_values[NACHWEIS_VAL_TABLES][11] = {};
bool g_initialised = false;

// The flag keeps a later lookup or read from wiping out overrides that are already loaded.
void init_once() {
    if (g_initialised) return;
    Reset_Nachweis_Val();
}

} // namespace

// These five arrays have no control word and no row in Nachweis_Val_Tables, so neither the
// override file nor a reset changes them.
const double Eurocode_gamma_inf_earthquake[6] = {1, 0, 1, 0, 1, 1};
const double Eurocode_gamma_sup_earthquake[6] = {1, 1, 1, 1, 1, 1};
const double Eurocode_psi_earthquake[11] = {0.3, 0.6, 0.8, 0.6, 0.3, 0, 0.5, 0, 0, 1, 0.5};
const double Eurocode_gamma_inf_service[6] = {1, 0, 1, 0, 1, 0};
const double Eurocode_gamma_sup_service[6] = {1, 1, 1, 1, 1, 0};

// Row i joins the fixed word and count with the writable g_values[i], so the table itself can be
// const while its values change. There must be exactly NACHWEIS_VAL_TABLES rows: a missing one
// would leave a null word for the strcmp and strlen calls below.
#define NWVAL_ROW(i)                                                                               \
    { kDefaults[i].word, kDefaults[i].count, g_values[i] }
const NACHWEIS_VAL_TABLE Nachweis_Val_Tables[NACHWEIS_VAL_TABLES] = {
    NWVAL_ROW(0),  NWVAL_ROW(1),  NWVAL_ROW(2),  NWVAL_ROW(3),  NWVAL_ROW(4),  NWVAL_ROW(5),
    NWVAL_ROW(6),  NWVAL_ROW(7),  NWVAL_ROW(8),  NWVAL_ROW(9),  NWVAL_ROW(10), NWVAL_ROW(11),
    NWVAL_ROW(12), NWVAL_ROW(13), NWVAL_ROW(14), NWVAL_ROW(15), NWVAL_ROW(16), NWVAL_ROW(17),
    NWVAL_ROW(18), NWVAL_ROW(19), NWVAL_ROW(20), NWVAL_ROW(21), NWVAL_ROW(22), NWVAL_ROW(23),
    NWVAL_ROW(24), NWVAL_ROW(25), NWVAL_ROW(26), NWVAL_ROW(27), NWVAL_ROW(28), NWVAL_ROW(29),
    NWVAL_ROW(30), NWVAL_ROW(31), NWVAL_ROW(32), NWVAL_ROW(33), NWVAL_ROW(34), NWVAL_ROW(35),
    NWVAL_ROW(36), NWVAL_ROW(37), NWVAL_ROW(38), NWVAL_ROW(39), NWVAL_ROW(40), NWVAL_ROW(41),
    NWVAL_ROW(42), NWVAL_ROW(43), NWVAL_ROW(44),
};
#undef NWVAL_ROW

// Drops all overrides. The values are written in place, so pointers handed out earlier stay valid
// and see the built-in numbers again.
void Reset_Nachweis_Val(void) {
    for (int i = 0; i < NACHWEIS_VAL_TABLES; ++i)
        for (int k = 0; k < 11; ++k)
            g_values[i][k] = k < kDefaults[i].count ? kDefaults[i].values[k] : 0.0;
    g_initialised = true;
}

// Gives a pointer into the live values, not a copy, so writing through it changes the table for
// everyone. The whole word must match, colon included; a null or unknown word gives nullptr.
double* Nachweis_Val_Table(const char* word) {
    init_once();
    if (!word) return nullptr;
    for (const NACHWEIS_VAL_TABLE& t : Nachweis_Val_Tables)
        if (!std::strcmp(t.word, word)) return t.values;
    return nullptr;
}

// Returns 1 as soon as the line starts with the word, even if its values are unusable, and 0 only
// for a different word. The count must not exceed the 11 places of the local buffer.
int Read_Nachweis_Val_Values(const char* line, const char* word, double* table, int count) {
    size_t n = std::strlen(word);
    // The word must begin in the first column. Its colon keeps "DIN1045_psi_0:" from matching a
    // line for "DIN1045_psi_0snow:".
    if (std::strncmp(line, word, n) != 0) return 0;
    double v[11];
    int got = 0;
    const char* p = line + n;
    while (got < count) {
        int used = 0;
        // The %n is not counted in the result of sscanf; it tells how far to move on for the next
        // number.
        if (std::sscanf(p, "%lf%n", &v[got], &used) != 1) break;
        p += used;
        ++got;
    }
    // The table is replaced as a whole or not at all. Five numbers for a six-value table give the
    // message and keep the old six; numbers beyond the count are ignored.
    if (got == count) {
        for (int i = 0; i < count; ++i)
            table[i] = v[i];
    } else {
        std::printf("Formatfehler in NACHWEIS.VAL bei Steuerwort %s\n", word);
        std::fflush(stdout);
    }
    return 1;
}

void Read_Nachweis_Val(void) {
    // The built-in values must be in place first, because the file need not name every table.
    // Tables it leaves out keep their present values, which may come from an earlier read.
    init_once();
    const char* data = CurOb_Privat_Datapath();
    if (!data || !*data) return;
    std::string path = std::string(data) + "\\nachweis.val";
    FILE* f = std::fopen(plat_native(path).c_str(), "r");
    if (!f) return;
    // A line longer than the buffer is read in pieces, each a line of its own.
    char line[300];
    while (std::fgets(line, 300, f)) {
        // The first matching word ends the search, and lines matching none are skipped silently.
        // If a word occurs twice, the later well-formed line wins.
        for (const NACHWEIS_VAL_TABLE& t : Nachweis_Val_Tables)
            if (Read_Nachweis_Val_Values(line, t.word, t.values, t.count)) break;
    }
    std::fclose(f);
}
