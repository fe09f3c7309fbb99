// Sound entries and playlists on a fake back end with a manual time step.
#include "FakeBackend.h"
#include "sound/Playlist.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Checks the two kinds of list without sound hardware or real waiting. A test builds a list from
// an XML fragment, asks it to play and moves time by hand with Run; it then compares the list's
// answers with what the fake recorded: the starts in order, the gain of a playback, the count of
// open files. The expected numbers rest on file lengths of 3 s and 100 s and on a music fade of 5
// s over its full range. Many checks stand 0.1 s, two of these steps, to either side of the moment
// they test.
constexpr float kPlaylistStep = 0.05f;

class PlaylistTest : public ::testing::Test
{
protected:
    // The first letter picks the length: names beginning with "l" last 100 s and outlive the
    // tests, the others last 3 s and can end inside one. A new name beginning with "l" would get
    // the long length too.
    void SetUp() override
    {
        for (const char* name : {"a", "b", "c", "long1", "long2", "long3"})
            fake.AddFile(std::string("assets/") + name + ".ogg", name[0] == 'l' ? 100.0f : 3.0f);
    }

    // Runs frames of kPlaylistStep for the given time: the sound plays on, then the
    // list updates, as in the main loop.
    void Run(TPlayList& list, float seconds)
    {
        // The 1e-4 keeps a small shortfall in the summed t from adding a frame: 0.2 s gives four
        // steps, not five.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kPlaylistStep) {
            fake.Advance(kPlaylistStep);
            list.Update(kPlaylistStep);
        }
    }

    // The fragment needs a single root, so it is wrapped in one; an empty body then gives a list
    // of no entries. Assigning doc frees the document of the list built before. With loadNow false
    // no file is opened until LoadSounds is called.
    std::unique_ptr<TSoundPlayList> SoundList(const std::string& body, bool loadNow = true)
    {
        doc = ParseXml("<r>" + body + "</r>");
        return std::make_unique<TSoundPlayList>(doc->RootElement(), "sound", loadNow, 0);
    }
    std::unique_ptr<TMusicPlayList> MusicList(const std::string& body)
    {
        doc = ParseXml("<r>" + body + "</r>");
        return std::make_unique<TMusicPlayList>(doc->RootElement(), "music");
    }
    // Counts starts, not playbacks still alive: a repeat that the list starts again adds one, a
    // loop run by the back end does not. The whole path must match, so "long1" and "long2" stay
    // apart.
    long Starts(const std::string& name) const
    {
        return std::count(fake.mStarts.begin(), fake.mStarts.end(), "assets/" + name + ".ogg");
    }

    FakeBackend fake;
    std::unique_ptr<TiXmlDocument> doc;
};

// A range of starts, not one number, because the moment a repeat begins depends on the frame that
// notices the end of the play before it.
struct RepeatCase
{
    const char* loop;
    long minStarts;
    long maxStarts;
    bool playingAtEnd;
};

// 0 and 1 both mean a single play, and 3 is over after about 9 s. With -1 the back end loops the
// sound, so one start is still playing at 20 s. With -2 the list starts it again after each end:
// 20 / 3 gives six full plays and a seventh begun, less if the gaps add up.
TEST_F(PlaylistTest, LoopCountGivesTheNumberOfPlays)
{
    // Each sound is 3 s long; 20 s of frames.
    const RepeatCase cases[] = {
        {"0", 1, 1, false},  {"1", 1, 1, false},   {"3", 3, 3, false},
        {"-1", 1, 1, true},  {"-2", 6, 7, true},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.loop);
        // The fake is shared by the cases, so the starts of the case before would be counted
        // again.
        fake.mStarts.clear();
        auto list = SoundList(std::string("<sound id='x' name='a' loop='") + c.loop + "'/>");
        ASSERT_TRUE(list->Play("x"));
        Run(*list, 20.0f);
        EXPECT_GE(Starts("a"), c.minStarts);
        EXPECT_LE(Starts("a"), c.maxStarts);
        EXPECT_EQ(list->IsPlaying("x"), c.playingAtEnd);
    }
}

TEST_F(PlaylistTest, DelayStartsAfterFrameTimeAndHoldsWhilePaused)
{
    auto list = SoundList("<sound id='x' name='a' delay='2.0'/>");
    list->Play("x");
    Run(*list, 1.9f);
    EXPECT_EQ(Starts("a"), 0);
    Run(*list, 0.2f);
    EXPECT_EQ(Starts("a"), 1);

    // Paused, the delay does not run.
    fake.mStarts.clear();
    // The sound began about 0.1 s ago and still plays; the stop ends it so that the next play
    // waits out a whole delay.
    list->Stop();
    list->Play("x");
    Run(*list, 1.0f);
    list->Pause(true);
    Run(*list, 5.0f);
    EXPECT_EQ(Starts("a"), 0);
    list->Pause(false);
    // 1.0 s before the pause and 0.9 s after it make 1.9 s of the 2.0 s delay. Had the 5 s of
    // pause counted, the sound would have started by now.
    Run(*list, 0.9f);
    EXPECT_EQ(Starts("a"), 0);
    Run(*list, 0.2f);
    EXPECT_EQ(Starts("a"), 1);
}

TEST_F(PlaylistTest, StopCancelsAWaitingStart)
{
    auto list = SoundList("<sound id='x' name='a' delay='1.0'/>");
    list->Play("x");
    list->Stop();
    Run(*list, 3.0f);
    EXPECT_EQ(Starts("a"), 0);
}

TEST_F(PlaylistTest, ListVolumeTimesSoundVolumeIsTheGain)
{
    auto list = SoundList("<sound id='x' name='a' volume='0.8' loop='-1'/>");
    list->Play("x");
    list->SetVolume(0.5f);
    // The gain reaches a playback already running, with no frame in between: 0.5 * 0.8 = 0.4.
    // Below, 7.0 is held to 1 and gives 0.8, and -1.0 is held to 0.
    EXPECT_FLOAT_EQ(fake.PlaybackOf("assets/a.ogg")->gain, 0.4f);
    list->SetVolume(7.0f); // clamped
    EXPECT_FLOAT_EQ(fake.PlaybackOf("assets/a.ogg")->gain, 0.8f);
    list->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(fake.PlaybackOf("assets/a.ogg")->gain, 0.0f);
    // A later play starts at the stored gain.
    list->SetVolume(0.25f);
    list->Stop();
    list->Play("x");
    EXPECT_FLOAT_EQ(fake.PlaybackOf("assets/a.ogg")->gain, 0.2f);
}

TEST_F(PlaylistTest, LookupsLoadingAndUnsafeNames)
{
    TempDataHome home;
    // The fake does have this file, so only the check of the name can keep it closed. Without this
    // line the entry would stay silent just for want of a file, and the test would prove nothing.
    fake.AddFile("assets/../secret.ogg", 1.0f);
    auto list = SoundList("<sound id='x' name='a'/><sound id='xy' name='b'/>"
                          "<sound id='missing' name='nofile'/><sound id='evil' name='../secret'/>",
                          false);
    EXPECT_FALSE(list->IsLoaded());
    EXPECT_EQ(fake.OpenCount(), 0u);
    list->LoadSounds();
    EXPECT_TRUE(list->IsLoaded());
    EXPECT_EQ(fake.OpenCount(), 2u); // neither the missing file nor the escaping name
    EXPECT_NE(ReadTextFile(home.UserFolder() + "/log.txt").find("refused sound name ../secret\n"),
              std::string::npos);

    // Ids match whole and by case: neither "X" nor "x " finds "x", and "xy" further down is not
    // taken for "x". Play answers whether the id is known, not whether a sound started.
    EXPECT_FALSE(list->Play("X"));
    EXPECT_FALSE(list->Play("x "));
    EXPECT_TRUE(list->Play("missing")); // known, but silent
    EXPECT_TRUE(list->Play("evil"));
    EXPECT_TRUE(fake.mStarts.empty());
    EXPECT_TRUE(list->Play("xy"));
    EXPECT_EQ(fake.mStarts, std::vector<std::string>{"assets/b.ogg"});
    EXPECT_FALSE(list->IsPlaying("nope"));

    list->UnloadSounds();
    EXPECT_FALSE(list->IsLoaded());
    EXPECT_EQ(fake.OpenCount(), 0u);
    EXPECT_FALSE(list->IsPlaying("xy"));
}

// Every sound of a loaded list keeps its file open: a list file of
// thousands of entries used up the process's file handles, and every file
// opened after it failed. The list keeps its first entries, says so, and
// opens no more files than that.
TEST_F(PlaylistTest, HugeListKeepsItsFirstSoundsAndSaysSo)
{
    TempDataHome home;
    const int entries = 3000;
    // The entries share one file name, yet the open count must equal the number kept: files are
    // opened per entry, not per name. Ids run from s0, so the last one kept is kMaxSounds - 1.
    auto list = SoundList(NumberedText("<sound name='a' id='s", entries, "'/>"));
    EXPECT_EQ(list->Sounds().size(), TPlayList::kMaxSounds);
    EXPECT_EQ(fake.OpenCount(), TPlayList::kMaxSounds);
    EXPECT_TRUE(list->Play("s0"));
    EXPECT_TRUE(list->Play("s" + std::to_string(TPlayList::kMaxSounds - 1)));
    EXPECT_FALSE(list->Play("s" + std::to_string(TPlayList::kMaxSounds)));
    EXPECT_NE(ReadTextFile(home.UserFolder() + "/log.txt")
                  .find("sound list \"sound\": 3000 entries, only the first " +
                        std::to_string(TPlayList::kMaxSounds) + " kept\n"),
              std::string::npos);
}

// While the game waits for input, a list says how soon its update has
// something to do: a delay that runs out, a repeat to start, a fade step, a
// track's end that the next track follows. Nothing else wakes the game.
TEST_F(PlaylistTest, SaysHowSoonItsUpdateHasSomethingToDo)
{
    struct Case
    {
        const char* list;
        bool music;
        float played; // seconds run after the start
        float due;
    };
    // A delay of 2.0 s with 0.5 s run leaves 1.5 s. A single play or an endless loop needs nothing
    // from the list, while a counted repeat must be polled for its end. Music at 1 s is still in
    // its 5 s fade-in; at 6 s only the track's end is left to watch for, and a looping track has
    // none.
    const Case cases[] = {
        {"<sound id='x' name='a'/>", false, 0.0f, kNothingDue},
        {"<sound id='x' name='a' delay='2.0'/>", false, 0.5f, 1.5f},
        {"<sound id='x' name='a' loop='3'/>", false, 0.5f, kPlaybackPollSeconds},
        {"<sound id='x' name='a' loop='-1'/>", false, 0.5f, kNothingDue},
        {"<music id='x' name='long1'/>", true, 1.0f, TMusicPlayList::kFadeStepTime},
        {"<music id='x' name='long1'/>", true, 6.0f, TMusicPlayList::kTrackEndPollTime},
        {"<music id='x' name='long1' loop='-1'/>", true, 6.0f, kNothingDue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " after " + std::to_string(c.played) + " s");
        std::unique_ptr<TPlayList> list;
        if (c.music)
            list = MusicList(c.list);
        else
            list = SoundList(c.list);
        EXPECT_EQ(list->SecondsUntilDue(), kNothingDue) << "before playing";
        ASSERT_TRUE(list->Play("x"));
        Run(*list, c.played);
        if (c.due == kNothingDue)
            EXPECT_EQ(list->SecondsUntilDue(), kNothingDue);
        else
            EXPECT_NEAR(list->SecondsUntilDue(), c.due, 1e-3f);
        // Paused, nothing of it runs.
        list->Pause(true);
        EXPECT_EQ(list->SecondsUntilDue(), kNothingDue);
        list->Pause(false);
    }
    // The delay runs out after the seconds said, not before.
    fake.mStarts.clear();
    auto list = SoundList("<sound id='x' name='a' delay='0.5'/>");
    list->Play("x");
    const float due = list->SecondsUntilDue();
    // Update is called without advancing the fake, since a delay runs on the time given to the
    // list and not on the back end's playback.
    list->Update(due - 0.01f);
    EXPECT_EQ(Starts("a"), 0);
    list->Update(0.01f);
    EXPECT_EQ(Starts("a"), 1);
}

TEST_F(PlaylistTest, MusicListPlaysItsTracksInTurn)
{
    auto list = MusicList("<music id='A' name='a'/><music id='B' name='b'/><music id='C' name='c'/>");
    list->PlayList(false);
    // Tracks of 3 s begin near 0, 3, 6 and 9 s, so 10 s reaches the wrap to the first track and
    // leaves about 1 s for the frames lost between tracks.
    Run(*list, 10.0f);
    const std::vector<std::string> expected = {"assets/a.ogg", "assets/b.ogg", "assets/c.ogg", "assets/a.ogg"};
    ASSERT_GE(fake.mStarts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(fake.mStarts.begin(), fake.mStarts.begin() + 4), expected);
}

// A switch with nothing playing starts the track at once, at gain 0. With a track playing, that
// one fades out first and the asked one starts only after it, so a request can still be replaced
// or taken back on the way.
TEST_F(PlaylistTest, SwitchFadesOutThenFadesIn)
{
    auto list = MusicList("<music id='A' name='long1'/><music id='B' name='long2'/><music id='C' name='long3'/>");
    list->SetVolume(1.0f);
    ASSERT_TRUE(list->SwitchTo("A"));
    EXPECT_FLOAT_EQ(fake.PlaybackOf("assets/long1.ogg")->gain, 0.0f); // starts silent
    Run(*list, 2.5f);
    EXPECT_NEAR(list->FadeLevel(), 0.5f, 0.02f);
    EXPECT_NEAR(fake.PlaybackOf("assets/long1.ogg")->gain, 0.5f, 0.02f);
    Run(*list, 2.6f);
    EXPECT_FLOAT_EQ(list->FadeLevel(), 1.0f);

    ASSERT_TRUE(list->SwitchTo("B"));
    Run(*list, 2.5f);
    EXPECT_NEAR(list->FadeLevel(), 0.5f, 0.02f);
    // C replaces B as the track after A.
    ASSERT_TRUE(list->SwitchTo("C"));
    EXPECT_EQ(list->NextTrack()->mId, "C");
    // 2.5 s and 2.6 s together pass the 5 s of one fade-out. Asking for C must therefore carry on
    // the fade begun for B; had it begun anew, long1 would still be playing here.
    Run(*list, 2.6f);
    EXPECT_EQ(fake.PlaybackOf("assets/long1.ogg"), nullptr);
    EXPECT_EQ(list->CurrentTrack()->mId, "C");
    EXPECT_TRUE(list->IsPlaying("C"));
    EXPECT_EQ(Starts("long2"), 0);
    Run(*list, 5.0f);
    EXPECT_NEAR(list->FadeLevel(), 1.0f, 1e-4f);
    EXPECT_FALSE(list->IsFading());

    // Asking for the current track while it fades out brings it back.
    list->SwitchTo("A");
    Run(*list, 1.0f);
    const float level = list->FadeLevel();
    EXPECT_NEAR(level, 0.8f, 0.02f);
    list->SwitchTo("C");
    EXPECT_FALSE(list->NextTrack());
    // The fade-in goes on from the level reached, not from 0: from 0.8 it needs 0.2 * 5 = 1 s, so
    // it is still running at 0.9 s and over at 1.1 s.
    Run(*list, (1.0f - level) * 5.0f - 0.1f);
    EXPECT_TRUE(list->IsFading());
    Run(*list, 0.2f);
    EXPECT_FALSE(list->IsFading());
    EXPECT_FLOAT_EQ(list->FadeLevel(), 1.0f);
    // The one start is from the beginning of the test: the switch back to A was dropped before its
    // fade-out ended, so A never started again.
    EXPECT_EQ(Starts("long1"), 1);

    EXPECT_FALSE(list->SwitchTo("nope"));
}

TEST_F(PlaylistTest, TrackEndingDuringItsFadeOutIsFollowedByTheAskedTrack)
{
    // "a" lasts 3 s; asked to go at 2.5 s, it ends half a second into its
    // fade-out.
    auto list = MusicList("<music id='A' name='a'/><music id='B' name='long1'/><music id='C' name='long2'/>");
    list->SwitchTo("A");
    Run(*list, 2.5f);
    list->SwitchTo("C");
    // The fade-out would last until 7.5 s, but the file ends at 3 s. At 3.5 s C is current, so the
    // end of the track completes the switch early, and B, next in the list's order, is skipped.
    Run(*list, 1.0f);
    ASSERT_TRUE(list->CurrentTrack());
    EXPECT_EQ(list->CurrentTrack()->mId, "C");
    EXPECT_FALSE(list->NextTrack());
    // Runs to 9.5 s, past the 7.5 s where the old fade-out would have finished, to show that
    // nothing left of it moves the list on from C.
    Run(*list, 6.0f);
    EXPECT_EQ(list->CurrentTrack()->mId, "C");
    EXPECT_EQ(Starts("long1"), 0);
}

TEST_F(PlaylistTest, StopFadesToSilenceAndPauseFreezes)
{
    auto list = MusicList("<music id='A' name='long1'/>");
    list->SetVolume(0.5f);
    list->PlayList(false);
    Run(*list, 5.1f);
    EXPECT_FLOAT_EQ(fake.PlaybackOf("assets/long1.ogg")->gain, 0.5f);

    list->Pause(true);
    EXPECT_FALSE(list->IsAnyPlaying());
    // Stop on a paused list is remembered but not acted on: the level holds at 1 through 10 s of
    // frames, and the fade-out runs only once the pause is lifted.
    list->Stop();
    Run(*list, 10.0f);
    EXPECT_FLOAT_EQ(list->FadeLevel(), 1.0f); // frozen
    ASSERT_NE(fake.PlaybackOf("assets/long1.ogg"), nullptr);
    list->Pause(false);
    EXPECT_TRUE(list->IsPlaying("A"));
    Run(*list, 5.1f);
    EXPECT_FALSE(list->CurrentTrack());
    EXPECT_EQ(fake.PlaybackOf("assets/long1.ogg"), nullptr);
}

// An empty list takes both kinds of start and keeps no current track. For two tracks, up to 64
// seeds are tried until both have been picked; a pick that could not reach one of them would use
// up the seeds and fail.
TEST_F(PlaylistTest, RandomStartCanPickEveryTrack)
{
    auto empty = MusicList("");
    empty->PlayList(true);
    empty->PlayList(false);
    EXPECT_FALSE(empty->CurrentTrack());

    auto single = MusicList("<music id='A' name='a'/>");
    single->PlayList(true);
    ASSERT_TRUE(single->CurrentTrack());
    EXPECT_EQ(single->CurrentTrack()->mId, "A");

    std::set<std::string> picked;
    for (unsigned seed = 1; seed <= 64 && picked.size() < 2; ++seed) {
        std::srand(seed);
        // A new list for each seed, so that no track is current yet when the pick is made.
        auto two = MusicList("<music id='A' name='a'/><music id='B' name='b'/>");
        two->PlayList(true);
        picked.insert(two->CurrentTrack()->mId);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"A", "B"}));
}

// A track that cannot start is not taken for one that has ended: the list stays on it and does not
// move on to B by itself. An explicit switch still leaves it, and 5.1 s gives room for a whole
// fade-out first.
TEST_F(PlaylistTest, TrackWithoutFileWaitsAsCurrent)
{
    auto list = MusicList("<music id='A' name='nofile'/><music id='B' name='a'/>");
    list->PlayList(false);
    Run(*list, 6.0f);
    ASSERT_TRUE(list->CurrentTrack());
    EXPECT_EQ(list->CurrentTrack()->mId, "A");
    EXPECT_TRUE(fake.mStarts.empty());
    list->SwitchTo("B");
    Run(*list, 5.1f);
    EXPECT_EQ(list->CurrentTrack()->mId, "B");
    EXPECT_EQ(Starts("a"), 1);
}

} // namespace
