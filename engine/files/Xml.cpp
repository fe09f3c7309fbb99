#include "engine/files/Xml.h"

#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/text/StringUtils.h"
#include "engine/work/WorkStop.h"
#include "engine/files/XmlSteps.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::unique_ptr<TiXmlDocument> gSharedDocument;

// atoi without its undefined overflow: values beyond int are held at its ends.
int ReadInt(const char* text)
{
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// A number from a file is finite and converts to a whole int: NaN reads
// as 0, anything beyond the int range as its nearest end.
float HoldFloat(double value)
{
    if (std::isnan(value))
        return 0.0f;
    return static_cast<float>(std::clamp(value, kMinXmlFloat, kMaxXmlFloat));
}

float ReadFloat(const char* text)
{
    return HoldFloat(std::atof(text));
}

// Splits at the operator the grammar picks; false when there is none.
bool SplitExpr(const std::string& text, std::string& left, std::string& right, bool& plus)
{
    size_t pos = text.rfind('+');
    plus = pos != std::string::npos;
    if (!plus) {
        pos = text.rfind('-');
        if (pos == std::string::npos || pos == 0)
            return false;
    }
    left = text.substr(0, pos);
    right = text.substr(pos + 1);
    return true;
}

// Nearest int with halves away from zero; NaN gives 0, the ends of the range
// hold out-of-range values.
int RoundToInt(float value)
{
    if (std::isnan(value))
        return 0;
    const float r = std::round(value);
    if (r >= 2147483647.0f)
        return INT_MAX;
    if (r <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(r);
}

// The attribute text, or null when absent.
const char* RawAttribute(const TiXmlElement* element, const char* name)
{
    if (!element || !name || !*name)
        return nullptr;
    return element->Attribute(name);
}

// The value of name, else of alternative; null when both are missing.
const char* PresentValue(const TiXmlElement* element, const char* name, const char* alternative)
{
    const char* v = RawAttribute(element, name);
    if (v && *v)
        return v;
    v = RawAttribute(element, alternative);
    if (v && *v)
        return v;
    return nullptr;
}

bool TextIsTrue(const std::string& text)
{
    return text == "1" || text == "true";
}

int IntOrFraction(const std::string& text, int reference)
{
    const float f = ParseFloatExpr(text);
    float whole = 0.0f;
    const float fraction = std::modf(f, &whole);
    if (fraction == 0.0f || std::isnan(fraction))
        return ParseIntExpr(text);
    return RoundToInt(static_cast<float>(reference) * fraction);
}

} // namespace

namespace {

// What parsing a text came to, with the line the log names for a failure
// (TinyXML's error row + 1; 0 for text refused before parsing).
struct TextParse
{
    XmlStepsEnd end = XmlStepsEnd::Parsed;
    std::string error;
    int line = 0;
};

TextParse Stopped(TiXmlDocument& doc)
{
    doc.Clear();
    doc.ClearError();
    TextParse parse;
    parse.end = XmlStepsEnd::Stopped;
    parse.error = "Stopped";
    return parse;
}

TextParse Failed(std::string error, int line)
{
    TextParse parse;
    parse.end = XmlStepsEnd::Failed;
    parse.error = std::move(error);
    parse.line = line;
    return parse;
}

// Work that answers to a stop (engine/work/WorkStop.h) has every line, every
// piece of markup measured and every node parsed as a step of its own, and
// ends at the first step after the stop with the document emptied.
TextParse ParseText(TiXmlDocument& doc, const std::string& content)
{
    // As TinyXML's own file loader: line ends made "\n", the text ends at a
    // zero byte. Four zero bytes follow the text: the parser steps over a
    // whole UTF-8 sequence at a time, and a damaged file ending inside one
    // would otherwise send it past the end of the buffer.
    const size_t stop = std::min(content.find('\0'), content.size());
    std::string text;
    text.reserve(stop + 4);
    for (size_t from = 0; from < stop;) {
        if (WorkStopRequested())
            return Stopped(doc);
        const size_t lineEnd = std::min(content.find('\r', from), stop);
        text.append(content, from, lineEnd - from);
        if (lineEnd == stop)
            break;
        text += '\n';
        from = lineEnd + 1;
        if (from < stop && content[from] == '\n')
            ++from;
    }
    // The parser reads nested elements by recursion: a deep enough file
    // would overflow the stack. It compares every attribute's name with the
    // earlier ones of its element: very many of them, or very long names,
    // would keep it busy for minutes.
    const XmlShape shape = MeasureXml(text);
    if (WorkStopRequested())
        return Stopped(doc);
    std::string refusal;
    if (shape.depth > kMaxXmlNesting)
        refusal = "Elements nested deeper than " + std::to_string(kMaxXmlNesting);
    else if (shape.mostAttributes > kMaxXmlAttributes)
        refusal = "Element with more than " + std::to_string(kMaxXmlAttributes) + " attributes";
    else if (shape.attributePairs > kMaxXmlAttributePairs)
        refusal = "More than " + std::to_string(kMaxXmlAttributePairs) + " attribute pairs within elements";
    else if (shape.attributeNameBytesCompared > kMaxXmlAttributeNameBytesCompared)
        refusal = "More than " + std::to_string(kMaxXmlAttributeNameBytesCompared) +
                  " bytes of attribute names compared within elements";
    if (!refusal.empty()) {
        doc.Clear();
        return Failed(refusal, 0);
    }
    const size_t textEnd = text.size();
    text.append(4, '\0');
    // Always as UTF-8: the nesting was measured stepping through the text
    // as the parser does in that encoding.
    if (InWorkStopScope()) {
        const XmlStepsOutcome outcome = ParseXmlInSteps(doc, text, textEnd);
        if (outcome.end == XmlStepsEnd::Stopped)
            return Stopped(doc);
        if (outcome.end == XmlStepsEnd::Failed)
            return Failed(outcome.error, outcome.errorRow + 1);
        return TextParse();
    }
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error())
        return Failed(doc.ErrorDesc() ? doc.ErrorDesc() : "", doc.ErrorRow() + 1);
    return TextParse();
}

} // namespace

bool ParseXmlText(TiXmlDocument& doc, const std::string& content, std::string* error)
{
    const TextParse parse = ParseText(doc, content);
    if (parse.end != XmlStepsEnd::Parsed && error)
        *error = parse.error;
    return parse.end == XmlStepsEnd::Parsed;
}

// ---- Documents -------------------------------------------------------------

TiXmlElement* ParseXmlDocument(const std::string& text, std::unique_ptr<TiXmlDocument>& holder)
{
    holder = std::make_unique<TiXmlDocument>();
    if (!ParseXmlText(*holder, text, nullptr)) {
        holder.reset();
        return nullptr;
    }
    return holder->RootElement();
}

TiXmlElement* LoadXmlFile(const std::string& path, std::unique_ptr<TiXmlDocument>& holder)
{
    holder = std::make_unique<TiXmlDocument>();
    std::string text;
    bool opened = false;
    std::string error;
    int row = 0;
    bool loaded = false;
    if (ReadWholeFile(path, text, &opened)) {
        const TextParse parse = ParseText(*holder, text);
        if (parse.end == XmlStepsEnd::Stopped) {
            // Nothing is wrong with the file: nothing to tell.
            holder.reset();
            return nullptr;
        }
        loaded = parse.end == XmlStepsEnd::Parsed;
        error = parse.error;
        row = parse.line;
    } else {
        error = opened ? "Failed to read file" : "Failed to open file";
    }
    if (!loaded) {
        TLog* log = TLog::Instance();
        log->Printf("File not found %s error=%s line = %d", path.c_str(), error.c_str(), row);
        holder.reset();
        log->Printf("File not found %s ", path.c_str());
        return nullptr;
    }
    return holder->FirstChildElement();
}

TiXmlElement* LoadXmlFileShared(const std::string& path)
{
    gSharedDocument.reset();
    return LoadXmlFile(path, gSharedDocument);
}

TiXmlDocument* SharedXmlDocument()
{
    return gSharedDocument.get();
}

void FreeSharedXmlDocument()
{
    gSharedDocument.reset();
}

// ---- Element readers -------------------------------------------------------

std::string XmlGetString(const TiXmlElement* element, const char* name, const std::string& def)
{
    const char* v = RawAttribute(element, name);
    return v ? std::string(v) : def;
}

std::string XmlGetStringAlias(const TiXmlElement* element, const char* name, const std::string& def,
                              const char* alternative)
{
    if (const char* v = RawAttribute(element, name))
        return v;
    if (const char* v = RawAttribute(element, alternative))
        return v;
    return def;
}

bool XmlGetBool(const TiXmlElement* element, const char* name, bool def, const char* alternative)
{
    const char* v = PresentValue(element, name, alternative);
    return v ? TextIsTrue(v) : def;
}

int XmlGetInt(const TiXmlElement* element, const char* name, int def, const char* alternative)
{
    const char* v = PresentValue(element, name, alternative);
    return v ? ParseIntExpr(v) : def;
}

float XmlGetFloat(const TiXmlElement* element, const char* name, float def, const char* alternative)
{
    const char* v = PresentValue(element, name, alternative);
    return v ? ParseFloatExpr(v) : def;
}

int XmlGetIntOrFraction(const TiXmlElement* element, const char* name, int reference, int def,
                        const char* alternative)
{
    const char* v = PresentValue(element, name, alternative);
    return v ? IntOrFraction(v, reference) : def;
}

ColorRGBA XmlGetColor(const TiXmlElement* element, const char* name, const ColorRGBA& def)
{
    const char* v = RawAttribute(element, name);
    return v ? ParseColor(v, def) : def;
}

bool XmlGetRect(const TiXmlElement* element, const char* name, int& a, int& b, int& c, int& d, const char* separator)
{
    const char* v = RawAttribute(element, name);
    if (!v || !*v)
        return false;
    return ParseRect(separator, v, a, b, c, d);
}

int XmlGetList(const TiXmlElement* element, const char* name, char separator, std::vector<std::string>& out)
{
    std::vector<std::string> items;
    SplitString(RawAttribute(element, name), separator, items);
    out.insert(out.end(), items.begin(), items.end());
    return static_cast<int>(items.size());
}

void XmlGetIntPointList(const TiXmlElement* element, const char* name, std::vector<Point>& out)
{
    if (const char* v = RawAttribute(element, name))
        ParseIntPointList(v, out);
}

void XmlGetFloatPointList(const TiXmlElement* element, const char* name, std::vector<FloatPoint>& out)
{
    if (const char* v = RawAttribute(element, name))
        ParseFloatPointList(v, out);
}

void XmlGetFloatList(const TiXmlElement* element, const char* name, std::vector<float>& out)
{
    std::vector<std::string> items;
    SplitString(RawAttribute(element, name), ';', items);
    for (const std::string& item : items)
        out.push_back(ReadFloat(item.c_str()));
}

std::string XmlGetText(const TiXmlElement* element)
{
    if (!element)
        return std::string();
    const TiXmlNode* child = element->FirstChild();
    if (!child || !child->ToText())
        return std::string();
    const char* value = child->Value();
    return value ? std::string(value) : std::string();
}

void XmlGetChildren(const TiXmlElement* element, const char* name, std::vector<TiXmlElement*>& out)
{
    if (!element || !name)
        return;
    // TinyXML's const accessors answer const elements; the children belong
    // to a document the caller may change, so hand them out as such.
    auto* parent = const_cast<TiXmlElement*>(element);
    for (TiXmlElement* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name))
        out.push_back(e);
}

// ---- Text grammars ---------------------------------------------------------

int ParseIntExpr(const std::string& text)
{
    std::string left, right;
    bool plus = false;
    if (!SplitExpr(text, left, right, plus))
        return ReadInt(text.c_str());
    const long long a = ReadInt(left.c_str());
    const long long b = ReadInt(right.c_str());
    const long long r = plus ? a + b : a - b;
    if (r > INT_MAX)
        return INT_MAX;
    if (r < INT_MIN)
        return INT_MIN;
    return static_cast<int>(r);
}

float ParseFloatExpr(const std::string& text)
{
    std::string left, right;
    bool plus = false;
    if (!SplitExpr(text, left, right, plus))
        return ReadFloat(text.c_str());
    const double a = ReadFloat(left.c_str());
    const double b = ReadFloat(right.c_str());
    return HoldFloat(plus ? a + b : a - b);
}

float XmlNumber(const std::string& text)
{
    return ReadFloat(text.c_str());
}

ColorRGBA ParseColor(const std::string& text, const ColorRGBA& def)
{
    if (text.empty())
        return def;
    int r = 0, g = 0, b = 0, a = 0;
    if (ParseRect(".", text, r, g, b, a))
        return ColorRGBA(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    unsigned value = 0;
    if (std::sscanf(text.c_str(), "%x", &value) != 1)
        value = 0;
    const unsigned alpha = (value >> 24) & 255u;
    return ColorRGBA(((value >> 16) & 255u) / 255.0f, ((value >> 8) & 255u) / 255.0f, (value & 255u) / 255.0f,
                     alpha == 0 ? 1.0f : alpha / 255.0f);
}

bool ParseRect(const char* separator, const std::string& text, int& a, int& b, int& c, int& d)
{
    const std::string sep = separator ? separator : "";
    // A '%' in the separator would be read as a conversion; match it literally.
    std::string literal;
    for (char ch : sep) {
        literal += ch;
        if (ch == '%')
            literal += '%';
    }
    const std::string format = "%d" + literal + "%d" + literal + "%d" + literal + "%d";
    int v[4] = {0, 0, 0, 0};
    if (std::sscanf(text.c_str(), format.c_str(), &v[0], &v[1], &v[2], &v[3]) != 4)
        return false;
    a = v[0];
    b = v[1];
    c = v[2];
    d = v[3];
    return true;
}

void ParseIntPointList(const std::string& text, std::vector<Point>& out)
{
    std::vector<std::string> items, values;
    SplitString(text.c_str(), ';', items);
    for (const std::string& item : items) {
        if (SplitString(item.c_str(), ',', values) < 2)
            continue;
        out.emplace_back(ParseIntExpr(values[0]), ParseIntExpr(values[1]));
    }
}

void ParseFloatPointList(const std::string& text, std::vector<FloatPoint>& out)
{
    std::vector<std::string> items, values;
    SplitString(text.c_str(), ';', items);
    for (const std::string& item : items) {
        if (SplitString(item.c_str(), ',', values) < 2)
            continue;
        out.push_back(FloatPoint{ParseFloatExpr(values[0]), ParseFloatExpr(values[1])});
    }
}

// ---- Attribute map ---------------------------------------------------------

int TXmlAttributes::Load(const TiXmlElement* element)
{
    if (element) {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            attributes[a->Name()] = a->Value();
    }
    id = Get("id");
    return static_cast<int>(attributes.size());
}

std::string TXmlAttributes::Get(const std::string& name, const std::string& alternative)
{
    const std::string& value = attributes[name];
    if (value.empty() && !alternative.empty())
        return attributes[alternative];
    return value;
}

bool TXmlAttributes::GetBool(const std::string& name, bool def, const std::string& alternative)
{
    const std::string v = Get(name, alternative);
    return v.empty() ? def : TextIsTrue(v);
}

int TXmlAttributes::GetInt(const std::string& name, int def, const std::string& alternative)
{
    const std::string v = Get(name, alternative);
    return v.empty() ? def : ParseIntExpr(v);
}

float TXmlAttributes::GetFloat(const std::string& name, float def, const std::string& alternative)
{
    const std::string v = Get(name, alternative);
    return v.empty() ? def : ParseFloatExpr(v);
}

ColorRGBA TXmlAttributes::GetColor(const std::string& name, const ColorRGBA& def)
{
    return ParseColor(Get(name), def);
}

bool TXmlAttributes::GetRect(const std::string& name, int& a, int& b, int& c, int& d, const char* separator)
{
    const std::string v = Get(name);
    return !v.empty() && ParseRect(separator, v, a, b, c, d);
}

void TXmlAttributes::GetIntPointList(const std::string& name, std::vector<Point>& out)
{
    ParseIntPointList(Get(name), out);
}

int TXmlAttributes::GetList(const std::string& name, std::vector<std::string>& out)
{
    const std::string v = Get(name);
    return SplitString(v.c_str(), ',', out);
}

int TXmlAttributes::GetIntOrFraction(const std::string& name, int reference, const std::string& alternative)
{
    const std::string v = Get(name, alternative);
    return v.empty() ? 0 : IntOrFraction(v, reference);
}
