/*
 * Colours a picture by itself, region by region. Loading cuts one texture per region out of an id
 * image, in which each pixel's value tells the region it belongs to, and StartPattern then gives
 * every region a delayed fade according to its place in the chosen order. Update moves from
 * colouring to pausing and back to a new pattern. A loaded picture stays in kNotStarted, where
 * Update changes nothing, until StartPattern is called.
 */
#include "game/screens/DemoPicture.h"

#include "engine/files/Log.h"
#include "engine/work/WorkerWait.h"
#include "engine/files/Xml.h"
#include "game/ColorByNumber.h"
#include "game/PictureFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

TColorByNumberEffectItem::TColorByNumberEffectItem(int px, int py, int pw, int ph, uint32_t paint, uint32_t key)
    : paintColor(paint)
    , keyColor(key)
{
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    width = static_cast<float>(pw);
    height = static_cast<float>(ph);
    fade.snapEqual = true;
    // The region stays transparent until StartPattern starts its fade.
    fade.SetValue(0.0f);
    fade.done = true;
    image.SetPosition(static_cast<float>(px), static_cast<float>(py), false);
}

bool TColorByNumberEffectItem::Update(float dt)
{
    fade.Update(dt);
    finished = fade.done;
    return finished;
}

void TColorByNumberEffectItem::Draw(float parentAlpha)
{
    image.SetAlpha(fade.current);
    image.Draw(parentAlpha);
}

void TColorByNumberEffectItem::SetOffset(float dx, float dy)
{
    DrawObject::SetOffset(dx, dy);
    // The image is a draw object with an offset of its own, so it has to be moved along with the
    // item.
    image.SetOffset(dx, dy);
}

EffectColorByNumber::EffectColorByNumber() = default;
EffectColorByNumber::~EffectColorByNumber() = default;

void EffectColorByNumber::Clear()
{
    // The origin and the timing fields survive; only the picture and the state are reset.
    items.clear();
    outline.FreeImage();
    pictureWidth = 0;
    pictureHeight = 0;
    state = kNotStarted;
}

void EffectColorByNumber::Load(const TiXmlElement* root)
{
    if (!root)
        return;
    LoadDemoPicture(XmlGetString(root, "name"));
    // Has to follow the loading, because the offset is handed to the items that exist at that
    // moment.
    SetDemoOrigin(XmlGetInt(root, "x", 0), XmlGetInt(root, "y", 0));
}

bool EffectColorByNumber::LoadDemoPicture(const std::string& file)
{
    Clear();
    PictureDescription description;
    if (file.empty() || !ReadPictureDescription(file, false, description)) {
        TLog::Instance()->Printf("demo picture %s can't be read", file.c_str());
        return false;
    }
    // A picture without an outline still loads; the id image is the one it can't do without.
    if (PictureSurfacePtr outlineSurface = LoadPictureSurface(description.outlineImage))
        TColorByNumber::SetTextureFromSurface(outline, outlineSurface.get());
    PictureSurfacePtr idSurface = LoadPictureSurface(description.idImage);
    if (!idSurface) {
        if (!QuitGaveUpLoads())
            TLog::Instance()->Printf("demo picture %s: id image \"%s\" can't be loaded", file.c_str(),
                                     description.idImage.c_str());
        return false;
    }
    pictureWidth = idSurface->w;
    pictureHeight = idSurface->h;
    // Each region gets an image of its rectangle's size: a rectangle past the
    // id image would cost memory for pixels that are never there.
    ClampRegionRects(file, pictureWidth, pictureHeight, description.regions, false);
    long long pixels = 0;
    for (const ColorRegion& region : description.regions) {
        // Widened before multiplying, so a large rectangle can't overflow int. The sum includes
        // the region at hand before its texture is made: two regions of 4096 x 2048 reach the
        // limit of 16777216 exactly and are shown, and one more pixel stops the loop.
        pixels += static_cast<long long>(region.rect.w) * region.rect.h;
        if (items.size() >= kMaxRegions || pixels > kMaxRegionPixels)
            break;
        auto item = std::make_unique<TColorByNumberEffectItem>(region.rect.x, region.rect.y, region.rect.w,
                                                               region.rect.h, region.paintColor, region.keyColor);
        MakeRegionTexture(*item, idSurface.get());
        items.push_back(std::move(item));
    }
    if (items.size() < description.regions.size())
        TLog::Instance()->Printf("demo picture %s: %zu regions, only the first %zu shown (at most %zu regions of "
                                 "%lld pixels in all)",
                                 file.c_str(), description.regions.size(), items.size(), kMaxRegions,
                                 kMaxRegionPixels);
    return true;
}

void EffectColorByNumber::MakeRegionTexture(TColorByNumberEffectItem& item, SDL_Surface* idSurface)
{
    const int w = item.GetWidth();
    const int h = item.GetHeight();
    // A region with an empty rectangle gets no texture but stays in the list, so it still takes
    // its turn in the colouring.
    if (w <= 0 || h <= 0)
        return;
    PictureSurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
    if (!surface)
        return;
    const int ix = static_cast<int>(item.x);
    const int iy = static_cast<int>(item.y);
    for (int i = 0; i < h; ++i) {
        // Rows are found through pitch, which counts bytes and may be larger than w * 4.
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + i * surface->pitch);
        const int sy = iy + i;
        for (int j = 0; j < w; ++j) {
            const int sx = ix + j;
            uint32_t value = 0;
            if (sx >= 0 && sy >= 0 && sx < idSurface->w && sy < idSurface->h) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(idSurface->pixels) + sy * idSurface->pitch);
                // Only pixels with exactly this region's key are painted. The rest stay 0, fully
                // transparent, so regions with overlapping rectangles don't cover each other.
                if (row[sx] == item.keyColor)
                    value = item.paintColor;
            }
            out[j] = value;
        }
    }
    TColorByNumber::SetTextureFromSurface(item.image, surface.get());
    item.image.SetPosition(item.x, item.y, false);
}

void EffectColorByNumber::SetDemoOrigin(int px, int py)
{
    originX = px;
    originY = py;
    // The outline is not moved here; Draw places it from originX and originY.
    for (auto& item : items)
        item->SetOffset(static_cast<float>(px), static_cast<float>(py));
}

void EffectColorByNumber::StartPattern(int pattern)
{
    state = kColouring;
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Distance from the region's middle to the picture's middle. In a 200 x 100 picture, a 20 x 10
    // region at (150, 20) has its middle at (160, 25), so dx is 60, dy is -25 and the distance 65.
    auto distance = [&](size_t i) {
        const TColorByNumberEffectItem& item = *items[i];
        const int dx = static_cast<int>(item.x + item.width * 0.5f) - pictureWidth / 2;
        const int dy = static_cast<int>(item.y + item.height * 0.5f) - pictureHeight / 2;
        return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    };
    switch (pattern) {
    case 0:
        std::reverse(order.begin(), order.end());
        break;
    case 1:
        // Shuffles from the back: each slot swaps with a random one at or before it.
        for (size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[static_cast<size_t>(std::rand()) % i]);
        break;
    case 3:
        // From the centre outwards; pattern 4 runs the other way. Regions at equal distance keep
        // their list order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distance(a) < distance(b); });
        break;
    case 4:
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distance(a) > distance(b); });
        break;
    // Pattern 2, like any unknown number, keeps the order of the list.
    default:
        break;
    }
    for (size_t k = 0; k < order.size(); ++k) {
        TColorByNumberEffectItem& item = *items[order[k]];
        item.finished = false;
        item.fade.Start(0.0f, 1.0f, fadeTime, true);
        // The delay follows the place in the order, not the index in items. With a step of 0.1,
        // the region at place 49 waits 4.9 seconds.
        item.fade.delay = static_cast<float>(k) * delayStep;
    }
}

void EffectColorByNumber::UpdateEffectItems(float dt)
{
    for (auto& item : items)
        item->Update(dt);
}

bool EffectColorByNumber::AllItemsFinished() const
{
    // True for an empty list too, so a demo without regions goes straight to the pause.
    return std::all_of(items.begin(), items.end(), [](const auto& item) { return item->IsFinished(); });
}

bool EffectColorByNumber::Update(float dt)
{
    if (state == kColouring) {
        UpdateEffectItems(dt);
        if (AllItemsFinished()) {
            state = kPausing;
            pauseTimer.Start(0.0f, 1.0f, pauseTime, true);
        }
    } else if (state == kPausing) {
        pauseTimer.Update(dt);
        // The remainder is 0 to 4, which covers all five orders.
        if (pauseTimer.done)
            StartPattern(std::rand() % 5);
    }
    return true;
}

void EffectColorByNumber::Draw(float parentAlpha)
{
    // Regions come first, so the outline's lines stay visible on top of the colours.
    for (auto& item : items)
        item->Draw(parentAlpha);
    outline.SetPosition(static_cast<float>(originX), static_cast<float>(originY), false);
    outline.SetScale(1.0f);
    outline.Draw(1.0f);
}
