// Shared by the job queues and the job devices.
#pragma once
#include "qvejob.h"

// The head of the static device list (COM4 first, LPT1 last).
JOB_DEVICE* Job_Device_List();
// A handler result counts as a failure when its low 16 bits are not 0.
inline bool Job_Failed(int r) { return (r & 0xFFFF) != 0; }

struct PLAT_PORT;
// The platform port behind printer port 0 .. 2 (null when not open).
PLAT_PORT* Printer_Port(int port);

#include "plat/port.h"
// The settings a BIOS line byte asks for (0: keep).
PLAT_SERIAL Serial_Line_Settings(int line);
