// The program's only GLX and X11 calls, and the POSIX ones the standard library lacks.
#include "app/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
// Xlib's extension hooks; its min and max macros would hide the standard library's.
#include <X11/Xlibint.h>
#undef min
#undef max

#include "app/clock.h"
#include "app/swap_interval.h"

namespace {

using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned int);

const char* displayName = nullptr;  // -display's name; null for the default, $DISPLAY
bool xErrorSeen = false;  // an X error came while errors were being caught
int fullScreenByWindowManager = -1;  // -1 until asked; then 1 or 0 for the program's whole run

// The server's stamps of left presses in the window, on GLUT's clock, oldest first: kept as Xlib
// reads each event off the connection, taken as the toolkit reports it.
constexpr int pressStampRoom = 16;
constexpr int pressStampReadTries = 8;
int pressStamps[pressStampRoom];
int pressStampCount = 0;
Window stampedWindow = None;
unsigned stampAtGlutZero = 0;  // the server's time at GLUT's reading 0
using EventConverter = Bool (*)(Display*, XEvent*, xEvent*);
using CookieConverter = Bool (*)(Display*, XGenericEventCookie*, xEvent*);
EventConverter previousButtonConverter = nullptr;
CookieConverter previousCookieConverter = nullptr;

// glXGetProcAddressARB with the shared look-up's types.
GlProc lookUpGlx(const char* name) {
    return glXGetProcAddressARB((const GLubyte*)name);
}

// Notes an error that the request being made may cause, instead of the default's exit.
int noteXError(Display*, XErrorEvent*) {
    xErrorSeen = true;
    return 0;
}

// RandR 1.5's monitors: the outputs in use, with the primary marked.
int readRandrMonitors(Display* display, Monitor* monitors) {
    int eventBase, errorBase, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105)
        return 0;
    int count = 0;
    XRRMonitorInfo* list = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (list == nullptr) return 0;
    int kept = 0;
    for (int i = 0; i < count && kept < maxMonitors; i++)
        if (list[i].width > 0 && list[i].height > 0)
            monitors[kept++] = {{list[i].x, list[i].y, list[i].width, list[i].height},
                                list[i].primary != 0};
    XRRFreeMonitors(list);
    return kept;
}

// Xinerama's screens, in the order the window manager convention numbers monitors; no primary.
int readXineramaMonitors(Display* display, Monitor* monitors) {
    int count = 0;
    XineramaScreenInfo* list = XineramaIsActive(display) ? XineramaQueryScreens(display, &count)
                                                         : nullptr;
    if (list == nullptr) return 0;
    int kept = 0;
    for (int i = 0; i < count && kept < maxMonitors; i++)
        monitors[kept++] = {{list[i].x_org, list[i].y_org, list[i].width, list[i].height}, false};
    XFree(list);
    return kept;
}

// The monitors: RandR's, else Xinerama's, else the whole screen as one.
int readMonitors(Display* display, Monitor* monitors) {
    int count = readRandrMonitors(display, monitors);
    if (count == 0) count = readXineramaMonitors(display, monitors);
    if (count > 0) return count;
    int screen = DefaultScreen(display);
    monitors[0] = {{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)}, true};
    return 1;
}

// The monitor chosen for a point, or for the pointer's place: on the window's connection, or
// before the window exists on one of its own.
ScreenArea chooseMonitorArea(bool atPointer, int x, int y) {
    Display* display = glXGetCurrentDisplay();
    Display* own = display != nullptr ? nullptr : XOpenDisplay(displayName);
    if (own != nullptr) display = own;
    if (display == nullptr) return {0, 0, 0, 0};
    Monitor monitors[maxMonitors];
    int count = readMonitors(display, monitors);
    bool known = true;
    if (atPointer) {
        Window root, child;
        int windowX, windowY;
        unsigned int buttons;
        // False when the pointer is on another screen of the display.
        known = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX,
                              &windowY, &buttons);
    }
    ScreenArea area = monitors[chooseMonitor(monitors, count, known, x, y)].area;
    if (own != nullptr) XCloseDisplay(own);
    return area;
}

// Up to `count` 32-bit values of a window's property of that type (cardinals, atoms, windows), as
// longs; how many there were.
unsigned long readProperty32(Display* display, Window window, const char* name, Atom type,
                             long* values, unsigned long count) {
    Atom gotType = None;
    int format = 0;
    unsigned long got = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, (long)count,
                           False, type, &gotType, &format, &got, &after, &data) != Success)
        return 0;
    if (gotType != type || format != 32) got = 0;
    for (unsigned long i = 0; i < got && i < count; i++) values[i] = ((long*)data)[i];
    if (data != nullptr) XFree(data);
    return got < count ? got : count;
}

// True when the window manager's list of what it supports, _NET_SUPPORTED, names the atom.
bool windowManagerSupports(Display* display, const char* name) {
    constexpr unsigned long maxSupported = 4096;
    long supported[maxSupported];
    unsigned long count = readProperty32(display, DefaultRootWindow(display), "_NET_SUPPORTED",
                                         XA_ATOM, supported, maxSupported);
    Atom wanted = XInternAtom(display, name, False);
    for (unsigned long i = 0; i < count; i++)
        if ((Atom)supported[i] == wanted) return true;
    return false;
}

// The window that _NET_SUPPORTING_WM_CHECK names on a window, or None.
Window supportingWindow(Display* display, Window on) {
    long named = None;
    xErrorSeen = false;
    XErrorHandler previous = XSetErrorHandler(noteXError);  // the named window may be gone
    readProperty32(display, on, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &named, 1);
    XSync(display, False);
    XSetErrorHandler(previous);
    return xErrorSeen ? None : (Window)named;
}

// The Xinerama index of the screen with this area, which the window manager convention counts
// monitors by; -1 when there is none.
int xineramaIndex(Display* display, const ScreenArea& area) {
    Monitor screens[maxMonitors];
    int count = readXineramaMonitors(display, screens);
    for (int i = 0; i < count; i++) {
        const ScreenArea& s = screens[i].area;
        if (s.x == area.x && s.y == area.y && s.width == area.width && s.height == area.height)
            return i;
    }
    return -1;
}

// True when the X server is Xwayland: by its extension, or, before it had one, by the names of
// its outputs.
bool serverIsXwayland(Display* display) {
    int opcode, eventBase, errorBase;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &eventBase, &errorBase)) return true;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return false;
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; i++) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr) continue;
        found = std::strncmp(output->name, "XWAYLAND", 8) == 0;
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

// The window's ancestor that is a child of the root: a window manager's frame, or the window.
Window topLevelOf(Display* display, Window window) {
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == None) return window;
        window = parent;
    }
}

// True when a compositor has the window drawn off screen: only then does Composite name its
// pixmap; otherwise the request fails with BadMatch.
bool isRedirected(Display* display, Window window) {
    int eventBase, errorBase, major = 0, minor = 2;
    if (!XCompositeQueryExtension(display, &eventBase, &errorBase) ||
        !XCompositeQueryVersion(display, &major, &minor) || major * 100 + minor < 2)
        return false;
    XSync(display, False);
    xErrorSeen = false;
    XErrorHandler previous = XSetErrorHandler(noteXError);
    Pixmap pixmap = XCompositeNameWindowPixmap(display, window);
    XSync(display, False);
    bool redirected = !xErrorSeen;
    if (redirected) XFreePixmap(display, pixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    return redirected;
}

// Whole milliseconds of the monotonic clock, as GLUT and Linux X servers count them.
unsigned monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (unsigned)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Keeps the stamp of a left press in the window; the oldest goes when there is no room.
void keepPressStamp(Window window, unsigned button, Time time) {
    if (window != stampedWindow || button != Button1) return;
    if (pressStampCount == pressStampRoom) {
        std::memmove(pressStamps, pressStamps + 1, sizeof pressStamps - sizeof pressStamps[0]);
        pressStampCount -= 1;
    }
    pressStamps[pressStampCount++] = glutMillisecondsOfStamp((unsigned)time, stampAtGlutZero);
}

// Xlib's converter of a core ButtonPress, then its stamp kept. Called with the display locked:
// no Xlib calls here.
Bool convertButtonPress(Display* display, XEvent* event, xEvent* wire) {
    Bool kept = previousButtonConverter(display, event, wire);
    if (kept && event->type == ButtonPress)
        keepPressStamp(event->xbutton.window, event->xbutton.button, event->xbutton.time);
    return kept;
}

// XInput2's converter, then the stamp of a button press kept: the toolkit selects these events,
// and the server then sends no core ones to it. Without XInput2's converter, Xlib drops them.
Bool convertXInputEvent(Display* display, XGenericEventCookie* cookie, xEvent* wire) {
    Bool kept =
        previousCookieConverter != nullptr && previousCookieConverter(display, cookie, wire);
    if (kept && cookie->evtype == XI_ButtonPress && cookie->data != nullptr) {
        const XIDeviceEvent* press = (const XIDeviceEvent*)cookie->data;
        keepPressStamp(press->event, (unsigned)press->detail, press->time);
    }
    return kept;
}

// True for the PropertyNotify of a window of our own.
Bool isPropertyNotifyOf(Display*, XEvent* event, XPointer window) {
    return event->type == PropertyNotify && event->xproperty.window == (Window)window;
}

// The server's time now, from a round trip: a property changed on a window of our own, which no
// one sees, comes back as a PropertyNotify that carries it.
Time readServerTime(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    Window window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0,
                                  InputOnly, CopyFromParent, CWEventMask, &attributes);
    unsigned char none = 0;
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &none, 0);
    XEvent event;
    XIfEvent(display, &event, isPropertyNotifyOf, (XPointer)window);
    XDestroyWindow(display, window);
    return event.xproperty.time;
}

// True when the server stamps with the monotonic clock that GLUT reads, and then the server's time
// at GLUT's reading 0: the monotonic clock less GLUT's count, read in one millisecond.
bool serverStampsOnGlutClock(Display* display, unsigned* atGlutZero) {
    unsigned before = monotonicMilliseconds();
    unsigned server = (unsigned)readServerTime(display);
    if (!stampWithin(server, before, monotonicMilliseconds())) return false;
    for (int i = 0; i < pressStampReadTries; i++) {
        unsigned first = monotonicMilliseconds();
        int glut = glutGet(GLUT_ELAPSED_TIME);
        if (monotonicMilliseconds() != first) continue;
        *atGlutZero = first - (unsigned)glut;
        return true;
    }
    return false;
}

// A window manager request about the window: a client message to the root window.
void sendToWindowManager(Display* display, Window window, const char* type, const long* data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    for (int i = 0; i < 5; i++) event.xclient.data.l[i] = data[i];
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

}  // namespace

// The extensions usable with the current window, not the client library's own list, which names
// extensions that the driver in use may not support.
void turnOffSwapWait() {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) return;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    GlProc setter = nullptr;
    switch (findSwapControl(extensions, glxSwapControls, lookUpGlx, setter)) {
        case 0: ((SwapIntervalExt)setter)(display, glXGetCurrentDrawable(), 0); break;  // EXT
        case 1: ((SwapIntervalMesa)setter)(0); break;  // MESA
        default: break;
    }
}

// The window manager convention _NET_WM_BYPASS_COMPOSITOR: 1 asks to bypass the compositor; no
// value leaves the choice to it, so that a window never stops the whole desktop's compositing.
void askCompositorBypass(bool fullScreen) {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0) return;
    Atom hint = XInternAtom(display, "_NET_WM_BYPASS_COMPOSITOR", False);
    if (fullScreen) {
        long bypass = 1;
        XChangeProperty(display, window, hint, XA_CARDINAL, 32, PropModeReplace,
                        (unsigned char*)&bypass, 1);
    } else {
        XDeleteProperty(display, window, hint);
    }
    XFlush(display);
}

// The installed command (a shell script) chooses the folder on Linux.
void enterDataFolder() {}

// The last -display with a name after it wins, as in the toolkit.
void noteDisplayName(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], "-display") == 0) displayName = argv[i + 1];
}

ScreenArea monitorUnderPointer() {
    return chooseMonitorArea(true, 0, 0);
}

ScreenArea monitorAt(int x, int y) {
    return chooseMonitorArea(false, x, y);
}

// As freeglut decides once at start: a window manager that proves itself through
// _NET_SUPPORTING_WM_CHECK and lists full screen among its _NET_WM_STATE values.
bool windowManagerDoesFullScreen() {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) return false;
    if (fullScreenByWindowManager < 0) {
        Window check = supportingWindow(display, DefaultRootWindow(display));
        fullScreenByWindowManager = check != None && supportingWindow(display, check) == check &&
                                    windowManagerSupports(display, "_NET_WM_STATE") &&
                                    windowManagerSupports(display, "_NET_WM_STATE_FULLSCREEN");
    }
    return fullScreenByWindowManager == 1;
}

// _NET_WM_FULLSCREEN_MONITORS, with the monitor as all four edges.
void askFullScreenOn(const ScreenArea& monitor) {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0) return;
    if (!windowManagerSupports(display, "_NET_WM_FULLSCREEN_MONITORS")) return;
    int index = xineramaIndex(display, monitor);
    if (index < 0) return;
    const long edges[5] = {index, index, index, index, 1};  // the last: from an application
    sendToWindowManager(display, window, "_NET_WM_FULLSCREEN_MONITORS", edges);
}

// _NET_WM_STATE's add of full screen, as the toolkit sends it.
void askFullScreenAgain() {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0) return;
    const long add = 1;
    const long request[5] = {add, (long)XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False), 0,
                             1, 0};  // the fourth: from an application
    sendToWindowManager(display, window, "_NET_WM_STATE", request);
}

// Viewable: the window and every window it is in are mapped.
bool windowIsViewable() {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    XWindowAttributes attributes;
    return display != nullptr && window != 0 &&
           XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// A compositing manager owns the selection _NET_WM_CM_S<screen>; some (KWin, Mutter, picom told
// to) stop redirecting a full-screen window, which then reaches the screen directly.
bool compositorDelaysPicture() {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0) return false;
    if (serverIsXwayland(display)) return true;
    char selection[32];
    std::snprintf(selection, sizeof selection, "_NET_WM_CM_S%d", DefaultScreen(display));
    if (XGetSelectionOwner(display, XInternAtom(display, selection, False)) == None) return false;
    return isRedirected(display, topLevelOf(display, window));
}

// Chains the press converters to Xlib's and XInput2's on the toolkit's connection, once.
void startPressStamps() {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0 || stampedWindow != None) return;
    if (!serverStampsOnGlutClock(display, &stampAtGlutZero)) return;
    stampedWindow = window;
    previousButtonConverter = XESetWireToEvent(display, ButtonPress, convertButtonPress);
    int opcode, event, error;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return;
    previousCookieConverter = XESetWireToEventCookie(display, opcode, convertXInputEvent);
}

bool takePressStamp(int* glutMilliseconds) {
    if (pressStampCount == 0) return false;
    *glutMilliseconds = pressStamps[0];
    pressStampCount -= 1;
    std::memmove(pressStamps, pressStamps + 1, pressStampCount * sizeof pressStamps[0]);
    return true;
}

void dropPressStamps() {
    pressStampCount = 0;
}

// Xft.dpi from the X resource database, which desktops set to their scale (192 at 200 %). Read
// from the root window now, since Xlib's copy dates from when the connection was opened.
float desktopDotsPerInch() {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) return 0.0f;
    Atom type = None;
    int format = 0;
    unsigned long length = 0, after = 0;
    unsigned char* resources = nullptr;
    constexpr long maxResourceWords = 1 << 16;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0,
                           maxResourceWords, False, XA_STRING, &type, &format, &length, &after,
                           &resources) != Success)
        return 0.0f;
    XrmInitialize();
    XrmDatabase database = type == XA_STRING && format == 8 && resources != nullptr
                               ? XrmGetStringDatabase((const char*)resources)
                               : nullptr;
    if (resources != nullptr) XFree(resources);
    char* resourceType = nullptr;
    XrmValue value{};
    char text[32] = "";
    if (database != nullptr &&
        XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &resourceType, &value) &&
        value.addr != nullptr)
        std::snprintf(text, sizeof text, "%.*s", (int)std::min(value.size, 31u), value.addr);
    if (database != nullptr) XrmDestroyDatabase(database);
    return std::strtof(text, nullptr);
}

// The monitor, cut to _NET_WORKAREA's rectangle for the current desktop where the window manager
// sets one; the rectangle spans all monitors, so it is only ever a cut.
ScreenArea workAreaAt(int x, int y) {
    ScreenArea monitor = monitorAt(x, y);
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) return monitor;
    Window root = DefaultRootWindow(display);
    long desktop = 0;
    readProperty32(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, &desktop, 1);
    constexpr unsigned long maxDesktops = 64;
    long areas[4 * maxDesktops];
    unsigned long count =
        readProperty32(display, root, "_NET_WORKAREA", XA_CARDINAL, areas, 4 * maxDesktops);
    if (desktop < 0 || (unsigned long)desktop >= maxDesktops || 4 * desktop + 4 > (long)count)
        return monitor;
    const long* area = areas + 4 * desktop;
    long left = std::max<long>(monitor.x, area[0]), top = std::max<long>(monitor.y, area[1]);
    long right = std::min<long>(monitor.x + monitor.width, area[0] + area[2]);
    long bottom = std::min<long>(monitor.y + monitor.height, area[1] + area[3]);
    if (right <= left || bottom <= top) return monitor;
    return {(int)left, (int)top, (int)(right - left), (int)(bottom - top)};
}

// _NET_FRAME_EXTENTS: left, right, top and bottom.
void windowFrameSize(int& width, int& height) {
    width = height = 0;
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    long edges[4] = {0, 0, 0, 0};
    if (display == nullptr || window == 0 ||
        readProperty32(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, edges, 4) != 4)
        return;
    width = (int)(edges[0] + edges[1]);
    height = (int)(edges[2] + edges[3]);
}

// Opens without waiting, so that a pipe with no writer cannot block, then asks the open file
// itself what it is, so that nothing can swap the name for another kind of file in between.
// Waiting matters to no read of a regular file.
std::FILE* openRegularFile(const char* fileName) {
    int descriptor = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status;
    std::FILE* file = nullptr;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) file = fdopen(descriptor, "rb");
    if (!file) close(descriptor);
    return file;
}
