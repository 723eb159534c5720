// Start-up as the user sees it: the window, the pointer, the fade-in and the greeting.
#include "tests/e2e/harness.h"

#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <string>

namespace {

constexpr int pointerStartX = 450;
constexpr int pointerStartY = 350;

class StartupE2e : public E2eTest {};
class StartupWindowE2e : public WindowE2e {};

// The compositing word shows 5 s after start for 3 s in the greeting's line, and only where a
// compositor keeps the full-screen window redirected (picom) or paints every window (Wayland);
// "hidden": once shown again, the window hidden by its frame from before 5 s until past 8 s.
TEST_P(StartupWindowE2e,
       FullScreenOnThePointersMonitorWithThePointerHiddenAt450By350AndNoWordUnlessComposited) {
    int eventBase, errorBase;
    ASSERT_TRUE(XFixesQueryExtension(display, &eventBase, &errorBase));
    // Before the program runs the server shows its own cursor, so the check below can fail.
    ASSERT_FALSE(cursorIsInvisible());
    startSnapwit();
    ASSERT_TRUE(waitForFullScreen(10.0));
    EXPECT_EQ(bypassHint(), 1);

    int pointerX = -1, pointerY = -1;
    auto pointerAtStart = [&] {
        Window root, child;
        int winX, winY;
        unsigned mask;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &pointerX, &pointerY,
                      &winX, &winY, &mask);
        pointerX -= monitor.x;
        pointerY -= monitor.y;
        return pointerX == pointerStartX && pointerY == pointerStartY;
    };
    // Warped again once a window manager has moved the window, so this may take a moment.
    EXPECT_TRUE(waitFor(pointerAtStart, 10.0, 5)) << "pointer at " << pointerX << "," << pointerY;
    EXPECT_TRUE(waitFor([&] { return cursorIsInvisible(); }, 10.0, 5)) << "the cursor shows";

    // The line goes dark when the greeting's 3 s are over; watched until the clock is surely past
    // 7 s, or where the word is due, until it shows.
    bool due = std::string(GetParam()).find("picom") != std::string::npos ||
               !waylandSession.empty();
    bool hidden = variant == "hidden";
    if (hidden) {  // as some window managers hide a window, which freeglut goes on drawing
        if (sinceSpawn() > 4.5) GTEST_SKIP() << "started too slowly to hide it before 5 s";
        XUnmapWindow(display, topLevelOf(display, snapwitWindow));
        XSync(display, False);
        waitUntilSinceWindow(8.5);
        XIconifyWindow(display, snapwitWindow, DefaultScreen(display));  // then back, frame and all
        XWindowAttributes state;
        waitFor([&] { return XGetWindowAttributes(display, snapwitWindow, &state) &&
                             state.map_state == IsUnmapped; }, responseSeconds);
        XMapWindow(display, snapwitWindow);
    }
    waitUntilSinceWindow(3.0);
    bool dark = false;
    bool word = waitFor(
        [&] {
            dark = dark || grab(onMonitor(layout::statusLine)).maxBrightness() < 30;
            return drawnAsText(grab(onMonitor(layout::pastGreeting)).lit());  // not a glow
        },
        (due ? 8.0 + responseSeconds : 7.5) + (hidden ? 3.5 : 0.0) - sinceWindow());
    EXPECT_TRUE(dark || hidden) << "the greeting stays";
    EXPECT_EQ(word, due) << (due ? "no compositing word" : "a status message unasked for");
    quickExit();
}

INSTANTIATE_TEST_SUITE_P(Desktops, StartupWindowE2e,
                         ::testing::Values("bare", "openbox", "openbox-picom", "bare@mixed",
                                           "openbox@two", "mutter-wayland", "kwin-wayland",
                                           "bare@mixed -display", "openbox-picom hidden"),
                         desktopName);

TEST_F(StartupE2e, FadesInOverTwoSecondsThenShowsTheCountLinesInWhite) {
    startSnapwit();
    // The first frames are dimmed by the fade-in quad: white text no brighter than the clock's
    // time allows, which is less than the time since the spawn. A start slower than the fade-in
    // has no dimmed frame to show, and the bound then holds of itself.
    Picture first;
    ASSERT_TRUE(waitFor(
        [&] {
            first = grab(layout::countLines);
            return first.maxBrightness() > 10;
        },
        10.0, 1));
    double firstSeen = sinceSpawn();
    EXPECT_LE(first.maxBrightness(), 255 * firstSeen / 2 + 10)
        << "first seen " << firstSeen << " s after the spawn";

    // Quiet pictures: past 3 s a flash may light the left of the count lines.
    waitPastFadeIn(0.2);
    Picture lines;  // awaited: a busy machine may still show a frame from before the fade's end
    auto white = [&] { return (lines = grabQuiet(layout::countLines)).maxBrightness() >= 240; };
    EXPECT_TRUE(waitFor(white, responseSeconds)) << "brightness " << lines.maxBrightness();
    EXPECT_GT(lines.lit(), 200);
    EXPECT_EQ(grabQuiet(layout::leftOfCountLines).count([](Pixel p) { return !isDark(p); }), 0)
        << "the count lines start at three quarters of the width";
    // Three lines of text, one under the other.
    EXPECT_GT(grab(layout::triesNumber).lit(), 10);
    EXPECT_GT(grab(layout::earlyNumber).lit(), 10);
    EXPECT_GT(grab(layout::missesNumber).lit(), 10);
    quickExit();
}

// The greeting's own 3 seconds can be over before a slow start shows a frame, so its line is
// checked once the clock is surely past them, and a key's message, kept for the same time by the
// same printer, is watched from the press: v's "Camera 2: Manual Mouse/Arrow Key Control".
TEST_F(StartupE2e, GreetingIsGoneAfterThreeSecondsAndAKeysMessageShowsAtTheTopLeftForThree) {
    startSnapwit();
    auto dark = [&] { return grab(layout::statusLine).maxBrightness() < 30; };
    waitUntilSinceWindow(3.1);
    EXPECT_TRUE(waitFor(dark, responseSeconds)) << "the greeting stays after 3 s";
    character('v');
    auto pressed = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitFor([&] { return grab(layout::statusLine).lit() > 200; }, responseSeconds))
        << "no message at the top left";
    EXPECT_TRUE(waitFor(dark, 3.0 + responseSeconds)) << "the message stays";
    auto shown = std::chrono::steady_clock::now() - pressed;
    EXPECT_GE(std::chrono::duration<double>(shown).count(), 2.5) << "the message went early";
    quickExit();
}

}  // namespace
