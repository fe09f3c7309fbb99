// Tools: the image-name rules of the "tool" element, part counting and
// completion, room-owned tools always complete, duplicates dropped, the
// saved state, the part image read inside its lists only, and what tools
// carry from where they were taken.
#include "SceneTestSupport.h"

#include "engine/files/BufferBin.h"
#include "scene/Room.h"
#include "scene/Tool.h"
#include "scene/ToolSource.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The XML document ends with this call, so the tool must not keep pointers into it. No images are
// loaded here; tests that need them call LoadResources.
std::unique_ptr<TTool> ToolFrom(const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    auto tool = std::make_unique<TTool>();
    tool->LoadFromXml(doc.RootElement());
    return tool;
}

// With a folder, the tool's own names are appended to textures/tools/<folder>, and a blank
// inventory entry becomes "/inv": "/a,,/b" gives a, inv, b. Without one, fly and part names get
// only "textures/" in front, while window and inventory names stay as written. Nested tools each
// add an inventory entry, even an empty one. A subtools entry needs three fields, so "bad,entry"
// is dropped.
TEST(Tool, ImageNameRules)
{
    TempDataHome home;
    const struct
    {
        const char* label;
        const char* xml;
        std::string window;
        std::vector<std::string> inventory;
        std::vector<std::string> fly;
        std::vector<std::string> parts; // second images
    } cases[] = {
        {"folder, no img, no imginv", "<tool id='t' folder='saw'/>", "textures/tools/saw/wnd",
         {"textures/tools/saw/inv"}, {}, {}},
        {"folder with names", "<tool id='t' folder='saw' img='/big' imginv='/a,,/b' imgfly='/f'/>",
         "textures/tools/saw/big", {"textures/tools/saw/a", "textures/tools/saw/inv", "textures/tools/saw/b"},
         {"textures/tools/saw/f"}, {}},
        {"no folder", "<tool id='t' imgfly='fly/one,' imginv='inv/one'/>", "/wnd", {"inv/one"},
         {"textures/fly/one", ""}, {}},
        {"no folder, no imginv", "<tool id='t'/>", "/wnd", {""}, {}, {}},
        {"subtools add their images",
         "<tool id='t' folder='k'><tool id='a' imginv='x/inv' imgfly='x/fly'/><tool id='b'/></tool>",
         "textures/tools/k/wnd", {"textures/tools/k/inv", "textures/x/inv", ""}, {"textures/x/fly", ""}, {}},
        {"parts with a folder", "<tool id='t' folder='k' subtools='p1,/a1,/a2;bad,entry;p2,/b1,/b2'/>",
         "textures/tools/k/wnd", {"textures/tools/k/inv"}, {}, {"textures/tools/k/a2", "textures/tools/k/b2"}},
        {"parts without a folder", "<tool id='t' subtools='p1,a1,a2'/>", "/wnd", {""}, {}, {"textures/a2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto tool = ToolFrom(c.xml);
        EXPECT_EQ(tool->mWindowImageName, c.window);
        EXPECT_EQ(tool->mInventoryImageNames, c.inventory);
        EXPECT_EQ(tool->mFlyImageNames, c.fly);
        std::vector<std::string> parts;
        for (const TToolPart& part : tool->mParts)
            parts.push_back(part.second.imageName);
        EXPECT_EQ(parts, c.parts);
    }
}

TEST(Tool, PartsCountAndComplete)
{
    TempDataHome home;
    // Without named parts only the number counts: after two of three the tool is one short, which
    // is what IsCompleteAfterOne answers.
    auto counted = ToolFrom("<tool id='rope' parts='3'/>");
    counted->AddPart("");
    EXPECT_FALSE(counted->IsCompleteAfterOne());
    counted->AddPart("");
    EXPECT_TRUE(counted->IsCompleteAfterOne());
    EXPECT_FALSE(counted->IsComplete());
    counted->AddPart("");
    EXPECT_TRUE(counted->IsComplete());

    // Named parts decide by name, not by number. The unknown "nothing" still raises mCollected, so
    // it reaches 2 of 2 after "bit", yet the tool stays incomplete until "bow" is taken.
    auto named = ToolFrom("<tool id='key' parts='2' subtools='bit,a,b;bow,c,d'/>");
    named->AddPart("nothing");
    named->AddPart("bit");
    EXPECT_EQ(named->mCollected, 2);
    EXPECT_FALSE(named->IsComplete());
    named->AddPart("bow");
    EXPECT_TRUE(named->IsComplete());
    // Takes back the mark of "bit" but leaves mCollected at 3, as the restored tool below shows.
    named->RemovePart("bit");
    EXPECT_FALSE(named->IsComplete());

    // Saved and restored: assembled, subtool, collected, clicks and parts.
    named->mAssembled = true;
    named->mCurrentSubtool = 1;
    named->mMaxClicks = 4;
    TBufferBin buffer;
    named->SaveState(buffer);
    // 1 + 20 + 2 = 23 bytes. A change to what is saved must change this sum and the load along
    // with it.
    EXPECT_EQ(buffer.Size(), 1u + 5 * 4 + 2);
    // Part names and images come from the XML again; the stream restores only which parts are
    // taken.
    auto again = ToolFrom("<tool id='key' parts='2' subtools='bit,a,b;bow,c,d'/>");
    again->LoadState(buffer);
    EXPECT_TRUE(again->mAssembled);
    EXPECT_EQ(again->mCurrentSubtool, 1);
    EXPECT_EQ(again->mCollected, 3);
    EXPECT_EQ(again->mMaxClicks, 4);
    EXPECT_FALSE(again->mParts[0].taken);
    EXPECT_TRUE(again->mParts[1].taken);
    // A cut stream changes nothing.
    TBufferBin cut;
    // One zero byte is far short of 23. A load that assigned values as it read them could clear
    // mAssembled before noticing the end.
    cut.WriteByte(0);
    again->LoadState(cut);
    EXPECT_TRUE(again->mAssembled);
}

TEST(Tool, PartImageStaysInsideItsLists)
{
    TempDataHome home;
    // With subpurtsdraw the image is the second one of the part at mCollected - 1, so one
    // collected part gives x2.
    auto last = ToolFrom("<tool id='t' subpurtsdraw='1' subtools='a,x1,x2;b,y1,y2'/>");
    EXPECT_EQ(last->GetPartImage(""), nullptr); // nothing collected yet
    last->AddPart("a");
    ASSERT_NE(last->GetPartImage(""), nullptr);
    EXPECT_EQ(last->GetPartImage("")->imageName, "textures/x2");
    last->AddPart("b");
    // Raises the count to 3 with two parts in the list, so the index would be 2, one past the end.
    last->AddPart("");
    EXPECT_EQ(last->GetPartImage(""), nullptr); // more collected than parts

    // Without subpurtsdraw the count picks from the inventory images: 2 gives the second, while 0
    // and 9 lie outside the list and fall back to the first.
    auto plain = ToolFrom("<tool id='t' folder='f' imginv='/a,/b'/>");
    plain->LoadResources();
    EXPECT_EQ(plain->GetPartImage("")->imageName, "textures/tools/f/a");
    plain->mCollected = 2;
    EXPECT_EQ(plain->GetPartImage("")->imageName, "textures/tools/f/b");
    plain->mCollected = 9;
    EXPECT_EQ(plain->GetPartImage("")->imageName, "textures/tools/f/a");
    plain->UnloadResources();
}

TEST(Tool, RoomFileToolsDuplicatesAndGlobalTools)
{
    RenderFixture fx(32, 32);
    // The list is shared by the whole process, so it is emptied here for the size check below and
    // again at the end.
    GlobalToolList().clear();
    const std::string extra = "<tools><tool id='saw' parts='3'/><tool id='saw' parts='1' special='1'/>"
                              "<tool id='Saw'/></tools>"
                              "<globaltools><tools><tool id='lamp' parts='2'/><tool id='map'/></tools></globaltools>";
    ASSERT_TRUE(WriteAsset(fx, "tools.xml", RoomXml("<object id='a'/>", "name='shed'", extra)));
    TRoom room;
    room.LoadFile("tools.xml");
    // Only saw and Saw land in the global list. The tools under "globaltools" go to the room's own
    // list instead.
    ASSERT_EQ(GlobalToolList().size(), 2u);
    TTool* saw = FindToolByName("saw");
    ASSERT_NE(saw, nullptr);
    // The first of two with the same id stays; case counts.
    EXPECT_EQ(saw->mPartCount, 3);
    EXPECT_FALSE(saw->mSpecial);
    EXPECT_NE(FindToolByName("Saw"), saw);
    EXPECT_EQ(FindToolByName("SAW"), nullptr);
    // Tools of a room's "tools" element are the room's and always complete.
    EXPECT_TRUE(saw->mRoomOwned);
    EXPECT_EQ(saw->mOwnerRoom, "shed");
    // None of its three parts was collected; being owned by the room is enough.
    EXPECT_TRUE(saw->IsComplete());
    // The room's own list: every tool has one part.
    ASSERT_EQ(room.mOwnTools.size(), 2u);
    // One part of lamp's two leaves it incomplete, while the same single part completes map.
    EXPECT_EQ(room.mOwnTools[0]->mCollected, 1);
    EXPECT_FALSE(room.mOwnTools[0]->IsComplete());
    EXPECT_TRUE(room.mOwnTools[1]->IsComplete());

    // The counter is compared with its earlier value because it is not tied to this room. The four
    // are saw, Saw, lamp and map, so activation loads both lists.
    const int before = LoadedToolCount();
    room.Activate(0);
    EXPECT_EQ(LoadedToolCount(), before + 4);
    room.Deactivate();
    EXPECT_EQ(LoadedToolCount(), before);
    GlobalToolList().clear();
}

// What a tool carries, told when a tool lets go of it.
class CountedSource : public TToolSource
{
public:
    void PutDown() override
    {
        ++putDowns;
        // Asked during the call, so it shows whether another name still carries the source at the
        // moment this one lets go.
        carriedAfter = IsToolSourceCarried(*this);
    }
    int putDowns = 0;
    bool carriedAfter = false;
};

// Carried by tools of two names, a source stays carried until both let go
// of it: one used, the other taking something else.
TEST(Tool, ASourceStaysCarriedWhileAToolStillCarriesIt)
{
    auto first = std::make_shared<CountedSource>();
    auto second = std::make_shared<CountedSource>();
    SetToolSource("source_m1", first);
    SetToolSource("source_m3", first);
    EXPECT_EQ(ToolSource("source_m1"), first.get());
    EXPECT_EQ(ToolSource("source_m3"), first.get());

    // Only source_m1 lets go. The source is told once, and source_m3 still carries it.
    PutDownToolSource("source_m1");
    EXPECT_EQ(first->putDowns, 1);
    EXPECT_TRUE(first->carriedAfter);
    EXPECT_EQ(ToolSource("source_m1"), nullptr);
    EXPECT_EQ(ToolSource("source_m3"), first.get());

    // Taking another source under the same name lets go of the old one, which now has no name
    // left: the second put-down sees it no longer carried.
    SetToolSource("source_m3", second);
    EXPECT_EQ(first->putDowns, 2);
    EXPECT_FALSE(first->carriedAfter);
    EXPECT_FALSE(IsToolSourceCarried(*first));
    EXPECT_TRUE(IsToolSourceCarried(*second));

    // A source that goes is carried no more.
    second.reset();
    // The test held the only owning pointer. The registry does not keep a source alive and answers
    // null once it is gone.
    EXPECT_EQ(ToolSource("source_m3"), nullptr);
    EXPECT_EQ(first->putDowns, 2);
}

} // namespace
