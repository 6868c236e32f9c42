// The busy animation and the sand clock. The animation draws from a thread
// of its own while the caller works without drawing: each frame is drawn
// whole under the back-buffer lock, and the stop waits for the thread to
// end, so that nothing is drawn after Stop_Animation has put the screen
// back.
#include "qvetoolbusy.h"
#include "qvetoolutil.h"

#include "plat/display.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int SQUARE = 84;
constexpr int FRAMES = 12;

struct Animation {
    std::thread thread;
    std::atomic<int> running{0};
    std::mutex mutex;
    std::condition_variable wake;
    int x = 0, y = 0;
};
Animation anim;

// The screen under the square, in the pixel layer's block format.
std::vector<unsigned char> saved_square() {
    int bpp = 0, bytes = 0;
    if (pxQSvR(anim.x, anim.y, anim.x + SQUARE - 1, anim.y + SQUARE - 1, &bpp, &bytes) != 0 ||
        bytes <= 0)
        return {};
    std::vector<unsigned char> buf(static_cast<size_t>(bytes));
    if (pxSvRc(anim.x, anim.y, anim.x + SQUARE - 1, anim.y + SQUARE - 1, buf.data()) != 0)
        return {};
    return buf;
}

void put_back(const std::vector<unsigned char>& under) {
    if (!under.empty())
        pxStRc(anim.x, anim.y, anim.x + SQUARE - 1, anim.y + SQUARE - 1, under.data());
}

void animation_thread() {
    plat_back_buffer_lock();
    std::vector<unsigned char> under = saved_square();
    plat_back_buffer_unlock();
    for (int k = 0; anim.running.load(); k = (k + 1) % FRAMES) {
        plat_back_buffer_lock();
        int mode = pxBuff(-1);
        put_back(under);
        pxDrawPartialTransparentDIB("Anima2.bmp", 1 + 85 * k, 1, SQUARE, SQUARE, anim.x, anim.y,
                                    anim.x + SQUARE - 1, anim.y + SQUARE - 1, 201, -1, 255, 255, 0);
        pxBuff(mode);
        pxFlsh();
        plat_back_buffer_unlock();
        std::unique_lock<std::mutex> lock(anim.mutex);
        anim.wake.wait_for(lock, std::chrono::milliseconds(100),
                           [] { return !anim.running.load(); });
    }
    plat_back_buffer_lock();
    put_back(under);
    pxFlsh();
    plat_back_buffer_unlock();
}

// The sand clock.
struct SandClock {
    int x, y;
    PX_COLOR background;
    int frame;
};
SandClock sand{};

} // namespace

void Start_Animation(int x, int y) {
    if (anim.thread.joinable()) return;
    if (x < 0 || y < 0) {
        PX_INFO info{};
        pxInfo(0, &info);
        x = info.width / 2 - 41;
        y = info.height / 2 - 41;
    }
    anim.x = x;
    anim.y = y;
    anim.running.store(1);
    anim.thread = std::thread(animation_thread);
}

void Stop_Animation() {
    if (!anim.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(anim.mutex);
        anim.running.store(0);
    }
    anim.wake.notify_all();
    anim.thread.join();
}

int Animation_Running() {
    return anim.thread.joinable() ? 1 : 0;
}

void Start_Sand_Clock(int x, int y, PX_COLOR background) {
    sand = {x, y, background, 0};
    Set_Timeout(0);
}

void Step_Sand_Clock() {
    if (!Timeout_Reached()) return;
    int fg = 0;
    pxQFgc(&fg);
    pxFgc(sand.background);
    pxRect(sand.x, sand.y, sand.x + 31, sand.y + 61);
    pxFgc(fg);
    pxDrawPartialTransparentDIB("animsandclock.bmp", 31 * sand.frame, 0, -1, -1, sand.x, sand.y,
                                sand.x + 31, sand.y + 61, 201, -1, 192, 192, 192);
    pxFlsh();
    sand.frame = (sand.frame + 1) % FRAMES;
    Set_Timeout(0.05);
}
