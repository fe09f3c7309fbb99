/*
 * Checks the star conditions, their texts and the time format that the texts use. Each fixture
 * test runs between RegisterStars and FreeStars, because FindStar reads a shared set that is empty
 * outside that span. A star found by its id is handed a StarStats with hints, errors, elapsed time
 * and time limit, and judges or describes the run from those numbers. CountStarsMet does the same
 * for a list of ids.
 */
#include "GameTestSupport.h"
#include "engine/text/Terms.h"
#include "game/Stars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class StarsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterStars(); }
    void TearDown() override { FreeStars(); }
};

struct StarCase
{
    const char* id;
    int hints;
    int errors;
    float elapsed;
    float limit;
    bool met;
};

// The rows come mostly in pairs, the last value that still meets a condition and the first that
// fails it. For the time stars the share of the limit decides: 40 of 50 is exactly 80 percent and
// passes "80time", 41 of 50 is 82 percent and fails.
const StarCase kStarCases[] = {
    {"complete", 99, 99, 500.0f, 1.0f, true},
    {"0hint", 0, 5, 0.0f, 0.0f, true},
    {"0hint", 1, 0, 0.0f, 0.0f, false},
    {"1hint", 1, 0, 0.0f, 0.0f, true},
    {"1hint", 2, 0, 0.0f, 0.0f, false},
    {"2hint", 2, 0, 0.0f, 0.0f, true},
    {"2hint", 3, 0, 0.0f, 0.0f, false},
    // "3hint" accepts at most 2, like "2hint".
    {"3hint", 2, 0, 0.0f, 0.0f, true},
    {"3hint", 3, 0, 0.0f, 0.0f, false},
    // "4hint".."6hint" accept one fewer than their number.
    {"4hint", 3, 0, 0.0f, 0.0f, true},
    {"4hint", 4, 0, 0.0f, 0.0f, false},
    {"5hint", 4, 0, 0.0f, 0.0f, true},
    {"5hint", 5, 0, 0.0f, 0.0f, false},
    {"6hint", 5, 0, 0.0f, 0.0f, true},
    {"6hint", 6, 0, 0.0f, 0.0f, false},
    {"0error", 9, 0, 0.0f, 0.0f, true},
    {"0error", 0, 1, 0.0f, 0.0f, false},
    {"1error", 0, 1, 0.0f, 0.0f, true},
    {"1error", 0, 2, 0.0f, 0.0f, false},
    {"2error", 0, 2, 0.0f, 0.0f, true},
    {"2error", 0, 3, 0.0f, 0.0f, false},
    {"3error", 0, 3, 0.0f, 0.0f, true},
    {"3error", 0, 4, 0.0f, 0.0f, false},
    {"4error", 0, 4, 0.0f, 0.0f, true},
    {"4error", 0, 5, 0.0f, 0.0f, false},
    // "5error" is a second at-most-4 condition.
    {"5error", 0, 4, 0.0f, 0.0f, true},
    {"5error", 0, 5, 0.0f, 0.0f, false},
    {"90time", 0, 0, 90.0f, 100.0f, true},
    {"90time", 0, 0, 90.5f, 100.0f, false},
    {"85time", 0, 0, 85.0f, 100.0f, true},
    {"85time", 0, 0, 86.0f, 100.0f, false},
    {"80time", 0, 0, 40.0f, 50.0f, true},
    {"80time", 0, 0, 41.0f, 50.0f, false},
    {"75time", 0, 0, 30.0f, 40.0f, true},
    {"75time", 0, 0, 31.0f, 40.0f, false},
    // No time limit: the quotient is not a number or infinite.
    {"90time", 0, 0, 0.0f, 0.0f, false},
    {"75time", 0, 0, 10.0f, 0.0f, false},
    {"90time", 0, 0, 0.0f, 10.0f, true},
};

TEST_F(StarsTest, ConditionsOnATableOfRuns)
{
    for (const StarCase& c : kStarCases) {
        SCOPED_TRACE(std::string(c.id) + " hints " + std::to_string(c.hints) + " errors " +
                     std::to_string(c.errors) + " elapsed " + std::to_string(c.elapsed) + " limit " +
                     std::to_string(c.limit));
        const TMosaicStar* star = FindStar(c.id);
        // Stops here on a missing star, since the next lines dereference the pointer.
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->Id(), c.id);
        StarStats stats;
        stats.hints = c.hints;
        stats.errors = c.errors;
        stats.elapsed = c.elapsed;
        stats.timeLimit = c.limit;
        EXPECT_EQ(star->Condition(stats), c.met);
    }
}

TEST_F(StarsTest, LookupIsExactAndUnknownIdsEarnNothing)
{
    EXPECT_EQ(FindStar("0Hint"), nullptr);
    EXPECT_EQ(FindStar(" 0hint"), nullptr);
    EXPECT_EQ(FindStar(""), nullptr);
    EXPECT_NE(FindStar("0hint"), nullptr);

    StarStats stats;
    // Three are met: "complete", "0hint" and "0error". The unknown id counts as nothing, and
    // "90time" is not met by default stats.
    EXPECT_EQ(CountStarsMet({"complete", "0hint", "0error", "no-such-star", "90time"}, stats), 3);
    stats.hints = 1;
    stats.errors = 2;
    // With 1 hint and 2 errors "complete", "2hint" and "2error" are met, while "0hint" and
    // "1error" each miss by one.
    EXPECT_EQ(CountStarsMet({"complete", "0hint", "2hint", "2error", "1error"}, stats), 3);
    EXPECT_EQ(CountStarsMet({}, stats), 0);

    // TearDown calls FreeStars again after this, so freeing an already empty set has to work.
    FreeStars();
    EXPECT_EQ(FindStar("complete"), nullptr);
    EXPECT_EQ(CountStarsMet({"complete"}, stats), 0);
}

TEST_F(StarsTest, ClassesAndTexts)
{
    StarStats stats;
    EXPECT_NE(dynamic_cast<const TMosaicStar4Error*>(FindStar("5error")), nullptr);
    EXPECT_EQ(FindStar("5error")->Text(stats), FindStar("4error")->Text(stats));
    // No terms are loaded in this test, so the expected text is the bare key.
    EXPECT_EQ(FindStar("3hint")->Text(stats), u"star_3hint");
    EXPECT_EQ(FindStar("complete")->Text(stats), u"star_completelevel");
    // The time stars share one class and differ by the percentage it holds, so a star with id
    // "75time" is reached through TMosaicStar90Time.
    EXPECT_EQ(dynamic_cast<const TMosaicStar90Time*>(FindStar("75time"))->Percent(), 75);
    EXPECT_EQ(dynamic_cast<const TMosaicStar90Time*>(FindStar("90time"))->Percent(), 90);
}

TEST(StarTimeTextTest, Formatting)
{
    struct Case
    {
        float limit;
        const char* text;
    };
    // Fractions of a second are cut, not rounded: 75.9 gives 75 seconds, so "1 : 15". Seconds are
    // padded to two digits, minutes are not. An hour or more, a negative value, infinity and
    // not-a-number fall back to "0 : 00".
    const Case cases[] = {
        {0.0f, "0 : 00"},   {75.9f, "1 : 15"},  {69.0f, "1 : 09"},  {10.0f, "0 : 10"}, {3599.0f, "59 : 59"},
        {3600.0f, "0 : 00"}, {-30.0f, "0 : 00"}, {std::numeric_limits<float>::quiet_NaN(), "0 : 00"},
        {std::numeric_limits<float>::infinity(), "0 : 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatStarTime(c.limit), c.text) << c.limit;
}

} // namespace

namespace {

TEST_F(StarsTest, TimeTextFillsEveryPlaceholderOfTheTerm)
{
    TempDataHome home;
    ASSERT_TRUE(InstallFixture(home, "game/termins.xml", "termins.xml"));
    ASSERT_TRUE(TTerms::Instance()->Load("user:termins.xml"));
    StarStats stats;
    stats.timeLimit = 75.9f;
    // Both places show the limit itself, not the star's share of it: 80 percent of 75.9 would be
    // about 60 seconds, "1 : 00".
    EXPECT_EQ(FindStar("80time")->Text(stats), u"Быстрее 1 : 15 (лимит 1 : 15)");
    EXPECT_EQ(FindStar("5error")->Text(stats), u"Не больше 4 ошибок");
    // The terms are a shared instance, and ClassesAndTexts expects bare keys, so they must not
    // outlive this test.
    TTerms::Destroy();
}

} // namespace
