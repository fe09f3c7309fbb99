/*
 * Checks loading a picker image with its colour map, reading the colour at a point and finding the
 * point of a colour. The tests share a small generated image in which no two texels have the same
 * colour, so expected values can be worked out from a texel's position and a colour leads back to
 * one place.
 */
#include "PictureEnv.h"
#include "engine/images/TextureCache.h"
#include "game/ColorPicker.h"

#include <gtest/gtest.h>

namespace {

// A 16 x 8 picker: red grows to the right, green downwards, blue 50.
Rgba8 PickerTexel(int x, int y)
{
    // The largest products still fit a byte: 15 * 16 = 240 and 7 * 32 = 224.
    return Rgba8{static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 32), 50, 255};
}

class ColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override { WriteRgbaPng("assets/test/picker.png", 16, 8, PickerTexel); }
    PictureEnv env;
};


TEST_F(ColorPickerTest, KeepsItsColourMapAfterACachedLoadWithoutOne)
{
    // Somebody loaded the image first without a colour map.
    TexturePtr plain = LoadTextureCached("test/picker.png");
    ASSERT_TRUE(plain);
    ASSERT_FALSE(plain->HasColorMap());
    TexturePtr picker = LoadPickerTexture("test/picker.png");
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->HasColorMap());
    EXPECT_FALSE(LoadPickerTexture("test/none.png"));
}

TEST_F(ColorPickerTest, ReadsOnlyInsideTheImage)
{
    TexturePtr picker = LoadPickerTexture("test/picker.png");
    ASSERT_TRUE(picker);
    struct Case
    {
        // Points outside are pulled to the nearest edge: x 40 becomes 15 and y -1 becomes 0.
        int x, y;
        int tx, ty; // the texel read
    } cases[] = {{3, 2, 3, 2}, {-5, 2, 0, 2}, {40, 3, 15, 3}, {7, -1, 7, 0}, {7, 99, 7, 7}, {-9, 99, 0, 7}};
    for (const Case& c : cases) {
        ColorRGBA color;
        Point used;
        ASSERT_TRUE(PickerColorAt(*picker, c.x, c.y, color, &used));
        EXPECT_EQ(used.x, c.tx) << c.x << "," << c.y;
        EXPECT_EQ(used.y, c.ty) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(color.r, static_cast<float>(c.tx * 16) / 255.0f);
        EXPECT_FLOAT_EQ(color.g, static_cast<float>(c.ty * 32) / 255.0f);
        EXPECT_FLOAT_EQ(color.a, 1.0f);
    }
    // A texture without colour map reads nothing.
    TexturePtr plain = LoadTextureCached("test/picker.png");
    ColorRGBA untouched(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(PickerColorAt(*plain, 1, 1, untouched));
    EXPECT_FLOAT_EQ(untouched.r, 0.5f);
}

TEST_F(ColorPickerTest, FindsAPickedColourOrFallsBackToTheCorner)
{
    TexturePtr picker = LoadPickerTexture("test/picker.png");
    ASSERT_TRUE(picker);
    Point at;
    ColorRGBA color;
    // The bytes PickerTexel gives for texel (5, 3): 80, 96, 50.
    color.SetBytes(5 * 16, 3 * 32, 50, 255);
    EXPECT_TRUE(FindPickerColor(*picker, color, at));
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.y, 3);
    // Blue is 50 throughout the image, so blue 3 can't be found. Starting from (9, 9) shows that
    // the failed search itself sets the corner.
    color.SetBytes(1, 2, 3, 255);
    at = Point{9, 9};
    EXPECT_FALSE(FindPickerColor(*picker, color, at));
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
}

} // namespace
