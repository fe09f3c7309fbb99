// Drives the program in this process: start-up against the fixture assets,
// real SDL events through the frame loop with a fixed time step, and shutdown.
#include "app/GameApp.h"
#include "app/GameHost.h"
#include "game/Settings.h"
#include "engine/display/Display.h"
#include "engine/display/DisplayLoss.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/MainLoop.h"
#include "engine/images/Renderer.h"
#include "engine/app/Messages.h"
#include "engine/display/WindowLoss.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CountingListener : public TMyMessageListener
{
public:
    void OnMessage(TMyMessagePtr) override { ++mCount; }
    int mCount = 0;
};

int CountLines(const std::string& text, const std::string& line)
{
    int count = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1)) {
        if (at == 0 || text[at - 1] == '\n')
            ++count;
    }
    return count;
}

class ProgramLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
        mOldCwd = buffer;
        mRun = mHome.Path() + "/run";
        fs::create_directories(mRun);
        fs::create_directory_symlink(FixturePath("startup"), mRun + "/assets");
        ASSERT_EQ(chdir(mRun.c_str()), 0);
        mLogPath = mHome.UserFolder() + "/log.txt";
        SetInputObserver([this](const InputMessage& msg) { mSeen.push_back(msg); });
    }

    void TearDown() override
    {
        SetInputObserver(nullptr);
        SetFixedFrameStep(0);
        if (Globals().mApp)
            ShutdownProgram();
        Globals().mQuit = false;
        Globals().mScaleX = Globals().mScaleY = 1.0f;
        EXPECT_EQ(chdir(mOldCwd.c_str()), 0);
    }

    static void Push(SDL_Event event)
    {
        if (Globals().mWindow && (event.type == SDL_WINDOWEVENT || event.type == SDL_KEYDOWN ||
                                  event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEBUTTONDOWN))
            event.window.windowID = SDL_GetWindowID(Globals().mWindow);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    static SDL_Event Window(uint8_t kind)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        return e;
    }

    static SDL_Event Key(SDL_Keycode sym, uint16_t mod)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }

    static SDL_Event Button(uint32_t type, int clicks, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = static_cast<uint8_t>(clicks);
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    // Started and settled, with a named message due at the next update.
    void StartWithMessageDue(CountingListener& listener)
    {
        StartOptions options;
        options.keepWorkingDirectory = true;
        ASSERT_TRUE(StartProgram(options));
        Settle();
        TMessageManager::Instance()->Subscribe(&listener, "due");
        TMessageManager::Instance()->Post("due", 0.0f);
    }

    // Frames until the events SDL queued on its own are gone.
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            RunFrame();
        mSeen.clear();
    }

    std::vector<int> SeenTypes() const
    {
        std::vector<int> types;
        for (const InputMessage& msg : mSeen)
            types.push_back(msg.type);
        return types;
    }

    TempDataHome mHome;
    std::string mOldCwd;
    std::string mRun;
    std::string mLogPath;
    std::vector<InputMessage> mSeen;
};

TEST_F(ProgramLoopTest, RunsEventsThroughFramesAndQuitsOnAltF4)
{
    StartOptions options;
    options.keepWorkingDirectory = true;
    ASSERT_TRUE(StartProgram(options));
    ASSERT_NE(Globals().mApp, nullptr);
    ASSERT_NE(Globals().mWindow, nullptr);
    ASSERT_NE(GetSDLRenderer(), nullptr);
    EXPECT_EQ(CountLines(ReadTextFile(mLogPath), "run mainmenu window"), 1);
    EXPECT_STREQ(SDL_GetWindowTitle(Globals().mWindow), "Rizurude \xE2\x80\x93 \xD0\xA6\xD0\xB2\xD0\xB5\xD1\x82");

    SetFixedFrameStep(16);
    Settle();

    // Typed text, and a double click in a window half the design size
    // reaching design coordinates.
    GetSettings()->SetDisplayMode(false, true);
    SDL_SetWindowSize(Globals().mWindow, 683, 384);
    Settle();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\xD0\x96x");
    Push(text);
    Push(Button(SDL_MOUSEBUTTONDOWN, 2, 100, 51));
    Push(Button(SDL_MOUSEBUTTONUP, 2, 100, 51));
    RunFrame();
    EXPECT_EQ(SeenTypes(), (std::vector<int>{11, 11, 1, 5, 3}));
    ASSERT_EQ(mSeen.size(), 5u);
    EXPECT_EQ(mSeen[0].param, 0x0416);
    EXPECT_EQ(mSeen[1].param, 'x');
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(mSeen[i].x, 200);
        EXPECT_EQ(mSeen[i].y, 102);
    }
    GetSettings()->SetDisplayMode(true, true);
    Settle();

    // Two focus losses in a row open one pause; one gain closes it.
    mSeen.clear();
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    RunFrame();
    EXPECT_TRUE(IsFocusPauseOpen());
    EXPECT_FALSE(Globals().mFocused);
    Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    RunFrame();
    EXPECT_FALSE(IsFocusPauseOpen());
    EXPECT_TRUE(Globals().mFocused);
    EXPECT_EQ(SeenTypes(), (std::vector<int>{14, 14, 14}));

    // Every frame advances the message queue by the fixed step.
    CountingListener listener;
    TMessageManager::Instance()->Subscribe(&listener, "tick");
    TMessageManager::Instance()->Post("tick", 0.02f);
    RunFrame();
    EXPECT_EQ(listener.mCount, 0);
    RunFrame();
    EXPECT_EQ(listener.mCount, 1);

    // Alt+F4 ends the frame at once: neither it nor what follows reaches the windows.
    mSeen.clear();
    Push(Key(SDLK_F4, KMOD_LALT));
    Push(Key(SDLK_a, 0));
    RunFrame();
    EXPECT_TRUE(Globals().mQuit);
    EXPECT_TRUE(mSeen.empty());
    TMessageManager::Instance()->Unsubscribe(&listener);

    ShutdownProgram();
    EXPECT_EQ(Globals().mApp, nullptr);
    EXPECT_EQ(Globals().mWindow, nullptr);
    EXPECT_EQ(GetSDLRenderer(), nullptr);
    EXPECT_FALSE(TMessageManager::Exists());

    const std::string log = ReadTextFile(mLogPath);
    EXPECT_EQ(CountLines(log, "Lost Focus"), 2) << log;
    EXPECT_EQ(CountLines(log, "Got Focus"), 1) << log;
}

// SDL's audio is never started (sound is OpenAL's), so an audio driver that
// can't open doesn't stop the game; the random numbers differ between runs
// unless a seed is given.
TEST_F(ProgramLoopTest, StartsVideoOnlyAndSeedsTheRandomNumbers)
{
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string oldDriver = old ? old : "";
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    std::vector<int> firstNumbers;
    for (unsigned seed : {0u, 0u, 5u, 5u}) {
        StartOptions options;
        options.keepWorkingDirectory = true;
        options.randomSeed = seed;
        std::srand(1);
        ASSERT_TRUE(StartProgram(options)) << ReadTextFile(mLogPath);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        firstNumbers.push_back(std::rand());
        ShutdownProgram();
    }
    if (old)
        setenv("SDL_AUDIODRIVER", oldDriver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_NE(firstNumbers[0], firstNumbers[1]);
    EXPECT_EQ(firstNumbers[2], firstNumbers[3]);
}

TEST_F(ProgramLoopTest, WindowCloseQuitsWithoutUpdatingThatFrame)
{
    CountingListener listener;
    ASSERT_NO_FATAL_FAILURE(StartWithMessageDue(listener));
    Push(Window(SDL_WINDOWEVENT_CLOSE));
    RunFrame();
    EXPECT_TRUE(Globals().mQuit);
    EXPECT_EQ(listener.mCount, 0);
    TMessageManager::Instance()->Unsubscribe(&listener);
    // The quit request pushed an SDL quit event of its own.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
    EXPECT_TRUE(mSeen.empty());
}

// The window system gone under the game (the window destroyed by another
// program, the connection to the display lost), as the watches mark it.
struct WindowSystemLoss
{
    const char* name;
    void (*mark)(bool lost);
    bool (*lost)();
    const char* quitLine;
};

void PrintTo(const WindowSystemLoss& loss, std::ostream* os)
{
    *os << loss.name;
}

const WindowSystemLoss kWindowSystemLosses[] = {
    {"WindowDestroyed", SetWindowLostForTest, WindowLost,
     "the game window was destroyed by another program (marked lost): quit"},
    {"DisplayLost", SetDisplayLostForTest, DisplayLost, "the connection to the display was lost (marked lost): quit"},
};

class WindowSystemLossTest : public ProgramLoopTest, public ::testing::WithParamInterface<WindowSystemLoss>
{
};

// A lost window or display is a quit taken at the frame's end of its
// events: the frame is neither updated nor drawn, and shutdown saves the
// settings as after any quit.
TEST_P(WindowSystemLossTest, QuitsWithoutUpdatingOrDrawingThatFrame)
{
    CountingListener listener;
    ASSERT_NO_FATAL_FAILURE(StartWithMessageDue(listener));
    const FrameCounts before = GetFrameCounts();
    GetParam().mark(true);
    Push(Button(SDL_MOUSEBUTTONDOWN, 1, 10, 10));
    RunFrame();
    EXPECT_TRUE(Globals().mQuit);
    EXPECT_EQ(listener.mCount, 0);
    TMessageManager::Instance()->Unsubscribe(&listener);
    EXPECT_EQ(GetFrameCounts().frames, before.frames);
    EXPECT_EQ(GetFrameCounts().presented, before.presented);
    // The events before the quit were still handled.
    EXPECT_EQ(SeenTypes(), std::vector<int>{kMsgLeftDown});
    EXPECT_EQ(CountLines(ReadTextFile(mLogPath), GetParam().quitLine), 1);
    // A mark is no word of the window system: the shutdown ends it as
    // always.
    EXPECT_FALSE(WindowSystemGone());

    const std::string settings = mHome.UserFolder() + "/settings.dat";
    std::error_code ec;
    fs::remove(settings, ec);
    ShutdownProgram();
    EXPECT_TRUE(fs::exists(settings));
    // A new start has its window back.
    StartOptions options;
    options.keepWorkingDirectory = true;
    ASSERT_TRUE(StartProgram(options));
    EXPECT_FALSE(GetParam().lost());
}

INSTANTIATE_TEST_SUITE_P(Losses, WindowSystemLossTest, ::testing::ValuesIn(kWindowSystemLosses),
                         [](const ::testing::TestParamInfo<WindowSystemLoss>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ProgramLoopTest, OnlyAWindowsSizeChangeIsLoggedNotFullScreens)
{
    StartOptions options;
    options.keepWorkingDirectory = true;
    ASSERT_TRUE(StartProgram(options));
    const int id = static_cast<int>(SDL_GetWindowID(Globals().mWindow));
    auto sizeChanged = [id](int w, int h) {
        SDL_Event e = Window(SDL_WINDOWEVENT_SIZE_CHANGED);
        e.window.windowID = static_cast<uint32_t>(id);
        e.window.data1 = w;
        e.window.data2 = h;
        Push(e);
        RunFrame();
    };
    GetSettings()->SetDisplayMode(true, true);
    Settle();
    ASSERT_TRUE(IsGameFullscreen());
    sizeChanged(801, 451);
    GetSettings()->SetDisplayMode(false, true);
    Settle();
    ASSERT_FALSE(IsGameFullscreen());
    sizeChanged(803, 453);
    const std::string log = ReadTextFile(mLogPath);
    EXPECT_EQ(CountLines(log, "Window " + std::to_string(id) + " resized to 801x451"), 0) << log;
    EXPECT_EQ(CountLines(log, "Window " + std::to_string(id) + " resized to 803x453"), 1) << log;
}

TEST_F(ProgramLoopTest, ADesktopSixHundredHighKeepsEvenASavedWindowedSettingFullScreen)
{
    StartOptions options;
    options.keepWorkingDirectory = true;
    ASSERT_TRUE(StartProgram(options));
    SetFixedFrameStep(16);
    Settle();
    EngineGlobals& g = Globals();
    const int desktopWidth = g.mWidthBeforeStart;
    const int desktopHeight = g.mHeightBeforeStart;
    ASSERT_GT(desktopHeight, 600);

    // A windowed setting on a desktop that takes a window.
    GetSettings()->SetDisplayMode(false, true);
    Settle();
    EXPECT_FALSE(IsWindowFullscreen());
    EXPECT_FALSE(GetSettings()->IsFullscreen());

    // The same setting on a 1024 x 600 desktop opens full screen, as the
    // options say when the box is unticked there.
    g.mWidthBeforeStart = 1024;
    g.mHeightBeforeStart = 600;
    GetSettings()->SetDisplayMode(false, true);
    Settle();
    EXPECT_TRUE(IsWindowFullscreen());
    EXPECT_TRUE(GetSettings()->IsFullscreen());
    EXPECT_EQ(CountLines(ReadTextFile(mLogPath), "the desktop is 600 pixels high: the game stays full screen"), 1);

    g.mWidthBeforeStart = desktopWidth;
    g.mHeightBeforeStart = desktopHeight;
}

TEST_F(ProgramLoopTest, ResizedWindowKeepsItsSizeWithTheLayoutFittedAndMinimisedWindowRestores)
{
    StartOptions options;
    options.keepWorkingDirectory = true;
    ASSERT_TRUE(StartProgram(options));
    // A new player's settings start full screen; this case is about the window.
    GetSettings()->SetDisplayMode(false, true);
    Settle();
    SDL_Window* window = Globals().mWindow;
    const int id = static_cast<int>(SDL_GetWindowID(window));

    // Whatever size the window gets, it keeps it: the layout is fitted into
    // it with its aspect kept (a 4:3 window gets bars above and below), and
    // the pointer goes through the same mapping as the drawing.
    SDL_SetWindowSize(window, 640, 480);
    SDL_Event moved = Window(SDL_WINDOWEVENT_MOVED);
    moved.window.data1 = 200;
    moved.window.data2 = 100;
    Push(moved);
    Settle();
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    const float scale = 640.0f / 1366.0f;
    EXPECT_FLOAT_EQ(Globals().mScaleX, scale);
    EXPECT_FLOAT_EQ(Globals().mScaleY, scale);
    EXPECT_EQ(Globals().mLayoutX, 0);
    EXPECT_EQ(Globals().mLayoutY, 60); // (480 - 360) / 2
    Push(Button(SDL_MOUSEBUTTONDOWN, 1, 320, 240));
    RunFrame();
    ASSERT_FALSE(mSeen.empty());
    // The window's centre is the layout's (within a window pixel).
    EXPECT_NEAR(mSeen.back().x, 683, 1);
    EXPECT_NEAR(mSeen.back().y, 384, 1);
    mSeen.clear();

    Push(Window(SDL_WINDOWEVENT_MINIMIZED));
    RunFrame();
    EXPECT_TRUE(Globals().mMinimized);
    Push(Window(SDL_WINDOWEVENT_EXPOSED));
    RunFrame();
    EXPECT_FALSE(Globals().mMinimized);
    EXPECT_TRUE(mSeen.empty());

    // The log says where the window went and what size it got; no line says
    // "ERROR:" with nothing after it.
    const std::string log = ReadTextFile(mLogPath);
    EXPECT_EQ(CountLines(log, "Window " + std::to_string(id) + " moved to 200,100"), 1) << log;
    EXPECT_EQ(CountLines(log, "Window " + std::to_string(id) + " resized to 640x480"), 1) << log;
    EXPECT_EQ(CountLines(log, "Window " + std::to_string(id) + " moved to 640,480"), 0) << log;
    EXPECT_EQ(CountLines(log, "ERROR: "), 0) << log;
    EXPECT_EQ(CountLines(log, "ERROR:"), 0) << log;
    EXPECT_EQ(CountLines(log, "SDL_RestoreWindow"), 1) << log;
    EXPECT_EQ(CountLines(log, "Window " + std::to_string(id) + " exposed"), 1) << log;
}

TEST(AppTask, FirstRunMeasuresFromThePreviousFrame)
{
    TempDataHome home;
    EngineGlobals& g = Globals();
    g.mApp = new TGameApp();
    const uint32_t before = SDL_GetTicks();
    g.mLastTicks = before;
    g.mApp->Update();
    TMyAppTask* task = g.mApp->Task();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->mPreviousRun, before);
    EXPECT_EQ(task->mInterval, 16);
    EXPECT_TRUE(task->mFromNow);
    EXPECT_FALSE(task->mCatchUp);
    // Not due before its first interval has passed.
    EXPECT_GE(static_cast<int32_t>(task->mDueTime - before), 16);
    task->Run();
    // The step is the time from the previous frame to the run, however long
    // the machine took between them.
    EXPECT_EQ(task->mLastStep, static_cast<float>(task->mPreviousRun - before) / 1000.0f);
    EXPECT_GE(task->mPreviousRun, before);
    delete g.mApp;
    g.mApp = nullptr;
}

} // namespace
