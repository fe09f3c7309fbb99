#pragma once
// Reading colours from a colour-picker image (the play screen's background
// and free-colour pickers): the image keeps a colour map of its own, and a
// point is always held inside the image before its colour is read.
#include "engine/draw/Color.h"
#include "engine/draw/Point.h"
#include "engine/images/Texture.h"

#include <string>

// Loads the picker image by name with its alpha and colour maps. The texture
// is loaded apart from the texture cache, so an earlier load of the same name
// without a colour map can't stand in for it. Empty when nothing loads.
TexturePtr LoadPickerTexture(const std::string& name);

// The point held inside the texture: 0 .. width - 1, 0 .. height - 1.
Point ClampToPicker(const TTexture& texture, int x, int y);

// The colour (alpha 1) of the texel at the point held inside the texture;
// the texel used is written to used when given. False (out untouched) for an
// empty texture or one without colour map.
bool PickerColorAt(const TTexture& texture, int x, int y, ColorRGBA& out, Point* used = nullptr);

// The first texel, row by row, whose red, green and blue bytes are the
// colour's components x 255 (truncated). False with (0, 0) when none is.
bool FindPickerColor(const TTexture& texture, const ColorRGBA& color, Point& out);
