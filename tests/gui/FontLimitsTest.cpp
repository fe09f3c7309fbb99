// Font descriptors carry free numbers: rectangles, widths, offsets and
// spacing may be as large as an int holds. Reading and laying out such fonts
// must neither wrap around nor overflow (the sanitizer build stops on that).
#include "engine/text/Utf.h"
#include "gui/fonts/FontData.h"
#include "gui/TextWidgets.h"
#include "gui/fonts/ImageFont.h"
#include "gui/support/HeadlessCanvas.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// A white PNG in the user folder, where images of descriptors read from
// memory are found.
void WriteWhitePng(const std::string& path, int w, int h)
{
    WriteTextFile(path, "");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

struct LimitCase {
    const char* name;
    const char* source;
    const char* error;  // "" when the descriptor must load
};

TEST(FontLimits, HugeRectanglesAreRefusedNotWrapped)
{
    TempDataHome home;
    HeadlessCanvas canvas(8, 8);
    WriteWhitePng(home.UserFolder() + "/img.png", 20, 10);
    const LimitCase cases[] = {
        {"map x plus width past int", "CreateLayer A; LayerSetImage A 'img.png';"
                                      "LayerSetImageMap A (\"a\") ((2147483647, 0, 5, 5));",
         "Image rectangle out of bounds"},
        {"map y plus height past int", "CreateLayer A; LayerSetImage A 'img.png';"
                                       "LayerSetImageMap A (\"a\") ((0, 2147483640, 1, 2147483647));",
         "Image rectangle out of bounds"},
        {"span list running past int", "CreateHorzSpanRectList R (2147483647, 0, 0, 10) (5, 6);",
         "Invalid Paramater Type"},
        {"span list ending at the int limit", "CreateHorzSpanRectList R (2147483640, 0, 0, 10) (7, 1);", ""},
        {"huge offset after a map", "CreateLayer A; LayerSetImage A 'img.png';"
                                    "LayerSetCharOffsets A (\"a\") ((0, 2147483647));"
                                    "LayerSetImageMap A (\"a\") ((0, 0, 4, 6));",
         ""},
    };
    for (const auto& c : cases) {
        FontData data;
        EXPECT_EQ(data.LoadText(c.source, "t.fnt"), c.error[0] == 0) << c.name;
        EXPECT_EQ(Utf16ToUtf8(data.ErrorText()), c.error) << c.name;
    }

    FontData spans;
    ASSERT_TRUE(spans.LoadText("CreateHorzSpanRectList R (2147483640, 0, 0, 10) (7, 1);", "t.fnt"));
    EXPECT_EQ(Utf16ToUtf8(DescParserW::ValueToString(spans.FindDefine(u"R"))),
              "((2147483640, 0, 7, 10), (2147483647, 0, 1, 10))");

    FontData tall;
    ASSERT_TRUE(tall.LoadText(cases[4].source, "t.fnt"));
    EXPECT_EQ(tall.Layers().front()->mGlyphHeight, INT_MAX);
}

// Widths, spacing, offsets and ascent at the ends of the int range, on a
// plain layer and on one drawn scaled (point size 10 shown at 20).
const char* const kExtreme[] = {
    "SetDefaultPointSize 10; CreateLayer A; LayerSetAscent A -2147483648;"
    "LayerSetCharWidths A (\"a\", \"b\") (2147483647, 2147483647); LayerSetSpacing A 2147483647;"
    "LayerSetCharOffsets A (\"a\", \"b\") ((2147483647, -2147483648), (-2147483648, 2147483647));"
    "LayerSetOffset A (2147483647, 2147483647); LayerSetCharOrders A (\"a\") (2147483647);"
    "LayerSetBaseOrder A 2147483647;",
    "SetDefaultPointSize 20; CreateLayer A; LayerSetPointSize A 10; LayerSetAscent A 2147483647;"
    "LayerSetCharWidths A (\"a\", \"b\") (2147483647, 1073741824); LayerSetSpacing A -2147483648;"
    "LayerSetCharOffsets A (\"a\") ((2147483647, -2147483648)); LayerSetAscentPadding A -2147483648;"
    "LayerSetLineSpacingOffset A 2147483647;",
};

TEST(FontLimits, ExtremeMetricsSaturateInsteadOfWrapping)
{
    TempDataHome home;
    for (const char* source : kExtreme) {
        auto data = std::make_shared<FontData>();
        ASSERT_TRUE(data->LoadText(source, "t.fnt")) << Utf16ToUtf8(data->ErrorText());
        ImageFont font(data);
        for (float scale : {1.0f, 3.0f, -2.0f}) {
            font.SetScale(scale);
            const std::u16string text = U("abab");
            const int width = font.StringWidthW(text);
            std::vector<FontRect> rects;
            int drawn = -1;
            font.DrawStringWEx(100, 100, text, 0xFFFFFFFFu, 0, &rects, &drawn, false);
            EXPECT_EQ(drawn, width) << source << " scale " << scale;
            EXPECT_EQ(rects.size(), 4u);
            font.CharWidthKernW(u'b', u'a');
            font.StringWidth(text);
        }
    }
    // One character as wide as an int holds, twice, stays at the largest int.
    auto data = std::make_shared<FontData>();
    ASSERT_TRUE(data->LoadText(kExtreme[0], "t.fnt"));
    ImageFont font(data);
    EXPECT_EQ(font.StringWidthW(U("aa")), INT_MAX);
    EXPECT_EQ(font.CharWidthKernW(u'a', u'a'), INT_MAX);
}

// Ascent, ascent padding and line spacing offset at the ends of the int
// range are held where the descriptor is read, and so are the metrics free
// glyph offsets or a scale give a font: captions and wrapped texts laid out
// from them stay within int, however many lines they have.
TEST(FontLimits, LineMetricsAreHeldForTheLayout)
{
    TempDataHome home;
    HeadlessCanvas canvas(64, 64);
    WriteWhitePng(home.UserFolder() + "/img.png", 20, 10);
    constexpr int kMax = kMaxFontMetric;
    const struct
    {
        const char* name;
        std::string source;
        int ascent, padding, height, lineOffset;
    } cases[] = {
        {"largest",
         "CreateLayer A; LayerSetImage A 'img.png'; LayerSetAscent A 2147483647;"
         "LayerSetAscentPadding A -2147483648; LayerSetLineSpacingOffset A 2147483647;"
         "LayerSetCharOffsets A (\"a\") ((0, 2147483647)); LayerSetImageMap A (\"a\") ((0, 0, 4, 6));"
         "LayerSetCharWidths A (\"a\") (4);",
         kMax, -kMax, kMax, kMax},
        {"smallest",
         "CreateLayer A; LayerSetImage A 'img.png'; LayerSetAscent A -2147483648;"
         "LayerSetAscentPadding A 2147483647; LayerSetLineSpacingOffset A -2147483648;"
         "LayerSetImageMap A (\"a\") ((0, 0, 4, 6)); LayerSetCharWidths A (\"a\") (4);",
         0, kMax, 6, -kMax},
        // Within the bound as read, past it at point size 100.
        {"scaled",
         "SetDefaultPointSize 100; CreateLayer A; LayerSetPointSize A 1; LayerSetAscent A 1000000;"
         "LayerSetAscentPadding A 1000000; LayerSetLineSpacingOffset A -1000000;",
         kMax, kMax, 0, -kMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = std::make_shared<FontData>();
        ASSERT_TRUE(data->LoadText(c.source, "t.fnt")) << Utf16ToUtf8(data->ErrorText());
        const FontLayer& layer = *data->Layers().front();
        for (int read : {layer.mAscent, layer.mAscentPadding, layer.mLineSpacingOffset}) {
            EXPECT_LE(read, kMax);
            EXPECT_GE(read, -kMax);
        }
        ImageFont font(data);
        font.EnsurePrepared();
        EXPECT_EQ(font.GetAscent(), c.ascent);
        EXPECT_EQ(font.GetAscentPadding(), c.padding);
        EXPECT_EQ(font.GetHeight(), c.height);
        EXPECT_EQ(font.GetLineSpacingOffset(), c.lineOffset);
        EXPECT_EQ(font.GetLineSpacing(), c.height + c.lineOffset);
        EXPECT_EQ(font.GetDescent(), c.height - c.ascent);

        // A caption as tall as a widget may be, on one line and wrapped.
        TSimpleTextImage label;
        label.SetFontPtr(&font);
        label.SetRect(0, 0, 64, 1 << 20);
        label.SetWideText(u"a a");
        for (bool wrap : {false, true}) {
            label.wrap = wrap;
            label.DrawSelf();
        }
        // Three thousand lines, each one line step further.
        const int lines = 3000;
        const long long step = static_cast<long long>(c.height) + c.lineOffset;
        const long long tall = static_cast<long long>(c.height) - c.padding + (lines - 1) * step;
        const std::u16string many = Utf8ToUtf16(RepeatText("a\n", lines));
        EXPECT_EQ(label.MeasureWrapped(64, many), static_cast<int>(std::clamp<long long>(tall, INT_MIN, INT_MAX)));
        label.SetWideText(many);
        label.DrawSelf();
    }
}

// "Define X1 (X0, X0); Define X2 (X1, X1); ..." up to Xlast: each step
// doubles what a definition holds.
std::string DoublingDefinitions(int last)
{
    std::string text = "Define X0 1;\n";
    for (int i = 1; i <= last; ++i)
        text += "Define X" + std::to_string(i) + " (X" + std::to_string(i - 1) + ", X" + std::to_string(i - 1) + ");\n";
    return text;
}

// Every use of a definition copies it: definitions made of definitions
// are refused once a list would hold more elements than the bound, and so is
// a descriptor whose lists together make too many copies.
TEST(FontLimits, DefinitionsThatDoubleAreRefused)
{
    TempDataHome home;
    // X14 holds 32766 elements at every depth, X15 twice as many and two.
    FontData under;
    ASSERT_TRUE(under.LoadText(DoublingDefinitions(14), "t.fnt")) << Utf16ToUtf8(under.ErrorText());
    const auto* x14 = static_cast<const ListDataElement*>(under.FindDefine(u"X14"));
    ASSERT_NE(x14, nullptr);
    EXPECT_EQ(x14->Total(), 32766u);

    const struct
    {
        const char* name;
        std::string source;
        int line;
    } refused[] = {
        {"doubling forty times", DoublingDefinitions(40), 16},
        {"one step past the bound", DoublingDefinitions(15), 16},
        {"past the bound in a parameter", DoublingDefinitions(14) + "CreateLayer A; LayerRequireTags A (X14, 1, 2);",
         16},
        // X14 copied by itself 15 times: each copy is allowed, all of them
        // are too many.
        {"copied too often", DoublingDefinitions(14) + RepeatText("Define Y X14;\n", 15), 15 + 15},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        FontData data;
        EXPECT_FALSE(data.LoadText(c.source, "t.fnt"));
        EXPECT_EQ(Utf16ToUtf8(data.ErrorText()), "List Too Large");
        const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
        EXPECT_NE(log.find("error in font file t.fnt line " + std::to_string(c.line) + ": List Too Large\n"),
                  std::string::npos)
            << log;
        WriteTextFile(home.UserFolder() + "/log.txt", "");
    }
}

// "Define X1 (X0); Define X2 (X1); ..." up to Xlast: each step one list
// deeper.
std::string DeepeningDefinitions(int last)
{
    std::string text = "Define X0 1;\n";
    for (int i = 1; i <= last; ++i)
        text += "Define X" + std::to_string(i) + " (X" + std::to_string(i - 1) + ");\n";
    return text;
}

// Lists are copied and let go by recursion: lists nested deeper than the
// bound are refused, as written in a command or made of definitions.
TEST(FontLimits, ListsNestedTooDeepAreRefused)
{
    TempDataHome home;
    const auto nested = [](int depth) {
        return "Define X " + std::string(static_cast<size_t>(depth), '(') + "1" +
               std::string(static_cast<size_t>(depth), ')') + ";";
    };
    const struct
    {
        const char* name;
        std::string source;
        int line;
    } refused[] = {
        {"a hundred thousand deep", nested(100000), 1},
        {"one past the bound", nested(32), 1},
        {"unterminated", std::string(100000, '('), 1},
        {"definitions one deeper each", DeepeningDefinitions(1000), 34},
        {"definitions one past the bound", DeepeningDefinitions(33), 34},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        FontData data;
        EXPECT_FALSE(data.LoadText(c.source, "t.fnt"));
        EXPECT_EQ(Utf16ToUtf8(data.ErrorText()), "Lists Nested Too Deep");
        const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
        EXPECT_NE(log.find("error in font file t.fnt line " + std::to_string(c.line) + ": Lists Nested Too Deep\n"),
                  std::string::npos)
            << log;
        WriteTextFile(home.UserFolder() + "/log.txt", "");
    }

    // At the bound: the command's own list and 31 lists in it; a definition
    // 32 lists deep.
    FontData written;
    ASSERT_TRUE(written.LoadText(nested(31), "t.fnt")) << Utf16ToUtf8(written.ErrorText());
    EXPECT_EQ(static_cast<const ListDataElement*>(written.FindDefine(u"X"))->Depth(), 31u);
    FontData made;
    ASSERT_TRUE(made.LoadText(DeepeningDefinitions(32), "t.fnt")) << Utf16ToUtf8(made.ErrorText());
    EXPECT_EQ(static_cast<const ListDataElement*>(made.FindDefine(u"X32"))->Depth(), 32u);
}

} // namespace
