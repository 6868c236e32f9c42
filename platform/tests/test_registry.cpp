// The file-backed registry, its environment expansion and the qvereg tool.
#include "plat/env.h"
#include "plat/registry.h"
#include "plat/text.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Drives the registry calls, the environment expansion and the qvereg program against hive files
// in a throwaway folder. The fixture puts that folder into TROVREGISTRY, and library calls and
// child processes alike find their hives through this variable, so the process environment is the
// state they share. The registry tests check from two sides: they change values through the API
// and compare the file's text, or write the file by hand and look at what the API makes of it.
// Child programs go through start and then finish, which waits for the exit before it reads the
// captured output. Damage reports are caught by redirecting descriptor 2 around the calls that
// read the hive.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Tests also spell this key in other letter cases and expect to reach the same one, so a change of
// its text has to be followed in those literals and in the expected file contents.
const char* const kInst = "SOFTWARE\\trov-GmbH\\INST";

// Writes through a new file and rename, as another program would: a new
// inode, so nobody can take it for the version read before.
void replace_file(const std::string& path, const std::string& text) {
    // The new file lies beside the old one because rename works only within one file system.
    std::string tmp = path + ".new";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the rename makes the file visible under its real name.
    std::ofstream(tmp, std::ios::binary) << text;
    // An ASSERT leaves only the function it stands in: after a failure here the calling test is
    // marked as failed but runs on.
    ASSERT_EQ(0, rename(tmp.c_str(), path.c_str()));
}

// The code stays -1 if the program could not be started or waited for, so a check against 0, 1 or
// 2 fails in that case too.
struct ToolResult {
    int code = -1;
    std::string out, err;
};

// Starts a program with an argument vector and our environment; its output
// goes to files in `dir`. stdin_fd: -1 for /dev/null.
pid_t start(const std::vector<std::string>& argv, const std::string& dir, const std::string& tag,
            int stdin_fd = -1) {
    // The file actions are carried out in the child, in the order they are added, and leave the
    // descriptors of the test process alone.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The copy on descriptor 0 does not inherit close-on-exec, so a pipe end opened with O_CLOEXEC
    // still reaches the program as its standard input.
    if (stdin_fd >= 0)
        posix_spawn_file_actions_adddup2(&fa, stdin_fd, 0);
    else
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // O_TRUNC lets a tag be used again for a later run. Two programs running at the same time need
    // different tags, or they would write into the same files.
    posix_spawn_file_actions_addopen(&fa, 1, (dir + "/" + tag + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&fa, 2, (dir + "/" + tag + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // These pointers lead into the strings of argv, which therefore must stay unchanged until the
    // spawn call has returned. The list has to end with a null pointer.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument must be the path of the program.
    // Passing environ is what lets the child see the TROVREGISTRY of the fixture. Errors come back
    // as the return value, not in errno.
    int r = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return r == 0 ? pid : -1;
}

// Waits first and reads the files afterwards, so the output is complete. To be called once for a
// pid, since waiting reaps the child. A pid of -1 from start skips the wait and leaves the code at
// -1.
ToolResult finish(pid_t pid, const std::string& dir, const std::string& tag) {
    ToolResult rr;
    int st = 0;
    // A normal exit gives its own code; death by a signal gives 128 plus the signal number, as a
    // shell reports it. A program killed by signal 11 thus shows 139, which no test here expects.
    if (pid > 0 && waitpid(pid, &st, 0) == pid) rr.code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    rr.out = trov_read_file(dir + "/" + tag + ".out");
    rr.err = trov_read_file(dir + "/" + tag + ".err");
    return rr;
}

// Collects what is written to file descriptor 2 meanwhile.
class StderrCapture {
public:
    // Works on the descriptor and not on the stream, so output that bypasses stdio is caught as
    // well. The flush sends text buffered earlier to the old target, and the duplicate in saved_
    // keeps that target open for the way back.
    explicit StderrCapture(const std::string& file) : file_(file) {
        fflush(stderr);
        saved_ = dup(2);
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    // Ends the capture and returns the text. The flush has to come before the descriptor is
    // switched back, or buffered text would miss the file. Setting saved_ to -1 makes a second
    // call, such as the one from the destructor, only read the file again.
    std::string take() {
        if (saved_ >= 0) {
            fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
        return trov_read_file(file_);
    }
    // Restores descriptor 2 even when a failed ASSERT leaves the test before take was called.
    ~StderrCapture() { take(); }

private:
    std::string file_;
    int saved_ = -1;
};

// Gives a test its own empty folder and points the hives there, so tests neither see each other's
// values nor touch the real registry of the person running them.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "trovreg-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs a writable string, and dir_ can take
        // the name only after the call.
        ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
        dir_ = tmpl;
        // The hive folder is only named here, not created: the first write is expected to make it,
        // and one test checks exactly that.
        reg_ = dir_ + "/reg";
        ASSERT_EQ(0, plat_env_set("TROVREGISTRY", reg_.c_str()));
        user_ = reg_ + "/user.ini";
    }
    void TearDown() override {
        plat_env_unset("TROVREGISTRY");
        // With an error_code, remove_all reports failure through it and does not throw, so a
        // leftover file cannot turn the clean-up into a test failure.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Folds value and result code into one string, so that a single comparison covers both. A
    // failed call gives its code in angle brackets; "<-1>" is what the tests expect for a value
    // that is not found.
    std::string get(const char* key, const char* name, PLAT_REG_TYPE* type = nullptr) {
        std::string v;
        int r = plat_reg_get_string(PLAT_HIVE_USER, key, name, type, v);
        return r == PLAT_REG_OK ? v : "<" + std::to_string(r) + ">";
    }
    // The user hive as a hand-written file (the folder made first).
    void hand_write(const std::string& text) {
        // The write goes through a temporary file in this folder, so the folder has to exist
        // before replace_file runs.
        fs::create_directories(reg_);
        replace_file(user_, text);
    }
    std::string dir_, reg_, user_;
};

// ---------------------------------------------------------------------------

TEST_F(Registry, HiveFilesFollowTrovRegistryXdgAndRealHome) {
    EXPECT_EQ(reg_ + "/user.ini", plat_reg_hive_file(PLAT_HIVE_USER));
    EXPECT_EQ(reg_ + "/machine.ini", plat_reg_hive_file(PLAT_HIVE_MACHINE));

    // While TROVREGISTRY is set it decides both paths, as the two checks above show; the other
    // variables count only once it is gone.
    plat_env_unset("TROVREGISTRY");
    std::string old_xdg, old_home;
    bool had_xdg = plat_env_get("XDG_CONFIG_HOME", old_xdg);
    bool had_home = plat_env_get("TROVUSERHOME", old_home);
    // TROVUSERHOME and HOME get different values so that the expected paths show which of the two
    // was used.
    plat_env_set("TROVUSERHOME", "/home/echt");
    plat_env_set("HOME", "/somewhere/desk1"); // the desk's HOME is not the user's home

    plat_env_set("XDG_CONFIG_HOME", "/cfg/x");
    EXPECT_EQ("/cfg/x/trov-GmbH/registry.ini", plat_reg_hive_file(PLAT_HIVE_USER));
    plat_env_set("XDG_CONFIG_HOME", "relativ/cfg"); // not absolute: ignored
    EXPECT_EQ("/home/echt/.config/trov-GmbH/registry.ini", plat_reg_hive_file(PLAT_HIVE_USER));
    plat_env_unset("XDG_CONFIG_HOME");
    EXPECT_EQ("/home/echt/.config/trov-GmbH/registry.ini", plat_reg_hive_file(PLAT_HIVE_USER));
    EXPECT_EQ("/etc/trov-GmbH/registry.ini", plat_reg_hive_file(PLAT_HIVE_MACHINE));

    // The test has left XDG_CONFIG_HOME unset, so only an earlier value needs putting back.
    // TROVUSERHOME is still set at this point and must be removed if it did not exist before.
    if (had_xdg) plat_env_set("XDG_CONFIG_HOME", old_xdg.c_str());
    if (had_home) plat_env_set("TROVUSERHOME", old_home.c_str());
    else plat_env_unset("TROVUSERHOME");
}

TEST_F(Registry, FirstWriteMakesFolderAndWritesTheQuotedForm) {
    EXPECT_FALSE(fs::exists(reg_));
    // Without the last argument a write does not create a missing key: it returns "not found" and
    // makes neither the folder nor the file.
    EXPECT_EQ(PLAT_REG_NOT_FOUND, plat_reg_set(PLAT_HIVE_USER, kInst, "TROVTOP", PLAT_REG_SZ, "/opt/trov"));
    EXPECT_FALSE(fs::exists(user_)) << "a refused write leaves no file";

    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, "TROVTOP", PLAT_REG_SZ, "/opt/trov", true));
    // Needs no create argument, because the call before it has made the key.
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, "Pfad", PLAT_REG_EXPAND_SZ, "%TEMP%\\x"));
    ASSERT_EQ(PLAT_REG_OK,
              plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", "Länge"_cp850, PLAT_REG_SZ, "Maß \"5\""_cp850, true));
    // Keys and values stand in the order they were written, with a blank line between keys.
    // Backslashes and quotes are escaped in quoted text, but the backslashes of a key path stand
    // as they are. The names and values given in CP850 appear in the file as UTF-8.
    EXPECT_EQ("[SOFTWARE\\trov-GmbH\\INST]\n"
              "\"TROVTOP\"=\"/opt/trov\"\n"
              "\"Pfad\"=expand:\"%TEMP%\\\\x\"\n"
              "\n"
              "[SOFTWARE\\trov-GmbH]\n"
              "\"Länge\"=\"Maß \\\"5\\\"\"\n",
              trov_read_file(user_));
    // The folder may be open to its owner only: 0700, with no bits for group or others.
    EXPECT_EQ(fs::perms::owner_all, fs::status(reg_).permissions() & fs::perms::all);
    // Only the hive and its lock file: no temporary file is left behind.
    std::vector<std::string> names;
    // A directory iterator gives no particular order, hence the sort before the comparison.
    for (auto& e : fs::directory_iterator(reg_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"user.ini", "user.ini.lock"}), names);
}

TEST_F(Registry, ValuesSurviveTheFileRoundTrip) {
    // Every CP850 byte but NUL, each escape, leading and trailing blanks.
    std::string all;
    // Starts at 1 because the value is passed as a C string, which a zero byte would end. The
    // counter is an int, as an unsigned char could never reach 256 and the loop would not stop.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"alle", all},
        {"leer", ""},
        {"Blanks", "  vorn und hinten  "},
        {"Escapes", "a\\b\"c\nd\re\tf\\x41"},
        {"Zeichen=\"[x]\";#", "Wert mit = und [ ] ; #"},
        {"", "Standardwert"},
        {"Größe"_cp850, "Übermaß ½"_cp850},
    };
    for (auto& [name, value] : cases)
        ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, name.c_str(), PLAT_REG_SZ, value.c_str(), true))
            << name;
    std::string file = trov_read_file(user_);
    // The file must be valid UTF-8 as a whole, although one of the values holds every CP850 byte
    // from 1 to 255.
    EXPECT_TRUE(plat_is_utf8(file));
    EXPECT_NE(std::string::npos, file.find("\"Größe\"=\"Übermaß ½\""));
    replace_file(user_, file); // read anew from the file, not from what this process wrote
    for (auto& [name, value] : cases) EXPECT_EQ(value, get(kInst, name.c_str())) << name;
}

TEST_F(Registry, KeyPathsAndNamesIgnoreCaseAndKeepTheirSpelling) {
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, "Software\\Trov-GmbH\\Fenster\\Äpfel"_cp850, "Breite",
                                        PLAT_REG_SZ, "10", true));
    // The last spelling has a single backslash at either end, which is accepted. A doubled one
    // inside the path is refused, as the bad paths further down show.
    const char* spellings[] = {"Software\\Trov-GmbH\\Fenster\\Äpfel"_cp850, "SOFTWARE\\TROV-GMBH\\FENSTER\\ÄPFEL"_cp850,
                               "software\\trov-gmbh\\fenster\\äpfel"_cp850, "\\software\\trov-gmbh\\fenster\\äpfel\\"_cp850};
    for (const char* k : spellings) {
        EXPECT_TRUE(plat_reg_key_exists(PLAT_HIVE_USER, k)) << k;
        EXPECT_EQ("10", get(k, "BREITE")) << k;
    }
    // Parents exist with their sub-key; a mere prefix of a name is no key.
    EXPECT_TRUE(plat_reg_key_exists(PLAT_HIVE_USER, "software\\trov-gmbh"));
    // Key names are compared part by part: "trov" is the beginning of "trov-gmbh", but no part of
    // its own.
    EXPECT_FALSE(plat_reg_key_exists(PLAT_HIVE_USER, "software\\trov"));
    EXPECT_FALSE(plat_reg_key_exists(PLAT_HIVE_USER, "software\\trov-gmbh\\fenster\\äpfel\\x"_cp850));

    // Writing through another spelling keeps the stored spellings.
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\TROV-GMBH\\FENSTER\\ÄPFEL"_cp850, "breite",
                                        PLAT_REG_SZ, "20"));
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\TROV-GMBH\\FENSTER\\ÄPFEL"_cp850, "Höhe"_cp850,
                                        PLAT_REG_SZ, "5"));
    // The value is now 20, yet key and name keep the letters of the first write. Only "Höhe",
    // which is new, takes its spelling from the later call.
    EXPECT_EQ("[Software\\Trov-GmbH\\Fenster\\Äpfel]\n\"Breite\"=\"20\"\n\"Höhe\"=\"5\"\n", trov_read_file(user_));
    // A parent key takes values of its own without create_key.
    EXPECT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\trov-gmbh", "LastDesktop", PLAT_REG_SZ, "1"));

    // Bad key paths.
    for (const char* k : {"a\\\\b", "", "\\", "a\nb"}) {
        // These paths are refused even with the create argument set. The empty path is an error
        // here, although plat_reg_list_keys accepts it as the top of the hive.
        EXPECT_EQ(PLAT_REG_BAD_ARG, plat_reg_set(PLAT_HIVE_USER, k, "x", PLAT_REG_SZ, "1", true)) << k;
        EXPECT_EQ(PLAT_REG_BAD_ARG, plat_reg_create_key(PLAT_HIVE_USER, k)) << k;
    }
    EXPECT_EQ(PLAT_REG_BAD_ARG, plat_reg_set(PLAT_HIVE_USER, kInst, nullptr, PLAT_REG_SZ, "1", true));
    EXPECT_EQ(PLAT_REG_BAD_ARG, plat_reg_set(PLAT_HIVE_USER, kInst, "x", PLAT_REG_NONE, "1", true));
    // A number outside the two hives must come back as a bad argument, not lead to some file.
    EXPECT_EQ(PLAT_REG_BAD_ARG, plat_reg_set(PLAT_HIVE(7), kInst, "x", PLAT_REG_SZ, "1", true));
}

TEST_F(Registry, ListDeleteAndCreateKeys) {
    std::vector<PLAT_REG_VALUE> values;
    std::vector<std::string> keys;
    // A missing key and a key without values are told apart: here the result is "not found", while
    // SOFTWARE further down gives OK with an empty list.
    EXPECT_EQ(PLAT_REG_NOT_FOUND, plat_reg_list_values(PLAT_HIVE_USER, kInst, values));
    EXPECT_EQ(PLAT_REG_OK, plat_reg_list_keys(PLAT_HIVE_USER, "", keys)); // the top always exists
    EXPECT_TRUE(keys.empty());

    ASSERT_EQ(PLAT_REG_OK, plat_reg_create_key(PLAT_HIVE_USER, kInst));
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, "B", PLAT_REG_SZ, "2"));
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, "A", PLAT_REG_EXPAND_SZ, "%X%"));
    ASSERT_EQ(PLAT_REG_OK, plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH\\INST\\Unter\\Tief"));
    // "Unter" exists already, as the parent of "Tief". Creating it again in other letters succeeds
    // without adding a second entry, so the listing below shows it once and in the first spelling.
    ASSERT_EQ(PLAT_REG_OK, plat_reg_create_key(PLAT_HIVE_USER, "software\\TROV-GMBH\\inst\\unter"));
    ASSERT_EQ(PLAT_REG_OK, plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH\\INST\\Zweit"));
    ASSERT_EQ(PLAT_REG_OK, plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\andere"));

    // An existing key is not written again.
    auto before = fs::last_write_time(user_);
    std::string text = trov_read_file(user_);
    EXPECT_EQ(PLAT_REG_OK, plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\TROV-GMBH"));
    // "b" names the stored "B", and value and type are the same, so nothing has to change. The
    // time stamp shows that the file was not even rewritten with equal content.
    EXPECT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, "b", PLAT_REG_SZ, "2"));
    EXPECT_EQ(text, trov_read_file(user_));
    EXPECT_EQ(before, fs::last_write_time(user_));

    ASSERT_EQ(PLAT_REG_OK, plat_reg_list_values(PLAT_HIVE_USER, "software\\trov-gmbh\\inst", values));
    ASSERT_EQ(2u, values.size());
    // Values come in the order they were written, B before A, not sorted by name.
    EXPECT_EQ("B", values[0].name);
    EXPECT_EQ(PLAT_REG_SZ, values[0].type);
    EXPECT_EQ("A", values[1].name);
    EXPECT_EQ(PLAT_REG_EXPAND_SZ, values[1].type);
    EXPECT_EQ("%X%", values[1].data);
    ASSERT_EQ(PLAT_REG_OK, plat_reg_list_keys(PLAT_HIVE_USER, kInst, keys));
    // Only direct sub-keys are listed, by their last part: "Tief" lies one level deeper and does
    // not appear.
    EXPECT_EQ((std::vector<std::string>{"Unter", "Zweit"}), keys);
    ASSERT_EQ(PLAT_REG_OK, plat_reg_list_keys(PLAT_HIVE_USER, "", keys));
    EXPECT_EQ((std::vector<std::string>{"SOFTWARE"}), keys);
    ASSERT_EQ(PLAT_REG_OK, plat_reg_list_keys(PLAT_HIVE_USER, "SOFTWARE", keys));
    EXPECT_EQ((std::vector<std::string>{"trov-GmbH", "andere"}), keys);
    // An implied parent has no values of its own but exists.
    ASSERT_EQ(PLAT_REG_OK, plat_reg_list_values(PLAT_HIVE_USER, "SOFTWARE", values));
    EXPECT_TRUE(values.empty());

    EXPECT_EQ(PLAT_REG_OK, plat_reg_delete_value(PLAT_HIVE_USER, kInst, "b"));
    // The second delete of the same value finds nothing, so the result tells whether something was
    // really removed.
    EXPECT_EQ(PLAT_REG_NOT_FOUND, plat_reg_delete_value(PLAT_HIVE_USER, kInst, "b"));
    EXPECT_EQ(PLAT_REG_NOT_FOUND, plat_reg_delete_value(PLAT_HIVE_USER, "SOFTWARE\\fehlt", "b"));
    EXPECT_EQ("<-1>", get(kInst, "B"));
    EXPECT_EQ("%X%", get(kInst, "A"));

    // Deleting a key takes its sub-keys along, but not a key that merely
    // starts with the same letters.
    ASSERT_EQ(PLAT_REG_OK, plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH\\INSTALL"));
    EXPECT_EQ(PLAT_REG_OK, plat_reg_delete_key(PLAT_HIVE_USER, "software\\trov-gmbh\\inst"));
    EXPECT_FALSE(plat_reg_key_exists(PLAT_HIVE_USER, kInst));
    EXPECT_FALSE(plat_reg_key_exists(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH\\INST\\Unter\\Tief"));
    EXPECT_TRUE(plat_reg_key_exists(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH\\INSTALL"));
    EXPECT_TRUE(plat_reg_key_exists(PLAT_HIVE_USER, "SOFTWARE\\andere"));
    EXPECT_EQ(PLAT_REG_NOT_FOUND, plat_reg_delete_key(PLAT_HIVE_USER, kInst));
}

TEST_F(Registry, TooSmallBufferIsMoreDataNeverOverflow) {
    const std::string forty(40, 'v');
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, "Lang", PLAT_REG_SZ, forty.c_str(), true));
    struct Case {
        size_t size;
        int result;
    };
    // The value has 40 characters and needs 41 bytes with its closing zero. A buffer of 40 is
    // therefore the largest that is still too small, and 41 the smallest that fits.
    for (Case c : {Case{21, PLAT_REG_MORE_DATA}, Case{40, PLAT_REG_MORE_DATA}, Case{41, PLAT_REG_OK},
                   Case{1, PLAT_REG_MORE_DATA}, Case{0, PLAT_REG_MORE_DATA}}) {
        char buf[64];
        // The filler makes bytes written past the stated size visible, since the real array is
        // larger than what the call is told.
        std::memset(buf, '#', sizeof buf);
        size_t len = 0;
        PLAT_REG_TYPE type = PLAT_REG_NONE;
        EXPECT_EQ(c.result, plat_reg_get(PLAT_HIVE_USER, kInst, "Lang", &type, buf, c.size, &len)) << c.size;
        // The length is given without the closing zero and also when the buffer is too small, so a
        // caller can allocate len + 1 bytes and ask again.
        EXPECT_EQ(40u, len) << c.size;
        EXPECT_EQ(PLAT_REG_SZ, type);
        if (c.result == PLAT_REG_OK) {
            EXPECT_EQ(forty, buf);
        } else if (c.size > 0) {
            EXPECT_EQ('\0', buf[0]) << "the buffer is left empty";
        }
        for (size_t i = std::max<size_t>(c.size, 1); i < sizeof buf; ++i)
            ASSERT_EQ('#', buf[i]) << "written beyond " << c.size;
    }
    // A size question without a buffer.
    size_t len = 0;
    // A null buffer turns the call into a question, answered with OK. A real buffer of size 0 is a
    // failed attempt and gives "more data", as in the cases above.
    EXPECT_EQ(PLAT_REG_OK, plat_reg_get(PLAT_HIVE_USER, kInst, "Lang", nullptr, nullptr, 0, &len));
    EXPECT_EQ(40u, len);
    // The old content is there to show that a failed call empties the buffer, so a caller who
    // ignores the result does not go on with stale text.
    char buf[8] = "xyz";
    EXPECT_EQ(PLAT_REG_NOT_FOUND, plat_reg_get(PLAT_HIVE_USER, kInst, "Fehlt", nullptr, buf, sizeof buf));
    EXPECT_EQ('\0', buf[0]);
}

// ---------------------------------------------------------------------------
// Damaged files

TEST_F(Registry, DamagedLineIsReportedMissingAndTheFileIsNeverRewritten) {
    struct Case {
        const char* what;
        std::string line;
        const char* hidden; // the value the damaged line hides, or null
    };
    const std::vector<Case> cases = {
        {"no form at all", "Unsinn ohne Form", nullptr},
        {"no closing quote", "\"Kaputt\"=\"offen", "Kaputt"},
        {"no '='", "\"Kaputt\" \"x\"", "Kaputt"},
        {"unknown escape", "\"Kaputt\"=\"a\\qb\"", "Kaputt"},
        {"short \\x", "\"Kaputt\"=\"a\\x4\"", "Kaputt"},
        {"unquoted value", "\"Kaputt\"=42", "Kaputt"},
        {"unknown type", "\"Kaputt\"=dword:\"1\"", "Kaputt"},
        {"text after value", "\"Kaputt\"=\"1\" rest", "Kaputt"},
        {"invalid UTF-8", "\"Kaputt\"=\"\xC3\x28\"", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The damaged line is line 4; an earlier line of the same name does
        // not come back in its place.
        const std::string text = "; Kommentar\n[" + std::string(kInst) + "]\n\"Kaputt\"=\"alt\"\n" + c.line +
                                 "\n\"Gut\"=\"ja\"\n";
        hand_write(text);
        // The capture has to begin before the first get, because reading the new version of the
        // file is what brings out the report.
        StderrCapture cap(dir_ + "/stderr");
        EXPECT_EQ("ja", get(kInst, "Gut"));
        if (c.hidden) {
            EXPECT_EQ("<-1>", get(kInst, c.hidden));
        }
        std::string err = cap.take();
        EXPECT_NE(std::string::npos, err.find("Registry-Datei " + user_ + ", Zeile 4: ")) << err;
        // Reported once for this version of the file, not on every call.
        EXPECT_EQ(err.find("Zeile 4"), err.rfind("Zeile 4")) << err;

        // A second capture with its own file, as take has ended the first one. It shows that
        // refused writes name the damage again.
        StderrCapture cap2(dir_ + "/stderr2");
        // One damaged line blocks the four kinds of change for the whole file, also for a key that
        // has nothing to do with that line.
        EXPECT_EQ(PLAT_REG_DAMAGED, plat_reg_set(PLAT_HIVE_USER, kInst, "Neu", PLAT_REG_SZ, "1"));
        EXPECT_EQ(PLAT_REG_DAMAGED, plat_reg_delete_value(PLAT_HIVE_USER, kInst, "Gut"));
        EXPECT_EQ(PLAT_REG_DAMAGED, plat_reg_delete_key(PLAT_HIVE_USER, kInst));
        EXPECT_EQ(PLAT_REG_DAMAGED, plat_reg_create_key(PLAT_HIVE_USER, "SOFTWARE\\neu"));
        err = cap2.take();
        EXPECT_NE(std::string::npos, err.find("Registry-Datei " + user_ + ", Zeile 4")) << err;
        EXPECT_NE(std::string::npos, err.find("nicht geschrieben")) << err;
        EXPECT_NE(std::string::npos, std::string(plat_reg_last_error()).find("Zeile 4"));
        EXPECT_EQ(text, trov_read_file(user_)) << "the damaged file is kept byte for byte";
    }
}

TEST_F(Registry, DamagedKeyLineHidesTheValuesBelowIt) {
    const std::string text = "[SOFTWARE\\A]\n\"x\"=\"1\"\n[SOFTWARE\\B\n\"y\"=\"2\"\n\n[SOFTWARE\\C]\n\"z\"=\"3\"\n"
                             "\"w\"=\"4\"\n";
    hand_write(text);
    StderrCapture cap(dir_ + "/stderr");
    EXPECT_EQ("1", get("SOFTWARE\\A", "x"));
    EXPECT_EQ("<-1>", get("SOFTWARE\\B", "y"));
    EXPECT_FALSE(plat_reg_key_exists(PLAT_HIVE_USER, "SOFTWARE\\B"));
    EXPECT_EQ("<-1>", get("SOFTWARE\\A", "y")) << "not taken for a value of the key above";
    EXPECT_EQ("3", get("SOFTWARE\\C", "z"));
    std::string err = cap.take();
    EXPECT_NE(std::string::npos, err.find("Registry-Datei " + user_ + ", Zeile 3: ")) << err;

    // Replacing the file makes a new version, so its damage is reported anew. A value before the
    // first key line counts as damage too, and is not given to the key that follows.
    hand_write("\"vorn\"=\"1\"\n[SOFTWARE\\A]\n");
    StderrCapture cap2(dir_ + "/stderr2");
    EXPECT_EQ("<-1>", get("SOFTWARE\\A", "vorn"));
    EXPECT_NE(std::string::npos, cap2.take().find(", Zeile 1: "));
}

TEST_F(Registry, UnchangedLinesCommentsAndLineEndsAreKept) {
    // Hand-written: comments, odd spacing, a line end of CR LF, an escaped
    // value, a repeated name (the later line counts), a repeated key.
    hand_write("; Registry von Hand\r\n"
               "[software\\trov-gmbh\\inst]\r\n"
               "# Pfade\r\n"
               "  \"TROVTOP\" = \"/opt/a\"  \r\n"
               "\"Text\"=\"\\x41\\t\\\"\"\r\n"
               "\"Doppelt\"=\"eins\"\r\n"
               "\"doppelt\"=\"zwei\"\r\n"
               "\r\n"
               "[Software\\Other]\r\n"
               "\"o\"=\"1\"\r\n"
               "[SOFTWARE\\TROV-GMBH\\INST]\r\n"
               "\"Spaet\"=\"3\"\r\n");
    EXPECT_EQ("/opt/a", get(kInst, "trovtop"));
    EXPECT_EQ("A\t\"", get(kInst, "Text"));
    EXPECT_EQ("zwei", get(kInst, "DOPPELT"));
    EXPECT_EQ("3", get(kInst, "Spaet"));

    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\Other", "neu", PLAT_REG_SZ, "n"));
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, "TROVWIN", PLAT_REG_SZ, "/opt/w"));
    // Untouched lines keep their bytes, even the odd spacing and the \x41. The overridden
    // "Doppelt" line is gone, and the second block of the same key is folded into the first, so
    // "Spaet" moves up there. New lines go to the end of their key, before the blank line, and
    // take over the CR LF ending.
    EXPECT_EQ("; Registry von Hand\r\n"
              "[software\\trov-gmbh\\inst]\r\n"
              "# Pfade\r\n"
              "  \"TROVTOP\" = \"/opt/a\"  \r\n"
              "\"Text\"=\"\\x41\\t\\\"\"\r\n"
              "\"doppelt\"=\"zwei\"\r\n"
              "\"Spaet\"=\"3\"\r\n"
              "\"TROVWIN\"=\"/opt/w\"\r\n"
              "\r\n"
              "[Software\\Other]\r\n"
              "\"o\"=\"1\"\r\n"
              "\"neu\"=\"n\"\r\n",
              trov_read_file(user_));
}

TEST_F(Registry, HiveThatIsALinkStaysALink) {
    fs::create_directories(reg_);
    const std::string real = dir_ + "/echt.ini";
    std::ofstream(real) << "[SOFTWARE\\A]\n\"x\"=\"1\"\n";
    fs::create_symlink(real, user_);
    // A plain rename over the hive path would put a normal file in place of the link and leave the
    // target unchanged, so the write has to go to the file the link leads to.
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, "SOFTWARE\\A", "y", PLAT_REG_SZ, "2"));
    EXPECT_TRUE(fs::is_symlink(user_));
    EXPECT_EQ("[SOFTWARE\\A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n", trov_read_file(real));
}

TEST_F(Registry, OtherProgramsChangesAreSeenAtOnce) {
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, "TROVTOP", PLAT_REG_SZ, "/a", true));
    EXPECT_EQ("/a", get(kInst, "TROVTOP"));
    // Same size, rewritten in place by someone else.
    {
        std::string t = trov_read_file(user_);
        t.replace(t.find("/a"), 2, "/b");
        // Opened for reading and writing, the file is not truncated and keeps its inode. Since
        // "/b" is as long as "/a", its size stays the same as well.
        std::fstream f(user_, std::ios::in | std::ios::out | std::ios::binary);
        f.write(t.data(), std::streamsize(t.size()));
    }
    struct stat st;
    ASSERT_EQ(0, stat(user_.c_str(), &st));
    // Moves the modification time five seconds ahead and keeps the access time. Without this, a
    // write within the same clock tick could leave inode, size and time as they were, and the
    // outcome would depend on timing.
    struct timespec ts[2] = {st.st_atim, {st.st_mtim.tv_sec + 5, st.st_mtim.tv_nsec}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, user_.c_str(), ts, 0));
    EXPECT_EQ("/b", get(kInst, "TROVTOP"));
    // Removed by someone else.
    fs::remove(user_);
    EXPECT_EQ("<-1>", get(kInst, "TROVTOP"));
    EXPECT_FALSE(plat_reg_key_exists(PLAT_HIVE_USER, kInst));
}

TEST_F(Registry, UnwritableHiveFolderIsAnIoError) {
    // A file where the hive folder should be: fails even for root.
    std::ofstream(dir_ + "/datei") << "x";
    // The variable is changed in the middle of the test and must take effect with the next call.
    // TearDown removes it, whatever its value.
    plat_env_set("TROVREGISTRY", (dir_ + "/datei/reg").c_str());
    EXPECT_EQ(PLAT_REG_IO, plat_reg_set(PLAT_HIVE_USER, kInst, "x", PLAT_REG_SZ, "1", true));
    EXPECT_NE(std::string::npos, std::string(plat_reg_last_error()).find(dir_ + "/datei/reg"));
    EXPECT_EQ("<-1>", get(kInst, "x")) << "reading a hive that cannot exist finds nothing";
    EXPECT_STRNE("", plat_reg_error_text(PLAT_REG_IO));
}

// ---------------------------------------------------------------------------
// Expansion

TEST_F(Registry, ExpandableValueComesBackWithTempInPlace) {
    std::string old_temp;
    bool had_temp = plat_env_get("TEMP", old_temp);
    plat_env_set("TEMP", "/tmp/desk1/temp");
    ASSERT_EQ(PLAT_REG_OK,
              plat_reg_set(PLAT_HIVE_USER, kInst, "Arbeit", PLAT_REG_EXPAND_SZ, "%TEMP%\\arbeit", true));
    PLAT_REG_TYPE type = PLAT_REG_NONE;
    // Reading does not expand. The type tells the caller that the text is meant to go through
    // plat_expand_env, which is done as a separate step below.
    std::string stored = get(kInst, "Arbeit", &type);
    EXPECT_EQ(PLAT_REG_EXPAND_SZ, type);
    EXPECT_EQ("%TEMP%\\arbeit", stored) << "stored text is returned as written";
    char out[300];
    // The result counts the closing zero: 22 characters here, so 23.
    EXPECT_EQ(std::strlen("/tmp/desk1/temp\\arbeit") + 1, plat_expand_env(stored.c_str(), out, sizeof out));
    EXPECT_STREQ("/tmp/desk1/temp\\arbeit", out);
    plat_env_set("TEMP", had_temp ? old_temp.c_str() : nullptr);
}

TEST(ExpandEnv, ReferencesAreReplacedOrKeptAsWritten) {
    plat_env_set("TROVTESTA", "eins");
    plat_env_set("TrovTestB", "zwei");
    plat_env_set("TROVTESTLEER", "");
    plat_env_set("TROVTESTUML", "Maß"_cp850);
    plat_env_unset("TROVTESTFEHLT");
    struct Case {
        const char* in;
        const char* out;
    };
    // Names are looked up without regard to case. A variable that is set but empty vanishes from
    // the text, while an unset one stays with both its percent signs. In
    // "%TROVTESTFEHLT%TROVTESTA%" the second sign closes the unknown name and does not open the
    // next one, so one sign remains without a partner and the whole text is kept. "%%" is likewise
    // kept as a pair and not reduced to one sign.
    const Case cases[] = {
        {"", ""},
        {"ohne", "ohne"},
        {"%TROVTESTA%", "eins"},
        {"%trovtesta%/%TROVTESTB%", "eins/zwei"},
        {"%TROVTESTA%%TROVTESTB%", "einszwei"},
        {"a%TROVTESTLEER%b", "ab"},
        {"%TROVTESTFEHLT%\\x", "%TROVTESTFEHLT%\\x"},
        {"%TROVTESTFEHLT%TROVTESTA%", "%TROVTESTFEHLT%TROVTESTA%"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"a %% b %TROVTESTA%", "a %% b eins"},
        {"%TROVTESTUML%"_cp850, "Maß"_cp850},
        {"x%TROVTESTA", "x%TROVTESTA"},
    };
    for (auto& c : cases) {
        char out[256];
        size_t need = plat_expand_env(c.in, out, sizeof out);
        EXPECT_EQ(std::strlen(c.out) + 1, need) << c.in;
        EXPECT_STREQ(c.out, out) << c.in;
    }
    plat_env_unset("TROVTESTA");
    plat_env_unset("TrovTestB");
    plat_env_unset("TROVTESTLEER");
    plat_env_unset("TROVTESTUML");
}

TEST(ExpandEnv, ResultNeverOverflowsAndTellsTheSizeItNeeds) {
    // 299 characters fit an area of 300 bytes; 300 do not.
    plat_env_set("TROVTESTLANG", std::string(290, 'x').c_str());
    struct Case {
        const char* in;
        size_t need;
        size_t size;
        bool fits;
    };
    // The variable gives 290 characters. With nine more that makes 299, and 300 bytes with the
    // closing zero, which just fits; with ten more it takes 301. The needed size is the same
    // whether or not the area was large enough.
    const Case cases[] = {
        {"%TROVTESTLANG%123456789", 300, 300, true},
        {"%TROVTESTLANG%1234567890", 301, 300, false},
        {"%TROVTESTLANG%", 291, 291, true},
        {"%TROVTESTLANG%", 291, 290, false},
        {"%TROVTESTLANG%", 291, 1, false},
        {"abc", 4, 4, true},
        {"abc", 4, 3, false},
    };
    for (auto& c : cases) {
        // Sixteen bytes more than the call is told about, so that a write past the end hits the
        // filler and not foreign memory.
        std::vector<char> out(c.size + 16, '#');
        EXPECT_EQ(c.need, plat_expand_env(c.in, out.data(), c.size)) << c.in << " " << c.size;
        if (c.fits) {
            EXPECT_EQ(c.need - 1, std::strlen(out.data()));
        } else {
            EXPECT_EQ('\0', out[0]) << "left empty";
        }
        for (size_t i = c.size; i < out.size(); ++i) ASSERT_EQ('#', out[i]) << "written beyond " << c.size;
    }
    // Size question and bad arguments.
    EXPECT_EQ(301u, plat_expand_env("%TROVTESTLANG%1234567890", nullptr, 0));
    EXPECT_EQ(0u, plat_expand_env(nullptr, nullptr, 0));
    EXPECT_EQ(0u, plat_expand_env("abc", nullptr, 10));
    plat_env_unset("TROVTESTLANG");
}

// ---------------------------------------------------------------------------
// Concurrent writers

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
    const std::string helper = std::string(TROV_TEST_HELPER_DIR) + "/reg_writer";
    int gate[2];
    // The pipe serves as a starting gate on the writers' standard input. Its end is reached only
    // when no process holds the write end any more, so a copy inherited by a writer would keep it
    // shut.
    ASSERT_EQ(0, pipe2(gate, O_CLOEXEC)); // the writers must not hold the write end
    pid_t a = start({helper, kInst, "erster", "1000"}, dir_, "a", gate[0]);
    // The second writer spells the key differently, so the test also covers two processes that may
    // both try to create the same key.
    pid_t b = start({helper, "software\\TROV-GMBH\\inst", "zweiter", "1000"}, dir_, "b", gate[0]);
    // Both ends are closed before the pids are checked, so a writer that did start is released
    // even if the other one failed.
    close(gate[0]);
    close(gate[1]); // both start writing now
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ToolResult ra = finish(a, dir_, "a"), rb = finish(b, dir_, "b");
    EXPECT_EQ(0, ra.code) << ra.err;
    EXPECT_EQ(0, rb.code) << rb.err;

    replace_file(user_, trov_read_file(user_)); // read the file anew
    std::vector<PLAT_REG_VALUE> values;
    ASSERT_EQ(PLAT_REG_OK, plat_reg_list_values(PLAT_HIVE_USER, kInst, values));
    // Two writers with 1000 names each. The prefixes keep the names apart, so a smaller number
    // means that one process wrote over the changes of the other.
    EXPECT_EQ(2000u, values.size());
    for (const char* prefix : {"erster", "zweiter"})
        for (int i = 0; i < 1000; ++i) {
            std::string name = prefix + std::to_string(i);
            ASSERT_EQ(std::string(prefix) + "=" + std::to_string(i), get(kInst, name.c_str()));
        }
    std::vector<std::string> keys;
    ASSERT_EQ(PLAT_REG_OK, plat_reg_list_keys(PLAT_HIVE_USER, "SOFTWARE\\trov-GmbH", keys));
    EXPECT_EQ(1u, keys.size()) << "one key, however the writers spelt it";
}

TEST_F(Registry, ThreadsOfOneProcessWritingAtOnceLoseNothing) {
    // An ASSERT that fails in here ends only this thread's loop; the other threads go on, and the
    // joins below still return.
    auto writer = [](const char* prefix) {
        for (int i = 0; i < 200; ++i) {
            std::string name = prefix + std::to_string(i);
            // The create argument is set on every write, because any of the three threads may be
            // the first to need the key.
            ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, name.c_str(), PLAT_REG_SZ, prefix, true));
            std::string back;
            // Reading back after each write mixes readers among the writers, so the test covers
            // reads during a change as well.
            ASSERT_EQ(PLAT_REG_OK, plat_reg_get_string(PLAT_HIVE_USER, kInst, name.c_str(), nullptr, back));
        }
    };
    std::thread t1(writer, "t1_"), t2(writer, "t2_"), t3(writer, "t3_");
    t1.join();
    t2.join();
    t3.join();
    // The new inode makes the count below come from the file and not from what this process
    // remembers: 3 threads with 200 names each, 600 in all.
    replace_file(user_, trov_read_file(user_));
    std::vector<PLAT_REG_VALUE> values;
    ASSERT_EQ(PLAT_REG_OK, plat_reg_list_values(PLAT_HIVE_USER, kInst, values));
    EXPECT_EQ(600u, values.size());
}

// ---------------------------------------------------------------------------
// The qvereg program

class Qvereg : public Registry {
protected:
    // Puts the path of the program in front of the arguments and waits for its end. The argument
    // list is taken by value because it is changed here. Runs share the tag "q" and follow one
    // another, so each one overwrites the output of the last, which is already in its ToolResult.
    ToolResult run(std::vector<std::string> args) {
        args.insert(args.begin(), std::string(TROV_BIN_DIR) + "/qvereg");
        pid_t pid = start(args, dir_, "q");
        return finish(pid, dir_, "q");
    }
};

TEST_F(Qvereg, SetAndGetRoundTripThroughTheProgram) {
    // Arguments are given to the program in UTF-8, while the API in this process returns the same
    // value in CP850. The checks below compare both sides.
    ToolResult r = run({"set", kInst, "TROVTOP", "/opt/trov größe"});
    EXPECT_EQ(0, r.code) << r.err;
    r = run({"get", "software\\trov-gmbh\\inst", "trovtop"});
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ("/opt/trov größe\n"_cp850, r.out) << "a pipe gets code page 850";
    EXPECT_EQ("/opt/trov größe"_cp850, get(kInst, "TROVTOP"));

    EXPECT_EQ(0, run({"set", kInst, "Pfad", "%TEMP%\\x", "--expand"}).code);
    PLAT_REG_TYPE type = PLAT_REG_NONE;
    EXPECT_EQ("%TEMP%\\x", get(kInst, "Pfad", &type));
    EXPECT_EQ(PLAT_REG_EXPAND_SZ, type);
    // A value that looks like an option, after "--".
    EXPECT_EQ(0, run({"set", "--", kInst, "Opt", "--machine"}).code);
    EXPECT_EQ("--machine", get(kInst, "Opt"));

    EXPECT_EQ(0, run({"mkkey", "SOFTWARE\\trov-GmbH\\INST\\Unter"}).code);
    r = run({"list", kInst});
    EXPECT_EQ(0, r.code);
    // Values come first, one to a line with tabs between name, type and stored text, and are not
    // expanded. Sub-keys follow, marked by a closing backslash.
    EXPECT_EQ("TROVTOP\tREG_SZ\t/opt/trov größe\nPfad\tREG_EXPAND_SZ\t%TEMP%\\x\nOpt\tREG_SZ\t--machine\nUnter\\\n"_cp850,
              r.out);

    // The machine hive is a file of its own.
    EXPECT_EQ(0, run({"--machine", "set", kInst, "TROVTOP", "/maschine"}).code);
    EXPECT_EQ("/maschine\n", run({"--machine", "get", kInst, "TROVTOP"}).out);
    EXPECT_EQ("/opt/trov größe"_cp850, get(kInst, "TROVTOP"));
    EXPECT_TRUE(fs::exists(reg_ + "/machine.ini"));

    EXPECT_EQ(0, run({"delete", kInst, "Pfad"}).code);
    EXPECT_EQ("<-1>", get(kInst, "Pfad"));
    // With a key alone, delete removes the key and its sub-keys, here "Unter"; with a name as
    // well, as above, it removes only that value.
    EXPECT_EQ(0, run({"delete", kInst}).code);
    EXPECT_FALSE(plat_reg_key_exists(PLAT_HIVE_USER, kInst));
}

TEST_F(Qvereg, TerminalGetsUtf8) {
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, "Wert", PLAT_REG_SZ, "Größe"_cp850, true));
    // A pseudo-terminal, because the program chooses its output encoding by what its standard
    // output leads to. grantpt and unlockpt have to come before the other end can be opened.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    std::string q = std::string(TROV_BIN_DIR) + "/qvereg";
    const char* argv[] = {q.c_str(), "get", kInst, "Wert", nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Only standard output is moved to the terminal; input and error output are inherited from the
    // test.
    posix_spawn_file_actions_adddup2(&fa, slave, 1);
    pid_t pid = -1;
    ASSERT_EQ(0, posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char**>(argv), environ));
    posix_spawn_file_actions_destroy(&fa);
    int st = 0;
    ASSERT_EQ(pid, waitpid(pid, &st, 0));
    EXPECT_EQ(0, WEXITSTATUS(st));
    // Our end of the terminal stays open, so what the child wrote waits in it.
    fcntl(master, F_SETFL, O_NONBLOCK);
    // The child has ended, so nothing more can arrive. In non-blocking mode the read loop empties
    // the terminal and stops with an error where it would otherwise wait forever.
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(slave);
    close(master);
    // The CR comes from the terminal, which by default turns a line feed into CR LF on output. The
    // program itself writes only the line feed.
    EXPECT_EQ("Größe\r\n", out);
}

TEST_F(Qvereg, ExitCodesTellNotFoundFromErrors) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* err; // part of the message (CP850), or null
    };
    ASSERT_EQ(PLAT_REG_OK, plat_reg_set(PLAT_HIVE_USER, kInst, "da", PLAT_REG_SZ, "1", true));
    // Code 1 stands for something that was not found, 2 for a wrong call or a bad argument, 0 for
    // success, to which --help also belongs. "--expand" is a known option but not allowed with
    // get.
    const std::vector<Case> cases = {
        {{"get", kInst, "fehlt"}, 1, "nicht gefunden"},
        {{"get", "SOFTWARE\\fehlt", "x"}, 1, "nicht gefunden"},
        {{"list", "SOFTWARE\\fehlt"}, 1, "nicht gefunden"},
        {{"delete", "SOFTWARE\\fehlt"}, 1, "nicht gefunden"},
        {{"delete", kInst, "fehlt"}, 1, "nicht gefunden"},
        {{}, 2, "Aufruf: qvereg"},
        {{"get", kInst}, 2, "Aufruf: qvereg"},
        {{"set", kInst, "a"}, 2, "Aufruf: qvereg"},
        {{"holen", kInst, "a"}, 2, "unbekannter Befehl holen"},
        {{"--schnell", "get", kInst, "a"}, 2, "unbekannte Option --schnell"},
        {{"get", kInst, "da", "--expand"}, 2, "--expand"},
        {{"set", "a\\\\b", "x", "1"}, 2, nullptr},
        {{"get", kInst, "da"}, 0, nullptr},
        {{"--help"}, 0, nullptr},
    };
    for (auto& c : cases) {
        ToolResult r = run(c.args);
        std::string shown;
        for (auto& a : c.args) shown += a + " ";
        EXPECT_EQ(c.code, r.code) << shown << r.err;
        // A null means that the text is not checked; the exit code still is.
        if (c.err) {
            EXPECT_NE(std::string::npos, r.err.find(c.err)) << shown << r.err;
        }
    }
}

// Every error line leaves as strict UTF-8, whatever stderr leads to.
TEST_F(Qvereg, ErrorLinesAreUtf8) {
    struct Case {
        const char* hive;                  // null: leave the hive alone
        std::vector<std::string> args;
        const char* expect;                // UTF-8
    };
    // The cases run in order in one folder: where the hive is null, the file of the case before it
    // remains. C3 opens a two-byte sequence that 28 cannot continue, so the first hive is not
    // valid UTF-8, and repeating that line unchanged in the message would make the message invalid
    // too.
    const std::vector<Case> cases = {
        {"[SOFTWARE\\trov-GmbH\\INST]\n\"A\"=\"\xC3\x28\"\n", {"get", kInst, "A"}, "kein gültiges UTF-8"},
        {"[SOFTWARE\\trov-GmbH\\INST]\nkaputt\n", {"get", kInst, "A"}, "Zeile übergangen"},
        {"[SOFTWARE\\trov-GmbH\\INST]\nkaputt\n", {"set", kInst, "A", "1"}, "beschädigt"},
        {nullptr, {"--größe"}, "unbekannte Option --größe"},
        {nullptr, {"get", "SOFTWARE\\Äpfel", "Maß"}, "Maß\" im Schlüssel SOFTWARE\\Äpfel nicht gefunden"},
    };
    for (const Case& c : cases) {
        if (c.hive) hand_write(c.hive);
        ToolResult r = run(c.args);
        EXPECT_NE(0, r.code) << c.expect;
        EXPECT_TRUE(plat_is_utf8(r.err)) << c.expect << ": " << r.err;
        // Searches for a part of the text, since a report about the damaged hive may stand before
        // the expected message.
        EXPECT_NE(std::string::npos, r.err.find(c.expect)) << r.err;
    }
}

TEST_F(Qvereg, DamagedHiveIsReportedAndKept) {
    const std::string text = "[SOFTWARE\\trov-GmbH\\INST]\n\"TROVTOP\"=\"/opt\"\nkaputt\n";
    hand_write(text);
    ToolResult r = run({"get", kInst, "TROVTOP"});
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("/opt\n", r.out);
    EXPECT_NE(std::string::npos, r.err.find("Registry-Datei " + user_ + ", Zeile 3")) << r.err;
    r = run({"set", kInst, "TROVWIN", "/w"});
    // A refused write ends with 2, not 1, so a script can tell a damaged hive from a missing
    // value.
    EXPECT_EQ(2, r.code);
    EXPECT_NE(std::string::npos, r.err.find("nicht geschrieben")) << r.err;
    EXPECT_EQ(text, trov_read_file(user_));
}

} // namespace
