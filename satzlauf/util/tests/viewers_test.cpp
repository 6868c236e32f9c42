// The text viewers' table blocks, read back by the table reader, and the
// messages of viewers that have nothing to show.
#include "satzutil/toolrt.h"
#include "satzutil/viewers.h"

#include "kvltable.h"
#include "qvenumber.h"

#include "plat/env.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each test runs with the tool runtime set up and a temporary folder of its own. ASSERT_TRUE stops
// a test whose folder could not be made, since the file tests build their paths on it.
struct Viewers : ::testing::Test {
    void SetUp() override {
        Init_Tool_Runtime();
        ASSERT_TRUE(dir.ok());
    }
    // The block a writer made, and the table the reader makes of it.
    template <class Source>
    std::string block_of(Source source, std::vector<std::string>* rows) {
        // One unnamed temporary file serves the whole round trip: the writer fills it, its raw
        // bytes are taken as text, then the reader parses the same stream. It vanishes at fclose.
        FILE* f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(Write_Text_Table_Block(f, source), 1);
        std::fflush(f);
        // The position after writing is the length of the block, because the file started empty
        // and the writer leaves the stream behind its last byte.
        long size = std::ftell(f);
        std::string text(size_t(size), '\0');
        std::rewind(f);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), f), text.size());
        // fread left the stream at its end, so it goes back once more. The finder must then report
        // 0, the block starting at the first byte, and leave the stream where the reader can go
        // on.
        std::rewind(f);
        EXPECT_EQ(findKVLTableBlock(f), 0);
        KVL_TABLE* t = readKVLTableFromFILE(f);
        std::fclose(f);
        EXPECT_NE(t, nullptr);
        // EXPECT_NE does not stop the function, so a missing table has to be tested again here.
        // The rows are copied into strings before deleteKVLTable gives the table up.
        if (t) {
            for (int i = 0; i < t->rows; ++i) rows->push_back(t->row[i]);
            deleteKVLTable(t);
        }
        return text;
    }
    TempDir dir{"viewers"};
};

TEST_F(Viewers, ATextBecomesATableOfItsLines) {
    // Each line of text becomes a blank, the line and a line feed. A final line feed opens no
    // further row, so the first text has 2 rows, while the two leading line feeds of the third
    // give two rows holding just the blank.
    struct Case {
        const char* text;
        const char* body;
        size_t rows;
    } cases[] = {
        {"Erste Zeile\nZweite\n", " Erste Zeile\n Zweite\n", 2},
        {"ohne Zeilenende", " ohne Zeilenende\n", 1},
        {"\n\nDritte", " \n \n Dritte\n", 3},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        std::string block = block_of(c.text, &rows);
        EXPECT_EQ(block, std::string("#SHOWTABLE\n0 0 0\n0 0 -1 -1\n") + c.body + "#END_OF_TEXT\n") << c.text;
        EXPECT_EQ(rows.size(), c.rows) << c.text;
    }
    // A null text still gives a complete block, with no row between header and end mark. The cast
    // makes Source a const char*; a bare nullptr would be deduced as its own type.
    std::vector<std::string> rows;
    EXPECT_EQ(block_of(static_cast<const char*>(nullptr), &rows), "#SHOWTABLE\n0 0 0\n0 0 -1 -1\n#END_OF_TEXT\n");
}

TEST_F(Viewers, AFileIsCutIntoPiecesOfAtMost199Characters) {
    std::string path = dir / "text.txt";
    std::string longline(450, 'x');
    // The unnamed stream is closed at the end of the statement, so the file is complete before
    // fopen. The 450 characters are cut into 199 + 199 + 52, three rows, which with the short
    // lines before and after makes 5. The carriage return does not reach the table.
    std::ofstream(path, std::ios::binary) << "kurz\r\n" << longline << "\nletzte";
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<std::string> rows;
    std::string block = block_of(in, &rows);
    std::fclose(in);
    EXPECT_EQ(block, "#SHOWTABLE\n0 0 0\n0 0 -1 -1\n kurz\n " + std::string(199, 'x') + "\n " +
                         std::string(199, 'x') + "\n " + std::string(52, 'x') + "\n letzte\n#END_OF_TEXT\n");
    EXPECT_EQ(rows.size(), 5u);
}

TEST_F(Viewers, TheFirstTableOfAListIsFoundBehindOtherKeywords) {
    std::string path = dir / "liste.kvl";
    // Two false keywords stand before the real one: the first follows a blank, the second follows
    // 400 characters on the same line. Neither starts a line, so neither may be found.
    std::ofstream(path, std::ios::binary) << "#TEXT\n #SHOWTABLE steht hier nicht am Anfang\n"
                                          << std::string(400, 'y') << "#SHOWTABLE\n"
                                          << "#SHOWTABLE\n0 0 0\n0 0 -1 -1\n a\n b\n#END_OF_TEXT\n";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    long at = findKVLTableBlock(f);
    // The expected position is the length of the first two lines, plus the 400 characters, plus 11
    // for the false keyword with its line feed.
    EXPECT_EQ(at, long(std::string("#TEXT\n #SHOWTABLE steht hier nicht am Anfang\n").size() + 400 + 11));
    // No seek stands between finder and reader: the reader depends on the position the finder
    // left.
    KVL_TABLE* t = readKVLTableFromFILE(f);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows, 2);
    deleteKVLTable(t);
    std::rewind(f);
    std::fclose(f);
    std::ofstream(dir / "leer.kvl") << "#TEXT\nnichts\n";
    f = std::fopen((dir / "leer.kvl").c_str(), "rb");
    EXPECT_EQ(findKVLTableBlock(f), -1);
    std::fclose(f);
}

TEST_F(Viewers, NothingToShowIsSaid) {
    plat_env_set("TROVDISPLAY", "headless");
    plat_env_set("TROVANSWER", "OK");
    // The call returns the former mode, which is put back after the cases so that later tests find
    // it unchanged.
    int mode = SetPrintMessageMode(1);
    std::ofstream(dir / "leer.kvl") << "#TEXT\nnichts\n";
    struct Case {
        std::function<void()> show;
        const char* said;
    } cases[] = {
        {[&] { Show_Table_File((dir / "fehlt.kvl").c_str(), "Lasten"); }, "Fehler beim Anzeigen der Tabelle \"Lasten\""},
        {[&] { Show_Table_File((dir / "leer.kvl").c_str(), "Lasten"); }, "Fehler beim Anzeigen der Tabelle \"Lasten\""},
        {[&] { Show_Text_File((dir / "fehlt.txt").c_str(), "Protokoll"); },
         "Fehler beim Anzeigen der Datei"},
    };
    for (const Case& c : cases) {
        // Standard error is captured anew for each case, so a message of an earlier case cannot
        // satisfy a later one. A missing file and a file without a table must give the same
        // message.
        testing::internal::CaptureStderr();
        c.show();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
    SetPrintMessageMode(mode);
    plat_env_unset("TROVANSWER");
}

} // namespace
