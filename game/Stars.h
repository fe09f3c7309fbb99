#pragma once
// Star conditions: small objects registered once under a textual id. A level
// names, per difficulty, the ids of the conditions that earn it stars.
#include "game/StarStats.h"

#include <memory>
#include <string>
#include <vector>

class TMosaicStar
{
public:
    explicit TMosaicStar(std::string id) : mId(std::move(id)) {}
    virtual ~TMosaicStar() = default;

    virtual bool Condition(const StarStats& stats) const;
    virtual std::u16string Text(const StarStats& stats) const;

    const std::string& Id() const { return mId; }

private:
    std::string mId;
};

// The localised text of a term key, without arguments.
std::u16string StarText(const std::string& termKey);

class TMosaicStarCompleteLevel : public TMosaicStar
{
public:
    using TMosaicStar::TMosaicStar;
    bool Condition(const StarStats& stats) const override;
    std::u16string Text(const StarStats& stats) const override;
};

// At most a number of hints.
class TMosaicStarHintLimit : public TMosaicStar
{
public:
    TMosaicStarHintLimit(std::string id, int maxHints, std::string termKey)
        : TMosaicStar(std::move(id)), mMaxHints(maxHints), mTermKey(std::move(termKey))
    {
    }
    bool Condition(const StarStats& stats) const override;
    std::u16string Text(const StarStats& stats) const override;

private:
    int mMaxHints;
    std::string mTermKey;
};

class TMosaicStar0Hint : public TMosaicStarHintLimit
{
public:
    explicit TMosaicStar0Hint(std::string id) : TMosaicStarHintLimit(std::move(id), 0, "star_0hint") {}
};
class TMosaicStar1Hint : public TMosaicStarHintLimit
{
public:
    explicit TMosaicStar1Hint(std::string id) : TMosaicStarHintLimit(std::move(id), 1, "star_1hint") {}
};
class TMosaicStar2Hint : public TMosaicStarHintLimit
{
public:
    explicit TMosaicStar2Hint(std::string id) : TMosaicStarHintLimit(std::move(id), 2, "star_2hint") {}
};
// "3hint" accepts at most 2 hints, like "2hint".
class TMosaicStar3Hint : public TMosaicStarHintLimit
{
public:
    explicit TMosaicStar3Hint(std::string id) : TMosaicStarHintLimit(std::move(id), 2, "star_3hint") {}
};
// "4hint" to "6hint" accept one hint fewer than their number.
class TMosaicStar4Hint : public TMosaicStarHintLimit
{
public:
    explicit TMosaicStar4Hint(std::string id) : TMosaicStarHintLimit(std::move(id), 3, "star_4hint") {}
};
class TMosaicStar5Hint : public TMosaicStarHintLimit
{
public:
    explicit TMosaicStar5Hint(std::string id) : TMosaicStarHintLimit(std::move(id), 4, "star_5hint") {}
};
class TMosaicStar6Hint : public TMosaicStarHintLimit
{
public:
    explicit TMosaicStar6Hint(std::string id) : TMosaicStarHintLimit(std::move(id), 5, "star_6hint") {}
};

// At most a number of errors.
class TMosaicStarErrorLimit : public TMosaicStar
{
public:
    TMosaicStarErrorLimit(std::string id, int maxErrors, std::string termKey)
        : TMosaicStar(std::move(id)), mMaxErrors(maxErrors), mTermKey(std::move(termKey))
    {
    }
    bool Condition(const StarStats& stats) const override;
    std::u16string Text(const StarStats& stats) const override;

private:
    int mMaxErrors;
    std::string mTermKey;
};

class TMosaicStar0Error : public TMosaicStarErrorLimit
{
public:
    explicit TMosaicStar0Error(std::string id) : TMosaicStarErrorLimit(std::move(id), 0, "star_0error") {}
};
class TMosaicStar1Error : public TMosaicStarErrorLimit
{
public:
    explicit TMosaicStar1Error(std::string id) : TMosaicStarErrorLimit(std::move(id), 1, "star_1error") {}
};
class TMosaicStar2Error : public TMosaicStarErrorLimit
{
public:
    explicit TMosaicStar2Error(std::string id) : TMosaicStarErrorLimit(std::move(id), 2, "star_2error") {}
};
class TMosaicStar3Error : public TMosaicStarErrorLimit
{
public:
    explicit TMosaicStar3Error(std::string id) : TMosaicStarErrorLimit(std::move(id), 3, "star_3error") {}
};
// Also registered as "5error": at most 4 errors, same text.
class TMosaicStar4Error : public TMosaicStarErrorLimit
{
public:
    explicit TMosaicStar4Error(std::string id) : TMosaicStarErrorLimit(std::move(id), 4, "star_4error") {}
};

// Met when the run took at most a percentage of the time limit.
class TMosaicStar90Time : public TMosaicStar
{
public:
    explicit TMosaicStar90Time(std::string id, int percent = 90) : TMosaicStar(std::move(id)), mPercent(percent) {}
    bool Condition(const StarStats& stats) const override;
    std::u16string Text(const StarStats& stats) const override;
    int Percent() const { return mPercent; }

private:
    int mPercent;
};

class TMosaicStar85Time : public TMosaicStar90Time
{
public:
    explicit TMosaicStar85Time(std::string id) : TMosaicStar90Time(std::move(id), 85) {}
};
class TMosaicStar80Time : public TMosaicStar90Time
{
public:
    explicit TMosaicStar80Time(std::string id) : TMosaicStar90Time(std::move(id), 80) {}
};
class TMosaicStar75Time : public TMosaicStar90Time
{
public:
    explicit TMosaicStar75Time(std::string id) : TMosaicStar90Time(std::move(id), 75) {}
};

// "m : ss" of a time limit in seconds (whole seconds, below an hour).
std::string FormatStarTime(float timeLimit);

// Fills the registry (again from scratch when called twice).
void RegisterStars();
// The first condition registered under exactly id (case-sensitive); null
// when none is.
const TMosaicStar* FindStar(const std::string& id);
// How many of the conditions named by ids the run meets; ids that name no
// condition count as not met.
int CountStarsMet(const std::vector<std::string>& ids, const StarStats& stats);
// A run that earns exactly that many of the conditions named by ids: the
// one with the fewest hints and errors together, and of those the one whose
// count is mostly hints. When no run earns that many, a run without hints
// or errors (it meets the most).
StarStats StatsEarningStars(const std::vector<std::string>& ids, int stars);
// Shutdown.
void FreeStars();
