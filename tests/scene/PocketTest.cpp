// Pockets: opening and closing nested pockets one at a time or all at once,
// the single shade, "appeartime" 0, a pocket opened while another zooms out,
// input during the zoom, and the zoom reaching the drawing (pixels read back).
#include "SceneTestSupport.h"

#include "scene/GameSpaceListener.h"
#include "scene/Object.h"
#include "scene/Pocket.h"
#include "scene/Room.h"
#include "scene/ShowPocketEffector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each test builds a small room from XML and plays it through real presses and timed updates.
// Load() gives the three standard pockets one shared set of attributes, so a test picks its timing
// through a string, while Click() and Advance() stand in for the player and the clock. Results are
// read from the room's and pockets' public state or, for drawing, by clearing the target, drawing
// layer 0 and reading pixels back. Presses have to land on the pictures' positions in the XML, so
// moving an object means changing the coordinates in the tests.
const Rgba kGrey{90, 90, 90, 255};

TMouseRecord At(int x, int y)
{
    TMouseRecord mouse;
    mouse.x = x;
    mouse.y = y;
    return mouse;
}

// Press and release come at the same point with no Update() between them, so a click takes no
// scene time and a zoom stands where it stood before.
void Click(TRoom& room, int x, int y)
{
    room.OnMouseDown(At(x, y));
    room.OnMouseUp(At(x, y));
}

// Runs whole frames of 1/60 s until the time is covered, so it may overshoot by up to about a
// frame. Callers leave a margin around the zoom times, such as 0.6 s for a zoom of 0.5 s.
void Advance(TRoom& room, float seconds)
{
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f)
        room.Update(1.0f / 60.0f);
}

class Pockets : public ::testing::Test
{
protected:
    Pockets() : fx(640, 400)
    {
        // The sizes matter to the tests: the 40 x 40 door at (100, 100) has its centre at (120,
        // 120), and the 200 x 150 box at (400, 200) reaches to (600, 350).
        WriteSolidPng("img/grey.png", 640, 400, kGrey);
        WriteSolidPng("img/door.png", 40, 40, kPureBlue);
        WriteSolidPng("img/box.png", 200, 150, kPureRed);
        WriteSolidPng("img/small.png", 20, 20, kPureBlue);
    }

    // The attributes go into p1, p2 and q alike, and "more" adds further top-level pockets after
    // q. The string is pasted into the XML as it is, so its values need single quotes like the
    // rest.
    std::unique_ptr<TRoom> Load(const std::string& pocketAttributes, const std::string& more = std::string())
    {
        const std::string objects = "<object id='back' name='grey.png' x='0' y='0'/>"
                                    "<object id='door' name='door.png' x='100' y='100' pocket='p1'/>"
                                    "<object id='door2' name='door.png' x='100' y='200' pocket='q'/>";
        const std::string pockets =
            "<pockets><pocket name='p1' " + pocketAttributes +
            "><object id='box' name='box.png' x='400' y='200'/>"
            "<object id='inner' name='small.png' x='450' y='250' pocket='p2'/>"
            "<object id='counted' name='small.png' x='550' y='300' maxclicks='9'/>"
            "<pocket name='p2' " + pocketAttributes +
            "><object id='p2box' name='small.png' x='500' y='300'/></pocket></pocket>"
            "<pocket name='q' " + pocketAttributes + "><object id='qbox' name='box.png' x='300' y='100'/></pocket>" +
            more + "</pockets>";
        // EXPECT rather than ASSERT, because the fatal gtest macros work only in functions that
        // return void.
        EXPECT_TRUE(WriteAsset(fx, "pockets.xml", RoomXml(objects, "name='room'", pockets)));
        auto room = std::make_unique<TRoom>();
        room->LoadFile("pockets.xml");
        room->Activate(0);
        room->mShown = true;
        room->Show();
        return room;
    }

    RenderFixture fx;
};

TEST_F(Pockets, NestedOpenCloseOneAtATimeAndAllAtOnceWithOneShade)
{
    auto room = Load("disappeartime='0'");
    TPocket* p1 = room->FindPocket("p1");
    TPocket* p2 = room->FindPocket("p2");
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p1->mOwner, room.get());
    EXPECT_EQ(p2->mOwner, p1);
    EXPECT_EQ(p2->GetPathName(), "room.p1.p2");
    Click(*room, 110, 110);
    EXPECT_EQ(room->mOpenPocket, p1);
    // Its objects give the open pocket its rectangle.
    EXPECT_EQ(p1->mX, 400);
    // inner ends at (470, 270) and counted at (570, 320), both within box, so the rectangle round
    // the objects is that of box alone.
    EXPECT_EQ(p1->mW, 200);
    EXPECT_EQ(p1->mH, 150);
    // Objects of a pocket that is zooming in do not react to a press, so the zoom has to end
    // before inner can be clicked.
    Advance(*room, 0.5f);
    Click(*room, 455, 255);
    EXPECT_EQ(p1->mOpenPocket, p2);
    // One shade for the whole chain.
    EXPECT_NE(room->mShadow, nullptr);
    EXPECT_EQ(p1->mShadow, nullptr);

    // With false the innermost open pocket closes: first p2, then p1. The result tells whether
    // there was one to close, hence false on the third call.
    EXPECT_TRUE(room->ClosePocket(false));
    EXPECT_EQ(p1->mOpenPocket, nullptr);
    EXPECT_EQ(room->mOpenPocket, p1);
    EXPECT_TRUE(room->ClosePocket(false));
    EXPECT_EQ(room->mOpenPocket, nullptr);
    EXPECT_FALSE(room->ClosePocket(false));
    // The first opening fixed the point the pocket zooms from.
    EXPECT_FLOAT_EQ(p1->mStartX, 120.0f);
    // Both presses hit the door away from its centre, at (110, 110) and later (130, 135), yet the
    // point stays at 100 + 40 / 2 = 120 on both axes: it comes from the door and not from the
    // mouse.
    EXPECT_FLOAT_EQ(p1->mStartY, 120.0f);

    Click(*room, 130, 135);
    EXPECT_FLOAT_EQ(p1->mStartX, 120.0f);
    Advance(*room, 0.5f);
    Click(*room, 455, 255);
    ASSERT_EQ(p1->mOpenPocket, p2);
    // With true the whole chain closes in one call, and the result is false even though two
    // pockets were open, so it can't be read as "nothing was closed".
    EXPECT_FALSE(room->ClosePocket(true));
    EXPECT_EQ(room->mOpenPocket, nullptr);
    EXPECT_EQ(p1->mOpenPocket, nullptr);
    EXPECT_FALSE(p2->mShown);
    EXPECT_EQ(room->mShadow, nullptr);
}

TEST_F(Pockets, AppearTimeZeroShowsAtOnce)
{
    auto room = Load("appeartime='0' disappeartime='0'");
    TPocket* p1 = room->FindPocket("p1");
    Click(*room, 110, 110);
    ASSERT_EQ(room->mOpenPocket, p1);
    EXPECT_FALSE(p1->IsZooming());
    EXPECT_FLOAT_EQ(p1->GetScaleX(), 1.0f);
    EXPECT_TRUE(room->ClosePocket(false));
    EXPECT_EQ(room->mOpenPocket, nullptr);
    // Closed without a zoom it keeps its resources until its room lets go
    // of them; opened again it shows at once.
    EXPECT_TRUE(p1->IsActivated());
    Click(*room, 110, 110);
    ASSERT_EQ(room->mOpenPocket, p1);
    // No Update() runs between the click and this drawing, so the box has to be there at full size
    // from the opening itself.
    fx.Clear(0, 0, 0);
    room->DrawLayer0();
    fx.ReadBack();
    EXPECT_TRUE(IsColour(fx, 500, 275, kPureRed));
    EXPECT_TRUE(room->ClosePocket(false));
    room->Deactivate();
    EXPECT_FALSE(p1->IsActivated());
}

TEST_F(Pockets, PocketOpenedWhileAnotherZoomsOutStaysOpen)
{
    auto room = Load("disappeartime='0.5'");
    TPocket* p1 = room->FindPocket("p1");
    TPocket* q = room->FindPocket("q");
    Click(*room, 110, 110);
    Advance(*room, 0.5f);
    EXPECT_TRUE(room->ClosePocket(false));
    // The rest of the test means something only while p1 is still on its way out, so it stops here
    // otherwise.
    ASSERT_TRUE(p1->IsZooming());
    // Still zooming out: the room takes the press and opens the other one.
    Click(*room, 110, 210);
    EXPECT_EQ(room->mOpenPocket, q);
    // One second takes p1 well past the end of its 0.5 s zoom. Ending that zoom must release p1
    // and take it off the closing list without clearing the room's open pocket, which is q by now.
    Advance(*room, 1.0f);
    EXPECT_EQ(room->mOpenPocket, q);
    EXPECT_TRUE(q->mShown);
    EXPECT_TRUE(q->IsActivated());
    EXPECT_FALSE(p1->IsActivated());
    EXPECT_TRUE(room->mClosingPockets.empty());
}

TEST_F(Pockets, InputDuringTheZoom)
{
    auto room = Load("appeartime='0.5' disappeartime='0.5'");
    TPocket* p1 = room->FindPocket("p1");
    TObject* counted = room->FindObjectById("counted");
    ASSERT_NE(counted, nullptr);
    Click(*room, 110, 110);
    ASSERT_TRUE(p1->IsZooming());
    // Zooming in: the pocket is open and takes the press.
    Click(*room, 555, 305);
    EXPECT_EQ(counted->mClickCounter, 0);
    // 0.6 s is past the end of the 0.5 s zoom, so the same press that was ignored before now
    // counts.
    Advance(*room, 0.6f);
    Click(*room, 555, 305);
    EXPECT_EQ(counted->mClickCounter, 1);
    room->ClosePocket(false);
    ASSERT_TRUE(p1->IsZooming());
    // Zooming out: the closing pocket takes nothing.
    Click(*room, 555, 305);
    EXPECT_EQ(counted->mClickCounter, 1);
    // The hit test has to agree with the clicks: an object of a closing pocket is not found under
    // the mouse either.
    EXPECT_NE(room->ObjectAt(555, 305), counted);
}

TEST_F(Pockets, TheCloseUpGrowsFromItsStartPoint)
{
    auto room = Load("appeartime='1' disappeartime='1' activateshadow='0' startx='100' starty='60'");
    TPocket* p1 = room->FindPocket("p1");
    Click(*room, 110, 110);
    ASSERT_TRUE(p1->IsZooming());
    // An update of zero seconds leaves the zoom at its beginning, where the scale is 0.2.
    room->Update(0.0f);
    // At scale 0.2 about (100, 60) the 200 x 150 box at (400, 200) covers
    // (160, 88) to (200, 118).
    fx.Clear(0, 0, 0);
    room->DrawLayer0();
    fx.ReadBack();
    // The first point lies inside the small box, the second in the middle of the full-sized one
    // and the third just right of the small one's edge at 200.
    EXPECT_TRUE(IsColour(fx, 180, 100, kPureRed));
    EXPECT_FALSE(IsColour(fx, 500, 275, kPureRed));
    EXPECT_FALSE(IsColour(fx, 210, 100, kPureRed));
    Advance(*room, 1.2f);
    fx.Clear(0, 0, 0);
    room->DrawLayer0();
    fx.ReadBack();
    EXPECT_TRUE(IsColour(fx, 500, 275, kPureRed));
    // Five pixels inside and five outside the corner at (400, 200) show that the zoom ends exactly
    // at the place given in the XML.
    EXPECT_TRUE(IsColour(fx, 405, 205, kPureRed));
    EXPECT_FALSE(IsColour(fx, 395, 195, kPureRed));
    // Zooming out it shrinks back towards the point.
    room->ClosePocket(false);
    // Just short of the full second, so the pocket is still closing but already too small to reach
    // the middle of the full-sized box.
    Advance(*room, 0.95f);
    fx.Clear(0, 0, 0);
    room->DrawLayer0();
    fx.ReadBack();
    EXPECT_FALSE(IsColour(fx, 500, 275, kPureRed));
    Advance(*room, 0.2f);
    EXPECT_EQ(room->mOpenPocket, nullptr);
}

// Pixels of the last read-back that are pure green.
int GreenPixels(const RenderFixture& fx)
{
    // Counting the area instead of probing a point lets a test compare sizes without working out
    // where the shrunken picture lies.
    int count = 0;
    for (int y = 0; y < fx.Height(); ++y)
        for (int x = 0; x < fx.Width(); ++x)
            count += IsColour(fx, x, y, kPureGreen) ? 1 : 0;
    return count;
}

// A sub-pocket zooming out inside a pocket is drawn until its zoom ends,
// also when the pocket has meanwhile opened another sub-pocket.
TEST_F(Pockets, ClosingSubPocketZoomsOutInsideItsPocket)
{
    // No other picture here is green, so the green pixels are those of leaf. It covers (420, 210)
    // to (480, 250), clear of in2 below it and of p3box, which starts at x = 500.
    WriteSolidPng("img/green.png", 60, 40, kPureGreen);
    const std::string objects = "<object id='back' name='grey.png' x='0' y='0'/>"
                                "<object id='door' name='door.png' x='100' y='100' pocket='p1'/>";
    // Load() would give all pockets the same times. Here p2 alone gets a closing zoom of 1 s,
    // while the openings are immediate.
    const std::string pockets =
        "<pockets><pocket name='p1' appeartime='0'>"
        "<object id='box' name='box.png' x='400' y='200'/>"
        "<object id='in2' name='small.png' x='450' y='250' pocket='p2'/>"
        "<object id='in3' name='small.png' x='550' y='300' pocket='p3'/>"
        "<pocket name='p2' appeartime='0' disappeartime='1'><object id='leaf' name='green.png' x='420' y='210'/>"
        "</pocket>"
        "<pocket name='p3' appeartime='0'><object id='p3box' name='small.png' x='500' y='220'/></pocket>"
        "</pocket></pockets>";
    ASSERT_TRUE(WriteAsset(fx, "sub.xml", RoomXml(objects, "name='room'", pockets)));
    TRoom room;
    room.LoadFile("sub.xml");
    room.Activate(0);
    room.mShown = true;
    room.Show();
    TPocket* p1 = room.FindPocket("p1");
    ASSERT_NE(p1, nullptr);
    Click(room, 110, 110);
    ASSERT_EQ(room.mOpenPocket, p1);
    Click(room, 455, 255);
    TPocket* p2 = p1->FindPocket("p2");
    ASSERT_EQ(p1->mOpenPocket, p2);
    Advance(room, 0.1f);
    fx.Clear(0, 0, 0);
    room.DrawLayer0();
    fx.ReadBack();
    const int open = GreenPixels(fx);
    EXPECT_EQ(open, 60 * 40);

    struct Step
    {
        const char* label;
        bool openOther;
    };
    for (const Step& step : {Step{"closed alone", false}, Step{"closed, then another opened", true}}) {
        SCOPED_TRACE(step.label);
        // p2 is the innermost open pocket, so it closes and p1 stays open, ready to take the press
        // on in3.
        EXPECT_TRUE(room.ClosePocket(false));
        if (step.openOther)
            Click(room, 555, 305);
        Advance(room, 0.5f);
        fx.Clear(0, 0, 0);
        room.DrawLayer0();
        fx.ReadBack();
        const int shrinking = GreenPixels(fx);
        // Half way through the zoom the count must lie between 240 and 2400, which rules out both
        // a picture that vanished at once and one that did not shrink.
        EXPECT_GT(shrinking, open / 10) << "still drawn mid zoom-out";
        EXPECT_LT(shrinking, open) << "and smaller";
        // Together with the 0.5 s before, this passes the 1 s zoom, after which p2 is neither
        // drawn nor activated.
        Advance(room, 0.7f);
        fx.Clear(0, 0, 0);
        room.DrawLayer0();
        fx.ReadBack();
        EXPECT_EQ(GreenPixels(fx), 0);
        EXPECT_FALSE(p2->IsActivated());
        // Open it again for the next step.
        if (p1->mOpenPocket)
            room.ClosePocket(false);
        // p1 is still open in both passes. After the first it has no open sub-pocket, and an
        // unconditional ClosePocket(false) would have closed p1 itself; after the second it is p3
        // that was closed.
        Advance(room, 0.1f);
        Click(room, 455, 255);
        ASSERT_EQ(p1->mOpenPocket, p2);
        Advance(room, 0.1f);
    }
}

// Applies the locks the room reports, as a host does.
class LockingListener : public TGameSpaceListener
{
public:
    // Keeps a reference, so the room must outlive the listener. It does not register itself; the
    // test does that with SetSceneListener().
    explicit LockingListener(TRoom& room) : mRoom(room) {}
    void UnlockObjects(const std::vector<TReactionTarget>& list) override { Set(list, false); }
    void LockObjects(const std::vector<TReactionTarget>& list) override { Set(list, true); }

private:
    // Targets are looked up by object id, and an id the room does not know is skipped.
    void Set(const std::vector<TReactionTarget>& list, bool locked)
    {
        for (const TReactionTarget& target : list)
            if (TObject* object = mRoom.FindObjectById(target.object))
                object->mLocked = locked;
    }
    TRoom& mRoom;
};

TEST_F(Pockets, ToolsThatOpenAPocketFollowItsLocks)
{
    auto room = Load("", "<pocket name='shed'><object id='log' name='small.png' x='10' y='10' tool='saw' l='1'/>"
                         "<object id='nail' name='small.png' x='40' y='10' tool='hammer'/></pocket>");
    LockingListener listener(*room);
    room->SetSceneListener(&listener);
    TObject* door = room->FindObjectById("door2");
    ASSERT_NE(door, nullptr);
    // The door is pointed at another pocket after loading, so its list of tools has to be worked
    // out again by hand.
    door->mPocket = "shed";
    room->SetToolsToOpenPockets();
    // log starts locked, so its saw is left out and only the hammer of nail remains.
    EXPECT_EQ(door->mToolsToOpenPocket, std::vector<std::string>{"hammer"});
    TReactionTarget log;
    log.object = "log";
    // The listener clears the lock during this call, and the door's list follows without another
    // SetToolsToOpenPockets(). saw comes first although hammer was already listed: the order is
    // that of the objects in the pocket.
    room->UnlockObjects({log});
    EXPECT_EQ(door->mToolsToOpenPocket, (std::vector<std::string>{"saw", "hammer"}));
    TReactionTarget nail;
    nail.object = "nail";
    room->LockObjects({nail});
    EXPECT_EQ(door->mToolsToOpenPocket, std::vector<std::string>{"saw"});
    // The listener was declared after the room and is destroyed before it, so it is detached first
    // to leave the room no dangling pointer.
    room->SetSceneListener(nullptr);
}

} // namespace
