#pragma once
// Headless set-up for the board tests: the game's own assets, a software
// renderer at a real resolution scaled from the design size, the text table,
// UI records, fonts, stages, star conditions, difficulty presets, sounds,
// tilesets, a fresh player and the window manager. Input goes in as the main
// loop's messages.
#include "engine/app/InputMessage.h"
#include "support/TestEnv.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

class TFlyWindow;
class TRoomWindow;
struct ColorRegion;

class BoardEnv
{
public:
    BoardEnv(int realWidth = 1366, int realHeight = 768);
    ~BoardEnv();
    BoardEnv(const BoardEnv&) = delete;
    BoardEnv& operator=(const BoardEnv&) = delete;

    // Shows a new room window as the screen at once.
    TRoomWindow* ShowRoom();
    // One frame: the window manager's update with dt, then clear and draw.
    void Frame(float dt = 1.0f / 60.0f);
    // Runs frames for the given seconds.
    void Run(float seconds, float dt = 1.0f / 60.0f);

    // Input in design coordinates, as the main loop hands it over.
    void Send(int type, int param, int x, int y);
    void Click(int x, int y);
    void RightClick(int x, int y);
    // Presses at the first point, moves through the others, releases at the last.
    void Drag(const std::vector<SDL_Point>& path, bool right = false);
    void Wheel(int x, int y, int step);

    // A design point inside the region as the picture shows it now; false
    // when none is on screen.
    bool PointOnRegion(const ColorRegion& region, int& x, int& y) const;
    // Selects a palette colour by clicking it (paging with the arrow buttons).
    bool SelectColour(int index);
    // The centre of a window of the room by UI record name.
    bool ControlCentre(const std::string& record, int& x, int& y) const;

    void ReadBack();
    // Design point -> pixel of the last read-back (0xAARRGGBB).
    uint32_t PixelAtDesign(int x, int y) const;
    bool SavePng(const std::string& path) const;

    const TempDataHome& Home() const { return *mHome; }
    const std::string& StartFolder() const { return mOldCwd; }
    std::string UserPath(const std::string& name) const;

    // Dialogs the board opened through its makers (the window manager owns
    // them).
    std::vector<TFlyWindow*> levelCompleteWindows;
    std::vector<TFlyWindow*> gameMenus;
    int mainMenuRequests = 0;
    int stageMapRequests = 0;
    std::vector<std::string> tutorials;

private:
    std::unique_ptr<TempDataHome> mHome;
    std::string mOldCwd;
    SDL_Surface* mSurface = nullptr;
    int mWidth;
    int mHeight;
    std::vector<uint32_t> mPixels;
};
