// Screen rectangles and the three swap files of a process: the save stack
// (".SRF": depth, twenty entries, then the rectangles bottom first), the
// copy file (".CRF": the clipboard rectangle at 0, whole-screen copy n at
// (n + 1) x S) and the window file (".WRF": rectangles at the caller's
// offsets). Rows move between the back buffer and the files through one
// transfer buffer, as many whole rows per read or write as fit.
//
// The rows are taken from and put into the back buffer here rather than
// through pxSave/pxStor one row at a time: those pump the window messages
// on every row, and a message handled half-way (a resize, a repaint) would
// tear the rectangle. Each call pumps once, checks the rows the way the
// pixel layer's row transfer does, and marks one dirty rectangle at the end.
#include "qvescreen.h"

#include "screen_int.h"

#include "plat/fs.h"
#include "plat/path.h"
#include "plat/text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStackSize = 20;
constexpr int kHeaderSize = 4 + 4 * kStackSize; // depth and entries
constexpr size_t kTransferBytes = 20000;

// Descriptor values besides an open file.
constexpr int kNotOpen = -1;
constexpr int kFailed = -2;

struct SWAP_STATE {
    std::string srf, crf, wrf; // system paths
    int fd_srf = kNotOpen, fd_crf = kNotOpen, fd_wrf = kNotOpen;
    int32_t depth = 0;
    int32_t entry[kStackSize + 1] = {}; // one more: the top when closed with 19
    // Whole-screen copies: S, the screen's largest x and y, determined once.
    bool screen_known = false;
    int64_t screen_bytes = 1;
    int max_x = 0, max_y = 0;
    int highest_slot = -1;
};
SWAP_STATE g_swap;

// The transfer buffer: 20,000 bytes, or one row of the widest rectangle met
// so far when that is longer (a screen over 5,000 pixels wide).
std::vector<unsigned char> g_buffer;

unsigned char* transfer_buffer(size_t at_least) {
    size_t want = std::max(kTransferBytes, at_least);
    if (g_buffer.size() < want) g_buffer.resize(want);
    return g_buffer.data();
}

// ---- files ---------------------------------------------------------------------

// Creates or opens a swap file for reading and writing; owner only, and a
// symbolic link planted under the name is not followed.
int open_swap(const std::string& name) {
    std::string native = plat_native(name);
    int fd;
    do {
        fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int delete_file(const std::string& name) {
    if (name.empty()) return -1;
    return plat_fs_delete_file(plat_native(name).c_str()) == 0 ? 0 : -1;
}

bool write_all(int fd, const void* data, size_t len) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    while (len > 0) {
        ssize_t n = plat_fs_write(fd, p, len);
        if (n <= 0) return false;
        p += n;
        len -= size_t(n);
    }
    return true;
}

// Reads up to len bytes; the count read (short at the end of the file), or
// -1 on an error.
ssize_t read_full(int fd, void* data, size_t len) {
    unsigned char* p = static_cast<unsigned char*>(data);
    size_t got = 0;
    while (got < len) {
        ssize_t n = plat_fs_read(fd, p + got, len - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

bool seek_to(int fd, int64_t pos) {
    return pos >= 0 && plat_fs_seek(fd, pos, SEEK_SET) == pos;
}

int64_t position(int fd) {
    return plat_fs_seek(fd, 0, SEEK_CUR);
}

void put32(unsigned char* p, int32_t v) {
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}
int32_t get32(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

bool write_header(int fd, int32_t depth, const int32_t* entry) {
    unsigned char h[kHeaderSize];
    put32(h, depth);
    for (int i = 0; i < kStackSize; ++i)
        put32(h + 4 + 4 * i, entry[i]);
    return seek_to(fd, 0) && write_all(fd, h, sizeof h);
}

// ---- rows of the back buffer ---------------------------------------------------

// The row length of a rectangle's rows (pxQSav), or -1.
int64_t row_length(int x1, int x2) {
    int bits = 0, bytes = 0;
    if (int64_t(x2) - x1 + 1 > INT_MAX) return -1;
    if (pxQSav(x2 - x1 + 1, &bits, &bytes) != 0 || bytes <= 0) return -1;
    return bytes;
}

bool row_on_screen(int x0, int x1, int y) {
    return x0 <= x1 && x0 >= 0 && y >= 0 && x1 < PXScreen.width && y < PXScreen.height;
}

uint32_t* screen_row(int x, int y) {
    return PXScreen.bits + ptrdiff_t(y) * PXScreen.stride + x;
}

// One call's access to the back buffer: the message pump runs once when it
// begins; rows put onto the screen are marked dirty together when it ends.
class RowPen {
  public:
    RowPen() : ok_(px_prologue() == 0) {}
    ~RowPen() {
        if (!drawn_) return;
        Mark_Dirty_Rect(dx0_, dy0_, dx1_, dy1_);
        px_after_draw();
    }
    // Copies the screen's pixels x0..x1 of row y into buf.
    bool fetch(int x0, int x1, int y, void* buf) const {
        if (!ok_ || !row_on_screen(x0, x1, y)) return false;
        std::memcpy(buf, screen_row(x0, y), size_t(x1 - x0 + 1) * 4);
        return true;
    }
    // Copies the columns p0..p1 of the screen into the row x0..x1 in buf.
    bool fetch_part(int x0, int x1, int y, int p0, int p1, void* buf) const {
        if (!(x0 <= p0 && p0 <= p1 && p1 <= x1)) return false;
        if (!ok_ || !row_on_screen(p0, p1, y)) return false;
        std::memcpy(static_cast<uint32_t*>(buf) + (int64_t(p0) - x0), screen_row(p0, y),
                    size_t(p1 - p0 + 1) * 4);
        return true;
    }
    // Draws the columns p0..p1 of the row x0..x1 in buf (the whole row for
    // p0 = x0, p1 = x1). With drawing switched off nothing is drawn.
    bool put(int x0, int x1, int y, int p0, int p1, const void* buf) {
        if (!ok_) return false;
        if (!PXState.drawing_on) return true;
        if (!(x0 <= p0 && p0 <= p1 && p1 <= x1) || !row_on_screen(p0, p1, y)) return false;
        std::memcpy(screen_row(p0, y), static_cast<const uint32_t*>(buf) + (int64_t(p0) - x0),
                    size_t(p1 - p0 + 1) * 4);
        if (!drawn_) {
            dx0_ = p0, dy0_ = y, dx1_ = p1, dy1_ = y;
            drawn_ = true;
        } else {
            dx0_ = std::min(dx0_, p0), dx1_ = std::max(dx1_, p1);
            dy0_ = std::min(dy0_, y), dy1_ = std::max(dy1_, y);
        }
        return true;
    }

  private:
    bool ok_;
    bool drawn_ = false;
    int dx0_ = 0, dy0_ = 0, dx1_ = 0, dy1_ = 0;
};

// Rows per piece of the transfer buffer (all rows when fewer).
int64_t rows_per_piece(int64_t length, int64_t rows) {
    return std::min<int64_t>(rows, std::max<int64_t>(1, int64_t(kTransferBytes) / length));
}

// Reads the rows y1..y2 (columns p0..p1 of x1..x2 drawn) from the current
// position. 0 success; 1 nothing could be read; 2 a later read or a row
// failed. Whole rows that were read are drawn in either case.
int read_rows(int fd, int x1, int y1, int x2, int y2, int p0, int p1) {
    int64_t length = row_length(x1, x2);
    if (y2 < y1 || length < 0) return 1;
    int64_t rows = int64_t(y2) - y1 + 1;
    int64_t piece = rows_per_piece(length, rows);
    unsigned char* buf = transfer_buffer(size_t(length));
    RowPen pen;
    int64_t y = y1;
    bool first = true;
    while (y <= y2) {
        int64_t n = std::min<int64_t>(piece, y2 - y + 1);
        ssize_t got = read_full(fd, buf, size_t(n * length));
        int64_t whole = got > 0 ? got / length : 0;
        for (int64_t i = 0; i < whole; ++i)
            if (!pen.put(x1, x2, int(y + i), p0, p1, buf + i * length)) return 2;
        if (whole < n) return first && whole == 0 ? 1 : 2;
        first = false;
        y += n;
    }
    return 0;
}

void read_message(int fd, int x1, int y1, int x2, int y2) {
    std::printf("Read_Screen_Rectangle(%d, %d, %d, %d, %d) : Lesefehler\n", fd, x1, y1, x2, y2);
    std::fflush(stdout);
}

// Writes the rows y1..y2 at the current position; the bytes written or -1.
int64_t write_rows(int fd, int x1, int y1, int x2, int y2) {
    int64_t length = row_length(x1, x2);
    if (y2 < y1 || length < 0) return -1;
    unsigned char* buf = transfer_buffer(size_t(length));
    size_t capacity = std::max(kTransferBytes, size_t(length));
    RowPen pen;
    size_t filled = 0;
    for (int64_t y = y1; y <= y2; ++y) {
        if (filled + size_t(length) > capacity) {
            if (!write_all(fd, buf, filled)) return -1;
            filled = 0;
        }
        if (!pen.fetch(x1, x2, int(y), buf + filled)) return -1;
        filled += size_t(length);
    }
    if (filled > 0 && !write_all(fd, buf, filled)) return -1;
    return (int64_t(y2) - y1 + 1) * length;
}

bool part_inside(int x1, int y1, int x2, int y2, int px1, int py1, int px2, int py2) {
    return y1 <= py1 && py1 <= py2 && py2 <= y2 && x1 <= px1 && px1 <= px2 && px2 <= x2;
}

int32_t clamp_result(int64_t v) {
    return v > INT_MAX ? -1 : int32_t(v);
}

// ---- the lazily opened files -------------------------------------------------

// Closes an open file; a failed one stays marked failed.
void close_fd(int& fd) {
    if (fd < 0) return;
    plat_fs_close(fd);
    fd = kNotOpen;
}

void close_all() {
    close_fd(g_swap.fd_srf);
    close_fd(g_swap.fd_crf);
    close_fd(g_swap.fd_wrf);
}

// Opens the copy file when it is not open; at the first opening in the
// process the size of a whole-screen copy is determined.
bool copy_file_ready() {
    SWAP_STATE& s = g_swap;
    if (s.fd_crf >= 0) return true;
    if (s.fd_crf == kFailed || s.crf.empty()) return false;
    int fd = open_swap(s.crf);
    int64_t length = fd >= 0 ? plat_fs_size(fd) : -1;
    if (length < 0) {
        if (fd >= 0) plat_fs_close(fd);
        s.fd_crf = kFailed;
        return false;
    }
    s.fd_crf = fd;
    if (!s.screen_known) {
        s.screen_known = true;
        PX_INFO info{};
        int64_t row = -1;
        if (pxInfo(0, &info) == 0 && info.width > 0 && info.height > 0)
            row = row_length(0, info.width - 1);
        if (row > 0) {
            s.screen_bytes = row * info.height;
            s.max_x = info.width - 1;
            s.max_y = info.height - 1;
        } else {
            s.screen_bytes = 1;
            s.max_x = s.max_y = 0;
        }
    }
    s.highest_slot = int(std::min<int64_t>(INT_MAX, length / s.screen_bytes));
    return true;
}

bool window_file_ready() {
    SWAP_STATE& s = g_swap;
    if (s.fd_wrf >= 0) return true;
    if (s.fd_wrf == kFailed || s.wrf.empty()) return false;
    int fd = open_swap(s.wrf);
    s.fd_wrf = fd >= 0 ? fd : kFailed;
    return fd >= 0;
}

void set_names(const char* base) {
    std::string b = base ? base : "";
    g_swap.srf = b + ".SRF";
    g_swap.crf = b + ".CRF";
    g_swap.wrf = b + ".WRF";
}

// A failed Init or Open: whatever was open is closed and deleted, no file
// is used until the next successful one.
int swap_open_failed(const char* who) {
    SWAP_STATE& s = g_swap;
    bool had[3] = {s.fd_srf >= 0, s.fd_crf >= 0, s.fd_wrf >= 0};
    close_all();
    if (had[0]) delete_file(s.srf);
    if (had[1]) delete_file(s.crf);
    if (had[2]) delete_file(s.wrf);
    s.fd_srf = s.fd_crf = s.fd_wrf = kFailed;
    s.depth = 0;
    // A line for people: UTF-8 on the console and in its log.
    plat_message(stdout, CP850("%s: Dateieröffnungsfehler %s\n"), who, s.srf.c_str());
    std::fflush(stdout);
    return 1;
}

void console_line(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

// ---- swap files ------------------------------------------------------------------

int Init_Screen_Rectangle(const char* base) {
    SWAP_STATE& s = g_swap;
    close_all();
    s.fd_srf = s.fd_crf = s.fd_wrf = kNotOpen;
    set_names(base);
    if (!base || !*base) return swap_open_failed("Init_Screen_Rectangle");
    s.fd_srf = open_swap(s.srf);
    if (s.fd_srf < 0) return swap_open_failed("Init_Screen_Rectangle");
    int32_t depth = s.depth;
    if (depth < 0 || depth > kStackSize) depth = 0;
    if (!write_header(s.fd_srf, depth, s.entry)) return swap_open_failed("Init_Screen_Rectangle");
    s.depth = 0;
    return 0;
}

int Open_Screen_Rectangle(const char* base) {
    SWAP_STATE& s = g_swap;
    close_all();
    s.fd_srf = s.fd_crf = s.fd_wrf = kNotOpen;
    set_names(base);
    s.depth = 0;
    if (!base || !*base) return swap_open_failed("Open_Screen_Rectangle");
    std::string native = plat_native(s.srf);
    int fd;
    do {
        fd = ::open(native.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    s.fd_srf = fd;
    if (fd < 0) return swap_open_failed("Open_Screen_Rectangle");
    unsigned char h[kHeaderSize];
    if (!seek_to(fd, 0) || read_full(fd, h, sizeof h) != ssize_t(sizeof h))
        return swap_open_failed("Open_Screen_Rectangle");
    int32_t depth = get32(h);
    // A stack that could be closed holds at most 19 rectangles, and the
    // top recorded in entry[depth] lies right after the last of them.
    if (depth < 0 || depth >= kStackSize) return swap_open_failed("Open_Screen_Rectangle");
    int32_t entry[kStackSize];
    int64_t top = kHeaderSize;
    for (int i = 0; i < kStackSize; ++i)
        entry[i] = get32(h + 4 + 4 * i);
    for (int i = 0; i < depth; ++i) {
        if (entry[i] >= 0) return swap_open_failed("Open_Screen_Rectangle");
        top -= entry[i];
    }
    if (entry[depth] != top || top > plat_fs_size(fd) || !seek_to(fd, top))
        return swap_open_failed("Open_Screen_Rectangle");
    std::memcpy(s.entry, entry, sizeof entry);
    s.depth = depth;
    return 0;
}

int Close_Screen_Rectangle() {
    SWAP_STATE& s = g_swap;
    if (s.fd_srf >= 0) {
        int64_t top = position(s.fd_srf);
        if (s.depth >= kStackSize) {
            // No entry is left for the top: the stack cannot be resumed.
            console_line("Close_Screen_Rectangle: 20 Rechtecke gesichert, Stapel verworfen");
            int32_t empty[kStackSize] = {kHeaderSize};
            write_header(s.fd_srf, 0, empty);
        } else {
            s.entry[s.depth] = int32_t(std::min<int64_t>(top, INT_MAX));
            write_header(s.fd_srf, s.depth, s.entry);
        }
        close_fd(s.fd_srf);
    }
    close_fd(s.fd_crf);
    s.depth = 0;
    if (s.fd_wrf < 0) return s.fd_wrf;
    int r = plat_fs_close(s.fd_wrf) == 0 ? 0 : -1;
    s.fd_wrf = kNotOpen;
    return r;
}

int Exit_Screen_Rectangle() {
    SWAP_STATE& s = g_swap;
    int wrf = s.fd_wrf;
    close_all();
    delete_file(s.srf);
    delete_file(s.crf);
    int r = delete_file(s.wrf);
    s.depth = 0;
    return wrf >= 0 ? r : wrf;
}

// ---- save stack --------------------------------------------------------------------

int Save_Screen_Rectangle(int x1, int y1, int x2, int y2) {
    SWAP_STATE& s = g_swap;
    if (s.fd_srf < 0) return 1;
    if (s.depth >= kStackSize) {
        console_line("Save_Screen_Rectangle: mehr als 20 Rechtecke gesichert");
        return 1;
    }
    int64_t top = position(s.fd_srf);
    int n = Write_Screen_Rectangle(s.fd_srf, x1, y1, x2, y2);
    if (n <= 0) {
        seek_to(s.fd_srf, top); // the next save goes where this one began
        return 1;
    }
    s.entry[s.depth++] = -n;
    return 0;
}

int Restore_Screen_Rectangle(int x1, int y1, int x2, int y2) {
    SWAP_STATE& s = g_swap;
    if (s.fd_srf < 0) return 1;
    if (s.depth <= 0) {
        console_line("Restore_Screen_Rectangle: kein Rechteck gesichert");
        return 1;
    }
    --s.depth;
    int64_t start = position(s.fd_srf) + int64_t(s.entry[s.depth]);
    if (start < kHeaderSize || !seek_to(s.fd_srf, start)) return 1;
    int r = y2 < y1 ? 1 : Read_Screen_Rectangle(s.fd_srf, x1, y1, x2, y2);
    seek_to(s.fd_srf, start); // the next save overwrites it
    return r;
}

// ---- copy file ------------------------------------------------------------------------

int Copy_Screen_Rectangle(int x1, int y1, int x2, int y2) {
    if (!copy_file_ready() || !seek_to(g_swap.fd_crf, 0)) return 1;
    return Write_Screen_Rectangle(g_swap.fd_crf, x1, y1, x2, y2) < 0 ? 1 : 0;
}

int Paste_Screen_Rectangle(int x1, int y1, int x2, int y2) {
    if (!copy_file_ready() || !seek_to(g_swap.fd_crf, 0)) return 1;
    if (y2 < y1) return 1;
    return Read_Screen_Rectangle(g_swap.fd_crf, x1, y1, x2, y2);
}

int Copy_Screen(int n) {
    if (n < 0 || !copy_file_ready()) return 1;
    SWAP_STATE& s = g_swap;
    if (!seek_to(s.fd_crf, (int64_t(n) + 1) * s.screen_bytes)) return 1;
    if (Write_Screen_Rectangle(s.fd_crf, 0, 0, s.max_x, s.max_y) < 0) return 1;
    s.highest_slot = std::max(s.highest_slot, n);
    return 0;
}

int Paste_Screen(int n) {
    SWAP_STATE& s = g_swap;
    if (n < 0 || n > s.highest_slot) return 1;
    if (!copy_file_ready() || s.max_y < 0) return 1;
    if (!seek_to(s.fd_crf, (int64_t(n) + 1) * s.screen_bytes)) return 1;
    return Read_Screen_Rectangle(s.fd_crf, 0, 0, s.max_x, s.max_y);
}

// ---- window file ------------------------------------------------------------------------

int Write_Window_Rectangle(int offset, int x1, int y1, int x2, int y2) {
    if (!window_file_ready() || !seek_to(g_swap.fd_wrf, offset)) return -1;
    if (Write_Screen_Rectangle(g_swap.fd_wrf, x1, y1, x2, y2) < 0) return -1;
    return clamp_result(plat_fs_size(g_swap.fd_wrf));
}

int Write_Partial_Window_Rectangle(int offset, int x1, int y1, int x2, int y2, int px1, int py1,
                                   int px2, int py2) {
    if (!window_file_ready() || !seek_to(g_swap.fd_wrf, offset)) return -1;
    if (Write_Partial_Screen_Rectangle(g_swap.fd_wrf, x1, y1, x2, y2, px1, py1, px2, py2) < 0)
        return -1;
    return clamp_result(plat_fs_size(g_swap.fd_wrf));
}

int Read_Window_Rectangle(int offset, int x1, int y1, int x2, int y2) {
    if (!window_file_ready() || !seek_to(g_swap.fd_wrf, offset)) return 1;
    return Read_Screen_Rectangle(g_swap.fd_wrf, x1, y1, x2, y2);
}

int Read_Partial_Window_Rectangle(int offset, int x1, int y1, int x2, int y2, int px1, int py1,
                                  int px2, int py2) {
    if (!window_file_ready() || !seek_to(g_swap.fd_wrf, offset)) return 1;
    return Read_Partial_Screen_Rectangle(g_swap.fd_wrf, x1, y1, x2, y2, px1, py1, px2, py2);
}

int Copy_Partial_Window_Rectangle(int source, int sx1, int sy1, int sx2, int sy2, int px1, int py1,
                                  int px2, int py2, int target, int tx1, int ty1, int tx2, int ty2,
                                  int tx, int ty) {
    int fd = g_swap.fd_wrf;
    if (fd < 0 || source < 0 || target < 0) return 1;
    if (!part_inside(sx1, sy1, sx2, sy2, px1, py1, px2, py2)) return 1;
    if (!(ty1 <= ty && ty <= ty2 && tx1 <= tx && tx <= tx2)) return 1;
    // The part placed at (tx, ty) must end inside the target, its last row
    // and column included (the rectangles are inclusive).
    if (int64_t(ty) + py2 - py1 > ty2 || int64_t(tx) + px2 - px1 > tx2) return 1;
    int64_t ls = row_length(sx1, sx2), lt = row_length(tx1, tx2);
    if (ls < 0 || lt < 0) return 1;
    int64_t rows = int64_t(py2) - py1 + 1;
    int64_t batch =
        std::min<int64_t>(rows, std::max<int64_t>(1, int64_t(kTransferBytes) / (ls + lt)));
    unsigned char* buf = transfer_buffer(size_t(batch * (ls + lt)));
    unsigned char* src = buf;
    unsigned char* dst = buf + batch * ls;
    int count = px2 - px1 + 1;
    for (int64_t done = 0; done < rows; done += batch) {
        int64_t n = std::min(batch, rows - done);
        int64_t y = int64_t(py1) + done;
        int64_t spos = int64_t(source) + (y - sy1) * ls;
        int64_t tpos = int64_t(target) + (ty + y - py1 - ty1) * lt;
        if (plat_fs_pread(fd, src, size_t(n * ls), spos) != ssize_t(n * ls)) return 1;
        if (plat_fs_pread(fd, dst, size_t(n * lt), tpos) != ssize_t(n * lt)) return 1;
        for (int64_t i = 0; i < n; ++i)
            if (pxBCpy(dst + i * lt, tx - tx1, src + i * ls, px1 - sx1, count) != 0) return 1;
        if (plat_fs_pwrite(fd, dst, size_t(n * lt), tpos) != ssize_t(n * lt)) return 1;
    }
    return 0;
}

// ---- rectangles at a descriptor ------------------------------------------------------

int Write_Screen_Rectangle(int fd, int x1, int y1, int x2, int y2) {
    int64_t n = fd >= 0 ? write_rows(fd, x1, y1, x2, y2) : -1;
    if (n < 0 || n > INT_MAX) {
        std::printf("Write_Screen_Rectangle(%d, %d, %d, %d, %d) : Schreibfehler\n", fd, x1, y1, x2,
                    y2);
        std::fflush(stdout);
        return -1;
    }
    return int(n);
}

int Read_Screen_Rectangle(int fd, int x1, int y1, int x2, int y2) {
    if (fd < 0) return 1;
    int r = read_rows(fd, x1, y1, x2, y2, x1, x2);
    if (r == 2) read_message(fd, x1, y1, x2, y2);
    return r == 0 ? 0 : 1;
}

int Write_Partial_Screen_Rectangle(int fd, int x1, int y1, int x2, int y2, int px1, int py1,
                                   int px2, int py2) {
    if (fd < 0 || !part_inside(x1, y1, x2, y2, px1, py1, px2, py2)) return -1;
    int64_t length = row_length(x1, x2);
    if (length < 0) return -1;
    if (plat_fs_seek(fd, (int64_t(py1) - y1) * length, SEEK_CUR) < 0) return -1;
    int64_t rows = int64_t(py2) - py1 + 1;
    int64_t piece = rows_per_piece(length, rows);
    unsigned char* buf = transfer_buffer(size_t(length));
    RowPen pen;
    for (int64_t y = py1; y <= py2; y += piece) {
        int64_t n = std::min<int64_t>(piece, py2 - y + 1);
        size_t bytes = size_t(n * length);
        if (read_full(fd, buf, bytes) != ssize_t(bytes)) return -1;
        for (int64_t i = 0; i < n; ++i)
            if (!pen.fetch_part(x1, x2, int(y + i), px1, px2, buf + i * length)) return -1;
        if (plat_fs_seek(fd, -int64_t(bytes), SEEK_CUR) < 0 || !write_all(fd, buf, bytes))
            return -1;
    }
    return clamp_result(rows * length);
}

int Read_Partial_Screen_Rectangle(int fd, int x1, int y1, int x2, int y2, int px1, int py1, int px2,
                                  int py2) {
    if (fd < 0 || !part_inside(x1, y1, x2, y2, px1, py1, px2, py2)) return 1;
    int64_t length = row_length(x1, x2);
    if (length < 0) return 1;
    if (plat_fs_seek(fd, (int64_t(py1) - y1) * length, SEEK_CUR) < 0) return 1;
    int r = read_rows(fd, x1, py1, x2, py2, px1, px2);
    if (r == 2) read_message(fd, x1, y1, x2, y2);
    return r == 0 ? 0 : 1;
}

// ---- any file -----------------------------------------------------------------------------

int Put_Screen_to_File(int x1, int y1, int x2, int y2, const char* path, int offset) {
    if (!path || !*path || y2 < y1 || offset < 0) return 0;
    int fd = open_swap(path);
    if (fd < 0) return 0;
    int64_t n = seek_to(fd, offset) ? write_rows(fd, x1, y1, x2, y2) : -1;
    plat_fs_close(fd);
    return n < 0 || n > INT_MAX ? 0 : int(n);
}

int Get_Screen_from_File(int x1, int y1, int x2, int y2, const char* path, int offset) {
    if (!path || !*path || offset < 0) return 0;
    int fd = plat_fs_open(plat_native(path).c_str(), PLAT_FS_READ);
    if (fd < 0) return 0;
    int r = seek_to(fd, offset) ? read_rows(fd, x1, y1, x2, y2, x1, x2) : 1;
    plat_fs_close(fd);
    return r == 0 ? 1 : 0;
}
