#pragma once
// Small pieces shared by the puzzle kinds: the "img" picture elements they
// read, and the sound they play through the scene they belong to. (The
// 16-bit fields of their saved state are the save stream's.)
#include "engine/files/SaveStream.h"
#include "scene/objects/SoundObjects.h"

#include <cstdint>
#include <string>
#include <vector>

class TObject;
class TiXmlElement;

// The child elements of that name, in document order, at most a bound that
// no sensible room reaches.
std::vector<const TiXmlElement*> PictureElements(const TiXmlElement* element, const char* name = "img");

// Integers of a list attribute split at ','; a part that is not a number
// gives 0. At most the same bound of entries.
std::vector<int> IntList(const TiXmlElement* element, const char* name);

