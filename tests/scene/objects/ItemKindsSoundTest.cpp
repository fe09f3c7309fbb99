// The sounds of the item kinds through the real sound manager: the timed
// counter's clock ticks while its time runs and stops with it.
#include "../SceneTestSupport.h"

#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "scene/objects/CadrObject.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

class ItemSounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldDir = fs::current_path();
        fs::current_path(RZ_SOURCE_DIR); // the game's sounds are opened from here
        mgr = TSoundManager::Instance();
        if (!TAlSoundDevice::Instance()->HasContext())
            GTEST_SKIP() << "no OpenAL device";
        mgr->ReadSoundFile("sounds.xml");
        StartSceneServices();
    }
    void TearDown() override
    {
        room.reset();
        FreeSceneServices();
        TSoundManager::DestroyInstance();
        fs::current_path(mOldDir);
    }

    TRoom* ShowRoom(const std::string& objects)
    {
        EXPECT_TRUE(WriteTextFile(home.UserFolder() + "/ticks.xml", RoomXml(objects, "name='ticks'")));
        room = std::make_unique<TRoom>();
        room->LoadFile("user:ticks.xml");
        room->Activate(0);
        room->Show();
        return room.get();
    }

    void Run(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 16.0f + 0.5f); ++i) {
            room->Update(0.0625f);
            mgr->Update(0.0625f);
        }
    }

    TempDataHome home;
    fs::path mOldDir;
    TSoundManager* mgr = nullptr;
    std::unique_ptr<TRoom> room;
};

// The clock sound loops for ever: the counter stops it when its time is up
// and when it is stopped early.
TEST_F(ItemSounds, CounterClockTicksOnlyWhileTimeRuns)
{
    ShowRoom("<object id='d' type='doublescorecounter' w='10' h='10' frames='2' speed='0.1' time='1' "
             "active='0'/>");
    auto* counter = dynamic_cast<TDoubleHOCadrObject*>(room->FindObjectById("d"));
    ASSERT_NE(counter, nullptr);
    EXPECT_FALSE(mgr->IsSoundPlaying("clockticking"));
    counter->Start(0, 0, 0);
    Run(0.5f);
    EXPECT_TRUE(mgr->IsSoundPlaying("clockticking"));
    Run(0.75f);
    EXPECT_FALSE(mgr->IsSoundPlaying("clockticking")) << "time is up";

    counter->Start(0, 0, 0);
    Run(0.25f);
    EXPECT_TRUE(mgr->IsSoundPlaying("clockticking"));
    counter->Stop(0, 0, 0);
    Run(0.125f);
    EXPECT_FALSE(mgr->IsSoundPlaying("clockticking")) << "stopped early";
}

} // namespace
