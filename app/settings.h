// Every presentation setting, their reset, and the per-frame tick of the reaction test.
#pragma once

class Settings {
public:
    virtual ~Settings() {}

    int fieldOfView;
    int letterbox;
    int tessellation;
    int universeOn;
    int clearEachFrame;
    int lightsOn;
    int texturesOn;
    int polygonMode;
    int cameraMode;
    int optionIndex;
    int imageIndex;
    int showFps;
    int fogOn;
    float rotateSpeed;
    float movementSpeed;
    float cameraZ;
    float objectSize;
    float mainSpeed;  // seconds: the shortest wait before a flash
    float homeEndFactor;
    float f1f2Factor;
    float f3f4Factor;
    float f5f6Factor;
    float f7f8Factor;
    float fogRange;
    float blanking;
};

extern Settings settings;
extern int pauseMotion;
extern float cameraFieldOfView;  // working value of the field-of-view keys

// Left presses noted by the mouse callback and not yet scored, oldest first, each at the time it
// was made on the clock's milliseconds. More than fit between two frames are not humanly made.
constexpr int pressQueueLength = 16;
// A press the system gave no time of its own: scored at the frame's clock, the latest it can be.
constexpr long long pressTimeUnknown = 0x7fffffffffffffffLL;
extern long long notedPresses[pressQueueLength];
extern int notedPressCount;

void resetSettings();
void notePress(long long milliseconds);
void tickReactionTest();
