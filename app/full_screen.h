// The window's full-screen and windowed requests, carried out over the frames that follow: a
// window manager or the toolkit may not give what was asked at once.
#pragma once

#include "app/monitors.h"

void requestFullScreenOn(const ScreenArea& monitor);
void requestFullScreen();
void requestWindowSize(int width, int height);
// Once per frame: asks again while the window is not what the last request wanted.
void settleWindow();
void noteWindowReshaped();
bool fullScreenSettled();
