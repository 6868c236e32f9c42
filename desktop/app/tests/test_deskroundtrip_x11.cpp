// Round trips through the desktop's own sheets, end to end under a private
// Xvfb on the demo installation (the system started as scripts/run starts
// it, the pointer and keys of a person). The roof truss "Dachbinder|Pos. 9"
// (AAAD in "Neubau Lagerhalle" / "Anbau", class 104, object id 15) holds
// input data, results with a numbered file not named by its key, and work
// drawings in the desk's CAD folder under its id.
// - Backup: "Datenzustand", its three categories chosen, "sichern" to the
//   demo's medium; then chosen again and "löschen"; "Sicherungen laden"
//   restores it over the old one. The drawer's contents go the same way
//   ("Schubladeninhalt" sichern, files lost, laden).
// - Package: "Datenzustand" -> "Paketdienst", compressed and uuencoded, to
//   a mail program that takes it; then plain, to a mail program that does
//   not (the mail kept as .eml in the outbox). Both loaded on the desk
//   "Statik" with its "Paketdienst" sheet (Ctrl+Q).
// - Project folder: "Neubau Lagerhalle" zipped with the sixth button, the
//   zip imported on "Statik" through "Sicherungen laden".
// Every file is compared by its SHA-256, every index line as it stands.
#include "deskchain_x11_fixture.h"
#include "eml_test_util.h"

#include "plat/process.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdio>

namespace deskroundtrip_x11_test {

using namespace deskchain_x11_test;
namespace fs = std::filesystem;

class DeskRoundTripX11 : public DeskChainX11 {
  protected:
    void keys(const std::vector<std::string>& then) {
        std::string said;
        EXPECT_EQ(x11_.act(f_, TITLE, then, &said), 0) << said;
        ASSERT_TRUE(x11_.settle(pid_));
    }
    // The file dialog (the dialog program's own window, its title begins
    // with the given text): the pointer and the focus on it, the path typed
    // over what its name field holds, Return, once: it closes.
    // The button that opens it is clicked once at (bx, by), and the dialog
    // waited for as long as the machine needs: it is a program of its own,
    // which on a loaded machine takes many seconds to show its window (up
    // to 8 s were seen with the run on one busy core; the one click was
    // taken each time).
    void file_dialog(int bx, int by, const std::string& title, const std::string& path) {
        auto find_dialog = [&]() {
            std::string found;
            if (x11_.tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title}, &found) != 0)
                return std::string();
            return found.substr(0, found.find('\n'));
        };
        std::string dialog;
        click(bx, by);
        const uint64_t t0 = plat_clock_ms();
        while ((dialog = find_dialog()).empty() && plat_clock_ms() - t0 < uint64_t(k_x11_patience_ms))
            plat_sleep_ms(200);
        ASSERT_FALSE(dialog.empty()) << title << "\n" << read_file(out_file_);
        ASSERT_TRUE(x11_.settle_tree(pid_));
        std::string said, focus;
        for (int i = 0; i < 50; ++i) {
            if (x11_.tool({"xdotool", "mousemove", "--window", dialog, "20", "20", "windowfocus", "--sync", dialog},
                          &said) == 0 &&
                x11_.tool({"xdotool", "getwindowfocus"}, &focus) == 0 && focus.substr(0, focus.find('\n')) == dialog)
                break;
            plat_sleep_ms(100);
        }
        ASSERT_TRUE(x11_.settle_tree(pid_));
        EXPECT_EQ(x11_.tool({"xdotool", "key", "ctrl+a"}, &said), 0) << said;
        EXPECT_EQ(x11_.tool({"xdotool", "type", "--delay", "20", path}, &said), 0) << said;
        ASSERT_TRUE(x11_.settle_tree(pid_));
        EXPECT_EQ(x11_.tool({"xdotool", "key", "Return"}, &said), 0) << said;
        ASSERT_TRUE(chain_until([&] { return find_dialog().empty(); })) << title << " blieb offen";
        dialog.clear();
        ASSERT_TRUE(dialog.empty()) << title << " blieb offen";
        ASSERT_TRUE(x11_.settle_tree(pid_));
    }
    // The SHA-256 of each file (sha256sum), "(fehlt)" for a missing one.
    std::map<std::string, std::string> digests(const std::map<std::string, std::string>& files) {
        std::map<std::string, std::string> out;
        for (const auto& [key, path] : files) {
            if (!fs::is_regular_file(path)) {
                out[key] = "(fehlt)";
                continue;
            }
            std::string said;
            const std::string f = dir_ / "sha.txt";
            PLAT_SPAWN_OPTS o;
            o.output_file = f.c_str();
            o.stop_pipe = false;
            PLAT_PROC p;
            fs::remove(f);
            if (plat_spawn({"sha256sum", "-b", path}, &o, &p) != 0 || plat_proc_wait(&p) != 0) {
                out[key] = "(unlesbar)";
                continue;
            }
            said = read_file(f);
            out[key] = said.substr(0, said.find(' '));
        }
        return out;
    }
    static size_t bytes_of(const std::map<std::string, std::string>& files) {
        size_t n = 0;
        for (const auto& [key, path] : files)
            if (fs::is_regular_file(path)) n += size_t(fs::file_size(path));
        return n;
    }
    // The truss's files: <K> its four letters in the folder, <Id> its
    // object id in the desk's CAD folder.
    static std::map<std::string, std::string> truss_files(const std::string& folder, const std::string& name,
                                                          const std::string& cad, long id) {
        std::map<std::string, std::string> files;
        for (const char* rest : {".DEF", ".ERG", "01.DAT"}) files[std::string("<K>") + rest] = folder + "/" + name + rest;
        for (const char* rest : {".DWG", "_Schnitt.DXF"})
            files[std::string("CAD/<Id>") + rest] = cad + "/" + std::to_string(id) + rest;
        return files;
    }
    // The folder's index once it holds more than `before` and ends with a
    // whole line (the desk writes it anew after placing an object, and on a
    // busy machine that comes after the desk and the server seem at rest);
    // what it holds after 60 s otherwise.
    static std::string index_grown(const std::string& index_file, const std::string& before) {
        const uint64_t t0 = plat_clock_ms();
        for (;;) {
            const std::string now = read_file(index_file);
            if ((now.size() > before.size() && now.back() == '\n') || plat_clock_ms() - t0 > 60000) return now;
            plat_sleep_ms(100);
        }
    }
    void report(const std::string& what, const std::map<std::string, std::string>& files, bool same) {
        std::printf("[ Rundreise %s ] %zu Dateien, %zu Bytes, gleich: %s\n", what.c_str(), files.size(),
                    bytes_of(files), same ? "ja" : "nein");
    }
};

// Büro: the truss backed up from "Datenzustand" onto the demo's medium,
// its categories deleted from the same sheet, the backup restored through
// "Sicherungen laden"; the drawer's files saved, lost and loaded back.
TEST_F(DeskRoundTripX11, BackupFromTheSheetDeletedAndRestoredAndTheDrawerLikewise) {
    // The medium's older backups made long ago, whatever the clock says:
    // the new one is the newest, first in the list sorted by date.
    const std::string medium = top_ + "/SICHERUNG";
    for (const auto& e : fs::directory_iterator(medium)) {
        if (!e.is_regular_file()) continue;
        struct timeval tv[2] = {{978340800, 0}, {978340800, 0}}; // 1 January 2001
        ASSERT_EQ(utimes(e.path().c_str(), tv), 0) << e.path();
    }
    start_system();
    const std::string desk = top_ + "/USER.1", root = desk + "/ROOT", lager = root + "/AAAA",
                      anbau = lager + "/AAAD";
    const auto files = truss_files(anbau, "AAAD", desk + "/CAD", 15);
    const auto before = digests(files);
    for (const auto& [k, v] : before) ASSERT_NE(v, "(fehlt)") << k;
    // "Neubau Lagerhalle", then "Anbau", opened; the truss chosen.
    const auto [lx, ly] = chain_folder_centre(root, "\xAENeubau Lagerhalle\xAF");
    ASSERT_GT(lx, 0);
    double_click(lx, ly);
    const auto [ax, ay] = chain_folder_centre(lager, "\xAE" "Anbau\xAF");
    ASSERT_GT(ax, 0);
    double_click(ax, ay);
    const auto [tx, ty] = chain_component_centre(anbau, "AAAD");
    ASSERT_GT(tx, 0);
    click(tx, ty);
    // The sixth button: "Datenzustand" (355 x 200 in the middle: corner
    // 335, 284); the rows' boxes at (437, 400 + 20 j).
    click(212, 22);
    for (int j = 0; j < 3; ++j) click(437, 400 + 20 * j);
    // "sichern": "Sicherungspfade" with the demo's medium, "ok".
    click(457, 340);
    click(620, 328);
    ASSERT_TRUE(chain_file_appears(medium + "/CAD/15.1"));
    // "Ende Datenzustand": the folder's index written.
    click(637, 340);
    const std::string index_after_backup = read_file(anbau + "/#DESKTOP");
    const std::string line_after_backup = desk_index_line(anbau, "AAAD");
    ASSERT_FALSE(line_after_backup.empty()) << index_after_backup;
    // The sheet once more: the three categories chosen and "löschen", " ja ".
    click(tx, ty);
    click(212, 22);
    for (int j = 0; j < 3; ++j) click(437, 400 + 20 * j);
    click(502, 340);
    click(583, 437);
    click(637, 340);
    for (const auto& [k, v] : digests(files)) EXPECT_EQ(v, "(fehlt)") << k;
    // "Sicherungen laden" (the sixth button with nothing chosen), the
    // newest backup loaded over the truss: its files are back, each as it
    // was; the folder's index as after the backup.
    click(212, 22);
    load_first_backup_over_the_component();
    ASSERT_TRUE(chain_file_appears(files.at("CAD/<Id>_Schnitt.DXF")));
    ASSERT_TRUE(x11_.settle(pid_));
    const auto after = digests(files);
    EXPECT_EQ(after, before);
    EXPECT_EQ(desk_index_line(anbau, "AAAD"), line_after_backup);
    EXPECT_EQ(read_file(anbau + "/#DESKTOP"), index_after_backup);
    EXPECT_NE(read_file(anbau + "/AAAD.HIS").find("Durch Laden einer Sicherung restauriert"), std::string::npos);
    report("Sicherung (Datenzustand, Sicherungen laden)", files, after == before);

    // The drawer opened ("Schublade"); the sixth button's menu
    // "sichern": its groups (those with files chosen), "ok"; the medium's
    // "ok". The groups' files lie in the medium's #DRAWER.
    open_drawer();
    const std::string ram = desk + "/RAM", saved = medium + "/#DRAWER";
    click(212, 22);
    click(250, 34);
    click(660, 591);
    click(620, 328);
    ASSERT_TRUE(chain_file_appears(saved + "/DEVICES.KVL"));
    ASSERT_TRUE(x11_.settle(pid_));
    const std::map<std::string, std::string> drawer = {{"RAM/DRAWER.DEF", ram + "/DRAWER.DEF"},
                                                       {"RAM/DEVICES.KVL", ram + "/DEVICES.KVL"}};
    const auto drawer_before = digests(drawer);
    EXPECT_EQ(digests({{"RAM/DRAWER.DEF", saved + "/DRAWER.DEF"}, {"RAM/DEVICES.KVL", saved + "/DEVICES.KVL"}}),
              drawer_before);
    // Lost: the device list; and "Notizen" (40, 260 of the drawer) dragged
    // elsewhere.
    fs::remove(ram + "/DEVICES.KVL");
    const long long notes = chain_pixel(74, 365), empty = chain_pixel(600, 650);
    chain_drag({{74, 365}, {90, 380}, {300, 450}, {600, 500}});
    EXPECT_NE(chain_pixel(74, 365), notes);
    EXPECT_EQ(chain_pixel(74, 365), empty);
    // "laden": the medium's "ok", the groups of the backup, "ok".
    click(212, 22);
    click(245, 52);
    click(620, 328);
    click(660, 591);
    ASSERT_TRUE(chain_file_appears(ram + "/DEVICES.KVL"));
    ASSERT_TRUE(x11_.settle(pid_));
    const auto drawer_after = digests(drawer);
    EXPECT_EQ(drawer_after, drawer_before);
    EXPECT_NE(read_file(ram + "/DRAWER.DEF").find("4 40 260 NOTIZEN "), std::string::npos)
        << read_file(ram + "/DRAWER.DEF");
    report("Schubladensicherung", drawer, drawer_after == drawer_before);
    // The drawer closed, the system ended.
    double_click(981, 190);
    // "Ende" leaves "Anbau" and "Neubau Lagerhalle" first.
    end_system(2);
}

// Büro: the truss packed in "Datenzustand" -> "Paketdienst" and mailed
// with the sheet's mail button, first compressed and uuencoded to a mail
// program that takes it, then plain to one that does not (the mail kept as
// .eml in the desk's outbox, the message naming it). On "Statik" both
// packages loaded with "Paketdienst" (Ctrl+Q) as new components; the
// compressed one's archives expanded in its "Datenzustand". The files are
// the truss's under the new names. The project folder "Neubau Lagerhalle"
// goes the same way as a zip (exported from Büro, imported on Statik).
TEST_F(DeskRoundTripX11, PackagesAndTheFolderZipTravelToTheOtherDesk) {
    // The stand-in mail program first on PATH: it records its arguments,
    // keeps a copy of the attachment and ends with the code the file
    // "code" holds. The user's desktop folder is one of the test's own.
    const std::string bin = dir_ / "bin", calls = dir_ / "mail", desktop_folder = dir_ / "Arbeitsplatz";
    fs::create_directories(calls);
    write_file(dir_ / "code", "0");
    write_file(bin + "/xdg-email",
               "#!/bin/sh\nn=$(ls '" + calls + "' | grep -c '\\.txt$'); n=$((n + 1))\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + calls + "'/$n.txt\n"
               "while [ $# -gt 0 ]; do [ \"$1\" = --attach ] && cp \"$2\" '" + calls + "'/$n.ppd; shift; done\n"
               "exit $(cat '" + (dir_ / "code") + "')\n");
    fs::permissions(bin + "/xdg-email", fs::perms::owner_all);
    for (std::string& e : x11_.xenv)
        if (e.rfind("PATH=", 0) == 0) e = "PATH=" + bin + ":" + e.substr(5);
    x11_.xenv.push_back("XDG_DESKTOP_DIR=" + desktop_folder);
    start_system();
    const std::string desk = top_ + "/USER.1", root = desk + "/ROOT", lager = root + "/AAAA",
                      anbau = lager + "/AAAD";
    const auto source = digests(truss_files(anbau, "AAAD", desk + "/CAD", 15));
    for (const auto& [k, v] : source) ASSERT_NE(v, "(fehlt)") << k;
    const auto [lx, ly] = chain_folder_centre(root, "\xAENeubau Lagerhalle\xAF");
    double_click(lx, ly);
    const auto [ax, ay] = chain_folder_centre(lager, "\xAE" "Anbau\xAF");
    double_click(ax, ay);
    const auto [tx, ty] = chain_component_centre(anbau, "AAAD");
    click(tx, ty);
    click(212, 22);
    for (int j = 0; j < 3; ++j) click(437, 400 + 20 * j);
    // The package button: "Paketdienst" (332 x 275 in the middle, corner
    // 346, 247), both boxes set, the file proposed in the desktop folder;
    // the mail button.
    const std::string package = desktop_folder + "/Dachbinder_Pos. .ppd";
    click(547, 340);
    click(506, 501);
    ASSERT_TRUE(chain_file_appears(calls + "/1.ppd")) << read_file(out_file_);
    ASSERT_TRUE(x11_.settle(pid_));
    const std::string first = read_file(calls + "/1.txt");
    EXPECT_NE(first.find("--attach\n" + package + "\nmailto:paketdienst@example.org\n"), std::string::npos) << first;
    const std::string compressed = read_file(calls + "/1.ppd");
    EXPECT_EQ(compressed.rfind("\r\nbegin 666 QVE-Postpack\r\n", 0), 0u);

    // Plain this time (both boxes cleared), and no mail program takes it.
    write_file(dir_ / "code", "3");
    click(547, 340);
    click(488, 417);
    click(488, 435);
    click(506, 501);
    const std::string eml = desk + "/POSTAUSGANG/Paket-1.eml";
    ASSERT_TRUE(chain_file_appears(eml)) << read_file(out_file_);
    ASSERT_TRUE(x11_.settle(pid_));
    // The message: why no mail program took it, and where the mail lies
    // (the lines above the path, which is the test's own folder, as the
    // golden shows them; the text is centred, whatever the path's width, and
    // the box's edges, which follow the path's width, lie outside the part).
    {
        const std::string whole = dir_ / "outbox_whole.png", part = dir_ / "roundtrip_outbox_message.png";
        ASSERT_TRUE(x11_.drawn(pid_));
        ASSERT_TRUE(x11_.grab(f_, whole));
        std::vector<uint32_t> px, cut;
        int w = 0, h = 0;
        ASSERT_EQ(plat_png_read(whole.c_str(), px, &w, &h), 0);
        const int x0 = 272, y0 = 334, x1 = 746, y1 = 378;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cut.push_back(px[size_t(y) * size_t(w) + size_t(x)]);
        ASSERT_EQ(plat_png_write(part.c_str(), cut.data(), x1 - x0 + 1, y1 - y0 + 1, x1 - x0 + 1), 0);
        EXPECT_TRUE(png_equals_new_golden(part, std::string(TROV_TEST_SOURCE_DIR) +
                                                    "/fixtures/deskchain/roundtrip_outbox_message.png"));
    }
    click(509, 430);
    const std::string second = read_file(calls + "/2.txt");
    EXPECT_NE(second.find("--attach\n" + package + "\n"), std::string::npos) << second;
    // The .eml carries the plain package as it was written.
    const std::string plain = mime_part(read_file(eml), "filename=\"Dachbinder_Pos. .ppd\"\r\n\r\n");
    EXPECT_EQ(plain.rfind("QVE-PostPack V1\r\n", 0), 0u);
    EXPECT_TRUE(plain == read_file(package));
    const std::string from_mail = dir_ / "aus_der_mail.ppd", kept = dir_ / "komprimiert.ppd";
    write_file(from_mail, plain);
    write_file(kept, compressed);
    // "Ende Datenzustand".
    click(637, 340);

    // Up to the desk's top ("Ende" twice); "Neubau Lagerhalle" chosen, the
    // sixth button: "Projektordner zippen", its zip area, the file dialog.
    click(516, 22);
    click(516, 22);
    click(lx, ly);
    click(212, 22);
    const std::string zip = dir_ / "lagerhalle.zip";
    file_dialog(227, 90, "Name der zu erzeugenden Zip-Datei", zip);
    ASSERT_TRUE(chain_file_appears(zip));
    ASSERT_TRUE(x11_.settle_tree(pid_));
    std::map<std::string, std::string> folder_files;
    for (auto it = fs::recursive_directory_iterator(lager); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) folder_files[fs::relative(it->path(), lager).string()] = it->path().string();
    const auto folder_source = digests(folder_files);
    ASSERT_GT(folder_source.size(), 20u);

    // "Schreibtisch wechseln": "Statik".
    click(22, 22);
    click(383, 268);
    click(248, 299);
    click(528, 290);
    ASSERT_TRUE(chain_file_appears(top_ + "/USER.2/LOCKFILE"));
    // Ctrl+Q with nothing chosen: "Paketdienst" (478 x 484 in the middle,
    // corner 273, 142); the package's name typed into its field and
    // confirmed, "Bauteil laden", the outline dropped.
    const std::string statik = top_ + "/USER.2", statik_root = statik + "/ROOT";
    const std::string index_before = read_file(statik_root + "/#DESKTOP");
    std::vector<std::pair<std::string, long>> loaded;
    int drop_x = 300;
    std::string index_last = index_before;
    for (const std::string& file : {kept, from_mail}) {
        SCOPED_TRACE(file);
        keys({"key", "ctrl+q"});
        file_dialog(728, 218, "Paket-Dateiname", file);
        click(728, 610);
        click(drop_x, 300);
        // A new line at the end of the index: the truss under a new name
        // and id, of its class, with its display name.
        const std::string index = index_grown(statik_root + "/#DESKTOP", index_last);
        ASSERT_GT(index.size(), index_last.size()) << index;
        ASSERT_TRUE(x11_.settle_tree(pid_));
        index_last = index;
        EXPECT_EQ(index.substr(0, index_before.size()), index_before);
        const std::string line = index.substr(index.rfind('\n', index.size() - 2) == std::string::npos
                                                  ? 0
                                                  : index.rfind('\n', index.size() - 2) + 1);
        char name[8] = "";
        int kind = 0, sub = 0, x = 0, y = 0;
        long id = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %*x %*x %*x %d %d %ld %7s", &kind, &sub, &x, &y, &id, name), 6)
            << line;
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(sub, 104);
        EXPECT_EQ(x, drop_x - 2);
        EXPECT_EQ(y, 300 - 73);
        EXPECT_NE(line.find("\xAE" "Dachbinder|Pos. 9\xAF"), std::string::npos) << line;
        loaded.emplace_back(name, id);
        drop_x += 200;
    }
    ASSERT_EQ(loaded.size(), 2u);
    ASSERT_NE(loaded[0].first, loaded[1].first);
    // The compressed package's input data and results arrived as their
    // archives: "Datenzustand" of the new component, both chosen,
    // "extrahieren", "Ende Datenzustand".
    EXPECT_TRUE(fs::exists(statik_root + "/" + loaded[0].first + "_DEF.#C#"));
    EXPECT_TRUE(fs::exists(statik_root + "/" + loaded[0].first + "_ERG.#C#"));
    click(300 + 32, 300 + 32);
    click(212, 22);
    click(437, 400);
    click(437, 420);
    click(412, 340);
    click(637, 340);
    // The archives go once their files are written whole.
    for (const char* archive : {"_DEF.#C#", "_ERG.#C#"}) {
        const std::string a = statik_root + "/" + loaded[0].first + archive;
        const uint64_t t0 = plat_clock_ms();
        while (fs::exists(a) && plat_clock_ms() - t0 < 60000) plat_sleep_ms(100);
        EXPECT_FALSE(fs::exists(a)) << a;
    }
    ASSERT_TRUE(x11_.settle_tree(pid_));
    const char* const forms[] = {"komprimiert+UU, Mail angenommen", "einfach, Mail im Postausgang"};
    for (size_t k = 0; k < loaded.size(); ++k) {
        SCOPED_TRACE(loaded[k].first);
        const auto files = truss_files(statik_root, loaded[k].first, statik + "/CAD", loaded[k].second);
        const auto got = digests(files);
        EXPECT_EQ(got, source);
        report(std::string("Paket ") + forms[k] + ", geladen auf Statik", files, got == source);
    }

    // The zip: "Sicherungen laden" (the sixth button, nothing chosen), its
    // zip area, the file dialog; the new folder's outline dropped. Its
    // tree is the folder's tree file by file, its description names it
    // anew with the old display name.
    click(300 + 32 + 200, 300 + 32 + 200);
    const std::string before_zip = read_file(statik_root + "/#DESKTOP");
    click(212, 22);
    file_dialog(264, 164, "Name der existierenden Zip-Datei", zip);
    click(300, 500);
    const std::string index = index_grown(statik_root + "/#DESKTOP", before_zip);
    ASSERT_TRUE(x11_.settle_tree(pid_));
    ASSERT_GT(index.size(), before_zip.size()) << index;
    const std::string line = index.substr(before_zip.size());
    char name[8] = "";
    int kind = 0, sub = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %*x %*x %*x %d %d %*d %7s", &kind, &sub, &x, &y, name), 5) << line;
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(sub, 4);
    EXPECT_EQ(x, 300 - 2);
    EXPECT_EQ(y, 500 - 73);
    EXPECT_NE(line.find("\xAENeubau Lagerhalle\xAF"), std::string::npos) << line;
    EXPECT_EQ(read_file(statik_root + "/" + name + ".QVE"), line);
    std::map<std::string, std::string> imported;
    for (const auto& [rel, path] : folder_files) imported[rel] = statik_root + "/" + name + "/" + rel;
    size_t extra = 0;
    for (auto it = fs::recursive_directory_iterator(statik_root + "/" + name);
         it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) ++extra;
    EXPECT_EQ(extra, folder_files.size());
    const auto folder_got = digests(imported);
    EXPECT_EQ(folder_got, folder_source);
    report("Projektordner (Zip, Import auf Statik)", imported, folder_got == folder_source);
    end_system();
}

} // namespace deskroundtrip_x11_test
