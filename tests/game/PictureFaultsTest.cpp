// Picture files that would inflate: region rectangles far past the id image
// and many regions whose numbers and rectangles are wrong. Each loader clamps
// the rectangles the same way and tells each kind of fault once per file with
// its count; the main menu's demo shows a bounded number of regions whose
// images hold a bounded number of pixels.
#include "PictureFixture.h"

#include "game/screens/DemoPicture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Found by the test framework for the rectangles its messages show.
void PrintTo(const PictureRect& r, std::ostream* os)
{
    *os << r.x << "." << r.y << "." << r.w << "." << r.h;
}

namespace {

std::string LogText(const PictureEnv& env)
{
    return ReadTextFile(env.Home().UserFolder() + "/log.txt");
}

// What the log says from now on.
class LogFromHere
{
public:
    explicit LogFromHere(const PictureEnv& env) : mEnv(env), mStart(LogText(env).size()) {}
    std::string Text() const { return LogText(mEnv).substr(mStart); }

private:
    const PictureEnv& mEnv;
    size_t mStart;
};

int LinesStartingWith(const std::string& text, const std::string& prefix)
{
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

bool HasLine(const std::string& text, const std::string& line)
{
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        if (l == line)
            return true;
    }
    return false;
}

TEST_F(SmallPictureTest, DemoClampsRegionRectanglesAsTheBoardDoes)
{
    const struct
    {
        const char* rect;
        PictureRect clamped;
    } cases[] = {
        {"0.0.4000.4000", {0, 0, kPicW, kPicH}},
        {"-5.-5.30.50", {0, 0, 25, 30}},
        {"20.10.900.900", {20, 10, 20, 20}},
        {"200.200.5.5", {kPicW, kPicH, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rect);
        WriteSmallPicture("far", std::string("<rect rect=\"") + c.rect + "\" numrect=\"5.10.8.8\" color=\"200.0.0.255\" "
                                 "coloridx=\"0\" infocolor=\"10.20.30.255\"/>\n");
        const LogFromHere log(env);
        EffectColorByNumber demo;
        ASSERT_TRUE(demo.LoadDemoPicture("test/far.xml"));
        ASSERT_EQ(demo.items.size(), 1u);
        const TColorByNumberEffectItem& item = *demo.items[0];
        EXPECT_EQ((PictureRect{static_cast<int>(item.x), static_cast<int>(item.y), item.GetWidth(), item.GetHeight()}),
                  c.clamped);
        if (c.clamped.IsEmpty()) {
            EXPECT_FALSE(item.image.GetTexture());
        } else {
            ASSERT_TRUE(item.image.GetTexture());
            EXPECT_EQ(item.image.GetWidth(), c.clamped.w);
            EXPECT_EQ(item.image.GetHeight(), c.clamped.h);
        }
        const std::string line = std::string("picture test/far.xml: region 0 rect ") + c.rect + " clamped to the 40x30 image";
        EXPECT_TRUE(HasLine(log.Text(), line)) << log.Text();
        // The board's loader makes the same rectangle of it.
        ASSERT_TRUE(Load("far"));
        EXPECT_EQ(pic.Model().regions[0].rect, c.clamped);
    }

    // Coloured in, the clamped region shows its colour where its key is.
    WriteSmallPicture("far", "<rect rect=\"0.0.4000.4000\" color=\"0.0.255.255\" infocolor=\"40.50.60.255\"/>\n");
    EffectColorByNumber demo;
    ASSERT_TRUE(demo.LoadDemoPicture("test/far.xml"));
    demo.SetDemoOrigin(100, 50);
    demo.StartPattern(2);
    for (int i = 0; i < 20; ++i)
        demo.Update(0.02f);
    env.Clear(0, 0, 0);
    demo.Draw(1.0f);
    env.ReadBack();
    const Rgba inKey = env.At(100 + 30, 50 + 5);
    const Rgba outside = env.At(100 + 5, 50 + 5);
    EXPECT_EQ((std::vector<int>{inKey.r, inKey.g, inKey.b}), (std::vector<int>{0, 0, 255})) << "region 1's key";
    EXPECT_EQ((std::vector<int>{outside.r, outside.g, outside.b}), (std::vector<int>{0, 0, 0})) << "region 0's key";
}

TEST_F(SmallPictureTest, DemoShowsRegionsUpToItsBounds)
{
    // A 2048 x 2048 id image: four regions of its size fill the pixel bound
    // exactly.
    const int side = 2048;
    ASSERT_EQ(4LL * side * side, EffectColorByNumber::kMaxRegionPixels);
    WriteRgbaPng("assets/test/wide.png", side, side, [](int, int) { return kKeys[0]; });
    const size_t most = EffectColorByNumber::kMaxRegions;
    const struct
    {
        const char* name;
        const char* image;
        const char* rect;
        size_t given;
        size_t shown;
    } cases[] = {
        {"PixelsAtTheBound", "wide", "0.0.2048.2048", 4, 4},
        {"PixelsPastTheBound", "wide", "0.0.2048.2048", 5, 4},
        {"RegionsAtTheBound", "far", "0.0.1.1", most, most},
        {"RegionsPastTheBound", "far", "0.0.1.1", most + 1, most},
    };
    WriteSmallPicture("far", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = std::string("<?xml version=\"1.0\"?>\n<picture name=\"assets/test/") + c.image + "\">\n";
        for (size_t i = 0; i < c.given; ++i)
            xml += std::string("<rect rect=\"") + c.rect + "\" color=\"200.0.0.255\" infocolor=\"10.20.30.255\"/>\n";
        ASSERT_TRUE(WriteTextFile("assets/test/bounds.xml", xml + "</picture>\n"));
        const LogFromHere log(env);
        EffectColorByNumber demo;
        ASSERT_TRUE(demo.LoadDemoPicture("test/bounds.xml"));
        ASSERT_EQ(demo.items.size(), c.shown);
        for (const auto& item : demo.items)
            ASSERT_TRUE(item->image.GetTexture());
        const std::string told = "demo picture test/bounds.xml: " + std::to_string(c.given) +
                                 " regions, only the first " + std::to_string(c.shown) +
                                 " shown (at most 4096 regions of 16777216 pixels in all)";
        EXPECT_EQ(HasLine(log.Text(), told), c.given > c.shown) << log.Text();
        // The colouring takes a tenth of a second for each region shown.
        demo.StartPattern(2);
        for (size_t i = 0; i < c.shown + 3; ++i)
            demo.Update(0.1f);
        EXPECT_EQ(demo.state, EffectColorByNumber::kPausing);
    }
}

// Many regions, each of its own colour; every rectangle and number rectangle
// lies past the image, even regions are numbered as the next one's colour and
// odd ones outside the palette.
std::string ManyFaultyRegions(int count)
{
    std::string xml;
    for (int i = 0; i < count; ++i) {
        const int number = i % 2 == 0 ? i + 1 : i + 5000;
        xml += "<rect rect=\"0.0.41.31\" prevrect=\"0.0.41.31\" numrect=\"0.0.900.900\" color=\"" + std::to_string(i % 256) + "." +
               std::to_string(i / 256) + ".7.255\" coloridx=\"" + std::to_string(number) +
               "\" infocolor=\"10.20.30.255\"/>\n";
    }
    return xml;
}

TEST_F(SmallPictureTest, ManyFaultyRegionsAreToldOncePerKindOnEveryLoad)
{
    const int count = 3000;
    WriteSmallPicture("many", ManyFaultyRegions(count));
    const std::string prefix = "picture test/many.xml: ";
    const std::string all = " (3000 regions in all, only the first logged)";
    const std::string half = " (1500 regions in all, only the first logged)";
    const std::string rect = prefix + "region 0 rect 0.0.41.31 clamped to the 40x30 image" + all;
    const std::string numberRect = prefix + "region 0 numrect 0.0.900.900 clamped to the 40x30 image" + all;
    const std::string disagreeing = prefix + "region 0 has coloridx 1 but its colour is palette entry 0; numbered 0" + half;
    const std::string outside =
        prefix + "region 1 has coloridx 5001 outside the palette of 3000 colours; numbered 1 by its colour" + half;
    const struct
    {
        const char* name;
        std::function<bool()> load;
        std::vector<std::string> lines; // every line of the file's regions
    } loads[] = {
        {"Board", [this] { return Load("many"); }, {rect, numberRect, outside, disagreeing}},
        // A preview's number rectangles are in units of the full picture.
        {"Preview", [this] { return pic.LoadPicturePreview("test/many.xml", "1"); }, {rect, outside, disagreeing}},
        // The demo has no numbers.
        {"Demo",
         [] {
             EffectColorByNumber demo;
             return demo.LoadDemoPicture("test/many.xml") && demo.items.size() == 3000u;
         },
         {rect}},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.name);
        const LogFromHere from(env);
        ASSERT_TRUE(l.load());
        const std::string log = from.Text();
        EXPECT_EQ(LinesStartingWith(log, prefix + "region "), static_cast<int>(l.lines.size())) << log;
        for (const std::string& line : l.lines)
            EXPECT_TRUE(HasLine(log, line)) << line << "\n" << log;
    }
    // Every region is numbered by its own colour, in order of first use.
    ASSERT_EQ(pic.Model().colorCount, count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(pic.Model().regions[static_cast<size_t>(i)].number, i) << i;
        ASSERT_EQ(pic.Model().palette[static_cast<size_t>(i)], pic.Model().regions[static_cast<size_t>(i)].paintColor);
    }
}

} // namespace
