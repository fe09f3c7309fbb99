#pragma once
// Short-lived decorations drawn over a scene to guide the player: the blink
// hint (a spinning, pulsing glint), the hidden-object hint (rising sparkles
// over an object's rectangle) and the back-arrow hint. Each is owned by its
// object or room, updated with dt, drawn with its own alpha, and reports
// through its finished flag when it may go.
#include "engine/motion/BlinkValue.h"
#include "engine/draw/DrawObject.h"
#include "engine/motion/MoveTween.h"
#include "engine/draw/StaticImage.h"
#include "engine/draw/TimedDrawList.h"
#include "engine/motion/Tween.h"

#include <string>

class EffectBlink : public DrawObject
{
public:
    // Centred at (x, y); waits a random 0..maxStartDelay seconds, then grows
    // and fades in over duration, shrinks and fades out over another,
    // turning half a turn.
    EffectBlink(int x, int y, float duration, const std::string& texture, float maxStartDelay);

    bool Update(float dt) override;
    bool IsFinished() const override;
    void Draw(float parentAlpha) override;
    virtual void DrawEffect();

    bool Started() const { return mStarted; }

    StaticImage image;
    Tween spin;
    BlinkValue pulseA; // scale
    BlinkValue pulseB; // alpha
    float startDelay = 0.0f;
    float duration = 0.0f;

private:
    void Begin();
    bool mStarted = false;
};

// One sparkle of the hidden-object hint.
class TEffectRoomXoItemHint : public DrawObject
{
public:
    TEffectRoomXoItemHint(int x, int y);

    bool Update(float dt) override;
    void Draw(float parentAlpha) override;
    virtual void DrawEffect();

    StaticImage image;
    BlinkValue scalePulse;
    BlinkValue alphaPulse;
    MoveTween rise;
    int originX = 0;
    int originY = 0;
    float startDelay = 0.0f;
    float elapsed = 0.0f;
    bool riseStarted = false;
};

// Sparkles rising over an object's rectangle, 15 per 100 x 100, until the
// owner removes the hint.
class TEffectRoomXoHint : public DrawObject
{
public:
    TEffectRoomXoHint(int left, int top, int right, int bottom);

    bool Update(float dt) override;
    void Draw(float parentAlpha) override;
    virtual void DrawEffect();

    int SparkleCount() const { return static_cast<int>(sparkles.Entries().size()); }

    TimedDrawList sparkles;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int limit = 0;
};

// A gently pulsing arrow shown for |lifetime| seconds.
class TEffectBackHint : public DrawObject
{
public:
    TEffectBackHint(int x, int y, const std::string& texture, float lifetime);

    bool Update(float dt) override;
    void Draw(float parentAlpha) override;
    virtual void DrawEffect();

    StaticImage image;
    BlinkValue pulse;
    Tween life;
};

// The room's tip display. It works only on a hidden-object profile with tips
// switched on and a tip window, which this program never creates.
void ShowTip(const std::string& textKey);
