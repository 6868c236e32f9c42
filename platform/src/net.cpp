// TCP and TLS connections with time-outs, the loopback listener of test
// servers, Ed25519 signatures (OpenSSL), the browser, sounds and the
// documents folder.
#include "plat/net.h"
#include "plat/display.h"
#include "plat/env.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/text.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// State of one connection, shared by connect, accept, send, receive and close. A null ssl means
// plain TCP, and send and receive choose their path by that pointer alone. The object owns the
// descriptor and both OpenSSL objects, and plat_net_close is the one place that releases them. The
// descriptor is put in non-blocking mode before it is stored here, so waiting is done with poll in
// wait_fd.
struct PLAT_NET_CONN {
    int fd = -1;
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    int receive_ms = 30000;
};

namespace {

// Changes only O_NONBLOCK and writes the other status flags back as they were read.
bool set_nonblocking(int fd, bool on) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    return fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

// Waits until the descriptor is ready for events; false on time-out.
int wait_fd(int fd, short events, int timeout_ms) {
    // The result is a PLAT_NET code, not a bool. revents is not examined: an error or hang-up on
    // the descriptor also ends the wait with PLAT_NET_OK, and the caller's next socket call then
    // reports it.
    pollfd p{fd, events, 0};
    for (;;) {
        int r = poll(&p, 1, timeout_ms);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) return PLAT_NET_TIMEOUT;
        if (r < 0) return PLAT_NET_IO;
        return PLAT_NET_OK;
    }
}

// Connects a non-blocking socket within the time-out.
int connect_addr(const addrinfo* ai, int timeout_ms, int& out) {
    int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) return PLAT_NET_IO;
    // Must come before connect, which would otherwise block for as long as the system's own limit
    // and ignore timeout_ms.
    set_nonblocking(fd, true);
    int r = connect(fd, ai->ai_addr, ai->ai_addrlen);
    // EINPROGRESS is the normal answer of a non-blocking connect; any other error is final for
    // this address.
    if (r != 0 && errno != EINPROGRESS) {
        close(fd);
        return PLAT_NET_CONNECT;
    }
    if (r != 0) {
        int w = wait_fd(fd, POLLOUT, timeout_ms);
        if (w != PLAT_NET_OK) {
            close(fd);
            return w;
        }
        int err = 0;
        socklen_t len = sizeof err;
        // Writability only says that the attempt has ended. SO_ERROR tells how: 0 means connected,
        // while a refused connection also wakes the poll and leaves its error number here.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close(fd);
            return PLAT_NET_CONNECT;
        }
    }
    // out is set only on success, and ownership of the descriptor passes to the caller with it.
    // The failure paths close it themselves.
    out = fd;
    return PLAT_NET_OK;
}

// Checks the characters and length of a host before it reaches the resolver. The colon is allowed
// so that numeric IPv6 addresses pass. The cast to unsigned char is needed because isalnum is
// undefined for negative values.
bool host_chars_ok(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (char c : host)
        if (!(isalnum((unsigned char)c) || c == '.' || c == '-' || c == '_' || c == ':')) return false;
    return true;
}

// Decodes two digits per byte, high half first, in either letter case: "4f" gives v = 4, then 0x40
// | 15 = 0x4F. An empty string succeeds with an empty result, so callers must check the length.
// After a failure on a bad digit, out may hold the bytes decoded so far.
bool from_hex(const std::string& hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned v = 0;
        for (int k = 0; k < 2; k++) {
            char c = hex[i + k];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= c - '0';
            else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
            else return false;
        }
        out.push_back((unsigned char)v);
    }
    return true;
}

std::string to_hex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        // High half first, the order from_hex expects: 0x4F becomes "4f".
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

} // namespace

// Resolves the host, takes the first address that connects and, with tls, completes the handshake
// before handing the connection out. connect_ms applies anew to each address tried and to each
// wait in the handshake. *conn is cleared before the other arguments are checked, so it is null
// after every later failure.
int plat_net_connect(const char* host, int port, bool tls, const PLAT_NET_TIMEOUTS& timeouts,
                     PLAT_NET_CONN** conn) {
    if (!conn) return PLAT_NET_BAD_ARG;
    *conn = nullptr;
    if (!host || !host_chars_ok(host) || port <= 0 || port > 65535) return PLAT_NET_BAD_ARG;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    char service[16];
    snprintf(service, sizeof service, "%d", port);
    if (getaddrinfo(host, service, &hints, &res) != 0 || !res) return PLAT_NET_RESOLVE;
    int fd = -1, result = PLAT_NET_CONNECT;
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        // If no address works, the code of the last one tried is returned, so a time-out on an
        // earlier address can be hidden by a refusal on a later one.
        result = connect_addr(ai, timeouts.connect_ms, fd);
        if (result == PLAT_NET_OK) break;
    }
    freeaddrinfo(res);
    if (result != PLAT_NET_OK) return result;
    auto* c = new PLAT_NET_CONN;
    // From here on the object owns fd, so the error paths below need only plat_net_close, which
    // copes with a ctx or ssl that is still null.
    c->fd = fd;
    c->receive_ms = timeouts.receive_ms > 0 ? timeouts.receive_ms : 30000;
    int one = 1;
    // Sends small writes at once instead of holding them back to be merged with later ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (tls) {
        c->ctx = SSL_CTX_new(TLS_client_method());
        if (!c->ctx) {
            plat_net_close(c);
            return PLAT_NET_TLS;
        }
        SSL_CTX_set_min_proto_version(c->ctx, TLS1_2_VERSION);
        // With SSL_VERIFY_PEER a server certificate that fails verification ends the handshake
        // with an error.
        SSL_CTX_set_verify(c->ctx, SSL_VERIFY_PEER, nullptr);
        // TROVCAFILE names an extra certificate store (test servers).
        std::string cafile = plat_env_str("TROVCAFILE");
        if (!cafile.empty()) SSL_CTX_load_verify_locations(c->ctx, cafile.c_str(), nullptr);
        // Adds the system's default certificate locations to the same context, so the extra file
        // supplements them and does not replace them.
        SSL_CTX_set_default_verify_paths(c->ctx);
        c->ssl = SSL_new(c->ctx);
        // Two separate uses of the host name: the TLS extension tells the server which certificate
        // to present, and SSL_set1_host makes verification compare the name with that certificate.
        // Both must be set before SSL_connect.
        if (!c->ssl || SSL_set_fd(c->ssl, fd) != 1 || SSL_set_tlsext_host_name(c->ssl, host) != 1 ||
            SSL_set1_host(c->ssl, host) != 1) {
            plat_net_close(c);
            return PLAT_NET_TLS;
        }
        // The handshake runs non-blocking so that it keeps the connect time-out.
        for (;;) {
            int r = SSL_connect(c->ssl);
            if (r == 1) break;
            int e = SSL_get_error(c->ssl, r);
            int w = PLAT_NET_TLS;
            // SSL_connect names the direction it is blocked on. After a successful wait the loop
            // calls it again and it continues where it stopped; any other error leaves w at
            // PLAT_NET_TLS and ends the attempt.
            if (e == SSL_ERROR_WANT_READ) w = wait_fd(fd, POLLIN, timeouts.connect_ms);
            else if (e == SSL_ERROR_WANT_WRITE) w = wait_fd(fd, POLLOUT, timeouts.connect_ms);
            if (w != PLAT_NET_OK) {
                plat_net_close(c);
                return w == PLAT_NET_TIMEOUT ? PLAT_NET_TIMEOUT : PLAT_NET_TLS;
            }
        }
        if (SSL_get_verify_result(c->ssl) != X509_V_OK) {
            plat_net_close(c);
            return PLAT_NET_TLS;
        }
    }
    *conn = c;
    return PLAT_NET_OK;
}

// Returns PLAT_NET_OK only after all bytes have been handed over. On an error part of the data may
// already have gone out, and the caller is not told how much.
int plat_net_send(PLAT_NET_CONN* c, const void* data, size_t size) {
    if (!c) return PLAT_NET_BAD_ARG;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        long n;
        if (c->ssl) {
            // SSL_write takes an int length, so large buffers go out in pieces of at most 1 MiB.
            n = SSL_write(c->ssl, p, (int)std::min<size_t>(size, 1 << 20));
            if (n <= 0) {
                int e = SSL_get_error(c->ssl, (int)n);
                int w = PLAT_NET_IO;
                // A TLS write can need incoming data first, so either direction may have to be
                // awaited. p and size stay unchanged before the retry, because OpenSSL expects the
                // same arguments when a write is repeated.
                if (e == SSL_ERROR_WANT_READ) w = wait_fd(c->fd, POLLIN, c->receive_ms);
                else if (e == SSL_ERROR_WANT_WRITE) w = wait_fd(c->fd, POLLOUT, c->receive_ms);
                if (w != PLAT_NET_OK) return w;
                continue;
            }
        } else {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // SIGPIPE could end the process.
            n = ::send(c->fd, p, size, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    // receive_ms limits waits for sending too; there is no separate send limit.
                    int w = wait_fd(c->fd, POLLOUT, c->receive_ms);
                    if (w != PLAT_NET_OK) return w;
                    continue;
                }
                return PLAT_NET_IO;
            }
        }
        // Partial writes are normal: if 4 of 10 bytes were taken, the next round sends the
        // remaining 6.
        p += n;
        size -= (size_t)n;
    }
    return PLAT_NET_OK;
}

// Returns as soon as some bytes are there, often fewer than size. 0 marks the end of the stream,
// but is also the answer to a request for 0 bytes.
long plat_net_recv(PLAT_NET_CONN* c, void* buffer, size_t size) {
    if (!c || !buffer) return PLAT_NET_BAD_ARG;
    if (size == 0) return 0;
    // Reads first and polls only when nothing is available. For TLS this order matters: decrypted
    // bytes may already sit inside OpenSSL, where poll on the descriptor can't see them.
    for (;;) {
        if (c->ssl) {
            int n = SSL_read(c->ssl, buffer, (int)std::min<size_t>(size, 1 << 30));
            if (n > 0) return n;
            int e = SSL_get_error(c->ssl, n);
            if (e == SSL_ERROR_ZERO_RETURN) return 0;
            int w = PLAT_NET_IO;
            if (e == SSL_ERROR_WANT_READ) w = wait_fd(c->fd, POLLIN, c->receive_ms);
            else if (e == SSL_ERROR_WANT_WRITE) w = wait_fd(c->fd, POLLOUT, c->receive_ms);
            else if (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) return 0; // closed without notify
            if (w != PLAT_NET_OK) return w;
            continue;
        }
        long n = ::recv(c->fd, buffer, size, 0);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            int w = wait_fd(c->fd, POLLIN, c->receive_ms);
            if (w != PLAT_NET_OK) return w;
            continue;
        }
        return PLAT_NET_IO;
    }
}

// Accepts null and half-built connections, which the error paths of plat_net_connect rely on. The
// pointer is invalid afterwards.
void plat_net_close(PLAT_NET_CONN* c) {
    if (!c) return;
    if (c->ssl) {
        // Sends the closing notice while the socket is still open. SSL_free does not close a
        // descriptor set with SSL_set_fd, so it is closed separately below.
        SSL_shutdown(c->ssl);
        SSL_free(c->ssl);
    }
    if (c->ctx) SSL_CTX_free(c->ctx);
    if (c->fd >= 0) close(c->fd);
    delete c;
}

const char* plat_net_result_text(int result) {
    switch (result) {
    case PLAT_NET_OK: return "OK";
    case PLAT_NET_RESOLVE: return "Der Servername kann nicht aufgel\x94st werden";
    case PLAT_NET_CONNECT: return "Die Verbindung wurde abgelehnt";
    // The literal is split because a hex escape takes in every hex digit that follows, and the "b"
    // would become part of it. The same holds for the PLAT_NET_IO text.
    case PLAT_NET_TIMEOUT: return "Zeit\x81" "berschreitung";
    case PLAT_NET_TLS: return "Die gesicherte Verbindung ist fehlgeschlagen (Zertifikat?)";
    case PLAT_NET_IO: return "\x9A" "bertragungsfehler";
    default: return "Ung\x81ltige Angabe";
    }
}

bool plat_net_parse_server(const std::string& url, bool& tls, std::string& host, int& port) {
    std::string rest;
    if (url.rfind("https://", 0) == 0) {
        tls = true;
        port = 443;
        rest = url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        tls = false;
        port = 80;
        rest = url.substr(7);
    } else {
        return false;
    }
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    size_t colon = rest.rfind(':');
    if (colon != std::string::npos) {
        std::string p = rest.substr(colon + 1);
        // At most five digits keeps the number well inside the range of int, so atoi can't
        // overflow before the range check.
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
        port = atoi(p.c_str());
        if (port <= 0 || port > 65535) return false;
        rest = rest.substr(0, colon);
    }
    for (char c : rest)
        if (!(isalnum((unsigned char)c) || c == '.' || c == '-' || c == '_')) return false;
    host = rest;
    return !host.empty();
}

// ---- Loopback listener ---------------------------------------------------------

int plat_net_listen_loopback(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below then reads the chosen number back
    // into a.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (bind(fd, (sockaddr*)&a, sizeof a) != 0 || listen(fd, 16) != 0 || getsockname(fd, (sockaddr*)&a, &len) != 0) {
        close(fd);
        return -1;
    }
    if (port) *port = ntohs(a.sin_port);
    return fd;
}

// Null covers both a time-out and a failed accept. The connection is always plain TCP, as ssl
// stays null, and receive_ms is taken over unchanged, without the 30000 fallback of
// plat_net_connect.
PLAT_NET_CONN* plat_net_accept(int listener, int timeout_ms, int receive_ms) {
    if (listener < 0 || wait_fd(listener, POLLIN, timeout_ms) != PLAT_NET_OK) return nullptr;
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    set_nonblocking(fd, true);
    auto* c = new PLAT_NET_CONN;
    c->fd = fd;
    c->receive_ms = receive_ms;
    return c;
}

void plat_net_close_listener(int listener) {
    if (listener >= 0) close(listener);
}

// ---- Signatures ------------------------------------------------------------------

bool plat_ed25519_verify_fd(int fd, const std::string& signature, const std::string& public_key_hex,
                            const std::string& prefix) {
    std::vector<unsigned char> key;
    if (fd < 0 || signature.size() != 64 || !from_hex(public_key_hex, key) || key.size() != 32) return false;
    // Starts at the beginning wherever the caller left the offset; descriptors that can't seek are
    // refused. After a full read the offset stands at the end of the file.
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    std::string data = prefix;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        data.append(buf, (size_t)n);
    }
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    if (!pkey) return false;
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, hence the null arguments, and OpenSSL offers it only as a
    // one-shot call. That is why the whole message is collected in memory first.
    bool ok = md && EVP_DigestVerifyInit(md, nullptr, nullptr, nullptr, pkey) == 1 &&
              EVP_DigestVerify(md, (const unsigned char*)signature.data(), signature.size(),
                               (const unsigned char*)data.data(), data.size()) == 1;
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(pkey);
    // A failed check leaves entries in the thread's OpenSSL error queue, and plat_net_recv
    // consults that queue to judge how a connection ended.
    ERR_clear_error();
    return ok;
}

// Draws a random 32-byte seed, which serves as the private key, and derives the public key from
// it. Both strings are written only on success, as 64 hex digits each.
bool plat_ed25519_keygen(std::string& seed_hex, std::string& public_key_hex) {
    unsigned char seed[32];
    if (RAND_bytes(seed, sizeof seed) != 1) return false;
    EVP_PKEY* pkey = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed, sizeof seed);
    if (!pkey) return false;
    unsigned char pub[32];
    size_t len = sizeof pub;
    bool ok = EVP_PKEY_get_raw_public_key(pkey, pub, &len) == 1 && len == 32;
    EVP_PKEY_free(pkey);
    if (!ok) return false;
    seed_hex = to_hex(seed, sizeof seed);
    public_key_hex = to_hex(pub, sizeof pub);
    return true;
}

// The counterpart of plat_ed25519_verify_fd: data must equal that function's prefix plus file
// content for the check to succeed. signature receives 64 raw bytes, not hex, and is left alone on
// failure.
bool plat_ed25519_sign(const std::string& data, const std::string& seed_hex, std::string& signature) {
    std::vector<unsigned char> seed;
    if (!from_hex(seed_hex, seed) || seed.size() != 32) return false;
    EVP_PKEY* pkey = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size());
    if (!pkey) return false;
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    unsigned char sig[64];
    size_t len = sizeof sig;
    bool ok = md && EVP_DigestSignInit(md, nullptr, nullptr, nullptr, pkey) == 1 &&
              EVP_DigestSign(md, sig, &len, (const unsigned char*)data.data(), data.size()) == 1 && len == 64;
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(pkey);
    if (ok) signature.assign((const char*)sig, 64);
    return ok;
}

// ---- Browser, sound, documents ------------------------------------------------------

bool plat_open_web_page(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F || c == '"' || c == '\\') return false;
    // Without the X11 backend the address is only printed to stderr, and that counts as success.
    if (plat_display_backend() != PLAT_BACKEND_X11) {
        fprintf(stderr, "Webseite: %s\n", url.c_str());
        return true;
    }
    PLAT_SPAWN_OPTS opts;
    opts.stop_pipe = false;
    opts.detached = true;
    PLAT_PROC proc;
    // True means only that xdg-open was started, not that a page was shown.
    return plat_spawn({"xdg-open", url}, &opts, &proc) == 0;
}

bool plat_play_sound(const std::string& native_path) {
    std::string aplay;
    if (access(native_path.c_str(), R_OK) != 0 || !plat_find_program("aplay", aplay)) return false;
    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    PLAT_SPAWN_OPTS opts;
    opts.stop_pipe = false;
    opts.stdin_fd = devnull;
    opts.stdout_fd = devnull;
    opts.stderr_fd = devnull;
    PLAT_PROC proc;
    // The "--" ends option parsing, so a path that begins with '-' is still taken as a file name.
    int r = plat_spawn({aplay, "-q", "--", native_path}, &opts, &proc);
    // The parent's copy is closed whether or not the start succeeded.
    if (devnull >= 0) close(devnull);
    if (r != 0) return false;
    return plat_proc_wait(&proc) == 0;
}

