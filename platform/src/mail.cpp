// Mail: the MIME message, the outbox and the hand-off to the user's mail
// program through xdg-email.
#include "plat/mail.h"

#include "plat/env.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns each three bytes into four characters and breaks the line with CRLF after 76 of them.
// Output ends with CRLF, except that empty input gives an empty string. "Ma" becomes "TWE=": two
// bytes fill three characters and one "=" pads the group.
std::string base64(const std::string& data) {
    static const char* const table =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int column = 0;
    for (size_t i = 0; i < data.size(); i += 3) {
        const unsigned b0 = static_cast<unsigned char>(data[i]);
        // A missing byte counts as zero, so the character that mixes it with the last real byte is
        // still defined; characters made from missing bytes alone become "=" below.
        const unsigned b1 = i + 1 < data.size() ? static_cast<unsigned char>(data[i + 1]) : 0;
        const unsigned b2 = i + 2 < data.size() ? static_cast<unsigned char>(data[i + 2]) : 0;
        out += table[b0 >> 2];
        out += table[((b0 & 3) << 4) | (b1 >> 4)];
        out += i + 1 < data.size() ? table[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        out += i + 2 < data.size() ? table[b2 & 63] : '=';
        column += 4;
        // 76 characters are 19 groups, or 57 input bytes. The reset to 0 keeps the end of the
        // function from adding a second break when the data ends on a full line.
        if (column >= 76) {
            out += "\r\n";
            column = 0;
        }
    }
    if (column) out += "\r\n";
    return out;
}

// Control characters count as not plain, CR and LF among them, so header_text encodes a subject
// with a line break instead of letting it start a new header line.
bool plain_ascii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80 || c < 0x20) return false;
    return true;
}

// A header word: plain ASCII as it is, else an encoded word of UTF-8.
std::string header_text(const std::string& cp850) {
    if (plain_ascii(cp850)) return cp850;
    // base64() breaks its output into lines; a break inside the encoded word would end the header
    // there, so the breaks are taken out again.
    std::string b = base64(plat_cp850_to_utf8(cp850));
    std::string flat;
    for (char c : b)
        if (c != '\r' && c != '\n') flat += c;
    return "=?UTF-8?B?" + flat + "?=";
}

// Puts a CR before each LF that lacks one and leaves existing CRLF pairs alone: "a\nb\r\n" becomes
// "a\r\nb\r\n". A CR on its own passes unchanged.
std::string crlf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// Appends to data. After a read error it returns false, and data keeps what was read up to then.
bool read_whole(const std::string& path, std::string& data) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, n);
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
    // and it has to be asked before the stream is closed.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string file_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file name in a header parameter: quotes and backslashes left out.
std::string quoted_name(const std::string& utf8) {
    // CR and LF are dropped too, since either would end the header line inside the quoted name.
    std::string out;
    for (char c : utf8)
        if (c != '"' && c != '\\' && c != '\r' && c != '\n') out += c;
    return out;
}

// Tries the PATH entries from left to right and takes the first match; found is left as it was
// when nothing matches.
bool find_on_path(const char* name, std::string& found) {
    std::string list = plat_env_str("PATH");
    if (list.empty()) return false;
    size_t start = 0;
    // For "/usr/bin:/bin" (13 characters) start goes 0, 9, 14: the step past the last entry makes
    // it larger than the size and ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        start = end + 1;
        // Empty and relative entries depend on the current directory; skipping them keeps the
        // choice of program independent of where the process runs.
        if (dir.empty() || dir[0] != '/') continue;
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            found = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

// Builds headers, a text part, one part per attachment and the closing boundary. Part contents are
// base64, whose alphabet has no "-", so a content line cannot be mistaken for a boundary line.
std::string plat_mail_mime(const PLAT_MAIL& m, const std::string& boundary) {
    std::string out;
    out += "From: \r\n";
    out += "To: \"" + header_text(m.to_name) + "\" <" + m.to_address + ">\r\n";
    out += "Subject: " + header_text(m.subject) + "\r\n";
    char date[64];
    std::time_t now = std::time(nullptr);
    struct tm tm_now;
    localtime_r(&now, &tm_now);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &tm_now);
    out += std::string("Date: ") + date + "\r\n";
    // Mail programs that know this header open the message as a draft ready for sending, not as
    // received mail.
    out += "X-Unsent: 1\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // The order matters: UTF-8 first, then CRLF line ends, then base64, because line ends can no
    // longer be changed once encoded.
    out += base64(crlf(plat_cp850_to_utf8(m.body)));
    for (const std::string& a : m.attachments) {
        std::string data;
        read_whole(a, data);
        const std::string name = quoted_name(file_name(a));
        out += "--" + boundary + "\r\n";
        out += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        out += base64(data);
    }
    // The two dashes after the boundary mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

// Only works out the path; plat_mail_save creates the folders. An empty result means that HOME is
// empty or cannot be mapped, and plat_mail_save reports it as a failure.
std::string plat_mail_outbox() {
    std::string home = plat_env_str("HOME");
    if (home.empty()) return {};
    std::string native;
    if (plat_path_to_native((home + "\\POSTAUSGANG").c_str(), native) != PLAT_PATH_OK) return {};
    return native;
}

// Stores the message under the first free number. where may be null; it receives the file's path
// on success and the reason on failure.
int plat_mail_save(const PLAT_MAIL& m, const std::string& outbox, std::string* where) {
    auto fail = [&](const std::string& why) {
        if (where) *where = why;
        return int(PLAT_MAIL_FAILED);
    };
    if (outbox.empty()) return fail("Kein Postausgang (HOME fehlt)");
    // Creates the folders from the top down: "/home/u" gives "/home" at p = 5 and "/home/u" at p =
    // 7. Starting at 1 leaves out the root, and a folder that exists already is fine.
    for (size_t p = 1; p <= outbox.size(); ++p) {
        if (p < outbox.size() && outbox[p] != '/') continue;
        std::string part = outbox.substr(0, p);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return fail(plat_utf8_to_cp850("Der Ordner " + part + " kann nicht angelegt werden"));
    }
    for (int n = 1; n < 10000; ++n) {
        std::string path = outbox + "/Paket-" + std::to_string(n) + ".eml";
        // O_EXCL makes the name check and the creation one step, so an existing message is not
        // overwritten even if another process takes the name first. Mode 0600 keeps the message to
        // its owner.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(plat_utf8_to_cp850("Die Datei " + path + " kann nicht angelegt werden"));
        }
        const std::string text =
            plat_mail_mime(m, "trov-" + std::to_string(::getpid()) + "-" + std::to_string(n));
        size_t done = 0;
        // write may take only part of the text, so the loop goes on from done. An interrupted call
        // is repeated; a result of 0 counts as failure, which keeps the loop from spinning.
        bool ok = true;
        while (ok && done < text.size()) {
            ssize_t w = ::write(fd, text.data() + done, text.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                ok = false;
            else
                done += size_t(w);
        }
        // Some file systems report a failed write only at close, so the file counts as saved after
        // that call and not before. On failure the partial file is removed.
        if (::close(fd) != 0) ok = false;
        if (!ok) {
            ::unlink(path.c_str());
            return fail(plat_utf8_to_cp850("Die Datei " + path + " kann nicht geschrieben werden"));
        }
        if (where) *where = path;
        return PLAT_MAIL_SAVED;
    }
    return fail("Der Postausgang ist voll");
}

// Falls back to the outbox and returns plat_mail_save's result unless xdg-email ran and ended with
// code 0. why stays empty when xdg-email is not found; it is filled only when the program was
// found but failed.
int plat_mail_show(const PLAT_MAIL& m, std::string* where, std::string* why) {
    if (why) why->clear();
    std::string program;
    if (!find_on_path("xdg-email", program)) return plat_mail_save(m, plat_mail_outbox(), where);
    // xdg-email writes its own line ends: the body goes with LF only.
    std::string body;
    for (char c : m.body)
        if (c != '\r') body += c;
    std::vector<std::string> argv = {program,     "--utf8",
                                     "--subject", plat_cp850_to_utf8(m.subject),
                                     "--body",    plat_cp850_to_utf8(body)};
    for (const std::string& a : m.attachments) {
        argv.push_back("--attach");
        argv.push_back(a);
    }
    argv.push_back("mailto:" + m.to_address);
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    PLAT_PROC proc;
    std::string failure;
    if (plat_spawn(argv, &o, &proc) != 0) {
        failure = "xdg-email kann nicht gestartet werden.";
    } else if (const int code = plat_proc_wait(&proc); code != 0) {
        failure = "xdg-email endete mit dem Code " + std::to_string(code) + ".";
    } else {
        if (where) *where = program;
        return PLAT_MAIL_SHOWN;
    }
    // No mail program took the message (none configured, or it failed): it
    // waits in the outbox, nothing is lost.
    if (why) *why = "Kein E-Mail-Programm hat die Nachricht \x81" "bernommen (" + failure + ")";
    return plat_mail_save(m, plat_mail_outbox(), where);
}
