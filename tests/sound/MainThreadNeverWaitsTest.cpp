// The game's sound manager, with its "audio" thread, on OpenAL's null
// output: while the audio thread is held inside a read of a sound file (a
// decoding or a file's opening under way, as a slow disk or a file of
// thousands of links holds it), every call the main thread makes returns,
// and the main thread reads no sound file itself. Held, not timed: the gate
// stays shut until the main thread's frames are done, so a call that waited
// for the decoder would wait for ever (a watchdog opens the gate after half
// a minute and the test fails). Let go, the music (links of no sound, then a
// tone) loops, and each loop reads the tone alone.
#include "sound/FileReads.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"
#include "support/HangGuard.h"
#include "support/OggPages.h"
#include "support/TestEnv.h"
#include "support/VorbisEncode.h"
#include "support/WorkerGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace never_waits {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// For the whole process: a worker held may reach the hook late.
WorkerGate& Gate()
{
    static WorkerGate* gate = new WorkerGate();
    return *gate;
}
std::thread::id gMainThread;
std::atomic<int> gMainThreadReads{0};
// Where the tone begins in the music, and where its links of no sound do
// (past the button sound's few kilobytes); reads of each since counting.
std::atomic<off_t> gToneStart{0};
constexpr off_t kSilentFrom = 65536;
std::atomic<int> gToneStarts{0};
std::atomic<int64_t> gSilentBytes{0};

void OnRead(int, off_t offset, size_t bytes)
{
    if (std::this_thread::get_id() == gMainThread) {
        ++gMainThreadReads;
        return;
    }
    if (offset == gToneStart.load())
        ++gToneStarts;
    else if (offset >= kSilentFrom && offset < gToneStart.load())
        gSilentBytes += static_cast<int64_t>(bytes);
    Gate().Hold();
}

// Opens the gate after the bound unless told that the frames are done;
// whether it had to.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds bound) : mThread([this, bound] { Watch(bound); }) {}
    ~Watchdog()
    {
        Done();
        mThread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Done()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_one();
    }
    bool Fired() const { return mFired.load(); }

private:
    void Watch(std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mWake.wait_for(lock, bound, [this] { return mDone; })) {
            mFired = true;
            lock.unlock();
            Gate().Open();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    std::atomic<bool> mFired{false};
    std::thread mThread;
};

struct WaitCase
{
    const char* name;
    size_t silentLinks;
    // The gate shuts before the sound file is read (the opening of the
    // menu music is held), else once the music plays (a decoding is held).
    bool beforeOpening;
};

class MainThreadNeverWaitsTest : public ::testing::TestWithParam<WaitCase>
{
protected:
    void SetUp() override
    {
        gMainThread = std::this_thread::get_id();
        gMainThreadReads = 0;
        oldDir = fs::current_path();
    }
    void TearDown() override
    {
        SetFileReadHook(nullptr);
        Gate().Open();
        if (TSoundManager::HasInstance())
            TSoundManager::DestroyInstance();
        fs::current_path(oldDir);
    }

    // The game's folder: the menu music (links of no sound, then a tone,
    // looping) and a button sound.
    void MakeGame(size_t silentLinks)
    {
        const fs::path game = fs::path(home.Path()) / "game";
        fs::create_directories(game / "assets" / "music");
        fs::create_directories(game / "assets" / "sounds");
        // A second of tone: about one block, refilled from its start at
        // every loop.
        std::vector<Bytes> links(silentLinks, EncodeVorbis(1, 22050, 0.3f, 0));
        links.push_back(EncodeVorbisTone(22050, 22050, {0.3f}));
        const Bytes music = ChainOggLinks(links);
        gToneStart = static_cast<off_t>(music.size() - links.back().size());
        ASSERT_TRUE(WriteFileBytes((game / "assets" / "music" / "menu.ogg").string(), music));
        ASSERT_TRUE(WriteFileBytes((game / "assets" / "sounds" / "button.ogg").string(),
                                   EncodeVorbis(1, 22050, 0.3f, 2205, 3)));
        ASSERT_TRUE(WriteTextFile((game / "assets" / "sounds.xml").string(),
                                  "<sounds><music id=\"mainmenu\" name=\"music/menu\" loop=\"-1\"/>"
                                  "<sound id=\"button\" name=\"sounds/button\"/></sounds>"));
        fs::current_path(game);
    }

    TempDataHome home;
    fs::path oldDir;
};

// A frame of the main menu's: the music's state asked, a button sound
// played, the sounds updated.
void Frame(TSoundManager* mgr, int i)
{
    mgr->IsMusicPlaying("mainmenu");
    mgr->IsAnyMusicPlaying();
    PlayGameSound("button");
    mgr->IsSoundPlaying("button");
    if (i % 10 == 0)
        mgr->SetMusicVolume(i % 20 == 0 ? 0.8f : 1.0f);
    mgr->Update(0.02f);
}

TEST_P(MainThreadNeverWaitsTest, EveryCallReturnsWhileTheDecoderIsHeld)
{
    const WaitCase& c = GetParam();
    const HangGuard guard(c.name, std::chrono::minutes(10));
    MakeGame(c.silentLinks);
    TSoundManager* mgr = TSoundManager::Instance();
    if (!TAlSoundDevice::Instance()->HasContext())
        GTEST_SKIP() << "no OpenAL device";
    SetFileReadHook(&OnRead);
    std::unique_ptr<Watchdog> watchdog;
    if (c.beforeOpening) {
        Gate().Close();
        watchdog = std::make_unique<Watchdog>(std::chrono::seconds(30));
        mgr->ReadSoundFile("sounds.xml");
        mgr->PlayMusic("mainmenu");
    } else {
        mgr->ReadSoundFile("sounds.xml");
        mgr->PlayMusic("mainmenu");
        // Until the music plays from its file (bounded: minutes on a busy
        // machine at most).
        for (int i = 0; i < 30000 && !mgr->IsMusicPlaying("mainmenu"); ++i) {
            mgr->Update(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(mgr->IsMusicPlaying("mainmenu"));
        Gate().Close();
        watchdog = std::make_unique<Watchdog>(std::chrono::seconds(30));
    }
    // The audio thread held inside a read of a sound file.
    std::chrono::steady_clock::duration longest{};
    for (int i = 0; Gate().Held() == 0 && !watchdog->Fired(); ++i) {
        Frame(mgr, i);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(watchdog->Fired()) << "the main thread waited for the audio thread";
    for (int i = 0; i < 100 && !watchdog->Fired(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        Frame(mgr, i);
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
    }
    watchdog->Done();
    EXPECT_FALSE(watchdog->Fired()) << "the main thread waited for the audio thread";
    EXPECT_GE(Gate().Held(), 1);
    EXPECT_EQ(gMainThreadReads.load(), 0) << "the main thread read a sound file";
    RecordProperty("longest_frame_us",
                   std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(longest).count()));
    Gate().Open();
    // Let go, the audio thread plays the music, and loops it: the tone is
    // read from its start again and again (an opening reads there a few
    // times too), the links of no sound never once it plays (bounded: a
    // busy machine stretches the loops, the frames go on).
    gToneStarts = 0;
    for (int i = 0; i < 60000 && gToneStarts.load() < 4; ++i) {
        mgr->Update(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    gSilentBytes = 0;
    const int before = gToneStarts.load();
    for (int i = 0; i < 60000 && gToneStarts.load() < before + 3; ++i) {
        mgr->Update(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(gToneStarts.load(), before + 3) << "the tone every loop";
    EXPECT_EQ(gSilentBytes.load(), 0) << "a loop reads only what plays";
    EXPECT_TRUE(mgr->IsMusicPlaying("mainmenu"));
    SetFileReadHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Music, MainThreadNeverWaitsTest,
                         ::testing::Values(WaitCase{"1,000 links of no sound, looping", 1000, false},
                                           WaitCase{"10,000 links of no sound, opening", 10000, true}),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                             return info.param.beforeOpening ? std::string("WhileItOpens")
                                                             : std::string("WhileItPlays");
                         });

} // namespace never_waits
} // namespace
