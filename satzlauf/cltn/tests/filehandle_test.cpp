// Numbered file handles: the slot rules, whole transfers in pieces, seeks,
// buffering and the answers for handles that name no open file.
#include "cltn/filehandle.h"

#include <trov_test_dir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class FileHandles : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The table is process-wide: leave every slot empty for the next test.
        for (int h = 0; h < FILE_HANDLE_SLOTS; ++h)
            File_Handle_Close(h);
    }
    // Byte i of the file is 'a' + i % 26, so a test can tell from a value whether it landed at the
    // right offset. The stream closes on return, before the caller opens the path.
    std::string file(const std::string& name, size_t bytes)
    {
        std::string path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < bytes; ++i)
            out.put(char('a' + i % 26));
        return path;
    }
    // TearDown runs before members are destroyed, so the handles are closed while the directory
    // object still exists.
    TempDir dir_{"cltn-files"};
};

TEST_F(FileHandles, TwentySlotsLowestFreeFirst)
{
    ASSERT_TRUE(dir_.ok());
    std::string path = file("f.txt", 10);
    // Modes 3 and -1 are refused; the loop below then starts at handle 0, which shows that neither
    // used up a slot.
    EXPECT_EQ(File_Handle_Open(path.c_str(), 3), -1); // no slot taken
    EXPECT_EQ(File_Handle_Open(path.c_str(), -1), -1);
    std::vector<int> got;
    for (int i = 0; i < 20; ++i)
        got.push_back(File_Handle_Open(path.c_str(), 0));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(got[size_t(i)], i);
    // With all twenty slots taken, Open and Create both fail, even for a valid path.
    EXPECT_EQ(File_Handle_Open(path.c_str(), 0), -1);
    EXPECT_EQ(File_Handle_Create((dir_ / "g.txt").c_str()), -1);
    EXPECT_EQ(File_Handle_Close(7), 0);
    EXPECT_EQ(File_Handle_Close(7), -1);
    EXPECT_EQ(File_Handle_Open(path.c_str(), 0), 7);
    EXPECT_EQ(File_Handle_Close(3), 0);
    // A failed open must leave the freed slot 3 alone, so the next successful one gets it.
    EXPECT_EQ(File_Handle_Open((dir_ / "fehlt.txt").c_str(), 0), -1);
    EXPECT_EQ(File_Handle_Open(path.c_str(), 2), 3);
}

TEST_F(FileHandles, WholeTransfersStopAtTheEnd)
{
    std::string path = file("big.bin", 20000);
    int h = File_Handle_Open(path.c_str(), 0);
    ASSERT_GE(h, 0);
    std::vector<char> buf(40000, 0);
    EXPECT_EQ(File_Handle_Read_All(h, buf.data(), 40000), 20000);
    // 16383 % 26 is 3, so 'd' is expected here, and 'f' at 19999; the zero at 20000 shows that
    // nothing was written past the bytes read.
    EXPECT_EQ(buf[16383], char('a' + 16383 % 26));
    EXPECT_EQ(buf[19999], char('a' + 19999 % 26));
    EXPECT_EQ(buf[20000], 0);
    EXPECT_EQ(File_Handle_Read_All(h, buf.data(), 0), 0);
    EXPECT_EQ(File_Handle_Read_All(h, buf.data(), -5), 0);
    EXPECT_EQ(File_Handle_Seek(h, 0, 1), 20000);
    // Seek answers the new position, with origin 0 for the start, 1 for the current place and 2
    // for the end. 20000 - 100 leaves 100 bytes, so the read of 1000 gets just those.
    EXPECT_EQ(File_Handle_Seek(h, -100, 2), 19900);
    EXPECT_EQ(File_Handle_Read(h, buf.data(), 1000), 100);
    EXPECT_EQ(File_Handle_Seek(h, 5, 0), 5);
    EXPECT_EQ(File_Handle_Seek(h, 5, 3), -1);
    EXPECT_EQ(File_Handle_Seek(h, -1, 0), -1);
    EXPECT_EQ(File_Handle_Close(h), 0);

    std::string out_path = dir_ / "out.bin";
    int w = File_Handle_Create(out_path.c_str());
    ASSERT_GE(w, 0);
    std::vector<char> data(50000, 'x');
    // The handle uses this memory as its buffer, so it must outlive the close below.
    std::vector<char> own(4096);
    EXPECT_EQ(File_Handle_Set_Buffer(w, own.data(), own.size()), 0);
    EXPECT_EQ(File_Handle_Write_All(w, data.data(), 50000), 50000);
    EXPECT_EQ(File_Handle_Write(w, "yz", 2), 2);
    EXPECT_EQ(File_Handle_Flush(w), 0);
    EXPECT_EQ(File_Handle_Close(w), 0);
    // Opened at its end, the stream's position is the file size, 50000 + 2. This has to follow the
    // close, which completes the file.
    std::ifstream back(out_path, std::ios::binary | std::ios::ate);
    EXPECT_EQ(int(back.tellg()), 50002);
}

TEST_F(FileHandles, HandlesThatNameNoOpenFile)
{
    char b[4];
    // One handle below the range, one just past the last slot 19, and one inside it whose slot is
    // empty.
    for (int h : {-1, 20, 5}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(File_Handle_Close(h), -1);
        EXPECT_EQ(File_Handle_Read_All(h, b, 4), -1);
        EXPECT_EQ(File_Handle_Write_All(h, b, 4), -1);
        EXPECT_EQ(File_Handle_Read(h, b, 4), -1);
        EXPECT_EQ(File_Handle_Write(h, b, 4), -1);
        EXPECT_EQ(File_Handle_Seek(h, 0, 0), -1);
        EXPECT_EQ(File_Handle_Set_Buffer(h, nullptr, 0), -1);
        EXPECT_EQ(File_Handle_Flush(h), -1);
    }
    // A read-only file takes no writes.
    std::string path = file("r.txt", 3);
    int h = File_Handle_Open(path.c_str(), 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(File_Handle_Set_Buffer(h, nullptr, 0), 0);
    // The handle is valid, so the answer is 0 bytes transferred and not the -1 of a bad handle.
    EXPECT_EQ(File_Handle_Write_All(h, "abc", 3), 0);
}

} // namespace
