// The nesting measured before parsing against the nesting the parser really
// builds, over many small texts made of the pieces where the two could part:
// names starting with any byte, end tags, quotes, UTF-8 lead bytes,
// entities, comments, CDATA sections, declarations and other markup.
#include "engine/Xml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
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

} // namespace
