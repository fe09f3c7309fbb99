#pragma once
// Parsing a document a node at a time, for work that answers to a stop
// (engine/work/WorkStop.h): TinyXML parses a whole document in one call, so a
// large file would hold a stop for as long as it takes. Here every element
// with content has its start tag, and then each of its children, parsed by
// TinyXML's own node parsers one at a time, with a step between two nodes;
// the tree, the errors and their rows come out as TinyXML's whole-document
// parse gives them. Only the nodes' own rows and columns (TiXmlBase::Row,
// Column) are not kept: TinyXML counts them with a cursor of its own that
// only its document parse holds.
#include <cstddef>
#include <string>

class TiXmlDocument;

enum class XmlStepsEnd { Parsed, Failed, Stopped };

struct XmlStepsOutcome
{
    XmlStepsEnd end = XmlStepsEnd::Parsed;
    // Failed: TinyXML's description and row (as TiXmlDocument::ErrorRow
    // gives them); the document holds the same error, at no row.
    std::string error;
    int errorRow = 0;
};

// Parses text (its first zero byte at textEnd, with at least four more zero
// bytes after it) into doc as TiXmlDocument::Parse would in UTF-8. A step
// that answers the stop ends it: Stopped, doc emptied.
XmlStepsOutcome ParseXmlInSteps(TiXmlDocument& doc, const std::string& text, size_t textEnd);

// Where the start tag at `at` (its '<') ends as the parser reads it: past
// its '>' (hasContent) or its "/>", or npos where the parser stops in it.
// Reads the text up to textEnd.
size_t XmlStartTagEnd(const std::string& text, size_t textEnd, size_t at, bool& hasContent);
