// Key files: a B-tree index of {type, name} keys beside a record file.
#include "qvekey.h"

#include "qveenv.h"
#include "qvetreeio.h"
#include "qvevlen.h"
#include "vlenio_int.h"

#include <plat/path.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Counts the suffix of four characters, so a key file's name itself may have at most 255.
constexpr size_t kPathLimit = 259;

struct KeyFile {
    int32_t tio = -1; // -1: entry free
    int32_t vio = -1;
    // Opens not yet matched by a close; the handles are closed when it falls to 0.
    int refs = 0;
    std::string native; // of the index, to find a key file open already
};

// The numbers given to callers are positions in this table. An entry is in use while its index
// handle is not negative.
KeyFile table[QVE_MAX_KEY_FILES];
// Numbers of the two special key files, or -1 while they are not open through special().
int global_num = -1, user_num = -1;
bool exit_hook = false;

// Key files still open are closed when the program ends normally, so that
// neither half stays in work.
void close_at_exit()
{
    // Closes without regard to the reference counts, as nobody is left to give the references
    // back.
    for (int i = 0; i < QVE_MAX_KEY_FILES; ++i)
        if (table[i].tio >= 0) {
            tioClose(table[i].tio);
            vioClose(table[i].vio);
            table[i].tio = table[i].vio = -1;
            table[i].refs = 0;
        }
}

bool valid(int num)
{
    // The range is tested first, so a wild number never reaches the table.
    return num >= 0 && num < QVE_MAX_KEY_FILES && table[num].tio >= 0;
}

// Builds the key as four type bytes, lowest first, and the name padded with zeros. Type 0x0102
// gives 02 01 00 00. Keys are compared bytewise, so keys of one type stand together, but types do
// not follow in numeric order: 256 comes before 1.
void make_key(int32_t type, const char* name, uint8_t key[QVE_KEY_SIZE])
{
    std::memset(key, 0, QVE_KEY_SIZE);
    uint32_t t = static_cast<uint32_t>(type);
    for (int i = 0; i < 4; ++i) key[i] = static_cast<uint8_t>(t >> (8 * i));
    if (name) std::strncpy(reinterpret_cast<char*>(key + 4), name, QVE_KEY_NAME_SIZE - 1);
}

// Copies the whole name field, tail included. This matches make_key only because fill clears the
// field before it sets the name; rubbish after the terminator would make another key.
void key_of(const QVE_KEY_DATA* kd, uint8_t key[QVE_KEY_SIZE])
{
    std::memset(key, 0, QVE_KEY_SIZE);
    uint32_t t = static_cast<uint32_t>(kd->type);
    for (int i = 0; i < 4; ++i) key[i] = static_cast<uint8_t>(t >> (8 * i));
    std::memcpy(key + 4, kd->name, QVE_KEY_NAME_SIZE);
}

// The reverse of key_of. The last name byte is forced to zero, so the name can be used as a string
// whatever the index held.
void take_key(QVE_KEY_DATA* kd, const uint8_t key[QVE_KEY_SIZE])
{
    kd->type = static_cast<int32_t>(uint32_t(key[0]) | uint32_t(key[1]) << 8 | uint32_t(key[2]) << 16 |
                                    uint32_t(key[3]) << 24);
    std::memcpy(kd->name, key + 4, QVE_KEY_NAME_SIZE);
    kd->name[QVE_KEY_NAME_SIZE - 1] = 0;
}

// Prepares kd for a lookup: handles from the table, no record yet, position 0. A name longer than
// QVE_KEY_NAME_SIZE - 1 is cut, so names that differ only after that point share one key.
bool fill(int num, int32_t type, const char* name, QVE_KEY_DATA* kd)
{
    if (!valid(num) || !kd) return false;
    kd->tioHandle = table[num].tio;
    kd->vioHandle = table[num].vio;
    kd->rec = -1;
    kd->pos = 0;
    kd->type = type;
    std::memset(kd->name, 0, sizeof kd->name);
    if (name) std::strncpy(kd->name, name, QVE_KEY_NAME_SIZE - 1);
    return true;
}

// Fills the record and finds the key: 0, or -1 when it is missing.
int find(int num, int32_t type, const char* name, QVE_KEY_DATA* kd)
{
    if (!name || !fill(num, type, name, kd)) return -1;
    uint8_t key[QVE_KEY_SIZE];
    key_of(kd, key);
    // The value stored with a key is the number of its record in the data file.
    int v = tioSearch(kd->tioHandle, key);
    if (v < 0) return -1;
    kd->rec = v;
    return 0;
}

// A new record under the key of the filled record.
int create(QVE_KEY_DATA* kd)
{
    // The record is reserved before the key is inserted, because the key has to carry its number.
    int r = vioReserve(kd->vioHandle);
    if (r < 0) return -1;
    uint8_t key[QVE_KEY_SIZE];
    key_of(kd, key);
    int v = tioInsert(kd->tioHandle, key, r);
    if (v != r) {
        // The key existed (or the insert failed): the record goes back.
        vioFree(kd->vioHandle, r);
        return -1;
    }
    static const uint8_t zero[4] = {0, 0, 0, 0};
    // Gives the info word a defined content before anyone reads it with QVEKeyFileGetInfo.
    if (vioSetKey(kd->vioHandle, r, zero, 4) != 0) return -1;
    kd->rec = r;
    return 0;
}

bool paths(const char* name, std::string& key, std::string& dat)
{
    if (!name || !*name) return false;
    key = std::string(name) + ".KEY";
    dat = std::string(name) + ".DAT";
    return key.size() <= kPathLimit && dat.size() <= kPathLimit;
}

std::string native_of(const std::string& path)
{
    // The full name makes different spellings of one path equal, so that QVEKeyFileOpen recognises
    // a file it has open already.
    std::string full;
    if (!vio::full_name(path.c_str(), full)) return plat_native(path);
    return plat_native(full);
}

// A lone record file that holds records is kept under a name that
// overwrites nothing; an empty one is deleted.
void put_lone_data_aside(const std::string& dat)
{
    // Assumes the worst: a file that cannot be opened is kept, not deleted.
    bool holds_records = true;
    int h = vioOpen(dat.c_str(), 0, 0);
    if (h >= 0) {
        holds_records = vioNumRec(h) > 0;
        vioClose(h);
    }
    if (!holds_records) {
        vioUnlink(dat.c_str());
        return;
    }
    for (int n = 0; n < 1000; ++n) {
        // Tries "X.DAT.lost", then "X.DAT.lost1" up to "X.DAT.lost999". The first free name is
        // tried once; if that rename fails, no other follows.
        std::string aside = dat + (n ? ".lost" + std::to_string(n) : std::string(".lost"));
        if (vioExist(aside.c_str())) continue;
        if (vioRename(dat.c_str(), aside.c_str()) == 0) {
            std::printf("QVEKeyFileOpen: %s ohne Index, aufbewahrt als %s\n", dat.c_str(), aside.c_str());
            std::fflush(stdout);
        }
        return;
    }
}

int special(int* remembered, const char* var, const char* file)
{
    // A failed open leaves -1 here, so the next call tries again.
    if (*remembered >= 0) return *remembered;
    char* dir = QVEGetEnv(var);
    if (!dir) return -1;
    std::string path = std::string(dir) + "\\" + file;
    *remembered = QVEKeyFileOpen(path.c_str());
    return *remembered;
}

int copy_out(int num, int32_t type, const char* name, const char* path, const char* mode)
{
    QVE_KEY_DATA kd;
    // The key is looked up before the target is opened, so a missing key does not empty an
    // existing file.
    if (!path || find(num, type, name, &kd) != 0) return -1;
    int len = vioRecLen(kd.vioHandle, kd.rec);
    if (len < 0) return -1;
    FILE* f = std::fopen(plat_native(path).c_str(), mode);
    if (!f) return -1;
    char buf[1000];
    for (int off = 0; off < len;) {
        // A record of 2500 bytes is copied in pieces of 1000, 1000 and 500.
        int piece = std::min(1000, len - off);
        int n = vioRdPrt(kd.vioHandle, kd.rec, off, buf, piece);
        // A read of 0 bytes counts as a failure too; otherwise the offset would stand still and
        // the loop never end.
        if (n <= 0 || std::fwrite(buf, 1, size_t(n), f) != size_t(n)) {
            std::fclose(f);
            return -1;
        }
        off += n;
    }
    // Buffered data may fail only at the close, so its result decides.
    return std::fclose(f) == 0 ? 0 : -1;
}

} // namespace

// ================================================================ files

int QVEKeyFileOpen(const char* name)
{
    std::string key, dat;
    if (!paths(name, key, dat)) return -1;
    std::string native = native_of(key);
    // The same file opened twice gives the same number, and each open needs its own close.
    for (int i = 0; i < QVE_MAX_KEY_FILES; ++i)
        if (table[i].tio >= 0 && table[i].native == native) {
            // Two handles on one index would overwrite each other's nodes.
            ++table[i].refs;
            return i;
        }
    int num = 0;
    while (num < QVE_MAX_KEY_FILES && table[num].tio >= 0) ++num;
    // Tested before anything is created, so a full table leaves no new files behind.
    if (num == QVE_MAX_KEY_FILES) return -1;
    if (!tioExist(key.c_str())) {
        if (vioExist(dat.c_str())) put_lone_data_aside(dat);
        if (tioCreat(key.c_str(), QVE_KEY_SIZE, TIO_CMP_MEMCMP, 0) != 0) return -1;
        if (vioCreat(dat.c_str(), 256, 4) != 0) {
            // The new index is taken back, or the next open would find an index without its data
            // file.
            tioUnlink(key.c_str());
            return -1;
        }
    }
    int t = tioOpen(key.c_str(), 2, nullptr);
    if (t < 0) return -1;
    int v = vioOpen(dat.c_str(), 2, 1000);
    if (v < 0) {
        tioClose(t);
        return -1;
    }
    table[num].tio = t;
    table[num].vio = v;
    table[num].refs = 1;
    table[num].native = native;
    // Registered once, at the first successful open.
    if (!exit_hook) {
        exit_hook = true;
        std::atexit(close_at_exit);
    }
    return num;
}

int QVEKeyFileClose(int num)
{
    if (!valid(num)) return -1;
    // Earlier closes only count down; the files stay open for the other users of the number.
    if (--table[num].refs > 0) return 0;
    int a = tioClose(table[num].tio);
    // The data half is closed even if the index failed, and the entry becomes free in either case.
    int b = vioClose(table[num].vio);
    table[num].tio = table[num].vio = -1;
    table[num].refs = 0;
    table[num].native.clear();
    // The number may soon belong to another file, so the special functions must forget it and open
    // anew.
    if (num == global_num) global_num = -1;
    if (num == user_num) user_num = -1;
    return a == 0 && b == 0 ? 0 : -1;
}

int QVEKeyFileFlush(int num)
{
    if (!valid(num)) return -1;
    int a = tioFlush(table[num].tio);
    int b = vioFlush(table[num].vio);
    return a == 0 && b == 0 ? 0 : -1;
}

int QVEKeyFileExist(const char* name)
{
    std::string key, dat;
    if (!paths(name, key, dat)) return 0;
    // Only the low byte of the vioExist result counts here, and both halves must be there.
    return tioExist(key.c_str()) && (vioExist(dat.c_str()) & 0xFF) ? 1 : 0;
}

int QVEKeyFileRemove(const char* name)
{
    std::string key, dat;
    if (!paths(name, key, dat)) return -1;
    int a = tioUnlink(key.c_str());
    int b = vioUnlink(dat.c_str());
    return a == 0 && b == 0 ? 0 : -1;
}

int QVEKeyFileRenameLib(const char* oldname, const char* newname)
{
    std::string ok, od, nk, nd;
    if (!paths(oldname, ok, od) || !paths(newname, nk, nd)) return -1;
    // Either half of the new name being taken refuses the whole rename.
    if (tioExist(nk.c_str()) || vioExist(nd.c_str())) return -1;
    if (tioRename(ok.c_str(), nk.c_str()) != 0) return -1;
    if (vioRename(od.c_str(), nd.c_str()) != 0) {
        // Puts the index back under its old name, so that the two halves keep the same name.
        tioRename(nk.c_str(), ok.c_str());
        return -1;
    }
    return 0;
}

int QVEGlobalKeyFile(void)
{
    return special(&global_num, "DATA", "QVE_DATA");
}

int QVEUserKeyFile(void)
{
    return special(&user_num, "DRAM", "USERDATA");
}

void CloseQVESpecialKeyFiles(void)
{
    for (int* num : {&global_num, &user_num}) {
        // Closes at once, whatever the reference count. The number is cleared first; if both
        // variables held the same one, the second round finds the entry invalid and skips it.
        int n = *num;
        *num = -1;
        if (!valid(n)) continue;
        tioClose(table[n].tio);
        vioClose(table[n].vio);
        table[n].tio = table[n].vio = -1;
        table[n].refs = 0;
        table[n].native.clear();
    }
}

// ================================================================ records by key

int QVEKeyFileNew(int num, int32_t type, const char* name, QVE_KEY_DATA* kd)
{
    if (!name || !fill(num, type, name, kd)) return -1;
    // Fails when the key exists already, because create accepts only a fresh insert.
    return create(kd);
}

int QVEKeyFileSearch(int num, int32_t type, const char* name, QVE_KEY_DATA* kd)
{
    return find(num, type, name, kd);
}

int QVEKeyFileSearchNext(int num, int32_t type, const char* name, QVE_KEY_DATA* kd)
{
    if (!name || !fill(num, type, name, kd)) return -1;
    uint8_t key[QVE_KEY_SIZE], found[QVE_KEY_SIZE];
    key_of(kd, key);
    int v = tioSrPrtl(kd->tioHandle, key, found);
    if (v < 0) return -1;
    // kd now holds the key found, which may differ from the one asked for in name and in type.
    take_key(kd, found);
    kd->rec = v;
    return 0;
}

int QVEKeyFileFirst(int num, int32_t type, QVE_KEY_DATA* kd)
{
    if (QVEKeyFileSearchNext(num, type, "", kd) != 0) return -1;
    // A key of another type means there is none of this type. kd then still describes that foreign
    // key.
    return kd->type == type ? 0 : -1;
}

int QVEKeyFileBegin(int num, QVE_KEY_DATA* kd)
{
    // The type is not checked afterwards, so kd may come back with any type.
    return QVEKeyFileSearchNext(num, 0, "", kd);
}

int QVEKeyFileNext(QVE_KEY_DATA* kd)
{
    if (!kd) return -1;
    kd->pos = 0;
    uint8_t found[QVE_KEY_SIZE];
    // The place in the index comes from the handle; nothing in kd is passed to find it. At the end
    // -1 is returned and kd keeps the last key, with its position reset.
    int v = tioNext(kd->tioHandle, found);
    if (v < 0) return -1;
    take_key(kd, found);
    kd->rec = v;
    return 0;
}

int QVEKeyFileFree(int num, int32_t type, const char* name, QVE_KEY_DATA* kd)
{
    if (find(num, type, name, kd) != 0) return -1;
    // Empties the record but keeps it and its key. QVEKeyFileDelete removes both.
    return vioTrunc(kd->vioHandle, kd->rec, 0) >= 0 ? 0 : -1;
}

int QVEKeyFileDelete(int num, int32_t type, const char* name)
{
    QVE_KEY_DATA kd;
    if (find(num, type, name, &kd) != 0) return -1;
    uint8_t key[QVE_KEY_SIZE];
    key_of(&kd, key);
    // The key goes first. If freeing the record then fails, an unowned record remains, which
    // QVEKeyFileRepair can free; the other order could leave a key to a freed record.
    if (tioDelete(kd.tioHandle, key) < 0) return -1;
    return vioFree(kd.vioHandle, kd.rec) == -1 ? -1 : 0;
}

int QVEKeyFileRename(int num, int32_t type, const char* oldname, const char* newname)
{
    if (!oldname || !newname) return -1;
    uint8_t a[QVE_KEY_SIZE], b[QVE_KEY_SIZE];
    make_key(type, oldname, a);
    make_key(type, newname, b);
    // The insert would find the old key itself and the delete then remove it.
    if (std::memcmp(a, b, QVE_KEY_SIZE) == 0) return -1;
    QVE_KEY_DATA kd;
    if (find(num, type, oldname, &kd) != 0) return -1;
    // The new key takes over the record number, so no data moves. Another value coming back means
    // the insert failed or the name is taken, and the old key is still in place.
    if (tioInsert(kd.tioHandle, b, kd.rec) != kd.rec) return -1;
    return tioDelete(kd.tioHandle, a) < 0 ? -1 : 0;
}

int QVEKeyFileNoOfKeys(int num)
{
    if (!valid(num)) return -1;
    return tioNumKeys(table[num].tio);
}

int QVEKeyFileNoOfTypeKeys(int num, int32_t type)
{
    if (!valid(num)) return -1;
    QVE_KEY_DATA kd;
    // Counts by walking the index from the first key of the type to the first foreign one. This
    // works because the type bytes lead the key and keep one type together.
    if (QVEKeyFileSearchNext(num, type, "", &kd) != 0 || kd.type != type) return 0;
    int count = 1;
    while (QVEKeyFileNext(&kd) == 0 && kd.type == type) ++count;
    return count;
}

// ================================================================ inside a record

int QVEKeyFileRead(QVE_KEY_DATA* kd, void* buf, int32_t len)
{
    if (!kd || !buf) return -1;
    int n = vioRdPrt(kd->vioHandle, kd->rec, kd->pos, buf, len);
    // Only bytes really read move the position, so repeated calls run through the record; an error
    // leaves it where it was.
    if (n > 0) kd->pos += n;
    return n;
}

int QVEKeyFileWrite(QVE_KEY_DATA* kd, const void* data, int32_t len)
{
    if (!kd || !data) return -1;
    int n = vioWrPrt(kd->vioHandle, kd->rec, kd->pos, data, len);
    if (n > 0) kd->pos += n;
    return n;
}

int QVEKeyFileSeek(QVE_KEY_DATA* kd, int32_t offset, int whence)
{
    if (!kd) return -1;
    int len = vioRecLen(kd->vioHandle, kd->rec);
    if (len < 0) return -1;
    // 64 bits keep the sum of position and offset from overflowing before the range test.
    int64_t at;
    switch (whence) {
    case 0: at = offset; break;
    case 1: at = int64_t(kd->pos) + offset; break;
    case 2: at = int64_t(len) + offset; break;
    default: return -1;
    }
    // The end itself is allowed, for appending. In a record of 10 bytes, offset 0 from whence 2
    // gives 10, while offset 1 is refused and the position stays.
    if (at < 0 || at > len) return -1;
    kd->pos = static_cast<int32_t>(at);
    return kd->pos;
}

int QVEKeyFileTruncate(QVE_KEY_DATA* kd)
{
    if (!kd) return -1;
    // Cuts the record at the current position, so seek to the wanted length first.
    return vioTrunc(kd->vioHandle, kd->rec, kd->pos) >= 0 ? 0 : -1;
}

int QVEKeyFileSize(QVE_KEY_DATA* kd)
{
    if (!kd) return -1;
    int n = vioRecLen(kd->vioHandle, kd->rec);
    return n < 0 ? -1 : n;
}

int QVEKeyFileSetInfo(QVE_KEY_DATA* kd, const void* bytes, int32_t len)
{
    if (!kd || len < 0 || (len > 0 && !bytes)) return -1;
    // The info word has four bytes and is written whole: a length of 2 sets the other two to zero,
    // a length of 6 stores four and returns 4.
    int n = std::min<int32_t>(len, 4);
    uint8_t word[4] = {0, 0, 0, 0};
    if (n) std::memcpy(word, bytes, size_t(n));
    return vioSetKey(kd->vioHandle, kd->rec, word, 4) == 0 ? n : -1;
}

int QVEKeyFileGetInfo(QVE_KEY_DATA* kd, void* buf, int32_t len)
{
    if (!kd || len < 0) return -1;
    if (len == 0) return 0;
    if (!buf) return -1;
    uint8_t word[4];
    if (vioInqKey(kd->vioHandle, kd->rec, word, 4) != 0) return -1;
    // Clears the caller's whole buffer first. With a length of 6, four bytes are filled, two stay
    // zero and 4 is returned.
    std::memset(buf, 0, size_t(len));
    int n = std::min<int32_t>(len, 4);
    std::memcpy(buf, word, size_t(n));
    return n;
}

int QVEKeyDataType(const QVE_KEY_DATA* kd)
{
    return kd ? kd->type : -1;
}

char* QVEKeyDataKey(QVE_KEY_DATA* kd)
{
    // Gives callers a valid string even for a null record. Otherwise the pointer leads into kd and
    // lives only as long as it does.
    static char empty[1] = {0};
    return kd ? kd->name : empty;
}

// ================================================================ plain files

int QVEKeyFileExtract(int num, int32_t type, const char* name, const char* path)
{
    return copy_out(num, type, name, path, "wb");
}

int QVEKeyFileAppend(int num, int32_t type, const char* name, const char* path)
{
    return copy_out(num, type, name, path, "ab");
}

int QVEKeyFileArchive(int num, int32_t type, const char* name, const char* path)
{
    QVE_KEY_DATA kd;
    if (!path || !name) return -1;
    // Takes the existing record or makes a new one. kd is filled again before create, which builds
    // the key from it.
    if (find(num, type, name, &kd) != 0 && (!fill(num, type, name, &kd) || create(&kd) != 0)) return -1;
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) return -1;
    char buf[1000];
    int32_t total = 0;
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n == 0) break;
        // The running total is the write position as well as the final length.
        int w = vioWrPrt(kd.vioHandle, kd.rec, total, buf, int32_t(n));
        if (w < 0 || size_t(w) < n) {
            std::fclose(f);
            return -1;
        }
        total += w;
    }
    // fread returns 0 at the end and on an error alike; the stream must be asked before it is
    // closed.
    bool read_error = std::ferror(f) != 0;
    std::fclose(f);
    if (read_error) return -1;
    // Removes the rest of a longer old record: 1200 new bytes over 5000 old ones leave 1200.
    vioTrunc(kd.vioHandle, kd.rec, total);
    return 0;
}

// ================================================================ strings

int QVESetString(int num, const char* name, const char* text)
{
    QVE_KEY_DATA kd;
    if (!text || !name) return -1;
    if (find(num, QVE_STRING_TYPE, name, &kd) != 0 &&
        (!fill(num, QVE_STRING_TYPE, name, &kd) || create(&kd) != 0))
        return -1;
    // The terminator is stored too: "abc" takes four bytes, and QVEStringLength takes one off
    // again to give 3.
    int32_t len = static_cast<int32_t>(std::strlen(text)) + 1;
    if (vioWrPrt(kd.vioHandle, kd.rec, 0, text, len) < len) return -1;
    // Cutting after the write drops the tail of a longer earlier text.
    return vioTrunc(kd.vioHandle, kd.rec, len) < 0 ? -1 : 0;
}

int QVEGetString(int num, const char* name, char* buf, int32_t size)
{
    QVE_KEY_DATA kd;
    if (!buf || find(num, QVE_STRING_TYPE, name, &kd) != 0) return -1;
    if (vioRdPrt(kd.vioHandle, kd.rec, 0, buf, size) < 0) return -1;
    // Ends a text that was cut to the buffer; a shorter one has its stored terminator already.
    if (size > 0) buf[size - 1] = 0;
    return 0;
}

int QVEStringLength(int num, const char* name)
{
    QVE_KEY_DATA kd;
    if (find(num, QVE_STRING_TYPE, name, &kd) != 0) return -1;
    int len = vioRecLen(kd.vioHandle, kd.rec);
    // An emptied record gives 0 - 1, the same -1 as a missing string.
    return len < 0 ? -1 : len - 1;
}

// ================================================================ errors

int QVEKeyFileError(void)
{
    int t = tioGetErr();
    // An index error hides a data error, and the number alone does not tell which half it came
    // from.
    if (t >= 0 && t <= 15) return t;
    int v = vioGetErr();
    if (v >= 0 && v <= 13) return v;
    return -1;
}

void QVEKeyFilePrErr(FILE* stream)
{
    if (!stream) return;
    int t = tioGetErr();
    if (t >= 0 && t <= 15) tioPrErr(stream);
    int v = vioGetErr();
    if (v >= 0 && v <= 13) vioPrErr(stream);
}

// ================================================================ maintenance

namespace {

struct Match {
    // Keys whose record is out of range, not in use or already claimed by an earlier key.
    std::vector<std::pair<std::string, int32_t>> bad_keys; // key bytes, record
    // Records in use that no key leads to.
    std::vector<int32_t> orphans;
    int32_t keys = 0, records = 0;
};

std::string describe(const std::string& key)
{
    uint8_t k[QVE_KEY_SIZE];
    // Expects a full key of QVE_KEY_SIZE bytes, as match stores it; the bytes may contain zeros,
    // so c_str length rules do not apply.
    std::memcpy(k, key.data(), QVE_KEY_SIZE);
    QVE_KEY_DATA kd;
    take_key(&kd, k);
    return std::to_string(kd.type) + " \"" + kd.name + "\"";
}

// Keys against records, both halves open.
bool match(int t, int v, Match& m)
{
    int32_t n = vioNumRec(v);
    if (n < 0) return false;
    m.records = n;
    std::vector<uint8_t> used(size_t(n), 0);
    uint8_t key[QVE_KEY_SIZE];
    // -2 is the regular end of the walk; any other negative value is an error and makes the result
    // useless.
    for (int r = tioFirst(t, key); r != -2; r = tioNext(t, key)) {
        if (r < 0) return false;
        ++m.keys;
        // The range test guards the access to used. With keys for records 0, 2 and 2 among four
        // records in use, the third key is bad and records 1 and 3 are orphans.
        bool ok = r < n && used[size_t(r)] == 0;
        if (ok) ok = vio::record_in_use(v, r) == 1;
        if (ok)
            used[size_t(r)] = 1;
        else
            m.bad_keys.emplace_back(std::string(reinterpret_cast<char*>(key), QVE_KEY_SIZE), r);
    }
    for (int32_t r = 0; r < n; ++r) {
        if (used[size_t(r)]) continue;
        if (vio::record_in_use(v, r) == 1) m.orphans.push_back(r);
    }
    return true;
}

} // namespace

// Checks each half by itself, then keys against records. Returns 0 when all agrees, 1 for findings
// and -1 when the check could not be carried out.
int QVEKeyFileCheck(const char* name, FILE* out)
{
    std::string key, dat;
    if (!paths(name, key, dat)) return -1;
    TIO_CHECK_RESULT tr{};
    VIO_CHECK_RESULT vr{};
    if (out) std::fprintf(out, "Index %s:\n", key.c_str());
    int a = tioCheckFile(key.c_str(), nullptr, out, &tr);
    if (out) std::fprintf(out, "Daten %s:\n", dat.c_str());
    int b = vioCheckFile(dat.c_str(), out, &vr);
    if (a < 0 || b < 0) return -1;
    int result = a || b || tr.in_change || vr.in_work ? 1 : 0;
    if (tr.in_change && out) std::fprintf(out, "Index in Arbeit\n");
    if (vr.in_work && out) std::fprintf(out, "Daten in Arbeit\n");
    // Matching walks through both halves, so it is done only when each has passed its own check.
    if (result) return 1;
    int t = tioOpen(key.c_str(), 0, nullptr);
    int v = t >= 0 ? vioOpen(dat.c_str(), 0, 0) : -1;
    Match m;
    // A failed open leaves v at -1 and skips match; what was opened is still closed below.
    bool ok = v >= 0 && match(t, v, m);
    if (v >= 0) vioClose(v);
    if (t >= 0) tioClose(t);
    if (!ok) return -1;
    for (auto& [k, r] : m.bad_keys)
        if (out) std::fprintf(out, "Schl\x81ssel %s: Satz %ld fehlt\n", describe(k).c_str(), long(r));
    for (int32_t r : m.orphans)
        if (out) std::fprintf(out, "Satz %ld ohne Schl\x81ssel\n", long(r));
    if (out)
        std::fprintf(out, "%ld Schl\x81ssel, %ld S\x84tze\n", long(m.keys), long(m.records));
    return m.bad_keys.empty() && m.orphans.empty() ? 0 : 1;
}

// Mends the halves one by one, then makes them agree: keys without a proper record are deleted and
// records without a key are freed. Returns 0 or -1.
int QVEKeyFileRepair(const char* name, FILE* out)
{
    std::string key, dat;
    if (!paths(name, key, dat)) return -1;
    TIO_CHECK_RESULT tr{};
    VIO_CHECK_RESULT vr{};
    int a = tioCheckFile(key.c_str(), nullptr, nullptr, &tr);
    // Unlike QVEKeyFileCheck, this also acts on counters_off alone.
    if (a != 0 || tr.in_change || tr.counters_off) {
        if (out) std::fprintf(out, "Index %s wird repariert:\n", key.c_str());
        if (tioRepairFile(key.c_str(), nullptr, out) != 0) return -1;
    }
    int b = vioCheckFile(dat.c_str(), nullptr, &vr);
    if (b != 0 || vr.in_work) {
        if (out) std::fprintf(out, "Daten %s werden repariert:\n", dat.c_str());
        if (vioRepairFile(dat.c_str(), out, nullptr, 0, nullptr) != 0) return -1;
    }
    int t = tioOpen(key.c_str(), 2, nullptr);
    if (t < 0) return -1;
    int v = vioOpen(dat.c_str(), 2, 0);
    if (v < 0) {
        tioClose(t);
        return -1;
    }
    Match m;
    bool ok = match(t, v, m);
    for (auto& [k, r] : m.bad_keys) {
        // After the first failure nothing more is changed, neither here nor among the orphans.
        if (!ok) break;
        // Only the key goes. Its record is missing, not in use or owned by another key, so it must
        // not be freed.
        ok = tioDelete(t, k.data()) >= 0;
        if (out) std::fprintf(out, "Schl\x81ssel %s verworfen (Satz %ld fehlt)\n", describe(k).c_str(), long(r));
    }
    for (int32_t r : m.orphans) {
        if (!ok) break;
        ok = vioFree(v, r) >= 0;
        if (out) std::fprintf(out, "Satz %ld ohne Schl\x81ssel freigegeben\n", long(r));
    }
    int c = tioClose(t);
    int d = vioClose(v);
    if (out)
        std::fprintf(out, "%ld Schl\x81ssel behalten, %ld verworfen, %ld S\x84tze freigegeben\n",
                     long(m.keys) - long(m.bad_keys.size()), long(m.bad_keys.size()), long(m.orphans.size()));
    // Both closes count as well, since a repair that could not be closed properly is no success.
    return ok && c == 0 && d == 0 ? 0 : -1;
}
