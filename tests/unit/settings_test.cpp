// The per-frame tick that turns the noted presses into clicks, and the reset of every setting.
#include "app/settings.h"

#include <GL/glut.h>
#include <gtest/gtest.h>


#include "app/clock.h"
#include "app/frame.h"
#include "input/keyboard.h"
#include "test/reaction_test.h"
#include "tests/support/gl_test.h"
#include "tests/support/reaction_times.h"
#include "tests/support/screen.h"
#include "text/text_printer.h"
#include "text/textures.h"

namespace {

class TickTest : public ProgramTest {};
class ResetTest : public ProgramTest {};

// Every setting and reset global set to a value no reset gives.
void scrambleEverything() {
    // Each value here differs from what the reset test below expects, so any field that
    // resetSettings skipped would fail its own check.
    settings.fieldOfView = 33;
    settings.letterbox = 4;
    settings.tessellation = 27;
    settings.universeOn = 0;
    settings.clearEachFrame = 0;
    settings.lightsOn = 1;
    settings.texturesOn = 0;
    settings.polygonMode = 2;
    settings.cameraMode = 1;
    settings.optionIndex = 5;
    settings.imageIndex = 7;
    settings.showFps = 1;
    settings.fogOn = 0;
    settings.rotateSpeed = 2.5f;
    settings.movementSpeed = 0.3f;
    settings.cameraZ = -1.5f;
    settings.objectSize = 4.0f;
    settings.mainSpeed = 10.0f;
    settings.homeEndFactor = 0.2f;
    settings.f1f2Factor = 0.4f;
    settings.f3f4Factor = 0.6f;
    settings.f5f6Factor = 0.8f;
    settings.f7f8Factor = 1.6f;
    settings.fogRange = 0.05f;
    settings.blanking = 0.1f;
    pauseMotion = 1;
    exitFadeStart = 7.0f;
    // Leaves one press noted, so the reset test's notedPressCount of 0 shows that reset drops
    // pending presses.
    notePress(pressTimeUnknown);
    cameraFieldOfView = 33.0f;
    counterLowerB = 9;
    counterUpperB = 9;
    counterN = 9;
    reactionTest.delayBase = 10.0f;
    reactionTest.tries = 5;
    reactionTest.earlyClicks = 3;
    reactionTest.misses = 2;
    reactionTest.lastTime = 9.0f;
    reactionTest.timeSum = 50.0f;
    reactionTest.scrollCount = 4;
    timeFlashAt(reactionTest, 1.0f);
    reactionTest.history[0] = 5.0f;
    reactionTest.exactHistory[0] = 5.0f;
    reactionTest.histogram[3] = 2;
}

}  // namespace

// Every press noted since the last frame is scored by the next, in order and once each: the
// first from its own time, the second early, since the first started a new wait.
TEST_F(TickTest, PressesBetweenTwoFramesScoreInOrderFromTheirOwnTimes) {
    // The clock is at 0.5 s here, so the 0.4 s wait set next counts from a known frame.
    frameAt(500);
    reactionTest.waitDelay = 0.4f;
    for (int ms : {600, 700}) frameAt(ms);  // the flash's frame, then the one that times it
    // The flash time is kept in seconds, taken from the 700 ms frame that timed it.
    ASSERT_EQ(reactionTest.flashStart, 0.7);
    // Both presses are noted between frames and wait for the frame at 980 ms, which must score
    // them from 900 and 950 rather than from 980.
    notePress(900);
    notePress(950);
    frameAt(980);
    EXPECT_EQ(reactionTest.tries, 1);
    EXPECT_EQ(reactionTest.earlyClicks, 1);
    // The scored time depends on the 900 ms press time, not on the 980 ms frame that processed it.
    EXPECT_NEAR(reactionTest.lastTime, 12.0f, 0.001f);
    EXPECT_EQ(reactionTest.flashColorTime, 0.98);  // the early one's glow, from the frame
}

TEST_F(TickTest, MainSpeedReachesTheTestInTheNextFrameBeforeThePressIsScored) {
    settings.mainSpeed = 10.0f;
    // Setting mainSpeed alone does not touch the test; delayBase keeps its start value of 3 until
    // a frame passes the speed on.
    EXPECT_EQ(reactionTest.delayBase, 3.0f);
    // No flash is showing yet, so this press is early and must start a new wait inside the frame
    // at 500 ms.
    notePress(pressTimeUnknown);
    frameAt(500);
    EXPECT_EQ(reactionTest.delayBase, 10.0f);
    // The early press starts a new wait in the same frame, already from the new speed.
    EXPECT_EQ(reactionTest.earlyClicks, 1);
    // The new wait starts at the frame time, 500 ms written as 0.5 s.
    EXPECT_EQ(reactionTest.waitStart, 0.5f);
    // The wait is drawn from [delayBase, 2 × delayBase), here [10, 20), the same rule that gives
    // [3, 6) after a reset.
    EXPECT_GE(reactionTest.waitDelay, 10.0f);
    EXPECT_LT(reactionTest.waitDelay, 20.0f);
}

TEST_F(ResetTest, EverySettingAndGlobalGetsItsStartValue) {
    scrambleEverything();
    // The fresh round after reset must start from this clock reading, which expectFreshRound
    // checks below.
    elapsedSeconds = 7.5f;
    resetSettings();

    EXPECT_EQ(settings.fieldOfView, 100);
    EXPECT_EQ(settings.letterbox, 0);
    EXPECT_EQ(settings.tessellation, 10);
    EXPECT_EQ(settings.universeOn, 1);
    EXPECT_EQ(settings.clearEachFrame, 1);
    EXPECT_EQ(settings.lightsOn, 0);
    EXPECT_EQ(settings.texturesOn, 1);
    EXPECT_EQ(settings.polygonMode, 0);
    EXPECT_EQ(settings.cameraMode, 0);
    EXPECT_EQ(settings.optionIndex, 0);
    EXPECT_EQ(settings.imageIndex, 0);
    EXPECT_EQ(settings.showFps, 0);
    EXPECT_EQ(settings.fogOn, 1);
    EXPECT_EQ(settings.rotateSpeed, 1.0f);
    EXPECT_EQ(settings.movementSpeed, 1.0f);
    EXPECT_EQ(settings.cameraZ, 0.5f);
    EXPECT_EQ(settings.objectSize, 1.0f);
    EXPECT_EQ(settings.mainSpeed, 3.0f);
    EXPECT_EQ(settings.homeEndFactor, 1.0f);
    EXPECT_EQ(settings.f1f2Factor, 1.0f);
    EXPECT_EQ(settings.f3f4Factor, 1.0f);
    EXPECT_EQ(settings.f5f6Factor, 1.0f);
    EXPECT_EQ(settings.f7f8Factor, 1.0f);
    EXPECT_EQ(settings.fogRange, 2.0f);
    EXPECT_EQ(settings.blanking, 0.75f);

    EXPECT_EQ(pauseMotion, 0);
    EXPECT_EQ(exitFadeStart, 0.0f);
    EXPECT_EQ(notedPressCount, 0);
    EXPECT_EQ(cameraFieldOfView, 100.0f);
    EXPECT_EQ(counterLowerB, 2);
    EXPECT_EQ(counterUpperB, 1);
    EXPECT_EQ(counterN, 0);

    // A new round of the test, its first wait from now and from the reset main speed.
    EXPECT_EQ(reactionTest.delayBase, 3.0f);
    expectFreshRound(7.5f);
    EXPECT_GE(reactionTest.waitDelay, 3.0f);
    EXPECT_LT(reactionTest.waitDelay, 6.0f);
}

// The reset seeds the generator from elapsedMilliseconds and draws exactly one value for the new
// wait.
TEST_F(ResetTest, ReseedsFromTheLatestReadingBeforeDrawingTheNewWait) {
    constexpr unsigned reading = 4321;
    elapsedMilliseconds = (int)reading;
    settings.mainSpeed = 10.0f;
    reactionTest.delayBase = 10.0f;
    resetSettings();
    EXPECT_EQ(reactionTest.waitDelay,
              (float)(firstValueAfterSeed(reading) / 32768.0 * 3.0 + 3.0));
    // Replays the same seed to find the second value in the sequence.
    lcg::srand(reading);
    lcg::rand();
    int second = lcg::rand();
    elapsedMilliseconds = (int)reading;
    resetSettings();
    // The second reset consumed only the first value after reseeding, so the next draw is the
    // second value.
    EXPECT_EQ(lcg::rand(), second);
}

TEST_F(ResetTest, LeavesHelpClearRequestStatusCountersClockAndTexturesAlone) {
    showHelp = 1;
    clearRequest = 1;
    fullScreen = 0;
    letterboxStep = -3;
    elapsedSeconds = 12.5f;
    frameSeconds = 0.02f;
    previousFrameSeconds = 12.48;
    // The status is set while the clock reads 12.5 s, which gives the expiry of 12.5 + 3 checked
    // below.
    textPrinter.setStatusText("Still here");
    framesPerSecond = 57;
    framesCounted = 4;
    nextFpsUpdate = 13.0;
    // The texture names are kept so the test can show the same textures survive the reset and are
    // still live GL textures.
    unsigned int font = textureNames[0];
    unsigned int glow = textureNames[1];

    resetSettings();
    EXPECT_EQ(showHelp, 1);
    EXPECT_EQ(clearRequest, 1);
    EXPECT_EQ(fullScreen, 0);
    EXPECT_EQ(letterboxStep, -3);
    EXPECT_EQ(elapsedSeconds, 12.5f);
    EXPECT_EQ(frameSeconds, 0.02f);
    EXPECT_EQ(previousFrameSeconds, 12.48);
    EXPECT_STREQ(textPrinter.lastText, "Still here");
    EXPECT_EQ(textPrinter.statusExpiry, 12.5 + 3.0);
    EXPECT_EQ(framesPerSecond, 57);
    EXPECT_EQ(framesCounted, 4);
    EXPECT_EQ(nextFpsUpdate, 13.0);
    EXPECT_EQ(textureCount, 2);
    EXPECT_EQ(textureNames[0], font);
    EXPECT_EQ(textureNames[1], glow);
    EXPECT_TRUE(glIsTexture(font));
    EXPECT_TRUE(glIsTexture(glow));
    fullScreen = 1;
    letterboxStep = 0;
}

TEST_F(ResetTest, ClearColourBecomesOpaqueBlack) {
    glClearColor(0.2f, 0.4f, 0.6f, 0.5f);
    resetSettings();
    expectColourState(GL_COLOR_CLEAR_VALUE, 0.0f, 0.0f, 0.0f, 1.0f);

    // The frame after a reset clears to it, whatever the picture held.
    reactionTest.waitDelay = 1.0e4f;  // no flash glow over the picture
    // With clearing left on by the reset, the white fill must be cleared to the new black at the
    // next frame.
    fillWindow(1.0f, 1.0f, 1.0f);
    frameAt(10000);
    EXPECT_TRUE(isBlack(pixelAt(500, 200), 0));
}

TEST_F(ResetTest, ResetDuringTheExitFadeBringsThePictureBackAtOnce) {
    reactionTest.waitDelay = 1.0e4f;  // no flash glow over the picture
    frameAt(3000);
    // The fade starts at the current 3 s frame. Clearing off and full blanking leave only the fade
    // to darken the white picture.
    exitFadeStart = elapsedSeconds;
    settings.clearEachFrame = 0;
    settings.blanking = 1.0f;
    fillWindow(1.0f, 1.0f, 1.0f);
    frameAt(4000);
    // One second into the fade, the white picture is about half bright, near 128 of 255.
    EXPECT_NEAR(pixelAt(500, 200).r, 128, 2);

    resetSettings();
    EXPECT_EQ(exitFadeStart, 0.0f);
    // The same no-clearing, full-blanking state is set again, so only a fade still running could
    // dim the picture.
    settings.clearEachFrame = 0;
    settings.blanking = 1.0f;
    fillWindow(1.0f, 1.0f, 1.0f);
    frameAt(4010);
    // Full white shows that no fade is applied any more.
    EXPECT_EQ(pixelAt(500, 200).r, 255);
}

TEST_F(ResetTest, ResetDuringTheExitFadeKeepsTheProgramRunning) {
    // The frames at 5.5 s and 8 s come well after the fade began at 3 s, and they must still run
    // once the reset has cancelled it.
    expectFramesRunOn([] {
        frameAt(3000);
        exitFadeStart = elapsedSeconds;
        frameAt(4000);
        resetSettings();
        frameAt(5500);
        frameAt(8000);
    });
}
