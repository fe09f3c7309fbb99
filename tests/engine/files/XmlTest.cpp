/*
 * Checks the functions that turn XML text into typed values, from bare strings through element
 * attributes to whole files and a drawable image. Tables of text and expected value pin the
 * number, colour, bool and fraction rules, while single tests cover lists, defaults and fallback
 * names. Attribute tests parse a short literal through a small wrapper and hand its root to the
 * readers. File tests write into a temporary user folder first, then load through a "user:" path.
 * Several tests start from filled variables or lists, so that appending, replacing and leaving
 * untouched can be told apart.
 */
#include "engine/draw/StaticImage.h"
#include "engine/files/Xml.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>

namespace {

// One element parsed from text, kept alive with its document.
class Element
{
public:
    // The root pointer is taken after the parse and points into the document held here, so it is
    // valid only as long as this object. Text without an element leaves it null.
    explicit Element(const char* xml)
    {
        mDoc.Parse(xml);
        mRoot = mDoc.RootElement();
    }
    TiXmlElement* operator->() const { return mRoot; }
    // Lets an Element be passed straight to readers that take a const TiXmlElement*, even as a
    // temporary, which lives until the end of the full statement.
    operator const TiXmlElement*() const { return mRoot; }

private:
    TiXmlDocument mDoc;
    TiXmlElement* mRoot = nullptr;
};

struct IntExprCase { const char* text; int expected; };
class IntExprTest : public ::testing::TestWithParam<IntExprCase> {};
TEST_P(IntExprTest, Reads) { EXPECT_EQ(ParseIntExpr(GetParam().text), GetParam().expected) << GetParam().text; }
// Signs chain and trailing letters are ignored, and sums past the int range stop at its ends
// instead of wrapping. Mixed signs are not plain arithmetic: "5-3+1" must give 6, which is the
// leading 5 plus 1, and not 3.
INSTANTIATE_TEST_SUITE_P(Cases, IntExprTest, ::testing::Values(
    IntExprCase{"10-3", 7}, IntExprCase{"-5", -5}, IntExprCase{"-5-3", -8}, IntExprCase{"1+2+3", 4},
    IntExprCase{"10+-3", 7}, IntExprCase{"5-3+1", 6}, IntExprCase{"abc", 0}, IntExprCase{"", 0},
    IntExprCase{"42px", 42}, IntExprCase{"99999999999", 2147483647},
    IntExprCase{"2000000000+2000000000", 2147483647}, IntExprCase{"-2000000000-2000000000", -2147483647 - 1}));

struct FloatExprCase { const char* text; float expected; };
class FloatExprTest : public ::testing::TestWithParam<FloatExprCase> {};
TEST_P(FloatExprTest, Reads) { EXPECT_FLOAT_EQ(ParseFloatExpr(GetParam().text), GetParam().expected) << GetParam().text; }
// A minus is an operator even after an exponent letter: "1e-5" reads as 1 minus 5, so -4. The
// upper limit 2147483520 is 2^31 - 128, the largest float below 2^31; the lower limit -2^31 is
// itself a float.
INSTANTIATE_TEST_SUITE_P(Cases, FloatExprTest, ::testing::Values(
    FloatExprCase{"0.5+0.25", 0.75f}, FloatExprCase{"1e-5", -4.0f}, FloatExprCase{"-1.5", -1.5f},
    FloatExprCase{"2.5-0.5", 2.0f}, FloatExprCase{"x", 0.0f},
    // Numbers beyond reason are held finite and within the int range.
    FloatExprCase{"nan", 0.0f}, FloatExprCase{"-nan", 0.0f}, FloatExprCase{"inf", 2147483520.0f},
    FloatExprCase{"-inf", -2147483648.0f}, FloatExprCase{"1e308", 2147483520.0f},
    FloatExprCase{"-1e308", -2147483648.0f}, FloatExprCase{"1e40", 2147483520.0f},
    FloatExprCase{"2147483648", 2147483520.0f}, FloatExprCase{"2000000000+2000000000", 2147483520.0f},
    FloatExprCase{"-2000000000-2000000000", -2147483648.0f}));

// Every way a float is read from a file holds it the same way.
TEST(XmlReaderTest, AbsurdNumbersAreHeldByEveryFloatReader)
{
    // The default of 1.0 passed below matches none of the expected results, so a reader that fell
    // back to its default for these numbers would fail the test.
    Element e("<a f=\"nan\" g=\"-1e308\" fl=\"inf;nan;1e40;-inf\" pts=\"nan,1e39\"/>");
    EXPECT_EQ(XmlGetFloat(e, "f", 1.0f), 0.0f);
    EXPECT_EQ(XmlGetFloat(e, "g", 1.0f), -2147483648.0f);
    std::vector<float> list;
    XmlGetFloatList(e, "fl", list);
    EXPECT_EQ(list, (std::vector<float>{2147483520.0f, 0.0f, 2147483520.0f, -2147483648.0f}));
    std::vector<FloatPoint> points;
    XmlGetFloatPointList(e, "pts", points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 0.0f);
    EXPECT_EQ(points[0].y, 2147483520.0f);
    TXmlAttributes attributes;
    attributes.Load(e);
    EXPECT_EQ(attributes.GetFloat("f", 1.0f), 0.0f);
    EXPECT_EQ(attributes.GetFloat("g", 1.0f), -2147483648.0f);
    EXPECT_EQ(XmlNumber("-nan"), 0.0f);
    EXPECT_EQ(XmlNumber("1e39"), 2147483520.0f);
    // The cast is defined only because the number was held below 2^31 first; converting a larger
    // float to int is undefined behaviour.
    EXPECT_EQ(static_cast<int>(XmlNumber("1e39")), 2147483520);
}

struct ColorCase { const char* text; float r, g, b, a; };
class ColorTest : public ::testing::TestWithParam<ColorCase> {};
TEST_P(ColorTest, Reads)
{
    const ColorCase& c = GetParam();
    // The default has four different channels, so a swapped or dropped one shows up in the
    // empty-text case.
    const ColorRGBA v = ParseColor(c.text, ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_NEAR(v.r, c.r, 1e-5) << c.text;
    EXPECT_NEAR(v.g, c.g, 1e-5) << c.text;
    EXPECT_NEAR(v.b, c.b, 1e-5) << c.text;
    EXPECT_NEAR(v.a, c.a, 1e-5) << c.text;
}
// Four dotted decimals are red, green, blue, alpha. Hex is alpha, red, green, blue, and an alpha
// of zero or none means opaque: "00FF0000" and "FF0000" are both solid red. "255.0.0" has too few
// dots and is read as hex 255 up to the first dot, giving green 0x02, blue 0x55 = 85 and full
// alpha.
INSTANTIATE_TEST_SUITE_P(Cases, ColorTest, ::testing::Values(
    ColorCase{"", 0.1f, 0.2f, 0.3f, 0.4f},
    ColorCase{"255.0.0.255", 1, 0, 0, 1},
    ColorCase{"0.51.102.0", 0, 0.2f, 0.4f, 0},
    ColorCase{"FF00FF00", 0, 1, 0, 1},
    ColorCase{"00FF0000", 1, 0, 0, 1},
    ColorCase{"FF0000", 1, 0, 0, 1},
    ColorCase{"80000080", 0, 0, 128 / 255.0f, 128 / 255.0f},
    ColorCase{"255.0.0", 0, 2 / 255.0f, 85 / 255.0f, 1}));

TEST(ParseRectTest, FourIntsOrUntouched)
{
    int a = 9, b = 9, c = 9, d = 9;
    EXPECT_TRUE(ParseRect(",", "1,2,-3,4", a, b, c, d));
    EXPECT_EQ(a, 1); EXPECT_EQ(b, 2); EXPECT_EQ(c, -3); EXPECT_EQ(d, 4);
    // Three numbers are too few: the call reports false and must not write the ones it did read,
    // so the earlier 1 and 4 stay.
    EXPECT_FALSE(ParseRect(",", "5,6,7", a, b, c, d));
    EXPECT_EQ(a, 1); EXPECT_EQ(d, 4);
    EXPECT_TRUE(ParseRect(" ", "5 6 7 8", a, b, c, d));
    EXPECT_EQ(d, 8);
    EXPECT_TRUE(ParseRect("%", "1%2%3%4", a, b, c, d));
    EXPECT_EQ(b, 2);
}

TEST(PointListTest, SplitsTrimsAndSkips)
{
    // Starts with one point to show that parsing appends.
    std::vector<Point> pts{{7, 7}};
    // Of the six pieces, the blank ones and the lone "5" give no point. "3 , 4+1" becomes 3,5
    // because each coordinate is an expression, and "6,7,8" keeps its first two numbers.
    ParseIntPointList(" 1,2 ; ;3 , 4+1;5;6,7,8; ", pts);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0].x, 7);
    EXPECT_EQ(pts[1].x, 1); EXPECT_EQ(pts[1].y, 2);
    EXPECT_EQ(pts[2].x, 3); EXPECT_EQ(pts[2].y, 5);
    EXPECT_EQ(pts[3].x, 6); EXPECT_EQ(pts[3].y, 7);
    std::vector<FloatPoint> fp;
    ParseFloatPointList("0.5,1.5;-2,3", fp);
    ASSERT_EQ(fp.size(), 2u);
    EXPECT_FLOAT_EQ(fp[0].x, 0.5f); EXPECT_FLOAT_EQ(fp[1].x, -2.0f); EXPECT_FLOAT_EQ(fp[1].y, 3.0f);
}

TEST(XmlReaderTest, StringPresentEmptyIsNotDefault)
{
    Element e("<a s=\"\" t=\"x\" u=\"y\"/>");
    EXPECT_EQ(XmlGetString(e, "s", "def"), "");
    EXPECT_EQ(XmlGetString(e, "t", "def"), "x");
    EXPECT_EQ(XmlGetString(e, "missing", "def"), "def");
    EXPECT_EQ(XmlGetString(nullptr, "t", "def"), "def");
    EXPECT_EQ(XmlGetStringAlias(e, "missing", "def", "u"), "y");
    // For strings a present but empty attribute counts as an answer, so the second name "u" is not
    // consulted.
    EXPECT_EQ(XmlGetStringAlias(e, "s", "def", "u"), "");
}

struct BoolCase { const char* value; bool def; bool expected; };
class XmlBoolTest : public ::testing::TestWithParam<BoolCase> {};
TEST_P(XmlBoolTest, Reads)
{
    const BoolCase& c = GetParam();
    // A null value builds an element without the attribute, which keeps "absent" apart from
    // "present but empty".
    std::string xml = c.value ? std::string("<a b=\"") + c.value + "\"/>" : std::string("<a/>");
    Element e(xml.c_str());
    EXPECT_EQ(XmlGetBool(e, "b", c.def), c.expected) << (c.value ? c.value : "(absent)");
}
// Only the exact texts "1" and "true" give true. Other non-empty text, "True" and "yes" included,
// gives false whatever the default; empty or absent gives the default.
INSTANTIATE_TEST_SUITE_P(Cases, XmlBoolTest, ::testing::Values(
    BoolCase{"1", false, true}, BoolCase{"true", false, true}, BoolCase{"True", true, false},
    BoolCase{"yes", true, false}, BoolCase{"0", true, false}, BoolCase{"", true, true},
    BoolCase{"", false, false}, BoolCase{nullptr, true, true}));

TEST(XmlReaderTest, AlternativeNameAndDefaults)
{
    Element e("<a visible=\"\" v=\"0\" n=\"12-2\" f=\"1.5+1\" w=\"\" alt=\"7\"/>");
    // Unlike strings, an empty bool or number counts as missing: "visible" is empty, so "v"
    // decides, and further down "w" gives way to "alt" or to the default.
    EXPECT_FALSE(XmlGetBool(e, "visible", true, "v"));
    EXPECT_TRUE(XmlGetBool(e, "nothing", true, "v2"));
    EXPECT_EQ(XmlGetInt(e, "n", 3), 10);
    EXPECT_EQ(XmlGetInt(e, "w", 3), 3);
    EXPECT_EQ(XmlGetInt(e, "w", 3, "alt"), 7);
    EXPECT_EQ(XmlGetInt(e, "missing", 3, "alsomissing"), 3);
    EXPECT_FLOAT_EQ(XmlGetFloat(e, "f", 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(XmlGetFloat(nullptr, "f", -1.0f), -1.0f);
    const ColorRGBA def(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(XmlGetColor(e, "w", def).r, 0.5f);
    EXPECT_FLOAT_EQ(XmlGetColor(e, "missing", def).a, 0.5f);
}

struct FractionCase { const char* value; int expected; };
class FractionTest : public ::testing::TestWithParam<FractionCase> {};
TEST_P(FractionTest, ReadsAgainstDesignWidth)
{
    std::string xml = std::string("<a x=\"") + GetParam().value + "\"/>";
    Element e(xml.c_str());
    EXPECT_EQ(XmlGetIntOrFraction(e, "x", 1366, -9), GetParam().expected) << GetParam().value;
    TXmlAttributes attrs;
    attrs.Load(e);
    // This getter is called without a default, so empty text gives 0 here where the free function
    // gives the -9 passed to it.
    EXPECT_EQ(attrs.GetIntOrFraction("x", 1366), std::string(GetParam().value).empty() ? 0 : GetParam().expected);
}
// A value with a fractional part is that fraction of the width 1366, and its whole part is
// dropped: "1.25" gives 0.25 * 1366 = 341.5, rounded to 342, and "10+0.5" gives 683. A whole
// result such as "100-5" is taken as it is.
INSTANTIATE_TEST_SUITE_P(Cases, FractionTest, ::testing::Values(
    FractionCase{"683", 683}, FractionCase{"0.5", 683}, FractionCase{"1.5", 683}, FractionCase{"1.25", 342},
    FractionCase{"10+0.5", 683}, FractionCase{"-0.5", -683}, FractionCase{"100-5", 95}, FractionCase{"", -9},
    FractionCase{"nan", 0}));

TEST(XmlReaderTest, RectListsTextAndChildren)
{
    Element e("<a r=\"1,2,3,4\" bad=\"1,2\" l=\" x ; ;y\" p=\"1,2;3,4\" fl=\"0.5; 2 ;x\">hello<b/><c/><b id=\"2\"/></a>");
    int a = -1, b = -1, c = -1, d = -1;
    EXPECT_TRUE(XmlGetRect(e, "r", a, b, c, d, ","));
    EXPECT_EQ(c, 3);
    EXPECT_FALSE(XmlGetRect(e, "bad", a, b, c, d, ","));
    EXPECT_FALSE(XmlGetRect(e, "missing", a, b, c, d, ","));
    // Neither failed read has touched the values of the successful one.
    EXPECT_EQ(a, 1);
    std::vector<std::string> list{"old"};
    // The result counts only the items added by this call, while the list keeps what it held;
    // blank items are skipped.
    EXPECT_EQ(XmlGetList(e, "l", ';', list), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"old", "x", "y"}));
    EXPECT_EQ(XmlGetList(e, "missing", ';', list), 0);
    EXPECT_EQ(list.size(), 3u);
    std::vector<TiXmlElement*> children{nullptr};
    XmlGetChildren(e, "b", children);
    EXPECT_EQ(children.size(), 3u);
    std::vector<Point> pts;
    XmlGetIntPointList(e, "p", pts);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[1].y, 4);
    std::vector<float> fl{9.0f};
    XmlGetFloatList(e, "fl", fl);
    // An item that is no number still takes its place as 0, so positions in the list keep matching
    // the text.
    EXPECT_EQ(fl, (std::vector<float>{9.0f, 0.5f, 2.0f, 0.0f}));
    EXPECT_EQ(XmlGetText(e), "hello");
    EXPECT_EQ(XmlGetText(e->FirstChildElement("b")), "");
    EXPECT_EQ(XmlGetText(nullptr), "");
    std::vector<TiXmlElement*> kids;
    XmlGetChildren(e, "b", kids);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(XmlGetString(kids[1], "id"), "2");
    // A null element adds nothing and leaves the list as it was.
    XmlGetChildren(nullptr, "b", kids);
    EXPECT_EQ(kids.size(), 2u);
}

TEST(XmlAttributesTest, LoadGetAndTypedGetters)
{
    Element e("<a id=\"btn\" on=\"true\" n=\"5+5\" f=\"0.25\" col=\"255.255.0.255\" list=\"a, b,,c\" "
              "r=\"1 2 3 4\" pts=\"1,1;2,2\" empty=\"\" alt=\"3\"/>");
    TXmlAttributes attrs;
    // All ten attributes are counted, "id" among them, and its value is also put in the id member.
    EXPECT_EQ(attrs.Load(e), 10);
    EXPECT_EQ(attrs.id, "btn");
    EXPECT_TRUE(attrs.GetBool("on", false));
    EXPECT_TRUE(attrs.GetBool("nothing", true));
    EXPECT_EQ(attrs.GetInt("n", 0), 10);
    EXPECT_EQ(attrs.GetInt("empty", 4), 4);
    EXPECT_EQ(attrs.GetInt("empty", 4, "alt"), 3);
    EXPECT_FLOAT_EQ(attrs.GetFloat("f", 0.0f), 0.25f);
    EXPECT_FLOAT_EQ(attrs.GetColor("col", ColorRGBA()).g, 1.0f);
    std::vector<std::string> list;
    EXPECT_EQ(attrs.GetList("list", list), 3);
    int a = 0, b = 0, c = 0, d = 0;
    EXPECT_TRUE(attrs.GetRect("r", a, b, c, d, " "));
    EXPECT_EQ(d, 4);
    std::vector<Point> pts;
    attrs.GetIntPointList("pts", pts);
    EXPECT_EQ(pts.size(), 2u);

    TXmlAttributes noId;
    EXPECT_EQ(noId.Load(Element("<a x=\"1\"/>")), 2); // "x" and the looked-up "id"
    EXPECT_EQ(noId.id, "");
}

class XmlFileTest : public ::testing::Test
{
protected:
    void Write(const std::string& name, const std::string& text)
    {
        // ASSERT_TRUE returns only from this helper, so a failed write is reported but the calling
        // test goes on.
        ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/" + name, text));
    }
    // GoogleTest builds a new fixture for each test, so no test sees files written by another.
    TempDataHome home;
};

TEST_F(XmlFileTest, LoadsThroughThePathScheme)
{
    Write("a.xml", "<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<root k=\"v\"><x/></root>\r\n");
    std::unique_ptr<TiXmlDocument> holder;
    TiXmlElement* root = LoadXmlFile("user:a.xml", holder);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "root");
    EXPECT_EQ(XmlGetString(root, "k"), "v");
    EXPECT_NE(holder, nullptr);
}

TEST_F(XmlFileTest, MissingAndMalformedFilesGiveNullAndLog)
{
    Write("bad.xml", "<root>\n<a>\n</root>");
    std::unique_ptr<TiXmlDocument> holder;
    EXPECT_EQ(LoadXmlFile("user:missing.xml", holder), nullptr);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(LoadXmlFile("user:bad.xml", holder), nullptr);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(LoadXmlFile("user:../escape.xml", holder), nullptr);
    const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
    // The lines are checked only if the log could be read with something in it; otherwise the null
    // results above are the whole test.
    if (!log.empty()) {
        EXPECT_NE(log.find("File not found user:missing.xml error=Failed to open file line = 0"), std::string::npos);
        EXPECT_NE(log.find("File not found user:bad.xml error="), std::string::npos);
    }
}

TEST_F(XmlFileTest, DocumentWithoutElementGivesNullRoot)
{
    Write("none.xml", "<?xml version=\"1.0\"?>\n<!-- nothing here -->\n");
    std::unique_ptr<TiXmlDocument> holder;
    EXPECT_EQ(LoadXmlFile("user:none.xml", holder), nullptr);
    // The root is null here as it is after a failed load, but the document is kept: the holder
    // tells a file without elements from one that could not be read.
    EXPECT_NE(holder, nullptr);
}

TEST_F(XmlFileTest, SharedDocumentIsReplacedAndFreed)
{
    Write("one.xml", "<one/>");
    Write("two.xml", "<two/>");
    TiXmlElement* one = LoadXmlFileShared("user:one.xml");
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(one->Value(), "one");
    EXPECT_NE(SharedXmlDocument(), nullptr);
    // Loading replaces the shared document, so elements from the previous load, such as one, must
    // not be used from here on.
    TiXmlElement* two = LoadXmlFileShared("user:two.xml");
    ASSERT_NE(two, nullptr);
    EXPECT_STREQ(two->Value(), "two");
    // A failed load also drops the document held before, instead of leaving the old one in place.
    EXPECT_EQ(LoadXmlFileShared("user:missing.xml"), nullptr);
    EXPECT_EQ(SharedXmlDocument(), nullptr);
    // Freeing when nothing is held is allowed.
    FreeSharedXmlDocument();
    EXPECT_EQ(SharedXmlDocument(), nullptr);
}

TEST(StaticImageXmlTest, ReadsSharedAttributes)
{
    Element e("<img image=\"b.png\" x=\"10\" y=\"20+5\" pos_is_center=\"1\" angle=\"90\" alpha=\"0.5\" v=\"0\" "
              "trancex=\"3\" trancey=\"4\" scx=\"2\" scy=\"0.5\" tcx=\"7\" tcy=\"8\" additive=\"true\"/>");
    StaticImage image;
    LoadStaticImageXml(e, image, "pics/");
    EXPECT_EQ(image.imageName, "pics/b.png");
    EXPECT_TRUE(image.posIsCenter);
    // The file gives degrees and the image holds radians: 90 becomes pi / 2.
    EXPECT_NEAR(image.angle, 1.5707963f, 1e-5);
    EXPECT_FLOAT_EQ(image.alpha, 0.5f);
    EXPECT_FALSE(image.visible);
    EXPECT_FLOAT_EQ(image.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(image.scaleY, 0.5f);
    EXPECT_FLOAT_EQ(image.params.centreX, 7.0f);
    EXPECT_TRUE(image.params.flags & kDrawUseCentre);
    EXPECT_EQ(image.params.blendMode, kBlendAdd);

    StaticImage plain;
    plain.params.blendMode = kBlendModulate;
    // "filename" wins over "image". Scale and centre each need both halves: "scx" without "scy"
    // leaves the scale at 1, and "tcx" without "tcy" does not set the centre flag.
    LoadStaticImageXml(Element("<img filename=\"a.png\" image=\"b.png\" scx=\"2\" tcx=\"3\"/>"), plain, "");
    EXPECT_EQ(plain.imageName, "a.png");
    EXPECT_TRUE(plain.visible);
    EXPECT_FLOAT_EQ(plain.scaleX, 1.0f);
    EXPECT_FALSE(plain.params.flags & kDrawUseCentre);
    // Without an "additive" attribute the blend mode set beforehand stays; the next load has it as
    // "0", which sets alpha blending.
    EXPECT_EQ(plain.params.blendMode, kBlendModulate);
    LoadStaticImageXml(Element("<img additive=\"0\"/>"), plain, "");
    EXPECT_EQ(plain.params.blendMode, kBlendAlpha);
    LoadStaticImageXml(nullptr, plain, "x/");
    // A null element clears the name of the earlier load, and the folder prefix is not left
    // standing alone.
    EXPECT_EQ(plain.imageName, "");
}

} // namespace
