// The shipped data: the standard document against its reviewed golden
// file, and the blocks of the shipped table values read and written again.
#include "nad_test_util.h"
#include "file_bytes_util.h"

namespace {

const std::string DATA_DIR = TROV_NAD_DATA_DIR;

TEST(ShippedData, StandardDocumentEqualsGolden) {
    Doc d = standard_doc();
    std::string golden = file_bytes(DATA_DIR + "/tests/Standard.NAD");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(write_nad(d.get()), golden);
}

class ShippedTables : public NadInstall {};

TEST_F(ShippedTables, EveryBlockReadAndWrittenGivesTheFileBytes) {
    std::filesystem::copy_file(DATA_DIR + "/BRAX-Tabs.def", data + "/NAD/BRAX-Tabs.def");
    std::string file = file_bytes(DATA_DIR + "/BRAX-Tabs.val");
    put_file(data + "/NAD/BRAX-Tabs.val", file);
    struct Case {
        const char* name;
        int source, flag, missing_slot;
    } cases[] = {{"EC-Standardparameter", 1, 0, 8}, {"Deutschland", 2, 1, 9}};
    for (const Case& c : cases) {
        EC1_TABLES t{};
        ASSERT_EQ(Read_EC1_Table_Definitions(&t), 10);
        EXPECT_EQ(t.table[6]->rows, 12);
        EXPECT_EQ(t.table[6]->columns, 18);
        ASSERT_EQ(Load_NAD_EC1_Tables(0, c.name, &t), 1) << c.name;
        EXPECT_EQ(t.source, c.source);
        EXPECT_EQ(t.table[c.missing_slot - 1]->loaded, 0) << c.name;
        Set_EC1_Table_Source(&t, c.flag);
        WriteStream w;
        std::fprintf(w, "#NAD\n%s\n%d\n\n", c.name, t.source);
        Write_EC1_Tables(w, &t);
        std::string block = w.text();
        EXPECT_NE(file.find(block), std::string::npos) << c.name;
        // Blocks follow each other: the block is the file from its header
        // to the next header or the end.
        size_t at = file.find("#NAD\n" + std::string(c.name) + "\n");
        size_t next = file.find("#NAD\n", at + 1);
        EXPECT_EQ(file.substr(at, next == std::string::npos ? std::string::npos : next - at),
                  block);
        Free_EC1_Tables(&t);
    }
    EC1_TABLES s{};
    Read_EC1_Table_Definitions(&s);
    EXPECT_EQ(Load_EC1_Standard_Tables(&s), 1);
    EXPECT_DOUBLE_EQ(s.table[0]->values[6], 0.8); // zone D, h/d >= 5
    EXPECT_DOUBLE_EQ(s.table[8]->values[7], 5);   // zmin of category III
    Free_EC1_Tables(&s);
}

} // namespace
