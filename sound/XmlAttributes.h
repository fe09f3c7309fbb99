#pragma once
// Typed attribute readers with defaults for the sound description elements.
#include <string>

class TiXmlElement;

std::string XmlAttrString(const TiXmlElement* element, const char* name, const std::string& fallback);
int XmlAttrInt(const TiXmlElement* element, const char* name, int fallback);
float XmlAttrFloat(const TiXmlElement* element, const char* name, float fallback);
// "true"/"false", "yes"/"no" or a number (non-zero is true).
bool XmlAttrBool(const TiXmlElement* element, const char* name, bool fallback);
