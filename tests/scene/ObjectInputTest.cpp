// Presses on scene objects, through their room: which reaction lists each
// counted click or tool use reports, the counters and locks, flags, states
// and profile pairs, hover reports and sounds.
#include "SceneRecorder.h"

#include <string>
#include <vector>

namespace {

// One press: the tool held (empty: none) and what the room reports.
struct Press
{
    // Only "key" and "saw" find a tool in the press table; any other name, the empty one included,
    // is pressed with no tool in hand.
    const char* tool;
    std::vector<std::string> reports;
    // Kept apart from the reports because the recorder holds the two in separate lists: the flag
    // "lit.2.on" arrives here as "lit@2:on", while "dark" is reported at once.
    std::vector<std::string> queued;
};

// The presses of one case run in order on the same object, so counters, locks and hiding carry
// over from one press to the next. The attributes are raw XML and need their own escaped quotes.
struct PressCase
{
    const char* name;
    const char* attributes;
    std::vector<Press> presses;
};

class ObjectInput : public SceneInteraction
{
};

// A small object listed ahead of the others, covering only the corner up to 10, so none of the
// presses or moves below lands on it.
const char* const kBackdrop = "<object id=\"back\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>\n";

// The object spans 100 to 150 on both axes, so a press at 120,120 lands inside it.
std::string ObjectAt100(const std::string& attributes)
{
    return std::string(kBackdrop) + "<object id=\"o\" x=\"100\" y=\"100\" w=\"50\" h=\"50\" cob=\"1\" " + attributes +
           "/>\n";
}

TEST_F(ObjectInput, PressTable)
{
    // In the lists, a semicolon starts the next click's step and a comma keeps entries in the same
    // one: "door.open,lamp.on;safe.shut" gives two pairs on the first press and one on the second.
    // Empty reports mean the press did not reach the object at all, as on the third press with
    // maxclicks 2. A press that reaches it but triggers nothing still reports "pressed o", as with
    // onclick 0 or a refused tool.
    const std::vector<PressCase> cases = {
        {"MaxClicksTwo", "uac=\"a;b;c\" maxclicks=\"2\"",
         {{"", {"unlock a", "pressed o"}, {}}, {"", {"unlock b", "pressed o"}, {}}, {"", {}, {}}}},
        {"FreezeRepeatsTheLastStep", "uac=\"a;b;c\" fc=\"2\"",
         {{"", {"unlock a", "pressed o"}, {}},
          {"", {"unlock b", "pressed o"}, {}},
          {"", {"unlock b", "pressed o"}, {}}}},
        {"ClickOrder", "lac=\"l\" uac=\"u\" vac=\"v\" hac=\"h\" vaccf=\"vc\" haccf=\"hc\" aac=\"ac\" dac=\"dc\" "
                       "tasks=\"t1\" tasksr=\"t2\" esac=\"es\" eac=\"e\" robjafterclick=\"r\" cobjafterclick=\"c\" "
                       "aobjafterclick=\"ad\" sound=\"click\"",
         {{"",
           {"lock l", "unlock u", "show v", "hide h", "show vc", "hide hc", "activate ac", "deactivate dc",
            "tasks+ t1", "tasks- t2", "effs es", "eff e", "robj r", "cobj c", "aobj ad", "sound click",
            "pressed o"},
           {}}}},
        {"NameListsOnlyWhileTheCountFits", "robjafterclick=\"a,b\"",
         {{"", {"robj a,b", "pressed o"}, {}}, {"", {"robj a,b", "pressed o"}, {}}, {"", {"pressed o"}, {}}}},
        {"NeedsATool", "tool=\"key\" soundneedtool=\"need\" uac=\"a\"",
         {{"", {"sound need", "pressed o"}, {}}, {"", {"sound need", "pressed o"}, {}}}},
        {"ClickWithTool", "tool=\"key\" allowclickwithtool=\"1\" uac=\"a\"", {{"", {"unlock a", "pressed o"}, {}}}},
        {"ToolAccepted", "tool=\"key\" lat=\"l\" uat=\"u\" vat=\"v\" hat=\"h\" soundtool=\"snd\" ttasks=\"tt\"",
         {{"key", {"lock l", "unlock u", "show v", "hide h", "tasks+ tt", "toolapplied key o", "pressed o"}, {}},
          // one tool use only: the room passes the object by
          {"key", {}, {}}}},
        {"ToolRefused", "tool=\"key\" uat=\"u\"", {{"saw", {"pressed o"}, {}}}},
        {"ToolWithoutToolList", "uac=\"u\"", {{"key", {"pressed o"}, {}}}},
        {"Flags", "flags=\"lit.2.on;dark\"",
         {{"", {"pressed o"}, {"lit@2:on"}}, {"", {"command dark", "pressed o"}, {}}}},
        {"States", "states=\"door.open,lamp.on;safe.shut\"",
         {{"", {"pair door open", "pair lamp on", "pressed o"}, {}},
          {"", {"pair safe shut", "pressed o"}, {}}}},
        {"ToolStates", "tool=\"key\" tstates=\"chest.open\" tflags=\"opened\"",
         {{"key", {"toolapplied key o", "command opened", "pair chest open", "pressed o"}, {}}}},
        {"HideOnClick", "hideonclick=\"1\" uac=\"a\"", {{"", {"unlock a", "pressed o"}, {}}, {"", {}, {}}}},
        {"NotClickable", "onclick=\"0\" uac=\"a\"", {{"", {"pressed o"}, {}}}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(ObjectAt100(c.attributes));
        TTool* key = AddTool("key");
        TTool* saw = AddTool("saw");
        for (size_t i = 0; i < c.presses.size(); ++i) {
            SCOPED_TRACE(i);
            const Press& p = c.presses[i];
            TTool* tool = std::string(p.tool) == "key" ? key : std::string(p.tool) == "saw" ? saw : nullptr;
            Click(room, 120, 120, tool);
            // Taking the reports also empties the recorder, so each press is compared with its own
            // lines alone.
            EXPECT_EQ(recorder.Take(), p.reports);
            EXPECT_EQ(recorder.TakeQueued(), p.queued);
        }
        // The tool list is global and outlives the room; without this the next case would add its
        // key and saw to those of the last one.
        GlobalToolList().clear();
    }
}

// The counters hold the index of the last counted use, so they start at -1: the first accepted key
// gives 0 and the second gives 1, which uses up maxclickstool 2. A refused tool leaves the counter
// alone.
TEST_F(ObjectInput, CountersLocksAndWrongTool)
{
    TRoom* room = LoadRoom(ObjectAt100("tool=\"key\" maxclickstool=\"2\"") +
                           "<object id=\"shut\" x=\"300\" y=\"100\" w=\"50\" h=\"50\" cob=\"1\" l=\"1\" uac=\"x\"/>\n");
    TTool* key = AddTool("key");
    TTool* saw = AddTool("saw");
    TObject* o = room->FindObjectById("o");
    TObject* shut = room->FindObjectById("shut");
    ASSERT_TRUE(o && shut);
    EXPECT_EQ(o->mToolClickCounter, -1);
    // The refused tool is taken; the room's text for it uses the flag up.
    EXPECT_TRUE(room->OnMouseDown(At(120, 120, saw)));
    EXPECT_EQ(room->GetResultText(), "WrongTool1");
    EXPECT_FALSE(o->mWrongTool);
    EXPECT_EQ(o->mToolClickCounter, -1);
    // Pressed on the object directly, because a press through the room clears the flag before it
    // can be read.
    EXPECT_TRUE(o->OnMouseDown(At(120, 120, saw)));
    EXPECT_TRUE(o->mWrongTool);
    EXPECT_TRUE(room->OnMouseDown(At(120, 120, key)));
    EXPECT_FALSE(o->mWrongTool);
    EXPECT_EQ(o->mToolClickCounter, 0);
    EXPECT_TRUE(o->mToolApplied);
    EXPECT_TRUE(o->IsActive());
    room->OnMouseDown(At(120, 120, key));
    EXPECT_EQ(o->mToolClickCounter, 1);
    EXPECT_TRUE(o->AllClicksUsed());
    // Drops the reports of the tool presses, so that the empty check below speaks for the locked
    // object alone.
    recorder.Take();
    // A locked object is not hit by presses, moves or releases.
    EXPECT_FALSE(room->OnMouseDown(At(320, 120)));
    EXPECT_FALSE(room->OnMouseMove(At(320, 120)));
    EXPECT_FALSE(room->OnMouseUp(At(320, 120)));
    EXPECT_EQ(shut->mClickCounter, -1);
    EXPECT_TRUE(recorder.Take().empty());
    shut->Unlock();
    EXPECT_TRUE(room->OnMouseDown(At(320, 120)));
    // The count starts at 0 here, which shows that the press made while the object was locked was
    // not counted.
    EXPECT_EQ(shut->mClickCounter, 0);
    shut->ResetFound();
    EXPECT_EQ(shut->mClickCounter, -1);
}

TEST_F(ObjectInput, StatesNeedAHiddenObjectProfile)
{
    TBaseUserInfo plain;
    // The profile reports its new pairs to the same recorder as the room, so they appear in order
    // among the other reports.
    plain.mListener = &recorder;
    SetCurrentUserInfo(&plain);
    // One object carries both a state and a room link, so a single press shows which of the two
    // reaches a profile of the base kind.
    TRoom* room = LoadRoom(ObjectAt100("states=\"door.open\" room=\"next\""));
    Click(room, 120, 120);
    // Links still add their pair to any profile; states need the kind.
    EXPECT_EQ(recorder.Take(),
              (std::vector<std::string>{"pair IHelpShown WAS_ENTER_ROOM", "enterroom next", "pressed o"}));
    // Asks the profile itself, since a missing report alone would not prove that the pair was not
    // stored.
    EXPECT_FALSE(plain.HasKey("door"));
}

// Reports straight from an object, with no room in between.
class FlagListener : public TObjectListener
{
public:
    bool OnFlag(const TFlagEntry& entry, TObject*) override
    {
        // The parts are joined by single spaces, so an empty text leaves a space at the end, as in
        // "flag door 2 ".
        lines.push_back("flag " + entry.name + " " + std::to_string(entry.number) + " " + entry.text);
        return false;
    }
    bool OnFlagsChanged() override
    {
        lines.push_back("changed");
        return false;
    }
    std::vector<std::string> lines;
};

TEST_F(ObjectInput, BlockedFlagNamesAreNotReported)
{
    TObject object;
    FlagListener listener;
    object.SetListener(&listener);
    // The outer list is indexed by click: step 0 holds lit and door, step 1 only lit.
    object.mClickFlags = {{{"lit", 0, "0"}, {"door", 2, ""}}, {{"lit", 1, ""}}};
    BlockedCommandNames().push_back("lit");
    object.ApplyFlags(0, object.mClickFlags);
    EXPECT_EQ(listener.lines, (std::vector<std::string>{"flag door 2 ", "changed"}));
    listener.lines.clear();
    // With its one entry blocked, step 1 does not even report "changed". Steps 2 and -1 lie
    // outside the two-step list and must be ignored without a report.
    object.ApplyFlags(1, object.mClickFlags);
    object.ApplyFlags(2, object.mClickFlags);
    object.ApplyFlags(-1, object.mClickFlags);
    EXPECT_TRUE(listener.lines.empty());
}

TEST_F(ObjectInput, OnlyTheTopMostObjectUnderThePointerIsEnteredOncePerEntry)
{
    // The squares span 100 to 200 and 150 to 250, so they overlap from 150 to 200; the object
    // listed later is the upper one.
    TRoom* room = LoadRoom(std::string(kBackdrop) +
                           "<object id=\"low\" x=\"100\" y=\"100\" w=\"100\" h=\"100\" cob=\"1\" "
                           "soundmouseenter=\"in-low\" soundmouseleave=\"out-low\"/>\n"
                           "<object id=\"top\" x=\"150\" y=\"150\" w=\"100\" h=\"100\" cob=\"1\" "
                           "soundmouseenter=\"in-top\" soundmouseleave=\"out-top\"/>\n");
    // The rows build on each other, since each report depends on what the previous move left
    // hovered. When the pointer passes between objects, the new one is entered before the old one
    // is left.
    const struct
    {
        int x, y;
        std::vector<std::string> reports;
    } moves[] = {
        {120, 120, {"enter low", "sound in-low"}},
        {130, 130, {}},
        // Into the overlap: the upper object takes the pointer.
        {170, 170, {"enter top", "sound in-top", "leave low", "sound out-low"}},
        {175, 175, {}},
        {180, 180, {}},
        {230, 230, {}},
        {120, 120, {"leave top", "sound out-top", "enter low", "sound in-low"}},
        {500, 500, {"leave low", "sound out-low"}},
        {501, 501, {}},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(std::to_string(m.x) + "," + std::to_string(m.y));
        room->OnMouseMove(At(m.x, m.y));
        EXPECT_EQ(recorder.Take(), m.reports);
    }
    EXPECT_EQ(room->GetHoveredObject(), nullptr);
    room->OnMouseMove(At(170, 170));
    EXPECT_EQ(room->GetHoveredObject(), room->FindObjectById("top"));
}

TEST_F(ObjectInput, UsedToolsAreKeptAsCopies)
{
    // The tool only has to exist in the global list; the press itself is made with empty hands.
    TTool* key = AddTool("key", 2, 1);
    static_cast<void>(key);
    TRoom* room = LoadRoom(ObjectAt100("tools=\"key;rope,false\""));
    Click(room, 120, 120);
    EXPECT_EQ(recorder.Take(),
              (std::vector<std::string>{"pair T key", "tooluse key o", "pressed o"}));
    Click(room, 120, 120);
    // Mode 1 ("false") entries are marked but not reported.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"pressed o"}));
    // Fatal on purpose, because the lines below index both entries.
    ASSERT_EQ(UsedToolList().size(), 2u);
    // Destroys the room while the global list still holds its entries, so their strings must be
    // their own and the owner must read null afterwards.
    rooms.clear();
    // The room and its objects are gone; the entries stay readable.
    EXPECT_EQ(UsedToolList()[0].tool, "key");
    EXPECT_TRUE(UsedToolList()[0].done);
    EXPECT_EQ(UsedToolList()[1].tool, "rope");
    EXPECT_EQ(UsedToolList()[1].mode, 1);
    EXPECT_EQ(UsedToolList()[0].owner, nullptr);
    UsedToolList().clear();
}

} // namespace
