// The sound device opened ahead of time, given up while its opening is held
// (a sound server that doesn't answer): the log says why. Out of time with
// the player going on, the game says it plays without sound; at a quit
// nobody plays on, so the opening is said to be given up for the quit, even
// where its own patience ran out while the quit waited. Either way the
// worker counts as busy while it is held and not once it came back.
#include "engine/app/EngineGlobals.h"
#include "engine/files/Log.h"
#include "engine/work/WorkerWait.h"
#include "sound/OpenALDevice.h"
#include "support/HangGuard.h"
#include "support/TestEnv.h"
#include "support/WorkerGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kNoSoundInTime = "Cannot open the sound device in time, playing without sound";
const char* const kGivenUpForQuit = "quit: the sound device still opening is given up";

struct GiveUpCase
{
    const char* name;
    // A quit was asked for when the main thread looks for the device.
    bool quit;
};

const GiveUpCase kCases[] = {
    {"OutOfTime", false},
    {"AtAQuitOutOfTimeToo", true},
};

// A gate for the whole process: the worker may reach it after its test.
WorkerGate& Gate()
{
    static WorkerGate* gate = new WorkerGate();
    return *gate;
}

void HoldOffMainThread()
{
    if (!OnMainThread())
        Gate().Hold([](int held) { return held == 0; });
}

size_t Count(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

class DeviceOpenAheadTest : public ::testing::TestWithParam<GiveUpCase>
{
protected:
    void TearDown() override
    {
        TAlSoundDevice::SetOpenHookForTests(nullptr);
        TAlSoundDevice::SetOpenPatienceForTests(TAlSoundDevice::kOpenPatience);
        Gate().Open();
        Globals().mQuit = false;
        ForgetQuitAsked();
        TAlSoundDevice::DestroyInstance();
    }

    TempDataHome mHome;
};

TEST_P(DeviceOpenAheadTest, TheLogSaysWhyTheDeviceWasGivenUp)
{
    const GiveUpCase& c = GetParam();
    const HangGuard deadline(std::string("the sound device given up: ") + c.name, std::chrono::minutes(5));
    WaitUntilNoAbandonedWorkerIsBusy();
    TAlSoundDevice::DestroyInstance();
    Gate().Close();
    TAlSoundDevice::SetOpenHookForTests(&HoldOffMainThread);
    // Over as soon as the main thread looks: the held worker has not
    // answered by then.
    TAlSoundDevice::SetOpenPatienceForTests(std::chrono::milliseconds(0));
    TAlSoundDevice::OpenInBackground();
    Gate().WaitHeld();
    Globals().mQuit = c.quit;

    std::vector<std::string> lines;
    {
        const TLogCapture capture(lines);
        EXPECT_FALSE(TAlSoundDevice::Instance()->HasContext());
    }
    EXPECT_EQ(Count(lines, kNoSoundInTime), c.quit ? 0u : 1u);
    EXPECT_EQ(Count(lines, kGivenUpForQuit), c.quit ? 1u : 0u);
    EXPECT_EQ(AbandonedWorkersStillBusy(), 1u);

    // The worker answers late: the device stays given up, and the worker
    // is no longer busy.
    Gate().Open();
    WaitUntilNoAbandonedWorkerIsBusy();
    EXPECT_FALSE(TAlSoundDevice::Instance()->HasContext());
}

INSTANTIATE_TEST_SUITE_P(Ways, DeviceOpenAheadTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GiveUpCase>& info) { return std::string(info.param.name); });

} // namespace
