/*
 * Drives the program under test through an X server: it connects only to displays with the XTest
 * extension, finds the program's mapped window by its title, reads pixels from the screen or a
 * window, reads single 32-bit window properties, and fakes key, button and pointer input. X errors
 * go to a handler that only records the last error code, so a failing request does not end the
 * test process. clearXErrors syncs before resetting, so errors from requests already sent are
 * counted first. Pixel checks judge brightness by the strongest channel.
 */
#include "tests/support/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

#include "tests/support/process.h"

namespace {

// isLit compares the brightest channel against this, so a pixel whose largest channel is 97 is lit
// and one at 96 is not.
constexpr int litThreshold = 96;
// isWhite needs every channel above this, not just the brightest.
constexpr int whiteThreshold = 180;
constexpr int connectPollMs = 20;
constexpr int frameDepth = 3;  // window managers put the program's window a few frames deep
// Shared by keepXError, lastXError and clearXErrors; it stays Success until an error arrives.
int lastErrorCode = Success;

// Returning 0 lets Xlib carry on; only the error code is kept.
int keepXError(Display*, XErrorEvent* error) {
    lastErrorCode = error->error_code;
    return 0;
}

// True when the window is titled "Snapwit".
bool hasSnapwitTitle(Display* display, Window window) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return false;
    bool titled = std::strcmp(name, "Snapwit") == 0;
    XFree(name);
    return titled;
}

// The mapped window titled "Snapwit" below `parent`, at most `depth` levels down, that holds no
// other window so titled: Mutter 44 and later give the frame around it the same title. `titled`
// tells whether any window there has the title, mapped or not.
Window findSnapwitWindowBelow(Display* display, Window parent, int depth, bool& titled) {
    Window root, grandparent, *children = nullptr, found = 0;
    unsigned count = 0;
    // A negative depth ends the descent, and a failed XQueryTree yields 0.
    if (depth < 0 || !XQueryTree(display, parent, &root, &grandparent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; i++) {
        bool titledBelow = false;
        // The subtree is searched before the child itself, so with a frame titled "Snapwit" around
        // a client titled "Snapwit", the frame sees titledBelow and is passed over, and the client
        // is returned.
        found = findSnapwitWindowBelow(display, children[i], depth - 1, titledBelow);
        bool own = hasSnapwitTitle(display, children[i]);
        titled = titled || titledBelow || own;
        XWindowAttributes attributes;
        // A child is taken only if nothing below it is titled, it has the title itself, and it is
        // viewable.
        if (!found && !titledBelow && own &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

int brightness(Pixel p) {
    return std::max(p.r, std::max(p.g, p.b));
}

bool isLit(Pixel p) {
    return brightness(p) > litThreshold;
}

bool isWhite(Pixel p) {
    return p.r > whiteThreshold && p.g > whiteThreshold && p.b > whiteThreshold;
}

Display* connectTo(const std::string& name, double timeoutSeconds) {
    // Installed before connecting, so errors on the new connection are only recorded.
    trapXErrors();
    Clock::time_point start = Clock::now();
    Display* display = nullptr;
    // Retries every 20 ms until the display opens or the timeout passes.
    while (!(display = XOpenDisplay(name.c_str())) && secondsSince(start) < timeoutSeconds)
        sleepMs(connectPollMs);
    int eventBase, errorBase, major, minor;
    // A display without XTest is closed and null is returned, since the input fakes need it.
    if (display && !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        display = nullptr;
    }
    return display;
}

XErrorHandler trapXErrors() {
    return XSetErrorHandler(keepXError);
}

int lastXError() {
    return lastErrorCode;
}

void clearXErrors(Display* display) {
    // The sync makes errors from earlier requests arrive before the code is reset.
    XSync(display, False);
    lastErrorCode = Success;
}

Window findSnapwitWindow(Display* display) {
    bool titled = false;
    return findSnapwitWindowBelow(display, DefaultRootWindow(display), frameDepth, titled);
}

Window topLevelOf(Display* display, Window window) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    // Climbs parents until the parent is the root or none, returning the window just below the
    // root; a failed query returns 0.
    while (XQueryTree(display, window, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
    return 0;
}

bool property32(Display* display, Window window, const char* name, Atom type, long& value) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one item; found needs the requested type, format 32 and exactly one item.
    bool found = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                                    type, &actualType, &format, &count, &after, &data) == Success &&
                 data && actualType == type && format == 32 && count == 1;
    if (found) value = ((long*)data)[0];
    if (data) XFree(data);
    return found;
}

bool readScreen(Display* display, Rect area, std::vector<Pixel>& pixels) {
    return readWindow(display, DefaultRootWindow(display), area, pixels);
}

bool readWindow(Display* display, Window window, Rect area, std::vector<Pixel>& pixels) {
    // Filled black first, so a failed capture still leaves a buffer of the right size.
    pixels.assign((size_t)area.width * area.height, Pixel{0, 0, 0});
    XImage* image = XGetImage(display, window, area.x, area.y,
                              (unsigned)area.width, (unsigned)area.height, AllPlanes, ZPixmap);
    if (!image) return false;
    for (int y = 0; y < area.height; y++)
        for (int x = 0; x < area.width; x++) {
            unsigned long value = XGetPixel(image, x, y);
            // The shifts fit a layout with red in bits 16 to 23 and green in bits 8 to 15.
            pixels[(size_t)y * area.width + x] = Pixel{(int)((value & image->red_mask) >> 16),
                                                       (int)((value & image->green_mask) >> 8),
                                                       (int)(value & image->blue_mask)};
        }
    XDestroyImage(image);
    return true;
}

void pressKey(Display* display, Window window, KeySym keysym, unsigned modifiers) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    int perCode = 0;
    KeySym* syms = code ? XGetKeyboardMapping(display, code, 1, &perCode) : nullptr;
    // Shift is held when the keysym is the keycode's second, shifted symbol rather than its first.
    bool shift = syms && perCode > 1 && syms[0] != keysym && syms[1] == keysym;
    if (syms) XFree(syms);
    // Focus moves to the window first so the faked key events reach it.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    std::vector<KeyCode> held;
    if (shift) held.push_back(XKeysymToKeycode(display, XK_Shift_L));
    if (modifiers & ControlMask) held.push_back(XKeysymToKeycode(display, XK_Control_L));
    // Modifiers go down before the key and come up after it.
    for (KeyCode modifier : held) XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (KeyCode modifier : held) XTestFakeKeyEvent(display, modifier, False, CurrentTime);
    XSync(display, False);
}

void fakeButton(Display* display, int number, bool down, Send send) {
    XTestFakeButtonEvent(display, (unsigned)number, down ? True : False, CurrentTime);
    // Synced waits until the server has handled the event; otherwise the request is only flushed.
    send == Send::synced ? (void)XSync(display, False) : (void)XFlush(display);
}

void movePointer(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

bool escapeTwice(Display* display, Window window, pid_t pid, double timeoutSeconds, int& status) {
    pressKey(display, window, XK_Escape);
    pressKey(display, window, XK_Escape);
    return waitForEnd(pid, timeoutSeconds, status);
}
