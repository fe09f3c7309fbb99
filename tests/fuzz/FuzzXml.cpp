// XML layer. The input is written as a file and opened with LoadXmlFile;
// every element is then read with every typed reader, for each of its
// attribute names, and the document is handed to the UI description loader
// and the text table as the game would.
#include "engine/draw/StaticImage.h"
#include "engine/text/Terms.h"
#include "engine/files/Xml.h"
#include "fuzz/FuzzEnv.h"
#include "gui/ui/UIInfoHolder.h"

#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Some separators also occur inside numbers or lists: with "." a value such as "0.5" splits in
// two. The percent ones matter to a reader that builds a scan format from its separator.
const char* const kSeparators[] = {",", ".", " ", ";", "%", "%d", ""};

// Results are mostly thrown away: a reader passes by returning at all on malformed text, and
// FUZZ_CHECK covers the few promises that hold for every input.
void ReadElement(const TiXmlElement* e, int depth)
{
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
        names.push_back(a->Name());
    // A name that is not there, to read the defaults too.
    names.push_back("missing");
    // The first attribute's name, or "missing" when the element has none; the push above keeps
    // front() valid. So the first pass falls back to the very name it asked for, and later ones to
    // a different attribute.
    const std::string fallback = names.front();

    for (const std::string& n : names) {
        const char* name = n.c_str();
        XmlGetString(e, name, "d");
        XmlGetStringAlias(e, name, "d", fallback.c_str());
        XmlGetBool(e, name, true, fallback.c_str());
        XmlGetInt(e, name, 7, fallback.c_str());
        XmlGetFloat(e, name, 0.5f, fallback.c_str());
        XmlGetIntOrFraction(e, name, 1366, 3, fallback.c_str());
        XmlGetIntOrFraction(e, name, -768, 3);
        XmlGetColor(e, name, ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
        for (const char* sep : kSeparators) {
            // Four different values, so a failed read that stored or swapped even one of them is
            // caught: on false the outputs must be untouched.
            int a = 1, b = 2, c = 3, d = 4;
            if (!XmlGetRect(e, name, a, b, c, d, sep))
                FUZZ_CHECK(a == 1 && b == 2 && c == 3 && d == 4);
        }
        std::vector<std::string> list;
        const int count = XmlGetList(e, name, ',', list);
        FUZZ_CHECK(count >= 0);
        XmlGetList(e, name, ';', list);
        std::vector<Point> points;
        XmlGetIntPointList(e, name, points);
        std::vector<FloatPoint> floatPoints;
        XmlGetFloatPointList(e, name, floatPoints);
        std::vector<float> floats;
        XmlGetFloatList(e, name, floats);
    }

    TXmlAttributes attrs;
    const int entries = attrs.Load(e);
    // At least one entry is required even for an element without attributes, such as <a/>, so the
    // count is not simply the number of attributes.
    FUZZ_CHECK(entries >= 1 && static_cast<size_t>(entries) == attrs.attributes.size());
    for (const std::string& n : names) {
        attrs.Get(n, fallback);
        attrs.GetBool(n, false, fallback);
        attrs.GetInt(n, 1, fallback);
        attrs.GetFloat(n, 1.0f, fallback);
        attrs.GetColor(n, ColorRGBA(1, 1, 1, 1));
        int a = 0, b = 0, c = 0, d = 0;
        attrs.GetRect(n, a, b, c, d, ",");
        std::vector<Point> points;
        attrs.GetIntPointList(n, points);
        std::vector<std::string> list;
        attrs.GetList(n, list);
        attrs.GetIntOrFraction(n, 1366, fallback);
    }

    StaticImage image;
    LoadStaticImageXml(e, image, "folder/");
    XmlGetText(e);

    // Bounds the recursion on nested input. The root is depth 0, so an element at depth 33 is
    // still read but its children are not.
    if (depth > 32)
        return;
    std::vector<TiXmlElement*> children;
    XmlGetChildren(e, e->Value(), children);
    for (const TiXmlElement* child = e->FirstChildElement(); child; child = child->NextSiblingElement())
        ReadElement(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteUserFile("user:fuzz.xml", data, size))
        return 0;
    std::unique_ptr<TiXmlDocument> doc;
    // The elements belong to doc, which must outlive every use of root below.
    const TiXmlElement* root = LoadXmlFile("user:fuzz.xml", doc);
    if (!root)
        return 0;
    ReadElement(root, 0);

    // The grammars straight on the element text as well.
    const std::string text = XmlGetText(root);
    ParseIntExpr(text);
    ParseFloatExpr(text);
    ParseColor(text, ColorRGBA());

    TUIInfoHolder holder;
    holder.Load(root);
    for (const auto& record : holder.mRecords)
        FUZZ_CHECK(record != nullptr);

    TTerms terms;
    // Opens the file again by name, independently of doc.
    terms.Load("user:fuzz.xml");
    terms.GetWText("GameName");
    return 0;
}
