#pragma once
// The XML access layer every data loader uses: documents opened through the
// file layer (so the path scheme applies), one shared document for loaders
// that read a file and let it go, typed attribute readers with defaults and
// alternative names, the small text grammars those readers accept, and
// TXmlAttributes, an element's attributes as a name-to-value map.
#include "engine/draw/Color.h"
#include "engine/draw/Point.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
class StaticImage;

struct FloatPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// ---- Documents -------------------------------------------------------------

// Loads path into a new document kept by holder; returns the document's first
// element, or null. A file that can't be opened or parsed is logged
// ("File not found ...") and leaves holder empty; a document without any
// element stays in holder and gives null. Work that answers to a stop
// (engine/work/WorkStop.h) parses the text a node at a time and ends at its next
// step once asked to: holder empty, nothing logged.
TiXmlElement* LoadXmlFile(const std::string& path, std::unique_ptr<TiXmlDocument>& holder);
// Deepest element nesting a document may have.
constexpr int kMaxXmlNesting = 128;
// Most attributes one element may have: the parser compares each attribute
// with every earlier one of its element.
constexpr int kMaxXmlAttributes = 4096;
// Most such comparisons a whole document may take (a few elements at
// kMaxXmlAttributes).
constexpr long long kMaxXmlAttributePairs = 1LL << 25;
// Most bytes of attribute names those comparisons may read in a whole
// document, each name counted in full against every later name of its
// element: long names that differ only at their end cost their whole length
// at every comparison.
constexpr long long kMaxXmlAttributeNameBytesCompared = 1LL << 28;

// What the parser would build from XML text, measured without parsing.
struct XmlShape
{
    int depth = 0;                  // deepest element nesting
    long long mostAttributes = 0;   // most attributes of one element
    long long attributePairs = 0;   // attribute pairs within elements, all added up
    long long attributeNameBytesCompared = 0; // bytes of names those pairs may compare, all added up
};
// Each piece of markup is a step of work that answers to a stop; a stopped
// measure gives a shape that means nothing.
XmlShape MeasureXml(const std::string& text);
// The deepest element nesting of XML text, as the parser would read it.
int XmlNestingDepth(const std::string& text);
// Parses XML text into doc as LoadXmlFile does; text nested deeper than
// kMaxXmlNesting, with an element of more than kMaxXmlAttributes attributes,
// with more than kMaxXmlAttributePairs attribute pairs in all, or with more
// than kMaxXmlAttributeNameBytesCompared bytes of names to compare in them is
// refused before parsing. False on failure, with the reason in error when given.
// Work that answers to a stop ends at its next step (false, doc emptied); its
// document is the one TinyXML builds, without the nodes' rows and columns
// (engine/files/XmlSteps.h), and a failed one holds its error at no row.
bool ParseXmlText(TiXmlDocument& doc, const std::string& content, std::string* error);
// Parses text already read into a new document kept by holder; returns its
// first element, or null (and holder empty) when the text does not parse.
// Nothing is logged: the caller knows what the text was.
TiXmlElement* ParseXmlDocument(const std::string& text, std::unique_ptr<TiXmlDocument>& holder);
// LoadXmlFile into the shared document, dropping the previous one first.
TiXmlElement* LoadXmlFileShared(const std::string& path);
// The shared document (null before the first load or after a free).
TiXmlDocument* SharedXmlDocument();
// Deletes the shared document (loaders that are done with it, shutdown).
void FreeSharedXmlDocument();

// Every float a reader gives lies within these (NaN reads as 0), so it
// converts to an int without overflow.
constexpr double kMinXmlFloat = -2147483648.0;
constexpr double kMaxXmlFloat = 2147483520.0; // the largest float below 2^31

// ---- Element readers -------------------------------------------------------
// A value is missing when the attribute is absent or empty; then the
// alternative name is tried (when given) and then the default is returned.
// A null element has no attributes.

// The attribute's text as it is, also when empty; def only when absent.
std::string XmlGetString(const TiXmlElement* element, const char* name, const std::string& def = std::string());
// As XmlGetString; when name is absent the alternative name is tried.
std::string XmlGetStringAlias(const TiXmlElement* element, const char* name, const std::string& def = std::string(),
                              const char* alternative = "");
// "1" and "true" are true; any other non-empty text is false.
bool XmlGetBool(const TiXmlElement* element, const char* name, bool def, const char* alternative = "");
int XmlGetInt(const TiXmlElement* element, const char* name, int def, const char* alternative = "");
float XmlGetFloat(const TiXmlElement* element, const char* name, float def, const char* alternative = "");
// A whole number is read as an integer expression; a fraction gives
// reference x (its fractional part), rounded half away from zero.
int XmlGetIntOrFraction(const TiXmlElement* element, const char* name, int reference, int def,
                        const char* alternative = "");
ColorRGBA XmlGetColor(const TiXmlElement* element, const char* name, const ColorRGBA& def);
// Four ints separated by separator; false (outputs untouched) otherwise.
bool XmlGetRect(const TiXmlElement* element, const char* name, int& a, int& b, int& c, int& d, const char* separator);
// The value cut with SplitString and appended to out; answers the number of
// items appended (0 when the attribute is absent).
int XmlGetList(const TiXmlElement* element, const char* name, char separator, std::vector<std::string>& out);
// "x,y;x,y;..." appended to out.
void XmlGetIntPointList(const TiXmlElement* element, const char* name, std::vector<Point>& out);
void XmlGetFloatPointList(const TiXmlElement* element, const char* name, std::vector<FloatPoint>& out);
// "f;f;..." appended to out.
void XmlGetFloatList(const TiXmlElement* element, const char* name, std::vector<float>& out);
// The text of the element's first child when that is a text node, else "".
std::string XmlGetText(const TiXmlElement* element);
// Every child element named name, in document order, appended to out.
void XmlGetChildren(const TiXmlElement* element, const char* name, std::vector<TiXmlElement*>& out);

// Reads the attributes every positioned image shares (file name, position,
// angle, alpha, visibility, offset, scale, rotation centre, blending). The
// file name is prefixed with folder; the texture is not loaded here.
void LoadStaticImageXml(const TiXmlElement* element, StaticImage& image, const std::string& folder);

// ---- Text grammars ---------------------------------------------------------

// "a+b" (split at the last '+') or "a-b" (split at the last '-' unless it
// leads the text); each side read like atoi, so only one operator counts.
int ParseIntExpr(const std::string& text);
// The same like atof, held within kMinXmlFloat..kMaxXmlFloat (NaN gives 0).
float ParseFloatExpr(const std::string& text);
// One number of a list, read by atof and held as ParseFloatExpr holds it.
float XmlNumber(const std::string& text);
// "r.g.b.a" (0..255 each) or hexadecimal AARRGGBB where alpha byte 0 means
// opaque; empty text gives def.
ColorRGBA ParseColor(const std::string& text, const ColorRGBA& def);
// sscanf of four "%d" joined by separator; true when all four were read
// (outputs are written only then).
bool ParseRect(const char* separator, const std::string& text, int& a, int& b, int& c, int& d);
// Items with fewer than two values are skipped.
void ParseIntPointList(const std::string& text, std::vector<Point>& out);
void ParseFloatPointList(const std::string& text, std::vector<FloatPoint>& out);

// ---- Attribute map ---------------------------------------------------------

class TXmlAttributes
{
public:
    TXmlAttributes() = default;

    // Copies every attribute of element (later duplicates win), sets id from
    // "id" and answers the entry count (which then includes "id").
    int Load(const TiXmlElement* element);
    // The stored value; when empty and alternative is given, the value under
    // alternative. A name not in the map is added with an empty value.
    std::string Get(const std::string& name, const std::string& alternative = std::string());

    bool GetBool(const std::string& name, bool def, const std::string& alternative = std::string());
    int GetInt(const std::string& name, int def, const std::string& alternative = std::string());
    float GetFloat(const std::string& name, float def, const std::string& alternative = std::string());
    ColorRGBA GetColor(const std::string& name, const ColorRGBA& def);
    bool GetRect(const std::string& name, int& a, int& b, int& c, int& d, const char* separator);
    void GetIntPointList(const std::string& name, std::vector<Point>& out);
    // The value cut at ','.
    int GetList(const std::string& name, std::vector<std::string>& out);
    // Empty value gives 0.
    int GetIntOrFraction(const std::string& name, int reference, const std::string& alternative = std::string());

    std::string id;
    std::map<std::string, std::string> attributes;
};
