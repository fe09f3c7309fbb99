#pragma once
// A four-phase pulse A -> B -> C -> B -> A; the output is tween.current.
#include "engine/motion/Tween.h"

#include <vector>

class BlinkValue
{
public:
    struct Phase
    {
        float from = 0.0f;
        float to = 0.0f;
    };

    BlinkValue();

    // A = start value, B = middle value, C = peak value; each phase lasts
    // |seconds|.
    void Start(float startA, float middleB, float peakC, float seconds);
    // The same, playing loopCount cycles (-1 for ever).
    void Start(float startA, float middleB, float peakC, float seconds, int loopCount);
    // Advances by dt; answers finished.
    bool Update(float dt);
    float Value() const { return tween.current; }

    template <class Buffer> void Save(Buffer& buffer) const;
    template <class Buffer> void Load(Buffer& buffer);

    std::vector<Phase> phases;
    std::vector<float> phaseDurations;
    int phase = 0;
    int cycles = 0;
    // Cycles to play; -1 for ever.
    int loops = 1;
    float startValue = 0.0f;
    float peakValue = 0.0f;
    float middleValue = 0.0f;
    // 0 tweening, 1 holding, 3 not started.
    int state = 3;
    float duration = 0.0f;
    bool finished = true;
    // Seconds to hold after each phase.
    float hold = 0.0f;
    float holdElapsed = 0.0f;
    // Stop once the peak is reached.
    bool stopAtPeak = false;
    Tween tween;
    float startDelay = 0.0f;
    bool active = false;

private:
    void StartPhase();
};

template <class Buffer>
void BlinkValue::Save(Buffer& buffer) const
{
    SaveInt32(buffer, phase);
    SaveInt32(buffer, cycles);
    SaveInt32(buffer, loops);
    SaveScaled(buffer, startValue);
    SaveScaled(buffer, peakValue);
    SaveScaled(buffer, middleValue);
    SaveInt32(buffer, state);
    SaveScaled(buffer, holdElapsed);
    SaveScaled(buffer, duration);
    SaveScaled(buffer, hold);
    SaveBool(buffer, finished);
    SaveBool(buffer, stopAtPeak);
    tween.Save(buffer);
    SaveInt32(buffer, static_cast<int32_t>(phases.size()));
    for (const Phase& p : phases) {
        SaveScaled(buffer, p.from);
        SaveScaled(buffer, p.to);
    }
}

template <class Buffer>
void BlinkValue::Load(Buffer& buffer)
{
    phase = LoadInt32(buffer);
    cycles = LoadInt32(buffer);
    loops = LoadInt32(buffer);
    startValue = LoadScaled(buffer);
    peakValue = LoadScaled(buffer);
    middleValue = LoadScaled(buffer);
    state = LoadInt32(buffer);
    holdElapsed = LoadScaled(buffer);
    duration = LoadScaled(buffer);
    hold = LoadScaled(buffer);
    finished = LoadBool(buffer);
    stopAtPeak = LoadBool(buffer);
    tween.Load(buffer);
    phases.clear();
    const int32_t count = LoadInt32(buffer);
    if (count > 0 && count <= kMaxSavedListItems) {
        for (int32_t i = 0; i < count; ++i) {
            Phase p;
            p.from = LoadScaled(buffer);
            p.to = LoadScaled(buffer);
            phases.push_back(p);
        }
    }
    // The phase durations are not saved: every phase lasts the saved duration.
    phaseDurations.assign(phases.size(), duration);
}
