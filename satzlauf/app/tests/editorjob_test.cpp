// The job the text editor writes itself (its form without device key and
// project lines), taken from TEMP's #PRINT.JOB when the print manager is
// started without an argument.
#include "app_test_util.h"

namespace {

// The editor's job as its own tests keep it.
const std::string kEditorJob = std::string(TROV_TEST_SOURCE_DIR) + "/../../../tools/zeilwerk/tests/fixtures/print.job";

std::string replaced(std::string s, const std::string& what, const std::string& with) {
    for (size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += with.size()) s.replace(p, what.size(), with);
    return s;
}

class EditorJob : public AppTest {};

TEST_F(EditorJob, WithoutArgumentTheJobInTempIsRead) {
    const std::string temp = dir / "TEMP";
    std::string text = read_file(kEditorJob);
    ASSERT_FALSE(text.empty()) << kEditorJob;
    text = replaced(replaced(text, "@SPOOL@", dir / "work/SPOOL/1.SRC"), "@TEMP@", temp);
    write_file(temp + "/#PRINT.JOB", text);

    Set_Job_File(nullptr);
    EXPECT_EQ(std::string(KVL_JOB_FILE), temp + "\\#PRINT.JOB");
    Set_Job_File("");
    EXPECT_EQ(std::string(KVL_JOB_FILE), temp + "\\#PRINT.JOB");
    ASSERT_EQ(Read_Print_Job(KVL_JOB_FILE), 1);
    const KVL_PRINT_JOB& j = KVL_JOB;
    EXPECT_EQ(j.device_key, 0);
    EXPECT_EQ(j.mode, 1);
    EXPECT_EQ(j.project_lines, 0);
    EXPECT_EQ(j.options, 255);
    EXPECT_STREQ(j.printer_definition, "$PRNTWIN.DEF");
    EXPECT_STREQ(j.printer_description, "Windows-Drucker");
    EXPECT_STREQ(j.second_definition, "PRN1_WIN.DEF");
    EXPECT_STREQ(j.identification, "0000");
    EXPECT_STREQ(j.program_string, "QVE Kalmwerk");
    EXPECT_STREQ(j.port_word, "WINSPOOL");
    EXPECT_EQ(std::string(j.spool_path), dir / "work/SPOOL/1.SRC");
    EXPECT_EQ(j.list_count, 1);
    ASSERT_EQ(j.lists_read, 1);
    EXPECT_EQ(std::string(j.lists[0]), temp + "/ZEILED.KVL");
    EXPECT_EQ(j.flags, 0);
    // Read, the job goes: a job still there means a print manager at work.
    EXPECT_EQ(Delete_Job_File(0), 0);
    EXPECT_FALSE(std::filesystem::exists(temp + "/#PRINT.JOB"));
}

} // namespace
