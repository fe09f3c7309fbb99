// Work on a worker thread stops at its next step once it is asked to: steps
// answer the stop of their own thread's scope only (the main thread's loads
// never stop), and an image being decoded gives up at its next read of the
// file, says nothing in the log and leaves no mark in the main thread's load
// scope.
#include "support/RenderFixture.h"
#include "support/TestEnv.h"
#include "support/WorkSteps.h"

#include "engine/images/ImageFile.h"
#include "engine/files/Log.h"
#include "engine/work/SdlWorkerScope.h"
#include "engine/work/WorkStop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

// SDL_image reads a few bytes to probe an image's format before decoding it.
constexpr int kProbeReads = 32;

class WorkStopTest : public ::testing::Test
{
protected:
    void SetUp() override { mFolder = mHome.Path() + "/images/"; }

    // A picture of noise, which compresses badly: its decoder reads the
    // file in many pieces.
    std::string WriteNoisePng(const std::string& name, int side)
    {
        uint32_t seed = 12345;
        RenderFixture::WritePngFile(mFolder + name, side, side, [&seed](int, int) {
            seed = seed * 1664525u + 1013904223u;
            return Rgba{static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                        static_cast<uint8_t>(seed >> 8), 255};
        });
        return mFolder + name;
    }

    TempDataHome mHome;
    std::string mFolder;
    WorkStepCounter mSteps;
};

TEST_F(WorkStopTest, StepsAnswerTheStopOfTheirOwnThreadsScope)
{
    TWorkStop outer;
    EXPECT_FALSE(WorkStopRequested()) << "outside any scope";
    {
        const TWorkStopScope scope(outer);
        EXPECT_FALSE(WorkStopRequested());
        outer.Request();
        EXPECT_TRUE(WorkStopRequested());
        EXPECT_TRUE(WorkStopRequested()) << "it stays requested";
        bool otherThread = true;
        std::thread([&otherThread] { otherThread = WorkStopRequested(); }).join();
        EXPECT_FALSE(otherThread) << "a thread outside the scope";
        {
            TWorkStop inner;
            const TWorkStopScope nested(inner);
            EXPECT_FALSE(WorkStopRequested()) << "the innermost scope answers";
        }
        EXPECT_TRUE(WorkStopRequested()) << "the outer scope again";
    }
    EXPECT_FALSE(WorkStopRequested()) << "after the scope";
}

// The stop asked for at the first read, half-way through the reads and at
// the last read of a file of more than a thousand reads.
TEST_F(WorkStopTest, ADecodingGivesUpAtItsNextReadAndSaysNothing)
{
    const std::string path = WriteNoisePng("noise.png", 1024);
    TWorkStop neverStopped;
    long reads = 0;
    {
        const TWorkStopScope scope(neverStopped);
        SDL_Surface* whole = LoadImageSurface(path);
        ASSERT_NE(whole, nullptr);
        SDL_FreeSurface(whole);
        reads = mSteps.Steps();
    }
    ASSERT_GT(reads, 20 * kProbeReads) << "the decoder reads the file in pieces";

    for (const long stopAt : {1L, reads / 2, reads}) {
        SCOPED_TRACE(stopAt);
        TWorkStop stop;
        mSteps.Restart(&stop, stopAt);
        std::vector<std::string> lines;
        SDL_Surface* surface = nullptr;
        std::thread([&] {
            const SdlWorkerScope sdlThread;
            const TLogCapture capture(lines);
            const TWorkStopScope scope(stop);
            surface = LoadImageSurface(path);
        }).join();
        EXPECT_EQ(surface, nullptr);
        SDL_FreeSurface(surface);
        EXPECT_TRUE(stop.Requested());
        // The read that saw the stop failed and the decoder gave up: at most
        // the image loader's fixed handful of small reads that probe the
        // file's format, never the rest of the file.
        EXPECT_LE(mSteps.StepsAfterStop(), kProbeReads) << "reads after the stop";
        mSteps.ForgetStop();
        EXPECT_TRUE(lines.empty()) << lines.front();
    }
}

// A worker's load that gives nothing while the main thread loads a room
// under a load scope: the main thread's scope remembers nothing of it, so
// its own load of that file still reads it.
TEST_F(WorkStopTest, AWorkersFailedLoadLeavesNoMarkInTheMainThreadsLoadScope)
{
    const std::string path = mFolder + "later.png";
    ASSERT_TRUE(WriteTextFile(path, "\x89PNG\r\n\x1a\n not yet an image"));
    const TImageLoadScope roomLoad;
    SDL_Surface* onWorker = nullptr;
    std::vector<std::string> lines;
    std::thread([&] {
        const SdlWorkerScope sdlThread;
        const TLogCapture capture(lines);
        onWorker = LoadImageSurface(path);
    }).join();
    EXPECT_EQ(onWorker, nullptr);
    WriteNoisePng("later.png", 16);
    SDL_Surface* onMain = LoadImageSurface(path);
    EXPECT_NE(onMain, nullptr) << "the main thread's scope took the worker's failure for its own";
    SDL_FreeSurface(onMain);
}

} // namespace
