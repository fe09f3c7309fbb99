#pragma once
// The id map of a colouring picture: the id image's colour at every pixel,
// kept small. Each pixel holds a code, one byte where the id image has a
// palette (the palette index) or at most 256 colours, two bytes for up to
// 65,536 distinct colours, and the colour itself beyond that; a table turns
// codes into colours.
#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Surface;

class PictureIdMap
{
public:
    // Forgets everything (an empty map: 0 x 0).
    void Clear();
    bool Empty() const { return mWidth <= 0 || mHeight <= 0; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Bytes per pixel: 1, 2 or 4 (0 when empty).
    int CodeBytes() const { return mCodeBytes; }
    // Memory the map holds (codes and table).
    size_t Bytes() const
    {
        return mCodes8.size() + mCodes16.size() * 2 + (mCodes32.size() + mValues.size()) * sizeof(uint32_t);
    }

    // The colour at a pixel; 0 outside the map.
    uint32_t At(int x, int y) const;

    // The code at a pixel (inside the map; no bounds check): an index into
    // Values(), or the colour itself in a map of four-byte codes.
    uint32_t CodeAt(int x, int y) const
    {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x);
        switch (mCodeBytes) {
        case 1: return mCodes8[i];
        case 2: return mCodes16[i];
        case 4: return mCodes32[i];
        default: return 0;
        }
    }

    // The colours of the codes (empty for a map of four-byte codes, whose
    // codes are the colours).
    const std::vector<uint32_t>& Values() const { return mValues; }

    // Calls fn(x, colour, code) for the pixels x0 .. x1 - 1 of row y (inside
    // the map; no bounds check). The code indexes Values(), or is the colour
    // itself in a map of four-byte codes.
    template <typename Fn>
    void ForEachInRow(int y, int x0, int x1, Fn&& fn) const
    {
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(mWidth);
        switch (mCodeBytes) {
        case 1: {
            const uint8_t* row = mCodes8.data() + start;
            for (int x = x0; x < x1; ++x)
                fn(x, mValues[row[x]], static_cast<uint32_t>(row[x]));
            break;
        }
        case 2: {
            const uint16_t* row = mCodes16.data() + start;
            for (int x = x0; x < x1; ++x)
                fn(x, mValues[row[x]], static_cast<uint32_t>(row[x]));
            break;
        }
        case 4: {
            const uint32_t* row = mCodes32.data() + start;
            for (int x = x0; x < x1; ++x)
                fn(x, row[x], row[x]);
            break;
        }
        default:
            break;
        }
    }

    // A width x height map of these colours (rows top to bottom).
    static PictureIdMap FromValues(int width, int height, const std::vector<uint32_t>& values);
    // The map of a 32-bit surface whose pixels are the packed colours
    // (ABGR8888). Empty when the surface isn't one, or when the work of the
    // calling thread is asked to stop (a row is a step).
    static PictureIdMap FromPackedSurface(SDL_Surface* surface);
    // The map of an 8-bit indexed surface whose palette entries have the
    // given colours. Empty when an index lies past them.
    static PictureIdMap FromIndexes(SDL_Surface* surface, const std::vector<uint32_t>& paletteValues);

private:
    // Takes the colours row by row and keeps them in the narrowest codes.
    class Builder;

    // One of the three holds the codes, by their width.
    std::vector<uint8_t> mCodes8;
    std::vector<uint16_t> mCodes16;
    std::vector<uint32_t> mCodes32;
    std::vector<uint32_t> mValues;
    int mWidth = 0;
    int mHeight = 0;
    int mCodeBytes = 0;
};
