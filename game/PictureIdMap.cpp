/*
 * Builds and reads the compact form of an id image. FromValues and FromPackedSurface feed colours
 * in row order to a Builder, which numbers distinct colours as they appear and picks the code
 * width at the end. FromIndexes skips the Builder, because palette indexes already serve as
 * one-byte codes. Input that can't be used gives an empty map, so callers test Empty() instead of
 * an error code.
 */
#include "game/PictureIdMap.h"

#include "engine/work/WorkStop.h"
#include "game/PackedColorMap.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {
// A uint16_t holds 0 to 65535, so this many codes fill it exactly.
constexpr size_t kMostTwoByteCodes = 65536;
} // namespace

// Starts with two-byte codes, since the number of colours is unknown until the last pixel. Finish
// narrows them when few colours turned up; Widen gives them up when there are too many. One
// builder makes one map.
class PictureIdMap::Builder
{
public:
    // The codes get their full size here and Add writes by position without a check, so no more
    // than width x height colours may be added.
    Builder(int width, int height) : mWidth(width), mHeight(height) { mCodes.resize(Count()); }

    // The colour of the next pixel.
    void Add(uint32_t value)
    {
        if (mWide) {
            mWideCodes[mNext++] = value;
            return;
        }
        // Neighbouring pixels often share a colour, so a run reuses the last code without a
        // lookup. mHasLast is needed because mLast starts at 0, which is itself a possible colour.
        if (!mHasLast || value != mLast) {
            if (const uint16_t* code = mIndex.Find(value)) {
                mLastCode = *code;
            } else if (mValues.size() < kMostTwoByteCodes) {
                // The next code is the number of colours so far: the third distinct colour gets
                // code 2, its place in mValues.
                mLastCode = static_cast<uint16_t>(mValues.size());
                mIndex.Emplace(value, mLastCode);
                mValues.push_back(value);
            } else {
                // Reached at the 65,537th distinct colour. Widen discards mCodes, so this pixel
                // must be stored as a colour and the call must end here.
                Widen();
                mWideCodes[mNext++] = value;
                return;
            }
            mLast = value;
            mHasLast = true;
        }
        mCodes[mNext++] = mLastCode;
    }

    PictureIdMap Finish()
    {
        PictureIdMap map;
        map.mWidth = mWidth;
        map.mHeight = mHeight;
        if (mWide) {
            map.mCodeBytes = 4;
            map.mCodes32 = std::move(mWideCodes);
        } else if (mValues.size() <= 256) {
            map.mCodeBytes = 1;
            // Every code is below 256 here, so copying into bytes loses nothing.
            map.mCodes8.assign(mCodes.begin(), mCodes.end());
            map.mValues = std::move(mValues);
        } else {
            map.mCodeBytes = 2;
            map.mCodes16 = std::move(mCodes);
            map.mValues = std::move(mValues);
        }
        return map;
    }

private:
    // Widened before multiplying, so a large image can't overflow int.
    size_t Count() const { return static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight); }

    // Too many colours for two-byte codes: every pixel keeps its colour.
    void Widen()
    {
        mWideCodes.resize(Count());
        // Only the first mNext pixels have been filled. They are turned back into colours while
        // mValues still exists, so this must come before the clearing below.
        for (size_t i = 0; i < mNext; ++i)
            mWideCodes[i] = mValues[mCodes[i]];
        // Assigning a new vector gives the memory back, where clear() would keep its capacity.
        mCodes = std::vector<uint16_t>();
        mValues.clear();
        mIndex.Clear();
        mWide = true;
    }

    int mWidth;
    int mHeight;
    std::vector<uint16_t> mCodes;
    std::vector<uint32_t> mWideCodes;
    std::vector<uint32_t> mValues;
    PackedColorMap<uint16_t> mIndex;
    size_t mNext = 0;
    bool mWide = false;
    bool mHasLast = false;
    uint32_t mLast = 0;
    uint16_t mLastCode = 0;
};

void PictureIdMap::Clear()
{
    *this = PictureIdMap();
}

uint32_t PictureIdMap::At(int x, int y) const
{
    // 0 can also be a real colour, so a caller that must tell the two apart has to check the
    // bounds itself.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x);
    switch (mCodeBytes) {
    case 1: return mValues[mCodes8[i]];
    case 2: return mValues[mCodes16[i]];
    case 4: return mCodes32[i];
    default: return 0;
    }
}

PictureIdMap PictureIdMap::FromValues(int width, int height, const std::vector<uint32_t>& values)
{
    if (width <= 0 || height <= 0 || values.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return PictureIdMap();
    Builder builder(width, height);
    for (uint32_t value : values)
        builder.Add(value);
    return builder.Finish();
}

PictureIdMap PictureIdMap::FromPackedSurface(SDL_Surface* surface)
{
    if (!surface || surface->format->format != SDL_PIXELFORMAT_ABGR8888 || surface->w <= 0 || surface->h <= 0)
        return PictureIdMap();
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return PictureIdMap();
    Builder builder(surface->w, surface->h);
    // A stop sets a flag instead of returning, so that the unlock below still happens.
    bool stopped = false;
    for (int y = 0; y < surface->h; ++y) {
        if (WorkStopRequested()) {
            stopped = true;
            break;
        }
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
        for (int x = 0; x < surface->w; ++x)
            builder.Add(row[x]);
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return stopped ? PictureIdMap() : builder.Finish();
}

PictureIdMap PictureIdMap::FromIndexes(SDL_Surface* surface, const std::vector<uint32_t>& paletteValues)
{
    if (!surface || surface->format->format != SDL_PIXELFORMAT_INDEX8 || surface->w <= 0 || surface->h <= 0 ||
        paletteValues.empty() || paletteValues.size() > 256)
        return PictureIdMap();
    const int width = surface->w;
    const int height = surface->h;
    PictureIdMap map;
    map.mCodes8.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* indexes = static_cast<const uint8_t*>(surface->pixels) +
                                 static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
        // An index past the palette has no colour of its own.
        if (*std::max_element(indexes, indexes + width) >= paletteValues.size())
            return PictureIdMap();
        // Row by row, because the surface may pad its rows and the map doesn't: with width 5 and
        // pitch 8, row 2 starts at byte 16 there and at 10 here.
        std::memcpy(map.mCodes8.data() + static_cast<size_t>(y) * static_cast<size_t>(width), indexes,
                    static_cast<size_t>(width));
    }
    // The palette is kept as given, so unused entries stay and two codes may stand for one colour,
    // unlike in a map from the Builder.
    map.mValues = paletteValues;
    map.mWidth = width;
    map.mHeight = height;
    map.mCodeBytes = 1;
    return map;
}
