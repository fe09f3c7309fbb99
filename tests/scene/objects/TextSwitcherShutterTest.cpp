// The switcher's frames, steps and fades and the shutter's two stages, in a
// room at a fixed step, with the cases that once broke them.
#include "TextKindsFixture.h"

#include "scene/objects/CadrObject.h"
#include "scene/objects/KindRegistration.h"
#include "scene/objects/ShutterObject.h"
#include "scene/objects/SwitcherObject.h"

namespace {

const Rgba kTextRed{220, 0, 0, 255}, kTextGreen{0, 220, 0, 255}, kTextBlue{0, 0, 220, 255};

class Switchers : public TextKindsTest
{
protected:
    void SetUp() override
    {
        TextKindsTest::SetUp();
        WriteSolidPng("img/f0.png", 20, 20, kTextRed);
        WriteSolidPng("img/f1.png", 20, 20, kTextGreen);
        WriteSolidPng("img/f2.png", 20, 20, kTextBlue);
    }
    TSwitcherObject* Switcher(TRoom* room, const char* id = "sw")
    {
        return dynamic_cast<TSwitcherObject*>(room->FindObjectById(id));
    }
};

// The frames are made when the resources load; each step advances the shown
// frame and the automatic steps follow the delay.
TEST_F(Switchers, FramesLoadAndRunModeStepsEveryDelay)
{
    TRoom* room = Load(std::string(kTinyBackdrop) +
                       "<object id='sw' type='switcher' names='f0.png;f1.png;f2.png' poss='10,10;10,10;10,10' "
                       "delay='2'/>\n");
    TSwitcherObject* sw = Switcher(room);
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->mFrameCount, 3);
    EXPECT_TRUE(SameColour(PixelAt(room, 15, 15), kTextRed));
    sw->Start(0, 0, 0);
    EXPECT_EQ(sw->mShownFrame, 1);
    EXPECT_TRUE(SameColour(PixelAt(room, 15, 15), kTextGreen));
    // Two seconds are 120 steps; each step may end a step late.
    const int expected[] = {2, 0, 1, 2};
    int steps = 0;
    auto runTo = [&](int target) {
        for (; steps < target; ++steps)
            room->Update(kDt);
    };
    for (int k = 1; k <= 4; ++k) {
        runTo(120 * k - 8);
        EXPECT_NE(sw->mShownFrame, expected[k - 1]) << k;
        runTo(120 * k + 6);
        EXPECT_EQ(sw->mShownFrame, expected[k - 1]) << k;
    }
}

// Not looped, the next frame stops at the last frame instead of going to -1,
// also without any frame; drawing never indexes outside the frames.
TEST_F(Switchers, OnceHoldsTheLastFrameAndStaysInRange)
{
    TRoom* room = Load(std::string(kTinyBackdrop) +
                       "<object id='sw' type='switcher' names='f0.png;f1.png' animtype='once' runtype='step' "
                       "onclick='1' x='10' y='10' w='20' h='20' cob='1'/>\n"
                       "<object id='empty' type='switcher' animtype='once' speed='0.5'/>\n"
                       "<object id='far' type='switcher' names='f0.png;f1.png' startcadr='7'/>\n");
    TSwitcherObject* sw = Switcher(room);
    for (int i = 0; i < 4; ++i)
        Click(room, 15, 15);
    EXPECT_EQ(sw->mClickCounter, 3);
    EXPECT_EQ(sw->mShownFrame, 1);
    EXPECT_EQ(sw->mNextFrame, 1);
    sw->Start(0, 0, 0);
    sw->Start(0, 0, 0);
    EXPECT_EQ(sw->mNextFrame, 1);
    TSwitcherObject* empty = Switcher(room, "empty");
    empty->Start(0, 0, 0);
    Run(room, 1.0f);
    EXPECT_EQ(empty->mNextFrame, 0);
    EXPECT_EQ(Switcher(room, "far")->mShownFrame, 1);
    PixelAt(room, 0, 0);
}

TEST_F(Switchers, ClicksStepOnlyWhenClickableAndOnceOnlyBeforeItStarted)
{
    TRoom* room = Load(std::string(kTinyBackdrop) +
                       "<object id='sw' type='switcher' names='f0.png;f1.png;f2.png' x='10' y='10' w='20' h='20' "
                       "cob='1'/>\n"
                       "<object id='once' type='switcher' names='f0.png;f1.png;f2.png' onclick='1' animtype='once' "
                       "x='50' y='10' w='20' h='20' cob='1'/>\n");
    Click(room, 15, 15);
    EXPECT_EQ(Switcher(room)->mShownFrame, 0) << "\"onclick\" absent";
    TSwitcherObject* once = Switcher(room, "once");
    Click(room, 55, 15);
    Click(room, 55, 15);
    EXPECT_EQ(once->mShownFrame, 2);
    once->Start(0, 0, 0);
    once->Start(0, 0, 0);
    Click(room, 55, 15);
    EXPECT_EQ(once->mShownFrame, 2);
}

TEST_F(Switchers, FadeCrossesToTheNextFrameAndSavesMidFade)
{
    const std::string objects = std::string(kTinyBackdrop) +
                                "<object id='sw' type='switcher' names='f0.png;f1.png' poss='10,10;10,10' speed='1' "
                                "activate='1'/>\n";
    TRoom* room = Load(objects);
    TSwitcherObject* sw = Switcher(room);
    EXPECT_EQ(sw->mFading, 1) << "\"activate\" steps on showing";
    Run(room, 0.5f);
    const Rgba mid = PixelAt(room, 15, 15);
    // Half of each frame: red fading out under green fading in.
    EXPECT_GT(mid.r, 30);
    EXPECT_GT(mid.g, 80);
    const std::vector<uint8_t> saved = Save(room);
    EXPECT_EQ(Resave(objects, saved), saved);
    Run(room, 0.55f);
    EXPECT_EQ(sw->mFading, 0);
    EXPECT_EQ(sw->mShownFrame, 1);
    EXPECT_TRUE(SameColour(PixelAt(room, 15, 15), kTextGreen));
}

// Restored, a switcher shows the frame it showed (the one a fade under way
// ends on), at that frame's place; a once-only switcher that had its step
// takes no other; an automatic one steps when its wait would have ended.
TEST_F(Switchers, RestoredSwitcherShowsItsFrameAndGoesOnInStep)
{
    const std::string objects =
        std::string(kTinyBackdrop) +
        "<object id='sw' type='switcher' names='f0.png;f1.png;f2.png' poss='10,10;10,10;40,10' onclick='1' "
        "runtype='step' x='10' y='10' w='20' h='20' cob='1'/>\n"
        "<object id='once' type='switcher' names='f0.png;f1.png;f2.png' poss='10,50;10,50;10,50' animtype='once' "
        "runtype='step'/>\n"
        "<object id='auto' type='switcher' names='f0.png;f1.png;f2.png' poss='50,50;50,50;50,50' delay='2'/>\n"
        "<object id='fade' type='switcher' names='f0.png;f1.png' poss='90,50;90,50' speed='1' onclick='1' "
        "x='90' y='50' w='20' h='20' cob='1'/>\n";
    TRoom* room = Load(objects);
    Click(room, 15, 15);
    Run(room, 0.1f);
    Click(room, 15, 15);
    Switcher(room, "once")->Start(0, 0, 0);
    Switcher(room, "auto")->Start(0, 0, 0);
    Run(room, 1.5f);
    Click(room, 95, 55);
    Run(room, 0.2f);
    ASSERT_EQ(Switcher(room, "auto")->mShownFrame, 1);
    ASSERT_EQ(Switcher(room)->mShownFrame, 2);
    ASSERT_EQ(Switcher(room, "fade")->mFading, 1);
    const std::vector<uint8_t> saved = Save(room);

    TRoom* copy = nullptr;
    Resave(objects, saved, &copy);
    TSwitcherObject* sw = Switcher(copy);
    EXPECT_EQ(sw->mShownFrame, 2);
    EXPECT_EQ(sw->RawX(), 40.0f);
    EXPECT_TRUE(SameColour(PixelAt(copy, 45, 15), kTextBlue));
    TSwitcherObject* once = Switcher(copy, "once");
    EXPECT_EQ(once->mShownFrame, 1);
    once->Start(0, 0, 0);
    EXPECT_EQ(once->mShownFrame, 1) << "a once-only switcher steps once";
    EXPECT_EQ(Switcher(copy, "fade")->mShownFrame, 1);
    EXPECT_EQ(Switcher(copy, "fade")->mFading, 0);
    EXPECT_TRUE(SameColour(PixelAt(copy, 95, 55), kTextGreen));
    TSwitcherObject* automatic = Switcher(copy, "auto");
    EXPECT_EQ(automatic->mShownFrame, 1);
    Run(copy, 0.15f);
    EXPECT_EQ(automatic->mShownFrame, 1);
    Run(copy, 0.3f);
    EXPECT_EQ(automatic->mShownFrame, 2) << "the wait goes on where it was";
}

TEST_F(Switchers, StandsAtItsFramePositionAndKeepsItsChildrenWhenUnloaded)
{
    TRoom* room = Load(std::string(kTinyBackdrop) +
                       "<object id='sw' type='switcher' names='f0.png;f1.png' startcadr='1' poss='10,20;30,40'>"
                       "<object id='kid' x='5' y='5' w='4' h='4'/></object>\n");
    TSwitcherObject* sw = Switcher(room);
    room->Update(kDt);
    EXPECT_EQ(sw->RawX(), 30.0f);
    EXPECT_EQ(sw->RawY(), 40.0f);
    EXPECT_EQ(room->FindObjectById("kid")->RawX(), 35.0f);
    room->Update(kDt);
    EXPECT_EQ(room->FindObjectById("kid")->RawX(), 35.0f);
    sw->UnloadResources();
    EXPECT_EQ(sw->mFrameCount, 0);
    ASSERT_EQ(sw->Children().size(), 1u);
    sw->LoadResources();
    EXPECT_EQ(sw->mFrameCount, 2);
    EXPECT_EQ(sw->Children().size(), 1u);
    EXPECT_TRUE(SameColour(PixelAt(room, 35, 45), kTextGreen));
}

// ---- Shutter -------------------------------------------------------------------

// Stands in for the frame-animated ball, counting its starts and stops.
class BallForTest : public TCadrObject
{
public:
    void Start(int step, int px, int py) override
    {
        TCadrObject::Start(step, px, py);
        ++starts;
    }
    void Stop(int step, int px, int py) override
    {
        TCadrObject::Stop(step, px, py);
        ++stops;
    }
    int starts = 0;
    int stops = 0;
};

class Shutters : public TextKindsTest
{
protected:
    void SetUp() override
    {
        TextKindsTest::SetUp();
        static_cast<TObjectFactory&>(ObjectFactory()).Register("cadrobj", &MakeKind<BallForTest>);
    }
    static std::string Objects(const std::string& ball)
    {
        return std::string(kTinyBackdrop) +
               "<object id='sh' type='shutter_object' x='200.7' y='50' w='40' h='40' shutter_offset='100' "
               "ball_offset='50' uae='ballgone;slid'>"
               "<object id='pin' x='210' y='60' w='4' h='4'/>" + ball + "</object>\n";
    }
    static std::string WithBall()
    {
        return Objects("<object id='sh_ball' type='cadrobj' x='210' y='70' w='10' h='10' active='0'>"
                       "<object id='shine' x='212' y='72' w='2' h='2'/></object>");
    }
};

TEST_F(Shutters, SlidesThenMovesItsBallAndReportsEachStage)
{
    TRoom* room = Load(WithBall());
    auto* sh = dynamic_cast<TShutterObject*>(room->FindObjectById("sh"));
    auto* ball = dynamic_cast<BallForTest*>(room->FindObjectById("sh_ball"));
    ASSERT_TRUE(sh && ball);
    EXPECT_EQ(sh->mBall, ball);
    Run(room, 1.0f);
    EXPECT_TRUE(recorder.Take().empty()) << "never started: nothing";
    sh->Start(0, 0, 0);
    Run(room, 0.1f);
    EXPECT_EQ(sh->RawX(), 150.0f) << "from the truncated 200";
    EXPECT_EQ(room->FindObjectById("pin")->RawX(), 210.0f) << "children keep their places";
    Run(room, 0.1f);
    EXPECT_EQ(sh->RawX(), 100.0f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"unlock slid"});
    EXPECT_EQ(ball->starts, 1);
    EXPECT_EQ(sh->mState, 2);
    Run(room, 0.2f);
    EXPECT_EQ(ball->RawY(), 95.0f);
    EXPECT_EQ(room->FindObjectById("shine")->RawY(), 97.0f) << "the ball's children move with it";
    EXPECT_TRUE(recorder.Take().empty());
    Run(room, 0.2f);
    EXPECT_EQ(ball->RawY(), 120.0f);
    EXPECT_EQ(ball->stops, 1);
    EXPECT_EQ(sh->mState, 3);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"unlock ballgone"});
    Run(room, 1.0f);
    EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(Shutters, SavedMidSlideGoesOnFromTheSavedPoint)
{
    const std::string objects = WithBall();
    TRoom* room = Load(objects);
    room->FindObjectById("sh")->Start(0, 0, 0);
    Run(room, 0.1f);
    const std::vector<uint8_t> saved = Save(room);
    TRoom* copy = nullptr;
    EXPECT_EQ(Resave(objects, saved, &copy), saved);
    auto* sh = dynamic_cast<TShutterObject*>(copy->FindObjectById("sh"));
    EXPECT_EQ(sh->RawX(), 150.0f);
    EXPECT_EQ(sh->mState, 1);
    recorder.Take();
    Run(copy, 0.1f);
    EXPECT_EQ(sh->RawX(), 100.0f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"unlock slid"});
    Run(copy, 0.2f);
    const std::vector<uint8_t> ballMoving = Save(copy);
    EXPECT_EQ(Resave(objects, ballMoving), ballMoving);
    Run(copy, 0.3f);
    // Open, saved and loaded again: it stays open and reports nothing more.
    const std::vector<uint8_t> open = Save(copy);
    TRoom* again = nullptr;
    EXPECT_EQ(Resave(objects, open, &again), open);
    recorder.Take();
    Run(again, 1.0f);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_EQ(dynamic_cast<TShutterObject*>(again->FindObjectById("sh"))->mState, 3);
}

// The ball's place is not in its own state: restored open, it is at the end
// of its way down; restored while it moves, where the move had got to.
TEST_F(Shutters, RestoredShutterShowsItsBallWhereItWas)
{
    const std::string objects = WithBall();
    struct Case
    {
        const char* name;
        float seconds;
        int state;
        float ballY;
    };
    const Case cases[] = {
        {"Open", 1.0f, 3, 120.0f},
        {"BallMoving", 0.4f, 2, 95.0f},
        {"Sliding", 0.1f, 1, 70.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = Load(objects);
        room->FindObjectById("sh")->Start(0, 0, 0);
        Run(room, c.seconds);
        auto* sh = dynamic_cast<TShutterObject*>(room->FindObjectById("sh"));
        ASSERT_EQ(sh->mState, c.state);
        ASSERT_EQ(room->FindObjectById("sh_ball")->RawY(), c.ballY);
        const std::vector<uint8_t> saved = Save(room);
        // Into a room that was shown first, and into one that was not.
        for (const bool shownFirst : {true, false}) {
            TRoom* copy = Load(objects);
            if (!shownFirst)
                copy->Hide();
            TBufferBin buffer;
            for (const uint8_t byte : saved)
                buffer.WriteByte(byte);
            copy->LoadState(buffer);
            EXPECT_EQ(copy->FindObjectById("sh_ball")->RawX(), 210.0f);
            EXPECT_EQ(copy->FindObjectById("sh_ball")->RawY(), c.ballY);
            EXPECT_EQ(copy->FindObjectById("shine")->RawY(), c.ballY + 2.0f) << "its children with it";
            EXPECT_EQ(copy->FindObjectById("pin")->RawY(), 60.0f);
        }
    }
}

// Any frame-sheet object serves as the ball, a timed one too.
TEST_F(Shutters, TimedFrameSheetServesAsTheBall)
{
    TRoom* room = Load(Objects("<object id='sh_ball' type='doublescorecounter' x='210' y='70' w='10' h='10'/>"));
    auto* sh = dynamic_cast<TShutterObject*>(room->FindObjectById("sh"));
    TObject* ball = room->FindObjectById("sh_ball");
    ASSERT_EQ(ball->GetKind(), 69);
    EXPECT_EQ(sh->mBall, ball);
    sh->Start(0, 0, 0);
    Run(room, 1.0f);
    EXPECT_EQ(ball->RawY(), 120.0f);
}

// Without a ball (none, or one that is no frame animation) the second stage
// keeps its time and both reports follow; a start before the first show
// finds the ball itself.
TEST_F(Shutters, MissingBallOrStartBeforeShowIsNoCrash)
{
    const std::string cases[] = {Objects(""), Objects("<object id='sh_ball' x='210' y='70' w='10' h='10'/>")};
    for (const std::string& objects : cases) {
        TRoom* room = Load(objects);
        auto* sh = dynamic_cast<TShutterObject*>(room->FindObjectById("sh"));
        EXPECT_EQ(sh->mBall, nullptr);
        sh->Start(0, 0, 0);
        Run(room, 0.25f);
        EXPECT_EQ(recorder.Take(), std::vector<std::string>{"unlock slid"});
        Run(room, 0.4f);
        EXPECT_EQ(recorder.Take(), std::vector<std::string>{"unlock ballgone"});
        if (TObject* plain = room->FindObjectById("sh_ball")) {
            EXPECT_EQ(plain->RawY(), 70.0f);
        }
    }
    TShutterObject loose;
    auto* ball = new BallForTest();
    ball->name = "sh_ball";
    loose.AddChild(ball);
    loose.Start(0, 0, 0);
    for (int i = 0; i < 60; ++i)
        loose.Update(kDt);
    EXPECT_EQ(ball->starts, 1);
    EXPECT_EQ(ball->stops, 1);
    EXPECT_EQ(loose.mState, 3);
}

// A damaged save can give a position or an alpha far outside the int range
// once scaled by 1000; saving them again holds them to the range.
TEST_F(Shutters, OutOfRangePositionAndAlphaSaveWithinRange)
{
    TRoom* room = Load(Objects(""));
    TObject* sh = room->FindObjectById("sh");
    // Straight into the fields: moving an object holds it to the scene's range.
    sh->x = 3.0e9f;
    sh->y = -3.0e9f;
    sh->alpha = 2147483.75f;
    TBufferBin buffer;
    sh->SaveState(buffer);
    EXPECT_EQ(buffer.ReadInt(), INT32_MAX);
    EXPECT_EQ(buffer.ReadInt(), INT32_MIN);
    buffer.ReadByte();
    EXPECT_EQ(buffer.ReadInt(), INT32_MAX);
}

} // namespace
