#pragma once
// The colouring picture: regions with their numbers, key and paint colours,
// the palette, the picture shown with the numbers of its unpainted regions,
// pan and zoom, painting on clicks and drags (normal and free colouring),
// and the picture's progress file.
#include "engine/Color.h"
#include "engine/Point.h"
#include "engine/StaticImage.h"
#include "game/ColorRegion.h"
#include "game/PictureComposite.h"
#include "game/PictureFile.h"
#include "gui/WindowEvents.h"

#include <cstdint>
#include <string>
#include <vector>

class DrawState;

class TColorByNumberListener
{
public:
    virtual ~TColorByNumberListener() = default;
    // A region was painted.
    virtual void OnCellFilled(ColorRegion* region) { (void)region; }
    // The player right-clicked a painted region in the free mode.
    virtual void OnColorPicked(ColorRegion* region) { (void)region; }
    // A click with another colour on an unpainted region: one more mistake.
    virtual void OnWrongColor(ColorRegion* region) { (void)region; }
};

class TColorByNumber
{
public:
    TColorByNumber();
    virtual ~TColorByNumber();
    TColorByNumber(const TColorByNumber&) = delete;
    TColorByNumber& operator=(const TColorByNumber&) = delete;

    // Pointer operations (points in the board's design coordinates). Each
    // answers false.
    virtual bool OnMouseDown(const WindowMouseEvent& event);
    virtual bool OnMouseMove(const WindowMouseEvent& event);
    virtual bool OnLeftDrag(const WindowMouseEvent& event);
    virtual bool OnMouseUp(const WindowMouseEvent& event);
    virtual bool OnRegionClick(const WindowMouseEvent& event);

    // Loads the picture for play with its saved progress from the user's
    // folder. False (and logged) when the description or the id image can't
    // be read: the picture is then empty and never complete.
    bool LoadPicture(const std::string& file, const std::string& userFolder);
    // Loads the picture as a still preview: surfaces only, no textures.
    bool LoadPicturePreview(const std::string& file, const std::string& userFolder);
    // Renders the picture and its outline into a new texture of that size,
    // which becomes the target's texture. Nothing is presented.
    void RenderPicture(StaticImage& target, int width, int height);
    // Gives the image a texture made from the surface (nothing for null).
    static void SetTextureFromSurface(StaticImage& image, SDL_Surface* surface);

    // Frees regions, surfaces and the id map; the images drop their textures.
    void Clear();
    void Draw();
    void DrawMagnifier();
    // Adds what Draw and DrawMagnifier show; false when Draw would compose
    // the layers anew (the picture's pixels, its view or a number changed
    // since the last Draw) or does not keep them composed.
    bool AddDrawState(DrawState& state) const;

    // The region under the event's point, or null; the point in picture
    // pixels is written to picturePoint when given.
    ColorRegion* RegionAt(const WindowMouseEvent& event, Point* picturePoint = nullptr);
    void UpdateMagnifier(const WindowMouseEvent& event);

    // True when every colour is complete; never for a picture that did not
    // load.
    bool AllColorsComplete() const;
    void UpdateColorComplete();
    int CountSelectedColorRegions() const;
    int CountSelectedColorPainted() const;
    int CountPaintedRegions() const;
    int CountCompleteColors() const;

    void HighlightColor(int oldColor, int newColor);
    // Unpainted regions of the selected colour, else every unpainted region,
    // shuffled. True when the list is not empty.
    bool PickHintRegions(std::vector<ColorRegion*>& out);
    // The region's number rectangle on screen.
    PictureRect GetNumberRect(const ColorRegion& region) const;
    void ResetView();
    void SetBackgroundBrightness(float brightness);
    // Opacity of the numbers: full from the fit zoom up, fading out below it.
    float NumberAlpha() const;

    void SaveProgress(const std::string& path);
    void LoadProgress(const std::string& path);
    void ApplyProgress();
    // Recomputes the preview surface from the id map and the painted flags.
    void RebuildPreviewImage();

    // The picture loaded (description and id image).
    bool IsLoaded() const { return mLoaded; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    const std::string& GetProgressPath() const { return progressPath; }
    SDL_Surface* PictureSurface() const { return pictureSurface.get(); }
    SDL_Surface* OutlineSurface() const { return outlineSurface.get(); }
    // Id-map value at a picture pixel (0 outside).
    uint32_t IdAt(int px, int py) const;
    Point GetOrigin() const { return Point{originX, originY}; }
    Point GetPan() const { return Point{panX, panY}; }
    void SetPan(int x, int y) { panX = x; panY = y; }
    bool IsMagnifierShown() const { return magnifierShown; }

    // Regions and palette.
    std::vector<ColorRegion> regions;
    std::vector<uint32_t> palette;
    std::vector<ColorRGBA> paletteColors;
    int colorCount = 0;
    std::vector<bool> colorComplete;
    int selectedColor = 1;
    // Clicks with another colour on unpainted regions since the load.
    int mistakes = 0;

    // Zoom.
    float zoom = 1.0f;
    float maxZoom = 5.0f;
    float minZoom = 0.1f;
    float fitZoom = 1.0f;

    // Where the picture is shown on screen and takes clicks (design pixels).
    PictureRect view;
    TColorByNumberListener* listener = nullptr;
    bool freeMode = false;
    ColorRGBA freeColor{1.0f, 1.0f, 1.0f, 1.0f};

    // The layers are composed into a texture that is redrawn only where
    // something changed and copied once per frame; off, every layer is drawn
    // in every frame (the same pixels).
    bool composeLayers = true;
    // Where the last Draw composed the layers anew (screen; empty when it
    // only copied them).
    const PictureRect& ComposedArea() const { return composedArea; }

    // Plays a sound by id; the sound manager's by default.
    void (*playSound)(const char* id) = nullptr;

    StaticImage pictureImage;
    StaticImage numberSheet;
    StaticImage magnifierSheet;
    StaticImage netImage;
    StaticImage outlineImage;
    StaticImage numUnderImage;

private:
    // Resets the view and play state before a load and forgets the picture.
    void BeginLoad(const std::string& file, const std::string& userFolder);
    // Loads the id image named by the description and builds everything that
    // follows from it (id map, rectangles, zoom limits, palette). False (and
    // logged) when the image can't be loaded.
    bool LoadIdImage(const std::string& file, bool preview);
    void LogMissingOutline(const std::string& file) const;
    // The progress file of the current mode.
    std::string ProgressReadPath() const;
    bool ReadDescription(const std::string& file, bool preview);
    void PlaceView();
    void ComputeZoomLimits();
    void BuildPalette();
    void BuildIdMap(SDL_Surface* surface, bool whiten);
    // Paints the region's pixels (any alpha of its key colour) and refreshes
    // that part of the texture.
    void PaintRegion(const ColorRegion& region, uint32_t color);
    // Sets the pixels whose id is exactly the region's key colour; the
    // texture is left as it is.
    void FillEqualPixels(const ColorRegion& region, uint32_t color);
    // Sets every pixel of the region's rectangle whose id passes the test to
    // the colour; answers that rectangle, clamped to the picture.
    template <typename IdTest>
    PictureRect SetRegionPixels(const ColorRegion& region, uint32_t color, IdTest test);
    // The picture texture is brought up to date with the surface (only the
    // given rectangle, or all of it when empty).
    void RefreshTexture(const PictureRect& changed = PictureRect());
    bool PaintNormal(ColorRegion& region);
    void PaintFree(ColorRegion& region);
    bool InView(int x, int y) const { return view.Contains(x, y); }
    void DrawNumber(ColorRegion& region, float alpha);
    void DrawVisiblePart(StaticImage& image, const PictureRect& visible);
    // Draws net, picture, numbers and outline.
    void DrawLayers();
    // Everything besides the picture's pixels that the composed layers
    // depend on; any change redraws all of them.
    struct ComposeKey
    {
        float zoom, minZoom, maxZoom, fitZoom, scaleX, scaleY;
        int offX, offY, originX, originY, globalOffX, globalOffY, selectedColor, width, height;
        PictureRect view;
        bool freeMode;
        const void* textures[4];
        bool operator==(const ComposeKey& o) const;
    };
    ComposeKey MakeComposeKey() const;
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
    uint32_t* SurfaceRow(int y) const;
    void PlaySoundId(const char* id) const;
    void Fail(const std::string& file, const char* what);

    bool mLoaded = false;
    int originX = 0;
    int originY = 0;
    int pressX = 0;
    int pressY = 0;
    int dragX = 0;
    int dragY = 0;
    int panX = 0;
    int panY = 0;
    int panMode = 0;
    std::string progressPath;
    std::string userFolderName;
    // The player's folder already made by a save.
    std::string madeUserFolder;
    PictureSurfacePtr pictureSurface;
    PictureSurfacePtr outlineSurface;
    std::vector<uint32_t> idMap;
    int width = 0;
    int height = 0;
    bool magnifierShown = false;
    ColorRegion* magnifierRegion = nullptr;
    PictureComposite composite;
    ComposeKey composedKey{};
    bool composedValid = false;
    std::vector<NumberLook> composedLooks;
    PictureRect changedPixels;
    PictureRect composedArea;
    int magnifierX = 0;
    int magnifierY = 0;
};
