/*
 * Keeps the state of one picture being coloured: its regions, id map, palette, selected colour and
 * progress. A touched pixel leads to a region through the id map, and the paint methods then
 * change that region. BuildPalette must run before anything that relies on colour numbers.
 * colorComplete is a snapshot, so UpdateColorComplete has to run again after painting or reading
 * progress.
 */
#include "game/PictureModel.h"

#include "engine/files/BufferBin.h"
#include "engine/work/WorkStop.h"
#include "game/PictureColors.h"
#include "game/PictureFile.h"

#include <algorithm>
#include <cstdlib>

// Clearing loaded makes RegionAtPixel answer null. The palette is left alone and has its own
// clearing method.
void PictureModel::ClearPicture()
{
    regions.clear();
    mIdMap.Clear();
    loaded = false;
}

void PictureModel::ClearPalette()
{
    palette.clear();
    paletteColors.clear();
    colorCount = 0;
    colorComplete.clear();
}

void PictureModel::ResetPlay()
{
    selectedColor = 0;
    mistakes = 0;
}

void PictureModel::SetIdMap(PictureIdMap ids)
{
    mIdMap = std::move(ids);
}

void PictureModel::SetIdMap(int width, int height, const std::vector<uint32_t>& ids)
{
    mIdMap = PictureIdMap::FromValues(width, height, ids);
}

// The first region in list order that passes both tests wins. The rectangle test keeps regions
// with the same key colour apart. The pointer goes into regions and is valid only until that list
// changes.
ColorRegion* PictureModel::RegionAtPixel(int px, int py)
{
    if (!loaded || px < 0 || py < 0 || px >= Width() || py >= Height())
        return nullptr;
    const uint32_t id = IdAt(px, py);
    for (ColorRegion& region : regions) {
        if (region.rect.Contains(px, py) && IdMatchesKey(id, region.keyColor))
            return &region;
    }
    return nullptr;
}

void PictureModel::BuildPalette()
{
    palette = BuildPaletteFrom(regions);
    // Free mode keeps blank colours and the numbers the regions came with. Otherwise removing
    // blanks shifts later entries, so regions are renumbered: with red, a blank colour and blue,
    // blue moves from 2 to 1.
    if (!freeMode) {
        palette.erase(std::remove_if(palette.begin(), palette.end(), IsBlankColor), palette.end());
        const PaletteIndex index(palette);
        for (ColorRegion& region : regions) {
            if (WorkStopRequested())
                return;
            const int entry = index.Find(region.paintColor);
            region.blank = entry == PaletteIndex::kNotFound;
            if (region.blank) {
                // Blank regions count as painted from the start, so they never hold a picture back
                // from being finished, and they belong to no colour.
                region.painted = true;
                region.number = ColorRegion::kNoNumber;
            } else {
                region.number = entry;
            }
        }
    }
    paletteColors.clear();
    for (uint32_t packed : palette)
        paletteColors.push_back(UnpackColor(packed));
    colorCount = static_cast<int>(palette.size());
}

// Every colour starts as complete and a single unpainted region clears it, so a colour without
// regions stays complete.
void PictureModel::UpdateColorComplete()
{
    colorComplete.assign(static_cast<size_t>(std::max(colorCount, 0)), true);
    for (const ColorRegion& region : regions) {
        if (!region.painted && region.number >= 0 && region.number < colorCount)
            colorComplete[static_cast<size_t>(region.number)] = false;
    }
}

bool PictureModel::AllColorsComplete() const
{
    return std::all_of(colorComplete.begin(), colorComplete.end(), [](bool b) { return b; });
}

int PictureModel::CountSelectedColorRegions() const
{
    return static_cast<int>(
        std::count_if(regions.begin(), regions.end(), [this](const ColorRegion& r) { return r.number == selectedColor; }));
}

int PictureModel::CountSelectedColorPainted() const
{
    return static_cast<int>(std::count_if(regions.begin(), regions.end(), [this](const ColorRegion& r) {
        return r.number == selectedColor && r.painted;
    }));
}

int PictureModel::CountPaintedRegions() const
{
    return static_cast<int>(std::count_if(regions.begin(), regions.end(), [](const ColorRegion& r) { return r.painted; }));
}

int PictureModel::CountCompleteColors() const
{
    // Without regions nothing counts as finished, whatever colorComplete still holds.
    if (regions.empty())
        return 0;
    return static_cast<int>(std::count(colorComplete.begin(), colorComplete.end(), true));
}

bool PictureModel::AnyPainted() const
{
    return std::any_of(regions.begin(), regions.end(), [](const ColorRegion& r) { return r.painted; });
}

// Prefers unpainted regions of the selected colour and falls back to all unpainted ones. Results
// are appended, so out should come in empty: old entries would be shuffled in and would prevent
// the fallback.
bool PictureModel::PickHintRegions(std::vector<ColorRegion*>& out)
{
    for (ColorRegion& region : regions) {
        if (!region.painted && region.number == selectedColor)
            out.push_back(&region);
    }
    if (out.empty()) {
        for (ColorRegion& region : regions) {
            if (!region.painted)
                out.push_back(&region);
        }
    }
    // Shuffles from the end: each step swaps the last open place with a random one at or before
    // it. With three entries, j is 0 to 2 first, then 0 or 1.
    for (size_t i = out.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(std::rand()) % i;
        std::swap(out[i - 1], out[j]);
    }
    return !out.empty();
}

void PictureModel::SetBackgroundBrightness(float b)
{
    // Falls from 1 at brightness 0 through 0.5 at 0.25 to 0 at 0.5, and stays there for brighter
    // backgrounds.
    const float shade = b >= 0.5f ? 0.0f : 1.0f - 2.0f * b;
    for (ColorRegion& region : regions)
        region.numberShade = shade;
}

// Answers true only when this call painted the region. A wrong colour changes nothing here,
// mistakes included.
bool PictureModel::PaintNormal(ColorRegion& region)
{
    if (region.painted || region.number != selectedColor || selectedColor < 0 || selectedColor >= colorCount)
        return false;
    region.painted = true;
    return true;
}

// The region is marked painted in either case; the answer tells only whether its applied colour
// changed.
bool PictureModel::PaintFree(ColorRegion& region)
{
    region.painted = true;
    if (!region.appliedColor.Differs(freeColor))
        return false;
    region.appliedColor = freeColor;
    return true;
}

uint32_t PictureModel::PaintedColor(const ColorRegion& region) const
{
    return freeMode ? PackColor(region.appliedColor) : region.paintColor;
}

// There is no range check: selectedColor must be a valid palette entry, so the palette can't be
// empty.
uint32_t PictureModel::SelectedPaintColor() const
{
    // A region's number is the palette entry of its own colour.
    return palette[static_cast<size_t>(selectedColor)];
}

// Regions are written in list order without any identifier, so ReadProgress must see the same
// regions in the same order. Alpha isn't stored.
void PictureModel::WriteProgress(TBaseBuffer& buffer) const
{
    buffer.WriteInt(selectedColor);
    for (const ColorRegion& region : regions) {
        buffer.WriteByte(region.painted ? 1 : 0);
        buffer.WriteByte(ComponentToByte(region.appliedColor.r));
        buffer.WriteByte(ComponentToByte(region.appliedColor.g));
        buffer.WriteByte(ComponentToByte(region.appliedColor.b));
    }
}

bool PictureModel::ReadProgress(TBaseBuffer& buffer)
{
    // Checked before anything is read, so data made for another number of regions leaves the model
    // unchanged.
    if (buffer.Size() != ProgressSize())
        return false;
    int selected = buffer.ReadInt();
    if (selected < 0 || selected >= colorCount)
        selected = 0;
    selectedColor = selected;
    for (ColorRegion& region : regions) {
        // The byte must be read before blank is tested: the other way round, || would skip the
        // read for blank regions and shift every later value. Blank regions stay painted whatever
        // was saved.
        region.painted = buffer.ReadByte() != 0 || region.blank;
        // Read into locals one by one, because C++ doesn't fix the order in which function
        // arguments are evaluated.
        const uint8_t r = buffer.ReadByte();
        const uint8_t g = buffer.ReadByte();
        const uint8_t b = buffer.ReadByte();
        region.appliedColor.SetBytes(r, g, b, 255);
    }
    return true;
}
