#include "scene/Tool.h"

#include <cmath>

const std::string& TTool::GetName() const
{
    if (!subtoolNames.empty() && !assembled) {
        const size_t i = currentSubtool >= 0 ? static_cast<size_t>(currentSubtool) : 0;
        if (i < subtoolNames.size())
            return subtoolNames[i];
    }
    return id;
}

bool TTool::IsComplete() const
{
    return roomOwned || collected >= partCount;
}

bool TTool::IsCompleteAfterOne() const
{
    return roomOwned || collected + 1 >= partCount;
}

void TTool::StartPower(float value)
{
    if (value > 0.0f)
        power.Start(value, 0.0f, std::fabs(powerTime), true);
    else
        power.Start(0.0f, value, std::fabs(powerTime), true);
    if (value == 0.0f)
        power.SetValue(0.0f);
}

void TTool::OnApply(int x, int y, int step)
{
    static_cast<void>(x);
    static_cast<void>(y);
    static_cast<void>(step);
    useState = 0;
}

void TTool::AddPart(const std::string& part)
{
    static_cast<void>(part);
    ++collected;
}

ToolPoint TTool::GetHandPoint() const
{
    return handPoints.empty() ? ToolPoint{} : handPoints.front();
}

ToolList& GlobalToolList()
{
    static ToolList list;
    return list;
}

TTool* FindToolByName(const ToolList& list, const std::string& name)
{
    for (const std::unique_ptr<TTool>& tool : list) {
        if (tool && tool->id == name)
            return tool.get();
    }
    return nullptr;
}

TTool* FindToolByName(const std::string& name)
{
    return FindToolByName(GlobalToolList(), name);
}
