#include "PictureEnv.h"
#include "engine/files/Files.h"
#include "game/ColorByNumber.h"
#include "game/PalettePanel.h"
#include "game/PictureColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace {

// Colours of one picture lie at least this far apart (CIE76 distance in Lab).
constexpr double kMinColorDistance = 12.0;
// A region holds a square of this side (picture pixels) for its number: at the
// board's maximum zoom of 5 that is a 25-pixel target, and the number reads
// once zoomed in.
constexpr int kMinNumberSide = 5;

// CIE L*a*b* (D65) of a packed colour (R | G << 8 | B << 16).
std::array<double, 3> Lab(uint32_t packed)
{
    double c[3];
    for (int i = 0; i < 3; ++i) {
        const double v = static_cast<double>((packed >> (8 * i)) & 0xFFu) / 255.0;
        c[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    const double xyz[3] = {(0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2]) / 0.95047,
                           0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2],
                           (0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2]) / 1.08883};
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = xyz[i] > std::pow(6.0 / 29.0, 3) ? std::cbrt(xyz[i]) : xyz[i] / (3.0 * std::pow(6.0 / 29.0, 2)) + 4.0 / 29.0;
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

// Computed here on its own, not with the game's function it checks.
double ColourDistance(uint32_t a, uint32_t b)
{
    const std::array<double, 3> p = Lab(a), q = Lab(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// The smallest distance between two colours of the palette (a large value
// for fewer than two colours).
double SmallestColorDistance(const std::vector<uint32_t>& palette)
{
    double smallest = 1e9;
    for (size_t i = 0; i < palette.size(); ++i)
        for (size_t j = i + 1; j < palette.size(); ++j)
            smallest = std::min(smallest, ColourDistance(palette[i], palette[j]));
    return smallest;
}

class Quiet : public TColorByNumberListener
{
public:
    void OnWrongColor(ColorRegion*) override { ++wrong; }
    int wrong = 0;
};

void NoSound(const char*) {}

class ShippedPicturesTest : public ::testing::Test
{
protected:
    ShippedPicturesTest() : env(1366, 768)
    {
        pic.SetViewRect(PictureRect{40, 20, 960, 728});
        pic.playSound = NoSound;
        pic.listener = &quiet;
    }

    // A point on screen that hits the region at the current view, if any.
    bool FindPoint(ColorRegion& region, WindowMouseEvent& out)
    {
        const Point o = pic.GetOrigin();
        const PictureRect& r = region.rect;
        // Scan the region's rectangle on screen, centre outwards by rows.
        const int x0 = o.x + static_cast<int>(static_cast<float>(r.x) * pic.View().zoom);
        const int y0 = o.y + static_cast<int>(static_cast<float>(r.y) * pic.View().zoom);
        const int x1 = o.x + static_cast<int>(static_cast<float>(r.x + r.w) * pic.View().zoom) + 1;
        const int y1 = o.y + static_cast<int>(static_cast<float>(r.y + r.h) * pic.View().zoom) + 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                WindowMouseEvent e;
                e.x = e.designX = x;
                e.y = e.designY = y;
                e.button = 1;
                if (pic.RegionAt(e) == &region) {
                    out = e;
                    return true;
                }
            }
        return false;
    }

    void Select(int color)
    {
        pic.HighlightColor(pic.Model().selectedColor, color);
        pic.SetSelectedColor(color);
    }

    // Paints the regions accepted by take through the picture's own mouse
    // operations; answers how many regions could not be hit.
    template <class Take> int PaintRegions(Take take)
    {
        int missed = 0;
        for (int color = 0; color < pic.Model().colorCount; ++color) {
            Select(color);
            for (size_t i = 0; i < pic.Model().regions.size(); ++i) {
                ColorRegion& region = pic.Model().regions[i];
                if (region.number != color || region.painted || !take(i))
                    continue;
                WindowMouseEvent e;
                if (!FindPoint(region, e)) {
                    ++missed;
                    continue;
                }
                pic.OnMouseDown(e);
                pic.OnMouseUp(e);
                EXPECT_TRUE(region.painted) << i;
            }
        }
        return missed;
    }

    PictureEnv env;
    TColorByNumber pic;
    Quiet quiet;
};


// One case per shipped picture: rich pictures take a while to paint through,
// and each reports on its own.
class EveryShippedPicture : public ShippedPicturesTest, public ::testing::WithParamInterface<std::string>
{
};

TEST(ShippedPictures, BaseNamesAreUnique)
{
    const std::vector<std::string> files = ShippedPictures();
    ASSERT_GE(files.size(), 32u);
    std::map<std::string, std::string> baseNames;
    for (const std::string& file : files) {
        const auto [it, fresh] = baseNames.emplace(PictureBaseName(file), file);
        EXPECT_TRUE(fresh) << file << ": base name shared with " << it->second;
    }
}

TEST_P(EveryShippedPicture, LoadsAndKeepsThePaletteRule)
{
    const std::string file = GetParam();
    PictureDescription description;
    ASSERT_TRUE(ReadPictureDescription(file, false, description));
    ASSERT_FALSE(description.regions.empty());
    const std::vector<uint32_t> palette = BuildPaletteFrom(description.regions);
    std::set<uint32_t> keys;
    for (size_t i = 0; i < description.regions.size(); ++i) {
        const ColorRegion& r = description.regions[i];
        const int expected = static_cast<int>(std::find(palette.begin(), palette.end(), r.paintColor) - palette.begin());
        EXPECT_EQ(r.number, expected) << "region " << i;
        EXPECT_TRUE(keys.insert(r.keyColor).second) << "key colour of region " << i << " used twice";
    }
    EXPECT_LE(palette.size(), 24u);
    // The tool computes the same distance; the margin only absorbs rounding.
    EXPECT_GE(SmallestColorDistance(palette) + 1e-6, kMinColorDistance) << "two colours too close to tell apart";

    ASSERT_TRUE(pic.LoadPicture(file, "1"));
    ASSERT_EQ(pic.Model().regions.size(), description.regions.size());
    // No colour offered for painting looks like an unpainted region; regions
    // of such a colour start painted, and something is left to paint.
    constexpr uint32_t kUnpainted = 0xFFFFFFFFu;
    EXPECT_GT(pic.Model().colorCount, 0) << "nothing to paint";
    for (uint32_t colour : pic.Model().palette)
        EXPECT_GE(ColourDistance(colour, kUnpainted), kMinColorDistance)
            << std::hex << colour << " offered, but it looks like the unpainted fill";
    for (size_t i = 0; i < description.regions.size(); ++i) {
        if (ColourDistance(description.regions[i].paintColor, kUnpainted) < kMinColorDistance) {
            EXPECT_TRUE(pic.Model().regions[i].painted) << "region " << i << " can't be seen to be painted";
        }
    }
    for (size_t i = 0; i < pic.Model().regions.size(); ++i) {
        const ColorRegion& r = pic.Model().regions[i];
        EXPECT_EQ(r.rect, description.regions[i].rect) << "region " << i << " lies outside the id image";
        ASSERT_FALSE(r.numberRect.IsEmpty()) << "region " << i;
        EXPECT_GE(std::min(r.numberRect.w, r.numberRect.h), kMinNumberSide)
            << "region " << i << " too small to click at the maximum zoom";
        // The whole number rectangle lies on the region's own pixels.
        int foreign = 0;
        for (int y = r.numberRect.y; y < r.numberRect.y + r.numberRect.h; ++y)
            for (int x = r.numberRect.x; x < r.numberRect.x + r.numberRect.w; ++x)
                if ((pic.IdAt(x, y) | 0xFF000000u) != r.keyColor || !r.rect.Contains(x, y))
                    ++foreign;
        EXPECT_EQ(foreign, 0) << "region " << i << " number rectangle";
    }
    ASSERT_TRUE(pic.LoadPicturePreview(file, "1")) << "preview";
    EXPECT_EQ(pic.Model().regions.size(), description.regions.size());
}

TEST_P(EveryShippedPicture, CanBePaintedToTheEndWithItsOwnMouseOperations)
{
    const std::string file = GetParam();
    ASSERT_TRUE(pic.LoadPicture(file, "1"));
    EXPECT_FALSE(pic.AllColorsComplete());
    EXPECT_EQ(PaintRegions([](size_t) { return true; }), 0) << "regions that can't be hit at the fit zoom";
    EXPECT_TRUE(pic.AllColorsComplete());
    EXPECT_EQ(pic.CountPaintedRegions(), static_cast<int>(pic.Model().regions.size()));
    EXPECT_EQ(quiet.wrong, 0);
    // Completed, it stays complete after a reload.
    ASSERT_TRUE(pic.LoadPicture(file, "1"));
    EXPECT_TRUE(pic.AllColorsComplete());
}

std::string PictureTestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = PictureBaseName(info.param);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryShippedPicture, ::testing::ValuesIn(ShippedPictures()), PictureTestName);

TEST_F(ShippedPicturesTest, AHalfPaintedPictureComesBackAfterAReload)
{
    const std::string file = "pictures/turkey.xml";
    ASSERT_TRUE(pic.LoadPicture(file, "7"));
    EXPECT_EQ(PaintRegions([](size_t i) { return i % 2 == 0; }), 0);
    std::vector<bool> painted;
    for (const ColorRegion& r : pic.Model().regions)
        painted.push_back(r.painted);
    const int selected = pic.Model().selectedColor;
    ASSERT_FALSE(pic.AllColorsComplete());

    TColorByNumber again;
    again.SetViewRect(pic.View().rect);
    ASSERT_TRUE(again.LoadPicture(file, "7"));
    ASSERT_EQ(again.Model().regions.size(), painted.size());
    for (size_t i = 0; i < painted.size(); ++i)
        EXPECT_EQ(again.Model().regions[i].painted, painted[i]) << i;
    EXPECT_EQ(again.Model().selectedColor, selected);
    EXPECT_FALSE(again.AllColorsComplete());
    // Another player's folder has nothing.
    ASSERT_TRUE(again.LoadPicture(file, "8"));
    EXPECT_EQ(again.CountPaintedRegions(), 0);
}

TEST_F(ShippedPicturesTest, PaperLanternsWhiteRegionsShowNoNumberToPaint)
{
    // "Paper Lanterns": most of its regions are white paper.
    ASSERT_TRUE(pic.LoadPicture("pictures/garland.xml", "1"));
    pic.SetZoom(pic.View().maxZoom);
    // Dark pixels in the middle of a region's number square on screen.
    auto numberInk = [this](const ColorRegion& region) {
        const PictureRect r = pic.GetNumberRect(region);
        int ink = 0;
        for (int y = r.y + r.h / 4; y < r.y + r.h * 3 / 4; ++y)
            for (int x = r.x + r.w / 4; x < r.x + r.w * 3 / 4; ++x) {
                const Rgba p = env.At(x, y);
                if (x >= 0 && y >= 0 && x < env.Width() && y < env.Height() && p.r + p.g + p.b < 300)
                    ++ink;
            }
        return ink;
    };
    int white = 0, coloured = 0;
    for (const ColorRegion& region : pic.Model().regions) {
        const bool blank = ColourDistance(region.paintColor, 0xFFFFFFFFu) < kMinColorDistance;
        // The region's number square brought to the middle of the view.
        const PictureRect& n = region.numberRect;
        pic.SetPan(pic.Model().Width() / 2 - (n.x + n.w / 2), pic.Model().Height() / 2 - (n.y + n.h / 2));
        const PictureRect onScreen = pic.GetNumberRect(region);
        if (onScreen.w < 16 || onScreen.h < 16 || (blank ? white : coloured) >= 6)
            continue;
        env.Clear(120, 160, 200);
        pic.Draw();
        env.ReadBack();
        if (blank) {
            EXPECT_EQ(numberInk(region), 0) << "a number on a white region";
            ++white;
        } else if (region.number != pic.Model().selectedColor) {
            EXPECT_GT(numberInk(region), 0) << "no number on a region to paint";
            ++coloured;
        }
    }
    EXPECT_EQ(white, 6);
    EXPECT_EQ(coloured, 6);
}

TEST_F(ShippedPicturesTest, TheSelectedColourShowsTheNetAndTheBackgroundShowsWhatLiesBehind)
{
    ASSERT_TRUE(pic.LoadPicture("pictures/turkey.xml", "1"));
    const PictureModel& model = pic.Model();
    // A picture pixel whose 7 x 7 square around it passes the test.
    auto findPixel = [&](auto test, int& outX, int& outY) {
        for (int y = 3; y + 3 < model.Height(); y += 2)
            for (int x = 3; x + 3 < model.Width(); x += 2) {
                bool all = true;
                for (int dy = -3; dy <= 3 && all; ++dy)
                    for (int dx = -3; dx <= 3 && all; ++dx)
                        all = test(model.IdAt(x + dx, y + dy));
                if (all) {
                    outX = x;
                    outY = y;
                    return true;
                }
            }
        return false;
    };
    int bx = 0, by = 0, sx = 0, sy = 0;
    ASSERT_TRUE(findPixel([](uint32_t id) { return (id >> 24) == 0; }, bx, by)) << "no background";
    const ColorRegion* selected = nullptr;
    for (const ColorRegion& region : model.regions)
        if (region.number == model.selectedColor && !region.painted && region.rect.w > 20 && region.rect.h > 20)
            selected = &region;
    ASSERT_NE(selected, nullptr);
    const uint32_t key = selected->keyColor;
    ASSERT_TRUE(findPixel([key](uint32_t id) { return (id | 0xFF000000u) == key; }, sx, sy));

    // The board tells the picture the colour of the screen behind it.
    pic.SetBackdrop(ColorRGBA(90 / 255.0f, 140 / 255.0f, 60 / 255.0f, 1.0f));
    env.Clear(0, 0, 0);
    pic.Draw();
    env.ReadBack();
    const Point o = pic.GetOrigin();
    const float zoom = pic.View().zoom;
    auto screen = [&](int px, int py) {
        return env.At(o.x + static_cast<int>((static_cast<float>(px) + 0.5f) * zoom),
                      o.y + static_cast<int>((static_cast<float>(py) + 0.5f) * zoom));
    };
    const Rgba background = screen(bx, by);
    EXPECT_NEAR(background.r, 90, 1);
    EXPECT_NEAR(background.g, 140, 1);
    EXPECT_NEAR(background.b, 60, 1);
    // The selected region: a grey of the net, neither white nor the backdrop.
    const Rgba marked = screen(sx, sy);
    EXPECT_EQ(marked.r, marked.g);
    EXPECT_EQ(marked.g, marked.b);
    EXPECT_LT(marked.r, 245);
    EXPECT_GT(marked.r, 150);

    // Selecting another colour gives the region its unpainted white back.
    const int other = model.selectedColor == 0 ? 1 : 0;
    Select(other);
    env.Clear(0, 0, 0);
    pic.Draw();
    env.ReadBack();
    const Rgba unpainted = screen(sx, sy);
    EXPECT_EQ(unpainted.r, 255);
    EXPECT_EQ(unpainted.g, 255);
    EXPECT_EQ(unpainted.b, 255);
}

TEST_F(ShippedPicturesTest, WritesAPictureInPlay)
{
    const std::string file = "pictures/turkey.xml";
    ASSERT_TRUE(pic.LoadPicture(file, "1"));
    // Paint a good part of the first colours, leave the rest numbered.
    PaintRegions([this](size_t i) { return pic.Model().regions[i].number < pic.Model().colorCount / 2 && i % 3 != 0; });
    const int selected = std::min(2, pic.Model().colorCount - 1);
    Select(selected);
    pic.SetBackgroundBrightness(0.85f);
    pic.UpdateColorComplete();

    TColorsTableGrid palette;
    palette.SetPosition(1080.0f, 60.0f, false);
    palette.SetWidth(200);
    palette.SetHeight(520);
    palette.Build(pic.Model().paletteColors, pic.Model().colorCount);
    palette.items[static_cast<size_t>(selected)].Select();
    palette.MarkComplete(pic.Model().colorComplete);

    env.Clear(216, 216, 216);
    pic.Draw();
    palette.Draw(1.0f);
    env.ReadBack();
    const std::string out = env.StartFolder() + "/picture_in_play.png";
    EXPECT_TRUE(env.SavePng(out)) << out;
    std::printf("picture in play written to %s\n", out.c_str());

    // Zoomed in to 2.5 times the fit zoom and panned towards the head.
    pic.SetZoom(std::min(pic.View().maxZoom, pic.View().fitZoom * 2.5f));
    pic.SetPan(-150, 120);
    env.Clear(216, 216, 216);
    pic.Draw();
    palette.Draw(1.0f);
    env.ReadBack();
    const std::string zoomed = env.StartFolder() + "/picture_in_play_zoomed.png";
    EXPECT_TRUE(env.SavePng(zoomed)) << zoomed;
}

// What the picture's texture shows, from the id image as the image loader
// decodes it: pixels of no region white where the id image is a plain colour
// and clear on its lines and background; a region's pixels its paint colour
// once painted, else white, and the net (tiled from the picture's corner)
// where it shows white while its number is the selected one. Checked on a
// picture with a palette and on one without, half painted.
TEST_F(ShippedPicturesTest, ThePictureTextureShowsTheIdImageAndThePaintedRegions)
{
    for (const char* file : {"pictures/rooster.xml", "pictures/garland.xml"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(pic.LoadPicture(file, "1"));
        EXPECT_EQ(PaintRegions([](size_t i) { return i % 2 == 0; }), 0);
        Select(std::min(1, pic.Model().colorCount - 1));

        PictureDescription description;
        ASSERT_TRUE(ReadPictureDescription(file, false, description));
        const PictureSurfacePtr idImage = LoadPictureSurface(description.idImage);
        ASSERT_TRUE(idImage);
        const PictureSurfacePtr net = LoadPictureSurface(ResolvePath("textures/gui/gamescreen/net.png"));
        ASSERT_TRUE(net);
        const auto netAt = [&](int x, int y) {
            const auto* netRow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(net->pixels) +
                                                                   static_cast<size_t>(y % net->h) * net->pitch);
            return netRow[x % net->w] | 0xFF000000u;
        };
        const TexturePtr texture = pic.Canvas().pictureImage.GetTexture();
        ASSERT_TRUE(texture);
        ASSERT_EQ(texture->Width(), idImage->w);
        ASSERT_EQ(texture->Height(), idImage->h);
        const std::vector<uint32_t> texels = ReadTexture(texture->Handle());
        ASSERT_EQ(texels.size(), static_cast<size_t>(idImage->w) * static_cast<size_t>(idImage->h));

        const std::vector<ColorRegion>& regions = pic.Model().regions;
        std::map<uint32_t, size_t> byKey;
        for (size_t i = regions.size(); i-- > 0;)
            byKey[regions[i].keyColor] = i;
        int wrong = 0, translucentKeys = 0;
        for (int y = 0; y < idImage->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(idImage->pixels) +
                                                                static_cast<size_t>(y) * idImage->pitch);
            for (int x = 0; x < idImage->w; ++x) {
                const uint32_t id = row[x];
                const auto key = byKey.find(id | 0xFF000000u);
                const bool opaque = id >> 24 == 255;
                const uint32_t rgb = id & 0xFFFFFFu;
                uint32_t want = opaque && rgb != 0 && rgb != 0xFFFFFFu ? 0xFFFFFFFFu : 0u;
                if (key != byKey.end() && regions[key->second].rect.Contains(x, y)) {
                    if (!opaque) {
                        ++translucentKeys;
                        continue;
                    }
                    const ColorRegion& region = regions[key->second];
                    if (region.painted)
                        want = region.paintColor;
                    else if (region.number == pic.Model().selectedColor && want != 0)
                        want = netAt(x, y);
                }
                const uint32_t got = texels[static_cast<size_t>(y) * static_cast<size_t>(idImage->w) + x];
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " for " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(translucentKeys, 0) << "a shipped id image has a region's key at a lower alpha";
    }
}

} // namespace
