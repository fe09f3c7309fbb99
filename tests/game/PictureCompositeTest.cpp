// The picture's layers composed into a texture and copied once per frame
// give the same pixels as drawing every layer in every frame, through paints,
// colour changes, zoom, pan and background changes, at scale 1 and at the
// scale of a smaller window; a frame where nothing changed only copies.
// While the view moves the picture composed before is shown moved and
// scaled, where the view puts it, and once the view rests for 100 ms of
// update time the layers are composed anew, exactly as drawing them.
#include "PictureEnv.h"
#include "PictureFixture.h"

#include "engine/images/Renderer.h"
#include "game/ColorByNumber.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Step
{
    const char* what;
    std::function<void(TColorByNumber&)> change;
    // The layers are composed anew (else the frame only copies them).
    bool composed;
};

class ComposedPictureTest : public ::testing::TestWithParam<float>
{
protected:
    void SetUp() override
    {
        pic.playSound = nullptr;
        pic.SetViewRect(PictureRect{60, 40, 660, 500});
        const std::vector<std::string> pictures = ShippedPictures();
        ASSERT_FALSE(pictures.empty());
        ASSERT_TRUE(pic.LoadPicture(pictures.front(), "1"));
        scale = GetParam();
    }

    // One frame drawn one way; the pixels read back.
    std::vector<uint32_t> Frame(bool composed)
    {
        pic.Canvas().composeLayers = composed;
        env.Clear(30, 60, 90);
        SDL_RenderSetScale(GetSDLRenderer(), scale, scale);
        pic.Draw();
        SDL_RenderSetScale(GetSDLRenderer(), 1.0f, 1.0f);
        std::vector<uint32_t> pixels(static_cast<size_t>(env.Width() * env.Height()));
        EXPECT_EQ(SDL_RenderReadPixels(GetSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       env.Width() * 4),
                  0);
        return pixels;
    }

    // Differing pixels between the two ways, with the first one described.
    // The window has no alpha channel: colours are compared. At a scale
    // other than 1 an outline pixel may reach one screen pixel past the net
    // at the picture's edge; there it is blended over the background in two
    // steps instead of one, which may round one level apart.
    std::string Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) const
    {
        const int tolerance = scale == 1.0f ? 0 : 1;
        auto close = [tolerance](uint32_t x, uint32_t y) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = static_cast<int>((x >> shift) & 0xFFu) - static_cast<int>((y >> shift) & 0xFFu);
                if (d > tolerance || d < -tolerance)
                    return false;
            }
            return true;
        };
        int differing = 0;
        std::string first;
        for (size_t i = 0; i < a.size(); ++i) {
            if (close(a[i], b[i]))
                continue;
            if (differing++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, " first at %zu,%zu: %08x composed, %08x drawn",
                              i % static_cast<size_t>(env.Width()), i / static_cast<size_t>(env.Width()), a[i], b[i]);
                first = text;
            }
        }
        return differing == 0 ? std::string() : std::to_string(differing) + " pixels differ;" + first;
    }

    // Paints a region of the selected colour by a click at a pixel of it
    // that is in view.
    void PaintOne()
    {
        for (ColorRegion& region : pic.Model().regions) {
            if (!region.painted && region.number == pic.Model().selectedColor && ClickOn(&region))
                return;
        }
        // None in view: the colour of one that is.
        for (ColorRegion& region : pic.Model().regions) {
            if (region.painted)
                continue;
            const int old = pic.Model().selectedColor;
            pic.HighlightColor(old, region.number);
            pic.SetSelectedColor(region.number);
            if (ClickOn(&region))
                return;
            pic.HighlightColor(region.number, old);
            pic.SetSelectedColor(old);
        }
        FAIL() << "no unpainted region takes a click";
    }

    bool ClickOn(ColorRegion* region)
    {
        for (int y = region->rect.y; y < region->rect.y + region->rect.h; ++y)
            for (int x = region->rect.x; x < region->rect.x + region->rect.w; ++x) {
                if ((pic.IdAt(x, y) | 0xFF000000u) != region->keyColor)
                    continue;
                WindowMouseEvent e;
                const Point o = pic.GetOrigin();
                const Point pan = pic.GetPan();
                const float zoom = pic.View().zoom;
                e.x = e.designX =
                    static_cast<int>(static_cast<float>(o.x) + (static_cast<float>(x + pan.x) + 0.5f) * zoom);
                e.y = e.designY =
                    static_cast<int>(static_cast<float>(o.y) + (static_cast<float>(y + pan.y) + 0.5f) * zoom);
                e.button = 1;
                if (!pic.View().rect.Contains(e.x, e.y) || pic.RegionAt(e) != region)
                    continue;
                pic.OnMouseDown(e);
                pic.OnMouseUp(e);
                return region->painted;
            }
        return false;
    }

    PictureEnv env;
    TColorByNumber pic;
    float scale = 1.0f;
};

TEST_P(ComposedPictureTest, SamePixelsAsDrawingEveryLayer)
{
    const std::vector<Step> steps = {
        {"first frame", [](TColorByNumber&) {}, true},
        {"nothing changed", [](TColorByNumber&) {}, false},
        {"a region painted", [this](TColorByNumber&) { PaintOne(); }, true},
        {"another region painted", [this](TColorByNumber&) { PaintOne(); }, true},
        {"another colour selected",
         [](TColorByNumber& p) {
             p.HighlightColor(p.Model().selectedColor, 1);
             p.SetSelectedColor(1);
         },
         true},
        {"a region of it painted", [this](TColorByNumber&) { PaintOne(); }, true},
        {"dark background", [](TColorByNumber& p) { p.SetBackgroundBrightness(0.2f); }, true},
        {"zoomed in", [](TColorByNumber& p) { p.View().zoom = p.View().fitZoom * 2.7f; }, true},
        {"panned", [](TColorByNumber& p) { p.SetPan(-37, 21); }, true},
        {"still again", [](TColorByNumber&) {}, false},
        {"painted while zoomed", [this](TColorByNumber&) { PaintOne(); }, true},
        {"maximum zoom", [](TColorByNumber& p) { p.View().zoom = p.View().maxZoom; }, true},
        {"zoomed out below fit", [](TColorByNumber& p) {
             p.SetPan(0, 0);
             p.SetZoom(p.View().minZoom * 1.3f);
         }, true},
        {"painted while small", [this](TColorByNumber&) { PaintOne(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(pic);
        // A view that moved has rested (while it moves see below).
        pic.Update(PictureCanvas::kRestSeconds);
        const std::vector<uint32_t> composed = Frame(true);
        const PictureRect area = pic.ComposedArea();
        const std::vector<uint32_t> drawn = Frame(false);
        EXPECT_EQ(Compare(composed, drawn), "");
        if (step.composed)
            EXPECT_TRUE(area == pic.View().rect);
        else
            EXPECT_TRUE(area.IsEmpty());
    }
}

// Screen points inside painted regions: the centre of each one's number
// rectangle (which lies on the region's own pixels), where the view shows it
// at least margin pixels inside the rectangle given.
std::vector<std::pair<SDL_Point, uint32_t>> PaintedSpots(const TColorByNumber& pic, const PictureRect& inside,
                                                         int margin)
{
    std::vector<std::pair<SDL_Point, uint32_t>> spots;
    for (const ColorRegion& region : pic.Model().regions) {
        if (!region.painted)
            continue;
        const PictureRect r = pic.View().ToScreen(region.numberRect);
        if (r.w < 10 || r.h < 10)
            continue;
        const int x = r.x + r.w / 2;
        const int y = r.y + r.h / 2;
        if (x < inside.x + margin || y < inside.y + margin || x >= inside.x + inside.w - margin ||
            y >= inside.y + inside.h - margin)
            continue;
        spots.push_back({SDL_Point{x, y}, region.paintColor});
    }
    return spots;
}

TEST_P(ComposedPictureTest, AMovingViewMovesThePictureAndTheRestingOneIsComposedExactly)
{
    for (int i = 0; i < 12; ++i)
        PaintOne();
    pic.Update(1.0f);
    Frame(true);
    ASSERT_TRUE(pic.ComposedArea() == pic.View().rect);
    const PictureRect view = pic.View().rect;

    // A gesture: a frame of update time between the view's steps, each a
    // little zoom and pan.
    int spotsChecked = 0;
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame) + " of the gesture");
        pic.SetZoom(std::min(pic.View().maxZoom, pic.View().zoom * 1.04f));
        pic.SetPan(pic.GetPan().x - 3, pic.GetPan().y + 2);
        pic.Update(1.0f / 60.0f);
        ASSERT_TRUE(pic.Canvas().IsViewMoving());
        const std::vector<uint32_t> moved = Frame(true);
        EXPECT_TRUE(pic.ComposedArea().IsEmpty()) << "the picture moved, nothing composed anew";
        // Where the view says: a painted region shows its colour at its
        // place (the scaled copy filters, so a few levels apart).
        for (const auto& [point, packed] : PaintedSpots(pic, view, 6)) {
            const int sx = static_cast<int>(static_cast<float>(point.x) * scale);
            const int sy = static_cast<int>(static_cast<float>(point.y) * scale);
            const uint32_t got = moved[static_cast<size_t>(sy) * static_cast<size_t>(env.Width()) + sx];
            const int dr = static_cast<int>((got >> 16) & 0xFF) - static_cast<int>(packed & 0xFF);
            const int dg = static_cast<int>((got >> 8) & 0xFF) - static_cast<int>((packed >> 8) & 0xFF);
            const int db = static_cast<int>(got & 0xFF) - static_cast<int>((packed >> 16) & 0xFF);
            EXPECT_LE(std::max({std::abs(dr), std::abs(dg), std::abs(db)}), 12)
                << "at " << point.x << "," << point.y << std::hex << ": " << got << " for " << packed;
            ++spotsChecked;
        }
    }
    EXPECT_GT(spotsChecked, 20);

    // Resting: still moved until 100 ms of update time have passed, then
    // composed anew and exactly what drawing every layer gives.
    pic.Update(0.05f);
    Frame(true);
    EXPECT_TRUE(pic.ComposedArea().IsEmpty()) << "50 ms after the last step";
    pic.Update(0.06f);
    const std::vector<uint32_t> rested = Frame(true);
    EXPECT_TRUE(pic.ComposedArea() == view) << "110 ms after the last step";
    EXPECT_EQ(Compare(rested, Frame(false)), "");
    EXPECT_FALSE(pic.Canvas().IsViewMoving());
}

INSTANTIATE_TEST_SUITE_P(Scales, ComposedPictureTest, ::testing::Values(1.0f, 0.75f));

} // namespace
