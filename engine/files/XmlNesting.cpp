// How deep the parser would nest the elements of a text, found without its
// recursion, and how many attributes it would give each element. TinyXML
// reads nested elements by recursion, so a deep enough file would overflow
// the stack; and it compares each new attribute's name with those of all the
// earlier ones, so an element with very many attributes, or with long names
// that differ only at their end, would keep it busy for minutes. The text is measured first, stepping through it exactly as
// the parser does. Where the parser reads a piece of markup, a character or
// an entity, this walk takes the same bytes, so it sees every element the
// parser would open, every attribute it would take and every end tag; where
// the parser stops with an error, so does the walk.
//
// The document is always parsed as UTF-8 (ParseXmlText), where the parser
// takes a lead byte together with the bytes its sequence would hold, even
// when they are markup: "\xF0</a" is one character of text to it.
#include "engine/files/Xml.h"
#include "engine/work/WorkStop.h"
#include "engine/files/XmlSteps.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr size_t kNone = std::string::npos;
// A run of text or of a value this many bytes long is a step of its own
// (engine/work/WorkStop.h).
constexpr size_t kBytesPerStep = 1 << 16;

class NestingWalk
{
public:
    explicit NestingWalk(const std::string& text) : NestingWalk(text, std::min(text.find('\0'), text.size())) {}
    NestingWalk(const std::string& text, size_t textEnd) : t(text), end(textEnd) {}

    XmlShape Measure();
    size_t ElementTagEnd(size_t p, bool& hasContent);

private:
    enum class Node { Element, Declaration, Comment, CData, Unknown };

    unsigned char At(size_t i) const { return i < end ? static_cast<unsigned char>(t[i]) : 0; }
    bool StartsWith(size_t at, const char* prefix, bool ignoreCase = false) const;

    static bool IsSpace(unsigned char c) { return std::isspace(c) || c == '\n' || c == '\r'; }
    // The parser takes every byte from 127 up as a letter.
    static bool IsAlpha(unsigned char c) { return c >= 127 || std::isalpha(c); }
    static bool IsAlphaNum(unsigned char c) { return c >= 127 || std::isalnum(c); }

    size_t SkipSpace(size_t p) const;
    size_t ReadName(size_t p) const;
    size_t EntityEnd(size_t p) const;
    size_t StepChar(size_t p) const;
    size_t TextEnd(size_t p) const;
    size_t QuotedEnd(size_t p, unsigned char quote) const;
    size_t AttributeEnd(size_t p, size_t& nameBytes) const;
    size_t DeclarationEnd(size_t p) const;
    size_t PastNext(size_t from, const char* token) const;
    Node Identify(size_t p) const;

    const std::string& t;
    const size_t end;
    XmlShape shape;
};

bool NestingWalk::StartsWith(size_t at, const char* prefix, bool ignoreCase) const
{
    for (size_t i = 0; prefix[i]; ++i) {
        const unsigned char c = At(at + i);
        const unsigned char want = static_cast<unsigned char>(prefix[i]);
        if (c == 0)
            return false;
        if (ignoreCase ? std::tolower(c) != std::tolower(want) : c != want)
            return false;
    }
    return true;
}

// White space, and the byte-order marks the parser takes as such.
size_t NestingWalk::SkipSpace(size_t p) const
{
    while (p < end) {
        if (At(p) == 0xEF && ((At(p + 1) == 0xBB && At(p + 2) == 0xBF) || (At(p + 1) == 0xBF && At(p + 2) == 0xBE) ||
                              (At(p + 1) == 0xBF && At(p + 2) == 0xBF))) {
            p += 3;
            continue;
        }
        if (!IsSpace(At(p)))
            break;
        ++p;
    }
    return p;
}

// After a name (a letter or '_', then letters, digits, '_', '-', '.', ':'),
// or kNone when none starts at p.
size_t NestingWalk::ReadName(size_t p) const
{
    if (!(IsAlpha(At(p)) || At(p) == '_'))
        return kNone;
    while (p < end && (IsAlphaNum(At(p)) || At(p) == '_' || At(p) == '-' || At(p) == '.' || At(p) == ':'))
        ++p;
    return p;
}

// After the entity at p ('&'). A numeric one runs to the next ';' when the
// characters back from it to the last 'x' (or '#') are digits, however far
// away that is; kNone where the parser gives up.
size_t NestingWalk::EntityEnd(size_t p) const
{
    if (At(p + 1) != '#' || At(p + 2) == 0)
        return p + 1; // named entities hold no markup: a byte at a time
    const bool hex = At(p + 2) == 'x';
    if (hex && At(p + 3) == 0)
        return kNone;
    const size_t semicolon = t.find(';', p + (hex ? 3 : 2));
    if (semicolon == kNone || semicolon >= end)
        return kNone;
    for (size_t q = semicolon - 1; At(q) != (hex ? 'x' : '#'); --q) {
        if (!(hex ? std::isxdigit(At(q)) : std::isdigit(At(q))))
            return kNone;
    }
    return semicolon + 1;
}

// After one character of text or of an attribute value.
size_t NestingWalk::StepChar(size_t p) const
{
    if (At(p) == '&')
        return EntityEnd(p);
    const int length = TiXmlBase::utf8ByteTable[At(p)];
    return length > 0 ? p + static_cast<size_t>(length) : kNone;
}

// The '<' that ends the text at p, or kNone.
size_t NestingWalk::TextEnd(size_t p) const
{
    for (size_t steps = 1; p < end && At(p) != '<'; ++steps) {
        if (steps % kBytesPerStep == 0 && WorkStopRequested())
            return kNone;
        p = StepChar(p);
    }
    return p < end ? p : kNone;
}

// After the closing quote of a value that starts at p.
size_t NestingWalk::QuotedEnd(size_t p, unsigned char quote) const
{
    for (size_t steps = 1; p < end && At(p) != quote; ++steps) {
        if (steps % kBytesPerStep == 0 && WorkStopRequested())
            return kNone;
        p = StepChar(p);
    }
    // The parser also stops when nothing follows the quote.
    return p < end && p + 1 < end ? p + 1 : kNone;
}

// After name = value at p; nameBytes gets the length of the name.
size_t NestingWalk::AttributeEnd(size_t p, size_t& nameBytes) const
{
    const size_t name = SkipSpace(p);
    p = ReadName(name);
    if (p >= end)
        return kNone;
    nameBytes = p - name;
    p = SkipSpace(p);
    if (At(p) != '=')
        return kNone;
    p = SkipSpace(p + 1);
    if (p >= end)
        return kNone;
    if (At(p) == '"' || At(p) == '\'')
        return QuotedEnd(p + 1, At(p));
    for (; p < end && !IsSpace(At(p)) && At(p) != '/' && At(p) != '>'; ++p) {
        if (At(p) == '"' || At(p) == '\'')
            return kNone;
    }
    return p;
}

// After the start tag at p; hasContent is false for an empty-element tag.
// Every attribute the parser takes is counted, also when the tag then
// turns out to be broken: the parser has compared it by then.
size_t NestingWalk::ElementTagEnd(size_t p, bool& hasContent)
{
    long long attributes = 0;
    // The bytes of the names taken so far, each with the byte that ends it:
    // what comparing one more name with all of them reads at most.
    long long earlierNameBytes = 0;
    const auto count = [&]() {
        shape.mostAttributes = std::max(shape.mostAttributes, attributes);
        // Each attribute is compared with every earlier one of its element.
        shape.attributePairs += attributes * (attributes - 1) / 2;
    };
    p = ReadName(SkipSpace(p + 1));
    while (p < end) {
        p = SkipSpace(p);
        if (At(p) == '/') {
            count();
            hasContent = false;
            return At(p + 1) == '>' ? p + 2 : kNone;
        }
        if (At(p) == '>') {
            count();
            hasContent = true;
            return p + 1;
        }
        size_t nameBytes = 0;
        p = AttributeEnd(p, nameBytes);
        if (p != kNone) {
            ++attributes;
            shape.attributeNameBytesCompared += earlierNameBytes;
            earlierNameBytes += static_cast<long long>(nameBytes) + 1;
        }
    }
    count();
    return kNone;
}

// After the "<?xml" declaration at p. Its version, encoding and standalone
// values are read as attribute values (a '>' inside quotes doesn't end
// it); anything else runs to white space or '>'.
size_t NestingWalk::DeclarationEnd(size_t p) const
{
    p += 5;
    while (p < end) {
        if (At(p) == '>')
            return p + 1;
        p = SkipSpace(p);
        if (StartsWith(p, "version", true) || StartsWith(p, "encoding", true) || StartsWith(p, "standalone", true)) {
            size_t nameBytes = 0;
            p = AttributeEnd(p, nameBytes);
        } else {
            while (p < end && At(p) != '>' && !IsSpace(At(p)))
                ++p;
        }
    }
    return kNone;
}

size_t NestingWalk::PastNext(size_t from, const char* token) const
{
    const size_t at = t.find(token, from);
    return at == kNone || at >= end ? kNone : at + std::char_traits<char>::length(token);
}

NestingWalk::Node NestingWalk::Identify(size_t p) const
{
    if (StartsWith(p, "<?xml", true))
        return Node::Declaration;
    if (StartsWith(p, "<!--"))
        return Node::Comment;
    if (StartsWith(p, "<![CDATA["))
        return Node::CData;
    if (StartsWith(p, "<!"))
        return Node::Unknown;
    if (IsAlpha(At(p + 1)) || At(p + 1) == '_')
        return Node::Element;
    return Node::Unknown;
}

XmlShape NestingWalk::Measure()
{
    shape = XmlShape();
    int depth = 0;
    size_t p = 0;
    while (p != kNone) {
        // Each piece of markup is a step.
        if (WorkStopRequested())
            break;
        p = SkipSpace(p);
        if (p >= end)
            break;
        if (At(p) != '<') {
            // Outside every element the parser stops at text; inside one
            // the text runs to the next '<'.
            p = depth == 0 ? kNone : TextEnd(p);
            continue;
        }
        if (depth > 0 && StartsWith(p, "</")) {
            // The end tag of the open element: its name, white space, '>'.
            --depth;
            p = PastNext(p + 2, ">");
            continue;
        }
        switch (Identify(p)) {
        case Node::Element: {
            bool hasContent = false;
            p = ElementTagEnd(p, hasContent);
            if (p != kNone && hasContent)
                shape.depth = std::max(shape.depth, ++depth);
            break;
        }
        case Node::Declaration:
            p = DeclarationEnd(p);
            break;
        case Node::Comment:
            p = PastNext(p + 4, "-->");
            break;
        case Node::CData:
            p = PastNext(p + 9, "]]>");
            break;
        case Node::Unknown:
            p = PastNext(p + 1, ">");
            break;
        }
    }
    return shape;
}

} // namespace

XmlShape MeasureXml(const std::string& text)
{
    return NestingWalk(text).Measure();
}

int XmlNestingDepth(const std::string& text)
{
    return MeasureXml(text).depth;
}

size_t XmlStartTagEnd(const std::string& text, size_t textEnd, size_t at, bool& hasContent)
{
    hasContent = false;
    return NestingWalk(text, textEnd).ElementTagEnd(at, hasContent);
}
