#include "game/PictureCanvas.h"

#include "engine/EngineGlobals.h"
#include "engine/Files.h"
#include "engine/Renderer.h"
#include "game/NumberSheet.h"
#include "game/PictureColors.h"
#include "game/PictureModel.h"
#include "game/PictureView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// The checked pattern the selected colour's regions show.
const char* const kNetImage = "textures/gui/gamescreen/net.png";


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

PictureCanvas::PictureCanvas()
{
    numberSheet.SetImage("textures/gui/gamescreen/numbers");
    magnifierSheet.SetImage("textures/gui/gamescreen/numbersprev");
    numUnderImage.SetImage("textures/gui/gamescreen/numunder");
}

void PictureCanvas::LoadSharedImages()
{
    if (!numberSheet.GetTexture())
        numberSheet.SetImage("textures/gui/gamescreen/numbers");
    if (!magnifierSheet.GetTexture())
        magnifierSheet.SetImage("textures/gui/gamescreen/numbersprev");
    if (!mNet)
        mNet = LoadPictureSurface(ResolvePath(kNetImage));
    if (!numUnderImage.GetTexture())
        numUnderImage.SetImage("textures/gui/gamescreen/numunder");
}

void PictureCanvas::Clear()
{
    mPictureSurface.reset();
    mOutlineSurface.reset();
    pictureImage.FreeImage();
    outlineImage.FreeImage();
    mWidth = mHeight = 0;
    mComposedValid = false;
    mChangedPixels = PictureRect();
}

void PictureCanvas::SetPictureSurface(PictureSurfacePtr surface)
{
    mPictureSurface = std::move(surface);
    mWidth = mPictureSurface ? mPictureSurface->w : 0;
    mHeight = mPictureSurface ? mPictureSurface->h : 0;
}

uint32_t* PictureCanvas::SurfaceRow(int y) const
{
    auto* bytes = static_cast<uint8_t*>(mPictureSurface->pixels);
    return reinterpret_cast<uint32_t*>(bytes + static_cast<size_t>(y) * static_cast<size_t>(mPictureSurface->pitch));
}

void PictureCanvas::SetTextureFromSurface(StaticImage& image, SDL_Surface* surface)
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

void PictureCanvas::RefreshTexture(const PictureRect& changed)
{
    if (!mPictureSurface)
        return;
    MarkChanged(changed.IsEmpty() ? PictureRect{0, 0, mWidth, mHeight} : changed);
    TexturePtr texture = pictureImage.GetTexture();
    if (!texture || texture->Width() != mWidth || texture->Height() != mHeight) {
        SDL_Renderer* renderer = GetSDLRenderer();
        if (!renderer)
            return;
        SDL_Texture* sdl =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, mWidth, mHeight);
        if (!sdl)
            return;
        texture = TexturePtr::CreateEmpty();
        texture->Adopt(sdl);
        pictureImage.SetTexture(texture);
        SDL_UpdateTexture(sdl, nullptr, mPictureSurface->pixels, mPictureSurface->pitch);
        return;
    }
    if (changed.IsEmpty()) {
        SDL_UpdateTexture(texture->Handle(), nullptr, mPictureSurface->pixels, mPictureSurface->pitch);
        return;
    }
    const SDL_Rect rect{changed.x, changed.y, changed.w, changed.h};
    const auto* start = reinterpret_cast<const uint8_t*>(SurfaceRow(changed.y)) + static_cast<size_t>(changed.x) * 4;
    SDL_UpdateTexture(texture->Handle(), &rect, start, mPictureSurface->pitch);
}

template <typename IdTest>
PictureRect PictureCanvas::SetRegionPixels(const PictureModel& model, const ColorRegion& region, uint32_t color,
                                           IdTest test)
{
    const PictureRect r = region.rect.ClampedTo(std::min(mWidth, model.Width()), std::min(mHeight, model.Height()));
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* row = SurfaceRow(y);
        const uint32_t* ids = model.IdRow(y);
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (test(ids[x]))
                row[x] = color;
        }
    }
    return r;
}

void PictureCanvas::PaintRegion(const PictureModel& model, const ColorRegion& region, uint32_t color)
{
    if (!mPictureSurface)
        return;
    const uint32_t key = region.keyColor;
    RefreshTexture(SetRegionPixels(model, region, color, [key](uint32_t id) { return IdMatchesKey(id, key); }));
}

void PictureCanvas::FillEqualPixels(const PictureModel& model, const ColorRegion& region, uint32_t color)
{
    if (!mPictureSurface)
        return;
    const uint32_t key = region.keyColor;
    SetRegionPixels(model, region, color, [key](uint32_t id) { return id == key; });
}

uint32_t PictureCanvas::NetPixel(int x, int y) const
{
    // Without the net the region is see-through.
    if (!mNet || mNet->w <= 0 || mNet->h <= 0)
        return 0;
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(mNet->pixels) +
                                                        static_cast<size_t>(y % mNet->h) *
                                                            static_cast<size_t>(mNet->pitch));
    return row[x % mNet->w] | kPackedAlphaMask;
}

void PictureCanvas::HighlightRegion(const PictureModel& model, const ColorRegion& region, bool selected)
{
    if (!mPictureSurface)
        return;
    const PictureRect r = region.rect.ClampedTo(std::min(mWidth, model.Width()), std::min(mHeight, model.Height()));
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* row = SurfaceRow(y);
        const uint32_t* ids = model.IdRow(y);
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (!IdMatchesKey(ids[x], region.keyColor))
                continue;
            // Only what shows as the region takes the net.
            const uint32_t unpainted = WhitenedPixel(ids[x]);
            row[x] = selected && unpainted != 0 ? NetPixel(x, y) : unpainted;
        }
    }
    RefreshTexture(r);
}

void PictureCanvas::RebuildPreview(const PictureModel& model)
{
    if (!mPictureSurface || !model.HasIdMap() || mWidth != model.Width() || mHeight != model.Height())
        return;
    const std::vector<ColorRegion>& regions = model.regions;
    std::unordered_map<uint32_t, size_t> byKey;
    for (size_t i = regions.size(); i-- > 0;)
        byKey[regions[i].keyColor] = i;
    const ColorRegion* previous = regions.empty() ? nullptr : &regions.front();
    for (int y = 0; y < mHeight; ++y) {
        uint32_t* row = SurfaceRow(y);
        const uint32_t* ids = model.IdRow(y);
        for (int x = 0; x < mWidth; ++x) {
            const uint32_t id = ids[x];
            if (PackedAlpha(id) != 255) {
                row[x] = 0;
                continue;
            }
            const ColorRegion* region = nullptr;
            if (previous && IdMatchesKey(id, previous->keyColor)) {
                region = previous;
            } else {
                const auto it = byKey.find(id | kPackedAlphaMask);
                if (it != byKey.end())
                    region = &regions[it->second];
            }
            if (!region) {
                // Not part of any region: shown as it is in play.
                row[x] = WhitenedPixel(id);
                continue;
            }
            previous = region;
            row[x] = region->painted ? model.PaintedColor(*region) : GreyOf(region->paintColor);
        }
    }
}

void PictureCanvas::DrawNumber(ColorRegion& region, const PictureView& view, int selectedColor, float alpha)
{
    const TexturePtr sheet = numberSheet.GetTexture();
    const int n = region.number;
    if (!sheet || n < 0 || sheet->Width() / kNumberCell < 10 || n / 10 >= sheet->Height() / kNumberCell)
        return;
    const PictureRect& nr = region.numberRect;
    const float zoom = view.zoom;
    const Point origin = view.Origin();
    const float cx = static_cast<float>(origin.x) + static_cast<float>(nr.x + nr.w / 2) * zoom;
    const float cy = static_cast<float>(origin.y) + static_cast<float>(nr.y + nr.h / 2) * zoom;
    const float scale = static_cast<float>(std::min(nr.w, nr.h)) / static_cast<float>(kNumberCell) * zoom;
    numberSheet.SetSourceRect(static_cast<float>((n % 10) * kNumberCell), static_cast<float>((n / 10) * kNumberCell),
                              static_cast<float>(kNumberCell), static_cast<float>(kNumberCell));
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

void PictureCanvas::DrawVisiblePart(StaticImage& image, const PictureView& view, const PictureRect& visible)
{
    const TexturePtr texture = image.GetTexture();
    const float zoom = view.zoom;
    if (!texture || !(zoom > 0.0f) || visible.IsEmpty())
        return;
    // Only the texels that reach the visible rectangle are drawn, so the cost
    // follows the view and not the zoomed size of the whole image. Nothing is
    // left for the renderer to clip: a texel cut by an edge of the view is
    // squeezed into its visible part, since a renderer that clips a scaled
    // copy may stretch it to whole texels and shift the picture.
    const float offX = static_cast<float>(Globals().offsetx);
    const float offY = static_cast<float>(Globals().offsety);
    const Point origin = view.Origin();
    Segment xs[3], ys[3];
    const int nx = SplitAxis(static_cast<float>(visible.x), static_cast<float>(visible.x + visible.w),
                             static_cast<float>(origin.x) + offX, zoom, texture->Width(), xs);
    const int ny = SplitAxis(static_cast<float>(visible.y), static_cast<float>(visible.y + visible.h),
                             static_cast<float>(origin.y) + offY, zoom, texture->Height(), ys);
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

void PictureCanvas::Draw(PictureModel& model, const PictureView& view)
{
    const int width = model.Width();
    const int height = model.Height();
    if (!model.loaded || width <= 0 || height <= 0)
        return;
    mComposedArea = PictureRect();
    if (!composeLayers || !mComposite.Prepare()) {
        DrawLayers(model, view);
        return;
    }
    // Any change redraws every layer: a scaled copy that the renderer clips
    // to part of its rectangle does not sample its texels exactly as the
    // whole copy does, so a partial redraw would not give the same pixels.
    const std::vector<ColorRegion>& regions = model.regions;
    const ComposeKey key = MakeComposeKey(model, view);
    bool changed = mComposite.IsFresh() || !mComposedValid || !(key == mComposedKey) ||
                   mComposedLooks.size() != regions.size() || !mChangedPixels.IsEmpty();
    for (size_t i = 0; !changed && i < regions.size(); ++i)
        changed = !(LookOf(regions[i]) == mComposedLooks[i]);
    if (changed) {
        mComposite.Begin(view.rect);
        DrawLayers(model, view);
        mComposite.End();
        mComposedArea = view.rect;
        mComposedLooks.clear();
        for (const ColorRegion& region : regions)
            mComposedLooks.push_back(LookOf(region));
        mComposedKey = key;
        mComposedValid = true;
    }
    mChangedPixels = PictureRect();
    mComposite.Present(view.rect);
}

bool PictureCanvas::IsComposedFor(const PictureModel& model, const PictureView& view) const
{
    if (!composeLayers || !mComposedValid || !mChangedPixels.IsEmpty() ||
        !(MakeComposeKey(model, view) == mComposedKey) || mComposedLooks.size() != model.regions.size())
        return false;
    for (size_t i = 0; i < model.regions.size(); ++i)
        if (!(LookOf(model.regions[i]) == mComposedLooks[i]))
            return false;
    return true;
}

bool PictureCanvas::ComposeKey::operator==(const ComposeKey& o) const
{
    return zoom == o.zoom && minZoom == o.minZoom && maxZoom == o.maxZoom && fitZoom == o.fitZoom &&
           scaleX == o.scaleX && scaleY == o.scaleY && offX == o.offX && offY == o.offY && originX == o.originX &&
           originY == o.originY && globalOffX == o.globalOffX && globalOffY == o.globalOffY &&
           selectedColor == o.selectedColor && width == o.width && height == o.height && view == o.view &&
           freeMode == o.freeMode && backdrop == o.backdrop && std::equal(std::begin(textures), std::end(textures), std::begin(o.textures));
}

PictureCanvas::ComposeKey PictureCanvas::MakeComposeKey(const PictureModel& model, const PictureView& view) const
{
    ComposeKey key{};
    key.zoom = view.zoom;
    key.minZoom = view.minZoom;
    key.maxZoom = view.maxZoom;
    key.fitZoom = view.fitZoom;
    SDL_Renderer* renderer = GetSDLRenderer();
    if (renderer)
        SDL_RenderGetScale(renderer, &key.scaleX, &key.scaleY);
    const Point offset = view.DrawOffset();
    key.offX = offset.x;
    key.offY = offset.y;
    key.originX = view.Origin().x;
    key.originY = view.Origin().y;
    key.globalOffX = Globals().offsetx;
    key.globalOffY = Globals().offsety;
    key.selectedColor = model.selectedColor;
    key.width = model.Width();
    key.height = model.Height();
    key.view = view.rect;
    key.freeMode = model.freeMode;
    key.backdrop = PackColor(backdrop);
    const StaticImage* images[3] = {&pictureImage, &numberSheet, &outlineImage};
    for (int i = 0; i < 3; ++i) {
        const TexturePtr texture = images[i]->GetTexture();
        key.textures[i] = texture ? texture->Handle() : nullptr;
    }
    return key;
}

bool PictureCanvas::NumberLook::operator==(const NumberLook& o) const
{
    return painted == o.painted && number == o.number && shade == o.shade && !color.Differs(o.color) &&
           rect == o.rect;
}

PictureCanvas::NumberLook PictureCanvas::LookOf(const ColorRegion& region)
{
    return NumberLook{region.painted, region.number, region.numberShade, region.numberColor, region.numberRect};
}

void PictureCanvas::MarkChanged(const PictureRect& pictureRect)
{
    mChangedPixels = Union(mChangedPixels, pictureRect);
}

void PictureCanvas::DrawLayers(PictureModel& model, const PictureView& view)
{
    const float numberAlpha = view.NumberAlpha();
    const float zoom = view.zoom;
    const Point origin = view.Origin();
    const Point offset = view.DrawOffset();
    const int oldOffX = Globals().offsetx;
    const int oldOffY = Globals().offsety;
    Globals().offsetx = offset.x;
    Globals().offsety = offset.y;

    {
        ScopedClip clip(GetSDLRenderer());
        const PictureRect onScreen{origin.x + offset.x, origin.y + offset.y,
                                   static_cast<int>(static_cast<float>(model.Width()) * zoom),
                                   static_cast<int>(static_cast<float>(model.Height()) * zoom)};
        const PictureRect visible = Intersect(onScreen, view.rect);
        clip.Set(visible);
        if (Renderer* renderer = GetRenderer())
            renderer->FillRect(IntRect{visible.x, visible.y, visible.w, visible.h}, ColorRGBA(backdrop.r, backdrop.g,
                                                                                            backdrop.b, 1.0f));
        clip.Set(view.rect);
        DrawVisiblePart(pictureImage, view, visible);
        if (!model.freeMode) {
            for (ColorRegion& region : model.regions) {
                if (region.painted)
                    continue;
                const PictureRect numberOnScreen = view.ToScreen(region.numberRect);
                if (Intersect(numberOnScreen, visible).IsEmpty())
                    continue;
                DrawNumber(region, view, model.selectedColor, numberAlpha);
            }
        }
        DrawVisiblePart(outlineImage, view, visible);
    }
    Globals().offsetx = oldOffX;
    Globals().offsety = oldOffY;
}

int PictureCanvas::NumUnderHeight() const
{
    const TexturePtr under = numUnderImage.GetTexture();
    return under ? under->Height() : 0;
}

void PictureCanvas::DrawMagnifier(const ColorRegion& region, int x, int y)
{
    const TexturePtr sheet = magnifierSheet.GetTexture();
    if (!sheet)
        return;
    const int n = region.number;
    const int columns = sheet->Width() / kNumberCell;
    const int rows = sheet->Height() / kNumberCell;
    if (n < 0 || columns < 10 || n / 10 >= rows)
        return;
    const TexturePtr under = numUnderImage.GetTexture();
    const int size = under ? std::max(under->Width(), under->Height()) : 0;
    const float scale = size > 0 ? 64.0f / static_cast<float>(size) : 1.0f;
    magnifierSheet.SetSourceRect(static_cast<float>((n % 10) * kNumberCell), static_cast<float>((n / 10) * kNumberCell),
                                 static_cast<float>(kNumberCell), static_cast<float>(kNumberCell));
    magnifierSheet.SetPosition(static_cast<float>(x), static_cast<float>(y), true);
    magnifierSheet.SetScale(scale);
    magnifierSheet.params.color = region.magnifierColor;
    magnifierSheet.alpha = 0.9f;
    magnifierSheet.Draw(1.0f);
}

void PictureCanvas::RenderPicture(StaticImage& target, int targetWidth, int targetHeight)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    const int width = mWidth;
    const int height = mHeight;
    if (!renderer || width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0)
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
