#pragma once
// The colouring picture: regions with their numbers, key and paint colours,
// the palette, the picture shown with the numbers of its unpainted regions,
// pan and zoom, painting on clicks and drags (normal and free colouring),
// and the picture's progress file. The picture itself is three parts with a
// job each (the model, the view on screen and the canvas of pixels and
// textures); this class loads them together, turns pointer events into
// painting and panning, and keeps the progress file.
#include "engine/draw/Color.h"
#include "engine/draw/Point.h"
#include "engine/draw/StaticImage.h"
#include "game/ColorRegion.h"
#include "game/PictureCanvas.h"
#include "game/PictureFile.h"
#include "game/PictureModel.h"
#include "game/PictureView.h"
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
    // Ends a stroke whose button was never let go (the game ends under it,
    // or the picture goes) as its release would for the regions it painted:
    // the completion is brought up to date and the progress saved. Nothing
    // is painted at the pointer. Nothing happens without such a stroke; the
    // picture's Clear and its next load end one first.
    void EndStroke();

    // Loads the picture for play with its saved progress from the user's
    // folder. False (and logged) when the description or the id image can't
    // be read: the picture is then empty and never complete. Under a stop
    // (engine/work/WorkStop.h, engine/process/QuitWatch.h) reading the files ends at its
    // next step once asked to: false, nothing kept, nothing logged.
    bool LoadPicture(const std::string& file, const std::string& userFolder);
    // Loads the picture as a still preview: the id map, the regions with
    // the player's progress and the outline surface; no textures. On a
    // worker whose work is asked to stop (engine/work/WorkStop.h) the load ends
    // at its next step: false, nothing kept, nothing logged.
    bool LoadPicturePreview(const std::string& file, const std::string& userFolder);
    // Renders the picture and its outline into a new texture of that size,
    // which becomes the target's texture. Nothing is presented.
    void RenderPicture(StaticImage& target, int width, int height);
    // Gives the image a texture made from the surface (nothing for null).
    static void SetTextureFromSurface(StaticImage& image, SDL_Surface* surface);

    // Ends a stroke still held (EndStroke), then frees regions, the outline
    // surface and the id map; the images drop their textures.
    void Clear();
    // Counts the update time the view has rested (see PictureCanvas::Draw).
    void Update(float dt);
    void Draw();
    void DrawMagnifier();
    // Adds what Draw and DrawMagnifier show; false when Draw would compose
    // the layers anew (the picture's pixels, its view or a number changed
    // since the last Draw) or does not keep them composed.
    bool AddDrawState(DrawState& state) const;
    // Where the next Draw covers the screen with opaque pixels (see
    // PictureCanvas::OpaqueArea); empty when nothing.
    PictureRect OpaqueArea() const;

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

    // The picture loaded (description and id image).
    bool IsLoaded() const { return mModel.loaded; }
    int GetWidth() const { return mModel.Width(); }
    int GetHeight() const { return mModel.Height(); }
    const std::string& GetProgressPath() const { return progressPath; }
    // The outline of a preview load (null for play, whose outline is a
    // texture).
    SDL_Surface* OutlineSurface() const { return mCanvas.OutlineSurface(); }
    // Id-map value at a picture pixel (0 outside).
    uint32_t IdAt(int px, int py) const { return mModel.IdAt(px, py); }
    Point GetOrigin() const { return mView.Origin(); }
    Point GetPan() const { return mView.Pan(); }
    void SetPan(int x, int y) { mView.SetPan(x, y); }
    bool IsMagnifierShown() const { return magnifierShown; }

    // What the board sets. The view rectangle is where the picture is shown
    // on screen and takes clicks (design pixels); the zoom is taken as it is
    // (the caller keeps it within the view's limits).
    void SetViewRect(const PictureRect& rect) { mView.rect = rect; }
    void SetZoom(float zoom) { mView.zoom = zoom; }
    void SetFreeMode(bool on) { mModel.freeMode = on; }
    void SetFreeColor(const ColorRGBA& color) { mModel.freeColor = color; }
    // The colour of the screen behind the picture (its background shows it).
    void SetBackdrop(const ColorRGBA& color) { mCanvas.backdrop = color; }
    // The highlight is the caller's (HighlightColor).
    void SetSelectedColor(int index) { mModel.selectedColor = index; }

    // The parts themselves: regions, palette, selection and mistakes in the
    // model; view rectangle and zoom in the view; images in the canvas.
    PictureModel& Model() { return mModel; }
    const PictureModel& Model() const { return mModel; }
    PictureView& View() { return mView; }
    const PictureView& View() const { return mView; }
    PictureCanvas& Canvas() { return mCanvas; }
    const PictureCanvas& Canvas() const { return mCanvas; }

    TColorByNumberListener* listener = nullptr;

    // Where the last Draw composed the layers anew (screen; empty when it
    // only copied them).
    const PictureRect& ComposedArea() const { return mCanvas.ComposedArea(); }

    // Plays a sound by id; the sound manager's by default.
    void (*playSound)(const char* id) = nullptr;

private:
    // Resets the view and play state before a load and forgets the picture.
    void BeginLoad(const std::string& file, const std::string& userFolder);
    // Reads the picture's files and hands them to the parts: regions, id
    // map, palette and zoom limits. False (the picture left empty and its
    // palette forgotten) when they can't be read.
    bool TakeFiles(const std::string& file, bool preview);
    // The progress file of the current mode.
    std::string ProgressReadPath() const;
    bool PaintNormal(ColorRegion& region);
    void PaintFree(ColorRegion& region);
    // A region was painted by a click or a drag: the magnifier goes, the
    // completion is brought up to date and the listener told.
    void Filled(ColorRegion& region);
    void PlaySoundId(const char* id) const;

    PictureModel mModel;
    PictureView mView;
    PictureCanvas mCanvas;
    std::string progressPath;
    std::string userFolderName;
    // The player's folder already made by a save.
    std::string madeUserFolder;
    bool magnifierShown = false;
    // A drag painted regions that no release has saved yet.
    bool strokeUnsaved = false;
    ColorRegion* magnifierRegion = nullptr;
    int magnifierX = 0;
    int magnifierY = 0;
};
