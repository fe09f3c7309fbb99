/*
 * Loads a terms XML file into the TTerms singleton and checks what its lookups return in UTF-8 and
 * UTF-16. The main fixture copies the file into a temporary user folder, loads it through the
 * user: prefix and destroys the singleton after the test, so rows do not carry over. The bad-file
 * tests stay off that fixture because they need a singleton without loaded rows.
 */
#include "engine/text/Terms.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class TermsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/termins.xml", ReadTextFile(FixturePath("engine/termins.xml"))));
        ASSERT_TRUE(TTerms::Instance()->Load("user:termins.xml"));
    }
    void TearDown() override { TTerms::Destroy(); }
    // Built before SetUp and destroyed after TearDown, so the folder outlives the singleton that
    // loaded from it.
    TempDataHome home;
};

struct LookupCase { const char* key; const char* text; };
class TermsLookupTest : public TermsTest, public ::testing::WithParamInterface<LookupCase> {};
TEST_P(TermsLookupTest, FindsTextAsUtf8AndUtf16)
{
    const LookupCase& c = GetParam();
    TTerms* terms = TTerms::Instance();
    EXPECT_EQ(terms->GetText(c.key), c.text) << c.key;
    EXPECT_EQ(terms->GetWText(c.key), Utf8ToWide(c.text)) << c.key;
}
// HELLO reaches the same row as hello, yet a missing Lonely returns unchanged, so case is ignored
// for the search only. A stored empty text returns empty, not its key.
INSTANTIATE_TEST_SUITE_P(Rows, TermsLookupTest, ::testing::Values(
    LookupCase{"hello", "A\nB"},
    LookupCase{"HELLO", "A\nB"},
    LookupCase{"gamename", "Rizurude"},
    LookupCase{"menu_play", "Играть"},
    LookupCase{"Cafe", "Café & thé"},
    LookupCase{"rich", "Красный"},
    LookupCase{"twice", "second"},
    LookupCase{"emptytext", ""},
    LookupCase{"gamenamepath", "Rizurude1"},
    // Missing keys stand for themselves, in the caller's case.
    LookupCase{"Lonely", "Lonely"},
    LookupCase{"No_Such_Key", "No_Such_Key"},
    LookupCase{"нет_ключа", "нет_ключа"}));

TEST_F(TermsTest, CyrillicIsNeverEmpty)
{
    TTerms* terms = TTerms::Instance();
    // Spelled as UTF-16 units, so this check does not lean on Utf8ToWide as the table test does.
    EXPECT_EQ(terms->GetWText("menu_play"), std::u16string(u"\u0418\u0433\u0440\u0430\u0442\u044c"));
    EXPECT_EQ(terms->ToNarrow(u"\u0418\u0433\u0440\u0430\u0442\u044c"), "Играть");
    EXPECT_EQ(terms->ToWide("Играть"), std::u16string(u"\u0418\u0433\u0440\u0430\u0442\u044c"));
    EXPECT_EQ(terms->GetWText(""), u"");
}

TEST_F(TermsTest, SkipsRowsThatDoNotFit)
{
    // Hello, GameName, menu_play, cafe, rich, twice, emptytext, gamenamepath.
    EXPECT_EQ(TTerms::Instance()->Count(), 8u);
}

struct BadFileCase { const char* name; const char* content; };
class TermsBadFileTest : public ::testing::TestWithParam<BadFileCase> {};
TEST_P(TermsBadFileTest, LoadFailsAndKeysStandForThemselves)
{
    TempDataHome home;
    const BadFileCase& c = GetParam();
    // A null content writes nothing, which is the missing case.
    if (c.content) {
        ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/t.xml", c.content));
    }
    EXPECT_FALSE(TTerms::Instance()->Load("user:t.xml")) << c.name;
    EXPECT_EQ(TTerms::Instance()->GetText("Title"), "Title");
    EXPECT_EQ(TTerms::Instance()->GetWText("Title"), u"Title");
    TTerms::Destroy();
}
INSTANTIATE_TEST_SUITE_P(Files, TermsBadFileTest, ::testing::Values(
    BadFileCase{"missing", nullptr},
    BadFileCase{"malformed", "<Workbook><Worksheet>"},
    BadFileCase{"no worksheet", "<Workbook><Other/></Workbook>"},
    BadFileCase{"no table", "<Workbook><Worksheet/></Workbook>"}));

} // namespace
