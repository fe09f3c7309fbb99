// The map's previews through the real main loop: a page opens at once with
// a waiting clock in its boxes, every box shows its preview once the
// workers are done (one whose preview image is damaged shows none and the
// page still works), and a page seen before shows its previews at once.
// Quitting (each of the quit ways) while the workers are in
// the middle of a large picture's preview stops them at their next step: the
// game ends with no worker left running.
#include "game/PictureFile.h"
#include "game/PicturePreview.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/screens/MapWindow.h"
#include "gui/Button.h"
#include "game/RoadSupport.h"
#include "CollidingPicture.h"
#include "QuitWays.h"
#include "engine/work/WorkStop.h"
#include "engine/work/WorkerWait.h"

#include "support/HangGuard.h"
#include "support/ThreadRefusal.h"
#include "support/WorkerGate.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

class MapPreviewsTest : public RoadFixture
{
protected:
    void SetUp() override
    {
        RoadFixture::SetUp();
        LinkPicturesOneByOne();
    }

    // Replaces a picture's preview id image with bytes no decoder reads.
    void DamagePreview(const std::string& pictureFile)
    {
        const fs::path image = fs::path(mRun) / "assets" / "pictures" / (PictureBaseName(pictureFile) + "prev.png");
        ASSERT_TRUE(fs::is_symlink(image)) << image;
        fs::remove(image);
        std::ofstream(image, std::ios::binary) << "\x89PNG\r\n\x1a\n this is no image";
    }

    // Screen points spread over the middle of a box, where its preview is
    // drawn.
    static std::vector<SDL_Color> PreviewSamples(const TLayoutItem& box)
    {
        std::vector<SDL_Color> samples;
        for (int dy = -60; dy <= 60; dy += 15)
            for (int dx = -60; dx <= 60; dx += 15)
                samples.push_back(ScreenColourAt(box.x + box.w / 2 + dx, box.y + box.h / 2 + dy));
        return samples;
    }
};

bool Same(const SDL_Color& a, const SDL_Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(MapPreviewsTest, APageShowsEveryPreviewOnceReadyADamagedOneNoneAndASeenPageAtOnce)
{
    Start();
    SkipLogos();
    const StageRecord* stage = GetStage(0, kModeUsual);
    ASSERT_NE(stage, nullptr);
    ASSERT_GE(stage->LevelCount(), TMapWindow::kBoxesPerGroup);
    constexpr size_t kDamaged = 1;
    DamagePreview(stage->GetLevel(static_cast<int>(kDamaged))->fileName);
    NewPlayer("Pia");

    TMapWindow* map = TopScreenAs<TMapWindow>();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->ShownBoxes().size(), static_cast<size_t>(TMapWindow::kBoxesPerGroup));
    ASSERT_TRUE(WaitMapPreviews());
    // The first tip comes up over the map a moment after it opens: it goes
    // before the boxes are looked at.
    ASSERT_TRUE(FramesUntil([] { return FindTutorialWindow() && FindTutorialWindow()->IsHintUp(); }));
    Click(683, 740);
    ASSERT_TRUE(FramesUntil([] { return !FindTutorialWindow()->IsHintUp(); }));
    Frames(2);

    const auto& boxes = map->ShownBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        const TLayoutItem& box = *boxes[i];
        EXPECT_TRUE(box.rendered) << i;
        EXPECT_FALSE(box.complete) << i;
        const TexturePtr texture = box.preview.GetTexture();
        if (i == kDamaged) {
            EXPECT_FALSE(texture) << "a damaged preview shows nothing";
            continue;
        }
        ASSERT_TRUE(texture) << i;
        EXPECT_EQ(texture->Width(), TLayoutItem::kPreviewSize);
        EXPECT_EQ(texture->Height(), TLayoutItem::kPreviewSize);
    }
    EXPECT_NE(ReadTextFile(mHome.UserFolder() + "/log.txt").find("id image"), std::string::npos);

    // On screen: the damaged box shows its bare card; every other box's
    // middle is covered by its picture.
    const std::vector<SDL_Color> bare = PreviewSamples(*boxes[kDamaged]);
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (i == kDamaged)
            continue;
        const std::vector<SDL_Color> shown = PreviewSamples(*boxes[i]);
        size_t differ = 0;
        for (size_t k = 0; k < shown.size(); ++k)
            differ += Same(shown[k], bare[k]) ? 0 : 1;
        EXPECT_GT(differ, shown.size() / 4) << "box " << i << " shows no picture";
    }

    // The next stage's page and back: the first page's previews show at
    // once, from the ones kept.
    ClickWindow(map->nextButton);
    ASSERT_EQ(map->currentStage, 1);
    ASSERT_TRUE(WaitMapPreviews());
    ClickWindow(map->prevButton);
    ASSERT_EQ(map->currentStage, 0);
    EXPECT_TRUE(map->PreviewsShown());

    // The damaged box's page still works: its first picture opens on the
    // board.
    const TLayoutItem& first = *map->ShownBoxes()[0];
    Click(first.x + first.w / 2, first.y + first.h / 2);
    EXPECT_TRUE(WaitPlaying(0));
}

// Without a thread for any worker (the system has none to give), the main
// thread makes the page's previews as the page opens: every box shows its
// picture all the same.
TEST_F(MapPreviewsTest, WithoutWorkerThreadsEveryPreviewIsMadeAsThePageOpens)
{
    Start();
    SkipLogos();
    const ThreadRefusal refused;
    NewPlayer("Pia");
    TMapWindow* map = TopScreenAs<TMapWindow>();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->Previews(), nullptr);
    EXPECT_EQ(map->Previews()->WorkerCount(), 0u);
    ASSERT_TRUE(WaitMapPreviews());
    const auto& boxes = map->ShownBoxes();
    ASSERT_EQ(boxes.size(), static_cast<size_t>(TMapWindow::kBoxesPerGroup));
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(boxes[i]->rendered) << i;
        ASSERT_TRUE(boxes[i]->preview.GetTexture()) << i;
    }
    EXPECT_NE(ReadTextFile(mHome.UserFolder() + "/log.txt").find("No thread for the map's previews"),
              std::string::npos);

    // Another page and back: made as it opens, then shown from those kept.
    ClickWindow(map->nextButton);
    ASSERT_EQ(map->currentStage, 1);
    ASSERT_TRUE(WaitMapPreviews());
    ClickWindow(map->prevButton);
    ASSERT_EQ(map->currentStage, 0);
    EXPECT_TRUE(map->PreviewsShown());
}

// Waits on the workers are bounded by 1 ms steps: ten minutes, far beyond
// any preview, so only a hang runs into them.
constexpr int kHangLimitSteps = 600000;

// What the preview workers' steps show once the hold is armed: each worker is
// held at its first step until the stop is asked for, and every step taken
// with the stop already asked for is counted.
std::atomic<bool> gHoldArmed{false};
std::atomic<int> gHeldWorkers{0};
std::atomic<int> gStepsAfterStop{0};
std::atomic<long> gSteps{0};
thread_local bool tHeld = false;
thread_local bool tInHook = false;

void HoldWorkersAtTheirFirstStep(bool stopRequested)
{
    // The hook's own look at the stop is no step of the work.
    if (tInHook)
        return;
    ++gSteps;
    if (stopRequested)
        ++gStepsAfterStop;
    // Only the preview workers are held: the main thread's own decoding
    // answers to a stop of its own.
    if (!gHoldArmed || tHeld || OnMainThread())
        return;
    tHeld = true;
    tInHook = true;
    ++gHeldWorkers;
    for (int i = 0; i < kHangLimitSteps && !WorkStopRequested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    tInHook = false;
}

class MapQuitTest : public MapPreviewsTest, public ::testing::WithParamInterface<QuitWay>
{
protected:
    void SetUp() override
    {
        MapPreviewsTest::SetUp();
        gHoldArmed = false;
        gHeldWorkers = 0;
        gStepsAfterStop = 0;
        gSteps = 0;
    }
    void TearDown() override
    {
        SetWorkStepHook(nullptr);
        gHoldArmed = false;
        MapPreviewsTest::TearDown();
    }

    // A new player opens the map: the page's previews are queued in box
    // order, and workers of them take one each.
    void OpenMapForNewPlayer(TMapWindow*& map, int& workers)
    {
        NewPlayer("Quinn");
        map = TopScreenAs<TMapWindow>();
        ASSERT_NE(map, nullptr);
        ASSERT_NE(map->Previews(), nullptr);
        workers = static_cast<int>(
            std::min<size_t>(map->Previews()->WorkerCount(), static_cast<size_t>(TMapWindow::kBoxesPerGroup)));
    }
};

TEST_P(MapQuitTest, QuittingWhileALargePreviewIsMadeStopsItsWorkerAtItsNextStep)
{
    Start();
    SkipLogos();
    // The first picture of the first page becomes 40,000 regions of
    // colliding colours, with its images.
    constexpr int kRegions = 40000;
    WriteCollidingPicture("assets/pictures/colliding", kRegions);
    std::string first;
    ReplaceFirstPicture("assets/pictures/colliding.xml", first);
    if (HasFatalFailure())
        return;

    SetWorkStepHook(HoldWorkersAtTheirFirstStep);
    {
        // Its preview made whole takes this many steps.
        TWorkStop never;
        const TWorkStopScope scope(never);
        TColorByNumber loader;
        const PicturePreview whole = MakePicturePreview(loader, first, "1", false, TLayoutItem::kPreviewSize);
        ASSERT_TRUE(whole.image);
    }
    const long wholeSteps = gSteps;
    ASSERT_GT(wholeSteps, 4 * kRegions);

    // The page's previews are queued in box order: the workers take the
    // large picture first and are held at their first steps.
    gHoldArmed = true;
    TMapWindow* map = nullptr;
    int workers = 0;
    OpenMapForNewPlayer(map, workers);
    if (HasFatalFailure())
        return;
    for (int i = 0; i < kHangLimitSteps && gHeldWorkers < workers; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(gHeldWorkers, workers);
    EXPECT_FALSE(map->ShownBoxes()[0]->rendered);
    EXPECT_GT(TMapPreviews::RunningWorkers(), 0);

    GetParam().quit();
    ASSERT_TRUE(FramesUntil([] { return Globals().mQuit; }));
    Stop();

    EXPECT_EQ(TMapPreviews::RunningWorkers(), 0) << "a worker is left running";
    // Each worker ends at the step that saw the stop and tells the loads it
    // runs in: a few steps each (an image being decoded gives up within the
    // piece of the file it reads, at most some 300 small reads), where the
    // large preview alone has more than 160,000.
    EXPECT_LE(gStepsAfterStop, 300 * workers);
}

// Preview workers held at their first step for good, whatever the stop
// says (as decoders stuck in a file system that doesn't answer), until the
// test lets them go. The state outlives the test: a worker left behind
// reaches the hook late.
class StuckPreviewWorkers
{
public:
    StuckPreviewWorkers()
    {
        Gate().Close();
        SetWorkStepHook(&Hold);
    }

    ~StuckPreviewWorkers()
    {
        SetWorkStepHook(nullptr);
        Gate().Open();
        // Let go, they end at their next step: none outlives the test.
        for (int i = 0; i < kHangLimitSteps && TMapPreviews::RunningWorkers() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(TMapPreviews::RunningWorkers(), 0);
        // Given up, they are known to be back (a worker still counted busy
        // is a hang here, which the test's HangGuard reports).
        WaitUntilNoAbandonedWorkerIsBusy();
    }

    void WaitHeld(int count) { Gate().WaitHeld(count); }

private:
    static WorkerGate& Gate()
    {
        static WorkerGate* gate = new WorkerGate();
        return *gate;
    }

    static void Hold(bool)
    {
        // The main thread's own decoding is never held.
        if (OnMainThread() || tHeld)
            return;
        tHeld = true;
        Gate().Hold();
    }
};

TEST_P(MapQuitTest, QuittingWhileThePreviewsNeverComeBackLeavesTheirWorkersBehindAndSaves)
{
    Start();
    SkipLogos();
    const size_t abandonedBefore = AbandonedWorkers();
    int workers = 0;
    {
        // Only a shutdown that hangs gets there.
        const HangGuard deadline(std::string("map quit with stuck previews: ") + GetParam().name,
                                 std::chrono::minutes(10));
        // Workers let go by earlier tests come back first: those counted
        // left behind are this run's.
        WaitUntilNoAbandonedWorkerIsBusy();
        StuckPreviewWorkers stuck;
        TMapWindow* map = nullptr;
        OpenMapForNewPlayer(map, workers);
        if (HasFatalFailure())
            return;
        stuck.WaitHeld(workers);

        GetParam().quit();
        ASSERT_TRUE(FramesUntil([] { return Globals().mQuit; }));
        Stop();
        EXPECT_GE(AbandonedWorkers(), abandonedBefore + static_cast<size_t>(workers));
        // The workers are let go only now.
    }
    const std::string log = ReadTextFile(mHome.UserFolder() + "/log.txt");
    // Every stuck worker is still running at the end: all are counted.
    const std::string leftBehind = "workers still busy are left behind";
    const size_t line = log.find(leftBehind);
    ASSERT_NE(line, std::string::npos) << log;
    const size_t count = log.rfind("quit: ", line);
    ASSERT_NE(count, std::string::npos) << log;
    EXPECT_GE(std::stoul(log.substr(count + 6)), static_cast<size_t>(workers)) << log;
    // The settings were saved at the quit: the next start comes back with
    // the new player chosen.
    Start();
    EXPECT_EQ(GetSettings()->GetCurrentUserName(), "Quinn");
}

INSTANTIATE_TEST_SUITE_P(Ways, MapQuitTest, ::testing::ValuesIn(kQuitWays),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return info.param.name; });

} // namespace
