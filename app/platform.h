// The few things GLUT and the standard library do not cover, one file per system:
// platform_x11.cpp (GLX, X11 and POSIX) and platform_windows.cpp (WGL and Win32). Both work on the
// window whose OpenGL context is current.
#pragma once

#include <cstdio>

#include "app/monitors.h"

// Asks the driver for swap interval 0, so that buffer swaps do not wait for the display's retrace.
void turnOffSwapWait();

// Asks a compositing window manager to let the window reach the screen without its delay while
// it fills the screen, and to treat it like any other window again when it does not.
void askCompositorBypass(bool fullScreen);

// Makes the folder with the program's font.bmp the working folder where the system leaves that to
// the program: on Windows, the program's own folder when the current one has no font.bmp. On Linux
// the installed command does it, and this does nothing.
void enterDataFolder();

// Keeps the display the command line names (-display), which the toolkit opens instead of the
// default one, so that the monitors are read there before the window exists. Called before
// glutInit, which takes the option out.
void noteDisplayName(int argc, char** argv);

// The monitor under the pointer, else the primary one. Before the window exists too; an empty
// area when the display cannot be read.
ScreenArea monitorUnderPointer();

// The monitor that holds a point of the desktop, else the primary one.
ScreenArea monitorAt(int x, int y);

// True when a window manager carries out the toolkit's full-screen request; without one the
// program places the window on the monitor itself.
bool windowManagerDoesFullScreen();

// Asks the window manager to fill the monitor when the window is in full screen, where it takes
// such requests; it may choose the monitor the window is on otherwise. Where the system takes no
// such request, moves the window onto the monitor itself.
void askFullScreenOn(const ScreenArea& monitor);

// Asks the window manager for full screen again, for a window the toolkit counts as full screen
// already: a window manager may drop the first request, as Mutter now and then does while it
// frames a new window. Where nothing drops it, does nothing.
void askFullScreenAgain();

// True when the window can be seen: not minimised, not on another workspace.
bool windowIsViewable();

// True when the full-screen window's picture still reaches the screen through a compositor,
// which shows it a refresh or two late: a compositing manager that keeps it redirected, or an X
// server that is a Wayland compositor's client.
bool compositorDelaysPicture();

// Starts keeping the time the system stamps on each left press in the window, where those stamps
// run on GLUT's clock: on X11, when a round trip shows that the server's clock is the monotonic
// one GLUT reads. Elsewhere, or on a server whose clock disagrees, it keeps none.
void startPressStamps();

// The stamp of the oldest left press the toolkit has yet to report, on GLUT's millisecond clock;
// false when there is none.
bool takePressStamp(int* glutMilliseconds);

// Forgets the stamps kept so far, for presses the toolkit will not report.
void dropPressStamps();

// The desktop's dots per inch on the window's display: Xft.dpi on X11, the window's DPI on
// Windows; 0 when the desktop does not say.
float desktopDotsPerInch();

// The part of the monitor holding a point that windows may fill: less the panels and docks that
// the window manager keeps clear.
ScreenArea workAreaAt(int x, int y);

// What the window manager's frame, its borders and title bar, adds to the window's width and
// height; 0 where it has none or does not say (X11 window managers say nothing in full screen).
void windowFrameSize(int& width, int& height);

// Opens a file for reading only if it is a regular file, without waiting on anything else: a
// named pipe or a device would block the program for good, and reading it would be of no use.
// Null for anything else, and for a file that cannot be opened.
std::FILE* openRegularFile(const char* fileName);
