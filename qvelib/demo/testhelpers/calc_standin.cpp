// A calculator program as the calculator link expects one, for the tests:
// it brings its frame up, registers it at the start of the desk's shared
// block and writes "Bereit". Once a number field links itself it sends
// 42.5 (message 2); when the field has taken it, it asks for the field's
// value (message 1) and writes "Wert = V" when the answer (message 3) is
// there. It writes "Nach vorn" when a program raises its frame. With both
// done it takes its registration back and ends with 0; after 20 seconds
// it ends with 1.
//   calc_standin
// The block is the one named by TROVSTORAGETAG, as in every program.
#include "qvecalc.h"
#include "qveframe.h"
#include "qvesheet.h"

#include "plat/clock.h"
#include "plat/events.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const char* const k_strings[15] = {
    nullptr, "0", "QVE - Rechner (Stellvertreter)", "200", "120", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "CalcStandinWindowSize",
};

int32_t word(const unsigned char* b, int at) {
    int32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}

void put(unsigned char* b, int at, int32_t v) {
    std::memcpy(b + at, &v, 4);
    Flush_Global_Data_Storage();
}

} // namespace

int main() {
    QVESetClientStrings(k_strings, 15);
    unsigned char* b = Map_Global_Data_Storage();
    if (!b) {
        std::fprintf(stderr, "calc_standin: kein gemeinsamer Speicher\n");
        return 1;
    }
    DispatchPXMessage();
    PLAT_WINDOW* frame = QVEFrameHandle();
    if (!frame) return 1;
    put(b, CALC_LINK_WINDOW, int32_t(uint32_t(plat_window_frame_id(frame))));
    std::printf("Bereit\n");
    std::fflush(stdout);
    enum { SEND, TAKEN, ANSWER, DONE } step = SEND;
    bool raised = false;
    const uint64_t until = plat_clock_ms() + 20000;
    while (!(step == DONE && raised) && plat_clock_ms() < until) {
        PLAT_EVENT ev;
        if (plat_events_next(frame, &ev, 10) == 1 && ev.type == PLAT_EV_RAISE && !raised) {
            raised = true;
            std::printf("Nach vorn\n");
            std::fflush(stdout);
        }
        int32_t message = word(b, CALC_LINK_MESSAGE);
        if (step == SEND && word(b, CALC_LINK_ACTIVE) == 1 && message == 0) {
            double v = 42.5;
            std::memcpy(b + CALC_LINK_VALUE, &v, sizeof v);
            put(b, CALC_LINK_MESSAGE, 2);
            step = TAKEN;
        } else if (step == TAKEN && message == 0) {
            put(b, CALC_LINK_MESSAGE, 1);
            step = ANSWER;
        } else if (step == ANSWER && message == 3) {
            double v;
            std::memcpy(&v, b + CALC_LINK_VALUE, sizeof v);
            std::printf("Wert = %g\n", v);
            std::fflush(stdout);
            step = DONE;
        }
    }
    put(b, CALC_LINK_WINDOW, 0);
    return step == DONE && raised ? 0 : 1;
}
