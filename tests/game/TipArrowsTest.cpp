// The first hints point at what they talk about on whichever picture of the
// first stage is opened first, at both screen sizes: the hint on painting at
// a region of the selected colour, the hint on changing colours at a palette
// swatch. What lies just past each arrow's tip is looked up where the board
// draws it, and read back from the drawn frame.
#include "BoardEnv.h"
#include "engine/text/Terms.h"
#include "engine/files/Xml.h"
#include "game/Board.h"
#include "game/UserInfo.h"
#include "game/screens/TutorialHooks.h"
#include "gui/TextWidgets.h"
#include "gui/TutorialWindow.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ScreenSize
{
    const char* name;
    int width;
    int height;
};

constexpr ScreenSize kSizes[] = {{"Wide1366x768", 1366, 768}, {"Small1024x600", 1024, 600}};
// The pictures of the first stage.
constexpr int kFirstStagePictures = 8;

struct TipCase
{
    ScreenSize size;
    int picture;
};

void PrintTo(const TipCase& tipCase, std::ostream* os)
{
    *os << tipCase.size.name << " picture " << tipCase.picture;
}

std::vector<TipCase> TipCases()
{
    std::vector<TipCase> cases;
    for (const ScreenSize& size : kSizes)
        for (int picture = 0; picture < kFirstStagePictures; ++picture)
            cases.push_back(TipCase{size, picture});
    return cases;
}

// Design points just past an arrow's tip at its largest pulse, along its
// direction: where the arrow points.
std::vector<SDL_Point> PointsPastTip(const TutorialArrow& arrow)
{
    const float radians = arrow.a * 3.14159265f / 180.0f;
    const float reach = static_cast<float>(arrow.image.GetWidth() - arrow.cx) * std::max(arrow.scaleMax, arrow.scale);
    std::vector<SDL_Point> points;
    for (int past = 3; past <= 9; past += 2) {
        const float d = reach + static_cast<float>(past);
        points.push_back({static_cast<int>(std::lround(arrow.x + d * std::cos(radians))),
                          static_cast<int>(std::lround(arrow.y + d * std::sin(radians)))});
    }
    return points;
}

// Channel sum of a read-back pixel (0xAARRGGBB).
int Brightness(uint32_t pixel)
{
    return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
}

class TipArrows : public ::testing::TestWithParam<TipCase>
{
protected:
    void SetUp() override
    {
        env = std::make_unique<BoardEnv>(GetParam().size.width, GetParam().size.height);
        InstallTutorialHooks();
        TUserInfo* user = GetUserInfo();
        user->GetModeProgress().stage = 0;
        user->GetModeProgress().picture = GetParam().picture;
        // The tips that take the first tip's turn on some pictures (right
        // mouse on the second, paging on a palette of several pages) have
        // been seen.
        user->AddPair(TMyTutorialWindow::kShownKey, "TipUseRightMouse");
        user->AddPair(TMyTutorialWindow::kShownKey, "TipUseArrowsToScroll");
        GetBoard()->mFreeMode = false;
        env->ShowRoom();
    }
    void TearDown() override
    {
        FreeTutorialWindow();
        SetTutorialProfileSource(nullptr);
        env.reset();
    }

    // The single arrow of the hint that is up.
    const TutorialArrow* UpArrow(const char* hint)
    {
        TMyTutorialWindow* window = FindTutorialWindow();
        if (!window || !window->IsHintUp() || window->HintName() != hint || window->Arrows().size() != 1u)
            return nullptr;
        return window->Arrows().front().get();
    }

    std::unique_ptr<BoardEnv> env;
};

TEST_P(TipArrows, TheFirstHintsPointAtWhatTheyTalkAbout)
{
    env->Run(1.5f);
    // Where another tip took its turn, the painting tip comes when its own
    // time runs out, as it does on the other pictures.
    if (!UpArrow("TipMoveToPaint")) {
        GetBoard()->StartTutorialTimer(1, 0.1f);
        env->Run(0.5f);
    }
    const TutorialArrow* paintArrow = UpArrow("TipMoveToPaint");
    ASSERT_NE(paintArrow, nullptr);
    const std::vector<SDL_Point> paintPoints = PointsPastTip(*paintArrow);
    env->ReadBack();

    // Past the tip: one region, unpainted, of the selected colour, drawn
    // light (its pattern), not the picture's dark outline.
    TColorByNumber& picture = GetBoard()->mPicture;
    const ColorRegion* pointed = nullptr;
    for (const SDL_Point& p : paintPoints) {
        WindowMouseEvent event;
        event.x = event.designX = p.x;
        event.y = event.designY = p.y;
        const ColorRegion* region = picture.RegionAt(event);
        std::ostringstream where;
        where << "at " << p.x << "," << p.y << " pixel " << std::hex << env->PixelAtDesign(p.x, p.y);
        ASSERT_NE(region, nullptr) << where.str();
        if (!pointed)
            pointed = region;
        EXPECT_EQ(region, pointed) << where.str();
        EXPECT_FALSE(region->painted) << where.str();
        EXPECT_EQ(region->number, picture.Model().selectedColor) << where.str();
        EXPECT_GT(Brightness(env->PixelAtDesign(p.x, p.y)), 3 * 150) << where.str();
    }

    // Dismissed, the next hint points at a swatch of the palette.
    int hx = 0, hy = 0;
    ASSERT_TRUE(env->ControlCentre("hintbtn", hx, hy));
    env->Click(hx, hy);
    env->Run(1.5f);
    const TutorialArrow* colourArrow = UpArrow("TipChangeColor");
    ASSERT_NE(colourArrow, nullptr);
    env->ReadBack();
    const TColorsTableGrid& palette = GetBoard()->mPalette;
    for (const SDL_Point& p : PointsPastTip(*colourArrow)) {
        std::ostringstream where;
        where << "at " << p.x << "," << p.y << " pixel " << std::hex << env->PixelAtDesign(p.x, p.y);
        const TColorsTableItem* swatch = nullptr;
        for (const TColorsTableItem& item : palette.items)
            if (item.Contains(p.x, p.y))
                swatch = &item;
        ASSERT_NE(swatch, nullptr) << where.str();
        EXPECT_TRUE(palette.Contains(p.x, p.y)) << where.str();
        // The swatch's own colour is what is drawn there.
        const uint32_t pixel = env->PixelAtDesign(p.x, p.y);
        const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
                  b = static_cast<int>(pixel & 0xFF);
        EXPECT_NEAR(r, static_cast<int>(swatch->color.r * 255.0f), 40) << where.str();
        EXPECT_NEAR(g, static_cast<int>(swatch->color.g * 255.0f), 40) << where.str();
        EXPECT_NEAR(b, static_cast<int>(swatch->color.b * 255.0f), 40) << where.str();
    }
}

INSTANTIATE_TEST_SUITE_P(FirstStage, TipArrows, ::testing::ValuesIn(TipCases()),
                         [](const ::testing::TestParamInfo<TipCase>& info) {
                             return std::string(info.param.size.name) + "Picture" +
                                    std::to_string(info.param.picture);
                         });

} // namespace

namespace {

// Every hint's first text, wrapped in its box, leaves room above and below:
// a text as long as four lines fills the bubble to its borders.
TEST(TipTexts, EveryHintFitsItsBubbleWithAMargin)
{
    constexpr int kMargin = 10; // design pixels above and below
    BoardEnv env;
    TMyTutorialWindow* window = GetTutorialWindow();
    TSimpleTextImage* text = window->FirstText();
    ASSERT_NE(text, nullptr);
    const TiXmlElement* root = LoadXmlFileShared("ui/interface.xml");
    ASSERT_NE(root, nullptr);
    int hints = 0;
    for (const TiXmlElement* object = root->FirstChildElement("object"); object;
         object = object->NextSiblingElement("object")) {
        const char* type = object->Attribute("type");
        const char* key = object->Attribute("text1");
        if (!type || std::string(type) != "tutorial" || !key)
            continue;
        ++hints;
        window->SetTexts(key, "tip_click");
        ASSERT_FALSE(text->text.empty()) << key;
        EXPECT_LE(text->MeasureWrapped(text->w, text->text), text->h - 2 * kMargin)
            << key << ": " << TTerms::Instance()->ToNarrow(text->text);
    }
    FreeSharedXmlDocument();
    EXPECT_GE(hints, 10);
    FreeTutorialWindow();
}

} // namespace
