// The number field's side of the calculator link in the desk's shared
// block. The block is private to the user (plat/shm); every word read from
// it is taken as it stands, nothing in it is used as a size or a path.
#include "qvecalc.h"

#include "qveframe.h"
#include "qvesheet.h"

#include "plat/events.h"

#include <cstdint>
#include <cstring>

namespace {

// The words are written whole; each side writes only its own.
int32_t get(const unsigned char* b, int at) {
    int32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}

void put(unsigned char* b, int at, int32_t v) { std::memcpy(b + at, &v, 4); }

// The block when a calculator window is registered in it.
unsigned char* registered() {
    unsigned char* b = Map_Global_Data_Storage();
    return b && get(b, CALC_LINK_WINDOW) != 0 ? b : nullptr;
}

// Whether this process linked a field since it last let go: only then
// has it a link to let go of (and a program without the desk's block is
// not told again at its end that the block is missing).
bool g_activated = false;

unsigned char* linked() {
    unsigned char* b = registered();
    return b && get(b, CALC_LINK_ACTIVE) != 0 ? b : nullptr;
}

} // namespace

int Activate_Calculators_Communication_Mode() {
    unsigned char* b = registered();
    if (!b) return 0;
    put(b, CALC_LINK_ACTIVE, 1);
    put(b, CALC_LINK_MESSAGE, 0);
    PLAT_WINDOW* frame = QVEFrameHandle();
    put(b, CALC_LINK_OWNER, frame ? int32_t(uint32_t(plat_window_frame_id(frame))) : 0);
    Flush_Global_Data_Storage();
    g_activated = true;
    return 1;
}

void DeActivate_Calculators_Communication_Mode() {
    if (!g_activated) return;
    g_activated = false;
    unsigned char* b = linked();
    if (!b) return;
    put(b, CALC_LINK_ACTIVE, 0);
    put(b, CALC_LINK_MESSAGE, 0);
    put(b, CALC_LINK_OWNER, 0);
    Flush_Global_Data_Storage();
}

int Inquire_Calculators_Message() {
    unsigned char* b = registered();
    return b ? get(b, CALC_LINK_MESSAGE) : 0;
}

void Send_Value_to_Calculator(double value) {
    unsigned char* b = linked();
    if (!b) return;
    std::memcpy(b + CALC_LINK_VALUE, &value, sizeof value);
    put(b, CALC_LINK_MESSAGE, 3);
    Flush_Global_Data_Storage();
}

void Get_Value_from_Calculator(double* value) {
    unsigned char* b = linked();
    if (!b || get(b, CALC_LINK_MESSAGE) != 2) return;
    if (value) std::memcpy(value, b + CALC_LINK_VALUE, sizeof *value);
    put(b, CALC_LINK_MESSAGE, 0);
    Flush_Global_Data_Storage();
}
