// A map preview being made on a worker whose work is asked to stop ends at
// its next step, wherever that is (reading the description, decoding an
// image, building the id map or the palette, composing the box): it gives
// no preview at all, never a half-made one, says nothing in the log, leaves
// its loader empty, and the loader makes the whole preview afterwards.
#include "CollidingPicture.h"
#include "PictureEnv.h"
#include "support/TestEnv.h"
#include "support/WorkSteps.h"

#include "engine/files/Log.h"
#include "engine/work/WorkStop.h"
#include "game/ColorByNumber.h"
#include "game/PicturePreview.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An image being decoded gives up within the piece of the file it is
// reading, whose reads SDL_image and libpng make whatever they get: at most
// the 256 three-byte reads of a palette, besides the few reads that probe the
// image's format. Against the thousands of steps of a whole preview.
constexpr int kMostStepsAfterStop = 300;

class PreviewStopTest : public ::testing::Test
{
protected:
    // Makes the preview under a stop asked for at the given step (0: never).
    PicturePreview Make(TColorByNumber& loader, const std::string& file, long stopAt,
                        std::vector<std::string>& lines)
    {
        TWorkStop stop;
        mSteps.Restart(&stop, stopAt);
        const TLogCapture capture(lines);
        const TWorkStopScope scope(stop);
        PicturePreview preview = MakePicturePreview(loader, file, "1", false, kSize);
        mSteps.ForgetStop();
        return preview;
    }

    static bool SamePixels(const SDL_Surface* a, const SDL_Surface* b)
    {
        if (!a || !b || a->w != b->w || a->h != b->h)
            return false;
        for (int y = 0; y < a->h; ++y) {
            if (std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                            static_cast<const uint8_t*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 4) != 0)
                return false;
        }
        return true;
    }

    static constexpr int kSize = 176;
    PictureEnv env;
    WorkStepCounter mSteps;
};

TEST_F(PreviewStopTest, AStopAtAnyStepGivesNoPreviewAndLeavesNothingBehind)
{
    // A shipped picture, and a crafted one of many regions and colours.
    WriteCollidingPicture("assets/test/colliding", 3000);
    for (const char* file : {"pictures/rooster.xml", "test/colliding.xml"}) {
        SCOPED_TRACE(file);
        TColorByNumber loader;
        std::vector<std::string> wholeLines;
        const PicturePreview whole = Make(loader, file, 0, wholeLines);
        ASSERT_TRUE(whole.image);
        ASSERT_FALSE(whole.stopped);
        const long steps = mSteps.Steps();
        ASSERT_GT(steps, 4 * kMostStepsAfterStop);

        for (const long stopAt : {1L, steps / 8, steps / 4, steps / 2, 3 * steps / 4, steps - 1, steps}) {
            SCOPED_TRACE(stopAt);
            std::vector<std::string> lines;
            const PicturePreview stopped = Make(loader, file, stopAt, lines);
            EXPECT_TRUE(stopped.stopped);
            EXPECT_FALSE(stopped.image) << "a half-made preview";
            EXPECT_FALSE(stopped.complete);
            // The step that saw the stop, then one look by each load it
            // ran in on its way out.
            EXPECT_LE(mSteps.StepsAfterStop(), kMostStepsAfterStop);
            // Nothing beyond what the whole load tells (no fault of a file
            // that is fine).
            for (const std::string& line : lines)
                EXPECT_TRUE(HasLine(wholeLines, line)) << line;
            EXPECT_FALSE(loader.IsLoaded());
            EXPECT_TRUE(loader.Model().regions.empty());
            EXPECT_EQ(loader.OutlineSurface(), nullptr);
        }

        // The loader still makes the whole preview.
        std::vector<std::string> lines;
        const PicturePreview again = Make(loader, file, 0, lines);
        EXPECT_TRUE(SamePixels(again.image.get(), whole.image.get()));
        EXPECT_EQ(mSteps.StepsAfterStop(), 0);
    }
}

} // namespace
