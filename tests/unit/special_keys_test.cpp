// Special keys: main speed, fog range, blanking with its clearing switch, and the factor pairs.
#include "input/special_keys.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/clock.h"
#include "app/frame.h"
#include "app/settings.h"
#include "input/mouse.h"
#include "test/reaction_test.h"
#include "tests/support/commands.h"
#include "tests/support/gl_test.h"
#include "text/text_printer.h"

namespace {

// One special key pressed from the state after a reset: its exact message and its setting.
struct SpecialKeyRow {
    // This is a GLUT special-key code. The table holds 16 of them, a count the test of unused
    // codes relies on.
    int key;
    const char* text;
    // This check runs right after the press from the reset state, so each expected value is one
    // step from its start value.
    void (*check)();
};

const SpecialKeyRow specialKeyRows[] = {
    {GLUT_KEY_F1, "F1/F2: 0.90\n", [] { EXPECT_EQ(settings.f1f2Factor, times(1.0f, 0.9)); }},
    {GLUT_KEY_F2, "F1/F2: 1.11\n", [] { EXPECT_EQ(settings.f1f2Factor, times(1.0f, 1.111111)); }},
    {GLUT_KEY_F3, "F3/F4: 0.90\n", [] { EXPECT_EQ(settings.f3f4Factor, times(1.0f, 0.9)); }},
    {GLUT_KEY_F4, "F3/F4: 1.11\n", [] { EXPECT_EQ(settings.f3f4Factor, times(1.0f, 1.111111)); }},
    {GLUT_KEY_F5, "F5/F6: 0.90\n", [] { EXPECT_EQ(settings.f5f6Factor, times(1.0f, 0.9)); }},
    {GLUT_KEY_F6, "F5/F6: 1.11\n", [] { EXPECT_EQ(settings.f5f6Factor, times(1.0f, 1.111111)); }},
    {GLUT_KEY_F7, "F7/F8: 0.90\n", [] { EXPECT_EQ(settings.f7f8Factor, times(1.0f, 0.9)); }},
    {GLUT_KEY_F8, "F7/F8: 1.11\n", [] { EXPECT_EQ(settings.f7f8Factor, times(1.0f, 1.111111)); }},
    {GLUT_KEY_F9, "Fog: 1.90\n", [] { EXPECT_EQ(settings.fogRange, times(2.0f, 0.95)); }},
    {GLUT_KEY_F10, "Fog: 2.11\n", [] { EXPECT_EQ(settings.fogRange, times(2.0f, 1.05263)); }},
    {GLUT_KEY_F11, "Blanking Percentage: 71.25\n",
     [] {
         // 0.75 × 0.95 = 0.7125, shown as the percentage 71.25. F11 also turns clearing off.
         EXPECT_EQ(settings.blanking, times(0.75f, 0.95));
         EXPECT_EQ(settings.clearEachFrame, 0);
     }},
    {GLUT_KEY_F12, "Blanking Percentage: 78.95\n",
     [] {
         // 0.75 × 1.05263 ≈ 0.7895, shown as 78.95. Clearing stays at its reset value of 1,
         // because F12 only ever switches it on.
         EXPECT_EQ(settings.blanking, times(0.75f, 1.05263));
         EXPECT_EQ(settings.clearEachFrame, 1);
     }},
    {GLUT_KEY_PAGE_UP, "Main Speed: 3.33\n",
     [] { EXPECT_EQ(settings.mainSpeed, times(3.0f, 1.111111)); }},
    {GLUT_KEY_PAGE_DOWN, "Main Speed: 2.70\n",
     [] { EXPECT_EQ(settings.mainSpeed, times(3.0f, 0.9)); }},
    {GLUT_KEY_HOME, "Home/End: 1.11\n",
     [] { EXPECT_EQ(settings.homeEndFactor, times(1.0f, 1.111111)); }},
    {GLUT_KEY_END, "Home/End: 0.90\n", [] { EXPECT_EQ(settings.homeEndFactor, times(1.0f, 0.9)); }},
};

// Codes with a command in the table.
bool hasCommand(int key) {
    for (const SpecialKeyRow& row : specialKeyRows)
        if (row.key == key) return true;
    return false;
}

// A special key with the pointer at the corner; the position is never used.
void press(int key) {
    onSpecialKey(key, 0, 0);
}

// Presses a key and expects the status line drawn at once with this text.
void expectKeyShows(int key, const char* text) {
    expectCommandShows(Shown::drawn, press, key, text);
}

// Presses a key twice: the first press reaches the bound, the second keeps it, both show it.
void expectStaysAt(int key, const char* text, const float& value, float bound) {
    // The reference reads the live setting after each press, so the second check proves that
    // pressing at the bound leaves it there.
    for (int i = 0; i < 2; i++) {
        expectKeyShows(key, text);
        EXPECT_EQ(value, bound);
    }
}

}  // namespace

class SpecialKeyTest : public ProgramTest {};

TEST_F(SpecialKeyTest, EveryCommandKeyChangesItsSettingAndDrawsItsExactTextAtOnce) {
    for (const SpecialKeyRow& row : specialKeyRows) {
        SCOPED_TRACE(testing::Message() << "special key " << row.key);
        prepareCommand();
        // Raised first so the later check can show that a special key leaves it set.
        clearRequest = 1;
        press(row.key);
        expectShown(Shown::drawn, row.text);
        EXPECT_EQ(clearRequest, 1);  // only keyboard events withdraw it
        row.check();
        menuInUse = 1;  // again, meant for the open menu: nothing changes
        // Compares the whole settings state byte by byte, not only the one field this key targets.
        std::string before = settingsBytes();
        press(row.key);
        EXPECT_TRUE(settingsBytes() == before);
    }
}

// Cursor keys (100 to 103), Insert (108) and every unused code among them.
TEST_F(SpecialKeyTest, EveryOtherCodeUpTo300ChangesNothingAndShowsNothing) {
    int others = 0;
    for (int key = 0; key <= 300; key++) {
        if (hasCommand(key)) continue;
        SCOPED_TRACE(testing::Message() << "special key " << key);
        prepareCommand();
        std::string before = settingsBytes();
        // Unlike press, this passes changing coordinates, so a code that read the position would
        // show up as a change.
        onSpecialKey(key, key, -key);
        EXPECT_TRUE(settingsBytes() == before);
        expectShown(Shown::none, nullptr);
        others++;
    }
    // 301 codes from 0 to 300, minus the 16 in the table.
    EXPECT_EQ(others, 301 - 16);
}

class BlankingKeyTest : public ProgramTest {};

TEST_F(BlankingKeyTest, F12SwitchesClearingOnOnlyWhenItReachesAHundredPercent) {
    frameAt(commandMs);
    settings.clearEachFrame = 0;
    // Each F12 press multiplies by 1.05263 from 0.75: 0.7895, 0.8310, and so on. The sixth press
    // would pass 1 and is held at 1.0.
    const char* const texts[] = {"78.95", "83.10", "87.48", "92.08", "96.93", "100.00"};
    char line[64];
    for (int i = 0; i < 6; i++) {
        std::snprintf(line, sizeof line, "Blanking Percentage: %s\n", texts[i]);
        expectKeyShows(GLUT_KEY_F12, line);
        // Clearing comes on only with the sixth press, the one that reaches 100%.
        EXPECT_EQ(settings.clearEachFrame, i == 5 ? 1 : 0) << "press " << i + 1;
    }
    EXPECT_EQ(settings.blanking, 1.0f);
    // Even at the bound, where blanking no longer changes, F12 switches clearing back on.
    settings.clearEachFrame = 0;
    expectKeyShows(GLUT_KEY_F12, "Blanking Percentage: 100.00\n");
    EXPECT_EQ(settings.blanking, 1.0f);
    EXPECT_EQ(settings.clearEachFrame, 1);
}

TEST_F(BlankingKeyTest, F11AlwaysSwitchesClearingOff) {
    frameAt(commandMs);
    expectKeyShows(GLUT_KEY_F11, "Blanking Percentage: 71.25\n");
    EXPECT_EQ(settings.clearEachFrame, 0);
    settings.blanking = 1.0f;
    settings.clearEachFrame = 1;
    // 1.0 × 0.95 = 0.95. Clearing goes off even though it was just switched on.
    expectKeyShows(GLUT_KEY_F11, "Blanking Percentage: 95.00\n");
    EXPECT_EQ(settings.blanking, 0.95f);
    EXPECT_EQ(settings.clearEachFrame, 0);
    // 0.95 to the 200th power is about 0.00004, so blanking ends below 0.001 without going
    // negative.
    for (int i = 0; i < 200; i++) press(GLUT_KEY_F11);
    EXPECT_GE(settings.blanking, 0.0f);
    EXPECT_LT(settings.blanking, 0.001f);
}

class FogKeyTest : public ProgramTest {};

TEST_F(FogKeyTest, F9StopsAtOneHundredthOnItsHundredAndFourthPress) {
    frameAt(commandMs);
    // 2 × 0.95^103 ≈ 0.0102, still above the bound. The 104th press would give about 0.0097 and is
    // held at 0.01.
    for (int i = 0; i < 103; i++) press(GLUT_KEY_F9);
    EXPECT_GT(settings.fogRange, 0.01f);
    expectStaysAt(GLUT_KEY_F9, "Fog: 0.01\n", settings.fogRange, 0.01f);
}

TEST_F(FogKeyTest, F10StopsAtFourOnItsFourteenthPress) {
    frameAt(commandMs);
    // 2 × 1.05263^13 ≈ 3.90. The 14th press would give about 4.10 and is held at 4.
    for (int i = 0; i < 13; i++) press(GLUT_KEY_F10);
    EXPECT_LT(settings.fogRange, 4.0f);
    expectStaysAt(GLUT_KEY_F10, "Fog: 4.00\n", settings.fogRange, 4.0f);
    // From the bound, one F9 press gives 4 × 0.95 = 3.80.
    expectKeyShows(GLUT_KEY_F9, "Fog: 3.80\n");
}

class FactorKeyTest : public ProgramTest {};

// 0.9 times 1.111111 is not 1: each pair comes back just below its start value.
TEST_F(FactorKeyTest, DownThenUpStoresJustBelowOneAndShowsOne) {
    const struct {
        int down, up;
        float* value;
        const char* text;
    } pairs[] = {
        {GLUT_KEY_F1, GLUT_KEY_F2, &settings.f1f2Factor, "F1/F2: 1.00\n"},
        {GLUT_KEY_F3, GLUT_KEY_F4, &settings.f3f4Factor, "F3/F4: 1.00\n"},
        {GLUT_KEY_F5, GLUT_KEY_F6, &settings.f5f6Factor, "F5/F6: 1.00\n"},
        {GLUT_KEY_F7, GLUT_KEY_F8, &settings.f7f8Factor, "F7/F8: 1.00\n"},
        {GLUT_KEY_END, GLUT_KEY_HOME, &settings.homeEndFactor, "Home/End: 1.00\n"},
    };
    frameAt(commandMs);
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.text);
        press(pair.down);
        expectKeyShows(pair.up, pair.text);
        EXPECT_NE(*pair.value, 1.0f);
        // 0.9 × 1.111111 ≈ 0.9999999. The two-decimal text rounds this to 1.00.
        EXPECT_NEAR(*pair.value, 0.9999999, 1e-7);
    }
    press(GLUT_KEY_PAGE_DOWN);
    expectKeyShows(GLUT_KEY_PAGE_UP, "Main Speed: 3.00\n");
    // Main speed lands just below 3 the same way, yet shows 3.00.
    EXPECT_LT(settings.mainSpeed, 3.0f);
}

// Held keys stop at half a second, on the 18th Page Down, and at a minute, on the 46th Page Up.
TEST_F(FactorKeyTest, MainSpeedStopsAtItsBoundsAndReachesTheTestInTheNextFrame) {
    frameAt(commandMs);
    // 3 × 0.9^17 ≈ 0.5004. The 18th press would give 0.45 and is held at 0.5.
    for (int i = 0; i < 17; i++) press(GLUT_KEY_PAGE_DOWN);
    expectStaysAt(GLUT_KEY_PAGE_DOWN, "Main Speed: 0.50\n", settings.mainSpeed, 0.5f);
    // 0.5 × 1.111111^45 ≈ 57.3. The 46th press would give about 63.7 and is held at 60.
    for (int i = 0; i < 45; i++) press(GLUT_KEY_PAGE_UP);
    expectStaysAt(GLUT_KEY_PAGE_UP, "Main Speed: 60.00\n", settings.mainSpeed, 60.0f);
    // The next frame passes the bounded speed on to the test as its delayBase.
    frameAt(commandMs + 20);
    EXPECT_EQ(reactionTest.delayBase, 60.0f);
}
