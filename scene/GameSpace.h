#pragma once
// TGameSpace: the container of one scene. It owns the scene objects loaded
// from "object" elements and the effectors that animate them, shows and
// hides the scene with its per-show reaction lists, advances everything once
// per frame, draws the objects in three layer passes and routes the mouse to
// them, top-most first. It listens to its own objects and passes their
// reports on to an optional scene listener. Rooms derive from it.
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"
#include "engine/images/Texture.h"
#include "engine/draw/TimedDrawList.h"
#include "engine/motion/Tween.h"
#include "scene/GameSpaceListener.h"
#include "scene/ObjectListener.h"
#include "scene/SceneTypes.h"
#include "scene/VideoBudget.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class TBaseBuffer;
class TEffector;
class TGameSpace;
class TObject;
class TTool;
class TXmlAttributes;
class TiXmlElement;

// Most "object" elements one space loads, and how deep they may nest.
constexpr int kMaxSpaceObjects = 20000;
constexpr int kMaxObjectDepth = 32;

// What "itemtofind" elements hold.
struct TItemToFind
{
    std::string id;
    StaticImage image;
};

class TGameSpace : public TGameSoundPlayer, public DrawObject, public TObjectListener
{
public:
    TGameSpace();
    ~TGameSpace() override;
    TGameSpace(const TGameSpace&) = delete;
    TGameSpace& operator=(const TGameSpace&) = delete;

    // ---- TGameSoundPlayer -------------------------------------------------
    void PlaySound(const std::string& id) override;
    void PlayRunSounds() override;

    // ---- Space operations ------------------------------------------------
    virtual int GetKindMask() const { return 0; }
    virtual bool IsKind(int mask) const { return (mask & GetKindMask()) > 0; }
    virtual void Reset(bool deleteContent);
    virtual void UnloadResources();
    virtual void LoadResources(int arg);
    virtual void LoadState(TBaseBuffer& buffer);
    virtual void LoadFile(const std::string& fileName) { (void)fileName; }
    virtual void EmptyHook9(int arg) { (void)arg; }
    virtual void LoadAttributes(const TiXmlElement* element);
    virtual void LoadObjectStates(TBaseBuffer& buffer);
    virtual void LoadObjects(const TiXmlElement* element, TObject* parent);
    virtual void CreateObject(std::vector<TXmlAttributes>& maps, TObject* parent);
    virtual void LoadReactionLists(const TiXmlElement* element);
    virtual void SaveObjectStates(TBaseBuffer& buffer);
    virtual void EmptyHook16() {}
    virtual void Show();
    virtual int Hide();
    virtual void OnCompleted() {}
    virtual void OnFirstShow();
    virtual void EmptyHook21(int arg) { (void)arg; }
    virtual std::string GetResultText() const { return mResultText; }
    virtual std::string GetRules() const { return mRules; }
    virtual std::string GetHelpFontName() const { return mHelpFontName; }
    virtual void SetMark() { mMark = true; }
    virtual bool ReturnsTrue26() const { return true; }
    virtual void CloseMinigame();
    virtual bool IsClosed() const { return mClosed; }
    virtual bool ReturnsTrue29() const { return true; }
    virtual void DrawLayer0();
    virtual void EmptyHook31(int arg) { (void)arg; }
    virtual void DrawLayer1();
    virtual void DrawLayer2();
    virtual void DrawTopEffect();
    virtual void AddTime(float seconds) { mPlayTime += seconds; }
    virtual void SaveState(TBaseBuffer& buffer);
    virtual bool OnMouseDown(const TMouseRecord& mouse);
    virtual bool OnMouseMove(const TMouseRecord& mouse);
    virtual bool OnMouseUp(const TMouseRecord& mouse);
    virtual bool AcceptsDrop(int arg) { (void)arg; return false; }
    virtual void EmptyHook41() {}
    virtual void EmptyHook42() {}
    virtual void Activate(int arg);
    virtual void Deactivate();
    virtual void OnLeave() {}
    virtual void AfterLoadResources(int arg) { (void)arg; }
    virtual bool ShowHint();
    virtual bool IsHintRunning() const { return mHintRunning; }
    virtual void NotifyUpdate(int arg) { (void)arg; }
    virtual void LoadMusic(const TiXmlElement* element);
    virtual void LoadSoundList();
    virtual void ReadSoundList(const TiXmlElement* element);
    virtual void UnloadSoundList();
    virtual bool CanBeOpened() const { return mCanBeOpened; }
    virtual bool WantsToClose() const { return false; }
    virtual void EmptyHook56(int arg) { (void)arg; }
    virtual void MoveBy(int dx, int dy) { (void)dx; (void)dy; }
    virtual int ReadFileHeader(const std::string& fileName);
    virtual bool ReturnsFalse59(int arg) { (void)arg; return false; }
    virtual void EmptyHook60() {}
    virtual void BroadcastA(int arg);
    virtual void BroadcastB(int arg);
    virtual void LockInput() { mInputLocked = true; }
    virtual void UnlockInput() { mInputLocked = false; }
    virtual TObject* GetHoveredObject();
    virtual TObject* ObjectAt(int px, int py);
    virtual TObject* ObjectAt2(int px, int py) { return ObjectAt(px, py); }
    virtual TObject* FindObjectForToolName(const std::string& name);
    // The effector at index, or null when the index is out of range.
    virtual TEffector* GetEffector(int index) const;
    virtual int GetEffectorCount() const { return static_cast<int>(mEffectors.size()); }
    virtual bool GetCursorName(int px, int py, std::string& out);
    virtual void StopRunSounds();
    virtual void SetOutlineMarks(int arg, bool on) { (void)arg; (void)on; }
    virtual void RemoveHintEffects() {}
    virtual TObject* FindObjectById(const std::string& id);
    virtual bool ContainsPoint(int px, int py) const;
    virtual void EmptyHook77() {}
    virtual void EmptyHook78() {}
    virtual int ReturnsZero79() const { return 0; }
    virtual void EmptyHook80() {}
    virtual int ReturnsZero81() const { return 0; }
    virtual void LoadEffectors(const TiXmlElement* element);
    virtual void BindEffectors();
    virtual bool HasPendingWork() { return false; }

    // ---- DrawObject part ---------------------------------------------------
    bool Update(float dt) override;
    void Reset() override {}

    // ---- TObjectListener part ----------------------------------------------
    bool OnToolUseDone(const std::vector<TToolUse>& result, TObject* object, float delay) override;
    void UnlockObjects(const std::vector<TReactionTarget>& list) override;
    void LockObjects(const std::vector<TReactionTarget>& list) override;
    void ActivateObjects(const std::vector<TReactionTarget>& list) override;
    void DeactivateObjects(const std::vector<TReactionTarget>& list) override;
    void ShowObjects(const std::vector<TReactionTarget>& list) override;
    void HideObjects(const std::vector<TReactionTarget>& list) override;
    void ApplyEffList(const std::vector<TReactionTarget>& list, TObject* object) override;
    void ApplyEffsList(const std::vector<TReactionTarget>& list, TObject* object) override;
    void AddTasks(const std::vector<std::string>& list, TObject* object) override;
    void RemoveTasks(const std::vector<std::string>& list, TObject* object) override;
    void AddObjects(const TNameList& list, bool b) override;
    void RemoveObjects(const TNameList& list, bool b) override;
    void ChangeObjects(const TNameList& list, bool b) override;

    // ---- Non-virtual operations ----------------------------------------------
    std::string GetPathName();
    std::string GetOutermostName() const;
    void LoadItemsToFind(const TiXmlElement* element);
    void ClearObjects(bool deleteObjects);
    void SetObjectsListener(TObjectListener* listener);
    void CollectHintTargets(std::vector<TObject*>& list);
    bool FindToolTargets(const std::vector<TObject*>& targets, std::vector<TObject*>& out);
    TObject* FindObjectOwning(const TObject* object);
    void ApplyFlagEntries(int index, const TFlagList& lists);
    void ApplyStateEntries(int index, const TStateList& lists);
    // Draws every object of draw pass n, inside the clip rectangle when set.
    void DrawLayerPass(int n);
    const std::vector<std::unique_ptr<TObject>>& Objects() const { return mObjects; }
    const std::vector<std::unique_ptr<TEffector>>& Effectors() const { return mEffectors; }
    // What the open videos of this space and the spaces within it hold; an
    // object keeps its share until it closes its video, also past the space.
    const std::shared_ptr<TVideoBudget>& VideoBudget() const { return mVideoBudget; }

    // ---- Fields --------------------------------------------------------------
    int mX = 0, mY = 0, mW = 0, mH = 0;
    bool mLoaded = false;
    int mShowCounter = 0;
    std::string mName;
    bool mInputLocked = false;
    std::string mResultText;
    std::string mRules;
    std::string mFileName;
    float mPlayTime = 0.0f;
    TGameSpace* mParentSpace = nullptr; // not owned
    bool mMark = false;
    bool mHintAsked = false;
    bool mClosed = false;
    bool mResetButtonAvailable = false;
    std::vector<std::string> mRunSounds;
    bool mStartMusicNow = true;
    int mStartMusicAfterShowCount = 0;
    bool mStopPrevMusic = true;
    std::vector<std::string> mMusic;
    // True when the element wrote "StartMusicNow" as false or
    // "StopPrevMusic" as true: only then does a space without music stop the
    // music that plays.
    bool mMusicStopAsked = false;
    std::string mFolder;
    std::string mUnusedText1, mUnusedText2, mUnusedText3;
    StaticImage mUnusedImage;
    TexturePtr mUnusedTexture;
    std::vector<std::unique_ptr<TEffector>> mEffectors;
    // Effector names of the objects loaded so far, in creation order.
    std::vector<std::string*> mPendingEffectorNames;
    std::unique_ptr<TEffector> mAttachedEffector;
    TGameSpaceListener* mSceneListener = nullptr; // not owned
    std::string mPathName;
    std::string mReservedText;
    bool mReservedFlag = false;
    bool mActive = false;
    std::string mHelpFontName = "default16";
    TTool* mHeldTool = nullptr;        // not owned
    TObject* mPressedObject = nullptr; // not owned
    bool mHintRunning = false;
    // True while an open pocket is shown (rooms).
    bool mShown = false;

    // Per-show reaction lists.
    TReactionList mUnlock, mActivate, mDeactivate, mVisible, mHide, mLock;
    TReactionList mUnlockShow, mActivateShow, mDeactivateShow, mVisibleShow, mHideShow, mLockShow;
    TReactionList mUnlockHide, mActivateHide, mDeactivateHide, mVisibleHide, mHideHide, mLockHide;
    TTaskList mTasksShow, mTasksRemoved, mTasksShowRemove;
    TFlagList mFlagsShow, mFlags, mFlagsHide;
    TStateList mStates, mStatesShow, mStatesHide;
    TNameList mAddObj, mRemoveObj, mChangeObj;
    TNameList mAddObjShow, mRemoveObjShow, mChangeObjShow;
    bool mFreeze = false;
    bool mFreezeHide = false;

    std::vector<std::unique_ptr<TObject>> mObjects;
    std::vector<std::unique_ptr<TItemToFind>> mItemsToFind;
    int mClipRect[4] = {0, 0, 0, 0};
    int mVirtualWidth = 0;
    int mVirtualHeight = 0;
    Tween mPositionTweenX;
    Tween mPositionTweenY;
    Tween mThirdTween;
    std::string mShowSound;
    std::string mHideSound;
    bool mUpdateObjects = true;
    std::unique_ptr<DrawObject> mEffects[3];
    bool mCanBeOpened = true;
    bool mCanShowBackHint = true;
    TimedDrawList mTimedDrawList;

    // Neighbours and map links that rooms store for their hosts.
    bool mSetToolsToOpenPocketAuto = true;
    bool mNeighbourLeft = false, mNeighbourTop = false, mNeighbourRight = false;
    std::string mLeftRoom, mTopRoom, mRightRoom;
    std::vector<std::string> mConnectedRooms;

    // True once this space registered the sound list named after it.
    bool mOwnsSoundList = false;
    // Object types already reported as unavailable while loading.
    std::set<std::string> mSkippedTypes;
    int mLoadedObjectCount = 0;

    // Set by a load whose stream did not match the space.
    bool mStateMismatch = false;

    std::shared_ptr<TVideoBudget> mVideoBudget = std::make_shared<TVideoBudget>();

protected:
    // Reads the space's part of a saved state (no report).
    void LoadSpaceState(TBaseBuffer& buffer);
    // Logs once when the load did not match (or left bytes unread).
    void ReportStateMismatch(const TBaseBuffer& buffer);
    // Offers a press to the objects, top-most first.
    bool RouteMouseDown(const TMouseRecord& mouse);
    // Posts a command through the installed poster.
    void PostSpaceCommand(const std::string& command, int delay, const std::string& text);
    // Advances the three effect slots and deletes the finished effects.
    void UpdateEffects(float dt);
    // Passes on the first entry of each of the source's reaction lists
    // (unlock, lock, show, hide, activate, deactivate), empty ones left out:
    // the space's own when it is completed, a found item's, a finished list's.
    template <class Source> void PassFirstReactions(const Source& source);
    // The same, then the first entry of its flags and of its profile states.
    template <class Source> void ApplyFirstReactions(const Source& source)
    {
        PassFirstReactions(source);
        ApplyFlagEntries(0, source.mFlags);
        ApplyStateEntries(0, source.mStates);
    }

private:
    void LoadObjectsAt(const TiXmlElement* element, TObject* parent, int depth);
    void PassShowLists(int index, const TReactionList& unlock, const TReactionList& lock,
                       const TReactionList& visible, const TReactionList& hide, const TReactionList& activate,
                       const TReactionList& deactivate);
    void PassObjectLists();
};

template <class Source> void TGameSpace::PassFirstReactions(const Source& source)
{
    auto first = [](const TReactionList& list) { return list.empty() || list[0].empty() ? nullptr : &list[0]; };
    if (const auto* entry = first(source.mUnlock))
        UnlockObjects(*entry);
    if (const auto* entry = first(source.mLock))
        LockObjects(*entry);
    if (const auto* entry = first(source.mVisible))
        ShowObjects(*entry);
    if (const auto* entry = first(source.mHide))
        HideObjects(*entry);
    if (const auto* entry = first(source.mActivate))
        ActivateObjects(*entry);
    if (const auto* entry = first(source.mDeactivate))
        DeactivateObjects(*entry);
}
