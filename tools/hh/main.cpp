// hh "<file.CHM>[::/page[#anchor]]": shows a page of compiled HTML help
// where the desktop has no viewer for it. The archive is unpacked once with
// 7za into the user's cache (~/.cache/trov-GmbH/hh/<name>-<size>-<mtime>),
// every entry checked first, and the page handed to the desktop's browser
// (xdg-open). No shell sees any of the names.
#include "chm.h"

#include <plat/env.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/text.h>

#include <cstdio>
#include <string>

namespace {

void fail_line(const std::string& text) {
    plat_message(stderr, "hh: %s\n", text.c_str());
}

std::string cache_base() {
    std::string base;
    if (!plat_env_get("XDG_CACHE_HOME", base) || base.empty() || base[0] != '/')
        base = plat_user_home() + "/.cache";
    return base + "/trov-GmbH/hh";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !argv[1][0]) {
        plat_write_message(stderr, CP850("Aufruf: hh \"<Hilfedatei.CHM>[::/Seite[#Marke]]\"\n"));
        return 2;
    }
    CHM_REQUEST req = chm_parse_argument(argv[1]);
    std::string archive = plat_native(req.file);

    std::string folder, why;
    if (!chm_unpack(archive, cache_base(), folder, why)) {
        fail_line(why);
        return 1;
    }
    std::string page, anchor = req.anchor;
    if (!req.page.empty()) {
        if (!chm_find_page(folder, req.page, page)) {
            fail_line(std::string(CP850("Seite \"")) + plat_utf8_to_cp850(req.page) +
                      CP850("\" gibt es in der Hilfe nicht; die Startseite wird gezeigt."));
            anchor.clear();
        }
    }
    if (page.empty() && !chm_start_page(folder, page)) {
        fail_line(std::string(CP850("Hilfedatei \"")) + plat_utf8_to_cp850(archive) + CP850("\" enthält keine Seite."));
        return 1;
    }

    std::string opener;
    if (!plat_find_program("xdg-open", opener)) {
        fail_line(CP850("xdg-open nicht gefunden: die Seite kann nicht gezeigt werden."));
        return 1;
    }
    PLAT_SPAWN_OPTS o;
    o.stop_pipe = false;
    PLAT_PROC proc;
    if (plat_spawn({opener, chm_file_url(page, anchor)}, &o, &proc) != 0) {
        fail_line(CP850("xdg-open kann nicht gestartet werden."));
        return 1;
    }
    int code = plat_proc_wait(&proc);
    if (code != 0) {
        fail_line(CP850("xdg-open meldet Fehler ") + std::to_string(code) + ".");
        return 1;
    }
    return 0;
}
