// What the board's first tips point at on the picture being played: a spot
// deep inside an unpainted region of the selected colour, and a swatch of
// the palette.
#include "game/Board.h"

#include "game/PictureFile.h"

#include <algorithm>
#include <utility>

namespace {

// Spots closer than this (design pixels) to another region, an outline or
// the region's number are left out; a spot farther than the cap is as good
// as one at the cap.
constexpr int kLeastClearance = 6;
constexpr int kClearanceCap = 24;
// Spots are offered on a grid of this step (design pixels).
constexpr int kSpotStep = 3;
// Space kept free around a region's number (design pixels).
constexpr int kNumberPadding = 4;
// Outline pixels at least this opaque hide the region under them.
constexpr uint32_t kOutlineAlpha = 32;
// Where in a swatch the colour tip points: this far into it from its left
// edge (a share of its width), away from the number in its middle.
constexpr float kSwatchPointShare = 0.18f;

// The opacity of the outline at a picture pixel (0 outside it).
uint32_t OutlineAlpha(SDL_Surface* outline, int px, int py)
{
    if (!outline || px < 0 || py < 0 || px >= outline->w || py >= outline->h)
        return 0;
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(outline->pixels) +
                                                        static_cast<size_t>(py) * static_cast<size_t>(outline->pitch));
    return row[px] >> 24; // ABGR8888: alpha in the high byte
}

} // namespace

std::vector<Point> TBoardMahjong::TipTargets(const std::string& tipName)
{
    if (tipName == "TipMoveToPaint")
        return PaintTipTargets();
    if (tipName == "TipChangeColor")
        return SwatchTipTargets();
    return {};
}

std::vector<Point> TBoardMahjong::PaintTipTargets()
{
    std::vector<Point> targets;
    PictureModel& model = mPicture.Model();
    const PictureView& view = mPicture.View();
    const PictureRect rect = view.rect;
    if (rect.IsEmpty() || !model.loaded)
        return targets;
    const int selected = model.selectedColor;
    // The outline is drawn over the regions: what it covers shows none.
    const PictureSurfacePtr outline = LoadPictureSurface(mPicture.Canvas().outlineImage.imageName);

    // The unpainted region of the selected colour that shows at each design
    // pixel of the view.
    const int width = rect.w, height = rect.h;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<const ColorRegion*> shown(count, nullptr);
    auto at = [width](int column, int row) {
        return static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
    };
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            Point pixel;
            if (!view.ScreenToPicture(rect.x + column, rect.y + row, pixel))
                continue;
            const ColorRegion* region = model.RegionAtPixel(pixel.x, pixel.y);
            if (region && !region->painted && !region->blank && region->number == selected &&
                OutlineAlpha(outline.get(), pixel.x, pixel.y) < kOutlineAlpha)
                shown[at(column, row)] = region;
        }
    }
    // Numbers stay readable: no spot on or beside one.
    for (const ColorRegion& region : model.regions) {
        if (region.painted || region.number != selected)
            continue;
        const PictureRect number = mPicture.GetNumberRect(region);
        const int c0 = std::max(0, number.x - kNumberPadding - rect.x);
        const int c1 = std::min(width - 1, number.x + number.w + kNumberPadding - rect.x);
        const int r0 = std::max(0, number.y - kNumberPadding - rect.y);
        const int r1 = std::min(height - 1, number.y + number.h + kNumberPadding - rect.y);
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column)
                shown[at(column, row)] = nullptr;
    }

    // Clearance: design pixels to the nearest pixel that shows anything else
    // (two passes of a chessboard distance, held to the cap).
    std::vector<int> clearance(count, 0);
    auto step = [&](int column, int row, const ColorRegion* region, int dc, int dr) {
        const int c = column + dc, r = row + dr;
        const bool same = c >= 0 && r >= 0 && c < width && r < height && shown[at(c, r)] == region;
        return same ? clearance[at(c, r)] + 1 : 1;
    };
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const ColorRegion* region = shown[at(column, row)];
            if (!region)
                continue;
            int best = kClearanceCap;
            for (const auto& [dc, dr] : {std::pair{-1, 0}, std::pair{-1, -1}, std::pair{0, -1}, std::pair{1, -1}})
                best = std::min(best, step(column, row, region, dc, dr));
            clearance[at(column, row)] = best;
        }
    }
    for (int row = height - 1; row >= 0; --row) {
        for (int column = width - 1; column >= 0; --column) {
            const ColorRegion* region = shown[at(column, row)];
            if (!region)
                continue;
            int& best = clearance[at(column, row)];
            for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}, std::pair{-1, 1}})
                best = std::min(best, step(column, row, region, dc, dr));
        }
    }

    // The roomiest spots first, nearer the middle of the view before others.
    struct Spot
    {
        Point point;
        int clearance;
        long long distance;
    };
    std::vector<Spot> spots;
    const int midX = width / 2, midY = height / 2;
    for (int row = kSpotStep / 2; row < height; row += kSpotStep) {
        for (int column = kSpotStep / 2; column < width; column += kSpotStep) {
            const int c = clearance[at(column, row)];
            if (c < kLeastClearance)
                continue;
            const long long dx = column - midX, dy = row - midY;
            spots.push_back(Spot{Point(rect.x + column, rect.y + row), c, dx * dx + dy * dy});
        }
    }
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) {
        return a.clearance != b.clearance ? a.clearance > b.clearance : a.distance < b.distance;
    });
    targets.reserve(spots.size());
    for (const Spot& spot : spots)
        targets.push_back(spot.point);
    return targets;
}

std::vector<Point> TBoardMahjong::SwatchTipTargets() const
{
    // Swatches of the page shown: open colours other than the selected one
    // first (the tip is about changing colours), those of the first column
    // before the others (an arrow from the picture's side covers no other
    // swatch), then the selected one.
    std::vector<Point> others, selected;
    for (const TColorsTableItem& item : mPalette.items) {
        if (item.complete || !item.visible)
            continue;
        const float left = item.x + item.offsetX;
        const float top = item.y + item.offsetY;
        const Point p(static_cast<int>(left + item.width * kSwatchPointShare),
                      static_cast<int>(top + item.height / 2.0f));
        if (!mPalette.Contains(p.x, p.y))
            continue;
        (item.selected ? selected : others).push_back(p);
    }
    std::stable_sort(others.begin(), others.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    others.insert(others.end(), selected.begin(), selected.end());
    return others;
}
