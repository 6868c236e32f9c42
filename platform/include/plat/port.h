// The serial and parallel ports COMn and LPTn. The setting TROVPORTS maps a
// port to what stands behind it ("LPT1=/dev/usb/lp0;COM1=/dev/ttyS0");
// without an entry COMn is /dev/ttyS(n-1) and LPTn /dev/lp(n-1). A target
// is a device, a FIFO, a regular file (appended to; created with mode 0600
// when missing, never below /dev), or "lp:QUEUE": a pipe into
// `lp -d QUEUE -o raw`, started with an argument vector. A port that cannot
// be opened reports so; nothing is ever written elsewhere.
//
// Writes never block: what the port does not take at once stays with the
// caller. A serial port's line settings are read when it is opened and put
// back when the process ends (or the port is closed).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct PLAT_PORT;

// The target of a port name ("COM1", "lpt2"; any case): "" for a name that
// is no port.
std::string plat_port_target(const char* name);
// Opens the port: 0 and *port, or -errno (-EINVAL for a name that is no
// port, -ENOENT for a missing target, -ENXIO for a FIFO nobody reads).
int plat_port_open(const char* name, PLAT_PORT** port);
// Hands bytes to the port without blocking: the number taken (0 when it
// takes nothing now), or -errno.
long plat_port_write(PLAT_PORT* port, const void* data, size_t length);
// Waits at most timeout_ms until the port takes data again: 1 ready, 0 not
// yet, -errno.
int plat_port_wait(PLAT_PORT* port, int timeout_ms);
// Closes the port (a serial port gets its line settings back; the pipe to
// lp is closed and lp waited for). 0 or -errno.
int plat_port_close(PLAT_PORT* port);

// Serial line settings. In plat_port_serial_set, 0 (or 0 as parity) keeps
// the current value.
struct PLAT_SERIAL {
    int data_bits = 0; // 5 .. 8
    int stop_bits = 0; // 1, 2
    char parity = 0;   // 'N' none, 'O' odd, 'E' even, 'S' space, 'M' mark
    int baud = 0;      // 110, 300, 600, 1200, 2400, 4800, 9600, 19200 ...
};
// -ENOTTY for a port that is no terminal.
int plat_port_serial_get(PLAT_PORT* port, PLAT_SERIAL* line);
int plat_port_serial_set(PLAT_PORT* port, const PLAT_SERIAL* line);

// A log of the sizes of the writes handed to the port (tests).
void plat_port_log_writes(PLAT_PORT* port, bool on);
std::vector<size_t> plat_port_write_log(PLAT_PORT* port);
