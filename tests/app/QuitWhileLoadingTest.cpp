// A quit ends the game even while the main thread waits for a worker that
// never comes back: start-up with the shipped assets, one image decoded
// ahead of time held inside its worker (as a library looping on a damaged
// file would hold it), a quit asked for while it is held. The start must
// end at its next step, the loop must take the quit, shutdown must finish,
// and the held worker must be left behind, not waited for. The settings are
// saved only when the start read them, and the log calls no shipped file
// missing or damaged: the loads given up for the quit say so once, together.
#include "app/GameHost.h"
#include "engine/EngineGlobals.h"
#include "engine/ImageFile.h"
#include "engine/MainLoop.h"
#include "engine/WorkerWait.h"
#include "support/HangGuard.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum class QuitKind { Sigterm, WindowClose, AltF4 };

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
    {"AltF4WhileTheMainMenuIsMade", QuitKind::AltF4, "rooms/mainmenu/sunrays.png", false},
};

// What the log says of a file that is missing, damaged or not loaded.
const char* const kFileFaultWords[] = {
    "not found", "not loaded", "can't be loaded", "can't be read", "can't be decoded",
    "Failed to Load Image", "error in font file", "refused", "is damaged",
};

size_t Count(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

void AskToQuit(QuitKind kind)
{
    SDL_Event e{};
    switch (kind) {
    case QuitKind::Sigterm:
        // SDL turns it into its quit event.
        ::kill(::getpid(), SIGTERM);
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
// Its state outlives every test: a worker left behind may reach the hook
// late.
class HeldWorker
{
public:
    HeldWorker(const std::string& suffix, QuitKind kind)
    {
        State& s = Shared();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.suffix = suffix;
        s.kind = kind;
        s.released = false;
        s.held = false;
        SetImagePrefetchHookForTests(&Hold);
    }

    ~HeldWorker()
    {
        SetImagePrefetchHookForTests(nullptr);
        State& s = Shared();
        std::unique_lock<std::mutex> lock(s.mutex);
        s.released = true;
        s.changed.notify_all();
        // The worker leaves the hook before the next test starts.
        s.changed.wait(lock, [&s] { return s.inside == 0; });
    }

    bool Held() const
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        return Shared().held;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::string suffix;
        QuitKind kind = QuitKind::Sigterm;
        bool released = true;
        bool held = false;
        int inside = 0;
    };

    static State& Shared()
    {
        static State* state = new State();
        return *state;
    }

    static void Hold(const std::string& path)
    {
        State& s = Shared();
        std::unique_lock<std::mutex> lock(s.mutex);
        if (s.released || s.held || path.size() < s.suffix.size() ||
            path.compare(path.size() - s.suffix.size(), s.suffix.size(), s.suffix) != 0)
            return;
        ++s.inside;
        s.held = true;
        AskToQuit(s.kind);
        s.changed.wait(lock, [&s] { return s.released; });
        --s.inside;
        s.changed.notify_all();
    }
};

class QuitWhileLoadingTest : public ::testing::TestWithParam<QuitCase>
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
    EXPECT_EQ(Count(log, "quit: loads still under way are given up"), 1u) << log;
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

INSTANTIATE_TEST_SUITE_P(Quits, QuitWhileLoadingTest, ::testing::ValuesIn(kQuitCases),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

} // namespace
