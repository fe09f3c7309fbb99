// Places puzzles and spinners driven through the room: pieces taken with
// their tool and dropped on each other, gliding home and reporting once;
// item pieces exchanging indexes; spinner reels rolling, a sequence judging
// them against "correct", an echo mirroring one; their faults and saved
// state.
#include "PuzzleKindsFixture.h"

#include "scene/objects/PlacesObject.h"
#include "scene/objects/SpinnerObject.h"

#include <algorithm>

namespace {

// Counts exact, whole-line matches, so a test can demand one report where finding the line would
// also accept two.
int Count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Only the position, the picture pair and extra vary between pieces. Each is a 20 by 20 box at y
// 100, so a click at x + 5, 105 lands inside it. extra goes last into the same tag, so it must not
// repeat an attribute already written there, which XML forbids.
std::string Piece(const std::string& id, int x, const std::string& shows, const std::string& needs,
                  const std::string& extra = "")
{
    // The picture a piece shows comes from name: image is blue.png for every piece, yet the tests
    // read img/green.png or img/red.png back as the texture.
    return "<object id='" + id + "' type='places_object' name='" + shows + "' needed_image='" + needs + "' x='" +
           std::to_string(x) + "' y='100' w='20' h='20' checkonlybounds='1' exe='tool' tools='carry' tool='carry' "
           "allowclickwithtool='1' maxclicks='99999998' freezeclicks='1' hideaftertaketool='0' image='blue.png' " + extra + "/>";
}

// The pieces become children of the handle h, which judges them together. Its aae value reaches
// the recorder as the line "activate placed", the sign of a solved puzzle in these tests.
std::string Places(const std::string& pieces)
{
    return "<object id='h' type='places_handle_object' moving_time='0.001' aae='placed'>" + pieces + "</object>";
}

// A shows green and wants red, B the reverse, so a single exchange makes both right. The test
// follows that exchange from taking to report, then through hide and show and through two
// restores.
TEST_F(PuzzleKinds, PlacesPiecesExchangeTheirPicturesAndReportOnce)
{
    const std::string xml =
        Places(Piece("A", 100, "green.png", "red.png", "lock_after_set='1'") + Piece("B", 200, "red.png", "green.png"));
    TTool* carry = AddTool("carry");
    TRoom* room = Load(xml);
    auto* a = Find<TPlacesObject>(room, "A");
    auto* b = Find<TPlacesObject>(room, "B");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetKind(), 33);
    EXPECT_EQ(Find<TPlacesHandleObject>(room, "h")->GetKind(), 32);
    // Taking A: the tool now carries A's picture.
    EXPECT_TRUE(Click(room, 105, 105));
    // Take hands over the lines recorded so far and empties the recorder, so each later check sees
    // only what happened since.
    EXPECT_TRUE(HasLine(recorder.Take(), "tooluse carry A"));
    EXPECT_TRUE(a->mTaken);
    // Dropped on B: B shows A's picture at once, A's new picture glides home.
    EXPECT_TRUE(Click(room, 205, 105, carry));
    EXPECT_EQ(b->mTextureName, "img/green.png");
    EXPECT_EQ(a->mTextureName, "img/red.png");
    // The two halves of an exchange differ in time: B has its picture at the drop, while A stays
    // in motion until its own picture is home, and the report waits for that.
    EXPECT_TRUE(a->IsMoving());
    EXPECT_FALSE(a->mTaken);
    // The lines are kept in a variable because two checks need them; a second Take would come back
    // without them.
    std::vector<std::string> lines = recorder.Take();
    EXPECT_TRUE(HasLine(lines, "toolapplied carry B"));
    EXPECT_FALSE(HasLine(lines, "activate placed"));
    Run(room, 0.05f);
    // The snapshot has to be taken here, five steps of 0.01 s after the drop, while A still glides
    // and nothing has been reported.
    const std::vector<uint8_t> midGlide = Save(room);
    Run(room, 0.1f);
    EXPECT_FALSE(a->IsMoving());
    // Home for A is its own x of 100; the picture set out from B's side at 200.
    EXPECT_EQ(static_cast<int>(a->Image()->GetX()), 100);
    lines = recorder.Take();
    EXPECT_EQ(Count(lines, "activate placed"), 1);
    EXPECT_TRUE(a->mInPlace);
    // A locks because it carries lock_after_set; B has no such attribute.
    EXPECT_TRUE(a->IsLocked());
    EXPECT_TRUE(a->mSetImage.visible);
    // Showing the room again does not report the finished puzzle again.
    room->Hide();
    room->Show();
    Run(room, 0.1f);
    EXPECT_FALSE(HasLine(recorder.Take(), "activate placed"));
    // A piece set in play and one restored from a save show their mark at
    // the same place.
    TRoom* copy = Load(xml);
    // The state is one run of bytes written object by object in room order, so it can only be read
    // back into a room built from the same XML.
    Restore(copy, Save(room));
    auto* restored = Find<TPlacesObject>(copy, "A");
    EXPECT_TRUE(restored->IsLocked());
    EXPECT_TRUE(restored->mSetImage.visible);
    EXPECT_EQ(restored->mSetImage.GetX(), a->mSetImage.GetX());
    EXPECT_EQ(restored->mSetImage.GetY(), a->mSetImage.GetY());
    EXPECT_EQ(restored->mSetImage.posIsCenter, a->mSetImage.posIsCenter);
    EXPECT_EQ(restored->mTextureName, "img/red.png");
    // Mid-glide state: save, load, save gives the same bytes.
    TRoom* mid = Load(xml);
    Restore(mid, midGlide);
    // No step is run between restoring and saving, as a single update would move the glide on and
    // change the bytes.
    EXPECT_EQ(Save(mid), midGlide);
}

// A piece is set in place once, when the handle finds it right: a puzzle
// saved while its last exchanged picture still glides home was not yet
// found solved. Restored into a shown room it is found solved once: it
// reports, and the piece that locks after set locks with its mark; a
// finished puzzle restored the same way reports nothing.
TEST_F(PuzzleKinds, PlacesRestoredMidGlideIsFoundSolvedOnce)
{
    // Here B is the locking piece. It has its wanted picture from the moment of the drop, so the
    // snapshot catches it right but not yet set in place, with A still gliding.
    const std::string xml =
        Places(Piece("A", 100, "green.png", "red.png") + Piece("B", 200, "red.png", "green.png", "lock_after_set='1'"));
    TTool* carry = AddTool("carry");
    TRoom* room = Load(xml);
    Click(room, 105, 105);
    Click(room, 205, 105, carry);
    Run(room, 0.05f);
    // Guards the snapshot: had the glide already ended, the rest of the test would exercise the
    // finished state instead.
    ASSERT_TRUE(Find<TPlacesObject>(room, "A")->IsMoving());
    const std::vector<uint8_t> midGlide = Save(room);
    Run(room, 0.2f);
    // Also empties the recorder, which all rooms of a test share, so the later counts belong to
    // the restored rooms alone.
    ASSERT_EQ(Count(recorder.Take(), "activate placed"), 1);
    const std::vector<uint8_t> finished = Save(room);

    TRoom* mid = Load(xml);
    Restore(mid, midGlide);
    EXPECT_FALSE(HasLine(recorder.Take(), "activate placed")) << "nothing is reported by the restore itself";
    Run(mid, 0.2f);
    EXPECT_EQ(Count(recorder.Take(), "activate placed"), 1);
    auto* b = Find<TPlacesObject>(mid, "B");
    EXPECT_TRUE(b->mInPlace);
    EXPECT_TRUE(b->IsLocked());
    EXPECT_TRUE(b->mSetImage.visible);
    // The mark of the piece set after a restore is compared with that of the piece set in
    // uninterrupted play.
    EXPECT_EQ(b->mSetImage.GetX(), Find<TPlacesObject>(room, "B")->mSetImage.GetX());
    Run(mid, 0.2f);
    mid->Hide();
    mid->Show();
    Run(mid, 0.2f);
    EXPECT_FALSE(HasLine(recorder.Take(), "activate placed"));

    // The counterpart: this state was saved after the report, so the restored handle must stay
    // silent while B still comes back locked.
    TRoom* done = Load(xml);
    Restore(done, finished);
    Run(done, 0.2f);
    EXPECT_FALSE(HasLine(recorder.Take(), "activate placed"));
    EXPECT_TRUE(Find<TPlacesObject>(done, "B")->IsLocked());
}

// Three pieces show green, blue and red. A is taken, then B without a drop between, which releases
// A. Dropping on C therefore exchanges B and C: B ends with red, C with blue, and A keeps its
// green.
TEST_F(PuzzleKinds, PlacesDropExchangesWithTheLastPieceTaken)
{
    // A tool that no tool list holds, as a host gives it: complete.
    TTool carry;
    carry.mName = "carry";
    // A tool is complete when its collected count equals its part count, the same rule AddTool
    // follows.
    carry.mCollected = carry.mPartCount;
    TRoom* room = Load(Places(Piece("A", 100, "green.png", "red.png") + Piece("B", 200, "blue.png", "green.png") +
                              Piece("C", 300, "red.png", "blue.png")));
    Click(room, 105, 105);
    Click(room, 205, 105);
    EXPECT_FALSE(Find<TPlacesObject>(room, "A")->mTaken);
    EXPECT_TRUE(Find<TPlacesObject>(room, "B")->mTaken);
    Click(room, 305, 105, &carry);
    // The piece that took the other's picture can be taken again.
    recorder.Take();
    // No step has run since the drop, so B is taken again before its new picture has had time to
    // glide home.
    Click(room, 205, 105);
    EXPECT_TRUE(HasLine(recorder.Take(), "tooluse carry B"));
    EXPECT_TRUE(Find<TPlacesObject>(room, "B")->mTaken);
    EXPECT_EQ(Find<TPlacesObject>(room, "A")->mTextureName, "img/green.png");
    EXPECT_EQ(Find<TPlacesObject>(room, "B")->mTextureName, "img/red.png");
    EXPECT_EQ(Find<TPlacesObject>(room, "C")->mTextureName, "img/blue.png");
}

// Both pieces already show what they want when the room opens, so the handle has to find the
// puzzle solved without any drop.
TEST_F(PuzzleKinds, PlacesHandleReportsAtOnceWhenShownSolved)
{
    AddTool("carry");
    const std::string xml = Places(Piece("A", 100, "red.png", "red.png", "lock_after_set='1'") +
                                   Piece("B", 200, "green.png", "green.png"));
    EXPECT_TRUE(WriteAsset(fx, "rooms/solved.xml", RoomXml(xml, "name=\"hall\"")));
    // The room is shown directly because Load empties the recorder after showing, which would
    // throw away the very report this test counts.
    TRoom* room = ShowRecordingRoom(rooms, recorder, "rooms/solved.xml");
    EXPECT_EQ(Count(recorder.Take(), "activate placed"), 1);
    // Being found right at showing sets a piece in place just as a drop does, including the lock.
    EXPECT_TRUE(Find<TPlacesObject>(room, "A")->IsLocked());
    room->Hide();
    room->Show();
    EXPECT_EQ(Count(recorder.Take(), "activate placed"), 0);
}

// B is right from the start and A is wrong, so whether everything counts as placed depends on A
// alone.
TEST_F(PuzzleKinds, PlacesPieceStartedCountsAsRightAndLockedHandlePassesNothing)
{
    TTool* carry = AddTool("carry");
    TRoom* room = Load(Places(Piece("A", 100, "green.png", "red.png") + Piece("B", 200, "red.png", "red.png")));
    auto* handle = Find<TPlacesHandleObject>(room, "h");
    handle->Lock();
    // While the handle is locked the press is not taken, although A lies under it.
    EXPECT_FALSE(Click(room, 105, 105));
    handle->Unlock();
    EXPECT_FALSE(Find<TObject>(room, "A")->IsLocked());
    // Starting a piece makes it count as right without touching its picture: A still shows green
    // where it wants red, and the handle nevertheless finds all placed.
    Find<TPlacesObject>(room, "A")->Start(0, 0, 0);
    EXPECT_EQ(Find<TPlacesObject>(room, "A")->mTextureName, "img/green.png");
    EXPECT_TRUE(handle->AllPlaced());
    // A wrong tool raises no wrong-tool reaction.
    EXPECT_EQ(Find<TPlacesObject>(room, "A")->GetWrongToolReaction(carry), "");
}

// An item piece holds its pictures as child objects and shows the one numbered index; correctindex
// is the one it wants. The children are named after the piece, so P has P0 (red) and P1 (green),
// both lying on the piece's own spot.
std::string ItemPiece(const std::string& id, int x, int index, int correct, const std::string& extra = "")
{
    std::string xml = "<object id='" + id + "' type='placesitems_object' x='" + std::to_string(x) +
                      "' y='100' w='20' h='20' checkonlybounds='1' exe='tool' tools='carry' tool='carry' allowclickwithtool='1' "
                      "maxclicks='99999998' freezeclicks='1' hideaftertaketool='0' index='" + std::to_string(index) +
                      "' correctindex='" + std::to_string(correct) + "' " + extra + ">";
    const char* names[] = {"red.png", "green.png"};
    for (int i = 0; i < 2; ++i)
        xml += "<object id='" + id + std::to_string(i) + "' name='" + names[i] + "' x='" + std::to_string(x) +
               "' y='100' w='20' h='20'/>";
    return xml + "</object>";
}

// P shows child 1 and wants 0, Q shows 0 and wants 1, so one exchange solves the puzzle.
TEST_F(PuzzleKinds, PlacesItemPiecesExchangeTheirIndexes)
{
    const std::string xml = "<object id='ih' type='placesitems_handle_object' aae='placed'>" +
                            ItemPiece("P", 100, 1, 0) + ItemPiece("Q", 200, 0, 1) + "</object>";
    TTool* carry = AddTool("carry");
    TRoom* room = Load(xml);
    auto* p = Find<TPlacesItemsObject>(room, "P");
    auto* q = Find<TPlacesItemsObject>(room, "Q");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetKind(), 33);
    EXPECT_EQ(Find<TPlacesItemsHandleObject>(room, "ih")->GetKind(), 32);
    EXPECT_FALSE(Find<TObject>(room, "P0")->visible);
    EXPECT_TRUE(Find<TObject>(room, "P1")->visible);
    Click(room, 105, 105);
    EXPECT_TRUE(p->mTaken);
    Click(room, 205, 105, carry);
    EXPECT_EQ(p->mIndex, 0);
    EXPECT_EQ(q->mIndex, 1);
    EXPECT_TRUE(Find<TObject>(room, "P0")->visible);
    // No time is run before this check: item pieces swap indexes without a glide, so the report
    // comes with the drop itself.
    EXPECT_EQ(Count(recorder.Take(), "activate placed"), 1);
    ExpectSaveLoadSave(room, xml);
    // The last room is the copy loaded by the save check. Its XML gives Q index 0, so reading 1
    // shows that the index came from the saved state.
    EXPECT_EQ(Find<TPlacesItemsObject>(rooms.back().get(), "Q")->mIndex, 1);
}

// A drop that exchanges pictures counts as a use of the tool, but it is no
// start: the piece dropped on is right only when it now shows its wanted
// picture, so it neither locks nor shows its mark with another one. Nor
// does a drop while no piece is taken: the tool carries no picture.
TEST_F(PuzzleKinds, PlacesExchangeDropIsNoStart)
{
    TTool* carry = AddTool("carry");
    const std::string set = "lock_after_set='1'";
    const struct
    {
        const char* label;
        std::string xml;
    } cases[] = {
        // A's green goes to B, which wants blue.
        {"picture pieces", Places(Piece("A", 100, "green.png", "red.png", set) + Piece("B", 200, "red.png", "blue.png", set))},
        // Both show their first child and want the second.
        {"item pieces", "<object id='h' type='placesitems_handle_object' aae='placed'>" + ItemPiece("A", 100, 0, 1, set) +
                            ItemPiece("B", 200, 0, 1, set) + "</object>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TRoom* room = Load(c.xml);
        EXPECT_TRUE(Click(room, 105, 105));
        EXPECT_TRUE(Click(room, 205, 105, carry));
        // Long enough for the glide to end, so a piece set in place late would be caught too.
        Run(room, 0.5f);
        const std::vector<std::string> lines = recorder.Take();
        EXPECT_TRUE(HasLine(lines, "toolapplied carry B")) << "the drop is a use of the tool";
        EXPECT_FALSE(HasLine(lines, "activate placed"));
        // A generic lambda, since the two piece classes are checked through the same member names.
        // A failed ASSERT leaves only the lambda, not the test.
        auto expectUnset = [](auto* piece) {
            ASSERT_NE(piece, nullptr);
            EXPECT_FALSE(piece->mPlacedByStart);
            EXPECT_FALSE(piece->mInPlace);
            EXPECT_FALSE(piece->IsLocked());
            EXPECT_FALSE(piece->mSetImage.visible);
        };
        // Find casts dynamically and gives null for the other kind of piece, which selects the
        // branch for each case.
        if (auto* picture = Find<TPlacesObject>(room, "B")) {
            EXPECT_EQ(picture->mTextureName, "img/green.png");
            expectUnset(picture);
        } else {
            EXPECT_EQ(Find<TPlacesItemsObject>(room, "B")->mIndex, 0);
            expectUnset(Find<TPlacesItemsObject>(room, "B"));
        }
    }
    // A lone piece is clicked with the tool though nothing was taken first, so there is no picture
    // to exchange. A must keep counting as wrong.
    TRoom* room = Load(Places(Piece("A", 100, "green.png", "red.png", set)));
    EXPECT_TRUE(Click(room, 105, 105, carry));
    EXPECT_TRUE(HasLine(recorder.Take(), "toolapplied carry A")) << "the drop is a use of the tool";
    EXPECT_FALSE(Find<TPlacesObject>(room, "A")->mPlacedByStart);
    EXPECT_FALSE(Find<TPlacesHandleObject>(room, "h")->AllPlaced());
    EXPECT_FALSE(Find<TPlacesObject>(room, "A")->IsLocked());
}

// Taking a piece plays its take sound and puts the piece's picture on the
// tool's first fly image (an item piece: the picture of the child it
// shows), so the player sees which piece they carry.
TEST_F(PuzzleKinds, TakenPieceGivesTheToolItsPicture)
{
    struct Case
    {
        const char* label;
        std::string xml;
        const char* picture;
    };
    const Case cases[] = {
        {"picture piece", Places(Piece("A", 100, "green.png", "red.png", "soundtake='lift'")), "img/green.png"},
        {"item piece shows its child 1",
         "<object id='ih' type='placesitems_handle_object'>" + ItemPiece("A", 100, 1, 0, "soundtake='lift'") +
             "</object>",
         "img/green.png"},
        {"item piece shows its child 0",
         "<object id='ih' type='placesitems_handle_object'>" + ItemPiece("A", 100, 0, 1, "soundtake='lift'") +
             "</object>",
         "img/red.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TTool* carry = AddTool("carry");
        // Two images, so that a change to the second would show. Blue is the expected picture in
        // no case, so a tool left unchanged fails as well.
        carry->mFlyImageNames = {"img/blue.png", "img/blue.png"};
        carry->LoadResources();
        TRoom* room = Load(c.xml);
        EXPECT_TRUE(Click(room, 105, 105));
        const std::vector<std::string> lines = recorder.Take();
        EXPECT_TRUE(HasLine(lines, "sound lift"));
        EXPECT_TRUE(HasLine(lines, "tooluse carry A"));
        // Stops the test before the indexing below if the images were not loaded.
        ASSERT_FALSE(carry->mFlyImages.empty());
        EXPECT_EQ(carry->mFlyImages[0].imageName, c.picture);
        EXPECT_TRUE(carry->mFlyImages[0].GetTexture());
        EXPECT_EQ(carry->mFlyImages[1].imageName, "img/blue.png") << "only the first fly image";
        // The picture stays when the tool's images are loaded again.
        carry->UnloadResources();
        carry->LoadResources();
        EXPECT_EQ(carry->mFlyImages[0].imageName, c.picture);
        // Each case adds its own tool named carry, so the list is emptied to keep two of that name
        // from standing in it at once.
        GlobalToolList().clear();
    }
}

// Builds a reel of images pictures stacked on one spot: 0 red, 1 green, 2 blue, then repeating.
// Zero gives an empty reel. A roll takes 0.2 s, so 0.1 s falls in its middle and 0.25 s is past
// its end.
std::string Spinner(const std::string& id, int x, const std::string& attributes, int images = 3)
{
    const char* names[] = {"red.png", "green.png", "blue.png"};
    std::string xml = "<object id='" + id + "' type='spinner' x='" + std::to_string(x) +
                      "' y='100' w='20' h='20' checkonlybounds='1' dy='20' time='0.2' rect='" + std::to_string(x) +
                      ",100,20,20' " + attributes + ">";
    for (int i = 0; i < images; ++i)
        xml += std::string("<img image='") + names[i % 3] + "' x='" + std::to_string(x) + "' y='100'/>";
    return xml + "</object>";
}

// A click steps the index down and wraps at the start, so three pictures go 0, 2, 1.
TEST_F(PuzzleKinds, SpinnerRollsToThePreviousPicture)
{
    const std::string xml = Spinner("s", 100, "");
    TRoom* room = Load(xml);
    auto* s = Find<TSpinnerObject>(room, "s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetKind(), 72);
    EXPECT_EQ(s->PositionIndex(), 0);
    EXPECT_TRUE(Click(room, 105, 105));
    EXPECT_TRUE(s->IsRolling());
    EXPECT_EQ(s->PositionIndex(), 0); // the picture rolling out
    // The press is not queued either: after 0.25 s in all the reel stands still at 2, not on its
    // way to 1.
    EXPECT_TRUE(Click(room, 105, 105)); // taken, starts nothing
    Run(room, 0.1f);
    // Taken halfway through the roll, so the state has to carry the motion and not just the index.
    ExpectSaveLoadSave(room, xml);
    Run(room, 0.15f);
    EXPECT_FALSE(s->IsRolling());
    EXPECT_EQ(s->PositionIndex(), 2);
    EXPECT_EQ(static_cast<int>(s->mImages[2]->GetY()), 100);
    // The picture that rolled out must be hidden, as it shares its resting place with the new one.
    EXPECT_FALSE(s->mImages[0]->visible);
    Click(room, 105, 105);
    Run(room, 0.25f);
    EXPECT_EQ(s->PositionIndex(), 1);
}

// Both reels start at 0, so one click leaves a reel at 2 and two clicks leave it at 1. Each
// expected list is compared in reel order: "2,1" fails on the second reel, which stands at 2.
TEST_F(PuzzleKinds, SpinnerSequencesAgainstCorrect)
{
    struct Case
    {
        const char* label;
        const char* correct;
        int clicksFirst, clicksSecond;
        bool solved;
    };
    const Case cases[] = {
        {"both right", "2,2", 1, 1, true},
        {"second wrong", "2,1", 1, 1, false},
        {"first wrong", "1,2", 1, 1, false},
        {"short list never solves", "2", 1, 1, false},
        {"long list is fine", "1,2,0", 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TRoom* room = Load(std::string("<object id='seq' type='spinner_seq' correct='") + c.correct +
                           "' aae='spun'>" + Spinner("s1", 100, "") + Spinner("s2", 200, "") + "</object>");
        EXPECT_EQ(Find<TSpinnerSequenceObject>(room, "seq")->GetKind(), 73);
        for (int i = 0; i < c.clicksFirst; ++i) {
            Click(room, 105, 105);
            Run(room, 0.1f);
            EXPECT_FALSE(HasLine(recorder.Take(), "activate spun")); // not while rolling
            Run(room, 0.15f);
        }
        for (int i = 0; i < c.clicksSecond; ++i) {
            Click(room, 205, 105);
            Run(room, 0.25f);
        }
        // A few steps more, so the sequence can judge the reels after the last roll has ended.
        Run(room, 0.05f);
        EXPECT_EQ(HasLine(recorder.Take(), "activate spun"), c.solved);
        if (c.solved) {
            auto* s1 = Find<TSpinnerObject>(room, "s1");
            const int before = s1->PositionIndex();
            EXPECT_TRUE(s1->IsLocked());
            Click(room, 105, 105);
            // Longer than a whole roll, so a reel that had wrongly started would have reached
            // another index by now.
            Run(room, 0.3f);
            EXPECT_EQ(s1->PositionIndex(), before);
        }
    }
}

// With no reel to be wrong the sequence is solved on its first step, and it must not report again
// on the ten that follow.
TEST_F(PuzzleKinds, SpinnerSequenceWithoutSpinnersIsSolvedAtOnce)
{
    TRoom* room = Load("<object id='seq' type='spinner_seq' aae='spun'/>");
    Run(room, 0.01f);
    EXPECT_TRUE(HasLine(recorder.Take(), "activate spun"));
    Run(room, 0.1f);
    EXPECT_FALSE(HasLine(recorder.Take(), "activate spun"));
}

// Covers reels of one and of no picture, a start index beyond the end, and saved indexes out of
// range.
TEST_F(PuzzleKinds, SpinnerIndexesAreChecked)
{
    const std::string xml = Spinner("one", 100, "", 1) + Spinner("none", 200, "", 0) + Spinner("far", 300, "cur='5'");
    TRoom* room = Load(xml);
    auto* one = Find<TSpinnerObject>(room, "one");
    // With one picture the previous index wraps back to 0, so the same image rolls out and in.
    // Hiding the outgoing one at the end would leave the reel blank.
    Click(room, 105, 105);
    Run(room, 0.3f);
    // The one picture rolled in over itself stays shown.
    EXPECT_TRUE(one->mImages[0]->visible);
    EXPECT_EQ(one->PositionIndex(), 0);
    EXPECT_EQ(static_cast<int>(one->mImages[0]->GetY()), 100);
    auto* none = Find<TSpinnerObject>(room, "none");
    EXPECT_TRUE(Click(room, 205, 105));
    // An empty reel still takes the press but has no position, given as -1.
    EXPECT_EQ(none->PositionIndex(), -1);
    // A cur of 5 on a reel of three pictures falls back to 0.
    EXPECT_EQ(Find<TSpinnerObject>(room, "far")->PositionIndex(), 0);
    // The empty reel is drawn too; the check is simply that drawing gets through.
    room->Draw(1.0f);
    // Saved indexes past either end leave the shown picture.
    auto* far = Find<TSpinnerObject>(room, "far");
    // Moves the reel from 0 to 2, so keeping the shown picture can be told from falling back to
    // the first.
    Click(room, 305, 105);
    Run(room, 0.3f);
    ASSERT_EQ(far->PositionIndex(), 2);
    for (int bad : {-1, 3, 1000}) {
        std::vector<uint8_t> state = Save(room);
        const size_t end = state.size();
        // Overwrites the last four bytes, low byte first: 1000 becomes 232, 3, 0, 0. This relies
        // on far being the last object in the room and on its index being the last thing it saves;
        // reordering either would damage some other value.
        state[end - 4] = static_cast<uint8_t>(bad & 255);
        state[end - 3] = static_cast<uint8_t>((bad >> 8) & 255);
        state[end - 2] = static_cast<uint8_t>((bad >> 16) & 255);
        state[end - 1] = static_cast<uint8_t>((bad >> 24) & 255);
        Restore(room, state);
        EXPECT_EQ(far->PositionIndex(), 2);
        EXPECT_TRUE(far->mImages[2]->visible);
    }
}

// Links three echoes: one to a full reel, one to an empty reel and one to a name that matches
// nothing, which leaves its link null.
TEST_F(PuzzleKinds, SpinnerEchoMirrorsItsSpinner)
{
    TRoom* room = Load(Spinner("s", 100, "") + Spinner("empty", 200, "", 0) +
                       "<object id='e' type='spinner_echo' objname='s'>"
                       "<img image='red.png' x='0' y='0'/><img image='green.png' x='0' y='0'/>"
                       "<img image='blue.png' x='0' y='0'/></object>"
                       "<object id='e2' type='spinner_echo' objname='empty'><img image='red.png' x='0' y='0'/>"
                       "</object><object id='e3' type='spinner_echo' objname='nowhere.s'/>");
    auto* echo = Find<TSpinnerEchoObject>(room, "e");
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->GetKind(), 74);
    EXPECT_EQ(echo->mLinked, Find<TSpinnerObject>(room, "s"));
    EXPECT_NE(Find<TSpinnerEchoObject>(room, "e2")->mLinked, nullptr);
    EXPECT_EQ(Find<TSpinnerEchoObject>(room, "e3")->mLinked, nullptr);
    Click(room, 105, 105);
    Run(room, 0.3f);
    // The target is 64 by 64 and the reels lie at 100 and beyond, so the pixel read at 5, 5 can
    // only come from an echo at 0, 0.
    fx.Clear(0, 0, 0);
    room->DrawLayer0();
    fx.ReadBack();
    const Rgba p = fx.At(5, 5);
    EXPECT_EQ(p.b, 255); // picture 2, the blue one
    // Echo e2 keeps a red picture on the same spot but follows an empty reel; no red here means it
    // does not cover the blue.
    EXPECT_EQ(p.r, 0);
}

} // namespace
