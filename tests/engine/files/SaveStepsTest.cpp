// What the quit's end watch counts of a save: every call a save makes on
// the disk is a step of its own once it returns (a disk slow at every call
// is never taken for one that does not answer), and once the saves are
// closed nothing more begins: a save handed over after that leaves no file
// and no temporary file, and is named as not written.
#include "engine/files/BufferBin.h"
#include "engine/files/SaveWriter.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace save_steps {

namespace fs = std::filesystem;

namespace {

std::mutex gSeenGuard;
// Each call the hook was asked for, with the steps counted at that moment.
std::vector<std::pair<SaveCall, uint64_t>> gSeen;

int Record(SaveCall call, const std::string&)
{
    std::lock_guard<std::mutex> lock(gSeenGuard);
    gSeen.emplace_back(call, SaveSteps());
    return 0;
}

class SaveStepsTest : public ::testing::Test
{
protected:
    void TearDown() override { SetSaveCallHookForTests(nullptr); }
    std::string UserPath(const std::string& name) const { return home.UserFolder() + "/" + name; }
    TempDataHome home;
};

TEST_F(SaveStepsTest, EveryCallOfASaveIsAStepWhenItReturns)
{
    {
        std::lock_guard<std::mutex> lock(gSeenGuard);
        gSeen.clear();
    }
    SetSaveCallHookForTests(&Record);
    const uint64_t before = SaveSteps();
    TBufferBin out;
    out.WriteInt(5);
    ASSERT_TRUE(out.Save("user:steps.dat", true, kSaveCrcSeed));
    SetSaveCallHookForTests(nullptr);
    const uint64_t after = SaveSteps();

    std::vector<SaveCall> calls;
    std::lock_guard<std::mutex> lock(gSeenGuard);
    for (const auto& seen : gSeen)
        calls.push_back(seen.first);
    const std::vector<SaveCall> expected = {SaveCall::Open,   SaveCall::Truncate,   SaveCall::Write,      SaveCall::Fsync,
                                            SaveCall::Rename, SaveCall::FolderOpen, SaveCall::FolderFsync};
    EXPECT_EQ(calls, expected);
    // Between two calls the one before came back and was counted (the lock
    // after the open is a step too).
    for (size_t i = 1; i < gSeen.size(); ++i)
        EXPECT_GT(gSeen[i].second, gSeen[i - 1].second) << "call " << i;
    ASSERT_FALSE(gSeen.empty());
    EXPECT_GT(after, gSeen.back().second);
    EXPECT_GE(after - before, expected.size());
}

// In a copy of the process: closing the saves is for good.
TEST_F(SaveStepsTest, NothingBeginsOnceTheSavesAreClosed)
{
    std::fflush(nullptr);
    const pid_t copy = fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        StartSaveWriter();
        TBufferBin first;
        first.WriteInt(1);
        first.Save("user:before.dat", true, kSaveCrcSeed);
        DrainSaves();
        const uint64_t mark = SaveOutcomeMark();
        CloseSaves();
        TBufferBin late;
        late.WriteInt(2);
        late.Save("user:late.dat", true, kSaveCrcSeed);
        TBufferBin direct;
        direct.WriteInt(3);
        const bool written = WriteSaveFile(UserPath("direct.dat"), "user:direct.dat", direct.Data());
        DrainSaves();
        std::vector<std::string> lost = SavesNotWrittenSince(mark);
        std::sort(lost.begin(), lost.end());
        const bool ok = fs::exists(UserPath("before.dat")) && !fs::exists(UserPath("late.dat")) &&
                        !fs::exists(UserPath("late.dat.tmp")) && !written && !fs::exists(UserPath("direct.dat")) &&
                        !fs::exists(UserPath("direct.dat.tmp")) && SavesUnderWay() == 0 &&
                        lost == std::vector<std::string>{"user:direct.dat", "user:late.dat"};
        StopSaveWriter();
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(copy, &status, 0), copy);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace save_steps
