/*
 * Checks that fonts built from descriptor text measure and draw strings consistently. A descriptor
 * is parsed into FontData, which an ImageFont holds; point size and tags then select the active
 * layers, and these give the metrics, the character widths and the glyphs drawn. Measuring and
 * drawing are compared with each other throughout, since text layout depends on both giving the
 * same width. The drawing tests read pixels back from a headless canvas, and the last ones use the
 * game's own fonts, which need the source folder as working folder. The font table is covered both
 * as a local object and as the global one, which has to be destroyed after use.
 */
#include "engine/text/Utf.h"
#include "gui/fonts/FontTable.h"
#include "gui/fonts/ImageFont.h"
#include "support/TestEnv.h"
#include "gui/support/HeadlessCanvas.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <unistd.h>

namespace {

// A font over descriptor text (read from memory).
std::unique_ptr<ImageFont> MakeFont(const std::string& source, const std::string& path = "t.fnt")
{
    auto data = std::make_shared<FontData>();
    // A parse error fails the test with the parser's own message but still returns a font, so the
    // checks that follow run as well.
    EXPECT_TRUE(data->LoadText(source, path)) << Utf16ToUtf8(data->ErrorText());
    return std::make_unique<ImageFont>(data);
}

// One layer: a = 5, b = 6, c = 7 wide, spacing 1, kerning ab -2, ba +3.
const char* kSimple =
    "SetDefaultPointSize 10; CreateLayer A; LayerSetAscent A 8;"
    "LayerSetCharWidths A (\"a\", \"b\", \"c\", \"\xD0\x96\") (5, 6, 7, 9);"
    "LayerSetSpacing A 1;"
    "LayerSetKerningPairs A (\"ab\", \"ba\") (-2, 3);";

struct WidthCase {
    const char* text;
    int width;
};

TEST(ImageFont, MeasuresAdvanceSpacingAndKerning)
{
    TempDataHome home;
    auto font = MakeFont(kSimple);
    // Spacing and kerning count only between two glyphs, never after the last: "ab" is 5 + 1 - 2 +
    // 6 = 10. In "axb" the x has no glyph; it adds neither width nor spacing and also breaks the
    // pair, so the -2 of "ab" does not apply and the result is 12.
    const WidthCase cases[] = {
        {"", 0}, {"a", 5}, {"ab", 5 + 1 - 2 + 6}, {"ba", 6 + 1 + 3 + 5}, {"abc", 5 - 1 + 6 + 1 + 7},
        {"axb", 5 + 1 + 6}, {"x", 0}, {"\xD0\x96" "a", 9 + 1 + 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(font->StringWidthW(U(c.text)), c.width) << c.text;
        // Starts at -1 so that a width never written can be told from a true 0, which "" and "x"
        // expect.
        int drawn = -1;
        font->DrawStringWEx(0, 0, U(c.text), 0xFFFFFFFF, 0, nullptr, &drawn, false);
        EXPECT_EQ(drawn, c.width) << c.text;
    }
    EXPECT_EQ(font->CharWidthW(u'b'), 6);
    // Spacing and kerning are charged to the second character of a pair: b after a is 6 + 1 - 2 =
    // 5, against 6 for b alone.
    EXPECT_EQ(font->CharWidthKernW(u'b', u'a'), 6 + 1 - 2);
    // 8-bit forms look at the low byte only: U+0416 reads as 0x16, no glyph.
    EXPECT_EQ(font->StringWidth(U("\xD0\x96" "a")), 5);
}

// Several layers with different spacing, kerning, offsets and point sizes.
const char* kLayered =
    "SetDefaultPointSize 10; CreateLayer Face; LayerSetAscent Face 8;"
    "LayerSetCharWidths Face (\"a\", \"b\", \"c\", \" \") (5, 6, 7, 4);"
    "LayerSetKerningPairs Face (\"ab\", \"bc\") (-3, 2);"
    "CreateLayer Shadow; LayerSetOffset Shadow (2, 2); LayerSetSpacing Shadow 2;"
    "LayerSetCharWidths Shadow (\"a\", \"c\", \"d\") (4, 9, 3);"
    "LayerSetKerningPairs Shadow (\"ca\") (-4);"
    "CreateLayer Big; LayerPointRange Big 15 -1; LayerSetPointSize Big 20;"
    "LayerSetCharWidths Big (\"a\", \"b\") (13, 9);";

// Code that places text character by character must end up where the whole string ends. Layers
// that disagree on width, spacing and kerning make this hard, because the widest layer may change
// from one character to the next.
TEST(ImageFont, CharacterWidthsAddUpToTheDrawnWidth)
{
    TempDataHome home;
    auto font = MakeFont(kLayered);
    const char* strings[] = {"abc", "cab", "a b c", "ccaa", "dxd", "bcabca", "", "a"};
    // At 10 the Big layer is out of range; from 15 on it takes part. Its own size is 20, so at 15
    // its factor is 0.75 and the 13 of "a" becomes 9.75, a fraction that both ways of adding up
    // must round alike.
    for (int size : {10, 15, 30}) {
        font->SetPointSize(size);
        for (float scale : {1.0f, 1.5f}) {
            font->SetScale(scale);
            for (const char* s : strings) {
                const std::u16string text = U(s);
                int sum = 0;
                // A previous character of 0 means the start of the string, where no spacing or
                // kerning is due.
                for (size_t i = 0; i < text.size(); ++i)
                    sum += font->CharWidthKernW(text[i], i ? text[i - 1] : 0);
                int drawn = -1;
                // Drawn from x = 3 to show that the reported width does not include the start
                // position.
                font->DrawStringWEx(3, 0, text, 0xFFFFFFFF, 0, nullptr, &drawn, false);
                EXPECT_EQ(font->StringWidthW(text), sum) << s << " size " << size << " scale " << scale;
                EXPECT_EQ(drawn, sum) << s << " size " << size << " scale " << scale;
            }
        }
    }
}

struct LayerCase {
    int pointSize;
    const char* tags;  // comma-free: one tag or ""
    // Number of layers expected to be active, out of the five in the descriptor.
    size_t active;
};

TEST(ImageFont, ChoosesLayersByPointRangeAndTags)
{
    TempDataHome home;
    auto font = MakeFont(
        "CreateLayer Any; CreateLayer Mid; LayerPointRange Mid 10 20;"
        "CreateLayer Up; LayerPointRange Up 12 -1;"
        "CreateLayer Bold; LayerRequireTags Bold (\"bold\");"
        "CreateLayer Plain; LayerExcludeTags Plain (\"Bold\");");
    // Both ends of a range belong to it, and -1 means no upper end. Size 9 leaves Any and Plain;
    // 10 adds Mid; 20 has Any, Mid, Up and Plain; 21 loses Mid. With the tag, Bold takes the place
    // of Plain, so 12 gives Any, Mid, Up and Bold.
    const LayerCase cases[] = {
        {9, "", 2}, {10, "", 3}, {20, "", 4}, {21, "", 3}, {12, "BOLD", 4}, {21, "bold", 3},
    };
    for (const auto& c : cases) {
        font->SetPointSize(c.pointSize);
        if (c.tags[0])
            font->AddTag(c.tags);
        // Brings the layer choice up to date with the new size and tag before the list is read.
        font->EnsurePrepared();
        EXPECT_EQ(font->ActiveLayers().size(), c.active) << c.pointSize << " " << c.tags;
        // Tags ignore case: the table adds "BOLD" and "bold", the descriptor writes both forms,
        // and "Bold" is asked for here.
        EXPECT_EQ(font->HasTag("Bold"), c.tags[0] != 0);
        // One font serves all the rows, so a tag left on would change the count of the next row.
        font->RemoveTag("bold");
    }
}

TEST(ImageFont, MetricsComeFromTheActiveLayers)
{
    TempDataHome home;
    auto font = MakeFont(
        "SetDefaultPointSize 10; Define Pad 3;"
        "CreateLayer A; LayerSetAscent A 8; LayerSetAscentPadding A 3; LayerSetLineSpacingOffset A 2;"
        "LayerSetCharWidths A (\"a\") (5);"
        "CreateLayer B; LayerSetAscent B 6; LayerSetAscentPadding B 1; LayerSetLineSpacingOffset B 4;"
        "LayerSetPointSize B 5;");
    // B is made for size 5 and the font is at 10, so its values double: ascent 6 becomes 12 and
    // beats A's 8.
    EXPECT_EQ(font->GetAscent(), 12);          // B scaled by 2
    // B's padding of 1 becomes 2, which is below A's 3.
    EXPECT_EQ(font->GetAscentPadding(), 2);    // smallest
    // Here the largest wins again: B's 4 becomes 8 against A's 2.
    EXPECT_EQ(font->GetLineSpacingOffset(), 8);
    EXPECT_EQ(font->GetDefaultPointSize(), 10);
    // Defined names ignore case as well, and the value comes back as text.
    EXPECT_EQ(Utf16ToUtf8(font->GetDefine("pad")), "3");
    // The caller owns the copy, hence the unique_ptr. It keeps the metrics and widths of its
    // source: two a's of 5 with no spacing make 10.
    auto copy = std::unique_ptr<TMyFont>(font->Duplicate());
    EXPECT_EQ(copy->GetAscent(), 12);
    EXPECT_EQ(copy->StringWidthW(u"aa"), 10);
}

TEST(ImageFont, FontWithoutDataMeasuresNothing)
{
    TempDataHome home;
    ImageFont font("user:missing.fnt");
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.StringWidthW(u"abc"), 0);
    EXPECT_EQ(font.GetHeight(), 0);
    // The list starts with an entry and the width at -1, to show that drawing resets both even
    // when there is no font data to draw with.
    std::vector<FontRect> rects{{1, 1, 1, 1}};
    int w = -1;
    font.DrawStringWEx(0, 0, u"abc", 0xFFFFFFFF, 0, &rects, &w, true);
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(w, 0);
}

TEST(ImageFont, CharMapAppliesToEightBitCodes)
{
    TempDataHome home;
    auto font = MakeFont(std::string(kSimple) + "SetCharMap (\"x\", \"\xC3\xA9\") (\"c\", \"a\");");
    EXPECT_EQ(font->CharWidth8(u'x'), 7);
    // The map turns x into c and U+00E9 into a, so the width is 7 for c, 1 for spacing and 5 for
    // a.
    EXPECT_EQ(font->StringWidth(u"x\u00E9"), 7 + 1 + 5);
    EXPECT_EQ(font->StringWidthW(u"x"), 7);  // codes below 0x100 are mapped in both forms
}

// ---- drawing ----

// A glyph page of four solid 4 x 4 squares, white on transparent.
void WriteSquares(const std::string& path)
{
    WriteTextFile(path, "");
    // The page is 16 x 4 and filled whole, so the 4-pixel cells touch each other; a glyph's
    // rectangle alone decides where it ends.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// The members' order matters: the canvas is declared after the folder and so is destroyed before
// it. SetUp writes the glyph page before any test builds a font that names it.
class FontDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteSquares(home.UserFolder() + "/sq.png");
        ASSERT_TRUE(canvas.Ok());
    }
    // The extra commands come after the basic ones, so they can add to layer A or build on it.
    // Each glyph is 4 wide but advances 6, which leaves a dark gap of 2 pixels between neighbours.
    std::unique_ptr<ImageFont> Squares(const std::string& extra)
    {
        return MakeFont(
            "SetDefaultPointSize 10; CreateLayer A; LayerSetImage A \"sq.png\"; LayerSetAscent A 4;"
            "LayerSetImageMap A (\"a\", \"b\") ((0, 0, 4, 4), (4, 0, 4, 4));"
            "LayerSetCharWidths A (\"a\", \"b\") (6, 6);" + extra);
    }
    TempDataHome home;
    HeadlessCanvas canvas{200, 60};
};

TEST_F(FontDrawing, GlyphsLandInTheirRectangles)
{
    auto font = Squares("LayerSetKerningPairs A (\"ab\") (-1);");
    std::vector<FontRect> rects;
    int width = 0;
    // The y given is the baseline: 20 less the ascent of 4 puts the glyph tops at 16. The b starts
    // at 10 + 6 - 1 = 15 and the last a at 15 + 6 = 21, since "ba" has no kerning.
    font->DrawStringWEx(10, 20, u"aba", 0xFFFFFFFF, 0, &rects, &width, true);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(width, 6 - 1 + 6 + 6);
    EXPECT_EQ(rects[0].x, 10);
    EXPECT_EQ(rects[0].y, 16);
    EXPECT_EQ(rects[1].x, 15);
    EXPECT_EQ(rects[2].x, 21);
    for (int x = 0; x < 40; ++x)
        for (int y = 10; y < 30; ++y) {
            bool inside = false;
            for (const auto& r : rects)
                inside |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            // Checks both directions: pixels inside a reported rectangle are lit, and those in the
            // gaps and around the text stay dark.
            EXPECT_EQ(canvas.Lit(x, y), inside) << x << "," << y;
        }
}

TEST_F(FontDrawing, ColourIsMultipliedAndAdded)
{
    auto font = Squares("LayerSetColorMult A (1, 0.5, 0.5, 1); LayerSetColorAdd A (0, 0, 0.25, 0);");
    font->DrawStringW(0, 4, u"a", FontARGB(255, 255, 200, 255), 0);
    const uint32_t p = canvas.At(1, 1);
    EXPECT_EQ(HeadlessCanvas::Red(p), 255);
    EXPECT_EQ(HeadlessCanvas::Green(p), 127);
    // The layer's 0.5 gives 127, the text colour's blue of 200 takes that to 99, and the added
    // 0.25 brings 63 more, 162 in all. The multiplying comes first, and fractions are cut off.
    EXPECT_EQ(HeadlessCanvas::Blue(p), 127 * 200 / 255 + 63);
}

TEST_F(FontDrawing, ScaledLayersDrawFromTheirImage)
{
    auto font = Squares("LayerSetPointSize A 10;");
    font->SetPointSize(20);
    std::vector<FontRect> rects;
    // The factor is 20 / 10 = 2, so the ascent is 8 and a baseline at 8 puts the glyph at the top
    // edge. It covers 0 to 7 both ways, which the pixel checks below probe at its corners and just
    // outside.
    font->DrawStringWEx(0, 8, u"a", 0xFFFFFFFF, 0, &rects, nullptr, true);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].w, 8);
    EXPECT_EQ(font->StringWidthW(u"ab"), 24);
    EXPECT_TRUE(canvas.Lit(0, 0));
    EXPECT_TRUE(canvas.Lit(7, 7));
    EXPECT_FALSE(canvas.Lit(8, 7));
}

TEST_F(FontDrawing, OrderBucketsDecideWhatIsOnTop)
{
    // Two layers over the same place: Top is drawn last because of its
    // order although it comes first in the string's layer order.
    auto font = Squares(
        "LayerSetColorMult A (1, 0, 0, 1); LayerSetCharOrders A (\"a\") (300);"
        "CreateLayerFrom B A; LayerSetImageMap B (\"a\") ((0, 0, 4, 4)); LayerSetColorMult B (0, 1, 0, 1);"
        "LayerSetCharOrders B (\"a\") (-5);");
    font->DrawStringW(0, 4, u"a", 0xFFFFFFFF, 0);
    // The mask drops alpha. A is red with order 300 and B is green with order -5; drawn in the
    // order the layers were created, green would cover red.
    EXPECT_EQ(canvas.At(1, 1) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(FontDrawing, LongStringsAreDrawnWhole)
{
    auto font = Squares("");
    const std::u16string text(5000, u'a');
    std::vector<FontRect> rects;
    int width = 0;
    // The start is -29940, so only the last ten of the 5000 glyphs reach the canvas. The last one
    // begins at -29940 + 6 * 4999 = 54, and the pixel read below is its second column.
    font->DrawStringWEx(-6 * 4990, 4, text, 0xFFFFFFFF, 0, &rects, &width, true);
    EXPECT_EQ(rects.size(), 5000u);
    EXPECT_EQ(width, 30000);
    EXPECT_TRUE(canvas.Lit(6 * 9 + 1, 1));  // the last glyph
}

// Runs a test body with the source folder as working folder, so that
// "assets/..." paths reach the game's assets.
class InSourceFolder {
public:
    InSourceFolder()
    {
        char buffer[4096];
        // If the folder can't be read, "." makes the destructor stay where it is.
        mOld = getcwd(buffer, sizeof buffer) ? buffer : ".";
        EXPECT_EQ(chdir(RZ_SOURCE_DIR), 0);
    }
    // Restoring in the destructor also covers a test that an ASSERT ends early.
    ~InSourceFolder() { EXPECT_EQ(chdir(mOld.c_str()), 0); }

private:
    std::string mOld;
};

TEST(GameFonts, EveryFontRendersACleanSample)
{
    TempDataHome home;
    char buffer[4096];
    // Read before InSourceFolder changes the working folder, so the picture is saved where the
    // test was started and not among the sources.
    const std::string buildFolder = getcwd(buffer, sizeof buffer) ? buffer : ".";
    InSourceFolder source;
    HeadlessCanvas canvas(1366, 440);
    ASSERT_TRUE(canvas.Ok());
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile("assets/fonts.xml"));
    FontTable* table = GetFontTable();
    table->Load(doc.RootElement());
    ASSERT_GE(table->Size(), 2u);
    ASSERT_NE(table->Find("default"), nullptr);
    ASSERT_NE(table->Find("big"), nullptr);
    canvas.Clear(40, 60, 90);
    int y = 0;
    // One line each for Latin with digits and pairs that are often kerned, for Cyrillic, and for
    // accented letters with typographic signs.
    const std::u16string samples[] = {
        U("The quick brown fox: AVATAR Toy, WAVE 0123456789"),
        U("Съешь же ещё этих мягких французских булок, Ёё Ґґ"),
        U("Grüße, Ça va? Niño «Æøå» — “quotes” № 42 …"),
    };
    for (const auto& [id, font] : table->Fonts()) {
        ASSERT_TRUE(font->IsLoaded()) << id;
        EXPECT_GT(font->GetHeight(), 0) << id;
        for (const auto& text : samples) {
            const int width = font->StringWidthW(text);
            EXPECT_GT(width, 0);
            // Moves from the top of the line to its baseline; the descent after drawing moves on
            // to the next line. y runs on across all the fonts, so each gets its own lines in the
            // picture.
            y += font->GetAscent() + 2;
            std::vector<FontRect> rects;
            int drawn = 0;
            font->DrawStringWEx(8, y, text, FontARGB(255, 240, 200, 255), 0, &rects, &drawn, true);
            EXPECT_EQ(drawn, width) << id;
            y += font->GetDescent() + 2;
        }
    }
    EXPECT_TRUE(canvas.SavePng(buildFolder + "/font_samples.png"));
    // The global table outlives the test, so its fonts are dropped here while the canvas still
    // exists.
    FontTable::Destroy();
}

TEST(GameFonts, DefaultFontPixelsStayInsideTheMeasuredBoxes)
{
    TempDataHome home;
    InSourceFolder source;
    HeadlessCanvas canvas(400, 60);
    ImageFont font("fonts/default.fnt");
    ASSERT_TRUE(font.IsLoaded());
    std::vector<FontRect> rects;
    int width = 0;
    const std::u16string text = U("Hello, Wörld! ЖЯ");
    font.DrawStringWEx(5, 30, text, 0xFFFFFFFF, 0, &rects, &width, true);
    EXPECT_EQ(width, font.StringWidthW(text));
    int lit = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            if (!canvas.Lit(x, y))
                continue;
            ++lit;
            bool inside = false;
            for (const auto& r : rects)
                inside |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            // ASSERT stops at the first stray pixel instead of reporting every one.
            ASSERT_TRUE(inside) << x << "," << y;
        }
    // Without this an empty canvas would pass, as the loop above only looks at lit pixels.
    EXPECT_GT(lit, 100);
    // Text stays between the pen start and the measured width (plus shadow).
    for (const auto& r : rects)
        if (r.w > 0) {
            // A glyph may reach 2 pixels left of the pen start and, on the right, 4 past the
            // measured end. Rectangles without width are skipped, as they show nothing.
            EXPECT_GE(r.x, 5 - 2);
            EXPECT_LE(r.x + r.w, 5 + width + 4);
        }
}

} // namespace

namespace {

TEST(FontTable, LaterEntriesReplaceAnIdAndLookupsAreExact)
{
    TempDataHome home;
    WriteTextFile(home.UserFolder() + "/a.fnt", "CreateLayer A; LayerSetCharWidths A (\"a\") (3);");
    WriteTextFile(home.UserFolder() + "/b.fnt", "CreateLayer A; LayerSetCharWidths A (\"a\") (4);");
    TiXmlDocument doc;
    doc.Parse("<fonts><font id='f' name='user:a.fnt'/><font id='g' name='user:a.fnt'/>"
              "<font id='f' name='user:b.fnt'/><font id='bad' name='user:none.fnt'/></fonts>");
    FontTable table;
    table.Load(doc.RootElement());
    // Loading from a null element is allowed and leaves the entries already read in place.
    table.Load(nullptr);
    // Four entries make three ids, as the second "f" replaces the first. The font whose file does
    // not exist is counted too.
    ASSERT_EQ(table.Size(), 3u);
    ASSERT_NE(table.Find("f"), nullptr);
    // The a of b.fnt is 4 wide, so 8 shows the later entry in use; a.fnt would give 6, as it does
    // for "g".
    EXPECT_EQ(table.Find("f")->StringWidthW(u"aa"), 8);
    EXPECT_EQ(table.Find("g")->StringWidthW(u"aa"), 6);
    // Ids are case-sensitive, unlike a font's tags and defined names.
    EXPECT_EQ(table.Find("F"), nullptr);
    // Find returns an entry even when its font failed to load, so a non-null result does not mean
    // that the font has glyphs.
    EXPECT_FALSE(table.Find("bad")->IsLoaded());
}

} // namespace
