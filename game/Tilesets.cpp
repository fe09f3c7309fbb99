/*
 * Keeps the tilesets in one file-wide list, with the index of the current one beside it. Loading
 * goes through the list file and then the description file named by each entry, and it notes a
 * tile's sprite name without opening the image; selecting a tileset is what loads its tile images.
 * Pointers and references handed out lead into the list, so they stop being valid once
 * LoadTilesets or FreeTilesets empties it.
 */
#include "game/Tilesets.h"

#include "engine/files/Xml.h"
#include "gui/fonts/FontTable.h"

#include <tinyxml.h>

namespace {

std::vector<std::unique_ptr<TilesetRecord>> gTilesets;
int gCurrent = 0;

void LoadTiles(const TiXmlElement* root, const char* name, std::vector<std::unique_ptr<TileInfo>>& out)
{
    std::vector<TiXmlElement*> elements;
    XmlGetChildren(root, name, elements);
    for (const TiXmlElement* element : elements) {
        auto tile = std::make_unique<TileInfo>();
        tile->Load(element);
        out.push_back(std::move(tile));
    }
}

} // namespace

void TileInfo::Load(const TiXmlElement* element)
{
    group = XmlGetInt(element, "group", 0);
    type = XmlGetInt(element, "type", 0);
    sprite = XmlGetString(element, "sprite");
    mast = XmlGetInt(element, "mast", 0);
    overColor = XmlGetInt(element, "overcolor", -1);
}

bool TilesetRecord::LoadDescription(const std::string& path)
{
    std::unique_ptr<TiXmlDocument> document;
    // The root element belongs to document, which therefore has to live until the last read below.
    const TiXmlElement* root = LoadXmlFile(path, document);
    if (!root)
        return false;
    LoadTiles(root, "tile", tiles);
    LoadTiles(root, "numbershapes", numberShapes);
    std::vector<std::string> ids;
    XmlGetList(root, "numbers", ',', ids);
    for (const std::string& id : ids)
        numberFonts.push_back({id, GetFontTable()->Find(id)});
    return true;
}

void LoadTilesets(const std::string& path)
{
    FreeTilesets();
    std::unique_ptr<TiXmlDocument> document;
    const TiXmlElement* root = LoadXmlFile(path, document);
    if (!root)
        return;
    std::vector<TiXmlElement*> elements;
    XmlGetChildren(root, "tileset", elements);
    for (const TiXmlElement* element : elements) {
        auto tileset = std::make_unique<TilesetRecord>();
        // The result is not looked at: a tileset whose description does not open still joins the
        // list, without tiles, so the entries after it keep their index.
        tileset->LoadDescription(XmlGetString(element, "path"));
        tileset->name = XmlGetString(element, "name");
        tileset->preview.SetImage(XmlGetString(element, "preview"));
        gTilesets.push_back(std::move(tileset));
    }
}

void SelectTileset(int index)
{
    // Stored without a range check. With three tilesets, index 3 makes GetCurrentTileset return
    // null and nothing is loaded.
    gCurrent = index;
    TilesetRecord* tileset = GetCurrentTileset();
    if (!tileset || tileset->loaded)
        return;
    for (const auto& tile : tileset->tiles)
        if (!tile->sprite.empty())
            tile->image.SetImage(tile->sprite);
    tileset->loaded = true;
}

void SelectTilesetByName(const std::string& name)
{
    for (size_t i = 0; i < gTilesets.size(); ++i) {
        if (gTilesets[i]->name == name) {
            SelectTileset(static_cast<int>(i));
            return;
        }
    }
}

TilesetRecord* FindTileset(const std::string& name)
{
    for (const auto& tileset : gTilesets)
        if (tileset->name == name)
            return tileset.get();
    return nullptr;
}

TilesetRecord* GetCurrentTileset()
{
    if (gCurrent < 0 || static_cast<size_t>(gCurrent) >= gTilesets.size())
        return nullptr;
    return gTilesets[static_cast<size_t>(gCurrent)].get();
}

int GetCurrentTilesetIndex()
{
    return gCurrent;
}

const std::vector<std::unique_ptr<TilesetRecord>>& GetTilesets()
{
    return gTilesets;
}

void ReleaseTileImages()
{
    TilesetRecord* tileset = GetCurrentTileset();
    if (!tileset)
        return;
    // Only the current tileset is touched; one selected earlier keeps its images and its loaded
    // flag.
    for (const auto& tile : tileset->tiles)
        tile->image.FreeImage();
    tileset->loaded = false;
}

void FreeTilesets()
{
    gTilesets.clear();
    gCurrent = 0;
}
