#include "game/ColorByNumber.h"

#include "engine/BufferBin.h"
#include "engine/DrawState.h"
#include "engine/EngineGlobals.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "game/PictureColors.h"
#include "sound/SoundManager.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace {

constexpr int kCell = 64;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

bool Matches(uint32_t id, uint32_t key) { return (id | kPackedAlphaMask) == key; }

// An id-image pixel that shows as an empty region: opaque and neither black
// nor white (those are lines and background).
bool IsPlainPicturePixel(uint32_t id)
{
    if (PackedAlpha(id) != 255)
        return false;
    const uint32_t rgb = id & 0x00FFFFFFu;
    return rgb != 0 && rgb != 0x00FFFFFFu;
}

// Saves the renderer's clip and puts it back when it goes.
class ScopedClip
{
public:
    explicit ScopedClip(SDL_Renderer* renderer) : mRenderer(renderer)
    {
        if (mRenderer) {
            mEnabled = SDL_RenderIsClipEnabled(mRenderer) == SDL_TRUE;
            SDL_RenderGetClipRect(mRenderer, &mRect);
        }
    }
    ~ScopedClip()
    {
        if (mRenderer)
            SDL_RenderSetClipRect(mRenderer, mEnabled ? &mRect : nullptr);
    }
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

    void Set(const PictureRect& r)
    {
        if (!mRenderer)
            return;
        SDL_Rect rect{r.x, r.y, std::max(r.w, 0), std::max(r.h, 0)};
        if (mEnabled) {
            SDL_Rect both;
            if (!SDL_IntersectRect(&rect, &mRect, &both))
                both = SDL_Rect{rect.x, rect.y, 0, 0};
            rect = both;
        }
        // An empty clip rectangle would switch clipping off: draw nothing
        // instead by clipping to a single pixel far outside.
        if (rect.w <= 0 || rect.h <= 0)
            rect = SDL_Rect{-100000, -100000, 1, 1};
        SDL_RenderSetClipRect(mRenderer, &rect);
    }

private:
    SDL_Renderer* mRenderer;
    bool mEnabled = false;
    SDL_Rect mRect{0, 0, 0, 0};
};

PictureRect Intersect(const PictureRect& a, const PictureRect& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    if (right <= left || bottom <= top)
        return PictureRect{left, top, 0, 0};
    return PictureRect{left, top, right - left, bottom - top};
}

PictureRect Union(const PictureRect& a, const PictureRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.w, b.x + b.w);
    const int bottom = std::max(a.y + a.h, b.y + b.h);
    return PictureRect{left, top, right - left, bottom - top};
}

void DefaultPlaySound(const char* id) { PlayGameSound(id); }

} // namespace

TColorByNumber::TColorByNumber()
{
    playSound = DefaultPlaySound;
    numberSheet.SetImage("textures/gui/gamescreen/numbers");
    magnifierSheet.SetImage("textures/gui/gamescreen/numbersprev");
    netImage.SetImage("textures/gui/gamescreen/net");
    numUnderImage.SetImage("textures/gui/gamescreen/numunder");
}

TColorByNumber::~TColorByNumber()
{
    Clear();
}

void TColorByNumber::PlaySoundId(const char* id) const
{
    if (playSound)
        playSound(id);
}

void TColorByNumber::Clear()
{
    regions.clear();
    magnifierRegion = nullptr;
    magnifierShown = false;
    pictureSurface.reset();
    outlineSurface.reset();
    idMap.clear();
    idMap.shrink_to_fit();
    pictureImage.FreeImage();
    outlineImage.FreeImage();
    width = height = 0;
    mLoaded = false;
    composedValid = false;
    changedPixels = PictureRect();
}

void TColorByNumber::Fail(const std::string& file, const char* what)
{
    TLog::Instance()->Printf("picture %s: %s; the picture is not loaded", file.c_str(), what);
    Clear();
    palette.clear();
    paletteColors.clear();
    colorCount = 0;
    colorComplete.clear();
}

uint32_t* TColorByNumber::SurfaceRow(int y) const
{
    auto* bytes = static_cast<uint8_t*>(pictureSurface->pixels);
    return reinterpret_cast<uint32_t*>(bytes + static_cast<size_t>(y) * static_cast<size_t>(pictureSurface->pitch));
}

uint32_t TColorByNumber::IdAt(int px, int py) const
{
    if (px < 0 || py < 0 || px >= width || py >= height || idMap.empty())
        return 0;
    return idMap[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
}

bool TColorByNumber::ReadDescription(const std::string& file, bool preview)
{
    PictureDescription description;
    if (!ReadPictureDescription(file, preview, description))
        return false;
    // Without regions there is nothing to colour: such a picture would count
    // as finished the moment it loaded.
    if (description.regions.empty()) {
        TLog::Instance()->Printf("picture %s: the description has no regions", file.c_str());
        return false;
    }
    regions = std::move(description.regions);
    // Image names are kept for the loaders below.
    pictureImage.imageName = description.idImage;
    outlineImage.imageName = description.outlineImage;
    return true;
}

void TColorByNumber::BuildIdMap(SDL_Surface* surface, bool whiten)
{
    width = surface->w;
    height = surface->h;
    idMap.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    auto* bytes = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bytes + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
        uint32_t* ids = &idMap[static_cast<size_t>(y) * static_cast<size_t>(width)];
        for (int x = 0; x < width; ++x) {
            ids[x] = row[x];
            if (whiten)
                row[x] = IsPlainPicturePixel(row[x]) ? kOpaqueWhite : 0u;
        }
    }
}

void TColorByNumber::ComputeZoomLimits()
{
    float fit = 1.0f;
    if (width > 0 && height > 0 && view.w > 0 && view.h > 0)
        fit = std::min(static_cast<float>(view.w) / static_cast<float>(width),
                       static_cast<float>(view.h) / static_cast<float>(height));
    zoom = fit;
    fitZoom = fit;
    maxZoom = std::max(5.0f, fit);
    minZoom = std::max(0.1f, 0.5f * std::min(5.0f, fit));
}

void TColorByNumber::BuildPalette()
{
    palette = BuildPaletteFrom(regions);
    paletteColors.clear();
    for (uint32_t packed : palette)
        paletteColors.push_back(UnpackColor(packed));
    colorCount = static_cast<int>(palette.size());
}

void TColorByNumber::PlaceView()
{
    originX = view.x + view.w / 2 - static_cast<int>(static_cast<float>(width) * zoom * 0.5f);
    originY = view.y + view.h / 2 - static_cast<int>(static_cast<float>(height) * zoom * 0.5f);
}

void TColorByNumber::BeginLoad(const std::string& file, const std::string& userFolder)
{
    maxZoom = 5.0f;
    minZoom = 0.1f;
    pressX = pressY = dragX = dragY = panX = panY = 0;
    panMode = 0;
    magnifierShown = false;
    selectedColor = 0;
    mistakes = 0;
    progressPath = PictureProgressPath(file, userFolder);
    userFolderName = userFolder;
    Clear();
}

bool TColorByNumber::LoadIdImage(const std::string& file, bool preview)
{
    const std::string idPath = pictureImage.imageName;
    pictureSurface = LoadPictureSurface(idPath);
    if (!pictureSurface) {
        Fail(file, ("id image \"" + idPath + "\" can't be loaded").c_str());
        return false;
    }
    BuildIdMap(pictureSurface.get(), !preview);
    ClampRegionRects(file, width, height, regions, !preview);
    ComputeZoomLimits();
    BuildPalette();
    CheckRegionNumbers(file, palette, regions);
    return true;
}

void TColorByNumber::LogMissingOutline(const std::string& file) const
{
    TLog::Instance()->Printf("picture %s: outline image \"%s\" can't be loaded", file.c_str(),
                             outlineImage.imageName.c_str());
}

std::string TColorByNumber::ProgressReadPath() const
{
    return freeMode ? FreeProgressPath(progressPath) : progressPath;
}

bool TColorByNumber::LoadPicture(const std::string& file, const std::string& userFolder)
{
    BeginLoad(file, userFolder);

    // The shared images may not have loaded before the renderer existed.
    if (!numberSheet.GetTexture())
        numberSheet.SetImage("textures/gui/gamescreen/numbers");
    if (!magnifierSheet.GetTexture())
        magnifierSheet.SetImage("textures/gui/gamescreen/numbersprev");
    if (!netImage.GetTexture())
        netImage.SetImage("textures/gui/gamescreen/net");
    if (!numUnderImage.GetTexture())
        numUnderImage.SetImage("textures/gui/gamescreen/numunder");

    if (!ReadDescription(file, false)) {
        Fail(file, "description file can't be read");
        return false;
    }
    if (PictureSurfacePtr outline = LoadPictureSurface(outlineImage.imageName))
        SetTextureFromSurface(outlineImage, outline.get());
    else
        LogMissingOutline(file);
    if (!LoadIdImage(file, false))
        return false;

    if (freeMode) {
        for (const ColorRegion& region : regions)
            FillEqualPixels(region, GreyOf(region.paintColor));
    }
    mLoaded = true;
    const std::string readPath = ProgressReadPath();
    if (FileExists(readPath)) {
        LoadProgress(readPath);
        ApplyProgress();
    }
    RefreshTexture();
    if (!freeMode)
        HighlightColor(selectedColor, selectedColor);
    UpdateColorComplete();
    PlaceView();
    return true;
}

bool TColorByNumber::LoadPicturePreview(const std::string& file, const std::string& userFolder)
{
    BeginLoad(file, userFolder);

    if (!ReadDescription(file, true)) {
        Fail(file, "description file can't be read");
        return false;
    }
    outlineSurface = LoadPictureSurface(outlineImage.imageName);
    if (!outlineSurface)
        LogMissingOutline(file);
    if (!LoadIdImage(file, true))
        return false;
    mLoaded = true;
    const std::string readPath = ProgressReadPath();
    if (FileExists(readPath))
        LoadProgress(readPath);
    RebuildPreviewImage();
    UpdateColorComplete();
    PlaceView();
    return true;
}

void TColorByNumber::RebuildPreviewImage()
{
    if (!pictureSurface || idMap.empty())
        return;
    std::unordered_map<uint32_t, size_t> byKey;
    for (size_t i = regions.size(); i-- > 0;)
        byKey[regions[i].keyColor] = i;
    const ColorRegion* previous = regions.empty() ? nullptr : &regions.front();
    for (int y = 0; y < height; ++y) {
        uint32_t* row = SurfaceRow(y);
        const uint32_t* ids = &idMap[static_cast<size_t>(y) * static_cast<size_t>(width)];
        for (int x = 0; x < width; ++x) {
            const uint32_t id = ids[x];
            if (PackedAlpha(id) != 255) {
                row[x] = 0;
                continue;
            }
            const ColorRegion* region = nullptr;
            if (previous && Matches(id, previous->keyColor)) {
                region = previous;
            } else {
                const auto it = byKey.find(id | kPackedAlphaMask);
                if (it != byKey.end())
                    region = &regions[it->second];
            }
            if (!region) {
                // Not part of any region: shown as it is in play.
                row[x] = IsPlainPicturePixel(id) ? kOpaqueWhite : 0u;
                continue;
            }
            previous = region;
            if (!region->painted)
                row[x] = GreyOf(region->paintColor);
            else if (freeMode)
                row[x] = PackColor(region->appliedColor);
            else
                row[x] = region->paintColor;
        }
    }
}

void TColorByNumber::SetTextureFromSurface(StaticImage& image, SDL_Surface* surface)
{
    if (!surface)
        return;
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer)
        return;
    SDL_Texture* sdl = SDL_CreateTextureFromSurface(renderer, surface);
    if (!sdl)
        return;
    TexturePtr texture = TexturePtr::CreateEmpty();
    texture->Adopt(sdl);
    image.SetTexture(texture);
    image.dirty = true;
}

void TColorByNumber::RefreshTexture(const PictureRect& changed)
{
    if (!pictureSurface)
        return;
    MarkChanged(changed.IsEmpty() ? PictureRect{0, 0, width, height} : changed);
    TexturePtr texture = pictureImage.GetTexture();
    if (!texture || texture->Width() != width || texture->Height() != height) {
        SDL_Renderer* renderer = GetSDLRenderer();
        if (!renderer)
            return;
        SDL_Texture* sdl =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
        if (!sdl)
            return;
        texture = TexturePtr::CreateEmpty();
        texture->Adopt(sdl);
        pictureImage.SetTexture(texture);
        SDL_UpdateTexture(sdl, nullptr, pictureSurface->pixels, pictureSurface->pitch);
        return;
    }
    if (changed.IsEmpty()) {
        SDL_UpdateTexture(texture->Handle(), nullptr, pictureSurface->pixels, pictureSurface->pitch);
        return;
    }
    const SDL_Rect rect{changed.x, changed.y, changed.w, changed.h};
    const auto* start = reinterpret_cast<const uint8_t*>(SurfaceRow(changed.y)) + static_cast<size_t>(changed.x) * 4;
    SDL_UpdateTexture(texture->Handle(), &rect, start, pictureSurface->pitch);
}

template <typename IdTest>
PictureRect TColorByNumber::SetRegionPixels(const ColorRegion& region, uint32_t color, IdTest test)
{
    const PictureRect r = region.rect.ClampedTo(width, height);
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* row = SurfaceRow(y);
        const uint32_t* ids = &idMap[static_cast<size_t>(y) * static_cast<size_t>(width)];
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (test(ids[x]))
                row[x] = color;
        }
    }
    return r;
}

void TColorByNumber::PaintRegion(const ColorRegion& region, uint32_t color)
{
    if (!pictureSurface)
        return;
    const uint32_t key = region.keyColor;
    RefreshTexture(SetRegionPixels(region, color, [key](uint32_t id) { return Matches(id, key); }));
}

void TColorByNumber::FillEqualPixels(const ColorRegion& region, uint32_t color)
{
    if (!pictureSurface)
        return;
    const uint32_t key = region.keyColor;
    SetRegionPixels(region, color, [key](uint32_t id) { return id == key; });
}

bool TColorByNumber::PaintNormal(ColorRegion& region)
{
    if (region.painted || region.number != selectedColor || selectedColor < 0 || selectedColor >= colorCount)
        return false;
    region.painted = true;
    // The region's number is the palette entry of its own colour.
    PaintRegion(region, palette[static_cast<size_t>(selectedColor)]);
    return true;
}

void TColorByNumber::PaintFree(ColorRegion& region)
{
    region.painted = true;
    if (region.appliedColor.Differs(freeColor)) {
        region.appliedColor = freeColor;
        PaintRegion(region, PackColor(freeColor));
    }
}

ColorRegion* TColorByNumber::RegionAt(const WindowMouseEvent& event, Point* picturePoint)
{
    const float z = zoom;
    if (!(z > 0.0f))
        return nullptr;
    const float sx = std::floor(static_cast<float>(event.x) - static_cast<float>(panX) * z);
    const float sy = std::floor(static_cast<float>(event.y) - static_cast<float>(panY) * z);
    const int px = static_cast<int>(std::floor((sx - static_cast<float>(originX)) / z));
    const int py = static_cast<int>(std::floor((sy - static_cast<float>(originY)) / z));
    if (picturePoint)
        *picturePoint = Point{px, py};
    if (!mLoaded || px < 0 || py < 0 || px >= width || py >= height)
        return nullptr;
    const uint32_t id = IdAt(px, py);
    for (ColorRegion& region : regions) {
        if (region.rect.Contains(px, py) && Matches(id, region.keyColor))
            return &region;
    }
    return nullptr;
}

void TColorByNumber::UpdateMagnifier(const WindowMouseEvent& event)
{
    magnifierShown = false;
    magnifierRegion = nullptr;
    if (!InView(event.x, event.y))
        return;
    ColorRegion* region = RegionAt(event);
    if (!region || region->painted || region->lastNumberRect.h > 30.0f)
        return;
    const int underH = numUnderImage.GetTexture() ? numUnderImage.GetTexture()->Height() : 0;
    magnifierShown = true;
    magnifierRegion = region;
    magnifierX = event.x;
    magnifierY = event.y - underH / 2 - 10;
}

void TColorByNumber::DrawMagnifier()
{
    if (!magnifierShown || !magnifierRegion || !magnifierSheet.GetTexture())
        return;
    const int n = magnifierRegion->number;
    const TexturePtr sheet = magnifierSheet.GetTexture();
    const int columns = sheet->Width() / kCell;
    const int rows = sheet->Height() / kCell;
    if (n < 0 || columns < 10 || n / 10 >= rows)
        return;
    const TexturePtr under = numUnderImage.GetTexture();
    const int size = under ? std::max(under->Width(), under->Height()) : 0;
    const float scale = size > 0 ? 64.0f / static_cast<float>(size) : 1.0f;
    magnifierSheet.SetSourceRect(static_cast<float>((n % 10) * kCell), static_cast<float>((n / 10) * kCell),
                                 static_cast<float>(kCell), static_cast<float>(kCell));
    magnifierSheet.SetPosition(static_cast<float>(magnifierX), static_cast<float>(magnifierY), true);
    magnifierSheet.SetScale(scale);
    magnifierSheet.params.color = magnifierRegion->magnifierColor;
    magnifierSheet.alpha = 0.9f;
    magnifierSheet.Draw(1.0f);
}

bool TColorByNumber::OnMouseDown(const WindowMouseEvent& event)
{
    pressX = event.x;
    pressY = event.y;
    dragX = dragY = 0;
    panMode = 0;
    return false;
}

bool TColorByNumber::OnMouseMove(const WindowMouseEvent& event)
{
    if (event.button == 2 && panMode == 0)
        panMode = 1;
    if (panMode == 1 && event.button != 0 && InView(event.x, event.y) && zoom > 0.0f) {
        dragX = static_cast<int>(static_cast<float>(event.x - pressX) / zoom);
        dragY = static_cast<int>(static_cast<float>(event.y - pressY) / zoom);
    }
    UpdateMagnifier(event);
    return false;
}

bool TColorByNumber::OnLeftDrag(const WindowMouseEvent& event)
{
    if (panMode == 1 || event.button != 1 || !InView(event.x, event.y))
        return false;
    ColorRegion* region = RegionAt(event);
    if (!region)
        return false;
    if (freeMode)
        PaintFree(*region);
    else if (!PaintNormal(*region))
        return false;
    magnifierShown = false;
    UpdateColorComplete();
    if (listener)
        listener->OnCellFilled(region);
    return false;
}

bool TColorByNumber::OnMouseUp(const WindowMouseEvent& event)
{
    if (panMode != 1) {
        ColorRegion* region = InView(event.x, event.y) ? RegionAt(event) : nullptr;
        if (event.button == 1) {
            if (region) {
                if (freeMode) {
                    PaintFree(*region);
                    magnifierShown = false;
                    UpdateColorComplete();
                    if (listener)
                        listener->OnCellFilled(region);
                } else if (region->painted) {
                    // A painted region takes no more paint.
                } else if (PaintNormal(*region)) {
                    magnifierShown = false;
                    UpdateColorComplete();
                    if (listener)
                        listener->OnCellFilled(region);
                } else {
                    PlaySoundId("wrongcolor");
                    ++mistakes;
                    if (listener)
                        listener->OnWrongColor(region);
                }
            }
            UpdateColorComplete();
            SaveProgress(progressPath);
        } else if (event.button == 2 && freeMode && dragX == 0 && dragY == 0 && listener && region &&
                   region->painted) {
            listener->OnColorPicked(region);
        }
    }
    panX += dragX;
    panY += dragY;
    pressX = pressY = dragX = dragY = 0;
    panMode = 0;
    return false;
}

bool TColorByNumber::OnRegionClick(const WindowMouseEvent& event)
{
    if (event.button == 1 && RegionAt(event))
        SaveProgress(progressPath);
    return false;
}

bool TColorByNumber::AllColorsComplete() const
{
    if (!mLoaded)
        return false;
    return std::all_of(colorComplete.begin(), colorComplete.end(), [](bool b) { return b; });
}

void TColorByNumber::UpdateColorComplete()
{
    colorComplete.assign(static_cast<size_t>(std::max(colorCount, 0)), true);
    for (const ColorRegion& region : regions) {
        if (!region.painted && region.number >= 0 && region.number < colorCount)
            colorComplete[static_cast<size_t>(region.number)] = false;
    }
}

int TColorByNumber::CountSelectedColorRegions() const
{
    return static_cast<int>(
        std::count_if(regions.begin(), regions.end(), [this](const ColorRegion& r) { return r.number == selectedColor; }));
}

int TColorByNumber::CountSelectedColorPainted() const
{
    return static_cast<int>(std::count_if(regions.begin(), regions.end(), [this](const ColorRegion& r) {
        return r.number == selectedColor && r.painted;
    }));
}

int TColorByNumber::CountPaintedRegions() const
{
    return static_cast<int>(std::count_if(regions.begin(), regions.end(), [](const ColorRegion& r) { return r.painted; }));
}

int TColorByNumber::CountCompleteColors() const
{
    if (regions.empty())
        return 0;
    return static_cast<int>(std::count(colorComplete.begin(), colorComplete.end(), true));
}

void TColorByNumber::HighlightColor(int oldColor, int newColor)
{
    if (!pictureSurface)
        return;
    for (const ColorRegion& region : regions) {
        if (region.painted || (region.number != oldColor && region.number != newColor))
            continue;
        const bool selected = region.number == newColor;
        const PictureRect r = region.rect.ClampedTo(width, height);
        for (int y = r.y; y < r.y + r.h; ++y) {
            uint32_t* row = SurfaceRow(y);
            const uint32_t* ids = &idMap[static_cast<size_t>(y) * static_cast<size_t>(width)];
            for (int x = r.x; x < r.x + r.w; ++x) {
                if (Matches(ids[x], region.keyColor))
                    row[x] = selected ? (row[x] & 0x00FFFFFFu) : (row[x] | kPackedAlphaMask);
            }
        }
        RefreshTexture(r);
    }
}

bool TColorByNumber::PickHintRegions(std::vector<ColorRegion*>& out)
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
    for (size_t i = out.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(std::rand()) % i;
        std::swap(out[i - 1], out[j]);
    }
    return !out.empty();
}

PictureRect TColorByNumber::GetNumberRect(const ColorRegion& region) const
{
    PictureRect r;
    r.x = static_cast<int>(static_cast<float>(panX + dragX) * zoom) +
          static_cast<int>(static_cast<float>(region.numberRect.x) * zoom) + originX;
    r.y = static_cast<int>(static_cast<float>(panY + dragY) * zoom) +
          static_cast<int>(static_cast<float>(region.numberRect.y) * zoom) + originY;
    r.w = static_cast<int>(static_cast<float>(region.numberRect.w) * zoom);
    r.h = static_cast<int>(static_cast<float>(region.numberRect.h) * zoom);
    return r;
}

void TColorByNumber::ResetView()
{
    zoom = fitZoom;
    panX = panY = dragX = dragY = pressX = pressY = 0;
    PlaceView();
}

void TColorByNumber::SetBackgroundBrightness(float b)
{
    const float shade = b >= 0.5f ? 0.0f : 1.0f - 2.0f * b;
    for (ColorRegion& region : regions)
        region.numberShade = shade;
}

void TColorByNumber::SaveProgress(const std::string& path)
{
    if (!mLoaded || path.empty())
        return;
    TBufferBin buffer;
    buffer.WriteInt(selectedColor);
    for (const ColorRegion& region : regions) {
        buffer.WriteByte(region.painted ? 1 : 0);
        buffer.WriteByte(ComponentToByte(region.appliedColor.r));
        buffer.WriteByte(ComponentToByte(region.appliedColor.g));
        buffer.WriteByte(ComponentToByte(region.appliedColor.b));
    }
    // The player's folder is made once, before the first save into it.
    if (!userFolderName.empty()) {
        const std::string folder = ResolvePath("user:" + userFolderName);
        if (folder != madeUserFolder) {
            TPlatform::Instance()->MakeUserSubdir(userFolderName);
            madeUserFolder = folder;
        }
    }
    buffer.Save(freeMode ? FreeProgressPath(path) : path, false, 0);
}

void TColorByNumber::LoadProgress(const std::string& path)
{
    TBufferBin buffer;
    if (!buffer.Load(path, false, 0))
        return;
    const size_t expected = 4 + 4 * regions.size();
    if (buffer.Size() != expected) {
        TLog::Instance()->Printf("progress %s: %zu bytes where %zu regions need %zu; ignored", path.c_str(),
                                 buffer.Size(), regions.size(), expected);
        KeepDamagedFile(path);
        return;
    }
    int selected = buffer.ReadInt();
    if (selected < 0 || selected >= colorCount)
        selected = 0;
    selectedColor = selected;
    for (ColorRegion& region : regions) {
        region.painted = buffer.ReadByte() != 0;
        const uint8_t r = buffer.ReadByte();
        const uint8_t g = buffer.ReadByte();
        const uint8_t b = buffer.ReadByte();
        region.appliedColor.SetBytes(r, g, b, 255);
    }
}

void TColorByNumber::ApplyProgress()
{
    if (!pictureSurface || std::none_of(regions.begin(), regions.end(), [](const ColorRegion& r) { return r.painted; }))
        return;
    for (const ColorRegion& region : regions) {
        if (region.painted)
            FillEqualPixels(region, freeMode ? PackColor(region.appliedColor) : region.paintColor);
    }
    RefreshTexture();
}

void TColorByNumber::DrawNumber(ColorRegion& region, float alpha)
{
    const TexturePtr sheet = numberSheet.GetTexture();
    const int n = region.number;
    if (!sheet || n < 0 || sheet->Width() / kCell < 10 || n / 10 >= sheet->Height() / kCell)
        return;
    const PictureRect& nr = region.numberRect;
    const float cx = static_cast<float>(originX) + static_cast<float>(nr.x + nr.w / 2) * zoom;
    const float cy = static_cast<float>(originY) + static_cast<float>(nr.y + nr.h / 2) * zoom;
    const float scale = static_cast<float>(std::min(nr.w, nr.h)) / static_cast<float>(kCell) * zoom;
    numberSheet.SetSourceRect(static_cast<float>((n % 10) * kCell), static_cast<float>((n / 10) * kCell),
                              static_cast<float>(kCell), static_cast<float>(kCell));
    numberSheet.SetPosition(cx, cy, true);
    numberSheet.SetScale(scale);
    if (n == selectedColor)
        numberSheet.params.color = ColorRGBA(region.numberShade, region.numberShade, region.numberShade, 1.0f);
    else
        numberSheet.params.color = region.numberColor;
    numberSheet.Draw(alpha);
    const float w = static_cast<float>(nr.w) * zoom;
    const float h = static_cast<float>(nr.h) * zoom;
    region.lastNumberRect = FloatRect{cx + static_cast<float>(Globals().offsetx) - w / 2.0f,
                                      cy + static_cast<float>(Globals().offsety) - h / 2.0f, w, h};
}

namespace {

// One stretch along an axis: source texels and where they land on screen.
struct Segment
{
    int src = 0;
    int srcLen = 0;
    float dst = 0.0f;
    float dstLen = 0.0f;
};

// Splits the texels of [from, to) (screen) of an image starting at start with
// the given zoom into whole texels and the cut texels at either end, each cut
// texel squeezed into its visible part.
int SplitAxis(float from, float to, float start, float zoom, int size, Segment out[3])
{
    const float a = (from - start) / zoom;
    const float b = (to - start) / zoom;
    const int fa = std::clamp(static_cast<int>(std::floor(a)), 0, size);
    const int ca = std::clamp(static_cast<int>(std::ceil(a)), 0, size);
    const int fb = std::clamp(static_cast<int>(std::floor(b)), 0, size);
    const int cb = std::clamp(static_cast<int>(std::ceil(b)), 0, size);
    // Whole screen pixels at the joins, so neighbouring strips never leave a
    // seam between them.
    auto at = [&](int texel) { return std::round(start + static_cast<float>(texel) * zoom); };
    const float lo = std::max(from, at(0));
    const float hi = std::min(to, at(size));
    int n = 0;
    if (ca > fb) {
        // One texel holds both edges.
        if (fa < cb && hi > lo)
            out[n++] = Segment{fa, 1, lo, hi - lo};
        return n;
    }
    if (fa < ca)
        out[n++] = Segment{fa, 1, lo, at(ca) - lo};
    if (ca < fb)
        out[n++] = Segment{ca, fb - ca, at(ca), at(fb) - at(ca)};
    if (fb < cb)
        out[n++] = Segment{fb, 1, at(fb), hi - at(fb)};
    return n;
}

} // namespace

float TColorByNumber::NumberAlpha() const
{
    if (zoom >= fitZoom)
        return 1.0f;
    const float t = (zoom - minZoom) / std::max(maxZoom - minZoom, 0.1f);
    return std::clamp(std::log(1.0f + 10.0f * std::max(t, 0.0f)) / 2.4f, 0.0f, 1.0f);
}

void TColorByNumber::DrawVisiblePart(StaticImage& image, const PictureRect& visible)
{
    const TexturePtr texture = image.GetTexture();
    if (!texture || !(zoom > 0.0f) || visible.IsEmpty())
        return;
    // Only the texels that reach the visible rectangle are drawn, so the cost
    // follows the view and not the zoomed size of the whole image. Nothing is
    // left for the renderer to clip: a texel cut by an edge of the view is
    // squeezed into its visible part, since a renderer that clips a scaled
    // copy may stretch it to whole texels and shift the picture.
    const float offX = static_cast<float>(Globals().offsetx);
    const float offY = static_cast<float>(Globals().offsety);
    Segment xs[3], ys[3];
    const int nx = SplitAxis(static_cast<float>(visible.x), static_cast<float>(visible.x + visible.w),
                             static_cast<float>(originX) + offX, zoom, texture->Width(), xs);
    const int ny = SplitAxis(static_cast<float>(visible.y), static_cast<float>(visible.y + visible.h),
                             static_cast<float>(originY) + offY, zoom, texture->Height(), ys);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const Segment& sx = xs[i];
            const Segment& sy = ys[j];
            image.SetSourceRect(static_cast<float>(sx.src), static_cast<float>(sy.src), static_cast<float>(sx.srcLen),
                                static_cast<float>(sy.srcLen));
            image.SetPosition(sx.dst - offX, sy.dst - offY, false);
            image.SetScaleXY(sx.dstLen / static_cast<float>(sx.srcLen), sy.dstLen / static_cast<float>(sy.srcLen));
            image.Draw(1.0f);
        }
    }
    image.params.SetSource(0.0f, 0.0f, 0.0f, 0.0f);
    image.ClearSourceRect();
}

void TColorByNumber::Draw()
{
    PlaceView();
    if (!mLoaded || width <= 0 || height <= 0)
        return;
    composedArea = PictureRect();
    if (!composeLayers || !composite.Prepare()) {
        DrawLayers();
        return;
    }
    // Any change redraws every layer: a scaled copy that the renderer clips
    // to part of its rectangle does not sample its texels exactly as the
    // whole copy does, so a partial redraw would not give the same pixels.
    const ComposeKey key = MakeComposeKey();
    bool changed = composite.IsFresh() || !composedValid || !(key == composedKey) ||
                   composedLooks.size() != regions.size() || !changedPixels.IsEmpty();
    for (size_t i = 0; !changed && i < regions.size(); ++i)
        changed = !(LookOf(regions[i]) == composedLooks[i]);
    if (changed) {
        composite.Begin(view);
        DrawLayers();
        composite.End();
        composedArea = view;
        composedLooks.clear();
        for (const ColorRegion& region : regions)
            composedLooks.push_back(LookOf(region));
        composedKey = key;
        composedValid = true;
    }
    changedPixels = PictureRect();
    composite.Present(view);
}

bool TColorByNumber::AddDrawState(DrawState& state) const
{
    state.Add(mLoaded);
    state.Add(magnifierShown);
    state.Add(magnifierRegion);
    if (magnifierShown && magnifierRegion) {
        state.Add(magnifierRegion->number);
        for (float v : {magnifierRegion->magnifierColor.r, magnifierRegion->magnifierColor.g,
                        magnifierRegion->magnifierColor.b, magnifierRegion->magnifierColor.a})
            state.Add(v);
        state.Add(magnifierX);
        state.Add(magnifierY);
        AddImageState(state, magnifierSheet);
        AddImageState(state, numUnderImage);
    }
    if (!mLoaded || width <= 0 || height <= 0)
        return true;
    if (!composeLayers || !composedValid || !changedPixels.IsEmpty() || !(MakeComposeKey() == composedKey) ||
        composedLooks.size() != regions.size())
        return false;
    for (size_t i = 0; i < regions.size(); ++i)
        if (!(LookOf(regions[i]) == composedLooks[i]))
            return false;
    return true;
}

bool TColorByNumber::ComposeKey::operator==(const ComposeKey& o) const
{
    return zoom == o.zoom && minZoom == o.minZoom && maxZoom == o.maxZoom && fitZoom == o.fitZoom &&
           scaleX == o.scaleX && scaleY == o.scaleY && offX == o.offX && offY == o.offY && originX == o.originX &&
           originY == o.originY && globalOffX == o.globalOffX && globalOffY == o.globalOffY &&
           selectedColor == o.selectedColor && width == o.width && height == o.height && view == o.view &&
           freeMode == o.freeMode && std::equal(std::begin(textures), std::end(textures), std::begin(o.textures));
}

TColorByNumber::ComposeKey TColorByNumber::MakeComposeKey() const
{
    ComposeKey key{};
    key.zoom = zoom;
    key.minZoom = minZoom;
    key.maxZoom = maxZoom;
    key.fitZoom = fitZoom;
    SDL_Renderer* renderer = GetSDLRenderer();
    if (renderer)
        SDL_RenderGetScale(renderer, &key.scaleX, &key.scaleY);
    key.offX = static_cast<int>(static_cast<float>(panX + dragX) * zoom);
    key.offY = static_cast<int>(static_cast<float>(panY + dragY) * zoom);
    key.originX = originX;
    key.originY = originY;
    key.globalOffX = Globals().offsetx;
    key.globalOffY = Globals().offsety;
    key.selectedColor = selectedColor;
    key.width = width;
    key.height = height;
    key.view = view;
    key.freeMode = freeMode;
    const StaticImage* images[4] = {&netImage, &pictureImage, &numberSheet, &outlineImage};
    for (int i = 0; i < 4; ++i) {
        const TexturePtr texture = images[i]->GetTexture();
        key.textures[i] = texture ? texture->Handle() : nullptr;
    }
    return key;
}

bool TColorByNumber::NumberLook::operator==(const NumberLook& o) const
{
    return painted == o.painted && number == o.number && shade == o.shade && !color.Differs(o.color) &&
           rect == o.rect;
}

TColorByNumber::NumberLook TColorByNumber::LookOf(const ColorRegion& region)
{
    return NumberLook{region.painted, region.number, region.numberShade, region.numberColor, region.numberRect};
}

void TColorByNumber::MarkChanged(const PictureRect& pictureRect)
{
    changedPixels = Union(changedPixels, pictureRect);
}

void TColorByNumber::DrawLayers()
{
    const float numberAlpha = NumberAlpha();

    const int offX = static_cast<int>(static_cast<float>(panX + dragX) * zoom);
    const int offY = static_cast<int>(static_cast<float>(panY + dragY) * zoom);
    const int oldOffX = Globals().offsetx;
    const int oldOffY = Globals().offsety;
    Globals().offsetx = offX;
    Globals().offsety = offY;

    {
        ScopedClip clip(GetSDLRenderer());
        const PictureRect onScreen{originX + offX, originY + offY, static_cast<int>(static_cast<float>(width) * zoom),
                                   static_cast<int>(static_cast<float>(height) * zoom)};
        const PictureRect visible = Intersect(onScreen, view);
        clip.Set(visible);
        DrawVisiblePart(netImage, visible);
        clip.Set(view);
        DrawVisiblePart(pictureImage, visible);
        if (!freeMode) {
            for (ColorRegion& region : regions) {
                if (region.painted)
                    continue;
                const PictureRect numberOnScreen = GetNumberRect(region);
                if (Intersect(numberOnScreen, visible).IsEmpty())
                    continue;
                DrawNumber(region, numberAlpha);
            }
        }
        DrawVisiblePart(outlineImage, visible);
    }
    Globals().offsetx = oldOffX;
    Globals().offsety = oldOffY;
}

void TColorByNumber::RenderPicture(StaticImage& target, int targetWidth, int targetHeight)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || !mLoaded || width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return;
    SDL_Texture* sdl = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, targetWidth,
                                         targetHeight);
    if (!sdl)
        return;
    TexturePtr texture = TexturePtr::CreateEmpty();
    texture->Adopt(sdl);
    target.SetTexture(texture);
    target.dirty = true;

    // Everything the drawing changes is put back afterwards; the window's
    // frame is neither cleared nor presented.
    SDL_Texture* oldTarget = SDL_GetRenderTarget(renderer);
    float oldScaleX = 1.0f, oldScaleY = 1.0f;
    SDL_RenderGetScale(renderer, &oldScaleX, &oldScaleY);
    Uint8 dr = 0, dg = 0, db = 0, da = 0;
    SDL_GetRenderDrawColor(renderer, &dr, &dg, &db, &da);
    EngineGlobals& g = Globals();
    const float engineScaleX = g.mScaleX;
    const float engineScaleY = g.mScaleY;
    const int oldOffX = g.offsetx;
    const int oldOffY = g.offsety;

    if (SDL_SetRenderTarget(renderer, sdl) == 0) {
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        const float s = std::min(static_cast<float>(targetWidth) / static_cast<float>(width),
                                 static_cast<float>(targetHeight) / static_cast<float>(height));
        g.offsetx = static_cast<int>(
            static_cast<float>(targetWidth / 2 - static_cast<int>(static_cast<float>(width) * s * 0.5f)) / s);
        g.offsety = static_cast<int>(
            static_cast<float>(targetHeight / 2 - static_cast<int>(static_cast<float>(height) * s * 0.5f)) / s);
        g.mScaleX = g.mScaleY = 1.0f;
        SDL_RenderSetScale(renderer, s, s);
        for (StaticImage* image : {&pictureImage, &outlineImage}) {
            image->SetPosition(0.0f, 0.0f, false);
            image->SetScale(1.0f);
            image->Draw(1.0f);
        }
        SDL_RenderFlush(renderer);
        SDL_SetRenderTarget(renderer, oldTarget);
    }
    SDL_RenderSetScale(renderer, oldScaleX, oldScaleY);
    SDL_SetRenderDrawColor(renderer, dr, dg, db, da);
    g.mScaleX = engineScaleX;
    g.mScaleY = engineScaleY;
    g.offsetx = oldOffX;
    g.offsety = oldOffY;
}
