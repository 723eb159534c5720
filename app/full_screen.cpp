// The requests for full screen or a window of a size, carried out over the frames that follow.
#include "app/full_screen.h"

#include <GL/freeglut.h>

#include "app/clock.h"
#include "app/platform.h"
#include "app/scale.h"
#include "app/window.h"

namespace {

// What the last request asked for: full screen, or a window of the wanted size. freeglut without
// a window manager carries out a request made before it has finished the one before badly: leaving
// full screen, it first restores the size from before full screen, a step of its own that runs
// one loop later and undoes a full-screen request made meanwhile; and the size asked for on the
// way out is lost. So a request waits for the reshape of the one before, and after a reshape the
// next frame, once freeglut's own steps are done, asks again, a bounded number of times, until the
// window is what the last request wanted. The wait is clock time, longer than a window manager
// takes to answer, so that a request never crosses the answer to the one before, at any frame rate.
constexpr int windowRequestRetries = 3;
constexpr int reshapeWaitMilliseconds = 1000;
bool fullScreenWanted = true;
int wantedWidth = 0;
int wantedHeight = 0;
bool waitingForReshape = false;
long long requestMilliseconds = 0;  // clock reading when the awaited request was made
bool windowCheckDue = false;
int windowRequestRetriesLeft = 0;
// Full screen fills one monitor: at start-up the one under the pointer, later the one the window
// is on. Without a window manager freeglut's full screen would cover the whole X screen, every
// monitor, so the program places and sizes the window itself and freeglut never enters it.
ScreenArea fullScreenArea = {0, 0, 0, 0};
bool pointerPlaced = false;

// X11 window managers give the window's frame only once it has one, out of full screen: the
// window's size is checked once more then, for the side it was asked for.
bool windowFitDue = false;
int windowFitSide = 0;

// True when the window is what the last request wanted.
bool windowIsWanted() {
    bool full = glutGet(GLUT_FULL_SCREEN) != 0;
    if (!fullScreenWanted)
        return !full && windowWidth == wantedWidth && windowHeight == wantedHeight;
    return (full || !windowManagerDoesFullScreen()) && windowWidth == fullScreenArea.width &&
           windowHeight == fullScreenArea.height && glutGet(GLUT_WINDOW_X) == fullScreenArea.x &&
           glutGet(GLUT_WINDOW_Y) == fullScreenArea.y;
}

// Asks for full screen on the chosen monitor: of the window manager, or by placing the window.
void askForFullScreen() {
    if (windowManagerDoesFullScreen()) {
        askFullScreenOn(fullScreenArea);
        // freeglut counts the window full screen as soon as it has sent its request, which the
        // window manager may have dropped: this runs only while the window is not the monitor.
        if (!glutGet(GLUT_FULL_SCREEN))
            glutFullScreen();
        else
            askFullScreenAgain();
    } else {
        glutPositionWindow(fullScreenArea.x, fullScreenArea.y);
        glutReshapeWindow(fullScreenArea.width, fullScreenArea.height);
    }
}

// Makes the request for the wanted window, if it is not on its way already, and awaits its
// reshape before the next one.
void askForWantedWindow() {
    if (windowIsWanted()) return;
    if (fullScreenWanted)
        askForFullScreen();
    else
        glutReshapeWindow(wantedWidth, wantedHeight);
    waitingForReshape = true;
    requestMilliseconds = elapsedMilliseconds;
}

// Puts the pointer back at its start-up place in the window once the window has settled where it
// was asked to be, since a window manager moves the window after start-up.
void placePointerOnce() {
    if (pointerPlaced) return;
    pointerPlaced = true;
    glutWarpPointer(pointerStartX, pointerStartY);
}

// Starts on the way to the wanted window, unless a request is still on its way.
void startWindowRequest() {
    windowRequestRetriesLeft = windowRequestRetries;
    if (!waitingForReshape) askForWantedWindow();
}

// After a reshape, asks again for the wanted window if the toolkit gave another. A reshape that
// never comes (a window manager may ignore a request) is waited for a bounded time.
void retryWindowRequest() {
    if (waitingForReshape && elapsedMilliseconds - requestMilliseconds > reshapeWaitMilliseconds) {
        waitingForReshape = false;
        windowCheckDue = true;
    }
    if (!windowCheckDue || waitingForReshape) return;
    windowCheckDue = false;
    // Once there, later sizes are someone else's doing (a window manager, say): leave them be.
    if (windowIsWanted()) windowRequestRetriesLeft = 0;
    if (windowRequestRetriesLeft <= 0) {
        placePointerOnce();
        return;
    }
    windowRequestRetriesLeft -= 1;
    askForWantedWindow();
}

// Once the window out of full screen has settled in its frame, asks again for its side if the
// frame leaves it too little room: once, since a window manager may leave a window without one.
void fitWindowOnceFramed() {
    if (!windowFitDue || fullScreenWanted || waitingForReshape || windowRequestRetriesLeft > 0)
        return;
    requestWindowSide(windowFitSide);
    windowFitDue = false;
}

}  // namespace

// Once per frame: asks again while the window is not what the last request wanted, and for the
// f window's side once its frame shows.
void settleWindow() {
    retryWindowRequest();
    fitWindowOnceFramed();
}

// Fills the given monitor; one that could not be read stands for the whole screen, so that no
// window is ever sized 0 by 0.
void requestFullScreenOn(const ScreenArea& monitor) {
    fullScreenWanted = true;
    fullScreenArea = monitor;
    if (monitor.width <= 0 || monitor.height <= 0)
        fullScreenArea = {0, 0, glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT)};
    askCompositorBypass(true);
    startWindowRequest();
}

// Fills the monitor the window is on, which its centre tells: that of a window moved meanwhile,
// the primary one if its monitor is gone.
void requestFullScreen() {
    requestFullScreenOn(monitorAt(glutGet(GLUT_WINDOW_X) + windowWidth / 2,
                                  glutGet(GLUT_WINDOW_Y) + windowHeight / 2));
}

// Resizes the window, leaving full screen if need be.
void requestWindowSize(int width, int height) {
    fullScreenWanted = false;
    wantedWidth = width;
    wantedHeight = height;
    askCompositorBypass(false);
    startWindowRequest();
}

// After a reshape the next frame checks the window against the one wanted.
void noteWindowReshaped() {
    waitingForReshape = false;
    windowCheckDue = windowRequestRetriesLeft > 0;
}

// Full screen is wanted and no request for it is on its way any more.
bool fullScreenSettled() {
    return fullScreenWanted && !waitingForReshape && windowRequestRetriesLeft <= 0;
}

// A window of the side at the desktop's scale, within the work area of the monitor the window is
// on with the window manager's frame; asked for again once the frame shows, where it did not yet.
void requestWindowSide(int side) {
    int centreX = glutGet(GLUT_WINDOW_X) + windowWidth / 2;
    int centreY = glutGet(GLUT_WINDOW_Y) + windowHeight / 2;
    int frameAddsWidth = 0, frameAddsHeight = 0, width = 0, height = 0;
    windowFrameSize(frameAddsWidth, frameAddsHeight);
    fitWindowSize(side, workAreaAt(centreX, centreY), frameAddsWidth, frameAddsHeight, width,
                  height);
    windowFitDue = frameAddsWidth == 0 && frameAddsHeight == 0 && windowManagerDoesFullScreen();
    windowFitSide = side;
    if (fullScreenWanted || width != wantedWidth || height != wantedHeight)
        requestWindowSize(width, height);
}
