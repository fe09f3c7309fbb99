#include "scene/Tool.h"

#include "engine/Xml.h"

#include <cmath>

const std::string& TTool::GetName() const
{
    if (!mSubtoolNames.empty() && !mAssembled && mCurrentSubtool >= 0 &&
        static_cast<size_t>(mCurrentSubtool) < mSubtoolNames.size())
        return mSubtoolNames[static_cast<size_t>(mCurrentSubtool)];
    return mName;
}

bool TTool::IsComplete() const
{
    return mRoomOwned || mCollected >= mPartCount;
}

bool TTool::IsCompleteAfterOne() const
{
    return mRoomOwned || mCollected + 1 >= mPartCount;
}

void TTool::StartPower(float value)
{
    if (value > 0.0f)
        mPower.Start(value, 0.0f, std::fabs(mPowerTime), true);
    else
        mPower.Start(0.0f, value, std::fabs(mPowerTime), true);
}

void TTool::OnApply(int x, int y, int step)
{
    static_cast<void>(x);
    static_cast<void>(y);
    static_cast<void>(step);
    mUseState = 0;
}

void TTool::AddPart(const std::string& part)
{
    static_cast<void>(part);
    ++mCollected;
}

ToolPoint TTool::GetHandPoint() const
{
    return mHandPoints.empty() ? ToolPoint{} : mHandPoints.front();
}

ToolList& GlobalToolList()
{
    static ToolList list;
    return list;
}

TTool* FindToolByName(const ToolList& list, const std::string& name)
{
    for (const std::unique_ptr<TTool>& tool : list) {
        if (tool && tool->mName == name)
            return tool.get();
    }
    return nullptr;
}

TTool* FindToolByName(const std::string& name)
{
    return FindToolByName(GlobalToolList(), name);
}

std::vector<TToolUse>& UsedToolList()
{
    static std::vector<TToolUse> list;
    return list;
}

void TTool::LoadFromXml(const TiXmlElement* element)
{
    if (!element)
        return;
    mName = XmlGetString(element, "id");
    mSpecial = XmlGetBool(element, "special", mSpecial);
    mPartCount = XmlGetInt(element, "parts", mPartCount);
    mPowerTime = XmlGetFloat(element, "powertime", mPowerTime);
    mHandPoints.assign(1, ToolPoint{XmlGetInt(element, "handx", 0), XmlGetInt(element, "handy", 0)});
}
