/*
 * Fills a case-insensitive key-to-text table from spreadsheet XML and answers lookups from it.
 * Load and both lookups pass keys through ToLower, which is what makes them match, so a new way in
 * must do the same. Texts are converted to UTF-16 once on loading, and GetText converts them back
 * on each call.
 */
#include "engine/text/Terms.h"

#include "engine/text/StringUtils.h"
#include "engine/text/Utf.h"
#include "engine/files/Xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TTerms> gTerms;

// The cell's text: plain "Data", else the first "Font" of a rich-text
// "ss:Data".
std::string CellText(const TiXmlElement* cell)
{
    std::string text = XmlGetText(cell->FirstChildElement("Data"));
    if (!text.empty())
        return text;
    const TiXmlElement* rich = cell->FirstChildElement("ss:Data");
    if (!rich)
        return std::string();
    return XmlGetText(rich->FirstChildElement("Font"));
}

} // namespace

TTerms* TTerms::Instance()
{
    if (!gTerms)
        gTerms = std::make_unique<TTerms>();
    return gTerms.get();
}

// Pointers got from Instance dangle after this; the next Instance call makes a new, empty table.
void TTerms::Destroy()
{
    gTerms.reset();
}

// Adds to what is already there, and a repeated key takes the later text, within a file or across
// files. Rows without a key or a second cell are skipped.
bool TTerms::Load(const std::string& path)
{
    const TiXmlElement* root = LoadXmlFileShared(path);
    if (!root)
        return false;
    const TiXmlElement* sheet = root->FirstChildElement("Worksheet");
    const TiXmlElement* table = sheet ? sheet->FirstChildElement("Table") : nullptr;
    if (!table)
        return false;

    for (const TiXmlElement* row = table->FirstChildElement("Row"); row; row = row->NextSiblingElement("Row")) {
        const TiXmlElement* keyCell = row->FirstChildElement("Cell");
        if (!keyCell)
            continue;
        const std::string key = XmlGetText(keyCell->FirstChildElement("Data"));
        if (key.empty())
            continue;
        const TiXmlElement* textCell = keyCell->NextSiblingElement("Cell");
        if (!textCell)
            continue;
        std::string text = CellText(textCell);
        // '#' is a single ASCII byte that never occurs inside a multi-byte UTF-8 character, so it
        // can be replaced before decoding.
        std::replace(text.begin(), text.end(), '#', '\n');
        mTexts[ToLower(key)] = Utf8ToWide(text);
    }
    return true;
}

std::string TTerms::GetText(const std::string& key) const
{
    const auto it = mTexts.find(ToLower(key));
    // A missing key comes back in the caller's own spelling, not lowered.
    if (it == mTexts.end())
        return key;
    return NarrowW(it->second);
}

std::u16string TTerms::GetWText(const std::string& key) const
{
    if (key.empty())
        return std::u16string();
    const auto it = mTexts.find(ToLower(key));
    if (it == mTexts.end())
        return Utf8ToUtf16(key);
    return it->second;
}

std::u16string TTerms::ToWide(const std::string& text) const
{
    return Utf8ToUtf16(text);
}

std::string TTerms::ToNarrow(const std::u16string& text) const
{
    return NarrowW(text);
}

std::u16string Utf8ToWide(const std::string& text)
{
    return Utf8ToUtf16(text);
}
