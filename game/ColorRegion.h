#pragma once
// One region of a colouring picture: where it lies, the key colour of its
// pixels in the id image, its number and the colour it is painted with.
#include "engine/draw/Color.h"

#include <cstdint>

struct PictureRect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool IsEmpty() const { return w <= 0 || h <= 0; }
    // The part of this rectangle inside 0..width x 0..height (empty when none).
    PictureRect ClampedTo(int width, int height) const;
    bool operator==(const PictureRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct FloatRect
{
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

struct ColorRegion
{
    // Picture pixels; every pixel of the region lies inside.
    PictureRect rect;
    bool painted = false;
    // Its colour can't be told from the unpainted fill: outside the free
    // mode it starts painted, has no number and no palette entry.
    bool blank = false;
    // Grey level of the number while its colour is selected.
    float numberShade = 0.0f;
    // Index of the region's colour in the palette (kNoNumber for a blank
    // region).
    int number = 0;
    static constexpr int kNoNumber = -1;
    // Packed colour of the region's pixels in the id image.
    uint32_t keyColor = 0;
    // Packed colour the region gets in the normal mode.
    uint32_t paintColor = 0;
    ColorRGBA numberColor{0.0f, 0.0f, 0.0f, 1.0f};
    ColorRGBA magnifierColor{1.0f, 1.0f, 1.0f, 1.0f};
    PictureRect numberRect;
    // Screen rectangle of the number as last drawn.
    FloatRect lastNumberRect;
    // Colour given in the free mode (saved in the progress file).
    ColorRGBA appliedColor{1.0f, 1.0f, 1.0f, 1.0f};
};
