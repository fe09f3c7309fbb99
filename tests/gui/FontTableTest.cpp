// The font list of "fonts.xml": every font reads its descriptor and glyph
// pages, so a list of thousands of fonts kept the start busy for minutes.
// The table reads its first fonts and says that it left the rest out.
#include "support/LogLines.h"
#include "support/TestEnv.h"

#include "gui/fonts/FontTable.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FontTable, HugeFontListIsReadUpToItsBound)
{
    TempDataHome home;
    const int fonts = 3000;
    TiXmlDocument doc;
    doc.Parse(("<fonts>" + NumberedText("<font name=\"fonts/none.fnt\" id=\"f", fonts, "\"/>") + "</fonts>").c_str());
    ASSERT_FALSE(doc.Error());
    LogLines log;
    GetFontTable()->Load(doc.RootElement());
    EXPECT_EQ(GetFontTable()->Size(), FontTable::kMaxFonts);
    EXPECT_NE(GetFontTable()->Find("f0"), nullptr);
    EXPECT_NE(GetFontTable()->Find("f" + std::to_string(FontTable::kMaxFonts - 1)), nullptr);
    EXPECT_EQ(GetFontTable()->Find("f" + std::to_string(FontTable::kMaxFonts)), nullptr);
    EXPECT_EQ(log.Count("font list: 3000 fonts, only the first " + std::to_string(FontTable::kMaxFonts) + " read"), 1);
    FontTable::Destroy();
}

} // namespace
