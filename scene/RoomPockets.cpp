// TRoom: loading its pockets, opening and closing them with their zoom and
// the shade behind them, and the tools that open pockets.
#include "scene/Room.h"

#include "engine/files/Log.h"
#include "engine/files/UserInfoBase.h"
#include "engine/files/Xml.h"
#include "gui/Fader.h"
#include "scene/GameSpaceCommand.h"
#include "scene/Object.h"
#include "scene/Pocket.h"
#include "scene/ShowPocketEffector.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

// How deep pockets may nest in a room file.
constexpr int kMaxPocketDepth = 8;
// Most pockets one room or pocket holds.
constexpr size_t kMaxPockets = 256;

} // namespace

// The type makes no difference here: each one yields a plain TPocket that the caller owns.
std::unique_ptr<TPocket> TRoom::CreatePocket(const std::string& pocketName, const std::string& type)
{
    (void)type;
    auto pocket = std::make_unique<TPocket>();
    pocket->mName = pocketName;
    return pocket;
}

// Builds a pocket for each "pocket" child and calls itself on the pocket for those nested in it.
// Starting from depth 0, levels 0 to 7 are loaded and level 8 is logged and left out.
void TRoom::LoadPockets(const TiXmlElement* element, int depth)
{
    if (!element)
        return;
    if (depth >= kMaxPocketDepth) {
        TLog::Instance()->Printf("room %s: pockets nest deeper than %d, the deeper ones are left out",
                                 mFileName.c_str(), kMaxPocketDepth);
        return;
    }
    for (const TiXmlElement* child = element->FirstChildElement("pocket"); child;
         child = child->NextSiblingElement("pocket")) {
        // Counts what this room already holds, so pockets from an earlier call use up the same
        // allowance.
        if (mPockets.size() >= kMaxPockets) {
            TLog::Instance()->Printf("room %s: more than %zu pockets, the rest are left out", mFileName.c_str(),
                                     kMaxPockets);
            break;
        }
        std::unique_ptr<TPocket> pocket = CreatePocket(XmlGetString(child, "name"), XmlGetString(child, "type"));
        pocket->mFileName = mFileName;
        pocket->LoadAttributes(child);
        // Set again after LoadAttributes, so the name in the file holds whatever the attributes
        // did to it.
        pocket->mName = XmlGetString(child, "name");
        pocket->mParentSpace = this;
        pocket->mPathName.clear();
        pocket->GetPathName();
        pocket->mFolder = mFolder;
        pocket->LoadObjects(child, nullptr);
        // Without a named box object the first loaded object serves as the box, which is why the
        // objects are loaded before this.
        if (pocket->mBoxObject.empty() && !pocket->Objects().empty())
            pocket->mBoxObject = pocket->Objects().front()->name;
        if (TObject* box = pocket->FindObjectById(pocket->mBoxObject)) {
            // The box fills in only the values still at 0. With a width of 300 given and no x, a
            // box at x 40 that is 200 wide yields x 40 and width 300.
            if (pocket->mX == 0)
                pocket->mX = static_cast<int>(box->GetX());
            if (pocket->mY == 0)
                pocket->mY = static_cast<int>(box->GetY());
            if (pocket->mW == 0)
                pocket->mW = box->GetWidth();
            if (pocket->mH == 0)
                pocket->mH = box->GetHeight();
        }
        // Saved after the box has filled the gaps, so the copy holds the completed rectangle.
        pocket->mSavedRect[0] = pocket->mX;
        pocket->mSavedRect[1] = pocket->mY;
        pocket->mSavedRect[2] = pocket->mW;
        pocket->mSavedRect[3] = pocket->mH;
        pocket->PlaceBackImage(child);
        pocket->SetObjectsListener(pocket.get());
        pocket->mSceneListener = mSceneListener;
        pocket->LoadPockets(child, depth + 1);
        pocket->mOwner = this;
        pocket->mLoaded = true;
        // The vector holds owning pointers, so its growth doesn't move the pockets, and
        // mOpenPocket and mClosingPockets can keep plain pointers to them.
        mPockets.push_back(std::move(pocket));
    }
}

void TRoom::ShowPocket(TPocket* pocket, int startX, int startY)
{
    if (!pocket)
        return;
    // A pocket still zooming out from an earlier close is drawn and updated
    // until its zoom ends; the new one becomes the open pocket.
    if (mOpenPocket && mOpenPocket != pocket && !mOpenPocket->mShown)
        mClosingPockets.push_back(mOpenPocket);
    // A pocket reopened during its own zoom-out leaves the closing list, or it would be updated
    // and drawn there as well as being the open one.
    mClosingPockets.erase(std::remove(mClosingPockets.begin(), mClosingPockets.end(), pocket),
                          mClosingPockets.end());
    mOpenPocket = pocket;
    if (!pocket->HasStartPoint()) {
        // The caller's point fills only a coordinate still unset, so one given beforehand wins.
        if (pocket->mStartX == TPocket::kUnset)
            pocket->mStartX = static_cast<float>(startX);
        if (pocket->mStartY == TPocket::kUnset)
            pocket->mStartY = static_cast<float>(startY);
    }
    pocket->mShown = true;
    pocket->Show();
    AddCurrentUserPair("IHelpShown", "WAS_SHOW_POCKET");
    if (pocket->mActivateShadow)
        StartShadow();
}

// Closes from the inside out. With pocket A open and B open inside it, false closes B and returns
// true, leaving A; true closes B, then A, and returns false. False is also the answer when nothing
// was shown.
bool TRoom::ClosePocket(bool closeAll)
{
    if (!mOpenPocket || !mOpenPocket->mShown)
        return false;
    if (mOpenPocket->ClosePocket(closeAll))
        return true;
    TPocket* closing = mOpenPocket;
    closing->mShown = false;
    closing->Hide();
    mShadow.reset();
    // Without a zoom-out the pocket goes at once; it keeps its resources
    // until this room lets go of them (a zoom-out ends by releasing them).
    if (!closing->IsZooming())
        mOpenPocket = nullptr;
    if (GetKindMask() == 8 && mCloseAfterAllToolsTaken && IsRoomDone()) {
        const GameSpaceCommand command("closepocket",
                                       mOpenPocket && mOpenPocket->mAttachedEffector ? 350 : 150, std::string());
        PostGameSpaceCommand(command, true);
    }
    return !closeAll;
}

void TRoom::OnShowPocket(TEffector* effector)
{
    if (!effector)
        return;
    // The cast is unchecked, so the effector passed in has to be a TShowPocketEffector.
    const bool closing = static_cast<TShowPocketEffector*>(effector)->mClosing;
    effector->SetTarget(nullptr);
    if (!closing)
        return;
    // Only the pocket this zoom closed ends here: another pocket may have
    // been opened while it zoomed out.
    for (const auto& pocket : mPockets) {
        if (pocket->mAttachedEffector.get() != effector)
            continue;
        // A pocket shown again since keeps its resources and stays open; it only leaves the
        // closing list.
        if (!pocket->mShown) {
            pocket->Deactivate();
            if (mOpenPocket == pocket.get())
                mOpenPocket = nullptr;
        }
        mClosingPockets.erase(std::remove(mClosingPockets.begin(), mClosingPockets.end(), pocket.get()),
                              mClosingPockets.end());
    }
}

void TRoom::StartShadow()
{
    // One shade serves a whole chain of nested pockets, so a pocket opened inside a shaded one
    // doesn't darken the scene twice.
    if (HasShadow())
        return;
    mShadow = std::make_unique<TFaderShadow>();
    mShadow->stayAtTarget = true;
    mShadow->Start(0.0f, 0.7f, 0.2f);
}

bool TRoom::HasShadow() const
{
    if (mShadow)
        return true;
    int guard = 0;
    // The step limit ends the walk even if the parent links form a circle.
    for (const TGameSpace* space = mParentSpace; space && guard < kMaxObjectDepth; space = space->mParentSpace, ++guard)
        if (const auto* room = dynamic_cast<const TRoom*>(space))
            if (room->mShadow)
                return true;
    return false;
}

void TRoom::SetToolsToOpenPockets()
{
    for (const auto& object : mObjects) {
        // Emptied first, so a repeated call drops tools whose objects have since become locked.
        object->mToolsToOpenPocket.clear();
        if (object->mPocket.empty())
            continue;
        TPocket* pocket = FindPocket(object->mPocket);
        // A link that resolves to this very pocket is skipped, since the call below would
        // otherwise recurse without end.
        if (!pocket || pocket == this)
            continue;
        for (const auto& inner : pocket->Objects())
            if (!inner->IsLocked())
                inner->CollectAcceptedTools(object->mToolsToOpenPocket, true);
        pocket->SetToolsToOpenPockets();
    }
}

void TRoom::UpdateClosingPockets(float dt)
{
    // Works on a copy because an update can end a zoom, and OnShowPocket then erases from
    // mClosingPockets in the middle of the loop.
    const std::vector<TPocket*> closing = mClosingPockets;
    for (TPocket* pocket : closing)
        pocket->Update(dt);
}

void TRoom::DrawClosingPockets()
{
    for (TPocket* pocket : mClosingPockets)
        pocket->DrawLayer0();
}
