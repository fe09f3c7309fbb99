// The OpenAL back end on OpenAL Soft's null output: streaming, ends, loops,
// playback numbers, corrupt files and decoder errors.
#include "engine/files/Log.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"
#include "support/TestEnv.h"
#include "support/ThreadRefusal.h"

#include <gtest/gtest.h>

#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// Bounded wait: refill passes until the playback ends; false when it is still
// playing after minutes (the device plays in real time, which a busy machine
// stretches).
bool PlayToEnd(TAlSoundDevice* device, unsigned playback, int* passes = nullptr)
{
    for (int i = 0; i < 30000; ++i) {
        device->Update();
        if (!device->IsPlaying(playback)) {
            if (passes)
                *passes = i + 1;
            return true;
        }
        SDL_Delay(10);
    }
    return false;
}

void RunPasses(TAlSoundDevice* device, int count)
{
    for (int i = 0; i < count; ++i) {
        device->Update();
        SDL_Delay(10);
    }
}

class OpenALDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = TAlSoundDevice::Instance();
        if (!device->HasContext())
            GTEST_SKIP() << "no OpenAL device";
    }
    void TearDown() override { TAlSoundDevice::DestroyInstance(); }

    // Log lines written from now on.
    void MarkLog()
    {
        TLog::Instance()->UserFolderReady();
        TLog::Instance()->Printf("-- test mark --");
    }
    std::string LogSinceMark() const
    {
        std::string text = ReadTextFile(home.UserFolder() + "/log.txt");
        size_t at = text.rfind("-- test mark --");
        return at == std::string::npos ? std::string() : text.substr(at);
    }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    TempDataHome home;
    TAlSoundDevice* device = nullptr;
};

TEST_F(OpenALDeviceTest, OpeningFiles)
{
    MarkLog();
    EXPECT_EQ(device->OpenStream(home.Path() + "/missing.ogg"), 0u);
    ASSERT_TRUE(WriteTextFile(home.Path() + "/garbage.ogg", std::string(5000, 'x')));
    EXPECT_EQ(device->OpenStream(home.Path() + "/garbage.ogg"), 0u);
    ASSERT_TRUE(WriteTextFile(home.Path() + "/empty.ogg", ""));
    EXPECT_EQ(device->OpenStream(home.Path() + "/empty.ogg"), 0u);
    EXPECT_EQ(device->StreamCount(), 0u);
    const std::string log = LogSinceMark();
    EXPECT_EQ(Count(log, "Cannot open ogg file " + home.Path() + "/garbage.ogg"), 1);
    EXPECT_EQ(Count(log, "missing.ogg"), 0); // missing files are silent

    unsigned key = device->OpenStream(FixturePath("sound/short.ogg"));
    ASSERT_NE(key, 0u);
    EXPECT_EQ(device->StreamCount(), 1u);
    device->FreeStream(key + 1000);
    EXPECT_EQ(device->StreamCount(), 1u);
    EXPECT_EQ(device->Play(0, false, 1.0f), 0u);
    EXPECT_EQ(device->Play(key + 1000, false, 1.0f), 0u);
    device->FreeStream(key);
    EXPECT_EQ(device->StreamCount(), 0u);
}

TEST_F(OpenALDeviceTest, SoundsPlayToTheirEnd)
{
    for (const char* name : {"sound/short.ogg", "sound/long.ogg"}) {
        SCOPED_TRACE(name);
        unsigned key = device->OpenStream(FixturePath(name));
        ASSERT_NE(key, 0u);
        unsigned playback = device->Play(key, false, 0.5f);
        ASSERT_NE(playback, 0u);
        EXPECT_TRUE(device->IsPlaying(playback));
        EXPECT_NE(device->SourceOf(playback), 0u);
        EXPECT_TRUE(PlayToEnd(device, playback));
        EXPECT_FALSE(device->IsPlaying(playback));
        EXPECT_EQ(device->SourceOf(playback), 0u); // the source went with the end
        // It can be played again.
        unsigned again = device->Play(key, false, 0.5f);
        EXPECT_NE(again, 0u);
        EXPECT_NE(again, playback);
        device->FreeStream(key);
        EXPECT_FALSE(device->IsPlaying(again));
    }
}

TEST_F(OpenALDeviceTest, LoopingOneBlockSoundKeepsPlaying)
{
    unsigned key = device->OpenStream(FixturePath("sound/short.ogg")); // 0.3 s
    unsigned playback = device->Play(key, true, 1.0f);
    ASSERT_NE(playback, 0u);
    RunPasses(device, 80); // well past its length
    EXPECT_TRUE(device->IsPlaying(playback));
    device->Stop(playback);
    EXPECT_FALSE(device->IsPlaying(playback));
}

TEST_F(OpenALDeviceTest, StalePlaybackNumbersReachNothing)
{
    unsigned shortKey = device->OpenStream(FixturePath("sound/short.ogg"));
    unsigned longKey = device->OpenStream(FixturePath("sound/long.ogg"));
    unsigned first = device->Play(shortKey, false, 1.0f);
    ASSERT_NE(first, 0u);
    device->Stop(first);
    EXPECT_FALSE(device->IsPlaying(first));

    // OpenAL may hand the deleted source name to the next source.
    unsigned second = device->Play(longKey, true, 1.0f);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_FALSE(device->IsPlaying(first));
    device->SetGain(first, 0.0f);
    device->Pause(first, true);
    device->Stop(first);
    EXPECT_TRUE(device->IsPlaying(second));
    float gain = 0.0f;
    alGetSourcef(device->SourceOf(second), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 1.0f);

    // Restarting a playing stream keeps its source but gives a new number.
    const ALuint source = device->SourceOf(second);
    unsigned third = device->Play(longKey, true, 1.0f);
    EXPECT_EQ(device->SourceOf(third), source);
    EXPECT_FALSE(device->IsPlaying(second));
    EXPECT_TRUE(device->IsPlaying(third));
}

TEST_F(OpenALDeviceTest, PauseAndGain)
{
    unsigned key = device->OpenStream(FixturePath("sound/long.ogg"));
    unsigned playback = device->Play(key, true, 1.0f);
    device->Pause(playback, false); // never paused: stays playing
    EXPECT_TRUE(device->IsPlaying(playback));
    device->Pause(playback, true);
    EXPECT_TRUE(device->IsPaused(playback));
    EXPECT_FALSE(device->IsPlaying(playback));
    RunPasses(device, 30);
    EXPECT_TRUE(device->IsPaused(playback));
    device->Pause(playback, false);
    EXPECT_TRUE(device->IsPlaying(playback));
    device->SetGain(playback, 0.25f);
    device->Update();
    float gain = 0.0f;
    alGetSourcef(device->SourceOf(playback), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
}

// Damaged copies of a multi-block file must open or be refused, and never
// hang, crash or play without end.
TEST_F(OpenALDeviceTest, CorruptFilesEndOrAreRefused)
{
    std::string good = ReadTextFile(FixturePath("sound/long.ogg"));
    ASSERT_GT(good.size(), 4000u);
    struct Damage
    {
        const char* name;
        std::string data;
    };
    // The headers take the first ~4 KB; the middle is in the audio pages.
    const size_t audio = good.size() / 2;
    std::string flipped = good;
    for (size_t i = audio + 300; i < audio + 700; ++i)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    std::string zeroed = good;
    std::memset(&zeroed[audio], 0, 3000);
    std::string badHeader = good;
    for (size_t i = 60; i < 200; ++i)
        badHeader[i] = static_cast<char>(i * 7);
    const Damage cases[] = {
        {"flipped", flipped},
        {"zeroed", zeroed},
        {"truncated", good.substr(0, audio + 500)},
        {"bad-header", badHeader},
    };
    int opened = 0;
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home.Path() + "/" + c.name + ".ogg";
        ASSERT_TRUE(WriteTextFile(path, c.data));
        unsigned key = device->OpenStream(path);
        if (key == 0)
            continue;
        ++opened;
        // The good pages before the damage play.
        unsigned playback = device->Play(key, false, 1.0f);
        EXPECT_NE(playback, 0u);
        EXPECT_TRUE(PlayToEnd(device, playback));
        device->FreeStream(key);
    }
    EXPECT_EQ(opened, 3); // all but the bad header
    EXPECT_EQ(device->StreamCount(), 0u);
}

// A decoder that gives some sound and then fails at every read.
class FailingSource : public TPcmSource
{
public:
    explicit FailingSource(int goodBytes) : mGood(goodBytes) {}
    long Read(char* dst, int size) override
    {
        ++mReads;
        if (mLeft <= 0)
            return OV_EREAD;
        int n = std::min(size, std::min(mLeft, 4096));
        for (int i = 0; i < n; ++i)
            dst[i] = static_cast<char>((i / 50) % 2 ? 40 : -40);
        mLeft -= n;
        return n;
    }
    bool Rewind() override
    {
        mLeft = mGood;
        return true;
    }
    int Channels() const override { return 1; }
    long Rate() const override { return 22050; }

    int mReads = 0;

private:
    int mGood;
    int mLeft = 0;
};

TEST_F(OpenALDeviceTest, DecoderErrorsEndTheStreamAndAreLoggedOnce)
{
    MarkLog();
    auto failing = std::make_unique<FailingSource>(8192);
    FailingSource* source = failing.get();
    unsigned key = device->OpenPcmStream(std::move(failing));
    ASSERT_NE(key, 0u);
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        unsigned playback = device->Play(key, loop, 1.0f);
        ASSERT_NE(playback, 0u);
        EXPECT_TRUE(PlayToEnd(device, playback));
    }
    EXPECT_LT(source->mReads, 200);

    auto broken = std::make_unique<FailingSource>(0);
    unsigned brokenKey = device->OpenPcmStream(std::move(broken));
    EXPECT_EQ(device->Play(brokenKey, true, 1.0f), 0u);

    const std::string log = LogSinceMark();
    EXPECT_EQ(Count(log, "Error streaming audio"), 2); // once per stream
}

// While the audio thread runs, the calls hand openings and first decodings
// over to its pass and return at once (here the test runs the passes).
TEST_F(OpenALDeviceTest, RequestsHandedToTheAudioThreadTakeEffectAtItsPass)
{
    MarkLog();
    device->HandWorkToAudioThread(true);
    ASSERT_TRUE(WriteTextFile(home.Path() + "/garbage.ogg", std::string(5000, 'x')));
    // A file that can't be opened: its play counts until the pass finds
    // that out, and none plays after.
    const unsigned garbage = device->OpenStream(home.Path() + "/garbage.ogg");
    ASSERT_NE(garbage, 0u);
    const unsigned waited = device->Play(garbage, true, 1.0f);
    ASSERT_NE(waited, 0u);
    EXPECT_TRUE(device->IsPlaying(waited));
    device->Update();
    EXPECT_FALSE(device->IsPlaying(waited));
    EXPECT_EQ(device->Play(garbage, true, 1.0f), 0u);
    EXPECT_EQ(Count(LogSinceMark(), "Cannot open ogg file " + home.Path() + "/garbage.ogg"), 1);

    // Nothing is opened nor decoded by the calls themselves.
    const unsigned key = device->OpenStream(FixturePath("sound/long.ogg"));
    ASSERT_NE(key, 0u);
    const unsigned first = device->Play(key, true, 0.5f);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(device->IsPlaying(first));
    EXPECT_EQ(device->SourceOf(first), 0u);
    device->Update();
    ASSERT_NE(device->SourceOf(first), 0u);
    EXPECT_TRUE(device->IsPlaying(first));
    float gain = 0.0f;
    alGetSourcef(device->SourceOf(first), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.5f);

    // A stop, or a pause, before the pass that would start a play.
    const unsigned stopped = device->Play(key, true, 1.0f);
    EXPECT_FALSE(device->IsPlaying(first));
    device->Stop(stopped);
    device->Update();
    EXPECT_FALSE(device->IsPlaying(stopped));
    EXPECT_EQ(device->SourceOf(stopped), 0u);
    const unsigned paused = device->Play(key, true, 1.0f);
    device->Pause(paused, true);
    device->Update();
    EXPECT_TRUE(device->IsPaused(paused));
    ALint state = 0;
    alGetSourcei(device->SourceOf(paused), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED);

    // A stream freed while its file waits to be opened.
    const unsigned freed = device->OpenStream(FixturePath("sound/short.ogg"));
    device->FreeStream(freed);
    device->Update();
    device->FreeStream(key);
    device->FreeStream(garbage);
    EXPECT_EQ(device->StreamCount(), 0u);
    device->HandWorkToAudioThread(false);
}

TEST(AudioThread, StartsAndStopsWhileSoundsStream)
{
    TempDataHome home;
    TSoundManager* mgr = TSoundManager::Instance();
    TAlSoundDevice* device = TAlSoundDevice::Instance();
    unsigned looping = device->OpenStream(FixturePath("sound/long.ogg"));
    unsigned once = device->OpenStream(FixturePath("sound/short.ogg"));
    if (looping == 0)
        GTEST_SKIP() << "no OpenAL device";
    unsigned playback = device->Play(looping, true, 1.0f);
    unsigned shortPlayback = device->Play(once, false, 1.0f);
    // The audio thread refills and ends streams while the main thread asks.
    for (int i = 0; i < 15000 && device->IsPlaying(shortPlayback); ++i) {
        device->SetGain(playback, 0.5f);
        SDL_Delay(20);
    }
    EXPECT_FALSE(device->IsPlaying(shortPlayback));
    EXPECT_TRUE(device->IsPlaying(playback));
    (void)mgr;
    TSoundManager::DestroyInstance(); // joins the thread, then frees the streams
    EXPECT_FALSE(TAlSoundDevice::HasInstance());
}

// Without the audio thread (the system had none to give) the frames run its
// refill pass: a sound plays to its end and is seen ended, a long one keeps
// streaming past its first two blocks.
TEST(AudioThread, RefusedTheFramesRefillTheStreams)
{
    TempDataHome home;
    TAlSoundDevice* device = TAlSoundDevice::Instance();
    TSoundManager* mgr = nullptr;
    {
        const ThreadRefusal refused;
        mgr = TSoundManager::Instance();
    }
    unsigned looping = device->OpenStream(FixturePath("sound/long.ogg"));
    unsigned once = device->OpenStream(FixturePath("sound/short.ogg"));
    if (looping == 0)
        GTEST_SKIP() << "no OpenAL device";
    unsigned playback = device->Play(looping, true, 1.0f);
    unsigned shortPlayback = device->Play(once, false, 1.0f);
    // Frames of 20 ms; the bound only stops a hang (the device plays in real
    // time, which a busy machine stretches).
    for (int i = 0; i < 15000 && device->IsPlaying(shortPlayback); ++i) {
        mgr->Update(0.02f);
        SDL_Delay(20);
    }
    EXPECT_FALSE(device->IsPlaying(shortPlayback));
    EXPECT_TRUE(device->IsPlaying(playback));
    EXPECT_NE(device->SourceOf(playback), 0u);
    TSoundManager::DestroyInstance();
    EXPECT_NE(ReadTextFile(home.UserFolder() + "/log.txt").find("No thread for refilling the sounds"),
              std::string::npos);
}

} // namespace
