#pragma once
// Tilesets: named sets of tile images with a preview, read from
// "tilesets/tilesets.xml" and one description file per tileset. Exactly one
// is current; its tile images are loaded when it is selected.
#include "engine/draw/StaticImage.h"

#include <memory>
#include <string>
#include <vector>

class ImageFont;
class TiXmlElement;

struct TileInfo
{
    void Load(const TiXmlElement* element);

    int group = 0;
    int type = 0;
    int mast = 0;
    int overColor = -1;
    std::string sprite;
    StaticImage image;
};

struct TilesetNumberFont
{
    std::string id;
    ImageFont* font = nullptr; // held by the font table; null when it has none
};

struct TilesetRecord
{
    // Reads a tileset description file; false when it does not open. The
    // number fonts are looked up in the font table, so load that first.
    bool LoadDescription(const std::string& path);

    std::string name;
    StaticImage preview;
    std::vector<std::unique_ptr<TileInfo>> tiles;
    std::vector<std::unique_ptr<TileInfo>> numberShapes;
    std::vector<TilesetNumberFont> numberFonts;
    bool loaded = false;
};

// Reads the list file (the list is emptied first).
void LoadTilesets(const std::string& path);
// Makes the tileset at index current and loads its tile images once.
void SelectTileset(int index);
// Selects the first tileset with exactly this name; nothing when none has it.
void SelectTilesetByName(const std::string& name);
// The first tileset with exactly this name, or null.
TilesetRecord* FindTileset(const std::string& name);
// The current tileset, or null.
TilesetRecord* GetCurrentTileset();
int GetCurrentTilesetIndex();
const std::vector<std::unique_ptr<TilesetRecord>>& GetTilesets();
// The current tileset's tiles give up their textures; the next selection
// loads them again.
void ReleaseTileImages();
// Shutdown.
void FreeTilesets();
