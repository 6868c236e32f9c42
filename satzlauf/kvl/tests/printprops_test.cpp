// Printer-property sets: slots, derived and full copies, the "#PRT"
// section, the SETPRTPROPS writers and the DEVMODE text form.
#include "kvl/printprops.h"
#include "writer_test_util.h"

#include "trov_test_dir.h"

#include "plat/env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using writertest::Scratch;

namespace {

// Each test builds its property sets on the stack and gets its own temporary directory member,
// because gtest creates a new fixture object per test. The tests fill a set through the slot
// setters, pass it to a copy function, reader or writer, and then check it through the getters or
// as exact bytes.
class PrinterProps : public ::testing::Test {
  protected:
    TempDir dir{"kvlprops"};
    void SetUp() override { writertest::register_stdio(); }
};

TEST_F(PrinterProps, SlotsKeepTheirValuesAndCutTexts) {
    KVL_PRINTER_PROPS p;
    EXPECT_EQ(Init_Printer_Props(&p, 0x20000), 0);
    // A null set is refused with -1, the code the setters and getters also use for a bad slot or a
    // slot without a value.
    EXPECT_EQ(Init_Printer_Props(nullptr, 0), -1);
    int v = 9;
    double d = 9;
    char text[600];
    // v starts at 9 so that the next check can tell that a failed read still writes its result: an
    // unset slot returns -1 and leaves 0, not the caller's old value.
    EXPECT_EQ(Get_Printer_Prop_Int(&p, 3, &v), -1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(Get_Printer_Prop_Text(&p, 1, text, sizeof text), -1);
    // The slot numbers lie one step outside each range. Integer slots run from 0 to 23, real slots
    // from 0 to 4 and text slots from 0 to 14.
    struct Bad {
        int slot;
    } bad_ints[] = {{-1}, {24}}, bad_reals[] = {{-1}, {5}}, bad_texts[] = {{-1}, {15}};
    for (Bad b : bad_ints)
        EXPECT_EQ(Set_Printer_Prop_Int(&p, b.slot, 1), -1);
    for (Bad b : bad_reals)
        EXPECT_EQ(Set_Printer_Prop_Real(&p, b.slot, 1), -1);
    for (Bad b : bad_texts)
        EXPECT_EQ(Set_Printer_Prop_Text(&p, b.slot, "x"), -1);
    EXPECT_EQ(Set_Printer_Prop_Int(nullptr, 0, 1), -1);
    // Slots 23 and 4 are the last valid ones of their kinds, so an upper bound that is one too low
    // would fail here.
    EXPECT_EQ(Set_Printer_Prop_Int(&p, 23, -4), 0);
    EXPECT_EQ(Set_Printer_Prop_Real(&p, 4, 1.25), 0);
    EXPECT_EQ(Get_Printer_Prop_Int(&p, 23, &v), 0);
    EXPECT_EQ(v, -4);
    EXPECT_EQ(Get_Printer_Prop_Real(&p, 4, &d), 0);
    EXPECT_EQ(d, 1.25);
    // Every text slot keeps its buffer size minus one.
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    // The text is longer than a slot can hold, and the 600-byte read buffer does not cut it first.
    // The length measured below is therefore the slot's own limit.
    const std::string long_text(600, 'y');
    for (int slot = 0; slot < KVL_PROPS_TEXT_SLOTS; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_EQ(Set_Printer_Prop_Text(&p, slot, long_text.c_str()), 0);
        ASSERT_EQ(Get_Printer_Prop_Text(&p, slot, text, sizeof text), 0);
        EXPECT_EQ(std::string(text).size(), size_t(KVL_PROPS_TEXT_SIZE[slot] - 1));
    }
    // Slot 9 keeps 19 of the 30 characters, "a" to "s", and uses the last place of its buffer for
    // the terminator.
    Set_Printer_Prop_Text(&p, 9, thirty.c_str());
    Get_Printer_Prop_Text(&p, 9, text, sizeof text);
    EXPECT_EQ(std::string(text), thirty.substr(0, 19));
    // The caller's buffer size also limits the result: 5 bytes give four characters and the
    // terminator. The stored text stays whole, as the later read of 19 characters shows.
    Get_Printer_Prop_Text(&p, 9, text, 5);
    EXPECT_EQ(std::string(text), "abcd");
    // The neighbours of a cut text keep theirs.
    Set_Printer_Prop_Text(&p, 10, "Nachbar");
    Get_Printer_Prop_Text(&p, 9, text, sizeof text);
    EXPECT_EQ(std::string(text), thirty.substr(0, 19));
    // A null text clears the slot and counts as success. The getter then returns -1 and an empty
    // string, unlike a slot set to "", which stays set and is still written out.
    EXPECT_EQ(Set_Printer_Prop_Text(&p, 10, nullptr), 0);
    EXPECT_EQ(Get_Printer_Prop_Text(&p, 10, text, sizeof text), -1);
    EXPECT_EQ(std::string(text), "");
}

TEST_F(PrinterProps, ADerivedCopyFollowsItsSourceUntilCopied) {
    KVL_PRINTER_PROPS source, derived, copy;
    Init_Printer_Props(&source, 0x30001);
    Set_Printer_Prop_Int(&source, 5, 1);
    Set_Printer_Prop_Real(&source, 2, 4.5);
    Set_Printer_Prop_Text(&source, 1, "S.");
    // The derived set looks up integers and reals in its source at each read, so the source must
    // stay alive and in place for as long as the derived set is used.
    ASSERT_EQ(Derive_Printer_Props(&source, &derived), 0);
    // Deriving drops the low bit of the flags word and keeps the high part: 0x30001 becomes
    // 0x30000.
    EXPECT_EQ(derived.flags, 0x30000);
    // The source changes after the derivation, which separates the values that are looked up later
    // from those copied at once.
    Set_Printer_Prop_Int(&source, 5, 2);
    Set_Printer_Prop_Real(&source, 2, 7.5);
    Set_Printer_Prop_Text(&source, 1, "T.");
    int v = 0;
    double d = 0;
    char text[20];
    EXPECT_EQ(Get_Printer_Prop_Int(&derived, 5, &v), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(Get_Printer_Prop_Real(&derived, 2, &d), 0);
    EXPECT_EQ(d, 7.5);
    Get_Printer_Prop_Text(&derived, 1, text, sizeof text);
    EXPECT_EQ(std::string(text), "S."); // texts are copied at once
    // A slot set in the copy is its own.
    Set_Printer_Prop_Int(&derived, 6, 3);
    // Writing to the derived set must not reach back into the source, where slot 6 therefore still
    // has no value.
    EXPECT_EQ(Get_Printer_Prop_Int(&source, 6, &v), -1);

    // A full copy resolves the inherited values and cuts the link. Slot 5 is fixed at 2, the
    // source's value at this moment, and slot 6 at the derived set's own 3, so the source's later
    // 9 does not show.
    ASSERT_EQ(Copy_Printer_Props(&derived, &copy), 0);
    Set_Printer_Prop_Int(&source, 5, 9);
    EXPECT_EQ(Get_Printer_Prop_Int(&copy, 5, &v), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(Get_Printer_Prop_Int(&copy, 6, &v), 0);
    EXPECT_EQ(v, 3);
    // Deriving from null is allowed and gives an empty set, so the 2 that the target held in slot
    // 5 is gone. Only a null target is an error.
    EXPECT_EQ(Derive_Printer_Props(nullptr, &copy), 0);
    EXPECT_EQ(Get_Printer_Prop_Int(&copy, 5, &v), -1);
    EXPECT_EQ(Derive_Printer_Props(&source, nullptr), -1);
}

TEST_F(PrinterProps, PrtSectionOfAProgramDefinition) {
    const std::string def = dir / "PROG.DEF";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is read. Binary mode keeps the line ends as plain LF.
    std::ofstream(def, std::ios::binary)
        << "#NAME\nSTAB\n#PRT\nTitel eins\nTitel zwei\n   STABWERK  \n 12 34\n";
    KVL_PRINTER_PROPS p;
    Init_Printer_Props(&p, 0);
    // The four lines after #PRT fill fixed slots: texts 12, 13 and 14, the third without its outer
    // blanks, then two integers for slots 20 and 21. The #NAME section before it is skipped.
    EXPECT_EQ(Read_PRT_Section(&p, def.c_str()), 0);
    char text[300];
    int v = 0;
    struct Want {
        int slot;
        const char* text;
    } wants[] = {{12, "Titel eins"}, {13, "Titel zwei"}, {14, "STABWERK"}};
    for (const Want& w : wants) {
        ASSERT_EQ(Get_Printer_Prop_Text(&p, w.slot, text, sizeof text), 0);
        EXPECT_EQ(std::string(text), w.text);
    }
    EXPECT_EQ(Get_Printer_Prop_Int(&p, 20, &v), 0);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(Get_Printer_Prop_Int(&p, 21, &v), 0);
    EXPECT_EQ(v, 34);

    // A blank third line clears slot 14; one number leaves 20 and 21 alone.
    std::ofstream(def, std::ios::binary) << "#PRT\nA\nB\n    \n 5\n";
    // The same set is read into again, so what the first file left behind shows which slots a
    // short section overwrites, clears or leaves alone.
    EXPECT_EQ(Read_PRT_Section(&p, def.c_str()), 0);
    EXPECT_EQ(Get_Printer_Prop_Text(&p, 14, text, sizeof text), -1);
    EXPECT_EQ(Get_Printer_Prop_Int(&p, 20, &v), 0);
    EXPECT_EQ(v, 12);
    // A missing definition file is not an error and returns 0. Only the null set gives -1.
    EXPECT_EQ(Read_PRT_Section(&p, (dir / "fehlt.DEF").c_str()), 0);
    EXPECT_EQ(Read_PRT_Section(nullptr, def.c_str()), -1);
}

TEST_F(PrinterProps, AMissingCurrentObjectClearsTheIdentityTexts) {
    // No current-object file: every value is missing and clears its slot.
    plat_env_set("TROVOBJ", (dir / "fehlt.OBJ").c_str());
    plat_env_set("TEMP", dir.path().c_str());
    KVL_PRINTER_PROPS p;
    Init_Printer_Props(&p, 0);
    // The slots are filled first so that clearing can be seen. Slot 12 lies just past the identity
    // texts 6 to 11 and must keep its "alt".
    for (int slot = 6; slot <= 12; ++slot) Set_Printer_Prop_Text(&p, slot, "alt");
    EXPECT_EQ(Fill_Printer_Props_From_Current_Object(&p), 0);
    char text[100];
    for (int slot = 6; slot <= 11; ++slot) EXPECT_EQ(Get_Printer_Prop_Text(&p, slot, text, sizeof text), -1) << slot;
    EXPECT_EQ(Get_Printer_Prop_Text(&p, 12, text, sizeof text), 0);
    EXPECT_EQ(Fill_Printer_Props_From_Current_Object(nullptr), -1);
    // Environment variables belong to the whole process, so they are removed again lest later
    // tests inherit these paths.
    plat_env_unset("TROVOBJ");
    plat_env_unset("TEMP");
}

TEST_F(PrinterProps, WrittenForms) {
    KVL_PRINTER_PROPS p;
    Init_Printer_Props(&p, 0x20000);
    Set_Printer_Prop_Int(&p, 20, 7);
    Set_Printer_Prop_Int(&p, 3, 2);
    Set_Printer_Prop_Text(&p, 12, "Abschnitt");
    KVL_PRINTER_PROPS reals;
    Init_Printer_Props(&reals, 1);
    Set_Printer_Prop_Real(&reals, 4, 1.5);
    // Slot 0 is set after slot 4 but is written before it: the output follows the slot number, not
    // the order of the calls.
    Set_Printer_Prop_Real(&reals, 0, -0.125);
    Set_Printer_Prop_Text(&reals, 1, "S.");
    // An empty text is still a set text. It counts in the number of texts and is written as its
    // slot number followed by an empty line.
    Set_Printer_Prop_Text(&reals, 0, "");
    struct Case {
        const char* what;
        // The push and pop writers take no set, so lambdas without captures wrap them to fit this
        // signature and ignore the record.
        int (*write)(FILE*, const KVL_PRINTER_PROPS*);
        const KVL_PRINTER_PROPS* record;
        std::string bytes;
    } cases[] = {
        {"ints 3 and 20, text 12", Write_SETPRTPROPS, &p,
         "#SETPRTPROPS\n131072\n2\n3 2\n20 7\n0\n1\n12\nAbschnitt\n"},
        {"reals and texts", Write_SETPRTPROPS, &reals,
         "#SETPRTPROPS\n1\n0\n2\n0 -1.25000000e-01\n4 1.50000000e+00\n2\n0\n\n1\nS.\n"},
        {"push", [](FILE* f, const KVL_PRINTER_PROPS*) { return Write_Push_Printer_Props(f); },
         nullptr, "#SETPRTPROPS\n2\n"},
        {"pop", [](FILE* f, const KVL_PRINTER_PROPS*) { return Write_Pop_Printer_Props(f); },
         nullptr, "#SETPRTPROPS\n3\n"},
    };
    // After the keyword line comes the flags word in decimal, 0x20000 as 131072. Then follow the
    // integers, reals and texts, each group led by its count, even when that is 0. Push and pop
    // consist of the word 2 or 3 alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        EXPECT_EQ(c.write(s.f, c.record), 0);
        EXPECT_EQ(s.text(), c.bytes);
    }
    FILE* bad = writertest::failing_stream();
    // A stream that cannot be written to must show up as -1, so the writers may not ignore the
    // result of their output calls.
    EXPECT_EQ(Write_SETPRTPROPS(bad, &p), -1);
    EXPECT_EQ(Write_Push_Printer_Props(bad), -1);
    std::fclose(bad);
    Scratch s;
    EXPECT_EQ(Write_SETPRTPROPS(s.f, nullptr), -1);
    EXPECT_EQ(Write_Pop_Printer_Props(nullptr), -1);
}

// A DEVMODE block of size + extra bytes with both fields set.
std::vector<unsigned char> devmode(int size, int extra) {
    std::vector<unsigned char> b(size_t(size + extra));
    // The factor 7 is odd, so the byte values repeat only after 256 positions. A byte that is
    // shifted or left out changes the comparison.
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>(i * 7 + 3);
    // dmSize is stored at offset 36 and dmDriverExtra at 38, low byte first: an extra of 300 is
    // 0x012C and gives the bytes 44 and 1. They go in after the filler, which would otherwise
    // overwrite them.
    b[36] = static_cast<unsigned char>(size & 0xFF), b[37] = static_cast<unsigned char>(size >> 8);
    b[38] = static_cast<unsigned char>(extra & 0xFF),
    b[39] = static_cast<unsigned char>(extra >> 8);
    return b;
}

TEST_F(PrinterProps, DevmodeRoundTripAndItsTextForm) {
    // The blocks have 156, 157, 166 and 456 bytes. The extra of 300 is the one that needs the high
    // byte of its field.
    for (int extra : {0, 1, 10, 300}) {
        SCOPED_TRACE(extra);
        const std::vector<unsigned char> block = devmode(156, extra);
        Scratch s;
        ASSERT_EQ(Write_DEVMODE(s.f, block.data()), 1);
        const std::string text = s.text();
        // Ten numbers a line, each followed by a blank but the tenth.
        const size_t n = block.size();
        // One header line is added to the number of lines rounded up: 156 bytes give 1 + 165 / 10
        // = 17 line ends.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), long(1 + (n + 9) / 10));
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), "156 " + std::to_string(extra) + "\n");
        // The stream was just written, and C requires a repositioning call before it may be read.
        std::rewind(s.f);
        unsigned char* back = Read_DEVMODE(s.f);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::vector<unsigned char>(back, back + n), block);
        unsigned char* copy = Copy_DEVMODE(back);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::vector<unsigned char>(copy, copy + n), block);
        // The copy and the block read back are separate allocations, and the caller frees each of
        // them.
        Free_If_Set(copy);
        Free_If_Set(back);
    }
    // The last line of a block of 116 bytes: six numbers, a trailing blank.
    const std::vector<unsigned char> small = devmode(116, 0);
    Scratch s;
    ASSERT_EQ(Write_DEVMODE(s.f, small.data()), 1);
    const std::string text = s.text();
    // The search starts before the final newline, so it finds the end of the line above. 116 bytes
    // make eleven full lines, and bytes 110 to 115 remain.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
              std::to_string(small[110]) + " " + std::to_string(small[111]) + " " +
                  std::to_string(small[112]) + " " + std::to_string(small[113]) + " " +
                  std::to_string(small[114]) + " " + std::to_string(small[115]) + " \n");
    // The DEVMODE writer reports 1 for success and 0 for failure, unlike the property writers with
    // 0 and -1.
    EXPECT_EQ(Write_DEVMODE(nullptr, small.data()), 0);
    EXPECT_EQ(Write_DEVMODE(s.f, nullptr), 0);
    Free_If_Set(nullptr);
    EXPECT_EQ(Copy_DEVMODE(nullptr), nullptr);
}

TEST_F(PrinterProps, ReadDevmodeRefusesUnsoundFiles) {
    // The numbers go out on one long line. The last block of this test is read in that form, so
    // the reader does not depend on ten numbers a line. The count must not exceed the size of the
    // block.
    auto numbers = [](const std::vector<unsigned char>& b, size_t count) {
        std::string t;
        for (size_t i = 0; i < count; ++i)
            t += std::to_string(b[i]) + " ";
        return t;
    };
    const std::vector<unsigned char> good = devmode(156, 0);
    std::vector<unsigned char> mismatched = good;
    // The header line says 156 while the size inside the block says 155. The reader must compare
    // the two and not rely on the header alone.
    mismatched[36] = 155;
    std::vector<unsigned char> other_extra = good;
    other_extra[38] = 1;
    // This block agrees with its header line in size and extra, so the refusal can only come from
    // the size being too small.
    const std::vector<unsigned char> least = devmode(115, 0);
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"dmSize does not match", "156 0\n" + numbers(mismatched, 156)},
        {"dmDriverExtra does not match", "156 0\n" + numbers(other_extra, 156)},
        {"short file", "156 0\n" + numbers(good, 100)},
        {"size of 115", "115 0\n" + numbers(least, 115)},
        {"size above 16 bits", "70000 0\n1 2 3\n"},
        {"extra above 16 bits", "156 70000\n1 2 3\n"},
        {"no counts", "Kopf\n"},
    };
    // The two cases with 70000 exceed 65535, the most a 16-bit field can hold, so their counts
    // could not match any block.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        std::fputs(c.text.c_str(), s.f);
        std::rewind(s.f);
        EXPECT_EQ(Read_DEVMODE(s.f), nullptr);
    }
    // A negative extra counts as 0.
    Scratch s;
    // With -4 taken as 0, the reader expects 156 bytes and compares the extra with bytes 38 and
    // 39, which are 0 in this block.
    std::fputs(("156 -4\n" + numbers(good, 156)).c_str(), s.f);
    std::rewind(s.f);
    unsigned char* back = Read_DEVMODE(s.f);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(back, back + 156), good);
    Free_If_Set(back);
    EXPECT_EQ(Read_DEVMODE(nullptr), nullptr);
}

} // namespace
