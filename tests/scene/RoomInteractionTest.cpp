// Rooms and their objects' reports: links in priority order, commands,
// tool-use bookkeeping, completion, hints and the back hint, and the guards
// around the space registry and the inventory panel.
#include "SceneRecorder.h"

#include "game/EffectHint.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/InventoryPanel.h"
#include "scene/ItemsList.h"
#include "scene/Pocket.h"
#include "scene/SceneEffects.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Fixture for the tests below. Some of them point the global space registry or inventory panel at
// a local of the test body, so both globals go back to null after each test and a later one starts
// with neither.
class RoomInteraction : public SceneInteraction
{
protected:
    void TearDown() override
    {
        // Both are cleared ahead of the base fixture's own teardown, so that teardown runs with no
        // registry and no panel set.
        SetGameSpaceRegistry(nullptr);
        SetInventoryPanel(nullptr);
        SceneInteraction::TearDown();
    }
};

// A 10x10 object in the top left corner, well away from the points the tests press. Used alone it
// gives a room without any hint target, which BackHint relies on.
const char* const kInteractionBackdrop = "<object id=\"back\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>\n";

// Makes a 50x50 object covering x to x+50 and 100 to 150 down, so a press at (x+20, 120) lands on
// it: Box("o", 100, ...) is pressed at (120, 120). The attributes are pasted into the tag as they
// are, so one string can carry several, and an attribute already written here must not be given
// again.
std::string Box(const std::string& id, int x, const std::string& attributes)
{
    return "<object id=\"" + id + "\" x=\"" + std::to_string(x) + "\" y=\"100\" w=\"50\" h=\"50\" cob=\"1\" " +
           attributes + "/>\n";
}

// One object and what a click on it must produce. Reports are compared whole and in order, so an
// extra line fails the case as surely as a missing one. Queued entries are kept apart because
// dialogs arrive there and not among the reports.
struct LinkCase
{
    const char* name;
    const char* attributes;
    const char* tool; // held tool, or empty for a plain click
    std::vector<std::string> reports;
    std::vector<std::string> queued;
};

// Each case gives the object one or more links and expects a single one to be followed. "pressed
// o" closes the reports in each case, after whatever the link itself reported.
TEST_F(RoomInteraction, LinksInPriorityOrder)
{
    // Neighbouring rows overlap so that together they pin the whole order: pocket, room, roomxo,
    // minigame, dialog, dialog2. A pocket name the room does not have still blocks the room link
    // behind it. The "aftertool" links repeat the order from room down to the second dialog once
    // the held tool has been applied, while a plain link on an object that took a tool is not
    // followed by that click.
    const std::vector<LinkCase> cases = {
        {"RoomWinsOverTheRest", "room=\"r\" roomxo=\"x\" minigame=\"m\" dialog=\"d\" dialog2=\"d2\"", "",
         {"pair IHelpShown WAS_ENTER_ROOM", "enterroom r", "pressed o"}, {}},
        {"PocketWinsEvenWhenMissing", "pocket=\"nowhere\" room=\"r\"", "", {"pressed o"}, {}},
        {"RoomXo", "roomxo=\"x\" minigame=\"m\"", "",
         {"pair IHelpShown WAS_ENTER_ROOM", "enterroomxo x", "pressed o"}, {}},
        {"Minigame", "minigame=\"m\" dialog=\"d\"", "", {"command runminigame m", "pressed o"}, {}},
        {"Dialog", "dialog=\"d\" dialog2=\"d2\"", "", {"pressed o"}, {"dialog@300:d"}},
        {"Dialog2", "dialog2=\"d2\"", "", {"pressed o"}, {"dialog2@300:personages/d2"}},
        {"ClickLinksIgnoreTools", "tool=\"key\" room=\"r\"", "key", {"toolapplied key o", "pressed o"}, {}},
        {"RoomAfterTool", "tool=\"key\" roomaftertool=\"r\" roomxoaftertool=\"x\"", "key",
         {"toolapplied key o", "pair IHelpShown WAS_ENTER_ROOM", "enterroom r", "pressed o"}, {}},
        {"RoomXoAfterTool", "tool=\"key\" roomxoaftertool=\"x\" minigameaftertool=\"m\"", "key",
         {"toolapplied key o", "pair IHelpShown WAS_ENTER_ROOM", "enterroomxo x", "pressed o"}, {}},
        {"MinigameAfterTool", "tool=\"key\" minigameaftertool=\"m\" dialogaftertool=\"d\"", "key",
         {"toolapplied key o", "command runminigame m", "pressed o"}, {}},
        {"DialogAfterTool", "tool=\"key\" dialogaftertool=\"d\" dialogaftertool2=\"d2\"", "key",
         {"toolapplied key o", "pressed o"}, {"dialog@300:d"}},
        {"Dialog2AfterTool", "tool=\"key\" dialogaftertool2=\"d2\"", "key",
         {"toolapplied key o", "pressed o"}, {"dialog2@300:personages/d2"}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A pair is reported only when it is new to the profile. Without this the second case that
        // enters a room would lack its "pair IHelpShown" line and fail for a reason that has
        // nothing to do with links.
        profile.mPairs.clear();
        TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("o", 100, c.attributes));
        TTool* key = AddTool("key");
        // The key exists in each case, but is held only where the case names it; the others are
        // plain clicks with a null tool.
        Click(room, 120, 120, std::string(c.tool) == "key" ? key : nullptr);
        EXPECT_EQ(recorder.Take(), c.reports);
        EXPECT_EQ(recorder.TakeQueued(), c.queued);
        // The tool list is global and the loop adds a key on each pass, so it is emptied here to
        // keep one key per case.
        GlobalToolList().clear();
    }
}

// A click follows the links only in the plain link mode ("" or "simple").
TEST_F(RoomInteraction, LinkModeOtherThanSimpleFollowsNoLink)
{
    // "Simple" is there to show that the mode is compared with its case: it counts as another mode
    // and follows nothing.
    const struct
    {
        const char* mode;
        bool follows;
    } cases[] = {{"", true}, {"simple", true}, {"map", false}, {"Simple", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        profile.mPairs.clear();
        TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("o", 100, "room=\"r\""));
        // The mode is set on the loaded object directly, so the room's text is the same for each
        // case and the mode alone decides the outcome.
        room->FindObjectById("o")->mLinkMode = c.mode;
        Click(room, 120, 120, nullptr);
        const std::vector<std::string> reports = recorder.Take();
        const bool entered = std::find(reports.begin(), reports.end(), "enterroom r") != reports.end();
        EXPECT_EQ(entered, c.follows);
        // The queue is drained without a check, so that nothing left by this click is carried into
        // the next case.
        recorder.TakeQueued();
    }
}

// Entering a room and entering a roomxo both want the same IHelpShown pair. The first click adds
// it, so the second reports "enterroomxo x" with no pair line before it.
TEST_F(RoomInteraction, ProfilePairsAreAddedOnce)
{
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("a", 100, "room=\"r\"") + Box("b", 200, "roomxo=\"x\""));
    Click(room, 120, 120);
    Click(room, 220, 120);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"pair IHelpShown WAS_ENTER_ROOM", "enterroom r",
                                                         "pressed a", "enterroomxo x", "pressed b"}));
    // Two closes in a row must give one GSD pair and also one queued closeminigame, so the repeat
    // is dropped in the queue as well as in the profile.
    room->CloseMinigame();
    room->CloseMinigame();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"pair GSD hall"}));
    EXPECT_EQ(recorder.TakeQueued(), (std::vector<std::string>{"closeminigame@150"}));
}

// Releases: the objects under a pocket are offered the release, and the
// text shown for an object moves its hint rotation once per click.
TEST_F(RoomInteraction, HintTextRotatesOncePerClick)
{
    // Three texts and five clicks give A, B, C, B, C: after the last text the rotation returns to
    // the second, so the first is shown once.
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("o", 100, "hint=\"A,B,C\""));
    std::vector<std::string> texts;
    for (int i = 0; i < 5; ++i) {
        room->OnMouseDown(At(120, 120));
        texts.push_back(room->GetResultText());
        room->OnMouseUp(At(120, 120));
        // The release over the same object must leave the text as the press set it. If the release
        // moved the rotation too, each click would skip a text.
        EXPECT_EQ(room->GetResultText(), texts.back());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C", "B", "C"}));
    // A release over another object gives that object's text.
    TRoom* two = LoadRoom(std::string(kInteractionBackdrop) + Box("p", 100, "hint=\"P\"") + Box("q", 300, "hint=\"Q\""));
    two->OnMouseDown(At(120, 120));
    EXPECT_EQ(two->GetResultText(), "P");
    two->OnMouseUp(At(320, 120));
    EXPECT_EQ(two->GetResultText(), "Q");
}

// Where an object's text comes from. A child without a hint takes its parent's unless phint is
// "0". A locked object uses hintlocked before hint, and an object waiting for a tool uses hinttool
// until the tool has been applied.
TEST_F(RoomInteraction, HintTextRules)
{
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) +
                           "<object id=\"parent\" x=\"0\" y=\"300\" w=\"400\" h=\"100\" cob=\"1\" hint=\"from parent\">"
                           "<object id=\"child\" x=\"100\" y=\"300\" w=\"50\" h=\"50\" cob=\"1\"/>"
                           "<object id=\"orphan\" x=\"200\" y=\"300\" w=\"50\" h=\"50\" cob=\"1\" phint=\"0\"/>"
                           "</object>\n" +
                           Box("lockedone", 100, "l=\"1\" hintlocked=\"shut,really\" hint=\"open\"") +
                           Box("needs", 200, "hinttool=\"use a key\" hint=\"plain\" tool=\"key\""));
    TObject* child = room->FindObjectById("child");
    TObject* orphan = room->FindObjectById("orphan");
    TObject* locked = room->FindObjectById("lockedone");
    TObject* needs = room->FindObjectById("needs");
    ASSERT_TRUE(child && orphan && locked && needs);
    // One string is reused for all the calls, so the empty results also show that GetText
    // overwrites old content: the orphan's call starts with "from parent" still in it.
    std::string text;
    child->GetText(text, At(0, 0));
    EXPECT_EQ(text, "from parent");
    orphan->GetText(text, At(0, 0));
    EXPECT_EQ(text, "");
    locked->GetText(text, At(0, 0));
    EXPECT_EQ(text, "shut");
    needs->GetText(text, At(0, 0));
    EXPECT_EQ(text, "use a key");
    // The flag is set by hand in place of a real tool use, so that nothing but the choice between
    // hinttool and hint changes.
    needs->mToolApplied = true;
    needs->GetText(text, At(0, 0));
    EXPECT_EQ(text, "plain");
    TTool* saw = AddTool("saw");
    // The saw is not the key this object names. The press makes the room answer WrongTool1, while
    // the object asked directly with the same tool gives an empty text, even though mToolApplied
    // was set above.
    room->OnMouseDown(At(220, 120, saw));
    EXPECT_EQ(room->GetResultText(), "WrongTool1");
    needs->GetText(text, At(0, 0, saw));
    EXPECT_EQ(text, "");
}

TEST_F(RoomInteraction, InputLockClipAndCursor)
{
    // The clip rectangle ends at x 300, so the press at 320 is refused for its place, while (120,
    // 120) is refused only as long as the input is locked.
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("o", 100, "uac=\"a\" c=\"hand\""),
                           "name=\"hall\" cliprect=\"0.0.300.300\"");
    room->LockInput();
    EXPECT_FALSE(room->OnMouseDown(At(120, 120)));
    room->UnlockInput();
    EXPECT_FALSE(room->OnMouseDown(At(320, 120)));
    EXPECT_TRUE(room->OnMouseDown(At(120, 120)));
    std::string cursor;
    EXPECT_TRUE(room->GetCursorName(120, 120, cursor));
    EXPECT_EQ(cursor, "hand");
}

// ObjectAt is given no tool, so each query follows a mouse move that carries the key. Both moves
// and both queries use (120, 120), inside "o". Once the key has a use point of (320, 120), the
// same query answers "p", which covers 300 to 350.
TEST_F(RoomInteraction, ObjectAtUsesThePointerUnlessAToolUsePointIsSet)
{
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("o", 100, "tool=\"key\"") + Box("p", 300, ""));
    TTool* key = AddTool("key");
    room->OnMouseMove(At(120, 120, key));
    EXPECT_EQ(room->ObjectAt(120, 120), room->FindObjectById("o"));
    key->mUsePoint = {320, 120};
    key->mUsePointSet = true;
    room->OnMouseMove(At(120, 120, key));
    EXPECT_EQ(room->ObjectAt(120, 120), room->FindObjectById("p"));
}

// A list whose items are the named objects; complete when told.
class TestList : public ItemsList
{
public:
    explicit TestList(std::vector<std::string> ids, bool complete = false) : mIds(std::move(ids)), mComplete(complete) {}
    // Returns the position of the object's name in mIds, or -1 for a null object and for a name
    // that is not listed.
    int FindItemContaining(const TObject* object) const override
    {
        for (size_t i = 0; i < mIds.size(); ++i)
            if (object && object->name == mIds[i])
                return static_cast<int>(i);
        return -1;
    }
    // The item at index 1 is the inactive one, whatever its id. A test that wants an object found
    // has to name it at another position; in ExecutersPerKind the second id is the object called
    // "inactive".
    bool IsItemActive(int index) const override { return index != 1; }
    bool IsComplete() override { return mComplete; }
    std::vector<std::string> mIds;
    bool mComplete;
};

// One room with an object for each kind of executer, pressed in turn. The boxes start 60 apart and
// are 50 wide, so a press 20 in from the left edge touches one object only.
TEST_F(RoomInteraction, ExecutersPerKind)
{
    AddTool("key");
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) +
                           Box("found", 100, "exe=\"xo\"") + Box("inactive", 160, "exe=\"xo\"") +
                           Box("stranger", 220, "exe=\"xo\"") + Box("miss", 280, "exe=\"xomiss\"") +
                           Box("double", 340, "exe=\"xodouble\"") + Box("inter", 400, "exe=\"iteraction\"") +
                           Box("giver", 460, "tools=\"key\"") +
                           Box("after", 520, "tool=\"key\" tools=\"saw;rope\" ftc=\"1\" maxclickstool=\"5\"") +
                           Box("twice", 580, "exe=\"tooltool\" tools=\"a;b\"") +
                           Box("nosuch", 640, "exe=\"Xo\""));
    // "found" and "inter" are active items and "inactive" sits at the inactive index 1. "stranger"
    // is left out on purpose and must be reported as missed, whereas "double" is found although
    // the list does not name it.
    room->mLists.push_back(std::make_unique<TestList>(std::vector<std::string>{"found", "inactive", "inter"}));
    // Adding a list does not choose it here: the index is set as well, so that the presses are
    // judged against this list.
    room->mCurrentListIndex = 0;
    TObject* found = room->FindObjectById("found");
    // The room's hint on an object goes when the object is found.
    room->mEffects[0] = std::make_unique<EffectHint>(120, 120, found);
    // The order of the rows matters, since the presses share one room. "twice" is pressed two
    // times and uses up its tools one by one, a and then b, staying visible after both. "after"
    // reports the use of saw, the first of its two tools, ahead of the key being applied, and then
    // disappears. "nosuch" names no known executer, so only the press is reported.
    const struct
    {
        const char* id;
        int x;
        const char* tool;
        std::vector<std::string> reports;
        bool visibleAfter;
    } presses[] = {
        {"found", 120, "", {"found found", "pressed found"}, false},
        {"inactive", 180, "", {"missed inactive", "pressed inactive"}, true},
        {"stranger", 240, "", {"missed stranger", "pressed stranger"}, true},
        {"miss", 300, "", {"missed miss", "pressed miss"}, true},
        {"double", 360, "", {"found double", "pressed double"}, false},
        {"inter", 420, "", {"interaction inter", "pressed inter"}, false},
        {"giver", 480, "", {"pair T key", "tooluse key giver", "pressed giver"}, false},
        {"after", 540, "key", {"tooluse saw after", "toolapplied key after", "pressed after"}, false},
        {"twice", 600, "", {"tooluse a twice", "pressed twice"}, true},
        {"twice", 600, "", {"tooluse b twice", "pressed twice"}, true},
        {"nosuch", 660, "", {"pressed nosuch"}, true},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.id);
        // The tool is looked up by name just before the press, and an empty name stands for a
        // click with nothing held.
        TTool* tool = std::string(p.tool).empty() ? nullptr : FindToolByName(p.tool);
        Click(room, p.x, 120, tool);
        EXPECT_EQ(recorder.Take(), p.reports);
        EXPECT_EQ(room->FindObjectById(p.id)->IsVisible(), p.visibleAfter);
    }
    EXPECT_EQ(room->mEffects[0], nullptr);
    EXPECT_TRUE(found->AllClicksUsed());
    EXPECT_EQ(room->FindObjectById("nosuch")->mExecuter, nullptr);
    // "toolaftertool" holds its tool-click counter at the freeze.
    EXPECT_EQ(room->FindObjectById("after")->mToolClickCounter, 0);
    // Used tools are kept in a global list, so it is emptied to keep this test's tools out of the
    // following ones.
    UsedToolList().clear();
}

// Executers are found by exact name, case included. Spellings such as "iteraction" are the values
// the rooms' exe attribute has to match, so changing one here breaks the objects that use it.
TEST_F(RoomInteraction, ExecuterRegistryTable)
{
    EXPECT_EQ(RegisteredExecuterNames(),
              (std::vector<std::string>{"hint", "iteraction", "tool", "toolaftertool", "tooltool", "xo", "xodouble",
                                        "xomiss"}));
    EXPECT_NE(dynamic_cast<THintExecuter*>(FindExecuter("hint")), nullptr);
    EXPECT_NE(dynamic_cast<TXOExecuter*>(FindExecuter("xo")), nullptr);
    EXPECT_EQ(FindExecuter("Xo"), nullptr);
    // After freeing, a lookup must give null and not a pointer to a freed executer.
    FreeExecuters();
    EXPECT_EQ(FindExecuter("xo"), nullptr);
    // The registry is shared by the whole program, so it has to be filled again before the test
    // ends: other tests load rooms whose objects name executers.
    RegisterExecuters();
    EXPECT_NE(FindExecuter("xo"), nullptr);
}

// Three rooms with the same giver differ in when they close. The plain one queues nothing. With
// caatt the click itself queues goback@800. With the update variant the click is followed by an
// update that queues goback@100.
TEST_F(RoomInteraction, ToolUsesCloseThePocketOrGoBack)
{
    AddTool("key");
    TRoom* plain = LoadRoom(std::string(kInteractionBackdrop) + Box("giver", 100, "tools=\"key\""));
    Click(plain, 120, 120);
    EXPECT_TRUE(recorder.TakeQueued().empty());
    TRoom* done = LoadRoom(std::string(kInteractionBackdrop) + Box("giver", 100, "tools=\"key\""),
                           "name=\"hall\" caatt=\"1\"");
    Click(done, 120, 120);
    EXPECT_EQ(recorder.TakeQueued(), (std::vector<std::string>{"goback@800"}));
    TRoom* update = LoadRoom(std::string(kInteractionBackdrop) + Box("giver", 100, "tools=\"key\""),
                             "name=\"hall\" closeafteralltoolstakenupdate=\"1\"");
    // An update before the tool is taken must not close the room.
    update->Update(0.016f);
    EXPECT_TRUE(recorder.TakeQueued().empty());
    Click(update, 120, 120);
    update->Update(0.016f);
    // The second update finds the same state as the first and must not queue another goback, so a
    // single entry is expected below.
    update->Update(0.016f);
    EXPECT_EQ(recorder.TakeQueued(), (std::vector<std::string>{"goback@100"}));
    UsedToolList().clear();
}

// Pins the order of a completion: unlocks, shown objects, commands, the profile pair, and last the
// room's own report. The state "hall.done" is split at the dot into the pair "hall done".
TEST_F(RoomInteraction, CompletionAppliesTheListsAndMarksTheRoom)
{
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("a", 100, "l=\"1\""),
                           "name=\"hall\" unlock=\"a\" visible=\"b\" flags=\"done\" states=\"hall.done\"");
    room->OnCompleted();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"unlock a", "show b", "command done", "pair hall done",
                                                         "completed hall"}));
    // With a complete list in the room the second completion adds the pair "HO hall". The pair
    // "hall done" is already in the profile and is not reported again, but the unlock, show and
    // command are repeated.
    room->mLists.push_back(std::make_unique<TestList>(std::vector<std::string>{}, true));
    room->mCurrentListIndex = 0;
    room->OnCompleted();
    EXPECT_EQ(recorder.Take(),
              (std::vector<std::string>{"unlock a", "show b", "command done", "pair HO hall", "completed hall"}));
    // Without a scene listener nothing applies.
    room->SetSceneListener(nullptr);
    room->OnCompleted();
    EXPECT_TRUE(recorder.Take().empty());
}

// A completed pocket passes on its lists once: the room's completion already
// applies them when the pocket has a scene listener, so a second pass would
// post every command twice.
TEST_F(RoomInteraction, CompletedPocketPassesItsListsOnce)
{
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("door", 100, "pocket=\"p\""), "name=\"hall\"",
                           "<pockets><pocket name=\"p\" unlock=\"a\" flags=\"done\">" + Box("a", 300, "") +
                               "</pocket></pockets>\n");
    TPocket* pocket = room->FindPocket("p");
    ASSERT_NE(pocket, nullptr);
    ASSERT_NE(pocket->mSceneListener, nullptr); // its room's
    // Loading may have left reports behind. Both lists are drained so that the counts below belong
    // to OnCompleted alone.
    recorder.Take();
    recorder.TakeQueued();
    pocket->OnCompleted();
    const std::vector<std::string> reports = recorder.Take();
    // Single lines are counted here instead of comparing the whole list, as the point is that
    // nothing comes twice. The pocket's own pair joins the room's name and the pocket's: "hall.p".
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "unlock a"), 1);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "command done"), 1);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "pair PD hall.p"), 1);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "completed p"), 1);
    // Without a listener the pocket still posts its own commands, once.
    pocket->SetSceneListener(nullptr);
    // A pocket differs from a room here: a room without a listener reports nothing on completion,
    // while the pocket must still post its command.
    pocket->OnCompleted();
    const std::vector<std::string> alone = recorder.Take();
    EXPECT_EQ(std::count(alone.begin(), alone.end(), "command done"), 1);
}

// "b" asks for a hint too, but it is locked, which leaves "a" as the only target.
TEST_F(RoomInteraction, HintPointsAtTheOnlyTarget)
{
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("a", 100, "hint_mod=\"show_hint\" hpx=\"5\" hpy=\"-5\"") +
                           Box("b", 200, "l=\"1\" hint_mod=\"show_hint\""));
    EXPECT_TRUE(room->ShowHint());
    EXPECT_TRUE(room->mHintAsked);
    EXPECT_TRUE(room->IsHintRunning());
    auto* hint = dynamic_cast<EffectHint*>(room->mEffects[0].get());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->context, room->FindObjectById("a"));
    // The hint sits at the box's centre moved by hpx and hpy: 100 + 25 + 5 = 130 across and 100 +
    // 25 - 5 = 120 down.
    EXPECT_EQ(hint->centreX, 130);
    EXPECT_EQ(hint->centreY, 120);
    // The other two slots serve hints that involve a tool: slot 1 the related object and slot 2
    // the tool's cell in the inventory panel. This target needs no tool, so both stay empty.
    EXPECT_EQ(room->mEffects[1], nullptr);
    EXPECT_EQ(room->mEffects[2], nullptr);
}

TEST_F(RoomInteraction, HintPointsAtTheObjectThatGivesTheNeededTool)
{
    // The key is not complete, so the lock is no target of its own.
    AddTool("key", 2, 0);
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("door", 100, "tools=\"key\" exe=\"tooltool\"") +
                           Box("lock", 300, "tool=\"key\""));
    // The door's entry needs the key, which the lock accepts.
    ASSERT_TRUE(room->ShowHint());
    auto* main = dynamic_cast<EffectHint*>(room->mEffects[0].get());
    auto* giver = dynamic_cast<EffectHint*>(room->mEffects[1].get());
    ASSERT_NE(main, nullptr);
    ASSERT_NE(giver, nullptr);
    EXPECT_EQ(main->context, room->FindObjectById("door"));
    EXPECT_EQ(giver->context, room->FindObjectById("lock"));
    // No offset is given for the lock, so this is its plain centre: 300 + 25.
    EXPECT_EQ(giver->centreX, 325);
}

// A target that needs a tool the player holds gets a further hint on that tool's cell, in slot 2.
// The key is the first tool, so the hint must take the position of the first cell's image, (900,
// 700).
TEST_F(RoomInteraction, HintWithTheInventoryPanelPointsAtTheToolCell)
{
    TTool* key = AddTool("key");
    InventoryPanel panel;
    std::vector<TTool*> tools{key};
    // The panel keeps a pointer to this vector, so the vector has to live as long as the panel is
    // used.
    panel.mTools = &tools;
    panel.mFirstRow.resize(3);
    panel.mFirstRow[0].image.SetPosition(900, 700, true);
    panel.mVisibleCount = 3;
    panel.Layout(false);
    SetInventoryPanel(&panel);
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("lock", 300, "tool=\"key\""));
    ASSERT_TRUE(room->ShowHint());
    auto* cell = dynamic_cast<EffectHint*>(room->mEffects[2].get());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->centreX, 900);
    EXPECT_EQ(cell->centreY, 700);
}

// What ShowHint does when a room has no target. Its answer tells whether the request was accepted,
// not whether something appeared: it is true even when no arrow is made, and false when the room
// has canshowbackhint off.
TEST_F(RoomInteraction, BackHint)
{
    // No target: the arrow at the room's back-hint point.
    TRoom* room = LoadRoom(kInteractionBackdrop, "name=\"hall\"", "");
    room->mBackHintX = 40;
    room->mBackHintY = 700;
    EXPECT_TRUE(room->ShowHint());
    // An arrow back does not count as a running hint, although it occupies slot 0 just as a
    // target's hint would.
    EXPECT_FALSE(room->IsHintRunning());
    auto* arrow = dynamic_cast<TEffectBackHint*>(room->mEffects[0].get());
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->image.x, 40.0f);
    // Both coordinates 0 and no inventory panel: nothing, and no crash, also
    // with a registry present.
    GameSpaceRegistry registry;
    SetGameSpaceRegistry(&registry);
    room->mBackHintX = 0;
    room->mBackHintY = 0;
    // The earlier arrow is removed first; otherwise the null check below would see the old one.
    room->mEffects[0].reset();
    EXPECT_TRUE(room->ShowHint());
    EXPECT_EQ(room->mEffects[0], nullptr);
    // With a panel the arrow points at its back button.
    InventoryPanel panel;
    // The arrow goes to the middle of the button: 10 + 60 / 2 = 40 across and 600 + 40 / 2 = 620
    // down. The x equals that of the first arrow, so it is the y that tells the two apart.
    panel.mBackX = 10;
    panel.mBackY = 600;
    panel.mBackWidth = 60;
    panel.mBackHeight = 40;
    SetInventoryPanel(&panel);
    room->ShowBackHint();
    arrow = dynamic_cast<TEffectBackHint*>(room->mEffects[0].get());
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->image.x, 40.0f);
    EXPECT_EQ(arrow->image.y, 620.0f);
    // "canshowbackhint" off: no arrow, answer false.
    TRoom* quiet = LoadRoom(kInteractionBackdrop, "name=\"quiet\" canshowbackhint=\"0\"");
    EXPECT_FALSE(quiet->ShowHint());
    EXPECT_EQ(quiet->mEffects[0], nullptr);
}

// A room link is a hint target only if the registry can find the room it leads to and that room
// has work left. The same hall is asked before and after the registry is set, so the registry
// makes the difference.
TEST_F(RoomInteraction, LinkedRoomsAndTheRegistry)
{
    // Without a registry a "room" link counts for nothing and nothing crashes.
    TRoom* hall = LoadRoom(std::string(kInteractionBackdrop) + Box("door", 100, "room=\"cellar\""), "name=\"hall\"");
    EXPECT_FALSE(hall->HasHintTargets());
    EXPECT_FALSE(hall->HasPendingWork());
    TRoom* cellar = LoadRoom(std::string(kInteractionBackdrop) + Box("chest", 100, "hint_mod=\"show_hint\""),
                             "name=\"cellar\" connectedroomsformap=\"hall\"");
    GameSpaceRegistry registry;
    registry.Add(hall);
    registry.Add(cellar);
    // An empty name stands for the current room, so FindGameSpace("") needs this to answer the
    // hall.
    registry.mCurrent = hall;
    SetGameSpaceRegistry(&registry);
    EXPECT_EQ(FindGameSpace(""), hall);
    EXPECT_EQ(FindGameSpace("cellar"), cellar);
    EXPECT_EQ(FindGameSpace("Cellar"), nullptr);
    // The door leads to a room with work left, so it is a hint target.
    EXPECT_TRUE(hall->HasHintTargets());
    EXPECT_TRUE(cellar->HasPendingWork());
    // Every target of the hall leads to the cellar, which has the work.
    EXPECT_FALSE(hall->HasPendingWork());
    // The request is accepted but no hint runs in the hall, in keeping with its having no pending
    // work of its own.
    ASSERT_TRUE(hall->ShowHint());
    EXPECT_FALSE(hall->IsHintRunning());
}

TEST_F(RoomInteraction, RoomsNamingEachOtherAnswerPendingWork)
{
    // Each room's only target leads to the other, and each names the other as
    // connected: the question goes round once and is answered.
    TRoom* a = LoadRoom(std::string(kInteractionBackdrop) + Box("toB", 100, "room=\"b\" hint_mod=\"show_hint\""),
                        "name=\"a\" connectedroomsformap=\"b\"");
    TRoom* b = LoadRoom(std::string(kInteractionBackdrop) + Box("toA", 100, "room=\"a\" hint_mod=\"show_hint\""),
                        "name=\"b\" connectedroomsformap=\"a\"");
    // Both rooms have to be registered, or the links would lead nowhere and the circle would never
    // be entered.
    GameSpaceRegistry registry;
    registry.Add(a);
    registry.Add(b);
    SetGameSpaceRegistry(&registry);
    // Asked from both ends, so that neither starting room gets stuck or takes the other's link
    // back to it as work.
    EXPECT_FALSE(a->HasPendingWork());
    EXPECT_FALSE(b->HasPendingWork());
}

// The objects lie on top of one another, which does no harm because each is asked directly and
// nothing is pressed. A dialog, a roomxo, a complete tool to apply or a tool to give makes a
// target; being hidden or marked no_hint rules one out.
TEST_F(RoomInteraction, CanShowHintRules)
{
    TTool* key = AddTool("key");
    // Added incomplete, unlike the key. That is why "needspart" is no target while "needskey",
    // alike in the rest, is one.
    AddTool("part", 3, 1);
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("plain", 100, "") + Box("hidden", 100, "v=\"0\" dialog=\"d\"") +
                           Box("dlg", 100, "dialog=\"d\"") + Box("xo", 100, "roomxo=\"x\"") +
                           Box("nohint", 100, "dialog=\"d\" hint_mod=\"no_hint\"") +
                           Box("needskey", 100, "tool=\"key\"") + Box("needspart", 100, "tool=\"part\"") +
                           Box("gives", 100, "tools=\"key\"") + Box("minigame", 100, "minigame=\"m\"") +
                           Box("pocket", 100, "pocket=\"p\""));
    static_cast<void>(key);
    const struct
    {
        const char* id;
        bool can;
    } cases[] = {{"plain", false}, {"hidden", false},   {"dlg", true},       {"xo", true},
                 {"nohint", false}, {"needskey", true}, {"needspart", false}, {"gives", true},
                 {"minigame", false}, {"pocket", false}};
    for (const auto& c : cases)
        EXPECT_EQ(room->FindObjectById(c.id)->CanShowHint(), c.can) << c.id;
}

} // namespace

namespace {

// Hint effects a hidden-object profile switches on.
TEST_F(RoomInteraction, ProfileHintEffects)
{
    // The door's dialog earns it a glint after the hint interval, and the spot's canrunxoeffect
    // earns it sparkles at once. The time is counted in small updates, so the numbers of steps
    // below matter.
    TRoom* room = LoadRoom(std::string(kInteractionBackdrop) + Box("door", 100, "dialog=\"d\" bx=\"7\"") +
                           Box("spot", 300, "canrunxoeffect=\"1\""));
    TObject* door = room->FindObjectById("door");
    TObject* spot = room->FindObjectById("spot");
    // Off while the profile's switches are off.
    for (int i = 0; i < 300; ++i)
        room->Update(0.01f);
    // Three seconds have passed with the switches off, more than the interval of 2 set next. That
    // time must not count, or the door would glint on the first update after switching on.
    EXPECT_EQ(door->HintEffect(), nullptr);
    EXPECT_EQ(spot->HintEffect(), nullptr);
    profile.mHintSettings.hintInterval = 2;
    profile.mHintSettings.hintEffect = true;
    room->Update(0.01f);
    auto* sparkles = dynamic_cast<TEffectRoomXoHint*>(spot->HintEffect());
    ASSERT_NE(sparkles, nullptr);
    // The sparkles span the spot's box, from 300 to 300 + 50.
    EXPECT_EQ(sparkles->left, 300);
    EXPECT_EQ(sparkles->right, 350);
    EXPECT_EQ(sparkles->limit, 3);
    for (int i = 0; i < 198; ++i)
        room->Update(0.01f);
    // One update of 0.01 and 198 more make 1.99, just short of the interval. The next step of 0.02
    // brings it to 2.01, clear of 2 so that rounding in the sums can't decide the result.
    EXPECT_EQ(door->HintEffect(), nullptr);
    room->Update(0.02f);
    auto* glint = dynamic_cast<EffectBlink*>(door->HintEffect());
    ASSERT_NE(glint, nullptr);
    // Across, bx is measured from the left edge: 100 + 7. Down, with no offset given, the glint is
    // at half height: 100 + 25.
    EXPECT_EQ(glint->image.x, 107.0f);
    EXPECT_EQ(glint->image.y, 125.0f);
    // Locking removes it.
    door->Lock();
    // No update runs in between, so the effect must go with the Lock call itself.
    EXPECT_EQ(door->HintEffect(), nullptr);
}

} // namespace
