#pragma once
// What a colouring picture is, apart from how it is shown: its regions, the
// palette made from their colours, which regions are painted and with what,
// the id map that tells the region under a picture pixel, and the progress
// file's bytes. Plain data and rules, no renderer.
#include "engine/draw/Color.h"
#include "game/ColorRegion.h"
#include "game/PictureIdMap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TBaseBuffer;

class PictureModel
{
public:
    // Forgets the regions and the id map; the palette and the colour-complete
    // bits stay.
    void ClearPicture();
    // Forgets the palette and the colour-complete bits as well.
    void ClearPalette();
    // Resets what a new load starts from: selected colour 0, no mistakes.
    void ResetPlay();

    // Takes the id map of the picture.
    void SetIdMap(PictureIdMap ids);
    // The same from one value per pixel of a width x height picture, rows
    // top to bottom.
    void SetIdMap(int width, int height, const std::vector<uint32_t>& ids);
    int Width() const { return mIdMap.Width(); }
    int Height() const { return mIdMap.Height(); }
    // Id-map value at a picture pixel (0 outside).
    uint32_t IdAt(int px, int py) const { return mIdMap.At(px, py); }
    const PictureIdMap& IdMap() const { return mIdMap; }
    bool HasIdMap() const { return !mIdMap.Empty(); }
    // The first region in file order whose rectangle holds the pixel and
    // whose key colour its id matches (alpha aside); null when none.
    ColorRegion* RegionAtPixel(int px, int py);

    // The palette from the regions' paint colours (in order of first use).
    // Outside the free mode a colour that can't be told from the unpainted
    // fill is left out: its regions are blank (painted from the start, no
    // number) and the others are numbered by the palette that remains.
    // Stops half-way when the calling thread's work is asked to stop (see
    // engine/work/WorkStop.h): the load is then dropped.
    void BuildPalette();
    void UpdateColorComplete();
    // True when every colour is complete (also when there are none).
    bool AllColorsComplete() const;
    int CountSelectedColorRegions() const;
    int CountSelectedColorPainted() const;
    int CountPaintedRegions() const;
    // Set colour-complete bits; 0 when there are no regions.
    int CountCompleteColors() const;
    bool AnyPainted() const;
    // Unpainted regions of the selected colour, else every unpainted region,
    // shuffled with rand(). True when the list is not empty.
    bool PickHintRegions(std::vector<ColorRegion*>& out);
    // Every region's number shade for a background of that brightness.
    void SetBackgroundBrightness(float brightness);

    // Normal painting: an unpainted region of the selected colour becomes
    // painted. False (nothing changed) for any other region.
    bool PaintNormal(ColorRegion& region);
    // Free painting: the region becomes painted; true when its applied colour
    // changed to the free colour (its pixels need the new colour).
    bool PaintFree(ColorRegion& region);
    // The packed colour a painted region shows: its applied colour in the
    // free mode, its paint colour otherwise.
    uint32_t PaintedColor(const ColorRegion& region) const;
    // The packed colour normal painting gives the selected colour's regions.
    uint32_t SelectedPaintColor() const;

    // The progress file's bytes: the selected colour, then per region the
    // painted flag and the applied colour's red, green and blue.
    void WriteProgress(TBaseBuffer& buffer) const;
    size_t ProgressSize() const { return 4 + 4 * regions.size(); }
    // Reads progress of exactly ProgressSize() bytes; false (nothing
    // changed) for any other size. A selected colour outside the palette
    // reads as 0; blank regions stay painted.
    bool ReadProgress(TBaseBuffer& buffer);

    std::vector<ColorRegion> regions;
    std::vector<uint32_t> palette;
    std::vector<ColorRGBA> paletteColors;
    int colorCount = 0;
    std::vector<bool> colorComplete;
    int selectedColor = 1;
    // Clicks with another colour on unpainted regions since the load.
    int mistakes = 0;
    bool freeMode = false;
    ColorRGBA freeColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The picture loaded (description and id image).
    bool loaded = false;

private:
    PictureIdMap mIdMap;
};
