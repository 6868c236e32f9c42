// The client I/O hook table: which slots a registration takes, the failure
// defaults, and the allocation wrappers.
#include "qvestdio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Client functions that say who was called.
FILE* const kClientStream = reinterpret_cast<FILE*>(0x1234);
FILE* c_fopen(const char*, const char*) { return kClientStream; }
// The numeric answers are 40 plus the slot number: fclose is slot 2 and gives 42, vsprintf is slot
// 19 and gives 59. A call that lands in a wrong slot thus shows which one it reached.
int c_fclose(FILE*) { return 42; }
size_t c_fread(void*, size_t, size_t, FILE*) { return 43; }
size_t c_fwrite(const void*, size_t, size_t, FILE*) { return 44; }
int c_ferror(FILE*) { return 45; }
int c_fscanf(FILE*, const char*, ...) { return 46; }
int c_fprintf(FILE*, const char*, ...) { return 47; }
int c_fseek(FILE*, long, int) { return 48; }
long c_ftell(FILE*) { return 49; }
int c_fsetpos(FILE*, const fpos_t*) { return 50; }
int c_fgetpos(FILE*, fpos_t*) { return 51; }
char* c_fgets(char* b, int, FILE*) { return b; }
int c_fgetc(FILE*) { return 53; }
int c_fputs(const char*, FILE*) { return 54; }
int c_fputc(int, FILE*) { return 55; }
int c_ungetc(int, FILE*) { return 56; }
int c_sscanf(const char*, const char*, ...) { return 57; }
int c_sprintf(char*, const char*, ...) { return 58; }
int c_vsprintf(char*, const char*, va_list) { return 59; }

using Fn = void (*)();
// The order must be that of the members of QVE_STDIO_FCT_TABLE, since slots are compared by
// position. Entry i - 1 belongs to slot i. The pointers are stored and compared as Fn but not
// called through that type.
const Fn kClient[25] = {
    Fn(c_fopen), Fn(c_fclose), Fn(c_fread), Fn(c_fwrite), Fn(c_ferror), Fn(c_fscanf), Fn(c_fprintf),
    Fn(c_fseek), Fn(c_ftell), Fn(c_fsetpos), Fn(c_fgetpos), Fn(c_fgets), Fn(c_fgetc), Fn(c_fputs),
    Fn(c_fputc), Fn(c_ungetc), Fn(c_sscanf), Fn(c_sprintf), Fn(c_vsprintf),
    // Beyond the library's 19 slots: must be ignored.
    Fn(c_fopen), Fn(c_fopen), Fn(c_fopen), Fn(c_fopen), Fn(c_fopen), Fn(c_fopen)};

// Reads slot i, counted from 1, by its position: slot 1 is fopen and slot i lies i - 1 pointers
// behind it. This relies on the function members following one another without gaps. memcpy avoids
// reading members of different function types through an Fn pointer.
Fn slot(const QVE_STDIO_FCT_TABLE* t, int i) {
    Fn fn;
    std::memcpy(&fn, reinterpret_cast<const char*>(t) + offsetof(QVE_STDIO_FCT_TABLE, fopen) + (i - 1) * sizeof(Fn),
                sizeof fn);
    return fn;
}

// A client table that is exactly as long as its count says, on the heap,
// so that reading past its last counted pointer shows under ASan.
struct ClientTable {
    // Owns the bytes of the table, so the pointer from get is valid only while this object lives.
    std::unique_ptr<char[]> mem;
    // The memory may be shorter than the type it is cast to; only the count and the counted slots
    // may be read through the result.
    const QVE_STDIO_FCT_TABLE* get() const { return reinterpret_cast<const QVE_STDIO_FCT_TABLE*>(mem.get()); }
};
// Builds the head up to fopen plus count pointers: a count of 5 gives room for exactly five. The
// count is stored as given, even if it is zero or negative, and null_slot 0 matches no slot
// because slots start at 1.
ClientTable make_client(int32_t count, int null_slot) {
    // A negative count converted straight to size_t would ask for an enormous block; it gets a
    // table without pointers instead.
    size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    size_t size = offsetof(QVE_STDIO_FCT_TABLE, fopen) + n * sizeof(Fn);
    ClientTable c{std::make_unique<char[]>(size)};
    std::memcpy(c.mem.get(), &count, sizeof count);
    for (size_t i = 1; i <= n; ++i) {
        Fn fn = static_cast<int>(i) == null_slot ? nullptr : kClient[i - 1];
        std::memcpy(c.mem.get() + offsetof(QVE_STDIO_FCT_TABLE, fopen) + (i - 1) * sizeof(Fn), &fn, sizeof fn);
    }
    return c;
}

} // namespace

TEST(StdioFct, RegistrationTakesCountedNonNullSlots) {
    // Registering null brings the defaults back, so the pointers recorded next do not depend on
    // what an earlier test registered.
    QVESetStdioFctPtr(nullptr);
    // One element more than there are slots, so that the index is the slot number; element 0 is
    // unused.
    Fn defaults[QVE_STDIO_FCT_COUNT + 1];
    for (int i = 1; i <= QVE_STDIO_FCT_COUNT; ++i) defaults[i] = slot(QVE_STDIO_FCT, i);

    struct Case {
        const char* name;
        bool null_table;
        int32_t count;
        int null_slot; // 0: none
        int takes;     // client slots 1..takes are taken (except null_slot)
    } cases[] = {
        {"null table", true, 0, 0, 0},
        {"count 0", false, 0, 0, 0},
        {"count -3", false, -3, 0, 0},
        {"count 5, fourth null", false, 5, 4, 5},
        {"count 18", false, 18, 0, 18},
        {"count 25", false, 25, 0, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A full registration first, so that every case must rewrite all slots.
        ClientTable full = make_client(19, 0);
        // If a case left a slot alone, the client function from this registration would remain
        // there and differ from the expected default.
        QVESetStdioFctPtr(full.get());
        ClientTable t = make_client(c.count, c.null_slot);
        QVESetStdioFctPtr(c.null_table ? nullptr : t.get());
        // The count describes the library's own table and stays 19, however many slots the client
        // brought.
        EXPECT_EQ(19, QVE_STDIO_FCT->count);
        for (int i = 1; i <= QVE_STDIO_FCT_COUNT; ++i) {
            // With count 5 and the fourth slot null, slots 1, 2, 3 and 5 are the client's, while 4
            // and 6 to 19 go back to the defaults. With count 25 the takes value of 19 limits it
            // to the slots that exist.
            bool client = i <= c.takes && i != c.null_slot;
            EXPECT_EQ(client ? kClient[i - 1] : defaults[i], slot(QVE_STDIO_FCT, i)) << "slot " << i;
        }
    }
    // The registration outlives the test, and the client tables it came from do not; the defaults
    // are restored for whatever runs next.
    QVESetStdioFctPtr(nullptr);
}

TEST(StdioFct, DefaultsFailWithoutTouchingStreamsAndStringSlotsWork) {
    QVESetStdioFctPtr(nullptr);
    const QVE_STDIO_FCT_TABLE& t = *QVE_STDIO_FCT;
    FILE* bogus = reinterpret_cast<FILE*>(0x10); // never dereferenced by a default
    char buf[64] = "unchanged";
    fpos_t pos{};
    // This file usually exists on Linux, so null shows that the default refuses to open and not
    // that the name is missing.
    EXPECT_EQ(nullptr, t.fopen("/etc/hostname", "r"));
    // The failure answers follow no single rule: fclose, ferror and the positioning calls give 1,
    // the block and formatted calls 0, ftell and the character and string output calls -1, fopen
    // and fgets null. Callers depend on the value of each slot.
    EXPECT_EQ(1, t.fclose(bogus));
    EXPECT_EQ(0u, t.fread(buf, 1, 4, bogus));
    EXPECT_EQ(0u, t.fwrite(buf, 1, 4, bogus));
    EXPECT_EQ(1, t.ferror(bogus));
    EXPECT_EQ(0, t.fscanf(bogus, "%s", buf));
    EXPECT_EQ(0, t.fprintf(bogus, "%s", "x"));
    EXPECT_EQ(1, t.fseek(bogus, 0, SEEK_SET));
    EXPECT_EQ(-1, t.ftell(bogus));
    EXPECT_EQ(1, t.fsetpos(bogus, &pos));
    EXPECT_EQ(1, t.fgetpos(bogus, &pos));
    EXPECT_EQ(nullptr, t.fgets(buf, sizeof buf, bogus));
    EXPECT_EQ(-1, t.fgetc(bogus));
    EXPECT_EQ(-1, t.fputs("x", bogus));
    EXPECT_EQ(-1, t.fputc('x', bogus));
    EXPECT_EQ(-1, t.ungetc('x', bogus));
    // fread, fscanf and fgets were all given this buffer, so one check shows that none of them
    // wrote to it.
    EXPECT_STREQ("unchanged", buf);

    int a = 0, b = 0;
    // sscanf and sprintf work on memory alone and need no client stream, so their defaults do the
    // real work.
    EXPECT_EQ(2, t.sscanf(" 12 34", "%d %d", &a, &b));
    EXPECT_EQ(12, a);
    EXPECT_EQ(34, b);
    // The answer counts the characters without the terminator: "ab-007" has six.
    EXPECT_EQ(6, t.sprintf(buf, "%s-%03d", "ab", 7));
    EXPECT_STREQ("ab-007", buf);

    // The programs register 18 slots and keep the library's vsprintf.
    ClientTable c = make_client(18, 0);
    QVESetStdioFctPtr(c.get());
    EXPECT_EQ(kClientStream, QVE_STDIO_FCT->fopen("x", "r"));
    // 49 is the answer of c_ftell, and the null stream goes through because the client function
    // does not look at it.
    EXPECT_EQ(49, QVE_STDIO_FCT->ftell(nullptr));
    struct V {
        // The vsprintf slot wants a va_list, which only a function with variable arguments can
        // make from its own arguments; hence this small wrapper.
        static int call(const QVE_STDIO_FCT_TABLE& t, char* out, const char* fmt, ...) {
            va_list args;
            va_start(args, fmt);
            int r = t.vsprintf(out, fmt, args);
            va_end(args);
            return r;
        }
    };
    // Slot 19 lies beyond the 18 registered ones. The client's c_vsprintf would have answered 59
    // and left buf alone, so 5 and the formatted text prove the library's own function.
    EXPECT_EQ(5, V::call(*QVE_STDIO_FCT, buf, "%d|%s", 12, "xy"));
    EXPECT_STREQ("12|xy", buf);
    QVESetStdioFctPtr(nullptr);
    EXPECT_EQ(nullptr, QVE_STDIO_FCT->fopen("x", "r"));
}

TEST(StdioFct, AllocationWrappers) {
    // The wrappers take a file name, a line and a text ahead of the usual arguments; the calls at
    // the end pass null for both strings.
    char* p = static_cast<char*>(QVEMemMalloc(__FILE__, __LINE__, "null", 16));
    ASSERT_NE(nullptr, p);
    std::memset(p, 'a', 16);
    // The block may move when it grows, so the old pointer is replaced by the result and must not
    // be used again.
    p = static_cast<char*>(QVEMemRealloc(__FILE__, __LINE__, "null", p, 4096));
    ASSERT_NE(nullptr, p);
    // Only the first 16 bytes were written before the growth and have to survive it. The length is
    // given because the block holds no terminator.
    EXPECT_EQ(std::string(16, 'a'), std::string(p, 16));
    QVEMemFree(__FILE__, __LINE__, "null", p);

    int* z = static_cast<int*>(QVEMemCalloc(__FILE__, __LINE__, "null", 100, sizeof(int)));
    ASSERT_NE(nullptr, z);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(0, z[i]);
    QVEMemFree(__FILE__, __LINE__, "null", z);

    char* s = QVEMemStrdup(__FILE__, __LINE__, "null", "Länge");
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("Länge", s);
    QVEMemFree(nullptr, 0, nullptr, s);
    // Duplicating null gives null and is not an error; freeing null in the last call must do
    // nothing.
    EXPECT_EQ(nullptr, QVEMemStrdup(nullptr, 0, nullptr, nullptr));
    QVEMemFree(nullptr, 0, nullptr, nullptr);
}
