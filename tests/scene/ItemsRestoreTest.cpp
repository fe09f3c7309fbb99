// Item lists across a save and a restore: the marks that make a find report
// once and a finished list apply its reactions once are kept with the room's
// state (golden bytes), so a restored room reports nothing and a tool given
// by a find isn't given again; a find not yet reported when the room was
// saved is reported once after the restore. Also: what a list tells its room
// and the room its host (a find's tool, a finished list), and completion
// asked in the frame of the last find.
#include "GoldenBytes.h"
#include "SceneTestSupport.h"
#include "SceneRecorder.h"

#include "engine/files/BufferBin.h"
#include "scene/GameSpaceCommand.h"
#include "scene/ItemsList.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/SceneItem.h"
#include "scene/Tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace items_restore_test {

using golden_bytes::Append;
using golden_bytes::Bytes;
using golden_bytes::Text;

Bytes Le32(uint32_t u)
{
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// A nested block: its length, its bytes, their CRC-32 with seed 0.
Bytes Block(const Bytes& bytes)
{
    Bytes out = Le32(static_cast<uint32_t>(bytes.size()));
    Append(out, bytes);
    Append(out, Le32(Crc32(bytes.data(), bytes.size(), 0)));
    return out;
}

// The space's two offset tweens at rest: five zero values, then done.
Bytes TweensAtRest()
{
    Bytes one(20, 0);
    Append(one, {1, 0, 0, 0});
    Bytes both = one;
    Append(both, one);
    return both;
}

// What an object or a room saves.
template <class Saved> Bytes StateOf(Saved& saved)
{
    TBufferBin buffer;
    saved.SaveState(buffer);
    return buffer.Data();
}

void Restore(TRoom& room, const Bytes& bytes)
{
    TBufferBin buffer;
    for (uint8_t b : bytes)
        buffer.WriteByte(b);
    room.LoadState(buffer);
}

// A room of three objects that make the items of two lists: the first list
// holds a pair (objects a and b, giving the tool "lens") and c; the second d.
const char* const kFindObjects = "<object id='a' x='0' y='0'/><object id='b' x='0' y='0'/>"
                                 "<object id='c' x='0' y='0'/><object id='d' x='0' y='0'/>"
                                 "<object id='prize' x='0' y='0' v='0'/>";
const char* const kFindLists =
    "<lists><list visible='prize' flags='listdone.0'>"
    "<item id='pair' objects='a,b' tool='lens' unlock='c' flags='pairfound.0'/>"
    "<item id='one' objects='c'/></list>"
    "<list><item id='last' objects='d'/></list></lists>";

class ItemsRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameSpaceCommandQueue().clear();
        UsedToolList().clear();
        SetGameSpaceCommandHandler(&recorder);
    }
    void TearDown() override
    {
        SetGameSpaceCommandHandler(nullptr);
        GameSpaceCommandQueue().clear();
        UsedToolList().clear();
    }

    // The room, loaded, activated, shown and reporting to the recorder.
    std::unique_ptr<TRoom> MakeRoom()
    {
        EXPECT_TRUE(WriteAsset(fx, "finds.xml", RoomXml(kFindObjects, "name='hall'", kFindLists)));
        auto room = std::make_unique<TRoom>();
        room->SetSceneListener(&recorder);
        room->LoadFile("finds.xml");
        room->Activate(0);
        room->mShown = true;
        room->Show();
        recorder.Take();
        return room;
    }
    void Find(TRoom& room, const char* id)
    {
        room.FindObjectById(id)->MarkAllClicksUsed();
    }
    // Every line the room reported (queued commands included), taken.
    std::vector<std::string> Reports()
    {
        std::vector<std::string> lines = recorder.Take();
        for (const std::string& queued : recorder.TakeQueued())
            lines.push_back("queued " + queued);
        return lines;
    }

    RenderFixture fx{32, 32};
    SceneRecorder recorder;
};

TEST_F(ItemsRestore, ListBlocksFollowThePocketsGoldenBytes)
{
    auto room = MakeRoom();
    Find(*room, "a");
    Find(*room, "b");
    room->Update(0.1f);
    ASSERT_EQ(UsedToolList().size(), 1u);
    ASSERT_EQ(room->mShowCounter, 1);

    // The room's fields as they always were, then one block per list:
    // completion applied, then each active item's reported and tool-given
    // bytes.
    auto expected = [&room](int32_t listIndex, const Bytes& firstList, const Bytes& secondList) {
        Bytes objects;
        for (const char* id : {"a", "b", "c", "d", "prize"})
            Append(objects, Block(StateOf(*room->FindObjectById(id))));
        Bytes out = Text("hall");
        Append(out, {0, 0});
        Append(out, Text(""));
        Append(out, Le32(0));
        Append(out, TweensAtRest());
        Append(out, objects);
        Append(out, Text(""));
        Append(out, {0, 0});
        Append(out, Le32(1));
        Append(out, Le32(static_cast<uint32_t>(listIndex)));
        Append(out, objects);
        Append(out, Text(""));
        Append(out, Block(firstList));
        Append(out, Block(secondList));
        return out;
    };
    EXPECT_EQ(StateOf(*room), expected(0, {0, 1, 1, 0, 0}, {0, 0, 0}));

    // The list done: its mark set, the second list current.
    Find(*room, "c");
    room->Update(0.1f);
    ASSERT_EQ(room->mCurrentListIndex, 1);
    EXPECT_EQ(StateOf(*room), expected(1, {1, 1, 1, 1, 0}, {0, 0, 0}));
}

TEST_F(ItemsRestore, RestoreReportsNothingAndKeepsWhatWasFound)
{
    auto room = MakeRoom();
    Find(*room, "a");
    Find(*room, "b");
    room->Update(0.1f);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"unlock c", "command pairfound 0", "queued findtool@500"}));
    const Bytes halfway = StateOf(*room);
    Find(*room, "c");
    room->Update(0.1f);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"show prize", "command listdone 0"}));
    const Bytes finished = StateOf(*room);

    const struct
    {
        const char* label;
        const Bytes& state;
        int listIndex;
        int firstListLeft;
    } cases[] = {
        {"one item of the list found", halfway, 0, 1},
        {"the list finished, the next one current", finished, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UsedToolList().clear();
        auto restored = MakeRoom();
        Restore(*restored, c.state);
        EXPECT_FALSE(restored->mStateMismatch);
        for (int i = 0; i < 30; ++i)
            restored->Update(1.0f / 60.0f);
        EXPECT_EQ(Reports(), std::vector<std::string>{});
        EXPECT_TRUE(UsedToolList().empty());
        // What the load itself brings back: the index, the counts.
        EXPECT_EQ(restored->mCurrentListIndex, c.listIndex);
        ItemsList& first = *restored->mLists[0];
        EXPECT_EQ(first.CountItems(), c.firstListLeft);
        EXPECT_EQ(first.ActiveItem(0)->mFound, 2);
        EXPECT_TRUE(first.ActiveItem(0)->mToolGiven);
        EXPECT_EQ(StateOf(*restored), c.state);
    }

    // After the halfway restore the rest of the list still plays out once.
    auto restored = MakeRoom();
    Restore(*restored, halfway);
    Find(*restored, "c");
    restored->Update(0.1f);
    restored->Update(0.1f);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"show prize", "command listdone 0"}));
    EXPECT_EQ(restored->mCurrentListIndex, 1);
}

TEST_F(ItemsRestore, FindNotYetReportedWhenSavedIsReportedOnceAfterTheRestore)
{
    // Pressed and saved in the same frame: the list hasn't seen it yet.
    auto room = MakeRoom();
    Find(*room, "a");
    Find(*room, "b");
    const Bytes state = StateOf(*room);

    auto restored = MakeRoom();
    Restore(*restored, state);
    for (int i = 0; i < 3; ++i)
        restored->Update(0.1f);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"unlock c", "command pairfound 0", "queued findtool@500"}));
    EXPECT_EQ(UsedToolList().size(), 1u);
}

TEST_F(ItemsRestore, ListBlockOfAnotherRoomFileIsNotTaken)
{
    auto room = MakeRoom();
    Find(*room, "a");
    Find(*room, "b");
    room->Update(0.1f);
    Bytes state = StateOf(*room);
    // The first list's block (before the second's 11 bytes) claims one item
    // fewer than the room file gives.
    const Bytes written = Block({0, 1, 1, 0, 0});
    const auto at = static_cast<std::ptrdiff_t>(state.size() - 11 - written.size());
    ASSERT_EQ(Bytes(state.begin() + at, state.begin() + at + 13), written);
    state.erase(state.begin() + at, state.begin() + at + 13);
    const Bytes shorter = Block({0, 1, 1});
    state.insert(state.begin() + at, shorter.begin(), shorter.end());

    auto restored = MakeRoom();
    Restore(*restored, state);
    EXPECT_TRUE(restored->mStateMismatch);
    EXPECT_FALSE(restored->mLists[0]->ActiveItem(0)->mReported);
}

TEST_F(ItemsRestore, ListTellsTheRoomAndTheRoomItsHost)
{
    // The list's own listener: a find's tool-use entry, then the find.
    struct ListListener : TItemsListListener
    {
        void OnItemsListEvent0(const TToolUse& use) override { lines.push_back("event " + use.tool); }
        void OnItemFound(TSceneItem* item) override { lines.push_back("found " + item->mId); }
        std::vector<std::string> lines;
    };
    auto room = MakeRoom();
    ListListener listener;
    ItemsList& list = *room->mLists[0];
    list.mListener = &listener;
    Find(*room, "a");
    Find(*room, "b");
    Find(*room, "c");
    list.Update(0.0f);
    list.Update(0.0f);
    EXPECT_EQ(listener.lines, (std::vector<std::string>{"event lens", "found pair", "found one"}));

    // Through the room: the tool-use entry to OnItemsListEvent, the finished
    // list to an operation of its own.
    struct HostListener : SceneRecorder
    {
        void OnItemsListEvent(const TToolUse& use) override { Add("list event " + use.tool); }
        void OnItemsListDone(int index) override { Add("list done " + std::to_string(index)); }
    } host;
    auto other = MakeRoom();
    other->SetSceneListener(&host);
    Find(*other, "a");
    Find(*other, "b");
    other->Update(0.1f);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"list event lens", "unlock c"}));
    Find(*other, "c");
    other->Update(0.1f);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"show prize", "list done 0"}));
    Find(*other, "d");
    other->Update(0.1f);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"list done 1"});
}

TEST_F(ItemsRestore, CompleteInTheFrameOfTheLastFind)
{
    auto room = MakeRoom();
    ItemsList& list = *room->mLists[0];
    Find(*room, "a");
    Find(*room, "b");
    Find(*room, "c");
    // No update has run since the presses: asking brings the items up to
    // date, and the finds are reported then, once.
    EXPECT_TRUE(list.IsComplete());
    EXPECT_EQ(list.CountItems(), 0);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"unlock c", "command pairfound 0", "show prize",
                                                   "command listdone 0", "queued findtool@500"}));
    EXPECT_TRUE(list.IsComplete());
    room->Update(0.1f);
    EXPECT_EQ(Reports(), std::vector<std::string>{});
    EXPECT_EQ(room->mCurrentListIndex, 1);
    EXPECT_EQ(UsedToolList().size(), 1u);
}

} // namespace items_restore_test
