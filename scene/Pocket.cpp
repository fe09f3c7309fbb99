/*
 * Runs a sub-scene that opens over an owner room, with an optional zoom in and out. Show activates
 * the pocket, which settles its rectangle, and then starts the zoom from that rectangle; Hide
 * starts the reverse zoom and drops nested pockets, shadow and text. The attached effector is the
 * shared state: while it has a target, drawing goes through a temporary renderer scale taken from
 * the pocket's own scale and position. Hiding and completing also record a pair for the current
 * user under the owner's and pocket's names.
 */
#include "scene/Pocket.h"

#include "engine/images/Renderer.h"
#include "engine/files/UserInfoBase.h"
#include "engine/files/Xml.h"
#include "gui/Fader.h"
#include "scene/EffectorKinds.h"
#include "scene/Object.h"
#include "scene/ShowPocketEffector.h"

#include <SDL.h>

#include <cmath>

namespace {

// Draws with the pocket's zoom: a design point q lands at scale * q + shift.
class ScopedZoom
{
public:
    ScopedZoom(float scaleX, float scaleY, float shiftX, float shiftY)
    {
        mRenderer = GetSDLRenderer();
        // Returning here leaves mActive false, so the destructor leaves the renderer untouched. It
        // also keeps a zero scale out of the divisions below.
        if (!mRenderer || scaleX <= 0.0f || scaleY <= 0.0f)
            return;
        SDL_RenderGetScale(mRenderer, &mScaleX, &mScaleY);
        // Multiplies the scale already in force instead of replacing it, so the zoom works on top
        // of any window scaling.
        SDL_RenderSetScale(mRenderer, mScaleX * scaleX, mScaleY * scaleY);
        // The viewport is given in the new scale's units: its corner moves
        // the origin to the shift.
        const SDL_Rect viewport{static_cast<int>(std::lround(shiftX / scaleX)),
                                static_cast<int>(std::lround(shiftY / scaleY)),
                                static_cast<int>(std::ceil(kDesignWidth / scaleX)) + 2,
                                static_cast<int>(std::ceil(kDesignHeight / scaleY)) + 2};
        // With scale 0.2 and shift 80 the corner is 80 / 0.2 = 400 units, which the renderer
        // scales back to 80. The size grows likewise, so the whole design area still fits; the
        // extra 2 units leave room for rounding.
        SDL_RenderSetViewport(mRenderer, &viewport);
        mActive = true;
    }
    ~ScopedZoom()
    {
        if (!mActive)
            return;
        // A null viewport selects the whole target, not whatever was set before, so a zoom scope
        // must not be opened inside code that relies on its own viewport.
        SDL_RenderSetViewport(mRenderer, nullptr);
        SDL_RenderSetScale(mRenderer, mScaleX, mScaleY);
    }
    ScopedZoom(const ScopedZoom&) = delete;
    ScopedZoom& operator=(const ScopedZoom&) = delete;

private:
    static constexpr float kDesignWidth = 1366.0f;
    static constexpr float kDesignHeight = 768.0f;
    SDL_Renderer* mRenderer = nullptr;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    bool mActive = false;
};

} // namespace

TPocket::TPocket()
{
    mFrame.SetPosition(0.0f, 0.0f, true);
    mShowSound = "showpocket";
    mHideSound = "hidepocket";
    mCanShowBackHint = false;
}

TPocket::~TPocket() = default;

TShowPocketEffector* TPocket::ShowEffector() const
{
    // Gives null both when nothing is attached and when the effector is of another kind, so
    // callers need a single check.
    return dynamic_cast<TShowPocketEffector*>(mAttachedEffector.get());
}

bool TPocket::IsZooming() const
{
    const TShowPocketEffector* effector = ShowEffector();
    // A finished effector may still hold its target, hence the separate test of mDone.
    return effector && effector->GetTarget() && !effector->mDone;
}

void TPocket::LoadAttributes(const TiXmlElement* element)
{
    TRoom::LoadAttributes(element);
    mShowSound = XmlGetString(element, "showsound", "showpocket");
    mHideSound = XmlGetString(element, "hidesound", "hidepocket");
    mLoadTexturesOnLoadOwner = XmlGetBool(element, "loadtexturesonloadowner", false);
    XmlGetList(element, "toolstoclosepocket", ',', mToolsToClosePocket);
    mBoxObject = XmlGetString(element, "boxobj");
    mBackImageX = XmlGetInt(element, "backimagex", 0);
    mBackImageY = XmlGetInt(element, "backimagey", 0);
    if (XmlGetBool(element, "alloweffectorshow", true))
        mAttachedEffector = CreateEffector(XmlGetString(element, "effector", "showpocket"));
    // Only a zoom effector can open a pocket; any other kind leaves it
    // opening and closing at once.
    if (!ShowEffector())
        mAttachedEffector.reset();
    mActivateShadow = XmlGetBool(element, "activateshadow", mActivateShadow);
    mFrameName = XmlGetString(element, "frame");
    // Without a value in the file the coordinate stays kUnset, HasStartPoint answers false, and
    // StartZoom uses the pocket's own corner instead.
    mStartX = XmlGetFloat(element, "startx", kUnset);
    mStartY = XmlGetFloat(element, "starty", kUnset);
    if (!mFrameName.empty())
        mFrame.SetPosition(static_cast<float>(XmlGetInt(element, "framex", 0)),
                           static_cast<float>(XmlGetInt(element, "framey", 0)), true);
    else
        mFrame.SetVisible(false);
    mAppearTime = XmlGetFloat(element, "appeartime", 0.3f);
    mDisappearTime = XmlGetFloat(element, "disappeartime", 0.3f);
}

void TPocket::Activate(int arg)
{
    TRoom::Activate(arg);
    if (!mFrameName.empty())
        mFrame.SetImage(mFrameName);
    // Starting again from the saved values lets bounds be measured afresh on each activation.
    // Since 0 means "not given", a saved {0, 50, 300, 0} keeps y 50 and width 300 and takes x and
    // height from the bounds.
    mX = mSavedRect[0];
    mY = mSavedRect[1];
    mW = mSavedRect[2];
    mH = mSavedRect[3];
    // An edge left at 0 is that of the visible objects' bounds.
    float bounds[4];
    BoundingRect(mObjects, true, bounds);
    if (mX == 0)
        mX = static_cast<int>(bounds[0]);
    if (mY == 0)
        mY = static_cast<int>(bounds[1]);
    if (mW == 0)
        mW = static_cast<int>(bounds[2]);
    if (mH == 0)
        mH = static_cast<int>(bounds[3]);
}

void TPocket::Deactivate()
{
    TRoom::Deactivate();
    // Pairs with the SetImage call in Activate, which sets the image again at the next opening.
    mFrame.FreeImage();
}

void TPocket::StartZoom(bool closing)
{
    TShowPocketEffector* effector = ShowEffector();
    const float time = closing ? mDisappearTime : mAppearTime;
    if (!effector)
        return;
    // Written as a negated comparison so that a NaN time also counts as no zoom.
    if (!(time > 0.0f)) {
        // No zoom: the pocket stands at its place at once.
        effector->SetTarget(nullptr);
        // Clearing the listener along with the target keeps an earlier closing zoom's owner from
        // staying registered.
        effector->mShowListener = nullptr;
        SetScale(1.0f);
        SetPosition(0.0f, 0.0f, true);
        return;
    }
    // The pocket grows from its start point to its place, and shrinks back
    // towards it.
    const float startX = HasStartPoint() ? mStartX : static_cast<float>(mX);
    const float startY = HasStartPoint() ? mStartY : static_cast<float>(mY);
    effector->mClosing = closing;
    effector->mStartX = closing ? static_cast<float>(mX) : startX;
    effector->mStartY = closing ? static_cast<float>(mY) : startY;
    effector->mEndX = closing ? startX : static_cast<float>(mX);
    effector->mEndY = closing ? startY : static_cast<float>(mY);
    effector->mStartScaleX = effector->mStartScaleY = closing ? 1.0f : 0.2f;
    effector->mEndScaleX = effector->mEndScaleY = closing ? 0.2f : 1.0f;
    effector->mDuration = time;
    effector->Start();
    effector->SetTarget(this);
    // The owner is registered for the closing zoom alone; opening clears any listener left from
    // before.
    effector->mShowListener = closing ? mOwner : nullptr;
    if (!closing) {
        SetScale(0.2f);
        // A point p lands at scale * p + shift, so shift = 0.8 * p keeps the start point still at
        // scale 0.2: for p = 100, 0.2 * 100 + 80 = 100. A change to the 0.2 opening scale must be
        // matched here.
        SetPosition(startX * 0.8f, startY * 0.8f, true);
    }
}

void TPocket::Show()
{
    // Must come before StartZoom, which reads the mX and mY that Activate fills in.
    Activate(0);
    TRoom::Show();
    StartZoom(false);
}

int TPocket::Hide()
{
    StartZoom(true);
    ClosePocket(true);
    mOpenPocket = nullptr;
    mShadow.reset();
    mResultText.clear();
    // Names TGameSpace::Hide directly, so anything TRoom might add to Hide is bypassed here.
    const int result = TGameSpace::Hide();
    // Owner "hall" and pocket "drawer" give "hall.drawer"; without an owner the name begins with
    // the dot.
    AddCurrentUserPair("PH", (mOwner ? mOwner->mName : std::string()) + "." + mName);
    return result;
}

void TPocket::OnCompleted()
{
    // With a scene listener the room's completion has already passed on the
    // pocket's first reactions; passing them again would post every command
    // twice.
    const bool passedByRoom = mSceneListener != nullptr;
    // The listener was sampled before this call, so a change to it during completion cannot affect
    // the choice below.
    TRoom::OnCompleted();
    if (!passedByRoom)
        ApplyFirstReactions(*this);
    AddCurrentUserPair("PD", (mOwner ? mOwner->mName : std::string()) + "." + mName);
}

void TPocket::DrawLayer0()
{
    const TShowPocketEffector* effector = ShowEffector();
    if (effector && effector->GetTarget()) {
        // The scope ends with this branch, so the shadow and nested pockets below are drawn
        // without this pocket's zoom.
        ScopedZoom zoom(GetScaleX(), GetScaleY(), GetX(), GetY());
        TBaseRoom::DrawLayer0();
        mFrame.Draw(1.0f);
        DrawLayerPass(3);
    } else {
        TBaseRoom::DrawLayer0();
        mFrame.Draw(1.0f);
        DrawLayerPass(3);
    }
    // The shadow goes over this pocket's own content but under its closing and open child pockets,
    // darkening the parent alone.
    if (mShadow)
        mShadow->Draw();
    DrawClosingPockets();
    if (mOpenPocket)
        mOpenPocket->DrawLayer0();
}

bool TPocket::OnMouseDown(const TMouseRecord& mouse)
{
    mResultText.clear();
    return TRoom::OnMouseDown(mouse);
}

bool TPocket::OnMouseMove(const TMouseRecord& mouse)
{
    // Right and bottom edges are exclusive: mX = 100 and mW = 200 accept x from 100 up to, but not
    // including, 300. The result is false even when the room was given the move.
    const bool inside = mouse.x >= mX && mouse.x < mX + mW && mouse.y >= mY && mouse.y < mY + mH;
    if (inside)
        TRoom::OnMouseMove(mouse);
    return false;
}

bool TPocket::OnMouseUp(const TMouseRecord& mouse)
{
    return TRoom::OnMouseUp(mouse);
}

void TPocket::MoveBy(int dx, int dy)
{
    TBaseRoom::MoveBy(dx, dy);
}

TPocket* TPocket::FindPocket(const std::string& pocketName)
{
    // Checks this pocket first, then its direct children, and returns the first match; deeper
    // levels are not searched. The pointer stays owned by mPockets or by whoever owns this pocket.
    if (mName == pocketName)
        return this;
    for (const auto& pocket : mPockets)
        if (pocket->mName == pocketName)
            return pocket.get();
    return nullptr;
}
