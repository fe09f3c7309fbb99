// The game's own "sounds.xml": every entry opens and decodes, and every id
// the game plays is there.
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class SoundAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldDir = fs::current_path();
        fs::current_path(RZ_SOURCE_DIR); // sounds are opened as "assets/..." from here
        mgr = TSoundManager::Instance();
        if (!TAlSoundDevice::Instance()->HasContext())
            GTEST_SKIP() << "no OpenAL device";
        mgr->ReadSoundFile("sounds.xml");
    }
    void TearDown() override
    {
        TSoundManager::DestroyInstance();
        fs::current_path(mOldDir);
    }

    TempDataHome home;
    fs::path mOldDir;
    TSoundManager* mgr = nullptr;
};

TEST_F(SoundAssetsTest, EveryEntryLoads)
{
    size_t entries = 0;
    for (const char* name : {"sound", "voice"}) {
        if (auto list = mgr->FindSoundList(name)) {
            for (const auto& sound : list->Sounds()) {
                EXPECT_NE(sound->mStreamKey, 0u) << sound->mId << " " << sound->mPath;
                ++entries;
            }
        }
    }
    for (const char* name : {"music", "music1"}) {
        auto list = mgr->FindMusicList(name);
        ASSERT_TRUE(list) << name;
        for (const auto& sound : list->Sounds()) {
            EXPECT_NE(sound->mStreamKey, 0u) << sound->mId << " " << sound->mPath;
            ++entries;
        }
    }
    EXPECT_GE(entries, 18u);
    EXPECT_GE(mgr->FindMusicList("music1")->Sounds().size(), 2u);
}

TEST_F(SoundAssetsTest, TheGamesSoundsAndMusicPlay)
{
    auto sounds = mgr->FindSoundList("sound");
    ASSERT_TRUE(sounds);
    for (const char* id : {"fillcell", "wrongcolor", "colorselected", "colorcomplete", "hint", "levelcomplete",
                           "gotstar", "gamename", "mapselectboard", "btnmouseenter", "btnmousedown", "flywindow",
                           "showtutorial", "cellmove", "clockticking"}) {
        SCOPED_TRACE(id);
        const auto sound = sounds->FindSound(id);
        ASSERT_TRUE(sound);
        mgr->PlaySound(id);
        // The device gave it a source to play on. (Whether it still plays
        // is not asked: on a busy machine a short click may have played out
        // before the next line runs.)
        EXPECT_NE(sound->mSource, 0u);
        mgr->StopSound(id);
        EXPECT_FALSE(mgr->IsSoundPlaying(id));
    }
    mgr->PlayMusic("mainmenu");
    EXPECT_TRUE(mgr->IsMusicPlaying("mainmenu"));
    mgr->PlayMusicList("music1", true);
    EXPECT_TRUE(mgr->IsAnyMusicPlaying());
}

} // namespace
