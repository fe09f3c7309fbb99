/*
 * Reads one attribute of an XML element as a typed value, giving the caller's fallback when the
 * element is null or the attribute is missing or unusable.
 */
#include "sound/XmlAttributes.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <strings.h>

std::string XmlAttrString(const TiXmlElement* element, const char* name, const std::string& fallback)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    // An attribute present but empty gives an empty string, not the fallback.
    return value ? std::string(value) : fallback;
}

int XmlAttrInt(const TiXmlElement* element, const char* name, int fallback)
{
    int value = 0;
    if (element && element->QueryIntAttribute(name, &value) == TIXML_SUCCESS)
        return value;
    return fallback;
}

float XmlAttrFloat(const TiXmlElement* element, const char* name, float fallback)
{
    float value = 0.0f;
    // Scanning accepts "inf" and "nan" as numbers, so isfinite turns those into the fallback.
    if (element && element->QueryFloatAttribute(name, &value) == TIXML_SUCCESS && std::isfinite(value))
        return value;
    return fallback;
}

bool XmlAttrBool(const TiXmlElement* element, const char* name, bool fallback)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    if (!value || !*value)
        return fallback;
    if (strcasecmp(value, "true") == 0 || strcasecmp(value, "yes") == 0)
        return true;
    if (strcasecmp(value, "false") == 0 || strcasecmp(value, "no") == 0)
        return false;
    // "2" is true; a word without leading digits gives 0, so false rather than the fallback.
    return std::atoi(value) != 0;
}
