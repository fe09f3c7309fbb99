#pragma once
// The fonts of "fonts.xml", found by id.
#include "gui/fonts/ImageFont.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class TiXmlElement;

class FontTable
{
public:
    // Every font reads its descriptor and glyph pages: the table reads at
    // most this many "font" elements.
    static constexpr size_t kMaxFonts = 64;

    // For each "font" element (up to kMaxFonts; the rest are left out, with
    // a log line): a font from the descriptor "name" stored under "id",
    // replacing any font stored under that id.
    void Load(const TiXmlElement* root);
    // The font stored under exactly id, or null.
    ImageFont* Find(const std::string& id) const;
    // Deletes every font and the table.
    static void Destroy();

    size_t Size() const { return mFonts.size(); }
    const std::map<std::string, std::unique_ptr<ImageFont>>& Fonts() const { return mFonts; }

private:
    std::map<std::string, std::unique_ptr<ImageFont>> mFonts;
};

// The table, created empty on first use.
FontTable* GetFontTable();
