#pragma once
// The game's mouse cursors from "cursors.xml". Each cursor exists as a drawn
// cursor (an image the game draws over every frame, optionally animated from
// a frame sheet) and as a system cursor (the same image handed to the
// operating system). TGameCursors holds them all and switches by name.
#include "engine/images/Renderer.h"
#include "engine/draw/StaticImage.h"

#include <memory>
#include <string>
#include <vector>

class DrawState;
class TiXmlElement;
struct SDL_Cursor;

class TGameCursor
{
public:
    TGameCursor() = default;
    virtual ~TGameCursor() = default;
    TGameCursor(const TGameCursor&) = delete;
    TGameCursor& operator=(const TGameCursor&) = delete;

    // Reads the attributes of one "cursor" element.
    void ReadXml(const TiXmlElement& element);

    virtual void LoadImage();
    virtual void Update(float dt);
    // Restarts at frame 0.
    virtual void Activate();
    // Draws the image with its hotspot at (px, py).
    virtual void Draw(int px, int py);
    // Draws the image centred at (px, py).
    virtual void DrawCentred(int px, int py);

    // Rectangle of frame i in the image; false when the image is missing or
    // too small for a frame (the cursor is then invisible).
    bool FrameRect(int i, IntRect& out) const;
    // The image is there and holds at least one frame.
    bool HasImage() const;

    std::string name;
    std::string fileName;
    IntRect rect;
    int hotspotX = 0;
    int hotspotY = 0;
    int frames = 1;
    float frameTime = 0.0f;
    bool isSystem = false;
    float elapsed = 0.0f;
    int frame = 0;
    StaticImage image;

protected:
    void ShowFrame();
};

// A cursor handed to the operating system. Its SDL cursor is made once when
// the image loads and freed with the cursor.
class TSystemGameCursor : public TGameCursor
{
public:
    TSystemGameCursor() { isSystem = true; }
    ~TSystemGameCursor() override;

    void LoadImage() override;
    void Update(float dt) override { (void)dt; }
    void Activate() override;
    void Draw(int px, int py) override { (void)px; (void)py; }

    SDL_Cursor* Handle() const { return mCursor; }

private:
    SDL_Cursor* mCursor = nullptr;
};

// Longest side of a system cursor's image. Operating systems show cursors
// of a few dozen pixels; a larger image only costs the system's cursor code
// time and memory (seconds for one of thousands of pixels a side).
constexpr int kMaxCursorSide = 256;

// A colour cursor from "assets/" + name (".png" added when the name has no
// "."), or null when the image is missing or larger than kMaxCursorSide on
// either side (logged). The caller frees it.
SDL_Cursor* CreateHardwareCursor(const std::string& name, int hotX, int hotY);

class TGameCursors
{
public:
    TGameCursors() = default;
    virtual ~TGameCursors();
    TGameCursors(const TGameCursors&) = delete;
    TGameCursors& operator=(const TGameCursors&) = delete;

    // The one instance, created on first use.
    static TGameCursors* Instance();
    // Deletes the instance (shutdown).
    static void Destroy();
    static bool Exists();

    // Reads the cursors of an XML file, loads their images and selects
    // "default".
    void Load(const std::string& fileName);
    // First cursor of the current mode with that name, or null.
    TGameCursor* Find(const std::string& cursorName) const;
    // Makes the named cursor of the current mode current; unknown names
    // change nothing.
    void SetCursor(const std::string& cursorName);
    // Selects "default"; without such a cursor in this mode nothing changes.
    void SetDefault();
    // Drawn cursors (true) or system cursors (false).
    void SetSoftwareMode(bool on);
    void Update(float dt);
    void Draw();
    // Adds what Draw shows (whether the pointer is drawn, which cursor,
    // where, which frame); false while the drawn cursor animates.
    bool AddDrawState(DrawState& state) const;
    void Clear();
    // The game draws the pointer itself: drawn cursors are on and the
    // current one has an image. Otherwise the system pointer is shown, so
    // missing cursor art never leaves the player without a pointer.
    bool DrawsThePointer() const;

    std::vector<std::unique_ptr<TGameCursor>> cursors;
    TGameCursor* current = nullptr;
    int mouseX = 0;
    int mouseY = 0;
    bool mouseInside = true;
    bool enabled = true;
    bool reserved = false;
    bool softwareMode = true;

private:
    void ShowSystemPointerUnlessDrawn() const;
};
