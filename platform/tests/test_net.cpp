// The net module: loopback connections with time-outs, TLS refusing a peer
// that speaks none, server URLs, web pages, signatures, the documents
// folder.
#include "plat/clock.h"
#include "plat/env.h"
#include "plat/net.h"
#include "trov_test_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Checks the net module from the caller's side, with real sockets on loopback and real files on
// disk. In the connection tests a second thread plays the server: it accepts one client on a port
// chosen by the listen call, sends its bytes, lingers and closes, while the test body connects and
// judges the result codes. The thread is joined before the listener is closed, because it still
// uses that descriptor. The remaining tests need no peer and work through parsing, files and the
// environment.
TEST(Net, LoopbackEchoAndReceiveTimeout) {
    int port = 0;
    int listener = plat_net_listen_loopback(&port);
    ASSERT_GE(listener, 0);
    ASSERT_GT(port, 0);
    std::thread peer([listener] {
        PLAT_NET_CONN* c = plat_net_accept(listener, 5000, 5000);
        if (!c) return;
        char buf[64];
        long n = plat_net_recv(c, buf, sizeof buf);
        if (n > 0) plat_net_send(c, buf, (size_t)n);
        // This has to outlast the client's receive limit of 300 ms by far, or the close would end
        // the wait instead of the time-out.
        plat_sleep_ms(1500); // then silence: the client's time-out ends it
        plat_net_close(c);
    });
    PLAT_NET_TIMEOUTS t;
    t.connect_ms = 2000;
    t.receive_ms = 300;
    PLAT_NET_CONN* c = nullptr;
    ASSERT_EQ(plat_net_connect("127.0.0.1", port, false, t, &c), PLAT_NET_OK);
    ASSERT_EQ(plat_net_send(c, "hallo", 5), PLAT_NET_OK);
    // Zero-filled, so the five bytes received are already terminated for the string comparison.
    char buf[16] = {};
    ASSERT_EQ(plat_net_recv(c, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "hallo");
    uint64_t t0 = plat_clock_ms();
    EXPECT_EQ(plat_net_recv(c, buf, sizeof buf), PLAT_NET_TIMEOUT);
    uint64_t took = plat_clock_ms() - t0;
    // Some slack below 300 ms for timer rounding; the upper bound stays under the peer's 1500 ms,
    // which shows that the wait did not last until the peer closed.
    EXPECT_GE(took, 250u);
    EXPECT_LT(took, 1400u);
    plat_net_close(c);
    peer.join();
    plat_net_close_listener(listener);
    // Nobody listening any more.
    EXPECT_EQ(plat_net_connect("127.0.0.1", port, false, t, &c), PLAT_NET_CONNECT);
    // A host name with a space counts as a bad argument, told apart from a failed connection.
    EXPECT_EQ(plat_net_connect("a b", 80, false, t, &c), PLAT_NET_BAD_ARG);
}

TEST(Net, TlsRefusesAPeerWithoutTls) {
    int port = 0;
    int listener = plat_net_listen_loopback(&port);
    ASSERT_GE(listener, 0);
    std::thread peer([listener] {
        PLAT_NET_CONN* c = plat_net_accept(listener, 5000, 2000);
        if (!c) return;
        // The 28 bytes are plain text where the client expects a TLS handshake answer.
        plat_net_send(c, "HTTP/1.1 400 Bad Request\r\n\r\n", 28);
        plat_sleep_ms(200);
        plat_net_close(c);
    });
    PLAT_NET_TIMEOUTS t;
    t.connect_ms = 3000;
    PLAT_NET_CONN* c = nullptr;
    // TCP itself connects here, so the result must be the TLS code and not PLAT_NET_CONNECT, and
    // no connection is handed out.
    EXPECT_EQ(plat_net_connect("127.0.0.1", port, true, t, &c), PLAT_NET_TLS);
    EXPECT_EQ(c, nullptr);
    peer.join();
    plat_net_close_listener(listener);
}

TEST(Net, ServerUrlsAndWebPages) {
    bool tls;
    std::string host;
    int port;
    // Without a port in the URL, https gives 443.
    ASSERT_TRUE(plat_net_parse_server("https://patches.example.org", tls, host, port));
    EXPECT_TRUE(tls);
    EXPECT_EQ(host, "patches.example.org");
    EXPECT_EQ(port, 443);
    ASSERT_TRUE(plat_net_parse_server("http://127.0.0.1:8080/", tls, host, port));
    EXPECT_FALSE(tls);
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 8080);
    // Wrong schemes, an empty host, a space or semicolon in the host, and a port above 65535 are
    // all refused.
    for (const char* bad : {"ftp://x", "http://", "http://a b", "http://x:99999", "http://x;y", "file:///etc"})
        EXPECT_FALSE(plat_net_parse_server(bad, tls, host, port)) << bad;
    // An http or https scheme alone is not enough: a space or a quote in the address is refused
    // too.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "http://x/a b", "https://x/\"y"})
        EXPECT_FALSE(plat_open_web_page(bad)) << bad;
    EXPECT_TRUE(plat_open_web_page("https://example.org/main/download/patches.html")); // headless: stderr
    EXPECT_FALSE(plat_play_sound("/nicht/da.wav"));
}

TEST(Net, Ed25519Signatures) {
    TempDir dir("netsig");
    std::string seed, pub, sig;
    ASSERT_TRUE(plat_ed25519_keygen(seed, pub));
    // An Ed25519 public key has 32 bytes, which fits two hex digits for each.
    EXPECT_EQ(pub.size(), 64u);
    std::string data(100000, 'p');
    ASSERT_TRUE(plat_ed25519_sign(data, seed, sig));
    ASSERT_TRUE(trov_write_file(dir / "f", data));
    int fd = open((dir / "f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(plat_ed25519_verify_fd(fd, sig, pub));
    EXPECT_TRUE(plat_ed25519_verify_fd(fd, sig, pub)); // read again from the start
    std::string other_seed, other_pub;
    ASSERT_TRUE(plat_ed25519_keygen(other_seed, other_pub));
    EXPECT_FALSE(plat_ed25519_verify_fd(fd, sig, other_pub));
    std::string bad = sig;
    // Flips the lowest bit of one character, so a '4' would become a '5'.
    bad[10] ^= 1;
    EXPECT_FALSE(plat_ed25519_verify_fd(fd, bad, pub));
    EXPECT_FALSE(plat_ed25519_verify_fd(fd, "", pub));
    EXPECT_FALSE(plat_ed25519_verify_fd(fd, sig, "zz"));
    // A signature over a prefix and the bytes holds only with that prefix.
    std::string bound;
    // The signed message is the 11-byte name line followed by the data, while the file holds the
    // data alone; the verifier gets the name line as a separate argument.
    ASSERT_TRUE(plat_ed25519_sign("NAME a.exe\n" + data, seed, bound));
    EXPECT_TRUE(plat_ed25519_verify_fd(fd, bound, pub, "NAME a.exe\n"));
    EXPECT_FALSE(plat_ed25519_verify_fd(fd, bound, pub, "NAME b.exe\n"));
    EXPECT_FALSE(plat_ed25519_verify_fd(fd, bound, pub));
    // The converse: a signature made without a prefix fails once one is given.
    EXPECT_FALSE(plat_ed25519_verify_fd(fd, sig, pub, "NAME a.exe\n"));
    close(fd);
    // One changed byte of the file.
    data[500] = 'q';
    ASSERT_TRUE(trov_write_file(dir / "f", data));
    fd = open((dir / "f").c_str(), O_RDONLY);
    EXPECT_FALSE(plat_ed25519_verify_fd(fd, sig, pub));
    close(fd);
}

TEST(Net, DocumentsAndDesktopFoldersFromTheUserDirs) {
    std::string home = plat_user_home();
    std::string config = plat_env_str("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME falls back to .config in the home, so the test writes
    // its file there.
    if (config.empty() || config[0] != '/') config = home + "/.config";
    mkdir(config.c_str(), 0700);
    std::string dirs = config + "/user-dirs.dirs";
    // A leftover file would hide the default checked next.
    unlink(dirs.c_str());
    EXPECT_EQ(plat_documents_folder(), home + "/Documents");
    trov_write_file(dirs, "# kommentar\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(plat_documents_folder(), home + "/Dokumente");
    trov_write_file(dirs, "XDG_DOCUMENTS_DIR=\"/srv/akten\"\n");
    EXPECT_EQ(plat_documents_folder(), "/srv/akten");
    trov_write_file(dirs, "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"); // the home itself means none
    EXPECT_EQ(plat_documents_folder(), home + "/Documents");
    // The desktop folder the same way; a variable of the name comes first.
    EXPECT_EQ(plat_desktop_folder(), home + "/Desktop");
    // Until now the file named only the documents folder, hence the default above; this replaces
    // its whole content.
    trov_write_file(dirs, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(plat_desktop_folder(), home + "/Schreibtisch");
    plat_env_set("XDG_DESKTOP_DIR", "/srv/tisch");
    EXPECT_EQ(plat_desktop_folder(), "/srv/tisch");
    // A relative value is passed over, and the entry in the file counts again.
    plat_env_set("XDG_DESKTOP_DIR", "relativ");
    EXPECT_EQ(plat_desktop_folder(), home + "/Schreibtisch");
    plat_env_set("XDG_DESKTOP_DIR", nullptr);
    unlink(dirs.c_str());
}
