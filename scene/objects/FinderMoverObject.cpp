#include "scene/objects/FinderMoverObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/files/Xml.h"

#include <tinyxml.h>

TFinderMoverObject::TFinderMoverObject()
{
    mAwayTween.done = true;
}

void TFinderMoverObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TMoverObject::LoadFromXml(element, folder);
    mTextX = XmlGetInt(element, "textx", mTextX);
    mTextY = XmlGetInt(element, "texty", mTextY);
    mTotal = XmlGetInt(element, "count", mTotal);
    mFound = XmlGetInt(element, "curcount", mFound);
    mMoveWhenComplete = XmlGetBool(element, "movewhencomplete", mMoveWhenComplete);
    mAwayTime = XmlGetFloat(element, "awaytime", mAwayTime);
    // Clicks never step a finder.
    mOnClick = false;
}

std::string TFinderMoverObject::CounterText() const
{
    return std::to_string(mFound) + "/" + std::to_string(mTotal);
}

void TFinderMoverObject::PlaceCounter()
{
    mCounterText->SetPosition(GetX() + static_cast<float>(mTextX), GetY() + static_cast<float>(mTextY), true);
}

void TFinderMoverObject::RefreshCounter()
{
    for (const auto& child : Children()) {
        if (child->GetKind() == kTextKind) {
            mCounterText = child.get();
            mCounterText->SetText(CounterText());
            PlaceCounter();
            return;
        }
    }
}

void TFinderMoverObject::OnFirstEnter()
{
    TObject::OnFirstEnter();
    RefreshCounter();
}

bool TFinderMoverObject::Update(float dt)
{
    TMoverObject::Update(dt);
    if (!Children().empty()) {
        TObject* first = Children().front().get();
        mCounterText = first->GetKind() == kTextKind ? first : nullptr;
    }
    if (mCounterText)
        PlaceCounter();
    if (mMoveWhenComplete && mAwayTween.running && mAwayTween.Update(dt))
        Start(0, 0, 0);
    return false;
}

// The mover's own state is kept with the count: a finder saved in the
// middle of a step goes on to its point and reports the arrival, and its
// next step leaves from the point it stands on.
void TFinderMoverObject::SaveState(TBaseBuffer& buffer)
{
    TMoverObject::SaveState(buffer);
    SaveInt32(buffer, mFound);
}

void TFinderMoverObject::LoadState(TBaseBuffer& buffer)
{
    TMoverObject::LoadState(buffer);
    mFound = LoadInt32(buffer);
    RefreshCounter();
}
