#pragma once
// A level that moves linearly from one value to another over a time.
class TFade
{
public:
    // Starts moving from the present level to target over duration seconds.
    void Start(float target, float duration);
    // Advances by dt; true when the fade completes during this call.
    bool Update(float dt);
    void SetLevel(float level) { mLevel = level; }
    float Level() const { return mLevel; }
    bool IsRunning() const { return mRunning; }

private:
    float mFrom = 0.0f;
    float mTo = 0.0f;
    float mLevel = 0.0f;
    float mDuration = 0.0f;
    float mElapsed = 0.0f;
    bool mRunning = false;
};
