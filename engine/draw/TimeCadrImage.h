#pragma once
// TTimeCadrImage: a frame sheet whose steps each last their own time.
#include "engine/draw/CadrImage.h"
#include "engine/app/Timer.h"

#include <vector>

class TTimeCadrImage : public TCadrImage
{
public:
    TTimeCadrImage() = default;
    ~TTimeCadrImage() override = default;

    // Shows the next frame whenever the current step's time has run out;
    // true once the loops are done (or when not playing).
    bool Update(float dt) override;
    void Load(TBaseBuffer& buffer) override;
    // Plays loops passes over the step times (-1 for ever) from frame 0.
    void Play(int loopCount) override;
    void Stop() override;
    void Save(TBaseBuffer& buffer) const override;
    // The element's "ctime": comma-separated seconds, one per step.
    virtual void LoadTimes(const TiXmlElement* element);

    int StepIndex() const { return stepIndex; }

    std::vector<float> stepTimes;
    int stepIndex = 0;
    TTimer stepTimer;
    bool timePlaying = false;
    int timeFrame = 0;
    int loopsLeft = 1;

private:
    // Starts the step timer for the current step when its time is above 0.
    void StartStepTimer();
    float CurrentStepTime() const;
};
