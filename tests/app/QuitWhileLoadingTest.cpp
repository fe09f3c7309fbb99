// A quit ends the game even while the main thread waits for a worker that
// never comes back: start-up with the shipped assets, one image decoded
// ahead of time held inside its worker (as a library looping on a damaged
// file would hold it), a quit asked for while it is held. The start must
// end at its next step, the loop must take the quit, shutdown must finish,
// and the held worker must be left behind, not waited for. The settings are
// saved only when the start read them, and the log calls no shipped file
// missing or damaged: the loads given up for the quit say so once, together.
// The same with the sound device's opening held (a sound server that doesn't
// answer): the device is given up, never opened again on the main thread,
// and a start without a quit goes on to its main menu without sound. The
// log tells only what is so: a quit's giving up is not put down to time, and
// a worker that answered late, before the quit, is not left behind.
#include "app/GameHost.h"
#include "engine/app/EngineGlobals.h"
#include "engine/images/ImageFile.h"
#include "engine/app/MainLoop.h"
#include "engine/work/WorkerWait.h"
#include "game/screens/MainMenu.h"
#include "gui/WindowManager.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"
#include "support/HangGuard.h"
#include "support/TestEnv.h"
#include "support/WorkerGate.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum class QuitKind { Sigterm, WindowClose, AltF4, Sighup };

struct QuitCase
{
    const char* name;
    QuitKind kind;
    // The file whose worker never comes back (a suffix of its path).
    const char* heldFile;
    // The quit comes while the start runs (else while the first screen is
    // made, after it).
    bool duringTheStart;
};

const QuitCase kQuitCases[] = {
    {"SigtermWhileTheMenuBackgroundLoads", QuitKind::Sigterm, "gui/screenback.png", true},
    {"WindowCloseWhileTheMenuBackgroundLoads", QuitKind::WindowClose, "gui/screenback.png", true},
    {"AltF4WhileTheMenuBackgroundLoads", QuitKind::AltF4, "gui/screenback.png", true},
    {"SigtermWhileAFontPageLoads", QuitKind::Sigterm, "fonts/default.png", true},
    {"WindowCloseWhileAFontPageLoads", QuitKind::WindowClose, "fonts/default.png", true},
    {"SigtermWhileTheMainMenuIsMade", QuitKind::Sigterm, "rooms/mainmenu/sunrays.png", false},
    {"SighupWhileAFontPageLoads", QuitKind::Sighup, "fonts/default.png", true},
    {"SighupWhileTheMainMenuIsMade", QuitKind::Sighup, "rooms/mainmenu/sunrays.png", false},
    {"AltF4WhileTheMainMenuIsMade", QuitKind::AltF4, "rooms/mainmenu/sunrays.png", false},
};

// What the log says of a file that is missing, damaged or not loaded.
const char* const kFileFaultWords[] = {
    "not found", "not loaded", "can't be loaded", "can't be read", "can't be decoded",
    "Failed to Load Image", "error in font file", "refused", "is damaged",
};

// How often the text is in the log.
size_t LinesWith(const std::string& log, const std::string& text)
{
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

void AskToQuit(QuitKind kind)
{
    SDL_Event e{};
    switch (kind) {
    case QuitKind::Sigterm:
    case QuitKind::Sighup:
        // The game's handler turns it into SDL's quit event.
        ::kill(::getpid(), kind == QuitKind::Sighup ? SIGHUP : SIGTERM);
        return;
    case QuitKind::WindowClose:
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(Globals().mWindow);
        break;
    case QuitKind::AltF4:
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F4;
        e.key.keysym.mod = KMOD_LALT;
        e.key.windowID = SDL_GetWindowID(Globals().mWindow);
        break;
    }
    SDL_PushEvent(&e);
}

// Holds the worker of one file until released, after asking for the quit.
class HeldWorker
{
public:
    HeldWorker(const std::string& suffix, QuitKind kind)
    {
        Gate().Close([&] {
            Wanted() = suffix;
            Kind() = kind;
        });
        SetImagePrefetchHookForTests(&Hold);
    }

    ~HeldWorker()
    {
        SetImagePrefetchHookForTests(nullptr);
        // The worker leaves the hook before the next test starts.
        Gate().Open();
    }

    bool Held() const { return Gate().Held() > 0; }

private:
    static WorkerGate& Gate()
    {
        static WorkerGate* gate = new WorkerGate();
        return *gate;
    }
    // Read and written under the gate's lock.
    static std::string& Wanted()
    {
        static std::string* suffix = new std::string();
        return *suffix;
    }
    static QuitKind& Kind()
    {
        static QuitKind kind = QuitKind::Sigterm;
        return kind;
    }

    static void Hold(const std::string& path)
    {
        Gate().Hold(
            [&path](int held) {
                const std::string& suffix = Wanted();
                return held == 0 && path.size() >= suffix.size() &&
                       path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
            },
            [] { AskToQuit(Kind()); });
    }
};

// The program with the shipped assets, in process.
class ShippedGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOld = fs::current_path();
        mDir = fs::path(mHome.Path()) / "run";
        const fs::path source = fs::path(RZ_SOURCE_DIR) / "assets";
        fs::create_directories(mDir / "assets");
        // No logos: the main menu opens at once.
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.path().filename() != "branding")
                fs::create_symlink(entry.path(), mDir / "assets" / entry.path().filename());
        fs::current_path(mDir);
    }

    void TearDown() override
    {
        SetFixedFrameStep(0);
        if (Globals().mApp)
            ShutdownProgram();
        Globals().mQuit = false;
        fs::current_path(mOld);
    }

    TempDataHome mHome;
    fs::path mOld;
    fs::path mDir;
};

class QuitWhileLoadingTest : public ShippedGameTest, public ::testing::WithParamInterface<QuitCase>
{
};

TEST_P(QuitWhileLoadingTest, TheGameEndsWithoutTheWorkerAndKeepsItsSaves)
{
    const QuitCase& c = GetParam();
    const size_t abandonedBefore = AbandonedWorkers();
    const std::string settings = mHome.UserFolder() + "/settings.dat";
    const std::string logPath = mHome.UserFolder() + "/log.txt";
    {
        // Only a start or a shutdown that hangs gets there.
        const HangGuard deadline(std::string("quit with a held worker: ") + c.name, std::chrono::minutes(10));
        HeldWorker held(c.heldFile, c.kind);
        StartOptions options;
        options.keepWorkingDirectory = true;
        options.randomSeed = 1;
        // The start comes back although the held worker never does.
        ASSERT_TRUE(StartProgram(options));
        SetFixedFrameStep(16);
        // The quit waits in the queue: the first frames take it (the first
        // screen's, once its images were asked for).
        for (int i = 0; i < 10 && !Globals().mQuit; ++i)
            RunFrame();
        ASSERT_TRUE(held.Held()) << c.heldFile << " was not decoded ahead of time";
        EXPECT_TRUE(Globals().mQuit);
        ShutdownProgram();
        Globals().mQuit = false;
        // Given up when waited for: in the start, or at shutdown when the
        // start ended before it needed the worker's image.
        EXPECT_GT(AbandonedWorkers(), abandonedBefore);
        // Only now does the worker come back.
    }
    const std::string log = ReadTextFile(logPath);
    // The start ended at the step after the quit, or ran to its end before it.
    EXPECT_EQ(log.find("int complete") == std::string::npos, c.duringTheStart) << log;
    EXPECT_EQ(log.find("quit asked for during the start") != std::string::npos, c.duringTheStart) << log;
    // Every shipped file is there and whole: the loads given up say so once.
    EXPECT_EQ(LinesWith(log, "quit: loads still under way are given up"), 1u) << log;
    // (The player's own files, "user:...", are really not there yet.)
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("user:") != std::string::npos)
            continue;
        for (const char* words : kFileFaultWords)
            EXPECT_EQ(line.find(words), std::string::npos) << line;
    }
    // The quit saves the settings the start read, and writes none before.
    EXPECT_EQ(fs::is_regular_file(settings), !c.duringTheStart);
}

// Holds the worker that opens the sound device until released, after asking
// for the quit when one is given; counts every opening of the device and
// those made on the main thread.
class HeldSoundDevice
{
public:
    // quit: asked for once the worker is held; none for a start without one.
    HeldSoundDevice(bool quit, QuitKind kind, std::chrono::milliseconds patience)
    {
        Gate().Close([&] {
            Quit() = quit;
            Kind() = kind;
        });
        Openings() = 0;
        MainThreadOpenings() = 0;
        TAlSoundDevice::SetOpenPatienceForTests(patience);
        TAlSoundDevice::SetOpenHookForTests(&Hold);
    }

    ~HeldSoundDevice()
    {
        TAlSoundDevice::SetOpenHookForTests(nullptr);
        TAlSoundDevice::SetOpenPatienceForTests(TAlSoundDevice::kOpenPatience);
        Gate().Open();
        // Let go, the worker makes its back end: it ends before the test.
        while (TAlSoundDevice::MakingNow() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void WaitHeld() { Gate().WaitHeld(); }
    // Lets the held worker go: it makes its back end and comes back.
    void Release() { Gate().Open(); }

    static std::atomic<int>& Openings()
    {
        static std::atomic<int> openings{0};
        return openings;
    }
    static std::atomic<int>& MainThreadOpenings()
    {
        static std::atomic<int> openings{0};
        return openings;
    }

private:
    static WorkerGate& Gate()
    {
        static WorkerGate* gate = new WorkerGate();
        return *gate;
    }
    // Read and written under the gate's lock.
    static bool& Quit()
    {
        static bool quit = false;
        return quit;
    }
    static QuitKind& Kind()
    {
        static QuitKind kind = QuitKind::Sigterm;
        return kind;
    }

    static void Hold()
    {
        ++Openings();
        if (OnMainThread()) {
            ++MainThreadOpenings();
            return;
        }
        Gate().Hold([](int held) { return held == 0; },
                    [] {
                        if (Quit())
                            AskToQuit(Kind());
                    });
    }
};

const char* const kNoSoundInTime = "Cannot open the sound device in time, playing without sound";
const char* const kDeviceGivenUpForQuit = "quit: the sound device still opening is given up";

class QuitWhileTheDeviceOpensTest : public ShippedGameTest, public ::testing::WithParamInterface<QuitCase>
{
};

TEST_P(QuitWhileTheDeviceOpensTest, TheGameEndsWithoutSoundAndNeverOpensTheDeviceAgain)
{
    const QuitCase& c = GetParam();
    const size_t abandonedBefore = AbandonedWorkers();
    const std::string logPath = mHome.UserFolder() + "/log.txt";
    {
        const HangGuard deadline(std::string("quit while the sound device opens: ") + c.name,
                                 std::chrono::minutes(10));
        // Only the quit gives the device up.
        HeldSoundDevice held(true, c.kind, std::chrono::hours(24));
        StartOptions options;
        options.keepWorkingDirectory = true;
        options.randomSeed = 1;
        ASSERT_TRUE(StartProgram(options));
        held.WaitHeld();
        EXPECT_FALSE(TAlSoundDevice::Instance()->HasContext());
        SetFixedFrameStep(16);
        for (int i = 0; i < 10 && !Globals().mQuit; ++i)
            RunFrame();
        EXPECT_TRUE(Globals().mQuit);
        ShutdownProgram();
        Globals().mQuit = false;
        EXPECT_GT(AbandonedWorkers(), abandonedBefore);
        // The worker's opening is the only one.
        EXPECT_EQ(held.MainThreadOpenings().load(), 0);
        EXPECT_EQ(held.Openings().load(), 1);
    }
    const std::string log = ReadTextFile(logPath);
    EXPECT_NE(log.find("workers still busy are left behind"), std::string::npos) << log;
    // Given up for the quit, not for want of an answer, and said so once.
    EXPECT_EQ(LinesWith(log, kNoSoundInTime), 0u) << log;
    EXPECT_EQ(LinesWith(log, kDeviceGivenUpForQuit), 1u) << log;
    // The quit ends the start at its next step: the settings are saved when
    // the start had read them by then (its second "load settings complete"),
    // and nothing is written over them before.
    EXPECT_EQ(fs::is_regular_file(mHome.UserFolder() + "/settings.dat"),
              LinesWith(log, "load settings complete") == 2)
        << log;
}

const QuitCase kDeviceQuitCases[] = {
    {"Sigterm", QuitKind::Sigterm, "", false},
    {"WindowClose", QuitKind::WindowClose, "", false},
    {"AltF4", QuitKind::AltF4, "", false},
    {"Sighup", QuitKind::Sighup, "", false},
};

INSTANTIATE_TEST_SUITE_P(Quits, QuitWhileTheDeviceOpensTest, ::testing::ValuesIn(kDeviceQuitCases),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

struct LateDeviceCase
{
    const char* name;
    // The worker answers once the game plays without sound, before the
    // quit (else only after the game ended).
    bool answersBeforeTheQuit;
};

const LateDeviceCase kLateDeviceCases[] = {
    {"NeverAnswers", false},
    {"AnswersAfterItsPatience", true},
};

class SoundDeviceStartTest : public ShippedGameTest, public ::testing::WithParamInterface<LateDeviceCase>
{
};

TEST_P(SoundDeviceStartTest, TheDeviceIsGivenUpAndTheGamePlaysWithoutSound)
{
    const LateDeviceCase& c = GetParam();
    const std::string logPath = mHome.UserFolder() + "/log.txt";
    {
        const HangGuard deadline(std::string("a sound device that answers late: ") + c.name, std::chrono::minutes(10));
        // Workers let go by earlier tests come back first: the count of
        // those left behind is this run's own.
        WaitUntilNoAbandonedWorkerIsBusy();
        // The patience is over as soon as the start looks: the held worker
        // has not answered by then.
        HeldSoundDevice held(false, QuitKind::Sigterm, std::chrono::milliseconds(0));
        StartOptions options;
        options.keepWorkingDirectory = true;
        options.randomSeed = 1;
        ASSERT_TRUE(StartProgram(options));
        held.WaitHeld();
        SetFixedFrameStep(16);
        for (int i = 0; i < 400 && !dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen()); ++i)
            RunFrame();
        ASSERT_NE(dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen()), nullptr);
        EXPECT_FALSE(Globals().mQuit);
        ASSERT_TRUE(TAlSoundDevice::HasInstance());
        EXPECT_FALSE(TAlSoundDevice::Instance()->HasContext());
        EXPECT_EQ(AbandonedWorkersStillBusy(), 1u);
        if (c.answersBeforeTheQuit) {
            // The device answers late: it stays given up, its worker is back.
            held.Release();
            WaitUntilNoAbandonedWorkerIsBusy();
            RunFrame();
            EXPECT_FALSE(TAlSoundDevice::Instance()->HasContext());
        }
        // Sounds and music asked for are void.
        PlayGameSound("gamename");
        TSoundManager::Instance()->PlayMusic("mainmenu");
        EXPECT_FALSE(TSoundManager::Instance()->IsSoundPlaying("gamename"));
        EXPECT_FALSE(TSoundManager::Instance()->IsAnyMusicPlaying());
        RunFrame();
        AskToQuit(QuitKind::Sigterm);
        for (int i = 0; i < 10 && !Globals().mQuit; ++i)
            RunFrame();
        EXPECT_TRUE(Globals().mQuit);
        ShutdownProgram();
        Globals().mQuit = false;
        EXPECT_EQ(held.MainThreadOpenings().load(), 0);
        EXPECT_EQ(held.Openings().load(), 1);
    }
    const std::string log = ReadTextFile(logPath);
    EXPECT_EQ(LinesWith(log, kNoSoundInTime), 1u) << log;
    const size_t noSound = log.find(kNoSoundInTime);
    EXPECT_LT(noSound, log.find("int complete")) << log;
    // Given up for want of an answer, before any quit.
    EXPECT_EQ(LinesWith(log, kDeviceGivenUpForQuit), 0u) << log;
    // Only a worker still running at the end is left behind.
    if (c.answersBeforeTheQuit)
        EXPECT_EQ(LinesWith(log, "left behind"), 0u) << log;
    else
        EXPECT_EQ(LinesWith(log, "quit: 1 workers still busy are left behind"), 1u) << log;
    EXPECT_TRUE(fs::is_regular_file(mHome.UserFolder() + "/settings.dat"));
}

INSTANTIATE_TEST_SUITE_P(Devices, SoundDeviceStartTest, ::testing::ValuesIn(kLateDeviceCases),
                         [](const ::testing::TestParamInfo<LateDeviceCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Quits, QuitWhileLoadingTest, ::testing::ValuesIn(kQuitCases),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

} // namespace
