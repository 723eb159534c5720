#include "app/scale.h"

#include <algorithm>
#include <cmath>

float displayScale = 1.0f;

// Below 96 the text would shrink past the sizes it was drawn for; a value that is not a number
// fails the comparison and gives 1 too.
float scaleForDotsPerInch(float dotsPerInch) {
    if (!(dotsPerInch > baseDotsPerInch)) return 1.0f;
    return std::min(dotsPerInch / baseDotsPerInch, maxScale);
}

// Rounded, so that 1.5 times an odd length is not always the smaller neighbour.
int atScale(int pixels) {
    return (int)std::lround(pixels * displayScale);
}

float atScale(float pixels) {
    return pixels * displayScale;
}

// Never below one pixel, so that a work area smaller than the frame still gives a window.
void fitWindowSize(int side, const ScreenArea& workArea, int frameWidth, int frameHeight,
                   int& width, int& height) {
    width = std::max(1, std::min(atScale(side), workArea.width - frameWidth));
    height = std::max(1, std::min(atScale(side), workArea.height - frameHeight));
}
