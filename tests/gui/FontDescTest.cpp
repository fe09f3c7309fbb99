/*
 * Feeds small font descriptors to FontData and compares what comes back: the split value list, the
 * error text, the stored definitions, or the layers and their glyphs. The tables at the top cover
 * the tokenizer and single commands; the tests after them load whole descriptors and read layers
 * through Layers() and Find(). Descriptors come in as text through LoadText or as files through
 * Load. Files and images are written below the folder that TempDataHome names, so that object has
 * to exist before them.
 */
#include "engine/text/Utf.h"
#include "gui/fonts/FontData.h"
#include "support/LogLines.h"
#include "support/TestEnv.h"
#include "gui/support/HeadlessCanvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cctype>

namespace {

// A test name from the case's index and the letters and digits of its text.
std::string CaseName(size_t index, const char* text)
{
    // The index keeps names unique when two texts reduce to the same letters, or to none: the
    // empty text at index 6 becomes "6_". Case 1, "Cmd (1, 2) ((3 4) 5)", becomes "1_Cmd12345".
    // The limit of 40 counts this prefix too. Googletest accepts letters, digits and underscores
    // in a parameter name, hence the filter.
    std::string name = std::to_string(index) + "_";
    for (const char* p = text; *p && name.size() < 40; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

// ---- tokenizer ----

struct TokenCase {
    const char* text;
    const char* result;  // the list as text, or the error message
    bool ok;
};

class TokenizeTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeTest, SplitsIntoValuesAndLists)
{
    const TokenCase& c = GetParam();
    FontData data;
    ListDataElement list;
    const bool ok = data.Tokenize(U(c.text), list);
    // Stops at a wrong outcome, since the same result field means a list or an error message
    // depending on ok.
    ASSERT_EQ(ok, c.ok) << c.text;
    if (ok)
        EXPECT_EQ(Utf16ToUtf8(DescParserW::ValueToString(&list)), c.result);
    else
        EXPECT_EQ(Utf16ToUtf8(data.ErrorText()), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenizeTest, ::testing::Values(
    TokenCase{"a b,c\tD\ne", "(a, b, c, D, e)", true},
    TokenCase{"Cmd (1, 2) ((3 4) 5)", "(Cmd, (1, 2), ((3, 4), 5))", true},
    TokenCase{"x \"a b\" 'c\"d'", "(x, \"a b\", 'c\"d')", true},
    TokenCase{"\"(;,)\"", "(\"(;,)\")", true},
    TokenCase{"a\\ b c\\(", "(a b, c()", true},
    TokenCase{"\"q\\\"x\"", "(\"q\"x\")", true},
    TokenCase{"", "()", true},
    TokenCase{"a(b)", "Unexpected List Start", false},
    TokenCase{"a )", "Unexpected List End", false},
    TokenCase{"(a (b)", "Unterminated List", false},
    TokenCase{"'abc", "Unterminated Single Quotes", false},
    TokenCase{"x \"abc", "Unterminated Double Quotes", false}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return CaseName(info.index, info.param.text); });

// The outer pair is removed and a doubled quote inside becomes one: '''' loses its outer two and
// the remaining two give a single quote. Double quotes within single ones stay, and unquoted text
// passes through unchanged.
TEST(DescParser, UnquoteKeepsOneOfADoubledQuote)
{
    const std::pair<const char*, const char*> cases[] = {
        {"'it''s'", "it's"}, {"plain", "plain"}, {"\"a b\"", "a b"}, {"'say \"hi\"'", "say \"hi\""}, {"''''", "'"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Utf16ToUtf8(DescParserW::Unquote(U(in))), out) << in;
}

// ---- commands ----

struct CommandCase {
    const char* source;
    const char* error;  // "" when the file must load
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {
protected:
    // Googletest builds a new fixture for each case, so this exists before the body runs and
    // outlives the FontData in it.
    TempDataHome home;
};

TEST_P(CommandTest, RunsOrFailsWithItsMessage)
{
    const CommandCase& c = GetParam();
    FontData data;
    const bool loaded = data.LoadText(c.source, "user:t.fnt");
    EXPECT_EQ(loaded, c.error[0] == 0) << c.source;
    EXPECT_EQ(data.IsLoaded(), loaded);
    // Checked on success as well: a descriptor that loads must leave the error text empty.
    EXPECT_EQ(Utf16ToUtf8(data.ErrorText()), c.error) << c.source;
}

// Layer and command names match in either case. A # opens a remark where a command would begin and
// then hides a semicolon too; after "LayerSetAscent A 3" it counts as further parameters, hence
// the wrong number. A semicolon inside quotes does not end a command, and the last command may go
// without one. The literal "\xD0\x96" "a" is split because a is a hex digit and would otherwise
// join the escape.
INSTANTIATE_TEST_SUITE_P(Cases, CommandTest, ::testing::Values(
    CommandCase{"Define X 5; Define Y X; define z (1, X, \"q\");", ""},
    CommandCase{"CreateLayer Main; layersetascent MAIN 7; LAYERSETSPACING main 1;", ""},
    CommandCase{"  # a remark ; Bogus 1\nCreateLayer A;\n\n", ""},
    CommandCase{"Define T \"a;b\"\n  ;", ""},
    CommandCase{"CreateLayer A; CreateLayer a; LayerSetAscent A 2;", ""},
    CommandCase{"CreateLayer A; LayerSetKerningPairs A (\"\xD0\x96" "a\") (-3);", ""},
    CommandCase{"SetCharMap (\"a\") (\"b\")", ""},
    CommandCase{"Define 5x 1;", "Invalid Paramater Type"},
    CommandCase{"Define 'x' 1;", "Invalid Paramater Type"},
    CommandCase{"Bogus 1;", "Unknown Command"},
    CommandCase{"CreateLayer;", "Invalid Number of Parameters"},
    CommandCase{"CreateLayer A; LayerSetAscent A 3 # remark\n;", "Invalid Number of Parameters"},
    CommandCase{"CreateLayer A; LayerSetAscent b 3;", "Undefined Layer"},
    CommandCase{"CreateLayer A; LayerSetAscent A x;", "Invalid Paramater Type"},
    CommandCase{"(a) b;", "Missing Command"},
    CommandCase{"CreateLayer A; LayerSetCharWidths A (\"a\", \"b\") (1);", "List Size Mismatch"},
    CommandCase{"CreateLayer A; LayerSetCharWidths A (\"ab\") (1);", "Invalid Paramater Type"},
    CommandCase{"CreateLayer A; LayerSetCharWidths A (\"a\") Nope;", "Unable to Dereference \"Nope\""},
    CommandCase{"CreateLayer A; LayerSetImageMap A (\"a\") ((0, 0, 1, 1));", "Layer image not set"},
    CommandCase{"CreateLayer A; LayerSetColorMult A (1, 0.5, 0);", "Invalid Paramater Type"},
    CommandCase{"CreateLayer A; LayerSetOffset A (1, 2, 3);", "Invalid Paramater Type"},
    CommandCase{"CreateLayer A; LayerSetDrawMode A 2;", "Invalid Paramater Type"},
    CommandCase{"CreateLayer A; LayerSetImage A \"missing.png\";", "Failed to Load Image"},
    CommandCase{"CreateLayer A; Bogus; CreateLayer B;", "Unknown Command"},
    CommandCase{"Define X (1 2", "Unterminated List"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return CaseName(info.index, info.param.source); });

TEST(FontData, DefinitionsAreStoredResolvedOrAsWritten)
{
    TempDataHome home;
    FontData data;
    ASSERT_TRUE(data.LoadText("Define X 5; Define Y x; Define Z (1, X, \"q\", ''); Define Q 'it''s';"
                              "CreateHorzSpanRectList R (0, 0, 0, 10) (4, 5, 6);",
                              "user:t.fnt"));
    const auto def = [&](const char* name) { return Utf16ToUtf8(DescParserW::ValueToString(data.FindDefine(U(name)))); };
    EXPECT_EQ(def("y"), "5");
    // Inside a list, names are replaced by their values and quotes are dropped, so '' leaves an
    // empty last element. A string defined by itself, as Q below, keeps its quotes until GetString
    // removes them.
    EXPECT_EQ(def("Z"), "(1, 5, q, )");
    EXPECT_EQ(def("Q"), "'it''s'");
    // Each x is the previous x plus the previous width: 0, then 0 + 4 = 4, then 4 + 5 = 9. The y
    // and height of the first list are repeated, and its width of 0 gives way to the listed ones.
    EXPECT_EQ(def("R"), "((0, 0, 4, 10), (4, 0, 5, 10), (9, 0, 6, 10))");
    std::u16string text;
    // An unquoted word, so GetString looks it up as a definition.
    SingleDataElementW q(u"Q");
    ASSERT_TRUE(data.GetString(&q, text));
    EXPECT_EQ(Utf16ToUtf8(text), "it's");
}

TEST(FontData, EveryKerningPairWithAGlyphIsStored)
{
    TempDataHome home;
    FontData data;
    // The first pair starts with a character that has no glyph in the layer.
    ASSERT_TRUE(data.LoadText("CreateLayer A; LayerSetCharWidths A (\"a\", \"b\") (5, 6);"
                              "LayerSetKerningPairs A (\"\xD0\x96" "a\", \"ab\", \"ba\", \"a\xD0\x96\") (-3, -2, 4, 300);",
                              "user:t.fnt"));
    const FontLayer& layer = *data.Layers().front();
    EXPECT_EQ(layer.Find(u'a')->KerningTo(u'b'), -2);
    EXPECT_EQ(layer.Find(u'b')->KerningTo(u'a'), 4);
    // A second character without a glyph is still stored as a partner. The amount is held in eight
    // signed bits, so 300 reads back as 300 - 256 = 44.
    EXPECT_EQ(layer.Find(u'a')->KerningTo(u'\u0416'), static_cast<int8_t>(300));
    // Neither the dropped first pair nor the lookup above may create a glyph page for this
    // character.
    EXPECT_FALSE(layer.HasPage(u'\u0416'));
}

TEST(FontData, CreateLayerFromCopiesSettingsButNoGlyphs)
{
    TempDataHome home;
    FontData data;
    ASSERT_TRUE(data.LoadText("CreateLayer A; LayerSetAscent A 9; LayerSetOffset A (2, 3); LayerRequireTags A (\"bold\");"
                              "LayerSetColorAdd A (0, 0, 1, 0); LayerSetCharWidths A (\"a\") (5);"
                              "CreateLayerFrom B A;",
                              "user:t.fnt"));
    ASSERT_EQ(data.Layers().size(), 2u);
    const FontLayer& b = *data.Layers().back();
    EXPECT_EQ(b.mAscent, 9);
    EXPECT_EQ(b.mOffsetX, 2);
    EXPECT_EQ(b.mOffsetY, 3);
    // The third component, 1, lands in the lowest byte as 0xFF.
    EXPECT_EQ(b.mColorAdd, 0x000000FFu);
    ASSERT_EQ(b.mRequiredTags.size(), 1u);
    // Tags are stored in upper case, so "bold" has to be compared as "BOLD".
    EXPECT_EQ(Utf16ToUtf8(b.mRequiredTags[0]), "BOLD");
    EXPECT_FALSE(b.HasPage(u'a'));
}

// ---- files: encodings and images ----

std::string Utf16Bytes(const std::u16string& text, bool little)
{
    // Starts with the byte order mark, the sign by which the two orders can be told apart. U+00E9
    // then follows as E9 00 in little order and as 00 E9 in big order.
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : text) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
    }
    return out;
}

TEST(FontData, ReadsEightBitUtf8AndUtf16Alike)
{
    TempDataHome home;
    const std::string source = "# widths\r\nCreateLayer A;\r\nLayerSetCharWidths A (\"\xC3\xA9\", \"b\") (7, 3);\r\n";
    std::string latin1 = source;
    // A lone E9 followed by a quote is not valid UTF-8, so this file loads properly when the byte
    // is taken as a character of its own.
    latin1.replace(latin1.find("\xC3\xA9"), 2, "\xE9");
    const std::string files[] = {
        latin1, source, "\xEF\xBB\xBF" + source, Utf16Bytes(U(source), true), Utf16Bytes(U(source), false),
    };
    for (const auto& bytes : files) {
        // The same name is rewritten each round and read by a new FontData, so each encoding is
        // tested without state from the one before.
        ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/enc.fnt", bytes));
        FontData data;
        ASSERT_TRUE(data.Load("user:enc.fnt")) << Utf16ToUtf8(data.ErrorText());
        const FontLayer& layer = *data.Layers().front();
        ASSERT_NE(layer.Find(u'\u00E9'), nullptr);
        EXPECT_EQ(layer.Find(u'\u00E9')->width, 7);
        EXPECT_EQ(layer.Find(u'b')->width, 3);
    }
}

TEST(FontData, MissingFileIsAFailure)
{
    TempDataHome home;
    FontData data;
    EXPECT_FALSE(data.Load("user:none.fnt"));
    EXPECT_FALSE(data.IsLoaded());
}

// Writes a white w x h PNG. Images of descriptors read from memory under a
// plain name are found in the user folder, the texture loader's fallback.
void WritePng(const std::string& path, int w, int h)
{
    WriteTextFile(path, "");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // All bits set gives 255 in each of the four channels, so the result is opaque white whatever
    // the byte order.
    SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

struct MapCase {
    const char* rect;
    bool ok;
};

TEST(FontData, ImageMapRectanglesMustLieInTheImage)
{
    TempDataHome home;
    HeadlessCanvas canvas(8, 8);
    WritePng(home.UserFolder() + "/img.png", 20, 10);
    // The image is 20 x 10 and a rectangle is x, y, width, height. Touching the edge is allowed:
    // 10 + 10 = 20 passes, 11 + 10 = 21 does not, nor does 1 + 10 = 11 downwards.
    const MapCase cases[] = {
        {"(10, 0, 10, 10)", true}, {"(11, 0, 10, 10)", false}, {"(0, 1, 5, 10)", false},
        {"(-1, 0, 5, 5)", false}, {"(0, 0, 20, 10)", true},
    };
    for (const auto& c : cases) {
        FontData data;
        const std::string text = std::string("CreateLayer A; LayerSetImage A \"img.png\"; LayerSetImageMap A (\"a\") (") +
                                 c.rect + "); CreateLayer B;";
        EXPECT_EQ(data.LoadText(text, "t.fnt"), c.ok) << c.rect;
        // A failure ends the run but keeps what earlier commands made: A remains and CreateLayer B
        // is not reached.
        EXPECT_EQ(data.Layers().size(), c.ok ? 2u : 1u);
        if (!c.ok) {
            EXPECT_EQ(Utf16ToUtf8(data.ErrorText()), "Image rectangle out of bounds");
        }
    }
}

TEST(FontData, GlyphHeightAndOffsetsFollowTheMap)
{
    TempDataHome home;
    HeadlessCanvas canvas(8, 8);
    WritePng(home.UserFolder() + "/img.png", 20, 10);
    FontData data;
    ASSERT_TRUE(data.LoadText("Define Rects ((0, 0, 4, 6), (4, 0, 4, 8)); CreateLayer A; LayerSetImage A 'img.png';"
                              "LayerSetCharOffsets A (\"a\", \"b\") ((1, 3), (0, 1));"
                              "LayerSetImageMap A (\"a\", \"b\") Rects;",
                              "t.fnt"));
    const FontLayer& layer = *data.Layers().front();
    // The height counts the vertical offset: 3 + 6 for a and 1 + 8 for b both give 9, more than
    // the tallest rectangle's 8. The offsets are set before the map here.
    EXPECT_EQ(layer.mGlyphHeight, 9);
    EXPECT_EQ(layer.Find(u'a')->offsetX, 1);
    EXPECT_EQ(layer.Find(u'b')->x, 4);
    EXPECT_EQ(layer.Find(u'b')->h, 8);
}

} // namespace

namespace {

TEST(FontData, FailureIsLoggedWithFileLineAndReason)
{
    TempDataHome home;
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/bad.fnt", "CreateLayer A;\n\nLayerSetAscent A\n  x;\n"));
    // Must be in place before Load so that the message is captured.
    LogLines log;
    FontData data;
    EXPECT_FALSE(data.Load("user:bad.fnt"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "error in font file user:bad.fnt line 3: Invalid Paramater Type");
}

} // namespace
