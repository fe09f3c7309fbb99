/*
 * Pins down the text helpers by example: formatting, splitting, trimming, taking paths apart and
 * joining them, converting and parsing UTF-16, random floats and freeing vectors of pointers. The
 * table-driven tests run their body once per row, so a new edge case is usually just a new row.
 * Where a helper writes through a reference, the test fills that variable with junk first, so a
 * helper that leaves it untouched fails.
 */
#include "engine/text/StringUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(FormatStringTest, ShortLongAndRefused)
{
    EXPECT_EQ(FormatString("%d-%s", 12, "ab"), "12-ab");
    // The result is 5002 characters and must come back whole, which a small fixed buffer would
    // cut.
    const std::string big(5000, 'x');
    EXPECT_EQ(FormatString("[%s]", big.c_str()), "[" + big + "]");
    // One character over the limit gives an empty string, not a shortened one.
    const std::string huge(kMaxFormattedLength + 1, 'y');
    EXPECT_EQ(FormatString("%s", huge.c_str()), "");
}

TEST(CaseTest, AsciiOnly)
{
    EXPECT_EQ(ToLower("HeLLo-ÄB"), "hello-Äb");
    // The brace comes right after z in ASCII, so it catches a range that runs one too far; the
    // accented and Cyrillic letters have capitals but must stay.
    EXPECT_EQ(ToUpperW(u"abz\u00e9\u0444{"), u"ABZ\u00e9\u0444{");
    EXPECT_TRUE(StrEquals("abc", "abc"));
    EXPECT_FALSE(StrEquals("abc", "abC"));
    EXPECT_FALSE(StrEquals("abc", nullptr));
}

struct SplitCase { const char* text; char sep; std::vector<std::string> expected; };
class SplitTest : public ::testing::TestWithParam<SplitCase> {};
TEST_P(SplitTest, Splits)
{
    // The old entry must be gone even when the text is empty or null.
    std::vector<std::string> out{"stale"};
    const int n = SplitString(GetParam().text, GetParam().sep, out);
    EXPECT_EQ(out, GetParam().expected);
    EXPECT_EQ(n, static_cast<int>(out.size()));
}
// The first row splits into " a ", "", "   ", "b" and ""; pieces that are blank after trimming are
// dropped, leaving a and b. Only spaces are trimmed: the tab in the last row stays.
INSTANTIATE_TEST_SUITE_P(Cases, SplitTest, ::testing::Values(
    SplitCase{" a ;;   ;b;", ';', {"a", "b"}},
    SplitCase{"", ';', {}},
    SplitCase{nullptr, ';', {}},
    SplitCase{"one", ',', {"one"}},
    SplitCase{"x y, z", ',', {"x y", "z"}},
    SplitCase{"\ta ,b", ',', {"\ta", "b"}}));

TEST(TrimTest, InPlaceAndCopy)
{
    char text[] = "  ab c   ";
    char* start = TrimSpaces(text);
    EXPECT_STREQ(start, "ab c");
    // The cut is made in the caller's buffer: two leading spaces plus "ab c" leave 6 characters,
    // and the returned pointer points past those spaces.
    EXPECT_EQ(std::strlen(text), 6u);
    EXPECT_EQ(TrimSpaces(static_cast<char*>(nullptr)), nullptr);
    EXPECT_EQ(TrimSpaces(std::string("   ")), "");
    EXPECT_EQ(TrimSpaces(std::string(" k v ")), "k v");
}

struct SplitPathCase { const char* path; const char* dir; const char* dirSep; const char* name; const char* stem; };
class PathComponentsTest : public ::testing::TestWithParam<SplitPathCase> {};
TEST_P(PathComponentsTest, Components)
{
    const SplitPathCase& c = GetParam();
    EXPECT_EQ(GetDirectory(c.path, false), c.dir);
    EXPECT_EQ(GetDirectory(c.path, true), c.dirSep);
    EXPECT_EQ(GetFileName(false, c.path), c.name);
    EXPECT_EQ(GetFileName(true, c.path), c.stem);
}
// The stem ends at the last dot of the name, so plain.tar.gz gives plain.tar, and a dot in a
// folder's name doesn't count.
INSTANTIATE_TEST_SUITE_P(Cases, PathComponentsTest, ::testing::Values(
    SplitPathCase{"fonts/ui/big.fnt", "fonts/ui", "fonts/ui/", "big.fnt", "big"},
    SplitPathCase{"a\\b.c\\d", "a\\b.c", "a\\b.c\\", "d", "d"},
    SplitPathCase{"plain.tar.gz", "", "", "plain.tar.gz", "plain.tar"},
    SplitPathCase{"dir/", "dir", "dir/", "", ""}));

// Where the file system puts a path's last part: a save's folder, the
// folder above a user folder that can't be made.
TEST(FolderOfPathTest, TheFolderAPathsLastPartIsIn)
{
    EXPECT_EQ(FolderOfPath("/home/ann/.local/share/game/settings.dat"), "/home/ann/.local/share/game");
    // The root and a bare name still give a usable folder, never an empty string.
    EXPECT_EQ(FolderOfPath("/settings.dat"), "/");
    EXPECT_EQ(FolderOfPath("settings.dat"), ".");
    EXPECT_EQ(FolderOfPath("a\\b/c"), "a\\b");
}

struct CombineCase { const char* rel; const char* base; const char* expected; };
class CombinePathTest : public ::testing::TestWithParam<CombineCase> {};
TEST_P(CombinePathTest, Combines)
{
    EXPECT_EQ(CombinePath(GetParam().rel, GetParam().base), GetParam().expected)
        << GetParam().rel << " + " << GetParam().base;
}
// Each leading ".." takes one folder off the base: x/y/z loses z, then y. A base of ".." has no
// named folder to take off, so the steps add up to "../../a.png". A backslash in the relative path
// turns the whole result to backslashes.
INSTANTIATE_TEST_SUITE_P(Cases, CombinePathTest, ::testing::Values(
    CombineCase{"../img/a.png", "fonts/ui", "fonts/img/a.png"},
    CombineCase{"C:/x.png", "fonts/ui", "C:/x.png"},
    CombineCase{"img\\a.png", "fonts/ui", "fonts\\ui\\img\\a.png"},
    CombineCase{"./a.png", "fonts/", "fonts/a.png"},
    CombineCase{"a.png", "", "a.png"},
    CombineCase{"../../a.png", "x/y/z", "x/a.png"},
    CombineCase{"../a.png", "../up", "../a.png"},
    CombineCase{"../a.png", "..", "../../a.png"},
    CombineCase{"/abs/a.png", "fonts", "/abs/a.png"},
    CombineCase{"b/c.png", "D:base", "D:base/b/c.png"}));

TEST(ConversionTest, WidenAndNarrowKeepEveryCharacter)
{
    // Each byte widens to the code point of the same value, while narrowing writes UTF-8, so the
    // two don't undo each other beyond ASCII.
    EXPECT_EQ(WidenBytes("A\xe9"), std::u16string(u"A\u00e9"));
    EXPECT_EQ(NarrowW(u"Hello"), "Hello");
    // Cyrillic and Latin-1 come out as UTF-8, never empty.
    EXPECT_EQ(NarrowW(u"\u041f\u0440\u0438\u0432\u0435\u0442"), "Привет");
    EXPECT_EQ(NarrowW(u"caf\u00e9"), "café");
    EXPECT_EQ(NarrowW(u""), "");
}

struct IntWCase { const char16_t* text; bool ok; int value; };
class ParseIntWTest : public ::testing::TestWithParam<IntWCase> {};
TEST_P(ParseIntWTest, Parses)
{
    // A refused text must set the value to 0, not leave the 99.
    int v = 99;
    EXPECT_EQ(ParseIntW(GetParam().text, v), GetParam().ok);
    EXPECT_EQ(v, GetParam().value);
}
INSTANTIATE_TEST_SUITE_P(Cases, ParseIntWTest, ::testing::Values(
    IntWCase{u"", false, 0}, IntWCase{u"0x1F", true, 31}, IntWCase{u"0Xff", true, 255}, IntWCase{u"-12", true, -12},
    IntWCase{u"-0x1F", false, 0}, IntWCase{u"12a", false, 0}, IntWCase{u" 1", false, 0}, IntWCase{u"1x2", false, 0},
    IntWCase{u"2147483647", true, 2147483647}, IntWCase{u"-2147483648", true, -2147483647 - 1},
    IntWCase{u"2147483648", false, 0}, IntWCase{u"99999999999999999999", false, 0}));

struct FloatWCase { const char16_t* text; bool ok; float value; };
class ParseFloatWTest : public ::testing::TestWithParam<FloatWCase> {};
TEST_P(ParseFloatWTest, Parses)
{
    float v = 99.0f;
    EXPECT_EQ(ParseFloatW(GetParam().text, v), GetParam().ok);
    EXPECT_FLOAT_EQ(v, GetParam().value);
}
// A lone sign or dot counts as a valid 0, but an exponent or a second dot is refused.
INSTANTIATE_TEST_SUITE_P(Cases, ParseFloatWTest, ::testing::Values(
    FloatWCase{u"", false, 0}, FloatWCase{u"1.25", true, 1.25f}, FloatWCase{u"-0.5", true, -0.5f},
    FloatWCase{u"3", true, 3}, FloatWCase{u"-", true, 0}, FloatWCase{u".", true, 0}, FloatWCase{u"1.2.3", false, 0},
    FloatWCase{u"1e5", false, 0}, FloatWCase{u" 1", false, 0}));

TEST(RandomFloatTest, StaysInRange)
{
    std::srand(7);
    for (int i = 0; i < 20000; ++i) {
        EXPECT_EQ(RandomFloat(2.0f, 2.0f), 2.0f);
        const float r = RandomFloat(0.0f, 1.0f);
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        // Floats of this size are 1 apart, so the upper bound is the very next float and a result
        // rounded up would land on it.
        const float big = RandomFloat(1e7f, 1e7f + 1.0f);
        ASSERT_LT(big, 1e7f + 1.0f);
    }
}

// Counts its live objects, so a count of 0 shows that the three destructors ran.
struct Counted
{
    static int alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;

TEST(DeletePointerVectorTest, FreesAndEmpties)
{
    std::vector<Counted*> items{new Counted, new Counted, new Counted};
    DeletePointerVector(items);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_TRUE(items.empty());
}

} // namespace
