#pragma once
// Achievements from "rewards.xml": each is earned once a play counter
// reaches its value. The counters live in one process-wide record that the
// board updates; earned flags last for the run only.
#include "engine/draw/StaticImage.h"

#include <memory>
#include <string>
#include <vector>

class TBaseBuffer;
class TiXmlElement;

class TRewardConnector
{
public:
    virtual ~TRewardConnector() = default;
    // Mode total, columns, pictures with stars, levels without shuffle,
    // no-hint levels, three-star pictures: four bytes each.
    virtual void Write(TBaseBuffer& buffer) const;
    virtual void Read(TBaseBuffer& buffer);

    int lastScore = 0;
    int modeTotal = 0;
    int levelsWithoutShuffle = 0;
    int noHintLevels = 0;
    int pairs = 0;
    int columns = 0;
    int levelsCompleted = 0;
    int picturesWithStars = 0;
    int reserved = 0;
    int threeStarPictures = 0;
};

// The one counter record, all zero at program start.
TRewardConnector& GetRewardConnector();

class TReward
{
public:
    TReward() = default;
    virtual ~TReward() = default;
    TReward(const TReward&) = delete;
    TReward& operator=(const TReward&) = delete;

    virtual void Reset();
    // Each kind marks the reward earned when its counter has reached the
    // threshold, and answers true only that first time. The base answers
    // false.
    virtual bool Check(const TRewardConnector& counters);
    virtual int Kind() const { return 1; }
    virtual void ReadState(TBaseBuffer& buffer);
    virtual void ReadDescription(const TiXmlElement* element);
    virtual void WriteState(TBaseBuffer& buffer) const;
    virtual void LoadImages();
    virtual void FreeImages();

    bool earned = false;
    bool newlyEarned = false;
    std::string hint;
    std::string hintComplete;
    int threshold = 0;
    std::string imageName;
    std::string imageNotGetName;
    std::string smallName;
    StaticImage image;
    StaticImage imageNotGet;
    StaticImage smallImage;
    int x = 0;
    int y = 0;
    int tipX = 0;
    int tipY = 0;

protected:
    // The check every kind runs on its own counter.
    bool CheckCounter(int counter);
};

class TRewardScores : public TReward
{
public:
    bool Check(const TRewardConnector& counters) override { return CheckCounter(counters.modeTotal); }
};

class TRewardRemovePairs10sec : public TReward
{
public:
    int Kind() const override { return 2; }
    bool Check(const TRewardConnector& counters) override { return CheckCounter(counters.pairs); }
};

// Pictures with stars as a percentage of all pictures of the usual list.
class TRewardPercentComplete : public TReward
{
public:
    bool Check(const TRewardConnector& counters) override;
    // Pictures with stars x 100 / pictures of the usual list.
    static int Percent(const TRewardConnector& counters);
};

class TRewardRemoveColls : public TReward
{
public:
    int Kind() const override { return 2; }
    bool Check(const TRewardConnector& counters) override { return CheckCounter(counters.columns); }
};

class TReward3StarsCount : public TReward
{
public:
    bool Check(const TRewardConnector& counters) override { return CheckCounter(counters.threeStarPictures); }
};

class TRewardNotUseHint : public TReward
{
public:
    bool Check(const TRewardConnector& counters) override { return CheckCounter(counters.noHintLevels); }
};

class TRewardNotUseShuffle : public TReward
{
public:
    bool Check(const TRewardConnector& counters) override { return CheckCounter(counters.levelsWithoutShuffle); }
};

// A reward of the type name ("scores", "percent", ...), or null.
std::unique_ptr<TReward> CreateReward(const std::string& type);

// Reads the rewards of a file (the list is emptied first) and loads their
// images. A missing file leaves the list empty.
void LoadRewards(const std::string& path);
// The rewards in file order.
const std::vector<std::unique_ptr<TReward>>& GetRewards();
// Runs the check of every reward; the ones earned now are appended to out.
// True when out is not empty afterwards.
bool CheckRewards(const TRewardConnector& counters, std::vector<TReward*>& out);
// Shutdown.
void FreeRewards();
