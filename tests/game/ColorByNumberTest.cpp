/*
 * Drives a 40 x 30 pixel picture through loading, clicking, panning, saving and drawing, and
 * checks the model, the texture, the window, the listener and the files on disk. Regions 0 and 2
 * are red and region 1 is green, with a black line in column 19 between region 0 and the others. A
 * mouse event goes through the hit test to a region, painting changes model and texture, and the
 * progress file carries the result into the next Load. Several tests delete that file first, so
 * that its existence tells whether an action saved.
 */
#include "PictureFixture.h"

#include "engine/app/EngineGlobals.h"
#include "engine/files/Files.h"
#include "engine/images/Renderer.h"
#include "game/PictureColors.h"
#include "game/PicturePreview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool SameRgb(const Rgba8& a, const Rgba8& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// A file that can't be opened gives an empty vector, so a missing file and an empty one look alike
// here.
std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// The fixture's view shows the picture at zoom 10, so the fit zoom is also the maximum, and the
// minimum stops at 2.5 although half the fit would be 5.
TEST_F(SmallPictureTest, LoadBuildsRegionsPaletteAndFitZoom)
{
    ASSERT_TRUE(Load());
    ASSERT_TRUE(pic.IsLoaded());
    ASSERT_EQ(pic.Model().regions.size(), 3u);
    EXPECT_EQ(pic.Model().colorCount, 2);
    EXPECT_EQ(pic.Model().palette[0], PackColor(ColorRGBA(200 / 255.0f, 0, 0, 1)));
    EXPECT_EQ(pic.Model().palette[1], PackColor(ColorRGBA(0, 200 / 255.0f, 0, 1)));
    EXPECT_EQ(pic.Model().selectedColor, 0);
    EXPECT_FLOAT_EQ(pic.View().fitZoom, 10.0f);
    EXPECT_FLOAT_EQ(pic.View().maxZoom, 10.0f);
    EXPECT_FLOAT_EQ(pic.View().minZoom, 2.5f);
    EXPECT_EQ(pic.GetOrigin().x, 100);
    EXPECT_EQ(pic.GetOrigin().y, 100);
    // The selected colour's regions show the net (one of its two greys), the
    // others white, the line and the white pixel transparent, the
    // half-transparent key pixel too.
    const Rgba8 net = TexturePixel(5, 5);
    EXPECT_EQ(net.a, 255);
    // Equal channels below 245 are enough to tell either grey of the net from the white of an
    // unselected region.
    EXPECT_TRUE(net.r == net.g && net.g == net.b && net.r < 245) << int(net.r);
    EXPECT_EQ(TexturePixel(30, 5).a, 255);
    EXPECT_TRUE(SameRgb(TexturePixel(30, 5), Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(TexturePixel(19, 5).a, 0);
    EXPECT_EQ(TexturePixel(39, 29).a, 0);
    EXPECT_EQ(TexturePixel(2, 2).a, 0);
    EXPECT_FALSE(pic.AllColorsComplete());
    EXPECT_EQ(pic.CountCompleteColors(), 0);
}

// The fit zoom is the smaller of view width / 40 and view height / 30. The maximum is the larger
// of the fit and 5, and the minimum is half the fit kept within 0.1 and 2.5: a fit of 8 gives 4,
// cut to 2.5.
TEST_F(SmallPictureTest, ZoomLimitsFollowTheFitZoom)
{
    struct Case
    {
        PictureRect view;
        float fit, max, min;
    } cases[] = {
        {{0, 0, 16, 12}, 0.4f, 5.0f, 0.2f},  // small fit: the least minimum is half of it
        {{0, 0, 4, 3}, 0.1f, 5.0f, 0.1f},    // never below 0.1
        {{0, 0, 320, 240}, 8.0f, 8.0f, 2.5f}, // large fit raises the maximum
        {{0, 0, 400, 30}, 1.0f, 5.0f, 0.5f},  // the narrower side decides
    };
    for (const Case& c : cases) {
        pic.SetViewRect(c.view);
        ASSERT_TRUE(Load());
        EXPECT_FLOAT_EQ(pic.View().fitZoom, c.fit) << c.view.w << "x" << c.view.h;
        EXPECT_FLOAT_EQ(pic.View().zoom, c.fit);
        EXPECT_FLOAT_EQ(pic.View().maxZoom, c.max);
        EXPECT_FLOAT_EQ(pic.View().minZoom, c.min);
    }
}

// At zoom 10 with the picture at (100, 100), a window x maps to column (x - 100) / 10: 285 is
// column 18, the last of region 0, and 295 is column 19, the line. The key colour of that pixel
// then names the region.
TEST_F(SmallPictureTest, HitTestsByKeyColour)
{
    ASSERT_TRUE(Load());
    struct Case
    {
        int x, y;
        int region; // -1 none
    } cases[] = {
        {105, 105, 0},  // pixel (0, 0)
        {100 + 185, 395, 0},
        {100 + 195, 105, -1}, // the black line
        {100 + 205, 105, 1},
        {100 + 395, 245, 1},
        {100 + 395, 255, 2},
        {100 + 395, 395, -1}, // the white pixel
        {100 + 25, 125, 0},   // the half-transparent key pixel still matches
        {99, 105, -1},        // left of the picture
        {505, 105, -1},       // right of it
        {105, 99, -1},
        {105, 401, -1},
    };
    // The points just outside matter: 99 lies at offset -1, which a division that rounds towards
    // zero would turn into column 0 and so into region 0, and 401 lies in row 30, one past the
    // last.
    for (const Case& c : cases) {
        WindowMouseEvent e;
        e.x = c.x;
        e.y = c.y;
        ColorRegion* r = pic.RegionAt(e);
        const int index = r ? static_cast<int>(r - pic.Model().regions.data()) : -1;
        EXPECT_EQ(index, c.region) << c.x << "," << c.y;
    }
    Point p;
    WindowMouseEvent e;
    e.x = 100 + 205;
    e.y = 100 + 37;
    pic.RegionAt(e, &p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 3);
}

TEST_F(SmallPictureTest, RightColourPaintsAndSaves)
{
    ASSERT_TRUE(Load());
    Click(5, 5);
    EXPECT_TRUE(pic.Model().regions[0].painted);
    ASSERT_EQ(listener.filled.size(), 1u);
    EXPECT_EQ(listener.filled[0], &pic.Model().regions[0]);
    EXPECT_TRUE(SameRgb(TexturePixel(5, 5), kRed));
    EXPECT_EQ(TexturePixel(5, 5).a, 255);
    // Only the region's own pixels: the line and the other regions stay.
    EXPECT_EQ(TexturePixel(19, 5).a, 0);
    EXPECT_TRUE(SameRgb(TexturePixel(30, 5), Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(pic.Model().mistakes, 0);
    EXPECT_TRUE(listener.wrong.empty());
    EXPECT_TRUE(gSoundsPlayed.empty());
    const std::vector<char> bytes = ReadBytes(ProgressFile());
    // Four bytes for the selected colour, then four for each region, 16 in all. Byte 4 is
    // therefore region 0's painted flag and byte 8 region 1's.
    ASSERT_EQ(bytes.size(), 4u + 3 * 4u);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[8], 0);

    Click(25, 20); // region 2, also red
    EXPECT_TRUE(pic.Model().regions[2].painted);
    EXPECT_EQ(pic.CountCompleteColors(), 1);
    EXPECT_TRUE(pic.Model().colorComplete[0]);
    EXPECT_FALSE(pic.AllColorsComplete());
    pic.HighlightColor(0, 1);
    pic.SetSelectedColor(1);
    Click(25, 5);
    EXPECT_TRUE(pic.AllColorsComplete());
    EXPECT_EQ(pic.CountPaintedRegions(), 3);
}

TEST_F(SmallPictureTest, WrongColourIsAMistakeAndChangesNothing)
{
    ASSERT_TRUE(Load());
    fs::remove(ProgressFile());
    Click(25, 5); // green region while red is selected
    EXPECT_FALSE(pic.Model().regions[1].painted);
    EXPECT_EQ(pic.Model().mistakes, 1);
    ASSERT_EQ(listener.wrong.size(), 1u);
    EXPECT_EQ(listener.wrong[0], &pic.Model().regions[1]);
    EXPECT_TRUE(listener.filled.empty());
    ASSERT_EQ(gSoundsPlayed.size(), 1u);
    EXPECT_EQ(gSoundsPlayed[0], "wrongcolor");
    EXPECT_TRUE(SameRgb(TexturePixel(25, 5), Rgba8{255, 255, 255, 255}));
    EXPECT_TRUE(fs::exists(ProgressFile())) << "a release always rewrites the progress";

    // A painted region ignores clicks: no paint, no mistake.
    Click(5, 5);
    Click(5, 5);
    EXPECT_EQ(listener.filled.size(), 1u);
    EXPECT_EQ(pic.Model().mistakes, 1);
    // Clicks on lines and outside the picture are no mistakes either.
    Click(19, 5);
    pic.OnMouseUp(WindowMouseEvent{50, 50, 50, 50, 1, 0});
    EXPECT_EQ(pic.Model().mistakes, 1);
    // A reload starts the count again.
    ASSERT_TRUE(Load());
    EXPECT_EQ(pic.Model().mistakes, 0);
}

// Unlike a click, a drag over a region of another colour is no mistake and makes no sound, so a
// stroke may cross it on its way to matching regions.
TEST_F(SmallPictureTest, DragPaintsOnlyMatchingRegionsSilently)
{
    ASSERT_TRUE(Load());
    pic.OnMouseDown(At(5, 5));
    pic.OnLeftDrag(At(25, 5));  // wrong colour: passed over
    pic.OnLeftDrag(At(25, 20)); // red: painted
    pic.OnLeftDrag(At(5, 5));
    EXPECT_FALSE(pic.Model().regions[1].painted);
    EXPECT_TRUE(pic.Model().regions[0].painted);
    EXPECT_TRUE(pic.Model().regions[2].painted);
    EXPECT_EQ(listener.filled.size(), 2u);
    EXPECT_EQ(pic.Model().mistakes, 0);
    EXPECT_TRUE(gSoundsPlayed.empty());
    // The picture going away with the button still held keeps the stroke.
    ASSERT_TRUE(Load());
    EXPECT_TRUE(pic.Model().regions[0].painted);
    EXPECT_TRUE(pic.Model().regions[2].painted);
    EXPECT_FALSE(pic.Model().regions[1].painted);
    // A right-button drag does not paint.
    fs::remove(ProgressFile());
    ASSERT_TRUE(Load());
    ASSERT_FALSE(pic.Model().regions[0].painted);
    pic.OnLeftDrag(At(5, 5, 2));
    EXPECT_FALSE(pic.Model().regions[0].painted);
}

// Free mode doesn't compare the region with the selected colour, so there are no mistakes, and a
// painted region may be painted again. Its progress has a file of its own.
TEST_F(SmallPictureTest, FreeModePaintsAnyRegionWithTheFreeColour)
{
    pic.SetFreeMode(true);
    ASSERT_TRUE(Load());
    // Unpainted regions show the grey of their colour: int(200 x 0.3) = 60.
    EXPECT_TRUE(SameRgb(TexturePixel(5, 5), Rgba8{60, 60, 60, 255}));
    // The grey is weighted by channel: 200 of green gives 117 where 200 of red gives 60.
    EXPECT_TRUE(SameRgb(TexturePixel(25, 5), Rgba8{117, 117, 117, 255}));
    pic.SetFreeColor(ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f));
    Click(25, 5);
    EXPECT_TRUE(pic.Model().regions[1].painted);
    EXPECT_TRUE(SameRgb(TexturePixel(25, 5), Rgba8{0, 0, 255, 255}));
    Click(25, 5); // the same colour again still counts as filled
    EXPECT_EQ(listener.filled.size(), 2u);
    EXPECT_EQ(pic.Model().mistakes, 0);
    EXPECT_TRUE(fs::exists(ProgressFile("pic", true)));
    EXPECT_FALSE(fs::exists(ProgressFile("pic", false)));

    // Right click without moving on a painted region picks its colour.
    Click(25, 5, 2);
    ASSERT_EQ(listener.picked.size(), 1u);
    EXPECT_EQ(listener.picked[0], &pic.Model().regions[1]);
    Click(5, 5, 2); // unpainted: nothing
    EXPECT_EQ(listener.picked.size(), 1u);

    // The free progress comes back in the free mode only.
    ASSERT_TRUE(Load());
    EXPECT_TRUE(pic.Model().regions[1].painted);
    EXPECT_TRUE(SameRgb(TexturePixel(25, 5), Rgba8{0, 0, 255, 255}));
    pic.SetFreeMode(false);
    ASSERT_TRUE(Load());
    EXPECT_FALSE(pic.Model().regions[1].painted);
}

// The pan is kept in picture pixels: 50 and 20 window pixels at zoom 10 give 5 and 2.
TEST_F(SmallPictureTest, RightButtonMovePansAndTheReleaseOnlyEndsThePan)
{
    ASSERT_TRUE(Load());
    fs::remove(ProgressFile());
    WindowMouseEvent press = At(5, 5, 2);
    pic.OnMouseDown(press);
    WindowMouseEvent move = press;
    move.x += 50;
    move.y += 20;
    pic.OnMouseMove(move);
    // The release comes with the left button's number over red region 0, which would paint as a
    // plain click. That it doesn't shows that the pan in progress decides, not the button.
    move.button = 1;
    pic.OnMouseUp(move);
    EXPECT_EQ(pic.GetPan().x, 5);
    EXPECT_EQ(pic.GetPan().y, 2);
    EXPECT_FALSE(pic.Model().regions[0].painted) << "the end of a pan paints nothing";
    EXPECT_FALSE(fs::exists(ProgressFile())) << "nor saves";
    // The picture moved with the pan: the hit test follows.
    WindowMouseEvent e;
    // Window x 155 less the origin 100 and the pan's 50 leaves 5, which is column 0 again.
    e.x = 105 + 50;
    e.y = 105 + 20;
    Point p;
    EXPECT_EQ(pic.RegionAt(e, &p), &pic.Model().regions[0]);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    // A right-button move however small also stops a colour pick.
    pic.SetFreeMode(true);
    ASSERT_TRUE(Load());
    Click(25, 5);
    WindowMouseEvent r = At(25, 5, 2);
    pic.OnMouseDown(r);
    pic.OnMouseMove(r);
    pic.OnMouseUp(r);
    EXPECT_TRUE(listener.picked.empty());
    pic.ResetView();
    EXPECT_EQ(pic.GetPan().x, 0);
    EXPECT_FLOAT_EQ(pic.View().zoom, pic.View().fitZoom);
}

// With red selected, the candidates are the unpainted red regions. When none is left, the search
// widens to the unpainted regions of other colours, and it returns false once nothing is
// unpainted.
TEST_F(SmallPictureTest, HintCandidatesPreferTheSelectedColour)
{
    ASSERT_TRUE(Load());
    std::vector<ColorRegion*> hints;
    EXPECT_TRUE(pic.PickHintRegions(hints));
    ASSERT_EQ(hints.size(), 2u);
    for (ColorRegion* r : hints)
        EXPECT_EQ(r->number, 0);
    Click(5, 5);
    Click(25, 20);
    hints.clear();
    EXPECT_TRUE(pic.PickHintRegions(hints)) << "no red left: every unpainted region";
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0], &pic.Model().regions[1]);
    pic.SetSelectedColor(1);
    Click(25, 5);
    hints.clear();
    EXPECT_FALSE(pic.PickHintRegions(hints));
    EXPECT_TRUE(hints.empty());
}

TEST_F(SmallPictureTest, ProgressRoundTripAndMismatchedFiles)
{
    ASSERT_TRUE(Load());
    Click(25, 20);
    pic.HighlightColor(0, 1);
    pic.SetSelectedColor(1);
    Click(25, 5); // saves with colour 1 selected
    ASSERT_TRUE(Load());
    EXPECT_EQ(pic.Model().selectedColor, 1);
    EXPECT_FALSE(pic.Model().regions[0].painted);
    EXPECT_TRUE(pic.Model().regions[1].painted);
    EXPECT_TRUE(pic.Model().regions[2].painted);
    EXPECT_TRUE(SameRgb(TexturePixel(25, 20), kRed));
    EXPECT_TRUE(SameRgb(TexturePixel(25, 5), kGreen));
    EXPECT_TRUE(pic.Model().colorComplete[1]);

    const std::vector<char> good = ReadBytes(ProgressFile());
    struct Case
    {
        const char* what;
        size_t size;
    } cases[] = {{"shorter", good.size() - 4}, {"longer", good.size() + 4}, {"empty", 0}, {"selection only", 4}};
    int kept = 0;
    for (const Case& c : cases) {
        // A good file has 16 bytes; these have 12, 20, 0 and 4. They are filled with ones, so a
        // reader that ignored the size would find painted regions, and a count of 0 shows that
        // none of it was used.
        std::vector<char> bytes(c.size, 1);
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before Load reads it.
        std::ofstream(ProgressFile(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(Load());
        EXPECT_EQ(pic.CountPaintedRegions(), 0) << c.what;
        EXPECT_EQ(pic.Model().selectedColor, 0) << c.what;
        // What can't be read is kept aside before the next save replaces it.
        if (c.size > 0) {
            // The first kept file has the plain suffix and later ones a number: .damaged,
            // .damaged1, .damaged2. The empty file has nothing to keep and takes no number.
            const std::string keptName = ProgressFile() + ".damaged" + (kept == 0 ? "" : std::to_string(kept));
            EXPECT_EQ(ReadBytes(keptName), bytes) << c.what;
            ++kept;
        }
    }
    // A selected colour outside the palette falls back to the first colour.
    std::vector<char> bytes = good;
    // Byte 0 belongs to the saved selection, here changed from 1 to 9 in a palette of two colours.
    // The region flags are untouched, so the two painted regions remain.
    bytes[0] = 9;
    std::ofstream(ProgressFile(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(Load());
    EXPECT_EQ(pic.Model().selectedColor, 0);
    EXPECT_EQ(pic.CountPaintedRegions(), 2);
}

TEST_F(SmallPictureTest, PreviewColoursPaintedRegionsAndGreysTheRest)
{
    ASSERT_TRUE(Load());
    Click(5, 5);
    ASSERT_TRUE(pic.LoadPicturePreview("test/pic.xml", "1"));
    EXPECT_FALSE(pic.Canvas().pictureImage.GetTexture()) << "a preview makes no textures";
    ASSERT_NE(pic.OutlineSurface(), nullptr);
    EXPECT_TRUE(SameRgb(PreviewPixel(5, 5), kRed));
    EXPECT_EQ(PreviewPixel(5, 5).a, 255);
    EXPECT_TRUE(SameRgb(PreviewPixel(25, 5), Rgba8{117, 117, 117, 255}));
    EXPECT_TRUE(SameRgb(PreviewPixel(25, 20), Rgba8{60, 60, 60, 255}));
    EXPECT_TRUE(SameRgb(PreviewPixel(19, 5), Rgba8{0, 0, 0, 255})) << "the outline over the line";
    EXPECT_EQ(PreviewPixel(19, 5).a, 255);
    EXPECT_EQ(PreviewPixel(39, 29).a, 0) << "white background";
    EXPECT_EQ(PreviewPixel(2, 2).a, 0) << "half-transparent key";
    // A colour no region has stays in play (white), not a neighbour's colour.
    EXPECT_TRUE(SameRgb(PreviewPixel(10, 29), Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(PreviewPixel(10, 29).a, 255);
    EXPECT_EQ(pic.CountPaintedRegions(), 1);
    // The map makes the textures itself.
    StaticImage image;
    const PictureSurfacePtr box = ComposePicturePreview(pic.Model(), pic.OutlineSurface(), kPicW);
    TColorByNumber::SetTextureFromSurface(image, box.get());
    ASSERT_TRUE(image.GetTexture());
    EXPECT_EQ(image.GetWidth(), kPicW);
    StaticImage none;
    TColorByNumber::SetTextureFromSurface(none, nullptr);
    EXPECT_FALSE(none.GetTexture());

    // The free mode's preview shows the colours given in the free mode.
    pic.SetFreeMode(true);
    ASSERT_TRUE(Load());
    pic.SetFreeColor(ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f));
    Click(25, 20);
    ASSERT_TRUE(pic.LoadPicturePreview("test/pic.xml", "1"));
    EXPECT_TRUE(SameRgb(PreviewPixel(25, 20), Rgba8{0, 0, 255, 255}));
    EXPECT_TRUE(SameRgb(PreviewPixel(5, 5), Rgba8{60, 60, 60, 255})) << "not painted in the free mode";
}

// The palette position of a region's own colour wins over its coloridx. Index 2 on region 1 is a
// valid entry but belongs to another colour, and becomes 1; index 7 on region 2 is out of range
// and becomes 2.
TEST_F(SmallPictureTest, NumbersThatDisagreeWithThePaletteAreMended)
{
    // Numbers given as 0, 2, 1 with three colours in that order of first use,
    // and one outside the palette.
    const std::string blue = "0.0.200.255";
    WriteSmallPicture("wrongidx",
                      "<rect rect=\"0.0.19.30\" numrect=\"5.10.8.8\" color=\"200.0.0.255\" coloridx=\"0\" "
                      "infocolor=\"10.20.30.255\"/>\n"
                      "<rect rect=\"20.0.20.15\" numrect=\"26.3.8.8\" color=\"0.200.0.255\" coloridx=\"2\" "
                      "infocolor=\"40.50.60.255\"/>\n"
                      "<rect rect=\"20.15.20.15\" numrect=\"26.18.8.8\" color=\"" +
                          blue + "\" coloridx=\"7\" infocolor=\"70.80.90.255\"/>\n");
    ASSERT_TRUE(Load("wrongidx"));
    ASSERT_EQ(pic.Model().colorCount, 3);
    EXPECT_EQ(pic.Model().regions[0].number, 0);
    EXPECT_EQ(pic.Model().regions[1].number, 1);
    EXPECT_EQ(pic.Model().regions[2].number, 2);
    // Painting with the shown number gives each region its own colour.
    pic.SetSelectedColor(1);
    Click(25, 5);
    EXPECT_TRUE(SameRgb(TexturePixel(25, 5), kGreen));
    pic.SetSelectedColor(2);
    Click(25, 20);
    EXPECT_TRUE(SameRgb(TexturePixel(25, 20), Rgba8{0, 0, 200, 255}));
    const std::string log = ReadTextFile(env.Home().UserFolder() + "/log.txt");
    EXPECT_NE(log.find("test/wrongidx.xml: region 1 has coloridx 2"), std::string::npos) << log;
    EXPECT_NE(log.find("test/wrongidx.xml: region 2 has coloridx 7 outside the palette"), std::string::npos);
}

// The picture is finished first, so that anything left over from it would show up as complete
// after the failed load.
TEST_F(SmallPictureTest, APictureThatFailsToLoadIsNeverComplete)
{
    ASSERT_TRUE(Load());
    Click(5, 5);
    Click(25, 20);
    pic.SetSelectedColor(1);
    Click(25, 5);
    ASSERT_TRUE(pic.AllColorsComplete());

    WriteSmallPicture("noid", DefaultRegionsXml());
    // The description stays readable and just the id image is gone, so this case gets past the
    // failure that the first case meets.
    fs::remove("assets/test/noid.png");
    struct Case
    {
        const char* base;
        const char* logged;
    } cases[] = {{"missing", "test/missing.xml: description file can't be read"},
                 {"noid", "test/noid.xml: id image \"assets/test/noid.png\" can't be loaded"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.base)) << c.base;
        EXPECT_FALSE(pic.IsLoaded());
        EXPECT_FALSE(pic.AllColorsComplete()) << c.base;
        EXPECT_EQ(pic.Model().colorCount, 0);
        EXPECT_TRUE(pic.Model().regions.empty());
        WindowMouseEvent e = At(5, 5);
        EXPECT_EQ(pic.RegionAt(e), nullptr);
        pic.OnMouseDown(e);
        pic.OnMouseUp(e);
        EXPECT_FALSE(fs::exists(ProgressFile(c.base))) << "nothing saved for a picture that did not load";
        pic.Draw();
        const std::string log = ReadTextFile(env.Home().UserFolder() + "/log.txt");
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

// Rectangles are cut at the image's edges, not moved: x from -5 with width 30 ends at 25, so 0 to
// 25 remains, and y from -5 to 45 becomes 0 to 30. A number rectangle at (30, 25) keeps 40 - 30 =
// 10 by 30 - 25 = 5.
TEST_F(SmallPictureTest, RectanglesOutsideTheIdImageAreClamped)
{
    WriteSmallPicture("clamp", "<rect rect=\"-5.-5.30.50\" numrect=\"30.25.20.20\" color=\"200.0.0.255\" "
                               "coloridx=\"0\" infocolor=\"10.20.30.255\"/>\n"
                               "<rect rect=\"20.0.900.15\" numrect=\"26.3.8.8\" color=\"0.200.0.255\" "
                               "coloridx=\"1\" infocolor=\"40.50.60.255\"/>\n"
                               "<rect rect=\"200.200.5.5\" numrect=\"200.200.5.5\" color=\"0.0.200.255\" "
                               "coloridx=\"2\" infocolor=\"70.80.90.255\"/>\n");
    ASSERT_TRUE(Load("clamp"));
    EXPECT_EQ(pic.Model().regions[0].rect, (PictureRect{0, 0, 25, 30}));
    EXPECT_EQ(pic.Model().regions[0].numberRect, (PictureRect{30, 25, 10, 5}));
    EXPECT_EQ(pic.Model().regions[1].rect, (PictureRect{20, 0, 20, 15}));
    EXPECT_TRUE(pic.Model().regions[2].rect.IsEmpty());
    Click(5, 5);
    EXPECT_TRUE(pic.Model().regions[0].painted);
    pic.HighlightColor(0, 1);
    pic.SetSelectedColor(1);
    Click(39, 5);
    EXPECT_TRUE(pic.Model().regions[1].painted);
    pic.Draw();
    pic.SetSelectedColor(2);
    pic.HighlightColor(1, 2);
    std::vector<ColorRegion*> hints;
    // Regions 0 and 1 are painted, so the one left is the region with the empty rectangle, and it
    // still yields a hint.
    EXPECT_TRUE(pic.PickHintRegions(hints));
}

TEST_F(SmallPictureTest, DrawShowsNumbersOfUnpaintedRegionsOnly)
{
    ASSERT_TRUE(Load());
    Click(5, 5); // region 0 painted; 1 and 2 keep their numbers
    env.Clear(0, 0, 255);
    pic.Draw();
    env.ReadBack();
    // Number rectangles on screen (zoom 10): region 0 at 150..230 x 200..280,
    // region 1 at 360..440 x 130..210, region 2 at 360..440 x 280..360.
    auto darkIn = [&](int x0, int y0, int w, int h) {
        int dark = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const Rgba8 c = env.At(x, y);
                // All three channels must be low, which leaves out the red fill, white, the net
                // and the blue background: what is counted is the number's own ink.
                if (c.r < 80 && c.g < 80 && c.b < 80)
                    ++dark;
            }
        return dark;
    };
    EXPECT_EQ(darkIn(150, 200, 80, 80), 0) << "painted: no number";
    EXPECT_TRUE(SameRgb(env.At(190, 240), kRed));
    EXPECT_GT(darkIn(360, 130, 80, 80), 100) << "region 1's number";
    EXPECT_GT(darkIn(360, 280, 80, 80), 100) << "region 2's number";
    // Unselected unpainted regions are white; the outline is drawn; outside
    // the view nothing is touched.
    EXPECT_TRUE(SameRgb(env.At(305, 115), Rgba8{255, 255, 255, 255}));
    EXPECT_TRUE(SameRgb(env.At(295, 150), Rgba8{0, 0, 0, 255}));
    EXPECT_TRUE(SameRgb(env.At(50, 50), Rgba8{0, 0, 255, 255}));
    // Drawing stores where the number went: 8 picture pixels at zoom 10 are 80 high, with a pixel
    // of slack for rounding.
    EXPECT_GT(pic.Model().regions[1].lastNumberRect.h, 79.0f);

    // The selected colour's unpainted region shows the net under its number.
    const Rgba8 net = env.At(305, 395);
    EXPECT_GT(net.r, 150);
    EXPECT_FALSE(SameRgb(net, Rgba8{255, 255, 255, 255}));

    // The free mode shows no numbers at all.
    pic.SetFreeMode(true);
    ASSERT_TRUE(Load());
    env.Clear(0, 0, 255);
    pic.Draw();
    env.ReadBack();
    // Region 1 is the one to test, since its grey of 117 is above the limit of 80; region 2's grey
    // of 60 would itself count as dark.
    EXPECT_EQ(darkIn(360, 130, 80, 80), 0);
}

// The magnifier depends on the height at which the region's number was last drawn, and 30 is the
// greatest that still shows it. The test writes that height into the model instead of zooming out.
TEST_F(SmallPictureTest, MagnifierShowsOnlyForSmallNumbers)
{
    ASSERT_TRUE(Load());
    pic.Draw();
    pic.OnMouseMove(At(25, 5, 0));
    EXPECT_FALSE(pic.IsMagnifierShown()) << "number drawn 80 pixels high";
    for (float h : {30.0f, 31.0f}) {
        pic.Model().regions[1].lastNumberRect.h = h;
        pic.OnMouseMove(At(25, 5, 0));
        EXPECT_EQ(pic.IsMagnifierShown(), h <= 30.0f) << h;
    }
    // Small enough to show, so over the line the lack of a region is the one reason left for
    // hiding it.
    pic.Model().regions[1].lastNumberRect.h = 10.0f;
    pic.OnMouseMove(At(19, 5, 0));
    EXPECT_FALSE(pic.IsMagnifierShown()) << "no region under the line";
    pic.OnMouseMove(At(25, 5, 0));
    pic.DrawMagnifier();
}

// A render into an image must leave no trace in the window's pixels or in the global offset and
// scale, so the window is filled with green beforehand and all of them are checked afterwards.
TEST_F(SmallPictureTest, RenderPictureLeavesTheWindowFrameAlone)
{
    ASSERT_TRUE(Load());
    Click(5, 5);
    env.Clear(0, 255, 0);
    StaticImage target;
    // 80 / 40 = 2 and 80 / 30 = 2.67, so the smaller scale 2 is used and the 60 picture rows leave
    // margins of 10 above and below.
    pic.RenderPicture(target, 80, 80);
    env.ReadBack();
    EXPECT_TRUE(SameRgb(env.At(10, 10), Rgba8{0, 255, 0, 255}));
    EXPECT_TRUE(SameRgb(env.At(400, 300), Rgba8{0, 255, 0, 255}));
    ASSERT_TRUE(target.GetTexture());
    EXPECT_EQ(target.GetWidth(), 80);
    // Read the texture: scale 2, picture centred vertically (rows 10..69).
    SDL_Renderer* renderer = GetSDLRenderer();
    // SDL reads pixels from the current render target, so the texture is made the target for the
    // read and the window is put back right after.
    ASSERT_EQ(SDL_SetRenderTarget(renderer, target.GetTexture()->Handle()), 0);
    std::vector<uint32_t> px(80 * 80);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 80 * 4), 0);
    SDL_SetRenderTarget(renderer, nullptr);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 80 + x]; };
    // The mask drops alpha from the ARGB value. Texel (10, 30) is picture pixel (5, 10) in region
    // 0, and 200 of red is 0xC8.
    EXPECT_EQ(at(10, 30) & 0xFFFFFFu, 0xC80000u) << std::hex << at(10, 30);
    EXPECT_EQ(at(60, 20) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(at(39, 30) & 0xFFFFFFu, 0u) << "outline";
    EXPECT_EQ(at(40, 2) >> 24, 0u) << "transparent outside the picture";
    EXPECT_EQ(Globals().offsetx, 0);
    EXPECT_FLOAT_EQ(Globals().mScaleX, 1.0f);
}

// Compares two answers for the same window points: the region the hit test gives and the colour
// that was drawn. They must agree at whole and fractional zooms and with pans in both directions.
TEST_F(SmallPictureTest, ZoomedAndPannedDrawingLinesUpWithTheHitTest)
{
    pic.SetViewRect(PictureRect{100, 100, 200, 150});
    ASSERT_TRUE(Load());
    // Regions 0 and 1 get flat colours of their own, so a drawn pixel names its region. Region 2
    // stays unpainted and is skipped below, as its number brings in other colours.
    Click(5, 5);
    pic.HighlightColor(0, 1);
    pic.SetSelectedColor(1);
    Click(25, 5);
    struct Case
    {
        float zoom;
        int panX, panY;
    } cases[] = {{5.0f, 0, 0}, {8.0f, 10, 8}, {8.0f, -10, 3}, {7.5f, 6, -4}, {2.5f, 0, 0}, {6.0f, 12, 4}};
    for (const Case& c : cases) {
        pic.SetZoom(c.zoom);
        pic.SetPan(c.panX, c.panY);
        env.Clear(0, 0, 255);
        pic.Draw();
        env.ReadBack();
        int checked = 0;
        // The grid starts and ends a few pixels outside the view, which spans 100 to 299 by 100 to
        // 249, to show that nothing is drawn beyond it.
        for (int y = 95; y < 255; y += 3)
            for (int x = 95; x < 305; x += 3) {
                WindowMouseEvent e;
                e.x = x;
                e.y = y;
                const bool inView = pic.View().rect.Contains(x, y);
                const Rgba8 drawn = env.At(x, y);
                if (!inView) {
                    EXPECT_TRUE(SameRgb(drawn, Rgba8{0, 0, 255, 255})) << x << "," << y;
                    continue;
                }
                ColorRegion* r = pic.RegionAt(e);
                // A point counts only when its eight neighbours hit the same region, which keeps
                // edges out of the comparison, where rounding may differ by a pixel.
                bool steady = r != nullptr;
                for (int dy = -1; dy <= 1 && steady; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        WindowMouseEvent n;
                        n.x = x + dx;
                        n.y = y + dy;
                        steady = steady && pic.RegionAt(n) == r;
                    }
                if (!steady || r == &pic.Model().regions[2])
                    continue;
                ++checked;
                EXPECT_TRUE(SameRgb(drawn, r == &pic.Model().regions[0] ? kRed : kGreen))
                    << "zoom " << c.zoom << " at " << x << "," << y;
            }
        // Guards against a case that passes because hardly any point was compared.
        EXPECT_GT(checked, 100) << c.zoom;
    }
}

TEST_F(SmallPictureTest, NumberOpacityShadeAndScreenRectangles)
{
    ASSERT_TRUE(Load()); // fit 10, minimum 2.5, maximum 10
    struct AlphaCase
    {
        float zoom, alpha;
    } alphas[] = {{10.0f, 1.0f}, {12.0f, 1.0f}, {2.5f, 0.0f}, {6.25f, std::log(1.0f + 5.0f) / 2.4f},
                  {3.25f, std::log(2.0f) / 2.4f}};
    // With t as the zoom's share of the way from minimum to maximum, the opacity between them is
    // log(1 + 10t) / 2.4: zoom 6.25 is half way, so log(6) / 2.4, about 0.75. At the maximum this
    // would give 0.9991, too far from 1 for the tolerance, so full opacity there is a case of its
    // own.
    for (const AlphaCase& c : alphas) {
        pic.SetZoom(c.zoom);
        EXPECT_NEAR(pic.NumberAlpha(), c.alpha, 1e-5f) << c.zoom;
    }
    struct ShadeCase
    {
        float brightness, shade;
    } shades[] = {{1.0f, 0.0f}, {0.5f, 0.0f}, {0.25f, 0.5f}, {0.0f, 1.0f}};
    // The shade is 1 - 2 x brightness, not below 0: a brightness of 0.25 gives 0.5, and from 0.5
    // up it is 0.
    for (const ShadeCase& c : shades) {
        pic.SetBackgroundBrightness(c.brightness);
        for (const ColorRegion& r : pic.Model().regions)
            EXPECT_FLOAT_EQ(r.numberShade, c.shade) << c.brightness;
    }
    pic.SetZoom(10.0f);
    pic.SetPan(3, -2);
    const PictureRect r = pic.GetNumberRect(pic.Model().regions[1]); // numrect 26.3.8.8
    // Pan and rectangle are added in picture pixels, scaled, then moved to the origin: (26 + 3) x
    // 10 + 100 = 390 and (3 - 2) x 10 + 100 = 110.
    EXPECT_EQ(r, (PictureRect{30 + 260 + 100, -20 + 30 + 100, 80, 80}));
}

// The save needs both a region under the pointer and the left button. The calls before the last
// lack the first, then both, then the second, and none of them writes the file.
TEST_F(SmallPictureTest, DoubleClickOnARegionSavesTheProgress)
{
    ASSERT_TRUE(Load());
    fs::remove(ProgressFile());
    pic.OnRegionClick(At(19, 5)); // the line: no region
    EXPECT_FALSE(fs::exists(ProgressFile()));
    pic.OnRegionClick(At(19, 5, 2));
    pic.OnRegionClick(At(25, 5, 2)); // right button
    EXPECT_FALSE(fs::exists(ProgressFile()));
    pic.OnRegionClick(At(25, 5));
    EXPECT_TRUE(fs::exists(ProgressFile()));
    EXPECT_FALSE(pic.Model().regions[1].painted);
}
