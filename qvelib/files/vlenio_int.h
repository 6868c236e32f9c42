// Record file format shared by the record-file module and its maintenance
// code.
#pragma once
#include "qvevlen.h"

#include <cstdint>
#include <string>

namespace vio {

constexpr int kHeaderSize = VIO_HEADER_SIZE;
constexpr int kEntryFixed = 9;   // first block, length, state
constexpr int kMaxKeyLen = 4096; // beyond any key the system lays out
constexpr int kPathMax = 260;
constexpr char kClean = '!';
constexpr char kInWork = '*';
constexpr char kFreed = 0;
constexpr unsigned char kSignature[7] = {'v', 'l', 'e', 'n', 0x03, 0x1A, 0x00};

inline int32_t get32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
inline void put32(uint8_t* p, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}
inline int64_t roundup(int64_t x, int64_t unit)
{
    return (x + unit - 1) / unit * unit;
}

struct Header {
    int32_t nRec = 0;
    int32_t freeRecHint = -1;
    int32_t freeBlockHead = -1;
    int32_t blockUnit = 16;
    int32_t storageEnd = 48;
    int32_t keyLen = 0;
    int32_t entrySize = kEntryFixed;
    int32_t dirPos = -1;
    int32_t dirSize = 0;
};

inline Header decode_header(const uint8_t* raw)
{
    Header h;
    h.nRec = get32(raw + 8);
    h.freeRecHint = get32(raw + 12);
    h.freeBlockHead = get32(raw + 16);
    h.blockUnit = get32(raw + 20);
    h.storageEnd = get32(raw + 24);
    h.keyLen = get32(raw + 28);
    h.entrySize = get32(raw + 32);
    h.dirPos = get32(raw + 36);
    h.dirSize = get32(raw + 40);
    return h;
}

inline void encode_header(const Header& h, uint8_t* raw)
{
    put32(raw + 8, h.nRec);
    put32(raw + 12, h.freeRecHint);
    put32(raw + 16, h.freeBlockHead);
    put32(raw + 20, h.blockUnit);
    put32(raw + 24, h.storageEnd);
    put32(raw + 28, h.keyLen);
    put32(raw + 32, h.entrySize);
    put32(raw + 36, h.dirPos);
    put32(raw + 40, h.dirSize);
}

// Nothing of a header is used before this check: the fault, or null.
const char* header_fault(const Header& h, int64_t file_size);
// A block offset that can start a block of this file.
inline bool block_offset_ok(const Header& h, int64_t off)
{
    int64_t first = roundup(kHeaderSize, h.blockUnit);
    return off >= first && off < h.storageEnd && off % h.blockUnit == 0;
}

// Name normalisation: trailing blanks cut, made absolute (the file need not
// exist), folded. False for names that are empty or too long.
bool full_name(const char* path, std::string& full);

// 1 when the record is in use, 0 when it is freed, -1 for a bad handle or
// record number; prints nothing.
int record_in_use(int handle, int32_t rec);

} // namespace vio
