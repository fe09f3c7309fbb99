#pragma once
// The pixels of a colouring picture and how they reach the screen: the
// picture surface (the id image's regions, white until painted) and its
// texture, the outline, the net that marks the selected colour's regions and
// the number sheets, the
// layers composed into one texture between frames, the magnifier, and
// rendering the picture into a texture of its own.
#include "engine/StaticImage.h"
#include "game/ColorRegion.h"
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
    // Frees the surfaces; the picture and outline images drop their textures.
    void Clear();

    // Takes the picture surface (ABGR8888, the id map's size).
    void SetPictureSurface(PictureSurfacePtr surface);
    // Keeps the outline as a surface (previews) or makes its texture.
    void SetOutlineSurface(PictureSurfacePtr surface) { mOutlineSurface = std::move(surface); }
    void SetOutlineTexture(SDL_Surface* surface) { SetTextureFromSurface(outlineImage, surface); }
    SDL_Surface* PictureSurface() const { return mPictureSurface.get(); }
    SDL_Surface* OutlineSurface() const { return mOutlineSurface.get(); }

    // Paints the pixels of the region's rectangle that match it (any alpha
    // of its key colour) and refreshes that part of the texture.
    void PaintRegion(const PictureModel& model, const ColorRegion& region, uint32_t color);
    // Sets the pixels whose id is exactly the region's key colour; the
    // texture is left as it is.
    void FillEqualPixels(const PictureModel& model, const ColorRegion& region, uint32_t color);
    // The region's pixels show the net (selected) or the unpainted fill
    // again, and that part of the texture is refreshed. The picture's
    // background stays clear, so it never looks like a selected region.
    void HighlightRegion(const PictureModel& model, const ColorRegion& region, bool selected);
    // The picture texture is brought up to date with the surface (only the
    // given rectangle, or all of it when empty).
    void RefreshTexture(const PictureRect& changed = PictureRect());
    // Recomputes a preview's surface from the id map and the painted flags.
    void RebuildPreview(const PictureModel& model);

    // Draws picture, numbers (not in the free mode) and outline in the
    // view, through the composed texture when it can.
    void Draw(PictureModel& model, const PictureView& view);
    // True when Draw with this model and view would only copy the composed
    // layers: nothing they show changed since they were composed.
    bool IsComposedFor(const PictureModel& model, const PictureView& view) const;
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
    // Sets every pixel of the region's rectangle whose id passes the test to
    // the colour; answers that rectangle, clamped to the picture.
    template <typename IdTest>
    PictureRect SetRegionPixels(const PictureModel& model, const ColorRegion& region, uint32_t color, IdTest test);
    uint32_t* SurfaceRow(int y) const;
    void DrawNumber(ColorRegion& region, const PictureView& view, int selectedColor, float alpha);
    void DrawVisiblePart(StaticImage& image, const PictureView& view, const PictureRect& visible);
    // The net's pixel that lies under a picture pixel (the net tiles the
    // picture from its corner).
    uint32_t NetPixel(int x, int y) const;
    // Draws picture, numbers and outline.
    void DrawLayers(PictureModel& model, const PictureView& view);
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
    static NumberLook LookOf(const ColorRegion& region);
    // Picture pixels changed since the layers were composed.
    void MarkChanged(const PictureRect& pictureRect);

    PictureSurfacePtr mPictureSurface;
    PictureSurfacePtr mOutlineSurface;
    // The net tile "textures/gui/gamescreen/net", kept as pixels.
    PictureSurfacePtr mNet;
    int mWidth = 0;
    int mHeight = 0;
    PictureComposite mComposite;
    ComposeKey mComposedKey{};
    bool mComposedValid = false;
    std::vector<NumberLook> mComposedLooks;
    PictureRect mChangedPixels;
    PictureRect mComposedArea;
};
