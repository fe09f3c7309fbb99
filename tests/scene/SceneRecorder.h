/*
 * Drives rooms from a test and turns what they report into short text lines that can be compared
 * in order. One recorder serves as command handler, profile listener and scene listener of each
 * room loaded here, so reports from these sources land in a single list in the order they happen.
 * A test loads a room from XML text, clicks in it and reads the lines with Take, which also
 * empties the list. Delayed commands wait in a global queue instead and are read with TakeQueued.
 * Rooms refer to the recorder and must be destroyed before it.
 */
#pragma once
// Test helpers for the scene's interaction: a scene listener and command
// handler that record what a room reports, a hidden-object profile that
// records the pairs it is given, and a room loaded from an XML text.
#include "engine/files/UserInfoBase.h"
#include "scene/Executer.h"
#include "scene/GameSpaceCommand.h"
#include "scene/GameSpaceListener.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "scene/Tool.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Objects a and b give "a,b" without a space. An empty list gives "", so its report still appears,
// as "unlock " with the trailing space.
inline std::string TargetNames(const std::vector<TReactionTarget>& list)
{
    std::string text;
    for (const TReactionTarget& t : list)
        text += (text.empty() ? "" : ",") + t.object;
    return text;
}

inline std::string JoinNames(const std::vector<std::string>& list)
{
    std::string text;
    for (const std::string& n : list)
        text += (text.empty() ? "" : ",") + n;
    return text;
}

// Records reports as short lines ("unlock a,b", "pressed lever" ...).
class SceneRecorder : public TGameSpaceListener, public TGameSpaceCommandHandler, public TBaseUserInfoListener
{
public:
    void UnlockObjects(const std::vector<TReactionTarget>& l) override { Add("unlock " + TargetNames(l)); }
    void LockObjects(const std::vector<TReactionTarget>& l) override { Add("lock " + TargetNames(l)); }
    void ShowObjects(const std::vector<TReactionTarget>& l) override { Add("show " + TargetNames(l)); }
    void HideObjects(const std::vector<TReactionTarget>& l) override { Add("hide " + TargetNames(l)); }
    void ActivateObjects(const std::vector<TReactionTarget>& l) override { Add("activate " + TargetNames(l)); }
    void DeactivateObjects(const std::vector<TReactionTarget>& l) override { Add("deactivate " + TargetNames(l)); }
    void OnAddTasks(const std::vector<std::string>& l) override { Add("tasks+ " + JoinNames(l)); }
    void OnRemoveTasks(const std::vector<std::string>& l) override { Add("tasks- " + JoinNames(l)); }
    void AddObjects(const TNameList& l) override { Add("aobj " + JoinNames(l)); }
    void RemoveObjects(const TNameList& l) override { Add("robj " + JoinNames(l)); }
    void ChangeObjects(const TNameList& l) override { Add("cobj " + JoinNames(l)); }
    void OnEffList(const std::vector<TReactionTarget>& l, TObject*) override { Add("eff " + TargetNames(l)); }
    void OnEffsList(const std::vector<TReactionTarget>& l, TObject*) override { Add("effs " + TargetNames(l)); }
    // Writes one line for each tool use, so an empty list records nothing, unlike the list reports
    // above.
    void OnToolUseDone(const std::vector<TToolUse>& r, TObject* o, float) override
    {
        for (const TToolUse& u : r)
            Add("tooluse " + u.tool + " " + o->name);
    }
    void OnObjectHoverEnter(TObject* o, const TMouseRecord&) override { Add("enter " + o->name); }
    void OnObjectHoverLeave(TObject* o, const TMouseRecord&) override { Add("leave " + o->name); }
    void OnObjectPressed(TObject* o, const TMouseRecord&) override { Add("pressed " + o->name); }
    void OnEnterRoom(const std::string& room, TGameSpace*, bool) override { Add("enterroom " + room); }
    void OnEnterRoomXo(const std::string& room, TGameSpace*) override { Add("enterroomxo " + room); }
    void OnItemFound(TObject* o, TGameSpace*) override { Add("found " + o->name); }
    void OnItemMissed(TObject* o, TGameSpace*) override { Add("missed " + o->name); }
    void OnItemInteraction(TObject* o, TGameSpace*) override { Add("interaction " + o->name); }
    void OnToolApplied(TGameSpace*, TObject* o, TTool* t) override
    {
        // A null tool is written as "-", as in "toolapplied - lever".
        Add("toolapplied " + (t ? t->GetName() : std::string("-")) + " " + o->name);
    }
    void OnSpaceCompleted(TGameSpace* s) override { Add("completed " + s->mName); }
    void OnGameSpaceCommand(GameSpaceCommand c, std::string name) override
    {
        // The text follows the name only when there is one, so a command without text leaves no
        // trailing space to match.
        Add("command " + name + (c.text.empty() ? "" : " " + c.text));
    }
    void OnPairAdded(const std::string& key, const std::string& value) override { Add("pair " + key + " " + value); }

    void Add(const std::string& line) { lines.push_back(line); }
    // The lines recorded since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        // The swap hands over the lines and leaves the member empty, so the next call returns only
        // newer reports.
        out.swap(lines);
        return out;
    }
    // Delayed commands, as "name@delay", taken from the queue.
    std::vector<std::string> TakeQueued()
    {
        std::vector<std::string> out;
        for (const GameSpaceCommand& c : GameSpaceCommandQueue())
            out.push_back(c.name + "@" + std::to_string(c.delay) + (c.text.empty() ? "" : ":" + c.text));
        // The queue is global, so emptying it here also keeps these commands from being delivered
        // later.
        GameSpaceCommandQueue().clear();
        return out;
    }

    std::vector<std::string> lines;
};

// A room whose sounds are recorded instead of played.
class RecordingRoom : public TRoom
{
public:
    explicit RecordingRoom(SceneRecorder& recorder) : mRecorder(recorder) {}
    // Does not call the base method. The sound becomes a line in the common list, so a test can
    // check its place among the other reports.
    void PlaySound(const std::string& id) override { mRecorder.Add("sound " + id); }

private:
    SceneRecorder& mRecorder;
};

// A recording room reporting to the recorder, loaded from the file,
// activated and shown; kept in rooms.
inline TRoom* ShowRecordingRoom(std::vector<std::unique_ptr<TRoom>>& rooms, SceneRecorder& recorder,
                                const std::string& file)
{
    // The vector owns the room. The returned pointer stays valid when more rooms are added,
    // because only the unique_ptr moves and not the room, and it ends when rooms is cleared.
    rooms.push_back(std::make_unique<RecordingRoom>(recorder));
    TRoom* room = rooms.back().get();
    // Set before loading, so that anything reported while the file loads is recorded too.
    room->SetSceneListener(&recorder);
    room->LoadFile(file);
    // A failed load marks the test as failed but does not stop it; the steps below still run.
    EXPECT_TRUE(room->IsLoaded()) << file;
    room->Activate(0);
    // Set ahead of Show, so code that runs inside Show already sees the room as shown.
    room->mShown = true;
    room->Show();
    return room;
}

// The scene's start-up for one test: factories, executers, a command
// handler and a hidden-object profile, all recording into one recorder.
class SceneInteraction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneServices();
        // Comes before the handler is set, so commands left by an earlier test do not reach this
        // recorder.
        ClearGameSpaceCommands();
        SetGameSpaceCommandHandler(&recorder);
        profile.mListener = &recorder;
        SetCurrentUserInfo(&profile);
    }
    void TearDown() override
    {
        // Rooms go first, while the profile, the handler and the services are still in place. The
        // two global pointers are then reset because they point into this fixture, which is
        // destroyed after TearDown.
        rooms.clear();
        SetCurrentUserInfo(nullptr);
        SetGameSpaceCommandHandler(nullptr);
        FreeSceneServices();
    }

    // Loads a room whose "Objects" element holds the given object elements.
    TRoom* LoadRoom(const std::string& objects, const std::string& roomAttributes = "name=\"hall\"",
                    const std::string& extra = std::string())
    {
        // Numbered by the rooms already loaded: the first file is room0.xml, the second room1.xml,
        // so a second room does not overwrite the first one's file.
        const std::string file = "room" + std::to_string(rooms.size()) + ".xml";
        const std::string xml = "<?xml version=\"1.0\"?>\n<room " + roomAttributes + ">\n<Objects>\n" + objects +
                                "</Objects>\n" + extra + "</room>\n";
        EXPECT_TRUE(WriteTextFile(home.UserFolder() + "/" + file, xml));
        TRoom* room = ShowRecordingRoom(rooms, recorder, "user:" + file);
        // Drops the lines from loading, activating and the first show, so a test sees only what
        // its own actions cause. Commands already queued stay in the queue.
        recorder.Take();
        return room;
    }

    static TMouseRecord At(int x, int y, TTool* tool = nullptr)
    {
        TMouseRecord m;
        m.x = x;
        m.y = y;
        m.press = 1;
        m.tool = tool;
        return m;
    }

    // A press and release at (x, y).
    static bool Click(TRoom* room, int x, int y, TTool* tool = nullptr)
    {
        // The answer is that of the press alone. The release is sent even when the press was not
        // taken, and its record also has press set to 1.
        const bool taken = room->OnMouseDown(At(x, y, tool));
        room->OnMouseUp(At(x, y, tool));
        return taken;
    }

    TTool* AddTool(const std::string& name, int parts = 1, int collected = 1)
    {
        // The global list owns the tool, so it is not tied to a room. The defaults give one part
        // of one collected; pass a smaller collected count for a tool that still lacks parts.
        GlobalToolList().push_back(std::make_unique<TTool>());
        TTool* tool = GlobalToolList().back().get();
        tool->mName = name;
        tool->mPartCount = parts;
        tool->mCollected = collected;
        return tool;
    }

    // Members are destroyed in reverse order, so the rooms would go before the profile, the
    // recorder and the folder they use. Keep rooms last.
    TempDataHome home;
    SceneRecorder recorder;
    THopaBaseUserInfo profile;
    std::vector<std::unique_ptr<TRoom>> rooms;
};
