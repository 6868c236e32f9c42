// The start screen: the frame shrunk to the start picture's size while the
// desktop loads, the cross-fade of the three start pictures, the progress
// boxes and texts, and the cloud at the end. The pictures are read by hand
// (not through the window library's picture cache) because every pixel is
// blended on its own; a picture of the wrong size or depth, or one that
// ends early, is not used, and the later ones are not read either.
#include "startscreen.h"

#include "plat/events.h"
#include "plat/path.h"
#include "qveenv.h"
#include "qvefont.h"
#include "qveframe.h"
#include "qvegraf.h"
#include "qvemenu.h"
#include "qvepx.h"
#include "qvereg.h"
#include "qvesheet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The values are given by position, so their order has to follow the fields of START_SCREEN_STATE.
START_SCREEN_STATE Start_Screen = {0, 1, 1, 0, "", "", "", {nullptr, nullptr, nullptr}, nullptr,
                                   0, 0, 0, 0, 0, 0, 0};
// Every wait of the start screen goes through this pointer, so the animation can be run with
// another pause or with none.
void (*Start_Screen_Pause)(int ms) = QVESleep;

namespace {

const int kTransparent[3] = {192, 192, 192};

QVE_HWND own_frame() {
    PLAT_WINDOW* w = QVEFrameHandle();
    return w ? QVE_HWND(plat_window_frame_id(w)) : 0;
}

void copy_text(char* to, size_t size, const char* text) {
    std::snprintf(to, size, "%s", text ? text : "");
}

// Sets each pointer to null after freeing it. A second call then does nothing, and the drawing
// functions, which test for null, skip their work.
void free_pictures() {
    for (unsigned char*& p : Start_Screen.pictures) {
        std::free(p);
        p = nullptr;
    }
    std::free(Start_Screen.cloud);
    Start_Screen.cloud = nullptr;
}

// Little-endian fields of the file headers.
bool read_u16(FILE* f, uint32_t* v) {
    // Puts the value together byte by byte, so the byte order of the machine does not matter: the
    // bytes 42 4D give 0x4D42, the type that load_picture expects.
    unsigned char b[2];
    if (std::fread(b, 1, 2, f) != 2) return false;
    *v = uint32_t(b[0]) | uint32_t(b[1]) << 8;
    return true;
}
bool read_u32(FILE* f, uint32_t* v) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// One picture of exactly width x height pixels, 24 bits, uncompressed, rows
// from the bottom, into a new buffer as red, green, blue from the top row;
// null when the file is missing, another picture or shorter than its rows.
unsigned char* load_picture(const std::string& path, int width, int height) {
    FILE* f = std::fopen(plat_native(path).c_str(), "rb");
    if (!f) return nullptr;
    const size_t bytes = size_t(width) * size_t(height) * 3;
    // Comes from malloc because free_pictures gives it back with free.
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(bytes));
    if (!buffer) {
        std::fclose(f);
        return nullptr;
    }
    uint32_t type, size, reserved1, reserved2, offset, header, w, h, planes, bits, compression,
        image, xres, yres, used, important;
    // The chain stops at the first short read and leaves the later variables unset; the leading ok
    // in the next test keeps them from being used. A picture stored from the top has a negative
    // height in its header and fails the comparison there.
    bool ok = read_u16(f, &type) && read_u32(f, &size) && read_u16(f, &reserved1) &&
              read_u16(f, &reserved2) && read_u32(f, &offset) && read_u32(f, &header) &&
              read_u32(f, &w) && read_u32(f, &h) && read_u16(f, &planes) && read_u16(f, &bits) &&
              read_u32(f, &compression) && read_u32(f, &image) && read_u32(f, &xres) &&
              read_u32(f, &yres) && read_u32(f, &used) && read_u32(f, &important);
    // Only the size the buffer holds, three bytes a pixel as they are read.
    ok = ok && type == 0x4D42 && int32_t(w) == width && int32_t(h) == height && bits == 24 &&
         compression == 0;
    // Rows in the file are padded to a multiple of four bytes: a width of 10 needs 30 bytes and
    // takes 32.
    const long row = ((long(width) * 24 + 7) / 8 + 3) / 4 * 4;
    for (int r = 0; ok && r < height; ++r) {
        unsigned char* out = buffer + size_t(r) * size_t(width) * 3;
        // Row r from the top is row height - 1 - r in the file. Seeking for every row also skips
        // the padding, which never gets into the buffer.
        ok = std::fseek(f, long(offset) + long(height - 1 - r) * row, SEEK_SET) == 0 &&
             std::fread(out, 1, size_t(width) * 3, f) == size_t(width) * 3;
        // The file holds blue, green, red; swapping the outer two gives the order the blending
        // uses.
        for (int x = 0; ok && x < width; ++x) std::swap(out[x * 3], out[x * 3 + 2]);
    }
    std::fclose(f);
    if (!ok) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

void draw_picture_file(const char* name) {
    pxDrawPartialTransparentDIB(name, 0, 0, START_SCREEN_WIDTH, START_SCREEN_HEIGHT, 0, 0,
                                START_SCREEN_WIDTH - 1, START_SCREEN_HEIGHT - 1, 0, int(0x80000000u),
                                kTransparent[0], kTransparent[1], kTransparent[2]);
}

void draw_progress_boxes() {
    const PX_COLOR fill = Nearest_RGB_Color(1, 105, 179);
    const PX_COLOR light = Nearest_RGB_Color(0, 165, 212);
    const PX_COLOR black = Nearest_RGB_Color(0, 0, 0);
    // Draws one box fewer than the progress value: 4 gives boxes at x = 465, 486 and 507. Each is
    // 18 pixels wide, which leaves a gap of 3.
    for (int k = 1; k < Start_Screen.progress; ++k) {
        const int x = 465 + 21 * (k - 1);
        pxFgc(fill);
        pxRect(x, 421, x + 17, 438);
        pxFgc(light);
        pxLine(x + 1, 422, x + 16, 422);
        pxLine(x + 1, 422, x + 1, 437);
        pxFgc(black);
        pxLine(x, 421, x + 17, 421);
        pxLine(x + 17, 421, x + 17, 438);
        pxLine(x + 17, 438, x, 438);
        pxLine(x, 438, x, 421);
    }
}

void draw_information_line(const char* label, const char* value, int y) {
    // Leaves before Pop_RFont, so that call stays paired with the Push_RFont at the end.
    if (!*value) return;
    Pop_RFont(4096);
    const int n = int(std::strlen(value));
    // The value is drawn in grey first and then in black one pixel further left, which leaves the
    // grey as a shadow. The label gets none.
    pxFgc(Nearest_RGB_Color(128, 128, 128));
    pxText(536, y, value, n);
    pxFgc(Nearest_RGB_Color(0, 0, 0));
    pxText(465, y, label, int(std::strlen(label)));
    pxText(535, y, value, n);
    Push_RFont();
}

} // namespace

int Read_Start_Animation_Flag() {
    // The animation is on unless the user string holds a number: "0" turns it off, while a missing
    // or unreadable value leaves 1.
    Start_Screen.animation_flag = 1;
    char text[20];
    int value;
    if (QVEGetUserString("QVEStartAnimationFlag", text, sizeof text) > 0 &&
        std::sscanf(text, "%d", &value) == 1)
        Start_Screen.animation_flag = value;
    return Start_Screen.animation_flag;
}

int Load_Start_Pictures() {
    // Frees the earlier set first, so loading twice does not leak.
    free_pictures();
    const char* data_value = QVEGetEnv("DATA");
    const std::string data = data_value ? data_value : "";
    for (int n = 1; n <= 3; ++n) {
        char name[300];
        std::snprintf(name, sizeof name, "%s\\Startup%d.bmp", data.c_str(), n);
        Start_Screen.pictures[n - 1] = load_picture(name, START_SCREEN_WIDTH, START_SCREEN_HEIGHT);
        // The pictures already read are kept and the rest stay null. With only the first two
        // present, the fade still runs up to step 20 and draws nothing after that.
        if (!Start_Screen.pictures[n - 1]) return 0;
    }
    Start_Screen.cloud =
        load_picture(data + "\\littlecloud.bmp", START_CLOUD_WIDTH, START_CLOUD_HEIGHT);
    return Start_Screen.cloud ? 1 : 0;
}

void Open_Start_Screen() {
    START_SCREEN_STATE& s = Start_Screen;
    DispatchPXMessage();
    ShowQVEWindow(own_frame(), 1);
    int cx = 0, cy = 0, cw = 0, ch = 0, show = 0;
    QVEGetCreateWindowPos(&cx, &cy, &cw, &ch, &show);
    s.maximised = show == 3 ? 1 : 0;
    QVEGetWindowPos(&s.saved_x, &s.saved_y, &s.saved_w, &s.saved_h);
    // What the window measures beyond the created size is taken as its border and added again
    // below, so that the drawing area itself gets the size of the picture.
    const int border_w = s.saved_w - cw, border_h = s.saved_h - ch;
    s.saved_npixel_x = NPIXEL_X;
    s.saved_npixel_y = NPIXEL_Y;
    // These are global sizes that other drawing code reads too. They stay at the picture's size
    // until Close_Start_Screen puts the saved ones back.
    NPIXEL_X = START_SCREEN_WIDTH;
    NPIXEL_Y = START_SCREEN_HEIGHT;
    Set_Prop_Sheet_Screen_Base(1, 1, 842, 610);
    int wx = 0, wy = 0, ww = 0, wh = 0;
    QVEGetWorkArea(&wx, &wy, &ww, &wh);
    // A maximised window gets the corner of the work area as its saved position;
    // Close_Start_Screen moves it there before maximising it again.
    if (s.maximised) s.saved_x = wx, s.saved_y = wy;
    QVESetWindowPos(wx + (ww - START_SCREEN_WIDTH - border_w) / 2,
                    wy + (wh - START_SCREEN_HEIGHT - border_h) / 2, START_SCREEN_WIDTH + border_w,
                    START_SCREEN_HEIGHT + border_h);
    ShowQVEWindow(own_frame(), 4);
    pxView(0, 0, START_SCREEN_WIDTH - 1, START_SCREEN_HEIGHT - 1);
    draw_picture_file("Startup1.bmp");
    pxFlsh();
    // Step_Start_Screen draws nothing until this is set. Starting step at 1 also discards steps
    // counted before the screen was open.
    s.open = 1;
    s.step = 1;
    Read_Start_Animation_Flag();
    Load_Start_Pictures();
}

// The setters only store; the next Step_Start_Screen shows the new state. Texts are copied and cut
// to their field, so the caller's buffer need not last.
void Set_Start_Progress(int n) { Start_Screen.progress = n; }
void Set_Start_Status_Text(const char* text) {
    copy_text(Start_Screen.status, sizeof Start_Screen.status, text);
}
void Set_Start_Software_Text(const char* text) {
    copy_text(Start_Screen.software, sizeof Start_Screen.software, text);
}
void Set_Start_OS_Text(const char* text) {
    copy_text(Start_Screen.os, sizeof Start_Screen.os, text);
}

// Fades from the first picture to the second up to t = 20, then on to the third. At t = 10 both
// weigh one half, at 20 the second stands alone, at 21 the third comes in with 0.05, and at 40 it
// stands alone.
void Draw_Start_Fade(int t) {
    const unsigned char* from = t <= 20 ? Start_Screen.pictures[0] : Start_Screen.pictures[1];
    const unsigned char* to = t <= 20 ? Start_Screen.pictures[1] : Start_Screen.pictures[2];
    // A missing picture leaves the screen as it is, so the start goes on without this part of the
    // fade.
    if (!from || !to) return;
    const float w = 0.05f * float(t <= 20 ? t : t - 20);
    const float v = 1.0f - w;
    for (int y = 0; y < START_SCREEN_HEIGHT; ++y) {
        const size_t row = size_t(y) * START_SCREEN_WIDTH * 3;
        for (int x = 0; x < START_SCREEN_WIDTH; ++x) {
            const unsigned char* a = from + row + size_t(x) * 3;
            const unsigned char* b = to + row + size_t(x) * 3;
            pxFgc(Nearest_RGB_Color(int(w * b[0] + v * a[0]), int(w * b[1] + v * a[1]),
                                    int(w * b[2] + v * a[2])));
            pxDot(x, y);
        }
    }
}

void Draw_Start_Cloud_Frame(int f) {
    const unsigned char* back = Start_Screen.pictures[2];
    const unsigned char* cloud = Start_Screen.cloud;
    if (!back || !cloud) return;
    // The cloud's weight follows half a sine wave: 0 at f = 0, full at f = 30 and back to 0 at f =
    // 60.
    const double w = std::sin(f * M_PI / 60.0);
    for (int r = 0; r < START_CLOUD_HEIGHT; ++r) {
        const int y = 10 + r;
        for (int c = 0; c < START_CLOUD_WIDTH; ++c) {
            const unsigned char* p = cloud + (size_t(r) * START_CLOUD_WIDTH + size_t(c)) * 3;
            // Exactly this green marks the places around the cloud; they are left out, so the
            // background already on the screen stays.
            if (p[0] == 0 && p[1] == 128 && p[2] == 0) continue;
            // The cloud moves 6 pixels a frame: its left edge is at 315 for f = 0 and at 495 for f
            // = 30. x has to stay below START_SCREEN_WIDTH, because it also indexes the background
            // picture.
            const int x = 315 + 6 * f + c;
            const unsigned char* b = back + (size_t(y) * START_SCREEN_WIDTH + size_t(x)) * 3;
            pxFgc(Nearest_RGB_Color(int((1 - w) * b[0] + w * p[0]), int((1 - w) * b[1] + w * p[1]),
                                    int((1 - w) * b[2] + w * p[2])));
            pxDot(x, y);
        }
    }
}

void Step_Start_Screen() {
    START_SCREEN_STATE& s = Start_Screen;
    // The step counts on even when nothing is drawn, which lets the loop in Close_Start_Screen
    // come to its end. Calls after the last step return at once.
    const int t = s.step++;
    if (t > START_SCREEN_STEPS || !s.open) return;
    const int update = pxBuff(-1);
    if (s.animation_flag) Draw_Start_Fade(t);
    // The fade repaints every pixel, so the boxes and texts have to be drawn again after it in
    // each step. Without the animation they are still drawn, apart from the status text.
    draw_progress_boxes();
    if (s.animation_flag && s.status[0]) {
        Pop_RFont(4102);
        pxFgc(Nearest_RGB_Color(0, 0, 0));
        pxText(465, 416, s.status, int(std::strlen(s.status)));
        Push_RFont();
    }
    draw_information_line("Software:", s.software, 333);
    draw_information_line("OS:", s.os, 388);
    // Giving back the buffering shows the step: one flush a step.
    pxBuff(update);
    Start_Screen_Pause(30);
}

void Close_Start_Screen() {
    START_SCREEN_STATE& s = Start_Screen;
    // Also makes a second call harmless, since open is cleared at the end. The steps not yet taken
    // are then run through, so a fast start still shows the whole fade.
    if (!s.open) return;
    while (s.step <= START_SCREEN_STEPS) Step_Start_Screen();
    if (s.animation_flag && s.cloud && s.pictures[2]) {
        for (int f = 0; f < START_CLOUD_FRAMES; ++f) {
            const int update = pxBuff(-1);
            // The whole picture is drawn again for each frame to wipe out the cloud at its
            // previous place.
            draw_picture_file("Startup3.bmp");
            Draw_Start_Cloud_Frame(f);
            pxBuff(update);
            Start_Screen_Pause(15);
        }
    }
    QVESetWindowPos(s.saved_x, s.saved_y, s.saved_w, s.saved_h);
    if (s.maximised) ShowQVEWindow(own_frame(), 2);
    // The sizes go back before the sheet base and the view are set, because both are computed from
    // them.
    NPIXEL_X = s.saved_npixel_x;
    NPIXEL_Y = s.saved_npixel_y;
    Set_Prop_Sheet_Screen_Base(1, 1, NPIXEL_X - 8, NPIXEL_Y - 28);
    pxView(0, 0, NPIXEL_X - 1, NPIXEL_Y - 1);
    free_pictures();
    s.open = 0;
}
