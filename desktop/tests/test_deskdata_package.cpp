// Packages: the writer against golden files, the uuencoding against
// Python's decoder, the compressed blocks, the key values of the reader,
// the loader in both modes and the broken packages it meets.
#include "deskdata_test_util.h"
#include "plat/path.h"

namespace deskdata_package_test {

using namespace deskdata_test;

// Packs a component with fixed contents and file times, then takes the package through uuencoding,
// decoding and loading. Write_Package, Uuencode_Package_File and Uudecode_Package_File all leave
// their result in POSTPACK.PCK in the TEMP folder, so a package needed later is first copied
// elsewhere. pack() passes the choice of categories through the global Data_Condition. enter()
// then moves the desktop into an empty folder, where the loader renames the files to the receiving
// component. Packages that the writer would not make are put together with handmade() and block().
class DataPackage : public DataFolder {
  protected:
    void SetUp() override {
        DataFolder::SetUp();
        write_file(data_ + "/VERSION", "QVE - Version: 7.2\n");
        // The two lines end differently, CRLF and LF, and both must come out as a CVR line of
        // their own.
        write_file(exec_ + "/TRAEGER/VERSION", cp850("Träger 1.0\r\nStand 03/2024\n"));
        QVESetEnv("NAME", cp850("Büro").c_str(), 1);
        put("ABCD.DEF", "Eingabe 1\n");
        std::string erg;
        for (int i = 0; i < 100; ++i)
            erg += char(i * 7);
        put("ABCD.ERG", erg);
        // An empty file has to travel too, as an entry of size 0.
        put("ABCD07.DAT", "");
        put("ABCD.kvl", "Liste\n");
        write_file(f("ABCD.HIS"), "Mo 04.03.2024 (09:12) - Bauteil angelegt\n");
        // All four times have even seconds, since a DOS time counts in steps of two; an odd second
        // would not survive the journey and the later comparisons of times would fail.
        set_mtime(f("ABCD.DEF"), 2024, 3, 4, 9, 12, 30);
        set_mtime(f("ABCD.ERG"), 2024, 7, 14, 15, 30, 0);
        set_mtime(f("ABCD07.DAT"), 2023, 1, 2, 3, 4, 6);
        set_mtime(f("ABCD.kvl"), 2022, 5, 6, 7, 8, 10);
        Forget_Folder_Listings();
        QVESetEnv("TROVDRIVES", nullptr, 1);
    }
    std::string pack_path() const { return temp_ + "/POSTPACK.PCK"; }
    // Writes the package of the chosen categories; its bytes.
    std::string pack(std::initializer_list<int> chosen, int compress = 0, int uu = 0) {
        // The writer finds the chosen categories in this global, so it must be set before the
        // call.
        Data_Condition = table(chosen);
        EXPECT_EQ(1, Write_Package(compress, uu));
        return read_file(pack_path());
    }
    // The package with the folder and the packing time replaced.
    std::string normalised(std::string p) {
        const std::string folder = plat_path_from_native(folder_);
        // Ends because each round removes one occurrence and the placeholder does not contain the
        // folder. An empty folder text would be found forever.
        for (size_t at; (at = p.find(folder)) != std::string::npos;)
            p.replace(at, folder.size(), "@ORDNER@");
        // Only the value up to the line end is replaced; the packing time differs from run to run,
        // and the golden file must not.
        size_t dat = p.find("DAT=");
        if (dat != std::string::npos) p.replace(dat, p.find("\r\n", dat) - dat, "DAT=@");
        return p;
    }
    void expect_golden(const std::string& bytes, const char* name) {
        const std::string golden = script(name);
        // With the variable set, a missing golden file is written from the current bytes and the
        // comparison then passes. An existing one is never overwritten, so it has to be deleted
        // before it can be renewed.
        if (std::getenv("TROVWRITEGOLDEN") && !exists(golden)) write_file(golden, bytes);
        // Compared inside EXPECT_TRUE, which keeps the binary bytes out of the failure text.
        EXPECT_TRUE(read_file(golden) == bytes) << name;
    }
    // A package of our own making: the key part, the header of the given
    // object line and history, then the blocks as given.
    std::string handmade(const std::string& object_line, const std::string& blocks) {
        // The size in the block head is counted from this text, so any object line fits, a
        // malformed one included.
        std::string header = "QVE-V1.0\r\n0\r\n" + object_line + "\r\n\xFE\r\nMo 01.01.2024 (10:00) - alt\r\n";
        return "QVE-PostPack V1\r\nOBJ=x\r\nEND#\r\n\r\n0 \xAEHeader\xAF " + std::to_string(header.size()) + "\r\n" +
               header + "\xFE\r\n" + blocks;
    }
    static std::string block(int k, const char* name, const std::string& content) {
        // Category numbers count from 1 here, while table() counts from 0. The size is always the
        // true one of the content, so a test can give an entry inside a false size and still keep
        // the next block readable.
        return "\r\n" + std::to_string(k) + " \xAE" + name + "\xAF " + std::to_string(content.size()) + "\r\n" +
               content;
    }
    // Enters an empty project folder below ROOT.
    void enter(const char* name) {
        const std::string d = root_ + "/" + name;
        std::filesystem::create_directories(d);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(0, chdir(d.c_str()));
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s\\%s", root_.c_str(), name);
        DESKV.depth = 1;
        // Comes after the path and depth are set, so that the objects held in memory are those of
        // the new folder, which has none.
        Read_Desktop_Index();
        // From here on f() names files of the new folder; the packed originals are reached through
        // root_.
        folder_ = d;
    }
};

TEST_F(DataPackage, PlainAndUuencodedEqualTheirGoldenFiles) {
    const std::string plain = pack({0, 1});
    // Checked before normalised() replaces the time by a placeholder.
    EXPECT_NE(std::string::npos, plain.find("DAT=Sa 09.03.2024 (17:00)\r\n"));
    const std::string shown = normalised(plain);
    expect_golden(shown, "package_plain.ppd");
    EXPECT_TRUE(desk_messages().empty());
    // Version 7.2 is shown as 7.02. CTS counts the CNM lines that follow it, and the block
    // numbered 0 is the component's header.
    EXPECT_NE(std::string::npos, shown.find("VER=QVE 7.02\r\nDSK=B\x81ro\r\nOBJ=Dachtr\x84ger\r\nPTH=@ORDNER@\\ABCD*.*\r\n"
                                            "CLS=TRAEGER\r\nCLN=Einfeldtr\x84ger\r\nCVR=Tr\x84ger 1.0\r\nCVR=Stand 03/2024\r\n"
                                            "CTS= 2\r\nCNM=Eingabedaten\r\nCNM=Ergebnisse\r\nEND#\r\n\r\n0 \xAEHeader\xAF "));
    EXPECT_EQ("TRAEGER-Bauteil", Package_Mail_Subject);
    // The uuencoded form of the same package.
    write_file(pack_path(), shown);
    ASSERT_EQ(1, Uuencode_Package_File());
    const std::string uu = read_file(pack_path());
    expect_golden(uu, "package_uu.ppd");
    EXPECT_FALSE(exists(temp_ + "/POSTPACK.UUE"));
    // Python's decoder reads it line by line.
    write_file(dir_ / "uu.py",
               "import binascii,sys\n"
               "lines=open(sys.argv[1],'rb').read().split(b'\\r\\n')\n"
               "i=lines.index(b'begin 666 QVE-Postpack')+1\n"
               "out=b''\n"
               "while lines[i]!=b'`':\n    out+=binascii.a2b_uu(lines[i]); i+=1\n"
               "assert lines[i+1]==b'end'\n"
               "open(sys.argv[2],'wb').write(out)\n");
    ASSERT_EQ(0, std::system(("python3 '" + (dir_ / "uu.py") + "' '" + pack_path() + "' '" + (dir_ / "back") + "'").c_str()));
    EXPECT_TRUE(read_file(dir_ / "back") == shown);
    // And so does the desktop's.
    ASSERT_EQ(1, Uudecode_Package_File(pack_path().c_str()));
    EXPECT_TRUE(read_file(pack_path()) == shown);
    EXPECT_EQ(0, Uudecode_Package_File(pack_path().c_str())); // a plain package
}

TEST_F(DataPackage, UuencodedLinesOf45And46Bytes) {
    std::string b45(45, '\0'), b46;
    for (int i = 0; i < 45; ++i)
        b45[i] = char(i * 5 + 1);
    b46 = b45 + "Z";
    write_file(pack_path(), b45);
    ASSERT_EQ(1, Uuencode_Package_File());
    std::string t = read_file(pack_path());
    // A line starts with its byte count plus 32: 45 + 32 = 77, the letter M.
    EXPECT_EQ(0u, t.find("\r\nbegin 666 QVE-Postpack\r\nM"));
    EXPECT_EQ("`\r\nend\r\n", t.substr(t.size() - 8));
    // Six zero bits could also be written as a blank, which mail programs may strip from a line
    // end; none may occur after the opening line.
    EXPECT_EQ(std::string::npos, t.find(' ', t.find("Postpack")));
    write_file(pack_path(), b46);
    ASSERT_EQ(1, Uuencode_Package_File());
    t = read_file(pack_path());
    // The first data line starts at 26, after the opening text, so a search from 30 finds its end
    // and not that of the "begin" line.
    const size_t second = t.find("\r\n", 30) + 2;
    EXPECT_EQ('M', t[t.find("Postpack\r\n") + 10]);
    // One byte gives "!" for the count 1, then two characters without filling: Z is 90, its upper
    // six bits 22 become "6", and the remaining two bits, shifted to 32, become "@".
    EXPECT_EQ("!6@\r\n`\r\nend\r\n", t.substr(second));
    // A zero group is the grave accent.
    const unsigned char zeros[3] = {0, 0, 0};
    EXPECT_EQ("#````", Uuencode_Line(zeros, 3));
}

TEST_F(DataPackage, UuencodedTextIsTheLineCodersAtEveryLengthAndBlockEdge) {
    // The file is encoded in blocks of 4096 lines; whole lines take a path
    // of their own. Every length is held against the line coder's lines.
    const size_t block = 45 * 4096;
    // The sizes cover no data at all, groups of one and two bytes, both sides of a full line and
    // both sides of a block of 184320 bytes. The last one runs through two blocks and ends in a
    // short line.
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(44), size_t(45), size_t(46), size_t(90),
                     block - 1, block, block + 1, block + 44, 2 * block + 17}) {
        std::string bytes(n, '\0');
        // The generator starts afresh from the same seed for every length, so a failure can be
        // repeated.
        uint32_t x = 2463534242u;
        for (char& c : bytes) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = char(x >> 24);
        }
        // Random bytes would seldom give a run of zeros. For n = 90 it lies at 45 to 47, the first
        // group of the second line, which must read "````".
        if (n >= 3) bytes[n / 2] = bytes[n / 2 + 1] = bytes[n / 2 + 2] = '\0'; // a zero group
        // With n = 0 no data line is added, and the closing grave accent follows the opening line
        // at once.
        std::string expected = "\r\nbegin 666 QVE-Postpack\r\n";
        for (size_t i = 0; i < n; i += 45)
            expected += Uuencode_Line(reinterpret_cast<const unsigned char*>(bytes.data()) + i,
                                      int(std::min<size_t>(45, n - i))) + "\r\n";
        expected += "`\r\nend\r\n";
        write_file(pack_path(), bytes);
        ASSERT_EQ(1, Uuencode_Package_File()) << n;
        EXPECT_TRUE(read_file(pack_path()) == expected) << n;
    }
}

TEST_F(DataPackage, NoCategoriesEndsAfterTheHeader) {
    const std::string p = pack({});
    EXPECT_NE(std::string::npos, p.find("CTS= 0\r\nEND#\r\n"));
    EXPECT_EQ(std::string::npos, p.find("CNM="));
    EXPECT_EQ("\r\n\xFE\r\n", p.substr(p.size() - 5));
    const std::string header_line = "0 \xAEHeader\xAF ";
    const size_t at = p.find(header_line) + header_line.size();
    // atol stops at the carriage return after the digits.
    const long n = std::atol(p.c_str() + at);
    const size_t body = p.find("\r\n", at) + 2;
    // The header's size must reach exactly to the end mark, 0xFE and CRLF, which makes up the last
    // 3 bytes.
    EXPECT_EQ(p.size(), body + size_t(n) + 3);
}

TEST_F(DataPackage, CompressedBlocksAndTheHeadersMask) {
    obj_.compressed_mask = 0;
    const std::string p = pack({0, 2}, 1);
    // The mask of the packed copy differs from the component's own: the header carries 0005, bits
    // 0 and 2, while the object in memory stays at 0.
    EXPECT_EQ(0, obj_.compressed_mask);
    EXPECT_NE(std::string::npos, p.find("1 101 0007 0005 0000 40 60 17 ABCD"));
    // Category 2 is block 3, and the numbers are not closed up: with categories 0 and 2 there are
    // blocks 1 and 3 and no 2.
    const size_t third = p.find("\r\n3 \xAELST\xAF ");
    ASSERT_NE(std::string::npos, third);
    const size_t content = p.find("\r\n", third + 2) + 2;
    EXPECT_EQ("C\xFE_LST.#C# ", p.substr(content, 11));
    EXPECT_NE(std::string::npos, p.find("\r\n1 \xAE" "DEF\xAF "));
    EXPECT_EQ(std::string::npos, p.find("\r\n2 \xAE"));
    // The files stay as they were; no work file is left.
    EXPECT_TRUE(exists(f("ABCD.kvl")));
    EXPECT_FALSE(exists(f("ABCD_LST.#C#")));
    EXPECT_FALSE(exists(temp_ + "/PACKTEMP.PCK"));
    EXPECT_FALSE(exists(temp_ + "/HEADER.PCK"));
    // A category compressed already goes as its archive without compress.
    DATA_CONDITION dc = table({2});
    Compress_Chosen_Categories(&dc);
    // Bit 2 is set by hand, so that the component counts as already compressed before it is
    // packed.
    obj_.compressed_mask = 4;
    const std::string q = pack({2});
    const size_t block = q.find("\r\n3 \xAELST\xAF ");
    EXPECT_EQ("C\xFE_LST.#C# ", q.substr(q.find("\r\n", block + 2) + 2, 11));
}

// A large category, compressed and uuencoded: decoded again, its archive
// holds the code stream that the reference coder (written apart from the
// desktop's) makes of the file, and the archive expands to the file.
TEST_F(DataPackage, LargeCompressedUuencodedPackageHoldsTheReferenceStream) {
    // Random bytes fill the dictionary with misses; a small alphabet after
    // them runs on the full dictionary.
    const std::string data = random_bytes(700000, 31) + random_bytes(800000, 32, 5);
    put("ABCD.ERG", data);
    // The category would otherwise bring a second entry into the archive, and the comparison with
    // a single code stream would fail.
    std::filesystem::remove(f("ABCD07.DAT"));
    set_mtime(f("ABCD.ERG"), 2024, 7, 14, 15, 30, 0);
    Forget_Folder_Listings();
    obj_.compressed_mask = 0;
    const std::string uu = pack({1}, 1, 1);
    EXPECT_EQ(0u, uu.find("\r\nbegin 666 QVE-Postpack\r\n"));
    ASSERT_EQ(1, Uudecode_Package_File(pack_path().c_str()));
    const std::string p = read_file(pack_path());
    const std::string head = "C\xFE_ERG.#C# ";
    const size_t at = p.find(head);
    ASSERT_NE(std::string::npos, at);
    const size_t line_end = p.find('\n', at);
    const size_t size = std::stoul(p.substr(at + head.size(), line_end - at - head.size()));
    const std::string archive = p.substr(line_end + 1, size);
    // substr returns less when the text ends early, so equal lengths prove that the whole archive
    // is there.
    ASSERT_EQ(size, archive.size());
    uint16_t date = 0, time = 0;
    ASSERT_EQ(1, Read_File_Dos_Time(f("ABCD.ERG").c_str(), &date, &time));
    // The null byte that ends the entry's head is added as a string of length 1; a literal "\0"
    // would add nothing.
    const std::string entry = ".ERG*" + std::to_string(date) + " " + std::to_string(time) + std::string(1, '\0');
    write_file(dir_ / "large.in", data);
    const std::string cmd = "python3 '" + script("lzw_ref.py") + "' enc '" + (dir_ / "large.in") + "' '" +
                            (dir_ / "large.out") + "'";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    EXPECT_TRUE(archive == entry + read_file(dir_ / "large.out"));
    // The archive's tail is the date line of the entry.
    EXPECT_EQ('\xF0', p[line_end + 1 + size]);
    // And the desktop expands it back into the file.
    std::filesystem::remove(f("ABCD.ERG"));
    write_file(f("ABCD_ERG.#C#"), archive);
    ASSERT_EQ(1, Expand_Category_Archive("ABCD_ERG.#C#"));
    EXPECT_TRUE(read_file(f("ABCD.ERG")) == data);
    EXPECT_TRUE(desk_messages().empty());
}

TEST_F(DataPackage, KeyValuesAsTheSheetShowsThem) {
    struct Case {
        const char* what;
        std::string text;
        // Expected results. A package with an SRV line is recognised but not loadable here, and
        // the text without the first line is no package, though it still counts as opened.
        int package, loadable;
        const char* srv;
    } cases[] = {
        {"details", "QVE-PostPack V1\r\nSRV=DETAILS\r\nAPP=3\r\nEND#\r\n", 1, 0, "DETAILS"},
        {"duno", "QVE-PostPack V1\nSRV=R7-DUNO\nEND#\n", 1, 0, "R7-DUNO"},
        {"other", "QVE-PostPack V1\r\nTYP=EC-Anwendungsdokument\r\nSRV=Annexpultor\r\nEND#\r\n", 1, 0, "Annexpultor"},
        {"plain", "Hallo\r\n", 0, 0, ""},
        {"component", "QVE-PostPack V1\r\nOBJ=erst\r\nOBJ=zweit\r\nCTS= 3\r\nXYZ=?\r\nEND#\r\nOBJ=danach\r\n", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir_ / "p", c.text);
        PACKAGE_INFO info;
        // The blanks around the path are deliberate: the reader must take them off before it opens
        // the file.
        Read_Package_Info((" " + (dir_ / "p") + " ").c_str(), &info);
        EXPECT_EQ(1, info.opened);
        EXPECT_EQ(c.package, info.is_package);
        EXPECT_EQ(c.loadable, info.loadable);
        EXPECT_EQ(c.srv, info.srv);
        if (std::string(c.what) == "component") {
            // Of a repeated key the last value counts, but nothing after END# is read, so neither
            // "erst" nor "danach" may appear.
            EXPECT_EQ("zweit", info.obj);
        }
    }
    std::string many = "QVE-PostPack V1\r\n";
    for (int i = 1; i <= 17; ++i)
        many += "CNM=K" + std::to_string(i) + "\r\n";
    for (int i = 1; i <= 40; ++i)
        many += "CVR=V" + std::to_string(i) + "\r\n";
    many += "END#\r\n";
    write_file(dir_ / "p", many);
    PACKAGE_INFO info;
    Read_Package_Info((dir_ / "p").c_str(), &info);
    // A full list keeps its size and its last place is overwritten: K16 gives way to K17 at index
    // 15, and in the same way V39 gives way to V40 at index 38.
    ASSERT_EQ(16u, info.cnm.size());
    EXPECT_EQ("K15", info.cnm[14]);
    EXPECT_EQ("K17", info.cnm[15]);
    ASSERT_EQ(39u, info.cvr.size());
    EXPECT_EQ("V38", info.cvr[37]);
    EXPECT_EQ("V40", info.cvr[38]);
    // Values beyond the store of 10,000 bytes end the reading.
    std::string big = "QVE-PostPack V1\r\n";
    for (int i = 0; i < 60; ++i)
        big += "CVR=" + std::string(200, char('a' + i % 26)) + "\r\n";
    big += "OBJ=spaet\r\nEND#\r\n";
    write_file(dir_ / "p", big);
    Read_Package_Info((dir_ / "p").c_str(), &info);
    // The name comes after the values that fill the store, so it is never reached.
    EXPECT_EQ(0, info.has_obj);
    EXPECT_EQ(39u, info.cvr.size());
    // The 49th value has i = 48, and 48 % 26 = 22 is the letter w. It sits in the last place
    // because the list itself was full after 39.
    EXPECT_EQ(std::string(200, 'w'), info.cvr.back()); // the 49th value was the last that fitted
}

TEST_F(DataPackage, UuencodedTextWithoutItsClosingLineIsNotDecoded) {
    pack({0});
    ASSERT_EQ(1, Uuencode_Package_File());
    std::string uu = read_file(pack_path());
    // Cut before the closing grave accent: every data line is whole, yet without the end the text
    // counts as damaged.
    write_file(dir_ / "cut.txt", uu.substr(0, uu.find("`\r\nend")));
    EXPECT_EQ(0, Uudecode_Package_File((dir_ / "cut.txt").c_str()));
    write_file(dir_ / "none.txt", "Hallo\r\nWelt\r\n");
    EXPECT_EQ(0, Uudecode_Package_File((dir_ / "none.txt").c_str()));
    EXPECT_EQ(0, Uudecode_Package_File((dir_ / "fehlt.txt").c_str()));
    // Lines before "begin" are skipped, so a saved mail can be decoded as it is.
    write_file(dir_ / "mail.txt", "Betreff: Paket\r\n" + uu);
    EXPECT_EQ(1, Uudecode_Package_File((dir_ / "mail.txt").c_str()));
}

TEST_F(DataPackage, LoadedIntoAnEmptyFolderAsNewComponent) {
    const std::string p = pack({0, 1});
    write_file(dir_ / "a.ppd", p);
    enter("AAAA");
    DESKTOP_OBJECT* o = nullptr;
    // The 1 asks for a new component. It gets the free name AAAA and the next number, 41, since
    // the counter stood at 40.
    ASSERT_EQ(1, Load_Package((dir_ / "a.ppd").c_str(), 1, &o));
    ASSERT_NE(nullptr, o);
    EXPECT_TRUE(desk_messages().empty());
    EXPECT_STREQ("AAAA", o->name);
    EXPECT_EQ(41, o->id);
    EXPECT_EQ("41\n", read_file(desk_ + "/MAXOID.NUM"));
    EXPECT_EQ("Eingabe 1\n", read_file(f("AAAA.DEF")));
    EXPECT_TRUE(read_file(f("AAAA.ERG")) == read_file(root_ + "/ABCD.ERG"));
    EXPECT_EQ("", read_file(f("AAAA07.DAT")));
    // The list file was not among the packed categories, so it must not appear.
    EXPECT_FALSE(exists(f("AAAA.kvl")));
    EXPECT_EQ(mtime_of(root_ + "/ABCD.DEF"), mtime_of(f("AAAA.DEF")));
    EXPECT_EQ(mtime_of(root_ + "/ABCD.ERG"), mtime_of(f("AAAA.ERG")));
    EXPECT_EQ(mtime_of(root_ + "/ABCD07.DAT"), mtime_of(f("AAAA07.DAT")));
    EXPECT_EQ("", read_file(f("AAAA.MSK")));
    // The history that travelled comes first and the loader's own lines are added after it.
    EXPECT_EQ("Mo 04.03.2024 (09:12) - Bauteil angelegt\n"
              "Sa 09.03.2024 (17:00) - --------------------------------------\n"
              "Sa 09.03.2024 (17:00) - als Paket vom QVE-Paketservice geladen\n"
              "Sa 09.03.2024 (17:00) - --------------------------------------\n",
              read_file(f("AAAA.HIS")));
    ASSERT_EQ(1, Write_Desktop_Index(0));
    // The class and the 0007 come from the package; number, name and the pair 50 50 are given by
    // the loader. The index ends its lines with LF, the packed header with CRLF.
    EXPECT_EQ("1 101 0007 0000 0000 50 50 41 AAAA \xAE" "Dachtr\x84ger\xAF\n", read_file(f("#DESKTOP")));
    EXPECT_FALSE(exists(temp_ + "/PACKTEMP.PCK"));
}

TEST_F(DataPackage, SymbolLayersTravelWithThePackage) {
    MASK_LAYER layer{};
    layer.colour = 9;
    for (int i = 0; i < 256; ++i)
        layer.words[i] = uint16_t(i * 257);
    obj_.layers = &layer;
    obj_.layer_count = 1;
    // No category is chosen: the symbol is part of the header and travels without any files.
    write_file(dir_ / "a.ppd", pack({}));
    obj_.layers = nullptr;
    enter("AAAB");
    DESKTOP_OBJECT* o = nullptr;
    ASSERT_EQ(1, Load_Package((dir_ / "a.ppd").c_str(), 1, &o));
    ASSERT_NE(nullptr, o);
    ASSERT_EQ(1, o->layer_count);
    EXPECT_EQ(9, o->layers->colour);
    EXPECT_EQ(0, std::memcmp(layer.words, o->layers->words, sizeof layer.words));
    EXPECT_EQ(0, o->compressed_mask);
    Write_Desktop_Index(0);
}

TEST_F(DataPackage, TemplateKeepsNameAndMasksLessAbsentCategories) {
    const std::string p = pack({0, 2});
    write_file(dir_ / "t.ppd", p);
    enter("AAAC");
    DESKTOP_OBJECT* z = New_Desk_Object("<empty>");
    std::strcpy(z->name, "ZZZZ");
    std::strcpy(z->display_name, "Vorlage alt");
    z->kind = 1, z->sub = 101, z->id = 3;
    z->changed_mask = 0x0003, z->compressed_mask = 0x000C;
    // The template loader is given no object; it fills the one this global points to.
    Active_Desk_Object = z;
    ASSERT_EQ(1, Load_Template_Package((dir_ / "t.ppd").c_str()));
    EXPECT_STREQ("ZZZZ", z->name);
    EXPECT_STREQ("Dachtr\x84ger", z->display_name);
    EXPECT_EQ(0x0003, z->changed_mask);
    // Bits 2 and 3 were set. Category 3 did not come with the package, so its bit goes: 0x000C
    // becomes 0x0004. The changed mask keeps both its bits.
    EXPECT_EQ(0x0004, z->compressed_mask);
    EXPECT_EQ("Eingabe 1\n", read_file(f("ZZZZ.DEF")));
    EXPECT_EQ("Liste\n", read_file(f("ZZZZ.kvl")));
    EXPECT_NE(std::string::npos, read_file(f("ZZZZ.HIS")).find("aus Vorlagenverwaltung geladen"));
    // An existing component keeps its number, so the counter does not move.
    EXPECT_EQ("40\n", read_file(desk_ + "/MAXOID.NUM"));
    Write_Desktop_Index(0);
}

TEST_F(DataPackage, MappedClassRebuildsTheCompressedMask) {
    obj_.sub = 555;
    write_file(dir_ / "m.ppd", pack({0}, 1));
    enter("AAAD");
    // An archive that lies in the folder already and is not in the package. It decides whether the
    // mask comes from the header or from the folder.
    write_file(f("AAAA_LST.#C#"), "");
    DESKTOP_OBJECT* o = nullptr;
    ASSERT_EQ(1, Load_Package((dir_ / "m.ppd").c_str(), 1, &o));
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(101, o->sub);
    EXPECT_EQ(Find_Program_Class(101), o->class_entry);
    EXPECT_TRUE(exists(f("AAAA_DEF.#C#")));
    // Bit 0 for the archive that was loaded and bit 2 for the one found in the folder; the header
    // alone would have given 0x0001.
    EXPECT_EQ(0x0005, o->compressed_mask);
    Write_Desktop_Index(0);
}

TEST_F(DataPackage, EntryWithoutTimeTextKeepsTheFilesTime) {
    const std::string line = "1 101 0001 0000 0000 1 1 9 QQQQ \xAEohne Zeit\xAF";
    // After "abc" comes 0xFE at once, the start of the next entry, where a time text would begin
    // with 0xF0. The loader must look at this byte before it reads a time.
    write_file(dir_ / "h.ppd", handmade(line, block(1, "DEF", "U\xFE.DEF 3\nabc\xFE.ERG 2\nok")));
    enter("AAAE");
    const long long before = (long long)::time(nullptr);
    ASSERT_EQ(1, Load_Package((dir_ / "h.ppd").c_str(), 1));
    EXPECT_TRUE(desk_messages().empty());
    EXPECT_EQ("abc", read_file(f("AAAA.DEF")));
    EXPECT_EQ("ok", read_file(f("AAAA.ERG")));
    // Two seconds of slack allow for the coarser clock of the file system.
    EXPECT_GE(mtime_of(f("AAAA.DEF")), before - 2);
    Write_Desktop_Index(0);
}

TEST_F(DataPackage, BrokenPackagesAreReadWithinTheirBounds) {
    const std::string line = "1 101 0001 0000 0000 1 1 9 QQQQ \xAEkaputt\xAF";
    // Each case lists the files that must and must not exist afterwards and the number of
    // unpacking errors. Loading succeeds in every case: a bad entry costs itself, not the package.
    // An entry of 50 bytes in a shorter block still leaves its file, and the next block is found
    // by the block's own size.
    struct Case {
        const char* what;
        std::string blocks;
        std::vector<const char*> made;
        std::vector<const char*> not_made;
        int errors;
    } cases[] = {
        {"names outside the folder",
         block(1, "DEF", "U\xFE/../../X 3\nabc\xF0 0 0 \xF0\xFE\\Y 1\nb\xFE.DEF 2\nok") +
             block(2, "ERG", "U\xFE:Z 1\nz\xFE.ERG 1\ne"),
         {"AAAA.DEF", "AAAA.ERG"}, {"AAAA:Z"}, 3},
        {"entry longer than its block", block(1, "DEF", "U\xFE.DEF 50\nkurz") + block(2, "ERG", "U\xFE.ERG 1\ne"),
         {"AAAA.DEF", "AAAA.ERG"}, {}, 1},
        {"head without size", block(1, "DEF", "U\xFE.DEF\nx") + block(2, "ERG", "U\xFE.ERG 1\ne"),
         {"AAAA.ERG"}, {"AAAA.DEF"}, 1},
        {"short name too long", block(1, "DEFX", "U\xFE.DEF 1\nd"), {}, {"AAAA.DEF"}, 0},
        {"name of 300 bytes", block(1, "DEF", "U\xFE" + std::string(300, 'N') + " 1\nd"), {}, {}, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desk_messages().clear();
        // A folder of its own for each case, B0XX, B1XX and so on, so that files from one cannot
        // satisfy the next.
        const std::string sub = "B" + std::to_string(n++) + "XX";
        write_file(dir_ / "b.ppd", handmade(line, c.blocks));
        enter(sub.c_str());
        DESKTOP_OBJECT* o = nullptr;
        ASSERT_EQ(1, Load_Package((dir_ / "b.ppd").c_str(), 1, &o));
        int errors = 0;
        for (const std::string& m : desk_messages())
            errors += m == "Fehler beim Entpacken";
        EXPECT_EQ(c.errors, errors);
        for (const char* m : c.made)
            EXPECT_TRUE(exists(f(m))) << m;
        for (const char* m : c.not_made)
            EXPECT_FALSE(exists(f(m))) << m;
        EXPECT_FALSE(exists(dir_ / "X"));
        EXPECT_FALSE(exists(root_ + "/X"));
        Write_Desktop_Index(0);
    }
    // A package without its header, or not a package at all, makes nothing.
    desk_messages().clear();
    // The cases above have used up numbers, so the counter is compared with its present text and
    // not with a fixed one.
    const std::string counter = read_file(desk_ + "/MAXOID.NUM");
    write_file(dir_ / "k.ppd", "QVE-PostPack V1\r\nEND#\r\n");
    enter("KEIN");
    EXPECT_EQ(0, Load_Package((dir_ / "k.ppd").c_str(), 1));
    EXPECT_EQ(0, Load_Package((dir_ / "fehlt.ppd").c_str(), 1));
    EXPECT_FALSE(exists(f("AAAA.MSK")));
    EXPECT_EQ(nullptr, DESKV.head);
    EXPECT_EQ(counter, read_file(desk_ + "/MAXOID.NUM"));
}

TEST_F(DataPackage, FileThatCannotBeCreatedEndsTheLoadWithoutAnObject) {
    write_file(dir_ / "a.ppd", pack({0, 1}));
    enter("AAAF");
    // A folder in the way of the first entry's file.
    std::filesystem::create_directories(f("AAAA.DEF"));
    EXPECT_EQ(0, Load_Package((dir_ / "a.ppd").c_str(), 1));
    ASSERT_FALSE(desk_messages().empty());
    EXPECT_EQ("Die Datei", desk_messages()[0]);
    EXPECT_EQ("AAAA.DEF", desk_messages()[1]);
    EXPECT_FALSE(exists(f("AAAA.MSK")));
    EXPECT_FALSE(exists(f("AAAA.HIS")));
    EXPECT_EQ(nullptr, DESKV.head);
    // A number is not used up by a load that fails.
    EXPECT_EQ("40\n", read_file(desk_ + "/MAXOID.NUM"));
}

TEST_F(DataPackage, CompressionErrorGivesNoPackage) {
    // Random bytes do not shrink, so the archive of 300000 bytes must break the limit of 100000.
    // The file is made before the limit applies, as it would exceed it too.
    put("ABCD.ERG", random_bytes(300000, 5));
    const int code = run_with_file_limit(100000, [this] {
        Data_Condition = table({0, 1});
        if (Write_Package(1, 0) != 0) return 3;
        if (desk_messages().empty() || desk_messages()[0] != "Warnung") return 4;
        return 0;
    });
    EXPECT_EQ(0, code);
    EXPECT_FALSE(exists(pack_path()));
    EXPECT_FALSE(exists(temp_ + "/PACKTEMP.PCK"));
    EXPECT_EQ(0, obj_.compressed_mask);
    // The same size and seed give the same bytes again, so no copy of the original is needed.
    EXPECT_TRUE(read_file(f("ABCD.ERG")) == random_bytes(300000, 5));
}

TEST_F(DataPackage, CadFilesTravelToTheDesksCadFolderUnderTheNewId) {
    def("ZEICHNER", "APP0102.DEF",
        "#NAME\n«Zeichner»\n#SERVICE\n«Plan»\n«X.MSK»\n«*»\n«Plan»\n2\n"
        "DEF «Eingabedaten» { *.DEF }\nCAD «Zeichnungen» { *.DWG }\n-\n");
    Load_Program_Registry();
    obj_.sub = 102;
    obj_.id = 15;
    // Looked up only after the registry has been loaded, since class 102 comes from the definition
    // written above.
    obj_.class_entry = Find_Program_Class(102);
    const std::string cad = desk_ + "/CAD";
    write_file(cad + "/15.DWG", random_bytes(3000, 6));
    write_file(cad + "/15_Schnitt.DWG", "Schnitt");
    // Starts with the same digits but belongs to number 150; matching on "15" alone would pack it
    // too.
    write_file(cad + "/150.DWG", "fremd");
    // Compression asked for: the drawings travel as they are all the same.
    const std::string p = pack({0, 1}, 1);
    EXPECT_NE(std::string::npos, p.find("\r\n2 \xAE" "CAD\xAF "));
    EXPECT_NE(std::string::npos, p.find("U\xFE.DWG 3000\n"));
    EXPECT_EQ(std::string::npos, p.find("fremd"));
    write_file(dir_ / "c.ppd", p);
    enter("AAAK");
    DESKTOP_OBJECT* o = nullptr;
    ASSERT_EQ(1, Load_Package((dir_ / "c.ppd").c_str(), 1, &o));
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(41, o->id);
    EXPECT_EQ(read_file(cad + "/15.DWG"), read_file(cad + "/41.DWG"));
    // Only the number in front is exchanged, 15 for 41; the rest of the name stays.
    EXPECT_EQ("Schnitt", read_file(cad + "/41_Schnitt.DWG"));
    EXPECT_FALSE(exists(f("AAAA.DWG")));
    EXPECT_TRUE(exists(f("AAAA_DEF.#C#")));
    EXPECT_EQ(1, o->compressed_mask);
    Write_Desktop_Index(0);
}

TEST_F(DataPackage, PlantedLinksAreReplacedNeverWrittenThrough) {
    // Files outside the desk, and links to them under the names that the
    // loader, the archive unpacker and the work files in TEMP write.
    const std::string outside = dir_ / "aussen", shared = dir_ / "hart";
    write_file(outside, "fremd");
    write_file(shared, "geteilt");
    auto plant = [&](const std::string& at) {
        // create_symlink fails on a name that exists. remove takes away a link itself and not its
        // target, and does nothing when there is no such file.
        std::filesystem::remove(at);
        std::filesystem::create_symlink(outside, at);
    };
    auto untouched = [&] {
        EXPECT_EQ("fremd", read_file(outside));
        EXPECT_EQ("geteilt", read_file(shared));
    };
    auto regular = [](const std::string& at) {
        struct stat st;
        // lstat looks at the name itself where stat would follow a link. A link count of 1 shows
        // that the file is no longer shared with another name.
        return ::lstat(at.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    };
    // The results kept compressed: they travel as their archive.
    const std::string erg = read_file(f("ABCD.ERG"));
    DATA_CONDITION dc = table({1});
    Compress_Chosen_Categories(&dc);
    obj_.compressed_mask = 2;
    Forget_Folder_Listings();
    for (const char* work : {"POSTPACK.PCK", "HEADER.PCK", "PACKTEMP.PCK", "POSTPACK.UUE"})
        plant(temp_ + "/" + work);
    const std::string p = pack({0, 1}, 0, 1);
    untouched();
    EXPECT_TRUE(regular(pack_path()));
    EXPECT_EQ(0u, p.find("\r\nbegin 666 QVE-Postpack\r\n"));
    // The package is copied away first, because its own path becomes a link below.
    write_file(dir_ / "t.ppd", p);
    plant(temp_ + "/POSTPACK.DEC");
    plant(pack_path());
    ASSERT_EQ(1, Uudecode_Package_File((dir_ / "t.ppd").c_str()));
    untouched();
    EXPECT_TRUE(regular(pack_path()));

    // The package loaded into the component ZZZZ (as "--into ZZZZ" does):
    // its symbol, history, input file and archive have links or a shared
    // file in their way.
    enter("AAAL");
    DESKTOP_OBJECT* z = New_Desk_Object("<empty>");
    std::strcpy(z->name, "ZZZZ");
    z->kind = 1, z->sub = 101, z->id = 3;
    Active_Desk_Object = z;
    for (const char* name : {"ZZZZ.MSK", "ZZZZ.HIS", "ZZZZ_ERG.#C#"}) plant(f(name));
    // A hard link cannot be told from a plain file by its type. Writing into it in place would
    // change "geteilt", so the loader has to put a new file under the name.
    std::filesystem::create_hard_link(shared, f("ZZZZ.DEF"));
    // With 0 the loader fills Active_Desk_Object and makes no new component.
    ASSERT_EQ(1, Load_Package(pack_path().c_str(), 0));
    untouched();
    for (const char* name : {"ZZZZ.MSK", "ZZZZ.HIS", "ZZZZ_ERG.#C#", "ZZZZ.DEF"})
        EXPECT_TRUE(regular(f(name))) << name;
    EXPECT_EQ("Eingabe 1\n", read_file(f("ZZZZ.DEF")));
    EXPECT_NE(std::string::npos, read_file(f("ZZZZ.HIS")).find("aus Vorlagenverwaltung geladen"));

    // The archive expanded over a link named like its member.
    plant(f("ZZZZ.ERG"));
    ASSERT_EQ(1, Expand_Category_Archive("ZZZZ_ERG.#C#"));
    untouched();
    EXPECT_TRUE(regular(f("ZZZZ.ERG")));
    // The bytes were read before the category was compressed, so this covers the whole way through
    // archive, package, encoding and expansion.
    EXPECT_EQ(erg, read_file(f("ZZZZ.ERG")));
    Write_Desktop_Index(0);
}

} // namespace deskdata_package_test
