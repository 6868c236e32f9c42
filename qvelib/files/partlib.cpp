// Part libraries: sets of files kept as records of one record file.
#include "qvepartlib.h"

#include "qvedos.h"
#include "qvevlen.h"

#include <plat/fs.h>
#include <plat/path.h>
#include <plat/text.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One open library. Its place in libs is the number callers hold. QVELibClose resets only vio, so
// path and prefix keep their old text until the next open takes the entry.
struct Lib {
    int32_t vio = -1; // -1: entry free
    std::string path;
    std::string prefix;
};

Lib libs[QVE_MAX_LIBS];
std::string refused;

Lib* lib_of(int lib)
{
    // The cast turns a negative number into a huge one, -1 into 4294967295, so one comparison
    // bounds both ends. It has to come before libs[lib] is read.
    if (static_cast<unsigned>(lib) >= QVE_MAX_LIBS || libs[lib].vio < 0) return nullptr;
    return &libs[lib];
}

uint16_t get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t get32u(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32u(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// A part's 8-byte key holds two little-endian numbers: H, the length of the header and so the
// position of the first entry, and N, the number of files behind it.
bool read_key(Lib* l, int32_t part, int32_t* H, int32_t* N)
{
    uint8_t k[8];
    if (vioInqKey(l->vio, part, k, 8) != 0) return false;
    *H = static_cast<int32_t>(get32u(k));
    *N = static_cast<int32_t>(get32u(k + 4));
    return true;
}

bool write_key(Lib* l, int32_t part, int32_t H, int32_t N)
{
    uint8_t k[8];
    put32u(k, static_cast<uint32_t>(H));
    put32u(k + 4, static_cast<uint32_t>(N));
    return vioSetKey(l->vio, part, k, 8) == 0;
}

// A stored name: 1 to 12 characters, no folder, drive or control bytes.
bool name_ok(const std::string& n)
{
    if (n.empty() || n.size() > QVE_LIB_NAME_MAX || n == "." || n == "..") return false;
    for (unsigned char c : n)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

// The prefix's folder (with its separator) and its last component.
void split_prefix(const std::string& prefix, std::string& folder, std::string& start)
{
    size_t sep = prefix.find_last_of("\\/");
    // Without a separator a drive colon ends the folder: "C:AB" gives "C:" and "AB", while
    // "C:\TMP\AB" gives "C:\TMP\" and "AB".
    if (sep == std::string::npos && prefix.size() >= 2 && prefix[1] == ':') sep = 1;
    folder = sep == std::string::npos ? "" : prefix.substr(0, sep + 1);
    start = sep == std::string::npos ? prefix : prefix.substr(sep + 1);
}

struct Found {
    std::string name;   // on disk (code page 850)
    std::string stored; // without the prefix's last component
    uint32_t size;
    QVE_DOS_DATE_TIME dt;
    uint16_t attrib;
};

// The files of the prefix, in the order of the search.
bool list_files(const Lib* l, std::vector<Found>& out)
{
    std::string folder, start;
    split_prefix(l->prefix, folder, start);
    std::string pattern = l->prefix + "*.*";
    int no = QVEFindFirstFile(pattern.c_str());
    // No match is not an error: out stays empty, and archiving then leaves a part with no files.
    if (!no) return true;
    do {
        Found f;
        f.name = QVEFindFileName(no);
        // With the prefix "C:\TMP\AB" the file AB1.DAT is stored as 1.DAT, and extraction puts the
        // current prefix in front again. A name shorter than start becomes empty, which name_ok
        // refuses.
        f.stored = f.name.size() >= start.size() ? f.name.substr(start.size()) : std::string();
        f.size = QVEFindFileSize(no);
        QVE_FILE_TIME write;
        // Stays zero when the time does not fit a DOS date. Month 0 is refused on the way back, so
        // extraction then leaves the file's times alone.
        f.dt = {0, 0};
        if (QVEFindFileTime(no, nullptr, nullptr, &write)) QVEFileTimeToDosDateAndTime(&write, &f.dt);
        QVE_FILE_ATTRIBUTES a = QVEFindFileAttrib(no);
        QVEFileAttributesToDosAttributes(&a, &f.attrib);
        out.push_back(std::move(f));
    } while (QVEFindNext(no));
    QVEFindClose(no);
    return true;
}

int delete_tmp_files(const Lib* l)
{
    // An empty prefix would name every file of the current folder.
    if (l->prefix.empty()) return -1;
    std::vector<Found> files;
    // The list is complete before the first removal, so deleting cannot disturb a running search.
    list_files(l, files);
    std::string folder, start;
    split_prefix(l->prefix, folder, start);
    int result = 0;
    for (const Found& f : files)
        if (!QVERemoveFile((folder + f.name).c_str(), 1)) result = -1;
    return result;
}

// One file inside a part's record. After the H header bytes the record holds, for each file, a
// fixed entry (size at 0, date at 4, time at 6, attributes at 8, zero-ended name at 10) with the
// contents right behind it.
struct Entry {
    int32_t pos;  // of the contents
    uint32_t size;
    uint16_t date, time, attrib;
    std::string name;
};

// Reads and checks every entry of a part: contents inside the record, names
// that stay in their folder and do not collide.
bool read_entries(Lib* l, int32_t part, int32_t H, int32_t N, std::vector<Entry>& out)
{
    int len = vioRecLen(l->vio, part);
    if (len < 0 || H < 0 || H > len) return false;
    // Kept in 64 bits because a 32-bit size is added to it below; an int32_t could wrap and pass
    // the length test.
    int64_t p = H;
    for (int32_t i = 0; i < N; ++i) {
        if (p + QVE_LIB_ENTRY_SIZE > len) return false;
        uint8_t e[QVE_LIB_ENTRY_SIZE];
        if (vioRdPrt(l->vio, part, int32_t(p), e, QVE_LIB_ENTRY_SIZE) != QVE_LIB_ENTRY_SIZE) return false;
        Entry en;
        en.size = get32u(e);
        en.date = get16(e + 4);
        en.time = get16(e + 6);
        en.attrib = get16(e + 8);
        const char* nm = reinterpret_cast<const char*>(e + 10);
        // The name field is 13 bytes, so 12 characters and a zero; 13 without a zero means there
        // is no end to the name.
        size_t nlen = strnlen(nm, 13);
        if (nlen == 13) return false;
        en.name.assign(nm, nlen);
        en.pos = int32_t(p + QVE_LIB_ENTRY_SIZE);
        if (int64_t(en.pos) + en.size > len) return false;
        // Names are compared without regard to case, so A.DAT and a.dat count as the same file and
        // the part is refused.
        for (const Entry& o : out)
            if (plat_cp850_icompare(o.name, en.name) == 0) return false;
        // Entries are not indexed, so each position follows from the one before. With H = 20 and a
        // first file of 100 bytes, the second entry starts at 120 + QVE_LIB_ENTRY_SIZE.
        p = int64_t(en.pos) + en.size;
        out.push_back(std::move(en));
    }
    return true;
}

bool ext_matches(const std::string& name, const char* ext)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    return plat_cp850_icompare(name.substr(dot + 1), ext) == 0;
}

} // namespace

int QVELibOpen(const char* libpath, const char* prefix)
{
    if (!libpath || !prefix || std::strlen(libpath) > 260 || std::strlen(prefix) > 260) return -1;
    int n = 0;
    while (n < QVE_MAX_LIBS && libs[n].vio >= 0) ++n;
    if (n == QVE_MAX_LIBS) return -1;
    if (!vioExist(libpath) && vioCreat(libpath, 256, 8) != 0) return -1;
    int h = vioOpen(libpath, 2, 10000);
    if (h < 0) return -1;
    libs[n].vio = h;
    libs[n].path = libpath;
    libs[n].prefix = prefix;
    return n;
}

int QVELibOpenForReading(const char* libpath, const char* prefix)
{
    if (!libpath || !prefix || std::strlen(libpath) > 260 || std::strlen(prefix) > 260) return -1;
    int n = 0;
    while (n < QVE_MAX_LIBS && libs[n].vio >= 0) ++n;
    if (n == QVE_MAX_LIBS) return -1;
    // A window of 64 KB holds the headers of some two hundred parts; it
    // stays below the size that the allocator would map on its own.
    int h = vioOpen(libpath, 0, 64 * 1024);
    if (h < 0) return -1;
    libs[n].vio = h;
    libs[n].path = libpath;
    libs[n].prefix = prefix;
    return n;
}

int QVELibClose(int lib)
{
    Lib* l = lib_of(lib);
    if (!l) return -1;
    int h = l->vio;
    // Freed before the close, so the number is invalid from here on even if vioClose fails.
    l->vio = -1;
    return vioClose(h) == 0 ? 0 : -1;
}

int QVELibExist(const char* libpath)
{
    return vioExist(libpath) ? 1 : 0;
}

int QVELibRemove(const char* libpath)
{
    return vioUnlink(libpath);
}

int QVELibNewPart(int lib, const void* header, int32_t headerLen)
{
    Lib* l = lib_of(lib);
    if (!l || headerLen < 0 || (headerLen > 0 && !header)) return -1;
    int r = vioReserve(l->vio);
    if (r < 0) return -1;
    // The key goes in first with a file count of 0, which makes the new record a readable part
    // without files; QVELibArchivePart fills it later.
    if (!write_key(l, r, headerLen, 0)) return -1;
    if (headerLen > 0 && vioWrPrt(l->vio, r, 0, header, headerLen) != headerLen) return -1;
    if (vioFlush(l->vio) != 0) return -1;
    return r;
}

int QVELibDeletePart(int lib, int32_t part)
{
    Lib* l = lib_of(lib);
    if (!l) return -1;
    if (vioFree(l->vio, part) < 0) return -1;
    return vioFlush(l->vio) == 0 ? 0 : -1;
}

int QVELibSetPartHeader(int lib, int32_t part, const void* data, int32_t len)
{
    Lib* l = lib_of(lib);
    int32_t H, N;
    if (!l || !read_key(l, part, &H, &N)) return -1;
    // The header keeps the length it was created with, because the first entry starts right behind
    // it. With H = 20, a len of 30 writes 20 bytes and a len of 8 only the first 8.
    int32_t n = int32_t(std::min<uint32_t>(uint32_t(len), uint32_t(H)));
    if (n > 0 && (!data || vioWrPrt(l->vio, part, 0, data, n) != n)) return -1;
    return vioFlush(l->vio) == 0 ? 0 : -1;
}

int QVELibGetPartHeader(int lib, int32_t part, void* buf, int32_t len)
{
    Lib* l = lib_of(lib);
    int32_t H, N;
    if (!l || !read_key(l, part, &H, &N)) return -1;
    int32_t n = int32_t(std::min<uint32_t>(uint32_t(len), uint32_t(H)));
    if (n > 0 && !buf) return -1;
    return vioRdPrt(l->vio, part, 0, buf, n) == n ? 0 : -1;
}

int QVELibMaxPartID(int lib)
{
    Lib* l = lib_of(lib);
    return l ? vioNumRec(l->vio) : -1;
}

int QVELibNoOfPartFiles(int lib, int32_t part)
{
    Lib* l = lib_of(lib);
    int32_t H, N;
    if (!l || !read_key(l, part, &H, &N)) return -1;
    return N;
}

const char* QVELibRefusedFile(void)
{
    // Points into the shared string, so the next QVELibArchivePart call changes or invalidates it.
    return refused.c_str();
}

int QVELibArchivePart(int lib, int32_t part)
{
    Lib* l = lib_of(lib);
    int32_t H, N;
    refused.clear();
    if (!l || !read_key(l, part, &H, &N) || H < 0) return -1;
    std::vector<Found> files;
    list_files(l, files);
    // Every name must fit its entry before the part changes.
    for (const Found& f : files)
        if (!name_ok(f.stored)) {
            refused = f.name;
            return -1;
        }
    std::string folder, start;
    split_prefix(l->prefix, folder, start);
    int64_t p = H;
    int32_t count = 0;
    std::vector<char> buf(1000);
    for (const Found& f : files) {
        // Zero-filled so that a name of at most 12 characters has the ending zero that
        // read_entries looks for.
        uint8_t e[QVE_LIB_ENTRY_SIZE] = {};
        put32u(e, f.size);
        put16(e + 4, f.dt.date);
        put16(e + 6, f.dt.time);
        put16(e + 8, f.attrib);
        std::memcpy(e + 10, f.stored.data(), f.stored.size());
        // The vio positions are int32_t, so entry and contents must end within INT32_MAX. Tested
        // before this file's entry is written.
        if (p + QVE_LIB_ENTRY_SIZE + int64_t(f.size) > INT32_MAX) return -1;
        if (vioWrPrt(l->vio, part, int32_t(p), e, QVE_LIB_ENTRY_SIZE) != QVE_LIB_ENTRY_SIZE) return -1;
        p += QVE_LIB_ENTRY_SIZE;
        FILE* in = std::fopen(plat_native(folder + f.name).c_str(), "rb");
        if (!in) return -1;
        for (uint32_t done = 0; done < f.size;) {
            size_t want = std::min<size_t>(buf.size(), f.size - done);
            size_t got = std::fread(buf.data(), 1, want, in);
            // The entry already promises f.size bytes. A file that has shrunk since the search
            // ends here with got == 0; one that has grown is cut at f.size.
            if (got == 0 || vioWrPrt(l->vio, part, int32_t(p), buf.data(), int32_t(got)) != int32_t(got)) {
                std::fclose(in);
                return -1;
            }
            p += int64_t(got);
            done += uint32_t(got);
        }
        std::fclose(in);
        ++count;
    }
    int len = vioRecLen(l->vio, part);
    // A part that became shorter is cut at p, from 5000 to 3000 bytes for example, so nothing of
    // the old files stays behind the new ones.
    if (len < 0 || (len > p && vioTrunc(l->vio, part, int32_t(p)) < 0)) return -1;
    if (count != N && !write_key(l, part, H, count)) return -1;
    return vioFlush(l->vio) == 0 ? 0 : -1;
}

int QVELibExtractPart(int lib, int32_t part)
{
    Lib* l = lib_of(lib);
    int32_t H, N;
    if (!l || !read_key(l, part, &H, &N)) return -1;
    if (l->prefix.empty()) return -1;
    std::vector<Entry> entries;
    // Nothing is deleted before every entry has been found sound.
    if (N > 0) {
        if (!read_entries(l, part, H, N, entries)) return -1;
        for (const Entry& e : entries)
            if (!name_ok(e.name)) return -1;
    }
    // The old files have to go first, since the new ones are opened below with PLAT_FS_CREATE_NEW.
    // For a part without files this clearing is the whole job.
    if (delete_tmp_files(l) != 0) return -1;
    if (N < 1) return 0;
    std::vector<char> buf(1000);
    for (const Entry& e : entries) {
        std::string path = l->prefix + e.name;
        std::string native = plat_native(path);
        int fd = plat_fs_open(native.c_str(), PLAT_FS_CREATE_NEW, 0666);
        if (fd < 0) return -1;
        int64_t at = 0;
        for (uint32_t done = 0; done < e.size;) {
            int32_t piece = int32_t(std::min<uint32_t>(1000, e.size - done));
            if (vioRdPrt(l->vio, part, e.pos + int32_t(done), buf.data(), piece) != piece ||
                plat_fs_pwrite(fd, buf.data(), size_t(piece), at) != piece) {
                plat_fs_close(fd);
                return -1;
            }
            done += uint32_t(piece);
            at += piece;
        }
        if (plat_fs_close(fd) != 0) return -1;
        // Times before attributes: a read-only file keeps its times too.
        QVE_DOS_DATE_TIME dt = {e.date, e.time};
        QVE_FILE_TIME ft;
        // The stored stamp is local time, as list_files read it, so it needs the local variant
        // here. One stamp serves creation, access and write.
        if (QVEDosDateAndTimeToFileTime(&dt, &ft)) QVESetFileTime(path.c_str(), &ft, &ft, &ft);
        uint16_t dos = e.attrib;
        QVE_FILE_ATTRIBUTES a;
        QVEDosAttributesToFileAttributes(&dos, &a);
        QVESetFileAttributes(path.c_str(), a);
    }
    return 0;
}

// Streams the contents of every file with the extension to fct, one after another with nothing
// between them. fct is called like fwrite, and a count other than the piece's length ends the run
// with -1. No matching file gives 0.
int QVELibExtractPartFileFct(int lib, int32_t part, QVE_LIB_WRITE_FCT fct, void* user, const char* ext)
{
    Lib* l = lib_of(lib);
    int32_t H, N;
    if (!l || !fct || !user || !ext || !read_key(l, part, &H, &N)) return -1;
    if (N <= 0) return 0;
    std::vector<Entry> entries;
    if (!read_entries(l, part, H, N, entries)) return -1;
    std::vector<char> buf(1000);
    for (const Entry& e : entries) {
        if (!ext_matches(e.name, ext)) continue;
        for (uint32_t done = 0; done < e.size;) {
            int32_t piece = int32_t(std::min<uint32_t>(1000, e.size - done));
            if (vioRdPrt(l->vio, part, e.pos + int32_t(done), buf.data(), piece) != piece) return -1;
            if (fct(buf.data(), 1, size_t(piece), user) != size_t(piece)) return -1;
            done += uint32_t(piece);
        }
    }
    return 0;
}

int QVELibDeleteTmpFiles(int lib)
{
    Lib* l = lib_of(lib);
    if (!l) return -1;
    return delete_tmp_files(l);
}

int QVELibExtractPartFile(...)
{
    return -1;
}

int QVELibPrErr(FILE* stream)
{
    return vioPrErr(stream);
}

int QVELibError(void)
{
    return vioGetErr();
}
