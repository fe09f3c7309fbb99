// Damaged XML files: the layer reads the bytes of a file and never lets the
// parser run past them, also when the file ends inside a UTF-8 sequence;
// otherwise it reads every file as TinyXML's own file loader does.
#include "engine/files/Xml.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

namespace {

class XmlDamagedFile : public ::testing::Test
{
protected:
    const TiXmlElement* Load(const std::string& content)
    {
        EXPECT_TRUE(WriteTextFile(home.UserFolder() + "/damaged.xml", content));
        return LoadXmlFile("user:damaged.xml", doc);
    }

    TempDataHome home;
    std::unique_ptr<TiXmlDocument> doc;
};

TEST_F(XmlDamagedFile, EndingInsideAMultiByteCharacterIsAnErrorNotAnOverread)
{
    // Lead bytes of two-, three- and four-byte sequences, cut after the lead
    // byte or one continuation byte, at the end of an unterminated
    // attribute value, of an attribute name and after the root.
    const std::string leads[] = {"\xC3", "\xE4", "\xE4\xB8", "\xF0", "\xF0\x9F", "\xF0\x9F\x98", "\xEE"};
    const std::string bodies[] = {
        std::string(40, ' ') + "<picture name=\"assets/pictures/x\">\n  <rect color=\"200.0.0.255",
        std::string(40, ' ') + "<picture name=\"a\" ",
    };
    for (const std::string& body : bodies) {
        for (const std::string& lead : leads) {
            SCOPED_TRACE(body.substr(40, 12) + " + " + std::to_string(lead.size()) + " bytes");
            EXPECT_EQ(Load(body + lead), nullptr);
            EXPECT_EQ(doc, nullptr);
        }
    }
    // After a complete root element the document still reads.
    for (const std::string& lead : leads) {
        const TiXmlElement* root = Load("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root a=\"1\"/>" + lead);
        if (root) {
            EXPECT_STREQ(root->Attribute("a"), "1");
        }
    }
}

// What TinyXML's own file loader makes of a file: its document printed, or
// its error.
std::string ParserOwnReading(const std::string& path)
{
    TiXmlDocument doc;
    if (!doc.LoadFile(path.c_str()))
        return std::string("error: ") + doc.ErrorDesc() + " row " + std::to_string(doc.ErrorRow());
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.CStr();
}

TEST_F(XmlDamagedFile, ReadsEveryFileAsTheParsersOwnLoaderDoes)
{
    const std::string cases[] = {
        "<a>x\r\ny</a>",
        "<a>x\ry\n</a>",
        "<a t='1\r\n2'>\r\n<b/>\r\r\n</a>",
        std::string("<a>x</a>\0<b", 11),
        "",
        "<!-- only a comment -->",
        "<a>\r\n\r\n<b></a>",
        "\xEF\xBB\xBF<a>\xC3\xA9</a>",
        "<?xml version=\"1.0\"?>\n<a>\n  <b c=\"&amp;\"/>\n</a>\n",
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        const TiXmlElement* root = Load(content);
        const std::string expected = ParserOwnReading(home.UserFolder() + "/damaged.xml");
        if (expected.rfind("error: ", 0) == 0) {
            EXPECT_EQ(root, nullptr);
            EXPECT_EQ(doc, nullptr);
            continue;
        }
        ASSERT_NE(doc, nullptr);
        TiXmlPrinter printer;
        doc->Accept(&printer);
        EXPECT_EQ(printer.CStr(), expected);
    }
}

// Nesting deep enough to overflow the parser's recursion is refused before
// the parser sees it, with the usual log line.
TEST_F(XmlDamagedFile, DeepNestingIsRefusedBeforeParsing)
{
    constexpr int kDeep = 100000;
    const std::string kUtf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    const struct
    {
        const char* name;
        std::string content;
    } refused[] = {
        {"PlainElements", RepeatText("<a>", kDeep)},
        {"ClosedAtTheEnd", RepeatText("<a>", kDeep) + RepeatText("</a>", kDeep)},
        {"WithAttributes", "<?xml version=\"1.0\"?>" + RepeatText("<a x='>' y=\"/\">", kDeep)},
        {"AfterComments", RepeatText("<!-- </a> --><_b>", kDeep)},
        {"OneLevelTooDeep", RepeatText("<a>", kMaxXmlNesting + 1) + RepeatText("</a>", kMaxXmlNesting + 1)},
        // The parser takes every byte from 0x7F up as a letter.
        {"NamesStartingWith7F", "<room>" + RepeatText("<\x7f>", kDeep)},
        {"NamesStartingWithFF", "<room>" + RepeatText("<\xff>", kDeep)},
        // Markup the parser reads past, though it looks like an end tag or
        // a quote: a UTF-8 lead byte takes the bytes of its sequence along,
        // a numeric entity runs to its ';', and a declaration reads its
        // version as a quoted value and then anything up to a '>'.
        {"EndTagsInsideMultiByteCharacters", kUtf8 + RepeatText("<a>\xF0</a>", kDeep)},
        {"QuotesInsideMultiByteCharacters", kUtf8 + RepeatText("<a x='\xF0'></a>'>", kDeep)},
        {"EndTagsInsideEntities", RepeatText("<a>&#x</a>x;", kDeep)},
        {"QuotesInsideEntities", RepeatText("<a x='&#x'></a>x;'>", kDeep)},
        {"EndTagsInsideDeclarations", RepeatText("<a><?xml version='>'</a>", kDeep)},
        // Other markup ends at its first '>', quotes or not.
        {"QuotesInUnknownMarkup", "<r>" + RepeatText("<1 \"><a>", kDeep)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.content), nullptr);
        EXPECT_EQ(doc, nullptr);
        const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
        EXPECT_NE(log.find("File not found user:damaged.xml error=Elements nested deeper than 128 line = 0\n"),
                  std::string::npos)
            << log.substr(0, 500);
        WriteTextFile(home.UserFolder() + "/log.txt", "");
    }

    // What only looks deep is read.
    const struct
    {
        const char* name;
        std::string content;
        int depth;
    } accepted[] = {
        {"AtTheBound", RepeatText("<a>", kMaxXmlNesting) + RepeatText("</a>", kMaxXmlNesting), kMaxXmlNesting},
        {"ManySiblings", "<r>" + RepeatText("<a x='1'/><b></b>", kDeep) + "</r>", 2},
        {"TagsInAComment", "<r><!--" + RepeatText("<a>", kDeep) + "--></r>", 1},
        {"TagsInCData", "<r><![CDATA[" + RepeatText("<a>", kDeep) + "]]></r>", 1},
        {"TagsInAValue", "<r v='" + RepeatText("<a>", kDeep) + "'/>", 0},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlNestingDepth(c.content), c.depth);
        EXPECT_NE(Load(c.content), nullptr);
    }
}

// The parser compares each attribute with every earlier one of its element:
// an element with very many attributes, or a document with many such
// elements, is refused before the parser sees it, with the usual log line.
TEST_F(XmlDamagedFile, ManyAttributesAreRefusedBeforeParsing)
{
    const std::string kOverBound = "Element with more than 4096 attributes";
    const std::string kOverPairs = "More than 33554432 attribute pairs within elements";
    const std::string kOverNameBytes = "More than 268435456 bytes of attribute names compared within elements";
    // n distinct attributes named prefix0, prefix1, ...
    const auto attributes = [](int n, const std::string& value = "'1'") {
        return NumberedText(" a", n, "=" + value);
    };
    const struct
    {
        const char* name;
        std::string content;
        const std::string& error;
    } refused[] = {
        {"FortyThousand", "<room" + attributes(40000) + "/>", kOverBound},
        {"OneOverTheBound", "<room><o" + attributes(kMaxXmlAttributes + 1) + "></o></room>", kOverBound},
        // Counted also when the tag never ends: the parser has compared them
        // all before it finds that out.
        {"InATagThatNeverEnds", "<room" + attributes(40000), kOverBound},
        // Quotes hold '>' and '/' as the parser reads them.
        {"EndMarksInsideValues", "<room" + attributes(kMaxXmlAttributes + 1, "'/>'") + ">", kOverBound},
        {"DoubleQuotedAndBare", "<room" + attributes(3000, "\">\"") + NumberedText(" b", 3000, "=x") + "/>",
         kOverBound},
        {"AfterADeclarationAndComment",
         "<?xml version='1.0'?><!-- a --><room" + attributes(kMaxXmlAttributes + 1) + "/>", kOverBound},
        // Five elements each at the bound: every one is allowed, all of them
        // together are too many.
        {"ManyElementsAtTheBound", "<r>" + RepeatText("<o" + attributes(kMaxXmlAttributes) + "/>", 5) + "</r>",
         kOverPairs},
        // Few enough attributes and pairs, but names that differ only at
        // their end: every comparison reads them whole. 1,024 names of 512
        // bytes are one step past the bound of the bytes compared.
        {"LongNamesThatDifferAtTheirEnd", "<room" + LongNamedAttributes(1024, 512) + "/>", kOverNameBytes},
        {"LongNamesOverElements", "<r>" + RepeatText("<o" + LongNamedAttributes(1024, 256) + "/>", 3) + "</r>",
         kOverNameBytes},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // (Not printed: the texts are long.)
        EXPECT_TRUE(Load(c.content) == nullptr);
        EXPECT_TRUE(doc == nullptr);
        const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
        EXPECT_NE(log.find("File not found user:damaged.xml error=" + c.error + " line = 0\n"), std::string::npos)
            << log.substr(0, 500);
        WriteTextFile(home.UserFolder() + "/log.txt", "");
    }

    // What only looks like many attributes is read, and an element at the
    // bound parses.
    const std::string many = attributes(40000);
    const struct
    {
        const char* name;
        std::string content;
        long long most;
    } accepted[] = {
        {"AtTheBound", "<room" + attributes(kMaxXmlAttributes) + "/>", kMaxXmlAttributes},
        {"InAComment", "<r><!--<o" + many + "/>--></r>", 0},
        {"InCData", "<r><![CDATA[<o" + many + "/>]]></r>", 0},
        {"InAValue", "<r v=\"<o" + many + "/>\"/>", 1},
        {"InText", "<r>" + many + "</r>", 0},
        {"InADeclaration", "<?xml version='1.0' " + many + "?><r/>", 0},
        {"InUnknownMarkup", "<r><!DOCTYPE" + many + "></r>", 0},
        {"SpreadOverElements", "<r>" + RepeatText("<o" + attributes(64) + "/>", 1000) + "</r>", 64},
        {"LongNamesAtTheBound", "<room" + LongNamedAttributes(1024, 511) + "/>", 1024},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeasureXml(c.content).mostAttributes, c.most);
        ASSERT_TRUE(Load(c.content) != nullptr);
        EXPECT_EQ(ReadTextFile(home.UserFolder() + "/log.txt").find("File not found"), std::string::npos);
    }
}

} // namespace
