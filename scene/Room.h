#pragma once
// Rooms: game spaces loaded from one room file. TBaseRoom adds item lists,
// the show tip and the room-wide update and drawing rules; TRoom adds the
// room file, pockets, tools, activation and the music on show.
#include "engine/draw/TimedDrawList.h"
#include "scene/EffectorListener.h"
#include "scene/GameSpace.h"
#include "scene/ItemsListListener.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class ItemsList;
class TFaderShadow;
class TPocket;
class TTool;


class TBaseRoom : public TGameSpace,
                  public TItemsListListener,
                  public ObjectsManagerListener,
                  public TShowPocketEffectorListener
{
public:
    TBaseRoom();
    ~TBaseRoom() override;

    int GetKindMask() const override { return 1; }
    void Reset(bool deleteContent) override;
    void Show() override;
    int Hide() override;
    void DrawLayer0() override;
    bool AcceptsDrop(int arg) override;
    void NotifyUpdate(int arg) override;
    bool WantsToClose() const override { return false; }
    void EmptyHook56(int arg) override { (void)arg; }
    void MoveBy(int dx, int dy) override;
    void SetOutlineMarks(int arg, bool on) override;
    bool Update(float dt) override;
    void SaveObjectStates(TBaseBuffer& buffer) override;
    void LoadObjectStates(TBaseBuffer& buffer) override;
    using TGameSpace::Reset;

    // The item list at the current index, or null.
    ItemsList* GetCurrentList();
    // An item of the current list was found: a finished list applies its
    // reactions and the next list becomes current.
    void OnItemFound(TSceneItem* item) override;

    // What the room's objects report.
    bool OnFlag(const TFlagEntry& entry, TObject* object) override;
    bool RequestCommand(const std::string& name, int delay, void* extra) override;
    void ForwardEvent() override;
    void OnObjectHoverEnter(TObject* object, const TMouseRecord& mouse) override;
    void OnObjectHoverLeave(TObject* object, const TMouseRecord& mouse) override;
    void OnObjectHover(TObject* object, const TMouseRecord& mouse) override;
    void OnObjectPressed(TObject* object, const TMouseRecord& mouse) override;

    ItemsList* mCurrentList = nullptr; // not owned
    int mCurrentListIndex = 0;
    std::vector<std::unique_ptr<ItemsList>> mLists;
    bool mHasLists = false;
    std::string mCloseFlag;
    std::string mTool;
    std::string mSubTool;
    std::string mHintOnShow;
    bool mDuplicatedCursor = false;
    // The room's timed effects; the list owns them.
    TimedDrawList mTimedEffects;

protected:
    // Draws layer 0 of the room itself (objects, effects, timed effects).
    void DrawRoomLayer0();
};

class TRoom : public TBaseRoom
{
public:
    // An empty room: nothing read, not activated.
    TRoom();
    ~TRoom() override;

    void Reset(bool deleteContent) override;
    void LoadState(TBaseBuffer& buffer) override;
    // Reads the room file. A file that can't be read leaves the room empty
    // (and drawable).
    void LoadFile(const std::string& fileName) override;
    void LoadAttributes(const TiXmlElement* element) override;
    void Show() override;
    int Hide() override;
    void OnCompleted() override;
    void OnFirstShow() override;
    void DrawLayer0() override;
    void DrawLayer1() override;
    void DrawTopEffect() override;
    void SaveState(TBaseBuffer& buffer) override;
    bool AcceptsDrop(int arg) override;
    void Activate(int arg) override;
    void Deactivate() override;
    void OnLeave() override;
    void MoveBy(int dx, int dy) override;
    TObject* FindObjectById(const std::string& id) override;
    void BindEffectors() override;
    void RemoveHintEffects() override;
    void SetOutlineMarks(int arg, bool on) override;
    void EmptyHook78() override {}
    bool Update(float dt) override;
    using TGameSpace::Reset;

    // Input goes to the open pocket, else to the room's objects.
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    TObject* ObjectAt(int px, int py) override;
    TObject* ObjectAt2(int px, int py) override;
    TObject* GetHoveredObject() override;
    bool GetCursorName(int px, int py, std::string& out) override;
    // Points at an object still to be used, or at the way back.
    bool ShowHint() override;
    bool HasPendingWork() override;

    // Links an object leads to after a click or a tool use.
    bool OnObjectClicked(TObject* object) override;
    bool OnObjectToolApplied(TObject* object, TTool* tool, bool flag) override;
    bool OnToolUseDone(const std::vector<TToolUse>& result, TObject* object, float delay) override;
    // A found item of a list gives its tool: the scene listener is told.
    void OnItemsListEvent0(const TToolUse& use) override;

    virtual void DeactivatePockets();
    virtual void PlaceBackImage(const TiXmlElement* element) { (void)element; }
    virtual void SetSceneListener(TGameSpaceListener* listener);
    virtual TPocket* FindPocket(const std::string& name);
    // Completes the innermost open pocket; answers flag when none is open.
    virtual bool CompleteOpenPocket(bool flag);
    virtual bool HasHintTargets();
    virtual void ShowBackHint();
    // Every tool use done, every listed object locked, every pocket done.
    virtual bool IsRoomDone();
    // Opens the pocket over the room, growing from (startX, startY).
    virtual void ShowPocket(TPocket* pocket, int startX, int startY);
    // A new pocket of the type, named name.
    virtual std::unique_ptr<TPocket> CreatePocket(const std::string& name, const std::string& type);
    // Gives every object that opens a pocket the tools still needed inside.
    virtual void SetToolsToOpenPockets();
    // Closes the innermost open pocket (answer true), or with closeAll every
    // open pocket of the chain (answer false). False when none was open.
    bool ClosePocket(bool closeAll);
    // Darkens the room behind an open pocket, unless a shade is shown.
    void StartShadow();
    bool HasShadow() const;
    // The listener applies them; the tools that open pockets follow.
    void UnlockObjects(const std::vector<TReactionTarget>& list) override;
    void LockObjects(const std::vector<TReactionTarget>& list) override;
    // A pocket's zoom has ended.
    void OnShowPocket(TEffector* effector) override;
    // Reads the "pocket" children of the element.
    void LoadPockets(const TiXmlElement* element, int depth);

    bool IsLoaded() const { return mLoaded; }
    bool IsActivated() const { return mActivated; }
    const std::string& FileName() const { return mFileName; }

    std::vector<std::unique_ptr<TPocket>> mPockets;
    TPocket* mOpenPocket = nullptr; // not owned
    // Pockets still zooming out after another one was opened (not owned).
    std::vector<TPocket*> mClosingPockets;
    std::unique_ptr<TFaderShadow> mShadow;
    std::vector<std::string> mToolsToClosePocket;
    bool mCloseAfterAllToolsTaken = false;
    bool mCloseAfterAllToolsTakenUpdate = false;
    bool mVisited = false;
    bool mNewRoom = true;
    bool mHintSearchGuard = false;
    int mBackHintX = 0;
    int mBackHintY = 0;
    std::vector<std::unique_ptr<TTool>> mOwnTools;
    std::vector<std::string> mObjectsNeedLockedToClose;
    std::vector<TObject*> mObjectsNeedLockedFound; // not owned
    bool mActivated = false;
    // Where the last hint pointed.
    int mHintX = 0;
    int mHintY = 0;
    // Set while HasPendingWork runs, so rooms that name each other answer.
    bool mPendingWorkGuard = false;
    // The object the last press asked for its text (only compared).
    TObject* mTextObject = nullptr;

protected:
    // The "close when done" check of the per-frame update.
    void CheckDoneInUpdate();
    void UpdateClosingPockets(float dt);
    void DrawClosingPockets();
    // The open pocket when it is open (not while it zooms out).
    TPocket* InputPocket() const;

private:
    struct TObjectLinks
    {
        const std::string& pocket;
        const std::string& room;
        const std::string& roomXo;
        const std::string& minigame;
        const std::string& dialog;
        const std::string& dialog2;
    };
    // Follows the first link that is set.
    void FollowLink(TObject* object, const TObjectLinks& links, bool atObject);
    void CompleteReactionTargets();
    void SetFirstObjectBoundsOnly();
    // Reads the "list" children of the element.
    void LoadLists(const TiXmlElement* element);
};
