#pragma once
// A tool of the hidden-object layer: an inventory item, possibly assembled
// from parts, that the player takes in a room and uses on scene objects.
#include "engine/Tween.h"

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
    const std::string& GetName() const;
    // Room-owned tools are always complete; otherwise enough parts were
    // collected.
    virtual bool IsComplete() const;
    // The same test with one more part collected.
    bool IsCompleteAfterOne() const;
    // An object accepted the tool: runs the power tween.
    void StartPower(float power);
    // The tool was applied at (x, y) for the given step.
    virtual void OnApply(int x, int y, int step);
    // One more part collected.
    virtual void AddPart(const std::string& part);
    ToolPoint GetHandPoint() const;

    std::string id;
    bool roomOwned = false;
    bool assembled = false;
    std::vector<std::string> subtoolNames;
    int currentSubtool = 0;
    bool special = false;
    int partCount = 1;
    int collected = 0;
    // Where the tool was last used; nothing sets it unless a host does, so
    // (0, 0) means "not set".
    ToolPoint usePoint;
    bool usePointSet = false;
    std::vector<ToolPoint> handPoints;
    float powerTime = 0.0f;
    Tween power;
    // 2 after it was taken, 0 after it was applied.
    int useState = 0;
};

using ToolList = std::vector<std::unique_ptr<TTool>>;

// Every tool loaded from room files.
ToolList& GlobalToolList();
// The first tool of the list whose id equals the name exactly.
TTool* FindToolByName(const ToolList& list, const std::string& name);
TTool* FindToolByName(const std::string& name);
