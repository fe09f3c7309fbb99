// The sound manager on a fake back end (the OpenAL device and the audio
// thread still start, on OpenAL's null output).
#include "FakeBackend.h"
#include "sound/SoundManager.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the sound manager with scripted time and reads the results from a fake back end, which
// records the files started and exposes the gain of each playback. The fixture registers the files
// first, then makes the manager. Tests feed it lists built from small XML strings, call play,
// stop, pause or volume methods, and step time where a delay or fade matters. TearDown destroys
// the manager so that the next test makes a new one. One step is 0.05 seconds.
constexpr float kSoundStep = 0.05f;

class SoundManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"a", "b", "m1", "m2", "v"})
            fake.AddFile(std::string("assets/") + name + ".ogg", 100.0f);
        fake.AddFile("assets/short.ogg", 0.5f);
        mgr = TSoundManager::Instance();
    }
    void TearDown() override { TSoundManager::DestroyInstance(); }

    // Moves the back end on before the manager, so each Update sees the playbacks as they stand at
    // the end of that step. The 1e-4 margin absorbs float rounding in the summed time: Run(0.5f)
    // takes 10 steps, not an extra eleventh.
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kSoundStep) {
            fake.Advance(kSoundStep);
            mgr->Update(kSoundStep);
        }
    }
    // The root tag "r" is arbitrary; the entries read are its "sound" children. With loadNow false
    // the list is registered but its sounds stay unloaded until LoadSounds.
    void AddSounds(const std::string& name, const std::string& body, bool loadNow = true, int channel = 0)
    {
        docs.push_back(ParseXml("<r>" + body + "</r>"));
        mgr->AddSoundList(name, docs.back()->RootElement(), "sound", loadNow, channel);
    }
    void AddMusic(const std::string& name, const std::string& body)
    {
        docs.push_back(ParseXml("<r>" + body + "</r>"));
        mgr->AddMusicList(name, docs.back()->RootElement(), "music");
    }
    long Starts(const std::string& name) const
    {
        return std::count(fake.mStarts.begin(), fake.mStarts.end(), "assets/" + name + ".ogg");
    }

    FakeBackend fake;
    TSoundManager* mgr = nullptr;
    // Owns the parsed documents for the whole test, so the elements handed to the manager stay
    // valid after the helper returns.
    std::vector<std::unique_ptr<TiXmlDocument>> docs;
};

TEST_F(SoundManagerTest, FirstListByNameWinsAndUnloadedListsAreSkipped)
{
    // Added in the order b, a, yet a.ogg plays: lists are searched by name, not in order of
    // adding.
    AddSounds("b", "<sound id='x' name='b'/>");
    AddSounds("a", "<sound id='x' name='a'/>");
    mgr->PlaySound("x");
    EXPECT_EQ(fake.mStarts, std::vector<std::string>{"assets/a.ogg"});

    // An unloaded list is not played from, but is stopped and queried.
    fake.mStarts.clear();
    // "0first" sorts ahead of "z", so only its unloaded state can make the search go on to b.ogg.
    AddSounds("0first", "<sound id='y' name='v'/>", false);
    AddSounds("z", "<sound id='y' name='b'/>");
    mgr->PlaySound("y");
    EXPECT_EQ(fake.mStarts, std::vector<std::string>{"assets/b.ogg"});
    EXPECT_TRUE(mgr->IsSoundPlaying("y"));
    // Once loaded, "0first" wins the search, so y now plays from both lists and StopSound ends
    // v.ogg alone.
    mgr->FindSoundList("0first")->LoadSounds();
    mgr->PlaySound("y");
    EXPECT_TRUE(mgr->IsSoundPlaying("y"));
    mgr->StopSound("y");
    EXPECT_EQ(fake.PlaybackOf("assets/v.ogg"), nullptr);
    EXPECT_NE(fake.PlaybackOf("assets/b.ogg"), nullptr); // only the first one is stopped
}

TEST_F(SoundManagerTest, StopSoundCancelsAPendingDelay)
{
    AddSounds("s", "<sound id='d' name='a' delay='1.5'/>");
    mgr->PlaySound("d");
    Run(0.5f);
    mgr->StopSound("d");
    // Takes the clock to 3.5 seconds, well past the 1.5 at which the sound would have started.
    Run(3.0f);
    EXPECT_EQ(Starts("a"), 0);
    EXPECT_FALSE(mgr->IsSoundPlaying("d"));
}

TEST_F(SoundManagerTest, VolumesPerChannelAndForLaterLists)
{
    AddSounds("fx", "<sound id='x' name='a' loop='-1'/>", true, 0);
    AddSounds("voice", "<sound id='v' name='v' loop='-1'/>", true, 1);
    mgr->PlaySound("x");
    mgr->PlaySound("v");

    // A list's volume is capped at 1.0 while the manager keeps the 1.5 it was given, and a list
    // added later gets the capped value too.
    mgr->SetSoundVolume(0, 1.5f);
    EXPECT_FLOAT_EQ(mgr->FindSoundList("fx")->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(mgr->SoundVolume(), 1.5f);
    AddSounds("later", "<sound id='l' name='b'/>");
    EXPECT_FLOAT_EQ(mgr->FindSoundList("later")->Volume(), 1.0f);

    mgr->SetSoundVolume(0, 0.5f);
    mgr->SetSoundVolume(1, 0.3f);
    EXPECT_FLOAT_EQ(fake.PlaybackOf("assets/a.ogg")->gain, 0.5f);
    EXPECT_FLOAT_EQ(fake.PlaybackOf("assets/v.ogg")->gain, 0.3f);
    EXPECT_FLOAT_EQ(mgr->FindSoundList("fx")->Volume(), 0.5f);

    AddMusic("m", "<music id='M' name='m1'/>");
    mgr->SetMusicVolume(0.4f);
    mgr->PlayMusic("M");
    // Music fades in, so its gain is compared with the set volume only after 5.1 seconds.
    Run(5.1f);
    EXPECT_FLOAT_EQ(fake.PlaybackOf("assets/m1.ogg")->gain, 0.4f);
    AddMusic("m2", "<music id='M2' name='m2'/>");
    EXPECT_FLOAT_EQ(mgr->FindMusicList("m2")->Volume(), 0.4f);
}

TEST_F(SoundManagerTest, MusicPlayStopAndQueries)
{
    AddMusic("list", "<music id='M1' name='m1'/><music id='M2' name='m2'/>");
    EXPECT_FALSE(mgr->IsAnyMusicPlaying());
    mgr->PlayMusicList("list", false);
    EXPECT_TRUE(mgr->IsMusicPlaying("M1"));
    EXPECT_TRUE(mgr->IsAnyMusicPlaying());
    mgr->PlayMusic("M2");
    Run(5.1f);
    EXPECT_TRUE(mgr->IsMusicPlaying("M2"));
    EXPECT_FALSE(mgr->IsMusicPlaying("M1"));
    mgr->StopMusic();
    Run(5.1f);
    EXPECT_FALSE(mgr->IsAnyMusicPlaying());
}

TEST_F(SoundManagerTest, PauseAllHoldsSoundsMusicAndDelays)
{
    AddSounds("s", "<sound id='x' name='a'/><sound id='d' name='b' delay='1.0'/>");
    AddMusic("m", "<music id='M' name='m1'/>");
    mgr->PlaySound("x");
    mgr->PlaySound("d");
    mgr->PlayMusic("M");
    mgr->PauseAll(true);
    // Three seconds of updates outlast the 1.0 second delay, yet b must not start and the music's
    // fade must stay at 0.
    Run(3.0f);
    EXPECT_FALSE(mgr->IsSoundPlaying("x"));
    EXPECT_FALSE(mgr->IsMusicPlaying("M"));
    EXPECT_EQ(Starts("b"), 0);
    EXPECT_FLOAT_EQ(mgr->FindMusicList("m")->FadeLevel(), 0.0f);
    mgr->PauseAll(false);
    EXPECT_TRUE(mgr->IsSoundPlaying("x"));
    EXPECT_TRUE(mgr->IsMusicPlaying("M"));
    Run(1.1f);
    EXPECT_EQ(Starts("b"), 1);
}

TEST_F(SoundManagerTest, UnknownAndEmptyNamesAreIgnored)
{
    AddSounds("", "<sound id='x' name='a'/>");
    EXPECT_FALSE(mgr->FindSoundList(""));
    // The null element goes with an empty name, so the call has to return without reading it.
    mgr->AddMusicList("", nullptr, "music");
    EXPECT_FALSE(mgr->FindMusicList(""));
    AddSounds("s", "<sound id='' name='a'/>");
    mgr->PlaySound("");
    mgr->PlayMusic("nope");
    mgr->PlayMusicList("nope", true);
    mgr->StopSound("nope");
    EXPECT_FALSE(mgr->IsSoundPlaying("nope"));
    EXPECT_FALSE(mgr->IsMusicPlaying("nope"));
    EXPECT_TRUE(fake.mStarts.empty());
}

TEST_F(SoundManagerTest, ReplacingAListFreesItsStreams)
{
    AddSounds("s", "<sound id='x' name='a'/><sound id='y' name='b'/>");
    // One stream per entry; after the replacement only the new list's a.ogg is open, where a leak
    // of the old list would leave three.
    EXPECT_EQ(fake.OpenCount(), 2u);
    AddSounds("s", "<sound id='x' name='a'/>");
    EXPECT_EQ(fake.OpenCount(), 1u);
}

TEST_F(SoundManagerTest, ReadsTheSoundFile)
{
    TempDataHome home;
    // The tag of each entry picks its list, whatever the root is called: both music1 entries share
    // one list, voice goes to channel 1, and "other" is not taken into "sound".
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/snd.xml",
                              "<anything>"
                              "<music id='M' name='m1'/><music1 id='T1' name='m1'/><music1 id='T2' name='m2'/>"
                              "<sound id='x' name='a'/><voice id='hello' name='v'/><other id='o' name='b'/>"
                              "</anything>"));
    mgr->ReadSoundFile("user:snd.xml");
    ASSERT_TRUE(mgr->FindMusicList("music"));
    ASSERT_TRUE(mgr->FindMusicList("music1"));
    ASSERT_TRUE(mgr->FindSoundList("sound"));
    ASSERT_TRUE(mgr->FindSoundList("voice"));
    EXPECT_EQ(mgr->FindMusicList("music1")->Sounds().size(), 2u);
    EXPECT_EQ(mgr->FindSoundList("voice")->Channel(), 1);
    EXPECT_EQ(mgr->FindSoundList("sound")->Channel(), 0);
    EXPECT_FALSE(mgr->FindSoundList("sound")->FindSound("o"));
    mgr->PlaySound("hello");
    EXPECT_TRUE(mgr->IsSoundPlaying("hello"));

    mgr->ReadSoundFile("user:missing.xml"); // keeps what it has
    EXPECT_TRUE(mgr->FindSoundList("sound"));
}

// Does without the fixture, whose SetUp would already make the manager. An unknown id still
// creates it; only the empty one returns before that.
TEST(SoundManagerLifetime, EmptyIdDoesNotCreateTheManager)
{
    ASSERT_FALSE(TSoundManager::HasInstance());
    PlayGameSoundIfSet("");
    EXPECT_FALSE(TSoundManager::HasInstance());
    PlayGameSoundIfSet("nothing");
    EXPECT_TRUE(TSoundManager::HasInstance());
    TSoundManager::DestroyInstance();
    EXPECT_FALSE(TSoundManager::HasInstance());
}

} // namespace
