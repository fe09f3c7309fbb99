#include "scene/objects/CadrItemsObject.h"

#include "engine/BufferBin.h"
#include "engine/SaveStream.h"
#include "engine/Xml.h"

#include <tinyxml.h>

TCadrItemsObject::TCadrItemsObject()
{
    mFrameTween.done = true;
}

void TCadrItemsObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mFrameTime = XmlGetFloat(element, "speed", mFrameTime);
    mLoopCount = XmlGetInt(element, "count", mLoopCount);
    mShowOnFirstEnter = XmlGetBool(element, "dovisibleonfirstenter", mShowOnFirstEnter);
    mCurrentChild = 0;
}

void TCadrItemsObject::ShowOnly(int index)
{
    int i = 0;
    for (const auto& child : Children())
        child->SetVisible(i++ == index);
}

void TCadrItemsObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    mActive = true;
    mLoopsDone = 0;
    mFrameTween.Init(mFrameTime);
    ShowOnly(mCurrentChild);
}

void TCadrItemsObject::Stop(int step, int px, int py)
{
    TObject::Stop(step, px, py);
    mActive = false;
}

bool TCadrItemsObject::Update(float dt)
{
    if (!mActive)
        return false;
    TObject::Update(dt);
    if (!mFrameTween.Update(dt))
        return false;
    ++mCurrentChild;
    if (mCurrentChild >= static_cast<int>(Children().size())) {
        ++mLoopsDone;
        mCurrentChild = 0;
        if (mLoopsDone == mLoopCount && mLoopCount != -1) {
            mFrameTween.SetValue(0.0f);
            mActive = false;
            ReportEventReactions(0);
            return false;
        }
    }
    mFrameTween.Init(mFrameTime);
    ShowOnly(mCurrentChild);
    return false;
}

void TCadrItemsObject::Draw(float parentAlpha)
{
    if (visible)
        TObject::Draw(parentAlpha);
}

void TCadrItemsObject::OnFirstEnter()
{
    if (IsActive())
        Start(0, 0, 0);
    else if (mShowOnFirstEnter)
        ShowOnly(mCurrentChild);
}

void TCadrItemsObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, mCurrentChild);
}

void TCadrItemsObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mCurrentChild = LoadInt32(buffer);
    if (mCurrentChild < 0 || mCurrentChild >= static_cast<int>(Children().size()))
        mCurrentChild = 0;
    if (mActive)
        Start(0, 0, 0);
}
