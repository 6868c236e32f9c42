// The print-list table: what a program definition declares, what a job
// names, presence, size and date texts, the age check and the walk of the
// chosen lists.
#include "app_test_util.h"

#include "druckhof/listsel.h"

#include "kvl/furniture.h"
#include "kvl/interp.h"

#include "plat/clock.h"

#include <utime.h>

namespace {

class ListTable : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Clear_Print_List_Table();
    }
    // The table from a definition of the object "ABCD".
    void read_table(const std::string& text) {
        write_file(dir / "app.def", text);
        FILE* f = std::fopen((dir / "app.def").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        Read_Print_List_Table(f, "ABCD");
        std::fclose(f);
    }
    // A list file of some bytes written at hh:mm today.
    void list_at(const std::string& name, int hour, int minute, int bytes = 10) {
        write_file(name, std::string(size_t(bytes), 'x'));
        PLAT_TIME t;
        plat_local_time(plat_time_now(), &t);
        t.hour = hour, t.minute = minute, t.second = 0;
        int64_t when = plat_make_local_time(&t);
        ASSERT_GT(when, 0);
        utimbuf times{time_t(when), time_t(when)};
        ASSERT_EQ(utime(name.c_str(), &times), 0);
    }
    static std::string entry(const char* title, const char* suffix) {
        return std::string("\xAE") + title + "\xAF \xAE" + suffix + "\xAF\n";
    }
};

TEST_F(ListTable, DefinitionSections) {
    std::string sixty = "#PRT\nx\n#KVL 60 0\n";
    for (int i = 0; i < 60; ++i) sixty += entry(("Liste " + std::to_string(i)).c_str(), ("KVL" + std::to_string(i)).c_str());
    read_table(sixty + "#CHECK_KVL 2 5\n");
    EXPECT_EQ(KVL_LIST_TABLE.count, 50);
    EXPECT_STREQ(KVL_LIST_TABLE.entries[49].file, "ABCDKVL49");
    EXPECT_EQ(KVL_LIST_TABLE.age_from, 2);
    EXPECT_EQ(KVL_LIST_TABLE.age_to, 5);
    // A section that breaks off keeps none of its lists; titles lose their
    // trailing blanks.
    Clear_Print_List_Table();
    read_table("#KVL\n3 0\n" + entry("Erste   ", "KVL1") + entry("   ", "KVL2") + entry("Dritte", "KVL3"));
    EXPECT_EQ(KVL_LIST_TABLE.count, 0);
    read_table("#KVL\n1 0\n" + entry("Erste   ", "KVL1"));
    ASSERT_EQ(KVL_LIST_TABLE.count, 1);
    EXPECT_STREQ(KVL_LIST_TABLE.entries[0].title, "Erste");
    EXPECT_EQ(KVL_LIST_TABLE.age_from, 1);
    EXPECT_EQ(KVL_LIST_TABLE.age_to, 99);
}

TEST_F(ListTable, JobNamesPickWholeNames) {
    write_file("ABCDKVL1", "a");
    write_file("ABCDKVL2", "b");
    read_table("#KVL\n2 0\n" + entry("Eins", "KVL1") + entry("Zwei", "KVL2"));
    // Case and trailing blanks do not count; titles come with flag 4.
    const char* names[] = {"abcdkvl2  "};
    const char* titles[] = {"Zweite Liste"};
    Take_Job_List_Names(1, names, 4, titles);
    ASSERT_EQ(KVL_LIST_TABLE.count, 2);
    EXPECT_FALSE(KVL_LIST_TABLE.entries[0].chosen);
    EXPECT_TRUE(KVL_LIST_TABLE.entries[1].chosen);
    EXPECT_STREQ(KVL_LIST_TABLE.entries[1].title, "Zweite Liste");
    // A name that only begins with a list's name is another list.
    const char* longer[] = {"ABCDKVL10"};
    Take_Job_List_Names(1, longer, 0, nullptr);
    ASSERT_EQ(KVL_LIST_TABLE.count, 1);
    EXPECT_STREQ(KVL_LIST_TABLE.entries[0].file, "ABCDKVL10");
    EXPECT_STREQ(KVL_LIST_TABLE.entries[0].title, "tempor\x84re Druckliste");
    EXPECT_EQ(First_Print_List(), nullptr); // it does not exist
    // Without a table the job's lists make one, read from the job file.
    Clear_Print_List_Table();
    write_file(dir / "job", "ABCDKVL1\nABCDKVL2\n 4 rest\nT1\nT2\n");
    FILE* job = std::fopen((dir / "job").c_str(), "rb");
    Take_Job_Print_Lists(2, job);
    std::fclose(job);
    ASSERT_EQ(KVL_LIST_TABLE.count, 2);
    EXPECT_STREQ(KVL_LIST_TABLE.entries[1].title, "T2");
}

TEST_F(ListTable, TheWalkTakesPresentChosenListsWithContent) {
    write_file("L1", "a");
    write_file("L2", "");
    write_file("L4", "d");
    write_file("L5", "e");
    const char* names[] = {"L1", "L2", "L3", "L4", "L5"};
    Take_Job_List_Names(5, names, 0, nullptr);
    KVL_LIST_TABLE.entries[3].chosen = 0;
    std::vector<std::string> walked;
    for (const char* l = First_Print_List(); l; l = Next_Print_List()) walked.push_back(l);
    EXPECT_EQ(walked, (std::vector<std::string>{"L1", "L5"}));
    EXPECT_EQ(KVL_LIST_TABLE.entries[2].presence, -1);
    EXPECT_STREQ(KVL_LIST_TABLE.entries[0].title, "Druckliste 1");
}

// Each step of the walk forgets the blocks a list left open: the reading
// positions they saved belong to the list before.
TEST_F(ListTable, TheWalkEmptiesTheStackOfSavedPositions) {
    write_file("L1", "#OPENBLOCK 0\n#OPENBLOCK 1\n");
    write_file("L2", "b");
    const char* names[] = {"L1", "L2"};
    Take_Job_List_Names(2, names, 0, nullptr);
    for (const char* (*step)() : {First_Print_List, Next_Print_List}) {
        Close_All_KVL_Files();
        ASSERT_NE(Open_KVL_File("L1", "rb"), nullptr);
        // Both blocks read; the list is still open.
        for (int i = 0; i < 2; ++i)
            if (const KVL_KEYWORD* k = Find_Next_Keyword()) k->handler();
        EXPECT_EQ(KVL_OPEN_BLOCK_COUNT, 2);
        EXPECT_NE(step(), nullptr);
        EXPECT_EQ(KVL_OPEN_BLOCK_COUNT, 0);
    }
    Close_All_KVL_Files();
}

TEST_F(ListTable, AgeCheckMarksFromTheFirstOlderListOn) {
    list_at("L0", 10, 0);
    list_at("L1", 10, 5);
    list_at("L2", 9, 0);
    list_at("L3", 10, 10);
    const char* names[] = {"L0", "L1", "L2", "L3"};
    Take_Job_List_Names(4, names, 0, nullptr);
    int red[4];
    for (int i = 0; i < 4; ++i) red[i] = KVL_LIST_TABLE.entries[i].date_red;
    EXPECT_EQ(std::vector<int>(red, red + 4), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_TRUE(KVL_LIST_TABLE.age_warning);
    EXPECT_EQ(Get_Selection_View_Height(), 130);
    EXPECT_NE(std::string(KVL_LIST_TABLE.entries[2].date_text).find(" - 09:00'00"), std::string::npos)
        << KVL_LIST_TABLE.entries[2].date_text;
}

TEST(ListTexts, SizesAndDates) {
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {{1536, "1.50 KB"}, {20 * 1024, "20.0 KB"}, {500 * 1024, "500 KB"}, {5 << 20, "5.00 MB"},
                 {int64_t(150) << 20, "150 MB"}};
    for (const Case& c : cases) {
        char out[25];
        Format_List_Size(c.bytes, out, sizeof out);
        EXPECT_STREQ(out, c.text);
    }
    char date[35];
    Format_List_Date(0, date, sizeof date);
    EXPECT_STREQ(date, "Datum unbekannt");
    EXPECT_TRUE(Is_Plain_Text_List("ABCD_TXT1"));
    EXPECT_FALSE(Is_Plain_Text_List("AB_TXT"));
}

} // namespace
