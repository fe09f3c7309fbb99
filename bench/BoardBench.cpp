// The board's costs, each next to a baseline timed in the same iterations:
// - one board frame (window manager update and draw) on the shipped picture
//   with the most regions, and on the benchmarks' own picture of the same
//   art at four times its area with up to 500 regions (bench/pictures), at
//   the fit zoom and at the maximum zoom, against
//   an empty frame (clear + flush) with the same renderer: with nothing
//   changing (the window manager's kept frame of the whole screen copied),
//   with the picture still but the rest of the screen drawn every frame (no
//   kept frame; the picture's composed layers copied), with its view moving
//   every frame (the kept frame copied around the view, and in the view the
//   composite drawn last moved), and with every layer drawn in
//   every frame as the board did before it kept them composed;
// - a click that paints a region, its progress save handed to the save
//   writer, against the press and release of a click on the empty side
//   panel;
// - the map's first page opened until all eight of its previews show (made
//   on the map's workers, uploaded as the map's update finds them ready)
//   against one preview loaded, composed and uploaded on this thread (the
//   mean over the page's eight pictures, each made alone); and the page
//   opened again with its previews kept.
#include "BenchClock.h"
#include "BoardStage.h"
#include "engine/files/Files.h"
#include "engine/app/InputMessage.h"
#include "game/Board.h"
#include "game/ColorByNumber.h"
#include "game/PicturePreview.h"
#include "game/Settings.h"
#include "game/screens/MapWindow.h"
#include "gui/WindowManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// How the picture is drawn in a board frame.
enum FrameKind
{
    kStill = 0,   // nothing changed: the kept frame of the screen is copied
    kMoving = 1,  // the view moves a pixel every frame: the last composite moved
    kLayers = 2,  // every layer drawn in every frame, the screen too
    kScreen = 3,  // the picture still (its composed layers copied), the
                  // rest of the screen drawn every frame (no kept frame)
};

void BoardFrame(benchmark::State& state, bool maxZoom)
{
    const bool big = state.range(1) != 0;
    BoardStage stage(big);
    TBoardMahjong* board = GetBoard();
    if (maxZoom)
        board->mPicture.SetZoom(board->mPicture.View().maxZoom);
    const auto kind = static_cast<FrameKind>(state.range(0));
    board->mPicture.Canvas().composeLayers = kind != kLayers;
    GetWindowManager()->SetFrameCache(kind == kStill || kind == kMoving);
    const char* labels[] = {"still, kept frame copied", "moving", "every layer drawn", "still, screen drawn"};
    state.SetLabel(std::string(labels[kind]) + (big ? ", large picture" : "") + ", " + BoardStage::RendererName());
    double empty = 0.0, full = 0.0;
    int frame = 0;
    BoardStage::Frame();
    const uint64_t composedBefore = GetWindowManager()->ComposedFrames();
    const uint64_t liveBefore = GetWindowManager()->LiveAreaFrames();
    for (auto _ : state) {
        if (kind == kMoving) {
            const Point pan = board->mPicture.GetPan();
            board->mPicture.SetPan(pan.x + ((++frame & 1) ? 1 : -1), pan.y);
        }
        const auto t0 = Clock::now();
        BoardStage::EmptyFrame();
        const auto t1 = Clock::now();
        BoardStage::Frame();
        const auto t2 = Clock::now();
        empty += Seconds(t0, t1);
        full += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["regions"] = static_cast<double>(board->mPicture.Model().regions.size());
    state.counters["picture_px"] = static_cast<double>(board->mPicture.GetWidth()) * board->mPicture.GetHeight();
    state.counters["frame_ms"] = full / n * 1000.0;
    state.counters["empty_frame_ms"] = empty / n * 1000.0;
    state.counters["x_empty_frame"] = full / empty;
    // The share of frames that drew the windows rather than copying.
    state.counters["drawn_share"] =
        static_cast<double>(GetWindowManager()->ComposedFrames() - composedBefore) / n;
    // The share that copied the kept frame and drew only the picture's view.
    state.counters["live_share"] = static_cast<double>(GetWindowManager()->LiveAreaFrames() - liveBefore) / n;
}

void BM_BoardFrameFitZoom(benchmark::State& state)
{
    BoardFrame(state, false);
}
BENCHMARK(BM_BoardFrameFitZoom)
    ->ArgsProduct({{kStill, kMoving, kLayers, kScreen}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BoardFrameMaxZoom(benchmark::State& state)
{
    BoardFrame(state, true);
}
BENCHMARK(BM_BoardFrameMaxZoom)
    ->ArgsProduct({{kStill, kMoving, kLayers, kScreen}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A design point on an unpainted region of the selected colour; false when
// the colour has none left.
bool PointToPaint(int& x, int& y)
{
    TColorByNumber& picture = GetBoard()->mPicture;
    for (ColorRegion& region : picture.Model().regions) {
        if (region.painted || region.number != picture.Model().selectedColor)
            continue;
        const PictureRect r = picture.GetNumberRect(region);
        for (int dy = 0; dy < r.h; ++dy) {
            for (int dx = 0; dx < r.w; ++dx) {
                WindowMouseEvent e;
                e.x = e.designX = r.x + dx;
                e.y = e.designY = r.y + dy;
                if (picture.View().rect.Contains(e.x, e.y) && picture.RegionAt(e) == &region) {
                    x = e.x;
                    y = e.y;
                    return true;
                }
            }
        }
    }
    return false;
}

void BM_BoardPaintClick(benchmark::State& state)
{
    BoardStage stage;
    TBoardMahjong* board = GetBoard();
    double idle = 0.0, paint = 0.0;
    const int panelX = 1300, panelY = 400;
    for (auto _ : state) {
        state.PauseTiming();
        int x = 0, y = 0;
        if (!PointToPaint(x, y)) {
            // Next colour, or the picture again from the start.
            const int next = board->mPalette.NextFreeColor(board->mPicture.Model().selectedColor);
            if (next >= 0) {
                board->OnColorSelected(next);
            } else {
                RemoveFile(board->mPicture.GetProgressPath());
                board->StartLevel(board->mStage, board->mPictureIndex);
            }
            if (!PointToPaint(x, y)) {
                state.SkipWithError("no region to paint");
                break;
            }
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        BoardStage::Send(kMsgLeftDown, 1, panelX, panelY);
        BoardStage::Send(kMsgLeftUp, 1, panelX, panelY);
        const auto t1 = Clock::now();
        BoardStage::Send(kMsgLeftDown, 1, x, y);
        BoardStage::Send(kMsgLeftUp, 1, x, y);
        const auto t2 = Clock::now();
        idle += Seconds(t0, t1);
        paint += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["paint_ms"] = paint / n * 1000.0;
        state.counters["idle_click_ms"] = idle / n * 1000.0;
    }
}
BENCHMARK(BM_BoardPaintClick)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opens the map's first stage and runs the map's update (no time passing)
// until every box shows its preview.
void OpenFirstPage(TMapWindow& map)
{
    map.ShowStage(0);
    while (!map.PreviewsShown()) {
        map.Update(0.0f);
        std::this_thread::yield();
    }
}

void BM_MapPageOpen(benchmark::State& state)
{
    BoardStage stage;
    auto map = std::make_unique<TMapWindow>();
    OpenFirstPage(*map);
    const std::string userFolder = GetSettings()->GetCurrentUserFolder();
    if (map->ShownBoxes().size() != static_cast<size_t>(TMapWindow::kBoxesPerGroup)) {
        state.SkipWithError("the first page does not hold eight pictures");
        return;
    }
    std::vector<std::string> files;
    for (auto& box : map->ShownBoxes())
        files.push_back(box->file);
    TColorByNumber loader;
    StaticImage image;
    double one = 0.0, page = 0.0, kept = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const std::string& file : files) {
            const PicturePreview preview =
                MakePicturePreview(loader, file, userFolder, false, TLayoutItem::kPreviewSize);
            TColorByNumber::SetTextureFromSurface(image, preview.image.get());
        }
        const auto t1 = Clock::now();
        map->Previews()->Forget();
        OpenFirstPage(*map);
        const auto t2 = Clock::now();
        OpenFirstPage(*map);
        const auto t3 = Clock::now();
        one += Seconds(t0, t1) / static_cast<double>(files.size());
        page += Seconds(t1, t2);
        kept += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["page_ms"] = page / n * 1000.0;
    state.counters["one_preview_ms"] = one / n * 1000.0;
    state.counters["x_one_preview"] = page / one;
    state.counters["kept_page_ms"] = kept / n * 1000.0;
    state.counters["kept_x_one_preview"] = kept / one;
}
BENCHMARK(BM_MapPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
