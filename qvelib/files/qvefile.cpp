// File attributes, file times, directory searches, copying and deleting, in
// the window library's own terms, on the platform's file module.
#include "qvedos.h"

#include "qveenv.h"
#include "qvestdio.h"

#include <plat/clock.h>
#include <plat/fsattr.h>
#include <plat/path.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

// ---------------------------------------------------------------- words

constexpr uint32_t kPlainBits = QVE_FILE_ATTRIBUTE_READONLY | QVE_FILE_ATTRIBUTE_HIDDEN |
                                QVE_FILE_ATTRIBUTE_SYSTEM | QVE_FILE_ATTRIBUTE_ARCHIVE;

// The four plain bits have the same values on both sides and pass straight through. Exactly one of
// FILE and DIRECTORY is added, and the searches rely on that to tell the two apart.
QVE_FILE_ATTRIBUTES from_plat(unsigned a)
{
    QVE_FILE_ATTRIBUTES w = a & kPlainBits;
    w |= (a & PLAT_ATTR_DIRECTORY) ? QVE_FILE_ATTRIBUTE_DIRECTORY : QVE_FILE_ATTRIBUTE_FILE;
    return w;
}

int64_t ticks(const QVE_FILE_TIME* ft)
{
    return static_cast<int64_t>((static_cast<uint64_t>(ft->high) << 32) | ft->low);
}

void put_ticks(QVE_FILE_TIME* ft, int64_t t)
{
    uint64_t u = static_cast<uint64_t>(t);
    ft->low = static_cast<uint32_t>(u);
    ft->high = static_cast<uint32_t>(u >> 32);
}

// UTC to local; the value unchanged when the zone rules cannot say.
int64_t to_local(int64_t utc)
{
    int64_t l;
    return plat_filetime_to_local(utc, &l) ? l : utc;
}

int64_t from_local(int64_t local)
{
    int64_t u;
    return plat_filetime_from_local(local, &u) ? u : local;
}

// Calendar fields of a file time taken as it is (no zone).
bool calendar_of(int64_t t, struct tm* out, int* millis)
{
    if (t < 0) return false;
    int64_t s;
    long ns;
    plat_filetime_to_unix(t, &s, &ns);
    time_t tt = static_cast<time_t>(s);
    // gmtime_r applies no zone, so a local value gives local fields and a UTC value UTC fields.
    if (!gmtime_r(&tt, out)) return false;
    if (millis) *millis = static_cast<int>(ns / 1000000);
    return true;
}

bool leap(int y)
{
    // 2000 is a leap year and 2100 is not; both lie inside the DOS range that ends in 2107.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// ---------------------------------------------------------------- search slots

struct FindSlot {
    char name[260];
    QVE_FILE_ATTRIBUTES attrib;
    int64_t creation, access, write; // UTC
    uint64_t size;
    PLAT_FIND* handle; // null: slot free
    QVE_FILE_ATTRIBUTES allOf, anyOf;
};

// The table holds pointers, so a slot (and the name pointer a caller's
// DOS_FIND_BUFFER keeps) stays where it is when the table grows.
FindSlot** slots = nullptr;
// Slots below this count are allocated, free ones included; with in_use below it, QVEFindFirst
// expects to find one with a null handle.
int slot_count = 0; // size of the table
int in_use = 0;     // searches open
char empty_name[1] = {0};

bool matches(const PLAT_FIND_ENTRY& e, QVE_FILE_ATTRIBUTES anyOf, QVE_FILE_ATTRIBUTES allOf)
{
    QVE_FILE_ATTRIBUTES a = from_plat(e.attrib);
    // One shared bit is enough: with anyOf = READONLY | DIRECTORY a read-only file passes as well
    // as a directory. allOf then demands each of its bits, and 0 demands nothing.
    if (!(a & anyOf)) return false;
    if (allOf && (a & allOf) != allOf) return false;
    if ((a & QVE_FILE_ATTRIBUTE_DIRECTORY) && (e.name.empty() || e.name == "." || e.name == "..")) return false;
    return true;
}

void take_entry(FindSlot* s, const PLAT_FIND_ENTRY& e)
{
    size_t n = std::min(e.name.size(), sizeof s->name - 1);
    std::memcpy(s->name, e.name.data(), n);
    s->name[n] = 0;
    s->attrib = from_plat(e.attrib);
    s->creation = e.times.creation;
    s->access = e.times.access;
    s->write = e.times.write;
    s->size = e.size;
}

// Numbers start at 1, so that 0 can mean no search: number 3 is slots[2]. A closed slot is
// returned too; the functions that need a running search test handle themselves.
FindSlot* slot_of(int no)
{
    if (no < 1 || no > slot_count) return nullptr;
    return slots[no - 1];
}

bool grow_table()
{
    int grown = slot_count + 10;
    auto** t = static_cast<FindSlot**>(
        QVEMemRealloc(__FILE__, __LINE__, "QVE_FIND_SLOT", slots, sizeof(FindSlot*) * static_cast<size_t>(grown)));
    if (!t) return false;
    // Stored at once, because the realloc may have moved the table and the old pointer is then
    // dead.
    slots = t;
    for (int i = slot_count; i < grown; ++i) {
        // Zeroed memory leaves handle null, which marks the slot free.
        slots[i] = static_cast<FindSlot*>(QVEMemCalloc(__FILE__, __LINE__, "QVE_FIND_SLOT", 1, sizeof(FindSlot)));
        if (!slots[i]) {
            // Keep what could be had; the table stays consistent.
            slot_count = i;
            // Called with a full table, this succeeds if at least one slot was gained. With 10 in
            // use and a failure at i = 13, three new ones remain and the result is true; a failure
            // at i = 10 gives 10 < 10, false.
            return i > 0 && in_use < slot_count;
        }
    }
    slot_count = grown;
    return true;
}

void fill_dos_buffer(int no, FindSlot* s, DOS_FIND_BUFFER* buf)
{
    // The buffer borrows the slot's text: the next step of the search changes it, and after the
    // close a later search may.
    buf->name = s->name;
    buf->size = static_cast<uint32_t>(s->size);
    uint16_t dos = 0;
    QVEFileAttributesToDosAttributes(&s->attrib, &dos);
    buf->attrib = dos;
    buf->searchNo = no;
    QVE_FILE_TIME local;
    // DOS stamps are local time while the slot keeps UTC.
    put_ticks(&local, to_local(s->write));
    QVE_DOS_DATE_TIME dt;
    if (QVEFileTimeToDosDateAndTime(&local, &dt)) {
        buf->date = dt.date;
        buf->time = dt.time;
    }
}

std::string native(const char* path)
{
    return plat_native(path);
}

bool get_times_utc(const char* path, int64_t out[3])
{
    if (!path || !*path) return false;
    PLAT_FILE_TIMES t;
    if (plat_fs_get_times(native(path).c_str(), &t) != 0) return false;
    out[0] = t.creation;
    out[1] = t.access;
    out[2] = t.write;
    return true;
}

int set_times_utc(const char* path, const int64_t* c, const int64_t* a, const int64_t* w)
{
    if (!path || !*path) return 0;
    return plat_fs_set_times(native(path).c_str(), c, a, w) == 0 ? 1 : 0;
}

} // namespace

// ================================================================ conversions

int QVEFileAttributesToDosAttributes(const QVE_FILE_ATTRIBUTES* attrib, uint16_t* dos)
{
    // The result is 0 in every case, so callers have to go by *dos, which stays untouched when
    // attrib is null. The FILE bit has no DOS counterpart and is dropped.
    if (!attrib || !dos) return 0;
    uint16_t w = static_cast<uint16_t>(*attrib & kPlainBits);
    if (*attrib & QVE_FILE_ATTRIBUTE_DIRECTORY) w |= DOS_ATTR_DIRECTORY;
    *dos = w;
    return 0;
}

int QVEDosAttributesToFileAttributes(const uint16_t* dos, QVE_FILE_ATTRIBUTES* attrib)
{
    if (!dos || !attrib) return 0;
    QVE_FILE_ATTRIBUTES w = (*dos & DOS_ATTR_DIRECTORY) ? QVE_FILE_ATTRIBUTE_DIRECTORY : QVE_FILE_ATTRIBUTE_FILE;
    w |= *dos & kPlainBits;
    *attrib = w;
    return 0;
}

int QVEFileTimeToDosDateAndTime(const QVE_FILE_TIME* ft, QVE_DOS_DATE_TIME* dt)
{
    if (!ft || !dt) return 0;
    struct tm b;
    if (!calendar_of(ticks(ft), &b, nullptr)) return 0;
    int year = b.tm_year + 1900;
    // The year has 7 bits counted from 1980, so 1980 + 127 = 2107 is the last that fits.
    if (year < 1980 || year > 2107) return 0;
    // Year, month and day take 7, 4 and 5 bits: 15 March 2024 is 44 << 9 | 3 << 5 | 15 = 0x586F.
    dt->date = static_cast<uint16_t>(((year - 1980) << 9) | ((b.tm_mon + 1) << 5) | b.tm_mday);
    // Only 5 bits are left for the seconds, so they are halved: 13:45:31 becomes 0x6DAF and reads
    // back as 13:45:30.
    dt->time = static_cast<uint16_t>((b.tm_hour << 11) | (b.tm_min << 5) | (b.tm_sec / 2));
    return 1;
}

int QVEDosDateAndTimeToFileTime(const QVE_DOS_DATE_TIME* dt, QVE_FILE_TIME* ft)
{
    if (!dt || !ft) return 0;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 1980 + (dt->date >> 9), month = (dt->date >> 5) & 0x0F, day = dt->date & 0x1F;
    int hour = dt->time >> 11, minute = (dt->time >> 5) & 0x3F, second = (dt->time & 0x1F) * 2;
    // Must come before kDays is indexed: the 4 month bits can hold 0 to 15. A zero date stops here
    // too.
    if (month < 1 || month > 12 || day < 1) return 0;
    int dim = kDays[month - 1] + (month == 2 && leap(year) ? 1 : 0);
    if (day > dim || hour > 23 || minute > 59 || second > 59) return 0;
    struct tm b = {};
    b.tm_year = year - 1900;
    b.tm_mon = month - 1;
    b.tm_mday = day;
    b.tm_hour = hour;
    b.tm_min = minute;
    b.tm_sec = second;
    // timegm reads the fields without a zone, the reverse of calendar_of, so a local stamp gives a
    // local file time.
    time_t t = timegm(&b);
    put_ticks(ft, plat_filetime_from_unix(t, 0));
    return 1;
}

int QVECompareFileTime(const QVE_FILE_TIME* a, const QVE_FILE_TIME* b)
{
    // A null time sorts before any given one, and two nulls are equal.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    uint64_t x = static_cast<uint64_t>(ticks(a)), y = static_cast<uint64_t>(ticks(b));
    return x < y ? -1 : x > y ? 1 : 0;
}

int QVEFileTimeToSystemDateAndTime_UTC(const QVE_FILE_TIME* ft, QVE_SYSTEM_TIME* out)
{
    if (!ft || !out) return 0;
    struct tm b;
    int ms = 0;
    if (!calendar_of(ticks(ft), &b, &ms)) return 0;
    out->year = b.tm_year + 1900;
    out->month = b.tm_mon + 1;
    out->dayOfWeek = b.tm_wday;
    out->day = b.tm_mday;
    out->hour = b.tm_hour;
    out->minute = b.tm_min;
    out->second = b.tm_sec;
    out->millisecond = ms;
    return 1;
}

int QVEFileTimeToSystemDateAndTime(const QVE_FILE_TIME* local, QVE_SYSTEM_TIME* out)
{
    if (!local || !out) return 0;
    QVE_FILE_TIME utc;
    // The argument is local, so it goes back to UTC first; the fields written are UTC ones.
    put_ticks(&utc, from_local(ticks(local)));
    return QVEFileTimeToSystemDateAndTime_UTC(&utc, out);
}

// ================================================================ searches by number

int QVEFindFirst(const char* pattern, QVE_FILE_ATTRIBUTES anyOf, QVE_FILE_ATTRIBUTES allOf)
{
    if (!pattern) return 0;
    PLAT_FIND_ENTRY e;
    PLAT_FIND* h = plat_fs_find_first(pattern, &e);
    if (!h) return 0;
    // Entries the filters refuse are passed over before a slot is taken, so a search without a
    // match uses up no number.
    while (!matches(e, anyOf, allOf))
        if (!plat_fs_find_next(h, &e)) {
            plat_fs_find_close(h);
            return 0;
        }
    int index = -1;
    if (in_use >= slot_count) {
        int old = slot_count;
        if (!grow_table()) {
            plat_fs_find_close(h);
            return 0;
        }
        // Every old slot is in use, so the first new one, at the old count, is free.
        index = old;
    } else {
        for (int i = 0; i < slot_count; ++i)
            if (!slots[i]->handle) {
                index = i;
                break;
            }
        if (index < 0) {
            plat_fs_find_close(h);
            return 0;
        }
    }
    FindSlot* s = slots[index];
    take_entry(s, e);
    s->handle = h;
    s->anyOf = anyOf;
    s->allOf = allOf;
    ++in_use;
    return index + 1;
}

int QVEFindFirstFile(const char* pattern)
{
    return QVEFindFirst(pattern, QVE_FILE_ATTRIBUTE_FILE, 0);
}

int QVEFindFirstDirectory(const char* pattern)
{
    return QVEFindFirst(pattern, QVE_FILE_ATTRIBUTE_DIRECTORY, 0);
}

int QVEFindFirstDirectoryAndFiles(const char* pattern)
{
    return QVEFindFirst(pattern, QVE_FILE_ATTRIBUTE_DIRECTORY | QVE_FILE_ATTRIBUTE_FILE, 0);
}

// At the end the slot stays open and keeps its last entry; the caller still has to call
// QVEFindClose.
int QVEFindNext(int searchNo)
{
    FindSlot* s = slot_of(searchNo);
    if (!s || !s->handle) return 0;
    PLAT_FIND_ENTRY e;
    while (plat_fs_find_next(s->handle, &e))
        if (matches(e, s->anyOf, s->allOf)) {
            take_entry(s, e);
            return 1;
        }
    return 0;
}

int QVEFindClose(int searchNo)
{
    FindSlot* s = slot_of(searchNo);
    // A slot already free has nothing to close and must not lower the count.
    if (!s || !s->handle) return 0;
    plat_fs_find_close(s->handle);
    // Frees the slot for a later QVEFindFirst, which may hand out the same number again. The slot
    // memory and its last entry stay.
    s->handle = nullptr;
    --in_use;
    return 1;
}

char* QVEFindFileName(int searchNo)
{
    FindSlot* s = slot_of(searchNo);
    // Points into the slot, so the text changes with the next QVEFindNext; copy it to keep it.
    return s ? s->name : empty_name;
}

int QVEFindFileTime_UTC(int searchNo, QVE_FILE_TIME* creation, QVE_FILE_TIME* access, QVE_FILE_TIME* write)
{
    FindSlot* s = slot_of(searchNo);
    if (!s) return 0;
    if (creation) put_ticks(creation, s->creation);
    if (access) put_ticks(access, s->access);
    if (write) put_ticks(write, s->write);
    return 1;
}

int QVEFindFileTime(int searchNo, QVE_FILE_TIME* creation, QVE_FILE_TIME* access, QVE_FILE_TIME* write)
{
    FindSlot* s = slot_of(searchNo);
    if (!s) return 0;
    // The slot keeps UTC and is converted on each request; QVEFindFileTime_UTC hands the same
    // values out unchanged.
    if (creation) put_ticks(creation, to_local(s->creation));
    if (access) put_ticks(access, to_local(s->access));
    if (write) put_ticks(write, to_local(s->write));
    return 1;
}

uint32_t QVEFindFileSize(int searchNo)
{
    FindSlot* s = slot_of(searchNo);
    return s ? static_cast<uint32_t>(s->size) : 0;
}

QVE_FILE_ATTRIBUTES QVEFindFileAttrib(int searchNo)
{
    FindSlot* s = slot_of(searchNo);
    return s ? s->attrib : 0;
}

int QVEFindFileDOSBuffer(int searchNo, DOS_FIND_BUFFER* buf)
{
    if (!buf) return 0;
    FindSlot* s = slot_of(searchNo);
    if (!s) {
        // An unknown number gives an empty entry rather than old data, and searchNo 0 makes a
        // later DOSFindNext on the buffer fail.
        buf->name = empty_name;
        buf->size = 0;
        buf->date = buf->time = buf->attrib = 0;
        buf->searchNo = 0;
        return 0;
    }
    fill_dos_buffer(searchNo, s, buf);
    return 1;
}

// ================================================================ DOS manner

int DOSFindFirst(const char* pattern, uint16_t dosMask, DOS_FIND_BUFFER* buf)
{
    // These DOS calls return 0 for success and 1 for failure, the reverse of the QVE calls.
    if (!buf) return 1;
    QVE_FILE_ATTRIBUTES any = 0;
    QVEDosAttributesToFileAttributes(&dosMask, &any);
    // Ordinary files are found whatever the mask: 0 finds files only, DOS_ATTR_DIRECTORY adds
    // directories.
    any |= QVE_FILE_ATTRIBUTE_FILE;
    int no = QVEFindFirst(pattern, any, 0);
    buf->searchNo = no;
    if (!no) return 1;
    fill_dos_buffer(no, slots[no - 1], buf);
    return 0;
}

static int dos_first(const char* pattern, QVE_FILE_ATTRIBUTES any, DOS_FIND_BUFFER* buf)
{
    if (!buf) return 1;
    int no = QVEFindFirst(pattern, any, 0);
    buf->searchNo = no;
    if (!no) return 1;
    fill_dos_buffer(no, slots[no - 1], buf);
    return 0;
}

int DOSFindFirstFile(const char* pattern, DOS_FIND_BUFFER* buf)
{
    return dos_first(pattern, QVE_FILE_ATTRIBUTE_FILE, buf);
}

int DOSFindFirstDirectory(const char* pattern, DOS_FIND_BUFFER* buf)
{
    return dos_first(pattern, QVE_FILE_ATTRIBUTE_DIRECTORY, buf);
}

int DOSFindFirstDirectoryAndFiles(const char* pattern, DOS_FIND_BUFFER* buf)
{
    return dos_first(pattern, QVE_FILE_ATTRIBUTE_DIRECTORY | QVE_FILE_ATTRIBUTE_FILE, buf);
}

int DOSFindNext(DOS_FIND_BUFFER* buf)
{
    if (!buf) return 1;
    // Success proves the number names an open slot, so the index below needs no test of its own.
    if (!QVEFindNext(buf->searchNo)) return 1;
    fill_dos_buffer(buf->searchNo, slots[buf->searchNo - 1], buf);
    return 0;
}

int DOSFindClose(DOS_FIND_BUFFER* buf)
{
    if (!buf) return 1;
    return QVEFindClose(buf->searchNo) ? 0 : 1;
}

// ================================================================ paths

int QVEGetFileAttributes(const char* path, QVE_FILE_ATTRIBUTES* attrib)
{
    // Cleared first so that a failure leaves 0, not an old value. A null attrib is allowed and
    // makes the call a plain test that the attributes can be read.
    if (attrib) *attrib = 0;
    if (!path || !*path) return 0;
    unsigned a;
    if (plat_fs_get_attrib(native(path).c_str(), &a) != 0) return 0;
    if (attrib) *attrib = from_plat(a);
    return 1;
}

int QVESetFileAttributes(const char* path, QVE_FILE_ATTRIBUTES attrib)
{
    if (!path || !*path) return 0;
    // Only adds bits. Attributes missing from attrib stay set on the file; QVEClearFileAttributes
    // takes them away.
    return plat_fs_change_attrib(native(path).c_str(), attrib & kPlainBits, 0) == 0 ? 1 : 0;
}

int QVEClearFileAttributes(const char* path, QVE_FILE_ATTRIBUTES attrib)
{
    if (!path || !*path) return 0;
    return plat_fs_change_attrib(native(path).c_str(), 0, attrib & kPlainBits) == 0 ? 1 : 0;
}

int QVEGetFileTime_UTC(const char* path, QVE_FILE_TIME* creation, QVE_FILE_TIME* access, QVE_FILE_TIME* write)
{
    int64_t t[3];
    if (!get_times_utc(path, t)) return 0;
    if (creation) put_ticks(creation, t[0]);
    if (access) put_ticks(access, t[1]);
    if (write) put_ticks(write, t[2]);
    return 1;
}

int QVEGetFileTime(const char* path, QVE_FILE_TIME* creation, QVE_FILE_TIME* access, QVE_FILE_TIME* write)
{
    int64_t t[3];
    if (!get_times_utc(path, t)) return 0;
    if (creation) put_ticks(creation, to_local(t[0]));
    if (access) put_ticks(access, to_local(t[1]));
    if (write) put_ticks(write, to_local(t[2]));
    return 1;
}

int QVESetFileTime_UTC(const char* path, const QVE_FILE_TIME* creation, const QVE_FILE_TIME* access,
                       const QVE_FILE_TIME* write)
{
    int64_t c = creation ? ticks(creation) : 0, a = access ? ticks(access) : 0, w = write ? ticks(write) : 0;
    // A missing time goes on as a null pointer; the 0 in its variable is not used as a time.
    return set_times_utc(path, creation ? &c : nullptr, access ? &a : nullptr, write ? &w : nullptr);
}

int QVESetFileTime(const char* path, const QVE_FILE_TIME* creation, const QVE_FILE_TIME* access,
                   const QVE_FILE_TIME* write)
{
    int64_t c = creation ? from_local(ticks(creation)) : 0;
    int64_t a = access ? from_local(ticks(access)) : 0;
    int64_t w = write ? from_local(ticks(write)) : 0;
    return set_times_utc(path, creation ? &c : nullptr, access ? &a : nullptr, write ? &w : nullptr);
}

int QVECopyFileAttributesAndTime(const char* source, const char* target)
{
    if (!source || !target) return 0;
    // The times go first and as stored: a read-only source (whose bit the
    // target takes below) passes them on, and no round trip through local
    // time moves them near a summer-time change.
    int64_t t[3];
    if (!get_times_utc(source, t)) return 0;
    if (!set_times_utc(target, &t[0], &t[1], &t[2])) return 0;
    QVE_FILE_ATTRIBUTES src = 0, dst = 0;
    if (!QVEGetFileAttributes(source, &src) || !QVEGetFileAttributes(target, &dst)) return 0;
    // The target keeps the bits it had and gains the source's: archive on the target and read-only
    // on the source end as both.
    return QVESetFileAttributes(target, dst | (src & kPlainBits));
}

int QVECopyFile(const char* source, const char* target, int failIfExists)
{
    if (!source || !target || !*source || !*target) return 0;
    return plat_fs_copy_keep(native(source).c_str(), native(target).c_str(), failIfExists != 0) == 0 ? 1 : 0;
}

int QVERemoveFile(const char* path, int force)
{
    if (!path || !*path) return 0;
    if (plat_fs_remove(native(path).c_str(), force != 0) != 0) return 0;
    // The path may still be seen after the removal, so up to 200 waits of 5 ms, 1 second in all,
    // pass until it is gone. The result is 1 even if it is still there then.
    for (int i = 0; i < 200 && QVEPathExist(path); ++i) plat_sleep_ms(5);
    return 1;
}
