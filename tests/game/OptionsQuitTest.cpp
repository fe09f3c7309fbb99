// Quitting (each of the quit ways) with the Options window open, right after
// an option was changed in it, through the real main loop: the quit saves
// the settings as every quit does, so the next start finds the option as the
// player left it.
#include "game/RoadSupport.h"

#include "game/Settings.h"
#include "game/screens/OptionsWindow.h"

#include <string>

namespace {

class OptionsQuitTest : public RoadFixture, public ::testing::WithParamInterface<QuitWay>
{
};

TEST_P(OptionsQuitTest, AnOptionChangedJustBeforeTheQuitIsKept)
{
    Start();
    SkipLogos();
    NewPlayer("Olive");
    ASSERT_NO_FATAL_FAILURE(MapToMenu());
    auto* menu = TopScreenAs<TMainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->optionsButton, nullptr);
    ClickWindow(menu->optionsButton);
    auto* options = WaitPopup<TOptionsWindow>();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->CursorBox(), nullptr);
    const bool before = GetSettings()->IsCustomCursor();
    ClickWindow(options->CursorBox());
    ASSERT_NE(GetSettings()->IsCustomCursor(), before) << "the box changed nothing";

    // The window is still open: nothing was confirmed.
    ASSERT_NO_FATAL_FAILURE(QuitAndStop(GetParam()));

    Start();
    EXPECT_NE(GetSettings()->IsCustomCursor(), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, OptionsQuitTest, ::testing::ValuesIn(kQuitWays),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

} // namespace
