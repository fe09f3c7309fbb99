// Effectors on real scene objects loaded from a room file: clones named N_k,
// raw positions for every draw type, channel ends told to the object or its
// parent, and the log lines of effectors and objects that miss each other.
#include "EffectorFixtures.h"

#include "support/RenderFixture.h"
#include "engine/files/BufferBin.h"
#include "scene/CadrEffector.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/ShakeEffector.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr float kObjectStep = 0.25f;

class EffectorRoom : public ::testing::Test
{
protected:
    void SetUp() override { CreateSceneFactories(); }
    void TearDown() override { FreeSceneFactories(); }

    void Load(const std::string& body)
    {
        const std::string xml = "<?xml version=\"1.0\"?>\n<room name=\"r\">" + body + "</room>\n";
        ASSERT_TRUE(WriteTextFile(log.Home() + "/room.xml", xml));
        room.LoadFile("user:room.xml");
        ASSERT_TRUE(room.IsLoaded());
    }
    TObject* Object(const char* id) { return room.FindObjectById(id); }

    LogCapture log;
    TRoom room;
};

// Three objects naming N get N_3, N_2 and N in creation order, each bound to
// an effector of its own that moves only that object.
TEST_F(EffectorRoom, ClonesNamedByCountEachAnimateTheirObject)
{
    Load(R"(<Objects><object id="a" effector="N" x="0" y="10" w="10" h="10"/>)"
         R"(<object id="b" effector="N" x="0" y="20" w="10" h="10"/>)"
         R"(<object id="c" effector="N" x="0" y="30" w="10" h="10"/></Objects>)"
         R"(<effector name="N" loop="1"><key id="x" time="0" value="0"/><key id="x" time="1" value="100"/></effector>)");
    ASSERT_EQ(room.GetEffectorCount(), 3);
    EXPECT_EQ(Object("a")->mEffectorName, "N_3");
    EXPECT_EQ(Object("b")->mEffectorName, "N_2");
    EXPECT_EQ(Object("c")->mEffectorName, "N");
    const char* ids[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        TEffector* e = Object(ids[i])->mEffector;
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetTarget(), Object(ids[i]));
        EXPECT_EQ(e->GetName(), Object(ids[i])->mEffectorName);
    }
    for (int i = 0; i < 2; ++i)
        room.Update(kObjectStep);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Object(ids[i])->RawX(), 50.0f);
        EXPECT_FLOAT_EQ(Object(ids[i])->RawY(), 10.0f * (i + 1));
    }
}

// For every draw type an x channel writes the raw x and keeps the raw y, and
// an object whose effector animates only its alpha stands still.
TEST_F(EffectorRoom, PositionsStayRawForEveryDrawType)
{
    for (int drawType : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(drawType);
        room.Reset(true);
        const std::string d = std::to_string(drawType);
        Load(R"(<Objects><object id="m" effector="slide" drawtype=")" + d +
             R"(" x="200" y="100" w="40" h="20" scale="2"/><object id="s" effector="fade" drawtype=")" + d +
             R"(" x="300" y="150" w="40" h="20" scale="2"/></Objects>)"
             R"(<effector name="slide" loop="1"><key id="x" time="0" value="200"/><key id="x" time="1" value="260"/></effector>)"
             R"(<effector name="fade"><key id="o" time="0" value="1"/><key id="o" time="1" value="0.5"/><key id="o" time="2" value="1"/></effector>)");
        TObject* moving = Object("m");
        TObject* still = Object("s");
        ASSERT_TRUE(moving && still);
        const float stillLeft = still->GetX();
        const float stillTop = still->GetY();
        const float movingTop = moving->GetY();
        for (int i = 0; i < 12; ++i)
            room.Update(kObjectStep);
        EXPECT_FLOAT_EQ(moving->RawX(), 260.0f);
        EXPECT_FLOAT_EQ(moving->RawY(), 100.0f);
        EXPECT_FLOAT_EQ(moving->GetY(), movingTop);
        EXPECT_FLOAT_EQ(still->RawX(), 300.0f);
        EXPECT_FLOAT_EQ(still->RawY(), 150.0f);
        EXPECT_FLOAT_EQ(still->GetX(), stillLeft);
        EXPECT_FLOAT_EQ(still->GetY(), stillTop);
        EXPECT_FLOAT_EQ(still->alpha, 0.5f); // the fade did run
    }
}

// A shaken centred object returns exactly to where it was.
TEST_F(EffectorRoom, ShakeReturnsACentredObjectHome)
{
    std::srand(3);
    Load(R"(<Objects><object id="k" effector="shake" drawtype="1" x="400" y="300" w="80" h="40"/></Objects>)"
         R"(<effector name="shake" type="shake"/>)");
    TObject* object = Object("k");
    for (int i = 0; i < 40; ++i)
        room.Update(kObjectStep);
    object->EffectorStop();
    room.Update(kObjectStep);
    EXPECT_FLOAT_EQ(object->RawX(), 400.0f);
    EXPECT_FLOAT_EQ(object->RawY(), 300.0f);
}

TEST_F(EffectorRoom, MissingPartnersAreLoggedAndSkipped)
{
    Load(R"(<Objects><object id="lonely" effector="ghost" x="5" y="6"/><object id="plain" x="1" y="1">)"
         R"(<object id="kid" effector="nobody"/></object></Objects>)"
         R"(<effector name="unused"><key id="x" time="0" value="0"/><key id="x" time="1" value="9"/></effector>)"
         R"(<effector name="odd" type="wobble"/>)");
    for (int i = 0; i < 4; ++i)
        room.Update(kObjectStep);
    EXPECT_FLOAT_EQ(Object("lonely")->RawX(), 5.0f);
    EXPECT_EQ(room.GetEffectorCount(), 1);
    const std::string text = log.Text();
    for (const char* line : {"user:room.xml: effector type \"wobble\" (name \"odd\") is not available, skipped",
                             "user:room.xml: effector \"unused\" animates no object, skipped",
                             "user:room.xml: object \"lonely\" names effector \"ghost\", which does not exist",
                             "user:room.xml: object \"kid\" names effector \"nobody\", which does not exist"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

class DoneObject : public TObject
{
public:
    void OnEffectorDone(int channel) override { done.push_back(channel); }
    std::vector<int> done;
};

TEST(EffectorOnObject, ChannelEndsReachTheObjectOrItsParent)
{
    const char* keys = R"( loop="1"><key id="o" time="0" value="1"/><key id="o" time="0.25" value="0"/>)"
                       R"(<key id="sy" time="0" value="1"/><key id="sy" time="0.5" value="2"/></effector>)";
    DoneObject parent;
    auto* child = new DoneObject();
    parent.AddChild(child);
    child->mParent = &parent;

    std::unique_ptr<TEffector> own = LoadEffector(std::string("<effector") + keys);
    own->SetTarget(child);
    Step(*own, 3, kObjectStep);
    EXPECT_EQ(child->done, (std::vector<int>{kChannelAlpha, kChannelScaleY}));
    EXPECT_TRUE(parent.done.empty());

    std::unique_ptr<TEffector> signal = LoadEffector(std::string(R"(<effector type="parent_signal")") + keys);
    signal->SetTarget(child);
    Step(*signal, 3, kObjectStep);
    EXPECT_EQ(parent.done, (std::vector<int>{kChannelAlpha, kChannelScaleY}));
    EXPECT_EQ(child->done.size(), 2u);

    // Without a parent nobody is told, and nothing breaks.
    DoneObject orphan;
    std::unique_ptr<TEffector> lost = LoadEffector(std::string(R"(<effector type="parent_signal")") + keys);
    lost->SetTarget(&orphan);
    Step(*lost, 3, kObjectStep);
    EXPECT_TRUE(orphan.done.empty());
}

} // namespace

namespace {

// The visible byte follows the object's fixed fields: a saved state writes
// it as 0 while a trajectory effector with "hide" is bound to the object.
TEST_F(EffectorRoom, ObjectWithHidingFlightIsSavedHidden)
{
    Load(R"(<Objects><object id="bird" effector="fly" x="5" y="6"/><object id="kite" effector="float" x="5" y="6"/></Objects>)"
         R"(<effector name="fly" type="trajectory" trajfile="ellipse" elipsew="100" amplituda="20" time="4"/>)"
         R"(<effector name="float" type="trajectory" hide="0" trajfile="ellipse" elipsew="100" amplituda="20" time="4"/>)");
    room.Update(kObjectStep);
    for (const char* id : {"bird", "kite"}) {
        SCOPED_TRACE(id);
        TObject* object = Object(id);
        ASSERT_TRUE(object->visible);
        TBufferBin buffer;
        object->SaveState(buffer);
        ASSERT_GE(buffer.Size(), 1u);
        EXPECT_EQ(buffer.ReadByte(), std::string(id) == "kite" ? 1 : 0);
    }
}

} // namespace

namespace {

// The main menu's room: every effector finds its object, nothing is logged
// as missing, and over a minute the bird flies and lands while clouds drift.
TEST(MainMenuRoom, IsFullyAnimated)
{
    RenderFixture fx(8, 8);
    std::filesystem::remove_all(fx.WorkFolder() + "/assets");
    std::filesystem::create_directory_symlink(std::filesystem::path(RZ_SOURCE_DIR) / "assets",
                                              fx.WorkFolder() + "/assets");
    TLog::Destroy();
    TLog::Instance()->UserFolderReady();
    CreateSceneFactories();
    std::srand(8);
    TRoom room;
    room.LoadFile("mainmenu.xml");
    ASSERT_TRUE(room.IsLoaded());
    EXPECT_EQ(room.GetEffectorCount(), 14); // six, and eight swaying tufts
    for (int i = 0; i < room.GetEffectorCount(); ++i)
        EXPECT_NE(room.GetEffector(i)->GetTarget(), nullptr) << room.GetEffector(i)->GetName();
    TLog::Destroy();
    const std::string text = ReadTextFile(fx.Home().UserFolder() + "/log.txt");
    EXPECT_EQ(text.find("effector"), std::string::npos) << text;

    TObject* bird = room.FindObjectById("bird");
    TObject* cloud = room.FindObjectById("cloudmid");
    ASSERT_TRUE(bird && cloud);
    const float cloudStart = cloud->RawX();
    bool flew = false;
    bool landed = false;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        room.Update(1.0f / 60.0f);
        flew = flew || bird->visible;
        landed = landed || (flew && !bird->visible);
        EXPECT_GE(cloud->RawY(), 190.0f);
        EXPECT_LE(cloud->RawY(), 198.0f);
    }
    EXPECT_TRUE(flew);
    EXPECT_TRUE(landed);
    EXPECT_GT(cloud->RawX(), cloudStart + 300.0f);
    FreeSceneFactories();
}

} // namespace
