// Panning the picture on the dummy driver's 1024 x 768 desktop, where the
// layout is scaled by 0.75 with bars above and below it, through the whole
// program's frame loop with real SDL events and a fixed step: every frame
// presented while the right button drags the picture, and while the view
// comes to rest after it, shows what the same view drawn still shows inside
// the picture's opaque part, within the blending of the scaled drawing; and
// the drag's frames go through the picture's live view (the kept frame
// copied, the view drawn anew).
#include "engine/app/EngineGlobals.h"
#include "engine/draw/Cursors.h"
#include "engine/app/LayoutMapping.h"
#include "game/RoadSupport.h"
#include "game/Settings.h"
#include "game/UserInfo.h"
#include "game/screens/Navigation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class PanFramesTest : public RoadFixture
{
protected:
    // The game started on a board showing the first picture, every board
    // tip seen, zoomed in with the wheel and left to rest.
    void ShowZoomedBoard(int wheelSteps)
    {
        Start(16);
        SkipLogos();
        if (GetSettings()->GetUserCount() == 0)
            GetSettings()->AddUser("Panner");
        for (const char* tip : {"TipChangeBackColor", "TipChangeColor", "TipChangeScale", "TipFillAllToComplete",
                                "TipHint", "TipMapClickToNextStage", "TipMapClickToPlay", "TipMapLockedCities",
                                "TipMoveToPaint", "TipScaleFit", "TipUseArrowsToScroll", "TipUseRightMouse"})
            GetUserInfo()->AddPair(TMyTutorialWindow::kShownKey, tip);
        GetUserInfo()->GetModeProgress().stage = 0;
        GetUserInfo()->GetModeProgress().picture = 0;
        GetBoard()->mFreeMode = false;
        ShowRoom();
        ASSERT_TRUE(WaitPlaying(0));
        ASSERT_TRUE(FramesUntil([] { return TopPopup() == nullptr; }));
        const SDL_Point centre = ViewCentre();
        Motion(centre.x, centre.y);
        for (int i = 0; i < wheelSteps; ++i) {
            Wheel(1);
            Frames(1);
        }
        ASSERT_TRUE(FramesUntil(Resting));
        Frames(3);
    }

    static bool Resting()
    {
        return !GetBoard()->mPicture.Canvas().IsViewMoving() && !GetWindowManager()->ChangingWindow();
    }

    // The centre of the picture's view in window pixels.
    static SDL_Point ViewCentre()
    {
        const PictureRect& v = GetBoard()->mPicture.View().rect;
        int x = 0, y = 0;
        ToWindow(v.x + v.w / 2, v.y + v.h / 2, x, y);
        return SDL_Point{x, y};
    }

    static void Wheel(int step)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = step;
        Push(e);
    }


    // The frame as it would be drawn with the view still: every window
    // drawn in the window manager's order with the picture's layers drawn
    // one by one, nothing copied from a kept frame or a composed picture.
    // The kept frame and the composed layers are left as they are, so the
    // next frame of the loop draws as it would have.
    static FramePixels StillFrame()
    {
        PictureCanvas& canvas = GetBoard()->mPicture.Canvas();
        canvas.composeLayers = false;
        SDL_Renderer* renderer = GetSDLRenderer();
        SDL_RenderClear(renderer);
        ApplyRenderScale();
        TMyWindowManager* manager = GetWindowManager();
        for (const std::vector<TMyWindow*>* list : {&manager->Screens(), &manager->Popups()})
            for (TMyWindow* w : std::vector<TMyWindow*>(*list))
                if (w->drawn)
                    w->Draw();
        TGameCursors::Instance()->Draw();
        canvas.composeLayers = true;
        return ReadFrame();
    }

    // The picture's opaque part in window pixels: the pixels wholly inside
    // it, where the board lays no backdrop and only the picture draws.
    static SDL_Rect OpaqueWindowPixels()
    {
        const PictureRect area = GetBoard()->mPicture.OpaqueArea();
        const LayoutMapping m = CurrentLayoutMapping();
        const auto inward = [&](int at, int size, int offset, int& from, int& to) {
            from = offset + static_cast<int>(std::ceil(static_cast<double>(at) * m.scale));
            to = offset + static_cast<int>(std::floor(static_cast<double>(at + size) * m.scale));
        };
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        inward(area.x, area.w, m.x, x0, x1);
        inward(area.y, area.h, m.y, y0, y1);
        return SDL_Rect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    }

    // Empty when every pixel shown inside within lies, channel by channel,
    // as near the colours the still frame shows around it (two pixels each
    // way) as a scaled copy that blends neighbouring texels at another phase
    // can take it: within their range, widened by the range's own width and
    // a few levels. Else how many pixels do not and the first few.
    static std::string DifferenceFromStill(const FramePixels& shown, const FramePixels& still, const SDL_Rect& within)
    {
        if (shown.width != still.width || shown.height != still.height || shown.pixels.empty())
            return "frames of different sizes";
        constexpr int kSlack = 16;
        constexpr int kReach = 2;
        const int w = shown.width, h = shown.height;
        const auto at = [w](const FramePixels& f, int x, int y) {
            return f.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        };
        int count = 0;
        std::string first;
        for (int y = std::max(within.y, 0); y < std::min(within.y + within.h, h); ++y) {
            for (int x = std::max(within.x, 0); x < std::min(within.x + within.w, w); ++x) {
                const uint32_t p = at(shown, x, y);
                const uint32_t q = at(still, x, y);
                bool near = true;
                for (int shift = 0; shift < 24 && near && (p & 0xFFFFFFu) != (q & 0xFFFFFFu); shift += 8) {
                    int lo = 255, hi = 0;
                    for (int dy = -kReach; dy <= kReach; ++dy) {
                        for (int dx = -kReach; dx <= kReach; ++dx) {
                            const int c = static_cast<int>(
                                (at(still, std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1)) >> shift) & 0xFF);
                            lo = std::min(lo, c);
                            hi = std::max(hi, c);
                        }
                    }
                    const int c = static_cast<int>((p >> shift) & 0xFF);
                    near = c >= lo - kSlack - (hi - lo) && c <= hi + kSlack + (hi - lo);
                }
                if (near)
                    continue;
                if (count++ < 4) {
                    char text[96];
                    std::snprintf(text, sizeof text, "; at %d,%d: %06x shown, %06x still", x, y, p & 0xFFFFFFu,
                                  q & 0xFFFFFFu);
                    first += text;
                }
            }
        }
        return count == 0 ? std::string() : std::to_string(count) + " pixels differ" + first;
    }
};

TEST_F(PanFramesTest, EveryFrameOfADragShowsTheViewAsDrawnStill)
{
    ShowZoomedBoard(6);
    int outputW = 0, outputH = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(GetSDLRenderer(), &outputW, &outputH), 0);
    const LayoutMapping layout = CurrentLayoutMapping();
    ASSERT_EQ(outputW, 1024);
    ASSERT_EQ(outputH, 768);
    ASSERT_NEAR(layout.scale, 0.75f, 0.01f) << "the layout is not scaled as the issue's desktop scales it";
    ASSERT_GT(layout.y, 0) << "no bars";
    TColorByNumber& picture = GetBoard()->mPicture;
    ASSERT_GT(picture.View().zoom, picture.View().fitZoom) << "the wheel did not zoom in";

    TMyWindowManager* manager = GetWindowManager();
    const SDL_Point centre = ViewCentre();
    RightButton(SDL_MOUSEBUTTONDOWN, centre);
    Frames(1);
    const uint64_t live0 = manager->LiveAreaFrames();
    const Point pan0 = picture.GetPan();
    const Point offset0 = picture.View().DrawOffset();
    int presented = 0, differing = 0;
    bool panned = false;
    std::string firstDifference;
    // Each presented frame against the same view drawn still, inside the
    // picture's opaque part.
    const auto frameAndCompare = [&](const std::string& what) {
        const uint64_t before = GetFrameCounts().presented;
        RunFrame();
        panned = panned || picture.View().DrawOffset().x != offset0.x || picture.View().DrawOffset().y != offset0.y;
        if (GetFrameCounts().presented == before)
            return;
        ++presented;
        const FramePixels shown = ReadFrame();
        const std::string difference = DifferenceFromStill(shown, StillFrame(), OpaqueWindowPixels());
        if (!difference.empty() && differing++ == 0)
            firstDifference = what + ": " + difference;
    };
    // The pointer goes one or two window pixels a frame along a slanted
    // line, out and halfway back, so the picture moves by every fraction of
    // an output pixel the scale gives.
    constexpr int kMoves = 90;
    SDL_Point p = centre;
    for (int frame = 0; frame < kMoves; ++frame) {
        const int offset = frame < 60 ? frame : 120 - frame;
        p = SDL_Point{centre.x - offset - offset / 2, centre.y - offset / 2};
        Motion(p.x, p.y, SDL_BUTTON_RMASK);
        frameAndCompare("drag frame " + std::to_string(frame));
    }
    const uint64_t liveDuringDrag = manager->LiveAreaFrames() - live0;
    RightButton(SDL_MOUSEBUTTONUP, p);
    for (int frame = 0; frame < 30; ++frame)
        frameAndCompare("rest frame " + std::to_string(frame));
    EXPECT_TRUE(panned) << "the drag did not move the picture";
    EXPECT_NE(picture.GetPan().x, pan0.x) << "the release did not keep the pan";
    EXPECT_EQ(differing, 0) << differing << " of " << presented << " frames differ from the still view; first "
                            << firstDifference;
    // Nearly every frame of the drag draws only the view anew.
    EXPECT_GE(liveDuringDrag * 10, static_cast<uint64_t>(kMoves) * 9)
        << liveDuringDrag << " of " << kMoves << " drag frames went through the live view";
    EXPECT_TRUE(Resting());
}

} // namespace
