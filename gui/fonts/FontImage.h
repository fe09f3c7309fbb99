#pragma once
// The image of a font layer and the one drawing primitive the fonts use.
#include "engine/images/Texture.h"

#include <string>

using FontImagePtr = TexturePtr;

// Loads a layer image through the texture cache without an alpha map (font
// images are never hit-tested); empty when it does not load.
FontImagePtr LoadFontImage(const std::string& path);

struct FontGlyphDraw
{
    int srcX, srcY, srcW, srcH;
    float dstX, dstY, dstW, dstH;
    unsigned int argb;
};

// Draws one glyph of the image with the colour's red, green, blue and alpha
// and the image's default (alpha) blending.
void DrawFontGlyph(const FontImagePtr& image, const FontGlyphDraw& glyph);
