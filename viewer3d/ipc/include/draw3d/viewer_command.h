// The viewer's command buffer: a small named shared block holding one
// command word, and a named event through which the viewer acknowledges a
// command. A program that prepares the viewer's job creates both and names
// the block in the job; the viewer opens the block, polls the word, carries
// the command out and clears it, which sets the event the sender waits on.
//
// Both objects are private to the user ("/trov-<uid>-" + name, mode 0600),
// made only by the sender and removed when the sender closes its buffer.
// The viewer opens only objects of its own user that nobody else can write,
// and only a block whose header fits it.
//
// Messages go to standard output, one line each; every failure is reported
// only by a message and a null result, or ignored after its message.
#pragma once

#include "plat/shmevent.h"

#include <cstddef>
#include <cstdint>

enum QVEDraw3dViewerCommand : int32_t {
    QVEDraw3dViewerCommandNone = 0,
    QVEDraw3dViewerCommandReloadAll = 1,
    QVEDraw3dViewerCommandRaiseWindow = 2,
    QVEDraw3dViewerCommandSaveAndExit = 3,
    QVEDraw3dViewerCommandDisplayAll = 4,
    QVEDraw3dViewerCommandFitViews = 5,
};

// The block's first 16 bytes; every field little-endian. The payload
// follows at headerSize; no command uses it.
struct QVEDraw3dViewerCommandHeader
{
    int32_t totalSize;  // capacity + 16
    int32_t headerSize; // 16
    int32_t capacity;   // payload bytes
    int32_t command;    // pending QVEDraw3dViewerCommand, 0 = none; read and written atomically
};

enum QVEDraw3dViewerAccess : int {
    QVEDraw3dViewerAccessRead = 0, // any other value than 2 and 3
    QVEDraw3dViewerAccessWrite = 2,
    QVEDraw3dViewerAccessFull = 3,
};

// Process-local record, allocated with malloc by Create_ and Open_; Close_
// does not free it (the caller does, with free).
struct QVEDraw3dViewerCommandBuffer
{
    PLAT_SHM mapping;
    PLAT_NAMED_EVENT event;
    bool hasEvent;
    QVEDraw3dViewerCommandHeader *view; // null once closed
    int access;
};

constexpr int QVEDraw3dViewerCommandTimeoutMs = 10000;

// "QVEDraw3dViewer-<tag>-0x<pid in lower-case hex>" into out (size bytes).
// 0 when tag or out is null, the name does not fit, or it is no valid
// buffer name; else 1.
int Make_QVEDraw3dViewerCommandBufferName(const char *tag, char *out, size_t size);
// True for a name a buffer can have: not empty, no '/', no control
// characters, and short enough that the block and its event
// (name + "_event") both fit the system's object names.
bool IsValid_QVEDraw3dViewerCommandBufferName(const char *name);

QVEDraw3dViewerCommandBuffer *Create_QVEDraw3dViewerCommandBuffer(const char *name, int capacity, int access);
QVEDraw3dViewerCommandBuffer *Open_QVEDraw3dViewerCommandBuffer(const char *name, int access);
int Close_QVEDraw3dViewerCommandBuffer(QVEDraw3dViewerCommandBuffer *buffer);

int Get_QVEDraw3dViewerCommand(QVEDraw3dViewerCommandBuffer *buffer);
int Clear_QVEDraw3dViewerCommand(QVEDraw3dViewerCommandBuffer *buffer);

int _Send_QVEDraw3dViewerCommand(QVEDraw3dViewerCommandBuffer *buffer, int command);
int Send_QVEDraw3dViewerReloadAll(QVEDraw3dViewerCommandBuffer *buffer);
int Send_QVEDraw3dViewerRaiseWindow(QVEDraw3dViewerCommandBuffer *buffer);
int Send_QVEDraw3dViewerDisplayAll(QVEDraw3dViewerCommandBuffer *buffer);
int Send_QVEDraw3dViewerFitViews(QVEDraw3dViewerCommandBuffer *buffer);
int Send_QVEDraw3dViewerSaveAndExit(QVEDraw3dViewerCommandBuffer *buffer);

// The payload behind the header; null for null, and for a header whose
// size field is not 16 (the other process may have changed it).
void *Get_QVEDraw3dViewerCommandPayload(QVEDraw3dViewerCommandHeader *header);
