// Settings keys, user strings and the string reading rules on a private
// registry folder.
#include "qvereg.h"

#include "plat/env.h"
#include "plat/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Each test runs against a registry folder of its own: SetUp makes an empty directory and points
// TROVREGISTRY at it, TearDown restores the variable and deletes the directory. No settings key
// exists at the start, so a test that needs the user key calls make_user_key or stores something
// with put first.
class RegSet : public ::testing::Test {
protected:
    std::string dir;
    std::string old_registry;
    // Tells an unset variable from one set to an empty text; old_registry alone would be empty in
    // both cases.
    bool had_registry = false;
    void SetUp() override {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/trov-regset-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The old value must be read before the variable is overwritten, or TearDown would put the
        // temporary folder back.
        had_registry = plat_env_get("TROVREGISTRY", old_registry);
        plat_env_set("TROVREGISTRY", dir.c_str());
    }
    void TearDown() override {
        plat_env_set("TROVREGISTRY", had_registry ? old_registry.c_str() : nullptr);
        std::filesystem::remove_all(dir);
    }
    // The ASSERT here and in put leaves only the helper when it fails; the test body goes on with
    // a recorded failure.
    void make_user_key() { ASSERT_EQ(plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH"), 0); }
    // Works for a key that does not exist yet as well: the INST test below stores its value
    // without creating the key first and expects 0.
    void put(const char* name, const char* value, PLAT_REG_TYPE type = PLAT_REG_SZ,
             const char* key = "SOFTWARE\\trov-GmbH") {
        ASSERT_EQ(plat_reg_set(PLAT_HIVE_USER, key, name, type, value, true), 0);
    }
};

// User and installation settings differ only in the path: both roots are the current user's, so
// installation values need no machine-wide hive.
TEST_F(RegSet, KeyPathsAndRootsOfTheCurrentUser) {
    EXPECT_STREQ(Get_User_Key_Path(), "SOFTWARE\\trov-GmbH");
    EXPECT_STREQ(Get_Install_Key_Path(), "SOFTWARE\\trov-GmbH\\INST");
    EXPECT_STREQ(Get_User_Root_Key_Name(), "HKEY_CURRENT_USER");
    EXPECT_STREQ(Get_Install_Root_Key_Name(), "HKEY_CURRENT_USER");
    // The handles themselves are compared, so the root getters must give the same value as a
    // separate call of Open_Current_User_Key.
    EXPECT_EQ(Get_User_Root_Key(), Open_Current_User_Key());
    EXPECT_EQ(Get_Install_Root_Key(), Open_Current_User_Key());
}

// make_user_key is left out on purpose; the missing key is the condition under test.
TEST_F(RegSet, NothingIsReadOrWrittenWithoutTheKeyAndTheKeyIsNeverMade) {
    EXPECT_EQ(Open_Settings_Key(1, QVE_KEY_READ), nullptr);
    EXPECT_EQ(QVESetUserString("LastDesktop", "C:\\x"), 0);
    // Checked after the refused write, which must not have created the key as a side effect.
    EXPECT_FALSE(plat_reg_key_exists(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH"));
    char buf[16] = "untouched";
    // With the whole key missing the buffer keeps its text. This differs from a missing value
    // under an existing key, which empties the buffer, as the next test shows.
    EXPECT_EQ(QVEGetUserString("LastDesktop", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "untouched");
}

TEST_F(RegSet, UserStringsRoundTripAndBadArgumentsLeaveTheBuffer) {
    make_user_key();
    EXPECT_EQ(QVESetUserString("UseSheetOkShortKey", "1"), 1);
    char buf[32] = "x";
    EXPECT_EQ(QVEGetUserString("UseSheetOkShortKey", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "1");
    // a missing value empties the buffer
    std::strcpy(buf, "old");
    // The key exists here and only the value is absent, so the answer is 0 as before but the
    // buffer becomes empty.
    EXPECT_EQ(QVEGetUserString("Missing", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // null arguments and sizes <= 0 leave it alone
    std::strcpy(buf, "old");
    // The three calls share one check of the buffer. The value exists and holds "1", so a call
    // that ignored its size would replace "old" and be noticed.
    EXPECT_EQ(QVEGetUserString(nullptr, buf, sizeof buf), 0);
    EXPECT_EQ(QVEGetUserString("UseSheetOkShortKey", buf, 0), 0);
    EXPECT_EQ(QVEGetUserString("UseSheetOkShortKey", buf, -3), 0);
    EXPECT_STREQ(buf, "old");
    EXPECT_EQ(QVESetUserString(nullptr, "1"), 0);
    EXPECT_EQ(QVESetUserString("A", nullptr), 0);
}

// One read of the value V. A result of 0 means the text was delivered, 1 that it was not, and then
// an empty string is expected in the buffer.
struct ReadCase {
    const char* what;
    const char* value; // null: no value
    PLAT_REG_TYPE type;
    // The size told to the function, terminator included: 21 bytes take at most 20 characters. The
    // real buffer is larger, so that writes beyond the size can be seen.
    int size;
    int result;
    const char* expect;
};

TEST_F(RegSet, ReadRegistryStringRules) {
    make_user_key();
    plat_env_set("TROVREGTESTDIR", "/tmp/abc");
    // 320 characters pass the limit of 299 for an expanded text but would fit the 1000 bytes of
    // the last case, so only that limit can make it fail.
    std::string long300(320, 'L');
    const std::string forty(40, 'x');
    // TROVREGTESTDIR expands to 8 characters, so three references give 24, which do not fit into
    // 21 bytes. Such a text is refused as a whole and not cut off. The table keeps plain pointers,
    // so forty must live as long as it does.
    const ReadCase cases[] = {
        {"fits", "hello", PLAT_REG_SZ, 21, 0, "hello"},
        {"40 characters into 21 bytes", forty.c_str(), PLAT_REG_SZ, 21, 1, ""},
        {"20 characters just fit 21 bytes", "01234567890123456789", PLAT_REG_SZ, 21, 0,
         "01234567890123456789"},
        {"empty value", "", PLAT_REG_SZ, 21, 1, ""},
        {"missing", nullptr, PLAT_REG_SZ, 21, 1, ""},
        {"expanded", "%TROVREGTESTDIR%\\t", PLAT_REG_EXPAND_SZ, 64, 0, "/tmp/abc\\t"},
        {"unknown reference stays", "%TROVNOSUCHVAR%", PLAT_REG_EXPAND_SZ, 64, 0,
         "%TROVNOSUCHVAR%"},
        // short stored text whose expansion outgrows the caller's buffer
        {"expansion larger than the buffer", "%TROVREGTESTDIR%%TROVREGTESTDIR%%TROVREGTESTDIR%",
         PLAT_REG_EXPAND_SZ, 21, 1, ""},
        {"expansion longer than 299", "%TROVREGLONG%", PLAT_REG_EXPAND_SZ, 1000, 1, ""},
    };
    // May follow the table, because the table holds only the reference text; the variable has to
    // be set by the time the value is read.
    plat_env_set("TROVREGLONG", long300.c_str());
    // One handle serves all cases while put and the deletion change V through other calls, so each
    // read has to see the current value.
    QVE_HKEY key = Open_Settings_Key(1, QVE_KEY_READ);
    ASSERT_NE(key, nullptr);
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the name V, so a case without a value must remove what the case before
        // it stored.
        if (c.value) put("V", c.value, c.type);
        else plat_reg_delete_value(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "V");
        // guard bytes behind the buffer must survive
        char area[1100];
        // The fill holds no zero byte, so the terminator found by the string comparison has to
        // come from the function, in the failing cases too.
        std::memset(area, '#', sizeof area);
        int r = Read_Registry_String(key, "V", area, c.size);
        EXPECT_EQ(r, c.result);
        EXPECT_STREQ(area, c.expect);
        // With size 21 the bytes 21 to 1099 must still be '#', with size 1000 the last 100. ASSERT
        // stops at the first changed byte instead of reporting each one.
        for (int i = c.size; i < int(sizeof area); ++i) ASSERT_EQ(area[i], '#') << "byte " << i;
    }
    Close_Settings_Key(key);
    // Environment variables belong to the process and the fixture restores only TROVREGISTRY, so
    // the test clears its own.
    plat_env_set("TROVREGTESTDIR", nullptr);
    plat_env_set("TROVREGLONG", nullptr);
}

TEST_F(RegSet, TempReferenceExpandsToTheVariable) {
    make_user_key();
    std::string old;
    // TEMP is outside the fixture's care and other code in the process may use it, so it is saved
    // here and restored at the end.
    bool had = plat_env_get("TEMP", old);
    plat_env_set("TEMP", "/var/tmp/trovtemp");
    put("Pfad", "%TEMP%\\x", PLAT_REG_EXPAND_SZ);
    char buf[64];
    EXPECT_EQ(QVEGetUserString("Pfad", buf, sizeof buf), 1);
    // Only the reference is replaced; the backslash after it stays as stored, even behind a path
    // with slashes.
    EXPECT_STREQ(buf, "/var/tmp/trovtemp\\x");
    plat_env_set("TEMP", had ? old.c_str() : nullptr);
}

TEST_F(RegSet, InstallationValuesLiveInTheUsersHiveUnderInst) {
    put("TROVTOP", "/opt/trov", PLAT_REG_SZ, "SOFTWARE\\trov-GmbH\\INST");
    // The first argument picks the key: 0 the installation key, 1 the user key.
    QVE_HKEY key = Open_Settings_Key(0, QVE_KEY_READ);
    ASSERT_NE(key, nullptr);
    char buf[64];
    // The settings functions answer 0 for success, while QVEGetUserString and QVESetUserString
    // answer 1.
    EXPECT_EQ(Read_Settings_String(key, "TROVTOP", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/opt/trov");
    EXPECT_EQ(Read_Settings_String(key, "TROVTOP", nullptr, 10), 1);
    Close_Settings_Key(key);
}

TEST_F(RegSet, WriteNeedsWriteAccessAndAText) {
    make_user_key();
    QVE_HKEY ro = Open_Settings_Key(1, QVE_KEY_READ);
    ASSERT_NE(ro, nullptr);
    // For the read-only handle just some nonzero code is asked for; a null text must give exactly
    // 1.
    EXPECT_NE(Write_Settings_String(ro, "A", "1"), 0);
    EXPECT_EQ(Write_Settings_String(ro, "A", nullptr), 1);
    Close_Settings_Key(ro);
    QVE_HKEY rw = Open_Settings_Key(1, QVE_KEY_READ | QVE_KEY_WRITE);
    ASSERT_NE(rw, nullptr);
    EXPECT_EQ(Write_Settings_String(rw, "A", "1"), 0);
    char buf[8];
    EXPECT_EQ(Read_Settings_String(rw, "A", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "1");
    Close_Settings_Key(rw);
    // a key opened without read access reads nothing
    QVE_HKEY wo = Open_Settings_Key(1, QVE_KEY_WRITE);
    // "A" holds "1" by now, so the failure comes from the missing read right and not from a
    // missing value.
    EXPECT_EQ(Read_Settings_String(wo, "A", buf, sizeof buf), 1);
    Close_Settings_Key(wo);
}

TEST_F(RegSet, CreatingWriteMakesTheMissingKeyAndKeepsOtherValues) {
    // nothing there at all: the installation key with its parents
    EXPECT_EQ(Create_Settings_String(0, "TROVNET", "/srv/net"), 0);
    // Creating the installation key has to make its parent, the user key, on the way.
    EXPECT_TRUE(plat_reg_key_exists(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH"));
    QVE_HKEY inst = Open_Settings_Key(0, QVE_KEY_READ);
    ASSERT_NE(inst, nullptr);
    char buf[32];
    EXPECT_EQ(Read_Settings_String(inst, "TROVNET", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/srv/net");
    Close_Settings_Key(inst);
    // the user key now exists as the parent; a value beside it stays
    put("NachzugAutoMode", "1");
    EXPECT_EQ(Create_Settings_String(1, "TROVMEM", "0"), 0);
    // Reading back through the user string function shows that Create_Settings_String with 1 and
    // QVEGetUserString work on the same key.
    EXPECT_EQ(QVEGetUserString("TROVMEM", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "0");
    EXPECT_EQ(QVEGetUserString("NachzugAutoMode", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "1");
    EXPECT_EQ(Create_Settings_String(1, "TROVMEM", nullptr), 1);
    EXPECT_EQ(Create_Settings_String(1, nullptr, "1"), 1);
}

TEST_F(RegSet, CreateDirectoryPathMakesEveryMissingLevel) {
    std::string base = dir + "/made";
    // The path mixes slashes from the temporary folder with backslashes for the new levels; both
    // have to count as separators.
    std::string path = base + "\\a\\b\\c\\d";
    // The function cuts the path at its separators while it works, so it needs a writable copy;
    // path stays as the reference.
    std::string buf = path;
    EXPECT_NE(Create_Directory_Path(buf.data(), 0), 0);
    EXPECT_EQ(buf, path); // the separators are put back
    EXPECT_TRUE(std::filesystem::is_directory(base + "/a/b/c/d"));
    // an existing path answers with its attribute word (a directory)
    EXPECT_NE(Create_Directory_Path(buf.data(), 0) & 0x10, 0);
    // a separator inside the protected part is never cut: the parent is
    // not made, so the directory cannot be made either
    std::string deep = dir + "/p/q";
    std::string d2 = deep;
    // The second argument is the last protected index. With a folder name of 23 characters the
    // slash before "q" is at index 25 and the argument is 25 too, so that slash is not cut, "p" is
    // not made and the answer is 0.
    EXPECT_EQ(Create_Directory_Path(d2.data(), int(dir.size()) + 2), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/p"));
}

} // namespace
