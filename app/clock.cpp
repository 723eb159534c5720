#include "app/clock.h"

#include <GL/glut.h>

#include <cmath>

long long elapsedMilliseconds = 0;
int lastGlutMilliseconds = 0;
double elapsedSeconds = 0.0;
double previousFrameSeconds = 0.0;
float frameSeconds = 0.0f;

namespace {
constexpr double reseedChance = 0.01;  // about one frame in a hundred reseeds from the clock
unsigned generatorState = 1;
}  // namespace

// Reads GLUT's milliseconds since start-up.
long long readElapsedMilliseconds() {
    return countOnFrom(glutGet(GLUT_ELAPSED_TIME));
}

// The count after a new GLUT reading: what the reading moved on since the last, told modulo 2^32,
// so that its wrap changes nothing. GLUT's clock never goes back: a step back is no time.
long long countOnFrom(int glutMilliseconds) {
    int step = (int)((unsigned)glutMilliseconds - (unsigned)lastGlutMilliseconds);
    lastGlutMilliseconds = glutMilliseconds;
    return elapsedMilliseconds + (step > 0 ? step : 0);
}

// The count at another GLUT reading than the last, before it or after: the step between the two,
// told modulo 2^32, so that a press stamped just before or after GLUT's wrap keeps its place.
long long clockMillisecondsAt(int glutMilliseconds) {
    return elapsedMilliseconds + (int)((unsigned)glutMilliseconds - (unsigned)lastGlutMilliseconds);
}

// A 32-bit millisecond stamp on GLUT's clock, given the stamp GLUT's reading 0 had: both wrap
// after 49.7 days, and only their difference counts.
int glutMillisecondsOfStamp(unsigned stamp, unsigned stampAtGlutZero) {
    return (int)(stamp - stampAtGlutZero);
}

// True when a stamp lies between two readings of the same millisecond clock, give or take the
// agreement allowed, across the 32-bit wrap too.
bool stampWithin(unsigned stamp, unsigned before, unsigned after) {
    return (int)(stamp - before) >= -stampAgreementMilliseconds &&
           (int)(after - stamp) >= -stampAgreementMilliseconds;
}

// How many whole milliseconds now lies past a moment, a clock time plus a limit in seconds such as
// flashStart + missSeconds: negative before it, 0 in its very millisecond. Every timed limit
// compares this way, since the sum in seconds does not round as the whole milliseconds do and
// would put some limits a millisecond off; it stays far within half a millisecond of them.
long long millisecondsPast(double moment, double now) {
    return std::llround(now * 1000.0) - std::llround(moment * 1000.0);
}

// Turns the latest millisecond reading into this frame's clock and frame length.
void advanceClock() {
    if (randomValue(1.0) < reseedChance) lcg::srand((unsigned)elapsedMilliseconds);
    elapsedSeconds = elapsedMilliseconds / 1000.0;
    frameSeconds = (float)(elapsedSeconds - previousFrameSeconds);
    if (millisecondsPast(previousFrameSeconds + stallLimitSeconds, elapsedSeconds) > 0)
        frameSeconds = stallFrameSeconds;
    previousFrameSeconds = elapsedSeconds;
}

// A uniform value in [0, scale): 32768 equally spaced steps, never scale itself.
double randomValue(double scale) {
    return lcg::rand() / (lcg::randMax + 1.0) * scale;
}

namespace lcg {

// Next value, 0 to 32767: bits 16 to 30 of the advanced 32-bit state.
int rand() {
    generatorState = generatorState * 214013u + 2531011u;
    return (int)((generatorState >> 16) & 0x7FFF);
}

// Starts the sequence again from a seed.
void srand(unsigned seed) {
    generatorState = seed;
}

}  // namespace lcg
