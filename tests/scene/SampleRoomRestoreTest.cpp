// Every sample room played through the room host with real SDL events to the
// middle of its play and saved there; then the player goes on in the host
// that saved it and, with the same input for as many frames, in a fresh host
// restored from the save. The restore itself reports nothing (no report,
// command, pair or tool part); after it the restored room reports what the
// room that was saved reports, in the same order, and ends on the same
// frame, every object standing, shown and locked as there.
#include "SampleRoomPlays.h"

#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include "scene/Object.h"
#include "scene/Pocket.h"
#include "scene/Room.h"
#include "scene/Tool.h"
#include "support/RoomFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where the pointer rests when a frame is compared: over the backdrop, so no
// object is hovered in either host.
constexpr int kRestX = 1;
constexpr int kRestY = 1;

struct ObjectState
{
    std::string path;
    float x = 0.0f;
    float y = 0.0f;
    bool visible = false;
    bool locked = false;
};

void CollectObject(const TObject& object, const std::string& prefix, std::vector<ObjectState>& out)
{
    const std::string path = prefix + object.name;
    out.push_back(ObjectState{path, object.RawX(), object.RawY(), object.visible, object.IsLocked()});
    for (const auto& child : object.Children())
        CollectObject(*child, path + "/", out);
}

// Every object of the room and of its close-ups, at any depth.
void CollectRoom(const TRoom& room, const std::string& prefix, std::vector<ObjectState>& out)
{
    for (const auto& object : room.Objects())
        CollectObject(*object, prefix, out);
    for (const auto& pocket : room.mPockets)
        CollectRoom(*pocket, prefix + pocket->mName + ":", out);
}

struct Picture
{
    std::vector<uint32_t> pixels;
    std::vector<ObjectState> objects;
};

// The pointer goes to rest, over the backdrop, with time stopped: what it
// hovered is left, and no object is hovered in either host.
void Rest(RoomHost& host)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = kRestX;
    e.motion.y = kRestY;
    SDL_PushEvent(&e);
    EXPECT_TRUE(host.RunFrame(0.0f));
}

// The frame and the objects with the pointer at rest and time stopped.
Picture TakePicture(RoomHost& host)
{
    Rest(host);
    Picture picture;
    picture.pixels = host.Capture();
    CollectRoom(*host.Room(), std::string(), picture.objects);
    return picture;
}

bool Inside(const std::vector<SDL_Rect>& areas, int x, int y)
{
    for (const SDL_Rect& r : areas)
        if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h)
            return true;
    return false;
}

// With slack, how far a colour channel may be off: an edge drawn a fraction
// of a pixel further along is blended into its pixels.
constexpr int kEdgeBlend = 32;

bool Near(uint32_t a, uint32_t b, int reach)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 255u) - static_cast<int>((b >> shift) & 255u);
        if (d > reach || d < -reach)
            return false;
    }
    return true;
}

// Whether the other frame has the pixel's colour at its place or, with
// slack, nearly that colour at or next to its place.
bool Matches(const std::vector<uint32_t>& from, const std::vector<uint32_t>& in, int x, int y, bool slack)
{
    const uint32_t colour = RoomHostDriver::PixelOf(from, x, y);
    if (RoomHostDriver::PixelOf(in, x, y) == colour)
        return true;
    if (!slack)
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < 1366 && y + dy < 768 &&
                Near(RoomHostDriver::PixelOf(in, x + dx, y + dy), colour, kEdgeBlend))
                return true;
    return false;
}

// The pixels that differ outside the moving areas: how many, and the box
// around them.
std::string PixelDifference(const Picture& a, const Picture& b, const SampleRoomPlay& play)
{
    int count = 0;
    int left = 1366, top = 768, right = -1, bottom = -1;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1366; ++x) {
            if (Inside(play.movingAreas, x, y) ||
                (Matches(a.pixels, b.pixels, x, y, play.pixelSlack) && Matches(b.pixels, a.pixels, x, y, play.pixelSlack)))
                continue;
            ++count;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (count == 0)
        return std::string();
    std::ostringstream text;
    text << count << " pixels differ within x " << left << ".." << right << ", y " << top << ".." << bottom;
    return text.str();
}

// The objects whose place, visibility or lock differ.
std::vector<std::string> ObjectDifferences(const Picture& a, const Picture& b, const SampleRoomPlay& play)
{
    const std::vector<std::string>& moving = play.movingObjects;
    // Places are kept in thousandths.
    const float slack = std::max(play.placeSlack, 0.002f);
    std::vector<std::string> out;
    if (a.objects.size() != b.objects.size()) {
        out.push_back("object count " + std::to_string(a.objects.size()) + " / " + std::to_string(b.objects.size()));
        return out;
    }
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const ObjectState& s = a.objects[i];
        const ObjectState& r = b.objects[i];
        const std::string id = s.path.substr(s.path.find_last_of("/:") == std::string::npos
                                                 ? 0
                                                 : s.path.find_last_of("/:") + 1);
        const bool moves = std::find(moving.begin(), moving.end(), id) != moving.end();
        std::ostringstream text;
        if (s.path != r.path)
            text << " is " << r.path;
        if (!moves && (std::fabs(s.x - r.x) > slack || std::fabs(s.y - r.y) > slack))
            text << " at " << r.x << "," << r.y << " not " << s.x << "," << s.y;
        if (s.visible != r.visible)
            text << (r.visible ? " shown" : " hidden");
        if (s.locked != r.locked)
            text << (r.locked ? " locked" : " unlocked");
        if (!text.str().empty())
            out.push_back(s.path + text.str());
    }
    return out;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// Plays the steps; `ran` hears of every frame stepped (of a press, a key
// or a pointer move with its first frame, of a drag with all of its).
void Play(RoomHostDriver& drive, const std::vector<PlayStep>& steps, const std::function<void(int)>& ran)
{
    for (const PlayStep& step : steps) {
        switch (step.kind) {
        case PlayStep::Kind::Click:
            drive.Click(step.x, step.y, 0);
            ran(1);
            break;
        case PlayStep::Kind::Drag:
            drive.Drag(step.x, step.y, step.toX, step.toY, 8, 0);
            ran(9);
            break;
        case PlayStep::Kind::Move:
            drive.Move(step.x, step.y);
            ran(1);
            break;
        case PlayStep::Kind::Key:
            drive.Key(step.key);
            ran(1);
            break;
        case PlayStep::Kind::Wait:
            break;
        }
        for (int i = 0; i < step.frames; ++i) {
            drive.Frames(1);
            ran(1);
        }
    }
}

void Play(RoomHostDriver& drive, const std::vector<PlayStep>& steps)
{
    Play(drive, steps, [](int) {});
}

// The lines of a host's log that are the host's own rather than what the
// room reported: the state file written or read, and what the pointer
// hovers (the pointer is not the room's: a restored room has seen none of
// its moves).
bool IsSessionLine(const std::string& line)
{
    if (line.rfind("state saved ", 0) == 0 || line.rfind("state loaded ", 0) == 0)
        return true;
    const bool hover = line.rfind("enter ", 0) == 0 || line.rfind("leave ", 0) == 0;
    return hover && line.rfind("enter room ", 0) != 0 && line.rfind("enter roomxo ", 0) != 0;
}

// What a host reported while the player went on after the save, each line
// behind the frame it came in ("12: show prize"; 0 is the frame right after
// the save or the restore), and how the room looked at the end.
struct Outcome
{
    std::vector<std::string> reports;
    Picture last;
    // The profile pairs the host was told of before the play went on (to
    // which GoOn adds those of putting the close-ups back).
    std::vector<std::string> pairs;
};

bool IsPair(const std::string& line)
{
    return line.rfind("pair ", 0) == 0;
}

// A report without its frame.
std::string Unstamped(const std::string& report)
{
    const size_t at = report.find(": ");
    return at == std::string::npos ? report : report.substr(at + 2);
}

void KeepPairs(const std::vector<std::string>& log, std::vector<std::string>& pairs)
{
    for (const std::string& line : log)
        if (IsPair(line))
            pairs.push_back(line);
}

// The profile is the player's, not the room's: it is not in the room's state
// file, and a fresh host starts with an empty one. A pair the player's
// profile already held when the room that was saved went on is not told
// again there, but is told to the fresh profile; such lines are left out.
std::vector<std::string> WithoutPairsHeld(const std::vector<std::string>& reports,
                                          const std::vector<std::string>& held)
{
    std::vector<std::string> out;
    for (const std::string& line : reports)
        if (!IsPair(Unstamped(line)) || std::find(held.begin(), held.end(), Unstamped(line)) == held.end())
            out.push_back(line);
    return out;
}

// The save (or the restore) is followed by a frame with time stopped, so
// that what the room does on its first update after a restore is compared
// with what the room that was saved does on the same update; then the
// close-ups are put the same way in both hosts, and the play goes on.
void GoOn(RoomHost& host, RoomHostDriver& drive, const SampleRoomPlay& play, Outcome& outcome)
{
    int frame = 0;
    size_t seen = 0;
    const auto take = [&](int frames) {
        frame += frames;
        const std::vector<std::string>& log = host.Log();
        for (; seen < log.size(); ++seen)
            if (!IsSessionLine(log[seen]))
                outcome.reports.push_back(std::to_string(frame) + ": " + log[seen]);
    };
    ASSERT_TRUE(host.RunFrame(0.0f));
    take(0);
    if (!play.putBack.empty()) {
        ASSERT_NO_FATAL_FAILURE(Play(drive, play.putBack, [&frame](int frames) { frame += frames; }));
        ASSERT_EQ(host.Room()->mOpenPocket, nullptr) << "a close-up is still open";
        ASSERT_EQ(host.HeldTool() != nullptr, play.toolInHand) << "a tool in hand again";
        KeepPairs(host.Log(), outcome.pairs);
        host.ClearLog();
        seen = 0;
    }
    ASSERT_NO_FATAL_FAILURE(Play(drive, play.then, take));
    outcome.last = TakePicture(host);
    take(0);
}

int FrameOf(const std::string& report)
{
    return std::atoi(report.c_str());
}

// Times are kept in thousandths of a second: an end saved within a
// thousandth of a frame's edge comes a frame earlier or later. A report
// that comes more than a frame away from the uninterrupted run's, or never,
// or one that doesn't come there, is a difference.
std::string ReportDifference(const std::vector<std::string>& went, const std::vector<std::string>& restored)
{
    bool same = went.size() == restored.size();
    for (size_t i = 0; same && i < went.size(); ++i)
        same = Unstamped(went[i]) == Unstamped(restored[i]) && std::abs(FrameOf(went[i]) - FrameOf(restored[i])) <= 1;
    if (same)
        return std::string();
    return "\nthe room that was saved reported:" + Joined(went) + "\nthe restored room reported:" + Joined(restored);
}

class SampleRoomRestore : public ::testing::TestWithParam<SampleRoomPlay>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(mFolder.EnterSourceTree());
        GlobalToolList().clear();
    }
    void TearDown() override
    {
        GlobalToolList().clear();
        mFolder.Leave();
    }

    HostWorkFolder mFolder;
};

TEST_P(SampleRoomRestore, RestoredRoomGoesOnAsTheRoomThatWasSaved)
{
    const SampleRoomPlay& play = GetParam();
    if (!play.knownFault.empty())
        GTEST_SKIP() << "known fault: " << play.knownFault;
    const std::string state = mFolder.Home().Path() + "/restore.state";
    Outcome went;
    {
        RoomHost host;
        host.SetEcho(false);
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(play.room));
        RoomHostDriver drive(host);
        drive.Frames(2);
        ASSERT_NO_FATAL_FAILURE(Play(drive, play.steps));
        KeepPairs(host.Log(), went.pairs);
        // The play reaches the moment it means to save at.
        ASSERT_EQ(host.HeldTool() != nullptr, play.toolInHand) << "a tool in hand when saved";
        ASSERT_EQ(host.Room()->mOpenPocket != nullptr, play.pocketOpen) << "a close-up open when saved";
        // Hovering is the pointer's, not the room's: the pointer rests in
        // both hosts when the room is saved and restored.
        Rest(host);
        host.ClearLog();
        ASSERT_TRUE(host.SaveStateFile(state));
        ASSERT_NO_FATAL_FAILURE(GoOn(host, drive, play, went));
    }
    GlobalToolList().clear();
    Outcome restored;
    RoomHost host;
    host.SetEcho(false);
    ASSERT_TRUE(host.Open(false));
    ASSERT_TRUE(host.LoadRoom(play.room));
    RoomHostDriver drive(host);
    drive.Frames(2);
    Rest(host);
    host.ClearLog();
    ASSERT_TRUE(host.LoadStateFile(state));
    // The restore itself reports nothing.
    EXPECT_EQ(host.Log(), std::vector<std::string>{"state loaded " + state}) << "the restore reported:" << Joined(host.Log());
    ASSERT_NO_FATAL_FAILURE(GoOn(host, drive, play, restored));
    EXPECT_EQ(ReportDifference(went.reports, WithoutPairsHeld(restored.reports, went.pairs)), std::string());
    EXPECT_EQ(PixelDifference(went.last, restored.last, play), std::string()) << play.why;
    const std::vector<std::string> differ = ObjectDifferences(went.last, restored.last, play);
    EXPECT_TRUE(differ.empty()) << Joined(differ);
}

std::string PlayName(const ::testing::TestParamInfo<SampleRoomPlay>& info)
{
    std::string name;
    for (char c : info.param.room.substr(std::string("rooms/samples/").size()))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

} // namespace

// Test names and messages show the room.
void PrintTo(const SampleRoomPlay& play, std::ostream* out)
{
    *out << play.room;
}

namespace {

INSTANTIATE_TEST_SUITE_P(Rooms, SampleRoomRestore, ::testing::ValuesIn(SampleRoomPlays()), PlayName);

// Every sample room has its play, and every play is of a sample room.
TEST(SampleRoomPlays, CoverEverySampleRoom)
{
    std::vector<std::string> rooms;
    for (const std::string& room : RoomFiles())
        if (room.rfind("rooms/samples/", 0) == 0)
            rooms.push_back(room);
    std::vector<std::string> played;
    for (const SampleRoomPlay& play : SampleRoomPlays())
        played.push_back(play.room);
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, rooms);
}

} // namespace
