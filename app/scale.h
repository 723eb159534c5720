// The desktop's scale: text, its offsets and the window grow with it on dense screens.
#pragma once

#include "app/monitors.h"

constexpr float baseDotsPerInch = 96.0f;  // a scale of 1
constexpr float maxScale = 4.0f;          // past any real screen: a broken setting

// 1 at 96 dots per inch, 2 at 192; read once when the window is created.
extern float displayScale;

// The scale for the desktop's dots per inch: 1 where it says nothing (0) or less than 96, and
// at most maxScale.
float scaleForDotsPerInch(float dotsPerInch);

// A pixel length at the desktop's scale: whole pixels for offsets, a float for text sizes.
int atScale(int pixels);
float atScale(float pixels);

// The window's size for a side at a scale of 1: the scaled side, cut to what the work area
// leaves once the window manager's frame (its borders and title bar) is added.
void fitWindowSize(int side, const ScreenArea& workArea, int frameWidth, int frameHeight,
                   int& width, int& height);
