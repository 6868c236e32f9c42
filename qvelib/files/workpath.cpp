// The per-process work path (a claimed marker file in TEMP plus a level)
// and the server state file of each level above 0.
//
// Names in TEMP are predictable, so a marker is claimed by creating it
// exclusively (two processes can never take one slot), and neither marker
// nor state file follows a symbolic link planted under its name.
#include "qvework.h"

#include "qvecurob.h"
#include "qvedatapath.h"
#include "qvefont.h"
#include "qvekeys.h"
#include "qvemouse.h"
#include "qvepx.h"
#include "qverpc.h"
#include "qvescreen.h"

#include "plat/env.h"
#include "plat/fs.h"
#include "plat/path.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMaxPath = 260;

std::string g_marker;          // empty until claimed
bool g_marker_created = false; // this process made the file and deletes it
std::string g_work;            // marker and level
// Zero while no server application is entered. Init_Server_Application raises it and
// Exit_Server_Application lowers it, and g_work and g_state_name must be formed anew after each
// change.
int g_level = 0;
// -1 when no state file is open, either at level 0 or because the open failed. Saving and
// restoring then return false.
int g_state_fd = -1;
std::string g_state_name;
// The glyphs of a user font read back from a state file: the pixel layer
// keeps drawing from them.
std::vector<unsigned char> g_user_font;

// A system path made full: relative paths are taken from the current
// folder.
std::string full_path(const std::string& path) {
    std::string native = plat_native(path.empty() ? "." : path);
    // The error_code overload keeps a failed lookup of the current folder from throwing; the path
    // is then returned as given.
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(native, ec);
    if (ec) return path;
    // The normalisation works on the text alone, so the file need not exist and symbolic links are
    // not resolved.
    return plat_path_from_native(abs.lexically_normal().string());
}

std::string join(std::string folder, const std::string& name) {
    // An empty folder gets no slash, which would turn a relative name into one at the root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + name;
}

// An unset or non-numeric TMPNR counts as desk 0.
unsigned desk_number() {
    std::string v;
    int n = 0;
    if (!plat_env_get("TMPNR", v) || std::sscanf(v.c_str(), " %d", &n) != 1) n = 0;
    return unsigned(n);
}

// Claims the first free slot 0..999 in TEMP; ".\#APLW" when none can be had.
void claim_marker() {
    std::string temp = full_path(plat_env_str("TEMP", "."));
    char prefix[32];
    // Desk 7 gives "#007"; slot 12 then makes the marker "#007012", and level 1 the work path
    // "#00701201".
    std::snprintf(prefix, sizeof prefix, "#%3.3u", desk_number());
    g_marker.clear();
    g_marker_created = false;
    for (unsigned slot = 0; slot < 1000; ++slot) {
        char name[48];
        std::snprintf(name, sizeof name, "%s%3.3u", prefix, slot);
        std::string path = join(temp, name);
        // Every slot number has three digits, so if one path is too long all the others are too,
        // and the search ends.
        if (path.size() > kMaxPath) break;
        int fd;
        do {
            // Creating the file is the claim itself: O_EXCL makes the call fail if the name
            // exists. The descriptor is closed at once because only the file's existence matters.
            fd = ::open(plat_native(path).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            ::close(fd);
            g_marker = path;
            g_marker_created = true;
            return;
        }
        // EEXIST means the slot is taken and the next one is tried; another error would not go
        // away with a different number.
        if (errno != EEXIST) break; // no slot can be created there
    }
    // This fallback is only a name: no file is created and g_marker_created stays false, so
    // release_marker deletes nothing and Init_Server_Application tries to claim a slot again.
    g_marker = join(full_path("."), "#APLW");
}

void form_work_path(int level) {
    char digits[16];
    // Level 3 gives "03". A negative level is moved up by 1000, so -1 gives "999" and not a huge
    // unsigned number.
    std::snprintf(digits, sizeof digits, "%2.2u", unsigned(level < 0 ? level + 1000 : level));
    g_work = g_marker + digits;
    g_state_name = g_work + ".STA";
}

void close_state() {
    if (g_state_fd >= 0) plat_fs_close(g_state_fd);
    g_state_fd = -1;
}

// There is no O_TRUNC, so an existing file keeps its contents until save_state writes over them
// from the start. With create false the file must already be there, as when
// Exit_Server_Application returns to an outer level.
void open_state(bool create) {
    close_state();
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
    int fd;
    do {
        fd = ::open(plat_native(g_state_name).c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    g_state_fd = fd;
}

// Drops typed-ahead keys, so that input meant for one level does not reach the next.
void flush_keys() {
    while (hitkey() >= 0)
        getkey();
}

// Gives the marker up at level 0: a claimed one goes with its level-0 swap
// files (nobody resumes a released slot); a given base path keeps them.
int release_marker() {
    int r = 0;
    if (g_marker_created) {
        Exit_Screen_Rectangle();
        r = plat_fs_delete_file(plat_native(g_marker).c_str()) == 0 ? 0 : -1;
    } else {
        Close_Screen_Rectangle();
    }
    g_marker.clear();
    g_marker_created = false;
    return r;
}

void reset_drawing_state() {
    PX_INFO info{};
    pxInfo(0, &info);
    // The edges set below are inclusive, hence the -1: a width of 640 gives columns 0 to 639.
    int w = info.width, h = info.height;
    pxView(0, 0, w - 1, h - 1);
    pxFgc(1);
    pxBgc(0);
    pxSLn(0);
    pxSFA(0);
    pxSBop(0);
    pxSFnt(0);
    msInit();
    msStAx(0, w - 1);
    msStAy(0, h - 1);
    msStRt();
    setMouseCursor(0);
    SetCrossCursorActivity(0);
    SetCrossCursorColor(1);
    SetCrossCursorRectangle(0, 0, w - 1, h - 1);
}

// ---- the state block -----------------------------------------------------------

struct Block {
    unsigned char b[SERVER_STATE_BLOCK] = {};
    // Stores the low byte first whatever the machine's byte order. The offset is not checked: at +
    // 3 must lie inside the block.
    void put(int at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(uint32_t(v) >> (8 * i));
    }
    // Assembles the value unsigned, then converts it, so negative values survive: four bytes of
    // 0xFF come back as -1.
    int32_t get(int at) const {
        return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                       uint32_t(b[at + 3]) << 24);
    }
};

// Offsets of the block's fields.
enum : int {
    ST_LEVEL = 0,
    // Fields are runs of 4-byte words, and the distance to the next offset is the run's size: six
    // words here, four for the view, sixteen for the fill pattern. Adding a word means moving all
    // later offsets.
    ST_INFO = 4,
    ST_VIEW = 28,
    ST_FG = 44,
    ST_BG = 48,
    ST_LINE = 52,
    ST_FILL = 56,
    ST_OP = 120,
    ST_FONT = 124,
    ST_MOUSE_SIZE = 128,
    ST_CROSS = 132,
    ST_MOUSE_XY = 156,
    ST_COUNTERS = 164,
    ST_RPC = 168,
};

// A single write may take only part of the data, so the loop goes on from where it stopped. A
// result of 0 counts as failure, which rules out an endless loop.
bool write_all(int fd, const void* data, size_t len) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < len) {
        ssize_t n = plat_fs_write(fd, p + done, len - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// An end of file before len bytes is a failure, though the bytes read so far are already in the
// buffer.
bool read_all(int fd, void* data, size_t len) {
    unsigned char* p = static_cast<unsigned char*>(data);
    size_t got = 0;
    while (got < len) {
        ssize_t n = plat_fs_read(fd, p + got, len - got);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

void put16(unsigned char* p, int v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
// The int16_t conversion restores the sign, so 0xFFFE reads as -2. The glyph length may exceed
// 32767 and is therefore decoded unsigned in restore_state instead.
int get16(const unsigned char* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// Writes the block, the user font if there is one, the colour table, the mouse buffer if there is
// one, and the screen contents. Nothing in the file marks where a part begins, so restore_state
// must read them in the same order and under the same conditions. A failure midway leaves the file
// partly rewritten.
bool save_state() {
    if (g_state_fd < 0) return false;
    Block k;
    PX_INFO info{};
    if (pxInfo(0, &info) != 0 || info.width <= 0 || info.height <= 0) return false;
    k.put(ST_LEVEL, g_level);
    const int info_words[6] = {info.mode,     info.width,    info.height,
                               info.aspect_x, info.aspect_y, info.colors};
    for (int i = 0; i < 6; ++i)
        k.put(ST_INFO + 4 * i, info_words[i]);
    int view[4] = {0, 0, 0, 0};
    pxQVwp(&view[0], &view[1], &view[2], &view[3]);
    for (int i = 0; i < 4; ++i)
        k.put(ST_VIEW + 4 * i, view[i]);
    int v = 0;
    pxQFgc(&v);
    k.put(ST_FG, v);
    pxQBgc(&v);
    k.put(ST_BG, v);
    pxQLn(&v);
    k.put(ST_LINE, v);
    int fill[16] = {};
    pxQFA(fill);
    for (int i = 0; i < 16; ++i)
        k.put(ST_FILL + 4 * i, fill[i]);
    pxQBop(&v);
    k.put(ST_OP, v);
    int font = 0;
    pxQFID(&font);
    const int16_t* metrics = nullptr;
    const void* glyphs = pxQUFn(&metrics);
    bool user_font = font == -1 && glyphs && metrics;
    k.put(ST_FONT, user_font ? -1 : font);
    int mouse_size = msBfSz();
    // -1 tells restore_state that no mouse buffer follows; the same test decides below whether one
    // is written.
    k.put(ST_MOUSE_SIZE, mouse_size > 0 ? mouse_size : -1);
    CROSS_CURSOR_STATE cross{};
    GetCrossCursorState(&cross);
    const int cross_words[6] = {cross.active, cross.color, cross.x0, cross.y0, cross.x1, cross.y1};
    for (int i = 0; i < 6; ++i)
        k.put(ST_CROSS + 4 * i, cross_words[i]);
    int mx = 0, my = 0;
    msStat(&mx, &my);
    k.put(ST_MOUSE_XY, mx);
    k.put(ST_MOUSE_XY + 4, my);
    k.put(ST_COUNTERS, Get_Mouse_Cursor_Counters());
    int rpc[7];
    Get_RPC_Color(rpc);
    for (int i = 0; i < 7; ++i)
        k.put(ST_RPC + 4 * i, rpc[i]);
    char path[201] = {};
    Get_QVE_Data_Path(path, sizeof path);
    std::memcpy(k.b + SERVER_STATE_DATA_PATH, path, 200);

    int fd = g_state_fd;
    // Going back to the start lets a level save repeatedly into the same open file.
    if (plat_fs_seek(fd, 0, SEEK_SET) != 0 || !write_all(fd, k.b, sizeof k.b)) return false;
    if (user_font) {
        // Six int16: data length, x offset, y offset, width, height, spacing.
        int width = metrics[3], height = metrics[4];
        // Each glyph row takes whole bytes: 8 by 16 needs 256 * 16 * 1 = 4096 bytes, while a width
        // of 9 needs two bytes per row. The 64-bit product cannot overflow before the check
        // against the 16-bit length field.
        int64_t length = int64_t(256) * height * ((width + 7) / 8);
        if (width <= 0 || height <= 0 || length > 0xFFFF) return false;
        unsigned char h[12];
        put16(h, int(length));
        put16(h + 2, metrics[1]);
        put16(h + 4, metrics[2]);
        put16(h + 6, width);
        put16(h + 8, height);
        // Only the spacing beyond the glyph width is stored: a metric of 9 with width 8 is written
        // as 1.
        put16(h + 10, metrics[5] - width);
        if (!write_all(fd, h, sizeof h) || !write_all(fd, glyphs, size_t(length))) return false;
    }
    // Twelve bytes per colour: red, green and blue as 4-byte values, low byte first.
    std::vector<unsigned char> colors(size_t(info.colors > 0 ? info.colors : 0) * 12);
    for (int i = 0; i < info.colors; ++i) {
        int rgb[3] = {0, 0, 0};
        pxQCR(i, &rgb[0], &rgb[1], &rgb[2]);
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 4; ++j)
                colors[size_t(i) * 12 + c * 4 + j] =
                    static_cast<unsigned char>(uint32_t(rgb[c]) >> (8 * j));
    }
    if (!write_all(fd, colors.data(), colors.size())) return false;
    if (mouse_size > 0) {
        std::vector<unsigned char> mouse(static_cast<size_t>(mouse_size));
        msSave(mouse.data());
        if (!write_all(fd, mouse.data(), mouse.size())) return false;
    }
    // Each hide is matched by a show below, before the result is looked at, so the cursor's
    // counting stays balanced even when the write fails.
    for (int i = 0; i < 3; ++i)
        msHdCu();
    int n = Write_Screen_Rectangle(fd, 0, 0, info.width - 1, info.height - 1);
    for (int i = 0; i < 3; ++i)
        msShCu();
    std::fflush(nullptr);
    return n >= 0;
}

// Settings take effect as they are read, so a failure part way leaves the earlier ones in force.
// The saved level, mode and aspect values are not used.
bool restore_state() {
    msInit();
    std::fflush(nullptr);
    int fd = g_state_fd;
    Block k;
    if (fd < 0 || plat_fs_seek(fd, 0, SEEK_SET) != 0 || !read_all(fd, k.b, sizeof k.b))
        return false;
    int width = k.get(ST_INFO + 4), height = k.get(ST_INFO + 8), ncolors = k.get(ST_INFO + 20);
    pxView(k.get(ST_VIEW), k.get(ST_VIEW + 4), k.get(ST_VIEW + 8), k.get(ST_VIEW + 12));
    pxFgc(k.get(ST_FG));
    pxBgc(k.get(ST_BG));
    pxSULn(k.get(ST_LINE));
    int fill[16];
    for (int i = 0; i < 16; ++i)
        fill[i] = k.get(ST_FILL + 4 * i);
    pxSUFA(fill);
    pxSBop(k.get(ST_OP));
    Set_RPC_Color(k.get(ST_RPC), k.get(ST_RPC + 4), k.get(ST_RPC + 8), k.get(ST_RPC + 12),
                  k.get(ST_RPC + 16), k.get(ST_RPC + 20), k.get(ST_RPC + 24));
    char path[201];
    std::memcpy(path, k.b + SERVER_STATE_DATA_PATH, 200);
    path[200] = 0;
    Set_QVE_Data_Path(path);
    int font = k.get(ST_FONT);
    if (font == -1) {
        unsigned char h[12];
        if (!read_all(fd, h, sizeof h)) return false;
        size_t length = uint16_t(h[0] | h[1] << 8);
        int fw = get16(h + 6), fh = get16(h + 8);
        // The glyphs must cover 256 characters of the stated size.
        if (fw <= 0 || fh <= 0 || length < size_t(256) * fh * ((fw + 7) / 8)) return false;
        std::vector<unsigned char> glyphs(length);
        if (!read_all(fd, glyphs.data(), length)) return false;
        // The swap comes only after a complete read, so a short file leaves the previous glyphs
        // intact. The old buffer lives on in the local vector until pxSUFn has been given the new
        // one.
        g_user_font.swap(glyphs);
        pxSUFn(g_user_font.data(), get16(h + 2), get16(h + 4), fw, fh, get16(h + 10));
    } else {
        pxSFnt(font);
    }
    // The count comes from the file and sizes the table below, so it is bounded before anything is
    // allocated.
    if (ncolors < 0 || ncolors > 256) return false;
    std::vector<unsigned char> table(size_t(ncolors) * 12);
    if (!read_all(fd, table.data(), table.size())) return false;
    // Component c of colour i starts at i * 12 + c * 4; green of colour 2 is at byte 28.
    auto saved = [&](int i, int c) {
        const unsigned char* p = table.data() + size_t(i) * 12 + c * 4;
        return int(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
    };
    // If every colour already matches, the screen is not cleared. At the first difference the
    // saved background is set before the clear, then the colours from i on are loaded; those
    // before i were equal.
    for (int i = 0; i < ncolors; ++i) {
        int r = 0, g = 0, b = 0;
        pxQCR(i, &r, &g, &b);
        if (r == saved(i, 0) && g == saved(i, 1) && b == saved(i, 2)) continue;
        int bg = k.get(ST_BG);
        if (bg >= 0 && bg < ncolors) pxSCR(bg, saved(bg, 0), saved(bg, 1), saved(bg, 2));
        pxCls();
        for (int j = i; j < ncolors; ++j)
            pxSCR(j, saved(j, 0), saved(j, 1), saved(j, 2));
        break;
    }
    int mouse_size = k.get(ST_MOUSE_SIZE);
    if (mouse_size > 0) {
        // Read past it; the mouse state itself is not put back.
        if (mouse_size > 4096) return false;
        std::vector<unsigned char> mouse(static_cast<size_t>(mouse_size));
        if (!read_all(fd, mouse.data(), mouse.size())) return false;
    }
    Set_Mouse_Cursor_Counters(k.get(ST_COUNTERS));
    CROSS_CURSOR_STATE cross{k.get(ST_CROSS),      k.get(ST_CROSS + 4),  k.get(ST_CROSS + 8),
                             k.get(ST_CROSS + 12), k.get(ST_CROSS + 16), k.get(ST_CROSS + 20)};
    SetCrossCursorState(&cross);
    msStCu(k.get(ST_MOUSE_XY), k.get(ST_MOUSE_XY + 4));
    for (int i = 0; i < 3; ++i)
        msHdCu();
    // An unusable size counts as a failure but does not return here, so the shows below still
    // balance the hides.
    int r = width > 0 && height > 0 ? Read_Screen_Rectangle(fd, 0, 0, width - 1, height - 1) : 1;
    for (int i = 0; i < 3; ++i)
        msShCu();
    return r == 0;
}

} // namespace

int Server_Application_Level() {
    return g_level;
}

// Forms the names for the level asked for without changing g_level. The pointer leads into g_work
// and holds only until the work path is next formed.
const char* Make_Server_Application_Path(int level) {
    if (g_marker.empty()) claim_marker();
    form_work_path(level);
    return g_work.c_str();
}

// Inside a server application the base is ignored and the current level is returned; at level 0
// the result is that of Init_Screen_Rectangle.
int Init_Server_Application_Path(const char* base) {
    if (g_level != 0) return g_level;
    if (base && *base) {
        // The claimed marker must be released before its name is replaced, or its file would stay
        // behind in TEMP.
        if (g_marker_created) release_marker();
        g_marker = full_path(base);
        g_marker_created = false;
    } else if (g_marker.empty()) {
        claim_marker();
    }
    form_work_path(0);
    return Init_Screen_Rectangle(g_work.c_str());
}

int Exit_Server_Application_Path() {
    if (g_level != 0 || g_marker.empty()) return 0;
    return release_marker();
}

int Init_Server_Application() {
    std::fflush(nullptr);
    // Only closes the outer level's state file; it stays on disk for Exit_Server_Application to
    // open again.
    close_state();
    if (g_level == 0) {
        // A marker this process claimed is kept; a given base path gives
        // way to a claimed one.
        if (!g_marker_created) claim_marker();
        form_work_path(0);
        Init_Screen_Rectangle(g_work.c_str());
    }
    // The outer level's rectangles are closed under the old name before the level changes;
    // Exit_Server_Application reopens them by the same path.
    Close_Screen_Rectangle();
    ++g_level;
    form_work_path(g_level);
    Init_Screen_Rectangle(g_work.c_str());
    const char* privat = CurOb_Privat_Datapath();
    if (privat && *privat)
        Set_QVE_Data_Path(privat);
    else
        Set_QVE_Data_Path(plat_env_str("DATA").c_str());
    // A failed open is not reported here, since the function returns 0 regardless; it shows at the
    // next save or restore.
    open_state(true);
    flush_keys();
    reset_drawing_state();
    return 0;
}

int Exit_Server_Application() {
    if (g_level <= 0) return 0; // nothing entered
    // The state file is deleted while g_state_name still belongs to this level; form_work_path
    // below replaces the name.
    if (g_state_fd >= 0) {
        close_state();
        plat_fs_delete_file(plat_native(g_state_name).c_str());
    }
    Exit_Screen_Rectangle();
    --g_level;
    form_work_path(g_level);
    Open_Screen_Rectangle(g_work.c_str());
    flush_keys();
    // An outer server application gets its existing state file back. At level 0 the marker is
    // given up, so the next entry claims a new slot.
    if (g_level > 0)
        open_state(false);
    else
        release_marker();
    std::fflush(nullptr);
    return 0;
}

int Save_Server_State() {
    if (save_state()) return 0;
    std::fprintf(stderr, "Save_Server_State: Schreibfehler\n");
    return -1;
}

int Restore_Server_State() {
    if (restore_state()) return 0;
    std::fprintf(stderr, "Restore_Server_State: Lesefehler\n");
    return -1;
}

int Reset_Server_State() {
    return 0;
}
