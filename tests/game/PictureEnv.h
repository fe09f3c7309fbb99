#pragma once
// Headless set-up for the picture tests: a software renderer on a surface, a
// temporary user folder, and a temporary working folder whose assets/ holds
// the game's textures and pictures plus pictures the tests make.
#include "support/TestEnv.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Rgba8
{
    uint8_t r, g, b, a;
};

class PictureEnv
{
public:
    PictureEnv(int width = 800, int height = 600);
    ~PictureEnv();
    PictureEnv(const PictureEnv&) = delete;
    PictureEnv& operator=(const PictureEnv&) = delete;

    void Clear(uint8_t r, uint8_t g, uint8_t b);
    // Reads the target back (pixels as 0xAARRGGBB).
    void ReadBack();
    Rgba8 At(int x, int y) const;
    // Saves the last read-back as a PNG.
    bool SavePng(const std::string& path) const;

    // The folder the test program started in (the build's test folder).
    const std::string& StartFolder() const { return mOldCwd; }
    const TempDataHome& Home() const { return *mHome; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

private:
    std::unique_ptr<TempDataHome> mHome;
    std::string mOldCwd;
    SDL_Surface* mSurface = nullptr;
    int mWidth;
    int mHeight;
    std::vector<uint32_t> mPixels;
};

// Writes an RGBA PNG (path relative to the working folder).
void WriteRgbaPng(const std::string& path, int w, int h, const std::function<Rgba8(int, int)>& pixel);

// Every picture description the game ships: both stage lists of
// "stages.xml" and the main menu's demo pictures, as names for the path
// scheme ("pictures/x.xml").
std::vector<std::string> ShippedPictures();
