#pragma once
// The pixels of a colouring picture and how they reach the screen: the
// picture's texture (the id image's regions, white until painted), made from
// the id map and what each region looks like, the outline, the net that
// marks the selected colour's regions and the number sheets, the layers
// composed into one texture between frames, the magnifier, and rendering the
// picture into a texture of its own. No copy of the picture's pixels is kept
// besides its texture: a change computes the pixels of its rectangle and
// updates that part.
#include "engine/draw/StaticImage.h"
#include "game/ColorRegion.h"
#include "game/PackedColorMap.h"
#include "game/PictureComposite.h"
#include "game/PictureFile.h"

#include <cstdint>
#include <vector>

class PictureModel;
class PictureView;

class PictureCanvas
{
public:
    PictureCanvas();

    // Loads the net and the number sheets that are still missing (they may
    // not have loaded before the renderer existed).
    void LoadSharedImages();
    // Frees the outline surface and the regions' looks; the picture and
    // outline images drop their textures.
    void Clear();

    // A picture was loaded into the model: every region looks as its id
    // image shows it (white, lines and background clear). No texture yet.
    // Stops half-way when the calling thread's work is asked to stop (the
    // load is then dropped).
    void Reset(const PictureModel& model);
    // Keeps the outline as a surface (previews) or makes its texture.
    void SetOutlineSurface(PictureSurfacePtr surface) { mOutlineSurface = std::move(surface); }
    void SetOutlineTexture(SDL_Surface* surface) { SetTextureFromSurface(outlineImage, surface); }
    SDL_Surface* OutlineSurface() const { return mOutlineSurface.get(); }

    // The region's pixels (its key colour at any alpha) take the colour, and
    // that part of the texture is refreshed.
    void PaintRegion(const PictureModel& model, const ColorRegion& region, uint32_t color);
    // The region's pixels of exactly its key colour take the colour; the
    // texture is left as it is.
    void FillEqualPixels(const PictureModel& model, const ColorRegion& region, uint32_t color);
    // The region's pixels show the net (selected) or the unpainted fill
    // again, and that part of the texture is refreshed. The picture's
    // background stays clear, so it never looks like a selected region.
    void HighlightRegion(const PictureModel& model, const ColorRegion& region, bool selected);
    // The picture texture is brought up to date with the regions' looks:
    // only the given rectangle, or all of it when empty. Without a texture
    // of the picture's size a rectangle waits for the whole, which makes it.
    void RefreshTexture(const PictureModel& model, const PictureRect& changed = PictureRect());
    bool HasPictureTexture() const { return pictureImage.GetTexture() != TexturePtr(); }
    // The picture's pixels of row y from x0 to x1 - 1 as the texture shows
    // them (ABGR8888), written to out.
    void ShownRow(const PictureModel& model, int y, int x0, int x1, uint32_t* out) const;

    // Draws picture, numbers (not in the free mode) and outline in the
    // view, through the composed texture when it can. While the view moves
    // (it changed less than kRestSeconds of update time ago) and nothing else
    // changed, the texture composed before is drawn moved and scaled to
    // where the view puts the picture, and only the parts of the view it
    // doesn't cover are drawn anew; once the view rests the layers are
    // composed anew.
    void Draw(PictureModel& model, const PictureView& view);
    // Counts update time since the view last moved (the view's place and
    // zoom are noted here and at every Draw).
    void Update(const PictureView& view, float dt);
    // The view moved less than kRestSeconds ago.
    bool IsViewMoving() const { return mSinceViewMoved < kRestSeconds; }
    static constexpr float kRestSeconds = 0.1f;
    // True when Draw with this model and view would only copy the composed
    // layers: nothing they show changed since they were composed.
    bool IsComposedFor(const PictureModel& model, const PictureView& view) const;
    // Where Draw with this model and view covers the screen with opaque
    // pixels whatever lay there before (the backdrop is laid under the
    // picture), kept a few pixels inside the picture's edges so that no
    // rounding of a moved or scaled copy leaves a gap; empty when nothing.
    PictureRect OpaqueArea(const PictureModel& model, const PictureView& view) const;
    static constexpr int kOpaqueInset = 4;
    // The region's number from the magnifier sheet, centred at (x, y).
    void DrawMagnifier(const ColorRegion& region, int x, int y);
    // Height of the "numunder" texture (0 without one).
    int NumUnderHeight() const;
    // Renders the picture and its outline into a new texture of that size,
    // which becomes the target's texture. Nothing is presented.
    void RenderPicture(StaticImage& target, int targetWidth, int targetHeight);
    // Gives the image a texture made from the surface (nothing for null).
    static void SetTextureFromSurface(StaticImage& image, SDL_Surface* surface);

    // The layers are composed into a texture that is redrawn only where
    // something changed and copied once per frame; off, every layer is drawn
    // in every frame (the same pixels).
    bool composeLayers = true;
    // Where the last Draw composed the layers anew (screen; empty when it
    // only copied them).
    const PictureRect& ComposedArea() const { return mComposedArea; }

    // The colour of the screen behind the picture, laid under it so that its
    // background and its lines show what lies behind (and the composed
    // layers stay opaque, the same pixels as drawing every layer).
    ColorRGBA backdrop{1.0f, 1.0f, 1.0f, 1.0f};

    StaticImage pictureImage;
    StaticImage numberSheet;
    StaticImage magnifierSheet;
    StaticImage outlineImage;
    StaticImage numUnderImage;

private:
    // What a region's pixels show, by what happened to them since the load.
    struct RegionLook
    {
        enum Highlight : uint8_t
        {
            // Not highlighted since it was painted (or ever): its fill.
            kNone,
            // Its colour is selected: the net where it shows white.
            kNet,
            // Its colour was selected before: the unpainted fill again.
            kUnpainted,
        };
        // The colour of its pixels of exactly its key colour, once given.
        bool hasFill = false;
        uint32_t fill = 0;
        // The colour of its pixels of its key colour at a lower alpha, once
        // painted.
        bool hasMatchFill = false;
        uint32_t matchFill = 0;
        // The highlight last given to the unpainted region.
        Highlight highlight = kNone;
    };
    // What a pixel (x, y) of the region with that look shows for its id.
    uint32_t Shown(const RegionLook& look, uint32_t id, int x, int y) const;
    // The first region in file order whose key colour the id has (at any
    // alpha); -1 when none.
    int FirstOfKey(uint32_t id) const;
    // The region owning pixel (x, y): the first from that candidate on, among
    // those of its key colour, whose rectangle holds the pixel; -1 when none.
    int OwnerOf(const PictureModel& model, int x, int y, int first) const;
    RegionLook* LookOf(const PictureModel& model, const ColorRegion& region);
    // The region's rectangle within the picture.
    PictureRect RegionArea(const PictureModel& model, const ColorRegion& region) const;
    void DrawNumber(ColorRegion& region, const PictureView& view, int selectedColor, float alpha);
    void DrawVisiblePart(StaticImage& image, const PictureView& view, const PictureRect& visible);
    // The net's pixel that lies under a picture pixel (the net tiles the
    // picture from its corner).
    uint32_t NetPixel(int x, int y) const;
    // Draws picture, numbers and outline, only inside within (design units)
    // when it is given.
    void DrawLayers(PictureModel& model, const PictureView& view, const PictureRect& within = PictureRect());
    // Where the view puts the picture: its zoom and the screen point of its
    // top-left corner.
    struct Placement
    {
        float zoom = 0.0f;
        int x = 0;
        int y = 0;
        bool operator==(const Placement& o) const { return zoom == o.zoom && x == o.x && y == o.y; }
    };
    static Placement PlacementOf(const PictureView& view);
    void NotePlacement(const Placement& placement);
    // Everything besides the picture's pixels that the composed layers
    // depend on; any change redraws all of them.
    struct ComposeKey
    {
        float zoom, minZoom, maxZoom, fitZoom, scaleX, scaleY;
        int offX, offY, originX, originY, globalOffX, globalOffY, selectedColor, width, height;
        PictureRect view;
        bool freeMode;
        uint32_t backdrop;
        const void* textures[3];
        bool operator==(const ComposeKey& o) const;
    };
    ComposeKey MakeComposeKey(const PictureModel& model, const PictureView& view) const;
    // Every pixel of the composed texture inside area (screen) is opaque:
    // the area lies within the view and the picture as they were composed
    // (the backdrop is laid opaque under the picture there).
    bool ComposedOpaqueOver(const PictureRect& area) const;
    // Draws the composed texture moved to the key's place and the parts of
    // the view it leaves uncovered; false (nothing drawn) when the key
    // differs from the composed one in more than the place, or the texture
    // would leave too much of the view to draw.
    bool DrawMoved(PictureModel& model, const PictureView& view, const ComposeKey& key);
    // What a region's number looks like, to notice changes between frames.
    struct NumberLook
    {
        bool painted;
        int number;
        float shade;
        ColorRGBA color;
        PictureRect rect;
        bool operator==(const NumberLook& o) const;
    };
    static NumberLook NumberLookOf(const ColorRegion& region);
    // Picture pixels changed since the layers were composed.
    void MarkChanged(const PictureRect& pictureRect);

    PictureSurfacePtr mOutlineSurface;
    std::vector<RegionLook> mLooks;
    // Owners by id: the first candidate region of each code of the id map
    // (by key colour, -1 for none), or of each key colour for a map whose
    // codes are colours; then each region's next one of the same key.
    std::vector<int> mFirstOfCode;
    PackedColorMap<int> mFirstOfKey;
    std::vector<int> mNextOfKey;
    // Rows of pixels on their way to the texture.
    std::vector<uint32_t> mRows;
    // The net tile "textures/gui/gamescreen/net", kept as pixels.
    PictureSurfacePtr mNet;
    PictureComposite mComposite;
    ComposeKey mComposedKey{};
    bool mComposedValid = false;
    std::vector<NumberLook> mComposedLooks;
    PictureRect mChangedPixels;
    PictureRect mComposedArea;
    Placement mPlacement;
    float mSinceViewMoved = 1.0e9f;
};
