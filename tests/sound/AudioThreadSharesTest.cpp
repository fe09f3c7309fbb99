// The game's sound manager, with its "audio" thread, on OpenAL's null
// output, while a hostile music opens and makes its first pass: 10,000
// links whose pages claim samples and whose decoding gives none, then a
// tone. The audio thread shares its time: in no pass does it read more than
// a slice's worth of that file, so a looping sound beside it is refilled
// pass after pass, every click starts within two passes of its Play, and a
// shutdown during that first pass ends within a pass. Counted in passes and
// bytes, never timed; the times are recorded as test properties.
#include "sound/FileReads.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"
#include "support/HangGuard.h"
#include "support/OggPages.h"
#include "support/TestEnv.h"
#include "support/VorbisEncode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace shares {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr size_t kHostileLinks = 10000;
// The most of the music one pass may read: a slice of its scan or of its
// decoding is a small part of this (its whole is about 35 MB).
constexpr int64_t kMostBytesPerPass = 2 * 1024 * 1024;

std::atomic<off_t> gMusicSize{0};
// Reads of the music in the pass under way, the most any pass read, and
// every byte of it read so far; the bytes read since the quit was asked.
std::atomic<int64_t> gMusicThisPass{0};
std::atomic<int64_t> gMostInAPass{0};
std::atomic<int64_t> gMusicRead{0};
std::atomic<bool> gQuitAsked{false};
std::atomic<int64_t> gReadAfterQuit{0};
std::atomic<unsigned> gPassesAfterQuit{0};
// Passes while the music was read, and those that read all of it there was
// to read at once.
std::atomic<unsigned> gMusicPasses{0};
// The click waited for: the count of starts it waits to pass, and the pass
// that started it (0: not yet).
std::atomic<unsigned> gStartsBefore{0};
std::atomic<bool> gClickWaiting{false};
std::atomic<unsigned> gClickStartedAt{0};

void OnRead(int fd, off_t, size_t bytes)
{
    struct stat st{};
    if (fstat(fd, &st) != 0 || st.st_size != gMusicSize.load())
        return;
    gMusicThisPass += static_cast<int64_t>(bytes);
    gMusicRead += static_cast<int64_t>(bytes);
    if (gQuitAsked.load())
        gReadAfterQuit += static_cast<int64_t>(bytes);
}

void OnPass(unsigned passes)
{
    const int64_t read = gMusicThisPass.exchange(0);
    if (read > 0)
        ++gMusicPasses;
    int64_t most = gMostInAPass.load();
    while (read > most && !gMostInAPass.compare_exchange_weak(most, read)) {
    }
    if (gQuitAsked.load())
        ++gPassesAfterQuit;
    if (gClickWaiting.load() && TAlSoundDevice::Instance()->Starts() > gStartsBefore.load()) {
        gClickStartedAt = passes;
        gClickWaiting = false;
    }
}

// A link whose pages claim samples (its audio page ends at sample 1024) and
// whose decoding gives none: the headers and the first audio packet alone,
// which a decoder only overlaps with the next.
Bytes ClaimingLink()
{
    std::vector<OggPacketCopy> packets = OggPackets(EncodeVorbis(1, 22050, 0.3f, 4096));
    packets.resize(4);
    packets[3].granule = 1024;
    packets[3].last = true;
    return PackOgg(packets, 1);
}

class AudioThreadSharesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oldDir = fs::current_path();
        gMostInAPass = 0;
        gMusicRead = 0;
        gMusicPasses = 0;
        gQuitAsked = false;
        gReadAfterQuit = 0;
        gPassesAfterQuit = 0;
        gClickWaiting = false;
        MakeGame();
    }
    void TearDown() override
    {
        TAlSoundDevice::SetPassHookForTests(nullptr);
        SetFileReadHook(nullptr);
        if (TSoundManager::HasInstance())
            TSoundManager::DestroyInstance();
        fs::current_path(oldDir);
    }

    // The game's folder: the hostile menu music, a looping wind and a click.
    void MakeGame()
    {
        const fs::path game = fs::path(home.Path()) / "game";
        fs::create_directories(game / "assets" / "music");
        fs::create_directories(game / "assets" / "sounds");
        std::vector<Bytes> links(kHostileLinks, ClaimingLink());
        links.push_back(EncodeVorbisTone(22050, 3 * 22050, {0.3f}));
        const Bytes music = ChainOggLinks(links);
        gMusicSize = static_cast<off_t>(music.size());
        ASSERT_TRUE(WriteFileBytes((game / "assets" / "music" / "menu.ogg").string(), music));
        ASSERT_TRUE(WriteFileBytes((game / "assets" / "sounds" / "wind.ogg").string(),
                                   EncodeVorbisTone(22050, 22050, {0.2f}, 5)));
        ASSERT_TRUE(WriteFileBytes((game / "assets" / "sounds" / "button.ogg").string(),
                                   EncodeVorbis(1, 22050, 0.3f, 2205, 3)));
        ASSERT_TRUE(WriteTextFile((game / "assets" / "sounds.xml").string(),
                                  "<sounds><music id=\"mainmenu\" name=\"music/menu\" loop=\"-1\"/>"
                                  "<sound id=\"wind\" name=\"sounds/wind\" loop=\"-1\"/>"
                                  "<sound id=\"button\" name=\"sounds/button\"/></sounds>"));
        fs::current_path(game);
    }

    TempDataHome home;
    fs::path oldDir;
};

// Until the condition holds, the frames going on (bounded: minutes on a busy
// machine at most; the hang guard ends a run that never gets there).
template <class Condition>
bool FramesUntil(TSoundManager* mgr, Condition condition)
{
    for (int i = 0; i < 60000; ++i) {
        if (condition())
            return true;
        mgr->Update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

TEST_F(AudioThreadSharesTest, AHostileMusicNeitherStarvesTheOthersNorHoldsTheQuit)
{
    const HangGuard guard("a music of 10,000 links of no sound", std::chrono::minutes(15));
    TSoundManager* mgr = TSoundManager::Instance();
    TAlSoundDevice* device = TAlSoundDevice::Instance();
    if (!device->HasContext())
        GTEST_SKIP() << "no OpenAL device";
    mgr->ReadSoundFile("sounds.xml");
    mgr->PlaySound("wind");
    const unsigned windStarts = 1;
    ASSERT_TRUE(FramesUntil(mgr, [&] { return device->Starts() >= windStarts; })) << "the wind starts";
    SetFileReadHook(&OnRead);
    TAlSoundDevice::SetPassHookForTests(&OnPass);
    mgr->PlayMusic("mainmenu");
    // Into the music's first decoding: well past its scan, a part of its
    // links passed over.
    ASSERT_TRUE(FramesUntil(mgr, [] { return gMusicRead.load() > gMusicSize.load() + 512 * 1024; }));

    // Clicks, one after the other, each waited for.
    std::vector<unsigned> passesToStart;
    Clock::duration longest{};
    for (int click = 0; click < 5; ++click) {
        gStartsBefore = device->Starts();
        const unsigned before = device->Passes();
        gClickStartedAt = 0;
        gClickWaiting = true;
        const Clock::time_point played = Clock::now();
        mgr->PlaySound("button");
        ASSERT_TRUE(FramesUntil(mgr, [] { return !gClickWaiting.load(); })) << "click " << click;
        longest = std::max(longest, Clock::now() - played);
        passesToStart.push_back(gClickStartedAt.load() - before);
    }
    for (size_t i = 0; i < passesToStart.size(); ++i)
        EXPECT_LE(passesToStart[i], 2u) << "click " << i << " started that many passes after its Play";
    RecordProperty("longest_click_start_ms",
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
    EXPECT_TRUE(mgr->IsSoundPlaying("wind"));

    // The music's first pass still goes on: the shutdown ends it within a
    // pass.
    const int64_t readBeforeQuit = gMusicRead.load();
    EXPECT_LT(readBeforeQuit, 2 * static_cast<int64_t>(gMusicSize.load())) << "the first pass is still under way";
    gQuitAsked = true;
    const Clock::time_point quit = Clock::now();
    TSoundManager::DestroyInstance();
    RecordProperty("shutdown_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     Clock::now() - quit)
                                                     .count()));
    EXPECT_LE(gPassesAfterQuit.load(), 1u);
    EXPECT_LE(gReadAfterQuit.load(), kMostBytesPerPass) << "the decoding went on after the quit";

    // No pass read more than a slice's worth of the music, so none held the
    // others for its whole: many passes shared it.
    EXPECT_LE(gMostInAPass.load(), kMostBytesPerPass);
    EXPECT_GE(gMusicPasses.load(), 20u);
    RecordProperty("music_passes", std::to_string(gMusicPasses.load()));
    RecordProperty("most_music_bytes_in_a_pass", std::to_string(gMostInAPass.load()));
}

} // namespace shares
} // namespace
