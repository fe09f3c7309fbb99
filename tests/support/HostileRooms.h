#pragma once
// Hostile numbers for room files: the extreme values a damaged or hostile
// room may carry, the numeric attributes every object kind, effector, room
// and pocket reads, and the rewriting of a shipped room so that one of them
// holds an extreme value. Shared by the room table test and the room
// mutation fuzzer.
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
class Tween;

// One extreme value: a name fit for a test name, and its text.
struct HostileNumber
{
    const char* label;
    const char* text;
};

// NaN, +-inf, +-1e308, 1e40, INT_MAX, INT_MIN, 2^24, 2^31, -1, 0 and a
// huge count.
const std::vector<HostileNumber>& HostileNumbers();

// What an attribute's text looks like: every '#' stands for the value
// ("#.#.#.#" for a rectangle, "#,#;#,#" for a point list).
struct HostileAttribute
{
    // Where the attribute sits below the element of the owner: "" the
    // element itself, else child element names joined by '/' (the first
    // child of each name; made when missing).
    std::string element;
    std::string name;
    std::string pattern = "#";
    // Attributes set together with it ("name=value"), so that it is read.
    std::string also;
};

// The owner of attributes in a template room: an object kind (its type
// string; "" is the plain object), or one of the owners "@room" (the room
// element), "@pocket" and "@effector" (found by "id", the pocket's or the
// effector's name).
struct HostileOwner
{
    std::string type;
    // The template room, relative to assets/.
    std::string room;
    // The object's id (empty: the first object of the type), or the
    // pocket's or effector's name.
    std::string id;
    std::vector<HostileAttribute> attributes;
};

// Every kind of the object factory with its own numeric attributes, the
// numeric attributes every object shares (on a plain object), the effector
// kinds, the repeater and the trajectory mover, the room and a pocket.
const std::vector<HostileOwner>& HostileOwners();

// The numeric attributes every object reads that decide where and how it is
// drawn (position, size, angle, scale, alpha, centre, clip rectangle).
const std::vector<HostileAttribute>& HostileGeometry();

// The pattern with every '#' replaced by the value.
std::string FillPattern(const std::string& pattern, const std::string& value);

// The owner's element in a parsed room (null when the room has none).
TiXmlElement* FindOwnerElement(TiXmlDocument& room, const HostileOwner& owner);

// Sets the attribute below the owner's element (making missing child
// elements), with its companions; false when the owner isn't there.
bool SetHostileAttribute(TiXmlElement* owner, const HostileAttribute& attribute, const std::string& value);

// The template room's text with the owner's attribute set to the value,
// keeping of the room's objects only those that matter to the owner (the
// top-level object holding it, the objects it names, the objects naming an
// effector); empty when the template can't be read or holds no such owner.
std::string HostileRoomText(const HostileOwner& owner, const HostileAttribute& attribute, const std::string& value);

// A saved position tween that had run -2,000 s of its 1 ms from `from`
// towards `to`: stepped as it is, its value leaves int's range.
void RunTweenBackwards(Tween& tween, float from, float to);
