// The run information of an ended component program and the object
// descriptions.
#include "desk_test_util.h"

#include "deskhist.h"
#include "deskindex.h"
#include "deskview.h"
#include "runinfo.h"

#include "plat/clock.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks how Read_Run_Info applies a program's RTI file to the active desktop object, and how
// Write_Object_Description saves an object. The fixture works on the global list in DESKV and on
// Active_Desk_Object, inside an open project folder. Reading makes the active object anew, puts it
// in the old one's place, updates its state and change mask, appends history lines and deletes the
// RTI file. Pointers taken before the call are therefore stale afterwards. The fixed time makes
// the history lines predictable.
int64_t fixed_clock() {
    PLAT_TIME t{};
    t.year = 2020;
    t.month = 3;
    t.day = 1;
    t.hour = 9;
    t.minute = 5;
    return plat_make_local_time(&t);
}

void free_open_list() {
    for (DESKTOP_OBJECT* o = DESKV.head; o;) {
        // The successor has to be fetched first, since o is gone after the call.
        DESKTOP_OBJECT* next = o->next;
        Free_Desk_Object(o);
        o = next;
    }
    // Both ends are cleared so that the next object starts a fresh list instead of being linked to
    // freed memory.
    DESKV.head = DESKV.tail = nullptr;
}

class RunInfo : public ProjectFolder {
  protected:
    void SetUp() override {
        ProjectFolder::SetUp();
        free_open_list();
        History_Clock = fixed_clock;
        write_file(data_ + "/QUESTION.MSK", mask_text({{12, "8001"}}));
    }
    void TearDown() override {
        // Only the linked list is freed here. A test that sets DESKV.storage must free that object
        // itself, as the pointer is just cleared.
        free_open_list();
        DESKV.storage = nullptr;
        History_Clock = nullptr;
        Active_Desk_Object = nullptr;
        ProjectFolder::TearDown();
    }
    // Three components AAAA, ABCD, AAAC in the open folder; ABCD active.
    DESKTOP_OBJECT* three() {
        // The names are deliberately unsorted and the active one is in the middle, so an object
        // put back in sorted order or at the end would be noticed.
        const char* names[] = {"AAAA", "ABCD", "AAAC"};
        DESKTOP_OBJECT* middle = nullptr;
        for (const char* n : names) {
            DESKTOP_OBJECT* o = New_Desk_Object("<empty>");
            std::strcpy(o->name, n);
            o->kind = 1;
            if (std::strcmp(n, "ABCD") == 0) middle = o;
        }
        Active_Desk_Object = middle;
        return middle;
    }
    std::string path(const std::string& name) { return folder_ + "/" + name; }
};

TEST_F(RunInfo, InstructionsTable) {
    struct Case {
        const char* what;
        const char* rti; // null: no file
        // Values the object holds before the file is read; state and mask below are those expected
        // afterwards.
        uint16_t state_before, mask_before;
        uint16_t state, mask;
        // Null stands for the over-long line, whose expected history is built in the loop.
        const char* history;
    };
    // The line reader takes 155 characters at a time: "HIST " and the 150 letters. The rest, "STAT
    // 4", must not run as an instruction, so only the STAT 1 of the next line counts.
    const std::string long_rti = "HIST " + std::string(150, 'a') + "STAT 4\nSTAT 1\n";
    // SAVE n sets bit n - 1 for n from 1 to 16 and keeps bits already set: 0x0002 with SAVE 16
    // gives 0x8002, while 0, 17, -1 and x do nothing. An existing file, even an empty one, first
    // resets the state to 0; STAT then only raises it, so an old 6 with STAT 3 and STAT 2 ends as
    // 3. Without a file both values stay.
    const std::vector<Case> cases = {
        {"no file: nothing changes", nullptr, 5, 0x0101, 5, 0x0101, ""},
        {"SAVE 0, 16, 17 and unreadable", "SAVE 0\nSAVE 16\nSAVE 17\nSAVE x\nSAVE -1\n", 4, 0x0002, 0, 0x8002, ""},
        {"SAVE 1 sets the lowest bit", "SAVE 1\nSAVE 1\n", 0, 0, 0, 0x0001, ""},
        {"STAT 3 then 2 stays 3", "STAT 3\nSTAT 2\n", 6, 0, 3, 0, ""},
        {"STAT rises only", "STAT 1\nSTAT 4\nSTAT 0\nSTAT -2\n", 6, 0, 4, 0, ""},
        {"only SAVE lines: state 0", "SAVE 3\n", 4, 0, 0, 0x0004, ""},
        {"HIST after any fifth character", "HIST Berechnung beendet\nHIST:zweite\nHISTxdritte\n", 1, 0, 0, 0,
         "So 01.03.2020 (09:05) - Berechnung beendet\nSo 01.03.2020 (09:05) - zweite\n"
         "So 01.03.2020 (09:05) - dritte\n"},
        {"last line without its end keeps its last character", "STAT 2\r\nHIST ohne Zeilenende", 0, 0, 2, 0,
         "So 01.03.2020 (09:05) - ohne Zeilenende\n"},
        {"other lines ignored, none valid", "save 3\nSTA 3\n\nxyzHIST a\n", 3, 0x10, 0, 0x10, ""},
        {"empty file", "", 3, 0, 0, 0, ""},
        {"a long line's rest is no instruction",
         long_rti.c_str(), 0, 0, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The working directory was just deleted and recreated, so the process must enter the new
        // folder before files are read by relative name.
        ASSERT_EQ(0, chdir(folder_.c_str()));
        free_open_list();
        DESKTOP_OBJECT* old = three();
        old->state = c.state_before;
        old->changed_mask = c.mask_before;
        if (c.rti) write_file(path("ABCD.RTI"), c.rti);
        Read_Run_Info();
        ASSERT_NE(nullptr, Active_Desk_Object);
        // Read through Active_Desk_Object, because old may point to a freed object by now.
        EXPECT_EQ(c.state, Active_Desk_Object->state);
        EXPECT_EQ(c.mask, Active_Desk_Object->changed_mask);
        if (c.history) {
            EXPECT_EQ(c.history, read_file(path("ABCD.HIS")));
        } else {
            EXPECT_EQ("So 01.03.2020 (09:05) - " + std::string(150, 'a') + "\n", read_file(path("ABCD.HIS")));
        }
        // The file is consumed, so a later call cannot apply the same instructions twice.
        EXPECT_FALSE(std::filesystem::exists(path("ABCD.RTI")));
    }
}

TEST_F(RunInfo, ObjectMadeAnewWithItsSymbol) {
    write_file(path("ABCD.MSK"), mask_text({{4, "ffff"}}));
    Read_Desktop_Index(); // an empty folder: the list starts empty
    DESKTOP_OBJECT* old = three();
    // As it was read before the program ran.
    Reload_Object_Symbol(old);
    // Makes sure the old symbol really was loaded; otherwise colour 9 below would not prove that
    // the symbol was read again.
    ASSERT_EQ(4, old->layers->colour);
    // Distinct values for the fields that must carry over to the new object. The size is the
    // exception and comes back as 0.0.
    old->x = 310;
    old->y = -4;
    old->width = 44;
    old->height = 60;
    old->sub = 101;
    old->id = 4711;
    old->compressed_mask = 0x0300;
    old->size = 2.5;
    std::strcpy(old->display_name, "Decke|Pos. 1");
    PROGRAM_CLASS klasse{};
    old->class_entry = &klasse;
    // The program drew a new symbol.
    write_file(path("ABCD.MSK"), mask_text({{9, "0f0f"}}));
    write_file(path("ABCD.RTI"), "STAT 2\n");
    Read_Run_Info();
    DESKTOP_OBJECT* o = Active_Desk_Object;
    ASSERT_NE(nullptr, o);
    EXPECT_STREQ("ABCD", o->name);
    ASSERT_EQ(1, o->layer_count);
    EXPECT_EQ(9, o->layers->colour);
    EXPECT_EQ(0x0f0f, o->layers->words[7]);
    EXPECT_EQ(310, o->x);
    EXPECT_EQ(-4, o->y);
    EXPECT_EQ(44, o->width);
    EXPECT_EQ(60, o->height);
    EXPECT_EQ(1, o->kind);
    EXPECT_EQ(101, o->sub);
    EXPECT_EQ(4711, o->id);
    EXPECT_EQ(0x0300, o->compressed_mask);
    EXPECT_EQ(2, o->state);
    EXPECT_EQ(0.0, o->size); // computed again when drawn
    EXPECT_STREQ("Decke|Pos. 1", o->display_name);
    EXPECT_EQ(&klasse, o->class_entry);
    // In the old one's place: the index keeps its order.
    ASSERT_NE(nullptr, DESKV.head);
    EXPECT_STREQ("AAAA", DESKV.head->name);
    // The new object must be linked from both sides: from the head's next pointer and on to AAAC,
    // which remains the tail.
    EXPECT_EQ(o, DESKV.head->next);
    EXPECT_STREQ("AAAC", o->next->name);
    EXPECT_EQ(o->next, DESKV.tail);
    EXPECT_EQ(nullptr, DESKV.tail->next);

    // The last of the list: the tail follows.
    Active_Desk_Object = DESKV.tail;
    Read_Run_Info();
    EXPECT_EQ(Active_Desk_Object, DESKV.tail);
    EXPECT_EQ(Active_Desk_Object, o->next);
    int n = 0;
    for (DESKTOP_OBJECT* x = DESKV.head; x; x = x->next)
        ++n;
    EXPECT_EQ(3, n);

    Active_Desk_Object = nullptr;
    Read_Run_Info(); // nothing active: nothing happens
    EXPECT_EQ(nullptr, Active_Desk_Object);
}

TEST_F(RunInfo, StorageObjectStaysInThePanel) {
    DESKTOP_OBJECT* s = New_Desk_Object("<empty>");
    // New_Desk_Object links the object into the list; the storage object must be reachable through
    // DESKV.storage alone.
    Remove_Object_From_List(s);
    std::strcpy(s->name, "ABCD");
    s->kind = 11;
    DESKV.storage = s;
    DESKTOP_OBJECT* folder_object = New_Desk_Object("<empty>");
    std::strcpy(folder_object->name, "AAAA");
    Active_Desk_Object = s;
    write_file(path("ABCD.RTI"), "SAVE 2\n");
    Read_Run_Info();
    DESKTOP_OBJECT* o = Active_Desk_Object;
    ASSERT_NE(nullptr, o);
    // The replacement goes to the storage pointer, not into the list, which still consists of the
    // single folder object.
    EXPECT_EQ(o, DESKV.storage);
    EXPECT_EQ(11, o->kind);
    EXPECT_EQ(0x0002, o->changed_mask);
    EXPECT_EQ(folder_object, DESKV.head);
    EXPECT_EQ(folder_object, DESKV.tail);
    EXPECT_EQ(nullptr, folder_object->next);
    // Kind 11 gets no description file, and the return value 0 says that nothing was written.
    EXPECT_EQ(0, Write_Object_Description(o));
    EXPECT_FALSE(std::filesystem::exists(path("ABCD.QVE")));
    // Clear the pointer before freeing; the fixture does not free storage objects, so this is the
    // only release.
    DESKV.storage = nullptr;
    Free_Desk_Object(o);
}

TEST_F(RunInfo, ObjectDescriptionsByKind) {
    struct Case {
        int kind;
        bool written;
    };
    // Of the kinds listed, only 1, 2, 6 and 7 are written.
    const std::vector<Case> cases = {{0, false}, {1, true},  {2, true},   {3, false}, {4, false}, {5, false},
                                     {6, true},  {7, true},  {11, false}, {12, false}, {16, false}, {17, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this, a file left by an earlier written kind would make the check for an
        // unwritten one fail.
        std::filesystem::remove(path("ABCD.QVE"));
        DESKTOP_OBJECT o{};
        std::strcpy(o.name, "ABCD");
        std::strcpy(o.display_name, cp850("Stütze 1").c_str());
        o.kind = int16_t(c.kind);
        o.sub = 3;
        o.changed_mask = 0x12;
        o.state = 4;
        o.x = 64;
        o.y = 128;
        o.id = 99;
        EXPECT_EQ(c.written ? 1 : 0, Write_Object_Description(&o));
        if (c.written) {
            // Kind, sub, position and id are decimal, the masks and the state four hexadecimal
            // digits: 0x12 becomes 0012. The display name stands between the CP850 guillemets 0xAE
            // and 0xAF.
            EXPECT_EQ(std::to_string(c.kind) + " 3 0012 0000 0004 64 128 99 ABCD \xAE" + cp850("Stütze 1") + "\xAF\n",
                      read_file(path("ABCD.QVE")));
        } else {
            EXPECT_FALSE(std::filesystem::exists(path("ABCD.QVE")));
        }
    }
    // A name that would leave the folder is not written.
    DESKTOP_OBJECT bad{};
    std::strcpy(bad.name, "../X");
    bad.kind = 1;
    EXPECT_EQ(0, Write_Object_Description(&bad));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "X.QVE"));
}

} // namespace
