/*
 * The control classes extend TObject by overriding its input, update, XML and saved-state hooks,
 * and keep their progress in public fields such as a pushed flag, a list of pressed names and
 * countdown timers. SaveState and LoadState come in pairs that have to write and read the same
 * fields in the same order, because the buffer carries no field names. TLCBResetOnUnlockObject
 * takes its pair unchanged from its base, so it must not add state of its own without overriding
 * both.
 */
#pragma once
// Puzzle controls: light check buttons that stay pushed, a panel of buttons
// to press in a set order, a combination lock made of slide rotators and an
// object that takes several tools, one per part.
#include "engine/draw/StaticImage.h"
#include "engine/app/Timer.h"
#include "engine/motion/Tween.h"
#include "scene/objects/ChangeOnClickObject.h"
#include "scene/objects/ContainerObjects.h"

#include <string>
#include <vector>

class TLightCheckButtonObject : public TObject
{
public:
    TLightCheckButtonObject();
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    // Only the flag is dropped; the tween and both pictures stay as they are, and CurrentPicture
    // returns the normal picture from the next call on.
    void Reset() override { mPushed = false; }
    int GetKind() const override { return 27; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    bool HitTest(int px, int py) override;

    bool IsPushed() const { return mPushed; }
    // The choice is made at each call. A reference kept across a change of mPushed still names the
    // picture that was current before.
    StaticImage& CurrentPicture() { return mPushed ? mPushedPicture : mNormalPicture; }

    StaticImage mNormalPicture;
    StaticImage mPushedPicture;
    float mUnpushTime = 0.0f;
    Tween mUnpush;
    bool mPushed = false;
};

// A light check button that pops up when it is unlocked.
class TLCBResetOnUnlockObject : public TLightCheckButtonObject
{
public:
    int GetKind() const override { return 28; }
    void Unlock() override;
};

class TButtonSequenceControlObject : public TObject
{
public:
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 17; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Unlock() override;
    bool HitTest(int px, int py) override;

    bool IsSolved() const;

    // Vectors keep the order and allow a name to occur twice, so a sequence such as "a", "b", "a"
    // can be told from "a", "b".
    std::vector<std::string> mRightSequence;
    std::vector<std::string> mPressedSequence;
    std::string mGameStateKey;
    TTimer mUnlockTimer;
    float mUnlockTime = 0.5f;
    std::string mWrongHint;
    std::string mWrongSound;
};

// The listener is a second base, so a pointer to it need not equal the TObject pointer; convert
// between them with the language's casts, never by reinterpreting the address.
class TCaseLockObject : public TTransparentObject, public TSlideRotatorListener
{
public:
    bool Update(float dt) override;
    int GetKind() const override { return 44; }
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnLoaded() override;
    void Unlock() override;
    void Lock() override;
    void OnRotatorChanged() override;

    // The k-th wheel shows combination[k] for every wheel; a combination
    // without an entry for some wheel never matches.
    bool Matches() const;

    // The index is the wheel: {3, 0, 7} asks for 3 on the first wheel, 0 on the second and 7 on
    // the third. A fourth wheel would have no entry and keep the lock shut.
    std::vector<int> mCombination;
    float mDelay = 1.0f;
    TTimer mOpenTimer;
};

class TMultyToolObject : public TObject
{
public:
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    bool AcceptsDrop(int arg) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void ResetKind() override;
    bool HasTools() const override;
    bool AcceptsTool(TTool* tool) override;
    void GetRect(float out[4]) const override;
    bool IsTargetReached() const override;

    bool mDone = false;
    bool mKeepOrder = false;
    bool mCheckCoords = false;
    bool mGroup = false;

private:
    TObject* FindTarget(const TMouseRecord& mouse);
    void PlainPress(const TMouseRecord& mouse);
};
