// Every sample room played through the room host with real SDL events,
// saved, and restored into a fresh host: the restored room draws the same
// frame, every object stands, shows and is locked as it was, and the restore
// itself reports nothing (no report, command, pair or tool part).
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

// The frame and the objects with the pointer at rest and time stopped.
Picture TakePicture(RoomHost& host)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = kRestX;
    e.motion.y = kRestY;
    SDL_PushEvent(&e);
    EXPECT_TRUE(host.RunFrame(0.0f));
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

void Play(RoomHostDriver& drive, const std::vector<PlayStep>& steps)
{
    for (const PlayStep& step : steps) {
        switch (step.kind) {
        case PlayStep::Kind::Click:
            drive.Click(step.x, step.y, step.frames);
            break;
        case PlayStep::Kind::Drag:
            drive.Drag(step.x, step.y, step.toX, step.toY, 8, step.frames);
            break;
        case PlayStep::Kind::Move:
            drive.Move(step.x, step.y);
            drive.Frames(step.frames);
            break;
        case PlayStep::Kind::Key:
            drive.Key(step.key);
            drive.Frames(step.frames);
            break;
        case PlayStep::Kind::Wait:
            drive.Frames(step.frames);
            break;
        }
    }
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

TEST_P(SampleRoomRestore, RestoredRoomIsTheRoomThatWasSaved)
{
    const SampleRoomPlay& play = GetParam();
    const std::string state = mFolder.Home().Path() + "/restore.state";
    Picture saved;
    {
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(play.room));
        RoomHostDriver drive(host);
        drive.Frames(2);
        ASSERT_NO_FATAL_FAILURE(Play(drive, play.steps));
        // A tool in hand and an open close-up belong to the host's session,
        // not to the room's state: the tool is dropped, the close-ups are
        // closed by the play itself.
        drive.RightClick(kRestX, kRestY);
        ASSERT_EQ(host.HeldTool(), nullptr);
        ASSERT_EQ(host.Room()->mOpenPocket, nullptr);
        saved = TakePicture(host);
        ASSERT_TRUE(host.SaveStateFile(state));
    }
    GlobalToolList().clear();
    RoomHost host;
    ASSERT_TRUE(host.Open(false));
    ASSERT_TRUE(host.LoadRoom(play.room));
    host.ClearLog();
    ASSERT_TRUE(host.LoadStateFile(state));
    ASSERT_TRUE(host.RunFrame(0.0f));
    EXPECT_EQ(host.Log(), std::vector<std::string>{"state loaded " + state}) << "the restore reported:" << Joined(host.Log());
    const Picture restored = TakePicture(host);
    EXPECT_EQ(PixelDifference(saved, restored, play), std::string()) << play.why;
    const std::vector<std::string> differ = ObjectDifferences(saved, restored, play);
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
