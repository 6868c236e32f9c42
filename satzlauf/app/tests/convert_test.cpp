// The keyword walk over print lists: copy mode reproduces lists, collect
// mode hands every readable text to the right callback, includes through
// the interpreter's stack, and the #CONVERT rewrite in the print manager's
// form.
#include "app_test_util.h"

#include "druckhof/convert.h"

#include "curob_int.h"
#include "qvecurob.h"

#include "kvl/interp.h"

#include <cmath>
#include <sstream>
#include <sys/stat.h>
#include <utime.h>

namespace {

namespace fs = std::filesystem;

// TROV_TEST_SOURCE_DIR comes from the build, so the fixtures are found although SetUp changes into
// the private work folder.
const std::string CONVERT_FIXTURES = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/convert";
const std::string SOURCE_TOP = std::string(TROV_TEST_SOURCE_DIR) + "/../../..";

// What the callbacks saw, one line per call.
std::string LOG;

// Adds neither a blank nor a line break: the text arrives without them, and the walk writes both
// itself. The 1 lets the walk go on.
int copy_text(FILE* out, const char* text, KVL_CONVERTER*) {
    std::fputs(text, out);
    return 1;
}
// The comma operator puts the log entry and the result into one return. The log callbacks return 1
// because a 0 from a text callback such as this one would end the walk.
int log_single(FILE*, const char* t, KVL_CONVERTER*) { return LOG += "single:" + std::string(t) + "\n", 1; }
int log_showtext(FILE*, const char* t, KVL_CONVERTER*) { return LOG += "showtext:" + std::string(t) + "\n", 1; }
// The number of lines is known before the first one is handed over, so a head of one line logs
// "head{1", "head:K", "head}".
int log_head_begin(FILE*, int n, KVL_CONVERTER*) { return LOG += "head{" + std::to_string(n) + "\n", 1; }
int log_head(FILE*, const char* t, KVL_CONVERTER*) { return LOG += "head:" + std::string(t) + "\n", 1; }
int log_head_end(FILE*, KVL_CONVERTER*) { return LOG += "head}\n", 1; }
int log_body(FILE*, const char* t, KVL_CONVERTER*) { return LOG += "body:" + std::string(t) + "\n", 1; }
int log_begin(FILE*, int n, KVL_CONVERTER*) { return LOG += "text{" + std::to_string(n) + "\n", 1; }
int log_line(FILE*, const char* t, KVL_CONVERTER*) { return LOG += "text:" + std::string(t) + "\n", 1; }
int log_end(FILE*, KVL_CONVERTER*) { return LOG += "text}\n", 1; }
int log_graphic(FILE*, const char* t, KVL_CONVERTER*) { return LOG += "graphic:" + std::string(t) + "\n", 1; }
// Logs the flags as they stand at this moment, which shows that a #CONVERSION earlier in the list
// has already taken effect. Unlike the text callbacks, this one gets the name with its leading
// blank: " Prog" is logged as "program: Prog".
int log_program(FILE*, const char* t, KVL_CONVERTER* c) {
    LOG += "program:" + std::string(t) + " flags " + std::to_string(c->conversion_flags) + "\n";
    return 1;
}

std::vector<std::string> MESSAGES;
void record_convert_message(const char* const* lines, int count) {
    std::string m;
    for (int i = 0; i < count; ++i) m += std::string(i ? "|" : "") + lines[i];
    MESSAGES.push_back(m);
}

// Whitespace-separated words; numbers compare by value so that "3" and
// "3.00" are the same word.
bool same_words(const std::string& a, const std::string& b, std::string* where) {
    std::istringstream sa(a), sb(b);
    std::string x, y;
    int n = 0;
    for (;;) {
        // Both streams are read before either result is tested; otherwise a surplus word at the
        // end of one text would go unnoticed.
        const bool ha = bool(sa >> x), hb = bool(sb >> y);
        if (!ha || !hb) {
            if (ha != hb) *where = "word " + std::to_string(n) + ": " + (ha ? x : "<end>") + " / " + (hb ? y : "<end>");
            return ha == hb;
        }
        ++n;
        if (x == y) continue;
        char* ex = nullptr;
        char* ey = nullptr;
        const double dx = std::strtod(x.c_str(), &ex), dy = std::strtod(y.c_str(), &ey);
        // Both words must be numbers to their last character; two different plain words also
        // convert to 0 and would otherwise count as equal. The tolerance is 1e-4 up to a magnitude
        // of 1 and grows with the value beyond it: 20000 may differ by 2.
        if (ex && !*ex && ey && !*ey && std::fabs(dx - dy) <= 1e-4 * std::max(1.0, std::fabs(dx))) continue;
        // Integers in hexadecimal are written in decimal.
        if (std::strtol(x.c_str(), &ex, 0) == std::strtol(y.c_str(), &ey, 0) && !*ex && !*ey) continue;
        *where = "word " + std::to_string(n) + ": " + x + " / " + y;
        return false;
    }
}

// Adds a current object with a program folder to the private folders and catches the three
// channels a walk reports on: the callbacks in LOG, message boxes in MESSAGES, console lines in
// kvl_console.txt. The tests take a copier or a collector, change single fields where needed and
// pass it to walk().
class ConvertTest : public AppTest {
protected:
    // The base class goes first: it creates the folders used below and unsets TROVOBJ, which would
    // undo the setting made here.
    void SetUp() override {
        AppTest::SetUp();
        LOG.clear();
        MESSAGES.clear();
        Druckhof_Message_Sink = record_convert_message;
        // The program folder of the current object: EXEC\Prog.
        fs::create_directory(dir / "EXEC/Prog");
        write_file(dir / "TEMP/#CUR0001.OBJ", "Filer\nBasic\nSuffix\nProg\n1\n7\n1.0\nABCD\n");
        plat_env_set("TROVOBJ", (dir / "TEMP/#CUR0001.OBJ").c_str());
        // The reset follows the change of TROVOBJ, here as in TearDown, so that no test works with
        // the object of the one before.
        curob_reset();
        kvl_console = std::fopen((dir / "kvl_console.txt").c_str(), "w+");
        // KVL_CONSOLE is a different stream from the KVL_APP_CONSOLE that the base class
        // redirects, so it is saved and put back separately.
        old_console = KVL_CONSOLE;
        KVL_CONSOLE = kvl_console;
    }
    FILE* kvl_console = nullptr;
    FILE* old_console = nullptr;
    void TearDown() override {
        // The global is put back before the file is closed, so that it never points to a closed
        // stream.
        KVL_CONSOLE = old_console;
        if (kvl_console) std::fclose(kvl_console);
        Druckhof_Message_Sink = nullptr;
        // A failed test may leave lists open; the next one expects an include depth of -1.
        Close_KVL_File_Stack();
        plat_env_unset("TROVOBJ");
        curob_reset();
        AppTest::TearDown();
    }
    static KVL_CONVERTER copier() {
        // The braces set every other field to zero, so includes are not followed and the remaining
        // callbacks are null. The program name needs no callback here: the walk copies it together
        // with the structure.
        KVL_CONVERTER c{};
        c.copy_structure = 1;
        c.on_single_text = c.on_showtext_line = c.on_table_head_line = c.on_table_body_line = copy_text;
        c.on_text_line = c.on_graphic_text = copy_text;
        return c;
    }
    static KVL_CONVERTER collector() {
        // copy_structure stays 0, so nothing is written to the output; several tests check that it
        // is empty.
        KVL_CONVERTER c{};
        c.follow_includes = 1;
        c.on_single_text = log_single;
        c.on_showtext_line = log_showtext;
        c.on_table_head_begin = log_head_begin;
        c.on_table_head_line = log_head;
        c.on_table_head_end = log_head_end;
        c.on_table_body_line = log_body;
        c.on_text_begin = log_begin;
        c.on_text_line = log_line;
        c.on_text_end = log_end;
        c.on_graphic_text = log_graphic;
        c.on_program_name = log_program;
        return c;
    }
    // Walks `path` with the converter into a file; the result and the output.
    int walk(const std::string& path, KVL_CONVERTER c, std::string* output) {
        // The converter is a copy, so neither the stream set here nor a change of its flags
        // reaches the caller. Mode "wb" empties the file, so every walk starts with no output.
        FILE* out = std::fopen((dir / "out.txt").c_str(), "wb");
        c.out = out;
        const int r = Convert_KVLFile(path.c_str(), &c);
        // Closing writes out the buffer; the file is read back only after that.
        std::fclose(out);
        *output = read_file(dir / "out.txt");
        return r;
    }
    std::string list(const std::string& name, const std::string& text) {
        write_file(dir / ("work/" + name), text);
        return dir / ("work/" + name);
    }
};

TEST_F(ConvertTest, CopyModeReproducesLists) {
    std::vector<std::string> lists = {CONVERT_FIXTURES + "/alle.KVL"};
    for (const char* folder : {"/data/kvl", "/satzlauf/kvl/tests/fixtures"})
        for (const auto& e : fs::directory_iterator(SOURCE_TOP + folder))
            if (e.path().extension() == ".KVL") lists.push_back(e.path());
    // Without a minimum the test would also pass if the folders held hardly any lists.
    ASSERT_GE(lists.size(), 10u);
    for (const std::string& l : lists) {
        std::string out;
        ASSERT_EQ(walk(l, copier(), &out), 1) << l;
        std::string where;
        // Compared by words because the copier sets its own blanks and number forms, writing 1.0
        // as 1, for example.
        EXPECT_TRUE(same_words(out, read_file(l), &where)) << l << ": " << where;
        // -1 means that no list is open any more, neither the outer one nor an included one.
        EXPECT_EQ(KVL_INCLUDE_DEPTH, -1) << l;
    }
    // Byte for byte: each frame in its written form, the texts behind one
    // blank each, the rest of every line as it stood.
    std::string out;
    ASSERT_EQ(walk(CONVERT_FIXTURES + "/alle.KVL", copier(), &out), 1);
    EXPECT_EQ(out, read_file(CONVERT_FIXTURES + "/alle_kopie.KVL"));
}

TEST_F(ConvertTest, IncludesFollowedOrCopied) {
    const std::string teil = read_file(CONVERT_FIXTURES + "/teil.KVL");
    list("teil.KVL", teil);
    plat_env_set("KVLDIR", (dir / "work").c_str());
    // fehlt.KVL is deliberately never created. %KVLDIR% is replaced from the environment variable
    // set above.
    const std::string l = list("haupt.KVL", "#INCLUDE\n%KVLDIR%/teil.KVL\n#INCLUDE\n%KVLDIR%/fehlt.KVL\n#NEWPAGE\n");
    std::string out;
    // Not followed: both includes and their names are copied as they stand.
    ASSERT_EQ(walk(l, copier(), &out), 1);
    EXPECT_EQ(out, read_file(l));
    // Followed: the included list stands after its #INCLUDE line, the name
    // of the missing one is dropped and the walk goes on.
    KVL_CONVERTER c = copier();
    c.follow_includes = 1;
    ASSERT_EQ(walk(l, c, &out), 1);
    // The included text is compared byte for byte, so teil.KVL must already stand in the form the
    // copier writes.
    EXPECT_EQ(out, "#INCLUDE\n" + teil + "#INCLUDE\n#NEWPAGE\n");
    EXPECT_EQ(KVL_INCLUDE_DEPTH, -1);
    // The collector walks the included text too.
    ASSERT_EQ(walk(l, collector(), &out), 1);
    EXPECT_EQ(LOG, "text{1\nshowtext:Aus dem Teil\ntext}\n");
    EXPECT_EQ(out, "");
    plat_env_unset("KVLDIR");
}

TEST_F(ConvertTest, CollectModeHandsEveryText) {
    std::string out;
    ASSERT_EQ(walk(CONVERT_FIXTURES + "/alle.KVL", collector(), &out), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(LOG, read_file(CONVERT_FIXTURES + "/alle_texte.txt"));
}

// Small lists and what the callbacks see, in copy mode what is written.
TEST_F(ConvertTest, WalkPieces) {
    // The two bytes enclose a text. They are constants of their own because a hexadecimal escape
    // takes in every hex digit after it: written directly before "Ein", the E would become part of
    // it.
    const std::string A = "\xAE", B = "\xAF";
    // Two cases traced: of "  zwei" one blank is removed, so the callback sees " zwei"; the copier
    // puts one blank before every text, which restores "  zwei" but turns "kein" into " kein". In
    // "1 0 -1 0" the 1 announces one head line, K, and the -1 a body of unknown length, so a and b
    // are read up to #END_OF_TEXT.
    struct Case {
        const char* what;
        std::string list;
        std::string events; // collect mode
        std::string copy;   // copy mode; empty: the list itself
    } cases[] = {
        {"SHOWTEXT directly ended", "#SHOWTEXT\n#END_OF_TEXT\n", "", ""},
        {"a leading blank is removed once", "#SHOWTEXT\n  zwei\nkein\n#END_OF_TEXT\n",
         "text{2\nshowtext: zwei\nshowtext:kein\ntext}\n", "#SHOWTEXT\n  zwei\n kein\n#END_OF_TEXT\n"},
        {"bookmark 15 has no title", "#BOOKMARK\n15\n#NEWPAGE\n", "", "#BOOKMARK\n 15\n#NEWPAGE\n"},
        {"bookmark 22 has a number", "#BOOKMARK\n22\n4\n#NEWPAGE\n", "", "#BOOKMARK\n 22\n 4\n#NEWPAGE\n"},
        {"bookmark 25 has a title", "#BOOKMARK\n25\n Titel\n", "text{1\ntext:Titel\ntext}\n",
         "#BOOKMARK\n 25\n Titel\n"},
        {"bookmark -1 has a title", "#BOOKMARK\n-1\n Titel\n", "text{1\ntext:Titel\ntext}\n",
         "#BOOKMARK\n -1\n Titel\n"},
        {"table body up to its end marker", "#SHOWTABLE\n0 0 0\n1 0 -1 0\n K\n a\n b\n#END_OF_TEXT\n#NEWPAGE\n",
         "head{1\nhead:K\nhead}\nbody:a\nbody:b\n", "#SHOWTABLE\n 0 0 0\n 1 0\n -1 0 \n K\n a\n b\n#END_OF_TEXT\n#NEWPAGE\n"},
        {"graphic record 9 in copy form",
         "#SHOWGRAFIC\n0 0 0\n0 0 0\n5 0 0 1 1\n9  1.0 2 3 4 0  " + A + "Neun" + B + " danach\n0\n",
         "graphic:Neun\n",
         "#SHOWGRAFIC\n 0 0 0\n 0 0 0\n 5\n0 0 1 1\n9  1 2 3 4 0 " + A + "Neun" + B + " danach\n0\n"},
        {"graphic text without its delimiter is copied", "#SHOWGRAFIC\n0 0 0\n0 0 0\n5 0 0 1 1\n2 1 2 frei\n0\n", "",
         "#SHOWGRAFIC\n 0 0 0\n 0 0 0\n 5\n0 0 1 1\n2 1 2 frei\n0\n"},
        {"program name and conversion flags", "#CONVERSION\n3\n#SETPROGNAME\n Prog\n", "program: Prog flags 3\n",
         "#CONVERSION\n 3\n#SETPROGNAME\n Prog\n"},
        {"include not followed by the copier", "#INCLUDE\nnirgends.KVL\n", "", ""},
        {"CR LF lines keep their breaks", "#SHOWTEXT\r\n Zeile\r\n#END_OF_TEXT\r\n#SETPROGNAME\r\nP\r\n",
         "text{1\nshowtext:Zeile\ntext}\nprogram:P flags 0\n", ""},
    };
    for (const Case& c : cases) {
        const std::string l = list("stueck.KVL", c.list);
        std::string out;
        LOG.clear();
        EXPECT_EQ(walk(l, collector(), &out), 1) << c.what;
        EXPECT_EQ(LOG, c.events) << c.what;
        EXPECT_EQ(walk(l, copier(), &out), 1) << c.what;
        // An empty copy stands for the list itself, so a case that expects empty output cannot be
        // put into this table.
        EXPECT_EQ(out, c.copy.empty() ? c.list : c.copy) << c.what;
    }
}

TEST_F(ConvertTest, FailuresEndTheWalk) {
    struct Case {
        const char* what;
        std::string list;
    } cases[] = {
        {"no line after CONTENTS", "#CONTENTS\n"},
        {"table counts missing", "#SHOWTABLE\n1 0\n"},
        {"header line missing", "#SHOWCUT\n2 0 0\n nur eine\n"},
        {"no name after SETPROGNAME", "#SETPROGNAME\n"},
        {"no marker after CONVERT", "#CONVERT\n"},
        {"plot head unreadable", "#SHOWXYPLOT\n0 0 0\nx\n"},
        {"paragraph flags unreadable", "#SHOWPARA\nx\n"},
        {"bookmark level unreadable", "#BOOKMARK\nx\n"},
    };
    for (const Case& c : cases) {
        const std::string l = list("kaputt.KVL", c.list);
        std::string out;
        // Convert_KVLFile is called directly, because walk() works on a copy and the flags could
        // not be checked afterwards.
        KVL_CONVERTER k = collector();
        // None of these lists contains #CONVERSION, so any other value afterwards would come from
        // the walk itself.
        k.conversion_flags = 0x40;
        FILE* o = std::fopen((dir / "out.txt").c_str(), "wb");
        k.out = o;
        EXPECT_EQ(Convert_KVLFile(l.c_str(), &k), 0) << c.what;
        std::fclose(o);
        EXPECT_EQ(k.conversion_flags, 0x40) << c.what; // the caller's value again
        EXPECT_EQ(KVL_INCLUDE_DEPTH, -1) << c.what;
    }
    // A callback's 0 stops the walk; a graphic text's 0 does not.
    const std::string l = list("t.KVL", "#SHOWTEXT\n a\n#END_OF_TEXT\n");
    KVL_CONVERTER k = collector();
    k.on_showtext_line = [](FILE*, const char*, KVL_CONVERTER*) { return 0; };
    std::string out;
    EXPECT_EQ(walk(l, k, &out), 0);
    const std::string g = list("g.KVL", "#SHOWGRAFIC\n0 0 0\n0 0 0\n5 0 0 1 1\n2 1 2 \xAEx\xAF\n0\n#SHOWTEXT\n b\n");
    k = collector();
    k.on_graphic_text = [](FILE*, const char*, KVL_CONVERTER*) { return 0; };
    LOG.clear();
    EXPECT_EQ(walk(g, k, &out), 1);
    // The list ends without #END_OF_TEXT; the end of the file closes the text block too, so
    // "text}" still arrives.
    EXPECT_EQ(LOG, "text{1\nshowtext:b\ntext}\n");
    // No output stream, no converter, no file.
    k = collector();
    // collector() leaves out null, and that alone makes the walk fail, although a collector writes
    // nothing.
    EXPECT_EQ(Convert_KVLFile(g.c_str(), &k), 0);
    EXPECT_EQ(Convert_KVLFile(g.c_str(), nullptr), 0);
    EXPECT_EQ(walk(dir / "work/fehlt.KVL", collector(), &out), 0);
}

// Each bit switches something off: bit 0 the translation, bit 1 the templates. Flags 0 therefore
// allow both and 3 allows neither; without a converter both answers are 0.
TEST_F(ConvertTest, TranslationFlags) {
    struct Case {
        int flags, translates, templates;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 1, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        KVL_CONVERTER k{};
        k.conversion_flags = c.flags;
        EXPECT_EQ(Converter_Translates(&k), c.translates) << c.flags;
        EXPECT_EQ(Converter_Uses_Templates(&k), c.templates) << c.flags;
    }
    EXPECT_EQ(Converter_Translates(nullptr), 0);
    EXPECT_EQ(Converter_Uses_Templates(nullptr), 0);
}

// ---- #CONVERT -----------------------------------------------------------------------

TEST_F(ConvertTest, ConvertRewritesTheListAndReadsItAgain) {
    const std::string A = "\xAE", B = "\xAF";
    // Names must match as a whole: $N may take neither NAME nor NAME2. A value runs over line
    // breaks to the closing byte that matches its opening one, so the inner pair stays part of the
    // text and only the outer one is dropped.
    write_file(dir / "EXEC/Prog/KVLSUBST.TXT",
               "# Texte\nNAME=nicht dies\nN=" + A + "Ein " + A + "innerer" + B + "\nText" + B + "\nNAME2=" + A + "zwei" + B + "\n");
    const std::string l =
        list("c.KVL", "#SHOWTEXT\n x $N y\n $N\n $FEHLT z\n#END_OF_TEXT\n#CONVERT\n$ Rest\n#CONTENTS\n $NAME2 Titel\n");
    // The second value is the modification time, checked below. It differs from the access time,
    // so mixing up the two would show.
    const struct utimbuf old = {978307200, 978310800};
    ASSERT_EQ(utime(l.c_str(), &old), 0);
    std::string out;
    // The first pass reports three text lines and stops being of use at #CONVERT. Each $N brings a
    // line break with it, so the second pass reports five.
    ASSERT_EQ(walk(l, collector(), &out), 1);
    // The name and the blank after it are replaced; a line break after a
    // name stays, so the keyword after it keeps its own line.
    const std::string rewritten = "#SHOWTEXT\n x Ein " + A + "innerer" + B + "\nTexty\n Ein " + A + "innerer" + B +
                                  "\nText\n z\n#END_OF_TEXT\n#CONTENTS\n zweiTitel\n";
    // The directive and its marker line are gone from the file; if they stayed, the second reading
    // would meet them again and start over.
    EXPECT_EQ(read_file(l), rewritten);
    struct stat st;
    ASSERT_EQ(stat(l.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 978310800);
    // The list is the only entry allowed in the work folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "work"), fs::directory_iterator{}), 1); // no scratch left
    std::fflush(KVL_CONSOLE);
    EXPECT_EQ(read_file(dir / "kvl_console.txt"), "FEHLT in SubFile nicht gefunden\n");
    // The walk started again at the rewritten list's beginning: the texts
    // before the directive come twice, the rewritten ones the second time.
    EXPECT_EQ(LOG, "text{3\nshowtext:x $N y\nshowtext:$N\nshowtext:$FEHLT z\ntext}\n"
                   "text{5\nshowtext:x Ein " + A + "innerer" + B + "\nshowtext:Texty\nshowtext:Ein " + A + "innerer" + B +
                       "\nshowtext:Text\nshowtext:z\ntext}\nsingle:zweiTitel\n");
    // A name that is not found is reported on the console only, not in a message box.
    EXPECT_TRUE(MESSAGES.empty());
}

TEST_F(ConvertTest, ConvertWithoutSubstitutionFileKeepsTheListAndGoesOn) {
    const std::string text = "#CONVERT\n$\n#CONTENTS\n $T\n#CONVERT\n$\n#SHOWTEXT\n $U\n#END_OF_TEXT\n";
    const std::string l = list("ohne.KVL", text);
    std::string out;
    ASSERT_EQ(walk(l, collector(), &out), 1);
    EXPECT_EQ(read_file(l), text);
    // Once per directive, and the walk goes on after each marker line.
    const std::string subst = std::string(CurOb_Programpath()) + "\\KVLSUBST.TXT";
    const std::string message = std::string("Kann KVL-Ersatztextdatei|") + subst + "|nicht \x94" "ffnen";
    // The o umlaut and "ffnen" are separate literals because f is a hex digit and would be drawn
    // into the escape.
    EXPECT_EQ(MESSAGES, (std::vector<std::string>{message, message}));
    EXPECT_EQ(LOG, "single:$T\ntext{1\nshowtext:$U\ntext}\n");
    // In copy mode neither the directive nor its marker line is copied.
    ASSERT_EQ(walk(l, copier(), &out), 1);
    EXPECT_EQ(out, "#CONTENTS\n $T\n#SHOWTEXT\n $U\n#END_OF_TEXT\n");
}

// Only the included list is rewritten and read again. The outer one keeps its place: "haupt" is
// logged once and "ende" still follows. "$W ist" becomes "wertist" because the blank after the
// name goes with it.
TEST_F(ConvertTest, ConvertInAnIncludedFileRewritesThatFile) {
    write_file(dir / "EXEC/Prog/KVLSUBST.TXT", "W=\xAEwert\xAF\n");
    plat_env_set("KVLDIR", (dir / "work").c_str());
    const std::string teil = list("teil.KVL", "#CONVERT\n$\n#CONTENTS\n $W ist da\n");
    const std::string haupt_text = "#CONTENTS\n haupt\n#INCLUDE\n%KVLDIR%/teil.KVL\n#CONTENTS\n ende\n";
    const std::string haupt = list("haupt.KVL", haupt_text);
    std::string out;
    ASSERT_EQ(walk(haupt, collector(), &out), 1);
    EXPECT_EQ(LOG, "single:haupt\nsingle:wertist da\nsingle:ende\n");
    EXPECT_EQ(read_file(haupt), haupt_text);
    EXPECT_EQ(read_file(teil), "#CONTENTS\n wertist da\n");
    EXPECT_EQ(KVL_INCLUDE_DEPTH, -1);
    plat_env_unset("KVLDIR");
}

} // namespace
