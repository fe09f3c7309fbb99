// The picture's layers composed into a texture and copied once per frame
// give the same pixels as drawing every layer in every frame, through paints,
// colour changes, zoom, pan and background changes, at scale 1 and at the
// scale of a smaller window; a frame where nothing changed only copies.
#include "PictureEnv.h"
#include "PictureFixture.h"

#include "engine/Renderer.h"
#include "game/ColorByNumber.h"

#include <SDL.h>
#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Scales, ComposedPictureTest, ::testing::Values(1.0f, 0.75f));

} // namespace
