// Hidden-object items and frame animations: the alpha modes, the frame
// sheets, the child frames, saved state and the faults of each.
#include "ItemKindsSupport.h"

#include "scene/objects/CadrItemsObject.h"
#include "scene/objects/CadrObject.h"
#include "scene/objects/HiddenObject.h"

#include <algorithm>
#include <cmath>

namespace {

std::string Hidden(const std::string& attributes)
{
    return "<object id='h' type='hidden' x='100' y='100' w='40' h='40' cob='1' vae='done' " + attributes + "/>\n";
}

// One alpha mode: the alpha after each of the given times since Start, and
// whether the run reports its end.
struct ModeCase
{
    const char* name;
    const char* attributes;
    std::vector<std::pair<float, float>> alphaAt; // (seconds, alpha)
    int reports;
    bool activeAfter;
};

TEST_F(ItemKinds, HiddenAlphaModes)
{
    const std::vector<ModeCase> cases = {
        {"FadeOut", "speed='1'", {{0.5f, 0.5f}, {1.0f, 0.0f}, {3.0f, 0.0f}}, 1, false},
        {"FadeIn", "speed='1' alpha='0'", {{0.5f, 0.5f}, {1.0f, 1.0f}}, 1, false},
        {"FlipFlop", "animtype='flipflop' minalpha='0.2' maxalpha='1' speed='0.5'",
         {{0.5f, 0.2f}, {1.0f, 1.0f}, {1.5f, 0.2f}, {2.0f, 1.0f}}, 0, true},
        {"FlipFlopPause", "animtype='flipflop' minalpha='0.2' speed='0.5' pause='1'",
         {{0.5f, 0.2f}, {1.25f, 0.2f}, {1.75f, 0.7f}, {2.0f, 1.0f}}, 0, true},
        {"Flash", "animtype='flash' speed='0.25'",
         {{0.25f, 0.0f}, {0.5f, 1.0f}, {0.75f, 0.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}}, 1, false},
        {"FlashRepeat", "animtype='flashrepeat' speed='0.25' pause='2'",
         {{0.25f, 0.0f}, {1.0f, 1.0f}, {2.5f, 1.0f}, {3.1875f, 0.0f}}, 0, true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(Hidden(c.attributes));
        auto* item = Find<THiddenObject>(room, "h");
        ASSERT_NE(item, nullptr);
        item->Start(0, 0, 0);
        float now = 0.0f;
        for (const auto& [at, expected] : c.alphaAt) {
            Run(room, at - now);
            now = at;
            EXPECT_NEAR(item->alpha, expected, 0.02f) << "at " << at;
        }
        EXPECT_EQ(Count(recorder.Take(), "show done"), c.reports);
        EXPECT_EQ(item->IsActive(), c.activeAfter);
    }
}

TEST_F(ItemKinds, HiddenFadeRunsOnceAndFlipFlopPlaysItsStepSounds)
{
    TRoom* room = LoadRoom(Hidden("speed='0.5'") +
                           "<object id='f' type='hidden' x='300' y='100' w='40' h='40' cob='1' animtype='flipflop' "
                           "minalpha='0' speed='0.5' soundasteps='tick,tock'/>\n");
    auto* fade = Find<THiddenObject>(room, "h");
    fade->Start(0, 0, 0);
    Run(room, 1.0f);
    EXPECT_EQ(fade->alpha, 0.0f);
    fade->Start(0, 0, 0);
    Run(room, 1.0f);
    EXPECT_EQ(fade->alpha, 0.0f) << "a found fade item does not come back";
    EXPECT_EQ(Count(recorder.Take(), "show done"), 1);

    auto* flip = Find<THiddenObject>(room, "f");
    flip->Start(0, 0, 0);
    Run(room, 1.0f);
    const std::vector<std::string> lines = recorder.Take();
    EXPECT_EQ(Count(lines, "sound tick"), 3) << "at the start and at each turn";
    EXPECT_EQ(Count(lines, "sound tock"), 3);
}

// A click on a clickable flip-flop item turns it towards the other bound;
// its click sound is heard once per click.
TEST_F(ItemKinds, HiddenClickTurnsFlipFlopAndSoundsOnce)
{
    TRoom* room = LoadRoom(Hidden("animtype='flipflop' minalpha='0.2' speed='0.5' sound='ding'"));
    auto* item = Find<THiddenObject>(room, "h");
    EXPECT_TRUE(Click(room, 110, 110));
    EXPECT_EQ(Count(recorder.Take(), "sound ding"), 1);
    Run(room, 0.25f);
    EXPECT_NEAR(item->alpha, 0.6f, 0.02f);
    EXPECT_TRUE(Click(room, 110, 110));
    Run(room, 0.5f);
    EXPECT_NEAR(item->alpha, 0.2f, 0.02f) << "the click restarts the run from where it is";
}

// A fade item at half its maximum alpha has nowhere to fade to: its fade
// finishes at once, the item keeps its alpha and reports nothing, then or
// later.
TEST_F(ItemKinds, HiddenFadeAtHalfAlphaFinishesAtOnceWithoutReport)
{
    TRoom* room = LoadRoom(Hidden("speed='1' alpha='0.5'"));
    auto* item = Find<THiddenObject>(room, "h");
    item->Start(0, 0, 0);
    EXPECT_FLOAT_EQ(item->alpha, 0.5f);
    Run(room, 2.0f);
    EXPECT_EQ(Count(recorder.Take(), "show done"), 0);
    EXPECT_FLOAT_EQ(item->alpha, 0.5f);
}

// A found fade item stays found after its state is reloaded.
TEST_F(ItemKinds, HiddenStartedFlagIsSaved)
{
    const std::string xml = Hidden("speed='0.5'");
    TRoom* room = LoadRoom(xml);
    Find<THiddenObject>(room, "h")->Start(0, 0, 0);
    Run(room, 1.0f);
    const std::vector<uint8_t> bytes = SaveBytes(room);

    TRoom* again = LoadRoom(xml);
    LoadBytes(again, bytes);
    auto* item = Find<THiddenObject>(again, "h");
    EXPECT_TRUE(item->mStarted);
    item->Start(0, 0, 0);
    Run(again, 1.0f);
    EXPECT_EQ(item->alpha, 0.0f);
    EXPECT_EQ(Count(recorder.Take(), "show done"), 0);
}

// An item saved mid-run goes on towards its target after loading.
TEST_F(ItemKinds, HiddenResumesTowardsSavedTarget)
{
    const std::string xml = Hidden("speed='1'");
    TRoom* room = LoadRoom(xml);
    Find<THiddenObject>(room, "h")->Start(0, 0, 0);
    Run(room, 0.375f);
    const std::vector<uint8_t> bytes = SaveBytes(room);
    TRoom* again = LoadRoom(xml);
    LoadBytes(again, bytes);
    auto* item = Find<THiddenObject>(again, "h");
    EXPECT_NEAR(item->alpha, 0.625f, 0.002f);
    Run(again, 0.625f);
    EXPECT_NEAR(item->alpha, 0.0f, 0.02f);
    EXPECT_EQ(Count(recorder.Take(), "show done"), 1);
}

// A flash saved in the middle of a phase goes on as it was: restarted from
// the alpha it was saved at, a single flash would end half seen and a
// repeating one would swing between two equal alphas, never flashing again.
// The restored item shows the alpha of the one that went on unsaved.
TEST_F(ItemKinds, HiddenFlashSavedMidPhaseFlashesAsBefore)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        int reports;
    };
    const std::vector<Case> cases = {
        {"Flash", "animtype='flash' speed='0.25'", 1},
        {"FlashRepeat", "animtype='flashrepeat' speed='0.25'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = Hidden(c.attributes);
        TRoom* room = LoadRoom(xml);
        auto* item = Find<THiddenObject>(room, "h");
        item->Start(0, 0, 0);
        Run(room, 0.125f);
        ASSERT_NEAR(item->alpha, 0.5f, 0.05f);
        const std::vector<uint8_t> bytes = SaveBytes(room);
        TRoom* again = LoadRoom(xml);
        recorder.Take();
        LoadBytes(again, bytes);
        auto* restored = Find<THiddenObject>(again, "h");
        float lowest = 1.0f;
        float highest = 0.0f;
        int reports = 0;
        for (int i = 0; i < 24; ++i) {
            Run(room, 0.125f);
            recorder.Take();
            Run(again, 0.125f);
            reports += Count(recorder.Take(), "show done");
            EXPECT_NEAR(restored->alpha, item->alpha, 0.05f) << "at step " << i;
            lowest = std::min(lowest, restored->alpha);
            highest = std::max(highest, restored->alpha);
        }
        EXPECT_NEAR(lowest, 0.0f, 0.05f);
        EXPECT_NEAR(highest, 1.0f, 0.05f);
        EXPECT_EQ(reports, c.reports);
    }
}

// A frame sheet without "loop" plays for ever; "loop" 2 plays twice and
// stays on its last frame when asked to.
TEST_F(ItemKinds, CadrSheetLoops)
{
    const char* sheet = "type='cadrobj' x='10' y='10' w='10' h='10' frames='4' tw='40' th='10' speed='0.25' ";
    TRoom* room = LoadRoom(std::string("<object id='e' ") + sheet + "/>\n<object id='t' " + sheet +
                           "loop='2' stayonlastcadr='1' active='0'/>\n");
    auto* endless = Find<TCadrObject>(room, "e");
    auto* twice = Find<TCadrObject>(room, "t");
    ASSERT_TRUE(endless && twice);
    EXPECT_TRUE(endless->Sheet()->IsPlaying()) << "a frame object starts on first enter";
    EXPECT_FALSE(twice->Sheet()->IsPlaying());
    twice->Start(0, 0, 0);
    Run(room, 0.5f);
    EXPECT_EQ(twice->Sheet()->CurrentFrame(), 2);
    Run(room, 2.0f);
    EXPECT_FALSE(twice->Sheet()->IsPlaying());
    EXPECT_EQ(twice->Sheet()->CurrentFrame(), 3);
    Run(room, 5.0f);
    EXPECT_TRUE(endless->Sheet()->IsPlaying());
}

// The double-score counter runs for its time, then neither updates nor
// draws and is not restarted on entering again.
TEST_F(ItemKinds, DoubleScoreCounterRunsForItsTime)
{
    TRoom* room = LoadRoom("<object id='d' type='doublescorecounter' x='10' y='10' w='10' h='10' frames='2' "
                           "speed='0.1' time='3' active='0'/>\n");
    auto* counter = Find<TDoubleHOCadrObject>(room, "d");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetKind(), 69);
    counter->Start(0, 0, 0);
    EXPECT_TRUE(counter->IsActive());
    Run(room, 2.0f);
    EXPECT_NEAR(counter->mRemaining, 1.0f, 0.01f);
    Run(room, 1.1f);
    EXPECT_EQ(counter->mRemaining, 0.0f);
    EXPECT_FALSE(counter->IsActive());
    EXPECT_FALSE(counter->mTicking) << "the clock stops ticking when the time is up";
    counter->OnFirstEnter();
    EXPECT_FALSE(counter->IsActive());
}

// Three children every 0.5 s, twice through, then the end is reported; the
// last child stays shown while the next run starts from child 0.
TEST_F(ItemKinds, CadrItemsShowChildrenInTurn)
{
    TRoom* room = LoadRoom("<object id='c' type='cadritemsobj' speed='0.5' count='2' active='0' vae='done'>"
                           "<object id='c0'/><object id='c1'/><object id='c2'/></object>\n");
    auto* frames = Find<TCadrItemsObject>(room, "c");
    ASSERT_NE(frames, nullptr);
    auto shown = [&] {
        std::string s;
        for (const auto& child : frames->Children())
            s += child->IsVisible() ? "1" : "0";
        return s;
    };
    frames->OnFirstEnter();
    EXPECT_EQ(shown(), "100");
    frames->Start(0, 0, 0);
    Run(room, 0.5f);
    EXPECT_EQ(shown(), "010");
    Run(room, 0.5f);
    EXPECT_EQ(shown(), "001");
    Run(room, 0.5f);
    EXPECT_EQ(shown(), "100");
    EXPECT_EQ(Count(recorder.Take(), "show done"), 0);
    Run(room, 1.5f);
    EXPECT_EQ(Count(recorder.Take(), "show done"), 1);
    EXPECT_FALSE(frames->IsActive());
    EXPECT_EQ(shown(), "001");
    EXPECT_EQ(frames->mCurrentChild, 0);
}

} // namespace
