/*
 * Reads mouse cursors from XML, keeps them in one list and shows one at a time, either as an image
 * drawn by the game or through SDL's system cursor. The mode flag decides which half of the list a
 * name lookup can see. Load fills the list and picks the default; after that, Update steps the
 * animation and Draw places the image at the stored mouse position. Changes of cursor or mode end
 * by deciding again whether the system pointer is shown.
 */
#include "engine/draw/Cursors.h"

#include "engine/draw/DrawState.h"
#include "engine/files/Files.h"
#include "engine/images/ImageFile.h"
#include "engine/files/Log.h"
#include "engine/files/Xml.h"

#include <SDL.h>
#include <SDL_image.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstring>

namespace {
TGameCursors* gCursors = nullptr;
} // namespace

void TGameCursor::ReadXml(const TiXmlElement& element)
{
    name = XmlGetString(&element, "name");
    fileName = XmlGetString(&element, "filename");
    XmlGetRect(&element, "rect", rect.x, rect.y, rect.w, rect.h, ",");
    int hx = 0, hy = 0;
    // Both numbers must parse, or the hotspot keeps its earlier value: "5" alone changes nothing.
    if (std::sscanf(XmlGetString(&element, "hotspot").c_str(), "%d,%d", &hx, &hy) == 2) {
        hotspotX = hx;
        hotspotY = hy;
    }
    frames = XmlGetInt(&element, "frames", 1);
    frameTime = XmlGetFloat(&element, "speed", 0.0f);
    // Load picks the class from this same attribute, so the flag and the class agree.
    isSystem = XmlGetBool(&element, "system", false);
}

void TGameCursor::LoadImage()
{
    image.SetImage(fileName);
}

// For a sheet, rect gives just the cell size; its x and y are not used. With an image 256 wide and
// 64x64 cells there are 4 columns, so frame 5 lies at (64, 64).
bool TGameCursor::FrameRect(int i, IntRect& out) const
{
    const int imageW = image.texture ? image.texture->Width() : 0;
    const int imageH = image.texture ? image.texture->Height() : 0;
    if (imageW <= 0 || imageH <= 0)
        return false;
    if (frames != 1) {
        if (rect.w <= 0 || rect.h <= 0)
            return false;
        const int columns = imageW / rect.w;
        if (columns < 1 || i < 0)
            return false;
        out = IntRect{rect.w * (i % columns), rect.h * (i / columns), rect.w, rect.h};
        return true;
    }
    // A single frame without a width takes the whole image.
    out = rect.w <= 0 ? IntRect{0, 0, imageW, imageH} : rect;
    return true;
}

bool TGameCursor::HasImage() const
{
    IntRect r;
    return FrameRect(0, r);
}

void TGameCursor::ShowFrame()
{
    IntRect r;
    // With no usable rectangle the image is hidden and its old source rectangle is left as it was.
    image.visible = FrameRect(frame, r);
    if (image.visible)
        image.SetSourceRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                            static_cast<float>(r.h));
}

void TGameCursor::Update(float dt)
{
    elapsed += dt;
    // One step per call at most, with the remainder dropped. A frameTime of 0 steps on every call
    // with a dt of zero or more.
    if (elapsed >= frameTime) {
        elapsed = 0.0f;
        ++frame;
        if (frame >= frames || frame < 0)
            frame = 0;
    }
    ShowFrame();
}

void TGameCursor::Activate()
{
    elapsed = 0.0f;
    frame = 0;
    ShowFrame();
}

void TGameCursor::Draw(int px, int py)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // The image is placed by its centre, so half its size is added and the hotspot taken off. For
    // a 32x32 image with hotspot (4, 2) and the pointer at (100, 50), the centre is (112, 64) and
    // the hotspot falls on the pointer.
    image.SetPosition(px + w / 2 - hotspotX, py + h / 2 - hotspotY, true);
    image.Draw(1.0f);
}

void TGameCursor::DrawCentred(int px, int py)
{
    image.SetPosition(px, py, true);
    image.Draw(1.0f);
}

TSystemGameCursor::~TSystemGameCursor()
{
    if (mCursor)
        SDL_FreeCursor(mCursor);
}

void TSystemGameCursor::LoadImage()
{
    // Load calls this again for cursors already in the list; the test keeps the existing handle
    // from being overwritten and leaked.
    if (!mCursor)
        mCursor = CreateHardwareCursor(fileName, hotspotX, hotspotY);
}

void TSystemGameCursor::Activate()
{
    // A missing image leaves the previous system cursor.
    if (mCursor)
        SDL_SetCursor(mCursor);
}

SDL_Cursor* CreateHardwareCursor(const std::string& name, int hotX, int hotY)
{
    if (name.empty())
        return nullptr;
    // The name is checked before it becomes part of a path, and a refusal looks like a missing
    // image to the caller.
    if (!IsSafeRelativeName(name)) {
        TLog::Instance()->Printf("refused cursor image name %s", name.c_str());
        return nullptr;
    }
    std::string path = "assets/" + name;
    if (name.find('.') == std::string::npos)
        path += ".png";
    // An image past the bound is refused before it is decoded: the cursor is
    // then missing and the previous system cursor stays.
    SDL_Surface* surface = LoadImageSurface(path, kMaxCursorSide);
    if (!surface)
        return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    // Freed whether or not SDL made the cursor, so a null result leaks nothing.
    SDL_FreeSurface(surface);
    return cursor;
}

TGameCursors::~TGameCursors()
{
    Clear();
}

TGameCursors* TGameCursors::Instance()
{
    if (!gCursors)
        gCursors = new TGameCursors();
    return gCursors;
}

void TGameCursors::Destroy()
{
    delete gCursors;
    gCursors = nullptr;
}

bool TGameCursors::Exists()
{
    return gCursors != nullptr;
}

void TGameCursors::Load(const std::string& fileName)
{
    TiXmlElement* root = LoadXmlFileShared(fileName);
    // The "cursors" element may be the root itself or a direct child of it.
    if (root && std::strcmp(root->Value(), "cursors") != 0)
        root = root->FirstChildElement("cursors");
    if (!root) {
        FreeSharedXmlDocument();
        return;
    }
    for (TiXmlElement* e = root->FirstChildElement("cursor"); e; e = e->NextSiblingElement("cursor")) {
        std::unique_ptr<TGameCursor> cursor;
        if (XmlGetBool(e, "system", false))
            cursor = std::make_unique<TSystemGameCursor>();
        else
            cursor = std::make_unique<TGameCursor>();
        cursor->ReadXml(*e);
        cursors.push_back(std::move(cursor));
    }
    // Runs over the whole list, including cursors from an earlier Load, because new ones are
    // appended.
    for (auto& cursor : cursors)
        cursor->LoadImage();
    SetDefault();
    // The elements belong to the shared document, so it is released only after the last one has
    // been read; the early return above releases it too.
    FreeSharedXmlDocument();
}

TGameCursor* TGameCursors::Find(const std::string& cursorName) const
{
    for (const auto& cursor : cursors) {
        // The two flags must differ: software mode accepts cursors with isSystem false, system
        // mode those with isSystem true.
        if (cursor->isSystem != softwareMode && cursor->name == cursorName)
            return cursor.get();
    }
    return nullptr;
}

void TGameCursors::SetCursor(const std::string& cursorName)
{
    TGameCursor* cursor = Find(cursorName);
    // Naming the cursor already in use does nothing, so its animation is not restarted.
    if (cursor && cursor != current) {
        current = cursor;
        current->Activate();
        ShowSystemPointerUnlessDrawn();
    }
}

void TGameCursors::SetDefault()
{
    if (TGameCursor* cursor = Find("default")) {
        current = cursor;
        current->Activate();
    }
    ShowSystemPointerUnlessDrawn();
}

void TGameCursors::SetSoftwareMode(bool on)
{
    softwareMode = on;
    // With no current cursor, a change of mode selects none; SetCursor or SetDefault must do that.
    if (current) {
        // The same cursor in the new mode; else that mode's default; else none.
        TGameCursor* next = Find(current->name);
        if (!next)
            next = Find("default");
        current = next;
        if (current)
            current->Activate();
    }
    ShowSystemPointerUnlessDrawn();
}

void TGameCursors::Update(float dt)
{
    // While the mouse is outside or cursors are disabled, the animation stands still and the
    // system pointer's visibility is left alone.
    if (!mouseInside || !enabled)
        return;
    if (current)
        current->Update(dt);
    ShowSystemPointerUnlessDrawn();
}

void TGameCursors::Draw()
{
    // DrawsThePointer also proves that current is not null.
    if (mouseInside && enabled && DrawsThePointer())
        current->Draw(mouseX, mouseY);
}

bool TGameCursors::AddDrawState(DrawState& state) const
{
    const bool drawn = mouseInside && enabled && DrawsThePointer();
    state.Add(drawn);
    // A pointer that is not drawn adds just that fact and counts as still.
    if (!drawn)
        return true;
    state.Add(current);
    state.Add(current->image.texture.Get());
    for (int v : {mouseX, mouseY, current->frame})
        state.Add(v);
    return current->frames <= 1;
}

bool TGameCursors::DrawsThePointer() const
{
    return softwareMode && current && current->HasImage();
}

void TGameCursors::ShowSystemPointerUnlessDrawn() const
{
    SDL_ShowCursor(DrawsThePointer() ? SDL_DISABLE : SDL_ENABLE);
}

void TGameCursors::Clear()
{
    // current points into the list, so it is cleared before the list destroys its cursors.
    current = nullptr;
    cursors.clear();
}
