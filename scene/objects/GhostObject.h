#pragma once
// Hidden things the player finds with a viewing tool held over the scene: the
// tool shows them through its lens, a press with the right tool catches them,
// and while the tool moves over them they glide to a random point near home.
// TGhostObject is a video cut out by the lens; TInfraredObject is a still
// image composed texel by texel through the lens into a texture of its own.
#include "engine/motion/MoveTween.h"
#include "scene/ToolView.h"
#include "scene/objects/VideoObject.h"

// Flight speed of a ghost (no room attribute gives one): 25 design pixels a
// second, a flight of 200 pixels takes 8 s. The ghost starts to flee when
// the pointer reaches it; at this pace it is still under the pointer when a
// player presses half a second later.
constexpr float kGhostFlightSpeed = 0.05f;

// Shared by both kinds: home position, flight and the tool test.
struct TLensFlight
{
    // The tool in hand is the first one the object accepts.
    static bool IsRightTool(const TObject& object, const TMouseRecord& mouse);
    // A random point within 200 design pixels of home that keeps the object
    // on screen (twice its height free at the bottom).
    static void PickTarget(const TObject& object, int homeX, int homeY, int& outX, int& outY);
    // Starts the flight from the object's drawn corner to a random target.
    static void StartFlight(TObject& object, MoveTween& move, int homeX, int homeY, float speed);
    // Advances a running flight and moves the object along.
    static void Follow(TObject& object, MoveTween& move, float dt);
    // The first step of the find list is reported with the catching tool use.
    static void ApplyFindList(TObject& object, const std::string& findList, int& homeX, int& homeY);
    // A press with the right tool that the object takes catches it.
    static bool Catch(TObject& object, const TMouseRecord& mouse, bool& caught);
    // The right tool moving over the object sends it flying, unless it flies
    // already; true when the move was the object's.
    static bool Flee(TObject& object, const TMouseRecord& mouse, bool& claimed, MoveTween& move, int homeX, int homeY,
                     float speed);
};

class TGhostObject : public TVideoObject, public TToolViewTarget
{
public:
    static constexpr int kKind = 22;

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    void LoadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadAttributes(TXmlAttributes& attributes, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;

    void SetToolView(int offsetX, int offsetY, const TexturePtr& lens, const float lensRect[4]) override;
    void ClearToolView() override;
    void SetInLens(bool on) override { mInLens = on; }

    bool mInLens = false;
    bool mCaught = false;
    MoveTween mMove;
    int mHomeX = 0;
    int mHomeY = 0;
};

class TInfraredObject : public TObject, public TToolViewTarget
{
public:
    static constexpr int kKind = 23;

    TInfraredObject();

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadAttributes(TXmlAttributes& attributes, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void BroadcastB(int arg) override;

    void SetToolView(int offsetX, int offsetY, const TexturePtr& lens, const float lensRect[4]) override;
    void ClearToolView() override;
    void SetInLens(bool on) override { mInLens = on; }

    // Composes the object's image through the lens into the view texture.
    void ComposeView();
    const TexturePtr& ViewTexture() const { return mViewTexture; }

    bool mInLens = false;
    bool mCaught = false;
    bool mCanBeCaught = true;
    float mSpeed = 0.0f;
    float mLensRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool mShownInLens = false;
    MoveTween mMove;
    int mHomeX = 0;
    int mHomeY = 0;
    int mLensOffsetX = 0;
    int mLensOffsetY = 0;
    TexturePtr mLensTexture;
    TexturePtr mViewTexture;

private:
    void ClearViewTexture();
    std::unique_ptr<StaticImage> mViewImage;
};
