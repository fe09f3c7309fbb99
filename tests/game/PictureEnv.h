#pragma once
// Headless set-up for the picture tests: the rendering tests' canvas whose
// assets/ also holds the game's textures and pictures, beside pictures the
// tests make.
#include "support/RenderFixture.h"

#include <functional>
#include <string>
#include <vector>

using Rgba8 = Rgba;

class PictureEnv : public RenderFixture
{
public:
    PictureEnv(int width = 800, int height = 600);
};

// Writes an RGBA PNG (path relative to the working folder).
void WriteRgbaPng(const std::string& path, int w, int h, const std::function<Rgba8(int, int)>& pixel);

// Every picture description the game ships: both stage lists of
// "stages.xml" and the main menu's demo pictures, as names for the path
// scheme ("pictures/x.xml").
std::vector<std::string> ShippedPictures();
