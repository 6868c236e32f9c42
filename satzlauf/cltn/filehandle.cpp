// Numbered file handles over the runtime library's buffered files.
#include "cltn/filehandle.h"

#include <plat/path.h>

#include <cstdio>
#include <string>

namespace {

// A handle is an index into this array and null marks a free place. The lowest free number goes
// out next: with 0 and 2 open, the next file gets 1.
FILE* slots[FILE_HANDLE_SLOTS];
bool set_up = false;

FILE* file_of(int handle)
{
    if (!set_up || handle < 0 || handle >= FILE_HANDLE_SLOTS)
        return nullptr;
    return slots[handle];
}

int open_in_slot(const char* path, const char* mode)
{
    if (!set_up) {
        for (FILE*& f : slots)
            f = nullptr;
        set_up = true;
    }
    int slot = 0;
    while (slot < FILE_HANDLE_SLOTS && slots[slot])
        ++slot;
    if (slot == FILE_HANDLE_SLOTS || !path)
        return -1;
    slots[slot] = std::fopen(plat_native(path).c_str(), mode);
    return slots[slot] ? slot : -1;
}

template <class Move>
int move_pieces(int length, Move move)
{
    if (length <= 0)
        return 0;
    int done = 0;
    while (done < length) {
        int piece = length - done < FILE_HANDLE_PIECE ? length - done : FILE_HANDLE_PIECE;
        int n = int(move(done, size_t(piece)));
        done += n;
        // A short piece means end of file or an error, so the loop stops and the answer is what
        // was moved up to there. Two full pieces and one of 100 bytes give 2 * FILE_HANDLE_PIECE +
        // 100.
        if (n < piece)
            break;
    }
    return done;
}

} // namespace

// Children never inherit these files ("e": close on exec).
int File_Handle_Create(const char* path) { return open_in_slot(path, "wbe"); }

int File_Handle_Open(const char* path, int mode)
{
    // Mode 0 reads, 1 creates or empties the file, 2 updates one that must exist. In mode 2 the C
    // library wants a seek between a read and a following write.
    static const char* const modes[] = {"rbe", "wbe", "r+be"};
    if (mode < 0 || mode > 2)
        return -1;
    return open_in_slot(path, modes[mode]);
}

int File_Handle_Close(int handle)
{
    FILE* f = file_of(handle);
    if (!f)
        return -1;
    // The slot is freed first, so the handle is gone even when fclose reports a failed last write.
    slots[handle] = nullptr;
    return std::fclose(f) == 0 ? 0 : -1;
}

int File_Handle_Read_All(int handle, void* buffer, int length)
{
    FILE* f = file_of(handle);
    if (!f)
        return -1;
    auto* b = static_cast<char*>(buffer);
    return move_pieces(length, [&](int at, size_t n) { return std::fread(b + at, 1, n, f); });
}

int File_Handle_Write_All(int handle, const void* data, int length)
{
    FILE* f = file_of(handle);
    if (!f)
        return -1;
    auto* d = static_cast<const char*>(data);
    return move_pieces(length, [&](int at, size_t n) { return std::fwrite(d + at, 1, n, f); });
}

int File_Handle_Read(int handle, void* buffer, int length)
{
    FILE* f = file_of(handle);
    if (!f)
        return -1;
    return length > 0 ? int(std::fread(buffer, 1, size_t(length), f)) : 0;
}

int File_Handle_Write(int handle, const void* data, int length)
{
    FILE* f = file_of(handle);
    if (!f)
        return -1;
    return length > 0 ? int(std::fwrite(data, 1, size_t(length), f)) : 0;
}

long File_Handle_Seek(int handle, long offset, int origin)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    FILE* f = file_of(handle);
    // origin is checked before it serves as an index: 0 is the start, 1 the current place, 2 the
    // end.
    if (!f || origin < 0 || origin > 2 || std::fseek(f, offset, whence[origin]) != 0)
        return -1;
    return std::ftell(f);
}

int File_Handle_Set_Buffer(int handle, char* buffer, size_t size)
{
    FILE* f = file_of(handle);
    if (!f)
        return -1;
    // A null buffer or size 0 turns buffering off. A given buffer is used until the file is
    // closed, so it must live that long, and the C standard wants this call before the first read
    // or write.
    int r = buffer && size > 0 ? std::setvbuf(f, buffer, _IOFBF, size) : std::setvbuf(f, nullptr, _IONBF, 0);
    return r == 0 ? 0 : -1;
}

int File_Handle_Flush(int handle)
{
    FILE* f = file_of(handle);
    if (!f)
        return -1;
    return std::fflush(f) == 0 ? 0 : -1;
}
