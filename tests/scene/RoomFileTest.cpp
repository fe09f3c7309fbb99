// Room files: the object factory's kind table, types that can't be built,
// the room's sound list and its music on show.
#include "SceneTestSupport.h"
#include "support/LogLines.h"

#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/SceneFactories.h"
#include "scene/Tool.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Pins the table's size and some of its numbers; adding or removing a row means changing the count
// here. Several types may share a kind, as light_obj and fading_video share 58, so a kind doesn't
// identify a type.
TEST(ObjectFactory, KindTable)
{
    const auto& table = ObjectKindTable();
    EXPECT_EQ(table.size(), 89u);
    EXPECT_EQ(FindObjectKind("light_obj")->kind, 58);
    EXPECT_EQ(FindObjectKind("fading_video")->kind, 58);
    for (const char* type : {"places_handle_object", "places_handle_object2", "placesitems_handle_object",
                             "placesitems_handle_object2"})
        EXPECT_EQ(FindObjectKind(type)->kind, 32) << type;
    EXPECT_EQ(FindObjectKind("group")->kind, FindObjectKind("fgroup")->kind);
    EXPECT_EQ(FindObjectKind("limitedarrow")->kind, 29);
    EXPECT_EQ(FindObjectKind("clockarrow")->kind, 20);
    // Kind 0 is a valid entry and also what a plain object reports. An unknown type shows as a
    // null row, not as kind 0.
    EXPECT_EQ(FindObjectKind("timer")->kind, 0);
    EXPECT_EQ(FindObjectKind("transp")->kind, 40);
    // The lookup is exact: neither a different case nor a trailing blank is forgiven.
    EXPECT_EQ(FindObjectKind("Transp"), nullptr);
    EXPECT_EQ(FindObjectKind("transp "), nullptr);
    for (const TObjectKindRow& row : table) {
        EXPECT_STRNE(row.className, "TFlexibleObject");
        EXPECT_STRNE(row.className, "TDragClockArrowObject");
    }
}

// Reports kind 40, the number the table holds for "transp", so an object built by a registered
// maker can be told from a plain one with kind 0.
struct TransparentForTest : TObject
{
    int GetKind() const override { return 40; }
};

TEST(ObjectFactory, BuildsPlainObjectsAndRegisteredKindsOnly)
{
    TObjectFactory factory;
    // MakeObject hands over a raw pointer that the caller owns, hence the unique_ptr around each
    // object that is expected to exist.
    std::unique_ptr<TObject> plain(factory.MakeObject(""));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetKind(), 0);
    EXPECT_EQ(factory.MakeObject("nonsense"), nullptr);
    factory.Register("nonsense", []() -> TObject* { return new TransparentForTest(); });
    EXPECT_EQ(factory.MakeObject("nonsense"), nullptr) << "only types of the kind table register";
    // The null result can be checked only while nothing has registered a maker for the type. If
    // one is there already, it is used below and has to report kind 40 as well.
    if (!factory.HasMaker("transp")) {
        EXPECT_EQ(factory.MakeObject("transp"), nullptr);
        factory.Register("transp", []() -> TObject* { return new TransparentForTest(); });
    }
    std::unique_ptr<TObject> transp(factory.MakeObject("transp"));
    ASSERT_NE(transp, nullptr);
    EXPECT_EQ(transp->GetKind(), 40);
    EXPECT_EQ(factory.MakeObject("Transp"), nullptr);
}

// A type with no class is skipped with everything nested in it, and logged
// once per file with its element's id.
TEST(RoomFile, UnavailableTypesAreSkippedAndLoggedOnce)
{
    RenderFixture fx(16, 16);
    LogLines log;
    ASSERT_TRUE(WriteAsset(fx, "types.xml",
                           RoomXml("<object id='a'/>"
                                   "<object id='c1' type='no_such_kind'><object id='inside'/></object>"
                                   "<object id='c2' type='no_such_kind'/>"
                                   "<object id='z' type='zzz'/>"
                                   "<object id='b'><object id='child'/></object>",
                                   "name='types'")));
    TRoom room;
    room.LoadFile("types.xml");
    // Only "a" and "b" are counted: the three unavailable elements are gone, and "child" belongs
    // to "b". FindObjectById still reaches nested objects.
    EXPECT_EQ(room.Objects().size(), 2u);
    EXPECT_NE(room.FindObjectById("child"), nullptr);
    EXPECT_EQ(room.FindObjectById("inside"), nullptr);
    // Two elements have this type but only one line is written, and it carries the id of the
    // first, "c1". "zzz" is a different type and gets its own line.
    EXPECT_EQ(log.Count("\"no_such_kind\""), 1);
    EXPECT_EQ(log.Count("\"c1\""), 1);
    EXPECT_EQ(log.Count("\"zzz\""), 1);
    // Nesting sets the parent but not the listener: "child" has "b" as its parent, yet both report
    // to the room.
    EXPECT_EQ(room.FindObjectById("child")->mParent, room.FindObjectById("b"));
    EXPECT_EQ(room.FindObjectById("b")->mListener, &room);
    EXPECT_EQ(room.FindObjectById("child")->mListener, &room);
    EXPECT_EQ(room.FindObjectById("child")->mQualifiedName, "types.");
    // The first object of a room is hit-tested by its rectangle.
    EXPECT_TRUE(room.FindObjectById("a")->mBoundsOnly);
    EXPECT_FALSE(room.FindObjectById("b")->mBoundsOnly);
}

// Elements of later building steps (pockets, lists, tools) and damaged
// files leave a usable room.
TEST(RoomFile, OtherElementsAndDamageLeaveAUsableRoom)
{
    // The room's "tools" element adds to the program-wide tool list, which
    // outlives the room: the next test starts without them.
    struct ToolsCleared
    {
        // A destructor does the clearing so that it also happens when an ASSERT leaves the test
        // early. Being declared first, it runs after the room has been destroyed.
        ~ToolsCleared() { GlobalToolList().clear(); }
    } toolsCleared;
    RenderFixture fx(16, 16);
    ASSERT_TRUE(WriteAsset(fx, "full.xml",
                           RoomXml("<object id='a'/>", "name='full'",
                                   "<pockets><pocket name='p'/></pockets><lists><list/></lists>"
                                   "<tools><tool name='key'/></tools><globaltools><tools/></globaltools>"
                                   "<itemtofind id='i' filename='x.png'/>")));
    // Cut off with its elements still open, so it doesn't parse. The list below also has
    // missing.xml, which is never written.
    ASSERT_TRUE(WriteAsset(fx, "broken.xml", "<room><Objects><object id='a'>"));
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "<object id='d" + std::to_string(i) + "'>";
    for (int i = 0; i < 100; ++i)
        deep += "</object>";
    ASSERT_TRUE(WriteAsset(fx, "deep.xml", RoomXml(deep)));
    // Each file goes through the whole life of a room, from loading to hiding. There is nothing to
    // compare; the check is that every call returns even when little or nothing was loaded.
    for (const char* file : {"full.xml", "broken.xml", "missing.xml", "deep.xml"}) {
        SCOPED_TRACE(file);
        TRoom room;
        room.LoadFile(file);
        room.Activate(0);
        room.mShown = true;
        room.Show();
        room.Update(0.016f);
        room.DrawLayer0();
        room.DrawLayer1();
        room.DrawTopEffect();
        room.Hide();
    }
    TRoom room;
    room.LoadFile("deep.xml");
    // Of the hundred nested objects, d30 must be built and d40 must not. The depth limit lies
    // somewhere between, and the test leaves the exact level open.
    EXPECT_NE(room.FindObjectById("d30"), nullptr);
    EXPECT_EQ(room.FindObjectById("d40"), nullptr);
}

class RoomSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything can skip the test, because TearDown runs after a skip too and goes
        // back to this folder.
        mOldDir = fs::current_path();
        fs::current_path(RZ_SOURCE_DIR); // the game's sounds are opened from here
        mgr = TSoundManager::Instance();
        if (!TAlSoundDevice::Instance()->HasContext())
            GTEST_SKIP() << "no OpenAL device";
        mgr->ReadSoundFile("sounds.xml");
    }
    void TearDown() override
    {
        // Destroying the manager after each test keeps its music and sound lists from reaching the
        // next one. Rooms held by the test body are already gone by then.
        TSoundManager::DestroyInstance();
        fs::current_path(mOldDir);
    }

    // Advances the manager's clock in steps of 0.1 s without really waiting: Run(5.1f) makes about
    // 51 updates.
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.1f)
            mgr->Update(0.1f);
    }

    // Writes the room into the temporary user folder and loads it through the "user:" prefix,
    // since the working directory is the source tree. The caller owns the room and must hold it
    // for as long as it should stay shown.
    std::unique_ptr<TRoom> ShowRoom(const std::string& file, const std::string& xml)
    {
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(WriteTextFile(home.UserFolder() + "/" + file, xml));
        auto room = std::make_unique<TRoom>();
        room->LoadFile("user:" + file);
        room->Activate(0);
        room->Show();
        return room;
    }

    TempDataHome home;
    fs::path mOldDir;
    TSoundManager* mgr = nullptr;
};

// A room without music of its own leaves the menu's music playing; only a
// room that writes StartMusicNow 0 or StopPrevMusic 1 stops it.
TEST_F(RoomSoundTest, MusicOnShow)
{
    struct Case
    {
        const char* label;
        const char* attributes;
        bool playing;
    };
    // A written StopPrevMusic decides: 0 keeps the menu's music even beside StartMusicNow 0, and 1
    // stops it. Without it, StartMusicNow 0 is enough to stop it. The last two rows show the same
    // for a room with music of its own.
    const Case cases[] = {
        {"no music", "", true},
        {"no music, StartMusicNow 1", "StartMusicNow='1'", true},
        {"no music, StopPrevMusic 1", "StopPrevMusic='1'", false},
        {"no music, StopPrevMusic 0", "StopPrevMusic='0'", true},
        {"no music, StartMusicNow 0, StopPrevMusic 0", "StartMusicNow='0' StopPrevMusic='0'", true},
        {"no music, StartMusicNow 0", "StartMusicNow='0'", false},
        {"own music, not now", "music='music1a' StartMusicNow='0'", false},
        {"own music, not now, keep previous", "music='music1a' StartMusicNow='0' StopPrevMusic='0'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        mgr->PlayMusic("mainmenu");
        Run(5.1f);
        // Makes sure the menu's music is really on before the room is shown; otherwise the rows
        // expecting silence would pass without testing anything.
        ASSERT_TRUE(mgr->IsMusicPlaying("mainmenu"));
        auto room = ShowRoom("music.xml", RoomXml("<object id='a'/>", std::string("name='m' ") + c.attributes));
        Run(5.1f);
        EXPECT_EQ(mgr->IsMusicPlaying("mainmenu"), c.playing);
    }
    // With neither attribute written, the room's own music starts on show.
    auto room = ShowRoom("own.xml", RoomXml("<object id='a'/>", "name='own' music='music1a'"));
    Run(5.1f);
    EXPECT_TRUE(mgr->IsMusicPlaying("music1a"));
}

// A room named like one of the game's sound lists keeps its sounds to
// itself: the game's list stays.
TEST_F(RoomSoundTest, RoomSoundListNeverReplacesAnotherList)
{
    auto gameSounds = mgr->FindSoundList("sound");
    ASSERT_TRUE(gameSounds);
    const std::string sounds = "<sound id='roomding' name='sounds/fillcell'/>";
    auto named = ShowRoom("sound.xml", RoomXml("<object id='a'/>", "name='sound'", sounds));
    // Compares the pointers, not the contents: the very same list must still be found under
    // "sound".
    EXPECT_EQ(mgr->FindSoundList("sound").Get(), gameSounds.Get());
    ASSERT_TRUE(gameSounds->FindSound("fillcell"));
    // Destroying the room must not take the game's list with it, so a sound of that list is played
    // afterwards.
    named.reset();
    mgr->PlaySound("fillcell");
    // The game's own entry got a source to play on (a short click may have
    // played out already on a busy machine).
    EXPECT_NE(gameSounds->FindSound("fillcell")->mSource, 0u);

    // The counterpart: under a name no other list has, the room's sounds are registered and can be
    // found by the room's name.
    auto own = ShowRoom("own.xml", RoomXml("<object id='a'/>", "name='hall'", sounds));
    auto list = mgr->FindSoundList("hall");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->FindSound("roomding"));
}

} // namespace
