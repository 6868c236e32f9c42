// The package service of the annex editor: a user document packed as a
// "QVE-PostPack V1" file (header, the document, its EN 1991 tables),
// uuencoded in place for the journey, sent by mail or copied into a
// folder; and the way back: decoding, the header shown, the import.
#include "annex.h"

#include "plat/env.h"
#include "plat/mail.h"
#include "plat/path.h"
#include "plat/registry.h"
#include "plat/text.h"
#include "qveenv.h"
#include "qvetext.h"
#include "qvetoolbusy.h"
#include "qveuucode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Packs the current annex document into a package file and brings one back into the document list.
// On export, Export_Package has the header and body written to a fixed file in %TEMP% and
// uuencoded, then renames it for the mail or copies it into a folder. The way back has separate
// steps: Uudecode_Package turns the encoded text into a plain package, Read_NAD_Package_Info reads
// its key lines, and Import_Package_File adds the document and makes it current. Writing a header
// also sets the mail subject and note kept here, so it must come before Send_Package_Mail.
int NAD_Package_Shown = 0;

namespace {

std::string g_subject;
std::string g_note;

// An empty result means that the platform could not convert the path. Callers test for it before
// they open anything.
std::string native_of(const std::string& system_path) {
    std::string native;
    if (plat_path_to_native(system_path.c_str(), native) != PLAT_PATH_OK) return {};
    return native;
}

std::string temp_system(const char* name) {
    const char* temp = QVEGetEnv("TEMP");
    return std::string(temp ? temp : "") + "\\" + name;
}

// A missing or unreadable value gives an empty string, so callers cannot tell it from a value
// stored empty.
std::string setting(const char* name) {
    std::string value;
    PLAT_REG_TYPE type;
    if (plat_reg_get_string(PLAT_HIVE_USER, PACKAGE_SERVICE_KEY, name, &type, value) != PLAT_REG_OK)
        return {};
    return value;
}

// The pointers handed on point into the strings of the list, which live only until this call ends.
// A message function must not keep them.
void message(const char* title, std::initializer_list<std::string> lines) {
    std::vector<const char*> texts;
    for (const std::string& l : lines)
        texts.push_back(l.c_str());
    Annex_Message(title, texts.data(), int(texts.size()));
}

// A line without its line end; false at the end of the file.
bool read_text_line(FILE* f, char* buffer, int size) {
    if (!std::fgets(buffer, size, f)) return false;
    size_t n = std::strlen(buffer);
    // Also entered for a last line without a line end, where the first fgetc returns EOF at once.
    // With size 81 the buffer keeps 80 characters and the next call starts on the following line,
    // so an overlong line never looks like two.
    if (n > 0 && buffer[n - 1] != '\n') {
        // The rest of a long line is dropped.
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
    }
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r'))
        buffer[--n] = 0;
    return true;
}

// Writes the key part up to "END#" and the empty line that Import_NAD_Package_Body skips. After
// the first failed write the remaining ones are left out, but the mail subject and note are set in
// either case.
bool write_header(FILE* f, const char* name) {
    static const char* const weekdays[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                           "Donnerstag", "Freitag", "Samstag"};
    std::time_t now = std::time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    const std::string id = setting("Kennung"), org = setting("Organisation");
    const std::string desk = plat_env_str("NAME");
    bool ok = std::fprintf(f, "QVE-PostPack V1\nSRV=Annexpultor\n") >= 0;
    // tm_wday counts from Sunday = 0, hence the order of the table. tm_mon counts from 0 and
    // tm_year from 1900, so 5 and 124 are written as 06 and 2024.
    ok = ok && std::fprintf(f, "DAT=%s %02d.%02d.%04d (%02d:%02d)\n", weekdays[t.tm_wday % 7],
                            t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min) >= 0;
    ok = ok && std::fprintf(f, "#ID=%s\nORG=%s\n", id.c_str(), org.c_str()) >= 0;
    // The DSK line is left out when NAME is not set, so a reader has to cope without it;
    // Read_NAD_Package_Info then leaves has_dsk at 0.
    if (plat_env_has("NAME")) ok = ok && std::fprintf(f, "DSK=%s\n", desk.c_str()) >= 0;
    ok = ok && std::fprintf(
                   f, "CLS=Annexpultor\nTYP=EC-Anwendungsdokument\nCLN=%s\nCVR=Version 1\nEND#\n\n",
                   name) >= 0;
    g_note = org + "\r\n\r\nBearbeiter:\r\nDurchwahl:\r\n\r\nProblembeschreibung:\r\n\r\n";
    g_subject = std::string("EC-Anwendungsdokument (") + name + ")";
    return ok;
}


// Copies into a new file beside the target and renames it over the target:
// a symbolic link of that name is replaced, never followed.
bool copy_replacing(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::string work = to + ".neu";
    ::unlink(work.c_str());
    // O_EXCL makes the open fail if something has taken the work name again since the unlink, so
    // the copy goes only into a file created here.
    int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        std::fclose(in);
        return false;
    }
    bool ok = true;
    char buffer[8192];
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        size_t done = 0;
        while (ok && done < n) {
            // write may take fewer bytes than asked for, so the loop goes on from done. An
            // interrupted call is repeated and does not count as a failure.
            ssize_t w = ::write(fd, buffer + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                ok = false;
            else
                done += size_t(w);
        }
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    // The data is forced to disk before the rename, so that the target name does not come to stand
    // for a file whose content is not yet stored. Until the rename an existing target stays
    // untouched.
    if (::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(work.c_str(), to.c_str()) != 0) ok = false;
    if (!ok) ::unlink(work.c_str());
    return ok;
}

} // namespace

const char* Package_Mail_Subject() {
    return g_subject.c_str();
}

// Null clears a text. The next package header written replaces both texts, so call this after
// writing the package and before Send_Package_Mail.
void Set_Package_Mail_Texts(const char* subject, const char* note) {
    g_subject = subject ? subject : "";
    g_note = note ? note : "";
}

// The order is the format: the document, the line "#BRAX", then the EN 1991 tables.
// Import_NAD_Package_Body reads in the same order and rejects a package without that line. Gives 0
// when there is no current document.
int Write_NAD_Package_Body(FILE* f) {
    ANNEX_DOCUMENT* d = Annex_Document_List.current;
    if (!f || !d) return 0;
    if (Write_NAD(f, &d->nad) < 0) return 0;
    if (std::fprintf(f, "\n#BRAX\n") < 0) return 0;
    return Write_EC1_Tables(f, &d->nad.ec1) >= 0 && !std::ferror(f) ? 1 : 0;
}

// The path must be %TEMP%\NADPACK.PCK, because Uuencode_Package at the end works on that fixed
// file and not on the path given here. Each failure has shown its message by the time 0 is
// returned.
int Write_NAD_Package_Header(const char* name, const char* path) {
    std::string native = native_of(path ? path : "");
    FILE* f = native.empty() ? nullptr : std::fopen(native.c_str(), "wb");
    if (!f) {
        message("Fehler", {"Die Datei", path ? path : "", "kann nicht angelegt werden!"});
        return 0;
    }
    bool ok = write_header(f, name ? name : "") && Write_NAD_Package_Body(f);
    ok = ok && std::fflush(f) == 0 && !std::ferror(f);
    // Buffered data may reach the disk only on closing, so a failed fclose counts as a failed
    // write and the incomplete file is removed.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::remove(native.c_str());
        message("Fehler", {"Die Datei", path ? path : "", "kann nicht geschrieben werden!"});
        return 0;
    }
    if (!Uuencode_Package()) {
        message("Fehler", {"Das Paket", path ? path : "", "kann nicht codiert werden!"});
        return 0;
    }
    return 1;
}

int Uuencode_Package() {
    const std::string pack = native_of(temp_system("NADPACK.PCK"));
    const std::string uue = native_of(temp_system("NADPACK.UUE"));
    if (pack.empty() || uue.empty()) return 0;
    return Uuencode_Package_File_As(pack.c_str(), uue.c_str());
}

int Uudecode_Package(const char* path, const char* target_name) {
    std::string native = native_of(Trim_Text(path ? path : ""));
    FILE* in = native.empty() ? nullptr : std::fopen(native.c_str(), "rb");
    if (!in) return 0;
    char line[256];
    // A file that already starts as a plain package needs no decoding: the result is 0 and nothing
    // is written, so 0 does not by itself mean a damaged file.
    if (read_text_line(in, line, 81) && std::strncmp(line, "QVE-PostPack", 12) == 0) {
        std::fclose(in);
        return 0;
    }
    // The line just tested may itself be the "begin" line, so the search starts again from the
    // top. Text before that line, such as the head of a mail, is skipped.
    std::rewind(in);
    bool begun = false;
    while (read_text_line(in, line, sizeof line))
        if (std::strncmp(line, "begin 666 QVE-Postpack", 22) == 0) {
            begun = true;
            break;
        }
    if (!begun) {
        std::fclose(in);
        return 0;
    }
    const std::string pack = native_of(temp_system(target_name ? target_name : "NADPACK.PCK"));
    // Decoded beside and renamed when whole: a broken text leaves no package.
    const std::string work = pack + ".neu";
    FILE* out = pack.empty() ? nullptr : std::fopen(work.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return 0;
    }
    // Stays 0 until the closing line with the grave accent is reached. A text that ends early, a
    // line that cannot be decoded or a failed write therefore all end in the work file being
    // removed.
    int result = 0;
    unsigned char bytes[64];
    while (read_text_line(in, line, sizeof line)) {
        if (line[0] == '`') {
            result = 1;
            break;
        }
        const int n = Uudecode_Line(line, bytes);
        if (n < 0) break;
        if (n > 0 && std::fwrite(bytes, 1, size_t(n), out) != size_t(n)) break;
    }
    std::fclose(in);
    if (std::fclose(out) != 0) result = 0;
    if (!result || std::rename(work.c_str(), pack.c_str()) != 0) {
        std::remove(work.c_str());
        return 0;
    }
    return 1;
}

// The result says only whether the file could be opened. A file that is no package also gives 1,
// with info->package left at 0, so callers must test that field too.
int Read_NAD_Package_Info(const char* path, NAD_PACKAGE_INFO* info) {
    *info = NAD_PACKAGE_INFO{};
    std::string native = native_of(Trim_Text(path ? path : ""));
    FILE* f = native.empty() ? nullptr : std::fopen(native.c_str(), "rb");
    if (!f) return 0;
    info->opened = 1;
    char line[256];
    if (!read_text_line(f, line, sizeof line) || std::strncmp(line, "QVE-PostPack V1", 15) != 0) {
        std::fclose(f);
        return 1;
    }
    info->package = 1;
    struct Key {
        const char* key;
        int* has;
        char* value;
    } keys[] = {{"SRV=", &info->has_srv, info->srv}, {"DAT=", &info->has_dat, info->dat},
                {"#ID=", &info->has_id, info->id},   {"ORG=", &info->has_org, info->org},
                {"DSK=", &info->has_dsk, info->dsk}, {"CLS=", &info->has_cls, info->cls},
                {"TYP=", &info->has_typ, info->typ}, {"CLN=", &info->has_cln, info->cln}};
    int store = 0;
    while (read_text_line(f, line, sizeof line)) {
        if (std::strncmp(line, "END#", 4) == 0) break;
        // Counts the value behind the four key characters plus its terminator: "ORG=Bau" has 7
        // characters and takes 4. With 1020 already used it just fits, while a value one character
        // longer ends the reading. Lines with an unknown key are measured too but take nothing
        // from the store.
        const int length = int(std::strlen(line)) - 4 + 1;
        // The values share a store of 1024 characters: reading stops when
        // it is full.
        if (length > 0 && store + length > 1024) break;
        if (std::strncmp(line, "CVR=", 4) == 0) {
            // Further version lines after the sixteenth overwrite the last slot, so cvr_count
            // never exceeds 16 and the last line read is kept.
            int i = info->cvr_count < 16 ? info->cvr_count++ : 15;
            std::snprintf(info->cvr[i], sizeof info->cvr[i], "%s", line + 4);
            store += length;
            continue;
        }
        for (Key& k : keys)
            if (std::strncmp(line, k.key, 4) == 0) {
                *k.has = 1;
                std::snprintf(k.value, 256, "%s", line + 4);
                store += length;
            }
    }
    std::fclose(f);
    return 1;
}

// Expects the stream just behind the "END#" line. The new document is filled in place; if a part
// cannot be read, it is deleted and the document that was current before becomes current again.
int Import_NAD_Package_Body(FILE* f) {
    ANNEX_DOCUMENT* before = Annex_Document_List.current;
    ANNEX_DOCUMENT* d = New_Default_Document();
    if (!d) return 0;
    char line[256];
    read_text_line(f, line, sizeof line); // the empty line after "END#"
    bool ok = Read_NAD(f, &d->nad) != 0;
    if (ok && Find_Keyword_Line("#BRAX", f, nullptr)) {
        Read_EC1_Tables(f, &d->nad.ec1);
        Set_EC1_Table_Source(&d->nad.ec1, d->nad.table_source);
    } else {
        ok = false;
    }
    if (!ok) {
        Delete_Document(d);
        Annex_Document_List.current = before;
        return 0;
    }
    d->nad.user_flag = 1;
    // Codes 0 to 16 are kept and others become 16. An imported document thus cannot carry 18 or
    // 19, the codes of the shipped documents.
    if (d->nad.national_code < 0 || d->nad.national_code > 16) d->nad.national_code = NAD_CODE_NEW;
    Annex_Document_List.current = d;
    return 1;
}

// A file that cannot be opened gives 0 without a message; the message appears only when the file
// was opened but its content could not be imported.
int Import_Package_File(const char* path) {
    std::string native = native_of(Trim_Text(path ? path : ""));
    FILE* f = native.empty() ? nullptr : std::fopen(native.c_str(), "rb");
    if (!f) return 0;
    int result = 0;
    if (Find_Keyword_Line("END#", f, nullptr)) result = Import_NAD_Package_Body(f);
    std::fclose(f);
    if (!result)
        message("Fehler", {"Das Paket", Trim_Text(path ? path : ""),
                           "enth\x84lt kein lesbares EC-Anwendungsdokument."});
    return result;
}

// The result lies in a static buffer that the next call overwrites, so copy it before calling
// again. Mode 1 gives a name with extension, padded with blanks to 99 characters; other modes give
// the trimmed name without adding an extension.
char* Make_Package_File_Name(const char* text, int mode) {
    static char result[100];
    std::string s = text ? text : "";
    if (mode != 1) {
        // Trimmed first, so that the padding of a mode-1 name goes again.
        // The name stays in the system's code page: the platform turns it
        // into UTF-8 on disk, a Latin-1 step here would misname umlauts.
        size_t a = s.find_first_not_of(' ');
        size_t b = s.find_last_not_of(' ');
        s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    }
    for (char& c : s)
        if (c && std::strchr(" \"*/:<>\\|", c)) c = '_';
    if (mode == 1) {
        // 94 characters plus the 4 of ".ppd" make 98; padded to 99 and with the terminator, the
        // name fills the 100-byte buffer exactly.
        if (s.size() > 94) s.resize(94);
        s += ".ppd";
        s.resize(99, ' ');
    }
    std::snprintf(result, sizeof result, "%s", s.c_str());
    return result;
}

int Export_Package(const char* document_name, const char* file_name, int send, int place,
                   const char* folder) {
    const std::string name = Make_Package_File_Name(file_name ? file_name : "", 2);
    // Separators are already replaced, but "." and ".." would still name folders. The empty test
    // must come first, before name[0] is looked at.
    if (name.empty() || name == "." || name == ".." || name[0] == '-') {
        message("Fehler", {"Der Paketdateiname", name, "ist nicht zul\x84ssig!"});
        return 0;
    }
    const std::string pack_system = temp_system("NADPACK.PCK");
    if (!Write_NAD_Package_Header(document_name, pack_system.c_str())) return 0;
    const std::string pack = native_of(pack_system);
    if (send == 1) {
        const std::string target_system = temp_system(name.c_str());
        const std::string target = native_of(target_system);
        // The package is renamed within %TEMP% so that the attachment carries the name the user
        // chose. It is no longer at its fixed place afterwards.
        if (target.empty() || std::rename(pack.c_str(), target.c_str()) != 0) {
            message("Fehler", {"Die Datei", target_system, "kann nicht angelegt werden!"});
            return 0;
        }
        Send_Package_Mail(target_system.c_str());
        // The result is 1 whatever became of the mail, since Send_Package_Mail returns nothing and
        // shows its own message.
        return 1;
    }
    std::string dir_native, dir_shown;
    if (place == 1 || place == 2) {
        dir_native = place == 1 ? plat_desktop_folder() : plat_documents_folder();
        std::error_code ec;
        // The error code is ignored on purpose here: the stat below decides whether the folder is
        // there.
        std::filesystem::create_directories(dir_native, ec);
        dir_shown = plat_utf8_to_cp850(dir_native);
    } else {
        dir_shown = Trim_Text(folder ? folder : "");
        while (dir_shown.size() > 1 && (dir_shown.back() == '\\' || dir_shown.back() == '/'))
            dir_shown.pop_back();
        dir_native = native_of(dir_shown);
    }
    struct stat st;
    if (dir_native.empty() || ::stat(dir_native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        message("Fehler", {"Das Verzeichnis", dir_shown, "existiert nicht!"});
        return 0;
    }
    std::string target;
    // The platform's path is used only if it lies below the chosen folder; otherwise the target is
    // put together from the native folder. The added slash matters: without it "/a/bc/x" would
    // pass as lying below "/a/b".
    if (plat_path_to_native((dir_shown + "\\" + name).c_str(), target) != PLAT_PATH_OK ||
        target.rfind(dir_native + "/", 0) != 0)
        target = dir_native + "/" + plat_cp850_to_utf8(name);
    if (!copy_replacing(pack, target)) {
        message("Fehler", {"Die Datei", dir_shown + "\\" + name, "kann nicht geschrieben werden!"});
        return 0;
    }
    return 1;
}

void Send_Package_Mail(const char* path) {
    PLAT_MAIL mail;
    mail.subject = g_subject;
    mail.body = g_note;
    mail.to_name = "trov";
    mail.to_address = setting("Adresse");
    if (mail.to_address.empty()) mail.to_address = "paketdienst@trov.invalid";
    mail.attachments.push_back(native_of(path ? path : ""));
    std::string where;
    // The mail program may take its time: the busy animation meanwhile.
    Start_Busy_Animation(-1, -1);
    // On a saved mail, where holds a UTF-8 path and is converted for display; on a failure it is
    // shown as it stands. Other results need no message.
    const int r = plat_mail_show(mail, &where);
    Stop_Busy_Animation();
    if (r == PLAT_MAIL_FAILED) {
        message("Sorry", {where, "", "Verschicken Sie die Datei", path ? path : "",
                          "mit Ihrem gewohnten E-Mail-Programm."});
    } else if (r == PLAT_MAIL_SAVED) {
        message("Paketdienst", {"Die Nachricht mit dem Paket liegt in", plat_utf8_to_cp850(where),
                                "Verschicken Sie sie mit Ihrem gewohnten E-Mail-Programm."});
    }
}
