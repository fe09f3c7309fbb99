// Item lists: reserve items filling the active count, completion, the found
// item's tool given once with one "findtool" command, a reload touching no
// freed item, and a found item moving the room on to its next list.
#include "SceneTestSupport.h"

#include "scene/GameSpaceCommand.h"
#include "scene/GameSpaceListener.h"
#include "scene/ItemsList.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/Tool.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes a room file from the given objects and lists, then loads and activates it. The write is
// checked with EXPECT_TRUE because a fatal ASSERT can't be used in a function that returns a
// value.
std::unique_ptr<TRoom> LoadListsRoom(const RenderFixture& fx, const std::string& objects, const std::string& lists)
{
    EXPECT_TRUE(WriteAsset(fx, "items.xml", RoomXml(objects, "name='hall'", "<lists>" + lists + "</lists>")));
    auto room = std::make_unique<TRoom>();
    room->LoadFile("items.xml");
    room->Activate(0);
    return room;
}

// Reads the active items by index. ItemCount bounds that index, while CountItems gives the number
// still to be found and drops as the list is played.
std::vector<std::string> ActiveIds(const ItemsList& list)
{
    std::vector<std::string> ids;
    for (int i = 0; i < list.ItemCount(); ++i)
        ids.push_back(list.ActiveItem(i)->mId);
    return ids;
}

// Only looks through the shared queue and removes nothing, so the count covers whatever has been
// queued since the last clear.
int QueuedCommands(const std::string& name)
{
    int count = 0;
    for (const GameSpaceCommand& command : GameSpaceCommandQueue())
        count += command.name == name ? 1 : 0;
    return count;
}

// Records what the room reports of its lists.
class ListListener : public TGameSpaceListener
{
public:
    // Object ids pile up over several calls, so a test can compare both what was unlocked and in
    // which order.
    void UnlockObjects(const std::vector<TReactionTarget>& list) override
    {
        for (const TReactionTarget& target : list)
            unlocked.push_back(target.object);
    }
    void OnItemsListDone(int index) override { done.push_back(index); }
    std::vector<std::string> unlocked;
    std::vector<int> done;
};

// Only "c" has a click limit, which the end of the first test relies on.
const char* const kObjects = "<object id='a' x='0' y='0'/><object id='b' x='0' y='0'/>"
                             "<object id='c' x='0' y='0' maxclicks='5'/><object id='d' x='0' y='0'/>";

TEST(ItemsList, ReserveSelectionAndReload)
{
    RenderFixture fx(32, 32);
    const struct
    {
        const char* label;
        const char* list;
        // Ids in the order the list holds them: plain items first, then reserves taken from the
        // end of the pool. With count 2 and one plain item there is one free place, and it goes to
        // R3.
        std::vector<std::string> active;
    } cases[] = {
        {"no items", "<list/>", {}},
        {"count 2: the plain item and the last reserve",
         "<list count='2'><item id='P' objects='a'/><item id='R1' objects='b' reserve='1'/>"
         "<item id='R2' objects='c' reserve='1'/><item id='R3' objects='d' reserve='1'/></list>",
         {"P", "R3"}},
        {"count 4 takes the pool from its end",
         "<list count='4'><item id='P' objects='a'/><item id='R1' objects='b' reserve='1'/>"
         "<item id='R2' objects='c' reserve='1'/></list>",
         {"P", "R2", "R1"}},
        {"plain items beyond the count stay",
         "<list count='1'><item id='P' objects='a'/><item id='Q' objects='b'/></list>", {"P", "Q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto room = LoadListsRoom(fx, kObjects, c.list);
        ASSERT_EQ(room->mLists.size(), 1u);
        ItemsList& list = *room->mLists[0];
        EXPECT_EQ(ActiveIds(list), c.active);
        // Reserve items that weren't chosen aren't kept: the count 2 case reads four items from
        // the file and holds two.
        EXPECT_EQ(list.AllItems().size(), c.active.size());
        EXPECT_EQ(list.CountItems(), static_cast<int>(c.active.size()));
        // A list without items counts as complete from the start.
        EXPECT_EQ(list.IsComplete(), c.active.empty());
        // Loading again frees the old items and forgets them everywhere.
        TiXmlDocument doc;
        doc.Parse(c.list);
        list.LoadFromXml(doc.RootElement());
        list.Bind(*room);
        // A doubled size here would mean that the second load had added to the old items instead
        // of replacing them.
        EXPECT_EQ(list.AllItems().size(), c.active.size());
        // Walks the items once more after the reload, where a leftover pointer to a freed item
        // would be used.
        list.UnloadItemResources();
        list.LoadItemResources();
    }
    // Objects that make items are found with one press, unless unlimited.
    auto room = LoadListsRoom(fx, kObjects, "<list><item objects='a,c'/></list>");
    // "c" came with five clicks and is cut to one, while "a" has no limit and keeps it that way.
    EXPECT_EQ(room->FindObjectById("c")->mMaxClicks, 1);
    EXPECT_EQ(room->FindObjectById("a")->mMaxClicks, kUnlimitedClicks);
}

TEST(ItemsList, CompletionFindToolOnceAndTheNextList)
{
    RenderFixture fx(32, 32);
    // The queue and the used tool list are shared by the whole program, so leftovers from another
    // test would upset the counts below.
    GameSpaceCommandQueue().clear();
    UsedToolList().clear();
    auto room = LoadListsRoom(fx, kObjects,
                         "<list unlock='d'><item id='pair' objects='a,b' tool='lens' unlock='c'/>"
                         "<item id='one' objects='c'/>"
                         "</list><list><item id='last' objects='d'/></list>");
    ListListener listener;
    room->SetSceneListener(&listener);
    ItemsList* first = room->GetCurrentList();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FindItemOfObject(room->FindObjectById("b"))->mId, "pair");
    EXPECT_TRUE(first->ContainsObject(room->FindObjectById("c")));
    EXPECT_FALSE(first->ContainsObject(room->FindObjectById("d")));

    // One of the pair's two objects isn't enough: both items still count as left and no command is
    // queued.
    room->FindObjectById("a")->MarkAllClicksUsed();
    room->Update(0.1f);
    EXPECT_EQ(first->CountItems(), 2);
    EXPECT_EQ(QueuedCommands("findtool"), 0);
    room->FindObjectById("b")->MarkAllClicksUsed();
    // The first update reports the find. The second one meets the same found item again and must
    // not queue another command.
    room->Update(0.1f);
    room->Update(0.1f);
    EXPECT_EQ(QueuedCommands("findtool"), 1);
    // The found item's own reactions.
    EXPECT_EQ(listener.unlocked, std::vector<std::string>{"c"});
    ASSERT_EQ(UsedToolList().size(), 1u);
    EXPECT_EQ(UsedToolList()[0].tool, "lens");
    EXPECT_FALSE(first->IsComplete());
    EXPECT_EQ(room->GetCurrentList(), first);

    // The last item: the list is done, unlocks "d" and the next list is current.
    room->FindObjectById("c")->MarkAllClicksUsed();
    // A single update carries the whole chain: the item is found, the list completes and unlocks
    // "d", the listener hears of list 0, and list 1 becomes current.
    room->Update(0.1f);
    EXPECT_TRUE(first->IsComplete());
    EXPECT_EQ(listener.unlocked, (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(listener.done, std::vector<int>{0});
    EXPECT_EQ(room->mCurrentListIndex, 1);
    // The item "one" names no tool, so the count stays where the pair left it.
    EXPECT_EQ(QueuedCommands("findtool"), 1);
    GameSpaceCommandQueue().clear();
    UsedToolList().clear();
}

} // namespace
