#include "scene/objects/ShutterObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Xml.h"
#include "scene/objects/CadrObject.h"

#include <tinyxml.h>

namespace {

constexpr float kSlideSeconds = 0.2f;
constexpr float kBallSeconds = 0.4f;

} // namespace

void TShutterObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mShutterOffset = XmlGetInt(element, "shutter_offset", mShutterOffset);
    mBallOffset = XmlGetInt(element, "ball_offset", mBallOffset);
}

void TShutterObject::FindBall()
{
    mBall = dynamic_cast<TCadrObject*>(FindChild("sh_ball"));
}

void TShutterObject::OnShow()
{
    TObject::OnShow();
    FindBall();
}

void TShutterObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    // A start that comes before the first show finds the ball itself.
    if (!mBall)
        FindBall();
    mState = 1;
    // Moves run on the raw position, so the owner's offset never adds up.
    const int x0 = static_cast<int>(RawX());
    const int y0 = static_cast<int>(RawY());
    mMove.Start(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x0 - mShutterOffset),
                static_cast<float>(y0), kSlideSeconds, 0.0f, 0, false);
}

bool TShutterObject::Update(float dt)
{
    TObject::Update(dt);
    if (mState == 0 || mState == 3)
        return false;
    const bool finished = mMove.Update(dt);
    const int mx = static_cast<int>(mMove.currentX);
    const int my = static_cast<int>(mMove.currentY);
    if (mState == 1) {
        SetPosition(static_cast<float>(mx), static_cast<float>(my), false);
        if (finished) {
            ReportEventReactions(1);
            mState = 2;
            int bx = 0, by = 0;
            if (mBall) {
                mBall->Activate();
                bx = static_cast<int>(mBall->RawX());
                by = static_cast<int>(mBall->RawY());
            }
            // Without a ball the second stage only keeps its time.
            mMove.Start(static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bx),
                        static_cast<float>(by + mBallOffset), kBallSeconds, 0.0f, 0, false);
        }
    } else if (mState == 2) {
        if (mBall)
            mBall->SetPosition(static_cast<float>(mx), static_cast<float>(my), true);
        if (finished) {
            if (mBall)
                mBall->Deactivate();
            mState = 3;
            ReportEventReactions(0);
        }
    }
    return false;
}

void TShutterObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    buffer.WriteByte(mState);
    mMove.Save(buffer);
}

void TShutterObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mState = buffer.ReadByte();
    if (mState > 3)
        mState = 0;
    mMove.Load(buffer);
    // The ball's place is not in its own state: an open shutter shows it at
    // the end of its way down, a moving one where the move has got to.
    if (!mBall)
        FindBall();
    PlaceBall();
}

void TShutterObject::PlaceBall()
{
    if (!mBall || (mState != 2 && mState != 3))
        return;
    const float bx = mState == 3 ? mMove.toX : mMove.currentX;
    const float by = mState == 3 ? mMove.toY : mMove.currentY;
    mBall->SetPosition(static_cast<float>(static_cast<int>(bx)), static_cast<float>(static_cast<int>(by)), true);
}
