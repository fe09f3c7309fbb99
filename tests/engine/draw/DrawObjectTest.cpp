/*
 * Checks the basic drawable's defaults, size, position and copying, and how colours are packed
 * into 32-bit ARGB and compared.
 */
#include "engine/draw/Color.h"
#include "engine/draw/DrawObject.h"

#include <gtest/gtest.h>

namespace {

struct ScaleRecorder : DrawObject
{
    float gotX = 0, gotY = 0;
    using DrawObject::SetScale;
    void SetScaleXY(float sx, float sy) override { gotX = sx, gotY = sy; }
};

struct Mover : DrawObject
{
    void Nudge() { x += 5; }
};

TEST(DrawObjectTest, DefaultsAndGeometry)
{
    DrawObject o;
    EXPECT_TRUE(o.IsVisible());
    EXPECT_FALSE(o.IsFinished());
    EXPECT_FALSE(o.Update(1.0f));
    EXPECT_FLOAT_EQ(o.alpha, 1.0f);
    EXPECT_FLOAT_EQ(o.GetScaleX(), 1.0f);

    o.SetWidth(7);
    EXPECT_EQ(o.GetWidth(), 7);
    o.height = 7.9f;
    EXPECT_EQ(o.GetHeight(), 7);

    ScaleRecorder r;
    DrawObject& base = r;
    // The one-argument form reaches the virtual SetScaleXY with the factor given twice, so a
    // subclass that overrides SetScaleXY sees uniform scaling too.
    base.SetScale(2.0f);
    EXPECT_FLOAT_EQ(r.gotX, 2.0f);
    EXPECT_FLOAT_EQ(r.gotY, 2.0f);

    Mover m;
    m.SetPosition(10, 20, false);
    m.Nudge();
    EXPECT_FLOAT_EQ(m.x, 15);
    // GetX still gives the 10 passed to SetPosition, although Nudge moved x to 15.
    EXPECT_FLOAT_EQ(m.GetX(), 10);
    EXPECT_FLOAT_EQ(m.GetY(), 20);

    m.name = "n";
    m.layer = 3;
    DrawObject copy(m);
    EXPECT_EQ(copy.name, "n");
    EXPECT_EQ(copy.layer, 3);
    EXPECT_FLOAT_EQ(copy.x, 15);
}

TEST(ColorTest, PackingAndComparison)
{
    // 0.5 x 255 is 127.5, cut to 127 (0x7F).
    EXPECT_EQ(ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f).ToARGB(), 0xFFFF7F00u);
    EXPECT_EQ(ColorRGBA(2.0f, -1.0f, 0.0f, 0.0f).ToARGB(), 0x00FF0000u); // out-of-range components are held
    // The low byte of 0x1FF is kept as FF; alpha comes last in the call but highest in the result.
    EXPECT_EQ(MakeARGB(0x1FF, 2, 3, 4), 0x04FF0203u);
    ColorRGBA c;
    c.SetBytes(255, 0, 51, 255);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.b, 0.2f);
    EXPECT_FALSE(c.Differs(c));
    ColorRGBA d = c;
    d.a = 0.999f;
    EXPECT_TRUE(c.Differs(d));
}

} // namespace
