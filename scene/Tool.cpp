/*
 * Reads inventory tools from XML, tracks their parts, loads their images and keeps them in lists.
 * LoadToolList makes each tool through CreateTool, fills it with LoadFromXml and moves it into a
 * list that owns it. LoadFromXml gathers the image names, so it has to run before LoadResources.
 * The parts collected then decide whether a tool is complete and which picture it shows. LoadState
 * relies on the part records that the XML set up. The tool maker, the count of loaded tools, the
 * global list and the used list are shared by the whole program.
 */
#include "scene/Tool.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/files/Xml.h"
#include "scene/ToolSource.h"
#include "sound/SoundManager.h"

#include <tinyxml.h>

#include <cmath>

namespace {

// Most tools one "tools" element gives, and most parts or variants a tool has.
constexpr int kMaxToolsPerList = 1000;
constexpr size_t kMaxToolEntries = 256;

// Changed only where mResourcesLoaded flips, so repeated load or unload calls do not count a tool
// twice.
int gLoadedTools = 0;
ToolMaker gToolMaker = nullptr;

void Limit(std::vector<std::string>& list)
{
    if (list.size() > kMaxToolEntries)
        list.resize(kMaxToolEntries);
}

std::vector<std::string> Split(const std::string& text, char separator);

// The attribute split at the separator, empty entries kept (an empty or
// absent attribute gives no entry).
void ReadList(const TiXmlElement* element, const char* name, char separator, std::vector<std::string>& out)
{
    const std::string text = XmlGetString(element, name);
    out = text.empty() ? std::vector<std::string>() : Split(text, separator);
    Limit(out);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last piece has no separator after it and is added here: "a,,b" gives three entries, "a,"
    // gives "a" and an empty one.
    out.push_back(part);
    return out;
}

} // namespace

// ---- Image names -----------------------------------------------------------------

namespace {

// The folder prefix: "textures/tools/" + folder, or empty.
std::string ToolFolder(const std::string& folder)
{
    return folder.empty() ? std::string() : "textures/tools/" + folder;
}

std::string WithPrefix(const std::string& name, const std::string& prefix)
{
    return name.empty() ? name : prefix + name;
}

} // namespace

void TTool::LoadFromXml(const TiXmlElement* element)
{
    if (!element)
        return;
    mName = XmlGetString(element, "id");
    mMaxClicks = XmlGetInt(element, "maxclicks", 1);
    mAlwaysVisibleConnected = XmlGetBool(element, "alwaysvisibleconnected", false);
    mHideConnected = XmlGetBool(element, "hideconnected", true);
    mScaling = XmlGetBool(element, "scaling", true);
    mPartCount = XmlGetInt(element, "parts", 1);
    mPower.SetValue(XmlGetFloat(element, "power", 1.0f));
    mPowerTime = XmlGetFloat(element, "powertime", 0.0f);
    mTakeEffectName = XmlGetString(element, "effect");
    mApplyEffectName = XmlGetString(element, "effectapply");
    mReleaseTime = XmlGetFloat(element, "releasetime", 0.0f);
    mSpecial = XmlGetBool(element, "special", false);
    mOwn.params[0] = XmlGetString(element, "param1");
    mOwn.params[1] = XmlGetString(element, "param2");
    mOwn.params[2] = XmlGetString(element, "param3");
    mWeight = XmlGetInt(element, "weight", 0);
    mMinY = XmlGetInt(element, "miny", -10000);
    mLoadOnStart = XmlGetBool(element, "loadonstart", false);
    mApplySound = XmlGetString(element, "sound");
    mTakeSound = XmlGetString(element, "soundtake");
    const char* kept[6] = {"rtaa", "rtar", "roaa", "roar", "aoaa", "aoar"};
    for (int i = 0; i < 6; ++i)
        ReadList(element, kept[i], ',', mKeptLists[i]);

    // Folder and name are joined with no separator, so with folder "key" a name has to bring its
    // own slash: "/big" gives "textures/tools/key/big".
    const std::string folder = ToolFolder(XmlGetString(element, "folder"));
    const std::string img = XmlGetString(element, "img");
    mWindowImageName = img.empty() ? folder + "/wnd" : folder + img;

    ReadList(element, "imginv", ',', mInventoryImageNames);
    // An empty entry stands for the folder's "/inv" picture: with a folder set, "/a,,/b" gives its
    // /a, /inv and /b. With no entries the list still gets one name, so the variants added below
    // start at index 1 or later.
    if (mInventoryImageNames.empty())
        mInventoryImageNames.push_back(folder.empty() ? std::string() : folder + "/inv");
    else
        for (std::string& name : mInventoryImageNames)
            name = name.empty() ? (folder.empty() ? std::string() : folder + "/inv") : folder + name;

    ReadList(element, "imgfly", ',', mFlyImageNames);
    for (std::string& name : mFlyImageNames)
        name = WithPrefix(name, folder.empty() ? "textures/" : folder);

    mHotspots.assign(1, ToolPoint{XmlGetInt(element, "hx", 0), XmlGetInt(element, "hy", 0)});
    mHandPoints.assign(1, ToolPoint{XmlGetInt(element, "handx", 0), XmlGetInt(element, "handy", 0)});

    mSubtools.clear();
    mSubtoolNames.clear();
    for (const TiXmlElement* child = element->FirstChildElement("tool");
         child && mSubtools.size() < kMaxToolEntries; child = child->NextSiblingElement("tool")) {
        TToolVariant variant;
        variant.name = XmlGetString(child, "id");
        variant.params[0] = XmlGetString(child, "param1");
        variant.params[1] = XmlGetString(child, "param2");
        variant.params[2] = XmlGetString(child, "param3");
        variant.image = WithPrefix(XmlGetString(child, "img"), "textures/");
        variant.inventoryImage = WithPrefix(XmlGetString(child, "imginv"), "textures/");
        variant.flyImage = WithPrefix(XmlGetString(child, "imgfly"), "textures/");
        // The variant's entries follow the tool's own in these four lists. When the tool itself
        // has one entry in each, a single index picks matching ones: index 1 is then the pictures
        // and points of the first variant.
        mInventoryImageNames.push_back(variant.inventoryImage);
        mFlyImageNames.push_back(variant.flyImage);
        mHotspots.push_back(ToolPoint{XmlGetInt(child, "hx", 0), XmlGetInt(child, "hy", 0)});
        mHandPoints.push_back(ToolPoint{XmlGetInt(child, "handx", 0), XmlGetInt(child, "handy", 0)});
        mSubtoolNames.push_back(variant.name);
        mSubtools.push_back(std::move(variant));
    }

    mRoomName = XmlGetString(element, "room");
    ReadList(element, "tool", ',', mPartNames);
    mPartImageMode = XmlGetInt(element, "subpurtsdraw", 0);
    std::vector<std::string> entries;
    ReadList(element, "subtools", ';', entries);
    mParts.clear();
    const std::string partPrefix = folder.empty() ? "textures/" : folder;
    for (const std::string& entry : entries) {
        const std::vector<std::string> items = Split(entry, ',');
        // An entry is a name and two images, as in "lid,/a,/b"; one with any other count of items
        // gives no record. "lid,," passes, with both images empty.
        if (items.size() != 3)
            continue;
        TToolPart part;
        part.name = items[0];
        part.first.SetImage(WithPrefix(items[1], partPrefix));
        part.second.SetImage(WithPrefix(items[2], partPrefix));
        mParts.push_back(std::move(part));
    }
}

// ---- Parts and use ---------------------------------------------------------------

const std::string& TTool::GetName() const
{
    // The index is checked because LoadState takes it from the buffer as it is; one out of range
    // falls back to the id. FindToolByName compares mName, so a variant's name returned here need
    // not find the tool.
    if (!mSubtoolNames.empty() && !mAssembled && mCurrentSubtool >= 0 &&
        static_cast<size_t>(mCurrentSubtool) < mSubtoolNames.size())
        return mSubtoolNames[static_cast<size_t>(mCurrentSubtool)];
    return mName;
}

bool TTool::IsComplete() const
{
    if (mRoomOwned)
        return true;
    // Records take precedence over the count: with three records all three must be taken, whatever
    // mCollected says. Without records, two collected parts satisfy an mPartCount of 2.
    if (mParts.empty())
        return mCollected >= mPartCount;
    for (const TToolPart& part : mParts)
        if (!part.taken)
            return false;
    return true;
}

bool TTool::IsCompleteAfterOne() const
{
    return mRoomOwned || mCollected + 1 >= mPartCount;
}

void TTool::AddPart(const std::string& part)
{
    if (!part.empty()) {
        for (TToolPart& record : mParts) {
            if (record.name == part) {
                record.taken = true;
                break;
            }
        }
    }
    // Counted even when the name is empty, unknown or already taken, so mCollected can pass
    // mPartCount and the number of records. Code that uses it as an index has to check the range.
    ++mCollected;
}

void TTool::RemovePart(const std::string& part)
{
    for (TToolPart& record : mParts) {
        if (record.name == part) {
            record.taken = false;
            break;
        }
    }
}

void TTool::OnTake()
{
    if (!mTakeSound.empty())
        TSoundManager::Instance()->PlaySound(mTakeSound);
    mUseState = 2;
}

void TTool::StartPower(float value)
{
    // The sign picks the order of the first two arguments: 0.5 is passed as (0.5, 0) and -0.5 as
    // (0, -0.5). The time is passed without its sign, so a negative powertime works like a
    // positive one.
    if (value > 0.0f)
        mPower.Start(value, 0.0f, std::fabs(mPowerTime), true);
    else
        mPower.Start(0.0f, value, std::fabs(mPowerTime), true);
}

void TTool::OnApply(int x, int y, int step)
{
    static_cast<void>(x);
    static_cast<void>(y);
    static_cast<void>(step);
    if (!mApplySound.empty())
        TSoundManager::Instance()->PlaySound(mApplySound);
    mUseState = 0;
    // Used, the tool carries nothing of where it was taken from.
    PutDownToolSource(GetName());
    LogDebug(TLog::Instance(), "tool %s apply none", mName.c_str());
}

void TTool::Update(float dt)
{
    if (mPowerTime != 0.0f)
        mPower.Update(dt);
}

void TTool::StopEffects()
{
    mPower.SetValue(0.0f);
}

// ---- Images ----------------------------------------------------------------------

void TTool::LoadResources()
{
    if (mResourcesLoaded)
        return;
    // Both image lists are rebuilt from the names, so name i and image i belong together, and a
    // name changed while the tool was unloaded takes effect.
    mFlyImages.assign(mFlyImageNames.size(), StaticImage());
    for (size_t i = 0; i < mFlyImageNames.size(); ++i)
        mFlyImages[i].SetImage(mFlyImageNames[i]);
    mInventoryImages.assign(mInventoryImageNames.size(), StaticImage());
    for (size_t i = 0; i < mInventoryImageNames.size(); ++i)
        mInventoryImages[i].SetImage(mInventoryImageNames[i]);
    for (TToolVariant& variant : mSubtools)
        variant.picture.SetImage(variant.image);
    for (TToolPart& part : mParts) {
        // A part has no separate field for its image names; they are read back from the
        // StaticImage that LoadFromXml set.
        part.first.SetImage(part.first.imageName);
        part.second.SetImage(part.second.imageName);
    }
    mResourcesLoaded = true;
    ++gLoadedTools;
}

void TTool::UnloadResources()
{
    if (!mResourcesLoaded)
        return;
    for (StaticImage& image : mFlyImages)
        image.FreeImage();
    for (StaticImage& image : mInventoryImages)
        image.FreeImage();
    for (TToolVariant& variant : mSubtools)
        variant.picture.FreeImage();
    for (TToolPart& part : mParts) {
        part.first.FreeImage();
        part.second.FreeImage();
    }
    mResourcesLoaded = false;
    --gLoadedTools;
}

// The window picture is handled apart from LoadResources and touches neither mResourcesLoaded nor
// the count, so callers pair its load and unload themselves.
void TTool::LoadWindowImage()
{
    if (!mWindowImageName.empty())
        mWindowImage.SetImage(mWindowImageName);
}

void TTool::UnloadWindowImage()
{
    if (!mWindowImageName.empty())
        mWindowImage.FreeImage();
}

const StaticImage* TTool::GetPartImage(const std::string& part) const
{
    // Part records are searched when a part is named or any record exists. With a non-zero
    // mPartImageMode the name is ignored: mCollected at 2 shows the second image of record 1.
    if (!part.empty() || !mParts.empty()) {
        if (mPartImageMode != 0) {
            // The last part collected; none before the first.
            const int index = mCollected - 1;
            if (index < 0 || index >= static_cast<int>(mParts.size()))
                return nullptr;
            return &mParts[static_cast<size_t>(index)].second;
        }
        for (const TToolPart& record : mParts)
            if (record.name == part)
                return &record.second;
        return nullptr;
    }
    if (mInventoryImages.empty())
        return nullptr;
    // The inventory picture follows the count: two collected parts give index 1. None collected,
    // or more than there are pictures, gives the first.
    const int index = mCollected - 1;
    if (index < 0 || index >= static_cast<int>(mInventoryImages.size()))
        return &mInventoryImages.front();
    return &mInventoryImages[static_cast<size_t>(index)];
}

const StaticImage* TTool::GetCurrentFlyImage() const
{
    // The names are known before the pictures, so the size of mFlyImages is tested: until
    // LoadResources fills it, the part image is the answer.
    if (!mFlyImageNames.empty() && mCurrentPoint >= 0 && mCurrentPoint < static_cast<int>(mFlyImages.size()))
        return &mFlyImages[static_cast<size_t>(mCurrentPoint)];
    return GetPartImage(std::string());
}

void TTool::SetFirstFlyImage(const std::string& texture)
{
    if (mFlyImageNames.empty())
        return;
    mFlyImageNames.front() = texture;
    if (!mFlyImages.empty())
        mFlyImages.front().SetImage(texture);
}

namespace {

ToolPoint PointAt(const std::vector<ToolPoint>& points, int index, size_t flyCount, bool assembled)
{
    if (points.empty())
        return ToolPoint{};
    if (flyCount > 0 && !assembled) {
        // Clamped to what both lists hold: with 3 points and 2 fly images last is 1, so index 5
        // gives point 1 and -1 gives point 0. Neither size is zero here, so last is at least 0.
        int last = static_cast<int>(std::min(points.size(), flyCount)) - 1;
        int at = index < 0 ? 0 : (index > last ? last : index);
        return points[static_cast<size_t>(at)];
    }
    return points.front();
}

} // namespace

ToolPoint TTool::GetHandPoint() const
{
    return PointAt(mHandPoints, mCurrentPoint, mFlyImageNames.size(), mAssembled);
}

ToolPoint TTool::GetHotspot() const
{
    return PointAt(mHotspots, mCurrentPoint, mFlyImageNames.size(), mAssembled);
}

// ---- Saved state -----------------------------------------------------------------

void TTool::SaveState(TBaseBuffer& buffer) const
{
    // The section is named by the id and not by GetName, whose answer changes with the subtool and
    // would then not match on loading.
    buffer.BeginSection("tool" + mName);
    buffer.WriteByte(mAssembled ? 1 : 0);
    buffer.WriteInt(mCurrentSubtool);
    buffer.WriteInt(mCollected);
    buffer.WriteInt(mMaxClicks);
    buffer.WriteInt(mCounters[0]);
    buffer.WriteInt(mCounters[1]);
    // No count is written, so the reader needs the same records in the same order.
    for (const TToolPart& part : mParts)
        buffer.WriteByte(part.taken ? 1 : 0);
}

void TTool::LoadState(TBaseBuffer& buffer)
{
    buffer.OpenSection("tool" + mName);
    // Read into locals first, in the order SaveState writes them, so that data which runs short
    // here leaves the tool as it was.
    const bool assembled = buffer.ReadByte() != 0;
    const int subtool = buffer.ReadInt();
    const int collected = buffer.ReadInt();
    const int maxClicks = buffer.ReadInt();
    const int counter0 = buffer.ReadInt();
    const int counter1 = buffer.ReadInt();
    if (buffer.ReadFailed())
        return;
    mAssembled = assembled;
    mCurrentSubtool = subtool;
    mCollected = collected;
    mMaxClicks = maxClicks;
    mCounters[0] = counter0;
    mCounters[1] = counter1;
    for (TToolPart& part : mParts) {
        // The fields above are already set at this point; a failed read ends the loop, and the
        // remaining records keep their marks.
        const uint8_t taken = buffer.ReadByte();
        if (buffer.ReadFailed())
            break;
        part.taken = taken != 0;
    }
}

// ---- Tool lists ------------------------------------------------------------------

void SetToolMaker(ToolMaker maker)
{
    gToolMaker = maker;
}

std::unique_ptr<TTool> CreateTool(const std::string& type)
{
    // The maker is asked first and may return null to decline a type; a plain tool is then made.
    if (gToolMaker)
        if (std::unique_ptr<TTool> tool = gToolMaker(type))
            return tool;
    return std::make_unique<TTool>();
}

void LoadToolList(ToolList& list, const TiXmlElement* element, bool ownerFlag, const std::string& ownerRoom)
{
    const TiXmlElement* tools = element ? element->FirstChildElement("tools") : nullptr;
    if (!tools)
        return;
    int count = 0;
    for (const TiXmlElement* child = tools->FirstChildElement("tool"); child; child = child->NextSiblingElement("tool")) {
        // Counts the elements read, duplicates included, so the limit bounds the work and not just
        // the length of the list.
        if (++count > kMaxToolsPerList) {
            TLog::Instance()->Printf("more than %d tools in one list, the rest are left out", kMaxToolsPerList);
            break;
        }
        std::unique_ptr<TTool> tool = CreateTool(XmlGetString(child, "type"));
        tool->LoadFromXml(child);
        if (ownerFlag) {
            tool->mRoomOwned = true;
            tool->mOwnerRoom = ownerRoom;
        }
        // The first tool with an id stays, and the new one is freed as its pointer leaves scope.
        // Only this list is checked, so another list may hold the same id.
        if (FindToolByName(list, tool->mName)) {
            LogDebug(TLog::Instance(), "Duplicated tool %s", tool->mName.c_str());
            continue;
        }
        list.push_back(std::move(tool));
    }
}

void LoadToolListResources(ToolList& list, bool onlyRoom, const std::string& room)
{
    // With onlyRoom set, an empty room name loads nothing.
    for (const auto& tool : list)
        if (!onlyRoom || (!room.empty() && tool->mRoomOwned && tool->mOwnerRoom == room))
            tool->LoadResources();
}

void UnloadToolListResources(ToolList& list, bool onlyRoom, const std::string& room)
{
    for (const auto& tool : list)
        if (!onlyRoom || (tool->mRoomOwned && tool->mOwnerRoom == room))
            tool->UnloadResources();
}

int LoadedToolCount()
{
    return gLoadedTools;
}

ToolList& GlobalToolList()
{
    // Built on the first call and kept until the program ends.
    static ToolList list;
    return list;
}

TTool* FindToolByName(const ToolList& list, const std::string& name)
{
    // The list keeps ownership. It holds pointers to the tools, so a result stays valid while the
    // list grows, but not once its tool is removed.
    for (const std::unique_ptr<TTool>& tool : list) {
        if (tool && tool->mName == name)
            return tool.get();
    }
    return nullptr;
}

TTool* FindToolByName(const std::string& name)
{
    return FindToolByName(GlobalToolList(), name);
}

std::vector<TToolUse>& UsedToolList()
{
    static std::vector<TToolUse> list;
    return list;
}
