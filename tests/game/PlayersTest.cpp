// Player management through the menus, by real events: the selection window
// fills up to six players, refuses a seventh and a name that is taken (in any
// letter case), and deletes the current and the last player together with
// their files; a damaged settings file never hands one player's profile or
// pictures to a new one.
#include "engine/files/SaveWriter.h"
#include "engine/text/Terms.h"
#include "game/PictureFile.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapWindow.h"
#include "game/screens/UserNameWindow.h"
#include "game/screens/UserSelect.h"
#include "gui/Button.h"
#include "gui/EditBox.h"
#include "gui/MessageBox.h"
#include "gui/TextWidgets.h"
#include "game/RoadSupport.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class PlayersTest : public RoadFixture
{
protected:
    void OpenSelection()
    {
        Start(40);
        SkipLogos();
        auto* menu = TopScreenAs<TMainMenu>();
        ClickWindow(menu->profilesButton);
        mSelect = WaitPopup<TSelectUserWindow>();
        ASSERT_NE(mSelect, nullptr);
    }

    // "create", a name typed over the offered one, OK.
    void Create(const std::string& utf8)
    {
        ClickWindow(mSelect->createButton);
        auto* nameWindow = WaitPopup<TUserNameWindow>();
        ASSERT_NE(nameWindow, nullptr);
        Type(utf8);
        ClickWindow(nameWindow->FindChild("ok"));
        // Back at the selection, or a message about the name, standing still.
        FramesUntil([this] {
            auto* fly = dynamic_cast<TFlyWindow*>(TopPopup());
            return fly && fly->IsStaying() && (fly == mSelect || dynamic_cast<TMessageBoxWindow*>(fly));
        });
        Frames(2);
    }

    std::string LabelText(int i) const
    {
        return TTerms::Instance()->ToNarrow(mSelect->labels[i]->text);
    }

    // The pixels of a map box's preview as the last frame drew them, with
    // the pointer away from the boxes.
    std::vector<uint32_t> PreviewPixels(const TLayoutItem& box)
    {
        MoveTo(683, 745);
        Frames(30);
        const FramePixels frame = ReadFrame();
        const int inset = (box.w - TLayoutItem::kPreviewSize) / 2;
        std::vector<uint32_t> pixels;
        for (int y = box.y + inset; y < box.y + inset + TLayoutItem::kPreviewSize; ++y)
            for (int x = box.x + inset; x < box.x + inset + TLayoutItem::kPreviewSize; ++x)
                pixels.push_back(frame.At(x, y));
        return pixels;
    }

    TSelectUserWindow* mSelect = nullptr;
};

TEST_F(PlayersTest, SixPlayersAtMostNamesUniqueDeletionTakesTheFiles)
{
    OpenSelection();
    TSettings* settings = GetSettings();
    EXPECT_EQ(mSelect->selectedIndex, -1);
    ASSERT_NE(mSelect->deleteButton, nullptr);
    EXPECT_TRUE(mSelect->deleteButton->disabled);
    for (TSimpleTextSelected* label : mSelect->labels) {
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text.empty());
    }

    const std::vector<std::string> names = {"Ann", "Bob", "\xD0\xA4\xD0\xBE\xD0\xBC\xD0\xB0", "Dan", "Eve"};
    for (const std::string& name : names)
        Create(name);
    ASSERT_EQ(settings->GetUserCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(LabelText(i), names[static_cast<size_t>(i)]);
    EXPECT_EQ(mSelect->selectedIndex, 4);
    EXPECT_TRUE(mSelect->labels[4]->selected);
    EXPECT_FALSE(mSelect->deleteButton->disabled);

    // A name that is taken, in other letters' case, is refused.
    Create("aNN");
    auto* taken = WaitPopup<TMessageBoxOkWindow>();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->MessageWidget()->textKey, "EnterCorrectName");
    EXPECT_EQ(settings->GetUserCount(), 5);
    ClickWindow(taken->FindChild("ok"));
    ASSERT_EQ(WaitPopup<TSelectUserWindow>(), mSelect);

    Create("Zoe");
    ASSERT_EQ(settings->GetUserCount(), 6);

    // No seventh: a message and no name window.
    ClickWindow(mSelect->createButton);
    auto* full = WaitPopup<TMessageBoxOkWindow>();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->MessageWidget()->textKey, "NoMorePlayersAvalible");
    EXPECT_FALSE(full->CaptionWidget()->text.empty());
    ClickWindow(full->FindChild("ok"));
    ASSERT_EQ(WaitPopup<TSelectUserWindow>(), mSelect);
    EXPECT_EQ(settings->GetUserCount(), 6);

    // Delete the current player ("Zoe"): profile and pictures go with it.
    ASSERT_EQ(mSelect->selectedIndex, 5);
    const std::string folder = settings->GetCurrentUserFolder();
    const std::string userFolder = mHome.UserFolder();
    DrainSaves(); // the profile is written on the save writer's thread
    ASSERT_TRUE(fs::is_directory(userFolder + "/" + folder));
    ASSERT_TRUE(WriteTextFile(userFolder + "/" + folder + "/bunny.dat", "progress"));
    ASSERT_TRUE(fs::exists(userFolder + "/user" + folder));
    auto confirmDelete = [this] {
        ClickWindow(mSelect->deleteButton);
        auto* sure = WaitPopup<TMessageBoxOkCancelWindow>();
        ASSERT_NE(sure, nullptr);
        EXPECT_EQ(sure->MessageWidget()->textKey, "DeleteWarning");
        // The question has its title.
        ASSERT_NE(sure->CaptionWidget(), nullptr);
        EXPECT_EQ(sure->CaptionWidget()->textKey, "DeletePlayerTitle");
        EXPECT_FALSE(sure->CaptionWidget()->text.empty());
        ClickWindow(sure->FindChild("ok"));
        ASSERT_EQ(WaitPopup<TSelectUserWindow>(), mSelect);
    };
    confirmDelete();
    EXPECT_EQ(settings->GetUserCount(), 5);
    EXPECT_FALSE(fs::exists(userFolder + "/" + folder));
    EXPECT_FALSE(fs::exists(userFolder + "/user" + folder));
    EXPECT_EQ(mSelect->selectedIndex, 0);
    EXPECT_TRUE(LabelText(5).empty());

    // Picking an empty label does nothing; picking a name marks it.
    ClickWindow(mSelect->labels[5]);
    EXPECT_EQ(mSelect->selectedIndex, 0);
    ClickWindow(mSelect->labels[2]);
    EXPECT_EQ(mSelect->selectedIndex, 2);
    EXPECT_TRUE(mSelect->labels[2]->selected);
    EXPECT_FALSE(mSelect->labels[0]->selected);

    // Down to the last player and past it.
    while (settings->GetUserCount() > 0)
        confirmDelete();
    EXPECT_EQ(mSelect->selectedIndex, -1);
    EXPECT_TRUE(mSelect->deleteButton->disabled);
    for (int i = 0; i < TSelectUserWindow::kMaxUsers; ++i)
        EXPECT_TRUE(LabelText(i).empty());

    ClickWindow(mSelect->okButton);
    ASSERT_TRUE(FramesUntil([] { return TopPopup() == nullptr; }));
    auto* menu = TopScreenAs<TMainMenu>();
    ASSERT_NE(menu, nullptr);
    Frames(2);
    EXPECT_TRUE(menu->nameLabel->text.empty());
}

TEST_F(PlayersTest, ADamagedSettingsFileNeverHandsAPlayersProfileOrPicturesToANewPlayer)
{
    // Ann paints part of the first picture.
    Start(40);
    SkipLogos();
    NewPlayer("Ann");
    TMapWindow* map = TopScreenAs<TMapWindow>();
    ASSERT_TRUE(WaitMapPreviews());
    const std::vector<uint32_t> unpainted = PreviewPixels(*map->ShownBoxes()[0]);
    const TLayoutItem& first = *map->ShownBoxes()[0];
    Click(first.x + first.w / 2, first.y + first.h / 2);
    ASSERT_TRUE(WaitPlaying(0));
    const std::string picture = GetBoard()->mLevel->fileName;
    PaintRegions(12);
    ASSERT_NO_FATAL_FAILURE(BoardToMap());
    map = TopScreenAs<TMapWindow>();
    EXPECT_NE(PreviewPixels(*map->ShownBoxes()[0]), unpainted) << "Ann's painting shows on her map";
    ASSERT_NO_FATAL_FAILURE(MapToMenu());
    Stop();
    DrainSaves();

    const std::string userFolder = mHome.UserFolder();
    const std::string annProfile = ReadTextFile(userFolder + "/user1");
    const std::string progressFile = userFolder + "/1/" + PictureBaseName(picture) + ".dat";
    const std::string annProgress = ReadTextFile(progressFile);
    ASSERT_FALSE(annProfile.empty());
    ASSERT_FALSE(annProgress.empty());
    // One byte of the settings file goes bad.
    std::string settingsFile = ReadTextFile(userFolder + "/settings.dat");
    ASSERT_GT(settingsFile.size(), 6u);
    settingsFile[5] = static_cast<char>(settingsFile[5] ^ 0x01);
    ASSERT_TRUE(WriteTextFile(userFolder + "/settings.dat", settingsFile));

    // The next start finds Ann again; Cy joins.
    OpenSelection();
    TSettings* settings = GetSettings();
    EXPECT_EQ(settings->GetUserCount(), 1);
    EXPECT_EQ(LabelText(0), "Ann");
    Create("Cy");
    EXPECT_EQ(settings->GetUserCount(), 2);
    ASSERT_EQ(settings->GetCurrentUserName(), "Cy");
    EXPECT_EQ(settings->GetCurrentUserFolder(), "2");
    ClickWindow(mSelect->okButton);
    ASSERT_TRUE(FramesUntil(MenuReady));
    ClickWindow(TopScreenAs<TMainMenu>()->playButton);
    ASSERT_NO_FATAL_FAILURE(WaitMap());

    // Ann's profile and picture are as she left them.
    DrainSaves();
    EXPECT_EQ(ReadTextFile(userFolder + "/user1"), annProfile);
    EXPECT_EQ(ReadTextFile(progressFile), annProgress);
    // Cy's map shows the picture unpainted, and it opens unpainted.
    map = TopScreenAs<TMapWindow>();
    ASSERT_NE(map, nullptr);
    for (const auto& box : map->ShownBoxes())
        EXPECT_FALSE(box->complete);
    EXPECT_EQ(PreviewPixels(*map->ShownBoxes()[0]), unpainted);
    const TLayoutItem& again = *map->ShownBoxes()[0];
    Click(again.x + again.w / 2, again.y + again.h / 2);
    ASSERT_TRUE(WaitPlaying(0));
    EXPECT_EQ(GetBoard()->mPicture.CountPaintedRegions(), 0);
}

} // namespace
