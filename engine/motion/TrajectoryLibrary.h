#pragma once
// The named trajectories of "trajectories.dat" and the curves made through
// the library.
//
// File layout (little-endian): int32 count of trajectories; per trajectory
// int32 point count n, a 20-byte NUL-terminated name, then n point records
// of 28 bytes: int32 x, int32 y, then float scale, angle, angle weight,
// scale weight and segment length (IEEE single precision).
#include "engine/motion/Trajectory.h"

#include <memory>
#include <string>
#include <vector>

class TrajectoryLibrary
{
public:
    static constexpr int kNameBytes = 20;
    static constexpr int kPointBytes = 28;

    TrajectoryLibrary() = default;
    ~TrajectoryLibrary() = default;
    TrajectoryLibrary(const TrajectoryLibrary&) = delete;
    TrajectoryLibrary& operator=(const TrajectoryLibrary&) = delete;

    // Replaces the trajectories with those of the file. A file that can't be
    // opened leaves the library as it was (false). A damaged file (counts
    // beyond its real size) keeps the whole trajectories before the damage,
    // is logged, and answers false.
    bool Load(const std::string& fileName);
    // Reads the file format from memory; see Load.
    bool LoadFromBytes(const std::string& bytes, const std::string& fileName);
    void Clear();

    // A closed loop a, bend point, b, opposite bend point, a; appended to the
    // library, which keeps it.
    Trajectory* MakeCurve(int ax, int ay, int bx, int by, float bend);

    // The first trajectory of that exact name, or null.
    Trajectory* Find(const std::string& name) const;
    int Count() const { return static_cast<int>(mTrajectories.size()); }
    Trajectory* At(int index) const;

private:
    std::vector<std::unique_ptr<Trajectory>> mTrajectories;
};

// The library loaded at start-up; created on first use.
TrajectoryLibrary* GetTrajectoryLibrary();
// Deletes it (shutdown).
void FreeTrajectoryLibrary();
