// The tests' patch server: serves one folder on 127.0.0.1 on a free port
// and ends by itself after a bound. It writes its port to a file, and can
// misbehave on purpose.
//   nachzug_testserver ROOT PORTFILE [--mode M] [--split N] [--bound S] [--log FILE]
// Modes: ok, 404, split (the header sent in two parts at offset N), big
// (a header over 1,800 bytes), lower (header names in lower case), truncate
// (half the body, then close), close (closed before the header), stall
// (nothing sent until the bound), early (an answer before the request).
#include "plat/clock.h"
#include "plat/net.h"
#include "plat/path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool send_all(PLAT_NET_CONN* c, const std::string& s) { return plat_net_send(c, s.data(), s.size()) == PLAT_NET_OK; }

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "Aufruf: nachzug_testserver ROOT PORTFILE [--mode M] [--split N] [--bound S] [--log FILE]\n");
        return 2;
    }
    std::string root = argv[1], portfile = argv[2], mode = "ok", logfile;
    int split = 10, bound_s = 60;
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        if (k == "--mode") mode = argv[i + 1];
        else if (k == "--split") split = atoi(argv[i + 1]);
        else if (k == "--bound") bound_s = atoi(argv[i + 1]);
        else if (k == "--log") logfile = argv[i + 1];
    }
    int port = 0;
    int listener = plat_net_listen_loopback(&port);
    if (listener < 0) return 1;
    {
        std::string tmp = portfile + ".tmp";
        std::ofstream(tmp) << port << "\n";
        rename(tmp.c_str(), portfile.c_str());
    }
    uint64_t end = plat_clock_ms() + (uint64_t)bound_s * 1000;
    while (plat_clock_ms() < end) {
        PLAT_NET_CONN* c = plat_net_accept(listener, (int)std::min<uint64_t>(end - plat_clock_ms(), 500), 5000);
        if (!c) continue;
        if (mode == "early") { // answers before any request: no TLS peer
            send_all(c, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            plat_net_close(c);
            continue;
        }
        std::string req;
        char buf[4096];
        while (req.find("\r\n\r\n") == std::string::npos && req.find("\n\n") == std::string::npos &&
               req.size() < 16384) {
            long n = plat_net_recv(c, buf, sizeof buf);
            if (n <= 0) break;
            req.append(buf, (size_t)n);
        }
        if (!logfile.empty()) std::ofstream(logfile, std::ios::app) << req << "----\n";
        std::string path;
        {
            std::istringstream in(req);
            std::string method;
            in >> method >> path;
        }
        std::string file;
        std::string body;
        bool found = !path.empty() && path[0] == '/' && plat_path_join_inside(root, path.substr(1), file) == 0;
        if (found) {
            std::ifstream in(file, std::ios::binary);
            found = static_cast<bool>(in);
            if (found) {
                std::stringstream ss;
                ss << in.rdbuf();
                body = ss.str();
            }
        }
        if (mode == "close") {
            plat_net_close(c);
            continue;
        }
        if (mode == "stall") {
            while (plat_clock_ms() < end) plat_sleep_ms(50);
            plat_net_close(c);
            break;
        }
        std::string head;
        if (!found || mode == "404") {
            head = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\n";
            send_all(c, head + "Not Found");
            plat_net_close(c);
            continue;
        }
        head = "HTTP/1.1 200 OK\r\n";
        head += "Server: nachzug-testserver\r\n";
        if (mode == "big") head += "X-Fill: " + std::string(1900, 'x') + "\r\n";
        head += mode == "lower" ? "content-length: " : "Content-Length: ";
        head += std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        std::string all = head + body;
        if (mode == "truncate") all = head + body.substr(0, body.size() / 2);
        if (mode == "split") {
            size_t at = std::min<size_t>((size_t)std::max(split, 0), all.size());
            send_all(c, all.substr(0, at));
            plat_sleep_ms(20); // the first part leaves as a piece of its own
            send_all(c, all.substr(at));
        } else {
            send_all(c, all);
        }
        plat_net_close(c);
    }
    plat_net_close_listener(listener);
    return 0;
}
