/*
 * Carries an object round an ellipse by advancing an angle and turning it into whole-pixel
 * coordinates. ArcMotion holds the path and the clock and knows nothing of the object;
 * TArcMoverObject fills it from XML, starts its runs, and on each Update of a running motion
 * copies the coordinates to the object and reports once the last lap has ended. The path, the lap
 * time and the loop count are not part of the saved state, so LoadFromXml has to come before
 * LoadState.
 */
#include "scene/objects/ArcMoverObject.h"

#include "engine/draw/Angles.h"
#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"
#include "scene/SceneCoordinate.h"
#include "sound/SoundManager.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

// The path's rectangle lies within the scene's range.
int Bounded(int value)
{
    return std::clamp(value, -kMaxScenePixel, kMaxScenePixel);
}

// std::fmod of an infinite angle is NaN, which would spoil the coordinates worked out from it.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

// ---- ArcMotion -----------------------------------------------------------------

void ArcMotion::Start(int rx, int ry, int rw, int rh, float startDeg, float sweepDeg, float seconds,
                      bool turnClockwise, bool play, int loopCount)
{
    rectX = Bounded(rx);
    rectY = Bounded(ry);
    rectW = Bounded(rw);
    rectH = Bounded(rh);
    clockwise = turnClockwise;
    startAngle = Finite(startDeg);
    sweepAngle = Finite(sweepDeg);
    // std::fmod keeps the sign, so -90 stays -90 here and the next step makes it 270.
    angle = std::fmod(startAngle, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    elapsed = 0.0f;
    time = seconds;
    loop = loopCount;
    centreX = rectX + rectW / 2;
    centreY = rectY + rectH / 2;
    running = false;
    // The path starts at the start angle: a motion that ends before it has
    // moved leaves the object there.
    PlaceAtAngle();
    if (play) {
        running = true;
        finished = false;
        laps = 0;
        elapsed = 0.0f;
    }
}

float ArcMotion::Radius(float degrees) const
{
    const float a = 0.5f * static_cast<float>(std::max(std::abs(rectW), std::abs(rectH)));
    const float b = 0.5f * static_cast<float>(std::min(std::abs(rectW), std::abs(rectH)));
    if (a <= 0.0f)
        return 0.0f;
    // Polar form of the ellipse about its centre. For a 200 by 100 rectangle a is 100, b is 50 and
    // e2 is 0.75: at 0 degrees the result is 50 / sqrt(0.25) = 100, at 90 degrees it is 50.
    const float c = std::cos(degrees * kDegToRad);
    if (b <= 0.0f) {
        // A flat rectangle: the ellipse is its horizontal middle line, met
        // only at its two ends.
        return std::fabs(std::fabs(c) - 1.0f) < 1e-6f ? a : 0.0f;
    }
    const float e2 = 1.0f - (b * b) / (a * a);
    return b / std::sqrt(1.0f - e2 * c * c);
}

void ArcMotion::PlaceAtAngle()
{
    const float r = Radius(angle);
    const float phi = angle * kDegToRad;
    // Both terms are subtracted because screen y grows downwards: angle 0 lies to the left, 90 at
    // the top, and a growing angle turns clockwise.
    x = static_cast<int>(static_cast<float>(centreX) - std::cos(phi) * r);
    y = static_cast<int>(static_cast<float>(centreY) - std::sin(phi) * r);
}

bool ArcMotion::Update(float dt)
{
    // Written as a negated test so that a NaN time ends the motion as well. A time of 0 or less
    // also stops here, which keeps the divisions by time below from ever seeing 0.
    if (!(elapsed < time) || !running) {
        running = false;
        finished = true;
        return true;
    }
    if (clockwise) {
        // sweepAngle serves as the angle to end at, not as a width. From 300 to 30 the difference
        // is -270, so the lap covers 90 degrees; equal angles give no movement.
        float d = sweepAngle - startAngle;
        if (d < 0.0f)
            d += 360.0f;
        angle += d * dt / time;
    } else {
        float d = startAngle - sweepAngle;
        if (d < 0.0f)
            d += 360.0f;
        angle -= d * dt / time;
    }
    angle = std::fmod(angle, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which is brought back to 0
    // here, as is NaN.
    if (!(angle >= 0.0f && angle < 360.0f))
        angle = 0.0f;
    PlaceAtAngle();
    elapsed += dt;
    if (elapsed < time)
        return false;
    ++laps;
    // With loop 3 the first two laps restart the clock and the third finishes; 0 gives one lap,
    // like 1. Only the elapsed time is reset, so the next lap goes on from the angle reached.
    if (loop == -1 || laps < loop) {
        running = true;
        finished = false;
        elapsed = 0.0f;
    } else {
        running = false;
        finished = true;
    }
    return true;
}

void ArcMotion::SaveState(TBaseBuffer& buffer) const
{
    SaveScaled(buffer, angle);
    SaveScaled(buffer, elapsed);
    SaveBool(buffer, running);
    SaveBool(buffer, finished);
}

void ArcMotion::LoadState(TBaseBuffer& buffer)
{
    angle = LoadScaled(buffer);
    elapsed = LoadScaled(buffer);
    running = LoadBool(buffer);
    finished = LoadBool(buffer);
    // The laps done are read after the motion (TArcMoverObject::LoadState).
    laps = 0;
    // The negated comparisons also catch NaN, which a plain "less than 0" would let through.
    if (!(angle >= 0.0f && angle < 360.0f))
        angle = 0.0f;
    if (!(elapsed >= 0.0f))
        elapsed = 0.0f;
}

// ---- TArcMoverObject -----------------------------------------------------------

void TArcMoverObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    const int rx = XmlGetInt(element, "rectX", 0);
    const int ry = XmlGetInt(element, "rectY", 0);
    const int rw = XmlGetInt(element, "rectW", 0);
    const int rh = XmlGetInt(element, "rectH", 0);
    const float startDeg = XmlGetFloat(element, "startAngle", 0.0f);
    const float sweepDeg = XmlGetFloat(element, "sweepAngle", 0.0f);
    const float seconds = XmlGetFloat(element, "time", 0.0f);
    const bool turnClockwise = XmlGetBool(element, "clockwise", true);
    const bool play = XmlGetBool(element, "play", false);
    mPlaySound = XmlGetString(element, "play_sound", "");
    const int loopCount = XmlGetInt(element, "loop", 1);
    mMotion.Start(rx, ry, rw, rh, startDeg, sweepDeg, seconds, turnClockwise, play, loopCount);
    // The motion is already running at this point; this call is what adds the sound.
    if (play)
        Start(0, 0, 0);
}

bool TArcMoverObject::Update(float dt)
{
    TObject::Update(dt);
    if (mMotion.running) {
        mMotion.Update(dt);
        // The object is moved before the reactions are reported, so they find it at its final
        // place. The report comes once per run, since a finished motion is no longer running on
        // the next frame.
        TObject::SetPosition(static_cast<float>(mMotion.x), static_cast<float>(mMotion.y), true);
        if (mMotion.finished)
            ReportEventReactions(0);
    }
    return false;
}

void TArcMoverObject::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    // The angle is left alone, so starting again continues from where the last run ended instead
    // of jumping back to the start angle.
    mMotion.running = true;
    mMotion.finished = false;
    mMotion.laps = 0;
    mMotion.elapsed = 0.0f;
    if (!mPlaySound.empty()) {
        if (TGameSpace* top = TopSpace())
            top->PlaySound(mPlaySound);
    }
}

void TArcMoverObject::Stop(int step, int px, int py)
{
    TObject::Stop(step, px, py);
    if (!mPlaySound.empty())
        TSoundManager::Instance()->StopSound(mPlaySound);
}

// The laps done in the run follow the motion, so a run of several laps saved
// part way ends, and reports, after the laps it had left.
void TArcMoverObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    mMotion.SaveState(buffer);
    SaveInt32(buffer, mMotion.laps);
}

void TArcMoverObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mMotion.LoadState(buffer);
    // With loop 3 the counts 0 to 3 are kept, while -1 or 4 becomes 0. An endless loop accepts any
    // count that is not negative.
    const int32_t laps = LoadInt32(buffer);
    // A damaged count starts the run's laps afresh.
    mMotion.laps = laps >= 0 && (mMotion.loop < 0 || laps <= std::max(mMotion.loop, 1)) ? laps : 0;
}
