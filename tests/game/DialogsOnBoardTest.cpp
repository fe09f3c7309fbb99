// The difficulty choice and the first hints over a running level.
#include "BoardEnv.h"
#include "game/Board.h"
#include "game/BoardScreens.h"
#include "game/UserInfo.h"
#include "game/screens/DifficultyWindow.h"
#include "game/screens/RoomWindow.h"
#include "game/screens/TutorialHooks.h"
#include "gui/Button.h"
#include "gui/MyImage.h"
#include "gui/Slider.h"
#include "gui/TutorialWindow.h"
#include "gui/WindowManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class DialogsOnBoard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<BoardEnv>();
        InstallTutorialHooks();
        GetUserInfo()->GetModeProgress().stage = 0;
        GetUserInfo()->GetModeProgress().picture = 0;
        GetBoard()->mFreeMode = false;
        env->ShowRoom();
        env->Run(0.1f);
    }
    void TearDown() override
    {
        FreeTutorialWindow();
        SetTutorialProfileSource(nullptr);
        env.reset();
    }
    void ClickCentre(TMyWindow* child)
    {
        ASSERT_NE(child, nullptr);
        int sx = 0, sy = 0;
        child->GetScreenPos(sx, sy);
        env->Click(sx + child->w / 2, sy + child->h / 2);
        env->Run(0.05f);
    }
    int ShownIndicators() const
    {
        int shown = 0;
        for (const TMyImage* indicator : GetBoard()->mErrorIndicators)
            shown += indicator->visible ? 1 : 0;
        return shown;
    }

    std::unique_ptr<BoardEnv> env;
};

TEST_F(DialogsOnBoard, CustomErrorsReachTheRunningLevel)
{
    using W = TSelectDifficultyModeWindow;
    // No hints over the dialog here.
    GetBoardScreenMakers().showTutorial = nullptr;
    GetBoard()->mLevel->maxErrors = 0;
    W* window = OpenDifficultyWindow(nullptr);
    env->Run(1.0f);
    ASSERT_TRUE(window->IsStaying());
    ClickCentre(window->RadioBox(3));
    // The errors slider at the second of its whole values.
    const W::CustomGroup& errors = window->Group(W::kErrorsGroup);
    ASSERT_TRUE(errors.slider->visible);
    int sx = 0, sy = 0;
    errors.slider->GetScreenPos(sx, sy);
    const int track = errors.slider->w - 2 * errors.slider->margin;
    const float fraction = 1.0f / static_cast<float>(errors.maximum - errors.minimum);
    env->Click(sx + errors.slider->margin + static_cast<int>(track * fraction + 0.5f), sy + errors.slider->h / 2);
    env->Run(0.05f);
    const int chosen = errors.minimum + 1;
    ASSERT_EQ(errors.SliderValue(), chosen);
    ClickCentre(window->FindChild("ok")); // the window closes and goes
    env->Run(1.0f);
    EXPECT_EQ(GetUserInfo()->mDifficulty, kDifficultyCustom);
    EXPECT_EQ(GetUserInfo()->mDifficultySettings.mMaxErrors, chosen);
    EXPECT_EQ(ShownIndicators(), std::min(5, chosen));
}

TEST_F(DialogsOnBoard, TheFirstHintPointsAtThePlayScreenAndPassesClicksThrough)
{
    env->Run(1.5f);
    TMyTutorialWindow* window = FindTutorialWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsHintUp());
    EXPECT_EQ(window->HintName(), "TipMoveToPaint");
    if (const char* dir = getenv("RZ_SHOT_DIR")) {
        env->ReadBack();
        env->SavePng(std::string(dir) + "/hint_on_board.png");
    }
    ASSERT_NE(window->Target(), nullptr);
    EXPECT_EQ(window->Target()->id, 4);
    EXPECT_EQ(window->Target(), GetWindowManager()->GetTopScreen());
    // A click on the hint button underneath dismisses the hint ("click to
    // continue") and does not reach the button.
    int hx = 0, hy = 0;
    ASSERT_TRUE(env->ControlCentre("hintbtn", hx, hy));
    env->Click(hx, hy);
    EXPECT_EQ(GetBoard()->mHintsUsed, 0);
    env->Run(0.2f);
    EXPECT_FALSE(window->IsHintUp());
    EXPECT_TRUE(GetUserInfo()->HasValue("IHelpShown", "TipMoveToPaint"));
    // Clicks after it reach the board.
    env->Click(hx, hy);
    EXPECT_EQ(GetBoard()->mHintsUsed, 1);
    // The board asks for the next hint of the first stage.
    env->Run(1.0f);
    EXPECT_TRUE(window->IsHintUp());
    EXPECT_EQ(window->HintName(), "TipChangeColor");

    // A click on a region to dismiss it leaves the region as it was.
    TColorByNumber& picture = GetBoard()->mPicture;
    ColorRegion* region = nullptr;
    for (ColorRegion& candidate : picture.Model().regions)
        if (!candidate.painted && candidate.number == picture.Model().selectedColor && !region)
            region = &candidate;
    ASSERT_NE(region, nullptr);
    int rx = 0, ry = 0;
    ASSERT_TRUE(env->PointOnRegion(*region, rx, ry));
    env->Click(rx, ry);
    EXPECT_FALSE(region->painted);
    env->Run(0.2f);
    EXPECT_FALSE(window->IsHintUp());
    env->Click(rx, ry);
    EXPECT_TRUE(region->painted);
}

} // namespace
