// A level whose picture is missing or damaged: the board's level start fails
// cleanly. Nothing is played, judged or saved for it, input and frames on
// the empty board do no harm, and the next good level starts as usual.
#include "BoardEnv.h"

#include "game/Board.h"
#include "game/Stages.h"
#include "game/UserInfo.h"
#include "gui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct BrokenLevelCase
{
    const char* name;
    // Files written under assets/robust/ (name, content).
    std::vector<std::pair<const char*, std::string>> files;
    const char* picture; // the level's picture file
};

void PrintTo(const BrokenLevelCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* const kRect =
    "<rect rect=\"185.6.69.159\" numrect=\"192.111.10.10\" color=\"255.163.0.255\" coloridx=\"0\" "
    "infocolor=\"1.1.100.255\"/>";

std::string Description(const std::string& idImage, const std::string& rects)
{
    return "<?xml version=\"1.0\"?>\n<picture name=\"" + idImage +
           "\" strokename=\"assets/pictures/balloon_line\">" + rects + "</picture>\n";
}

const BrokenLevelCase kCases[] = {
    {"PictureMissing", {}, "pictures/nosuchpicture.xml"},
    {"PictureGarbage", {{"garbage.xml", "\x01\x02<picture <<< & garbage"}}, "robust/garbage.xml"},
    {"IdImageMissing", {{"noid.xml", Description("assets/robust/nosuchimage", kRect)}}, "robust/noid.xml"},
    {"IdImageDamaged",
     {{"badid.xml", Description("assets/robust/bad", kRect)}, {"bad.png", "\x89PNG\r\n\x1a\n garbage"}},
     "robust/badid.xml"},
    {"NoRegions", {{"empty.xml", Description("assets/pictures/balloon", "")}}, "robust/empty.xml"},
};

class RobustBoardTest : public ::testing::TestWithParam<BrokenLevelCase>
{
protected:
    void SetUp() override
    {
        env = std::make_unique<BoardEnv>();
        // assets/ becomes a folder of links, so the test can add files.
        const fs::path link = "assets";
        const fs::path source = fs::read_symlink(link);
        fs::remove(link);
        fs::create_directory(link);
        for (const fs::directory_entry& entry : fs::directory_iterator(source))
            fs::create_symlink(entry.path(), link / entry.path().filename());
        fs::create_directory("assets/robust");
    }
    void TearDown() override { env.reset(); }

    static TLevelInfoMosaic* FirstLevel()
    {
        const StageList& list = GetStageList(GetUserInfo()->mMode);
        return list.empty() ? nullptr : list.front()->GetLevel(0);
    }

    std::unique_ptr<BoardEnv> env;
};

TEST_P(RobustBoardTest, LevelStartFailsCleanly)
{
    const BrokenLevelCase& c = GetParam();
    for (const auto& [name, content] : c.files) {
        std::ofstream out(std::string("assets/robust/") + name, std::ios::binary);
        out << content;
    }
    TLevelInfoMosaic* level = FirstLevel();
    ASSERT_NE(level, nullptr);
    const std::string goodPicture = level->fileName;
    level->fileName = c.picture;
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    progress.stage = 0;
    progress.picture = 0;

    env->ShowRoom();
    env->Run(0.2f);
    TBoardMahjong* board = GetBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->mPicture.IsLoaded());
    EXPECT_NE(board->mState, TBoardMahjong::kStatePlaying);
    EXPECT_FALSE(board->StartLevel(0, 0));
    EXPECT_NE(board->mState, TBoardMahjong::kStatePlaying);
    const std::string log = ReadTextFile(env->Home().UserFolder() + "/log.txt");
    EXPECT_NE(log.find(std::string("board: picture ") + c.picture + " can't be played"), std::string::npos) << log;

    // Clicks all over the board, a hint, a drag and a few seconds of frames.
    for (int y = 40; y < 768; y += 61) {
        for (int x = 30; x < 1366; x += 67)
            env->Click(x, y);
    }
    int hx = 0, hy = 0;
    if (env->ControlCentre("hintbtn", hx, hy))
        env->Click(hx, hy);
    env->Drag({{300, 300}, {500, 400}, {700, 500}});
    env->Drag({{300, 300}, {600, 350}}, true);
    env->Wheel(600, 400, 1);
    env->Run(3.0f);

    // The game menu still opens, so the player can leave the level.
    int mx = 0, my = 0;
    ASSERT_TRUE(env->ControlCentre("menubtn", mx, my));
    if (env->gameMenus.empty()) {
        env->Click(mx, my);
        env->Run(0.5f);
    }
    EXPECT_FALSE(env->gameMenus.empty());

    EXPECT_TRUE(env->levelCompleteWindows.empty()) << "a picture that did not load was judged complete";
    EXPECT_NE(board->mState, TBoardMahjong::kStateWon);
    EXPECT_EQ(GetUserInfo()->GetModeProgress().results.empty() ? 0 : GetUserInfo()->GetModeProgress().results[0].score, 0);
    EXPECT_FALSE(fs::exists(env->UserPath("1/nosuchpicture.dat")));
    for (const char* base : {"garbage", "noid", "badid", "empty"})
        EXPECT_FALSE(fs::exists(env->UserPath(std::string("1/") + base + ".dat"))) << base;

    // The next good picture plays as usual.
    level->fileName = goodPicture;
    EXPECT_TRUE(board->StartLevel(0, 0));
    EXPECT_EQ(board->mState, TBoardMahjong::kStatePlaying);
    EXPECT_TRUE(board->mPicture.IsLoaded());
    EXPECT_FALSE(board->mPalette.items.empty());
}

// Every texture of the game missing: the board and its picture still play.
TEST(RobustBoardTextures, MissingTexturesLeaveImagesEmpty)
{
    BoardEnv env;
    const fs::path link = "assets";
    const fs::path source = fs::read_symlink(link);
    fs::remove(link);
    fs::create_directory(link);
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        if (entry.path().filename() != "textures")
            fs::create_symlink(entry.path(), link / entry.path().filename());
    }
    fs::create_directory("assets/textures");
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    progress.stage = 0;
    progress.picture = 0;

    env.ShowRoom();
    env.Run(0.2f);
    TBoardMahjong* board = GetBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->mState, TBoardMahjong::kStatePlaying);
    ASSERT_TRUE(board->mPicture.IsLoaded());
    // Clicks, a drag and the wheel all over the picture.
    TColorByNumber& picture = board->mPicture;
    const PictureRect view = picture.View().rect;
    for (int y = view.y; y < view.y + view.h; y += 23) {
        for (int x = view.x; x < view.x + view.w; x += 29)
            env.Click(x, y);
    }
    env.Drag({{view.x + 10, view.y + 10}, {view.x + view.w / 2, view.y + view.h / 2}});
    env.Wheel(view.x + view.w / 2, view.y + view.h / 2, -1);
    env.Run(2.0f);

    // Painting every region by its number still completes the picture (the
    // palette has no images to click, so the colour is chosen directly). The
    // sweep may have finished it already and the clicks here may answer the
    // level-complete window; either way a level gets completed and judged.
    for (int colour = 0; colour < picture.Model().colorCount && !board->mCompleted; ++colour) {
        picture.SetSelectedColor(colour);
        for (ColorRegion& region : picture.Model().regions) {
            int x = 0, y = 0;
            if (region.number == colour && !region.painted && env.PointOnRegion(region, x, y))
                env.Click(x, y);
        }
    }
    EXPECT_TRUE(board->mCompleted);
    env.Run(6.0f);
    EXPECT_GE(env.levelCompleteWindows.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RobustBoardTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BrokenLevelCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
