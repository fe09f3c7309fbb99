// The shade of screen transitions: a screen-sized image that nothing shows
// before the first fade, so it loads only then, and draws as before once it
// has.
#include "gui/Fader.h"
#include "support/RenderFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(FaderTest, TheShadeLoadsWhenTheFirstFadeStartsAndDarkensTheScreen)
{
    RenderFixture fx(32, 16);
    RenderFixture::WritePng("textures/gui/sh1.png", 32, 16, [](int, int) { return Rgba{0, 0, 0, 255}; });

    TFaderShadow fader;
    EXPECT_FALSE(fader.shade.GetTexture()) << "nothing loaded before a fade";
    fx.Clear(200, 200, 200);
    fader.Draw();
    fader.ReloadImage();
    EXPECT_FALSE(fader.shade.GetTexture()) << "a lost render target brings back only what was loaded";
    fx.ReadBack();
    EXPECT_EQ(fx.At(10, 8).r, 200) << "a fader at rest draws nothing";

    fader.Start();
    EXPECT_TRUE(fader.shade.GetTexture());
    // Half way to covered: the black shade at half alpha.
    fader.Update(0.25f);
    fx.Clear(200, 200, 200);
    fader.Draw();
    fx.ReadBack();
    EXPECT_NEAR(fx.At(10, 8).r, 100, 2);
    fader.ReloadImage();
    EXPECT_TRUE(fader.shade.GetTexture()) << "a loaded shade comes back after a lost render target";
}

} // namespace
