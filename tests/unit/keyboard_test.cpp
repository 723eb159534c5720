// The keyboard: every key's setting and status message, the cycles and bounds, the exit request,
// the one-shot clear, full screen and the pointer.
#include "input/keyboard.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/clock.h"
#include "app/frame.h"
#include "app/settings.h"
#include "app/window.h"
#include "input/mouse.h"
#include "test/reaction_test.h"
#include "tests/support/commands.h"
#include "tests/support/gl_test.h"
#include "tests/support/screen.h"
#include "text/text_printer.h"

namespace {

// One key pressed from the state after a reset: what it shows, how, and what it changes.
struct KeyRow {
    unsigned char key;
    // Chooses how expectShown checks the key's text: drawn at once, only remembered without
    // drawing, or no text at all.
    Shown how;
    const char* text;
    int clearAfter;     // clearRequest right after the key (it is 1 before every key)
    void (*prepare)();  // extra state before the key, or null
    void (*check)();
};

// A key press with the pointer at the corner; the position is never used.
void press(unsigned char key) {
    onKeyboard(key, 0, 0);
}

// A frame at 10 s, then a black buffer, a marked status message and a pending clear request.
void prepareKeyPress() {
    prepareCommand();
    // Full screen keeps the pointer hidden in both camera modes, so each row starts from the same
    // pointer state whatever camera mode it leaves.
    fullScreen = 1;
    // Each row starts with a clear pending, so clearAfter shows whether the key withdrew it (0) or
    // kept it (1); in the table only l, L, r and R keep it.
    clearRequest = 1;
}

// The image index a digit key leaves.
template <int digit>
void expectImageIndex() {
    EXPECT_EQ(settings.imageIndex, digit);
}

// An exit request at 10 s, with the help screen closed.
void expectHelpClosedAndFadeAtTen() {
    // The fade start is the command frame's time in seconds, which is what a single exit press
    // records.
    EXPECT_EQ(exitFadeStart, commandSeconds);
    // Unlike the menu's exit entry, the exit keys also close the help screen.
    EXPECT_EQ(showHelp, 0);
}

// Two recorded times, 7 and then 5 sixtieths.
void prepareEraseOfFive() {
    // Both the exact and the shown history get the same values, and timeSum is their sum (7 + 5 =
    // 12), so the erase can be checked on all of them.
    reactionTest.tries = 2;
    reactionTest.scrollCount = 0;
    reactionTest.exactHistory[0] = reactionTest.history[0] = 7.0f;
    reactionTest.exactHistory[1] = reactionTest.history[1] = 5.0f;
    reactionTest.lastTime = 5.0f;
    reactionTest.timeSum = 12.0f;
}

// Only the 7 is left.
void expectFiveErased() {
    // Erasing the last time 5 leaves one try, lastTime falls back to the earlier 7, and the sum
    // drops from 12 to 7.
    EXPECT_EQ(reactionTest.tries, 1);
    EXPECT_EQ(reactionTest.lastTime, 7.0f);
    EXPECT_EQ(reactionTest.timeSum, 7.0f);
}

// The pointer shown, so that hiding it can be seen.
void prepareArrow() {
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
}

// Camera mode 1 with the pointer hidden.
void expectCameraTwoHidden() {
    // Camera mode 1 hides the pointer even though prepareArrow showed it.
    EXPECT_EQ(settings.cameraMode, 1);
    EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_NONE);
}

// Every key with a command except f and F, whose window change has tests of its own.
const KeyRow keyRows[] = {
    {'-', Shown::drawn, "Rotate Speed: 0.90\n", 0, nullptr,
     [] { EXPECT_EQ(settings.rotateSpeed, times(1.0f, 0.9)); }},
    {'=', Shown::drawn, "Rotate Speed: 1.11\n", 0, nullptr,
     [] { EXPECT_EQ(settings.rotateSpeed, times(1.0f, 1.111111)); }},
    {'_', Shown::drawn, "Movement Speed: 0.90\n", 0, nullptr,
     [] { EXPECT_EQ(settings.movementSpeed, times(1.0f, 0.9)); }},
    {'+', Shown::drawn, "Movement Speed: 1.11\n", 0, nullptr,
     [] { EXPECT_EQ(settings.movementSpeed, times(1.0f, 1.111111)); }},
    {'[', Shown::drawn, "Object Size: 0.95\n", 0, nullptr,
     [] { EXPECT_EQ(settings.objectSize, times(1.0f, 0.95)); }},
    {']', Shown::drawn, "Object Size: 1.06\n", 0, nullptr,
     [] { EXPECT_EQ(settings.objectSize, times(1.0f, 1.055555)); }},
    {'{', Shown::drawn, "CameraZ: 0.45\n", 0, nullptr,
     [] { EXPECT_EQ(settings.cameraZ, (float)(0.5f - 0.05)); }},
    {'}', Shown::drawn, "CameraZ: 0.55\n", 0, nullptr,
     [] { EXPECT_EQ(settings.cameraZ, (float)(0.5f + 0.05)); }},
    {',', Shown::drawn, "FOV: 101 Degrees\n", 0, nullptr,
     [] { EXPECT_EQ(settings.fieldOfView, 101); EXPECT_EQ(cameraFieldOfView, 101.0f); }},
    {'.', Shown::drawn, "FOV:  99 Degrees\n", 0, nullptr,
     [] { EXPECT_EQ(settings.fieldOfView, 99); EXPECT_EQ(cameraFieldOfView, 99.0f); }},
    {'<', Shown::drawn, "Tesselation: 9\n", 0, nullptr,
     [] { EXPECT_EQ(settings.tessellation, 9); }},
    {'>', Shown::drawn, "Tesselation: 11\n", 0, nullptr,
     [] { EXPECT_EQ(settings.tessellation, 11); }},
    {'c', Shown::drawn, "Frame/Second Clock On", 0, nullptr, [] { EXPECT_EQ(settings.showFps, 1); }},
    {'C', Shown::drawn, "Frame/Second Clock On", 0, nullptr, [] { EXPECT_EQ(settings.showFps, 1); }},
    {'d', Shown::drawn, "DepthCue Fog Off", 0, nullptr, [] { EXPECT_EQ(settings.fogOn, 0); }},
    {'D', Shown::drawn, "DepthCue Fog Off", 0, nullptr, [] { EXPECT_EQ(settings.fogOn, 0); }},
    {'p', Shown::drawn, "Pause Motion", 0, nullptr, [] { EXPECT_EQ(pauseMotion, 1); }},
    {'P', Shown::drawn, "Pause Motion", 0, nullptr, [] { EXPECT_EQ(pauseMotion, 1); }},
    {'s', Shown::none, nullptr, 0, nullptr, [] { EXPECT_EQ(settings.lightsOn, 1); }},
    {'S', Shown::none, nullptr, 0, nullptr, [] { EXPECT_EQ(settings.lightsOn, 1); }},
    {'t', Shown::drawn, "Textures Off", 0, nullptr, [] { EXPECT_EQ(settings.texturesOn, 0); }},
    {'T', Shown::drawn, "Textures Off", 0, nullptr, [] { EXPECT_EQ(settings.texturesOn, 0); }},
    {'u', Shown::drawn, "Universe Off", 0, nullptr, [] { EXPECT_EQ(settings.universeOn, 0); }},
    {'U', Shown::drawn, "Universe Off", 0, nullptr, [] { EXPECT_EQ(settings.universeOn, 0); }},
    {' ', Shown::none, nullptr, 0, nullptr,
     [] { EXPECT_EQ(settings.clearEachFrame, 0); EXPECT_EQ(settings.blanking, 0.75f); }},
    {'/', Shown::none, nullptr, 0, nullptr, [] { EXPECT_EQ(showHelp, 1); }},
    {'?', Shown::none, nullptr, 0, nullptr, [] { EXPECT_EQ(showHelp, 1); }},
    {'w', Shown::drawn, "PolyMode 2/3: Lines", 0, nullptr, [] { EXPECT_EQ(settings.polygonMode, 1); }},
    {'W', Shown::drawn, "PolyMode 2/3: Lines", 0, nullptr, [] { EXPECT_EQ(settings.polygonMode, 1); }},
    {'l', Shown::drawn, "Letterbox: 1", 1, nullptr, [] { EXPECT_EQ(settings.letterbox, 1); }},
    {'L', Shown::drawn, "Letterbox: 1", 1, nullptr, [] { EXPECT_EQ(settings.letterbox, 1); }},
    {'v', Shown::drawn, "Camera 2: Manual Mouse/Arrow Key Control", 0, prepareArrow,
     expectCameraTwoHidden},
    {'V', Shown::drawn, "Camera 2: Manual Mouse/Arrow Key Control", 0, prepareArrow,
     expectCameraTwoHidden},
    {'i', Shown::set, "No Image Options", 0, [] { settings.imageIndex = 1; }, expectImageIndex<0>},
    {'I', Shown::set, "No Image Options", 0, [] { settings.imageIndex = 1; }, expectImageIndex<0>},
    {'o', Shown::set, "No Options", 0, [] { settings.optionIndex = 1; },
     [] { EXPECT_EQ(settings.optionIndex, 0); }},
    {'O', Shown::set, "No Options", 0, [] { settings.optionIndex = 1; },
     [] { EXPECT_EQ(settings.optionIndex, 0); }},
    {27, Shown::none, nullptr, 0, [] { showHelp = 1; }, expectHelpClosedAndFadeAtTen},
    {'q', Shown::none, nullptr, 0, [] { showHelp = 1; }, expectHelpClosedAndFadeAtTen},
    {'Q', Shown::none, nullptr, 0, [] { showHelp = 1; }, expectHelpClosedAndFadeAtTen},
    {'r', Shown::none, nullptr, 1, prepareStateForReset, expectResetDone},
    {'R', Shown::none, nullptr, 1, prepareStateForReset, expectResetDone},
    {'0', Shown::set, "No Image Options", 0, [] { settings.imageIndex = 3; }, expectImageIndex<0>},
    {'1', Shown::set, "Image 1/1: ", 0, nullptr, expectImageIndex<1>},
    {'2', Shown::none, nullptr, 0, nullptr, expectImageIndex<2>},
    {'3', Shown::none, nullptr, 0, nullptr, expectImageIndex<3>},
    {'4', Shown::none, nullptr, 0, nullptr, expectImageIndex<4>},
    {'5', Shown::none, nullptr, 0, nullptr, expectImageIndex<5>},
    {'6', Shown::none, nullptr, 0, nullptr, expectImageIndex<6>},
    {'7', Shown::none, nullptr, 0, nullptr, expectImageIndex<7>},
    {'8', Shown::none, nullptr, 0, nullptr, expectImageIndex<8>},
    {'9', Shown::none, nullptr, 0, nullptr, expectImageIndex<9>},
    {'e', Shown::none, nullptr, 0, prepareEraseOfFive, expectFiveErased},
    {'E', Shown::none, nullptr, 0, prepareEraseOfFive, expectFiveErased},
    {'b', Shown::drawn, "b: 3", 0, nullptr, [] { EXPECT_EQ(counterLowerB, 3); }},
    {'B', Shown::drawn, "B: 2", 0, nullptr, [] { EXPECT_EQ(counterUpperB, 2); }},
    {'n', Shown::drawn, "n: 1", 0, nullptr, [] { EXPECT_EQ(counterN, 1); }},
};

// Keys with a command: the table and the full-screen toggle.
bool hasCommand(int key) {
    // f and F are not in the table but are still commands, so the other-bytes test must skip them.
    if (key == 'f' || key == 'F') return true;
    // A linear scan, so a key listed twice is only found once; the count check in the other-bytes
    // test catches that.
    for (const KeyRow& row : keyRows)
        if (row.key == key) return true;
    return false;
}

// Everything a key could change besides the status message and the clear request.
struct KeyState {
    // Every member is read at construction, so declaring a KeyState takes a snapshot;
    // settingsBytes captures the whole settings block as one string to compare.
    std::string fields = settingsBytes();
    int pause = pauseMotion;
    float fieldOfView = cameraFieldOfView;
    float fadeStart = exitFadeStart;
    int help = showHelp;
    int full = fullScreen;
    int step = letterboxStep;
    int lowerB = counterLowerB;
    int upperB = counterUpperB;
    int n = counterN;
    int presses = notedPressCount;
    int tries = reactionTest.tries;
    // The pointer shape is read back from GLUT, so a key that only changes the cursor is still
    // seen.
    int cursor = glutGet(GLUT_WINDOW_CURSOR);
};

// Nothing of the state a key could change differs from before.
void expectUnchanged(const KeyState& before) {
    // A fresh snapshot taken now, compared field by field with the one taken before the press.
    KeyState now;
    EXPECT_TRUE(now.fields == before.fields);
    EXPECT_EQ(now.pause, before.pause);
    EXPECT_EQ(now.fieldOfView, before.fieldOfView);
    EXPECT_EQ(now.fadeStart, before.fadeStart);
    EXPECT_EQ(now.help, before.help);
    EXPECT_EQ(now.full, before.full);
    EXPECT_EQ(now.step, before.step);
    EXPECT_EQ(now.lowerB, before.lowerB);
    EXPECT_EQ(now.upperB, before.upperB);
    EXPECT_EQ(now.n, before.n);
    EXPECT_EQ(now.presses, before.presses);
    EXPECT_EQ(now.tries, before.tries);
    EXPECT_EQ(now.cursor, before.cursor);
}

// Presses a key at the current clock and expects the status line drawn at once with this text.
void expectKeyShows(unsigned char key, const char* text) {
    // expectCommandShows takes an int code, so the key goes in as an int and is cast back to a
    // byte before the press.
    expectCommandShows(Shown::drawn, [](int code) { press((unsigned char)code); }, key, text);
}

}  // namespace

class KeyCommandTest : public ProgramTest {};

// For each row: the first press from a reset state must show its text and change its setting. A
// second press while the menu is in use must then change nothing at all.
TEST_F(KeyCommandTest, EveryCommandKeyChangesItsSettingAndShowsItsExactText) {
    for (const KeyRow& row : keyRows) {
        SCOPED_TRACE(testing::Message() << "key " << (int)row.key << " '" << row.key << "'");
        // Every row starts from the same reset state, so a row cannot depend on the one before it.
        prepareKeyPress();
        if (row.prepare) row.prepare();
        press(row.key);
        expectShown(row.how, row.text);
        // Only the first press is checked for the clear request; the second press is checked by
        // expectUnchanged, which leaves the status message and clear request out.
        EXPECT_EQ(clearRequest, row.clearAfter);
        row.check();
        menuInUse = 1;  // again, meant for the open menu: Escape would end the session
        // Snapshot after the first press, so any change made by the second press shows up.
        KeyState before;
        press(row.key);
        expectUnchanged(before);
    }
}

// ( and ), N, control bytes and the upper half among them.
TEST_F(KeyCommandTest, EveryOtherByteOnlyWithdrawsThePendingClear) {
    // Counts the bytes checked, so the total can be compared with the table's size.
    int others = 0;
    for (int key = 0; key < 256; key++) {
        if (hasCommand(key)) continue;
        SCOPED_TRACE(testing::Message() << "key " << key);
        prepareKeyPress();
        KeyState before;
        // The pointer position is varied per key (x = key, y = -key) to show that it has no
        // effect.
        onKeyboard((unsigned char)key, key, -key);
        expectShown(Shown::none, nullptr);
        // Even a byte with no command withdraws the pending clear.
        EXPECT_EQ(clearRequest, 0);
        expectUnchanged(before);
        others++;
    }
    // The table has 57 rows, so 256 - 2 - 57 = 197 other bytes are expected. A duplicate row would
    // make the table longer than its distinct keys, and the count would come out higher.
    EXPECT_EQ(others, 256 - 2 - (int)(sizeof keyRows / sizeof keyRows[0]));  // no key listed twice
}

TEST_F(KeyCommandTest, SecondPressOfASwitchShowsTheOtherText) {
    const struct {
        unsigned char key;
        const char* second;
    } switches[] = {
        {'c', "Frame/Second Clock Off"}, {'D', "DepthCue Fog On"}, {'p', "Continue Motion"},
        {'T', "Textures On"},            {'u', "Universe On"},
    };
    // One frame at the command time, so the status texts are stamped at the same clock as in
    // expectKeyShows.
    frameAt(commandMs);
    for (const auto& s : switches) {
        SCOPED_TRACE(s.second);
        // The first press turns the switch away from its reset value, as in the table; the second
        // press must then show the opposite text.
        press(s.key);
        expectKeyShows(s.key, s.second);
    }
    // After two presses, every switch is back at its reset value.
    EXPECT_EQ(settings.showFps, 0);
    EXPECT_EQ(settings.fogOn, 1);
    EXPECT_EQ(pauseMotion, 0);
    EXPECT_EQ(settings.texturesOn, 1);
    EXPECT_EQ(settings.universeOn, 1);
    // s has no message, so only its value is checked: the first press turns the lights on and the
    // second turns them off again.
    press('s');
    press('s');
    EXPECT_EQ(settings.lightsOn, 0);
    // Two presses of space turn per-frame clearing off and then back on.
    press(' ');
    press(' ');
    EXPECT_EQ(settings.clearEachFrame, 1);
}

class KeyCycleTest : public ProgramTest {};

TEST_F(KeyCycleTest, LetterboxRisesToSixFallsBackAndStartsOverAfterAReset) {
    frameAt(commandMs);
    // The height rises to 6, falls back to 0, then turns and rises again. Each press keeps the
    // clear request at 1.
    const int heights[] = {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0, 1};
    char text[32];
    for (int height : heights) {
        std::snprintf(text, sizeof text, "Letterbox: %d", height);
        expectKeyShows('L', text);
        EXPECT_EQ(settings.letterbox, height);
        EXPECT_EQ(clearRequest, 1);
    }
    // After the cycle the height is 1 and rising. Six presses give 2, 3, 4, 5, 6 and then 5.
    for (int i = 0; i < 6; i++) press('l');
    ASSERT_EQ(settings.letterbox, 5);  // on the way down
    // The reset sets the height to 0 and makes it rise again, so the next presses give 1 and 2
    // rather than continuing down.
    press('R');
    EXPECT_EQ(settings.letterbox, 0);
    expectKeyShows('l', "Letterbox: 1");
    expectKeyShows('l', "Letterbox: 2");
}

TEST_F(KeyCycleTest, CountersOfBAndCapitalBAndNWrapAndCapitalNDoesNothing) {
    frameAt(commandMs);
    char text[16];
    // After a reset b is 2, so the first press shows 3. It runs up to 8 and wraps to 0, so it
    // counts modulo 9.
    const int lower[] = {3, 4, 5, 6, 7, 8, 0, 1, 2};
    for (int value : lower) {
        std::snprintf(text, sizeof text, "b: %d", value);
        expectKeyShows('b', text);
    }
    // B starts at 1, runs up to 7 and wraps to 0, so it counts modulo 8.
    const int upper[] = {2, 3, 4, 5, 6, 7, 0, 1};
    for (int value : upper) {
        std::snprintf(text, sizeof text, "B: %d", value);
        expectKeyShows('B', text);
    }
    // n starts at 0, runs up to 8 and wraps to 0, so it counts modulo 9.
    const int n[] = {1, 2, 3, 4, 5, 6, 7, 8, 0};
    for (int value : n) {
        std::snprintf(text, sizeof text, "n: %d", value);
        expectKeyShows('n', text);
    }
    // N has no command: the counter stays at 0 and the last text is still the one the n key left.
    press('N');
    EXPECT_EQ(counterN, 0);
    EXPECT_STREQ(textPrinter.lastText, "n: 0");
    // n is moved off its reset value first, so the reset can be seen putting all three counters
    // back to 2, 1 and 0.
    press('n');
    press('R');
    EXPECT_EQ(counterLowerB, 2);
    EXPECT_EQ(counterUpperB, 1);
    EXPECT_EQ(counterN, 0);
}

TEST_F(KeyCycleTest, PolygonModeCyclesThroughItsThreeMessages) {
    frameAt(commandMs);
    // From reset mode 0, W steps to 1 (Lines) and then to 2 (Points). The next press wraps to 0
    // (Polygons).
    expectKeyShows('W', "PolyMode 2/3: Lines");
    expectKeyShows('W', "PolyMode 3/3: Points");
    EXPECT_EQ(settings.polygonMode, 2);
    expectKeyShows('w', "PolyMode 1/3: Polygons");
    EXPECT_EQ(settings.polygonMode, 0);

    // A mode set from outside the cycle has no name: it steps on and shows nothing.
    for (int mode : {-3, 3, 1000}) {
        settings.polygonMode = mode;
        // The last text is blanked, so a press that shows nothing leaves it empty.
        textPrinter.lastText[0] = '\0';
        press('w');
        // Outside 0 to 2, the value is only incremented: 3 becomes 4 rather than wrapping to 0,
        // and -3 becomes -2.
        EXPECT_EQ(settings.polygonMode, mode + 1);
        EXPECT_STREQ(textPrinter.lastText, "");
    }
}

TEST_F(KeyCycleTest, CameraModeAlternatesWithItsTwoMessages) {
    frameAt(commandMs);
    // The mode alternates between 0 and 1, and each press shows the name of the new mode.
    expectKeyShows('v', "Camera 2: Manual Mouse/Arrow Key Control");
    expectKeyShows('V', "Camera 1: Auto");
    EXPECT_EQ(settings.cameraMode, 0);
}

TEST_F(KeyCycleTest, FieldOfViewStopsAt179And1AndStillShows) {
    frameAt(commandMs);
    // The key steps from cameraFieldOfView, so setting it directly sets up the bound;
    // settings.fieldOfView follows it.
    cameraFieldOfView = 178.0f;
    expectKeyShows(',', "FOV: 179 Degrees\n");
    // At 179 a further press leaves the value as it is but still shows the message.
    expectKeyShows(',', "FOV: 179 Degrees\n");
    EXPECT_EQ(cameraFieldOfView, 179.0f);
    EXPECT_EQ(settings.fieldOfView, 179);
    cameraFieldOfView = 2.0f;
    // The number is padded to three characters, so 1 shows as "  1".
    expectKeyShows('.', "FOV:   1 Degrees\n");
    expectKeyShows('.', "FOV:   1 Degrees\n");
    EXPECT_EQ(cameraFieldOfView, 1.0f);
    EXPECT_EQ(settings.fieldOfView, 1);
}

TEST_F(KeyCycleTest, TessellationStopsAt3And40AndStillShows) {
    frameAt(commandMs);
    // Starting one step from each bound shows the step landing on it. The press after that stays
    // there and shows the same text again.
    settings.tessellation = 4;
    expectKeyShows('<', "Tesselation: 3\n");
    expectKeyShows('<', "Tesselation: 3\n");
    EXPECT_EQ(settings.tessellation, 3);
    settings.tessellation = 39;
    expectKeyShows('>', "Tesselation: 40\n");
    expectKeyShows('>', "Tesselation: 40\n");
    EXPECT_EQ(settings.tessellation, 40);
}

TEST_F(KeyCycleTest, DigitsPickTheImageAndIStepsANegativeIndexUp) {
    frameAt(commandMs);
    // The expiry is zeroed, so a key that sets no status message leaves it at zero.
    textPrinter.statusExpiry = 0.0;
    // Digits 2 to 9 select their image without a message, as in the table.
    press('5');
    EXPECT_EQ(settings.imageIndex, 5);
    EXPECT_EQ(textPrinter.statusExpiry, 0.0);
    // From 5, the next image wraps to 0 and shows "No Image Options".
    press('I');
    EXPECT_EQ(settings.imageIndex, 0);
    EXPECT_STREQ(textPrinter.lastText, "No Image Options");
    press('1');
    EXPECT_STREQ(textPrinter.lastText, "Image 1/1: ");
    // Negative indexes are only stepped up by one: -2 becomes -1 with no message, while -1 steps
    // to 0 and shows the message.
    settings.imageIndex = -2;
    settings.optionIndex = -1;
    textPrinter.lastText[0] = '\0';
    press('i');
    EXPECT_EQ(settings.imageIndex, -1);
    EXPECT_STREQ(textPrinter.lastText, "");
    press('o');
    EXPECT_EQ(settings.optionIndex, 0);
    EXPECT_STREQ(textPrinter.lastText, "No Options");
    // At 0 another press stays at 0.
    press('o');
    EXPECT_EQ(settings.optionIndex, 0);
}

TEST_F(KeyCycleTest, QuickExitNeverLandsOnZero) {
    // Escape at 5 s starts the fade at 5.0.
    frameAt(5000);
    press(27);
    EXPECT_EQ(exitFadeStart, 5.0f);
    // A second exit press at 6 s moves the start 5 s back (6.0 to 1.0). At 5 s that would give
    // 0.0, the value a reset leaves, so here it gives -5.0 instead.
    press('q');
    EXPECT_EQ(exitFadeStart, -5.0f);
    // A third press leaves the moved-back start as it is.
    press('Q');
    EXPECT_EQ(exitFadeStart, -5.0f);
    press('R');
    frameAt(6000);
    press(27);
    press(27);
    EXPECT_EQ(exitFadeStart, 6.0f - 5.0f);
    press('r');
    EXPECT_EQ(exitFadeStart, 0.0f);
}

// Exit requests end the process, so each runs in a child.
class ExitKeyDeathTest : public ProgramTest {};

// From 6002 ms: 8.002 - 6.002 in seconds is just over 2, which would end it a frame early.
TEST_F(ExitKeyDeathTest, OnePressFadesOutAndExitsAfterTwoSeconds) {
    // Each exit key on its own: the fade starts at 6.002 s, the frame at 8002 ms still runs, and
    // the one at 8003 ms ends the process.
    for (unsigned char key : {(unsigned char)27, (unsigned char)'q', (unsigned char)'Q'}) {
        SCOPED_TRACE((int)key);
        expectExitAtFrame(
            [key] {
                frameAt(6002);
                press(key);
                frameAt(7000);
                frameAt(8002);
            },
            8003);
    }
}

TEST_F(ExitKeyDeathTest, SecondPressExitsAtTheNextFrame) {
    // Any second exit press, including a mix of keys, moves the start 5 s back (3.0 to -2.0). The
    // next frame, 17 ms later, then ends the process.
    const unsigned char pairs[][2] = {{27, 27}, {'q', 'q'}, {'Q', 'Q'}, {27, 'q'}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE((int)pair[1]);
        expectExitAtFrame(
            [&pair] {
                frameAt(3000);
                press(pair[0]);
                frameAt(3100);
                press(pair[1]);
            },
            3117);
    }
}

TEST_F(ExitKeyDeathTest, QuickExitAtFiveSecondsStillExitsAtTheNextFrame) {
    expectExitAtFrame(
        [] {
            frameAt(5000);
            // The quick exit from 5.0 gives -5.0, which is still far enough back to end at the
            // next frame.
            press(27);
            press(27);
        },
        5017);
}

TEST_F(ExitKeyDeathTest, ExitAskedForDuringTheFadeInWaitsForIt) {
    // Here the quick exit puts the start 5 s before 0.5 s, yet the frame at 1999 ms still runs and
    // the process ends only at 2000 ms.
    expectExitAtFrame(
        [] {
            frameAt(500);
            press(27);
            press(27);
            frameAt(1000);
            frameAt(1999);
        },
        2000);
    // With a single press at 0.5 s, the frame at 2500 ms (exactly 2 s later) still runs, and 2501
    // ms ends it.
    expectExitAtFrame(
        [] {
            frameAt(500);
            press('q');
            frameAt(2000);
            frameAt(2500);
        },
        2501);
}

TEST_F(ExitKeyDeathTest, ResetWithinTheFadeCancelsItAndFramesGoOn) {
    expectFramesRunOn([] {
        // The reset comes 1.5 s into a 2 s fade. Frames then run for another 7.5 s without an
        // exit.
        frameAt(3000);
        press(27);
        frameAt(4500);
        press('R');
        for (int ms = 4600; ms <= 12000; ms += 100) frameAt(ms);
    });
}

class ClearRequestTest : public ProgramTest {};

// With neither clearing nor trails, a red picture stays unless a frame clears it.
void keepRedPicture() {
    // Turns off both per-frame clearing and trails, so only a requested clear can remove the red.
    settings.clearEachFrame = 0;
    settings.blanking = 1.0f;
    fillWindow(1.0f, 0.0f, 0.0f);
}

// Pixels still red anywhere in the window.
int redPixels() {
    // Counts the pixels close to pure red across a capture of the whole window.
    return countColor(capture(0, 0, testWindowWidth, testWindowHeight), 255, 0, 0, 40);
}

TEST_F(ClearRequestTest, AKeyAfterLWithdrawsTheClearOfTheNextFrame) {
    frameAt(commandMs);
    keepRedPicture();
    // L keeps a clear pending. The next frame erases all the red and uses up the request.
    press('L');
    frameAt(commandMs + 20);
    EXPECT_EQ(redPixels(), 0);
    EXPECT_EQ(clearRequest, 0);

    keepRedPicture();
    press('L');
    // A key with no command, pressed after L, withdraws the clear, so the frame at +40 ms leaves
    // most of the red in place.
    press('x');
    EXPECT_EQ(clearRequest, 0);
    frameAt(commandMs + 40);
    EXPECT_GT(redPixels(), testWindowWidth * testWindowHeight / 4);  // the results draw over some

    // A reset raises the clear request again, and a key with no command withdraws it.
    press('R');
    EXPECT_EQ(clearRequest, 1);
    press(')');
    EXPECT_EQ(clearRequest, 0);
}

// The program's own frames run here, since they settle the window after each reshape.
class FullScreenTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The program's frames read the real clock: requests are timed by it too.
        elapsedMilliseconds = readElapsedMilliseconds();
        // Makes GLUT's redisplays during event passes run the program's own display.
        glutDisplayFunc(onDisplay);
    }
    void TearDown() override {
        // Puts back full screen, camera mode 0 and the test window size, and removes the program's
        // display callback, so the next test starts from the usual window.
        fullScreen = 1;
        settings.cameraMode = 0;
        requestWindowSize(testWindowWidth, testWindowHeight);
        waitForWindowSize(testWindowWidth, testWindowHeight);
        glutDisplayFunc([] {});
    }

    // A size that holds: reached, and still there after the events that follow have settled.
    static void expectSizeHolds(int width, int height) {
        // First waits for GLUT to report the size. Then about 100 ms of event passes let any late
        // reshape arrive before the size is checked again.
        ASSERT_TRUE(waitForWindowSize(width, height))
            << "the window is " << glutGet(GLUT_WINDOW_WIDTH) << "x" << glutGet(GLUT_WINDOW_HEIGHT);
        for (int i = 0; i < 100; i++) {
            glutMainLoopEvent();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), width);
        EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), height);
        // Checks the program's own record of the size as well as GLUT's.
        EXPECT_EQ(windowWidth, width);
        EXPECT_EQ(windowHeight, height);
    }
};

TEST_F(FullScreenTest, LeavingFullScreenGivesA600By600WindowWithTheArrow) {
    int screenWidth = glutGet(GLUT_SCREEN_WIDTH);
    int screenHeight = glutGet(GLUT_SCREEN_HEIGHT);
    fullScreen = 0;  // the test window starts as a window
    // The arrow is shown first, so entering full screen can be seen hiding it.
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    // Entering full screen keeps a clear pending, hides the pointer and fills the screen.
    press('F');
    EXPECT_EQ(fullScreen, 1);
    EXPECT_EQ(clearRequest, 1);
    EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_NONE);
    expectSizeHolds(screenWidth, screenHeight);

    // Leaving full screen withdraws the clear, shows the arrow again in camera mode 0, and
    // restores the windowed size.
    press('F');
    EXPECT_EQ(fullScreen, 0);
    EXPECT_EQ(clearRequest, 0);
    EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_LEFT_ARROW);
    expectSizeHolds(windowedSize, windowedSize);
}

// Quick presses settle where the last one asked, however they fall between frames ('.' is one
// pass of GLUT's events, as between two frames).
TEST_F(FullScreenTest, QuickPressesEndWhereTheLastPressAsked) {
    int screenWidth = glutGet(GLUT_SCREEN_WIDTH);
    int screenHeight = glutGet(GLUT_SCREEN_HEIGHT);
    for (std::string presses : {"FF", "F.F", "F..F", "FFF", "F.F.F", "FF.F"}) {
        SCOPED_TRACE(presses);
        // Every case first goes full screen from a window and waits for that size to hold.
        fullScreen = 0;
        press('F');
        expectSizeHolds(screenWidth, screenHeight);
        for (char c : presses) c == '.' ? glutMainLoopEvent() : press('F');
        // An odd number of F presses ends in a window. For example, "F.F.F" has three presses, so
        // it ends windowed.
        bool windowed = std::count(presses.begin(), presses.end(), 'F') % 2 == 1;
        EXPECT_EQ(fullScreen, windowed ? 0 : 1);
        EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), windowed ? GLUT_CURSOR_LEFT_ARROW : GLUT_CURSOR_NONE);
        expectSizeHolds(windowed ? windowedSize : screenWidth, windowed ? windowedSize : screenHeight);
    }
}

TEST_F(FullScreenTest, CameraModeOneKeepsThePointerHiddenInTheWindow) {
    int screenWidth = glutGet(GLUT_SCREEN_WIDTH);
    int screenHeight = glutGet(GLUT_SCREEN_HEIGHT);
    fullScreen = 0;
    press('f');
    expectSizeHolds(screenWidth, screenHeight);
    // Camera mode 1 is chosen while in full screen, so leaving full screen afterwards must keep
    // the pointer hidden.
    press('v');
    EXPECT_EQ(settings.cameraMode, 1);
    press('f');
    EXPECT_EQ(fullScreen, 0);
    EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_NONE);
    expectSizeHolds(windowedSize, windowedSize);
}

class PointerTest : public ProgramTest {};

TEST_F(PointerTest, InFullScreenBothCameraModesKeepThePointerHidden) {
    fullScreen = 1;
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    // In full screen the pointer is hidden after each press, whichever mode it leaves.
    press('V');
    EXPECT_EQ(settings.cameraMode, 1);
    EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_NONE);
    press('V');
    EXPECT_EQ(settings.cameraMode, 0);
    EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_NONE);
}

TEST_F(PointerTest, InAWindowModeZeroShowsTheArrowAndModeOneHidesIt) {
    fullScreen = 0;
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    press('v');
    EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_NONE);
    press('v');
    EXPECT_EQ(settings.cameraMode, 0);
    EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_LEFT_ARROW);
    // Puts back the full-screen flag and hidden pointer before the next test.
    fullScreen = 1;
    glutSetCursor(GLUT_CURSOR_NONE);
}
