// The window's full-screen and windowed requests, carried out over the frames that follow: a
// window manager or the toolkit may not give what was asked at once.
#pragma once

#include "app/monitors.h"

void requestFullScreenOn(const ScreenArea& monitor);
void requestFullScreen();
void requestWindowSize(int width, int height);
// A window of a side at a scale of 1, grown with the desktop's scale and kept within the work area.
void requestWindowSide(int side);
// Once per frame: asks again while the window is not what the last request wanted.
void settleWindow();
void noteWindowReshaped();
bool fullScreenSettled();
