// Mutated export files read without crash, leak or stray access (the
// sanitizer build checks the last two); a reader that succeeds leaves a
// consistent record, one that fails an empty one.
#include "qveexport.h"
#include "qxp_fake_groups.h"
#include "qxp_mutate.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace {

TEST(QxpMutation, MutantsOfTheSampleReadSafely)
{
    std::ifstream in(std::string(TROV_DEMO_DATA_DIR) + "/BEISPIELE/TRAEGER.QXP", std::ios::binary);
    std::string sample((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(sample.empty());
    TempDir t("qxpmut");
    std::string path = t / "M.QXP";
    std::mt19937 rng(4711);
    FakeGroups groups;
    groups.add(QXP_RECORD_ACTION, 1, 101, "A");
    groups.add(QXP_RECORD_PARTIAL_ACTION, 1, 111, "LF", &groups.records.back());
    int read = 0;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 400; ++i) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << qxp_mutate(sample, rng);
        // Half of the runs with group records, so that links are kept and sorted.
        std::unique_ptr<FakeReadersInstalled> on(i % 2 ? new FakeReadersInstalled(groups) : nullptr);
        QVEExportFile file;
        if (Read_QVEExportFile(path.c_str(), nullptr, &file, nullptr, nullptr)) {
            ++read;
            ASSERT_TRUE(file.header);
            for (int k = 0; k < Count_QVEExportFile_ParamLinks(&file); ++k) {
                QVEExportParamLink* l = Get_QVEExportFile_ParamLink(&file, k);
                ASSERT_TRUE(l && l->object && l->owner && l->item && l->kind);
                char buf[100];
                Get_QVEExportParam_Item_Text(l, buf, sizeof buf, 0);
                Get_QVEExportParam_Object_Text(l, buf, sizeof buf, 0);
            }
        } else {
            ASSERT_EQ(file.objects, nullptr);
            ASSERT_EQ(file.header, nullptr);
        }
        Free_QVEExportFile(&file);
    }
    testing::internal::GetCapturedStdout();
    // Many mutants keep the grammar: the run reaches the link section.
    EXPECT_GT(read, 40);
}

} // namespace
