/*
 * Parses trajectory data into a list of owned paths, hands them out by name or index, and adds
 * closed curves to the same list. Load fetches the bytes; LoadFromBytes reads them through
 * ByteReader and checks each count against the bytes left before relying on it. Callers get raw
 * pointers to paths the library owns: appending leaves these valid, while Clear, a reload or
 * FreeTrajectoryLibrary ends them.
 */
#include "engine/motion/TrajectoryLibrary.h"

#include "engine/files/Files.h"
#include "engine/files/Log.h"

#include <cstdint>
#include <cstring>

namespace {

std::unique_ptr<TrajectoryLibrary>& Slot()
{
    static std::unique_ptr<TrajectoryLibrary> library;
    return library;
}

// Little-endian reads that never run past the data.
class ByteReader
{
public:
    explicit ByteReader(const std::string& bytes) : mBytes(bytes) {}

    size_t Left() const { return mBytes.size() - mPos; }

    // Like Float and Name, this does no size check of its own: the caller compares Left first. The
    // lowest byte comes first, so the bytes 10 27 00 00 (hex) give 10000.
    int32_t Int()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(mBytes[mPos++])) << (8 * i);
        return static_cast<int32_t>(v);
    }

    float Float()
    {
        const uint32_t bits = static_cast<uint32_t>(Int());
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    std::string Name(size_t size)
    {
        const char* start = mBytes.data() + mPos;
        // Moves on by the whole field even when the name is shorter, so the next read starts at
        // the point records.
        mPos += size;
        // Up to the first NUL; a name filling all bytes keeps all of them.
        return std::string(start, strnlen(start, size));
    }

private:
    const std::string& mBytes;
    size_t mPos = 0;
};

} // namespace

bool TrajectoryLibrary::Load(const std::string& fileName)
{
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes))
        return false;
    return LoadFromBytes(bytes, fileName);
}

bool TrajectoryLibrary::LoadFromBytes(const std::string& bytes, const std::string& fileName)
{
    Clear();
    ByteReader in(bytes);
    bool damaged = in.Left() < 4;
    const int32_t count = damaged ? 0 : in.Int();
    constexpr size_t kHeader = 4 + kNameBytes;
    // A path takes at least 24 bytes, so a count of 10 with 200 bytes left can't be true. The
    // product is 64-bit so that a large count can't wrap it.
    if (count < 0 || static_cast<uint64_t>(count) * kHeader > in.Left())
        damaged = true;
    for (int32_t t = 0; t < count && !damaged; ++t) {
        // The points of earlier paths use up bytes too, so the room is checked again for each
        // path.
        if (in.Left() < kHeader) {
            damaged = true;
            break;
        }
        const int32_t n = in.Int();
        auto path = std::make_unique<Trajectory>();
        path->name = in.Name(kNameBytes);
        // Tested before the resize, so a false count can't ask for a huge list. The unfinished
        // path is dropped with its unique_ptr.
        if (n < 0 || static_cast<uint64_t>(n) * kPointBytes > in.Left()) {
            damaged = true;
            break;
        }
        path->points.resize(static_cast<size_t>(n));
        for (TrajectoryPoint& p : path->points) {
            p.x = in.Int();
            p.y = in.Int();
            p.scale = in.Float();
            p.angle = in.Float();
            p.angleWeight = in.Float();
            p.scaleWeight = in.Float();
            p.length = in.Float();
        }
        path->pointCount = n;
        path->TotalLength();
        mTrajectories.push_back(std::move(path));
    }
    if (damaged)
        TLog::Instance()->Printf("trajectories file %s is damaged: %d of its paths read", fileName.c_str(),
                                 Count());
    return !damaged;
}

void TrajectoryLibrary::Clear()
{
    mTrajectories.clear();
}

Trajectory* TrajectoryLibrary::MakeCurve(int ax, int ay, int bx, int by, float bend)
{
    auto path = std::make_unique<Trajectory>();
    int px = 0, py = 0, qx = 0, qy = 0;
    // Opposite bends give mirrored points: (0, 0) to (10, 0) with bend 3 gives (5, 3) and (5, -3).
    BentMidpoint(ax, ay, bx, by, bend, px, py);
    BentMidpoint(ax, ay, bx, by, -bend, qx, qy);
    path->AddPoint(ax, ay);
    path->AddPoint(px, py);
    path->AddPoint(bx, by);
    path->AddPoint(qx, qy);
    path->AddPoint(ax, ay);
    path->MeasureSegments();
    mTrajectories.push_back(std::move(path));
    return mTrajectories.back().get();
}

Trajectory* TrajectoryLibrary::Find(const std::string& name) const
{
    for (const auto& path : mTrajectories)
        if (path->name == name)
            return path.get();
    return nullptr;
}

Trajectory* TrajectoryLibrary::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return mTrajectories[static_cast<size_t>(index)].get();
}

TrajectoryLibrary* GetTrajectoryLibrary()
{
    // The slot is empty again after FreeTrajectoryLibrary, so a later call makes a new library
    // with nothing loaded.
    if (!Slot())
        Slot() = std::make_unique<TrajectoryLibrary>();
    return Slot().get();
}

void FreeTrajectoryLibrary()
{
    Slot().reset();
}
