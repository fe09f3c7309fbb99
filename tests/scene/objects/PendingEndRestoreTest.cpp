// Things that end by themselves and report when they do (a chain of
// delays, laps, a run of frames, a slide, a turn), saved while they are
// under way and restored into a fresh room host: played on for the same
// frames with the same input, the restored room reports what the room that
// was never saved reports, in the same order, and ends on the same frame.
#include "engine/files/SaveStream.h"
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"
#include "scene/Room.h"
#include "scene/Tool.h"
#include "scene/objects/TagObject.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Where the pointer rests while the end is awaited: over the backdrop.
constexpr int kAwaitX = 1;
constexpr int kAwaitY = 1;

// The sliding tiles' board: 84-pixel cells from (515, 220), the art of the
// sample board.
int TileCellX(int cell)
{
    return 515 + (cell % 4) * 84;
}
int TileCellY(int cell)
{
    return 220 + (cell / 4) * 84;
}

std::string PendingTilesRoom()
{
    std::string xml = "<room name='pending_tiles' folder='rooms/samples/machines/'><Objects>\n"
                      "<object id='back' name='tiles_back' x='0' y='0'/>\n"
                      "<object id='board' type='tag_object' name='tiles_frame' x='507' y='212' vae='star' cob='1'>\n";
    for (int i = 0; i < 16; ++i)
        xml += "<pos x='" + std::to_string(TileCellX(i)) + "' y='" + std::to_string(TileCellY(i)) + "'/>";
    xml += "\n<image val='0' filename=''/>";
    for (int v = 1; v < 16; ++v)
        xml += "<image val='" + std::to_string(v) + "' filename='rooms/samples/machines/tile" + std::to_string(v) +
               "'/>";
    return xml + "\n</object>\n<object id='star' name='star' x='643' y='100' v='0'/>\n</Objects></room>\n";
}

// Deals the board one slide from solved: tiles 1 to 14 at home, the gap in
// cell 14, tile 15 in the last cell.
void DealNearlySolved(RoomHost& host)
{
    auto* board = dynamic_cast<TTagObject*>(host.Room()->FindObjectById("board"));
    ASSERT_NE(board, nullptr);
    TBufferBin state;
    board->TObject::SaveState(state);
    SaveInt32(state, 0);
    SaveBool(state, true);
    for (int i = 0; i < 16; ++i) {
        TBufferBin cell;
        const int value = i == 14 ? 0 : i == 15 ? 15 : i + 1;
        SaveInt32(cell, value);
        if (value != 0) {
            cell.WriteString("rooms/samples/machines/tile" + std::to_string(value));
            SaveInt32(cell, TileCellX(i));
            SaveInt32(cell, TileCellY(i));
        }
        state.WriteBuffer(cell);
    }
    for (int i = 0; i < 16; ++i)
        SaveBool(state, i != 14);
    SaveInt32(state, 0);
    board->LoadState(state);
    ASSERT_FALSE(board->IsSolved());
}

// A room on the sample changers' backdrop with these objects and a mark,
// "done" (hidden, at 1070, 212).
std::string ChangersRoom(const std::string& objects)
{
    return "<room name='pending_changers' folder='rooms/samples/puzzles/'><Objects>\n"
           "<object id='back' name='back_changers.png' x='0' y='0' onclick='0'/>\n" +
           objects + "<object id='done' name='done.png' x='1070' y='212' v='0' onclick='0'/>\n</Objects></room>\n";
}

struct PendingEnd
{
    const char* name;
    // Relative to assets/.
    std::string room;
    // A room of the test's own, written to that place; empty for a sample
    // room.
    std::string xml;
    // What the room needs before the play, beyond its file.
    std::function<void(RoomHost&)> prepare;
    // Real input up to the moment of the save.
    std::function<void(RoomHostDriver&)> play;
    // Frames played on after the save: past the end.
    int frames;
    // What the room that was never saved reports meanwhile.
    std::string report;
    // Angles are kept in thousandths of a radian: a picture turned by a
    // saved angle is sampled a little otherwise along its edges, so a pixel
    // may instead match a nearly equal colour at or next to its place.
    bool turnedPicture = false;
    // Frames after the save, before the end, at which a fade under way is
    // compared too.
    std::vector<int> fadeFrames = {};
};

std::vector<PendingEnd> PendingEnds()
{
    std::vector<PendingEnd> cases;
    // The ball (ball.png, 48 x 48 at 600, 320) starts a chime after 1 s and
    // 2 s more; the star shows after the second.
    for (int frames : {30, 90}) {
        cases.push_back(PendingEnd{frames == 30 ? "ChimeInItsFirstDelay" : "ChimeInItsSecondDelay",
                                   "rooms/samples/decor/sound.xml", "", nullptr,
                                   [frames](RoomHostDriver& drive) { drive.Click(624, 344, frames); }, 240,
                                   "show prize"});
    }
    // Three laps, then the flower. Times are kept in thousandths: a lap of
    // 1.99 s ends inside a frame, where rounding can't move it to the next.
    cases.push_back(PendingEnd{
        "ArcInItsSecondLap", "rooms/pending/arc.xml",
        "<room name='pending_arc' folder='rooms/samples/items/'><Objects>\n"
        "<object id='back' name='back_arc.png' x='0' y='0' onclick='0'/>\n"
        "<object id='bee' type='arc_mover' name='bee.png' rectX='620' rectY='160' rectW='360' rectH='180'"
        " startAngle='360' sweepAngle='0' clockwise='0' time='1.99' loop='3' play='1' onclick='0' vae='flower'/>\n"
        "<object id='flower' name='flower.png' x='776' y='226' v='0' onclick='0'/>\n"
        "</Objects></room>\n",
        nullptr, [](RoomHostDriver& drive) { drive.Frames(150); }, 260, "show flower"});
    // The button (button.png, 56 x 56 at 646, 540) shows three lamps in
    // turn, 0.4 s each, twice through; then the flower.
    cases.push_back(PendingEnd{
        "LampsInTheirSecondRound", "rooms/pending/lamps.xml",
        "<room name='pending_lamps' folder='rooms/samples/items/'><Objects>\n"
        "<object id='back' name='back_hidden.png' x='0' y='0' onclick='0'/>\n"
        "<object id='lamps' type='cadritemsobj' speed='0.4' count='2' onclick='0' vae='flower'>\n"
        "<object id='lamp1' name='lamp1.png' x='650' y='436' onclick='0'/>\n"
        "<object id='lamp2' name='lamp2.png' x='650' y='436' onclick='0'/>\n"
        "<object id='lamp3' name='lamp3.png' x='650' y='436' onclick='0'/>\n"
        "</object>\n"
        "<object id='startlamps' name='button.png' x='646' y='540' aac='lamps'/>\n"
        "<object id='flower' name='flower.png' x='776' y='226' v='0' onclick='0'/>\n"
        "</Objects></room>\n",
        nullptr, [](RoomHostDriver& drive) { drive.Click(674, 568, 100); }, 80, "show flower"});
    // Tile 15 (80 x 80) slides into the gap and solves the board; the star
    // shows when it comes to rest.
    cases.push_back(PendingEnd{"TileOnItsLastSlide", "rooms/pending/tiles.xml", PendingTilesRoom(), DealNearlySolved,
                               [](RoomHostDriver& drive) { drive.Click(TileCellX(15) + 40, TileCellY(15) + 40, 1); }, 30,
                               "show star"});
    // The wheel (160 x 160 about 680, 330) turns a quarter in 0.8 s at a
    // press and shows the ball once the turn is done.
    cases.push_back(PendingEnd{"WheelInItsTurn", "rooms/samples/decor/rotators.xml", "", nullptr,
                               [](RoomHostDriver& drive) { drive.Click(680, 330, 20); }, 60, "show ball", true});
    // The button (96 x 40 at 560, 560) starts a clip of a second that plays
    // twice; the room hears its end.
    cases.push_back(PendingEnd{"ClipInItsFirstPass", "rooms/samples/ghosts/video.xml", "", nullptr,
                               [](RoomHostDriver& drive) { drive.Click(608, 580, 40); }, 120, "command video_done"});
    // The switches (64 x 64 at 840, 290 and 960, 290) start their lamps'
    // change: the lamp shown fades out in 0.25 s, then the next fades in;
    // the parent shows its mark once both lamps are lit. The first lamp is
    // lit; the room is saved while the second fades out.
    cases.push_back(PendingEnd{"LampInItsFadeOut", "rooms/samples/puzzles/changers.xml", "", nullptr,
                               [](RoomHostDriver& drive) {
                                   drive.Click(872, 322, 40);
                                   drive.Click(992, 322, 5);
                               },
                               60, "show done2"});
    // The same with a lamp that fades out in 2 s, saved 35 frames into it;
    // the lamp is compared half way through its fade-out and in its fade-in.
    cases.push_back(PendingEnd{
        "LampInItsLongFadeOut", "rooms/pending/lamp.xml",
        ChangersRoom("<object id='lamps' type='change_on_activatep' idxs='1' vae='done'>\n"
                     "<object id='lamp' type='change_on_activate' alpha_time='2' cur_idx='0'>"
                     "<img image='lampoff.png' x='840' y='200'/><img image='lampon.png' x='840' y='200'/></object>\n"
                     "</object>\n"
                     "<object id='switch' name='btnup.png' x='840' y='290' aac='lamp'/>\n"),
        nullptr, [](RoomHostDriver& drive) { drive.Click(872, 322, 35); }, 260, "show done", false, {40, 120}});
    // The lock's wheels (48 x 48 at 1020, 1076 and 1132, 176) slide a
    // picture on in 0.2 s a press; the lock hears of a wheel when its slide
    // is over and shows its mark at the combination 2, 0, 3. Saved while the
    // last wheel slides onto its picture.
    cases.push_back(PendingEnd{"LockWheelOnItsLastSlide", "rooms/samples/puzzles/controls.xml", "", nullptr,
                               [](RoomHostDriver& drive) {
                                   drive.Click(1044, 200, 20);
                                   drive.Click(1044, 200, 20);
                                   drive.Click(1156, 200, 20);
                                   drive.Click(1156, 200, 20);
                                   drive.Click(1156, 200, 4);
                               },
                               60, "show done2"});
    // The glow (at 852, 450) blends up and down in four steps of 0.6 s at a
    // press of the switch (64 x 64 at 980, 466), then shows the mark.
    cases.push_back(PendingEnd{
        "GlowInItsBlend", "rooms/pending/glow.xml",
        ChangersRoom("<object id='glow' type='blending_obj' name='glow.png' x='852' y='450' time='0.6' onclick='0' "
                     "vae='done'/>\n"
                     "<object id='switch' name='btnup.png' x='980' y='466' aac='glow'/>\n"),
        nullptr, [](RoomHostDriver& drive) { drive.Click(1012, 498, 70); }, 120, "show done"});
    return cases;
}

// How far a colour channel may be off where a turned picture's edge is
// sampled otherwise.
constexpr int kTurnedEdgeBlend = 32;

bool NearlyEqualColour(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 255u) - static_cast<int>((b >> shift) & 255u);
        if (d > kTurnedEdgeBlend || d < -kTurnedEdgeBlend)
            return false;
    }
    return true;
}

// Whether the pixel of one frame is found in the other: the same colour at
// its place or, for a turned picture, nearly that colour at or next to it.
bool FoundIn(const std::vector<uint32_t>& from, const std::vector<uint32_t>& in, int x, int y, bool turned)
{
    const uint32_t colour = RoomHostDriver::PixelOf(from, x, y);
    if (RoomHostDriver::PixelOf(in, x, y) == colour)
        return true;
    if (!turned)
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < 1366 && y + dy < 768 &&
                NearlyEqualColour(RoomHostDriver::PixelOf(in, x + dx, y + dy), colour))
                return true;
    return false;
}

struct PendingReport
{
    int frame;
    std::string line;
};

struct PendingOutcome
{
    std::vector<PendingReport> reports;
    std::vector<uint32_t> frame;
    // The frames taken while a fade was under way.
    std::vector<std::vector<uint32_t>> fading;
};

// How far a colour channel may be off in a fade: its time is kept in
// thousandths, so its alpha may round to a neighbouring level.
constexpr int kFadeLevelSlack = 2;

int FadeDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int differ = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1366; ++x) {
            const uint32_t p = RoomHostDriver::PixelOf(a, x, y);
            const uint32_t q = RoomHostDriver::PixelOf(b, x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = static_cast<int>((p >> shift) & 255u) - static_cast<int>((q >> shift) & 255u);
                if (d > kFadeLevelSlack || d < -kFadeLevelSlack) {
                    ++differ;
                    break;
                }
            }
        }
    }
    return differ;
}

// Times are kept in thousandths: an end due right on a frame's edge may come
// a frame sooner or later after a restore, never more.
constexpr int kFrameSlack = 1;

std::string Listed(const std::vector<PendingReport>& reports)
{
    std::string text;
    for (const PendingReport& r : reports)
        text += "\n  frame " + std::to_string(r.frame) + ": " + r.line;
    return text;
}

bool SameReports(const std::vector<PendingReport>& a, const std::vector<PendingReport>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].line != b[i].line || std::abs(a[i].frame - b[i].frame) > kFrameSlack)
            return false;
    return true;
}

class PendingEndRestore : public ::testing::TestWithParam<PendingEnd>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"rooms/samples", "textures"}));
        GlobalToolList().clear();
        const PendingEnd& c = GetParam();
        if (!c.xml.empty()) {
            fs::create_directories(fs::path(mFolder.Path()) / "assets/rooms/pending");
            std::ofstream(fs::path(mFolder.Path()) / "assets" / c.room) << c.xml;
        }
    }
    void TearDown() override
    {
        GlobalToolList().clear();
        mFolder.Leave();
    }

    // The same further input in either host: the pointer to rest, then the
    // frames; what the room reported meanwhile, each report with its frame
    // (less the pointer's leaving what it was over when the state was
    // saved, which the fresh host never had it over), and the last frame.
    // The frames of a fade under way are taken too.
    static PendingOutcome PlayOn(RoomHost& host, const PendingEnd& c)
    {
        host.ClearLog();
        RoomHostDriver drive(host);
        drive.Move(kAwaitX, kAwaitY);
        PendingOutcome outcome;
        for (int frame = 0; frame < c.frames; ++frame) {
            drive.Frames(1);
            for (const std::string& line : drive.TakeLog([](const std::string& l) {
                     return l.rfind("enter ", 0) != 0 && l.rfind("leave ", 0) != 0;
                 }))
                outcome.reports.push_back(PendingReport{frame, line});
            if (std::find(c.fadeFrames.begin(), c.fadeFrames.end(), frame) != c.fadeFrames.end())
                outcome.fading.push_back(host.Capture());
        }
        outcome.frame = host.Capture();
        return outcome;
    }

    HostWorkFolder mFolder;
};

TEST_P(PendingEndRestore, RestoredRoomReportsTheEndAsTheUnsavedOneDoes)
{
    const PendingEnd& c = GetParam();
    const std::string state = mFolder.Home().Path() + "/pending.state";
    PendingOutcome unsaved;
    {
        std::srand(5);
        RoomHost host;
        host.SetEcho(false);
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(c.room));
        if (c.prepare) {
            ASSERT_NO_FATAL_FAILURE(c.prepare(host));
        }
        RoomHostDriver drive(host);
        drive.Frames(2);
        ASSERT_NO_FATAL_FAILURE(c.play(drive));
        ASSERT_FALSE(drive.Logged(c.report)) << "saved after its end";
        ASSERT_TRUE(host.SaveStateFile(state));
        unsaved = PlayOn(host, c);
    }
    EXPECT_TRUE(std::any_of(unsaved.reports.begin(), unsaved.reports.end(),
                            [&c](const PendingReport& r) { return r.line == c.report; }))
        << "the play never reaches the end:" << Listed(unsaved.reports);
    GlobalToolList().clear();
    std::srand(5);
    RoomHost host;
    host.SetEcho(false);
    ASSERT_TRUE(host.Open(false));
    ASSERT_TRUE(host.LoadRoom(c.room));
    ASSERT_TRUE(host.LoadStateFile(state));
    const PendingOutcome restored = PlayOn(host, c);
    EXPECT_TRUE(SameReports(restored.reports, unsaved.reports))
        << "restored:" << Listed(restored.reports) << "\nnever saved:" << Listed(unsaved.reports);
    int differ = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1366; ++x)
            differ += !FoundIn(unsaved.frame, restored.frame, x, y, c.turnedPicture) ||
                      !FoundIn(restored.frame, unsaved.frame, x, y, c.turnedPicture);
    EXPECT_EQ(differ, 0) << "pixels of the last frame differ";
    ASSERT_EQ(restored.fading.size(), c.fadeFrames.size());
    for (size_t i = 0; i < c.fadeFrames.size(); ++i)
        EXPECT_EQ(FadeDifference(unsaved.fading[i], restored.fading[i]), 0)
            << "pixels differ " << c.fadeFrames[i] << " frames after the save";
}

std::string PendingCaseName(const ::testing::TestParamInfo<PendingEnd>& info)
{
    return info.param.name;
}

// Test names and messages show the case.
void PrintTo(const PendingEnd& c, std::ostream* out)
{
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PendingEndRestore, ::testing::ValuesIn(PendingEnds()), PendingCaseName);

} // namespace
