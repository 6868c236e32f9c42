// Index file format shared by the index module and its maintenance code.
#pragma once
#include "qvetreeio.h"

#include <cstdint>
#include <cstring>

namespace tio {

constexpr int kHeaderSize = TIO_HEADER_SIZE;
constexpr int kMaxKeyLen = TIO_MAX_KEYLEN;
constexpr int kMaxKeys = TIO_MAX_KEYS;
constexpr int kMinKeys = 7; // every node but the root holds at least this many
constexpr int kMaxDepth = TIO_MAX_DEPTH;
constexpr int kImageSize = kMaxKeys * kMaxKeyLen + 120; // largest node
constexpr int kNameSize = 80;

// Header field offsets.
constexpr int kOffFree = 80, kOffRoot = 84, kOffKeys = 88, kOffNodes = 92, kOffSerial = 96,
              kOffNodeSize = 100, kOffMark = 104, kOffDup = 106, kOffFormat = 108, kOffType = 110,
              kOffKeyLen = 112;

inline int32_t get32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
inline int16_t get16(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8); }
inline void put32(uint8_t* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}
inline void put16(uint8_t* p, int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
}

inline int node_size_for(int keylen) { return keylen * kMaxKeys + 120; }

struct Header {
    char name[kNameSize];
    int32_t free_head, root, keys, nodes, serial, node_size;
    int16_t mark, dup, format, type, keylen;
};

inline Header decode_header(const uint8_t* h) {
    Header d;
    std::memcpy(d.name, h, kNameSize);
    d.name[kNameSize - 1] = 0;
    d.free_head = get32(h + kOffFree);
    d.root = get32(h + kOffRoot);
    d.keys = get32(h + kOffKeys);
    d.nodes = get32(h + kOffNodes);
    d.serial = get32(h + kOffSerial);
    d.node_size = get32(h + kOffNodeSize);
    d.mark = get16(h + kOffMark);
    d.dup = get16(h + kOffDup);
    d.format = get16(h + kOffFormat);
    d.type = get16(h + kOffType);
    d.keylen = get16(h + kOffKeyLen);
    return d;
}

// The header checks tioOpen makes before it trusts any field: 0, or why not
// (code page 850, as every text of the library).
inline const char* header_fault(const Header& h) {
    if (h.format != TIO_FORMAT) return "Formatwort ist nicht 7";
    if (h.keylen < 1 || h.keylen > kMaxKeyLen) return "Schl\x81ssell\x84nge au\xe1""erhalb 1..50";
    if (h.dup && h.keylen < 5) return "Schl\x81ssell\x84nge zu klein f\x81r Duplikate";
    if (h.node_size != node_size_for(h.keylen)) return "Knotengr\x94\xe1""e passt nicht zur Schl\x81ssell\x84nge";
    if (h.type != TIO_CMP_STRNCMP && h.type != TIO_CMP_MEMCMP && h.type != TIO_CMP_USER)
        return "unbekannter Vergleichstyp";
    if (h.keys < 0 || h.nodes < 0 || h.serial < 0) return "negativer Z\x84hler";
    return nullptr;
}

// Node slots of a file of that length (a partly present last slot counts).
inline int64_t slots_for(int64_t length, int node_size) {
    if (length <= kHeaderSize) return 0;
    return (length - kHeaderSize + node_size - 1) / node_size;
}

// True for the offset of one of the file's node slots.
inline bool slot_offset_ok(int64_t off, int node_size, int64_t slots) {
    if (off < kHeaderSize) return false;
    if ((off - kHeaderSize) % node_size != 0) return false;
    return (off - kHeaderSize) / node_size < slots;
}

// A node image's fields.
inline int32_t img_count(const uint8_t* img) { return get32(img); }
inline int32_t img_child0(const uint8_t* img) { return get32(img + 4); }
inline int32_t img_child(const uint8_t* img, int i) { return get32(img + 8 + 8 * i); }
inline int32_t img_data(const uint8_t* img, int i) { return get32(img + 12 + 8 * i); }
inline const uint8_t* img_key(const uint8_t* img, int count, int keylen, int i) {
    return img + 8 + 8 * count + keylen * i;
}

// Why a node image cannot be a node of the tree, or null: a count of 1 to
// 14, children all zero (a leaf) or all slot offsets of the file.
inline const char* node_fault(const uint8_t* img, int node_size, int64_t slots) {
    int32_t n = img_count(img);
    if (n < 1 || n > kMaxKeys) return "Schl\x81sselzahl au\xe1""erhalb 1..14";
    bool leaf = img_child0(img) == 0;
    for (int i = -1; i < n; ++i) {
        int32_t c = i < 0 ? img_child0(img) : img_child(img, i);
        if (leaf ? c != 0 : !slot_offset_ok(c, node_size, slots)) return "Kindverweis ausserhalb der Datei";
    }
    return nullptr;
}

} // namespace tio
