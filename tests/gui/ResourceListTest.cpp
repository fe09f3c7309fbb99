/*
 * Checks how the preloaded image list reads a resources file, finds images and logs failures. The
 * fixture writes small PNG files into a temporary user folder, and a helper writes the XML there,
 * creates the list, reads it and loads it, in that order. The list is global: GetResourceList
 * hands it out and StaticImage::SetImage looks names up in it, so the fixture frees it after each
 * test. Two tests also restart the log singleton to read what loading wrote.
 */
#include "engine/files/Log.h"
#include "engine/images/TextureCache.h"
#include "gui/ResourceList.h"
#include "support/TestEnv.h"
#include "gui/support/HeadlessCanvas.h"

#include <gtest/gtest.h>

namespace {

// Preloads from a resources file in the user folder; its images are found
// there by the texture loader's fallback to the user folder.
class Preload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(canvas.Ok());
        WriteImage("red.png", 8, 4);
        WriteImage("blue.png", 3, 5);
    }
    // Some tests free the list themselves, so this also runs when there is no list left.
    void TearDown() override { FreeResourceList(); }

    void WriteImage(const std::string& name, int w, int h)
    {
        const std::string path = home.UserFolder() + "/" + name;
        WriteTextFile(path, "");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
    }
    // Returns the global list, not a copy for the test to delete: the pointer is good until
    // FreeResourceList.
    ResourceList* Load(const std::string& xml)
    {
        WriteTextFile(home.UserFolder() + "/resources.xml", xml);
        ResourceList* list = CreateResourceList();
        list->Read("user:resources.xml");
        list->LoadAll();
        return list;
    }

    // Declared before the canvas, so the temporary folder is set up first and goes away last.
    TempDataHome home;
    HeadlessCanvas canvas{16, 16};
};

struct Progress : ResourceProgressListener {
    void OnResourceLoaded(int index, int count) override { calls.emplace_back(index, count); }
    std::vector<std::pair<int, int>> calls;
};

TEST_F(Preload, FindsImagesByIdThenByName)
{
    ResourceList* list = Load(
        "<resources><item id='r' name='red.png'/><item type='0' id='red.png' name='blue.png'/>"
        "<item id='r' name='blue.png'/><item type='1' id='sheet' name='red.png' filename='red.png' time='0.1'/>"
        "<item type='7' id='skipped' name='red.png'/><item id='gone' name='missing.png'/></resources>");
    // Six items give five entries: type 7 makes none, while the item with the missing file keeps
    // its place and merely has no image to hand out.
    ASSERT_EQ(list->Entries().size(), 5u);
    // An item with no type attribute is an image.
    EXPECT_EQ(list->Entries()[0]->mKind, TResourceInfo::kImage);
    ASSERT_EQ(list->Entries()[3]->mKind, TResourceInfo::kFrameSheet);
    EXPECT_GT(static_cast<const TResourceInfoCadrImage&>(*list->Entries()[3]).mAnimation.image.GetWidth(), 0);

    StaticImage image;
    ASSERT_TRUE(list->GetImage(image, "r"));  // the first of two equal ids
    EXPECT_EQ(image.GetWidth(), 8);
    // "red.png" is the name of entry 0 (8 wide) and the id of entry 1, whose file is blue.png (3
    // wide). Width 3 shows that ids are tried over the whole list before names.
    ASSERT_TRUE(list->GetImage(image, "red.png"));  // an id hides a name
    EXPECT_EQ(image.GetWidth(), 3);
    ASSERT_TRUE(list->GetImage(image, "blue.png"));  // found by name
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_FALSE(list->GetImage(image, "sheet"));    // frame sheets are not handed out
    EXPECT_FALSE(list->GetImage(image, "gone"));     // did not load
    EXPECT_FALSE(list->GetImage(image, "skipped"));
    EXPECT_FALSE(list->GetImage(image, "nothing"));
}

TEST_F(Preload, StaticImagesShareThePreloadedTexture)
{
    ResourceList* list = Load("<resources><item id='r' name='red.png'/></resources>");
    StaticImage preloaded;
    ASSERT_TRUE(list->GetImage(preloaded, "r"));
    StaticImage image;
    // SetImage gets an id here, not a file name, and finds it through the global list. It shares
    // the texture instead of loading a second one.
    image.SetImage("r");
    EXPECT_EQ(image.texture, preloaded.texture);
    EXPECT_EQ(image.GetWidth(), 8);
    FreeResourceList();
    StaticImage after;
    after.SetImage("r");  // no list: the name goes to the texture cache
    // Without the list "r" is just a file name, and no such file exists.
    EXPECT_FALSE(after.texture);
}

TEST_F(Preload, ReportsProgressAfterEveryEntry)
{
    WriteTextFile(home.UserFolder() + "/resources.xml",
                  "<resources><item name='red.png'/><item name='x.png'/><item type='1' name='anim' filename='blue.png'/></resources>");
    // The steps of Load are spelled out because the listener must be set before LoadAll runs.
    ResourceList* list = CreateResourceList();
    Progress progress;
    list->SetProgressListener(&progress);
    list->Read("user:resources.xml");
    list->LoadAll();
    // Indexes start at 0 and the count is the whole list. The missing x.png is reported like the
    // others, so progress still reaches the end.
    const std::vector<std::pair<int, int>> expected{{0, 3}, {1, 3}, {2, 3}};
    EXPECT_EQ(progress.calls, expected);
}

TEST_F(Preload, FrameSheetEntriesAreAnimations)
{
    // A log of this test's own in the temporary user folder.
    TLog::Destroy();
    TLog::Instance()->UserFolderReady();
    ResourceList* list = Load("<resources><item type='1' id='walk' filename='red.png' frames='2' cadrw='4' "
                              "cadrh='4' speed='0.5' count='-1'/><item type='1' id='lost' filename='lost.png' "
                              "frames='3' cadrw='4' cadrh='4'/></resources>");
    ASSERT_EQ(list->Entries().size(), 2u);
    const TCadrImage& walk = static_cast<const TResourceInfoCadrImage&>(*list->Entries()[0]).mAnimation;
    EXPECT_EQ(walk.FrameCount(), 2);
    // Frames are cadrw wide and stand side by side: the second of the two begins at x = 4.
    EXPECT_EQ(walk.Frames()[1].x, 4); // laid out on the loaded 8-texel sheet
    EXPECT_FLOAT_EQ(walk.frameTime, 0.5f);
    EXPECT_EQ(walk.loops, -1);
    EXPECT_TRUE(walk.image.texture);
    const TCadrImage& lost = static_cast<const TResourceInfoCadrImage&>(*list->Entries()[1]).mAnimation;
    // A sheet that did not load stays in the list without a texture, so later entries keep their
    // indexes.
    EXPECT_FALSE(lost.image.texture);
    // The log is destroyed before its file is read, and the next user of TLog::Instance starts
    // with a new one.
    TLog::Destroy();
    const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
    EXPECT_NE(log.find("ResourceLoader : image lost not loaded"), std::string::npos);
    EXPECT_EQ(log.find("ResourceLoader : image walk not loaded"), std::string::npos);
}

// The images are decoded side by side, but the log reads as if each were
// decoded in list order: a damaged file's line comes just before its entry's.
TEST_F(Preload, DecodedSideBySideLoggedInListOrder)
{
    TLog::Destroy();
    TLog::Instance()->UserFolderReady();
    WriteTextFile(home.UserFolder() + "/damaged.png", "not an image at all");
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    // The data starts as a PNG but stops after width and height, so it gets past the format check
    // that refuses damaged.png and fails in decoding.
    WriteTextFile(home.UserFolder() + "/cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x08\0\0\0\x04", 24));
    std::string xml = "<resources>";
    for (const char* name : {"red.png", "damaged.png", "gone.png", "blue.png", "cut.png", "red.png"})
        xml += std::string("<item id='") + name + "' name='" + name + "'/>";
    ResourceList* list = Load(xml + "</resources>");
    ASSERT_EQ(list->Entries().size(), 6u);
    EXPECT_TRUE(static_cast<const TResourceInfoImage&>(*list->Entries()[3]).mImage.texture);
    // Two entries naming the same file end up with one texture.
    EXPECT_EQ(static_cast<const TResourceInfoImage&>(*list->Entries()[0]).mImage.texture,
              static_cast<const TResourceInfoImage&>(*list->Entries()[5]).mImage.texture);
    TLog::Destroy();
    const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
    const std::string user = home.UserFolder();
    // One unbroken string, so the search checks both the order of the lines and that nothing
    // stands between them. It stops after "can't be decoded: " because the decoder's own reason
    // follows.
    const std::string expected = "image " + user + "/damaged.png refused: not a PNG or JPEG image\n"
                                 "ResourceLoader : image damaged.png not loaded\n"
                                 "ResourceLoader : image gone.png not loaded\n"
                                 "image " + user + "/cut.png can't be decoded: ";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_NE(log.find("ResourceLoader : image cut.png not loaded\n"), std::string::npos) << log;
    EXPECT_LT(log.find(expected), log.find("ResourceLoader : image cut.png not loaded")) << log;
    EXPECT_EQ(log.find("image red.png"), std::string::npos) << log;
}

// A resources file that can't be found is no error for the caller: the list exists, is empty and
// stays the global one until it is freed.
TEST_F(Preload, MissingFileLeavesTheListEmpty)
{
    ResourceList* list = CreateResourceList();
    list->Read("user:none.xml");
    list->LoadAll();
    EXPECT_TRUE(list->Entries().empty());
    StaticImage image;
    EXPECT_FALSE(list->GetImage(image, "red.png"));
    EXPECT_EQ(GetResourceList(), list);
    FreeResourceList();
    EXPECT_EQ(GetResourceList(), nullptr);
}

} // namespace
