#include "app/window.h"

#include <GL/freeglut.h>

#include "app/clock.h"
#include "app/frame.h"
#include "app/full_screen.h"
#include "app/settings.h"
#include "app/platform.h"
#include "app/scale.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/special_keys.h"
#include "text/text_printer.h"
#include "text/textures.h"

int windowWidth = 0;
int windowHeight = 0;
int frameWidth = 0;
int frameHeight = 0;

namespace {

// Once the compositor's verdict has settled, and the greeting has gone, the program says whether
// the desktop delays what it draws; while the window cannot be seen, the verdict waits.
constexpr float compositorCheckSeconds = 5.0f;
constexpr const char* compositorDelayMessage = "Desktop compositing may add delay to the times";
bool compositorChecked = false;

// Once, a few seconds in and in settled full screen: a status message if a compositor still
// stands between the picture and the screen.
void reportCompositorDelay() {
    if (compositorChecked || elapsedSeconds < compositorCheckSeconds) return;
    if (!fullScreenSettled()) return;
    if (!windowIsViewable()) return;
    compositorChecked = true;
    if (compositorDelaysPicture()) textPrinter.showStatus(compositorDelayMessage);
}

// OpenGL state that never changes after start-up. Lighting, fog and depth testing stay disabled.
void setFixedGlState() {
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 50);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, 0.0f);
    const float fogColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, fogColor);
    glFogf(GL_FOG_START, 0.1f);
    glFogf(GL_FOG_END, 10.0f);
    glFogf(GL_FOG_DENSITY, 0.1f);
    glHint(GL_FOG_HINT, GL_NICEST);
}

}  // namespace

// Everything main does before GLUT's loop: the full-screen window, the callbacks, the menu and
// the graphics.
void startUp(int* argc, char** argv) {
    enterDataFolder();
    noteDisplayName(*argc, argv);
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    // Opened at its monitor's corner, so that a window manager fills that one, even left of or
    // above the primary monitor, where the corner is negative on Windows. The toolkit's default
    // size keeps it from passing for full screen before it is.
    glutSetOption(GLUT_ALLOW_NEGATIVE_WINDOW_POSITION, 1);
    ScreenArea monitor = monitorUnderPointer();
    glutInitWindowPosition(monitor.x, monitor.y);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("Snapwit");
    displayScale = scaleForDotsPerInch(desktopDotsPerInch());
    turnOffSwapWait();
    requestFullScreenOn(monitor);
    glutKeyboardFunc(onKeyboard);
    glutSpecialFunc(onSpecialKey);
    glutMouseFunc(onMouseButton);
    glutReshapeFunc(onReshape);
    glutDisplayFunc(onDisplay);
    glutIdleFunc(onIdle);
    createMenu();
    startPressStamps();
    initGraphics();
}

// Asks GLUT, once, for the size everything in this frame is drawn to.
void askWindowSize() {
    frameWidth = glutGet(GLUT_WINDOW_WIDTH);
    frameHeight = glutGet(GLUT_WINDOW_HEIGHT);
}

// One-time set-up once the window exists: settings, GL state, textures, greeting, pointer.
void initGraphics() {
    askWindowSize();
    elapsedMilliseconds = readElapsedMilliseconds();
    resetSettings();
    setFixedGlState();
    appendTexture(loadBmpTexture(fontFileName));
    textPrinter.fontTexture = textureNames[0];
    initTextures();
    textPrinter.showStatus("Press ? key for Help Screen");
    glutWarpPointer(pointerStartX, pointerStartY);  // and again once the window has settled
    glutSetCursor(GLUT_CURSOR_NONE);
}

// Draws one frame at the clock's new reading and shows it.
void onDisplay() {
    elapsedMilliseconds = readElapsedMilliseconds();
    settleWindow();
    reportCompositorDelay();
    drawFrame();
    glutSwapBuffers();
}

// Frames follow each other back to back.
void onIdle() {
    glutPostRedisplay();
}

// Keeps the new size; the next frame checks it against the window wanted.
void onReshape(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    frameWidth = width;
    frameHeight = height;
    glViewport(0, 0, width, height);
    noteWindowReshaped();
}

// Deletes every texture the program made, in one call.
void deleteTextures() {
    if (textureCount != 0) glDeleteTextures(textureCount, textureNames);
}
