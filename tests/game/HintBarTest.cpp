// Every line of the board's hint strip stays inside its bar, with room to
// spare, at both screen sizes: the bar's border and the text are found in
// the drawn pixels.
#include "BoardEnv.h"
#include "engine/app/EngineGlobals.h"
#include "engine/images/Renderer.h"
#include "engine/text/Terms.h"
#include "game/Board.h"
#include "game/QuadrelHintText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ScreenSize
{
    const char* name;
    int width;
    int height;
};

void PrintTo(const ScreenSize& size, std::ostream* os)
{
    *os << size.name;
}

int Red(uint32_t p)
{
    return static_cast<int>((p >> 16) & 0xFF);
}
int Green(uint32_t p)
{
    return static_cast<int>((p >> 8) & 0xFF);
}
int Blue(uint32_t p)
{
    return static_cast<int>(p & 0xFF);
}

// The bar's border line is a dark violet.
bool IsBorder(uint32_t p)
{
    return Blue(p) - Red(p) > 25 && Red(p) + Green(p) + Blue(p) < 450;
}
// The text is black, grey where its edges blend with the light page (the
// bar's violet and yellow are not grey).
bool IsText(uint32_t p)
{
    const int most = std::max({Red(p), Green(p), Blue(p)}), least = std::min({Red(p), Green(p), Blue(p)});
    return most - least < 24 && Red(p) + Green(p) + Blue(p) < 300;
}

class HintBar : public ::testing::TestWithParam<ScreenSize>
{
};

TEST_P(HintBar, EveryLineFitsItsBarWithAMargin)
{
    // Design pixels between the text and the bar's border.
    constexpr int kSideMargin = 12;
    constexpr int kTopMargin = 4;
    constexpr int kLeft = 12, kTop = 644;
    BoardEnv env(GetParam().width, GetParam().height);
    std::vector<std::string> keys = TBoardMahjong::FlyHintLines(false);
    for (const std::string& key : TBoardMahjong::FlyHintLines(true))
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    ASSERT_GE(keys.size(), 5u);

    for (const std::string& key : keys) {
        TQuadrelHintText hint({key}, kLeft, kTop, 1004, 124, "default", ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f));
        ASSERT_EQ(hint.text.textKey, key);
        ASSERT_FALSE(hint.text.text.empty()) << key;
        // Fully shown: past its fade-in.
        for (int i = 0; i < 60 && hint.phase != TQuadrelHintText::kHolding; ++i)
            hint.Update(1.0f / 60.0f);
        ASSERT_EQ(hint.phase, TQuadrelHintText::kHolding);
        // On white, text that runs off the bar shows as well.
        SDL_Renderer* renderer = GetSDLRenderer();
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        hint.Draw(1.0f);
        env.ReadBack();

        const int barWidth = hint.background.GetWidth(), barHeight = hint.background.GetHeight();
        ASSERT_GT(barWidth, 0);
        const int midY = kTop + barHeight / 2;
        // The border's inner edges, from the middle of each side inwards.
        int left = -1, right = -1, top = -1, bottom = -1;
        for (int x = kLeft; x < kLeft + barWidth / 4 && left < 0; ++x)
            if (IsBorder(env.PixelAtDesign(x, midY)))
                left = x;
        for (int x = kLeft + barWidth - 1; x > kLeft + 3 * barWidth / 4 && right < 0; --x)
            if (IsBorder(env.PixelAtDesign(x, midY)))
                right = x;
        const int midX = kLeft + barWidth / 2;
        for (int y = kTop; y < midY && top < 0; ++y)
            if (IsBorder(env.PixelAtDesign(midX, y)))
                top = y;
        for (int y = kTop + barHeight - 1; y > midY && bottom < 0; --y)
            if (IsBorder(env.PixelAtDesign(midX, y)))
                bottom = y;
        ASSERT_TRUE(left >= 0 && right >= 0 && top >= 0 && bottom >= 0) << key << ": no border found";

        // The text as drawn, anywhere on the screen.
        int textLeft = 1 << 20, textRight = -1, textTop = 1 << 20, textBottom = -1;
        for (int y = 0; y < Globals().mDesignHeight; ++y) {
            for (int x = 0; x < Globals().mDesignWidth; ++x) {
                if (!IsText(env.PixelAtDesign(x, y)))
                    continue;
                textLeft = std::min(textLeft, x);
                textRight = std::max(textRight, x);
                textTop = std::min(textTop, y);
                textBottom = std::max(textBottom, y);
            }
        }
        const std::string text = TTerms::Instance()->ToNarrow(hint.text.text);
        ASSERT_GE(textRight, 0) << key << ": no text drawn";
        EXPECT_GE(textLeft - left, kSideMargin) << key << ": " << text;
        EXPECT_GE(right - textRight, kSideMargin) << key << ": " << text;
        EXPECT_GE(textTop - top, kTopMargin) << key << ": " << text;
        EXPECT_GE(bottom - textBottom, kTopMargin) << key << ": " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HintBar,
                         ::testing::Values(ScreenSize{"Wide1366x768", 1366, 768},
                                           ScreenSize{"Small1024x600", 1024, 600}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return std::string(info.param.name); });

} // namespace
