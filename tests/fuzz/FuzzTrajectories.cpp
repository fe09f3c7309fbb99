// "trajectories.dat" reader. The input is the file's bytes; every path read
// is then moved, scaled and measured, and followed by path movers in each
// of their modes, as the game's effects and scenes use them.
#include "engine/motion/PathMover.h"
#include "engine/motion/TrajectoryLibrary.h"
#include "fuzz/FuzzEnv.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TrajectoryLibrary library;
    const bool whole = library.LoadFromBytes(bytes, "fuzz.dat");
    FUZZ_CHECK(library.Count() >= 0);
    if (whole)
        FUZZ_CHECK(library.Count() == 0 || size >= 4);

    // Through the file layer the same bytes give the same paths.
    if (FuzzWriteUserFile("user:trajectories.dat", data, size)) {
        TrajectoryLibrary fromFile;
        FUZZ_CHECK(fromFile.Load("user:trajectories.dat") == whole);
        FUZZ_CHECK(fromFile.Count() == library.Count());
    }

    for (int i = 0; i < library.Count() && i < 8; ++i) {
        Trajectory* path = library.At(i);
        FUZZ_CHECK(path != nullptr);
        FUZZ_CHECK(library.Find(path->name) != nullptr);
        FUZZ_CHECK(path->pointCount == static_cast<int>(path->points.size()));

        for (int mode = 0; mode < 4; ++mode) {
            MoveObj_t mover(mode == 3 ? 0.0f : 150.0f, path);
            mover.fixedAngle = mode == 0;
            mover.exactSteps = mode == 1;
            mover.timeMode = mode >= 2;
            for (int step = 0; step < 8; ++step)
                mover.Update(0.25f);
            mover.Reset();
            mover.Update(1e6f);
        }

        Trajectory copy = *path;
        copy.MoveTo(10, 20);
        copy.Scale(0.5f);
        copy.Scale(3.0f);
        copy.TotalLength();
        // Measuring walks 500 chords per segment: only for short paths.
        if (copy.points.size() <= 64) {
            copy.MeasureSegments();
            MoveObj_t exact(80.0f, &copy);
            exact.exactSteps = true;
            for (int step = 0; step < 4; ++step)
                exact.Update(0.5f);
        }
    }
    library.MakeCurve(0, 0, 100, 50, 20.0f);
    return 0;
}
