#pragma once
// Rooms: game spaces loaded from one room file. TBaseRoom adds item lists,
// the show tip and the room-wide update and drawing rules; TRoom adds the
// room file, pockets, tools, activation and the music on show.
#include "engine/TimedDrawList.h"
#include "scene/EffectorListener.h"
#include "scene/GameSpace.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class ItemsList;
class TFaderShadow;
class TPocket;
class TTool;

// What item lists tell their room.
class TItemsListListener
{
public:
    virtual ~TItemsListListener() = default;
    virtual void OnItemsListEvent(int arg) { (void)arg; }
};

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
    using TGameSpace::Reset;

    // The item list at the current index, or null.
    ItemsList* GetCurrentList();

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
    void OnCompleted() override {}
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

    virtual void DeactivatePockets();
    virtual void PlaceBackImage(const TiXmlElement* element) { (void)element; }
    virtual void SetSceneListener(TGameSpaceListener* listener);
    virtual TPocket* FindPocket(const std::string& name);

    bool IsLoaded() const { return mLoaded; }
    bool IsActivated() const { return mActivated; }
    const std::string& FileName() const { return mFileName; }

    std::vector<std::unique_ptr<TPocket>> mPockets;
    TPocket* mOpenPocket = nullptr; // not owned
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

private:
    void CompleteReactionTargets();
    void SetFirstObjectBoundsOnly();
};
