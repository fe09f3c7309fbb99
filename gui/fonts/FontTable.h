#pragma once
// The fonts of "fonts.xml", found by id.
#include "gui/fonts/ImageFont.h"

#include <map>
#include <memory>
#include <string>

class TiXmlElement;

class FontTable
{
public:
    // For each "font" element: a font from the descriptor "name" stored under
    // "id", replacing any font stored under that id.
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
