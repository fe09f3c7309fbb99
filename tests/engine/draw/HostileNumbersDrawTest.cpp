// Numbers from a damaged or hostile file on their way to the renderer:
// pictures placed near 2^31, clip rectangles reaching past the int range,
// frames taller than any image. Each is held, or the clip left out, never
// handed to SDL (whose whole-pixel conversions overflow) as it is.
#include "support/RenderFixture.h"

#include "engine/draw/CadrImage.h"
#include "engine/draw/ClippingImage.h"
#include "engine/images/ImageFile.h"
#include "engine/images/TextureCache.h"
#include "engine/files/Xml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

const Rgba kRed{255, 0, 0, 255};

void WriteRedPng()
{
    RenderFixture::WritePng("red.png", 10, 6, [](int, int) { return kRed; });
}

// A clipping picture handed its rectangle to SDL unchecked; one with an
// edge beyond the renderer's reach now draws unclipped, as a clip scope
// does, and a sane one still clips.
TEST(HostileNumbersDraw, ClipRectanglesBeyondTheRangeDrawUnclipped)
{
    RenderFixture fx(48, 32);
    WriteRedPng();
    const struct
    {
        int x, y, w, h;
        SDL_Rect expected;
    } cases[] = {
        {0, 0, INT_MAX, INT_MAX, {5, 5, 10, 6}},
        {1500000000, 1500000000, 1500000000, 1500000000, {5, 5, 10, 6}},
        {-2000000000, 0, 2000000000, 20, {5, 5, 10, 6}},
        {7, 6, 4, 3, {7, 6, 4, 3}},
    };
    for (const auto& c : cases) {
        fx.Clear(0, 0, 0);
        TClippingImage image;
        image.SetImage("red.png");
        ASSERT_TRUE(image.GetTexture());
        image.SetPosition(5.0f, 5.0f, false);
        image.SetClip(c.x, c.y, c.w, c.h);
        image.Draw(1.0f);
        fx.ReadBack();
        const SDL_Rect drawn = fx.Bounds(0);
        EXPECT_EQ(drawn.x, c.expected.x) << c.x << "." << c.y << "." << c.w << "." << c.h;
        EXPECT_EQ(drawn.y, c.expected.y);
        EXPECT_EQ(drawn.w, c.expected.w);
        EXPECT_EQ(drawn.h, c.expected.h);
        // The clip does not outlive the picture.
        SDL_Rect clip{1, 1, 1, 1};
        SDL_RenderGetClipRect(GetSDLRenderer(), &clip);
        EXPECT_TRUE(SDL_RectEmpty(&clip));
    }
}

// A frame size from a file is no larger than an image may be, so the rows of
// a long sheet add up within int (they overflowed at INT_MAX).
TEST(HostileNumbersDraw, FramesAreNoLargerThanAnImage)
{
    RenderFixture fx(16, 16);
    for (const int size : {INT_MAX, INT_MIN, kMaxImageSide + 1}) {
        TCadrImage sheet;
        sheet.SetupFrames(0.1f, 5, 48, size);
        ASSERT_EQ(sheet.Frames().size(), 5u) << size;
        const int held = size < 0 ? -kMaxImageSide : kMaxImageSide;
        for (size_t i = 0; i < sheet.Frames().size(); ++i) {
            EXPECT_EQ(sheet.Frames()[i].h, held) << size;
            EXPECT_EQ(sheet.Frames()[i].y, held * static_cast<int>(i)) << size;
        }
        sheet.Update(0.35f);
        sheet.Draw(1.0f);
    }
}

// A picture's position, offset and centre are held within 2^24 design
// units, so the sums the scene makes of them stay within int.
TEST(HostileNumbersDraw, PicturePlacesFromAFileAreHeld)
{
    TiXmlDocument doc;
    doc.Parse("<img x='2147483647' y='-2147483648' trancex='-2147483648' trancey='2147483647' tcx='2147483647' "
              "tcy='-2147483647'/>");
    StaticImage image;
    LoadStaticImageXml(doc.RootElement(), image, "");
    const float limit = 16777216.0f;
    EXPECT_FLOAT_EQ(image.baseX, limit);
    EXPECT_FLOAT_EQ(image.baseY, -limit);
    EXPECT_FLOAT_EQ(image.offsetX, -limit);
    EXPECT_FLOAT_EQ(image.offsetY, limit);
    EXPECT_FLOAT_EQ(image.params.centreX, limit);
    EXPECT_FLOAT_EQ(image.params.centreY, -limit);
    EXPECT_LE(std::fabs(image.GetX()), 3.0f * limit);
    EXPECT_LE(std::fabs(image.GetY()), 3.0f * limit);
}

} // namespace
