/*
 * Reads the stage file into a single registry and answers index lookups in it. LoadStages drops
 * the old registry, reads frames, both stage lists, tileset rules and secret records, and then
 * copies secret records into the levels that refer to them by index. Each stage hands its sound
 * list over while it loads, and FreeStages stops those lists again. The pointers and references
 * that the lookups return lead into the registry, so they must not be kept across FreeStages or
 * another LoadStages.
 */
#include "game/Stages.h"

#include "engine/files/Log.h"
#include "engine/text/StringUtils.h"
#include "engine/files/Xml.h"

#include <tinyxml.h>

namespace {

// Sole owner of the loaded content. Null until GetStageRegistry is first called and again after
// FreeStages.
std::unique_ptr<StageRegistry> gRegistry;

// What one stage list may hold: far more than a map shows, little enough
// that a damaged or crafted file loads at once.
constexpr size_t kMaxStages = 64;
constexpr size_t kMaxLevelsPerStage = 256;
// Entries of one of a level's lists (secrets, tilesets, points, the ids of
// one star group) and star groups of a level.
constexpr size_t kMaxLevelListEntries = 256;
constexpr size_t kMaxStarGroups = 16;

// Keeps the first entries and tells whether some were dropped: with a limit of 64, a list of 64 is
// left alone and returns false, one of 65 loses its last entry and returns true. Cutting a list of
// element pointers drops only the pointers, since the elements belong to the XML document.
template <class List> bool CutList(List& list, size_t most)
{
    if (list.size() <= most)
        return false;
    list.resize(most);
    return true;
}

// Strings separated by ',' (trimmed, empty items dropped).
std::vector<std::string> ReadList(const TiXmlElement* element, const char* name)
{
    std::vector<std::string> out;
    XmlGetList(element, name, ',', out);
    return out;
}

// Appends to the list, so the caller passes an empty one. A file without the list element leaves
// that mode with no stages. The folder is read once here and goes in front of the file name of
// every level in the list.
void LoadStageList(const TiXmlElement* listElement, StageList& list)
{
    if (!listElement)
        return;
    const std::string folder = XmlGetString(listElement, "folder");
    std::vector<TiXmlElement*> stageElements;
    XmlGetChildren(listElement, "stage", stageElements);
    if (CutList(stageElements, kMaxStages))
        TLog::Instance()->Printf("stages: a list of more than %d stages, only the first %d read",
                                 static_cast<int>(kMaxStages), static_cast<int>(kMaxStages));
    for (const TiXmlElement* element : stageElements) {
        auto stage = std::make_unique<StageRecord>();
        stage->Load(element, folder);
        list.push_back(std::move(stage));
    }
}

} // namespace

// The folder is joined as written, without adding a separator: "maps/" and "  a.xml" give
// "maps/a.xml". A name of blanks only is erased completely, because find_first_not_of then returns
// npos, and the folder alone remains.
void TLevelInfo::Load(const TiXmlElement* element, const std::string& folder)
{
    std::string file = XmlGetString(element, "filename");
    file.erase(0, file.find_first_not_of(" \t"));
    fileName = folder + file;
}

// The base class goes first, as the log line and baseName below need fileName. The secret fields
// read here are the level's own; LoadStages replaces them later when secretIndex names a record in
// the usual list.
void TLevelInfoMosaic::Load(const TiXmlElement* element, const std::string& folder)
{
    TLevelInfo::Load(element, folder);
    kind = kLevelPicture;
    gameType = XmlGetInt(element, "laytype", 0);
    name = XmlGetString(element, "name");
    timeLimit = XmlGetFloat(element, "time", 20.0f);
    tileset = XmlGetString(element, "tileset");
    secretTilesets = ReadList(element, "secrettileset");
    secrets = ReadList(element, "secrets");
    secretPoints.clear();
    XmlGetIntPointList(element, "secretpoints", secretPoints);
    maxErrors = XmlGetInt(element, "maxerrors", 0);
    sound = XmlGetString(element, "sound");
    frame = XmlGetString(element, "frame");
    framePocket = XmlGetString(element, "framepocket");
    startX = XmlGetInt(element, "startx", 0);
    startY = XmlGetInt(element, "starty", 0);
    previewType = XmlGetInt(element, "previewtype", 1);
    hiddenCells = XmlGetInt(element, "hiddencells", 1);
    backIndex = XmlGetInt(element, "backidx", -1);
    secretIndex = XmlGetInt(element, "secretidx", -1);
    info = XmlGetString(element, "info");
    starGroups = ParseStarGroups(XmlGetString(element, "stars"));
    // In the lines that follow, CutList stands on the left of || on purpose: with cut first, one
    // shortened list would stop the later ones from being cut at all.
    bool cut = CutList(secretTilesets, kMaxLevelListEntries);
    cut = CutList(secrets, kMaxLevelListEntries) || cut;
    cut = CutList(secretPoints, kMaxLevelListEntries) || cut;
    for (std::vector<std::string>& group : starGroups)
        cut = CutList(group, kMaxLevelListEntries) || cut;
    // ParseStarGroups has already filled up to four groups, and this limit is above four, so the
    // minimum still holds after the cut.
    cut = CutList(starGroups, kMaxStarGroups) || cut;
    if (cut)
        TLog::Instance()->Printf("stages: level \"%s\" lists more than %d entries, only the first kept",
                                 fileName.c_str(), static_cast<int>(kMaxLevelListEntries));
    baseName = GetFileName(true, fileName);
    infoList.clear();
}

// The shared static list gives the out-of-range case something to refer to after the return. For a
// valid index the reference lives only as long as the level.
const std::vector<std::string>& TLevelInfoMosaic::StarGroup(int difficulty) const
{
    static const std::vector<std::string> kNone;
    if (difficulty < 0 || static_cast<size_t>(difficulty) >= starGroups.size())
        return kNone;
    return starGroups[static_cast<size_t>(difficulty)];
}

// Example: "complete,2hint;0error" gives two groups, is padded to four, and the third and fourth
// then become copies of "complete,2hint". If the first group is empty, the empty ones stay empty.
std::vector<std::vector<std::string>> ParseStarGroups(const std::string& text)
{
    constexpr size_t kMinGroups = 4;
    std::vector<std::string> items;
    SplitString(text.c_str(), ';', items);
    std::vector<std::vector<std::string>> groups;
    for (const std::string& item : items) {
        std::vector<std::string> ids;
        SplitString(item.c_str(), ',', ids);
        groups.push_back(std::move(ids));
    }
    // Padding comes before the fill loop, so that groups absent from the text are filled from the
    // first one too.
    if (groups.size() < kMinGroups)
        groups.resize(kMinGroups);
    for (size_t i = 1; i < groups.size(); ++i)
        if (groups[i].empty())
            groups[i] = groups[0];
    return groups;
}

TLevelInfoMosaic* StageRecord::GetLevel(int index) const
{
    if (index < 0 || index >= LevelCount())
        return nullptr;
    return levels[static_cast<size_t>(index)].get();
}

// Level indices count the kept levels only: if the second of three elements is skipped, the third
// gets index 1. Loading again replaces the levels.
void StageRecord::Load(const TiXmlElement* element, const std::string& folder)
{
    mapImage = XmlGetString(element, "mapimage");
    slideShow = XmlGetString(element, "slideshow");
    templeInfo = XmlGetString(element, "templeinfo");
    soundList = XmlGetString(element, "soundlist");
    frame = XmlGetString(element, "frame");
    RegisterStageSoundList(soundList, element);

    levels.clear();
    std::vector<TiXmlElement*> levelElements;
    XmlGetChildren(element, "level", levelElements);
    // The limit applies to the elements before their type is looked at, so skipped levels use up
    // places as well.
    if (CutList(levelElements, kMaxLevelsPerStage))
        TLog::Instance()->Printf("stages: a stage of more than %d levels, only the first %d read",
                                 static_cast<int>(kMaxLevelsPerStage), static_cast<int>(kMaxLevelsPerStage));
    for (const TiXmlElement* levelElement : levelElements) {
        const std::string type = XmlGetString(levelElement, "type");
        if (type.empty() || type == "mahjong") {
            auto level = std::make_unique<TLevelInfoMosaic>();
            level->Load(levelElement, folder);
            levels.push_back(std::move(level));
        } else {
            // Only picture levels can be played: a level of another kind (or
            // an unknown one) would be taken for a picture by the board and
            // the map, so it is left out of the list.
            TLog::Instance()->Printf("stages: level \"%s\" of type \"%s\" skipped",
                                     XmlGetString(levelElement, "filename").c_str(), type.c_str());
        }
    }
}

StageRegistry& GetStageRegistry()
{
    if (!gRegistry)
        gRegistry = std::make_unique<StageRegistry>();
    return *gRegistry;
}

// When the file can't be read, the old content is gone all the same and the registry stays empty,
// so lookups by index give null.
void LoadStages(const std::string& path)
{
    // Must run before the reference is taken: FreeStages destroys the registry object, and a
    // reference from before would dangle.
    FreeStages();
    StageRegistry& registry = GetStageRegistry();
    TiXmlElement* root = LoadXmlFileShared(path);
    if (!root)
        return;

    if (const TiXmlElement* frames = root->FirstChildElement("frames")) {
        std::vector<TiXmlElement*> frameElements;
        XmlGetChildren(frames, "frame", frameElements);
        for (const TiXmlElement* element : frameElements) {
            FrameRecord frame;
            frame.x = XmlGetInt(element, "x", 0);
            frame.y = XmlGetInt(element, "y", 0);
            frame.frameName = XmlGetString(element, "frame");
            frame.id = XmlGetString(element, "id");
            frame.backX = XmlGetInt(element, "xback", 0);
            frame.backY = XmlGetInt(element, "yback", 0);
            frame.backName = XmlGetString(element, "back");
            // Only names and positions are set here; ReloadFrameImages passes the names to
            // SetImage.
            frame.frameImage.imageName = frame.frameName;
            frame.frameImage.SetPosition(frame.x, frame.y, false);
            frame.backImage.imageName = frame.backName;
            frame.backImage.SetPosition(frame.backX, frame.backY, false);
            registry.frames.push_back(std::move(frame));
        }
    }

    const TiXmlElement* stages = root->FirstChildElement("stages");
    LoadStageList(stages, registry.stages);
    LoadStageList(root->FirstChildElement("stagesusual"), registry.stagesUsual);

    if (stages) {
        std::vector<TiXmlElement*> ruleElements;
        // The rules are "tilesets" elements beside the "stage" elements, and each holds its list
        // in an attribute that is also called "tilesets".
        XmlGetChildren(stages, "tilesets", ruleElements);
        for (const TiXmlElement* element : ruleElements) {
            TilesetRule rule;
            rule.gameType = XmlGetInt(element, "gametype", 0);
            rule.canChange = XmlGetBool(element, "canchange", false);
            rule.needReshuffle = XmlGetBool(element, "needreshuffle", false);
            rule.tilesets = ReadList(element, "tilesets");
            registry.tilesetRules.push_back(std::move(rule));
        }
    }

    if (const TiXmlElement* secrets = root->FirstChildElement("secrets")) {
        std::vector<TiXmlElement*> secretElements;
        // These "level" elements are not played. Their order matters, because a level's
        // "secretidx" is a position in this list, counted from 0.
        XmlGetChildren(secrets, "level", secretElements);
        for (const TiXmlElement* element : secretElements) {
            SecretRecord record;
            record.secretTilesets = ReadList(element, "secrettileset");
            record.secrets = ReadList(element, "secrets");
            XmlGetIntPointList(element, "secretpoints", record.secretPoints);
            record.framePocket = XmlGetString(element, "framepocket");
            record.info = XmlGetString(element, "info");
            registry.secretRecords.push_back(std::move(record));
        }
    }

    // Secrets apply to the usual list only.
    const int secretCount = static_cast<int>(registry.secretRecords.size());
    // Runs last because it needs both the stages and the records. With three records, index 2
    // takes the third, while -1 or 3 leaves the level's own values in place.
    for (const auto& stage : registry.stages) {
        for (const auto& level : stage->levels) {
            if (level->secretIndex < 0 || level->secretIndex >= secretCount)
                continue;
            const SecretRecord& record = registry.secretRecords[static_cast<size_t>(level->secretIndex)];
            // The record's values replace the level's completely, even where the record has an
            // empty list. Its info goes to infoList as the single entry, and the level's own info
            // is kept.
            level->secretTilesets = record.secretTilesets;
            level->secrets = record.secrets;
            level->secretPoints = record.secretPoints;
            level->framePocket = record.framePocket;
            level->infoList.assign(1, record.info);
        }
    }

    // The element pointers used above belong to the shared document, so this has to stay behind
    // the last read from them.
    FreeSharedXmlDocument();
}

const StageList& GetStageList(int mode)
{
    StageRegistry& registry = GetStageRegistry();
    return mode == kModeMixed ? registry.stagesUsual : registry.stages;
}

StageRecord* GetStage(int stageIndex, int mode)
{
    const StageList& list = GetStageList(mode);
    if (stageIndex < 0 || static_cast<size_t>(stageIndex) >= list.size())
        return nullptr;
    return list[static_cast<size_t>(stageIndex)].get();
}

TLevelInfoMosaic* GetLevel(int stageIndex, int pictureIndex, int mode)
{
    StageRecord* stage = GetStage(stageIndex, mode);
    return stage ? stage->GetLevel(pictureIndex) : nullptr;
}

int GetTotalLevels(const StageList& list)
{
    int total = 0;
    for (const auto& stage : list)
        total += stage->LevelCount();
    return total;
}

// With stages of 10 and 12 levels, stage 1 and picture 3 give 13, and stage 2 gives 22 whatever
// the picture. pictureIndex is added unchecked, and a negative stage adds no levels, so the result
// is then pictureIndex itself.
int GetLevelIndex(int stageIndex, int pictureIndex, int mode)
{
    const StageList& list = GetStageList(mode);
    if (stageIndex >= static_cast<int>(list.size()))
        return GetTotalLevels(list);
    int index = 0;
    for (int i = 0; i < stageIndex; ++i)
        index += list[static_cast<size_t>(i)]->LevelCount();
    return index + pictureIndex;
}

// Rules are tried in file order, so a later rule for the same game type is never reached.
const TilesetRule* FindTilesetRule(int gameType)
{
    for (const TilesetRule& rule : GetStageRegistry().tilesetRules)
        if (rule.gameType == gameType)
            return &rule;
    return nullptr;
}

// Can be called repeatedly, since the names stay in the records.
void ReloadFrameImages()
{
    for (FrameRecord& frame : GetStageRegistry().frames) {
        frame.frameImage.SetImage(frame.frameName);
        frame.backImage.SetImage(frame.backName);
    }
}

// Returns early so that freeing twice, or without a load, doesn't create a registry.
void FreeStages()
{
    if (!gRegistry)
        return;
    // The sound lists are stopped first, because their names are stored in the stages that reset
    // destroys. The loop goes over pointers, as the lists hold unique_ptr and can't be copied into
    // the braces.
    for (const StageList* list : {&gRegistry->stages, &gRegistry->stagesUsual})
        for (const auto& stage : *list)
            ReleaseStageSoundList(stage->soundList);
    gRegistry.reset();
}
