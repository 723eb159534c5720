#include "input/special_keys.h"

#include <GL/glut.h>

#include "app/settings.h"
#include "input/mouse.h"
#include "input/steps.h"
#include "text/text_printer.h"

namespace {

constexpr double fineDown = 0.95;
constexpr double fineUp = 1.05263;
constexpr float fogRangeMin = 0.01f;
constexpr float fogRangeMax = 4.0f;
constexpr char fogText[] = "Fog: %4.2f\n";
constexpr char speedText[] = "Main Speed: %4.2f\n";

// The main speed's bounds, where the test still works. The shortest wait stays longer than the
// slowest time the histogram counts (30 sixtieths), so that a flash never comes before someone
// who has just clicked can be ready for it; the longest stays within two minutes, so that a flash
// still comes while the user watches for it. Held keys drove an unbounded speed to a denormal, a
// flash at once after every click, or to infinity, no flash ever again.
constexpr float mainSpeedMin = 0.5f;
constexpr float mainSpeedMax = 60.0f;

// Scales a bounded setting and confirms it, showing the bound once it is reached.
void stepWithin(float& value, double factor, float low, float high, const char* format) {
    value = scaled(value, factor);
    if (value < low) value = low;
    if (value > high) value = high;
    textPrinter.showStatus(format, (double)value);
}

// Less blanking always means trails; reaching full blanking switches clearing back on.
void stepBlanking(double factor) {
    settings.blanking = scaled(settings.blanking, factor);
    if (factor < 1.0) {
        if (settings.blanking < 0.0f) settings.blanking = 0.0f;
        if (settings.blanking < 1.0f) settings.clearEachFrame = 0;
    } else if (!(settings.blanking < 1.0f)) {
        settings.blanking = 1.0f;
        settings.clearEachFrame = 1;
    }
    textPrinter.showStatus("Blanking Percentage: %4.2f\n", settings.blanking * 100.0);
}

}  // namespace

// Steps the value a function key, Page Up or Down, Home or End stands for.
void onSpecialKey(int key, int, int) {
    if (menuInUse != 0) return;  // meant for the open menu
    switch (key) {
        case GLUT_KEY_F1: stepFactor(settings.f1f2Factor, stepDown, "F1/F2: %4.2f\n"); break;
        case GLUT_KEY_F2: stepFactor(settings.f1f2Factor, stepUp, "F1/F2: %4.2f\n"); break;
        case GLUT_KEY_F3: stepFactor(settings.f3f4Factor, stepDown, "F3/F4: %4.2f\n"); break;
        case GLUT_KEY_F4: stepFactor(settings.f3f4Factor, stepUp, "F3/F4: %4.2f\n"); break;
        case GLUT_KEY_F5: stepFactor(settings.f5f6Factor, stepDown, "F5/F6: %4.2f\n"); break;
        case GLUT_KEY_F6: stepFactor(settings.f5f6Factor, stepUp, "F5/F6: %4.2f\n"); break;
        case GLUT_KEY_F7: stepFactor(settings.f7f8Factor, stepDown, "F7/F8: %4.2f\n"); break;
        case GLUT_KEY_F8: stepFactor(settings.f7f8Factor, stepUp, "F7/F8: %4.2f\n"); break;
        case GLUT_KEY_F9:
            stepWithin(settings.fogRange, fineDown, fogRangeMin, fogRangeMax, fogText); break;
        case GLUT_KEY_F10:
            stepWithin(settings.fogRange, fineUp, fogRangeMin, fogRangeMax, fogText); break;
        case GLUT_KEY_F11: stepBlanking(fineDown); break;
        case GLUT_KEY_F12: stepBlanking(fineUp); break;
        case GLUT_KEY_PAGE_UP:
            stepWithin(settings.mainSpeed, stepUp, mainSpeedMin, mainSpeedMax, speedText); break;
        case GLUT_KEY_PAGE_DOWN:
            stepWithin(settings.mainSpeed, stepDown, mainSpeedMin, mainSpeedMax, speedText); break;
        case GLUT_KEY_HOME: stepFactor(settings.homeEndFactor, stepUp, "Home/End: %4.2f\n"); break;
        case GLUT_KEY_END: stepFactor(settings.homeEndFactor, stepDown, "Home/End: %4.2f\n"); break;
        default: break;
    }
}
