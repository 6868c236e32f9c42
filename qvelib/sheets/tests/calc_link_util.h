// The calculator program's side of the link in the desk's shared block,
// played by the tests of number fields and number cells: a registered
// calculator window, its message once the field has taken up the link, and
// the value the two exchange.
#pragma once
#include "sheet_events_util.h"

#include "qvecalc.h"
#include "qvesheet.h"

#include <cstdint>
#include <cstring>

inline unsigned char* g_calc_block = nullptr;

inline int32_t calc_word(int offset) {
    int32_t v;
    std::memcpy(&v, g_calc_block + offset, 4);
    return v;
}
inline void calc_set(int offset, int32_t v) {
    std::memcpy(g_calc_block + offset, &v, 4);
}
inline double calc_value() {
    double v;
    std::memcpy(&v, g_calc_block + CALC_LINK_VALUE, 8);
    return v;
}

// The field starts at 1.5. Message 2: the calculator sends 42.5, which
// comes in; message 1: it asks, and the field's 1.5 goes to it, answered
// with 3, the field keeping its value.
struct CalcLinkCase {
    const char* name;
    int message;  // what the calculator says once the field has taken up the link
    int answered; // the message word once the field has answered
    double want_field, want_sent;
};
inline const CalcLinkCase k_calc_link_cases[] = {
    {"it sends 42.5: the field takes it", 2, 0, 42.5, 42.5},
    {"it asks: the field's 1.5 goes to it, the field stays", 1, 3, 1.5, 1.5},
};

// The block emptied, a calculator window registered with 42.5 ready; the
// input says the case's message once the link is up and ends the edit with
// `end_key` once the field has answered.
inline void calc_link_script(unsigned char* block, const CalcLinkCase& c, SheetInput& in,
                             const char* end_key) {
    g_calc_block = block;
    std::memset(block, 0, GLOBAL_DATA_STORAGE_SIZE);
    calc_set(CALC_LINK_WINDOW, 0x1234);
    double sent = 42.5;
    std::memcpy(block + CALC_LINK_VALUE, &sent, 8);
    static int s_message, s_answered;
    s_message = c.message, s_answered = c.answered;
    in.then(false, [] {
        if (calc_word(CALC_LINK_ACTIVE) != 1) return false;
        calc_set(CALC_LINK_MESSAGE, s_message);
        return true;
    });
    in.then(false, [] { return calc_word(CALC_LINK_MESSAGE) == s_answered; }).key(end_key);
}
