// The map's previews through the real main loop: a page opens at once with
// a waiting clock in its boxes, every box shows its preview once the
// workers are done (one whose preview image is damaged shows none and the
// page still works), and a page seen before shows its previews at once.
#include "game/PictureFile.h"
#include "game/Stages.h"
#include "game/screens/MapWindow.h"
#include "gui/Button.h"
#include "game/RoadSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class MapPreviewsTest : public RoadFixture
{
protected:
    void SetUp() override
    {
        RoadFixture::SetUp();
        // assets/ and assets/pictures become folders of links, so one picture
        // file can be damaged.
        const fs::path assets = mRun + "/assets";
        const fs::path source = fs::read_symlink(assets);
        fs::remove(assets);
        fs::create_directory(assets);
        for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
            if (entry.path().filename() != "pictures")
                fs::create_symlink(entry.path(), assets / entry.path().filename());
        }
        fs::create_directory(assets / "pictures");
        for (const fs::directory_entry& entry : fs::directory_iterator(source / "pictures"))
            fs::create_symlink(entry.path(), assets / "pictures" / entry.path().filename());
    }

    // Replaces a picture's preview id image with bytes no decoder reads.
    void DamagePreview(const std::string& pictureFile)
    {
        const fs::path image = fs::path(mRun) / "assets" / "pictures" / (PictureBaseName(pictureFile) + "prev.png");
        ASSERT_TRUE(fs::is_symlink(image)) << image;
        fs::remove(image);
        std::ofstream(image, std::ios::binary) << "\x89PNG\r\n\x1a\n this is no image";
    }

    // Screen points spread over the middle of a box, where its preview is
    // drawn.
    static std::vector<SDL_Color> PreviewSamples(const TLayoutItem& box)
    {
        std::vector<SDL_Color> samples;
        for (int dy = -60; dy <= 60; dy += 15)
            for (int dx = -60; dx <= 60; dx += 15)
                samples.push_back(ScreenColourAt(box.x + box.w / 2 + dx, box.y + box.h / 2 + dy));
        return samples;
    }
};

bool Same(const SDL_Color& a, const SDL_Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(MapPreviewsTest, APageShowsEveryPreviewOnceReadyADamagedOneNoneAndASeenPageAtOnce)
{
    Start();
    SkipLogos();
    const StageRecord* stage = GetStage(0, kModeUsual);
    ASSERT_NE(stage, nullptr);
    ASSERT_GE(stage->LevelCount(), TMapWindow::kBoxesPerGroup);
    constexpr size_t kDamaged = 1;
    DamagePreview(stage->GetLevel(static_cast<int>(kDamaged))->fileName);
    NewPlayer("Pia");

    TMapWindow* map = TopScreenAs<TMapWindow>();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->ShownBoxes().size(), static_cast<size_t>(TMapWindow::kBoxesPerGroup));
    ASSERT_TRUE(WaitMapPreviews());
    // The first tip comes up over the map a moment after it opens: it goes
    // before the boxes are looked at.
    ASSERT_TRUE(FramesUntil([] { return FindTutorialWindow() && FindTutorialWindow()->IsHintUp(); }));
    Click(683, 740);
    ASSERT_TRUE(FramesUntil([] { return !FindTutorialWindow()->IsHintUp(); }));
    Frames(2);

    const auto& boxes = map->ShownBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        const TLayoutItem& box = *boxes[i];
        EXPECT_TRUE(box.rendered) << i;
        EXPECT_FALSE(box.complete) << i;
        const TexturePtr texture = box.preview.GetTexture();
        if (i == kDamaged) {
            EXPECT_FALSE(texture) << "a damaged preview shows nothing";
            continue;
        }
        ASSERT_TRUE(texture) << i;
        EXPECT_EQ(texture->Width(), TLayoutItem::kPreviewSize);
        EXPECT_EQ(texture->Height(), TLayoutItem::kPreviewSize);
    }
    EXPECT_NE(ReadTextFile(mHome.UserFolder() + "/log.txt").find("id image"), std::string::npos);

    // On screen: the damaged box shows its bare card; every other box's
    // middle is covered by its picture.
    const std::vector<SDL_Color> bare = PreviewSamples(*boxes[kDamaged]);
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (i == kDamaged)
            continue;
        const std::vector<SDL_Color> shown = PreviewSamples(*boxes[i]);
        size_t differ = 0;
        for (size_t k = 0; k < shown.size(); ++k)
            differ += Same(shown[k], bare[k]) ? 0 : 1;
        EXPECT_GT(differ, shown.size() / 4) << "box " << i << " shows no picture";
    }

    // The next stage's page and back: the first page's previews show at
    // once, from the ones kept.
    ClickWindow(map->nextButton);
    ASSERT_EQ(map->currentStage, 1);
    ASSERT_TRUE(WaitMapPreviews());
    ClickWindow(map->prevButton);
    ASSERT_EQ(map->currentStage, 0);
    EXPECT_TRUE(map->PreviewsShown());

    // The damaged box's page still works: its first picture opens on the
    // board.
    const TLayoutItem& first = *map->ShownBoxes()[0];
    Click(first.x + first.w / 2, first.y + first.h / 2);
    EXPECT_TRUE(WaitPlaying(0));
}

} // namespace
