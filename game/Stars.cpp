/*
 * Decides which star conditions a run meets and builds the text shown for them. RegisterStars
 * fills one list of condition objects, FindStar searches it by id, and CountStarsMet asks each
 * named condition about the run's figures. StatsEarningStars goes the other way and tries out
 * figures until the count fits. Before RegisterStars and after FreeStars the list is empty, so no
 * id is found and no star is met.
 */
#include "game/Stars.h"

#include "engine/text/StringUtils.h"
#include "engine/text/Terms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Owns the conditions. Pointers from FindStar end with the next RegisterStars or FreeStars.
std::vector<std::unique_ptr<TMosaicStar>> gStars;
}

// The base condition is never met and has no text; derived classes override both.
bool TMosaicStar::Condition(const StarStats&) const
{
    return false;
}

std::u16string TMosaicStar::Text(const StarStats&) const
{
    return std::u16string();
}

std::u16string StarText(const std::string& termKey)
{
    return TTerms::Instance()->GetWText(termKey);
}

bool TMosaicStarCompleteLevel::Condition(const StarStats&) const
{
    return true;
}

std::u16string TMosaicStarCompleteLevel::Text(const StarStats&) const
{
    return StarText("star_completelevel");
}

bool TMosaicStarHintLimit::Condition(const StarStats& stats) const
{
    return stats.hints <= mMaxHints;
}

std::u16string TMosaicStarHintLimit::Text(const StarStats&) const
{
    return StarText(mTermKey);
}

bool TMosaicStarErrorLimit::Condition(const StarStats& stats) const
{
    return stats.errors <= mMaxErrors;
}

std::u16string TMosaicStarErrorLimit::Text(const StarStats&) const
{
    return StarText(mTermKey);
}

// Reaching the percentage exactly still counts: 45 of 50 seconds is 90, which meets a limit of 90
// but not one of 85.
bool TMosaicStar90Time::Condition(const StarStats& stats) const
{
    const float quotient = stats.elapsed * 100.0f / stats.timeLimit;
    // A time limit of 0 makes the quotient infinite, or not a number if elapsed is 0 too. Neither
    // earns the star.
    if (!std::isfinite(quotient))
        return false;
    return static_cast<float>(mPercent) >= quotient;
}

std::string FormatStarTime(float timeLimit)
{
    // Whole seconds; a limit beyond the int range (or not a number) counts
    // as no limit at all.
    long long t = 0;
    if (std::isfinite(timeLimit) && std::fabs(timeLimit) < 2.0e9f)
        t = static_cast<long long>(timeLimit);
    // Fractions are already cut off and full hours are dropped here: 125.9 gives "2 : 05", and so
    // does 3725. Negative parts become 0 below, so -5 gives "0 : 00".
    long long minutes = (t / 60) % 60;
    long long seconds = t % 60;
    if (minutes < 0)
        minutes = 0;
    if (seconds < 0)
        seconds = 0;
    char text[48];
    std::snprintf(text, sizeof text, seconds > 9 ? "%lld : %lld" : "%lld : 0%lld", minutes, seconds);
    return text;
}

std::u16string TMosaicStar90Time::Text(const StarStats& stats) const
{
    TTerms* terms = TTerms::Instance();
    std::string text = terms->ToNarrow(terms->GetWText("star_time"));
    const std::string time = FormatStarTime(stats.timeLimit);
    // The search goes on behind the inserted time, so replaced text is not scanned again, and
    // every "$$" is filled.
    for (size_t at = text.find("$$"); at != std::string::npos; at = text.find("$$", at + time.size()))
        text.replace(at, 2, time);
    return terms->ToWide(text);
}

void RegisterStars()
{
    gStars.clear();
    gStars.push_back(std::make_unique<TMosaicStarCompleteLevel>("complete"));
    gStars.push_back(std::make_unique<TMosaicStar0Hint>("0hint"));
    gStars.push_back(std::make_unique<TMosaicStar1Hint>("1hint"));
    gStars.push_back(std::make_unique<TMosaicStar2Hint>("2hint"));
    gStars.push_back(std::make_unique<TMosaicStar3Hint>("3hint"));
    gStars.push_back(std::make_unique<TMosaicStar4Hint>("4hint"));
    gStars.push_back(std::make_unique<TMosaicStar5Hint>("5hint"));
    gStars.push_back(std::make_unique<TMosaicStar6Hint>("6hint"));
    gStars.push_back(std::make_unique<TMosaicStar0Error>("0error"));
    gStars.push_back(std::make_unique<TMosaicStar1Error>("1error"));
    gStars.push_back(std::make_unique<TMosaicStar2Error>("2error"));
    gStars.push_back(std::make_unique<TMosaicStar3Error>("3error"));
    gStars.push_back(std::make_unique<TMosaicStar4Error>("4error"));
    gStars.push_back(std::make_unique<TMosaicStar4Error>("5error"));
    gStars.push_back(std::make_unique<TMosaicStar75Time>("75time"));
    gStars.push_back(std::make_unique<TMosaicStar80Time>("80time"));
    gStars.push_back(std::make_unique<TMosaicStar85Time>("85time"));
    gStars.push_back(std::make_unique<TMosaicStar90Time>("90time"));
}

const TMosaicStar* FindStar(const std::string& id)
{
    for (const auto& star : gStars)
        if (star->Id() == id)
            return star.get();
    return nullptr;
}

// An id listed twice is counted twice.
int CountStarsMet(const std::vector<std::string>& ids, const StarStats& stats)
{
    int count = 0;
    for (const std::string& id : ids) {
        const TMosaicStar* star = FindStar(id);
        if (star && star->Condition(stats))
            ++count;
    }
    return count;
}

StarStats StatsEarningStars(const std::vector<std::string>& ids, int stars)
{
    // Every hint and error condition is decided within these counts.
    constexpr int kMostCounted = 8;
    // Goes by rising sum, and within a sum from all hints towards errors. For "complete", "2hint"
    // and "0error" with 2 stars wanted, no mistakes and a single hint both meet 3, then a single
    // error meets 2 and is returned. Elapsed time and limit stay 0, so time conditions are not met
    // in these trials.
    for (int total = 0; total <= 2 * kMostCounted; ++total) {
        for (int errors = 0; errors <= std::min(total, kMostCounted); ++errors) {
            StarStats stats;
            stats.hints = total - errors;
            stats.errors = errors;
            // The sum runs up to 16, so hints need their own check here; the loop bound already
            // limits errors.
            if (stats.hints <= kMostCounted && CountStarsMet(ids, stats) == stars)
                return stats;
        }
    }
    return StarStats();
}

void FreeStars()
{
    gStars.clear();
}
