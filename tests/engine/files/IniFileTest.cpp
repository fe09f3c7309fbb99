/*
 * Checks how INI text becomes sections and keys, by loading files from a temporary user folder or
 * by handing strings straight to Parse. Section names are matched exactly, and GetSection adds a
 * section that is not there, so a lookup can change the count that later checks rely on. The
 * second argument of Load decides whether the new content replaces what is held or joins it.
 */
#include "engine/files/IniFile.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The same file with each kind of line end.
class IniLineEndTest : public ::testing::TestWithParam<const char*> {};

std::string WithLineEnds(const char* eol)
{
    // The headers give four sections: "Main", " Main ", "main" and "Empty", whose closing bracket
    // is missing. Spaces and case inside the brackets count.
    const char* lines[] = {"; comment", "ignored=before any section", "[Main]", "speed = 5", "name=  Sparks ",
                           "flag", "  ", "speed=7x", "[ Main ]", "a=1", "[main]", "b=;not a comment",
                           "c=[not a header]", "[Empty", "x=y=z", "=nokey"};
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + eol;
    return text;
}

TEST_P(IniLineEndTest, ReadsSectionsAndKeys)
{
    TempDataHome home;
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/p.ini", WithLineEnds(GetParam())));
    IniFile_t ini;
    ASSERT_TRUE(ini.Load("user:p.ini", true));
    EXPECT_EQ(ini.GetSectionCount(), 4);

    IniSection& main = ini.GetSection("Main");
    EXPECT_EQ(main.GetString("speed"), "7x"); // later value wins
    // Reading stops at the first character that is not a digit, so "7x" gives 7.
    EXPECT_EQ(main.GetInt("speed", 0), 7);
    std::string name;
    main.GetString("name", "def", name);
    EXPECT_EQ(name, "  Sparks ");
    ASSERT_NE(main.Find("flag"), nullptr);
    EXPECT_EQ(*main.Find("flag"), "");
    // A key without "=" exists with an empty value, which reads as 0; the default of 3 is only for
    // a key that is missing.
    EXPECT_EQ(main.GetInt("flag", 3), 0);
    EXPECT_EQ(main.Find("ignored"), nullptr);
    EXPECT_EQ(main.GetInt("missing", 3), 3);
    // speed, name and flag: the second speed replaced the first, and the blank line added nothing.
    EXPECT_EQ(main.Entries().size(), 3u);

    EXPECT_EQ(ini.GetSection(" Main ").GetInt("a", 0), 1);
    IniSection& lower = ini.GetSection("main");
    EXPECT_EQ(lower.GetString("b"), ";not a comment");
    EXPECT_EQ(lower.GetString("c"), "[not a header]");
    IniSection& empty = ini.GetSection("Empty");
    EXPECT_EQ(empty.GetString("x"), "y=z");
    EXPECT_EQ(empty.GetString(""), "nokey");
    // Still four, as each section looked up above was already there.
    EXPECT_EQ(ini.GetSectionCount(), 4);
}
INSTANTIATE_TEST_SUITE_P(LineEnds, IniLineEndTest, ::testing::Values("\r\n", "\n"));

TEST(IniFileTest, SpacesAroundKeyAndValue)
{
    IniFile_t ini;
    ini.Parse("[S]\r\nspeed = 5");
    std::string value;
    ini.GetSection("S").GetString("speed", "", value);
    // Spaces before "=" are dropped from the key, those after it stay in the value; GetInt skips
    // them.
    EXPECT_EQ(value, " 5");
    EXPECT_EQ(ini.GetSection("S").GetInt("speed", 0), 5);
}

TEST(IniFileTest, ZeroByteEndsAndMissingFileKeepsState)
{
    TempDataHome home;
    IniFile_t ini;
    static const char kText[] = "[A]\nk=1\n\0[B]\nk=2\n";
    // sizeof counts the literal's own terminator, so one is taken off; the zero byte in the middle
    // stays, and [B] behind it is not read.
    ini.Parse(std::string(kText, sizeof kText - 1));
    EXPECT_EQ(ini.GetSectionCount(), 1);
    // The missing file fails before anything is cleared, even though replacing was asked for.
    EXPECT_FALSE(ini.Load("user:missing.ini", true));
    EXPECT_EQ(ini.GetSectionCount(), 1);
    EXPECT_EQ(ini.GetSection("A").GetInt("k", 0), 1);

    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/b.ini", "[B]\nk=2"));
    // Joining keeps A and adds B, hence 2; the replacing load after it leaves B alone.
    ASSERT_TRUE(ini.Load("user:b.ini", false));
    EXPECT_EQ(ini.GetSectionCount(), 2);
    ASSERT_TRUE(ini.Load("user:b.ini", true));
    EXPECT_EQ(ini.GetSectionCount(), 1);
    EXPECT_EQ(ini.GetSection("B").GetInt("k", 0), 2);

    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/e.ini", ""));
    // An empty file is a successful load, so it does clear the sections.
    ASSERT_TRUE(ini.Load("user:e.ini", true));
    EXPECT_EQ(ini.GetSectionCount(), 0);
    ini.GetSection("new");
    EXPECT_EQ(ini.GetSectionCount(), 1);
}

TEST(IniFileTest, HugeNumbersAreHeldAtTheEnds)
{
    IniFile_t ini;
    ini.Parse("[S]\nbig=99999999999\nsmall=-99999999999\n");
    EXPECT_EQ(ini.GetSection("S").GetInt("big", 0), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so its negative can't be
    // written directly.
    EXPECT_EQ(ini.GetSection("S").GetInt("small", 0), -2147483647 - 1);
}

} // namespace
