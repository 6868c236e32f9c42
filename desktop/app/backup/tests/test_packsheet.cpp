// The package sheets on the headless screen with a desk of the test's own:
// the names of package files, the mail of a component's input data (the
// outbox's .eml, a recording stand-in mail program on PATH, failures),
// storing the package in the folder the user chose, the load sheet with
// its information area, and the category choice of copies and backups.
#include "sheet_answer_util.h"

#include "desk_test_util.h"
#include "eml_test_util.h"

#include "catwalk.h"
#include "deskdata.h"
#include "objects/deskdelete.h"
#include "deskindex.h"
#include "desk/deskoperations.h"
#include "deskstate.h"
#include "deskview.h"
#include "objects/offercat.h"
#include "packsheet.h"

#include "plat/registry.h"
#include "qvesheet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>

namespace packsheet_test {

namespace fs = std::filesystem;

// ---- Helpers --------------------------------------------------------------------------

std::vector<std::string> names_in(const std::string& dir) {
    // Sorted because directory_iterator promises no order; the tests compare the result with a
    // fixed list. A missing directory gives an empty list, so "nothing was written" and "never
    // created" look the same here.
    std::vector<std::string> out;
    if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Answers whose click goes to the n-th member of a return code (radio
// buttons of one group share their code): at_x -2 and n in at_y.
// The activity of the member with return code 1 (OK) at the last poll.
int g_ok_activity = 0;

// The sheet probe of these tests. It turns an answer made by nth() into a point inside the sheet,
// writes that point back into the queued answer, and leaves the click itself to answer_sheets(),
// which also handles the plain answers.
void answer_by_member_order() {
    const PROP_SHEET* s = PS_Current();
    // Noted at each poll of an activated sheet, so after the sheet has closed the variable still
    // holds the state of the last poll. If several members had code 1, the last one would win.
    if (s && s->activated)
        for (int i = 0; i < s->capacity; ++i)
            if (s->members[i].type != 0 && s->members[i].type != PS_TITLE_BAR && s->members[i].return_code == 1)
                g_ok_activity = s->members[i].activity;
    // Only the front answer is looked at, and an empty title fits any sheet. The marker -2
    // disappears once the answer is resolved, so later polls leave the point alone.
    if (s && s->activated && !g_answers.empty() && g_answers.front().at_x == -2 &&
        (g_answers.front().title.empty() || g_answers.front().title == s->title)) {
        // A reference, because the point has to land in the queue that answer_sheets() reads next.
        SheetAnswer& a = g_answers.front();
        int seen = 0, type = -1;
        for (int i = 0; i < s->capacity; ++i) {
            const PS_MEMBER& m = s->members[i];
            if (m.type == 0 || m.type == PS_TITLE_BAR || m.return_code != a.code) continue;
            // Members of the first one's kind only (a box's text shares its code).
            if (type < 0) type = m.type;
            if (m.type != type) continue;
            // The count starts at 0: with at_y 2 the third fitting member is taken. The break
            // below is needed, since at_y then holds a coordinate and would be a wrong number to
            // count against.
            if (seen++ == a.at_y) {
                // The centre of the member relative to the sheet's corner: a member from 100 to
                // 140 on a sheet beginning at 60 gives 120 - 60 = 60.
                a.at_x = (m.x1 + m.x2) / 2 - s->x1;
                a.at_y = (m.y1 + m.y2) / 2 - s->y1;
                break;
            }
        }
    }
    // Called on every poll, also when nothing was resolved; without it no answer would ever be
    // clicked.
    answer_sheets();
}

// n counts from 0 among the members of that code and kind. It travels in at_y until
// answer_by_member_order() replaces it with a real coordinate, so such an answer works only with
// that probe installed.
SheetAnswer nth(const std::string& title, int code, int n) {
    SheetAnswer a{title, code, ""};
    a.at_x = -2;
    a.at_y = n;
    return a;
}

// The file dialog's answers: each call takes the next path ("" cancels)
// and records its flags and proposed path.
std::vector<std::string> g_dialog_answers;
std::vector<std::string> g_dialog_asked;
// Returns 0 when a path was chosen and 1 for a cancelled dialog. An exhausted queue also cancels,
// so one call too many cannot pick a file, but it still shows up in g_dialog_asked.
int answer_file_dialog(QVE_GET_FILE_NAME_EX* r) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "%#x", unsigned(r->flags));
    // Recorded before the answer is looked at, so cancelled calls are counted too. The form is
    // "flags title start", with nothing in place of a null title or start name.
    g_dialog_asked.push_back(std::string(flags) + " " + (r->title ? r->title : "") + " " +
                             (r->start_name ? r->start_name : ""));
    if (g_dialog_answers.empty()) return 1;
    const std::string a = g_dialog_answers.front();
    g_dialog_answers.erase(g_dialog_answers.begin());
    if (a.empty()) return 1;
    std::snprintf(r->file_buffer, sizeof r->file_buffer, "%s", a.c_str());
    return 0;
}

// ---- Names of package files ----------------------------------------------------------

TEST(PackageName, ModesReplaceConvertPadAndTrim) {
    // One byte per letter in this code page, so the name counts 6. In mode 1 that makes 6 + 4 for
    // ".ppd" + 10 blanks = 20; in UTF-8 the sum would be off by one.
    const std::string trager = CP850("Träger");
    // Mode 1 cuts the text to 16 characters, adds ".ppd" and pads to 20, keeping outer blanks.
    // Modes 0 and 2 trim outer blanks and add nothing; mode 2 also turns the umlauts and the sharp
    // s from code page 850 into their Latin-1 bytes. In all three, characters such as / and :
    // become underscores, one for one.
    const struct Case {
        std::string text;
        int mode;
        std::string expected;
    } cases[] = {
        {trager, 1, trager + ".ppd" + std::string(10, ' ')},
        {"Fuenfzehn Zeich", 1, "Fuenfzehn Zeich.ppd "},
        {"Sechzehn Zeichen", 1, "Sechzehn Zeichen.ppd"},
        {"Ein sehr langer Bauteilname", 1, "Ein sehr langer .ppd"},
        {"", 1, ".ppd" + std::string(16, ' ')},
        {"a/b:c", 1, "a_b_c.ppd" + std::string(11, ' ')},
        {"a/b:c", 2, "a_b_c"},
        {"\x81", 2, "\xFC"},
        {"\x8E\x84\x99\x94\x9A\x81\xE1", 2, "\xC4\xE4\xD6\xF6\xDC\xFC\xDF"},
        {trager, 0, trager},
        {"  x\\y/z:*\"<>|?  ", 0, "x_y_z_______"},
        {"  zwei  Worte  ", 0, "zwei  Worte"},
        {"  zwei  Worte  ", 2, "zwei  Worte"},
        {"  Rand  ", 1, "  Rand  .ppd" + std::string(8, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.mode));
        EXPECT_EQ(std::string(Make_Package_Name(c.text.c_str(), c.mode)), c.expected);
    }
    // Lengths 0 to 40 cross the limit of 16, where padding ends and cutting begins; the result has
    // to stay at 20 on both sides.
    for (int n = 0; n <= 40; ++n)
        EXPECT_EQ(std::strlen(Make_Package_Name(std::string(size_t(n), 'x').c_str(), 1)), 20u) << n;
}

// ---- The desk of the package tests ---------------------------------------------------

const char* const KEPT_VARIABLES[] = {"EXEC",  "HOME",   "ROOT",       "TEMP",      "NAME",
                                      "PATH",  "TZ",     "TROVCLOCK",  "TROVDRIVES",
                                      "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME",
                                      "TROVANSWER"};

const char* const ADDRESS = "paketdienst@example.org";

// A desk with one component, ABCD, in a temporary folder, with the file dialog, the placing of new
// components and the sheet clicks answered by the test. SetUp first saves the program's global
// tables and the environment, then builds folders, class definition, registry and index in that
// order; TearDown undoes it. Tests queue clicks with answer_with(), run one operation, and then
// look at the files, the recorded messages and the seen sheets.
class PackageSheets : public DeskSheetTest {
  protected:
    void SetUp() override {
        DeskSheetTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the set-up goes on.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(t_.ok());
        // The shared tables these operations fill, put back at the end.
        saved_condition_ = Data_Condition;
        saved_offer_ = Offered_Categories;
        saved_subject_ = Package_Mail_Subject;
        saved_valid_ = Package_Valid;
        saved_corner_x_ = Copy_Choice_X, saved_corner_y_ = Copy_Choice_Y;
        // Must come before the first QVESetEnv below, or the test's own values would be kept as
        // the old ones.
        saved_.keep(KEPT_VARIABLES);
        const std::string exec = t_ / "EXEC", data = t_ / "DATA";
        desk_ = t_ / "USER.7";
        root_ = desk_ + "/ROOT";
        temp_ = desk_ + "/TMP";
        desktop_ = t_ / "Schreibtisch";
        documents_ = t_ / "Dokumente";
        // The desktop and documents folders are left out on purpose: the tests expect the
        // operations to create them when needed.
        for (const std::string& d : {root_, temp_, t_ / "bin"}) fs::create_directories(d);
        // The class has four categories, and their order matters: a category's place gives its bit
        // in the masks, so DEF is 1, ERG 2, LST 4 and LOG 8. The tests of offered categories and
        // of compressed data count on this.
        write_file(exec + "/TRAEGER/APP0101.DEF",
                   cp850("#NAME\n«Träger»\n#SERVICE\n«Einfeldträger»\n«X.MSK»\n«*»\n«Träger»\n4\n"
                         "DEF «Eingabedaten» { *.DEF }\nERG «Ergebnisse» { *.ERG }\nLST «Drucklisten» { *.kvl }\n"
                         "LOG «Protokolle» { *.LOG }\n-\n"));
        write_file(exec + "/TRAEGER/VERSION", cp850("Träger 1.0\r\n"));
        write_file(data + "/ALIAS1.LST", "555 101\n");
        write_file(data + "/X.MSK", "0\n");
        write_file(data + "/VERSION", "QVE - Version: 7.2\n");
        // Loaded from the test's own EXEC and DATA folders; the DATA variable is pointed at the
        // build's installation only afterwards.
        load_test_registry(exec, data);
        // The pictures and the version of the build's installation.
        QVESetEnv("DATA", (std::string(TROV_DATA_OUT) + "/DATA").c_str(), 1);
        set_test_desk(t_.path(), desk_, root_, temp_);
        QVESetEnv("NAME", cp850("Büro").c_str(), 1);
        // Nothing but the test's bin folder is searched, so a mail program installed on the
        // machine is never started. Where a test puts no xdg-email there, the mail has to go to
        // the outbox.
        QVESetEnv("PATH", (t_ / "bin").c_str(), 1);
        // A POSIX rule string that needs no time zone database: one hour ahead of UTC, with summer
        // time from the last Sunday in March to the last in October. The C library takes it over
        // with the tzset() that follows.
        QVESetEnv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        QVESetEnv("TROVCLOCK", "1710000000", 1); // Sa 09.03.2024 (17:00)
        QVESetEnv("XDG_DESKTOP_DIR", desktop_.c_str(), 1);
        QVESetEnv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
        QVESetEnv("XDG_CONFIG_HOME", (t_ / ".config").c_str(), 1);
        // The length passed includes the terminating zero, hence the + 1 here and wherever the
        // tests set this value.
        plat_reg_set(PLAT_HIVE_MACHINE, PACKAGE_SENDER_KEY, "Adresse", PLAT_REG_SZ, ADDRESS,
                     int(std::strlen(ADDRESS)) + 1);
        DESK = DESK_STATE{};
        std::snprintf(DESK.home, sizeof DESK.home, "%s", desk_.c_str());
        // The number file has to exist before Read_Max_Oid() is called.
        write_file(desk_ + "/MAXOID.NUM", "40\n");
        Read_Max_Oid();
        // The working directory belongs to the whole process, so TearDown has to lead it out again
        // before the temporary folder goes.
        ASSERT_EQ(0, chdir(root_.c_str()));
        DESKV = DESK_VIEW{};
        DESKV.scroll_area = -1;
        std::snprintf(DESKV.folder_path, sizeof DESKV.folder_path, "%s", root_.c_str());
        // The component ABCD "Träger" with input data and results.
        write_file(root_ + "/#DESKTOP", cp850("1 101 0003 0000 0000 40 60 17 ABCD «Träger»\n"));
        // The two sizes are checked later: "Eingabe 1" with its line end is 10 bytes, the results
        // are 300.
        write_file(root_ + "/ABCD.DEF", "Eingabe 1\n");
        write_file(root_ + "/ABCD.ERG", std::string(300, 'e'));
        // The files were written directly, so listings held from before are dropped ahead of
        // reading the index. Tests that add or remove component files themselves do the same.
        Forget_Folder_Listings();
        Read_Desktop_Index();
        // Fatal, because the lines below and most tests follow this pointer.
        ASSERT_NE(DESKV.head, nullptr);
        obj_ = DESKV.head;
        ASSERT_EQ(obj_->class_entry, Find_Program_Class(101));
        // The mail operations take no argument; they work on this object.
        Active_Desk_Object = obj_;
        // Anything said during set-up is dropped, so that a test's count of messages covers its
        // own operations only.
        desk_said().clear();
        Desk_Message_Sink = record_desk_message;
        // The dialogs remember the folder used last from one sheet to the next; each test has to
        // begin without such a memory, as the expected start folders show.
        Reset_Package_Sheets();
        Package_Sheet_Hooks = PACKAGE_SHEET_HOOKS{};
        Package_Sheet_Hooks.file_dialog = answer_file_dialog;
        g_dialog_answers.clear();
        g_dialog_asked.clear();
        Package_Load_Hooks = PACKAGE_LOAD_HOOKS{};
        // Stands in for the user dropping the new component; the loading test finds exactly this
        // point, (200, 120), in the object and thus sees that the hook's answer is used.
        Package_Load_Hooks.place = [](DESKTOP_OBJECT*, int* x, int* y) {
            *x = 200, *y = 120;
            return 1;
        };
        g_sheet_probe = answer_by_member_order;
    }
    // Takes the set-up apart: first the view and its objects, then hooks and state, and only after
    // leaving the temporary folder the environment and the saved tables.
    void TearDown() override {
        clear_desk_view();
        Forget_Folder_Listings();
        Desk_Message_Sink = nullptr;
        Package_Sheet_Hooks = PACKAGE_SHEET_HOOKS{};
        Reset_Package_Sheets();
        Package_Load_Hooks = PACKAGE_LOAD_HOOKS{};
        DESK = DESK_STATE{};
        // Left before t_ is destroyed; otherwise the process would stand in a deleted folder and
        // relative paths of later tests would fail.
        ASSERT_EQ(0, chdir(trov_test_private_root()));
        // The tzset() after it is needed, since the C library goes on with the old zone until it
        // reads TZ again.
        saved_.put_back();
        tzset();
        Data_Condition = saved_condition_;
        Offered_Categories = saved_offer_;
        Package_Mail_Subject = saved_subject_;
        Package_Valid = saved_valid_;
        Copy_Choice_X = saved_corner_x_, Copy_Choice_Y = saved_corner_y_;
        DeskSheetTest::TearDown();
    }
    // The work file of Write_Package(). Mailing renames it to the component's name, storing leaves
    // it in place, and a failed rename or store leaves it as the user's only copy.
    std::string package_in_temp() const { return temp_ + "/POSTPACK.PCK"; }
    // Writes the component's package (input data) into the file.
    void write_package(const std::string& file, int compress, int uu) {
        // Write_Package() takes no file name, so the package is made in TEMP, copied out, and the
        // work file removed to leave TEMP as it was. A failed ASSERT returns only from this
        // helper; the calling test runs on.
        Active_Desk_Object = obj_;
        Scan_Package_Categories();
        ASSERT_EQ(1, Write_Package(compress, uu));
        fs::copy_file(package_in_temp(), file, fs::copy_options::overwrite_existing);
        fs::remove(package_in_temp());
    }
    // The n-th look (0 the first) of the sheet with that title compared
    // with its golden.
    // With mask_name the file-name field is painted over first: it holds a
    // path of the build's folder, which differs from one build to the next.
    ::testing::AssertionResult look_matches(const std::string& title, int n, const std::string& golden,
                                            bool mask_name = false) {
        for (const SeenSheet& s : g_seen_sheets) {
            // n goes down only for sheets with the right title, as the || stops at a differing
            // one. With n = 1 the first match is skipped (1 > 0) and the second taken (0 > 0 is
            // false).
            if (s.title != title || n-- > 0) continue;
            // The height has ten rows more than the sheet's own extent: y from 50 to 149 gives
            // 110, while x from 100 to 299 gives just 200. The pixels are addressed with w as row
            // length, so these sizes have to agree with how the look was recorded.
            const int w = s.x2 - s.x1 + 1, h = s.y2 - s.y1 + 11;
            const std::string shot = dir + "/" + golden;
            std::vector<uint32_t> pixels = s.pixels;
            // Rows 62 to 85 from column 10 to the right edge become opaque black, in a copy of the
            // look. The stored picture must carry the same black bar, so changing these bounds
            // means renewing it.
            if (mask_name)
                for (int y = 62; y < 86 && y < h; ++y)
                    for (int x = 10; x < w; ++x) pixels[size_t(y) * w + x] = 0xFF000000u;
            if (plat_png_write(shot.c_str(), pixels.data(), w, h, w) != 0)
                return ::testing::AssertionFailure() << "not written: " << shot;
            return png_equals_new_golden(shot, std::string(TROV_TEST_SOURCE_DIR) + "/fixtures/" + golden);
        }
        return ::testing::AssertionFailure() << "no such look of " << title;
    }
    // The names in list order. The loading tests rely on it: the component just loaded stands
    // behind ABCD.
    std::vector<std::string> object_names() const {
        std::vector<std::string> out;
        for (DESKTOP_OBJECT* o = DESKV.head; o; o = o->next) out.push_back(o->name);
        return out;
    }
    TempDir t_{"packsheet"};
    std::string desk_, root_, temp_, desktop_, documents_;
    // Points into the list of DESKV and is not owned; it is invalid once TearDown has cleared the
    // view.
    DESKTOP_OBJECT* obj_ = nullptr;
    KeptVariables saved_;
    DATA_CONDITION saved_condition_{};
    OFFERED_CATEGORIES saved_offer_{};
    std::string saved_subject_;
    int saved_valid_ = 0, saved_corner_x_ = -1, saved_corner_y_ = -1;
};

const std::string MAIL_TITLE = "Eingabedaten per E-Mail versenden";
// The same name in two encodings: code page 850 for what the desk shows, proposes or says, UTF-8
// for the file on disk. Mixing them up fails on the umlaut alone.
const std::string TRAGER_PPD = CP850("Träger.ppd");
const std::string TRAGER_PPD_UTF8 = "Träger.ppd";

// ---- Mail --------------------------------------------------------------------------------

TEST_F(PackageSheets, MailSheetLooksAsReviewedAndCancelWritesNothing) {
    // Return codes of the mail sheet: 2 carries the order out, 3 cancels, 1 is the pair "mail or
    // store", 4 the group of target folders, and 5 opens the file dialog.
    answer_with({{MAIL_TITLE, 3, ""}});
    Send_Input_Data_Mail();
    EXPECT_TRUE(look_matches(MAIL_TITLE, 0, "packsheet_mail.png"));
    EXPECT_TRUE(names_in(temp_).empty());
    EXPECT_TRUE(desk_said().empty());
    // Nothing without a component, or for one whose class has no categories.
    answer_with({{MAIL_TITLE, 3, ""}});
    // The answer queued above is only a way out: had a sheet opened by mistake, it would be
    // cancelled instead of waiting for a click. That none was seen is checked at the end.
    Active_Desk_Object = nullptr;
    Send_Input_Data_Mail();
    DESKTOP_OBJECT folder{};
    folder.kind = DESK_KIND_FOLDER;
    Active_Desk_Object = &folder;
    Send_Input_Data_Mail();
    EXPECT_TRUE(g_seen_sheets.empty());
}

TEST_F(PackageSheets, DirectMailLandsInTheOutboxWithFormAndPackage) {
    // Through the desktop's table, as code 61 and "_POSTAMT" reach it.
    void (*const saved_send)() = Desk_Operations[OP_SEND_INPUT_DATA_MAIL].run;
    // The operation table is shared by the whole program, so both entries are kept and put back at
    // the end of the test.
    void (*const saved_load)() = Desk_Operations[OP_LOAD_PACKAGE_SHEET].run;
    Install_Package_Operations();
    EXPECT_EQ(Desk_Operations[OP_LOAD_PACKAGE_SHEET].run, &Load_Package_Sheet);
    // Two rounds show the difference between the folders: the outbox counts on, Paket-1 and then
    // Paket-2, while TEMP holds a single package that is replaced.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        desk_said().clear();
        answer_with({{MAIL_TITLE, 2, ""}});
        EXPECT_EQ(Run_Desk_Operation(OP_SEND_INPUT_DATA_MAIL), 1);
        const std::string eml = desk_ + "/POSTAUSGANG/Paket-" + std::to_string(round) + ".eml";
        ASSERT_EQ(desk_said().size(), 1u);
        EXPECT_EQ(desk_said()[0], cp850("Die E-Mail mit dem Paket liegt im Postausgang:|") + cp850(eml) +
                                      cp850("|Öffnen und verschicken Sie sie mit Ihrem E-Mail-Programm."));
        // The package stays in TEMP under its name; a second mail replaces it.
        EXPECT_EQ(names_in(temp_), std::vector<std::string>{TRAGER_PPD_UTF8});
        const std::string package = trov_read_file(temp_ + "/" + TRAGER_PPD_UTF8);
        // rfind with position 0 asks whether the text begins this way. The package is uuencoded,
        // with an empty line before its "begin" line.
        EXPECT_EQ(package.rfind("\r\nbegin 666 QVE-Postpack\r\n", 0), 0u);
        const std::string text = trov_read_file(eml);
        EXPECT_NE(text.find("To: \"trov\" <paketdienst@example.org>\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Subject: TRAEGER-Bauteil\r\n"), std::string::npos) << text;
        // The body itself starts with two line ends. In the .eml they are CR LF; the mail program
        // in the next test gets the same text with plain LF.
        EXPECT_EQ(mime_part(text, "Content-Type: text/plain"),
                  "\r\n\r\nBearbeiter:\r\nDurchwahl:\r\n\r\nProblembeschreibung:\r\n\r\n");
        EXPECT_EQ(mime_part(text, "filename=\"" + TRAGER_PPD_UTF8 + "\""), package);
    }
    struct stat st;
    ASSERT_EQ(stat((desk_ + "/POSTAUSGANG").c_str(), &st), 0);
    // The mask drops the file type bits. Only the owner may enter the outbox, as it holds the
    // user's mails.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Desk_Operations[OP_SEND_INPUT_DATA_MAIL].run = saved_send;
    Desk_Operations[OP_LOAD_PACKAGE_SHEET].run = saved_load;
}

TEST_F(PackageSheets, StandInMailProgramReceivesTheMailOrTheOutboxKeepsIt) {
    const struct Case {
        const char* what;
        int exit_code;
    } cases[] = {{"shown", 0}, {"refused", 3}};
    const std::string args = t_ / "args.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desk_said().clear();
        // Without this the second round could pass on the arguments written in the first.
        fs::remove(args);
        write_file(t_ / "bin/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args +
                                             "'\nexit " + std::to_string(c.exit_code) + "\n");
        // Without the right to execute, the script could not be started and both rounds would take
        // the outbox.
        fs::permissions(t_ / "bin/xdg-email", fs::perms::owner_all);
        answer_with({{MAIL_TITLE, 2, ""}});
        Send_Input_Data_Mail();
        const std::string attached = temp_ + "/" + TRAGER_PPD_UTF8;
        // The body argument begins and ends with line ends of its own, and printf adds one more;
        // that is why two empty lines follow "--body" and two stand before "--attach".
        EXPECT_EQ(trov_read_file(args), "--utf8\n--subject\nTRAEGER-Bauteil\n--body\n\n\nBearbeiter:\nDurchwahl:\n\n"
                                        "Problembeschreibung:\n\n\n--attach\n" +
                                            attached + "\nmailto:paketdienst@example.org\n");
        if (c.exit_code == 0) {
            EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
            EXPECT_FALSE(fs::exists(desk_ + "/POSTAUSGANG"));
        } else {
            // No program took the mail: it waits in the outbox, and the
            // message names that file as the system names it.
            const std::string eml = desk_ + "/POSTAUSGANG/Paket-1.eml";
            ASSERT_EQ(desk_said().size(), 1u);
            EXPECT_EQ(desk_said()[0],
                      cp850("Kein E-Mail-Programm hat die Nachricht übernommen (xdg-email endete mit dem Code 3.)||"
                            "Die E-Mail mit dem Paket liegt im Postausgang:|") +
                          cp850(eml) + cp850("|Öffnen und verschicken Sie sie mit Ihrem E-Mail-Programm."));
            // The path goes into the message with the system's slashes, not turned into
            // backslashes.
            EXPECT_EQ(desk_said()[0].find('\\'), std::string::npos) << desk_said()[0];
            const std::string text = trov_read_file(eml);
            EXPECT_EQ(mime_part(text, "filename=\"" + TRAGER_PPD_UTF8 + "\""), trov_read_file(attached));
        }
        // The package remains in TEMP in both cases, for the mail program is given its path and
        // not its content.
        EXPECT_TRUE(fs::exists(attached));
    }
}

TEST_F(PackageSheets, FailedRenameKeepsTheWorkFileAndMailsNothing) {
    // A folder of the package's name in TEMP, with something in it.
    write_file(temp_ + "/" + TRAGER_PPD_UTF8 + "/drin", "x");
    // A file cannot be renamed onto an existing folder, so the step from POSTPACK.PCK to the
    // component's name fails although TEMP is writable.
    answer_with({{MAIL_TITLE, 2, ""}});
    Send_Input_Data_Mail();
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], cp850("Die Paketdatei kann nicht umbenannt werden:|") + temp_ + "/" + TRAGER_PPD +
                                  cp850("|Sie bleibt im TEMP-Ordner als|") + temp_ + "/POSTPACK.PCK" +
                                  "|Es wurde keine E-Mail erzeugt.");
    // The package must survive under its work name, since the message sends the user there, and no
    // mail may be left without its attachment.
    EXPECT_TRUE(fs::exists(package_in_temp()));
    EXPECT_FALSE(fs::exists(desk_ + "/POSTAUSGANG"));
}

TEST_F(PackageSheets, MailWithoutAddressOrFileIsSorry) {
    write_file(t_ / "p.ppd", "Paket");
    // Removes the address entered by SetUp. The user's hive is still empty at this point, so there
    // is none at all.
    plat_reg_delete_value(PLAT_HIVE_MACHINE, PACKAGE_SENDER_KEY, "Adresse");
    EXPECT_EQ(Mail_Package_File((t_ / "p.ppd").c_str()), 0);
    // The user's setting is the second place.
    plat_reg_set(PLAT_HIVE_USER, PACKAGE_SENDER_KEY, "Adresse", PLAT_REG_SZ, "nutzer@example.org", 19);
    // The machine's entry is asked first and the user's only when that one is missing.
    EXPECT_EQ(Package_Service_Address(), "nutzer@example.org");
    EXPECT_EQ(Mail_Package_File((t_ / "fehlt.ppd").c_str()), 0);
    ASSERT_EQ(desk_said().size(), 2u);
    EXPECT_EQ(desk_said()[0], cp850("Die Adresse des Paketdienstes ist nicht eingetragen.||Verschicken Sie die Datei|") +
                                  (t_ / "p.ppd") + "|mit Ihrem gewohnten E-Mail-Programm.");
    // Only the beginning is compared; the rest of the message is left open.
    EXPECT_EQ(desk_said()[1].rfind("Die Paketdatei fehlt.||", 0), 0u) << desk_said()[1];
    // A setting that is no single plain address goes nowhere.
    for (const char* bad : {"kein-at-zeichen", "a@b.org\tBcc", "a@b.org, c@d.org", "-a@b.org", "x <a@b.org>"}) {
        SCOPED_TRACE(bad);
        desk_said().clear();
        // The user's valid address from above is still set, yet the call fails: a malformed entry
        // of the machine is reported and not passed over for the second place.
        plat_reg_set(PLAT_HIVE_MACHINE, PACKAGE_SENDER_KEY, "Adresse", PLAT_REG_SZ, bad, int(std::strlen(bad)) + 1);
        EXPECT_EQ(Mail_Package_File((t_ / "p.ppd").c_str()), 0);
        ASSERT_EQ(desk_said().size(), 1u);
        EXPECT_EQ(desk_said()[0].rfind(cp850("Die Adresse des Paketdienstes ist ungültig: "), 0), 0u) << desk_said()[0];
    }
    EXPECT_FALSE(fs::exists(desk_ + "/POSTAUSGANG"));
}

// ---- Storing the package ---------------------------------------------------------------

TEST_F(PackageSheets, StoredPackageGoesToTheFolderOfTheChosenPlace) {
    // The chosen folder exists beforehand, while desktop and documents do not. In the answers,
    // member 1 of code 1 means storing; members 0, 1 and 2 of code 4 are desktop, documents and
    // chosen folder.
    const std::string chosen_dir = t_ / "Ziel";
    fs::create_directories(chosen_dir);
    const std::string chosen = cp850(chosen_dir + "/Anders.ppd");
    const struct Case {
        const char* what;
        std::vector<SheetAnswer> answers;
        std::vector<std::string> dialog;
        std::string expected; // the file that holds the package
    } cases[] = {
        {"desktop", {nth(MAIL_TITLE, 1, 1), {MAIL_TITLE, 2, ""}}, {}, desktop_ + "/" + TRAGER_PPD_UTF8},
        {"documents",
         {nth(MAIL_TITLE, 1, 1), nth(MAIL_TITLE, 4, 1), {MAIL_TITLE, 2, ""}},
         {},
         documents_ + "/" + TRAGER_PPD_UTF8},
        {"chosen folder",
         {nth(MAIL_TITLE, 1, 1), nth(MAIL_TITLE, 4, 2), {MAIL_TITLE, 5, ""}, {MAIL_TITLE, 2, ""}},
         {chosen},
         chosen_dir + "/Anders.ppd"},
        {"chosen, then desktop",
         {nth(MAIL_TITLE, 1, 1), nth(MAIL_TITLE, 4, 2), {MAIL_TITLE, 5, ""}, nth(MAIL_TITLE, 4, 0),
          {MAIL_TITLE, 2, ""}},
         {chosen},
         desktop_ + "/Anders.ppd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a former case wrote is removed, so a file found afterwards is this case's own
        // and the standard folders are created anew.
        for (const std::string& d : {desktop_, documents_}) fs::remove_all(d);
        fs::remove(chosen_dir + "/Anders.ppd");
        fs::remove(package_in_temp());
        g_dialog_answers = c.dialog;
        g_dialog_asked.clear();
        answer_with(c.answers);
        Send_Input_Data_Mail();
        // All answers used up means that every click found its member; an answer for a member that
        // never became available would remain.
        EXPECT_TRUE(g_answers.empty());
        EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
        // The last case shows that name and folder are kept apart: after going back to the
        // desktop, the package still has the name chosen in the dialog, Anders.ppd.
        ASSERT_TRUE(fs::exists(c.expected));
        // The work file stays beside it.
        EXPECT_EQ(trov_read_file(c.expected), trov_read_file(package_in_temp()));
        EXPECT_EQ(trov_read_file(c.expected).rfind("\r\nbegin 666 QVE-Postpack\r\n", 0), 0u);
        EXPECT_FALSE(fs::exists(desk_ + "/POSTAUSGANG"));
        if (!c.dialog.empty()) {
            // Asked for saving, proposed from the name field in the package folder.
            ASSERT_EQ(g_dialog_asked.size(), 1u);
            EXPECT_EQ(g_dialog_asked[0].rfind("0x201c Paket-Dateiname ", 0), 0u) << g_dialog_asked[0];
            // 11 characters: the slash and the 10 of "Träger.ppd" in code page 850.
            EXPECT_EQ(g_dialog_asked[0].substr(g_dialog_asked[0].size() - 11), "/" + TRAGER_PPD);
        }
    }
    // The second dialog starts in the folder chosen last.
    // A folder of the user's system keeps its own separator.
    EXPECT_EQ(g_dialog_asked[0], "0x201c Paket-Dateiname " + cp850(chosen_dir) + "/" + TRAGER_PPD);
}

TEST_F(PackageSheets, UnwritableFolderIsNamedAndThePackageStaysInTemp) {
    // The parent folder does not exist. Unlike desktop and documents, a folder the user chose is
    // not created, as the last check shows.
    const std::string missing = cp850(t_ / "fehlt/Paket.ppd");
    g_dialog_answers = {missing};
    answer_with({nth(MAIL_TITLE, 1, 1), nth(MAIL_TITLE, 4, 2), {MAIL_TITLE, 5, ""}, {MAIL_TITLE, 2, ""}});
    Send_Input_Data_Mail();
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], "Die Paketdatei kann nicht gespeichert werden:|" + cp850(t_ / "fehlt/") + "Paket.ppd" +
                                  cp850("|Sie bleibt im TEMP-Ordner als|") + temp_ + "/POSTPACK.PCK");
    EXPECT_TRUE(fs::exists(package_in_temp()));
    EXPECT_FALSE(fs::exists(t_ / "fehlt"));
}

// ---- Loading -----------------------------------------------------------------------------

// The demo's sample package, as the build packed it.
const std::string DEMO_PACKAGE = std::string(TROV_DATA_OUT) + "/DATA/BEISPIELE/Dachträger.ppd";

TEST_F(PackageSheets, LoadSheetShowsTheDemoPackageAndLoadsItAsNewComponent) {
    // In the load sheet, code 3 opens the file dialog, 1 loads and 2 cancels.
    g_dialog_answers = {cp850(DEMO_PACKAGE)};
    answer_with({{"Paketdienst", 3, ""}, {"Paketdienst", 0, "look"}, {"Paketdienst", 1, ""}});
    Load_Package_Sheet();
    EXPECT_TRUE(g_answers.empty());
    EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
    // Look 0 is the sheet as it opened, look 1 the one after the dialog, with the package's
    // information. Only the second holds a path and needs the mask.
    EXPECT_TRUE(look_matches("Paketdienst", 0, "packsheet_load_empty.png"));
    EXPECT_TRUE(look_matches("Paketdienst", 1, "packsheet_load_demo.png", true));
    ASSERT_EQ(g_dialog_asked.size(), 1u);
    EXPECT_EQ(g_dialog_asked[0], "0x1009 Paket-Dateiname " + cp850(desktop_) + "/");
    EXPECT_TRUE(fs::is_directory(desktop_)); // made for the first dialog
    // The new component gets a free file name of its own, AAAA, whatever it was called where it
    // was packed.
    EXPECT_EQ(object_names(), (std::vector<std::string>{"ABCD", "AAAA"}));
    EXPECT_EQ(names_in(root_), (std::vector<std::string>{"#DESKTOP", "#LAYOUT", "AAAA.DEF", "AAAA.HIS", "AAAA.MSK",
                                                         "ABCD.DEF", "ABCD.ERG"}));
    EXPECT_EQ(trov_read_file(root_ + "/AAAA.DEF"),
              trov_read_file(std::string(TROV_DEMO_DATA) + "/../PROJEKT/ABCD.DEF"));
    EXPECT_STREQ(DESKV.head->next->display_name, CP850("Dachträger|Pos. 1"));
    // Placed where it was dropped, and in the folder's index at once.
    EXPECT_EQ(DESKV.head->next->x, 200);
    EXPECT_EQ(DESKV.head->next->y, 120);
    EXPECT_NE(trov_read_file(root_ + "/#DESKTOP").find(" AAAA " + cp850("«Dachträger|Pos. 1»")), std::string::npos)
        << trov_read_file(root_ + "/#DESKTOP");
    // The next dialog starts in the folder of the package loaded.
    g_dialog_answers = {""};
    // The empty path cancels the dialog and code 2 the sheet, so nothing is loaded; only the
    // proposed start folder matters here. The earlier call is still in the list, hence two
    // entries.
    answer_with({{"Paketdienst", 3, ""}, {"Paketdienst", 2, ""}});
    Load_Package_Sheet();
    ASSERT_EQ(g_dialog_asked.size(), 2u);
    EXPECT_EQ(g_dialog_asked[1], "0x1009 Paket-Dateiname " + cp850(std::string(TROV_DATA_OUT)) + "/DATA/BEISPIELE/");
}

TEST_F(PackageSheets, MailedPackageLoadsBackAsCompressedInputData) {
    // Compressed and uuencoded, the way a package for mail is written.
    write_package(t_ / TRAGER_PPD_UTF8, 1, 1);
    g_dialog_answers = {cp850(t_ / TRAGER_PPD_UTF8)};
    answer_with({{"Paketdienst", 3, ""}, {"Paketdienst", 1, ""}});
    Load_Package_Sheet();
    EXPECT_TRUE(g_answers.empty());
    EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
    EXPECT_EQ(object_names(), (std::vector<std::string>{"ABCD", "AAAA"}));
    EXPECT_EQ(names_in(root_), (std::vector<std::string>{"#DESKTOP", "#LAYOUT", "AAAA.HIS", "AAAA.MSK",
                                                         "AAAA_DEF.#C#", "ABCD.DEF", "ABCD.ERG"}));
    // Bit 1 stands for the input data. The data stays packed after loading, so there is
    // AAAA_DEF.#C# and no AAAA.DEF.
    EXPECT_EQ(DESKV.head->next->compressed_mask, 0x0001);
    EXPECT_STREQ(DESKV.head->next->display_name, CP850("Träger"));
}

TEST_F(PackageSheets, LoadSheetExaminesDecodedCopiesAndRefusesWhatCannotBeLoaded) {
    write_package(t_ / "uu.ppd", 0, 1);
    // A mail saved as text, with lines ahead of the "begin" line; the package has to be found
    // behind them.
    write_file(t_ / "mail.txt", "Betreff: Paket\r\n\r\n" + trov_read_file(t_ / "uu.ppd"));
    write_file(t_ / "kaputt.txt", "\r\nbegin 666 QVE-Postpack\r\n%%%%%%%%\r\n`\r\nend\r\n");
    // Has the head of a package but a service other than a component's, so recognising the format
    // is not enough to make it loadable.
    write_file(t_ / "details.ppd", "QVE-PostPack V1\r\nSRV=DETAILS\r\nEND#\r\n\r\n");
    write_file(t_ / "text.ppd", "Hallo\r\n");
    const struct Case {
        const char* file;
        int valid;
    } cases[] = {{"mail.txt", 1}, {"kaputt.txt", 0}, {"details.ppd", 0}, {"text.ppd", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        g_dialog_answers = {cp850(t_ / c.file)};
        // The step between dialog and cancel lets the sheet be polled once the file has been
        // examined; g_ok_activity would otherwise tell nothing about this file. The cancel keeps
        // the desk unchanged for the next case.
        answer_with({{"Paketdienst", 3, ""}, {"Paketdienst", 0, "look"}, {"Paketdienst", 2, ""}});
        Load_Package_Sheet();
        EXPECT_EQ(Package_Valid, c.valid);
        // "Bauteil laden" as the examination left it.
        EXPECT_EQ(g_ok_activity > 0, c.valid == 1) << g_ok_activity;
        EXPECT_EQ(object_names(), std::vector<std::string>{"ABCD"});
    }
    // The decoded copy is what loads.
    g_dialog_answers = {cp850(t_ / "mail.txt")};
    answer_with({{"Paketdienst", 3, ""}, {"Paketdienst", 1, ""}});
    Load_Package_Sheet();
    EXPECT_TRUE(g_answers.empty());
    EXPECT_EQ(object_names(), (std::vector<std::string>{"ABCD", "AAAA"}));
    // Equal to the input file from SetUp, so the text went through encoding, mail text and
    // decoding without a change.
    EXPECT_EQ(trov_read_file(root_ + "/AAAA.DEF"), "Eingabe 1\n");
    EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
}

std::string g_remove_before_ok;

TEST_F(PackageSheets, MissingFileKeepsTheSheetWithItsMessage) {
    write_package(t_ / "weg.ppd", 0, 0);
    g_dialog_answers = {cp850(t_ / "weg.ppd")};
    // The third answer is needed because a failed OK leaves the sheet open. That the queue ends up
    // empty proves it.
    answer_with({{"Paketdienst", 3, ""}, {"Paketdienst", 1, ""}, {"Paketdienst", 2, ""}});
    // Gone between the examination and OK.
    g_remove_before_ok = t_ / "weg.ppd";
    // The probe has no captures, so the path reaches it through a global variable.
    g_sheet_probe = [] {
        const PROP_SHEET* s = PS_Current();
        // Waits until OK is the next answer and its member can be reached, which puts the deletion
        // after the examination and just before the click.
        if (!g_remove_before_ok.empty() && !g_answers.empty() && g_answers.front().code == 1 && s &&
            answer_member(s, 1)) {
            fs::remove(g_remove_before_ok);
            // Emptied so that the file is removed once only; later polls just pass on to the usual
            // probe.
            g_remove_before_ok.clear();
        }
        answer_by_member_order();
    };
    Load_Package_Sheet();
    EXPECT_TRUE(g_answers.empty());
    ASSERT_EQ(desk_said().size(), 1u);
    EXPECT_EQ(desk_said()[0], "Die Datei|" + cp850(t_ / "weg.ppd") +
                                  cp850("|kann nicht geöffnet werden!|Bitte kontrollieren Sie den Dateinamen."));
    EXPECT_EQ(object_names(), std::vector<std::string>{"ABCD"});
}

#ifdef TROV_BIN_DIR
// The window library's own file dialog, answered headless from TROVANSWER.
TEST_F(PackageSheets, RealFileDialogChoosesThePackageToLoadAndTheFileToStore) {
    // With no hook set, the sheets open the real dialog, which takes TROVANSWER instead of the
    // user's clicks. The variable is among those put back by TearDown.
    Package_Sheet_Hooks.file_dialog = nullptr;
    QVESetEnv("PATH", (std::string(TROV_BIN_DIR) + ":" + (t_ / "bin")).c_str(), 1);
    QVESetEnv("TROVANSWER", cp850(DEMO_PACKAGE).c_str(), 1); // a system path
    answer_with({{"Paketdienst", 3, ""}, {"Paketdienst", 1, ""}});
    Load_Package_Sheet();
    EXPECT_TRUE(g_answers.empty());
    EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
    EXPECT_EQ(object_names(), (std::vector<std::string>{"ABCD", "AAAA"}));

    fs::create_directories(t_ / "Ziel");
    // Here the dialog supplies both folder and name; the listing below shows that the name with
    // its blank is used as it is.
    QVESetEnv("TROVANSWER", (t_ / "Ziel/Eigener Name.ppd").c_str(), 1);
    answer_with({nth(MAIL_TITLE, 1, 1), nth(MAIL_TITLE, 4, 2), {MAIL_TITLE, 5, ""}, {MAIL_TITLE, 2, ""}});
    Send_Input_Data_Mail();
    EXPECT_TRUE(g_answers.empty());
    EXPECT_TRUE(desk_said().empty()) << desk_said()[0];
    EXPECT_EQ(names_in(t_ / "Ziel"), std::vector<std::string>{"Eigener Name.ppd"});
    // This word makes the dialog end as cancelled; the sheet must then still be open to take its
    // own cancel.
    QVESetEnv("TROVANSWER", "Abbrechen", 1);
    answer_with({{"Paketdienst", 3, ""}, {"Paketdienst", 2, ""}});
    Load_Package_Sheet();
    EXPECT_TRUE(g_answers.empty());
}
#endif

// ---- Offered categories ------------------------------------------------------------------

TEST_F(PackageSheets, OfferedCategoriesAreThoseWithDataAndTheTableHasAll) {
    write_file(root_ + "/ABCD.kvl", "");
    // A compressed category counts as its archive.
    write_file(root_ + "/ABCD_LOG.#C#", std::string(77, 'z'));
    // Bit 8 is the fourth category, LOG, whose data is now in the archive written above.
    obj_->compressed_mask = 0x0008;
    Forget_Folder_Listings();
    // Set beforehand to show that collecting clears old choices; the loop below expects 0
    // everywhere.
    Data_Condition.chosen[0] = 1;
    Collect_Object_Categories(obj_);
    EXPECT_STREQ(Data_Condition.name, "ABCD");
    EXPECT_EQ(Data_Condition.class_entry, obj_->class_entry);
    EXPECT_EQ(Data_Condition.object_id, 17);
    ASSERT_EQ(Data_Category_Count(&Data_Condition), 4);
    // In the order DEF, ERG, LST, LOG. The empty .kvl file counts as one file of 0 bytes, and the
    // packed category has the 77 bytes of its archive.
    const int sizes[4] = {10, 300, 0, 77}, counts[4] = {1, 1, 1, 1}, packed[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Data_Condition.size[i], sizes[i]);
        EXPECT_EQ(Data_Condition.file_count[i], counts[i]);
        EXPECT_EQ(Data_Condition.compressed[i] != 0, packed[i] != 0);
        EXPECT_EQ(Data_Condition.chosen[i], 0);
    }
    // The table keeps all four, but LST has no bytes and is not offered. The bits stay those of
    // the full table, so they run 1, 2, 8: an entry's index in the offer does not give its bit.
    ASSERT_EQ(Offered_Categories.count, 3);
    const struct {
        const char *long_name, *short_name;
        int bytes, count;
        uint16_t bit;
    } expected[] = {{"Eingabedaten", "DEF", 10, 1, 1}, {"Ergebnisse", "ERG", 300, 1, 2}, {"Protokolle", "LOG", 77, 1, 8}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const OFFERED_CATEGORY& c = Offered_Categories.entries[i];
        EXPECT_STREQ(c.long_name, expected[i].long_name);
        EXPECT_STREQ(c.short_name, expected[i].short_name);
        EXPECT_EQ(c.bytes, expected[i].bytes);
        EXPECT_EQ(c.file_count, expected[i].count);
        EXPECT_EQ(c.bit, expected[i].bit);
        EXPECT_EQ(c.chosen, 0);
    }
}

TEST_F(PackageSheets, ChoiceSheetsPresetLookAndKeepTheUsersFlags) {
    // -1 means that no place is remembered yet.
    Copy_Choice_X = Copy_Choice_Y = -1;
    write_file(root_ + "/ABCD.LOG", "Protokoll\n");
    Forget_Folder_Listings();
    Collect_Object_Categories(obj_);
    ASSERT_EQ(Offered_Categories.count, 3);
    // The title decides the preset: copying ticks the input data only, a backup ticks everything.
    // Here code 3 is the boxes, 2 confirms and 1 cancels. The preset is made anew each time: the
    // third case leaves 1, 0, 1, yet the fourth starts from 1, 1, 1 and ends with 0, 1, 1.
    const struct Case {
        const char* title;
        std::vector<SheetAnswer> answers;
        int result;
        std::vector<int> chosen;
        const char* golden;
    } cases[] = {
        {"Kopierauswahl", {{"Kopierauswahl", 2, ""}}, 1, {1, 0, 0}, "packsheet_copychoice.png"},
        {"Sicherungsauswahl", {{"Sicherungsauswahl", 2, ""}}, 1, {1, 1, 1}, "packsheet_backupchoice.png"},
        // A box ticked, then cancelled: 0, and the flags as the user left them.
        {"Kopierauswahl", {nth("Kopierauswahl", 3, 2), {"Kopierauswahl", 1, ""}}, 0, {1, 0, 1}, nullptr},
        {"Sicherungsauswahl", {nth("Sicherungsauswahl", 3, 0), {"Sicherungsauswahl", 2, ""}}, 1, {0, 1, 1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        answer_with(c.answers);
        EXPECT_EQ(Choose_Copy_Categories(c.title), c.result);
        EXPECT_TRUE(g_answers.empty());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Offered_Categories.entries[i].chosen, c.chosen[size_t(i)]) << i;
        if (c.golden) {
            EXPECT_TRUE(look_matches(c.title, 0, c.golden));
        }
    }
    // Moved and confirmed: the next sheet opens at the moved place.
    const int x = Copy_Choice_X, y = Copy_Choice_Y;
    SheetAnswer drag{"Sicherungsauswahl", 0, ""};
    drag.drag_dx = 60, drag.drag_dy = 40;
    answer_with({drag, {"Sicherungsauswahl", 2, ""}});
    EXPECT_EQ(Choose_Copy_Categories("Sicherungsauswahl"), 1);
    // The moved sheet is seen anew where it was left.
    ASSERT_EQ(g_seen_sheets.size(), 2u);
    // The distance is not checked to the pixel, only that the sheet moved right and down; the
    // place where it was seen then serves as the expected value.
    const int moved_x = g_seen_sheets[1].x1, moved_y = g_seen_sheets[1].y1;
    EXPECT_GT(moved_x, x);
    EXPECT_GT(moved_y, y);
    EXPECT_EQ(Copy_Choice_X, moved_x);
    // The other title on purpose: both sheets share one remembered corner.
    answer_with({{"Kopierauswahl", 1, ""}});
    Choose_Copy_Categories("Kopierauswahl");
    ASSERT_EQ(g_seen_sheets.size(), 1u);
    EXPECT_EQ(g_seen_sheets[0].x1, moved_x);
    EXPECT_EQ(g_seen_sheets[0].y1, moved_y);
}

TEST_F(PackageSheets, CopyMarkTakesTheChosenCategories) {
    // The hooks are global, so the whole set is kept and put back at the end.
    const DESK_OBJECT_HOOKS saved = Desk_Object_Hooks;
    Install_Copy_Category_Choice();
    EXPECT_EQ(Desk_Object_Hooks.choose_copy_categories, &Choose_Component_Copy_Categories);
    // The result is the sum of the bits of the ticked boxes: input data alone is 1, with the
    // results 1 + 2 = 3. Unticking the only box and cancelling both give 0, so the caller cannot
    // tell them apart.
    const struct Case {
        std::vector<SheetAnswer> answers;
        uint16_t bits;
    } cases[] = {
        {{{"Kopierauswahl", 2, ""}}, 0x0001},
        {{nth("Kopierauswahl", 3, 1), {"Kopierauswahl", 2, ""}}, 0x0003},
        {{nth("Kopierauswahl", 3, 0), {"Kopierauswahl", 2, ""}}, 0x0000},
        {{{"Kopierauswahl", 1, ""}}, 0x0000},
    };
    for (const Case& c : cases) {
        answer_with(c.answers);
        EXPECT_EQ(Desk_Object_Hooks.choose_copy_categories(obj_), c.bits);
        EXPECT_TRUE(g_answers.empty());
    }
    // A component without data offers nothing and asks nothing.
    fs::remove(root_ + "/ABCD.DEF");
    // With input data and results gone, no category has any bytes left, so the offer is empty and
    // no sheet opens.
    fs::remove(root_ + "/ABCD.ERG");
    Forget_Folder_Listings();
    answer_with({});
    EXPECT_EQ(Choose_Component_Copy_Categories(obj_), 0);
    EXPECT_TRUE(g_seen_sheets.empty());
    Desk_Object_Hooks = saved;
}

} // namespace packsheet_test
