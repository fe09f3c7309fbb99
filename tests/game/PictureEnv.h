#pragma once
// Headless set-up for the picture tests: the rendering tests' canvas whose
// assets/ also holds the game's textures and pictures, beside pictures the
// tests make.
#include "support/RenderFixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Rgba8 = Rgba;

class PictureEnv : public RenderFixture
{
public:
    PictureEnv(int width = 800, int height = 600);
};

struct SDL_Texture;

// Every texel of a texture as it holds it, copied without blending: packed
// R | G << 8 | B << 16 | A << 24, rows top to bottom. Empty without a
// renderer.
std::vector<uint32_t> ReadTexture(SDL_Texture* texture);

// Writes an RGBA PNG (path relative to the working folder).
void WriteRgbaPng(const std::string& path, int w, int h, const std::function<Rgba8(int, int)>& pixel);

// Every picture description the game ships: both stage lists of
// "stages.xml" and the main menu's demo pictures, as names for the path
// scheme ("pictures/x.xml").
std::vector<std::string> ShippedPictures();
