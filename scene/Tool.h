#pragma once
// TTool: an inventory item of the hidden-object layer that the player takes
// in a room and applies to scene objects; it may be assembled from parts or
// offered as variants (subtools) until assembled. Tools are read from the
// "tool" elements of room files into tool lists.
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "scene/SceneTypes.h"

#include <memory>
#include <string>
#include <vector>

class TBaseBuffer;
class TiXmlElement;

struct ToolPoint
{
    int x = 0;
    int y = 0;
};

// A variant of a tool ("tool" child element), or the tool's own parameters.
struct TToolVariant
{
    std::string name;
    std::string image;
    std::string inventoryImage;
    std::string flyImage;
    StaticImage picture;
    std::string params[3];
};

// A part to find ("subtools" entry): its name and two images.
struct TToolPart
{
    std::string name;
    bool taken = false;
    StaticImage first;
    StaticImage second;
};

class TTool
{
public:
    // The ghost catcher reports this kind.
    static constexpr int kKindGhostCatcher = 3;

    TTool() = default;
    virtual ~TTool() = default;
    TTool(const TTool&) = delete;
    TTool& operator=(const TTool&) = delete;

    virtual int GetKind() const { return 0; }
    // The current subtool's name while it is being assembled, else the id.
    virtual const std::string& GetName() const;
    // Room-owned tools are always complete; otherwise every part record is
    // taken, or (without records) enough parts were collected.
    virtual bool IsComplete() const;
    // The same test with one more part collected.
    bool IsCompleteAfterOne() const;
    virtual void CompleteParts() { mCollected = mPartCount; }
    virtual void StopEffects();
    virtual void OnTake();
    // An object accepted the tool: runs the power tween.
    virtual void StartPower(float power);
    // The tool was applied at (x, y) for the given step.
    virtual void OnApply(int x, int y, int step);
    // One more part collected; a named part is marked taken.
    virtual void AddPart(const std::string& part);
    virtual void RemovePart(const std::string& part);
    virtual void Update(float dt);
    virtual void DropEffects() {}
    virtual void DrawAtPoint(float x, float y, float c, float d) { (void)x; (void)y; (void)c; (void)d; }
    virtual void DrawOverlayAtPoint(float x, float y, float c, float d) { (void)x; (void)y; (void)c; (void)d; }
    virtual void DrawOverlay() {}
    virtual void LoadState(TBaseBuffer& buffer);
    virtual void LoadFromXml(const TiXmlElement* element);
    virtual void SaveState(TBaseBuffer& buffer) const;
    virtual int PassThrough(int value) { return value; }
    virtual int ClampMinY(int y) const { return y > mMinY ? y : mMinY; }
    virtual void LoadResources();
    virtual void UnloadResources();
    virtual void LoadWindowImage();
    virtual void UnloadWindowImage();
    virtual bool IsEnabled() const { return true; }

    // The image of the last part collected (or of the named part); null
    // when there is none.
    const StaticImage* GetPartImage(const std::string& part) const;
    const StaticImage* GetCurrentFlyImage() const;
    // The first fly image shows this picture from now on (also after its
    // images are loaded again); a tool without fly images is left alone.
    void SetFirstFlyImage(const std::string& texture);
    ToolPoint GetHandPoint() const;
    ToolPoint GetHotspot() const;

    // The id by which rooms, objects and executers find the tool.
    std::string mName;
    std::string mOwnerRoom;
    bool mRoomOwned = false;
    bool mAssembled = false;
    std::vector<std::string> mSubtoolNames;
    std::vector<TToolVariant> mSubtools;
    int mCurrentSubtool = 0;
    TToolVariant mOwn;
    int mMaxClicks = 1;
    float mReleaseTime = 0.0f;
    bool mHideConnected = false;
    bool mAlwaysVisibleConnected = false;
    bool mScaling = true;
    // The inventory shows special tools in its second row.
    bool mSpecial = false;
    int mPartCount = 1;
    int mCollected = 0;
    // Where the tool was last used, valid only when set.
    ToolPoint mUsePoint;
    bool mUsePointSet = false;
    std::vector<ToolPoint> mHotspots;
    std::vector<ToolPoint> mHandPoints;
    int mCurrentPoint = 0;
    float mPowerTime = 0.0f;
    Tween mPower;
    // 2 after it was taken, 0 after it was applied.
    int mUseState = 0;
    int mMinY = -10000;
    std::string mWindowImageName;
    StaticImage mWindowImage;
    std::vector<std::string> mInventoryImageNames;
    std::vector<std::string> mFlyImageNames;
    std::vector<StaticImage> mInventoryImages;
    std::vector<StaticImage> mFlyImages;
    // "rtaa", "rtar", "roaa", "roar", "aoaa", "aoar": kept for hosts.
    std::vector<std::string> mKeptLists[6];
    std::string mTakeEffectName;
    std::string mApplyEffectName;
    std::string mApplySound;
    std::string mTakeSound;
    int mWeight = 0;
    bool mLoadOnStart = false;
    bool mResourcesLoaded = false;
    std::string mRoomName;
    std::vector<std::string> mPartNames;
    int mCounters[2] = {0, 0};
    std::vector<TToolPart> mParts;
    // Non-zero: the part image is the last collected part's.
    int mPartImageMode = 0;
};

using ToolList = std::vector<std::unique_ptr<TTool>>;

// A tool of the type ("ghostcatcher" is made by the scene's tool maker when
// one is installed; every other type is a plain tool).
std::unique_ptr<TTool> CreateTool(const std::string& type);
// Makes the tools of other kinds (installed by the scene's start-up).
using ToolMaker = std::unique_ptr<TTool> (*)(const std::string& type);
void SetToolMaker(ToolMaker maker);
// Reads the "tool" children of the element's "tools" child into the list.
// With ownerFlag the tools belong to the room ownerRoom. A tool whose id is
// already in the list is dropped.
void LoadToolList(ToolList& list, const TiXmlElement* element, bool ownerFlag, const std::string& ownerRoom);
// Loads (unloads) the images of every tool, or with onlyRoom of the tools
// the room owns.
void LoadToolListResources(ToolList& list, bool onlyRoom, const std::string& room);
void UnloadToolListResources(ToolList& list, bool onlyRoom, const std::string& room);
// How many tools hold their images now.
int LoadedToolCount();

// Every tool loaded from room files.
ToolList& GlobalToolList();
// The first tool of the list whose id equals the name exactly.
TTool* FindToolByName(const ToolList& list, const std::string& name);
TTool* FindToolByName(const std::string& name);

// Copies of the tool-use entries marked done, in marking order. The copies
// refer to no object: their objects may go before the list does.
std::vector<TToolUse>& UsedToolList();
