#pragma once
// Small pieces shared by the puzzle kinds: 16-bit fields of their saved
// state, the "img" picture elements they read, and the sound they play
// through the scene they belong to.
#include "engine/SaveStream.h"
#include "scene/objects/SoundObjects.h"

#include <cstdint>
#include <string>
#include <vector>

class TObject;
class TiXmlElement;

template <class Buffer> void SaveInt16(Buffer& buffer, int value)
{
    const uint16_t bits = static_cast<uint16_t>(value);
    buffer.WriteByte(bits & 255u);
    buffer.WriteByte((bits >> 8) & 255u);
}

template <class Buffer> int LoadInt16(Buffer& buffer)
{
    const uint16_t low = static_cast<uint8_t>(buffer.ReadByte());
    const uint16_t high = static_cast<uint8_t>(buffer.ReadByte());
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// The child elements of that name, in document order, at most a bound that
// no sensible room reaches.
std::vector<const TiXmlElement*> PictureElements(const TiXmlElement* element, const char* name = "img");

// Integers of a list attribute split at ','; a part that is not a number
// gives 0. At most the same bound of entries.
std::vector<int> IntList(const TiXmlElement* element, const char* name);

