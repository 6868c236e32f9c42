// The transfers against the tests' server: the header collector at every
// split, refusals, truncation, stalls, the request's lines, the list.
#include "nachzug_server_fixture.h"
#include "plat/net.h"

#include <fcntl.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_http {

// Exercises the header scanner on canned answers and the downloads over loopback against a spawned
// server whose mode decides how it misbehaves. The network tests build a Site, serve its root and
// call Http_Get_File or Load_Patch_List; the result code and the file left on disk are then judged
// together, because a failed transfer must not leave part of a body behind. The fixture's port
// stays 0 when the server did not come up, so a test checks the port before it trusts a refusal.
// Scanner and transfers share no state between tests.
struct Site {
    TempDir dir{"nzhttp"};
    std::string root, body, out;
    Site() {
        root = dir / "www";
        mkdir(root.c_str(), 0755);
        mkdir((root + "/main").c_str(), 0755);
        mkdir((root + "/main/download").c_str(), 0755);
        mkdir((root + "/main/download/patches").c_str(), 0755);
        // The alphabet repeats every 26 bytes, so a byte lost or doubled where two reads meet
        // shifts the rest and the comparison fails.
        for (int i = 0; i < 3000; i++) body += (char)('A' + i % 26);
        body[100] = '\0'; // patch files are binary
        trov_write_file(root + "/main/download/patches/R7-T-5_2004-3a-4b.exe", body);
        // Only the path is set. No file exists until a transfer stores one, which the stall test
        // relies on.
        out = dir / "got.exe";
    }
};

} // namespace test_http

TEST(NachzugHttp, HeaderScanAtEverySplit) {
    const std::string resp = "HTTP/1.1 200 OK\r\nServer: x\r\nContent-Length: 5\r\n\r\nHALLO";
    for (size_t split = 1; split < resp.size(); split++) {
        HTTP_HEADER_SCAN scan;
        long len = -1;
        int off = -1;
        // A call without data sets the scanner back to the start of an answer. The reused scanner
        // further down needs it between answers.
        Scan_Http_Header(scan, nullptr, 0, len, off);
        int r = Scan_Http_Header(scan, resp.data(), (int)split, len, off);
        std::string body;
        if (r == 1) {
            body = resp.substr(off, split - off) + resp.substr(split);
        } else {
            ASSERT_EQ(r, 0) << split;
            r = Scan_Http_Header(scan, resp.data() + split, (int)(resp.size() - split), len, off);
            ASSERT_EQ(r, 1) << split;
            // The offset counts from the start of the chunk just passed, not of the whole answer.
            // The header is 49 bytes long: at split 48 the second chunk begins with the last
            // newline, off is 1, and 48 + 1 is where HALLO starts.
            body = resp.substr(split + off);
        }
        EXPECT_EQ(len, 5) << split;
        EXPECT_EQ(body, "HALLO") << split;
    }
    HTTP_HEADER_SCAN scan;
    long len;
    int off;
    std::string lower = "HTTP/1.0 200 OK\r\ncontent-length: 2\r\n\r\nok";
    EXPECT_EQ(Scan_Http_Header(scan, lower.data(), (int)lower.size(), len, off), 1);
    EXPECT_EQ(len, 2);
    Scan_Http_Header(scan, nullptr, 0, len, off);
    std::string nf = "HTTP/1.1 404 Not Found\r\n\r\n";
    EXPECT_EQ(Scan_Http_Header(scan, nf.data(), (int)nf.size(), len, off), -1);
    Scan_Http_Header(scan, nullptr, 0, len, off);
    std::string nolen = "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n";
    // A complete header with status 200 is still refused when it announces no length, as a cut
    // body could not be told from a whole one.
    EXPECT_EQ(Scan_Http_Header(scan, nolen.data(), (int)nolen.size(), len, off), -1);
}

TEST(NachzugHttp, SplitHeadersFromTheServerStoreTheWholeBody) {
    test_http::Site site;
    for (int split : {1, 15, 16, 40, 62, 63, 64, 65, 66, 80, 200}) {
        NachzugTestServer srv(site.root, "split", split);
        ASSERT_GT(srv.port(), 0);
        ASSERT_EQ(Http_Get_File(srv.server(), "/main/download/patches/R7-T-5_2004-3a-4b.exe", site.out, "FTP",
                                nullptr, nullptr),
                  1)
            << split;
        // From the second split on, the target still holds the previous pass's file, so this also
        // covers replacing an existing one.
        EXPECT_EQ(trov_read_file(site.out), site.body) << split;
        struct stat st;
        ASSERT_EQ(stat(site.out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST(NachzugHttp, RefusedAnswersStoreNothing) {
    test_http::Site site;
    const char* path = "/main/download/patches/R7-T-5_2004-3a-4b.exe";
    for (const char* mode : {"404", "big", "truncate", "close"}) {
        NachzugTestServer srv(site.root, mode);
        ASSERT_GT(srv.port(), 0);
        trov_write_file(site.out, "alt");
        EXPECT_EQ(Http_Get_File(srv.server(), path, site.out, "FTP", nullptr, nullptr), 0) << mode;
        // Two outcomes are allowed, the old file gone or still holding "alt". Anything else would
        // be part of a refused answer.
        EXPECT_FALSE(access(site.out.c_str(), F_OK) == 0 && trov_read_file(site.out) != "alt") << mode;
    }
    NachzugTestServer lower(site.root, "lower");
    EXPECT_EQ(Http_Get_File(lower.server(), path, site.out, "FTP", nullptr, nullptr), 1);
    // Nobody listening.
    NACHZUG_SERVER none = lower.server();
    none.url = "http://127.0.0.1:1";
    EXPECT_EQ(Http_Get_File(none, path, site.out, "FTP", nullptr, nullptr), 0);
}

TEST(NachzugHttp, AStallEndsWithinTheTimeout) {
    test_http::Site site;
    NachzugTestServer srv(site.root, "stall", 0, 20);
    ASSERT_GT(srv.port(), 0);
    uint64_t t0 = plat_clock_ms();
    EXPECT_EQ(Http_Get_File(srv.server(700), "/main/download/patches/R7-T-5_2004-3a-4b.exe", site.out, "FTP",
                            nullptr, nullptr),
              0);
    uint64_t took = plat_clock_ms() - t0;
    // The lower limit shows that the client really waited for its 700 ms instead of failing at
    // once. The upper one is the fixture's default receive timeout, so a call that ignored the 700
    // would miss it.
    EXPECT_GE(took, 600u);
    EXPECT_LT(took, 5000u);
    EXPECT_NE(access(site.out.c_str(), F_OK), 0);
    uint64_t t1 = plat_clock_ms();
    EXPECT_EQ(Load_Patch_List(srv.server(700), site.dir / "Nachzug.lst"), 0);
    EXPECT_LT(plat_clock_ms() - t1, 5000u);
    EXPECT_NE(access((site.dir / "Nachzug.lst").c_str(), F_OK), 0);
}

TEST(NachzugHttp, ListRequestLinesAndTheStoredList) {
    test_http::Site site;
    std::string list = "NACHZUG-VERSION: 1\nR7-T T 5/2004-4b 1.0.0 3a\nNACHZUG-READY\n";
    trov_write_file(site.root + "/main/download/nachzug.lst", list);
    std::string log = site.dir / "requests.log";
    NachzugTestServer srv(site.root, "ok", 0, 30, log);
    ASSERT_GT(srv.port(), 0);
    std::string file = site.dir / "Nachzug.lst";
    trov_write_file(file, "alt");
    ASSERT_EQ(Load_Patch_List(srv.server(), file), 1);
    std::string got = trov_read_file(file);
    // The stored file keeps the answer's header in front of the list, so the list parser has to
    // cope with both in one text.
    EXPECT_EQ(got.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(got.find(list), std::string::npos);
    std::vector<PATCH_LIST_ENTRY> e;
    EXPECT_TRUE(Read_Patch_List_Text(got, e));
    EXPECT_EQ(e.size(), 1u);
    std::string req = trov_read_file(log);
    std::string host = "127.0.0.1";
    // rfind with position 0 tests a prefix, which pins the order of the request lines. The list
    // request has no blank before the bracket in User-Agent, the file request below has one.
    EXPECT_EQ(req.rfind("GET /main/download/nachzug.lst HTTP/1.1\r\nHost: " + host +
                            "\r\nConnection: close\r\nUser-Agent: QVE-Agent(Testbuero 4711[Nachzug])\r\n\r\n",
                        0),
              0u)
        << req;
    int progress_calls = 0;
    // The lambda captures nothing so that it converts to a plain function pointer; the counter
    // travels through the void pointer.
    auto cb = [](void* u, long stored, long announced) {
        ++*static_cast<int*>(u);
        EXPECT_LE(stored, announced);
    };
    ASSERT_EQ(Http_Get_File(srv.server(), "/main/download/patches/R7-T-5_2004-3a-4b.exe", site.out, "FTP", cb,
                            &progress_calls),
              1);
    EXPECT_GT(progress_calls, 0);
    EXPECT_NE(trov_read_file(log).find("User-Agent: QVE-Agent (Testbuero 4711[FTP])\r\n"), std::string::npos);
    // A server that is down: the list is gone and the result says so.
    NACHZUG_SERVER none = srv.server();
    none.url = "http://127.0.0.1:1";
    EXPECT_EQ(Load_Patch_List(none, file), 0);
    EXPECT_NE(access(file.c_str(), F_OK), 0);
}

TEST(NachzugNet, TlsRefusesAnUntrustedPeer) {
    // The loopback server speaks no TLS: the handshake fails, nothing hangs.
    test_http::Site site;
    NachzugTestServer srv(site.root, "early");
    ASSERT_GT(srv.port(), 0);
    PLAT_NET_CONN* c = nullptr;
    PLAT_NET_TIMEOUTS t;
    t.connect_ms = 2000;
    // The server does listen, so the TCP connection comes about and the error must be the TLS one,
    // not a failed connect. The pointer stays null, leaving nothing to close.
    EXPECT_EQ(plat_net_connect("127.0.0.1", srv.port(), true, t, &c), PLAT_NET_TLS);
    EXPECT_EQ(c, nullptr);
}
