// Saved state of game spaces and rooms: the space's fields, its effectors'
// and objects' blocks, then the room's flags, counters, show tip, the blocks
// of its pockets and those of its item lists. The stream holds no names: it
// is read back against the same room file. A stream that doesn't match the
// file loads what it can and is logged once.
#include "scene/GameSpace.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "scene/Effector.h"
#include "scene/ItemsList.h"
#include "scene/Object.h"
#include "scene/Pocket.h"
#include "scene/Room.h"
#include "scene/SceneCoordinate.h"
#include "scene/StateBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

int32_t ToMilliseconds(float seconds)
{
    const double value = std::trunc(static_cast<double>(seconds) * 1000.0);
    if (!(value > INT32_MIN))
        return INT32_MIN;
    if (!(value < INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// A position tween read from a stream, held as positions read from a room
// file are: its values within the scene's range and the time it has run
// within its length, so every value it steps through stays in range.
Tween HeldPositionTween(Tween tween)
{
    tween.from = SceneCoordinate(tween.from);
    tween.to = SceneCoordinate(tween.to);
    tween.current = SceneCoordinate(tween.current);
    tween.duration = std::fabs(tween.duration);
    tween.elapsed = std::clamp(tween.elapsed, 0.0f, tween.duration);
    return tween;
}

} // namespace

// ---- TGameSpace ------------------------------------------------------------------

void TGameSpace::SaveState(TBaseBuffer& buffer)
{
    buffer.BeginSection("gamespace_" + GetPathName());
    buffer.WriteString(name);
    buffer.WriteByte(mReservedFlag ? 1 : 0);
    buffer.WriteByte(mHintAsked ? 1 : 0);
    buffer.WriteString(mReservedText);
    buffer.WriteInt(ToMilliseconds(mPlayTime));
    for (const auto& effector : mEffectors)
        SaveStateBlock(buffer, [&](TBaseBuffer& block) { effector->SaveState(block); });
    mPositionTweenX.Save(buffer);
    mPositionTweenY.Save(buffer);
    SaveObjectStates(buffer);
}

void TGameSpace::LoadState(TBaseBuffer& buffer)
{
    LoadSpaceState(buffer);
    if (GetKindMask() == 0)
        ReportStateMismatch(buffer);
}

void TGameSpace::LoadSpaceState(TBaseBuffer& buffer)
{
    mStateMismatch = false;
    buffer.OpenSection("gamespace_" + GetPathName());
    // The header is applied only when it was read whole: an empty or cut
    // stream leaves the space as it is.
    const std::string id = buffer.ReadString();
    const bool reservedFlag = buffer.ReadByte() != 0;
    const bool hintAsked = buffer.ReadByte() != 0;
    const std::string reservedText = buffer.ReadString();
    const int32_t milliseconds = buffer.ReadInt();
    if (buffer.ReadFailed()) {
        mStateMismatch = true;
        return;
    }
    name = id;
    mReservedFlag = reservedFlag;
    mHintAsked = hintAsked;
    mReservedText = reservedText;
    mPlayTime = static_cast<float>(milliseconds / 1000.0);
    for (const auto& effector : mEffectors) {
        if (!LoadStateBlock(
                buffer, [&](TBaseBuffer& block) { effector->SaveState(block); },
                [&](TBaseBuffer& block) { effector->LoadState(block); }))
            mStateMismatch = true;
    }
    Tween tweenX = mPositionTweenX;
    Tween tweenY = mPositionTweenY;
    tweenX.Load(buffer);
    tweenY.Load(buffer);
    if (buffer.ReadFailed()) {
        mStateMismatch = true;
        return;
    }
    mPositionTweenX = HeldPositionTween(tweenX);
    mPositionTweenY = HeldPositionTween(tweenY);
    offsetX = mPositionTweenX.current;
    offsetY = mPositionTweenY.current;
    LoadObjectStates(buffer);
}

void TGameSpace::SaveObjectStates(TBaseBuffer& buffer)
{
    for (const auto& object : mObjects)
        SaveStateBlock(buffer, [&](TBaseBuffer& block) { object->SaveState(block); });
}

void TGameSpace::LoadObjectStates(TBaseBuffer& buffer)
{
    for (const auto& object : mObjects) {
        if (!LoadStateBlock(
                buffer, [&](TBaseBuffer& block) { object->SaveState(block); },
                [&](TBaseBuffer& block) { object->LoadState(block); }))
            mStateMismatch = true;
    }
}

void TGameSpace::ReportStateMismatch(const TBaseBuffer& buffer)
{
    if (buffer.ReadFailed() || !buffer.IsReadAtEnd())
        mStateMismatch = true;
    if (mStateMismatch)
        TLog::Instance()->Printf("saved state of %s does not match its room file %s: what matched was loaded",
                                 GetPathName().c_str(), mFileName.c_str());
}

// ---- Rooms -----------------------------------------------------------------------

void TBaseRoom::SaveObjectStates(TBaseBuffer& buffer)
{
    TGameSpace::SaveObjectStates(buffer);
    buffer.WriteString(mHintOnShow);
}

void TBaseRoom::LoadObjectStates(TBaseBuffer& buffer)
{
    TGameSpace::LoadObjectStates(buffer);
    const std::string hint = buffer.ReadString();
    if (buffer.ReadFailed())
        mStateMismatch = true;
    else
        mHintOnShow = hint;
}

void TRoom::SaveState(TBaseBuffer& buffer)
{
    // The objects' states are written twice: once inside the space's part
    // and again after the room's counters. Both copies are read back, the
    // second last, so the stream stays readable by every version.
    TGameSpace::SaveState(buffer);
    buffer.WriteByte(mVisited ? 1 : 0);
    buffer.WriteByte(mNewRoom ? 1 : 0);
    buffer.WriteInt(mShowCounter);
    buffer.WriteInt(mCurrentListIndex);
    SaveObjectStates(buffer);
    for (const auto& pocket : mPockets)
        SaveStateBlock(buffer, [&](TBaseBuffer& block) { pocket->SaveState(block); });
    // Last, one block per item list: which finds were already reported and
    // whether the list's completion was applied, so that a restore neither
    // reports them again nor loses one not yet reported.
    for (const auto& list : mLists)
        SaveStateBlock(buffer, [&](TBaseBuffer& block) { list->SaveState(block); });
}

void TRoom::LoadState(TBaseBuffer& buffer)
{
    LoadSpaceState(buffer);
    bool mismatch = mStateMismatch;
    const bool visited = buffer.ReadByte() != 0;
    const bool newRoom = buffer.ReadByte() != 0;
    const int32_t showCounter = buffer.ReadInt();
    const int32_t listIndex = buffer.ReadInt();
    if (!buffer.ReadFailed()) {
        mVisited = visited;
        mNewRoom = newRoom;
        mShowCounter = showCounter;
        mCurrentListIndex = listIndex;
        TBaseRoom::LoadObjectStates(buffer);
        mismatch = mismatch || mStateMismatch;
        for (const auto& pocket : mPockets) {
            if (!LoadStateBlock(
                    buffer, [&](TBaseBuffer& block) { pocket->SaveState(block); },
                    [&](TBaseBuffer& block) { pocket->LoadState(block); }) ||
                pocket->mStateMismatch)
                mismatch = true;
        }
        for (const auto& list : mLists) {
            if (!LoadStateBlock(
                    buffer, [&](TBaseBuffer& block) { list->SaveState(block); },
                    [&](TBaseBuffer& block) { list->LoadState(block); }))
                mismatch = true;
        }
    }
    mStateMismatch = mismatch;
    if (!mParentSpace)
        ReportStateMismatch(buffer);
    else if (buffer.ReadFailed() || !buffer.IsReadAtEnd())
        mStateMismatch = true;
}
