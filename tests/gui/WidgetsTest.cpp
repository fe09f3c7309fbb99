// Sliders, page indicators, image widgets, progress bars and text labels.
#include "gui/MyImage.h"
#include "gui/PageShower.h"
#include "gui/ProgressBar.h"
#include "gui/Slider.h"
#include "gui/TextWidgets.h"
#include "gui/fonts/FontTable.h"
#include "gui/support/GuiTestEnv.h"
#include "gui/ui/UIButtonRecords.h"
#include "gui/ui/UITextRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Turns each callback into a line of text, so a test can compare kind, id, value and order in one
// go. std::to_string prints a float with six decimals, which is why 50 reads as "50.000000" in the
// expected log.
class SliderLog : public TBaseSliderListener
{
public:
    void OnSliderChange(int id, float value, TBaseSlider*) override
    {
        log.push_back("change " + std::to_string(id) + " " + std::to_string(value));
    }
    void OnSliderRelease(int id, float value, TBaseSlider*) override
    {
        log.push_back("release " + std::to_string(id) + " " + std::to_string(value));
    }
    std::vector<std::string> log;
};

WindowMouseEvent At(int x, int y)
{
    WindowMouseEvent e;
    e.x = x;
    e.y = y;
    e.button = 1;
    return e;
}

class WidgetsTest : public ::testing::Test
{
protected:
    // A slider 200 wide with 10 units of margin on each side.
    TBaseSlider Slider()
    {
        TBaseSlider slider;
        TUIBaseSlider r;
        r.mImage = "gui/sliderback";
        r.mTumb = "gui/sliderthumb";
        r.mId = 3;
        r.mX = 100;
        r.mY = 50;
        slider.ApplyRecord(r);
        // Set after ApplyRecord, which takes the width from the back image (320 here). With 200
        // and a margin of 10 on each side, the thumb has 200 - 2 * 10 = 180 units to travel.
        slider.w = 200;
        slider.margin = 10;
        // The slider is returned by value but keeps pointing at the fixture's log, which outlives
        // the sliders local to a test body.
        slider.SetSliderListener(&sliderLog);
        return slider;
    }

    GuiTestEnv env;
    // GoogleTest builds a new fixture for each test, so this log starts empty every time.
    SliderLog sliderLog;
};

TEST_F(WidgetsTest, SliderTakesItsSizeFromTheBackImage)
{
    TBaseSlider slider;
    TUIBaseSlider r;
    r.mImage = "gui/sliderback";
    r.mTumb = "gui/sliderthumb";
    r.mValue = 0.7f;
    r.mXOffset = 24;
    slider.ApplyRecord(r);
    EXPECT_EQ(slider.GetWidth(), 320);
    EXPECT_EQ(slider.GetHeight(), 40);
    EXPECT_FLOAT_EQ(slider.GetPosition(), 0.7f);
}

TEST_F(WidgetsTest, SliderThumbSitsOnThePositionAndThePointerGivesThePosition)
{
    TBaseSlider slider = Slider();
    slider.SetPosition(0.5f);
    // The centre is the margin plus the position's share of the track: 10 + 0.5 * 180 = 100,
    // measured from the widget's left edge.
    EXPECT_EQ(slider.ThumbCentre(), 100);
    // The reverse mapping is (px - 10) / 180, clamped to 0..1. So 55 gives 45 / 180 = 0.25, while
    // -40 and 300 lie beyond the track and stop at its ends.
    const struct
    {
        int px;
        float position;
    } cases[] = {{10, 0.0f}, {-40, 0.0f}, {100, 0.5f}, {55, 0.25f}, {190, 1.0f}, {300, 1.0f}};
    for (const auto& c : cases) {
        slider.OnMouseDrag(At(c.px, 5));
        EXPECT_FLOAT_EQ(slider.GetPosition(), c.position) << c.px;
    }
    slider.OnMouseDown(At(55, 5));
    EXPECT_FLOAT_EQ(slider.GetPosition(), 0.25f);
}

TEST_F(WidgetsTest, SliderDrawsItsThumbAtThePosition)
{
    TBaseSlider slider = Slider();
    slider.SetPosition(0.5f);
    slider.DrawSelf();
    // The thumb is yellow; the track under it is cream.
    const uint32_t p = env.Canvas().At(100 + 100, 50 + 20);
    EXPECT_GT(HeadlessCanvas::Red(p), 200);
    EXPECT_GT(HeadlessCanvas::Green(p), 150);
    EXPECT_LT(HeadlessCanvas::Blue(p), 160);
    // The widget is 40 high and starts at y 50, so it ends at 90; this looks at 95.
    EXPECT_FALSE(env.Canvas().Lit(100 + 100, 50 + 45)) << "nothing below the widget";
}

TEST_F(WidgetsTest, SliderTellsChangesOnlyWhenThePositionMovesAndAlwaysOnRelease)
{
    TBaseSlider slider = Slider();
    slider.SetRange(0.0f, 100.0f);
    // The press moves the position to 0.25 without telling the listener, and the drag to the same
    // spot adds nothing, so the log is still empty below. The value is 0.25 of the range 0..100,
    // that is 25.
    slider.OnMouseDown(At(55, 5));
    slider.OnMouseDrag(At(55, 5));
    EXPECT_TRUE(sliderLog.log.empty());
    EXPECT_FLOAT_EQ(slider.GetValue(), 25.0f);
    slider.OnMouseDrag(At(100, 5));
    slider.OnMouseUp(At(100, 5));
    // One drag and one mouse-up give three entries. A listener therefore has to accept the same
    // value being reported as changed twice in a row before the release arrives.
    EXPECT_EQ(sliderLog.log, (std::vector<std::string>{"change 3 50.000000", "change 3 50.000000",
                                                       "release 3 50.000000"}));
}

TEST_F(WidgetsTest, SliderWithoutATrackKeepsItsPosition)
{
    TBaseSlider slider = Slider();
    // The track length becomes 20 - 2 * 10 = 0, which can't serve as a divisor when a pointer is
    // turned into a position. Press and drag must leave 0.4 alone and stay silent, and drawing
    // must still return.
    slider.w = 20; // no room between the margins
    slider.SetPosition(0.4f);
    slider.OnMouseDown(At(15, 5));
    slider.OnMouseDrag(At(5, 5));
    EXPECT_FLOAT_EQ(slider.GetPosition(), 0.4f);
    EXPECT_TRUE(sliderLog.log.empty());
    slider.DrawSelf();
}

TEST_F(WidgetsTest, PageIndicatorSpreadsItsPointsAndSelectsByClick)
{
    TUIMyButton r;
    r.mImage = "gui/pagedots";
    r.mW = 200;
    r.mH = 28;
    TPointPageShower pages;
    pages.ApplyRecord(r);
    pages.SetPageCount(5);
    pages.LayoutPoints();
    ASSERT_EQ(pages.points.size(), 5u);
    // Each of the 5 pages gets 200 / 5 = 40 units and its point sits in the middle of them: 40 * i
    // + 20. Vertically the points are at half the height, 28 / 2 = 14.
    const int xs[] = {20, 60, 100, 140, 180};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pages.points[i].x, xs[i]);
        EXPECT_EQ(pages.points[i].y, 14);
    }
    // The dots image is 56 wide: each point takes 28 around its centre.
    EXPECT_EQ(pages.PageAt(60, 14), 1);
    // 40 is 20 units away from the centres at 20 and 60, but a point reaches just 14 to either
    // side.
    EXPECT_EQ(pages.PageAt(40, 14), -1) << "between two points";
    pages.OnMouseUp(At(140, 10));
    EXPECT_EQ(pages.currentPage, 3);
    // A click that hits no point must leave the current page as it was, not store the -1 that
    // PageAt returns.
    pages.OnMouseUp(At(40, 10));
    EXPECT_EQ(pages.currentPage, 3);
}

TEST_F(WidgetsTest, PageIndicatorAsksItsListenerAndStillTellsTheWindowListener)
{
    // Both listeners are declared before the widget, so they are destroyed after it and the
    // addresses it holds stay valid.
    struct NoPaging : TPointPageShowerListener
    {
        bool CanChangePage() override { return false; }
    } noPaging;
    struct Ups : TMyWindowListener
    {
        void OnWindowMouseUp(TMyWindow*, const WindowMouseEvent&) override { ++count; }
        int count = 0;
    } ups;
    TUIMyButton r;
    r.mImage = "gui/pagedots";
    r.mW = 200;
    r.mH = 28;
    TPointPageShower pages;
    pages.ApplyRecord(r);
    pages.SetPageListener(&noPaging);
    pages.SetListener(&ups);
    pages.SetPageCount(5);
    pages.LayoutPoints();
    // This would select page 3, as in the test above. The page listener's refusal keeps page 0,
    // yet the window listener still has to hear of the mouse-up.
    pages.OnMouseUp(At(140, 10));
    EXPECT_EQ(pages.currentPage, 0);
    EXPECT_EQ(ups.count, 1);
}

// With no page count set there is nothing to divide the width by. Layout must yield an empty list,
// and hit test, click and drawing must all cope with it.
TEST_F(WidgetsTest, PageIndicatorWithoutPagesHasNoPoints)
{
    TPointPageShower pages;
    pages.w = 200;
    pages.h = 20;
    pages.LayoutPoints();
    EXPECT_TRUE(pages.points.empty());
    EXPECT_EQ(pages.PageAt(100, 10), -1);
    pages.OnMouseUp(At(100, 10));
    pages.DrawSelf();
}

TEST_F(WidgetsTest, FitModeImageScalesIntoItsRectangle)
{
    TUIMyImage r;
    r.mImage = "gui/sliderback"; // 320 x 40
    r.mW = 160;
    r.mH = 80;
    r.mDrawMode = 1;
    r.mX = 10;
    r.mY = 20;
    TMyImage image;
    image.ApplyRecord(r);
    image.DrawSelf();
    // The smaller of the two ratios wins, so the whole image fits: min(160 / 320, 80 / 40) = 0.5.
    // The scaled image is 160 x 20, which leaves nothing to centre across and (80 - 20) / 2 = 30
    // above it.
    EXPECT_FLOAT_EQ(image.mainImage.GetScaleX(), 0.5f);
    EXPECT_EQ(image.fitX, 0);
    EXPECT_EQ(image.fitY, 30);
    // The image covers rows 30 to 50 of the widget. Row 40 is inside that band and row 10 is in
    // the empty strip above it.
    EXPECT_TRUE(env.Canvas().Lit(10 + 80, 20 + 30 + 10));
    EXPECT_FALSE(env.Canvas().Lit(10 + 80, 20 + 10));
}

TEST_F(WidgetsTest, FitModeImageWithoutAnImageDrawsNothing)
{
    TUIMyImage r;
    r.mW = 160;
    r.mH = 80;
    r.mDrawMode = 1;
    TMyImage image;
    image.ApplyRecord(r);
    image.DrawSelf();
    EXPECT_EQ(image.GetWidth(), 160);
    EXPECT_EQ(image.fitX, 0);
    EXPECT_EQ(image.fitY, 0);
    // Fitting divides by the image size, which is zero here. A NaN scale would pass unnoticed
    // through later arithmetic, so it is checked by itself.
    EXPECT_FALSE(std::isnan(image.mainImage.GetScaleX()));
}

TEST_F(WidgetsTest, ImageWithoutASizeTakesTheImageSizeAndItsExtraRectangle)
{
    TUIMyImage r;
    r.mImage = "gui/sliderthumb"; // 36 x 40
    r.mVR = UIRect{0, 0, 4, 6};
    TMyImage image;
    image.ApplyRecord(r);
    // The last two numbers of the extra rectangle are added to the image size: 36 + 4 = 40 and 40
    // + 6 = 46.
    EXPECT_EQ(image.GetWidth(), 40);
    EXPECT_EQ(image.GetHeight(), 46);
}

// An image widget is drawn, not hit-tested by its alpha: its main image
// keeps the alpha map only when its record asks ("needcache"), and keeps the
// colour map when the loader around it asks (the colour pickers); its second
// and checked images keep neither.
TEST_F(WidgetsTest, ImageWidgetsKeepOnlyTheMapsAskedFor)
{
    for (const bool needCache : {false, true}) {
        for (const bool colours : {false, true}) {
            SCOPED_TRACE(std::string(needCache ? "needcache" : "drawn only") + (colours ? ", colours read" : ""));
            TUIMyImage r;
            r.mImage = "gui/sliderthumb";
            r.mImage2 = "gui/sliderback";
            r.mImageChecked = "gui/checkbox";
            r.mNeedCache = needCache;
            TMyImage image;
            {
                // Passes the current alpha setting through unchanged and sets the colour one for
                // this block alone. ApplyRecord must run inside the block to be affected by it;
                // the checks at the end of the loop body confirm that both settings are off again
                // afterwards.
                ScopedTextureMaps maps(KeepAlphaMap(), colours);
                image.ApplyRecord(r);
            }
            ASSERT_TRUE(image.mainImage.GetTexture());
            EXPECT_EQ(image.mainImage.GetTexture()->HasAlphaMap(), needCache);
            EXPECT_EQ(image.mainImage.GetTexture()->HasColorMap(), colours);
            for (const StaticImage* drawn : {&image.secondImage, &image.checkedImage}) {
                ASSERT_TRUE(drawn->GetTexture());
                EXPECT_FALSE(drawn->GetTexture()->HasAlphaMap());
                EXPECT_FALSE(drawn->GetTexture()->HasColorMap());
            }
            EXPECT_FALSE(KeepAlphaMap());
            EXPECT_FALSE(KeepColorMap());
        }
    }
}

// Builds the bar under the given parent. The tests advance it through parent.Update and never
// delete the returned pointer themselves.
TProgressBarComplete* ProgressBar(TMyWindow* parent)
{
    TUIProgressBarComplete r;
    r.mBack = "gui/progressback";
    r.mTumb = "gui/progressbar";
    r.mMiddleWidth = 280;
    r.mBackOffX = -4;
    r.mBackOffY = -4;
    r.mX = 100;
    r.mY = 300;
    r.mSound = "colorcomplete";
    return CreateProgressBarComplete(r, parent);
}

TEST_F(WidgetsTest, ProgressBarBoxesAndFill)
{
    TMyWindow parent;
    TProgressBarComplete* bar = ProgressBar(&parent);
    EXPECT_EQ(bar->startBox.w, 28);
    EXPECT_EQ(bar->fillBox.x, 28);
    EXPECT_EQ(bar->fillBox.w, 280);
    // The three boxes lie side by side: the start takes 0 to 28, the fill 28 to 28 + 280 = 308,
    // and the end begins there.
    EXPECT_EQ(bar->endBox.x, 308);
    EXPECT_EQ(bar->FillWidth(), 0);
    // The bar moves to one half over one second. After 0.5 s it stands at 0.25, and 0.25 * 280 =
    // 70; after the full second it is 0.5 * 280 = 140.
    bar->SetProgress(0.5f, 1.0f);
    parent.Update(0.5f);
    EXPECT_EQ(bar->FillWidth(), 70);
    parent.Update(0.5f);
    EXPECT_EQ(bar->FillWidth(), 140);
    bar->DrawSelf();
    // Teal inside the bar at the start of the fill and dark plum of the back
    // well past its end.
    const uint32_t filled = env.Canvas().At(100 + 28 + 100, 300 + 8);
    EXPECT_GT(HeadlessCanvas::Green(filled), HeadlessCanvas::Red(filled));
    // The fill ends at 28 + 140 = 168 inside the bar, so 320 is well beyond it.
    const uint32_t empty = env.Canvas().At(100 + 320, 300 + 14);
    EXPECT_GT(HeadlessCanvas::Blue(empty), HeadlessCanvas::Green(empty));
}

TEST_F(WidgetsTest, ProgressBarCompletesOnceAndNeverDividesByZero)
{
    TMyWindow parent;
    TProgressBarComplete* bar = ProgressBar(&parent);
    bar->SetProgress(1.0f);
    parent.Update(0.016f);
    parent.Update(0.016f);
    EXPECT_EQ(bar->state, TProgressBarComplete::kComplete);
    // The second update finds the bar already complete and must not play the sound again.
    EXPECT_EQ(std::count(env.sounds.begin(), env.sounds.end(), "colorcomplete"), 1);
    // The fill is a share of the maximum, so a maximum of zero has to be caught and give an empty
    // bar.
    bar->maximum = 0.0f;
    EXPECT_EQ(bar->FillWidth(), 0);
    bar->DrawSelf();
}

// ---- text -------------------------------------------------------------------

class TextTest : public WidgetsTest
{
protected:
    TSimpleTextImage Label(const std::string& text)
    {
        TSimpleTextImage label;
        label.SetFont("default");
        label.SetText(text);
        return label;
    }
    // Distance from the top of one line to the top of the next. It dereferences the font, so the
    // caller must make sure that one was found.
    int Step(TSimpleTextImage& l) { return l.GetFont()->GetHeight() + l.GetFont()->GetLineSpacingOffset(); }
};

TEST_F(TextTest, WrappingBreaksAtSpacesInsideWordsAndAtLineFeeds)
{
    TSimpleTextImage l = Label("");
    ASSERT_NE(l.GetFont(), nullptr);
    const int one = l.MeasureWrapped(1000, u"abc def");
    const int step = Step(l);
    // Expected height is one line plus a step for each further line, so three lines are one + 2 *
    // step. The odd cases are a word too wide for its line, which is split, an empty line between
    // two line feeds, which counts, a run of spaces, which adds no line, and a single letter wider
    // than the limit, which still takes one line instead of looping forever.
    const struct
    {
        const char16_t* text;
        int width;
        int lines;
    } cases[] = {
        {u"abc def", 1000, 1},   {u"abc def", 45, 2},        {u"abc def ghi", 45, 3},
        {u"abcdefghij", 30, 5}, {u"abc\ndef", 1000, 2},     {u"abc\n\ndef", 1000, 3},
        {u"W", 1, 1},            {u"abc   def", 45, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(l.MeasureWrapped(c.width, c.text), one + (c.lines - 1) * step)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).size() << " w" << c.width;
}

TEST_F(TextTest, CentredTextWiderThanItsWidgetStartsLeftOfIt)
{
    TSimpleTextImage l = Label("Colour every region");
    l.x = 600;
    l.y = 100;
    l.w = 20;
    l.h = 30;
    l.DrawSelf();
    bool litLeft = false;
    // The text is centred on x 610, the middle of a 20 wide widget at 600, so about half of it
    // must fall left of 600. The flag ends both loops at the first lit pixel.
    for (int x = 450; x < 600 && !litLeft; ++x)
        for (int y = 100; y < 130 && !litLeft; ++y)
            litLeft = env.Canvas().Lit(x, y);
    EXPECT_TRUE(litLeft);
}

TEST_F(TextTest, KeysGoThroughTheTextTable)
{
    TSimpleTextImage l = Label("x");
    l.SetTextKey("no_such_key");
    // A key that the table lacks is shown as the text itself.
    EXPECT_EQ(l.text, u"no_such_key");
    l.ClearTextKey();
    EXPECT_TRUE(l.text.empty());
    l.SetText("Zoë");
    // The narrow string is decoded and not widened byte by byte: the last letter takes two bytes
    // in UTF-8 but one char16_t here.
    EXPECT_EQ(l.text, u"Zoë");
    // An unknown name drops the font set before, so drawing has to cope with a null font.
    l.SetFont("missing");
    EXPECT_EQ(l.GetFont(), nullptr);
    l.DrawSelf();
}

TEST_F(TextTest, TextRecordPlacesByItsAnchors)
{
    TUIImageText r;
    r.mFont = "default";
    r.mText = "Hello";
    r.mX = 683;
    r.mY = 100;
    r.mW = 301;
    r.mH = 40;
    r.mHAlign = 0;
    r.mWrapped = true;
    r.mColor = ColorRGBA(1, 0, 0, 1);
    r.mOverColor = ColorRGBA(0, 1, 0, 1);
    TMyWindow parent;
    TSimpleTextImage* l = CreateSimpleTextImage(r, &parent);
    // The record's x is the middle of the text box. Half of 301 is 150 in integer division, which
    // puts the left edge at 533.
    EXPECT_EQ(l->GetX(), 683 - 150);
    EXPECT_TRUE(l->wrap);
    EXPECT_EQ(l->CurrentARGB(), 0xFFFF0000u);
    l->hover = true;
    EXPECT_EQ(l->CurrentARGB(), 0xFF00FF00u);
    parent.alpha = 0.5f;
    // The parent's alpha scales the text's own, and the result is cut off, not rounded: 0.5 * 255
    // = 127.5 becomes 127.
    EXPECT_EQ(l->CurrentARGB() >> 24, 127u);
}

TEST_F(TextTest, SelectedEntryKeepsItsColourOnHover)
{
    TUITextSelected r;
    r.mFont = "default";
    r.mColor = ColorRGBA(1, 1, 1, 1);
    r.mItemOverColor = ColorRGBA(1, 0, 0, 1);
    TSimpleTextSelected entry;
    entry.ApplySelectedRecord(r);
    entry.OnMouseEnter();
    EXPECT_EQ(entry.CurrentARGB(), 0xFFFF0000u);
    entry.OnMouseLeave();
    EXPECT_EQ(entry.CurrentARGB(), 0xFFFFFFFFu);
    // Selection has to win over hovering. Both flags are set and the enter call is repeated, and
    // the colour must still be the plain white one.
    entry.selected = true;
    entry.hover = true;
    entry.OnMouseEnter();
    EXPECT_EQ(entry.CurrentARGB(), 0xFFFFFFFFu);
}

} // namespace
