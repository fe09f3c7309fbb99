#pragma once
// The game's data and a fresh player in a temporary folder, a renderer at
// 1366 x 768 and a room window showing the board, for the benchmarks and
// the board's memory measure.
//
// The renderer is a software renderer drawing into a surface unless
// SDL_RENDER_DRIVER names another driver (e.g. "opengl" under Xvfb): then it
// is that driver's renderer on a window, and each frame is presented.
#include <filesystem>

struct SDL_Surface;
struct SDL_Window;

class BoardStage
{
public:
    // With bigPicture the level with the most regions shows the benchmarks'
    // large picture (bench/pictures) instead of its own.
    explicit BoardStage(bool bigPicture = false);
    ~BoardStage();
    BoardStage(const BoardStage&) = delete;
    BoardStage& operator=(const BoardStage&) = delete;

    // One frame of the window manager: update, clear, draw, flush (or
    // present on a window).
    static void Frame();
    // The empty frame the board's frames are compared with: clear and flush
    // (or present).
    static void EmptyFrame();
    static void Send(int type, int param, int x, int y);

    // The name of the renderer's driver.
    static const char* RendererName();
    // The level of the usual stage list with the most regions (the game's
    // data loaded, assets/ in the working folder).
    static void MostRegionsLevel(int& stage, int& picture);

private:
    std::filesystem::path mOld;
    std::filesystem::path mDir;
    SDL_Surface* mSurface = nullptr;
    SDL_Window* mWindow = nullptr;
};

// The stage's renderer alone, without the game (SDL, the renderer, the same
// size): what any SDL program of that size costs.
class BareSdlStage
{
public:
    BareSdlStage();
    ~BareSdlStage();
    BareSdlStage(const BareSdlStage&) = delete;
    BareSdlStage& operator=(const BareSdlStage&) = delete;

private:
    SDL_Surface* mSurface = nullptr;
    SDL_Window* mWindow = nullptr;
};
