// A document parsed a node at a time, as work that answers to a stop parses
// it, against TinyXML's own parse of the whole document: the same tree, the
// same error at the same row and the same log lines, for every XML file
// shipped, the damaged and hostile texts the layer is tested with and many
// small texts made of the pieces where the two could part. A stopped parse
// gives nothing and says nothing.
#include "engine/files/Log.h"
#include "engine/work/WorkStop.h"
#include "engine/files/Xml.h"
#include "engine/files/XmlSteps.h"
#include "support/TestEnv.h"
#include "support/WorkSteps.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Shown(const std::string& bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

// Every node of a tree, a line each: its kind, its value, an element's
// attributes in order, a text's CDATA mark, a declaration's fields.
void Dump(const TiXmlNode* node, int depth, std::string& out)
{
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        out += std::to_string(child->Type()) + " [" + Shown(child->ValueStr()) + "]";
        if (const TiXmlElement* element = child->ToElement()) {
            for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
                out += " " + Shown(a->NameTStr()) + "=[" + Shown(a->ValueStr()) + "]";
        }
        if (const TiXmlText* text = child->ToText())
            out += text->CDATA() ? " cdata" : "";
        if (const TiXmlDeclaration* declaration = child->ToDeclaration())
            out += std::string(" version=[") + Shown(declaration->Version()) + "] encoding=[" +
                   Shown(declaration->Encoding()) + "] standalone=[" + Shown(declaration->Standalone()) + "]";
        out += "\n";
        Dump(child, depth + 1, out);
    }
}

std::string Dump(const TiXmlDocument& doc)
{
    std::string out;
    Dump(&doc, 0, out);
    return out;
}

// What a parse came to: the tree, or the error with its row.
struct Reading
{
    bool parsed = false;
    std::string tree;
    std::string error;
    int row = 0;
};

std::ostream& operator<<(std::ostream& os, const Reading& r)
{
    return os << (r.parsed ? "parsed\n" : "error: " + r.error + " row " + std::to_string(r.row) + "\n") << r.tree;
}

bool operator==(const Reading& a, const Reading& b)
{
    // A failed parse's partial tree is dropped by every caller.
    return a.parsed == b.parsed && (a.parsed ? a.tree == b.tree : a.error == b.error && a.row == b.row);
}

// The bytes as a parser is given them: four zero bytes after them.
std::string Padded(const std::string& text)
{
    return text + std::string(4, '\0');
}

Reading WholeParse(const std::string& text)
{
    const std::string padded = Padded(text);
    TiXmlDocument doc;
    doc.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    Reading r;
    r.parsed = !doc.Error();
    r.tree = Dump(doc);
    r.error = doc.Error() && doc.ErrorDesc() ? doc.ErrorDesc() : "";
    r.row = doc.Error() ? doc.ErrorRow() : 0;
    return r;
}

Reading ParseInSteps(const std::string& text)
{
    const std::string padded = Padded(text);
    TiXmlDocument doc;
    TWorkStop never;
    const TWorkStopScope scope(never);
    const XmlStepsOutcome outcome = ParseXmlInSteps(doc, padded, text.size());
    EXPECT_NE(outcome.end, XmlStepsEnd::Stopped);
    Reading r;
    r.parsed = outcome.end == XmlStepsEnd::Parsed;
    EXPECT_EQ(r.parsed, !doc.Error()) << "the document holds the error";
    r.tree = Dump(doc);
    r.error = outcome.error;
    r.row = outcome.errorRow;
    return r;
}

// Pieces where the two parses could part: markup of every kind, broken
// markup, end tags and quotes inside multi-byte characters and entities,
// byte-order marks, and every kind of line end and tab the error rows
// count.
const char* const kPieces[] = {
    "<a>", "</a>", "<b x='1'>", "</b>", "<a/>", "<\x7f>", "</\x7f>", "<\xff y=\"2\">", "<_>", "<1>", "< a>", "<<",
    "<>", "<!-- ", " -->", "<![CDATA[", "]]>", "<!DOCTYPE a>", "<?xml version='1.0'?>", "<?xml version=\"",
    "<?XML encoding='", " standalone=", "<?pi ?>", "\xF0", "\xE4", "\xC3", "\xC3\xA9", "\xEF\xBB\xBF", "\xEF\xBF\xBE",
    "\xEF", "\x80", "&#x", "x;", "&#", "1;", ";", "&amp;", "&", "'", "\"", ">", "<", "/", "/>", "=", " ", "\n", "\r",
    "\r\n", "\n\r", "\t", "x", "<a x=", "<a x='", "<a x=\"", "<a x=y", "<a x=y/", "<a x='&#x", "\xE4<", "\xF0</a",
    "</a ", "<a\xC3\xA9>", "<a x='1' x='2'>", "<c>text</c>", "<c>\n</c >", "</b\n>", "<a b='\n'>", "<r>", "</r>",
};

TEST(XmlSteps, SmallTextsOfEveryPieceParseAsTheWholeDocument)
{
    std::mt19937 random(20261216);
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    int parsed = 0;
    int failedOnALaterRow = 0;
    for (int round = 0; round < 40000; ++round) {
        std::string text;
        for (int i = length(random); i > 0; --i)
            text += kPieces[piece(random)];
        const Reading whole = WholeParse(text);
        const Reading steps = ParseInSteps(text);
        ASSERT_EQ(steps, whole) << "text: " << Shown(text);
        parsed += whole.parsed ? 1 : 0;
        failedOnALaterRow += !whole.parsed && whole.row > 1 ? 1 : 0;
    }
    // The texts reach both the parser's every path and its errors on many
    // rows.
    EXPECT_GT(parsed, 2000);
    EXPECT_GT(failedOnALaterRow, 2000);
}

// Documents of many elements under a root, some of them broken somewhere:
// the error rows count every line before the element that fails.
TEST(XmlSteps, ErrorsDeepInALargeDocumentAreOnTheirRows)
{
    const std::string breaks[] = {
        "<rect a='1' a='2'/>", "<rect a='1'", "<rect a=\"1/>", "<rect><b></rect>", "<rect>\n\n<b/>\n", "</picture>x",
        "<rect a=1'/>", "<rect/ >", "<!-- never ends", "<![CDATA[ never ends", "<?xml never ends", "<rect>text",
        "\xF0<rect/>", "<rect a='\xF0'/>",
    };
    const std::string rects = RepeatText("\n  <rect rect=\"1.2.3.4\" color=\"1.2.3.255\"/>\r\n\t<g>\n<rect/></g>", 200);
    for (const std::string& broken : breaks) {
        for (const std::string& before : {std::string(), rects}) {
            const std::string text = "<?xml version=\"1.0\"?>\n<picture name=\"p\">" + before + "\n" + broken + rects +
                                     "\n</picture>\n";
            SCOPED_TRACE(Shown(broken) + (before.empty() ? " first" : " after many"));
            const Reading whole = WholeParse(text);
            EXPECT_EQ(ParseInSteps(text), whole);
        }
    }
    // Without its end tag.
    const std::string unended = "<picture>" + rects;
    EXPECT_EQ(ParseInSteps(unended), WholeParse(unended));
}

// Writes the text as a file and loads it through the layer, outside or
// inside a stop's scope: the root's tree or nothing, and the log lines.
struct Loaded
{
    std::string tree;
    bool root = false;
    std::vector<std::string> lines;
};

Loaded LoadFile(const TempDataHome& home, const std::string& content, bool inSteps)
{
    EXPECT_TRUE(WriteTextFile(home.UserFolder() + "/file.xml", content));
    Loaded loaded;
    std::unique_ptr<TiXmlDocument> holder;
    {
        const TLogCapture capture(loaded.lines);
        TWorkStop never;
        std::unique_ptr<TWorkStopScope> scope;
        if (inSteps)
            scope = std::make_unique<TWorkStopScope>(never);
        loaded.root = LoadXmlFile("user:file.xml", holder) != nullptr;
    }
    if (holder)
        loaded.tree = Dump(*holder);
    return loaded;
}

void ExpectSameLoad(const TempDataHome& home, const std::string& content, const std::string& name)
{
    SCOPED_TRACE(name);
    const Loaded whole = LoadFile(home, content, false);
    const Loaded steps = LoadFile(home, content, true);
    EXPECT_EQ(steps.root, whole.root);
    EXPECT_EQ(steps.tree, whole.tree);
    EXPECT_EQ(steps.lines, whole.lines);
}

TEST(XmlSteps, EveryShippedFileLoadsAsTheWholeDocument)
{
    const TempDataHome home;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(RZ_SOURCE_DIR) + "/assets")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const Loaded whole = LoadFile(home, text, false);
        EXPECT_TRUE(whole.root) << entry.path();
        ExpectSameLoad(home, text, entry.path().string());
        ++files;
    }
    EXPECT_GT(files, 50);
}

TEST(XmlSteps, DamagedAndHostileFilesLoadAsTheWholeDocument)
{
    const TempDataHome home;
    const std::string leads[] = {"\xC3", "\xE4", "\xE4\xB8", "\xF0", "\xF0\x9F", "\xF0\x9F\x98", "\xEE"};
    const std::string bodies[] = {
        std::string(40, ' ') + "<picture name=\"assets/pictures/x\">\n  <rect color=\"200.0.0.255",
        std::string(40, ' ') + "<picture name=\"a\" ",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root a=\"1\"/>",
        "<?xml version=\"1.0\"?>\n<picture>\n<rect/>\n<rect>",
    };
    for (const std::string& body : bodies) {
        for (const std::string& lead : leads)
            ExpectSameLoad(home, body + lead, Shown(body.substr(0, 60) + lead));
    }
    constexpr int kDeep = 100000;
    const std::string cases[] = {
        "<a>x\r\ny</a>",
        "<a>x\ry\n</a>",
        "<a t='1\r\n2'>\r\n<b/>\r\r\n</a>",
        std::string("<a>x</a>\0<b", 11),
        "",
        "   \n ",
        "<!-- only a comment -->",
        "<a>\r\n\r\n<b></a>",
        "\xEF\xBB\xBF<a>\xC3\xA9</a>",
        "<?xml version=\"1.0\"?>\n<a>\n  <b c=\"&amp;\"/>\n</a>\n",
        "<a/>trailing text",
        "<a/><b>second root</b>\n<c",
        "<a>\n<b>\n<c>\n</b></a>",
        RepeatText("<a>", kDeep),
        RepeatText("<a>", kMaxXmlNesting) + RepeatText("</a>", kMaxXmlNesting),
        RepeatText("<a>", kMaxXmlNesting) + "\n\n" + RepeatText("</a>", kMaxXmlNesting - 1) + "</b>",
        "<r>" + RepeatText("<a x='1'/><b></b>", kDeep) + "</r>",
        "<r><!--" + RepeatText("<a>", kDeep) + "--></r>",
        "<r><![CDATA[" + RepeatText("<a>", kDeep) + "]]></r>",
        "<r v='" + RepeatText("<a>", kDeep) + "'/>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + RepeatText("<a>\xF0</a>", 1000),
        RepeatText("<a>&#x</a>x;", 1000),
        RepeatText("<a><?xml version='>'</a>", 1000),
        "<r>" + RepeatText("<1 \"><a>", 1000),
        "<room" + NumberedText(" a", kMaxXmlAttributes + 1, "='1'") + "/>",
        "<room" + NumberedText(" a", kMaxXmlAttributes, "='1'") + ">\n<b/>\n</room>",
        "<r>" + RepeatText("<o" + NumberedText(" a", 64, "='1'") + "/>", 1000) + "</r>",
    };
    for (const std::string& content : cases)
        ExpectSameLoad(home, content, Shown(content.substr(0, 60)));
}

// A stop asked for before the parse, or at any of its steps: nothing is
// given and nothing is told.
TEST(XmlSteps, AStoppedParseGivesNothingAndSaysNothing)
{
    const TempDataHome home;
    // Nodes of every kind at several depths.
    const std::string body = "<?xml version=\"1.0\"?>\n<!-- c --><r a='1'>" +
                             RepeatText("<e x='1'>text<!-- c --><![CDATA[d]]><?pi ?><f/></e>\r\n", 300) + "</r>";
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/file.xml", body));
    WorkStepCounter counter;
    const auto load = [&counter](long stopAt, std::vector<std::string>& lines, std::unique_ptr<TiXmlDocument>& holder) {
        TWorkStop stop;
        counter.Restart(&stop, stopAt);
        if (stopAt == 0)
            stop.Request();
        const TLogCapture capture(lines);
        const TWorkStopScope scope(stop);
        const TiXmlElement* root = LoadXmlFile("user:file.xml", holder);
        counter.ForgetStop();
        return root;
    };
    std::vector<std::string> lines;
    std::unique_ptr<TiXmlDocument> holder;
    ASSERT_NE(load(-1, lines, holder), nullptr);
    const long steps = counter.Steps();
    // At least a step for each line, each of the 7 pieces of markup measured
    // and each of the 6 nodes parsed in every one of the 300 lines.
    EXPECT_GE(steps, 300 * (1 + 7 + 6));
    EXPECT_TRUE(lines.empty());
    for (const long stopAt : {0L, 1L, steps / 8, steps / 3, steps / 2, 2 * steps / 3, steps - 1, steps}) {
        SCOPED_TRACE(stopAt);
        lines.clear();
        EXPECT_EQ(load(stopAt, lines, holder), nullptr);
        EXPECT_EQ(holder, nullptr);
        EXPECT_TRUE(lines.empty()) << lines.front();
        // The step that saw the stop ends the parse.
        EXPECT_LE(counter.StepsAfterStop(), 1);
    }
}

// Text parsed into a document that held an earlier one: stopped at any step
// (a line, the measure, a node), the document is left empty, not with the
// earlier tree.
TEST(XmlSteps, AStoppedParseOfTextLeavesTheDocumentEmpty)
{
    const std::string text = "<r>\r\n<a/>\r\n<b>t</b>\r\n</r>";
    WorkStepCounter counter;
    const auto parse = [&text, &counter](long stopAt, TiXmlDocument& doc) {
        TWorkStop stop;
        counter.Restart(&stop, stopAt);
        const TWorkStopScope scope(stop);
        const bool parsed = ParseXmlText(doc, text, nullptr);
        counter.ForgetStop();
        return parsed;
    };
    TiXmlDocument whole;
    ASSERT_TRUE(parse(-1, whole));
    const long steps = counter.Steps();
    ASSERT_GT(steps, 6);
    for (long stopAt = 1; stopAt <= steps; ++stopAt) {
        SCOPED_TRACE(stopAt);
        TiXmlDocument doc;
        doc.Parse("<earlier><tree/></earlier>");
        ASSERT_NE(doc.FirstChild(), nullptr);
        EXPECT_FALSE(parse(stopAt, doc));
        EXPECT_EQ(doc.FirstChild(), nullptr) << "the earlier tree is left";
        EXPECT_FALSE(doc.Error());
    }
}

} // namespace
