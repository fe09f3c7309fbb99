/*
 * Keeps a texture of the picture in step with how each region should look, and draws it with the
 * region numbers and the outline into a view. Reset links pixels to regions; painting and
 * highlighting then change a region's look, and RefreshTexture works the changed pixels out again
 * and uploads them. A refresh with an empty rectangle has to come first, since it creates the
 * texture and partial refreshes are dropped until then. Draw keeps the finished layers in a
 * composite and presents that again, in place or moved, until a key, a number or a pixel differs.
 */
#include "game/PictureCanvas.h"

#include "engine/app/EngineGlobals.h"
#include "engine/files/Files.h"
#include "engine/images/Renderer.h"
#include "engine/work/WorkStop.h"
#include "game/NumberSheet.h"
#include "game/PictureColors.h"
#include "game/PictureModel.h"
#include "game/PictureView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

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
            // The flag is kept apart from the rectangle because restoring "no clip" takes a null
            // pointer, not a rectangle.
            mEnabled = SDL_RenderIsClipEnabled(mRenderer) == SDL_TRUE;
            SDL_RenderGetClipRect(mRenderer, &mRect);
        }
    }
    ~ScopedClip()
    {
        if (mRenderer)
            SDL_RenderSetClipRect(mRenderer, mEnabled ? &mRect : nullptr);
    }
    // A copy would put the clip back a second time, at the wrong moment.
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

    // Each call narrows the saved clip, not the one set by the call before, so a later call may
    // widen the area again. DrawLayers relies on this when it goes from the picture's visible part
    // to the whole shown part.
    void Set(const PictureRect& r)
    {
        if (!mRenderer)
            return;
        SDL_Rect rect{r.x, r.y, std::max(r.w, 0), std::max(r.h, 0)};
        if (mEnabled) {
            // SDL_IntersectRect returns false when nothing overlaps; the result is then made empty
            // by hand so that the test below catches it.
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
    // Holds a meaningful rectangle only while mEnabled is true.
    SDL_Rect mRect{0, 0, 0, 0};
};

// The right and bottom edges are exclusive, so rectangles that only touch give an empty result: x
// 0 to 10 and x 10 to 15 have left 10 and right 10. The size is then 0, never negative.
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

// Design units that hold at least the given number of output pixels at the
// render scale, on either axis.
int PixelsInUnits(int pixels)
{
    float scaleX = 1.0f, scaleY = 1.0f;
    if (SDL_Renderer* renderer = GetSDLRenderer())
        SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    // The smaller scale needs the most units per pixel, so its answer is enough for both axes. Two
    // pixels at scales 1.5 and 2 give 2 / 1.5 = 1.33, rounded up to 2 units.
    const float scale = std::min(scaleX, scaleY);
    // Written as a negation so that NaN is caught as well as zero and negative scales.
    if (!(scale > 0.0f))
        return pixels;
    return static_cast<int>(std::ceil(static_cast<float>(pixels) / scale));
}

// True when each design unit covers a whole number of output pixels on both axes: 1 and 2 pass,
// 1.5 does not. Without a renderer the scale counts as 1.
bool WholeRenderScale()
{
    float scaleX = 1.0f, scaleY = 1.0f;
    if (SDL_Renderer* renderer = GetSDLRenderer())
        SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    return scaleX == std::floor(scaleX) && scaleY == std::floor(scaleY);
}

// The smallest rectangle around both. An empty one adds nothing; otherwise a default rectangle at
// 0,0 would stretch each union to the origin, and MarkChanged starts from such a rectangle.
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
    // The visible edges in fractional texels. With start 0, zoom 4, from 6 and to 21, a is 1.5 and
    // b is 5.25, so fa, ca, fb, cb are 1, 2, 5, 6. That gives texel 1 at 6 to 8, texels 2 to 4 at
    // 8 to 20, and texel 5 at 20 to 21.
    const float a = (from - start) / zoom;
    const float b = (to - start) / zoom;
    // Clamping to the image drops edges that lie outside it: floor and ceil then meet at 0 or at
    // size, so no cut texel is made there.
    const int fa = std::clamp(static_cast<int>(std::floor(a)), 0, size);
    const int ca = std::clamp(static_cast<int>(std::ceil(a)), 0, size);
    const int fb = std::clamp(static_cast<int>(std::floor(b)), 0, size);
    const int cb = std::clamp(static_cast<int>(std::ceil(b)), 0, size);
    // Whole screen pixels at the joins, so neighbouring strips never leave a
    // seam between them.
    auto at = [&](int texel) { return std::round(start + static_cast<float>(texel) * zoom); };
    // The stretch to be covered, cut to both the visible range and the image's rounded ends.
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
    // The texels between the cut ones go out as one segment, so three segments are the most an
    // axis can need.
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

// Fetches only what is still absent, so it can be called repeatedly. The net is loaded here and
// not in the constructor; until then NetPixel leaves selected regions see-through.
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

// Drops all that belongs to one picture; the number sheets, the net and the image under the
// magnifier stay for the next one. With mLooks empty, LookOf finds nothing, so painting and
// highlighting do nothing until Reset.
void PictureCanvas::Clear()
{
    mOutlineSurface.reset();
    pictureImage.FreeImage();
    outlineImage.FreeImage();
    mLooks.clear();
    mFirstOfCode.clear();
    mFirstOfKey.Clear();
    mNextOfKey.clear();
    // Assigning a new vector gives the memory back, which clear() would keep.
    mRows = std::vector<uint32_t>();
    mComposedValid = false;
    mChangedPixels = PictureRect();
}

// Builds the pixel-to-region lookups and sets each look back to its default, forgetting any paint.
// The texture is not touched: the new state shows after a RefreshTexture with an empty rectangle.
// A stop request ends it early, with the lookups only partly built.
void PictureCanvas::Reset(const PictureModel& model)
{
    const std::vector<ColorRegion>& regions = model.regions;
    mLooks.assign(regions.size(), RegionLook());
    mNextOfKey.assign(regions.size(), -1);
    mFirstOfKey.Clear();
    // Regions sharing a key colour are chained in file order.
    PackedColorMap<int> lastOfKey;
    for (size_t i = 0; i < regions.size(); ++i) {
        if (WorkStopRequested())
            return;
        const uint32_t key = regions[i].keyColor;
        const int index = static_cast<int>(i);
        // For regions 0, 2 and 5 of one key, mFirstOfKey gives 0 and mNextOfKey leads 0 to 2, 2 to
        // 5 and 5 to -1. lastOfKey remembers the chain's end, so adding a region needs no walk
        // along it.
        const auto [last, added] = lastOfKey.Emplace(key, index);
        if (added)
            mFirstOfKey.Emplace(key, index);
        else
            mNextOfKey[static_cast<size_t>(*last)] = index;
        *last = index;
    }
    // The colour lookup is done once per code here, so that ShownRow needs only an array access
    // per pixel. Codes whose colour belongs to no region keep -1.
    const std::vector<uint32_t>& values = model.IdMap().Values();
    mFirstOfCode.assign(values.size(), -1);
    for (size_t code = 0; code < values.size(); ++code) {
        if (WorkStopRequested())
            return;
        // Alpha is set to full before the lookup, as in FirstOfKey, so values that differ only in
        // alpha lead to the same regions.
        if (const int* first = mFirstOfKey.Find(values[code] | kPackedAlphaMask))
            mFirstOfCode[code] = *first;
    }
}

// On any failure the image keeps the texture it had. The surface is only read and stays the
// caller's to free.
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

// Picks the colour for a pixel whose stored value is id, inside a region with this look. A
// highlight comes before any fill, so a filled region shows its fill only while the highlight is
// kNone.
uint32_t PictureCanvas::Shown(const RegionLook& look, uint32_t id, int x, int y) const
{
    const uint32_t unpainted = WhitenedPixel(id);
    switch (look.highlight) {
    case RegionLook::kNet:
        // Only what shows as the region takes the net.
        return unpainted != 0 ? NetPixel(x, y) : 0u;
    case RegionLook::kUnpainted:
        return unpainted;
    case RegionLook::kNone:
        break;
    }
    // Fully opaque pixels take fill, the others matchFill. PaintRegion sets both, while
    // FillEqualPixels sets only the first and so leaves the softer pixels as they were.
    if (PackedAlpha(id) == 255)
        return look.hasFill ? look.fill : unpainted;
    return look.hasMatchFill ? look.matchFill : unpainted;
}

// The start of the chain of regions for this colour, whatever the pixel's alpha, or -1 when no
// region has it.
int PictureCanvas::FirstOfKey(uint32_t id) const
{
    const int* first = mFirstOfKey.Find(id | kPackedAlphaMask);
    return first ? *first : -1;
}

// Follows the chain from index to the first region whose rectangle holds the pixel. Regions of one
// colour are told apart only by their rectangles, and where these overlap the earlier one in file
// order wins: in a chain 0, 2, 5, a pixel inside both 2 and 5 belongs to 2.
int PictureCanvas::OwnerOf(const PictureModel& model, int x, int y, int index) const
{
    const std::vector<ColorRegion>& regions = model.regions;
    while (index >= 0 && static_cast<size_t>(index) < regions.size() &&
           !regions[static_cast<size_t>(index)].rect.Contains(x, y))
        index = mNextOfKey[static_cast<size_t>(index)];
    // At the chain's end index is -1, which becomes a huge size_t and fails the comparison, so -1
    // comes back.
    return static_cast<size_t>(index) < mLooks.size() ? index : -1;
}

// Writes x1 - x0 pixels for the columns from x0 up to but not including x1. A range outside the
// picture writes nothing and leaves out as it was.
void PictureCanvas::ShownRow(const PictureModel& model, int y, int x0, int x1, uint32_t* out) const
{
    const PictureIdMap& ids = model.IdMap();
    if (y < 0 || y >= ids.Height() || x0 < 0 || x1 > ids.Width())
        return;
    const bool coded = ids.CodeBytes() != 4;
    // Without codes the candidates are looked up by colour, once for each
    // run of pixels of one colour.
    uint32_t lastId = 0;
    // Has to match lastId's starting value of 0; otherwise a row that begins with the value 0
    // would take over a wrong answer.
    int lastFirst = coded ? -1 : FirstOfKey(0);
    ids.ForEachInRow(y, x0, x1, [&](int x, uint32_t id, uint32_t code) {
        int first = -1;
        if (coded) {
            first = code < mFirstOfCode.size() ? mFirstOfCode[code] : -1;
        } else {
            if (id != lastId) {
                lastId = id;
                lastFirst = FirstOfKey(id);
            }
            first = lastFirst;
        }
        const int owner = first < 0 ? -1 : OwnerOf(model, x, y, first);
        // Pixels without an owner are shown whitened, the same as unpainted ones.
        out[x - x0] = owner < 0 ? WhitenedPixel(id) : Shown(mLooks[static_cast<size_t>(owner)], id, x, y);
    });
}

// Finds the look by the region's position in model.regions, so the reference must be to an element
// of that vector. A copy of a region lies outside its memory and gives null, and the callers then
// do nothing.
PictureCanvas::RegionLook* PictureCanvas::LookOf(const PictureModel& model, const ColorRegion& region)
{
    const std::vector<ColorRegion>& regions = model.regions;
    if (regions.empty() || &region < regions.data() || &region >= regions.data() + regions.size())
        return nullptr;
    const auto index = static_cast<size_t>(&region - regions.data());
    return index < mLooks.size() ? &mLooks[index] : nullptr;
}

PictureRect PictureCanvas::RegionArea(const PictureModel& model, const ColorRegion& region) const
{
    return region.rect.ClampedTo(model.Width(), model.Height());
}

// Works out the pixels in changed again and uploads them; an empty rectangle stands for the whole
// picture. It does nothing unless Reset has made one look per region.
void PictureCanvas::RefreshTexture(const PictureModel& model, const PictureRect& changed)
{
    const int width = model.Width();
    const int height = model.Height();
    if (width <= 0 || height <= 0 || mLooks.size() != model.regions.size())
        return;
    PictureRect area = changed.IsEmpty() ? PictureRect{0, 0, width, height} : changed.ClampedTo(width, height);
    TexturePtr texture = pictureImage.GetTexture();
    if (!texture || texture->Width() != width || texture->Height() != height) {
        // Only a full refresh may create the texture, since after a partial one the rest would
        // hold undefined pixels. Nothing is lost: the change stays in mLooks and appears with the
        // next full refresh.
        if (!changed.IsEmpty())
            return;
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
        area = PictureRect{0, 0, width, height};
    }
    // The changed rectangle lay wholly outside the picture.
    if (area.IsEmpty())
        return;
    // Tells Draw that the composite is out of date; without this it would go on presenting the old
    // pixels.
    MarkChanged(area);
    // A band of rows at a time, so a whole picture needs no copy of its size.
    const int bandRows = std::max(1, std::min(area.h, 65536 / area.w));
    // A band holds at most 65536 pixels, but at least one row. An area 1000 wide and 150 high gets
    // 65 rows a band and goes up as 65, 65 and 20 rows.
    mRows.resize(static_cast<size_t>(area.w) * static_cast<size_t>(bandRows));
    for (int top = area.y; top < area.y + area.h; top += bandRows) {
        const int rows = std::min(bandRows, area.y + area.h - top);
        for (int r = 0; r < rows; ++r)
            ShownRow(model, top + r, area.x, area.x + area.w, &mRows[static_cast<size_t>(r) * static_cast<size_t>(area.w)]);
        const SDL_Rect rect{area.x, top, area.w, rows};
        // The rows lie packed in mRows, so the pitch is the area's width times four bytes, not the
        // texture's width.
        SDL_UpdateTexture(texture->Handle(), &rect, mRows.data(), area.w * 4);
    }
}

void PictureCanvas::PaintRegion(const PictureModel& model, const ColorRegion& region, uint32_t color)
{
    RegionLook* look = LookOf(model, region);
    if (!look)
        return;
    // Both fills are set so that soft edge pixels take the colour too, and the highlight is
    // cleared because it would hide them.
    look->hasFill = look->hasMatchFill = true;
    look->fill = look->matchFill = color;
    look->highlight = RegionLook::kNone;
    RefreshTexture(model, RegionArea(model, region));
}

// Records the colour for the opaque pixels only and uploads nothing. Many regions can so be filled
// first and shown with a single RefreshTexture. A highlight on the region stays and still hides
// the fill.
void PictureCanvas::FillEqualPixels(const PictureModel& model, const ColorRegion& region, uint32_t color)
{
    RegionLook* look = LookOf(model, region);
    if (!look)
        return;
    look->hasFill = true;
    look->fill = color;
}

// Repeats the net from the picture's corner, not the region's, so the pattern runs on unbroken
// across neighbouring regions. With a net 8 pixels wide, column 19 takes the net's column 3.
uint32_t PictureCanvas::NetPixel(int x, int y) const
{
    // Without the net the region is see-through.
    if (!mNet || mNet->w <= 0 || mNet->h <= 0)
        return 0;
    // Rows are found by pitch, in bytes, because a surface's rows may be longer than its width
    // times four.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(mNet->pixels) +
                                                        static_cast<size_t>(y % mNet->h) *
                                                            static_cast<size_t>(mNet->pitch));
    return row[x % mNet->w] | kPackedAlphaMask;
}

void PictureCanvas::HighlightRegion(const PictureModel& model, const ColorRegion& region, bool selected)
{
    RegionLook* look = LookOf(model, region);
    if (!look)
        return;
    // Deselecting leads to kUnpainted, not back to kNone, so a fill stays hidden until PaintRegion
    // clears the highlight.
    look->highlight = selected ? RegionLook::kNet : RegionLook::kUnpainted;
    RefreshTexture(model, RegionArea(model, region));
}

// Draws the region's number in the middle of its number rectangle and records where it landed. The
// sheet is a grid with ten numbers to a row: 27 is in column 7 of row 2.
void PictureCanvas::DrawNumber(ColorRegion& region, const PictureView& view, int selectedColor, float alpha)
{
    const TexturePtr sheet = numberSheet.GetTexture();
    const int n = region.number;
    // A number the sheet has no cell for is not drawn, and lastNumberRect keeps its earlier value.
    if (!sheet || n < 0 || sheet->Width() / kNumberCell < 10 || n / 10 >= sheet->Height() / kNumberCell)
        return;
    const PictureRect& nr = region.numberRect;
    const float zoom = view.zoom;
    const Point origin = view.Origin();
    const float cx = static_cast<float>(origin.x) + static_cast<float>(nr.x + nr.w / 2) * zoom;
    const float cy = static_cast<float>(origin.y) + static_cast<float>(nr.y + nr.h / 2) * zoom;
    // The shorter side decides, so the square cell fits the rectangle: one of 30 by 20 gives a
    // number 20 units high at zoom 1.
    const float scale = static_cast<float>(std::min(nr.w, nr.h)) / static_cast<float>(kNumberCell) * zoom;
    numberSheet.SetSourceRect(static_cast<float>((n % 10) * kNumberCell), static_cast<float>((n / 10) * kNumberCell),
                              static_cast<float>(kNumberCell), static_cast<float>(kNumberCell));
    numberSheet.SetPosition(cx, cy, true);
    numberSheet.SetScale(scale);
    // Numbers of the selected colour take a grey of the region's numberShade, since their regions
    // show the net and not the whitened picture.
    if (n == selectedColor)
        numberSheet.params.color = ColorRGBA(region.numberShade, region.numberShade, region.numberShade, 1.0f);
    else
        numberSheet.params.color = region.numberColor;
    numberSheet.Draw(alpha);
    const float w = static_cast<float>(nr.w) * zoom;
    const float h = static_cast<float>(nr.h) * zoom;
    // The global offset, which cx and cy leave out, is added here so that the rectangle is in
    // screen coordinates.
    region.lastNumberRect = FloatRect{cx + static_cast<float>(Globals().offsetx) - w / 2.0f,
                                      cy + static_cast<float>(Globals().offsety) - h / 2.0f, w, h};
}

// Draws the image in at most nine pieces, three segments by three. visible is in screen
// coordinates and already includes the global offset.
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
            // SplitAxis worked with the offset included so that its rounding falls on the final
            // position; it is taken off again for the image.
            image.SetPosition(sx.dst - offX, sy.dst - offY, false);
            // Whole texels get about the zoom, cut ones less: at zoom 4, three texels over 12
            // pixels have scale 4, and one cut to 2 pixels has scale 2.
            image.SetScaleXY(sx.dstLen / static_cast<float>(sx.srcLen), sy.dstLen / static_cast<float>(sy.srcLen));
            image.Draw(1.0f);
        }
    }
    // The source rectangle is cleared so that a later draw, such as the one in RenderPicture, uses
    // the whole image and not the last piece.
    image.params.SetSource(0.0f, 0.0f, 0.0f, 0.0f);
    image.ClearSourceRect();
}

PictureCanvas::Placement PictureCanvas::PlacementOf(const PictureView& view)
{
    const Point origin = view.Origin();
    const Point offset = view.DrawOffset();
    return Placement{view.zoom, origin.x + offset.x, origin.y + offset.y};
}

// Any change of zoom or position starts the time at rest again from zero.
void PictureCanvas::NotePlacement(const Placement& placement)
{
    if (placement == mPlacement)
        return;
    mPlacement = placement;
    mSinceViewMoved = 0.0f;
}

// Adds up the time since the view last moved and stops once kRestSeconds is reached. Draw notes
// the placement as well, so a move made between the two calls counts in the same frame.
void PictureCanvas::Update(const PictureView& view, float dt)
{
    NotePlacement(PlacementOf(view));
    if (dt > 0.0f && mSinceViewMoved < kRestSeconds)
        mSinceViewMoved += dt;
}

// Takes the cheapest way that gives the right picture: present the composite as it is, present it
// moved with new bands at the edges, or compose all layers again. Without a usable composite the
// layers are drawn directly.
void PictureCanvas::Draw(PictureModel& model, const PictureView& view)
{
    const int width = model.Width();
    const int height = model.Height();
    if (!model.loaded || width <= 0 || height <= 0)
        return;
    mComposedArea = PictureRect();
    NotePlacement(PlacementOf(view));
    if (!composeLayers || !mComposite.Prepare()) {
        DrawLayers(model, view);
        return;
    }
    // Any change redraws every layer: a scaled copy that the renderer clips
    // to part of its rectangle does not sample its texels exactly as the
    // whole copy does, so a partial redraw would not give the same pixels.
    const std::vector<ColorRegion>& regions = model.regions;
    const ComposeKey key = MakeComposeKey(model, view);
    // The numbers are compared region by region, since the key holds only values for the whole
    // view. A different count of regions already means a change and keeps the loop from indexing
    // past the end.
    bool numbersChanged = mComposedLooks.size() != regions.size();
    for (size_t i = 0; !numbersChanged && i < regions.size(); ++i)
        numbersChanged = !(NumberLookOf(regions[i]) == mComposedLooks[i]);
    const bool valid = !mComposite.IsFresh() && mComposedValid && !numbersChanged && mChangedPixels.IsEmpty();
    // The key is tested apart from valid, because DrawMoved can still use a composite whose key
    // differs only in place.
    if (valid && key == mComposedKey) {
        mComposite.Present(view.rect, ComposedOpaqueOver(view.rect));
        return;
    }
    // While the view moves, the picture drawn last moves with it.
    if (valid && IsViewMoving() && DrawMoved(model, view, key))
        return;
    mComposite.Begin(view.rect);
    DrawLayers(model, view);
    mComposite.End();
    mComposedArea = view.rect;
    mComposedLooks.clear();
    for (const ColorRegion& region : regions)
        mComposedLooks.push_back(NumberLookOf(region));
    // Key and flag are set before the Present below, since ComposedOpaqueOver reads both.
    mComposedKey = key;
    mComposedValid = true;
    mChangedPixels = PictureRect();
    mComposite.Present(view.rect, ComposedOpaqueOver(view.rect));
}

// The part of the view that the picture covers, less kOpaqueInset on every side. It is opaque even
// where the picture has see-through pixels, because DrawLayers first fills the same place with the
// backdrop at full alpha. A part too small to leave anything inside the inset gives an empty
// rectangle.
PictureRect PictureCanvas::OpaqueArea(const PictureModel& model, const PictureView& view) const
{
    if (!model.loaded || model.Width() <= 0 || model.Height() <= 0)
        return PictureRect();
    // The picture's place as DrawLayers puts it.
    const Point origin = view.Origin();
    const Point offset = view.DrawOffset();
    const PictureRect onScreen{origin.x + offset.x, origin.y + offset.y,
                               static_cast<int>(static_cast<float>(model.Width()) * view.zoom),
                               static_cast<int>(static_cast<float>(model.Height()) * view.zoom)};
    const PictureRect shown = Intersect(onScreen, view.rect);
    if (shown.w <= 2 * kOpaqueInset || shown.h <= 2 * kOpaqueInset)
        return PictureRect();
    return PictureRect{shown.x + kOpaqueInset, shown.y + kOpaqueInset, shown.w - 2 * kOpaqueInset,
                       shown.h - 2 * kOpaqueInset};
}

// True when the picture, with its opaque backdrop, covered the whole area at the time of
// composing. It goes by mComposedKey and not the current view, because the question is what the
// composite holds.
bool PictureCanvas::ComposedOpaqueOver(const PictureRect& area) const
{
    const ComposeKey& k = mComposedKey;
    if (!mComposedValid || area.IsEmpty())
        return false;
    // The picture's place as the layers were drawn (see DrawLayers).
    const PictureRect onScreen{k.originX + k.offX, k.originY + k.offY,
                               static_cast<int>(static_cast<float>(k.width) * k.zoom),
                               static_cast<int>(static_cast<float>(k.height) * k.zoom)};
    const PictureRect opaque = Intersect(onScreen, k.view);
    return area.x >= opaque.x && area.y >= opaque.y && area.x + area.w <= opaque.x + opaque.w &&
           area.y + area.h <= opaque.y + opaque.h;
}

// Shows the last composite shifted and scaled to the new place and draws only the uncovered edges
// anew. It returns false before drawing anything, so Draw can still compose. The stored key is
// left alone: each moving frame starts from the same composite, and errors don't add up.
bool PictureCanvas::DrawMoved(PictureModel& model, const PictureView& view, const ComposeKey& key)
{
    // Only the place may differ.
    ComposeKey placed = key;
    // The five place fields are taken from the old key, so the comparison below tests all the
    // others.
    placed.zoom = mComposedKey.zoom;
    placed.offX = mComposedKey.offX;
    placed.offY = mComposedKey.offY;
    placed.originX = mComposedKey.originX;
    placed.originY = mComposedKey.originY;
    if (!(placed == mComposedKey) || !(mComposedKey.zoom > 0.0f))
        return false;
    const float scale = key.zoom / mComposedKey.zoom;
    // Beyond half or double the composed zoom the copy is not used, and the layers are composed
    // again.
    if (!(scale >= 0.5f && scale <= 2.0f))
        return false;
    // The picture's top left corner on screen, then and now; the two corners and the scale
    // describe the whole move.
    const float fromX = static_cast<float>(mComposedKey.originX + mComposedKey.offX);
    const float fromY = static_cast<float>(mComposedKey.originY + mComposedKey.offY);
    const float toX = static_cast<float>(key.originX + key.offX);
    const float toY = static_cast<float>(key.originY + key.offY);
    // The view composed before, where it lies now; the rest of the view is
    // drawn anew, in up to four bands around it.
    const PictureRect& v = view.rect;
    // At a scale that is not whole the layers' fill and texels may stop up
    // to two output pixels short of the composed view's right and bottom
    // edges, so what lay there is not trusted and is drawn anew.
    const auto unsure = [](float renderScale) {
        // At a render scale of 1.5 this is 2 / 1.5 rounded up, 2 design units; at a whole scale it
        // is 0.
        return renderScale > 0.0f && renderScale != std::floor(renderScale) ? std::ceil(2.0f / renderScale) : 0.0f;
    };
    // An old point p now lies at to + (p - from) * scale. For a view from 0 to 800 at scale 1,
    // moved from 100 to 60, left is -40 and right 760: the composite covers 0 to 760 and a band 40
    // wide is left at the right.
    const float left = toX + (static_cast<float>(v.x) - fromX) * scale;
    const float top = toY + (static_cast<float>(v.y) - fromY) * scale;
    const float right = left + (static_cast<float>(v.w) - unsure(key.scaleX)) * scale;
    const float bottom = top + (static_cast<float>(v.h) - unsure(key.scaleY)) * scale;
    // Rounded inwards, so a unit only partly covered counts as uncovered. The clamps keep right
    // and bottom from falling below left and top, so no band or area turns negative.
    const int coverLeft = std::clamp(static_cast<int>(std::ceil(left)), v.x, v.x + v.w);
    const int coverTop = std::clamp(static_cast<int>(std::ceil(top)), v.y, v.y + v.h);
    const int coverRight = std::clamp(static_cast<int>(std::floor(right)), coverLeft, v.x + v.w);
    const int coverBottom = std::clamp(static_cast<int>(std::floor(bottom)), coverTop, v.y + v.h);
    const PictureRect bands[4] = {
        {v.x, v.y, v.w, coverTop - v.y},
        {v.x, coverBottom, v.w, v.y + v.h - coverBottom},
        {v.x, coverTop, coverLeft - v.x, coverBottom - coverTop},
        {coverRight, coverTop, v.x + v.w - coverRight, coverBottom - coverTop},
    };
    const long covered = static_cast<long>(coverRight - coverLeft) * (coverBottom - coverTop);
    // Drawing more than half the view anew is the cost of composing it.
    if (covered * 2 < static_cast<long>(v.w) * v.h)
        return false;
    // The moved copy goes first, as the bands are drawn over its edges.
    mComposite.PresentMoved(v, fromX, fromY, toX, toY, scale, v, ComposedOpaqueOver(v));
    // Bands meet where their edges, whole design units, may fall between
    // output pixels: each reaches into the next so none is left out.
    const int reach = PixelsInUnits(2);
    for (const PictureRect& band : bands) {
        // Empty bands must be skipped here: DrawLayers takes an empty rectangle to mean the whole
        // view.
        if (!band.IsEmpty())
            DrawLayers(model, view, Intersect(v, PictureRect{band.x - reach, band.y - reach, band.w + 2 * reach,
                                                             band.h + 2 * reach}));
    }
    return true;
}

// Tells without drawing whether the composite still matches the model and the view. It repeats
// Draw's tests of key, numbers and changed pixels, so a new condition there belongs here too.
bool PictureCanvas::IsComposedFor(const PictureModel& model, const PictureView& view) const
{
    if (!composeLayers || !mComposedValid || !mChangedPixels.IsEmpty() ||
        !(MakeComposeKey(model, view) == mComposedKey) || mComposedLooks.size() != model.regions.size())
        return false;
    for (size_t i = 0; i < model.regions.size(); ++i)
        if (!(NumberLookOf(model.regions[i]) == mComposedLooks[i]))
            return false;
    return true;
}

// Floats are compared exactly on purpose: the smallest difference may move a pixel. A field added
// to ComposeKey has to be added here and in MakeComposeKey, or changes to it would go unnoticed.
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
    // Textures are compared by handle, which notices a texture that was replaced or loaded late.
    // New pixels inside the same texture don't change the handle; mChangedPixels stands for those.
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

// Copies the fields that decide how a number is drawn. lastNumberRect is left out, because drawing
// writes it.
PictureCanvas::NumberLook PictureCanvas::NumberLookOf(const ColorRegion& region)
{
    return NumberLook{region.painted, region.number, region.numberShade, region.numberColor, region.numberRect};
}

// Keeps one rectangle around all changes since the last composing; Draw only asks whether it is
// empty.
void PictureCanvas::MarkChanged(const PictureRect& pictureRect)
{
    mChangedPixels = Union(mChangedPixels, pictureRect);
}

// Draws backdrop, picture, numbers and outline, in that order, into the view or into the part of
// it given by within; an empty within means the whole view. The model isn't const because
// DrawNumber stores each number's place in its region.
void PictureCanvas::DrawLayers(PictureModel& model, const PictureView& view, const PictureRect& within)
{
    const float numberAlpha = view.NumberAlpha();
    const float zoom = view.zoom;
    const Point origin = view.Origin();
    const Point offset = view.DrawOffset();
    const int oldOffX = Globals().offsetx;
    const int oldOffY = Globals().offsety;
    // The images and DrawNumber work with the global offsets, so the view's own are put in for the
    // time of drawing and the old ones come back at the end.
    Globals().offsetx = offset.x;
    Globals().offsety = offset.y;

    {
        // The braces around this end the clip's life before the offsets are restored.
        ScopedClip clip(GetSDLRenderer());
        const PictureRect onScreen{origin.x + offset.x, origin.y + offset.y,
                                   static_cast<int>(static_cast<float>(model.Width()) * zoom),
                                   static_cast<int>(static_cast<float>(model.Height()) * zoom)};
        const PictureRect shown = within.IsEmpty() ? view.rect : Intersect(view.rect, within);
        const PictureRect visible = Intersect(onScreen, shown);
        // The fill reaches past the picture's edges, so the clip has to be exactly the visible
        // part here.
        clip.Set(visible);
        // A scaled fill's far edges may stop up to two pixels short of the
        // clip's: it reaches past them and the clip bounds it.
        const int reach = PixelsInUnits(2);
        if (Renderer* renderer = GetRenderer())
            renderer->FillRect(IntRect{visible.x, visible.y, visible.w + reach, visible.h + reach},
                               ColorRGBA(backdrop.r, backdrop.g, backdrop.b, 1.0f));
        clip.Set(shown);
        // At a scale that is not whole a texel cut by the part's edge and
        // squeezed into less than a pixel would be lost, so there the texels
        // are placed as for the whole view and the clip keeps them in the
        // part; at a whole scale the part's own texels land on its pixels.
        const PictureRect texels = WholeRenderScale() ? visible : Intersect(onScreen, view.rect);
        DrawVisiblePart(pictureImage, view, texels);
        if (!model.freeMode) {
            for (ColorRegion& region : model.regions) {
                if (region.painted)
                    continue;
                const PictureRect numberOnScreen = view.ToScreen(region.numberRect);
                // Numbers outside the part being drawn are skipped, which keeps a narrow band
                // cheap; their lastNumberRect stays as last drawn.
                if (Intersect(numberOnScreen, visible).IsEmpty())
                    continue;
                DrawNumber(region, view, model.selectedColor, numberAlpha);
            }
        }
        // Comes last so that the outline lies over both the colours and the numbers.
        DrawVisiblePart(outlineImage, view, texels);
    }
    Globals().offsetx = oldOffX;
    Globals().offsety = oldOffY;
}

int PictureCanvas::NumUnderHeight() const
{
    const TexturePtr under = numUnderImage.GetTexture();
    return under ? under->Height() : 0;
}

// Draws only the number, centred on x and y, from a sheet laid out like the one in DrawNumber. The
// image under it serves just for the size.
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
    // Follows the scale that brings the under image's longer side to 64: a side of 128 gives 0.5.
    // Without that image the number keeps its own size.
    const float scale = size > 0 ? 64.0f / static_cast<float>(size) : 1.0f;
    magnifierSheet.SetSourceRect(static_cast<float>((n % 10) * kNumberCell), static_cast<float>((n / 10) * kNumberCell),
                                 static_cast<float>(kNumberCell), static_cast<float>(kNumberCell));
    magnifierSheet.SetPosition(static_cast<float>(x), static_cast<float>(y), true);
    magnifierSheet.SetScale(scale);
    magnifierSheet.params.color = region.magnifierColor;
    magnifierSheet.alpha = 0.9f;
    magnifierSheet.Draw(1.0f);
}

// Draws the whole picture and its outline, without numbers, into a new texture, fitted and centred
// on a see-through ground. If the texture can't be made, target keeps what it had.
void PictureCanvas::RenderPicture(StaticImage& target, int targetWidth, int targetHeight)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    const TexturePtr picture = pictureImage.GetTexture();
    const int width = picture ? picture->Width() : 0;
    const int height = picture ? picture->Height() : 0;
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
        // The smaller ratio lets the whole picture fit: 800 by 400 into 400 by 400 gives 0.5 and
        // 1, so 0.5 is used.
        const float s = std::min(static_cast<float>(targetWidth) / static_cast<float>(width),
                                 static_cast<float>(targetHeight) / static_cast<float>(height));
        // The margin is worked out in target pixels and divided by s, since the render scale
        // multiplies it again. In the same example the vertical margin is 200 - 100 = 100 pixels,
        // so offsety is 200.
        g.offsetx = static_cast<int>(
            static_cast<float>(targetWidth / 2 - static_cast<int>(static_cast<float>(width) * s * 0.5f)) / s);
        g.offsety = static_cast<int>(
            static_cast<float>(targetHeight / 2 - static_cast<int>(static_cast<float>(height) * s * 0.5f)) / s);
        g.mScaleX = g.mScaleY = 1.0f;
        SDL_RenderSetScale(renderer, s, s);
        for (StaticImage* image : {&pictureImage, &outlineImage}) {
            // DrawVisiblePart leaves the position and scale of its last piece in these images, so
            // both are set again.
            image->SetPosition(0.0f, 0.0f, false);
            image->SetScale(1.0f);
            image->Draw(1.0f);
        }
        // Batched drawing is carried out while the texture is still the target.
        SDL_RenderFlush(renderer);
        SDL_SetRenderTarget(renderer, oldTarget);
    }
    // Runs even when the target could not be set, so the caller gets its state back either way.
    SDL_RenderSetScale(renderer, oldScaleX, oldScaleY);
    SDL_SetRenderDrawColor(renderer, dr, dg, db, da);
    g.mScaleX = engineScaleX;
    g.mScaleY = engineScaleY;
    g.offsetx = oldOffX;
    g.offsety = oldOffY;
}
