/*
 * Repeated child elements and comma-separated integers are read from XML here, with both results
 * capped at 1024 entries so that a damaged file cannot grow them without limit.
 */
#include "scene/objects/PuzzleState.h"

#include "engine/files/Xml.h"
#include "scene/GameSpace.h"
#include "scene/Object.h"

#include <cstdlib>
#include <tinyxml.h>

namespace {

// Pictures, wheels and list entries a single puzzle object may read.
constexpr std::size_t kMaxPuzzleItems = 1024;

} // namespace

std::vector<const TiXmlElement*> PictureElements(const TiXmlElement* element, const char* name)
{
    std::vector<const TiXmlElement*> out;
    if (!element)
        return out;
    // The pointers belong to the XML document and are good only while it lives.
    for (const TiXmlElement* child = element->FirstChildElement(name); child && out.size() < kMaxPuzzleItems;
         child = child->NextSiblingElement(name))
        out.push_back(child);
    return out;
}

std::vector<int> IntList(const TiXmlElement* element, const char* name)
{
    std::vector<std::string> parts;
    XmlGetList(element, name, ',', parts);
    std::vector<int> out;
    for (const std::string& part : parts) {
        if (out.size() >= kMaxPuzzleItems)
            break;
        // Parsing stops at the first character that is not a digit: "12x" gives 12 and "x" gives
        // 0. The entry is kept even then, so later values hold their positions.
        out.push_back(static_cast<int>(std::strtol(part.c_str(), nullptr, 10)));
    }
    return out;
}


