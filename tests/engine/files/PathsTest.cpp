/*
 * Checks how game paths map to disk paths, how TFile behaves when opened, written and read, and
 * how text converts between UTF-8 and UTF-16. The path cases are compared as strings, without
 * touching the files they name, while the file tests work in a temporary user folder.
 */
#include "engine/files/Files.h"
#include "engine/text/Utf.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* input;
    const char* expected; // "@" stands for the user folder; "" for refused
};

class ResolvePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResolvePathTest, FollowsTheScheme)
{
    TempDataHome home;
    const PathCase& c = GetParam();
    std::string expected = c.expected;
    if (!expected.empty() && expected[0] == '@')
        expected = home.UserFolder() + expected.substr(1);
    EXPECT_EQ(ResolvePath(c.input), expected);
}

// Without a scheme, "assets/" is put in front unless the path already holds an assets folder. The
// scheme is case-sensitive, and ".." is refused only as a whole component, so "a..b.png" passes.
INSTANTIATE_TEST_SUITE_P(Cases, ResolvePathTest, ::testing::Values(
    PathCase{"user:settings.dat", "@/settings.dat"},
    PathCase{"user:3/pic.dat", "@/3/pic.dat"},
    PathCase{"ui/interface.xml", "assets/ui/interface.xml"},
    PathCase{"assets/ui/a.xml", "assets/ui/a.xml"},
    PathCase{"data/assets/x.png", "data/assets/x.png"},
    PathCase{"USER:settings.dat", "assets/USER:settings.dat"},
    PathCase{"/etc/passwd", ""},
    PathCase{"../secret.txt", ""},
    PathCase{"ui/../../secret.txt", ""},
    PathCase{"user:../other/x.dat", ""},
    PathCase{"user:/etc/passwd", ""},
    PathCase{"assets/../x", ""},
    PathCase{"pics/a..b.png", "assets/pics/a..b.png"}));

TEST(FileTest, MissingFileLeavesHandleClosed)
{
    TempDataHome home;
    TFile f;
    EXPECT_FALSE(f.OpenFile("user:missing.dat", false));
    EXPECT_FALSE(f.IsOpen());
    // -1 marks a closed handle, apart from the 0 that Read gives at the end of an open file.
    EXPECT_EQ(f.Size(), -1);
    char c;
    EXPECT_EQ(f.Read(&c, 1), -1);
    EXPECT_FALSE(FileExists("user:missing.dat"));
}

TEST(FileTest, WriteTruncatesAndReadsBack)
{
    TempDataHome home;
    {
        TFile f("user:a.bin", "wb");
        ASSERT_TRUE(f.IsOpen());
        ASSERT_TRUE(f.Write("hello world", 11));
    }
    {
        // The first handle closed with its scope; opening again with "wb" drops the 11 old bytes,
        // so the size below is 3.
        TFile f("user:a.bin", "wb");
        ASSERT_TRUE(f.Write("abc", 3));
    }
    EXPECT_TRUE(FileExists("user:a.bin"));
    TFile f("user:a.bin", "rb");
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.Size(), 3);
    char buf[4] = {};
    // The result is 1 for the whole block, not the 3 bytes read.
    EXPECT_EQ(f.Read(buf, 3), 1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(f.Read(buf, 1), 0);
    EXPECT_TRUE(RemoveFile("user:a.bin"));
    EXPECT_FALSE(FileExists("user:a.bin"));
}

TEST(Utf, RoundTripsNonLatinText)
{
    const std::string text = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::u16string wide = Utf8ToUtf16(text);
    // Six letters, a space, the euro sign, a space and a surrogate pair for the emoji: 11 units.
    EXPECT_EQ(wide.size(), 6u + 1 + 1 + 1 + 2);
    EXPECT_EQ(wide[0], u'\u041F');
    EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Utf, BrokenSequencesBecomeReplacementCharacters)
{
    EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");
    // The literal is split because "b" is a hex digit and would be taken into the escape.
    EXPECT_EQ(Utf8ToUtf16("\xFF" "b"), u"\uFFFDb");
    // An overlong form of zero: the two bytes together give one replacement character.
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD");
    // Half a surrogate pair has no UTF-8 form, so U+FFFD is written, as EF BF BD.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

} // namespace
