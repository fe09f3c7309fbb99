#pragma once
// Records shared by scene objects, game spaces and rooms: reaction targets,
// flag, state and tool-use entries, frame rectangles, the per-count step
// lists that hold them, and the mouse record handed to objects.
#include <cstddef>
#include <string>
#include <vector>

class TObject;
class TTool;

// Where a reaction points: space name, second (pocket) name, object name.
struct TReactionTarget
{
    std::string space;
    std::string second;
    std::string object;

    bool IsEmpty() const { return space.empty() && second.empty() && object.empty(); }
};

struct TFlagEntry
{
    std::string name;
    int number = 0;
    std::string text;
};

struct TStateEntry
{
    std::string key;
    std::string value;
};

// One use of a tool that an object waits for.
struct TToolUse
{
    std::string tool;
    std::string text;
    // 0 counted and reported, 1 "false", 2 any other text.
    int mode = 0;
    bool done = false;
    TObject* owner = nullptr; // not owned; null for after-event entries
};

// A texture part in texels.
struct TFrameRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The frames of a sheet cut in rows from its top-left corner. A frame's
// rectangle is computed from its index, so an object holds these few numbers
// whatever its frame count.
struct TFrameCuts
{
    int count = 0;
    int columns = 1;
    int frameW = 0;
    int frameH = 0;

    std::size_t size() const { return count > 0 ? static_cast<std::size_t>(count) : 0; }
    bool empty() const { return count <= 0; }
    // Frame i (0 <= i < count).
    TFrameRect operator[](std::size_t i) const
    {
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        return {column * frameW, row * frameH, column * frameW + frameW, row * frameH + frameH};
    }
};

// The hints an object shows while a given tool is held.
struct THintToolRecord
{
    std::string tool;
    std::vector<std::string> hints;
};

// One inner list per counted click, tool use, event or show; step i belongs
// to counter value i.
template <class T> using TStepList = std::vector<std::vector<T>>;
using TReactionList = TStepList<TReactionTarget>;
using TTaskList = TStepList<std::string>;
using TFlagList = TStepList<TFlagEntry>;
using TStateList = TStepList<TStateEntry>;
using TNameList = std::vector<std::string>;

// What an object's mouse operations receive.
struct TMouseRecord
{
    int x = 0;
    int y = 0;
    // 1 for a replayed press; hosts set it as they need.
    int press = 0;
    TTool* tool = nullptr; // not owned
    int reserved[4] = {0, 0, 0, 0};
};
