#pragma once
// The game's content from "stages.xml": picture levels grouped into stages,
// one stage list per game mode, the frames drawn on the map, tileset rules
// per game type and the secret records applied to levels.
#include "engine/draw/Point.h"
#include "engine/draw/StaticImage.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

// Kinds of level elements; only picture levels are played.
enum LevelKind
{
    kLevelM3 = 0,
    kLevelXo = 1,
    kLevelClick = 2,
    kLevelPicture = 3,
};

// Game modes: each has its own stage list and progress record.
enum GameMode
{
    kModeUsual = 0, // the "stages" list
    kModeMixed = 1, // the "stagesusual" list
};

struct TLevelInfo
{
    TLevelInfo() = default;
    virtual ~TLevelInfo() = default;
    // Reads "filename": leading blanks removed, folder put in front.
    virtual void Load(const TiXmlElement* element, const std::string& folder);

    int kind = kLevelPicture;
    std::string fileName;
    std::string name;
    std::string tileset;
};

struct TLevelInfoMosaic : TLevelInfo
{
    void Load(const TiXmlElement* element, const std::string& folder) override;

    // The star ids for a difficulty index; empty for an index with no group.
    const std::vector<std::string>& StarGroup(int difficulty) const;

    int gameType = 0;
    float timeLimit = 20.0f;
    std::vector<std::string> secretTilesets;
    std::vector<std::string> secrets;
    std::vector<Point> secretPoints;
    int maxErrors = 0;
    std::string sound;
    std::string frame;
    std::string framePocket;
    int startX = 0;
    int startY = 0;
    int previewType = 1;
    int hiddenCells = 1;
    int backIndex = -1;
    int secretIndex = -1;
    std::string info;
    // At least four groups, one per difficulty index 0..3.
    std::vector<std::vector<std::string>> starGroups;
    // The file name without folders and extension.
    std::string baseName;
    std::vector<std::string> infoList;
};

// Cuts a "stars" value into groups of star ids: at least four, and every
// empty group after the first becomes a copy of the first.
std::vector<std::vector<std::string>> ParseStarGroups(const std::string& text);

class StageRecord
{
public:
    void Load(const TiXmlElement* element, const std::string& folder);

    int LevelCount() const { return static_cast<int>(levels.size()); }
    // The level at index, or null when out of range.
    TLevelInfoMosaic* GetLevel(int index) const;

    std::string mapImage;
    std::string slideShow;
    std::string templeInfo;
    std::string soundList;
    std::string frame;
    // Picture levels in file order.
    std::vector<std::unique_ptr<TLevelInfoMosaic>> levels;
};

struct FrameRecord
{
    int x = 0;
    int y = 0;
    std::string frameName;
    std::string id;
    int backX = 0;
    int backY = 0;
    std::string backName;
    StaticImage frameImage;
    StaticImage backImage;
};

struct TilesetRule
{
    int gameType = 0;
    bool canChange = false;
    bool needReshuffle = false;
    std::vector<std::string> tilesets;
};

struct SecretRecord
{
    std::vector<std::string> secretTilesets;
    std::vector<std::string> secrets;
    std::vector<Point> secretPoints;
    std::string framePocket;
    std::string info;
};

using StageList = std::vector<std::unique_ptr<StageRecord>>;

struct StageRegistry
{
    std::vector<FrameRecord> frames;
    StageList stages;      // mode 0
    StageList stagesUsual; // mode 1
    std::vector<TilesetRule> tilesetRules;
    std::vector<SecretRecord> secretRecords;
};

// The registry, created empty on first use.
StageRegistry& GetStageRegistry();

// Reads "stages.xml" (or another file, for tests) into the registry, which
// is emptied first.
void LoadStages(const std::string& path = "stages.xml");
// The stage list of a game mode; any mode other than 1 is the usual list.
const StageList& GetStageList(int mode);
// The stage of a mode's list, or null when the index is out of range.
StageRecord* GetStage(int stageIndex, int mode);
// The level of a mode's list, or null when either index is out of range.
TLevelInfoMosaic* GetLevel(int stageIndex, int pictureIndex, int mode);
// Levels over all stages of the list.
int GetTotalLevels(const StageList& list);
// Levels of the stages before stageIndex plus pictureIndex; the total of
// all levels for a stage beyond the list.
int GetLevelIndex(int stageIndex, int pictureIndex, int mode);
// The first rule for the game type, or null.
const TilesetRule* FindTilesetRule(int gameType);
// Loads the frame and back images of every frame record.
void ReloadFrameImages();
// Empties the registry; each stage's sound list is stopped.
void FreeStages();

// The stage's sound list goes to the sound manager (nothing for an empty
// name); the other end stops it when the stages are freed.
void RegisterStageSoundList(const std::string& name, const TiXmlElement* element);
void ReleaseStageSoundList(const std::string& name);
