#pragma once
// TObject: the base of every scene object of a room. A textured, clickable
// element that owns its image, its hint effect and its children, counts
// clicks and tool uses, reports per-count reactions to its listener (its game
// space) and is animated by the effector bound to it.
//
// Positions: x and y (the DrawObject fields) are the object's raw position,
// the values of its "x" and "y" attributes. GetX and GetY answer the drawn
// left and top edge, which add the draw type's offset, the texture centre and
// the owner space's offset. Code that moves an object reads RawX/RawY and
// writes SetPosition; it never feeds GetX/GetY back into SetPosition.
#include "engine/draw/DrawObject.h"
#include "scene/SceneTypes.h"

#include <memory>
#include <string>
#include <vector>

class StaticImage;
struct Point;
class TEffector;
class TExecuter;
class TGameSpace;
class TObjectListener;
class TTool;
class TXmlAttributes;
class TiXmlElement;
class TBaseBuffer;

// Looks an executer up by name; null when none has the name. The scene's
// executer registry installs it at start-up; without one every lookup fails.
using TExecuterLookup = TExecuter* (*)(const std::string& name);
void SetExecuterLookup(TExecuterLookup lookup);
TExecuter* FindExecuter(const std::string& name);

// Limits of a scene object's input counters.
constexpr int kUnlimitedClicks = 99999999;

class TObject : public DrawObject
{
public:
    TObject();
    ~TObject() override;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    // ---- DrawObject part -------------------------------------------------
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    // Raw position; with moveChildren every child moves by the same amount.
    void SetPosition(float px, float py, bool moveChildren) override;
    void SetVisible(bool value) override;
    float GetX() const override;
    float GetY() const override;
    void SetOffset(float dx, float dy) override;
    int GetWidth() const override;
    int GetHeight() const override;

    // ---- Object operations -----------------------------------------------
    virtual int GetKind() const { return 0; }
    virtual bool OnMouseDown(const TMouseRecord& mouse);
    virtual bool OnMouseMove(const TMouseRecord& mouse, bool& claimed);
    virtual bool OnMouseUp(const TMouseRecord& mouse);
    virtual bool AcceptsDrop(int arg) { (void)arg; return false; }
    virtual void LoadResources();
    virtual void UnloadResources();
    // Sets the image to the texture name, keeping the alpha map unless hit
    // tests use the rectangle only, and the colour map when asked for.
    void LoadImageTexture();
    virtual void OnRoomLeave() {}
    virtual void LoadKeyState(const TiXmlElement* element);
    virtual void ForwardToChildrenA(int arg);
    virtual void LoadState(TBaseBuffer& buffer);
    virtual void LoadAttributes(TXmlAttributes& attributes, const std::string& folder);
    virtual void LoadFromXml(const TiXmlElement* element, const std::string& folder);
    virtual void OnLoaded() {}
    // True when the kind reads the "object" elements inside its own element
    // itself (as GUI description records), so they are not scene objects.
    virtual bool ReadsOwnObjectElements() const { return false; }
    virtual void EmptyHookC() {}
    virtual void ForwardToChildrenB(int arg);
    virtual void SaveState(TBaseBuffer& buffer);
    virtual void OnFirstEnter();
    virtual void OnShow();
    virtual void OnHide();
    virtual void Start(int step, int px, int py);
    virtual void Activate();
    virtual void Stop(int step, int px, int py);
    virtual void Deactivate();
    virtual bool IsActive() const { return mActive; }
    virtual void OnClickStep(int step, int px, int py) { (void)step; (void)px; (void)py; }
    virtual void Unlock() { mLocked = false; }
    virtual void Lock();
    virtual bool IsLocked() const { return mLocked; }
    virtual void OnHoverEnter(int px, int py);
    virtual void OnHoverLeave(int px, int py);
    virtual void BroadcastA(int arg);
    virtual void BroadcastB(int arg);
    virtual void ReportToolReactions(int px, int py);
    virtual void ReportClickReactions(int px, int py);
    virtual void ReportEventReactions(int step);
    virtual void ResetKind() {}
    virtual void ResetFound();
    virtual bool HitTest(int px, int py);
    virtual TObject* FindChildHit(int px, int py, bool respectLock);
    virtual bool HitTestTree(int px, int py, bool respectLock);
    virtual bool LastHitResult(int px, int py, bool respectLock);
    virtual void DrawSelf(float parentAlpha);
    virtual void DrawOverlay() {}
    virtual void DrawDebugRect();
    virtual bool HasTools() const;
    virtual bool AcceptsTool(TTool* tool);
    virtual TObject* FindChildForTool(TTool* tool);
    virtual bool AcceptsToolToOpenPocket(TTool* tool);
    virtual bool AcceptsToolToOpenMinigame(TTool* tool);
    virtual TObject* FindObjectForToolName(const std::string& name);
    virtual void CollectHintTargets(std::vector<TObject*>& list);
    // Moves the object and its children by (dx, dy) design pixels.
    virtual void MoveBy(int dx, int dy);
    virtual void FreeContent();
    virtual int GetCenterX() const;
    virtual int GetCenterY() const;
    virtual bool IsToolUseDone(const std::string& name) const;
    virtual bool AllToolUsesDone() const;
    virtual bool MarkToolUseDone(int index, std::vector<TToolUse>& list);
    virtual bool MayShowHintEffect() const;
    virtual bool ProfileHintQuery() const;
    virtual void CreateHintEffect();
    virtual bool IsMovable() const { return mMovable && !mEffectorName.empty(); }
    virtual std::string GetWrongToolReaction(TTool* tool);
    virtual void AddChild(TObject* child);
    virtual bool RemoveChild(TObject* child);
    // Takes effect only for 0 <= a <= 1.
    virtual void SetAlpha(float a);
    virtual void CenterDrawType();
    virtual void SetOffsetPair(int tcx, int tcy);
    virtual void EffectorStart();
    virtual void EffectorStop();
    // The bound effector's channel (0 x, 1 y, 2 angle, 3 alpha, 4 scale,
    // 5 scale x, 6 scale y) has played its keys.
    virtual void OnEffectorDone(int channel) { (void)channel; }
    // {left, top, width, height} with the drawn left and top.
    virtual void GetRect(float out[4]) const;
    virtual bool HasNoBehaviour() const;
    virtual bool IsTargetReached() const { return mTargetReached; }
    virtual void CopyGeometry(const TObject& other);
    virtual void OnToolSuccess(const TMouseRecord& mouse);
    virtual void OnClickSuccess(const TMouseRecord& mouse);
    virtual void GetHintPoint(int& px, int& py) const;
    virtual void GetText(std::string& out, const TMouseRecord& mouse);
    virtual void SyncImage();
    virtual void RemoveHintEffect();
    virtual TObject* GetDeepestHit();
    // An object that shows a line of text shows this byte string instead;
    // every other object ignores it.
    virtual void SetText(const std::string& text) { (void)text; }

    // ---- Raw position (the "x"/"y" attribute values) ---------------------
    float RawX() const { return x; }
    float RawY() const { return y; }

    // ---- Non-virtual helpers ---------------------------------------------
    float OwnerOffsetX() const;
    float OwnerOffsetY() const;
    bool ContainsChild(const TObject* object) const;
    TObject* FindChild(const std::string& id);
    TObject* FindParentOf(const TObject* object);
    TGameSpace* TopSpace() const;
    std::string FullName() const;
    void SetListener(TObjectListener* listener);
    void BindEffector(TEffector* effector);
    void CollectAcceptedTools(std::vector<std::string>& list, bool skipLocked) const;
    bool AllClicksUsed() const;
    void MarkAllClicksUsed();
    bool CanShowHint() const;
    void ApplyFlags(int step, const TFlagList& lists);
    void ApplyStates(int step, const TStateList& lists);
    // True when the centre offset applies to the drawn position.
    bool CentreOffsetOn() const;
    const std::vector<std::unique_ptr<TObject>>& Children() const { return mChildren; }
    // The image name the object loads its picture from (may be empty).
    const std::string& TextureName() const { return mTextureName; }
    StaticImage* Image() const { return mImage.get(); }
    DrawObject* HintEffect() const { return mHintEffect.get(); }

    // ---- Fields ------------------------------------------------------------
    TObjectListener* mListener = nullptr; // not owned
    int mStartLeft = 0;
    int mStartTop = 0;
    bool mMovable = false;
    std::string mCursorName;
    std::string mTypeName;
    std::string mQualifiedName;
    bool mHideAfterTakingTool = true;
    bool mLocked = false;
    bool mActive = false;
    bool mClickable = true;
    bool mDummy = false;
    int mClickCounter = -1;
    int mToolClickCounter = -1;
    int mClickFreeze = 0;
    int mToolClickFreeze = 0;
    int mMaxClicks = kUnlimitedClicks;
    int mMaxToolClicks = kUnlimitedClicks;
    int mDrawType = 0;
    // Least image alpha (0-255) that counts as a hit; 0 tests the rectangle.
    int mAlphaThreshold = 25;
    std::vector<std::string> mAcceptedTools;
    bool mTargetReached = false;
    bool mBoundsOnly = false;
    bool mCacheColours = false;
    bool mCanBeWrongClick = true;
    bool mToolApplied = false;
    int mHoldToolAfterUse = 0;
    bool mVisibleAfterTempTool = false;
    int mBlendMode = 1;
    TGameSpace* mOwner = nullptr; // not owned
    TObject* mHitChild = nullptr; // not owned
    bool mIgnoreSubObjects = false;
    bool mHovered = false;

    // Reaction lists, in the order of their families.
    TReactionList mUnlockAfterClick, mUnlockAfterTool, mUnlockAfterEvent;
    TReactionList mLockAfterClick, mLockAfterTool, mLockAfterEvent;
    TReactionList mActivateAfterClick, mActivateAfterTool, mActivateAfterEvent;
    TReactionList mVisibleAfterTool, mVisibleAfterClick, mVisibleAfterEvent;
    TReactionList mHideAfterTool, mHideAfterClick, mHideAfterEvent;
    TReactionList mVisibleAfterToolCf, mVisibleAfterClickCf;
    TReactionList mHideAfterToolCf, mHideAfterClickCf;
    TReactionList mEffAfterTool, mEffAfterClick, mEffAfterEvent;
    TReactionList mEffsAfterEvent, mEffsAfterTool, mEffsAfterClick;
    TReactionList mDeactivateAfterClick, mDeactivateAfterTool, mDeactivateAfterEvent;

    std::string mTextureName;
    std::vector<std::string> mHints;
    std::vector<std::string> mHintsLocked;
    std::vector<std::string> mHintTools;
    std::vector<THintToolRecord> mHintToolRecords;
    int mHintStep = 0;
    int mReservedHintCounter = 0;
    std::vector<TToolUse> mToolUses;
    std::vector<TToolUse> mToolUsesAfterEvent;
    std::vector<std::unique_ptr<TObject>> mChildren;
    std::string mRoom, mRoomXo, mPocket, mMinigame, mDialog, mDialog2;
    // How a click follows the links above: empty or "simple" follows them,
    // any other mode follows none. No room file sets it.
    std::string mLinkMode;
    TTaskList mTasks, mTasksRemove;
    std::string mRoomAfterTool, mRoomXoAfterTool, mPocketAfterTool, mMinigameAfterTool, mDialogAfterTool,
        mDialog2AfterTool;
    TTaskList mToolTasks, mToolTasksRemove, mEventTasks, mEventTasksRemove;
    TNameList mAddObjAfterClick, mAddObjAfterTool, mAddObjAfterEvent;
    TNameList mRemoveObjAfterClick, mRemoveObjAfterTool, mRemoveObjAfterEvent;
    TNameList mChangeObjAfterClick, mChangeObjAfterTool, mChangeObjAfterEvent;
    std::vector<std::string> mToolsToOpenPocket;
    std::vector<std::string> mToolsToOpenMinigame;
    bool mHideOnClick = false;
    TFlagList mToolFlags, mClickFlags, mEventFlags;
    TStateList mClickStates, mToolStates, mEventStates;
    std::unique_ptr<StaticImage> mImage;
    float mBlinkValue = 0.0f;
    float mBlinkTimer = 0.0f;
    std::unique_ptr<DrawObject> mHintEffect;
    int mBlinkOffsetX = 0;
    int mBlinkOffsetY = 0;
    bool mLastHitResult = false;
    TExecuter* mExecuter = nullptr;     // not owned
    TExecuter* mHintExecuter = nullptr; // not owned
    std::string mExecuterName;
    std::string mHintExecuterName;
    float mToolPower = 0.0f;
    bool mWrongTool = false;
    std::string mParam1, mParam2;
    std::string mClickSound, mToolSound, mNeedToolSound, mHoverSound, mLeaveSound;
    std::vector<std::string> mStartSounds;
    std::string mEffectorName;
    TEffector* mEffector = nullptr; // not owned
    float mClickDelay = 0.0f;
    float mClickDelayLeft = 0.0f;
    TFrameCuts mFrames;
    float mFrameDelay = 0.0f;
    int mCurrentFrame = 0;
    float mFrameTimer = 0.0f;
    // 0 no frame animation, 1 "loop", 2 "noloop".
    int mFrameMode = 0;
    TObject* mParent = nullptr; // not owned
    bool mParentHint = true;
    // 0 "default", 1 "no_hint", 2 "show_hint".
    int mHintMode = 0;
    bool mDebugRect = false;
    int mHintOffsetX = 0;
    int mHintOffsetY = 0;
    bool mSkipOwnerOffset = false;
    int mClipRect[4] = {0, 0, 0, 0};
    bool mCanRunXoEffect = false;
    bool mDrawChildrenFirst = false;
    // The game space's layer pass that draws the object: 0, 1 or 2.
    int mDrawPass = 0;
    bool mClickWithTool = false;
    bool mApplyCentreOffset = true;

private:
    void ReadReactionFamilies(TXmlAttributes& attributes);
    // The glint that now and then shows an object still to be used.
    void UpdatePeriodicHint(float dt);
    void PlaceImage();
};

// A reaction list objects read from their attributes: the attribute's name,
// its short alias and the list it fills.
struct TReactionFamily
{
    const char* name;
    const char* alias;
    TReactionList TObject::*list;
};
// Every reaction family, in the order objects read them.
const std::vector<TReactionFamily>& ObjectReactionFamilies();

// Advances a click counter against its maximum; false when no press is left.
bool AdvanceClickCounter(int& counter, int maximum);

// Places the object on the outline's bounds: its position the top-left
// point, its size the extent with both ends counted.
void FitToOutline(TObject& object, const std::vector<Point>& outline);

// The smallest rectangle (x, y, w, h) holding the rectangles of the objects
// (the visible ones alone when asked), all zero when there are none.
void BoundingRect(const std::vector<std::unique_ptr<TObject>>& objects, bool visibleOnly, float out[4]);
