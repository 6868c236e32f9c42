// The template store: a stored template against golden bytes (package,
// symbol, index), the choice of the next number, a class without input
// data, two templates of one name, a store that cannot be made, and the
// loading of the package that the chooser named.
#include "deskdata_test_util.h"
#include "templates.h"

#include "plat/path.h"

namespace templates_test {

using namespace deskdata_test;

namespace fs = std::filesystem;

const char* const SYMBOL_TEXT = "1\n"
                                "ffff ffff ffff ffff 8001 8001 8001 8001\n"
                                "4\n"
                                "0 0 0 0 7ffe 7ffe 7ffe 7ffe\n";

class TemplateStore : public DataFolder {
  protected:
    void SetUp() override {
        DataFolder::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Class 17 with input data, class 18 without.
        def("STAB", "APP0017.DEF",
            "#NAME\n«Stab»\n#SERVICE\n«Stabwerk»\n«X.MSK»\n«*»\n«Stab»\n2\n"
            "DEF «Eingabedaten» { *.DEF }\nERG «Ergebnisse» { *.ERG }\n-\n");
        def("PLAN", "APP0018.DEF",
            "#NAME\n«Plan»\n#SERVICE\n«Planwerk»\n«X.MSK»\n«*»\n«Plan»\n1\nERG «Ergebnisse» { *.ERG }\n-\n");
        Load_Program_Registry();
        write_file(data_ + "/VERSION", "QVE - Version: 7.2\n");
        QVESetEnv("NAME", cp850("Büro").c_str(), 1);
        ram_ = desk_ + "/RAM";
        fs::create_directories(ram_);
        QVESetEnv("DRAM", ram_.c_str(), 1);
        obj_.sub = 17;
        obj_.class_entry = Find_Program_Class(17);
        ASSERT_NE(obj_.class_entry, nullptr);
        put("ABCD.DEF", "Stab 1\nL = 6.0\n");
        put("ABCD.ERG", "Ergebnis\n");
        put("ABCD.msk", SYMBOL_TEXT);
        set_mtime(f("ABCD.DEF"), 2024, 3, 4, 9, 12, 30);
        Forget_Folder_Listings();
    }
    void TearDown() override {
        QVESetEnv("DRAM", nullptr, 1);
        QVESetEnv("NAME", nullptr, 1);
        DataFolder::TearDown();
    }
    std::string store(int class_no) const { return ram_ + "/Templates/" + std::to_string(class_no); }
    // The package with the project folder's path replaced.
    std::string normalised(std::string p) const {
        const std::string folder = plat_path_from_native(folder_);
        for (size_t at; (at = p.find(folder)) != std::string::npos;)
            p.replace(at, folder.size(), "@ORDNER@");
        return p;
    }
    ::testing::AssertionResult golden(const std::string& bytes, const char* name) const {
        const std::string path = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/templates/" + name;
        if (std::getenv("TROVWRITEGOLDEN") && !exists(path)) {
            fs::create_directories(fs::path(path).parent_path());
            write_file(path, bytes);
        }
        if (read_file(path) == bytes) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name << " differs:\n" << bytes;
    }
    std::string ram_;
};

TEST_F(TemplateStore, StoredTemplateEqualsItsGoldenBytes) {
    ASSERT_EQ(1, Store_Active_Template(cp850("  Dachträger Einfeld  ").c_str(),
                                       cp850("Einfeldträger für ein Satteldach,\nSpannweite 6,0 m.\n").c_str()));
    EXPECT_TRUE(golden(normalised(read_file(store(17) + "/1.ppd")), "1.ppd"));
    EXPECT_TRUE(golden(read_file(store(17) + "/1.msk"), "1.msk"));
    EXPECT_EQ(SYMBOL_TEXT, read_file(store(17) + "/1.msk"));
    EXPECT_TRUE(golden(read_file(store(17) + "/index.17"), "index.17"));
    // Only the input data, the package's temporary file gone.
    const std::string p = read_file(store(17) + "/1.ppd");
    EXPECT_NE(std::string::npos, p.find("Stab 1\nL = 6.0\n"));
    EXPECT_EQ(std::string::npos, p.find("Ergebnis\n"));
    EXPECT_FALSE(exists(temp_ + "/POSTPACK.PCK"));
    EXPECT_TRUE(desk_messages().empty());
}

TEST_F(TemplateStore, NextNumberIsTheSmallestNotListed) {
    const struct {
        const char* index;
        int next;
    } cases[] = {
        {"\n1.ppd\n\xAE" "a\xAF\nTXB1\n\xAE" "a\xAF\n\n3.ppd\n\xAE" "b\xAF\nTXB1\n\xAE" "b\xAF\n"
         "\n2.ppd\n\xAE" "c\xAF\nTXB1\n\xAE" "c\xAF\n",
         4},
        {"\n2.ppd\n\xAE" "a\xAF\nTXB1\n\xAE" "a\xAF\n\n3.ppd\n\xAE" "b\xAF\nTXB1\n\xAE" "b\xAF\n", 1},
        // CR LF line ends count; a longer line does not.
        {"\r\n1.ppd\r\n\r\n2.ppdx\r\n12\r\n", 2},
        {"", 1},
    };
    const std::string index = dir_ / "index.17";
    for (const auto& c : cases) {
        write_file(index, c.index);
        EXPECT_EQ(c.next, Next_Template_Number(index.c_str())) << c.index;
    }
    EXPECT_EQ(1, Next_Template_Number((dir_ / "fehlt").c_str()));
}

TEST_F(TemplateStore, ClassWithoutInputDataGivesAPackageWithoutBlocks) {
    obj_.sub = 18;
    obj_.class_entry = Find_Program_Class(18);
    ASSERT_EQ(1, Store_Active_Template("Plan", "\n"));
    const std::string p = read_file(store(18) + "/1.ppd");
    EXPECT_NE(std::string::npos, p.find("CTS= 0\r\n"));
    // The header block is the last thing in it.
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ("\xFE\r\n", p.substr(p.size() - 3));
    EXPECT_EQ(std::string::npos, p.find("Ergebnis"));
}

TEST_F(TemplateStore, TwoTemplatesOfOneNameGetTwoEntries) {
    ASSERT_EQ(1, Store_Active_Template("Stab", "eins"));
    put("ABCD.DEF", "Stab 2\n");
    ASSERT_EQ(2, Store_Active_Template("Stab", "zwei"));
    EXPECT_EQ("\n1.ppd\n\xAEStab\xAF\nTXB4\n\xAE" "eins\xAF\n\n2.ppd\n\xAEStab\xAF\nTXB4\n\xAE" "zwei\xAF\n",
              read_file(store(17) + "/index.17"));
    EXPECT_NE(std::string::npos, read_file(store(17) + "/1.ppd").find("Stab 1\n"));
    EXPECT_NE(std::string::npos, read_file(store(17) + "/2.ppd").find("Stab 2\n"));
    // A number freed in the index is used again; its old files replaced.
    write_file(store(17) + "/index.17", "\n2.ppd\n\xAEStab\xAF\nTXB4\n\xAE" "zwei\xAF\n");
    put("ABCD.DEF", "Stab 3\n");
    ASSERT_EQ(1, Store_Active_Template("Stab", "drei"));
    EXPECT_NE(std::string::npos, read_file(store(17) + "/1.ppd").find("Stab 3\n"));
}

TEST_F(TemplateStore, NoStoreNoObjectNothingStored) {
    // The desk's RAM folder is missing: nothing stored, nothing said.
    QVESetEnv("DRAM", (dir_ / "fehlt/RAM").c_str(), 1);
    EXPECT_EQ(0, Store_Active_Template("Stab", "x"));
    EXPECT_FALSE(exists(dir_ / "fehlt"));
    EXPECT_TRUE(desk_messages().empty());
    QVESetEnv("DRAM", ram_.c_str(), 1);
    // A folder is no component.
    obj_.kind = DESK_KIND_FOLDER;
    EXPECT_EQ(0, Store_Active_Template("Stab", "x"));
    Active_Desk_Object = nullptr;
    EXPECT_EQ(0, Store_Active_Template("Stab", "x"));
    EXPECT_FALSE(exists(store(17)));
}

TEST_F(TemplateStore, ChosenTemplateIsLoadedIntoTheActiveComponent) {
    ASSERT_EQ(1, Store_Active_Template("Stab", "eins"));
    // The new component ZZZZ of class 17 in another folder.
    const std::string other = root_ + "/NEU";
    fs::create_directories(other);
    ASSERT_EQ(0, chdir(other.c_str()));
    std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s\\NEU", root_.c_str());
    DESKV.depth = 1;
    Read_Desktop_Index();
    DESKTOP_OBJECT* z = New_Desk_Object("<empty>");
    std::strcpy(z->name, "ZZZZ");
    std::strcpy(z->display_name, "neu");
    z->kind = 1, z->sub = 17, z->id = 3;
    z->class_entry = Find_Program_Class(17);
    Active_Desk_Object = z;
    write_file(other + "/ZZZZ.DEF", "vorher\n");
    // No result file: nothing changes.
    EXPECT_EQ(0, Load_Chosen_Template());
    EXPECT_EQ("vorher\n", read_file(other + "/ZZZZ.DEF"));
    EXPECT_STREQ("neu", z->display_name);
    // The chooser's line: loaded, the file gone.
    const std::string result = temp_ + "/Template.17";
    write_file(result, plat_path_from_native(store(17)) + "\\1.ppd\r\n");
    EXPECT_EQ(1, Load_Chosen_Template());
    EXPECT_FALSE(exists(result));
    EXPECT_STREQ("ZZZZ", z->name);
    EXPECT_EQ("Stab 1\nL = 6.0\n", read_file(other + "/ZZZZ.DEF"));
    EXPECT_NE(std::string::npos, read_file(other + "/ZZZZ.HIS").find("aus Vorlagenverwaltung geladen"));
    // A line without line end loses nothing of its path.
    write_file(other + "/ZZZZ.DEF", "vorher\n");
    write_file(result, plat_path_from_native(store(17)) + "\\1.ppd");
    EXPECT_EQ(1, Load_Chosen_Template());
    EXPECT_EQ("Stab 1\nL = 6.0\n", read_file(other + "/ZZZZ.DEF"));
    // Without an active component the result file stays for later.
    write_file(result, "x\n");
    Active_Desk_Object = nullptr;
    EXPECT_EQ(0, Load_Chosen_Template());
    EXPECT_TRUE(exists(result));
    Write_Desktop_Index(0);
}

// A chooser that cannot be started is named; nothing was chosen.
TEST_F(TemplateStore, MissingChooserIsReported) {
    EXPECT_EQ(0, Run_Template_Chooser(obj_.class_entry, 17));
    ASSERT_FALSE(desk_messages().empty());
    EXPECT_EQ("Die Vorlagenauswahl kann nicht gestartet werden:", desk_messages()[0]);
}

// "Vorlage laden": the chooser of EXEC (here a script that answers as the
// chooser does) gets class number, class name and program name and ends
// with 1; its choice is then loaded into the component.
TEST_F(TemplateStore, ChooserRunAndItsChoiceLoaded) {
    ASSERT_EQ(1, Store_Active_Template("Stab", "eins"));
    const std::string chooser = exec_ + "/Template";
    write_file(chooser, "#!/bin/sh\n"
                        "printf '%s|' \"$@\" > \"$TEMP/args.txt\"\n"
                        "printf '%s\\n' \"$DRAM/Templates/$1/1.ppd\" > \"$TEMP/Template.$1\"\n"
                        "exit 1\n");
    fs::permissions(chooser, fs::perms::owner_all);
    put("ABCD.DEF", "vorher\n");
    EXPECT_EQ(1, Run_Template_Chooser(obj_.class_entry, 17));
    EXPECT_EQ("17|Stabwerk|Stab|", read_file(temp_ + "/args.txt"));
    EXPECT_EQ(1, Load_Chosen_Template());
    EXPECT_EQ("Stab 1\nL = 6.0\n", read_file(f("ABCD.DEF")));
    EXPECT_FALSE(exists(temp_ + "/Template.17"));
    // Without a bound class: "unbekannt" for both names.
    EXPECT_EQ(1, Run_Template_Chooser(nullptr, 4));
    EXPECT_EQ("4|unbekannt|unbekannt|", read_file(temp_ + "/args.txt"));
    EXPECT_TRUE(desk_messages().empty());
}

} // namespace templates_test
