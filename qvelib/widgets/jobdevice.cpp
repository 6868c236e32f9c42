// The seven job devices and the port services in the manner of the PC BIOS:
// serial ports configured from a BIOS line byte, printer ports written in
// chunks of 256 bytes without blocking (what the port has not taken yet
// stays pending and is handed on by the next call).
#include "job_int.h"

#include "qveframe.h"

#include "plat/clock.h"
#include "plat/port.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ---- Serial ports ------------------------------------------------------------------------

struct SerialPort {
    PLAT_PORT* port = nullptr;
    bool opened = false; // tried once; a missing port is not tried again
};
SerialPort g_serial[4];

// Opens COM(n+1) on first use and hands back the cached port from then on, null if the open
// failed. n must be 0 to 3, as it indexes g_serial unchecked.
PLAT_PORT* serial_port(int n) {
    SerialPort& s = g_serial[n];
    if (!s.opened) {
        // Set before the attempt, so a failed open is remembered too and later calls return null
        // at once.
        s.opened = true;
        char name[16];
        std::snprintf(name, sizeof name, "COM%d", n + 1);
        // The platform puts the line settings found here back at the end.
        if (plat_port_open(name, &s.port) != 0) s.port = nullptr;
    }
    return s.port;
}

} // namespace

// Fields left 0 keep the current value.
PLAT_SERIAL Serial_Line_Settings(int line) {
    PLAT_SERIAL s;
    if ((line & 3) == 2) s.data_bits = 7;
    if ((line & 3) == 3) s.data_bits = 8;
    s.stop_bits = (line & 4) ? 2 : 1;
    static const char parity[4] = {'N', 'O', 'S', 'E'};
    s.parity = parity[(line >> 3) & 3];
    // Rate bits 0x20 (and a line with bits above 0xE0) keep the rate.
    static const int rates[8] = {110, 0, 300, 600, 1200, 2400, 4800, 9600};
    s.baud = (line & ~0xFF) ? 0 : rates[(line >> 5) & 7];
    return s;
}

namespace {

constexpr int k_serial_timeout = int(0xFFFF8000);

// ---- Printer ports ----------------------------------------------------------------------------

struct PrinterPort {
    PLAT_PORT* port = nullptr;
    bool opened = false;
    // Between calls 0 <= taken <= pending <= 256 holds, and pending == 0 means the buffer is free
    // for a new chunk.
    int pending = 0; // bytes of the chunk handed over but not yet taken
    int taken = 0;   // of them already taken by the port
    char buffer[256];
};
PrinterPort g_printer[3];
bool g_close_registered = false;

// Hands on what is pending: 144 all taken, 17 not yet, 8 failure.
int push_pending(PrinterPort& p) {
    // On failure pending and taken stay as they were, so the next call offers the same bytes
    // again. With pending 256 and taken 100, a write that accepts 50 leaves taken at 150 and
    // answers 17.
    long n = plat_port_write(p.port, p.buffer + p.taken, size_t(p.pending - p.taken));
    if (n < 0) return 8;
    p.taken += int(n);
    if (p.taken < p.pending) return 17;
    p.pending = p.taken = 0;
    return 144;
}

// Waits at most `ms` for a pending write: 144, 17 or 8.
int finish_pending(PrinterPort& p, int ms) {
    // The deadline is fixed once, so many small partial writes cannot stretch the total wait. The
    // push comes before the clock check, which gives at least one attempt even for ms == 0.
    uint64_t until = plat_clock_ms() + uint64_t(ms);
    for (;;) {
        int r = push_pending(p);
        if (r != 17) return r;
        uint64_t now = plat_clock_ms();
        if (now >= until) return 17;
        if (plat_port_wait(p.port, int(until - now)) < 0) return 8;
    }
}

// A pending write is given this long when the port is closed.
constexpr int k_close_wait_ms = 2000;

int close_printer(PrinterPort& p) {
    if (p.pending) {
        int r = finish_pending(p, k_close_wait_ms);
        // The port stays open with its pending bytes when they could not be delivered, and the
        // caller gets 17 or 8.
        if (r != 144) return r;
    }
    plat_port_close(p.port);
    p.port = nullptr;
    // Cleared so that BiosPrinterOpen opens the port anew after a successful close.
    p.opened = false;
    return 144;
}

void close_printers_at_end() {
    for (PrinterPort& p : g_printer)
        if (p.opened && p.port) close_printer(p);
}

// ---- Device handlers ---------------------------------------------------------------------------

JOB_DEVICE_PARAMS g_params[7] = {
    {3, 3, 0, 10, 0, 0}, {2, 3, 0, 10, 0, 0}, {1, 3, 0, 10, 0, 0}, {0, 3, 0, 10, 0, 0},
    {2, 3, 0, 10, 0, 1}, {1, 3, 0, 10, 0, 1}, {0, 3, 0, 10, 0, 1},
};

JOB_DEVICE_PARAMS* params_of(JOB_ENTRY* job) { return job->device->device_params; }

// Only adds bits to the state; a flag set by an earlier status is not cleared here.
void serial_state_from_status(JOB_ENTRY* job) {
    int s = params_of(job)->status;
    if (s & 0x8000) job->state |= JOB_NOT_READY;
    if (s & 0xC00) job->state |= JOB_DEVICE_ERROR;
}

// Rebuilds the top four bits of the state as an error code and keeps the low twelve apart from
// JOB_NOT_READY. Status 8 gives 0x1000 and not ready; status 144 (0x90) gives no error and ready.
void parallel_state_from_status(JOB_ENTRY* job) {
    int s = params_of(job)->status;
    int state = job->state & 0x0FFF;
    if ((s & 0x81) == 0x80) state &= ~JOB_NOT_READY;
    else state |= JOB_NOT_READY;
    int error;
    switch (s & 0xB9) {
    case 0x08:
    case 0x18: error = 0x1000; break;
    case 0x10:
    case 0x90: error = 0; break;
    case 0x28:
    case 0x38: error = 0x2000; break;
    case 0x30:
    case 0xB0:
    case 0xB8: error = 0x4000; break;
    default: error = 0x6000; break;
    }
    job->state = int16_t(error | state);
}

// Zero selects the defaults 3 and 10 for first and delay, but attempts is taken as given: with 0
// the step handlers make no transfer and just keep waiting. Clearing wait lets the next step act
// at once.
void init_common(JOB_DEVICE_PARAMS* p, unsigned first, unsigned delay, unsigned attempts) {
    p->first = first ? int32_t(first) : 3;
    p->delay = delay ? int32_t(delay) : 10;
    p->attempts = int32_t(attempts);
    p->wait = 0;
}

int serial_init(JOB_DEVICE* d, const char* text, int) {
    unsigned first, delay, attempts, line;
    // All four numbers must be there, or nothing is changed. "5 20 3 227" means first 5, delay 20,
    // attempts 3 and line byte 0xE3.
    if (!text || std::sscanf(text, "%u%u%u%u", &first, &delay, &attempts, &line) != 4) return 5;
    init_common(d->device_params, first, delay, attempts);
    // While a job holds the device, the new counts apply but the line settings and status are left
    // alone.
    if (!d->job) {
        _bios_serialcom(0, d->device_params->port, int(line));
        d->device_params->status = 0x8000;
    }
    return 0;
}

int parallel_init(JOB_DEVICE* d, const char* text, int) {
    // Done before the text is parsed, so an idle device gets status 8 even when the text is then
    // rejected with 5.
    if (!d->job) d->device_params->status = 8;
    unsigned first, delay, attempts;
    if (!text || std::sscanf(text, "%u%u%u", &first, &delay, &attempts) != 3) return 5;
    init_common(d->device_params, first, delay, attempts);
    return 0;
}

int read_nothing(const char*, FILE*, JOB_ENTRY*) { return 0; }

int serial_start(JOB_ENTRY* job) {
    // Called for its side effect of opening the port; the result is not needed, because the job
    // starts as not ready either way.
    serial_port(params_of(job)->port);
    params_of(job)->status = 0x8000;
    job->state |= JOB_NOT_READY;
    return 0;
}

int parallel_start(JOB_ENTRY* job) {
    params_of(job)->status = 8;
    // Drops the old error code in the top four bits and sets 0x1000, the code
    // parallel_state_from_status gives for status 8, together with bit 0.
    job->state = int16_t((job->state & 0x0FFF) | 0x1001);
    return 0;
}

// Refills the transfer buffer: 0, or the result that ends the step.
int refill(JOB_ENTRY* job, bool* end) {
    *end = true;
    // The buffer is allocated on the first refill and reused by later ones; 4 reports that memory
    // ran out.
    if (!job->buffer) {
        job->buffer = static_cast<char*>(std::malloc(8192));
        if (!job->buffer) return 4;
        job->size = 8192;
    }
    // The source is reopened for each refill and read from job->offset, so no file handle stays
    // open between steps. After a failure the offset is unchanged and a later refill reads the
    // same place.
    FILE* f = job->source ? std::fopen(job->source, "rb") : nullptr;
    if (!f) {
        job->state |= JOB_UNREADABLE;
        return 9;
    }
    size_t n = 0;
    bool ok = std::fseek(f, job->offset, SEEK_SET) == 0;
    if (ok) {
        n = std::fread(job->buffer, 1, size_t(job->size), f);
        ok = !std::ferror(f);
    }
    std::fclose(f);
    if (!ok) {
        job->state |= JOB_UNREADABLE;
        return 9;
    }
    job->used = int32_t(n);
    job->handled = 0;
    // End of file is a result of 0 with *end still true. A 10000-byte source read from offset 0
    // with the 8192-byte buffer gives 8192 bytes, then 1808, then this case.
    if (n == 0) {
        job->state |= JOB_ALL_READ;
        return 0;
    }
    job->offset += int32_t(n);
    *end = false;
    return 0;
}

int serial_step(JOB_ENTRY* job) {
    JOB_DEVICE_PARAMS* p = params_of(job);
    // Each call with wait above 0 only counts down, so a delay of 10 makes ten calls return at
    // once and the eleventh act.
    if (p->wait > 0) {
        --p->wait;
        return 0;
    }
    int r = 0;
    if (job->done < job->total && p->first > 0 && p->attempts > 0) {
        bool end = false;
        // A refill error is kept in r and returned at the bottom, after the state has been
        // updated.
        if (job->handled >= job->used) r = refill(job, &end);
        if (!end && job->handled < job->used) {
            // The send service answers with a time-out: nothing goes.
            serial_port(p->port);
            p->status = 0x8000;
            // Neither handled nor done moves, so the buffered bytes are kept and the next attempt
            // finds them without another refill.
            p->wait = p->delay;
            job->state |= JOB_NOT_READY;
            return 0;
        }
    } else if (p->attempts <= 0) {
        p->wait = p->delay;
    }
    serial_state_from_status(job);
    return r;
}

int parallel_step(JOB_ENTRY* job) {
    JOB_DEVICE_PARAMS* p = params_of(job);
    if (p->wait > 0) {
        --p->wait;
        return 0;
    }
    // Unlike serial_step, this reads nothing from the source; it takes the printer status, starts
    // the delay and marks the job not ready.
    if (job->done < job->total && p->first > 0 && p->attempts > 0) {
        p->status = _bios_printer();
        p->wait = p->delay;
        job->state = int16_t((job->state & 0x0FFF) | 0x1001);
        return 0;
    }
    if (p->attempts <= 0) p->wait = p->delay;
    parallel_state_from_status(job);
    return 0;
}

int serial_end(JOB_ENTRY* job) {
    serial_state_from_status(job);
    return 0;
}

int parallel_end(JOB_ENTRY* job) {
    parallel_state_from_status(job);
    return 0;
}

JOB_DEVICE serial(const char* name, JOB_DEVICE* next) {
    return {next,        nullptr,     nullptr,    name,         nullptr, serial_init, read_nothing,
            serial_start, serial_step, serial_end, serial_start, nullptr};
}

JOB_DEVICE parallel(const char* name, JOB_DEVICE* next) {
    return {next,           nullptr,       nullptr,      name,          nullptr, parallel_init,
            read_nothing,   parallel_start, parallel_step, parallel_end, parallel_start, nullptr};
}

// The entries link to each other by address, which is valid before the array is initialised. Their
// order must match g_params, whose first entry has port 3 for COM4.
JOB_DEVICE g_devices[7] = {
    serial("COM4", &g_devices[1]),   serial("COM3", &g_devices[2]),
    serial("COM2", &g_devices[3]),   serial("COM1", &g_devices[4]),
    parallel("LPT3", &g_devices[5]), parallel("LPT2", &g_devices[6]),
    parallel("LPT1", nullptr),
};

// Its constructor attaches the parameters to the devices at start-up. g_bind must stay below
// g_devices: objects in one source file are initialised in order of definition, and initialising
// the array later could overwrite these pointers.
struct BindParams {
    BindParams() {
        for (int i = 0; i < 7; ++i)
            g_devices[i].device_params = &g_params[i];
    }
} g_bind;

} // namespace

JOB_DEVICE* Job_Device_List() { return &g_devices[0]; }

// Service 0 applies the line byte if the port could be opened. The answer is the time-out value in
// every case, so it does not tell whether the settings were applied.
int _bios_serialcom(int service, int port, int line) {
    if (port < 0 || port > 3) return k_serial_timeout;
    PLAT_PORT* p = serial_port(port);
    if (service == 0 && p) {
        PLAT_SERIAL s = Serial_Line_Settings(line);
        plat_port_serial_set(p, &s);
    }
    return k_serial_timeout;
}

// Answers 144 when the port is open and 8 otherwise. A failed open is remembered, so the message
// box appears once and later calls just return 8.
int BiosPrinterOpen(int port) {
    if (port < 0 || port > 2) return 8;
    PrinterPort& p = g_printer[port];
    if (!p.opened) {
        p.opened = true;
        char name[16];
        std::snprintf(name, sizeof name, "LPT%d", port + 1);
        int r = plat_port_open(name, &p.port);
        if (r != 0) {
            p.port = nullptr;
            char title[32];
            std::snprintf(title, sizeof title, "Drucken nach %s", name);
            // Set directly before the message box, since the snprintf above may itself change
            // errno.
            errno = -r;
            QVELastErrorMessageBox(title);
        }
        // Registered once for all printer ports, so that pending bytes still get their waiting
        // time at normal program exit.
        if (!g_close_registered) {
            g_close_registered = true;
            std::atexit(close_printers_at_end);
        }
    }
    return p.port ? 144 : 8;
}

// Copies the data in chunks to the port's buffer and returns 144, 17 or 8. `written` counts bytes
// accepted into the buffer, including those still pending, so the caller continues after them and
// must not send them again. One call can carry at most 32767 bytes, because the length is held in
// 16 bits.
int BiosPrinterWrite(int port, const char* data, int length, int attempts, int16_t* written) {
    int16_t len = int16_t(length);
    // A call without data serves as a poll: it pushes what is pending and reports whether the port
    // has caught up.
    if (len <= 0) {
        if (written) *written = 0;
        if (port < 0 || port > 2 || !g_printer[port].opened || !g_printer[port].port) return 8;
        PrinterPort& p = g_printer[port];
        return p.pending ? push_pending(p) : 144;
    }
    bool valid = port >= 0 && port <= 2 && g_printer[port].opened && g_printer[port].port;
    int left = len, status = 8, tries = attempts;
    for (;;) {
        if (valid) {
            PrinterPort& p = g_printer[port];
            if (!p.pending) {
                int chunk = std::min(left, 256);
                std::memcpy(p.buffer, data + (len - left), size_t(chunk));
                long n = plat_port_write(p.port, p.buffer, size_t(chunk));
                if (n >= 0) {
                    // After a partial write the whole chunk counts as pending and taken marks how
                    // far the port got. With 600 bytes, if the port takes 100 of the second chunk,
                    // pending is 256, taken 100 and left 88; should it then stall, the call ends
                    // with 17 and 512 written.
                    p.pending = n < chunk ? chunk : 0;
                    p.taken = n < chunk ? int(n) : 0;
                    left -= chunk;
                    status = 144;
                    // The last chunk ends the call with 144 even if part of it is pending; the
                    // next write or the close delivers the rest.
                    if (left == 0) break;
                    // The attempts count anew for each chunk, so they limit a stall and not the
                    // whole transfer.
                    tries = attempts;
                    continue;
                }
                status = 8;
            } else {
                status = push_pending(p);
                if (status == 144) continue;
            }
        } else {
            status = 8;
        }
        // An attempts value of 1 or less means a single try.
        if (tries < 2) break;
        --tries;
        // A slow printer is given its time: wait until it takes data again.
        if (status == 17) plat_port_wait(g_printer[port].port, 20);
    }
    if (written) *written = int16_t(len - left);
    return status;
}

// Waits up to k_close_wait_ms for pending data; on 17 or 8 the port may still be open and the
// close can be repeated.
int BiosPrinterClose(int port) {
    if (port < 0 || port > 2 || !g_printer[port].opened || !g_printer[port].port) return 8;
    return close_printer(g_printer[port]);
}

// A constant 8, which parallel_step stores as the status of the device.
int _bios_printer() { return 8; }
int BiosPrinterInit() { return 8; }
int BiosPrinterStatus() { return 8; }

// The port still belongs to g_printer, so the pointer must not be used after BiosPrinterClose has
// succeeded.
PLAT_PORT* Printer_Port(int port) {
    return port >= 0 && port <= 2 ? g_printer[port].port : nullptr;
}
