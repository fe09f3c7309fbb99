/*
 * Keeps one table of fonts for the whole program, made on first request and filled from the "font"
 * elements of an XML tree. Destroy frees it with its fonts, and a later GetFontTable starts again
 * with an empty one.
 */
#include "gui/fonts/FontTable.h"

#include "engine/files/Log.h"
#include "engine/work/WorkerWait.h"

#include <tinyxml.h>

namespace {
std::unique_ptr<FontTable>& TableSlot()
{
    static std::unique_ptr<FontTable> table;
    return table;
}

std::string Attribute(const TiXmlElement* element, const char* name)
{
    // A missing attribute comes back as null, which std::string cannot be built from.
    const char* value = element->Attribute(name);
    return value ? value : "";
}
} // namespace

FontTable* GetFontTable()
{
    auto& table = TableSlot();
    if (!table)
        table = std::make_unique<FontTable>();
    return table.get();
}

void FontTable::Destroy()
{
    TableSlot().reset();
}

void FontTable::Load(const TiXmlElement* root)
{
    if (!root)
        return;
    size_t read = 0;
    for (const TiXmlElement* font = root->FirstChildElement("font"); font;
         font = font->NextSiblingElement("font")) {
        if (read++ == kMaxFonts) {
            // This element is already counted in read, so 65 is the starting total when the limit
            // is 64.
            size_t all = read;
            for (const TiXmlElement* more = font->NextSiblingElement("font"); more;
                 more = more->NextSiblingElement("font"))
                ++all;
            TLog::Instance()->Printf("font list: %zu fonts, only the first %zu read", all, kMaxFonts);
            break;
        }
        const std::string id = Attribute(font, "id");
        const std::string path = Attribute(font, "name");
        auto loaded = std::make_unique<ImageFont>(path);
        if (!loaded->IsLoaded() && !QuitGaveUpLoads())
            TLog::Instance()->Printf("font %s: descriptor %s not loaded", id.c_str(), path.c_str());
        // A font that failed to load is stored too, so Find answers non-null for its id.
        mFonts[id] = std::move(loaded);
    }
}

ImageFont* FontTable::Find(const std::string& id) const
{
    const auto it = mFonts.find(id);
    return it == mFonts.end() ? nullptr : it->second.get();
}
