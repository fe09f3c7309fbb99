/*
 * Builds the achievement list from an XML file and tells the caller which entries the play
 * counters have just earned. LoadRewards turns each known element into an object through
 * CreateReward, fills it and loads its images; CheckRewards then hands the counters to the
 * objects, whose Check passes one number to CheckCounter. The list and the counter record are
 * shared by the whole process, so a pointer given out lasts only until LoadRewards or FreeRewards
 * empties the list.
 */
#include "game/Rewards.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Xml.h"
#include "game/Stages.h"

#include <tinyxml.h>

namespace {

TRewardConnector gConnector;
std::vector<std::unique_ptr<TReward>> gRewards;

} // namespace

void TRewardConnector::Write(TBaseBuffer& buffer) const
{
    // Read must take the same six in the same order. lastScore, pairs, levelsCompleted and
    // reserved are not stored, so Read leaves them as they were.
    for (int value : {modeTotal, columns, picturesWithStars, levelsWithoutShuffle, noHintLevels, threeStarPictures})
        buffer.WriteInt(value);
}

void TRewardConnector::Read(TBaseBuffer& buffer)
{
    for (int* value :
         {&modeTotal, &columns, &picturesWithStars, &levelsWithoutShuffle, &noHintLevels, &threeStarPictures})
        *value = buffer.ReadInt();
}

TRewardConnector& GetRewardConnector()
{
    return gConnector;
}

void TReward::Reset()
{
    earned = false;
    newlyEarned = false;
}

bool TReward::Check(const TRewardConnector&)
{
    return false;
}

bool TReward::CheckCounter(int counter)
{
    // With a threshold of 10, a counter of 9 answers false, 10 sets both flags and answers true,
    // and 11 answers false because earned is already set. Reset makes the reward earnable again.
    if (earned)
        return false;
    earned = newlyEarned = counter >= threshold;
    return earned;
}

void TReward::ReadState(TBaseBuffer& buffer)
{
    earned = buffer.ReadByte() != 0;
}

void TReward::ReadDescription(const TiXmlElement* element)
{
    hint = XmlGetString(element, "hint");
    hintComplete = XmlGetString(element, "hintcomplete");
    // A missing value gives a threshold of 0, which a counter of 0 already meets.
    threshold = XmlGetInt(element, "value", 0);
    imageName = XmlGetString(element, "image");
    imageNotGetName = XmlGetString(element, "imagenotget");
    smallName = XmlGetString(element, "small");
    x = XmlGetInt(element, "x", 0);
    y = XmlGetInt(element, "y", 0);
    tipX = XmlGetInt(element, "tipx", 0);
    tipY = XmlGetInt(element, "tipy", 0);
}

void TReward::WriteState(TBaseBuffer& buffer) const
{
    buffer.WriteByte(earned ? 1 : 0);
}

void TReward::LoadImages()
{
    image.SetImage(imageName);
    imageNotGet.SetImage(imageNotGetName);
    smallImage.SetImage(smallName);
}

void TReward::FreeImages()
{
    image.FreeImage();
    imageNotGet.FreeImage();
    smallImage.FreeImage();
}

bool TRewardPercentComplete::Check(const TRewardConnector& counters)
{
    return CheckCounter(Percent(counters));
}

int TRewardPercentComplete::Percent(const TRewardConnector& counters)
{
    // No pictures (no stages loaded): nothing is complete, never a division.
    const long long pictures = GetTotalLevels(GetStageList(kModeUsual));
    if (pictures <= 0)
        return 0;
    // The division rounds down, so 100 needs every picture: 119 of 120 gives 11900 / 120 = 99. The
    // 64-bit product can't overflow.
    return static_cast<int>(static_cast<long long>(counters.picturesWithStars) * 100 / pictures);
}

std::unique_ptr<TReward> CreateReward(const std::string& type)
{
    if (type == "scores")
        return std::make_unique<TRewardScores>();
    if (type == "pairs10")
        return std::make_unique<TRewardRemovePairs10sec>();
    if (type == "percent")
        return std::make_unique<TRewardPercentComplete>();
    if (type == "removecolls")
        return std::make_unique<TRewardRemoveColls>();
    if (type == "3stars")
        return std::make_unique<TReward3StarsCount>();
    if (type == "hint")
        return std::make_unique<TRewardNotUseHint>();
    if (type == "shuffle")
        return std::make_unique<TRewardNotUseShuffle>();
    return nullptr;
}

void LoadRewards(const std::string& path)
{
    gRewards.clear();
    // Owns the elements read below, so it has to outlive the loop.
    std::unique_ptr<TiXmlDocument> document;
    TiXmlElement* root = LoadXmlFile(path, document);
    if (!root)
        return;
    std::vector<TiXmlElement*> elements;
    XmlGetChildren(root, "reward", elements);
    for (const TiXmlElement* element : elements) {
        std::unique_ptr<TReward> reward = CreateReward(XmlGetString(element, "type"));
        if (!reward)
            continue;
        reward->ReadDescription(element);
        gRewards.push_back(std::move(reward));
    }
    for (const auto& reward : gRewards)
        reward->LoadImages();
}

const std::vector<std::unique_ptr<TReward>>& GetRewards()
{
    return gRewards;
}

bool CheckRewards(const TRewardConnector& counters, std::vector<TReward*>& out)
{
    // Kinds 1 and 2 both pass the mask; a kind of 4 would be skipped without its Check running.
    for (const auto& reward : gRewards)
        if ((reward->Kind() & 3) != 0 && reward->Check(counters))
            out.push_back(reward.get());
    return !out.empty();
}

void FreeRewards()
{
    gRewards.clear();
}
