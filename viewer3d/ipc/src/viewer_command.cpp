/*
 * Passes one command word at a time from a sender to a polling viewer through a shared block.
 * Creating or opening yields a process-local record around the mapping and, if it could be had,
 * the event; the other calls work through the record's view pointer and do nothing once closing
 * has nulled it. A waiting send resets the event, stores the word and blocks; the viewer reads the
 * word, then zeroes it and sets the event. Header fields are reached through load and store, which
 * join atomic access with the fixed byte order.
 */
#include "draw3d/viewer_command.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr int32_t kHeaderSize = 16;
constexpr const char kEventSuffix[] = "_event";

// The payload offset and the total size are both computed with 16, so a header that grew would
// overlap the payload.
static_assert(sizeof(QVEDraw3dViewerCommandHeader) == kHeaderSize);

// The block is little-endian whatever the machine.
uint32_t toLittle(uint32_t v)
{
    // Swapping twice restores the value, so one function serves both directions. On a big-endian
    // machine 16 is stored as 0x10000000, whose bytes in memory are 10 00 00 00.
    if constexpr (std::endian::native == std::endian::little)
        return v;
    else
        return __builtin_bswap32(v);
}

int32_t load(const int32_t &field)
{
    // atomic_ref takes no const object here, hence the cast; the access itself only reads, so a
    // read-only mapping will do.
    auto &word = const_cast<int32_t &>(field);
    return static_cast<int32_t>(toLittle(static_cast<uint32_t>(std::atomic_ref<int32_t>(word).load())));
}

void store(int32_t &field, int32_t value)
{
    std::atomic_ref<int32_t>(field).store(static_cast<int32_t>(toLittle(static_cast<uint32_t>(value))));
}

bool writable(const QVEDraw3dViewerCommandBuffer *buffer)
{
    return buffer->access == QVEDraw3dViewerAccessWrite || buffer->access == QVEDraw3dViewerAccessFull;
}

void flush(QVEDraw3dViewerCommandBuffer *buffer)
{
    const int32_t total = load(buffer->view->totalSize);
    // The total lies in shared memory and may have changed since it was checked, so it is used
    // only if it fits the mapping. With 4096 bytes mapped, a total of 24 flushes 24 bytes, while 0
    // or 5000 flushes all 4096.
    const size_t n = total > 0 && static_cast<size_t>(total) <= buffer->mapping.size ? static_cast<size_t>(total)
                                                                                      : buffer->mapping.size;
    plat_shm_flush(&buffer->mapping, n);
}

std::string eventName(const char *name)
{
    return std::string(name) + kEventSuffix;
}

QVEDraw3dViewerCommandBuffer *allocate()
{
    void *p = std::malloc(sizeof(QVEDraw3dViewerCommandBuffer));
    if (!p)
        return nullptr;
    // Placement new runs the members' initialisers in the malloc'd memory, so a record that is
    // freed early or has no event is still well defined.
    return new (p) QVEDraw3dViewerCommandBuffer{PLAT_SHM{}, PLAT_NAMED_EVENT{}, false, nullptr, 0};
}

} // namespace

bool IsValid_QVEDraw3dViewerCommandBufferName(const char *name)
{
    if (!name || !*name)
        return false;
    size_t length = 0;
    for (const char *p = name; *p; ++p, ++length) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // and names with UTF-8 letters would count as control characters.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c < 0x20 || c == 0x7f)
            return false;
    }
    // sizeof counts the terminating zero, so the suffix adds 7 - 1 = 6 characters.
    return length + sizeof kEventSuffix - 1 <= plat_shm_max_name();
}

int Make_QVEDraw3dViewerCommandBufferName(const char *tag, char *out, size_t size)
{
    if (!tag || !out || size == 0)
        return 0;
    const int n = std::snprintf(out, size, "QVEDraw3dViewer-%s-0x%x", tag, plat_process_id());
    // snprintf returns the length the whole name needs. Tag "job" and process 4660 give
    // "QVEDraw3dViewer-job-0x1234", 26 characters, so size must be at least 27. On failure the
    // text is emptied, lest a cut-off name be used.
    if (n < 0 || static_cast<size_t>(n) >= size || !IsValid_QVEDraw3dViewerCommandBufferName(out)) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

QVEDraw3dViewerCommandBuffer *Create_QVEDraw3dViewerCommandBuffer(const char *name, int capacity, int access)
{
    if (!name)
        return nullptr;
    QVEDraw3dViewerCommandBuffer *buffer = allocate();
    if (!buffer)
        return nullptr;
    // A negative capacity means no payload: -5 gives a block of just the 16 header bytes.
    if (capacity < 0)
        capacity = 0;
    // The total must fit the header's 32-bit field.
    if (!IsValid_QVEDraw3dViewerCommandBufferName(name) || capacity > INT32_MAX - kHeaderSize ||
        plat_shm_create(name, static_cast<size_t>(capacity) + kHeaderSize, &buffer->mapping) != 0) {
        std::printf("Create_QVEDraw3dViewerCommandBuffer: Could not create file mapping (%s).\n", name);
        std::free(buffer);
        return nullptr;
    }
    const std::string event = eventName(name);
    // A missing event is no failure: the block still carries commands, but sends then return
    // without an acknowledgement.
    buffer->hasEvent = plat_event_create(event.c_str(), &buffer->event) == 0;
    if (!buffer->hasEvent)
        std::printf("Create_QVEDraw3dViewerCommandBuffer: Could not create event (%s).\n", event.c_str());
    buffer->access = access;
    buffer->view = static_cast<QVEDraw3dViewerCommandHeader *>(buffer->mapping.addr);
    // The header is written whatever access says; that value only decides whether later sends and
    // clears through this record do anything.
    store(buffer->view->totalSize, capacity + kHeaderSize);
    store(buffer->view->headerSize, kHeaderSize);
    store(buffer->view->capacity, capacity);
    store(buffer->view->command, QVEDraw3dViewerCommandNone);
    flush(buffer);
    return buffer;
}

QVEDraw3dViewerCommandBuffer *Open_QVEDraw3dViewerCommandBuffer(const char *name, int access)
{
    if (!name)
        return nullptr;
    QVEDraw3dViewerCommandBuffer *buffer = allocate();
    if (!buffer)
        return nullptr;
    buffer->access = access;
    // Needs access to be set already, and decides whether the block is mapped for writing.
    const bool write = writable(buffer);
    // Only a block of our own user that nobody else may write: anything
    // else could make the viewer reload or exit on a stranger's word.
    if (!IsValid_QVEDraw3dViewerCommandBufferName(name) ||
        plat_shm_open_any(name, kHeaderSize, write, &buffer->mapping) != 0) {
        std::printf("Open_QVEDraw3dViewerCommandBuffer: Could not open file mapping (%s).\n", name);
        std::free(buffer);
        return nullptr;
    }
    // The header must describe the block it sits in.
    const auto *header = static_cast<const QVEDraw3dViewerCommandHeader *>(buffer->mapping.addr);
    // Each field is read once into a local, so all checks judge the same values even if the other
    // process writes meanwhile. The capacity is bounded before 16 is added, so the sum cannot
    // overflow.
    const int32_t total = load(header->totalSize);
    const int32_t headerSize = load(header->headerSize);
    const int32_t capacity = load(header->capacity);
    if (headerSize != kHeaderSize || capacity < 0 || capacity > INT32_MAX - kHeaderSize ||
        total != capacity + kHeaderSize || static_cast<size_t>(total) > buffer->mapping.size) {
        std::printf("Open_QVEDraw3dViewerCommandBuffer: Could not map view of file (%d).\n", EINVAL);
        // From here on a mapping exists, so it has to be closed before the record is freed.
        plat_shm_close(&buffer->mapping);
        std::free(buffer);
        return nullptr;
    }
    buffer->view = static_cast<QVEDraw3dViewerCommandHeader *>(buffer->mapping.addr);
    const std::string event = eventName(name);
    buffer->hasEvent = plat_event_open(event.c_str(), &buffer->event) == 0;
    if (!buffer->hasEvent)
        std::printf("Open_QVEDraw3dViewerCommandBuffer: Could not open event (%s).\n", event.c_str());
    return buffer;
}

int Close_QVEDraw3dViewerCommandBuffer(QVEDraw3dViewerCommandBuffer *buffer)
{
    if (!buffer)
        return 0;
    // The creator's record owns both objects: closing it removes the names.
    plat_shm_close(&buffer->mapping);
    if (buffer->hasEvent)
        plat_event_close(&buffer->event);
    // Leaves the record in a state where a further close skips the event and the get, clear and
    // send calls return 0.
    buffer->hasEvent = false;
    buffer->view = nullptr;
    return 1;
}

int Get_QVEDraw3dViewerCommand(QVEDraw3dViewerCommandBuffer *buffer)
{
    if (!buffer || !buffer->view)
        return 0;
    return load(buffer->view->command);
}

int Clear_QVEDraw3dViewerCommand(QVEDraw3dViewerCommandBuffer *buffer)
{
    // A read-only view cannot take the write; it is skipped, not attempted.
    if (!buffer || !buffer->view || !writable(buffer))
        return 0;
    // The word is cleared before the event is set. The other way round, a woken sender could store
    // its next command and have it wiped by this late clear.
    store(buffer->view->command, QVEDraw3dViewerCommandNone);
    flush(buffer);
    if (buffer->hasEvent) {
        const int rc = plat_event_set(&buffer->event);
        if (rc != 0)
            std::printf("Clear_QVEDraw3dViewerCommand: Could not set event (%d).\n", -rc);
    }
    return 0;
}

int _Send_QVEDraw3dViewerCommand(QVEDraw3dViewerCommandBuffer *buffer, int command)
{
    if (!buffer || !buffer->view || !writable(buffer))
        return 0;
    if (!buffer->hasEvent) {
        store(buffer->view->command, command);
        flush(buffer);
        return 0;
    }
    // The reset comes before the store. An event still set from an earlier clear would end the
    // wait at once, and a reset after the store could erase a quick viewer's acknowledgement and
    // cost the full 10 seconds.
    int rc = plat_event_reset(&buffer->event);
    if (rc != 0)
        std::printf("_Send_QVEDraw3dViewerCommand: Could not reset event (%d).\n", -rc);
    store(buffer->view->command, command);
    flush(buffer);
    // On a time-out the command stays in the block until it is cleared or overwritten. The result
    // is 0 either way, so a caller has to read the word to learn whether it was taken.
    rc = plat_event_wait(&buffer->event, QVEDraw3dViewerCommandTimeoutMs);
    if (rc == -ETIMEDOUT)
        std::printf("_Send_QVEDraw3dViewerCommand(%d): timeout %dms\n", command, QVEDraw3dViewerCommandTimeoutMs);
    else if (rc != 0)
        std::printf("_Send_QVEDraw3dViewerCommand(%d): WaitForSingleObject failed (%d)\n", command, -rc);
    return 0;
}

int Send_QVEDraw3dViewerReloadAll(QVEDraw3dViewerCommandBuffer *buffer)
{
    return _Send_QVEDraw3dViewerCommand(buffer, QVEDraw3dViewerCommandReloadAll);
}

int Send_QVEDraw3dViewerRaiseWindow(QVEDraw3dViewerCommandBuffer *buffer)
{
    return _Send_QVEDraw3dViewerCommand(buffer, QVEDraw3dViewerCommandRaiseWindow);
}

int Send_QVEDraw3dViewerDisplayAll(QVEDraw3dViewerCommandBuffer *buffer)
{
    return _Send_QVEDraw3dViewerCommand(buffer, QVEDraw3dViewerCommandDisplayAll);
}

int Send_QVEDraw3dViewerFitViews(QVEDraw3dViewerCommandBuffer *buffer)
{
    return _Send_QVEDraw3dViewerCommand(buffer, QVEDraw3dViewerCommandFitViews);
}

int Send_QVEDraw3dViewerSaveAndExit(QVEDraw3dViewerCommandBuffer *buffer)
{
    if (!buffer || !buffer->view || !writable(buffer))
        return 0;
    // Does not wait, so the viewer's later clear leaves the event set; the next waiting send
    // resets it.
    store(buffer->view->command, QVEDraw3dViewerCommandSaveAndExit);
    flush(buffer);
    return 0;
}

void *Get_QVEDraw3dViewerCommandPayload(QVEDraw3dViewerCommandHeader *header)
{
    if (!header || load(header->headerSize) != kHeaderSize)
        return nullptr;
    // The capacity is not looked at: with a capacity of 0 the pointer is the end of the block,
    // with no byte behind it to use.
    return reinterpret_cast<char *>(header) + kHeaderSize;
}
