// The patch server: its settings, the requests, the header collector and
// the two transfers (the list, a patch file).
#include "nachzug.h"
#include "plat/text.h"

#include "plat/net.h"
#include "qvereg.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace {

// Fetches files from the patch server: reads its settings, connects, sends a GET request and
// stores the answer. Both transfers go through connect_server, which turns down plain http to any
// other machine before it connects. Http_Get_File passes the pieces to Scan_Http_Header until the
// header is complete and then writes exactly the announced number of bytes. Load_Patch_List stores
// the answer as it arrives until the server closes. Both delete a file they began when its
// transfer fails.
std::string install_setting(QVE_HKEY key, const char* name) {
    char buf[300] = "";
    if (!key || Read_Settings_String(key, name, buf, sizeof buf) != 0) return "";
    return buf;
}

// The pieces a transfer reads: large, so that a big patch costs few calls.
constexpr size_t kPiece = 64 * 1024;

// A server that plain http:// may not reach.
constexpr int PLAIN_REFUSED = -100;

// Sets conn only through plat_net_connect. The result is PLAT_NET_OK, another PLAT_NET_ code or
// PLAIN_REFUSED, which must stay distinct from them because Load_Patch_List picks its message by
// it.
int connect_server(const NACHZUG_SERVER& server, PLAT_NET_CONN** conn, std::string& host) {
    bool tls;
    int port;
    if (!plat_net_parse_server(server.url, tls, host, port)) return PLAT_NET_BAD_ARG;
    if (!Nachzug_Server_Allowed(server.url)) return PLAIN_REFUSED;
    PLAT_NET_TIMEOUTS t;
    t.connect_ms = server.connect_ms;
    t.receive_ms = server.receive_ms;
    return plat_net_connect(host.c_str(), port, tls, t, conn);
}

} // namespace

bool Nachzug_Server_Allowed(const std::string& url) {
    bool tls;
    int port;
    std::string host;
    if (!plat_net_parse_server(url, tls, host, port)) return false;
    if (tls) return true;
    // Only this machine: a literal loopback address, never a name that a
    // resolver could send elsewhere.
    if (host == "::1" || host == "[::1]") return true;
    struct in_addr a;
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

// A missing or empty setting keeps the value that NACHZUG_SERVER starts with. Only public_key is
// taken over as read, so without a setting it is empty.
NACHZUG_SERVER Nachzug_Server_Settings() {
    NACHZUG_SERVER s;
    QVE_HKEY key = Open_Settings_Key(0, QVE_KEY_READ);
    std::string v = install_setting(key, "NachzugServer");
    if (!v.empty()) s.url = v;
    v = install_setting(key, "NachzugIdent");
    if (!v.empty()) s.ident = v;
    s.public_key = install_setting(key, "NachzugKey");
    // Settings are in seconds, the fields in milliseconds: 15 becomes 15000. Text without a number
    // gives 0 and keeps the default.
    int c = atoi(install_setting(key, "NachzugConnectTimeout").c_str());
    if (c > 0) s.connect_ms = c * 1000;
    int r = atoi(install_setting(key, "NachzugReceiveTimeout").c_str());
    if (r > 0) s.receive_ms = r * 1000;
    if (key) Close_Settings_Key(key);
    return s;
}

// The result of the parse is not looked at here: both transfers call this only after
// connect_server has parsed the same address.
std::string Http_Request(const NACHZUG_SERVER& server, const std::string& path, const std::string& tag) {
    bool tls;
    int port;
    std::string host;
    plat_net_parse_server(server.url, tls, host, port);
    // Request lines end in CR LF, as HTTP asks; the identification text
    // loses any line break so it cannot add header lines.
    std::string ident;
    for (char c : server.ident)
        if (c != '\r' && c != '\n') ident += c;
    std::string r = "GET " + path + " HTTP/1.1\r\n";
    r += "Host: " + host + "\r\n";
    // Load_Patch_List reads until the connection ends, so it relies on the server closing after
    // the answer.
    r += "Connection: close\r\n";
    if (tag == "Nachzug")
        r += "User-Agent: QVE-Agent(" + ident + "[Nachzug])\r\n";
    else
        r += "User-Agent: QVE-Agent (" + ident + "[" + tag + "])\r\n";
    r += "\r\n";
    return r;
}

// Returns 1 when the header is complete, 0 when more is needed and -1 when the answer is refused.
// announced and body_offset are set only with 1. A null chunk empties the buffer for a new answer.
int Scan_Http_Header(HTTP_HEADER_SCAN& scan, const char* chunk, int length, long& announced, int& body_offset) {
    if (!chunk) {
        scan.buffer.clear();
        return 0;
    }
    size_t before = scan.buffer.size();
    scan.buffer.append(chunk, (size_t)length);
    const std::string& b = scan.buffer;
    if (b.size() >= 15 && b.compare(0, 15, "HTTP/1.1 200 OK") != 0 && b.compare(0, 15, "HTTP/1.0 200 OK") != 0)
        return -1;
    // With fewer than 15 bytes only the part received is compared: "HTTP/1." waits for more, while
    // "HTML" is refused at once.
    if (b.size() < 15 && b.compare(0, b.size(), std::string("HTTP/1.1 200 OK").substr(0, b.size())) != 0 &&
        b.compare(0, b.size(), std::string("HTTP/1.0 200 OK").substr(0, b.size())) != 0)
        return -1;
    // The end of the header can straddle two pieces: it is looked for in
    // everything collected so far.
    size_t end = b.find("\r\n\r\n");
    size_t limit = end == std::string::npos ? b.size() : end + 4;
    // Once the end is found only the header counts, not body bytes that came in the same piece.
    // Until then everything collected counts, which bounds the buffer for a header that never
    // ends.
    if (limit > 1800) return -1;
    if (end == std::string::npos) return 0;
    long len = -1;
    size_t pos = 0;
    // Each round steps behind a line break, so the status line is skipped and every header line is
    // tested at its start.
    while ((pos = b.find("\r\n", pos)) != std::string::npos && pos < end) {
        pos += 2;
        if (strncasecmp(b.c_str() + pos, "Content-Length:", 15) == 0) {
            char* stop = nullptr;
            long v = strtol(b.c_str() + pos + 15, &stop, 10);
            if (stop != b.c_str() + pos + 15 && v >= 0) len = v;
        }
    }
    // Without a length Http_Get_File could not tell a whole file from one cut short.
    if (len < 0) return -1;
    announced = len;
    // Converts the position in the buffer to one in this chunk. With 200 bytes collected before
    // and the header ending after 210, the body starts at offset 10.
    body_offset = (int)(end + 4 - before);
    return 1;
}

// Returns 1 only when the file holds exactly the announced bytes. With fd_out the caller receives
// the open file and has to close it. A failure before the header is complete leaves an earlier
// file at this path untouched.
int Http_Get_File(const NACHZUG_SERVER& server, const std::string& path, const std::string& file,
                  const std::string& tag, HTTP_PROGRESS_FCT progress, void* user, int* fd_out) {
    if (fd_out) *fd_out = -1;
    PLAT_NET_CONN* conn = nullptr;
    std::string host;
    if (connect_server(server, &conn, host) != PLAT_NET_OK) return 0;
    std::string req = Http_Request(server, path, tag);
    if (plat_net_send(conn, req.data(), req.size()) != PLAT_NET_OK) {
        plat_net_close(conn);
        return 0;
    }
    HTTP_HEADER_SCAN scan;
    long announced = -1, stored = 0;
    int fd = -1;
    bool failed = false;
    std::string piece(kPiece, '\0');
    for (;;) {
        long n = plat_net_recv(conn, piece.data(), piece.size());
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        int off = 0;
        // No open file means that the header is not complete yet; the file is created only after a
        // good answer.
        if (fd < 0) {
            int body = 0;
            int r = Scan_Http_Header(scan, piece.data(), (int)n, announced, body);
            if (r < 0) {
                failed = true;
                break;
            }
            if (r == 0) continue;
            // A new file of ours: never one another user laid there.
            unlink(file.c_str());
            fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                failed = true;
                break;
            }
            off = body;
        }
        long len = n - off;
        if (len > 0) {
            // With 900 of 1000 bytes stored, a piece of 300 adds only 100.
            if (stored + len > announced) len = announced - stored; // never more than announced
            if (len > 0 && write(fd, piece.data() + off, (size_t)len) != len) {
                failed = true;
                break;
            }
            stored += len;
        }
        if (progress) progress(user, stored, announced);
        // Ends without waiting for the server to close. An announced length of 0 stops here at
        // once and gives an empty file.
        if (stored >= announced && announced >= 0) break;
    }
    plat_net_close(conn);
    // A server that closes early ends the loop without an error, so the count has to be compared
    // as well.
    bool ok = !failed && fd >= 0 && stored == announced;
    if (!ok) {
        if (fd >= 0) {
            close(fd);
            unlink(file.c_str());
        }
        return 0;
    }
    if (fd_out) {
        // Writing left the position at the end; the caller is to read from the start.
        lseek(fd, 0, SEEK_SET);
        *fd_out = fd;
    } else {
        close(fd);
    }
    return 1;
}

// The old list goes first, so that a failed request leaves none behind. 1 means that an answer was
// stored, status line and header included; its content is not judged here.
int Load_Patch_List(const NACHZUG_SERVER& server, const std::string& list_file) {
    unlink(list_file.c_str());
    plat_message(stdout, "\n1. Verbindung zum trov-Server aufbauen\n");
    PLAT_NET_CONN* conn = nullptr;
    std::string host;
    int r = connect_server(server, &conn, host);
    if (r != PLAT_NET_OK) {
        plat_message(stdout, "\nAnfrage fehlgeschlagen\n");
        if (r == PLAIN_REFUSED)
            plat_message(stdout, "  Unverschl\x81sselte Verbindung (http://) nur zum eigenen Rechner: %s\n", server.url.c_str());
        else if (r == PLAT_NET_RESOLVE || r == PLAT_NET_BAD_ARG) plat_message(stdout, "  Fehler bei Adress-Ermittlung\n");
        else plat_message(stdout, "  Fehler bei Verbindungsaufbau (%s)\n", plat_net_result_text(r));
        return 0;
    }
    plat_message(stdout, "2. Versionsinformationen laden\n");
    // O_EXCL demands that the path is free, which the unlink at the start provides.
    int fd = open(list_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        plat_net_close(conn);
        plat_message(stdout, "\nAnfrage fehlgeschlagen\n  Dateier\x94" "ffnungsfehler (Nachzug-File)\n");
        return 0;
    }
    std::string req = Http_Request(server, "/main/download/nachzug.lst", "Nachzug");
    bool ok = plat_net_send(conn, req.data(), req.size()) == PLAT_NET_OK;
    bool any = false;
    char piece[8192];
    while (ok) {
        long n = plat_net_recv(conn, piece, sizeof piece);
        if (n < 0) ok = false;
        if (n <= 0) break;
        // The list is text: a piece ends at its first zero byte.
        size_t len = strnlen(piece, (size_t)n);
        if (write(fd, piece, len) != (ssize_t)len) ok = false;
        any = true;
    }
    plat_net_close(conn);
    close(fd);
    // A connection that broke or closed before any answer is a failure.
    if (!ok || !any) {
        unlink(list_file.c_str());
        plat_message(stdout, "\nAnfrage fehlgeschlagen\n  Fehler bei Verbindungsaufbau\n");
        return 0;
    }
    return 1;
}
