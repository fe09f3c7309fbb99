// A valid 16x16 PNG (40x30 where a picture's outline must have its
// picture's size) whose compressed stream goes on past its rows, for 8 MB
// (gigabytes of zeros once inflated) or within the data its size can need
// (a thousand times its rows), put where each of the game's ways of
// loading an image reads it: the preload list, a widget's image, the font
// pages, a room's objects, a picture's id and outline images, a map
// preview made on a worker, the main menu's demo picture. (The engine's own
// ways, textures, pairs and cursors, are in ImageBoundsTest.) Each refuses
// it before decoding, says so once, and goes on as if the file were
// missing: the same images are decoded and the same thing is shown.
#include "PictureFixture.h"

#include "engine/images/ImageData.h"
#include "engine/images/ImageFile.h"
#include "engine/draw/StaticImage.h"
#include "game/MapPreviews.h"
#include "game/screens/DemoPicture.h"
#include "gui/GuiStartup.h"
#include "gui/ResourceList.h"
#include "gui/fonts/FontTable.h"
#include "gui/fonts/ImageFont.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "support/LogLines.h"
#include "support/PngStreams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct LoadPath
{
    const char* name;
    // The file it reads, under assets/.
    const char* file;
    // Loads; true when the image of that file is there to be shown.
    std::function<bool()> load;
    // The size the path takes.
    int w = 16, h = 16;
};

void PrintTo(const LoadPath& path, std::ostream* os)
{
    *os << path.name;
}

bool TakesItsImage(const StaticImage& image)
{
    return image.GetTexture() && image.GetTexture()->Width() > 0;
}

// The small picture of the picture tests, and the files each path reads
// beside it.
void WriteFiles()
{
    WriteSmallPicture("pic", DefaultRegionsXml());
    WriteTextFile("assets/resources.xml", "<resources><item id='back' name='test/runon.png'/></resources>");
    RenderFixture::WritePng("fonts/page.png", 16, 8, [](int x, int) { return Rgba{255, 255, 255, uint8_t(x * 9)}; });
    WriteTextFile("assets/fonts.xml", "<fonts><font id='f' name='fonts/f.fnt'/></fonts>");
    WriteTextFile("assets/fonts/f.fnt", "SetDefaultPointSize 8;\nCreateLayer Main;\nLayerSetImage Main 'runon.png';\n"
                                        "LayerSetImageMap Main (\"a\") ((0, 0, 8, 8));\n");
    RenderFixture::WritePng("img/good.png", 6, 6, [](int, int) { return Rgba{9, 9, 9, 255}; });
    WriteTextFile("assets/room.xml", "<?xml version=\"1.0\"?>\n<room folder='img/'>\n<Objects>\n"
                                     "<object id='good' name='good.png'/><object id='runon' name='runon.png'/>\n"
                                     "<object id='again' name='runon.png'/>\n</Objects>\n</room>\n");
}

const std::vector<LoadPath>& Paths()
{
    static const std::vector<LoadPath> paths = {
        {"PreloadList", "test/runon.png",
         [] {
             ResourceList* list = CreateResourceList();
             list->Read("resources.xml");
             list->LoadAll();
             StaticImage image;
             const bool taken = list->GetImage(image, "back") && TakesItsImage(image);
             FreeResourceList();
             return taken;
         }},
        {"WidgetImage", "test/runon.png",
         [] {
             StaticImage image;
             image.SetImage("test/runon.png");
             return TakesItsImage(image);
         }},
        {"FontPage", "fonts/runon.png",
         [] {
             // As the start-up reads them: pages decoded ahead on workers.
             PrepareFontList();
             PrefetchFontImages();
             LoadFontList();
             const ImageFont* font = GetFontTable()->Find("f");
             const bool loaded = font && font->IsLoaded();
             FontTable::Destroy();
             return loaded;
         }},
        {"RoomObject", "img/runon.png",
         [] {
             auto room = std::make_unique<TRoom>();
             room->LoadFile("room.xml");
             room->Activate(0);
             const TObject* good = room->FindObjectById("good");
             EXPECT_TRUE(good && good->Image() && TakesItsImage(*good->Image()));
             bool taken = false;
             for (const char* id : {"runon", "again"}) {
                 const TObject* object = room->FindObjectById(id);
                 taken = taken || (object && object->Image() && TakesItsImage(*object->Image()));
             }
             return taken;
         }},
        {"PictureIdImage", "test/pic.png",
         [] {
             TColorByNumber pic;
             return pic.LoadPicture("test/pic.xml", "1");
         }},
        {"PictureOutline", "test/pic_line.png",
         [] {
             TColorByNumber pic;
             EXPECT_TRUE(pic.LoadPicture("test/pic.xml", "1"));
             return TakesItsImage(pic.Canvas().outlineImage);
         },
         kPicW, kPicH}, // an outline of the picture's size
        {"MapPreviewOnAWorker", "test/picprev.png",
         [] {
             TMapPreviews previews(64, 4);
             const PreviewKey key{"test/pic.xml", "1", false};
             previews.Want({key});
             TMapPreviews::Ready ready;
             // Until the worker has made it (a bound only against a hang).
             for (int i = 0; i < 60000 && !previews.Find(key, ready); ++i)
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             EXPECT_TRUE(previews.Find(key, ready));
             return static_cast<bool>(ready.texture);
         }},
        {"DemoPicture", "test/pic.png",
         [] {
             EffectColorByNumber demo;
             return demo.LoadDemoPicture("test/pic.xml");
         }},
    };
    return paths;
}

struct Outcome
{
    bool shown = false;
    size_t decoded = 0;
    std::vector<std::string> log;
};

// The path's load in a fresh working folder where its file is missing, or
// holds the given bytes.
Outcome LoadWith(const LoadPath& path, const std::string* bytes)
{
    PictureEnv env(64, 64);
    WriteFiles();
    const std::string file = std::string("assets/") + path.file;
    std::remove(file.c_str());
    if (bytes) {
        EXPECT_TRUE(WriteTextFile(file, *bytes));
    }
    Outcome out;
    LogLines log;
    const size_t before = ImageFilesDecoded();
    out.shown = path.load();
    out.decoded = ImageFilesDecoded() - before;
    out.log = log.lines;
    return out;
}

class ImageLoadPathsTest : public ::testing::TestWithParam<LoadPath>
{
};

TEST_P(ImageLoadPathsTest, DataRunningOnIsRefusedOnceAndTakenAsMissing)
{
    const LoadPath& path = GetParam();
    const std::string size = std::to_string(path.w) + "x" + std::to_string(path.h);
    const std::string longer = RunOnPng(path.w, path.h, 8 << 20);
    const std::string within = RunOnPng(path.w, path.h, PngPixelDataNeed(path.w, path.h, 8, 6, 0) - 64);
    const struct
    {
        const char* name;
        const std::string& bytes;
        std::string logged;
    } files[] = {
        {"Longer than its size can need", longer,
         "refused: " + std::to_string(longer.size() - 57) + " bytes of pixel data, more than a " + size +
             " image can need (" + std::to_string(PngPixelDataNeed(path.w, path.h, 8, 6, 0)) + ")"},
        {"Within what its size can need", within,
         "refused: its pixel data inflates past the " + size + " image's size (" +
             std::to_string(path.h * (1 + 4 * path.w)) + " bytes)"},
    };
    // The same image without the data past its rows: the path shows it.
    const std::string whole = ClearPng(path.w, path.h);
    EXPECT_TRUE(LoadWith(path, &whole).shown);
    // What is kept for the whole run (shared textures) is loaded before the
    // runs compared.
    const Outcome missing = LoadWith(path, nullptr);
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const Outcome refused = LoadWith(path, &file.bytes);
        EXPECT_FALSE(refused.shown);
        EXPECT_EQ(refused.shown, missing.shown);
        EXPECT_EQ(refused.decoded, missing.decoded) << "the file is not decoded";
        const std::string about = std::string("image assets/") + path.file + " ";
        int lines = 0;
        for (const std::string& line : refused.log) {
            if (line.rfind(about, 0) != 0)
                continue;
            ++lines;
            EXPECT_NE(line.find(file.logged), std::string::npos) << line;
        }
        EXPECT_EQ(lines, 1) << ::testing::PrintToString(refused.log);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ImageLoadPathsTest, ::testing::ValuesIn(Paths()),
                         [](const ::testing::TestParamInfo<LoadPath>& info) { return std::string(info.param.name); });

} // namespace
