#pragma once
// Engine-wide state shared by the application shell, the renderer and input.
#include <cstdint>

struct SDL_Window;
class TGameAppBase;
class Renderer;

struct EngineGlobals
{
    // Objects (owned as described where each is created).
    TGameAppBase* mApp = nullptr;
    SDL_Window* mWindow = nullptr;
    // The renderer wrapper (CreateRenderer / DestroyRenderer).
    Renderer* mRenderer = nullptr;

    // Flags.
    bool mQuit = false;
    bool mMinimized = false;
    bool mFocused = false;

    // Timing: SDL_GetTicks() of the previous frame.
    uint32_t mLastTicks = 0;

    // Key modifiers of the last key press.
    int mSavedMods = 0;

    // Geometry.
    int mDesignWidth = 1366;
    int mDesignHeight = 768;
    int mWidthBeforeStart = 0;
    int mHeightBeforeStart = 0;
    int mRealResolutionWidth = 0;
    int mRealResolutionHeight = 0;
    int mWindowedResolutionWidth = 0;
    int mWindowedResolutionHeight = 0;
    int mPortrait = 0;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    // Where the scaled layout starts in the window (pixels; the bars around
    // an aspect-kept layout).
    int mLayoutX = 0;
    int mLayoutY = 0;
    int offsetx = 0;
    int offsety = 0;
};

// The one instance, zeroed before the program starts.
EngineGlobals& Globals();
