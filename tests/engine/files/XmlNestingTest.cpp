// The nesting measured before parsing against the nesting the parser really
// builds, over many small texts made of the pieces where the two could part:
// names starting with any byte, end tags, quotes, UTF-8 lead bytes,
// entities, comments, CDATA sections, declarations and other markup.
#include "engine/files/Xml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// How deep the document's elements nest (an element without children
// counts 1).
int BuiltElementDepth(const TiXmlNode* node)
{
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        deepest = std::max(deepest, BuiltElementDepth(child));
    return node->ToElement() ? deepest + 1 : deepest;
}

const char* const kNestingPieces[] = {
    "<a>", "</a>", "<b x='1'>", "</b>", "<a/>", "<\x7f>", "</\x7f>", "<\xff y=\"2\">", "<_>", "<1>", "< a>", "<<",
    "<>", "<!-- ", " -->", "<![CDATA[", "]]>", "<!DOCTYPE a>", "<?xml version='1.0'?>", "<?xml version=\"",
    "<?XML encoding='", " standalone=", "<?pi ?>", "\xF0", "\xE4", "\xC3", "\xC3\xA9", "\xEF\xBB\xBF", "\x80",
    "&#x", "x;", "&#", "1;", ";", "&amp;", "&", "'", "\"", ">", "<", "/", "/>", "=", " ", "\n", "x", "<a x=",
    "<a x='", "<a x=\"", "<a x=y", "<a x=y/", "<a x='&#x", "\xE4<", "\xF0</a", "</a ", "<a\xC3\xA9>",
};

TEST(XmlNesting, MeasuresWhatTheParserBuilds)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> piece(0, std::size(kNestingPieces) - 1);
    std::uniform_int_distribution<int> length(1, 60);
    int parsedWithoutError = 0;
    for (int round = 0; round < 30000; ++round) {
        std::string text;
        for (int i = length(random); i > 0; --i)
            text += kNestingPieces[piece(random)];
        const int measured = XmlNestingDepth(text);
        TiXmlDocument doc;
        const bool parsed = ParseXmlText(doc, text, nullptr);
        const int built = BuiltElementDepth(&doc);
        // An empty-element tag is one call deeper in the parser than the
        // measure counts.
        ASSERT_GE(measured + 1, built) << text;
        if (parsed) {
            ++parsedWithoutError;
            ASSERT_LE(measured, built) << text;
        }
    }
    // The texts reach the parser's every path, not only its errors.
    EXPECT_GT(parsedWithoutError, 1000);
}

// Most attributes of one element in what the parser built.
long long BuiltMostAttributes(const TiXmlNode* node)
{
    long long most = 0;
    if (const TiXmlElement* element = node->ToElement()) {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            ++most;
    }
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        most = std::max(most, BuiltMostAttributes(child));
    return most;
}

// The bytes of attribute names the parser's duplicate check may read in
// what it built: every name in full against each later name of its element.
long long BuiltNameBytesCompared(const TiXmlNode* node)
{
    long long compared = 0;
    if (const TiXmlElement* element = node->ToElement()) {
        long long earlier = 0;
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            compared += earlier;
            earlier += static_cast<long long>(a->NameTStr().size()) + 1;
        }
    }
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        compared += BuiltNameBytesCompared(child);
    return compared;
}

// Pieces of start tags: attributes in every quoting, with markup inside
// values, duplicates, broken names and values, and the ends of tags.
const char* const kAttributePieces[] = {
    " x='1'", " y=\"2\"", " z=3", " w='>'", " v=\"/>\"", " u='\xC3\xA9'", " t='&#x41;'", " s = 'q'", " r='<'",
    " x='9'", " 1='2'", " p='", "'", " q=", " n=\"'\"", " m='\"'", "\n", " k='&#x'", " _a='1'", " a.b='1'",
    " a-b=\"1\"", " \xF0=", " l='\xF0'", " a_long_name_one='1'", " a_long_name_two=\"2\"",
};
const char* const kBodyPieces[] = {
    "", "text", "<c e='1' f=\"2\"/>", "<!-- <c g='1' h='2'> -->", "<![CDATA[<c i='1' j='2'>]]>", "<?pi k='1' l='2'?>",
    "<d m='1'></d>",
};

TEST(XmlNesting, CountsAttributesAsTheParserTakesThem)
{
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> attribute(0, std::size(kAttributePieces) - 1);
    std::uniform_int_distribution<size_t> body(0, std::size(kBodyPieces) - 1);
    std::uniform_int_distribution<int> count(0, 12);
    int parsedWithAttributes = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = round % 3 == 0 ? "<?xml version='1.0'?>" : round % 3 == 1 ? "<!-- c -->" : "";
        text += "<root";
        for (int i = count(random); i > 0; --i)
            text += kAttributePieces[attribute(random)];
        if (round % 2 == 0) {
            text += std::string(">") + kBodyPieces[body(random)] + kBodyPieces[body(random)] + "</root>";
        } else {
            text += "/>";
        }
        const XmlShape shape = MeasureXml(text);
        TiXmlDocument doc;
        if (!ParseXmlText(doc, text, nullptr))
            continue;
        const long long built = BuiltMostAttributes(&doc);
        ASSERT_EQ(shape.mostAttributes, built) << text;
        ASSERT_EQ(shape.attributeNameBytesCompared, BuiltNameBytesCompared(&doc)) << text;
        if (built > 2)
            ++parsedWithAttributes;
    }
    EXPECT_GT(parsedWithAttributes, 1000);
}

} // namespace

// The shipped files stay far inside every bound the measure enforces: each
// is refused only by something thousands of times larger than it.
TEST(XmlNesting, ShippedFilesStayWellInsideTheBounds)
{
    int files = 0;
    XmlShape largest;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(RZ_SOURCE_DIR) + "/assets")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const XmlShape shape = MeasureXml(text);
        SCOPED_TRACE(entry.path().string());
        EXPECT_LE(shape.depth, kMaxXmlNesting / 8);
        EXPECT_LE(shape.mostAttributes, kMaxXmlAttributes / 64);
        EXPECT_LE(shape.attributePairs, kMaxXmlAttributePairs / 256);
        EXPECT_LE(shape.attributeNameBytesCompared, kMaxXmlAttributeNameBytesCompared / 1024);
        largest.attributeNameBytesCompared =
            std::max(largest.attributeNameBytesCompared, shape.attributeNameBytesCompared);
        ++files;
    }
    EXPECT_GT(files, 50);
    EXPECT_GT(largest.attributeNameBytesCompared, 0);
}
