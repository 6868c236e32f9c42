// Background output to the serial and parallel ports: seven job devices
// (COM4 .. COM1, LPT3 .. LPT1), each with an optional queue file of job
// files, advanced a few steps at a time by DoNextJob; and the port
// services in the manner of the PC BIOS (serial line byte, printer status
// 144 ready, 17 time-out, 8 error) on the platform's ports (TROVPORTS).
//
// Queue file: job-file paths separated by white space, the first is the
// next job; a finished job's path is blanked in place. Job file: the action
// (" %i") and, with bit 0x01, the source path. Paths in both must name
// regular files (no links) in the desk's SPOOL folder, at most 127
// characters.
#pragma once
#include <cstdint>
#include <cstdio>

struct JOB_DEVICE;
struct JOB_ENTRY;

// Per device (int32 each, in this order).
struct JOB_DEVICE_PARAMS {
    int32_t port;     // 0 .. 3 (COM1 .. COM4), 0 .. 2 (LPT1 .. LPT3)
    int32_t first;    // a step transfers nothing while this is not positive
    int32_t status;   // last port status
    int32_t delay;    // retry delay in steps
    int32_t wait;     // steps still to wait
    int32_t attempts; // a step transfers nothing while this is not positive
};

typedef int (*JOB_INIT_FCT)(JOB_DEVICE* device, const char* text, int value);
// Called with the source path (null when the action names none: then the
// job's action is what the job file gave), the open job file and the job.
typedef int (*JOB_PARAM_FCT)(const char* source, FILE* job_file, JOB_ENTRY* job);
typedef int (*JOB_FCT)(JOB_ENTRY* job);

struct JOB_DEVICE {
    JOB_DEVICE* next;  // the static list
    JOB_DEVICE* ring;  // the next device with a queue (null while none)
    JOB_ENTRY* job;    // current job, null when idle
    const char* name;
    char* queue;       // queue file (absolute), owned; null when none
    JOB_INIT_FCT init;
    JOB_PARAM_FCT params;
    JOB_FCT start, step, end, state;
    JOB_DEVICE_PARAMS* device_params;
};

// Job actions.
enum : int16_t {
    JOB_HAS_SOURCE = 0x01,
    JOB_DELETE_JOB = 0x02,
    JOB_DELETE_SOURCE = 0x04,
    JOB_KEEP_QUEUE = 0x20,
};
// Job states.
enum : int16_t {
    JOB_NOT_READY = 0x01,
    JOB_DEVICE_ERROR = 0x02,
    JOB_RUNNING = 0x04,
    JOB_STOPPED = 0x10,
    JOB_UNREADABLE = 0x20,
    JOB_ALL_READ = 0x40,
};

struct JOB_ENTRY {
    char* name;   // the job file (absolute), owned
    char* source; // the data file (absolute), owned; null without 0x01
    JOB_DEVICE* device;
    char* buffer; // transfer buffer, owned
    int32_t size, used, handled, offset;
    int32_t total, done;
    int16_t action;
    int16_t state;
    void* extra;  // owned, released with the job
    bool counted; // counted among the active jobs
};

// ---- Job queues -----------------------------------------------------------------------
// Every function that takes a device name returns 1 for a name that is no
// device.
int InitJobDevice(const char* name, const char* text, int value);
// 0; 4 out of memory; 5 no regular file (or the queue cannot be read); or
// the result of taking the first job.
int SetJobQueue(const char* name, const char* queue);
int CheckJobQueue(const char* name);
int RemoveJob(const char* name, int mask);
int StopJob(const char* name);
int StartJob(const char* name);
int RestartJob();
// 8 for a buffer of fewer than 5 bytes; 2 without a job.
int GetJobState(const char* name, char* buffer, int size, int16_t* state, int16_t* percent);
// 2 when processing is off or no job is active; else the first failure of a
// step, or 0.
int DoNextJob(int steps);
int SetJobOnOff(int on);
int GetJobOnOff();
int JobQueues(int16_t* count);
int ActiveJobQueues(int16_t* count);
int DumpCurrentJob(FILE* out);
int DumpJob(FILE* out, const char* name);
int DumpAllJobs(FILE* out);
// The device of that name (null when none).
JOB_DEVICE* Find_Job_Device(const char* name);

// ---- Port services -------------------------------------------------------------------------
// Service 0 with an open port sets the line from the line byte (bits 0-1
// data bits, 2 stop bits, 3-4 parity, 5-7 rate); always 0xFFFF8000.
int _bios_serialcom(int service, int port, int line);
int BiosPrinterOpen(int port);
int BiosPrinterWrite(int port, const char* data, int length, int attempts, int16_t* written);
int BiosPrinterClose(int port);
int _bios_printer();
int BiosPrinterInit();
int BiosPrinterStatus();
