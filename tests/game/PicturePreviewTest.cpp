// A map preview composed without the renderer: the picture scaled to fit
// the box and centred, the outline laid over it, every box pixel the
// average of the picture pixels it covers; and a picture's preview composed
// at the box's size from its id map, against that full composition.
#include "PictureEnv.h"
#include "engine/files/SaveWriter.h"
#include "game/ColorByNumber.h"
#include "game/PictureColors.h"
#include "game/PicturePreview.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>

namespace {

// ABGR8888 as the picture loader makes them.
uint32_t Abgr(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

PictureSurfacePtr Surface(int w, int h, const std::function<uint32_t(int, int)>& pixel)
{
    PictureSurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = pixel(x, y);
    return s;
}

struct Argb
{
    int a, r, g, b;
};

Argb At(const SDL_Surface* s, int x, int y)
{
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
    const uint32_t v = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    return Argb{static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>(v & 0xFF)};
}

void ExpectNear(const Argb& got, const Argb& want, const char* where)
{
    EXPECT_NEAR(got.a, want.a, 1) << where;
    EXPECT_NEAR(got.r, want.r, 1) << where;
    EXPECT_NEAR(got.g, want.g, 1) << where;
    EXPECT_NEAR(got.b, want.b, 1) << where;
}

TEST(PicturePreviewTest, ThePictureFitsTheBoxCentredWithTheOutlineOverIt)
{
    // 200 x 100: red left half, blue right half; the outline draws an opaque
    // black column at x 100..119 and a half-transparent white row at y 0..9.
    PictureSurfacePtr picture = Surface(200, 100, [](int x, int) {
        return x < 100 ? Abgr(255, 0, 0, 255) : Abgr(0, 0, 255, 255);
    });
    PictureSurfacePtr outline = Surface(200, 100, [](int x, int y) {
        if (x >= 100 && x < 120)
            return Abgr(0, 0, 0, 255);
        return y < 10 ? Abgr(255, 255, 255, 128) : 0u;
    });
    PictureSurfacePtr box = ComposePreview(picture.get(), outline.get(), 100);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->w, 100);
    ASSERT_EQ(box->h, 100);

    struct Case
    {
        int x, y;
        Argb want;
        const char* where;
    };
    const Case cases[] = {
        {50, 10, {0, 0, 0, 0}, "above the picture: clear"},
        {50, 90, {0, 0, 0, 0}, "below the picture: clear"},
        {20, 50, {255, 255, 0, 0}, "left half: red"},
        {80, 50, {255, 0, 0, 255}, "right half: blue"},
        {55, 50, {255, 0, 0, 0}, "outline column: black"},
        {20, 27, {255, 255, 128, 128}, "outline row: half white over red"},
        {20, 25, {255, 255, 128, 128}, "first picture row"},
    };
    for (const Case& c : cases)
        ExpectNear(At(box.get(), c.x, c.y), c.want, c.where);
    // The picture's rows are 25..74: one box pixel per two picture pixels.
    EXPECT_EQ(At(box.get(), 20, 24).a, 0);
    EXPECT_EQ(At(box.get(), 20, 74).a, 255);
    EXPECT_EQ(At(box.get(), 20, 75).a, 0);
}

TEST(PicturePreviewTest, BoxPixelsAverageThePicturePixelsTheyCover)
{
    // A one-pixel checker of opaque white and clear halves to half-white;
    // a picture smaller than the box is stretched to fill it.
    PictureSurfacePtr checker = Surface(8, 8, [](int x, int y) {
        return (x + y) % 2 == 0 ? Abgr(255, 255, 255, 255) : 0u;
    });
    PictureSurfacePtr box = ComposePreview(checker.get(), nullptr, 4);
    ASSERT_NE(box, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ExpectNear(At(box.get(), x, y), {128, 255, 255, 255}, "half covered, straight colour kept");

    PictureSurfacePtr small = Surface(2, 1, [](int x, int) { return x == 0 ? Abgr(0, 255, 0, 255) : Abgr(0, 0, 0, 255); });
    PictureSurfacePtr grown = ComposePreview(small.get(), nullptr, 10);
    ASSERT_NE(grown, nullptr);
    ExpectNear(At(grown.get(), 0, 5), {255, 0, 255, 0}, "left");
    ExpectNear(At(grown.get(), 9, 5), {255, 0, 0, 0}, "right");
    EXPECT_EQ(At(grown.get(), 5, 0).a, 0);
}

TEST(PicturePreviewTest, NothingToComposeGivesNoPreview)
{
    PictureSurfacePtr picture = Surface(4, 4, [](int, int) { return Abgr(1, 2, 3, 255); });
    EXPECT_EQ(ComposePreview(nullptr, nullptr, 10), nullptr);
    EXPECT_EQ(ComposePreview(picture.get(), nullptr, 0), nullptr);
}

// The preview as the map made it before it was composed at the box's size:
// the picture's preview image recoloured pixel by pixel (clear unless
// opaque, a region's paint colour when painted, else its grey, a colour of
// no region as in play) and then averaged down with its outline.
PictureSurfacePtr FullSizePreview(const TColorByNumber& loaded, const std::string& file, int size)
{
    PictureDescription description;
    if (!ReadPictureDescription(file, true, description))
        return nullptr;
    PictureSurfacePtr picture = LoadPictureSurface(description.idImage);
    const PictureSurfacePtr outline = LoadPictureSurface(description.outlineImage);
    if (!picture)
        return nullptr;
    const std::vector<ColorRegion>& regions = loaded.Model().regions;
    std::map<uint32_t, size_t> byKey;
    for (size_t i = regions.size(); i-- > 0;)
        byKey[regions[i].keyColor] = i;
    for (int y = 0; y < picture->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < picture->w; ++x) {
            const uint32_t id = row[x];
            const auto key = byKey.find(id);
            if (id >> 24 != 255)
                row[x] = 0;
            else if (key == byKey.end())
                row[x] = WhitenedPixel(id);
            else
                row[x] = regions[key->second].painted ? loaded.Model().PaintedColor(regions[key->second])
                                                      : GreyOf(regions[key->second].paintColor);
        }
    }
    return ComposePreview(picture.get(), outline.get(), size);
}

class ShippedPreviewTest : public ::testing::Test
{
protected:
    PictureEnv env;
};

TEST_F(ShippedPreviewTest, APreviewAtTheBoxSizeLooksLikeTheFullCompositionAndShowsProgress)
{
    constexpr int kSize = 176;
    for (const char* file : {"pictures/rooster.xml", "pictures/asia.xml", "pictures/garland.xml",
                             "pictures/autumn.xml"}) {
        SCOPED_TRACE(file);
        // Every other region painted.
        TColorByNumber play;
        ASSERT_TRUE(play.LoadPicture(file, "1"));
        for (size_t i = 0; i < play.Model().regions.size(); i += 2)
            play.Model().regions[i].painted = true;
        play.SaveProgress(play.GetProgressPath());
        WaitForSaveOf(play.GetProgressPath());

        TColorByNumber loader;
        const PicturePreview preview = MakePicturePreview(loader, file, "1", false, kSize);
        ASSERT_TRUE(preview.image);
        ASSERT_EQ(preview.image->w, kSize);
        ASSERT_EQ(preview.image->h, kSize);
        EXPECT_FALSE(preview.complete);
        ASSERT_TRUE(loader.LoadPicturePreview(file, "1"));
        const PictureSurfacePtr full = FullSizePreview(loader, file, kSize);
        ASSERT_TRUE(full);

        // The two differ only where the box pixel spans several picture
        // pixels of different colours: the full composition averages them,
        // the box takes the one under its centre (the outline lies over most
        // of these places). The shipped picture richest in small regions
        // (garland) differs by 6.2 of 255 on average, 3.5% of its box pixels
        // by more than a quarter.
        std::map<uint32_t, bool> paintColours;
        for (const ColorRegion& r : loader.Model().regions)
            if (r.painted)
                paintColours[r.paintColor & 0xFFFFFFu] = true;
        long totalDiff = 0;
        int far = 0, painted = 0, paintedKept = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const Argb a = At(preview.image.get(), x, y);
                const Argb b = At(full.get(), x, y);
                const int diff = std::max({std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g),
                                           std::abs(a.b - b.b)});
                totalDiff += diff;
                far += diff > 64 ? 1 : 0;
                // A box pixel the full composition shows in a painted
                // region's own colour lies inside that region.
                const uint32_t rgb = static_cast<uint32_t>(b.b) << 16 | static_cast<uint32_t>(b.g) << 8 |
                                     static_cast<uint32_t>(b.r);
                if (b.a == 255 && paintColours.count(rgb)) {
                    ++painted;
                    paintedKept += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 3 ? 1 : 0;
                }
            }
        }
        const double pixels = kSize * kSize;
        EXPECT_LT(static_cast<double>(totalDiff) / pixels, 8.0) << "mean difference";
        EXPECT_LT(far / pixels, 0.05) << "box pixels far from the full composition";
        EXPECT_GT(painted, 200) << "painted regions show";
        EXPECT_GT(paintedKept, painted * 95 / 100) << "where the full composition shows a painted colour";
    }
}

} // namespace
