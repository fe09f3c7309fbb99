// Start-up reads the font descriptors and decodes their glyph pages on
// workers before the font list is loaded. The fonts and the log must come
// out as if every descriptor had been read where the font list loads:
// damaged descriptors and pages are refused there, with their lines.
#include "support/LogLines.h"
#include "support/RenderFixture.h"

#include "engine/images/TextureCache.h"
#include "gui/GuiStartup.h"
#include "gui/fonts/FontTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// What a loaded font shows of itself.
struct FontSummary
{
    bool loaded = false;
    int width = 0;
    int height = 0;
    bool operator==(const FontSummary& o) const
    {
        return loaded == o.loaded && width == o.width && height == o.height;
    }
};

struct Outcome
{
    std::vector<std::string> log;
    std::map<std::string, FontSummary> fonts;
};

Outcome Summarise(const LogLines& log)
{
    Outcome out;
    out.log = log.lines;
    for (const auto& [id, font] : GetFontTable()->Fonts()) {
        font->EnsurePrepared();
        out.fonts[id] = FontSummary{font->IsLoaded(), font->StringWidthW(u"abba"), font->GetHeight()};
    }
    FontTable::Destroy();
    return out;
}

class FontPrepare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto page = [](int x, int y) {
            return Rgba{255, 255, 255, static_cast<uint8_t>((x + y) % 3 ? 255 : 0)};
        };
        WriteTextFile("assets/fonts/good.fnt",
                      "# two glyphs\nSetDefaultPointSize 8;\nCreateLayer Main;\nLayerSetImage Main \"good.png\";\n"
                      "LayerSetImageMap Main (\"a\", \"b\") ((0, 0, 8, 8), (8, 0, 8, 8));\n"
                      "LayerSetCharWidths Main (\"a\", \"b\") (7, 9);\n");
        RenderFixture::WritePng("fonts/good.png", 16, 8, page);
        // Fails on its third line.
        WriteTextFile("assets/fonts/bad.fnt", "CreateLayer Main;\n\nLayerSetAscent Main\n  x;\n");
        // Its page is no image at all.
        WriteTextFile("assets/fonts/broken.png", "not an image");
        WriteTextFile("assets/fonts/broken.fnt", "CreateLayer Main;\nLayerSetImage Main 'broken.png';\n");
        // A quote left open.
        WriteTextFile("assets/fonts/open.fnt", "CreateLayer Main;\nLayerSetSpacing Main 'x;\n");
        WriteTextFile("assets/fonts.xml", "<fonts><font id='good' name='fonts/good.fnt'/>"
                                          "<font id='bad' name='fonts/bad.fnt'/>"
                                          "<font id='broken' name='fonts/broken.fnt'/>"
                                          "<font id='open' name='fonts/open.fnt'/>"
                                          "<font id='gone' name='fonts/gone.fnt'/></fonts>");
    }

    RenderFixture fx{8, 8};
};

TEST_F(FontPrepare, PreparedFontsLoadAndLogAsIfReadInPlace)
{
    Outcome inPlace;
    {
        LogLines log;
        LoadFontList();
        inPlace = Summarise(log);
    }
    ASSERT_EQ(LiveCachedTextureCount(), 0u);
    // A refused file is logged once while its bytes stay the same: the page
    // is damaged anew for the second round.
    WriteTextFile("assets/fonts/broken.png", "not an image either");
    Outcome prepared;
    {
        LogLines log;
        PrepareFontList();
        PrefetchFontImages();
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        LoadFontList();
        prepared = Summarise(log);
    }

    EXPECT_EQ(prepared.log, inPlace.log);
    EXPECT_TRUE(prepared.fonts == inPlace.fonts);
    EXPECT_TRUE(inPlace.fonts["good"].loaded);
    EXPECT_EQ(inPlace.fonts["good"].width, 32);
    EXPECT_EQ(inPlace.fonts["good"].height, 8);
    const std::vector<std::string> expected = {
        "error in font file fonts/bad.fnt line 3: Invalid Paramater Type",
        "font bad: descriptor fonts/bad.fnt not loaded",
        "image assets/fonts/broken.png refused: not a PNG or JPEG image",
        "error in font file fonts/broken.fnt line 2: Failed to Load Image",
        "font broken: descriptor fonts/broken.fnt not loaded",
        "error in font file fonts/open.fnt line 2: Unterminated Single Quotes",
        "font open: descriptor fonts/open.fnt not loaded",
        "error load font file fonts/gone.fnt",
        "font gone: descriptor fonts/gone.fnt not loaded",
    };
    // In this order (a refused page may be tried more than once).
    size_t at = 0;
    for (const std::string& line : prepared.log)
        if (at < expected.size() && line == expected[at])
            ++at;
    EXPECT_EQ(at, expected.size()) << "missing or out of order: " << expected[std::min(at, expected.size() - 1)];
}

// Descriptors prepared but never loaded are let go with the GUI.
TEST_F(FontPrepare, PreparedButUnusedIsLetGo)
{
    PrepareFontList();
    PrefetchFontImages();
    FreeGuiServices();
    LogLines log;
    LoadFontList();
    EXPECT_EQ(log.Count("error load font file fonts/gone.fnt"), 1);
    EXPECT_GE(log.Count("refused: not a PNG or JPEG image"), 1);
    FontTable::Destroy();
}

} // namespace
