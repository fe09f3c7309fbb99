#pragma once
// The application object: start-up measurements and the holder of the 16 ms
// task that updates the windows.
#include "engine/app/Timer.h"

#include <cstdint>
#include <memory>

// The application task: runs the host's window update about every 16 ms
// with the time since its previous run.
class TMyAppTask : public TMyTask
{
public:
    // previousRun: the tick count the first run measures from.
    explicit TMyAppTask(uint32_t previousRun);
    bool Run() override;

    uint32_t mPreviousRun = 0;
    float mLastStep = 0.0f;
};

// The application object's engine part; the program derives its application
// object from it (with its listener bases).
class TGameAppBase
{
public:
    // Measures the desktop and logs it; the real size starts as the design size.
    TGameAppBase();
    virtual ~TGameAppBase();
    TGameAppBase(const TGameAppBase&) = delete;
    TGameAppBase& operator=(const TGameAppBase&) = delete;

    virtual void Hook() {}
    // Creates the application task on the first call, then runs it when due.
    virtual void Update();

    TMyAppTask* Task() const { return mTask.get(); }

private:
    std::unique_ptr<TMyAppTask> mTask;
};
