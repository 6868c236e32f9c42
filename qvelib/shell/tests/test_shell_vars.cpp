// The shell's pieces in the test process itself: variables and aliases,
// substitutions, the quoting scan, the line reader, the statement reader,
// and the environment functions of the library.
#include <gtest/gtest.h>

#include "qveenv.h"
#include "shellint.h"

#include <plat/env.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Runs one line through alias expansion and variable substitution the way
// the statement reader prepares it; returns the line and the room left.
std::string prepare(const std::string& text, int* room_out = nullptr)
{
    // The buffer is zeroed and the text copied without a terminator, so the text must be shorter
    // than SHELL_LINE_SIZE to end in a null byte. Both passes then rewrite the line in place.
    std::vector<char> buf(SHELL_LINE_SIZE, '\0');
    std::memcpy(buf.data(), text.data(), text.size());
    int room = SHELL_LINE_SIZE - int(text.size());
    room = Shell_Expand_Aliases(buf.data(), room);
    // The room one pass returns is what the next may fill. A line the alias pass has emptied skips
    // substitution, so the caller sees the alias pass's own result, as the 0 in
    // AliasCycleDropsLine.
    if (buf[0]) room = Shell_Subst_Vars(buf.data(), room);
    if (room_out) *room_out = room;
    return buf.data();
}

// Escape character, modifier character, arguments and variables belong to the whole process, not
// to a test. Each test therefore starts from the same settings, even after AssignNamesAndSpecials
// has changed two of them.
class ShellVars : public ::testing::Test {
protected:
    void SetUp() override
    {
        Shell_Set_Esc("\xA7");
        Shell_Set_Modchar(",");
        char* args[] = {const_cast<char*>("job.sh"), const_cast<char*>("one"), const_cast<char*>("two")};
        // The count includes the script name, which becomes $0. Hence $# gives 3, $2 is the last
        // argument and $3 is empty.
        Shell_Set_Args(3, args);
    }
    void TearDown() override
    {
        for (const char* n : {"a", "f", "loop", "ping", "pong", "noext", "self"}) Shell_Unset_Var(n);
        for (const char* n : {"ll", "ls", "al", "nine", "ping", "pong"}) {
            std::string marked = n;
            // An alias is kept under its name with a mark bit set in the first byte, so `ping` as
            // an alias and `ping` as a variable are separate entries and both need removing.
            marked[0] = char(static_cast<unsigned char>(marked[0]) | SHELL_ALIAS_MARK);
            Shell_Unset_Var(marked.c_str());
        }
        plat_env_unset("TROVSHELLTEST");
    }
};

// For c:\dir\file.ext the modifiers d, p, r and e give c, \dir, file and ext. A file directly in
// the root has the path /, a part that is absent gives empty text, and an unknown letter such as x
// stays in the line with its comma.
TEST_F(ShellVars, ModifiersSplitPathValues)
{
    Shell_Set_Var("f", "c:\\dir\\file.ext");
    Shell_Set_Var("self", "c:\\file.ext");
    Shell_Set_Var("noext", "sub/name");
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"$f,d", "c"},   {"$f,p", "\\dir"}, {"$f,r", "file"}, {"$f,e", "ext"},
        {"$f,x", "c:\\dir\\file.ext,x"},    {"$f", "c:\\dir\\file.ext"},
        {"$self,p", "/"}, {"$noext,e", ""}, {"$noext,p", "sub"}, {"$noext,r", "name"},
        {"[$noext,d]", "[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(prepare(c.in), c.out) << c.in;
}

// Either kind of quote keeps a reference from being replaced. The escape character disappears
// before a `$` but stays before an ordinary letter. The environment is found by a lower-case name
// too; there `,r` is taken off the line, yet the value stays whole.
TEST_F(ShellVars, SubstitutionForms)
{
    Shell_Set_Var("a", "1");
    plat_env_set("TROVSHELLTEST", "c:\\x\\y.z");
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"echo $a %a", "echo 1 1"},
        {"echo '$a' \"%a\"", "echo '$a' \"%a\""},
        {"echo $$ %% $%", "echo $ % %"},
        {"echo ${a}b", "echo 1b"},
        {"echo \xA7$a \xA7x", "echo $a \xA7x"},
        {"echo $0 $1 $2 [$3] $#", "echo job.sh one two [] 3"},
        {"echo $*", "echo job.sh one two"},
        {"echo $TROVSHELLTEST $trovshelltest,r", "echo c:\\x\\y.z c:\\x\\y.z"},
        {"echo [$nosuchname]", "echo []"},
        {"echo $c$q$:", "echo ,=:"},
    };
    for (const auto& c : cases) EXPECT_EQ(prepare(c.in), c.out) << c.in;
}

TEST_F(ShellVars, ReferenceWithoutNameGivesNoRoom)
{
    // Starting at -1 shows that the 0 below really came from prepare.
    int room = -1;
    std::string line = prepare("echo 50% and more", &room);
    EXPECT_EQ(room, 0);
    EXPECT_EQ(line, "echo 50 and more");   // the rest is not substituted; the reader drops it
    ASSERT_NE(Shell_Subst_Failure(), nullptr);
}

// A value is itself searched for references, so both a direct circle and one through two variables
// must be caught. Unlike a missing name, which leaves the text standing, this empties the line.
TEST_F(ShellVars, SelfReferenceStopsWithMessage)
{
    Shell_Set_Var("loop", "x$loop");
    Shell_Set_Var("ping", "$pong");
    Shell_Set_Var("pong", "$ping");
    for (const char* in : {"echo $loop", "echo $ping"}) {
        int room = -1;
        std::string line = prepare(in, &room);
        EXPECT_EQ(room, 0) << in;
        EXPECT_EQ(line, "") << in;
    }
    // A value that only looks like one substitutes once.
    Shell_Set_Var("a", "$$a");
    // `$$` in the value becomes a plain `$`, which is not joined with the following `a` into a new
    // reference; otherwise this would run in a circle like `loop`.
    EXPECT_EQ(prepare("echo $a"), "echo $a");
}

TEST_F(ShellVars, AliasExpansion)
{
    char def1[] = "ll dir @1 /w";
    // The second argument is 1 to set and 0 to remove; the third is 1 for an alias and 0 for a
    // variable.
    Shell_Assign(def1, 1, 1);
    char def2[] = "ls ls -l";
    Shell_Assign(def2, 1, 1);
    char def3[] = "al=echo @0 @2";
    Shell_Assign(def3, 1, 1);
    char def4[] = "nine echo @9";
    Shell_Assign(def4, 1, 1);
    // Words up to the highest one referred to are used up and the rest is appended: with `@0 @2`,
    // "a b" vanishes, 'c d' is placed with its quotes, and e f follow. After `@9` the words 10 and
    // 11 are dropped. The `ls` inside its own definition is not expanded again, and a name must
    // match the whole word, so ll.exe is left alone.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"ll src more", "dir src /w more"},
        {"ls", "ls -l"},
        {"ls x | ll y", "ls -l x | dir y /w"},
        {"al \"a b\" 'c d' e f", "echo al 'c d' e f"},
        {"nine 1 2 3 4 5 6 7 8 9 10 11", "echo 9"},
        {"llx", "llx"},
        {"ll.exe", "ll.exe"},
    };
    for (const auto& c : cases) EXPECT_EQ(prepare(c.in), c.out) << c.in;
}

TEST_F(ShellVars, AliasCycleDropsLine)
{
    char d1[] = "ping pong";
    char d2[] = "pong ping";
    Shell_Assign(d1, 1, 1);
    Shell_Assign(d2, 1, 1);
    int room = -1;
    EXPECT_EQ(prepare("ping x", &room), "");
    EXPECT_EQ(room, 0);
    // Removal takes the bare name, in fresh arrays rather than the definitions already handed to
    // Shell_Assign.
    char u1[] = "ping";
    char u2[] = "pong";
    Shell_Assign(u1, 0, 1);
    Shell_Assign(u2, 0, 1);
    EXPECT_EQ(Shell_Lookup("ping", true), nullptr);
}

TEST_F(ShellVars, AssignNamesAndSpecials)
{
    char bad[] = "a.b=1";
    Shell_Assign(bad, 1, 0);
    EXPECT_EQ(Shell_Lookup("a.b", false), nullptr);
    // The refused name is not cut at the dot either: no variable `a` may appear.
    EXPECT_EQ(Shell_Lookup("a", false), nullptr);

    // Quotes around the whole assignment are dropped, and the blanks beside the equals sign belong
    // to neither name nor value.
    char quoted[] = "\"a = two words\"";
    Shell_Assign(quoted, 1, 0);
    ASSERT_NE(Shell_Lookup("a", false), nullptr);
    EXPECT_STREQ(Shell_Lookup("a", false), "two words");

    // Names are significant over 16 characters.
    Shell_Set_Var("abcdefghijklmnopXX", "long");
    ASSERT_NE(Shell_Lookup("abcdefghijklmnopYY", false), nullptr);
    Shell_Unset_Var("abcdefghijklmnop");
    EXPECT_EQ(Shell_Lookup("abcdefghijklmnopXX", false), nullptr);

    // `verify` acts as a switch: 0 leaves it unset, while 5 sets it with an empty value instead of
    // storing the number.
    char v1[] = "verify 0";
    Shell_Assign(v1, 1, 0);
    EXPECT_EQ(Shell_Lookup("verify", false), nullptr);
    char v2[] = "verify=5";
    Shell_Assign(v2, 1, 0);
    ASSERT_NE(Shell_Lookup("verify", false), nullptr);
    EXPECT_STREQ(Shell_Lookup("verify", false), "");
    char v3[] = "verify";
    Shell_Assign(v3, 0, 0);
    EXPECT_EQ(Shell_Lookup("verify", false), nullptr);

    // The new modifier character counts from the next substitution on, and the comma becomes
    // ordinary text: `$f,e` gives the full value followed by `,e`.
    char m[] = "modchar=;";
    Shell_Assign(m, 1, 0);
    Shell_Set_Var("f", "c:\\d\\n.e");
    EXPECT_EQ(prepare("$f;e $f,e"), "e c:\\d\\n.e,e");
    char e[] = "esc=\\";
    Shell_Assign(e, 1, 0);
    EXPECT_EQ(prepare("\\$f"), "$f");
    char eu[] = "esc";
    Shell_Assign(eu, 0, 0);
    EXPECT_EQ(Shell_Esc, 0);
}

// The scan returns the first character of the set that is neither quoted nor escaped, or null. An
// escaped quote does not close a quoted part, and an apostrophe within double quotes opens none.
// With removal on, 'a b' loses its quotes in place, but the line with a hit at 12 comes back
// unchanged.
TEST_F(ShellVars, ScanHonoursQuotesAndRemoves)
{
    struct {
        const char* in;
        const char* set;
        bool remove;
        const char* after;   // the text after the scan
        int found_at;        // -1: not found
    } cases[] = {
        {"a | b", "|", false, "a | b", 2},
        {"'a | b'", "|", false, "'a | b'", -1},
        {"\"x \xA7\" | y\" z", "|", false, "\"x \xA7\" | y\" z", -1},
        {"a \xA7| b", "|", false, "a \xA7| b", -1},
        {"echo 'a b' \xA7x c", "<>", true, "echo a b x c", -1},
        {"echo \"it's\" > f", "<>", true, "echo \"it's\" > f", 12},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back(0);
        char* hit = Shell_Scan(buf.data(), c.set, nullptr, c.remove);
        EXPECT_STREQ(buf.data(), c.after) << c.in;
        // The position is counted in the buffer after any removal, not in the original text.
        EXPECT_EQ(hit ? int(hit - buf.data()) : -1, c.found_at) << c.in;
    }
    int stars = 0;
    char w[] = "a*b? '*' c*";
    Shell_Scan(w, "|", &stars, false);
    // Both `*` and `?` count as wildcards; the quoted star does not, which leaves three.
    EXPECT_EQ(stars, 3);
}

class ShellFiles : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        char t[] = "/tmp/trovsh-unitXXXXXX";
        // mkdtemp writes the final name over the X's, so it needs an array of its own.
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = t;
        Shell_Set_Esc("\xA7");
        Shell_Set_Modchar(",");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text)
    {
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // anyone opens it. Binary mode keeps the line ends and control bytes exactly as given.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir + "/" + name;
    }
};

TEST_F(ShellFiles, ReadLineForms)
{
    // A backslash before the line end joins two lines. Byte 0x1a ends the input and discards the
    // line it stands in, even text before it. With a size of 4, `abc` fills the buffer and the `d`
    // is already consumed, so the next read starts at `efg`. The literal is split after \x1a
    // because c and d would be read as further hex digits.
    struct {
        const char* text;
        size_t len;
        int size;
        std::vector<std::string> lines;   // until the reader gives null
    } cases[] = {
        {"a\nb\n", 4, 100, {"a", "b"}},
        {"a\r\nb", 4, 100, {"a", "b"}},
        {"dir\\\n/w\nx\n", 10, 100, {"dir/w", "x"}},
        {"one\\\r\ntwo\r\n", 11, 100, {"onetwo"}},
        {"\n\nz\n", 4, 100, {"", "", "z"}},
        {"ab\x1a" "cd\nef\n", 9, 100, {}},
        {"ab\ncd\x1a\nef\n", 10, 100, {"ab"}},
        {"abcdefg\n", 8, 4, {"abc", "efg"}},
    };
    for (const auto& c : cases) {
        std::string path = write("r.txt", std::string(c.text, c.len));
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        SHELL_STREAM s = {f, -1};
        std::vector<std::string> got;
        char buf[100];
        while (Shell_Read_Line(buf, c.size, &s)) got.push_back(buf);
        std::fclose(f);
        EXPECT_EQ(got, c.lines) << std::string(c.text, c.len);
    }
}

// Statements of a script as (kind, argument) pairs, until the end.
std::vector<std::pair<int, std::string>> tokens(const std::string& path)
{
    Shell_State.prompt_mode = 2;
    Shell_Open_Input(SHELL_IN_FILE, path.c_str());
    std::vector<std::pair<int, std::string>> out;
    // The bound ends the loop even if the reader never reports T_ERROR, which here marks the end
    // of the script.
    for (int guard = 0; guard < 100; ++guard) {
        char* arg = nullptr;
        int kind = Shell_Next_Token(&arg, 1);
        if (kind == T_ERROR) break;
        out.emplace_back(kind, arg);
    }
    return out;
}

TEST_F(ShellFiles, StatementReaderKindsAndArguments)
{
    // Labels and comment lines yield no token, and keywords match in either case. Only the outer
    // parentheses are taken off a condition; one that is missing or left open gives an empty
    // argument. `continuex` is split into keyword and rest, whereas `startclock` remains a plain
    // command. A pipe separates two statements, and echo's argument arrives without quotes and
    // escapes.
    std::string path = write("s.sh",
                             ":start\n"
                             "  # nothing\n"
                             "IF (x == (1)) then\n"
                             "startclock 5\n"
                             "continuex\n"
                             "default:\n"
                             "echo a # b\n"
                             "WHILE(1) echo w\n"
                             "if x\n"
                             "while (1\n"
                             "echo a|echo b\n"
                             "echo 'q'\xA7x\n");
    std::vector<std::pair<int, std::string>> want = {
        {T_IF, "x == (1)"}, {T_THEN, ""}, {T_CMD, "startclock 5"}, {T_CONTINUE, "x"},
        {T_DEFAULT, ""}, {T_ECHO, "a"}, {T_WHILE, "1"}, {T_ECHO, "w"},
        {T_IF, ""}, {T_WHILE, ""}, {T_ECHO, "a"}, {T_ECHO, "b"}, {T_ECHO, "qx"},
    };
    EXPECT_EQ(tokens(path), want);
}

TEST_F(ShellFiles, PushbackAndInputStack)
{
    std::string outer = write("outer.sh", "echo outer1\necho outer2\n");
    std::string inner = write("inner.sh", "echo inner\n");
    Shell_State.prompt_mode = 2;
    Shell_Open_Input(SHELL_IN_FILE, outer.c_str());
    char* arg;
    ASSERT_EQ(Shell_Next_Token(&arg, 0), T_ECHO);
    EXPECT_STREQ(arg, "outer1");
    Shell_Unget_Token();
    ASSERT_EQ(Shell_Next_Token(&arg, 0), T_ECHO);
    EXPECT_STREQ(arg, "outer1");

    // Pushing keeps the outer script's place, so after the inner one has ended and been popped,
    // reading goes on at outer2.
    ASSERT_EQ(Shell_Push_Input(), 1);
    Shell_Open_Input(SHELL_IN_FILE, inner.c_str());
    ASSERT_EQ(Shell_Next_Token(&arg, 0), T_ECHO);
    EXPECT_STREQ(arg, "inner");
    EXPECT_EQ(Shell_Next_Token(&arg, 0), T_ERROR);
    Shell_Pop_Input();
    ASSERT_EQ(Shell_Next_Token(&arg, 0), T_ECHO);
    EXPECT_STREQ(arg, "outer2");
    EXPECT_EQ(Shell_Next_Token(&arg, 0), T_ERROR);

    // Sixteen saved sources at most; the seventeenth push is refused.
    int pushed = 0;
    while (Shell_Push_Input()) ++pushed;
    EXPECT_EQ(pushed, SHELL_INPUT_DEPTH);
    // The saved sources are taken off again so that later tests find an empty stack.
    for (int i = 0; i < pushed; ++i) Shell_Pop_Input();
}

TEST_F(ShellFiles, FindShellScriptPrefersInstallation)
{
    fs::create_directories(dir + "/exec");
    fs::create_directories(dir + "/work");
    write("exec/job.sh", "echo exec\n");
    write("work/job.sh", "echo work\n");
    write("work/local.sh", "echo local\n");
    std::string old = fs::current_path().string();
    std::string exec_before, path_before;
    // Whether each variable existed is kept apart from its value, so that an unset one is unset
    // again at the end rather than left empty.
    bool had_exec = plat_env_get("EXEC", exec_before);
    bool had_path = plat_env_get("PATH", path_before);
    plat_env_set("EXEC", (dir + "/exec").c_str());
    plat_env_set("PATH", "/usr/bin:/bin");
    fs::current_path(dir + "/work");

    // job.sh lies in both folders and the EXEC one wins; a leading `./` restricts the search to
    // the current folder, and a name missing from EXEC is still found there.
    const char* p = Find_Shell_Script("job", "sh");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(std::string(p).find("/exec/job.sh"), std::string::npos) << p;
    p = Find_Shell_Script("./job", "sh");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(std::string(p).find("/work/job.sh"), std::string::npos) << p;
    p = Find_Shell_Script("local", "sh");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(std::string(p).find("/work/local.sh"), std::string::npos) << p;
    // Case is ignored, and an extension already present is not added twice. A different extension
    // is refused, and a folder part is not dropped to find job.sh elsewhere.
    p = Find_Shell_Script("JOB.SH", "sh");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(std::string(p).find("/exec/"), std::string::npos) << p;
    EXPECT_EQ(Find_Shell_Script("job.bat", "sh"), nullptr);
    EXPECT_EQ(Find_Shell_Script("nosuch", "sh"), nullptr);
    EXPECT_EQ(Find_Shell_Script("sub/job", "sh"), nullptr);

    // The process must leave the test folder before TearDown deletes it.
    fs::current_path(old);
    if (had_exec) plat_env_set("EXEC", exec_before.c_str()); else plat_env_unset("EXEC");
    if (had_path) plat_env_set("PATH", path_before.c_str()); else plat_env_unset("PATH");
}

TEST(QveEnv, GetSetAndPathExist)
{
    plat_env_set("TROVQVEENV", "");
    EXPECT_EQ(QVEGetEnv("TROVQVEENV"), nullptr);   // empty counts as unset
    EXPECT_EQ(QVEGetEnv(nullptr), nullptr);
    // The result is 1 although nothing was changed; an existing variable, even an empty one, is
    // only overwritten with force 1.
    EXPECT_EQ(QVESetEnv("TROVQVEENV", "first", 0), 1);
    EXPECT_EQ(QVEGetEnv("trovqveenv"), nullptr);   // set (to empty) already: force 0 keeps it
    EXPECT_TRUE(plat_env_has("TROVQVEENV"));
    EXPECT_EQ(QVESetEnv("TROVQVEENV", "second", 1), 1);
    EXPECT_STREQ(QVEGetEnv("TROVQVEENV"), "second");
    std::string longer(300, 'x');
    QVESetEnv("TROVQVEENV", longer.c_str(), 1);
    EXPECT_EQ(std::string(QVEGetEnv("TROVQVEENV")), longer);   // the buffer grows
    // A null value removes the variable altogether, unlike the empty value above, which still
    // counts as present for plat_env_has.
    EXPECT_EQ(QVESetEnv("TROVQVEENV", nullptr, 1), 1);
    EXPECT_FALSE(plat_env_has("TROVQVEENV"));
    EXPECT_EQ(QVESetEnv(nullptr, "x", 1), 1);

    char t[] = "/tmp/trovsh-envXXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    std::ofstream(std::string(t) + "/f.txt") << "x";
    EXPECT_EQ(QVEPathExist(t), 1);
    EXPECT_EQ(QVEPathExist((std::string(t) + "/f.txt").c_str()), 1);
    EXPECT_EQ(QVEPathExist((std::string(t) + "/F.TXT").c_str()), 1);   // case is ignored
    EXPECT_EQ(QVEPathExist((std::string(t) + "/g.txt").c_str()), 0);
    EXPECT_EQ(QVEPathExist(nullptr), 0);
    fs::remove_all(t);
}
} // namespace
