// Network: TCP connections (plain or TLS with the system's certificate
// store and host-name check) with time-outs, a loopback listener for test
// servers, detached Ed25519 signatures, opening a web page in the user's
// browser, playing a sound file, and the user's documents folder.
#pragma once
#include <cstddef>
#include <string>

enum PLAT_NET_RESULT {
    PLAT_NET_OK = 0,
    PLAT_NET_RESOLVE = -1, // the host name cannot be resolved
    PLAT_NET_CONNECT = -2, // refused or unreachable
    PLAT_NET_TIMEOUT = -3, // connect, send or receive took longer than allowed
    PLAT_NET_TLS = -4,     // handshake failed or the certificate was not accepted
    PLAT_NET_IO = -5,      // any other failure of a send or receive
    PLAT_NET_BAD_ARG = -6,
};

struct PLAT_NET_TIMEOUTS {
    int connect_ms = 10000; // for the connection (and the TLS handshake)
    int receive_ms = 30000; // for each send and each receive
};

struct PLAT_NET_CONN;

// Connects to host:port; TLS verifies the peer against the system's
// certificate store and the host name. On success *conn is the connection.
int plat_net_connect(const char* host, int port, bool tls, const PLAT_NET_TIMEOUTS& timeouts,
                     PLAT_NET_CONN** conn);
// Sends all bytes: PLAT_NET_OK or a negative result.
int plat_net_send(PLAT_NET_CONN* conn, const void* data, size_t size);
// Receives up to size bytes: their number, 0 when the peer has closed, a
// negative result on failure or time-out.
long plat_net_recv(PLAT_NET_CONN* conn, void* buffer, size_t size);
void plat_net_close(PLAT_NET_CONN* conn);
// German text of a result ("Zeitüberschreitung", ...), CP850.
const char* plat_net_result_text(int result);

// A server base "scheme://host[:port]": false unless the scheme is http or
// https and the host is non-empty and made of name characters; the default
// ports are 80 and 443.
bool plat_net_parse_server(const std::string& url, bool& tls, std::string& host, int& port);

// ---- Loopback listener (test servers) -----------------------------------
// Listens on 127.0.0.1 on a free port (*port receives it); the descriptor
// or -1.
int plat_net_listen_loopback(int* port);
// Waits up to timeout_ms for a connection: a connection, or null.
PLAT_NET_CONN* plat_net_accept(int listener, int timeout_ms, int receive_ms);
void plat_net_close_listener(int listener);

// ---- Signatures ------------------------------------------------------------
// Verifies a detached Ed25519 signature (64 bytes) of `prefix` followed by
// everything an open descriptor holds (read from its start) with a public
// key of 32 bytes given as 64 hexadecimal digits. The descriptor is read,
// never reopened by name, so the checked bytes are the bytes the caller
// goes on to use; the prefix lets the signature bind what the caller takes
// the bytes to be (a name, a version).
bool plat_ed25519_verify_fd(int fd, const std::string& signature, const std::string& public_key_hex,
                            const std::string& prefix = {});
// Test and build side: a new key pair (seed and public key as hexadecimal
// digits) and the signature of data with a seed. False on failure.
bool plat_ed25519_keygen(std::string& seed_hex, std::string& public_key_hex);
bool plat_ed25519_sign(const std::string& data, const std::string& seed_hex, std::string& signature);

// ---- Browser, sound, documents ---------------------------------------------
// Opens an http or https URL in the user's browser (xdg-open with argv, not
// waited for). Without a display the URL goes to stderr. False for any other
// scheme, a URL with control characters or blanks, or a failed start.
bool plat_open_web_page(const std::string& url);
// Plays a sound file with aplay when that program exists, and waits until
// it ended. False when nothing was played.
bool plat_play_sound(const std::string& native_path);
