/*
 * Animates the small effects drawn over a scene: blinks, rising sparkles, a rectangle filled with
 * such sparkles, and a pulsing back arrow. A constructor prepares the image, Update advances the
 * timers and returns true once the effect has ended, and Draw shows the values Update left. Blinks
 * and sparkles wait out a random delay and draw nothing until then. The sparkle rectangle has no
 * end of its own.
 */
#include "scene/SceneEffects.h"

#include <cmath>
#include <cstdlib>

#include "engine/draw/Angles.h"
#include "engine/text/StringUtils.h"

namespace {

// A pulse from a up to b and back to a, each way taking seconds, once.
void StartUpAndDown(BlinkValue& pulse, float a, float b, float seconds)
{
    pulse.Start(a, (a + b) * 0.5f, b, seconds * 0.5f, 1);
}

} // namespace

EffectBlink::EffectBlink(int x, int y, float durationIn, const std::string& texture, float maxStartDelay)
    : duration(durationIn)
{
    image.SetImage(texture);
    image.SetPosition(x, y, true);
    startDelay = RandomFloat(0.0f, maxStartDelay);
    // A maximum delay of 0 lands here, so such a blink is visible without waiting for an Update.
    if (startDelay == 0.0f)
        Begin();
}

void EffectBlink::Begin()
{
    mStarted = true;
    // The quotient stays below 1, so the starting angle runs from 0 to just under 179 degrees, in
    // radians.
    const float a = static_cast<float>(std::rand() % 32767) / 32767.0f * 179.0f * kDegToRad;
    spin.Start(a, a + kPi, duration, true);
    StartUpAndDown(pulseA, 0.0f, 1.0f, duration);
    StartUpAndDown(pulseB, 0.0f, 1.0f, duration);
}

bool EffectBlink::Update(float dt)
{
    if (!mStarted) {
        startDelay -= dt;
        if (startDelay > 0.0f)
            return false;
        Begin();
    }
    spin.Update(dt);
    pulseA.Update(dt);
    pulseB.Update(dt);
    // The opacity pulse decides the end; the size pulse was started with the same duration.
    finished = pulseB.finished;
    return finished;
}

bool EffectBlink::IsFinished() const
{
    return mStarted && pulseB.finished;
}

void EffectBlink::Draw(float parentAlpha)
{
    static_cast<void>(parentAlpha);
    DrawEffect();
}

void EffectBlink::DrawEffect()
{
    if (!mStarted)
        return;
    image.alpha = pulseB.Value();
    image.SetAngle(spin.current);
    image.SetScale(pulseA.Value());
    image.Draw(1.0f);
}

TEffectRoomXoItemHint::TEffectRoomXoItemHint(int x, int y) : originX(x), originY(y)
{
    image.SetImage("textures/effect/particles");
    image.SetSourceRect(32.0f, 64.0f, 32.0f, 32.0f);
    startDelay = RandomFloat(0.0f, 1.0f);
    rise.SetPosition(x, y);
}

bool TEffectRoomXoItemHint::Update(float dt)
{
    elapsed += dt;
    if (elapsed < startDelay)
        return false;
    // Runs once, on the first update past the delay; starting again would throw the sparkle back
    // to its origin.
    if (!riseStarted) {
        riseStarted = true;
        // The end lies 50 to 99 pixels below the origin's y value: from 300 it falls between 201
        // and 250.
        const float endY = static_cast<float>(originY - 50 - std::rand() % 50);
        rise.Start(static_cast<float>(originX), static_cast<float>(originY), static_cast<float>(originX), endY,
                   2.5f, 0.0f, 0, false);
        StartUpAndDown(scalePulse, 0.2f, 1.0f, 1.0f);
        StartUpAndDown(alphaPulse, 1.0f, 0.5f, 1.0f);
    }
    scalePulse.Update(dt);
    alphaPulse.Update(dt);
    rise.Update(dt);
    finished = alphaPulse.finished;
    return finished;
}

void TEffectRoomXoItemHint::Draw(float parentAlpha)
{
    static_cast<void>(parentAlpha);
    DrawEffect();
}

void TEffectRoomXoItemHint::DrawEffect()
{
    if (!riseStarted)
        return;
    image.SetPosition(rise.currentX, rise.currentY, true);
    image.alpha = alphaPulse.Value();
    image.SetScale(scalePulse.Value());
    image.Draw(1.0f);
}

TEffectRoomXoHint::TEffectRoomXoHint(int leftIn, int topIn, int rightIn, int bottomIn)
    : left(leftIn), top(topIn), right(rightIn), bottom(bottomIn)
{
    // Update adds sparkles made with a bare new, so the list has to own them.
    sparkles.ownsObjects = true;
    const double area = static_cast<double>(right - left) * static_cast<double>(bottom - top);
    // This comes to 0.0015 sparkles per square pixel: 200 by 100 gives 30. An empty or reversed
    // rectangle gets 0, which also keeps Update from taking a remainder by zero.
    limit = right > left && bottom > top ? static_cast<int>((area * 100.0 / 10000.0) * 15.0 / 100.0) : 0;
}

bool TEffectRoomXoHint::Update(float dt)
{
    // At most one sparkle is added per update, so the rectangle fills gradually and ended sparkles
    // are replaced one at a time.
    if (SparkleCount() < limit) {
        const int px = left + std::rand() % (right - left);
        const int py = top + std::rand() % (bottom - top);
        sparkles.Add(0.0f, new TEffectRoomXoItemHint(px, py));
    }
    sparkles.Update(dt);
    return false;
}

void TEffectRoomXoHint::Draw(float parentAlpha)
{
    static_cast<void>(parentAlpha);
    DrawEffect();
}

void TEffectRoomXoHint::DrawEffect()
{
    sparkles.Draw();
}

TEffectBackHint::TEffectBackHint(int x, int y, const std::string& texture, float lifetime)
{
    image.SetImage(texture);
    image.SetPosition(x, y, true);
    pulse.Start(1.0f, 0.95f, 0.9f, 1.0f, -1);
    // The sign of the lifetime is dropped, so -6 lasts as long as 6. This timer alone ends the
    // effect; the pulse has no say in it.
    life.Start(0.0f, 1.0f, std::fabs(lifetime), true);
}

bool TEffectBackHint::Update(float dt)
{
    life.Update(dt);
    pulse.Update(dt);
    image.SetScale(pulse.Value());
    finished = life.done;
    return finished;
}

void TEffectBackHint::Draw(float parentAlpha)
{
    static_cast<void>(parentAlpha);
    DrawEffect();
}

void TEffectBackHint::DrawEffect()
{
    image.alpha = 1.0f;
    image.Draw(1.0f);
}

void ShowTip(const std::string& textKey)
{
    static_cast<void>(textKey);
}
