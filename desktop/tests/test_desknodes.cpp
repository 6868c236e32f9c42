// The node register NODES.DAT: numbers for new workstations, names compared
// exactly and whole, and nothing of the register lost when a line is added.
#include "desk_test_util.h"

#include "desknodes.h"

#include <sys/wait.h>

#include <set>

namespace {

class NodeRegister : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(top_.ok());
        QVESetEnv("TROVTOP", top_.path().c_str(), 1);
    }
    void TearDown() override { QVESetEnv("TROVTOP", nullptr, 1); }
    std::string dat() { return top_ / "NODES.DAT"; }
    TempDir top_{"nodes"};
};

TEST(NetworkMode, OnlyWithANonEmptyNodeName) {
    QVESetEnv("TROVNET", nullptr, 1);
    EXPECT_EQ(Network_Mode(), 0);
    QVESetEnv("TROVNET", "", 1);
    EXPECT_EQ(Network_Mode(), 0);
    QVESetEnv("TROVNET", "ws1", 1);
    EXPECT_EQ(Network_Mode(), 1);
    QVESetEnv("TROVNET", nullptr, 1);
}

// A missing register is made; the first workstation gets 1, the next 2; a
// known name keeps its number; the register before the last addition is
// kept as NODES.BAK, and no NODES.TMP stays behind.
TEST_F(NodeRegister, NewRegisterAndKnownNames) {
    EXPECT_EQ(Node_Number("ws1"), 1);
    EXPECT_EQ(read_file(dat()), "1 ws1\n");
    EXPECT_EQ(Node_Number("ws2"), 2);
    EXPECT_EQ(Node_Number("ws1"), 1);
    EXPECT_EQ(Node_Number("ws2"), 2);
    EXPECT_EQ(read_file(dat()), "1 ws1\n2 ws2\n");
    EXPECT_EQ(read_file(top_ / "NODES.BAK"), "1 ws1\n");
    EXPECT_FALSE(std::filesystem::exists(top_ / "NODES.TMP"));
}

// The node name straight from the environment: the environment's buffer is
// used again for TROVTOP while the register is read.
TEST_F(NodeRegister, NameFromTheEnvironment) {
    QVESetEnv("TROVNET", "ws7", 1);
    EXPECT_EQ(Node_Number(QVEGetEnv("TROVNET")), 1);
    EXPECT_EQ(read_file(dat()), "1 ws7\n");
    QVESetEnv("TROVNET", nullptr, 1);
}

// Registers as found, a name asked for, the number and the register after.
TEST_F(NodeRegister, Table) {
    const std::string long_name(60, 'L');
    const std::string cut = long_name.substr(0, 47);
    struct Case {
        const char* what;
        std::string before;
        std::string name;
        int number;
        std::string after;
    } cases[] = {
        {"highest + 1", "1 a\n5 b\n3 c\n", "d", 6, "1 a\n5 b\n3 c\n6 d\n"},
        {"case counts", "1 WS\n", "ws", 2, "1 WS\n2 ws\n"},
        {"same case found", "1 WS\n2 ws\n", "WS", 1, "1 WS\n2 ws\n"},
        {"long name added whole", "1 a\n", long_name, 2, "1 a\n2 " + long_name + "\n"},
        {"long name found, later entries kept", "1 " + long_name + "\n2 b\n3 c\n", long_name, 1,
         "1 " + long_name + "\n2 b\n3 c\n"},
        {"a part of a long name is another name", "1 " + long_name + "\n2 b\n", cut, 3,
         "1 " + long_name + "\n2 b\n3 " + cut + "\n"},
        {"entries after a long one count", "1 " + long_name + "\n9 b\n", "c", 10,
         "1 " + long_name + "\n9 b\n10 c\n"},
        {"damaged lines kept, later entries read", "1 a\nkaputt\n\n7 b\n", "b", 7,
         "1 a\nkaputt\n\n7 b\n"},
        {"damaged lines kept on addition", "1 a\nkaputt\n7 b\n", "c", 8, "1 a\nkaputt\n7 b\n8 c\n"},
        {"CR LF lines", "1 a\r\n4 b\r\n", "b", 4, "1 a\r\n4 b\r\n"},
        {"last line without line end", "1 a\n2 b", "c", 3, "1 a\n2 b\n3 c\n"},
        {"empty register", "", "x", 1, "1 x\n"},
        {"only damaged lines", "???\n", "x", 1, "???\n1 x\n"},
        {"name with blanks", "1 Platz 1\n", "Platz 1", 1, "1 Platz 1\n"},
    };
    for (const Case& c : cases) {
        write_file(dat(), c.before);
        EXPECT_EQ(Node_Number(c.name.c_str()), c.number) << c.what;
        EXPECT_EQ(read_file(dat()), c.after) << c.what;
    }
}

// Names that cannot be a register line get no number and change nothing.
TEST_F(NodeRegister, NoNumberWithoutANameOrInstallation) {
    // Without a node name no register is made.
    EXPECT_EQ(Node_Number(nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(dat()));
    write_file(dat(), "1 a\n");
    EXPECT_EQ(Node_Number(""), 0);
    EXPECT_EQ(Node_Number(nullptr), 0);
    EXPECT_EQ(Node_Number("a\nb"), 0);
    EXPECT_EQ(read_file(dat()), "1 a\n");
    QVESetEnv("TROVTOP", nullptr, 1);
    EXPECT_EQ(Node_Number("b"), 0);
    EXPECT_EQ(read_file(dat()), "1 a\n");
}

// Workstations entering themselves at the same time each get a number of
// their own, and every entry stays in the register.
TEST_F(NodeRegister, ConcurrentAdditionsLoseNothing) {
    constexpr int kProcesses = 6;
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            std::string name = "ws" + std::to_string(i);
            _exit(Node_Number(name.c_str()) > 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<int> numbers;
    for (int i = 0; i < kProcesses; ++i) {
        std::string name = "ws" + std::to_string(i);
        numbers.insert(Node_Number(name.c_str()));
    }
    EXPECT_EQ(numbers.size(), size_t(kProcesses));
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), kProcesses);
}

} // namespace
