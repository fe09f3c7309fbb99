// Video objects, ghosts, infrared objects and the ghost catcher: clips made by
// the tests, timed commands, passes, the showing limit, the alpha hit test at
// the drawn position, infrared composition at the edges of the object, the
// catcher's trails, and saved state written back byte for byte.
#include "scene/SceneTestSupport.h"

#include "engine/files/BufferBin.h"
#include "engine/images/Renderer.h"
#include "engine/draw/StaticImage.h"
#include "scene/GameSpaceCommand.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/InventoryPanel.h"
#include "scene/GhostCatcherTool.h"
#include "scene/Room.h"
#include "scene/ToolFactory.h"
#include "scene/objects/GhostObject.h"
#include "scene/objects/VideoObject.h"
#include "support/TheoraClip.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds small rooms from XML strings around clips and pictures it writes itself, and drives their
// objects by hand at a fixed sixtieth of a second. A typical test makes the RenderFixture first,
// writes its assets, loads a room through LoadGhostRoom, finds an object by id and steps it; it
// then checks public fields, logged commands, saved bytes or pixels read back. The command
// handler, tool maker, inventory panel and space registry are global to the process, so a test
// that sets one puts it back to null when it is done.
constexpr float kGhostStep = 1.0f / 60.0f;

// Receives the game space commands for as long as it lives. The global handler is a raw pointer to
// this object, hence no copies, and one log at a time: the destructor sets the handler to null
// whatever was registered before.
class CommandLog : public TGameSpaceCommandHandler
{
public:
    CommandLog() { SetGameSpaceCommandHandler(this); }
    ~CommandLog() override { SetGameSpaceCommandHandler(nullptr); }
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;
    void OnGameSpaceCommand(GameSpaceCommand command, std::string) override
    {
        // A command without text is kept as its bare name, one with text as name, space, text.
        // Count compares whole lines, so "play_sound knock" is found but "play_sound" alone would
        // not match it.
        lines.push_back(command.text.empty() ? command.name : command.name + " " + command.text);
    }
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    std::vector<std::string> lines;
};

// Keeps the pass numbers in the order they were reported, so a test can check their sequence as
// well as how many there were. The video is given its raw address through mVideoListener.
class PassLog : public TVideoObjectListener
{
public:
    void OnVideoFinished() override { ++finished; }
    void OnPassDone(int passes) override { this->passes.push_back(passes); }
    int finished = 0;
    std::vector<int> passes;
};

// A clip of `frames` frames at 10 a second. With alpha the picture is side by
// side: red on the left, the matte on the right opaque in its left half.
void WriteClip(const RenderFixture& fx, const std::string& name, int frames, bool withAlpha)
{
    TheoraClipSettings clip;
    clip.width = withAlpha ? 64 : 32;
    clip.height = 32;
    clip.frames = frames;
    // With alpha the encoded picture is 64 wide but the shown frame is 32. Columns 0 to 31 carry
    // the colour and 32 to 63 the matte, white up to 47 and black from 48, so frame column 6 reads
    // matte column 38 and is opaque, while frame column 26 reads 58 and is transparent.
    clip.pixel = [withAlpha](int, int x, int) {
        if (!withAlpha || x < 32)
            return RgbToYuv(220, 30, 30);
        return x < 48 ? RgbToYuv(255, 255, 255) : RgbToYuv(0, 0, 0);
    };
    const std::string bytes = EncodeTheoraClip(clip);
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on without
    // the clip and fails later at its own checks.
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(WriteAsset(fx, name, bytes));
}

std::unique_ptr<TRoom> LoadGhostRoom(const RenderFixture& fx, const std::string& objects)
{
    // Every room its own file: room files are read once and kept.
    static int count = 0;
    const std::string file = "rooms/ghosts" + std::to_string(++count) + ".xml";
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns the room.
    EXPECT_TRUE(WriteAsset(fx, file, RoomXml(objects)));
    auto room = std::make_unique<TRoom>();
    room->LoadFile(file);
    room->Activate(0);
    return room;
}

// Null means either that no object has the id or that it is of another kind, so callers check the
// result before use. The object belongs to the room, and the pointer is good only while that room
// lives.
template <class Kind> Kind* Find(TRoom& room, const std::string& id)
{
    return dynamic_cast<Kind*>(room.FindObjectById(id));
}

// Steps the object until its showing is over (bounded).
int PlayToEnd(TVideoObject& video)
{
    int steps = 0;
    // An empty frame texture ends the loop too, so a start that opened nothing costs no steps. The
    // bound of 2000 steps is about 33 seconds of play, far beyond these clips: five frames at 10 a
    // second played twice take about one second, or 60 steps.
    while (video.IsActive() && !video.FrameTexture().IsEmpty() && steps < 2000) {
        video.Update(kGhostStep);
        ++steps;
    }
    return steps;
}

// The object's whole saved state as raw bytes, so that two objects can be compared without naming
// their fields.
std::vector<uint8_t> Saved(TObject& object)
{
    TBufferBin buffer;
    object.SaveState(buffer);
    return buffer.Data();
}

// Saves the object and loads the bytes into the copy.
void Restore(TObject& object, TObject& copy)
{
    // The copy is expected to come from a room built from the same XML as the object, as in the
    // calls below; only the state travels through the buffer.
    TBufferBin buffer;
    object.SaveState(buffer);
    copy.LoadState(buffer);
}

} // namespace

TEST(VideoObject, TimedCommandsPassesAndShowingEnd)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/clip.ogv", 5, false);
    // One pass lasts 0.5 s, so the entries at 0.1, 0.2 and 0.3 s all fall inside it and their
    // times come round again in the second pass. A count of 1 for each therefore shows that the
    // second pass does not fire them anew.
    auto room = LoadGhostRoom(fx, "<object type='video' id='v' name='clip.ogv' x='10' y='10' loop='2' hideinterf='1' "
                             "sounds='knock,0.1;door,0.3' monologs='hello,0.2'/>");
    auto* video = Find<TVideoObject>(*room, "v");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetKind(), 10);
    EXPECT_EQ(video->FrameWidth(), 32);
    EXPECT_EQ(video->width, 32.0f);
    PassLog passes;
    // The listener and the log have to be in place before Start, which sends hideinterf and
    // showframe at once, before any update.
    video->mVideoListener = &passes;
    CommandLog log;
    video->Start(0, 0, 0);
    EXPECT_EQ(log.Count("hideinterf"), 1);
    EXPECT_EQ(log.Count("showframe"), 1) << "showframe follows hideinterf when left out";
    PlayToEnd(*video);
    EXPECT_FALSE(video->IsActive());
    EXPECT_TRUE(video->mFinished);
    EXPECT_TRUE(video->FrameTexture().IsEmpty());
    // Two passes, but each timed entry fires once per showing.
    EXPECT_EQ(passes.passes, (std::vector<int>{1, 2}));
    EXPECT_EQ(passes.finished, 1);
    EXPECT_EQ(log.Count("play_sound knock"), 1);
    EXPECT_EQ(log.Count("play_sound door"), 1);
    EXPECT_EQ(log.Count("videomonolog hello"), 1);
    EXPECT_EQ(log.Count("showinterf"), 1);
    EXPECT_EQ(log.Count("hideframe"), 1);
    // The counter holds the index of the latest showing, counted from zero, so one showing leaves
    // it at 0. Its two passes count as a single showing.
    EXPECT_EQ(video->mClickCounter, 0);
}

TEST(VideoObject, TimedListParsing)
{
    // A malformed entry keeps its place with an empty id instead of being dropped. "bad" has no
    // comma and "a,b,c" has one too many, so the list still has four entries and "knock" stays at
    // index 2.
    const auto list = ParseTimedList("door,1.5;bad;knock,3;a,b,c");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].id, "door");
    EXPECT_FLOAT_EQ(list[0].time, 1.5f);
    EXPECT_EQ(list[1].id, "");
    EXPECT_EQ(list[2].id, "knock");
    EXPECT_EQ(list[3].id, "");
    EXPECT_FLOAT_EQ(list[3].time, 0.0f);
}

// Every showing counts one click, so the after-event tool uses are marked
// done one by one, odd indexes too, and all of them end up done.
TEST(VideoObject, EachShowingMarksTheNextToolUse)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/clip.ogv", 2, false);
    auto room = LoadGhostRoom(fx, "<object type='video' id='v' name='clip.ogv' toolsae='a,1;b,1;c,1;d,1'/>");
    auto* video = Find<TVideoObject>(*room, "v");
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->mToolUsesAfterEvent.size(), 4u);
    for (int showing = 0; showing < 4; ++showing) {
        video->Start(0, 0, 0);
        PlayToEnd(*video);
        EXPECT_EQ(video->mClickCounter, showing);
        // All four entries are checked after each showing, so one marked too early fails as well
        // as one marked too late. After showing 2, for instance, entries 0, 1 and 2 are done and
        // entry 3 is not.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(video->mToolUsesAfterEvent[static_cast<size_t>(i)].done, i <= showing)
                << "after showing " << showing << ", entry " << i;
    }
}

TEST(VideoObject, ShowingLimit)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/clip.ogv", 2, false);
    struct Case
    {
        const char* limit;
        int showings; // of 5 starts
    };
    // The limit counts the showings allowed after the first: 0 lets one of the five starts through
    // and 1 lets two. With -1 there is no limit and all five open.
    for (const Case& c : {Case{"0", 1}, Case{"1", 2}, Case{"-1", 5}}) {
        auto room =
            LoadGhostRoom(fx, std::string("<object type='video' id='v' name='clip.ogv' maxcountactive='") + c.limit + "'/>");
        auto* video = Find<TVideoObject>(*room, "v");
        ASSERT_NE(video, nullptr);
        // The loop below takes a frame texture that isn't empty as proof that Start opened the
        // clip. What was loaded with the room is therefore dropped first, and later rounds begin
        // after a showing whose end empties the texture.
        video->UnloadResources();
        int opened = 0;
        for (int i = 0; i < 5; ++i) {
            video->Start(0, 0, 0);
            // Has to be read before PlayToEnd, because the end of a showing empties the texture
            // again. A refused start leaves it empty and adds 0.
            opened += video->FrameTexture().IsEmpty() ? 0 : 1;
            PlayToEnd(*video);
        }
        EXPECT_EQ(opened, c.showings) << "maxcountactive " << c.limit;
        EXPECT_EQ(video->mShowings, c.showings) << "maxcountactive " << c.limit;
    }
}

TEST(VideoObject, RepeatStartsAgainAfterTheWait)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/clip.ogv", 2, false);
    auto room = LoadGhostRoom(fx, "<object type='video' id='v' name='clip.ogv' repeattime='2' repeatrand='0.5'/>");
    auto* video = Find<TVideoObject>(*room, "v");
    ASSERT_NE(video, nullptr);
    video->Start(0, 0, 0);
    PlayToEnd(*video);
    ASSERT_FALSE(video->IsActive());
    float waited = 0.0f;
    // The wait is 2 s give or take 0.5 s, so the restart is due between 1.5 and 2.5 s. The 5 s
    // bound only keeps a video that never restarts from hanging the test, and the checks allow two
    // steps of slack at either end.
    while (!video->IsActive() && waited < 5.0f) {
        video->Update(kGhostStep);
        waited += kGhostStep;
    }
    EXPECT_TRUE(video->IsActive());
    EXPECT_GE(waited, 1.5f - 2 * kGhostStep);
    EXPECT_LE(waited, 2.5f + 2 * kGhostStep);
    // The automatic restart counts as a showing like any other.
    EXPECT_EQ(video->mShowings, 2);
}

// The hit test looks where the frame is drawn, through the video's alpha.
TEST(VideoObject, AlphaHitTestAtTheDrawnPosition)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/alpha.ogv", 3, true);
    struct Case
    {
        const char* attributes;
        int x, y;
        bool hit;
    };
    // Drawn centred on (200, 200): the frame covers 184..215; the matte is
    // opaque in its left half (184..199).
    const Case cases[] = {
        {"testalpha='10'", 190, 200, true},
        {"testalpha='10'", 210, 200, false},
        {"testalpha='10'", 205, 215, false},
        {"testalpha='10'", 186, 214, true},
        // The raw rectangle (200..231) is not where the frame is.
        {"testalpha='10'", 225, 210, false},
        {"checkcoords='1'", 210, 200, true},
        {"checkcoords='1'", 183, 200, false},
        {"", 190, 200, false},
    };
    // The video is never started here, so the test works on the frame loaded with the room.
    // Centring puts the frame's left edge at 200 - 16 = 184: x = 190 is column 6, in the opaque
    // half, and x = 210 is column 26, in the transparent one. With checkcoords alone column 26
    // hits too, as only the rectangle counts, and with neither attribute even the opaque part is
    // missed.
    for (const Case& c : cases) {
        auto room = LoadGhostRoom(fx, std::string("<object type='video' id='v' name='alpha.ogv' withalpha='1' x='200' "
                                             "y='200' drawtype='1' ") +
                                     c.attributes + "/>");
        auto* video = Find<TVideoObject>(*room, "v");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->FrameWidth(), 32) << "half the encoded width";
        EXPECT_EQ(video->HitTest(c.x, c.y), c.hit) << c.attributes << " at " << c.x << "," << c.y;
    }
}

TEST(VideoObject, DrawsTheFrameAtTheObject)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/clip.ogv", 3, false);
    auto room = LoadGhostRoom(fx, "<object type='video' id='v' name='clip.ogv' x='8' y='8' w='16' h='16' stretch='1'/>");
    auto* video = Find<TVideoObject>(*room, "v");
    ASSERT_NE(video, nullptr);
    video->Start(0, 0, 0);
    // At 10 frames a second, 0.15 s lies halfway through the second frame, well clear of a frame
    // boundary.
    video->Update(0.15f);
    fx.Clear(0, 0, 0);
    video->Draw(1.0f);
    fx.ReadBack();
    // The object covers 8 to 23 on both axes. Drawn at its own 32 x 32 the clip would reach 39 and
    // turn (30, 30) red, so that dark pixel proves the stretch, and (4, 4) proves the offset.
    EXPECT_GT(fx.At(15, 15).r, 150);
    EXPECT_LT(fx.At(30, 30).r, 20) << "stretched to the object's 16 x 16";
    EXPECT_LT(fx.At(4, 4).r, 20);
}

TEST(VideoObject, SaveLoadSaveMidShowing)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/clip.ogv", 5, false);
    WriteClip(fx, "img/alpha.ogv", 5, true);
    RenderFixture::WritePng("img/heat.png", 16, 16, [](int, int) { return Rgba{200, 20, 20, 255}; });
    const std::string objects =
        "<object type='video' id='v' name='clip.ogv' sounds='a,0.1' repeattime='1'/>"
        "<object type='finish_video_wrapper' id='w'><object type='video' id='inner' name='clip.ogv'/></object>"
        "<object type='ghost' id='g' name='alpha.ogv' withalpha='1' tool='catcher'/>"
        "<object type='infrared' id='i' name='heat.png' tool='catcher' speed='2'/>";
    auto room = LoadGhostRoom(fx, objects);
    for (const char* id : {"v", "inner", "g"})
        if (auto* video = Find<TVideoObject>(*room, id)) {
            video->Start(0, 0, 0);
            // A single step of 0.123 s stops between two frames and just past the sound entry at
            // 0.1 s, so the saved state is that of a showing under way and not of a fresh start.
            video->Update(0.123f);
        }
    Find<TObject>(*room, "w")->Start(0, 0, 0);
    // Set by hand so that the saved state differs from that of a newly loaded room; otherwise a
    // load that did nothing could pass.
    Find<TInfraredObject>(*room, "i")->mCaught = true;
    for (const char* id : {"v", "w", "g", "i"}) {
        TObject* object = Find<TObject>(*room, id);
        ASSERT_NE(object, nullptr) << id;
        const std::vector<uint8_t> first = Saved(*object);
        // A new room for each object, so the copy holds nothing but what its XML gave it before
        // the bytes are loaded.
        auto again = LoadGhostRoom(fx, objects);
        TObject* copy = Find<TObject>(*again, id);
        Restore(*object, *copy);
        EXPECT_EQ(Saved(*copy), first) << id;
    }
    // Equal bytes would also result if the flag were neither written nor read, so the field itself
    // is checked after a restore.
    auto again = LoadGhostRoom(fx, objects);
    Restore(*Find<TObject>(*room, "i"), *Find<TObject>(*again, "i"));
    EXPECT_TRUE(Find<TInfraredObject>(*again, "i")->mCaught);
}

TEST(FinishVideoWrapper, ReportsAfterAPass)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/clip.ogv", 2, false);
    auto room = LoadGhostRoom(fx, "<object type='finish_video_wrapper' id='w' eflags='passed'>"
                             "<object type='video' id='inner' name='clip.ogv' loop='3'/></object>");
    auto* wrapper = Find<TFinishVideoWrapperObject>(*room, "w");
    ASSERT_NE(wrapper, nullptr);
    auto* video = dynamic_cast<TVideoObject*>(wrapper->Children().front().get());
    ASSERT_NE(video, nullptr);
    // The wrapper makes itself the listener of the video inside it while loading; the test sets
    // nothing up for that.
    EXPECT_EQ(video->mVideoListener, wrapper);
    wrapper->Start(0, 0, 0);
    video->Start(0, 0, 0);
    // Only the video is stepped, because the wrapper's own Update clears mPassDone, as the last
    // check shows. The loop ends at the first of the three passes, so the report doesn't wait for
    // the whole showing.
    while (!wrapper->mPassDone && video->IsActive())
        video->Update(kGhostStep);
    EXPECT_TRUE(wrapper->mPassDone);
    EXPECT_FALSE(wrapper->mArmed);
    wrapper->Update(kGhostStep);
    EXPECT_FALSE(wrapper->mPassDone);
}

// ---- Infrared ----------------------------------------------------------------------------

class InfraredView : public ::testing::Test
{
protected:
    // The fixture has to exist before the pictures are written and the room is loaded. The
    // infrared object ends up covering 20 to 35 on both axes, which the lens positions below are
    // measured against.
    void SetUp() override
    {
        fx = std::make_unique<RenderFixture>(64, 64);
        RenderFixture::WritePng("img/heat.png", 16, 16, [](int, int) { return Rgba{200, 20, 20, 255}; });
        RenderFixture::WritePng("img/lens.png", 8, 8, [](int, int) { return Rgba{255, 255, 255, 255}; });
        room = LoadGhostRoom(*fx, "<object type='infrared' id='i' name='heat.png' x='20' y='20' tool='catcher'/>");
        infrared = Find<TInfraredObject>(*room, "i");
        // Loaded as the catcher loads its lens shape: with its alpha map.
        ScopedTextureMaps maps(true, false);
        lens = TexturePtr::CreateEmpty();
        lens->LoadFromFile("img/lens.png");
    }

    // Composes with the lens's top-left corner at (lx, ly) and draws; answers
    // the drawn box of red pixels {x, y, w, h}.
    SDL_Rect ComposeAt(int lx, int ly, bool withLens = true)
    {
        const float rect[4] = {static_cast<float>(lx), static_cast<float>(ly), 8.0f, 8.0f};
        // The first two arguments are the object's corner relative to the lens's, so a lens at
        // (24, 26) gives (-4, -6). The rectangle gives the lens in room coordinates.
        infrared->SetToolView(20 - lx, 20 - ly, withLens ? lens : TexturePtr(), rect);
        // The view and the lens flag have to be set before Update, which composes the picture that
        // Draw then puts out. The checks on mShownInLens read the outcome of that same update.
        infrared->SetInLens(true);
        infrared->Update(kGhostStep);
        fx->Clear(0, 0, 0);
        infrared->Draw(1.0f);
        fx->ReadBack();
        return fx->Bounds(0xFF000000u);
    }

    // Declared first and so destroyed last: the lens texture and the room go before the fixture
    // they were made under.
    std::unique_ptr<RenderFixture> fx;
    std::unique_ptr<TRoom> room;
    TInfraredObject* infrared = nullptr;
    TexturePtr lens;
};

TEST_F(InfraredView, LensWindowIsClippedToTheObject)
{
    ASSERT_NE(infrared, nullptr);
    ASSERT_FALSE(infrared->ViewTexture().IsEmpty());
    struct Case
    {
        const char* label;
        int lx, ly;
        SDL_Rect drawn;
    };
    // Each box is the overlap of the 8 x 8 lens with the object's 20 to 35. A lens at (16, 14)
    // covers 16 to 23 by 14 to 21, which leaves 20 to 23 by 20 to 21, or 4 x 2. At x = 10 the lens
    // ends at 17, before the object begins, so nothing is shown.
    const Case cases[] = {
        {"inside", 24, 26, {24, 26, 8, 8}},
        {"over the top-left corner", 16, 14, {20, 20, 4, 2}},
        {"over the bottom-right corner", 32, 33, {32, 33, 4, 3}},
        {"over the left edge only", 10, 24, {20, 24, 0, 0}},
        {"far outside", -40, -40, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SDL_Rect r = ComposeAt(c.lx, c.ly);
        // A width of 0 marks the cases without overlap; there is no box to compare then, only the
        // flag.
        if (c.drawn.w == 0) {
            EXPECT_FALSE(infrared->mShownInLens) << c.label;
            continue;
        }
        EXPECT_TRUE(infrared->mShownInLens) << c.label;
        EXPECT_EQ(r.x, c.drawn.x) << c.label;
        EXPECT_EQ(r.y, c.drawn.y) << c.label;
        EXPECT_EQ(r.w, c.drawn.w) << c.label;
        EXPECT_EQ(r.h, c.drawn.h) << c.label;
    }
}

TEST_F(InfraredView, NoLensTextureShowsNothing)
{
    ASSERT_NE(infrared, nullptr);
    // With a lens texture this position would lie wholly inside the object, so the missing texture
    // alone accounts for the empty view.
    ComposeAt(24, 24, false);
    EXPECT_FALSE(infrared->mShownInLens);
}

// ---- Flight and tools ---------------------------------------------------------------------

TEST(GhostFlight, ToolTestSpeedAndRange)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/alpha.ogv", 3, true);
    RenderFixture::WritePng("img/heat.png", 16, 16, [](int, int) { return Rgba{200, 20, 20, 255}; });
    auto room = LoadGhostRoom(fx, "<object type='ghost' id='g' name='alpha.ogv' withalpha='1' checkcoords='1' x='1300' "
                             "y='700' tool='catcher' findghost='ghost_caught'/>"
                             "<object type='ghost' id='free' name='alpha.ogv' withalpha='1' checkcoords='1' x='100' "
                             "y='100'/>"
                             "<object type='infrared' id='still' name='heat.png' x='300' y='300' tool='catcher'/>");
    auto* ghost = Find<TGhostObject>(*room, "g");
    auto* free = Find<TGhostObject>(*room, "free");
    auto* still = Find<TInfraredObject>(*room, "still");
    ASSERT_TRUE(ghost && free && still);
    EXPECT_EQ(ghost->GetKind(), 22);
    EXPECT_EQ(still->GetKind(), 23);
    ASSERT_FALSE(ghost->mToolFlags.empty());
    // The findghost flag is found in the last of the ghost's tool flag lists.
    EXPECT_EQ(ghost->mToolFlags.back().front().name, "ghost_caught");
    EXPECT_EQ(ghost->mHoldToolAfterUse, 1);

    TGhostCatcherTool catcher;
    catcher.mName = "catcher";
    TTool other;
    other.mName = "net";
    TMouseRecord mouse;
    mouse.x = 1310;
    mouse.y = 710;
    bool claimed = false;
    mouse.tool = &other;
    // The pointer is inside the ghost's rectangle, 1300 to 1331 by 700 to 731, so the move is
    // refused for the tool's name alone. The same point with the catcher starts the flight.
    EXPECT_FALSE(ghost->OnMouseMove(mouse, claimed));
    EXPECT_FALSE(ghost->mMove.running);
    mouse.tool = &catcher;
    // The ghost's speed needs no space registry.
    ASSERT_TRUE(ghost->OnMouseMove(mouse, claimed));
    ASSERT_TRUE(ghost->mMove.running);
    const float distance =
        std::hypot(ghost->mMove.toX - ghost->mMove.fromX, ghost->mMove.toY - ghost->mMove.fromY);
    // The duration grows with the distance, so the speed stays the same however far the target is:
    // 100 pixels take 0.2 / kGhostFlightSpeed. The target itself varies, which is why the position
    // checks below are bounds and not exact values.
    EXPECT_NEAR(ghost->mMove.duration, distance * 0.002f / kGhostFlightSpeed, 1e-3f);
    // Home near the bottom-right corner: the target keeps the ghost on
    // screen, twice its height free at the bottom.
    EXPECT_LE(ghost->mMove.toX, 1366 - 32);
    EXPECT_LE(ghost->mMove.toY, 768 - 2 * 32);
    EXPECT_GE(ghost->mMove.toX, ghost->mHomeX - 200);

    // Inside the free ghost's rectangle and still with the catcher in hand, so only the missing
    // tool list can explain the refusals.
    mouse.x = 110;
    mouse.y = 110;
    EXPECT_FALSE(free->OnMouseMove(mouse, claimed)) << "a ghost with no tool list ignores moves";
    EXPECT_FALSE(free->OnMouseDown(mouse)) << "and presses";
    mouse.x = 305;
    mouse.y = 305;
    // The move is answered although no flight follows: taking the move and fleeing from it are
    // separate outcomes.
    EXPECT_TRUE(still->OnMouseMove(mouse, claimed));
    EXPECT_FALSE(still->mMove.running) << "speed 0 never flees";
}

// Without a space registry and an inventory panel the room's tool-view step
// shows nothing through the lens and does not fail.
TEST(GhostCatcher, ToolViewWithoutPanelOrRegistry)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/alpha.ogv", 3, true);
    RenderFixture::WritePng("img/heat.png", 16, 16, [](int, int) { return Rgba{200, 20, 20, 255}; });
    auto room = LoadGhostRoom(fx, "<object type='ghost' id='g' name='alpha.ogv' withalpha='1' tool='catcher'/>"
                             "<object type='infrared' id='i' name='heat.png' tool='catcher'/>");
    TGhostCatcherTool catcher;
    catcher.mName = "catcher";
    room->mHeldTool = &catcher;
    auto* ghost = Find<TGhostObject>(*room, "g");
    auto* infrared = Find<TInfraredObject>(*room, "i");
    // Both flags are set by hand so that the update has something to clear; left false, they would
    // pass even if the tool-view step did nothing.
    ghost->mInLens = true;
    infrared->mInLens = true;
    room->Update(kGhostStep);
    EXPECT_FALSE(ghost->mInLens);
    EXPECT_FALSE(infrared->mInLens);
    // The catcher was declared after the room and is destroyed before it, so the room must let go
    // of the raw pointer first.
    room->mHeldTool = nullptr;
}

TEST(GhostCatcher, TrailsEndPointsAndLifetimes)
{
    RenderFixture fx(64, 64);
    TEffectCatchGhostFull burst(400, 200, 400, 450);
    ASSERT_EQ(burst.Trails().size(), 6u);
    // The six trails are two halves of three with the same end points, at 10, 30 and 50 below the
    // given target of 450. Each start is shifted by the same amount, so the first trail runs from
    // 210 to 460 and the third from 250 to 500.
    const int ends[6] = {460, 480, 500, 460, 480, 500};
    for (size_t i = 0; i < 6; ++i) {
        const auto& trail = *burst.Trails()[i];
        EXPECT_EQ(trail.StartX(), 400);
        EXPECT_EQ(trail.StartY(), ends[i] - 250);
        EXPECT_EQ(trail.EndX(), 400);
        EXPECT_EQ(trail.EndY(), ends[i]);
    }
    // Half-way, the two halves bulge to opposite sides.
    for (int i = 0; i < 30; ++i)
        burst.Update(kGhostStep);
    float hx = 0.0f;
    float hy = 0.0f;
    // Trails 0 and 3 share their end points and differ only in the side they bend to. The path is
    // vertical at x = 400, so the offsets from 400 have opposite signs and their product is
    // negative.
    ASSERT_TRUE(burst.Trails()[0]->HeadPoint(hx, hy));
    const float firstSide = hx - 400.0f;
    ASSERT_TRUE(burst.Trails()[3]->HeadPoint(hx, hy));
    EXPECT_LT(firstSide * (hx - 400.0f), 0.0f);
    EXPECT_GT(std::fabs(firstSide), 50.0f);
    // A sparkle is left at every update and lives about 33 of them.
    for (const auto& trail : burst.Trails())
        EXPECT_EQ(trail->SparkleCount(), 30);
    // Together with the 30 updates above this makes 59 sixtieths, just short of the one-second
    // run. The double step that follows reaches 61, clear of any rounding at exactly one second.
    for (int i = 0; i < 29; ++i)
        burst.Update(kGhostStep);
    for (const auto& trail : burst.Trails())
        EXPECT_FALSE(trail->HasArrived()) << "a run takes one second";
    burst.Update(2 * kGhostStep);
    ASSERT_EQ(burst.Trails().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const auto& trail = burst.Trails()[i];
        EXPECT_TRUE(trail->HasArrived());
        ASSERT_TRUE(trail->HeadPoint(hx, hy));
        // The spline follower lands close to the path's last point.
        EXPECT_NEAR(hx, 400.0f, 16.0f);
        EXPECT_NEAR(hy, static_cast<float>(ends[i]), 16.0f);
        EXPECT_GT(trail->SparkleCount(), 0);
    }
    // The sparkles fade within about 33 updates.
    int updates = 0;
    // Update answers true once the burst is over, and that last call is not counted. The bound of
    // 200 keeps a burst that never ends from hanging the test.
    while (!burst.Update(kGhostStep) && updates < 200)
        ++updates;
    EXPECT_GE(updates, 25);
    EXPECT_LE(updates, 40);
    EXPECT_TRUE(burst.Trails().empty());
    // A trail whose start and end are the same point has no way to go and is finished from the
    // outset.
    TEffectCatchGhost still(1, 5, 5, 5, 5);
    EXPECT_TRUE(still.IsFinished());
}

TEST(GhostCatcher, ApplyHidesTheFingerLightsEyesAndBursts)
{
    RenderFixture fx(64, 64);
    const std::string xml = "<tool type='ghostcatcher' id='catcher' runeffect='1' finger='f' fingerx='5'>"
                            "<eye name='e1'/><eye name='e2'/><eye name='e3' x='4'/></tool>";
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    // CreateTool builds the scene's own kinds through this maker, so it has to be set first. It is
    // global and is cleared once the tools are made; the tool already created keeps working.
    SetToolMaker(&MakeSceneTool);
    std::unique_ptr<TTool> tool = CreateTool("ghostcatcher");
    EXPECT_EQ(CreateTool("")->GetKind(), 0);
    SetToolMaker(nullptr);
    ASSERT_EQ(tool->GetKind(), 3);
    tool->LoadFromXml(doc.RootElement());
    // The cast is unchecked and rests on the kind having been asserted just above.
    auto& catcher = static_cast<TGhostCatcherTool&>(*tool);
    EXPECT_EQ(catcher.mName, "catcher");
    ASSERT_EQ(catcher.mEyes.size(), 3u);
    EXPECT_EQ(catcher.mFingerName, "f");
    EXPECT_TRUE(catcher.Video().mWithAlpha);

    catcher.OnApply(400, 200, 0);
    EXPECT_TRUE(catcher.IsFingerHidden());
    EXPECT_EQ(catcher.mLitEyes, 3);
    TEffectCatchGhostFull* first = catcher.CatchEffect();
    ASSERT_NE(first, nullptr);
    catcher.Update(kGhostStep);
    catcher.OnApply(410, 210, 0);
    EXPECT_NE(catcher.CatchEffect(), nullptr);
    float hx = 0.0f;
    float hy = 0.0f;
    // The head's position tells the bursts apart where comparing pointers could not, since a new
    // burst may get the old one's address. The second burst's first trail starts at 210 + 10 =
    // 220, while the first burst's started at 210.
    ASSERT_TRUE(catcher.CatchEffect()->Trails().front()->HeadPoint(hx, hy));
    EXPECT_NEAR(hy, 220.0f, 1.0f) << "the second burst replaced the first";
    // 29 steps after the second press are 0.483 s, still within the half second; the double step
    // below brings it to 0.517 s.
    for (int i = 0; i < 29; ++i)
        catcher.Update(kGhostStep);
    EXPECT_TRUE(catcher.IsFingerHidden());
    catcher.Update(2 * kGhostStep);
    EXPECT_FALSE(catcher.IsFingerHidden()) << "hidden for the timer's half second";
    catcher.OnApply(400, 200, 0);
    catcher.OnTake();
    EXPECT_FALSE(catcher.IsFingerHidden()) << "a take shows the finger at once";
    EXPECT_EQ(catcher.CatchEffect(), nullptr);
}

// The whole way through a room: with a panel cell under the pointer and a
// registry, the catcher's lens shows the ghost, and a press with the catcher
// catches it and reports its find flag.
TEST(GhostCatcher, LensShowsAndPressCatches)
{
    RenderFixture fx(64, 64);
    WriteClip(fx, "img/alpha.ogv", 3, true);
    // The lens is centred on the cell's image point, so with a 40 x 40 picture at (210, 215) its
    // corner is at (190, 195). The eraser offsets checked below are the ghost's corner, 200, less
    // these.
    RenderFixture::WritePng("img/lens.png", 40, 40, [](int, int) { return Rgba{0, 0, 0, 0}; });
    auto room = LoadGhostRoom(fx, "<object type='ghost' id='g' name='alpha.ogv' withalpha='1' loop='-1' active='1' x='200' "
                             "y='200' testalpha='10' tool='catcher' findghost='caught'/>");
    auto* ghost = Find<TGhostObject>(*room, "g");
    ASSERT_NE(ghost, nullptr);
    TGhostCatcherTool catcher;
    catcher.mName = "catcher";
    catcher.mShapeName = "img/lens";
    catcher.LoadResources();
    InventoryPanel panel;
    panel.mFirstRow.assign(1, InventoryCell());
    panel.mFirstRow.front().tool = &catcher;
    panel.mFirstRow.front().image.x = 210.0f;
    panel.mFirstRow.front().image.y = 215.0f;
    GameSpaceRegistry registry;
    registry.mSpaces.assign(1, room.get());
    // The panel, the registry and the catcher are locals reached through raw pointers from the
    // globals and the room, which is why the test unhooks all of them at the end.
    SetInventoryPanel(&panel);
    SetGameSpaceRegistry(&registry);
    room->mHeldTool = &catcher;
    for (int i = 0; i < 10; ++i)
        room->Update(kGhostStep);
    EXPECT_TRUE(ghost->mInLens);
    ASSERT_NE(ghost->Window(), nullptr);
    EXPECT_EQ(ghost->Window()->eraserOffsetX, 200 - 190);
    EXPECT_EQ(ghost->Window()->eraserOffsetY, 200 - 195);
    TMouseRecord mouse;
    mouse.x = 210;
    mouse.y = 215;
    mouse.tool = &catcher;
    // The point is column 10, row 15 of the ghost's frame, in the opaque half, so the press that
    // follows passes the alpha test.
    EXPECT_TRUE(ghost->HitTest(mouse.x, mouse.y));
    EXPECT_TRUE(room->OnMouseDown(mouse));
    EXPECT_TRUE(ghost->mCaught);
    // Moves the lens to 580 and beyond, far from the ghost at 200 to 231. The next update has to
    // take the flag back even though the catcher is still held.
    panel.mFirstRow.front().image.x = 600.0f;
    room->Update(kGhostStep);
    EXPECT_FALSE(ghost->mInLens);
    room->mHeldTool = nullptr;
    SetInventoryPanel(nullptr);
    SetGameSpaceRegistry(nullptr);
}

TEST(InfraredCatch, PressWithTheToolCatches)
{
    RenderFixture fx(64, 64);
    RenderFixture::WritePng("img/heat.png", 16, 16, [](int, int) { return Rgba{200, 20, 20, 255}; });
    // Both objects are pressed inside their 16 x 16 pictures with the tool they name, so
    // canbecatched='0' alone makes the second one refuse.
    auto room = LoadGhostRoom(fx, "<object type='infrared' id='i' name='heat.png' x='20' y='20' tool='catcher' "
                             "findinfrared='found'/>"
                             "<object type='infrared' id='no' name='heat.png' x='40' y='40' tool='catcher' "
                             "canbecatched='0'/>");
    auto* infrared = Find<TInfraredObject>(*room, "i");
    auto* uncatchable = Find<TInfraredObject>(*room, "no");
    ASSERT_TRUE(infrared && uncatchable);
    TGhostCatcherTool catcher;
    catcher.mName = "catcher";
    TMouseRecord mouse;
    mouse.x = 25;
    mouse.y = 25;
    mouse.tool = &catcher;
    EXPECT_TRUE(infrared->OnMouseDown(mouse));
    EXPECT_TRUE(infrared->mCaught);
    mouse.x = 45;
    mouse.y = 45;
    EXPECT_FALSE(uncatchable->OnMouseDown(mouse));
    EXPECT_FALSE(uncatchable->mCaught);
}

// A hint at an object that waits for the catcher reads no inventory panel
// when the host has none.
TEST(GhostCatcher, HintWithoutInventoryPanel)
{
    RenderFixture fx(64, 64);
    RenderFixture::WritePng("img/heat.png", 16, 16, [](int, int) { return Rgba{200, 20, 20, 255}; });
    auto room = LoadGhostRoom(fx, "<object type='infrared' id='i' name='heat.png' x='20' y='20' tool='catcher' "
                             "hint_mod='show_hint'/>");
    // A precondition, not a result: a panel left behind by an earlier test in the same process
    // would make this test prove nothing.
    ASSERT_EQ(GetInventoryPanel(), nullptr);
    EXPECT_TRUE(room->ShowHint());
    room->Update(kGhostStep);
}
