// TinyXML's document parse, taken a node at a time. Its own node parsers
// (TiXmlElement::Parse and the others) read each node; what the document's
// parse and TiXmlElement's reading of an element's content do between the
// nodes is done here the same way: which kind of node starts where
// (TiXmlNode::Identify), text that is only white space dropped, the end tag
// checked, each error set where TinyXML sets it. An element with content
// has its start tag read on its own, made an empty-element tag; the walk
// that measures the text before parsing tells where that tag ends, and an
// element whose start tag TinyXML reads otherwise is parsed whole.
//
// TinyXML stamps an error with its row from the cursor of its document
// parse, which its node parsers only get from that parse. An error is
// placed the same way here: the cursor moves over the text in steps of its
// own, a character at a time from the first byte, so the row where it
// reaches a node's start plus the row a document parse of that node alone
// gives its error is the row the whole document's parse gives it.
#include "engine/files/XmlSteps.h"

#include "engine/work/WorkStop.h"

#include <tinyxml.h>

namespace {

constexpr TiXmlEncoding kEncoding = TIXML_ENCODING_UTF8;
// A walk over this many bytes is a step of its own.
constexpr size_t kCursorBytesPerStep = 1 << 16;
// The lead byte of the byte-order marks TinyXML's cursor steps over whole.
constexpr unsigned char kMarkLead = 0xEF;

// TinyXML's readers of markup, which it keeps for its own nodes.
struct Markup : TiXmlBase
{
    using TiXmlBase::IsAlpha;
    using TiXmlBase::IsWhiteSpace;
    using TiXmlBase::SkipWhiteSpace;
    using TiXmlBase::StringEqual;
};

// As TiXmlText's own test: nothing but white space.
bool Blank(const TiXmlText& text)
{
    for (const char c : text.ValueStr()) {
        if (!Markup::IsWhiteSpace(c))
            return false;
    }
    return true;
}

class SteppedParse
{
public:
    SteppedParse(TiXmlDocument& doc, const std::string& text, size_t textEnd)
        : mDoc(doc), mText(text), mBase(text.c_str()), mEnd(textEnd)
    {
    }

    XmlStepsOutcome Run();

private:
    enum class Halt { None, Stopped, Failed };

    // One step: true (and halted) when the work is to stop.
    bool Stopped();
    bool Halted() const { return mHalt != Halt::None; }
    // The node that starts at p, not yet parsed; null where none does.
    TiXmlNode* Identify(const char* p) const;
    // Each parses the node linked last to parent from p and answers where
    // it ended; null when it failed or the parse halted.
    const char* ParseNode(TiXmlNode* parent, TiXmlNode* node, const char* p);
    const char* ParseElement(TiXmlNode* parent, TiXmlElement* element, const char* p);
    // The content of an element after its start tag, up to its end tag.
    const char* ParseContent(TiXmlElement* element, const char* p);
    const char* ParseEndTag(const TiXmlElement* element, const char* p);
    // A node TinyXML parsed from start set the document's error.
    void NodeFailed(const char* start);
    // An error of the document's own reading, placed at `at` (null: at no
    // row).
    void Fail(int error, const char* at);

    XmlStepsOutcome Finish();
    // TinyXML's error row (ErrorRow) of the error that stopped the parse.
    int ErrorRow(std::string& description);
    // The row (from 0) of TinyXML's cursor when it first stands on pos or
    // past it; onWalk tells whether it stood on pos itself.
    int CursorRow(size_t pos, bool& onWalk);
    // The whole document parsed again in one piece, for its error.
    int WholeParseErrorRow(std::string& description) const;

    TiXmlDocument& mDoc;
    const std::string& mText;
    const char* const mBase;
    const size_t mEnd;
    Halt mHalt = Halt::None;
    // Where the error arose: in the node TinyXML parsed from mFailedNode,
    // else at mFailedAt.
    const char* mFailedNode = nullptr;
    const char* mFailedAt = nullptr;
};

bool SteppedParse::Stopped()
{
    if (!WorkStopRequested())
        return false;
    mHalt = Halt::Stopped;
    return true;
}

TiXmlNode* SteppedParse::Identify(const char* p) const
{
    p = Markup::SkipWhiteSpace(p, kEncoding);
    if (!p || *p != '<')
        return nullptr;
    if (Markup::StringEqual(p, "<?xml", true, kEncoding))
        return new TiXmlDeclaration();
    if (Markup::StringEqual(p, "<!--", false, kEncoding))
        return new TiXmlComment();
    if (Markup::StringEqual(p, "<![CDATA[", false, kEncoding)) {
        auto* text = new TiXmlText("");
        text->SetCDATA(true);
        return text;
    }
    if (Markup::StringEqual(p, "<!", false, kEncoding))
        return new TiXmlUnknown();
    if (Markup::IsAlpha(static_cast<unsigned char>(p[1]), kEncoding) || p[1] == '_')
        return new TiXmlElement("");
    return new TiXmlUnknown();
}

const char* SteppedParse::ParseNode(TiXmlNode* parent, TiXmlNode* node, const char* p)
{
    if (TiXmlElement* element = node->ToElement())
        return ParseElement(parent, element, p);
    const char* next = node->Parse(p, nullptr, kEncoding);
    if (mDoc.Error())
        NodeFailed(p);
    return next;
}

const char* SteppedParse::ParseElement(TiXmlNode* parent, TiXmlElement* element, const char* p)
{
    bool hasContent = false;
    const size_t at = static_cast<size_t>(p - mBase);
    const size_t tagEnd = XmlStartTagEnd(mText, mEnd, at, hasContent);
    if (tagEnd != std::string::npos && hasContent && tagEnd > at + 1 && mBase[tagEnd - 1] == '>') {
        // The start tag on its own, with the zero bytes the parser may step
        // into after a broken character.
        std::string tag(p, tagEnd - 1 - at);
        tag += "/>";
        const size_t tagLength = tag.size();
        tag.append(4, '\0');
        const char* read = element->Parse(tag.c_str(), nullptr, kEncoding);
        if (!mDoc.Error() && read == tag.c_str() + tagLength) {
            const char* next = ParseContent(element, mBase + tagEnd);
            return Halted() ? nullptr : ParseEndTag(element, next);
        }
        // TinyXML reads the tag otherwise than the walk did: the element
        // is read whole, by a new node where the tag's went.
        mDoc.ClearError();
        parent->RemoveChild(element);
        element = new TiXmlElement("");
        parent->LinkEndChild(element);
    }
    const char* next = element->Parse(p, nullptr, kEncoding);
    if (mDoc.Error())
        NodeFailed(p);
    return next;
}

const char* SteppedParse::ParseContent(TiXmlElement* element, const char* p)
{
    const char* withSpace = p;
    p = Markup::SkipWhiteSpace(p, kEncoding);
    while (p && *p) {
        if (Stopped())
            return nullptr;
        if (*p != '<') {
            // Text has no parent while it is read, so it sets no error.
            auto* text = new TiXmlText("");
            p = text->Parse(TiXmlBase::IsWhiteSpaceCondensed() ? p : withSpace, nullptr, kEncoding);
            if (Blank(*text))
                delete text;
            else
                element->LinkEndChild(text);
        } else {
            if (Markup::StringEqual(p, "</", false, kEncoding))
                return p;
            TiXmlNode* node = Identify(p);
            if (!node)
                return nullptr;
            element->LinkEndChild(node);
            p = ParseNode(element, node, p);
            if (Halted())
                return nullptr;
        }
        withSpace = p;
        p = Markup::SkipWhiteSpace(p, kEncoding);
    }
    if (!p)
        Fail(TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE, nullptr);
    return p;
}

const char* SteppedParse::ParseEndTag(const TiXmlElement* element, const char* p)
{
    if (!p || !*p) {
        Fail(TiXmlBase::TIXML_ERROR_READING_END_TAG, p);
        return nullptr;
    }
    const std::string endTag = "</" + element->ValueStr();
    if (Markup::StringEqual(p, endTag.c_str(), false, kEncoding)) {
        p = Markup::SkipWhiteSpace(p + endTag.size(), kEncoding);
        if (p && *p == '>')
            return p + 1;
    }
    Fail(TiXmlBase::TIXML_ERROR_READING_END_TAG, p);
    return nullptr;
}

void SteppedParse::NodeFailed(const char* start)
{
    mHalt = Halt::Failed;
    mFailedNode = start;
}

void SteppedParse::Fail(int error, const char* at)
{
    mDoc.SetError(error, at, nullptr, kEncoding);
    mHalt = Halt::Failed;
    mFailedAt = at;
}

XmlStepsOutcome SteppedParse::Run()
{
    mDoc.ClearError();
    const char* p = mBase;
    if (!*p) {
        Fail(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr);
        return Finish();
    }
    p = Markup::SkipWhiteSpace(p, kEncoding);
    while (p && *p) {
        if (Stopped())
            break;
        TiXmlNode* node = Identify(p);
        if (!node)
            break;
        mDoc.LinkEndChild(node);
        p = ParseNode(&mDoc, node, p);
        if (Halted())
            break;
        p = Markup::SkipWhiteSpace(p, kEncoding);
    }
    if (!Halted() && !mDoc.FirstChild())
        Fail(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr);
    return Finish();
}

XmlStepsOutcome SteppedParse::Finish()
{
    XmlStepsOutcome outcome;
    if (mHalt != Halt::Stopped && mDoc.Error()) {
        outcome.end = XmlStepsEnd::Failed;
        outcome.errorRow = ErrorRow(outcome.error);
    }
    if (mHalt == Halt::Stopped) {
        mDoc.Clear();
        mDoc.ClearError();
        outcome = XmlStepsOutcome();
        outcome.end = XmlStepsEnd::Stopped;
    }
    return outcome;
}

int SteppedParse::ErrorRow(std::string& description)
{
    description = mDoc.ErrorDesc() ? mDoc.ErrorDesc() : "";
    // Without a tab size TinyXML keeps no rows; an error past the text was
    // stamped (or not) by a cursor that stepped into the zero bytes after
    // it. Both are left to TinyXML.
    if (mDoc.TabSize() < 1 || mHalt != Halt::Failed)
        return WholeParseErrorRow(description);
    if (!mFailedNode) {
        if (!mFailedAt)
            return 0;
        const size_t at = static_cast<size_t>(mFailedAt - mBase);
        if (at > mEnd)
            return WholeParseErrorRow(description);
        bool onWalk = false;
        return CursorRow(at, onWalk) + 1;
    }
    bool onWalk = false;
    const int before = CursorRow(static_cast<size_t>(mFailedNode - mBase), onWalk);
    if (mHalt == Halt::Stopped)
        return 0;
    // The cursor steps over a whole character at a time: where it stepped
    // over the node's start, it stands elsewhere in the node than a
    // cursor starting there.
    if (!onWalk)
        return WholeParseErrorRow(description);
    TiXmlDocument node;
    node.SetTabSize(mDoc.TabSize());
    node.Parse(mFailedNode, nullptr, kEncoding);
    if (!node.Error() || node.ErrorId() != mDoc.ErrorId())
        return WholeParseErrorRow(description);
    return node.ErrorRow() == 0 ? 0 : before + node.ErrorRow();
}

int SteppedParse::CursorRow(size_t pos, bool& onWalk)
{
    // TiXmlParsingData::Stamp's steps.
    const auto* u = reinterpret_cast<const unsigned char*>(mBase);
    size_t q = 0;
    int row = 0;
    onWalk = false;
    for (size_t steps = 1; q < pos; ++steps) {
        if (steps % kCursorBytesPerStep == 0 && Stopped())
            return 0;
        const unsigned char c = u[q];
        if (c == 0)
            return row;
        if (c == '\r' || c == '\n') {
            ++row;
            ++q;
            if (u[q] == (c == '\r' ? '\n' : '\r'))
                ++q;
        } else if (c == kMarkLead) {
            q += u[q + 1] && u[q + 2] ? 3 : 1;
        } else {
            const int length = TiXmlBase::utf8ByteTable[c];
            q += length == 0 ? 1 : static_cast<size_t>(length);
        }
    }
    onWalk = q == pos;
    return row;
}

int SteppedParse::WholeParseErrorRow(std::string& description) const
{
    TiXmlDocument whole;
    whole.SetTabSize(mDoc.TabSize());
    whole.Parse(mBase, nullptr, kEncoding);
    if (whole.Error() && whole.ErrorDesc())
        description = whole.ErrorDesc();
    return whole.ErrorRow();
}

} // namespace

XmlStepsOutcome ParseXmlInSteps(TiXmlDocument& doc, const std::string& text, size_t textEnd)
{
    return SteppedParse(doc, text, textEnd).Run();
}
