// Preloaded into the program by accuracy_robot: a display that waits for its retrace (--vsync), or
// a slow machine (--slow-frames, with SNAPWIT_SWAP_MS set). Llvmpipe on Xvfb never waits, so each
// swap here finishes the frame's drawing and sleeps, on CLOCK_MONOTONIC, until the next refresh of
// a 60 Hz display (the next multiple of 1/60 s), or until SNAPWIT_SWAP_MS milliseconds have passed
// since the swap before; only then does it swap, so the picture reaches the X server at that time.
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

constexpr std::int64_t nsPerSecond = 1000000000;
constexpr std::int64_t nsPerMs = 1000000;
constexpr std::int64_t refreshesPerSecond = 60;

// The first refresh strictly after a time, in nanoseconds on the monotonic clock.
std::int64_t nextRefresh(std::int64_t ns) {
    std::int64_t refresh = ns * refreshesPerSecond / nsPerSecond + 1;
    return refresh * nsPerSecond / refreshesPerSecond;
}

// The monotonic clock now, in nanoseconds.
std::int64_t monotonicNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (std::int64_t)now.tv_sec * nsPerSecond + now.tv_nsec;
}

// Sleeps until an absolute monotonic time, however many signals interrupt it.
void sleepUntil(std::int64_t when) {
    timespec t{(time_t)(when / nsPerSecond), (long)(when % nsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// SNAPWIT_SWAP_MS in nanoseconds, or 0 when it is not set (or not a positive number): 60 Hz sync.
std::int64_t swapPeriod() {
    const char* value = std::getenv("SNAPWIT_SWAP_MS");
    long ms = value ? std::strtol(value, nullptr, 10) : 0;
    return ms > 0 ? ms * nsPerMs : 0;
}

}  // namespace

// Finishes the frame, waits for the refresh or the slow frame's end, then swaps.
extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using SwapFunction = void (*)(Display*, GLXDrawable);
    static SwapFunction realSwap = (SwapFunction)dlsym(RTLD_NEXT, "glXSwapBuffers");
    static std::int64_t period = swapPeriod();
    static std::int64_t lastSwap = 0;
    glFinish();
    std::int64_t now = monotonicNow();
    sleepUntil(period ? (lastSwap ? lastSwap + period : now) : nextRefresh(now));
    lastSwap = monotonicNow();
    realSwap(display, drawable);
}
