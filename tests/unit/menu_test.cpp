// The mouse button and the pop-up menu: the button flag, every menu entry with its feedback text,
// and the menu's exit and reset during a fade-out.
#include "input/mouse.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/clock.h"
#include "app/frame.h"
#include "app/settings.h"
#include "input/keyboard.h"
#include "test/reaction_test.h"
#include "tests/support/commands.h"
#include "tests/support/gl_test.h"
#include "tests/support/reaction_times.h"
#include "text/text_printer.h"

namespace {

// The entries run from 0 to 8 in this order, matching the values onMenu accepts.
enum Entry { fpsEntry, fogEntry, lightsEntry, texturesEntry, imageEntry, optionEntry, resetEntry,
             helpEntry, exitEntry };

// One menu entry chosen from the state after a reset: its text (null for none) and its effect.
struct MenuRow {
    int value;
    const char* text;
    // The reset entry is the only row that leaves the clear request at 1.
    int clearAfter;
    void (*prepare)();
    void (*check)();
};

// Compared with the keys: fps and help show no text here, the lights entry does show text, and the
// exit entry leaves help open.
const MenuRow menuRows[] = {
    {fpsEntry, nullptr, 0, nullptr, [] { EXPECT_EQ(settings.showFps, 1); }},
    {fogEntry, "Fog Off", 0, nullptr, [] { EXPECT_EQ(settings.fogOn, 0); }},
    {lightsEntry, "Lights On", 0, nullptr, [] { EXPECT_EQ(settings.lightsOn, 1); }},
    {texturesEntry, "Textures Off", 0, nullptr, [] { EXPECT_EQ(settings.texturesOn, 0); }},
    {imageEntry, "No Image Options", 0, [] { settings.imageIndex = 1; },
     [] { EXPECT_EQ(settings.imageIndex, 0); }},
    {optionEntry, "No Options", 0, [] { settings.optionIndex = 1; },
     [] { EXPECT_EQ(settings.optionIndex, 0); }},
    {resetEntry, "Reset/Randomized", 1, prepareStateForReset, expectResetDone},
    {helpEntry, nullptr, 0, nullptr, [] { EXPECT_EQ(showHelp, 1); }},
    {exitEntry, nullptr, 0, [] { showHelp = 1; },
     [] {
         EXPECT_EQ(exitFadeStart, commandSeconds);
         // Unlike the exit keys, the menu's exit leaves the help screen open.
         EXPECT_EQ(showHelp, 1);
     }},
};

// A frame at 10 s, then a black buffer and a marked status message.
void prepareMenuChoice() {
    prepareCommand();
    // Starts with no clear pending, so only an entry that raises one (reset) leaves it at 1.
    clearRequest = 0;
}

// Chooses an entry and expects its text remembered for 3 s from now, nothing drawn yet.
void expectMenuSets(int value, const char* text) {
    // onMenu already takes an int, so it is passed directly as the command.
    expectCommandShows(Shown::set, onMenu, value, text);
}

}  // namespace

class MenuTest : public ProgramTest {};

TEST_F(MenuTest, EveryEntryChangesItsSettingAndSetsItsTextWithoutDrawing) {
    for (const MenuRow& row : menuRows) {
        SCOPED_TRACE(testing::Message() << "menu value " << row.value);
        prepareMenuChoice();
        if (row.prepare) row.prepare();
        onMenu(row.value);
        expectShown(row.text ? Shown::set : Shown::none, row.text);
        EXPECT_EQ(clearRequest, row.clearAfter);
        row.check();
    }
}

TEST_F(MenuTest, ValuesOutsideZeroToEightDoNothing) {
    // Values just outside 0 to 8, plus the extremes of int. Each one must change nothing,
    // including the fade start and the clear request.
    const int values[] = {INT_MIN, -1000, -2, -1, 9, 10, 27, 100, 255, 256, INT_MAX};
    for (int value : values) {
        SCOPED_TRACE(value);
        prepareMenuChoice();
        std::string before = settingsBytes();
        onMenu(value);
        EXPECT_TRUE(settingsBytes() == before);
        expectShown(Shown::none, nullptr);
        EXPECT_EQ(exitFadeStart, 0.0f);
        EXPECT_EQ(showHelp, 0);
        EXPECT_EQ(clearRequest, 0);
    }
}

TEST_F(MenuTest, TogglesSayOnAndOffFromTheNewValue) {
    // Each toggle's text names its new value: the first choice turns the setting away from its
    // reset value, and the second turns it back.
    frameAt(commandMs);
    expectMenuSets(fogEntry, "Fog Off");
    expectMenuSets(fogEntry, "Fog On");
    EXPECT_EQ(settings.fogOn, 1);
    expectMenuSets(lightsEntry, "Lights On");
    expectMenuSets(lightsEntry, "Lights Off");
    EXPECT_EQ(settings.lightsOn, 0);
    expectMenuSets(texturesEntry, "Textures Off");
    expectMenuSets(texturesEntry, "Textures On");
    EXPECT_EQ(settings.texturesOn, 1);

    // The last text is blanked, so fps and help can be shown to change their values without
    // setting any text.
    textPrinter.lastText[0] = '\0';
    onMenu(fpsEntry);
    onMenu(fpsEntry);
    EXPECT_EQ(settings.showFps, 0);
    onMenu(helpEntry);
    onMenu(helpEntry);
    EXPECT_EQ(showHelp, 0);
    EXPECT_STREQ(textPrinter.lastText, "");
}

TEST_F(MenuTest, NextImageAndNextOptionAlwaysLandOnZero) {
    frameAt(commandMs);
    // From any start of 0 or more, the next image or option lands on 0 with its message.
    for (int start : {0, 1, 5, 9}) {
        SCOPED_TRACE(start);
        settings.imageIndex = start;
        expectMenuSets(imageEntry, "No Image Options");
        EXPECT_EQ(settings.imageIndex, 0);
        settings.optionIndex = start;
        expectMenuSets(optionEntry, "No Options");
        EXPECT_EQ(settings.optionIndex, 0);
    }
    // A negative index only steps up by one, with no text. Only the next choice, from -1, reaches
    // 0 with the message.
    settings.imageIndex = -2;
    textPrinter.lastText[0] = '\0';
    onMenu(imageEntry);
    EXPECT_EQ(settings.imageIndex, -1);
    EXPECT_STREQ(textPrinter.lastText, "");
    expectMenuSets(imageEntry, "No Image Options");
}

TEST_F(MenuTest, MenuAndKeysDifferInFeedbackForTheSameSetting) {
    frameAt(commandMs);
    textPrinter.statusExpiry = 0.0;
    // The s key turns the lights on without setting a status message. The menu then turns them off
    // and says so.
    onKeyboard('S', 0, 0);
    EXPECT_EQ(settings.lightsOn, 1);
    EXPECT_EQ(textPrinter.statusExpiry, 0.0);
    expectMenuSets(lightsEntry, "Lights Off");

    // The R key sets no text, so the last text is still the menu's; the menu's reset entry does
    // set text.
    onKeyboard('R', 0, 0);
    EXPECT_STREQ(textPrinter.lastText, "Lights Off");
    expectMenuSets(resetEntry, "Reset/Randomized");

    onKeyboard('?', 0, 0);
    EXPECT_EQ(showHelp, 1);
    // The ? key opens help, and the menu entry toggles it closed.
    onMenu(helpEntry);
    EXPECT_EQ(showHelp, 0);
}

TEST_F(MenuTest, ExitDuringAFadeRestartsItAndIsNeverAQuickExit) {
    frameAt(3000);
    onKeyboard(27, 0, 0);
    EXPECT_EQ(exitFadeStart, 3.0f);
    frameAt(4000);
    onMenu(exitEntry);
    // A menu exit during a fade restarts it at the current 4.0 s.
    EXPECT_EQ(exitFadeStart, 4.0f);
    onMenu(exitEntry);
    // A second menu exit does not move the start back 5 s as a second exit key does.
    EXPECT_EQ(exitFadeStart, 4.0f);
    onMenu(resetEntry);
    EXPECT_EQ(exitFadeStart, 0.0f);
}

// These end the process, or must not, so each runs in a child.
class MenuExitDeathTest : public ProgramTest {};

// The fade restarted at 4.0 s: frames at 5001 ms and 6000 ms (exactly 2 s later) still run, and
// 6001 ms ends the process.
TEST_F(MenuExitDeathTest, ExitDuringAFadeExitsTwoSecondsAfterTheChoice) {
    expectExitAtFrame(
        [] {
            frameAt(3000);
            onKeyboard(27, 0, 0);
            frameAt(4000);
            onMenu(exitEntry);
            onMenu(exitEntry);
            frameAt(5001);
            frameAt(6000);
        },
        6001);
}

TEST_F(MenuExitDeathTest, ResetDuringAFadeCancelsItAndFramesGoOn) {
    expectFramesRunOn([] {
        frameAt(3000);
        onMenu(exitEntry);
        frameAt(4900);
        // The reset comes 1.9 s into the fade, just before it would end.
        onMenu(resetEntry);
        for (int ms = 5000; ms <= 12000; ms += 100) frameAt(ms);
    });
}

class MouseTest : public ProgramTest {};

// Each left press is noted, at the frame's clock when the system stamps none; releases, other
// buttons (GLUT keeps right presses for the menu) and other states are nothing.
TEST_F(MouseTest, OnlyLeftPressesAreNoted) {
    for (int button : {GLUT_LEFT_BUTTON, GLUT_RIGHT_BUTTON, GLUT_MIDDLE_BUTTON, 3, 4, 7, -1}) {
        for (int state : {GLUT_DOWN, GLUT_UP, -1, 2, 100}) {
            SCOPED_TRACE(testing::Message() << button << " " << state);
            // The count is reset for each button and state pair, so exactly one note or none is
            // checked.
            notedPressCount = 0;
            onMouseButton(button, state, 10, 10);
            bool press = button == GLUT_LEFT_BUTTON && state == GLUT_DOWN;
            ASSERT_EQ(notedPressCount, press ? 1 : 0);
            EXPECT_TRUE(!press || notedPresses[0] == pressTimeUnknown);
        }
    }
}

TEST_F(MouseTest, EveryPressCountsOnceInTheNextFrame) {
    frameAt(commandMs);
    // The clicks scored so far, as the baseline for this test.
    int scored = scoredClicks();
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
    frameAt(commandMs + 20);
    EXPECT_EQ(scoredClicks(), ++scored);  // made and released between two frames

    // Holding the button down across several frames scores it once, in the first frame after the
    // press.
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    EXPECT_EQ(scoredClicks(), scored);  // the next frame scores it, not the callback
    frameAt(commandMs + 40);
    EXPECT_EQ(scoredClicks(), scored + 1);
    frameAt(commandMs + 60);
    frameAt(commandMs + 80);
    EXPECT_EQ(scoredClicks(), scored + 1);

    // Releasing and pressing again gives a new press, which the next frame scores once more.
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
    frameAt(commandMs + 100);
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    frameAt(commandMs + 120);
    EXPECT_EQ(scoredClicks(), scored + 2);
}
