// The picture's model and view on their own: no window, no renderer.
#include "engine/files/BufferBin.h"
#include "game/PictureColors.h"
#include "game/PictureModel.h"
#include "game/PictureView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Packed colours keep red in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque
// red.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;

ColorRegion Region(PictureRect rect, uint32_t key, uint32_t paint, int number)
{
    ColorRegion r;
    r.rect = rect;
    r.numberRect = rect;
    r.keyColor = key;
    r.paintColor = paint;
    r.number = number;
    return r;
}

// 4 x 2 picture: the left half is region 0 (key 0xFF000001), the right half
// region 1 (key 0xFF000002) with one pixel of it at alpha 128; region 2
// (key 0xFF000003) owns no pixel. Regions 0 and 2 are red, region 1 green.
PictureModel SmallModel()
{
    PictureModel m;
    m.regions = {Region({0, 0, 2, 2}, 0xFF000001u, kRed, 0), Region({2, 0, 2, 2}, 0xFF000002u, kGreen, 1),
                 Region({0, 0, 4, 2}, 0xFF000003u, kRed, 0)};
    // The values run row by row, four to a row, which puts the pixel of alpha 128 at (3, 0).
    m.SetIdMap(4, 2, {0xFF000001u, 0xFF000001u, 0xFF000002u, 0x80000002u, 0xFF000001u, 0xFF000001u, 0xFF000002u,
                      0xFF000002u});
    m.BuildPalette();
    m.ResetPlay();
    m.UpdateColorComplete();
    // Region lookup answers null while this is false, so the hand-made model has to set it itself.
    m.loaded = true;
    return m;
}

// Regions 0 and 2 share red, so the palette has two entries for three regions, and red is complete
// only once both are painted.
TEST(PictureModelTest, PaletteFollowsFirstUseAndCompletionFollowsPainting)
{
    PictureModel m = SmallModel();
    ASSERT_EQ(m.colorCount, 2);
    EXPECT_EQ(m.palette, (std::vector<uint32_t>{kRed, kGreen}));
    EXPECT_FLOAT_EQ(m.paletteColors[1].g, 1.0f);
    EXPECT_FALSE(m.AllColorsComplete());
    EXPECT_EQ(m.CountCompleteColors(), 0);
    EXPECT_EQ(m.CountSelectedColorRegions(), 2);

    // Colour 0 is selected after the reset and region 1 has number 1, so the paint is refused.
    EXPECT_FALSE(m.PaintNormal(m.regions[1])) << "another colour than the selected one";
    EXPECT_TRUE(m.PaintNormal(m.regions[0]));
    EXPECT_FALSE(m.PaintNormal(m.regions[0])) << "already painted";
    EXPECT_EQ(m.SelectedPaintColor(), kRed);
    m.UpdateColorComplete();
    EXPECT_EQ(m.CountSelectedColorPainted(), 1);
    EXPECT_EQ(m.CountCompleteColors(), 0);

    m.PaintNormal(m.regions[2]);
    // Normal painting accepts only regions of the selected number, so the selection has to move to
    // 1 before region 1 can be painted.
    m.selectedColor = 1;
    m.PaintNormal(m.regions[1]);
    // The completion flags are brought up to date after the painting and before they are asked
    // for.
    m.UpdateColorComplete();
    EXPECT_TRUE(m.AllColorsComplete());
    EXPECT_EQ(m.CountPaintedRegions(), 3);
    EXPECT_EQ(m.CountCompleteColors(), 2);

    m.ClearPicture();
    EXPECT_EQ(m.CountCompleteColors(), 0) << "no regions";
    EXPECT_EQ(m.colorCount, 2) << "the palette outlives the picture";
    m.ClearPalette();
    EXPECT_EQ(m.colorCount, 0);
    EXPECT_TRUE(m.colorComplete.empty());
}

TEST(PictureModelTest, AColourTooCloseToTheUnpaintedFillIsNotOfferedAndItsRegionsStartPainted)
{
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    constexpr uint32_t kPaper = 0xFFE6EBF0u;  // 240, 235, 230: 7.4 from white
    constexpr uint32_t kCream = 0xFFC8FFFFu;  // 255, 255, 200: far enough
    const struct
    {
        uint32_t colour;
        bool blank;
    } colours[] = {{kWhite, true}, {kRed, false}, {kPaper, true}, {kCream, false}, {0xFFFEFEFEu, true}};
    for (const auto& c : colours)
        EXPECT_EQ(IsBlankColor(c.colour), c.blank) << std::hex << c.colour;

    // File order: white, red, paper, cream, red; numbered by the whole palette.
    auto make = [&](bool freeMode) {
        PictureModel m;
        // The mode is set before the palette is built because it decides what goes in: the same
        // five regions give two colours in normal play and four in free colouring.
        m.freeMode = freeMode;
        m.regions = {Region({0, 0, 1, 1}, 0xFF000001u, kWhite, 0), Region({1, 0, 1, 1}, 0xFF000002u, kRed, 1),
                     Region({2, 0, 1, 1}, 0xFF000003u, kPaper, 2), Region({3, 0, 1, 1}, 0xFF000004u, kCream, 3),
                     Region({4, 0, 1, 1}, 0xFF000005u, kRed, 1)};
        m.BuildPalette();
        m.ResetPlay();
        m.UpdateColorComplete();
        m.loaded = true;
        return m;
    };
    PictureModel m = make(false);
    EXPECT_EQ(m.palette, (std::vector<uint32_t>{kRed, kCream}));
    EXPECT_EQ(m.colorCount, 2);
    // Numbers close up once the blank colours are left out: red moves from 1 to 0 and cream from 3
    // to 1, while white and paper lose theirs.
    const int numbers[] = {ColorRegion::kNoNumber, 0, ColorRegion::kNoNumber, 1, 0};
    const bool painted[] = {true, false, true, false, false};
    for (size_t i = 0; i < m.regions.size(); ++i) {
        EXPECT_EQ(m.regions[i].number, numbers[i]) << i;
        EXPECT_EQ(m.regions[i].painted, painted[i]) << i;
    }
    EXPECT_EQ(m.CountSelectedColorRegions(), 2);
    std::vector<ColorRegion*> hints;
    // The palette has only numbers 0 and 1, so no region carries 5 and the hints come from
    // whatever is unpainted. The blank regions start painted and so must not turn up among them.
    m.selectedColor = 5; // nothing of its own: every unpainted region
    ASSERT_TRUE(m.PickHintRegions(hints));
    for (const ColorRegion* r : hints)
        EXPECT_FALSE(r->blank);
    // Painting the rest finishes the picture.
    m.selectedColor = 0;
    m.PaintNormal(m.regions[1]);
    m.PaintNormal(m.regions[4]);
    m.selectedColor = 1;
    m.PaintNormal(m.regions[3]);
    m.UpdateColorComplete();
    EXPECT_TRUE(m.AllColorsComplete());

    // Progress saved before, with the blank regions unpainted, keeps them painted.
    TBufferBin old;
    // The saved form is the selected colour as a four-byte integer, then four bytes for each
    // region, the first being its painted flag. Here that makes 4 + 5 * 4 = 24 bytes, with each
    // flag at 0.
    old.WriteInt(1);
    for (size_t i = 0; i < m.regions.size(); ++i)
        for (int b = 0; b < 4; ++b)
            old.WriteByte(0);
    PictureModel loaded = make(false);
    ASSERT_TRUE(loaded.ReadProgress(old));
    EXPECT_TRUE(loaded.regions[0].painted);
    EXPECT_TRUE(loaded.regions[2].painted);
    EXPECT_FALSE(loaded.regions[1].painted);

    // Free colouring offers every colour and paints nothing in advance.
    PictureModel free = make(true);
    // White, red, paper and cream make four; the second red region adds no entry.
    EXPECT_EQ(free.colorCount, 4);
    for (const ColorRegion& r : free.regions)
        EXPECT_FALSE(r.painted);
}

// Region 2's rectangle covers the whole picture, yet no pixel has its key, so no case finds it. At
// (2, 0), for instance, both its rectangle and that of region 1 match, and the key decides for
// region 1.
TEST(PictureModelTest, RegionUnderAPixelNeedsItsRectangleAndItsKeyColour)
{
    PictureModel m = SmallModel();
    struct Case
    {
        int x, y, region;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 0, 1} /* alpha 128 still matches */, {3, 1, 1},
                 {-1, 0, -1}, {4, 0, -1}, {0, 2, -1}};
    for (const Case& c : cases) {
        ColorRegion* r = m.RegionAtPixel(c.x, c.y);
        // The region pointer points into the model's vector, so subtracting the vector's start
        // gives its index; -1 stands for no region.
        const int index = r ? static_cast<int>(r - m.regions.data()) : -1;
        EXPECT_EQ(index, c.region) << c.x << "," << c.y;
    }
    // The stored value keeps its own alpha, even though matching accepts it for the key
    // 0xFF000002.
    EXPECT_EQ(m.IdAt(3, 0), 0x80000002u);
    EXPECT_EQ(m.IdAt(9, 9), 0u);
    m.loaded = false;
    EXPECT_EQ(m.RegionAtPixel(0, 0), nullptr) << "nothing is found in a picture that did not load";
}

// In free mode a painted region shows the colour applied to it, and in normal mode its own paint
// colour. Switching the mode back therefore turns region 1 from blue to green without painting it
// again.
TEST(PictureModelTest, FreePaintingAndTheColourAPaintedRegionShows)
{
    PictureModel m = SmallModel();
    m.freeMode = true;
    m.freeColor = ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(m.PaintFree(m.regions[1]));
    EXPECT_FALSE(m.PaintFree(m.regions[1])) << "the same colour again changes no pixel";
    EXPECT_TRUE(m.regions[1].painted);
    EXPECT_EQ(m.PaintedColor(m.regions[1]), kBlue);
    m.freeMode = false;
    EXPECT_EQ(m.PaintedColor(m.regions[1]), kGreen);
}

TEST(PictureModelTest, ProgressBytesRoundTripAndRefuseAnotherSize)
{
    PictureModel m = SmallModel();
    m.selectedColor = 1;
    m.regions[1].painted = true;
    m.regions[1].appliedColor = ColorRGBA(1.0f, 0.5f, 0.25f, 1.0f);
    TBufferBin buffer;
    m.WriteProgress(buffer);
    // The integer comes lowest byte first, then flag, red, green and blue for each region.
    // Components are cut down, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75
    // gives 63. Regions without a paint carry white.
    EXPECT_EQ(buffer.Data(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 255, 255, 255, 1, 255, 127, 63, 0, 255, 255, 255}));
    ASSERT_EQ(buffer.Size(), m.ProgressSize());

    PictureModel back = SmallModel();
    ASSERT_TRUE(back.ReadProgress(buffer));
    EXPECT_EQ(back.selectedColor, 1);
    EXPECT_TRUE(back.regions[1].painted);
    EXPECT_FALSE(back.regions[0].painted);
    // A byte read and converted again must stay 127; a drift down to 126 would change the colour
    // with every save.
    EXPECT_EQ(ComponentToByte(back.regions[1].appliedColor.g), 127);

    TBufferBin shorter;
    // These 4 bytes fall short of the 16 that three regions need, so the read is refused and the
    // model keeps its selection.
    shorter.WriteInt(1);
    PictureModel untouched = SmallModel();
    EXPECT_FALSE(untouched.ReadProgress(shorter));
    EXPECT_EQ(untouched.selectedColor, 0);

    TBufferBin outside;
    // The size is right this time, 4 + 3 * 4 = 16 bytes, so only the selected colour 7 is out of
    // range. The read succeeds and replaces it.
    outside.WriteInt(7);
    for (int i = 0; i < 12; ++i)
        outside.WriteByte(0);
    PictureModel wrongColour = SmallModel();
    ASSERT_TRUE(wrongColour.ReadProgress(outside));
    EXPECT_EQ(wrongColour.selectedColor, 0) << "a selected colour outside the palette reads as 0";
}

TEST(PictureModelTest, HintsPreferTheSelectedColourAndShadesFollowTheBackground)
{
    PictureModel m = SmallModel();
    // A fixed seed makes choices drawn from rand the same on each run.
    std::srand(3);
    std::vector<ColorRegion*> hints;
    ASSERT_TRUE(m.PickHintRegions(hints));
    EXPECT_EQ(hints.size(), 2u);
    for (ColorRegion* r : hints)
        EXPECT_EQ(r->number, 0);
    // With both red regions painted, the selected colour 0 has nothing left to hint at, and the
    // pick moves on to the one unpainted region of another colour.
    for (ColorRegion& r : m.regions)
        r.painted = r.number == 0;
    hints.clear();
    ASSERT_TRUE(m.PickHintRegions(hints));
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0], &m.regions[1]);
    m.regions[1].painted = true;
    hints.clear();
    EXPECT_FALSE(m.PickHintRegions(hints));

    struct Case
    {
        float brightness, shade;
    } cases[] = {{0.0f, 1.0f}, {0.25f, 0.5f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
    // The expected shade is 1 - 2 * brightness, held at 0 from the middle on: 0.25 gives 0.5,
    // while 0.5 and 1.0 both give 0.
    for (const Case& c : cases) {
        m.SetBackgroundBrightness(c.brightness);
        EXPECT_FLOAT_EQ(m.regions[2].numberShade, c.shade) << c.brightness;
    }
}

TEST(PictureViewTest, ZoomLimitsFollowTheFitZoom)
{
    struct Case
    {
        int viewW, viewH, picW, picH;
        float fit, minZoom, maxZoom;
    } cases[] = {
        {400, 300, 1000, 600, 0.4f, 0.2f, 5.0f},  {100, 100, 1000, 1000, 0.1f, 0.1f, 5.0f},
        {800, 800, 100, 100, 8.0f, 2.5f, 8.0f},   {400, 300, 0, 0, 1.0f, 0.5f, 5.0f},
    };
    for (const Case& c : cases) {
        PictureView v;
        v.rect = PictureRect{0, 0, c.viewW, c.viewH};
        v.ComputeZoomLimits(c.picW, c.picH);
        EXPECT_FLOAT_EQ(v.fitZoom, c.fit) << c.picW;
        EXPECT_FLOAT_EQ(v.zoom, c.fit);
        EXPECT_FLOAT_EQ(v.minZoom, c.minZoom) << c.picW;
        EXPECT_FLOAT_EQ(v.maxZoom, c.maxZoom) << c.picW;
    }
}

TEST(PictureViewTest, NumbersFadeBelowTheFitZoom)
{
    PictureView v;
    v.rect = PictureRect{0, 0, 400, 300};
    v.ComputeZoomLimits(1000, 600); // fit 0.4, limits 0.2 .. 5
    EXPECT_FLOAT_EQ(v.NumberAlpha(), 1.0f);
    v.zoom = 5.0f;
    EXPECT_FLOAT_EQ(v.NumberAlpha(), 1.0f);
    v.zoom = 0.3f;
    // Here t is 0.1 / 4.8, about 0.021, and the alpha about 0.079. The curve would give only about
    // 0.145 at the fit zoom, where 1 is expected, so it holds strictly below that zoom. At the
    // lower limit t is 0 and the logarithm gives 0.
    const float t = (0.3f - 0.2f) / (5.0f - 0.2f);
    EXPECT_NEAR(v.NumberAlpha(), std::log(1.0f + 10.0f * t) / 2.4f, 1e-6);
    v.zoom = 0.2f;
    EXPECT_FLOAT_EQ(v.NumberAlpha(), 0.0f);
}

TEST(PictureViewTest, ScreenAndPictureMapOntoEachOtherWithPanAndDrag)
{
    PictureView v;
    v.rect = PictureRect{100, 50, 400, 300};
    v.ComputeZoomLimits(200, 100); // fit 2: the picture is 400 x 200 on screen
    v.Place(200, 100);
    // The picture fills the view's width, so its left edge is at 100; its height leaves 300 - 200
    // = 100 rows, half of them above, so its top is at 50 + 50 = 100.
    EXPECT_EQ(v.Origin().x, 100);
    EXPECT_EQ(v.Origin().y, 100);

    Point p;
    ASSERT_TRUE(v.ScreenToPicture(101, 101, p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    // One screen pixel left of the picture is -0.5 picture pixels, which has to round down to -1.
    // Cutting off the fraction would give 0 and hit the first column.
    ASSERT_TRUE(v.ScreenToPicture(99, 100, p));
    EXPECT_EQ(p.x, -1) << "left of the picture stays negative";
    EXPECT_EQ(v.ToScreen(PictureRect{10, 5, 3, 2}), (PictureRect{120, 110, 6, 4}));

    // A right-button move starts a pan; the drag shows at once and the
    // release commits it.
    v.Press(300, 200);
    EXPECT_FALSE(v.IsPanning());
    v.Move(2, 320, 190);
    EXPECT_TRUE(v.IsPanning());
    EXPECT_TRUE(v.HasDrag());
    EXPECT_EQ(v.DrawOffset().x, 20);
    EXPECT_EQ(v.DrawOffset().y, -10);
    // The drag counts in screen pixels and is added after scaling: 100 + 10 * 2 + 20 = 140.
    EXPECT_EQ(v.ToScreen(PictureRect{10, 5, 3, 2}).x, 140);
    ASSERT_TRUE(v.ScreenToPicture(101, 101, p));
    EXPECT_EQ(p.x, 0) << "the hit test uses the committed pan only";
    v.Release();
    EXPECT_FALSE(v.IsPanning());
    // The pan is kept in picture pixels, so the release divides the drag by the zoom: 20 / 2 = 10
    // and -10 / 2 = -5.
    EXPECT_EQ(v.Pan().x, 10);
    EXPECT_EQ(v.Pan().y, -5);
    // After the release the hit test follows the pan too: the picture's corner is now at (120,
    // 90), so (121, 91) falls in its first pixel.
    ASSERT_TRUE(v.ScreenToPicture(121, 91, p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);

    // A move outside the view or without a button drags nothing.
    v.Press(300, 200);
    v.Move(2, 320, 200);
    // The view ends at x = 500, so 600 is outside and the drag stays at 20. The other 20 in the
    // sum is the committed pan of 10 at zoom 2.
    v.Move(2, 600, 200);
    EXPECT_EQ(v.DrawOffset().x, 20 + 20);
    v.Move(0, 340, 200);
    EXPECT_EQ(v.DrawOffset().x, 20 + 20);
    v.Release();

    v.Reset(200, 100);
    EXPECT_EQ(v.Pan().x, 0);
    EXPECT_FLOAT_EQ(v.zoom, 2.0f);
    // Screen points are divided by the zoom, so a zoom of 0 has no answer and the call must return
    // false.
    v.zoom = 0.0f;
    EXPECT_FALSE(v.ScreenToPicture(0, 0, p));
}

} // namespace
