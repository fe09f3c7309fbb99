#pragma once
// Display sizes: the design size every layout is made for, the windowed size
// picked from the screen's modes, and switching the window mode.
#include <cstdint>
#include <vector>

struct DisplayModeInfo
{
    unsigned width = 0;
    unsigned height = 0;
    uint32_t format = 0;
    float aspect = 1.0f; // larger side / smaller side
};

// Usable modes ordered by area from the largest down, one per area (the first
// mode listed for an area stays).
using DisplayModeList = std::vector<DisplayModeInfo>;

// Builds the list from modes as SDL lists them, keeping only the 32-bit
// formats (RGB888, ARGB8888).
DisplayModeList BuildDisplayModeList(const std::vector<DisplayModeInfo>& modes);

struct WindowSize
{
    int width = 0;
    int height = 0;
};

// The first mode of the list whose aspect is within 0.1 of the design aspect
// and which is strictly smaller than the desktop on both sides. When none is
// (found is set false): the largest window of the design's aspect that fits
// the desktop with room for its frame.
WindowSize ChooseWindowedSize(const DisplayModeList& list, int desktopWidth, int desktopHeight,
                              bool* found = nullptr);

// Reads display 0's modes, sets the real size to the design size (swapped on
// a portrait desktop) and the windowed size, with their log lines.
void SetupResolution();

// True while the settings keep the game full screen; the settings tell the
// display whenever their choice changes (false while there are none).
bool IsGameFullscreen();
void SetGameFullscreen(bool fullscreen);

// Whether the game window exists and is full screen now.
bool IsWindowFullscreen();

int GetDesignWidth();
int GetDesignHeight();
// The real size while the window is full screen, otherwise the windowed size.
int GetWindowWidth();
int GetWindowHeight();
