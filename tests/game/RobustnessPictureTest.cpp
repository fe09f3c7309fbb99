// A shipped picture with one of its files missing or damaged: the picture
// either loads what it can or fails cleanly (logged, empty, never complete,
// nothing saved), and clicking and drawing it never crash.
#include "PictureEnv.h"
#include "engine/files/Platform.h"
#include "game/ColorByNumber.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Both tests load this picture, and kDamagedPictures names the files belonging to it, so the table
// has to change along with this path.
const char* const kPicture = "pictures/balloon.xml";

enum class Change { Remove, Garbage, Empty, FirstHalf, NoRegions, BadRegions };

// One row of the table: which file Apply spoils and how, and what LoadPicture must then answer and
// log.
struct DamagedPictureCase
{
    const char* name;
    const char* file; // under assets/pictures
    Change change;
    // Expected answer of both LoadPicture and IsLoaded; when false, the model must also end up
    // without colours or regions.
    bool loads;
    const char* logged; // text the log must hold
};

// googletest finds this overload by argument-dependent lookup and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const DamagedPictureCase& c, std::ostream* os)
{
    *os << c.name;
}

// The description and the id image are essential, so losing either fails the load. A lost outline
// is logged, yet the picture still loads.
const DamagedPictureCase kDamagedPictures[] = {
    {"DescriptionMissing", "balloon.xml", Change::Remove, false, "description file can't be read"},
    {"DescriptionGarbage", "balloon.xml", Change::Garbage, false, "description file can't be read"},
    {"DescriptionEmpty", "balloon.xml", Change::Empty, false, "description file can't be read"},
    {"DescriptionCutShort", "balloon.xml", Change::FirstHalf, false, "description file can't be read"},
    {"DescriptionWithoutRegions", "balloon.xml", Change::NoRegions, false, "no regions"},
    {"DescriptionWithBadValues", "balloon.xml", Change::BadRegions, true, "picture pictures/balloon.xml"},
    {"IdImageMissing", "balloon.png", Change::Remove, false, "id image"},
    {"IdImageGarbage", "balloon.png", Change::Garbage, false, "id image"},
    {"IdImageEmpty", "balloon.png", Change::Empty, false, "id image"},
    {"IdImageCutShort", "balloon.png", Change::FirstHalf, false, "id image"},
    {"OutlineMissing", "balloon_line.png", Change::Remove, true, "outline image"},
    {"OutlineGarbage", "balloon_line.png", Change::Garbage, true, "outline image"},
};

class RobustPictureTest : public ::testing::TestWithParam<DamagedPictureCase>
{
protected:
    void SetUp() override
    {
        // assets/pictures becomes a folder of links, so one file can change.
        const fs::path link = "assets/pictures";
        // The target has to be read before the link goes. read_symlink throws if assets/pictures
        // is not a link, which fails the test at once.
        const fs::path source = fs::read_symlink(link);
        // Removes only the link itself; the folder it points to keeps its files.
        fs::remove(link);
        fs::create_directory(link);
        for (const fs::directory_entry& entry : fs::directory_iterator(source))
            fs::create_symlink(entry.path(), link / entry.path().filename());
        TPlatform::Instance()->MakeUserFolders();
        pic.SetViewRect(PictureRect{100, 100, 600, 400});
        pic.playSound = [](const char*) {};
    }

    void Apply(const DamagedPictureCase& c)
    {
        const std::string path = std::string("assets/pictures/") + c.file;
        // Read before the removal: FirstHalf needs the content, and the check proves the case
        // damages a file that was really there.
        const std::string good = ReadTextFile(path);
        ASSERT_FALSE(good.empty()) << path;
        // The entry is a link, so writing without removing it first would go through to the
        // shipped file.
        fs::remove(path);
        switch (c.change) {
        case Change::Remove:
            return;
        case Change::Garbage:
            // The explicit length takes the 8-byte PNG signature and the 17 characters of the tag,
            // 25 in all; 300 filler bytes make it 325. The same bytes serve as a bad description
            // and a bad image.
            WriteTextFile(path, std::string("\x89PNG\r\n\x1a\n<picture name=\"x\"", 25) + std::string(300, '\xa5'));
            return;
        case Change::Empty:
            WriteTextFile(path, "");
            return;
        case Change::FirstHalf:
            // Half the size, rounded down: a description loses its closing tag, while an image
            // keeps its signature but not its end.
            WriteTextFile(path, good.substr(0, good.size() / 2));
            return;
        case Change::NoRegions:
            // Well-formed and naming images that exist, so the missing regions are the only reason
            // left to fail.
            WriteTextFile(path, "<?xml version=\"1.0\"?>\n<picture name=\"assets/pictures/balloon\" "
                              "strokename=\"assets/pictures/balloon_line\"></picture>\n");
            return;
        case Change::BadRegions:
            // Numbers far out of range, rectangles off the image, no colours.
            WriteTextFile(path, "<?xml version=\"1.0\"?>\n<picture name=\"assets/pictures/balloon\" "
                              "strokename=\"assets/pictures/balloon_line\">"
                              "<rect rect=\"-50.-50.99999.99999\" numrect=\"99999.5.-10.-10\" coloridx=\"-7\"/>"
                              "<rect rect=\"x.y\" numrect=\"\" color=\"1.2\" coloridx=\"2147483647\" "
                              "infocolor=\"300.-1.5.255\"/>"
                              "<rect coloridx=\"999\"/></picture>\n");
            return;
        }
    }

    std::string ProgressFile() const { return env.Home().UserFolder() + "/1/balloon.dat"; }

    // Declared before pic, so the environment is set up first and outlives the picture.
    PictureEnv env;
    TColorByNumber pic;
};

TEST_P(RobustPictureTest, LoadsWhatItCanOrFailsCleanly)
{
    const DamagedPictureCase& c = GetParam();
    Apply(c);

    EXPECT_EQ(pic.LoadPicture(kPicture, "1"), c.loads);
    EXPECT_EQ(pic.IsLoaded(), c.loads);
    // A picture with no regions has nothing left to paint, so a plain "all done" check could
    // wrongly hold for it.
    EXPECT_FALSE(pic.AllColorsComplete()) << "a damaged picture counts as finished";
    const std::string log = ReadTextFile(env.Home().UserFolder() + "/log.txt");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    if (!c.loads) {
        EXPECT_EQ(pic.Model().colorCount, 0);
        EXPECT_TRUE(pic.Model().regions.empty());
    }

    // Play on it: clicks with every colour over the whole view, then draw.
    for (int color = 0; color < std::max(pic.Model().colorCount, 1); ++color) {
        // A failed load has no colours, but the lower bound of 1 still gives it one round of
        // clicks, with colour 0.
        pic.SetSelectedColor(color);
        // Rows run from 90 to 497 and columns from 90 to 705, 192 clicks per colour. With the view
        // starting at 100,100 and 600 wide, some land just outside its left, top and right edges.
        for (int y = 90; y < 520; y += 37) {
            for (int x = 90; x < 720; x += 41) {
                WindowMouseEvent e;
                e.x = e.designX = x;
                e.y = e.designY = y;
                e.button = 1;
                pic.OnMouseDown(e);
                pic.OnMouseUp(e);
            }
        }
    }
    pic.Draw();
    pic.DrawMagnifier();
    if (!c.loads) {
        EXPECT_FALSE(fs::exists(ProgressFile())) << "progress saved for a picture that did not load";
        EXPECT_FALSE(pic.AllColorsComplete());
    }

    // The preview loader (it reads the preview images) copes as well.
    TColorByNumber preview;
    // A fresh object with neither view rectangle nor sound callback set, so the preview has to
    // manage without them.
    preview.LoadPicturePreview(kPicture, "1");
    EXPECT_FALSE(preview.AllColorsComplete());
}

INSTANTIATE_TEST_SUITE_P(Cases, RobustPictureTest, ::testing::ValuesIn(kDamagedPictures),
                         [](const ::testing::TestParamInfo<DamagedPictureCase>& info) {
                             // googletest accepts only letters, digits and underscores here, and
                             // each name must be unique within the suite.
                             return std::string(info.param.name);
                         });

// Here the picture's files are intact and only the saved progress is bad, so the load must succeed
// and start from an unpainted state.
TEST(RobustPictureProgress, DamagedProgressIsIgnored)
{
    PictureEnv env;
    TPlatform::Instance()->MakeUserFolders();
    fs::create_directories(env.Home().UserFolder() + "/1");
    // The empty string gives a file that exists with no content, which is a different case from
    // having no file.
    const char* const damaged[] = {"", "\x01", "garbage that is not a progress file at all"};
    for (const char* bytes : damaged) {
        WriteTextFile(env.Home().UserFolder() + "/1/balloon.dat", bytes);
        TColorByNumber pic;
        pic.SetViewRect(PictureRect{100, 100, 600, 400});
        pic.playSound = [](const char*) {};
        ASSERT_TRUE(pic.LoadPicture(kPicture, "1")) << bytes;
        // Only the regions that start painted (white paper) are.
        for (const ColorRegion& region : pic.Model().regions)
            EXPECT_EQ(region.painted, region.blank) << bytes;
        EXPECT_FALSE(pic.AllColorsComplete()) << bytes;
        pic.Draw();
    }
}

} // namespace
