#pragma once
// TTool: an inventory item of the hidden-object layer that the player takes
// in a room and applies to scene objects; it may be assembled from parts.
#include "engine/Tween.h"
#include "scene/SceneTypes.h"

#include <memory>
#include <string>
#include <vector>

struct ToolPoint
{
    int x = 0;
    int y = 0;
};

class TTool
{
public:
    // The ghost catcher reports this kind.
    static constexpr int kKindGhostCatcher = 3;

    virtual ~TTool() = default;
    virtual int GetKind() const { return 0; }
    // The current subtool's name while it is being assembled, else the id.
    virtual const std::string& GetName() const;
    // Room-owned tools are always complete; otherwise enough parts were
    // collected.
    virtual bool IsComplete() const;
    // The same test with one more part collected.
    bool IsCompleteAfterOne() const;
    // An object accepted the tool: runs the power tween.
    virtual void StartPower(float power);
    // The tool was applied at (x, y) for the given step.
    virtual void OnApply(int x, int y, int step);
    // One more part collected.
    virtual void AddPart(const std::string& part);
    virtual void LoadResources() {}
    virtual void UnloadResources() {}
    ToolPoint GetHandPoint() const;

    // The id by which rooms, objects and executers find the tool.
    std::string mName;
    bool mRoomOwned = false;
    bool mAssembled = false;
    std::vector<std::string> mSubtoolNames;
    int mCurrentSubtool = 0;
    // The inventory shows special tools in its second row.
    bool mSpecial = false;
    int mPartCount = 1;
    int mCollected = 0;
    // Where the tool was last used, valid only when set.
    ToolPoint mUsePoint;
    bool mUsePointSet = false;
    std::vector<ToolPoint> mHandPoints;
    float mPowerTime = 0.0f;
    Tween mPower;
    // 2 after it was taken, 0 after it was applied.
    int mUseState = 0;
};

using ToolList = std::vector<std::unique_ptr<TTool>>;

// Every tool loaded from room files.
ToolList& GlobalToolList();
// The first tool of the list whose id equals the name exactly.
TTool* FindToolByName(const ToolList& list, const std::string& name);
TTool* FindToolByName(const std::string& name);

// Copies of the tool-use entries marked done, in marking order. The copies
// refer to no object: their objects may go before the list does.
std::vector<TToolUse>& UsedToolList();
