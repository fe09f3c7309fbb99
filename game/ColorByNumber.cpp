/*
 * Joins the model, the view and the canvas into one playable picture. A load resets the old
 * picture, hands the files to the parts, then lays saved progress over them. Pointer events are
 * turned into picture points by the view; the model decides whether a region takes the paint, and
 * only then does the canvas change pixels. Drags mark the stroke as unsaved, and a left release,
 * or EndStroke when no release comes, writes the progress file.
 */
#include "game/ColorByNumber.h"

#include "engine/files/BufferBin.h"
#include "engine/draw/DrawState.h"
#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "engine/work/WorkStop.h"
#include "game/PictureColors.h"
#include "sound/SoundManager.h"

namespace {

void DefaultPlaySound(const char* id) { PlayGameSound(id); }

} // namespace

TColorByNumber::TColorByNumber()
{
    playSound = DefaultPlaySound;
}

TColorByNumber::~TColorByNumber()
{
    // Destruction also saves a stroke still held, because Clear ends it first.
    Clear();
}

void TColorByNumber::PlaySoundId(const char* id) const
{
    if (playSound)
        playSound(id);
}

void TColorByNumber::Clear()
{
    // The stroke is saved while the regions still exist; once the model is cleared there would be
    // nothing left to write.
    EndStroke();
    mModel.ClearPicture();
    // This points into the model's regions, which have just been cleared, so it must not outlive
    // them.
    magnifierRegion = nullptr;
    magnifierShown = false;
    mCanvas.Clear();
}

void TColorByNumber::BeginLoad(const std::string& file, const std::string& userFolder)
{
    // The picture going away keeps what its last stroke painted.
    EndStroke();
    mView.BeginLoad();
    magnifierShown = false;
    mModel.ResetPlay();
    // The path changes only after EndStroke above, which still saves to the old picture's file.
    // Clear below calls EndStroke again, but by then no stroke is unsaved, so the old picture
    // can't be written to the new path.
    progressPath = PictureProgressPath(file, userFolder);
    userFolderName = userFolder;
    Clear();
}

bool TColorByNumber::TakeFiles(const std::string& file, bool preview)
{
    PictureFiles files;
    if (!LoadPictureFiles(file, preview, files)) {
        Clear();
        mModel.ClearPalette();
        return false;
    }
    // The image names are kept with the images they name.
    mCanvas.pictureImage.imageName = files.description.idImage;
    mCanvas.outlineImage.imageName = files.description.outlineImage;
    mModel.regions = std::move(files.description.regions);
    // The regions and the id map are in the model before the canvas is reset, since Reset is given
    // the model to work from.
    mModel.SetIdMap(std::move(files.idMap));
    mCanvas.Reset(mModel);
    if (preview)
        mCanvas.SetOutlineSurface(std::move(files.outline));
    else
        mCanvas.SetOutlineTexture(files.outline.get());
    mView.ComputeZoomLimits(files.width, files.height);
    mModel.BuildPalette();
    // A stop may come after the files were read but before the parts are ready, so it is checked
    // once more here, and the caller sees an ordinary failed load.
    if (WorkStopRequested()) {
        // Stopped half-way: nothing of it stays.
        Clear();
        mModel.ClearPalette();
        return false;
    }
    return true;
}

std::string TColorByNumber::ProgressReadPath() const
{
    // Free colouring keeps its progress in a file of its own, so the two modes don't overwrite
    // each other.
    return mModel.freeMode ? FreeProgressPath(progressPath) : progressPath;
}

bool TColorByNumber::LoadPicture(const std::string& file, const std::string& userFolder)
{
    BeginLoad(file, userFolder);
    mCanvas.LoadSharedImages();
    if (!TakeFiles(file, false))
        return false;

    // In the free mode the regions start out in the grey of their paint colour. This comes before
    // ApplyProgress, which then puts the painted colours over the grey.
    if (mModel.freeMode) {
        for (const ColorRegion& region : mModel.regions)
            mCanvas.FillEqualPixels(mModel, region, GreyOf(region.paintColor));
    }
    mModel.loaded = true;
    const std::string readPath = ProgressReadPath();
    if (FileExists(readPath))
        LoadProgress(readPath);
    // Blank regions are painted from the start, with or without progress.
    ApplyProgress();
    // Old and new colour are the same here, so the regions of the selected number are highlighted
    // and no others are touched.
    if (!mModel.freeMode)
        HighlightColor(mModel.selectedColor, mModel.selectedColor);
    // The texture is made once, with everything the load gave the regions.
    mCanvas.RefreshTexture(mModel);
    UpdateColorComplete();
    mView.Place(GetWidth(), GetHeight());
    return true;
}

bool TColorByNumber::LoadPicturePreview(const std::string& file, const std::string& userFolder)
{
    BeginLoad(file, userFolder);
    if (!TakeFiles(file, true))
        return false;
    mModel.loaded = true;
    const std::string readPath = ProgressReadPath();
    if (FileExists(readPath))
        LoadProgress(readPath);
    // A preview takes the painted flags from the progress but neither fills pixels nor makes a
    // texture, unlike LoadPicture.
    UpdateColorComplete();
    mView.Place(GetWidth(), GetHeight());
    return true;
}

void TColorByNumber::SetTextureFromSurface(StaticImage& image, SDL_Surface* surface)
{
    PictureCanvas::SetTextureFromSurface(image, surface);
}

bool TColorByNumber::PaintNormal(ColorRegion& region)
{
    // The model has the say: when it refuses, no pixel changes and the caller learns of it from
    // the false.
    if (!mModel.PaintNormal(region))
        return false;
    mCanvas.PaintRegion(mModel, region, mModel.SelectedPaintColor());
    return true;
}

void TColorByNumber::PaintFree(ColorRegion& region)
{
    if (mModel.PaintFree(region))
        mCanvas.PaintRegion(mModel, region, PackColor(mModel.freeColor));
}

void TColorByNumber::Filled(ColorRegion& region)
{
    magnifierShown = false;
    UpdateColorComplete();
    if (listener)
        listener->OnCellFilled(&region);
}

ColorRegion* TColorByNumber::RegionAt(const WindowMouseEvent& event, Point* picturePoint)
{
    Point p;
    if (!mView.ScreenToPicture(event.x, event.y, p))
        return nullptr;
    if (picturePoint)
        *picturePoint = p;
    return mModel.RegionAtPixel(p.x, p.y);
}

void TColorByNumber::UpdateMagnifier(const WindowMouseEvent& event)
{
    magnifierShown = false;
    magnifierRegion = nullptr;
    if (!mView.InView(event.x, event.y))
        return;
    ColorRegion* region = RegionAt(event);
    // The magnifier is only for unpainted regions whose number was last at most 30 high; a taller
    // one gets none.
    if (!region || region->painted || region->lastNumberRect.h > 30.0f)
        return;
    magnifierShown = true;
    magnifierRegion = region;
    magnifierX = event.x;
    // Raises the magnifier above the pointer by half its backing image and 10 more: with a height
    // of 40 it sits 30 higher.
    magnifierY = event.y - mCanvas.NumUnderHeight() / 2 - 10;
}

void TColorByNumber::DrawMagnifier()
{
    if (magnifierShown && magnifierRegion)
        mCanvas.DrawMagnifier(*magnifierRegion, magnifierX, magnifierY);
}

bool TColorByNumber::OnMouseDown(const WindowMouseEvent& event)
{
    mView.Press(event.x, event.y);
    return false;
}

bool TColorByNumber::OnMouseMove(const WindowMouseEvent& event)
{
    mView.Move(event.button, event.x, event.y);
    UpdateMagnifier(event);
    return false;
}

bool TColorByNumber::OnLeftDrag(const WindowMouseEvent& event)
{
    // A drag paints only with button 1 held, inside the view and while the picture isn't being
    // panned.
    if (mView.IsPanning() || event.button != 1 || !mView.InView(event.x, event.y))
        return false;
    ColorRegion* region = RegionAt(event);
    if (!region)
        return false;
    if (mModel.freeMode)
        PaintFree(*region);
    else if (!PaintNormal(*region))
        return false;
    // The file isn't written for each region along a drag; this flag leaves the save to the
    // release or to EndStroke. A refused region returned above without counting as a mistake,
    // which only a release does.
    strokeUnsaved = true;
    Filled(*region);
    return false;
}

bool TColorByNumber::OnMouseUp(const WindowMouseEvent& event)
{
    // A release that ends a pan neither paints nor saves.
    if (!mView.IsPanning()) {
        ColorRegion* region = mView.InView(event.x, event.y) ? RegionAt(event) : nullptr;
        if (event.button == 1) {
            if (region) {
                if (mModel.freeMode) {
                    PaintFree(*region);
                    Filled(*region);
                } else if (region->painted) {
                    // A painted region takes no more paint.
                } else if (PaintNormal(*region)) {
                    Filled(*region);
                } else {
                    PlaySoundId("wrongcolor");
                    ++mModel.mistakes;
                    if (listener)
                        listener->OnWrongColor(region);
                }
            }
            UpdateColorComplete();
            // Saved on every left release outside a pan, even over no region, so mistakes and
            // regions painted by the drag before it are written too.
            SaveProgress(progressPath);
            strokeUnsaved = false;
        } else if (event.button == 2 && mModel.freeMode && !mView.HasDrag() && listener && region && region->painted) {
            listener->OnColorPicked(region);
        }
    }
    // Released last, because the panning and drag checks above still need the state of this press.
    mView.Release();
    return false;
}

void TColorByNumber::EndStroke()
{
    if (!strokeUnsaved)
        return;
    // Cleared before saving, so a second call finds nothing to do.
    strokeUnsaved = false;
    UpdateColorComplete();
    SaveProgress(progressPath);
}

bool TColorByNumber::OnRegionClick(const WindowMouseEvent& event)
{
    if (event.button == 1 && RegionAt(event))
        SaveProgress(progressPath);
    return false;
}

bool TColorByNumber::AllColorsComplete() const
{
    // The loaded check keeps a picture that failed to load from counting as finished.
    return mModel.loaded && mModel.AllColorsComplete();
}

void TColorByNumber::UpdateColorComplete()
{
    mModel.UpdateColorComplete();
}

int TColorByNumber::CountSelectedColorRegions() const
{
    return mModel.CountSelectedColorRegions();
}

int TColorByNumber::CountSelectedColorPainted() const
{
    return mModel.CountSelectedColorPainted();
}

int TColorByNumber::CountPaintedRegions() const
{
    return mModel.CountPaintedRegions();
}

int TColorByNumber::CountCompleteColors() const
{
    return mModel.CountCompleteColors();
}

void TColorByNumber::HighlightColor(int oldColor, int newColor)
{
    if (!mModel.HasIdMap())
        return;
    for (const ColorRegion& region : mModel.regions) {
        // Painted regions keep their paint. Of the others, those of the new number are highlighted
        // and those of the old one lose it; going from 3 to 5 leaves number 4 alone.
        if (region.painted || (region.number != oldColor && region.number != newColor))
            continue;
        mCanvas.HighlightRegion(mModel, region, region.number == newColor);
    }
}

bool TColorByNumber::PickHintRegions(std::vector<ColorRegion*>& out)
{
    return mModel.PickHintRegions(out);
}

PictureRect TColorByNumber::GetNumberRect(const ColorRegion& region) const
{
    return mView.ToScreen(region.numberRect);
}

void TColorByNumber::ResetView()
{
    mView.Reset(GetWidth(), GetHeight());
}

void TColorByNumber::SetBackgroundBrightness(float b)
{
    mModel.SetBackgroundBrightness(b);
}

float TColorByNumber::NumberAlpha() const
{
    return mView.NumberAlpha();
}

void TColorByNumber::SaveProgress(const std::string& path)
{
    // Without a loaded picture nothing is written, so an empty model can't replace a good progress
    // file.
    if (!mModel.loaded || path.empty())
        return;
    TBufferBin buffer;
    mModel.WriteProgress(buffer);
    // The player's folder is made once, before the first save into it.
    if (!userFolderName.empty()) {
        const std::string folder = ResolvePath("user:" + userFolderName);
        // The resolved folder is compared, so a change of player, or of where the user folder
        // lies, makes the folder again.
        if (folder != madeUserFolder) {
            TPlatform::Instance()->MakeUserSubdir(userFolderName);
            madeUserFolder = folder;
        }
    }
    // Callers pass the normal path in both modes and the free-mode name is derived here.
    // LoadProgress opens its path as given, so it needs ProgressReadPath instead.
    buffer.Save(mModel.freeMode ? FreeProgressPath(path) : path, false, 0);
}

void TColorByNumber::LoadProgress(const std::string& path)
{
    TBufferBin buffer;
    if (!buffer.Load(path, false, 0))
        return;
    // Data that doesn't fit this picture is logged and handed to KeepDamagedFile; loading then
    // goes on.
    if (!mModel.ReadProgress(buffer)) {
        TLog::Instance()->Printf("progress %s: %zu bytes where %zu regions need %zu; ignored", path.c_str(),
                                 buffer.Size(), mModel.regions.size(), mModel.ProgressSize());
        KeepDamagedFile(path);
    }
}

void TColorByNumber::ApplyProgress()
{
    if (!mModel.HasIdMap() || !mModel.AnyPainted())
        return;
    for (const ColorRegion& region : mModel.regions) {
        if (region.painted)
            mCanvas.FillEqualPixels(mModel, region, mModel.PaintedColor(region));
    }
    // A picture still loading makes its texture afterwards.
    if (mCanvas.HasPictureTexture())
        mCanvas.RefreshTexture(mModel);
}

void TColorByNumber::Update(float dt)
{
    // Placed anew on each update and draw, since the board can set the rectangle, zoom or pan in
    // between.
    mView.Place(GetWidth(), GetHeight());
    mCanvas.Update(mView, dt);
}

void TColorByNumber::Draw()
{
    mView.Place(GetWidth(), GetHeight());
    mCanvas.Draw(mModel, mView);
}

void TColorByNumber::RenderPicture(StaticImage& target, int targetWidth, int targetHeight)
{
    if (mModel.loaded)
        mCanvas.RenderPicture(target, targetWidth, targetHeight);
}

PictureRect TColorByNumber::OpaqueArea() const
{
    if (GetWidth() <= 0 || GetHeight() <= 0)
        return PictureRect();
    // The view as Draw will place it.
    PictureView view = mView;
    // Works on a copy, so asking for the area leaves the real view as it was.
    view.Place(GetWidth(), GetHeight());
    return mCanvas.OpaqueArea(mModel, view);
}

bool TColorByNumber::AddDrawState(DrawState& state) const
{
    state.Add(mModel.loaded);
    state.Add(magnifierShown);
    state.Add(magnifierRegion);
    // The same condition as in DrawMagnifier, so a hidden magnifier's position can't make the
    // state differ. The number and colour are added besides the pointer, because they can change
    // while the region stays the same.
    if (magnifierShown && magnifierRegion) {
        state.Add(magnifierRegion->number);
        for (float v : {magnifierRegion->magnifierColor.r, magnifierRegion->magnifierColor.g,
                        magnifierRegion->magnifierColor.b, magnifierRegion->magnifierColor.a})
            state.Add(v);
        state.Add(magnifierX);
        state.Add(magnifierY);
        AddImageState(state, mCanvas.magnifierSheet);
        AddImageState(state, mCanvas.numUnderImage);
    }
    if (!mModel.loaded || GetWidth() <= 0 || GetHeight() <= 0)
        return true;
    // The view as Draw will place it.
    PictureView view = mView;
    view.Place(GetWidth(), GetHeight());
    // The picture itself adds no values to the state; the canvas answers whether its composed
    // layers still match the model and this view.
    return mCanvas.IsComposedFor(mModel, view);
}
