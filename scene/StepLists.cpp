/*
 * Turns the text of scene attributes into step lists, tool uses and frame layouts. The four list
 * parsers share ParseSteps, which cuts the text and hands each entry to a maker function, the one
 * thing that differs between them. An entry whose parts do not fit still yields an element, so
 * those after it keep their places. The two tool-use parsers work apart from this and add to out
 * without clearing it.
 */
#include "scene/StepLists.h"

#include "engine/files/Log.h"
#include "engine/text/StringUtils.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Cuts text at ";" into steps and each step at "," into entries.
std::vector<std::vector<std::string>> SplitSteps(const std::string& text)
{
    std::vector<std::vector<std::string>> steps;
    std::vector<std::string> stepTexts;
    SplitString(text.c_str(), ';', stepTexts);
    steps.reserve(stepTexts.size());
    for (const std::string& stepText : stepTexts) {
        std::vector<std::string> entries;
        SplitString(stepText.c_str(), ',', entries);
        // A step such as "," has no entries left but still becomes a step: "a;,;b" gives three,
        // the middle one empty.
        steps.push_back(std::move(entries));
    }
    return steps;
}

std::vector<std::string> Parts(const std::string& entry)
{
    std::vector<std::string> parts;
    SplitString(entry.c_str(), '.', parts);
    return parts;
}

// The last part is the object whatever the count: "hall.box" fills space and object,
// "hall.desk.box" also second. More than three parts leave the target at its defaults.
TReactionTarget MakeTarget(const std::vector<std::string>& parts)
{
    TReactionTarget target;
    if (parts.size() == 1) {
        target.object = parts[0];
    } else if (parts.size() == 2) {
        target.space = parts[0];
        target.object = parts[1];
    } else if (parts.size() == 3) {
        target.space = parts[0];
        target.second = parts[1];
        target.object = parts[2];
    }
    return target;
}

TFlagEntry MakeFlag(const std::vector<std::string>& parts)
{
    TFlagEntry flag;
    if (parts.size() == 1) {
        flag.name = parts[0];
    } else if (parts.size() == 2) {
        flag.name = parts[0];
        // Two parts are told apart by atoi: "door.2" sets number 2, while "door.open" and "door.0"
        // both convert to 0 and go to text. "door.3x" becomes number 3 and the x is lost.
        const int number = std::atoi(parts[1].c_str());
        if (number != 0)
            flag.number = number;
        else
            flag.text = parts[1];
    } else if (parts.size() == 3) {
        flag.name = parts[0];
        flag.number = std::atoi(parts[1].c_str());
        flag.text = parts[2];
    }
    return flag;
}

TStateEntry MakeState(const std::vector<std::string>& parts)
{
    TStateEntry state;
    if (parts.size() == 2) {
        state.key = parts[0];
        state.value = parts[1];
    }
    return state;
}

template <class T, class Make> void ParseSteps(const std::string& text, TStepList<T>& out, Make make)
{
    out.clear();
    // An empty step counts as one entry, so a list of empty steps is bounded too.
    size_t total = 0;
    bool cut = false;
    for (const std::vector<std::string>& entries : SplitSteps(text)) {
        if (total >= kMaxStepListEntries) {
            cut = true;
            break;
        }
        // total is below the limit here, so the subtraction cannot wrap. With 1000 entries held, a
        // step of 30 gives 24, and cut is set for the log.
        const size_t taken = std::min(entries.size(), kMaxStepListEntries - total);
        cut = cut || taken < entries.size();
        std::vector<T> step;
        step.reserve(taken);
        for (size_t i = 0; i < taken; ++i)
            step.push_back(make(entries[i]));
        out.push_back(std::move(step));
        total += std::max<size_t>(taken, 1);
    }
    if (cut)
        TLog::Instance()->Printf("list \"%.40s...\": more than %d entries, the rest are left out", text.c_str(),
                                 static_cast<int>(kMaxStepListEntries));
}

} // namespace

void ParseReactionList(const std::string& text, TReactionList& out)
{
    ParseSteps(text, out, [](const std::string& entry) { return MakeTarget(Parts(entry)); });
}

void ParseTaskList(const std::string& text, TTaskList& out)
{
    // Entries stay whole, so a dot in one is kept.
    ParseSteps(text, out, [](const std::string& entry) { return entry; });
}

void ParseFlagList(const std::string& text, TFlagList& out)
{
    ParseSteps(text, out, [](const std::string& entry) { return MakeFlag(Parts(entry)); });
}

void ParseStateList(const std::string& text, TStateList& out)
{
    ParseSteps(text, out, [](const std::string& entry) { return MakeState(Parts(entry)); });
}

void ParseToolUses(const std::string& text, TObject* owner, std::vector<TToolUse>& out)
{
    std::vector<std::string> entries;
    SplitString(text.c_str(), ';', entries);
    for (const std::string& entry : entries) {
        std::vector<std::string> parts;
        SplitString(entry.c_str(), ',', parts);
        if (parts.empty())
            continue;
        TToolUse use;
        use.tool = parts[0];
        // A missing mode counts as "true". Because empty pieces are dropped, "key,,note" has two
        // parts: "note" is then read as the mode and gives 2, and text stays unset.
        if (parts.size() < 2 || parts[1] == "true")
            use.mode = 0;
        else if (parts[1] == "false")
            use.mode = 1;
        else
            use.mode = 2;
        if (parts.size() >= 3)
            use.text = parts[2];
        use.owner = owner;
        out.push_back(std::move(use));
    }
}

void ParseToolUsesAfterEvent(const std::string& text, std::vector<TToolUse>& out)
{
    std::vector<std::string> entries;
    SplitString(text.c_str(), ';', entries);
    for (const std::string& entry : entries) {
        std::vector<std::string> parts;
        SplitString(entry.c_str(), ',', parts);
        if (parts.size() != 2)
            continue;
        TToolUse use;
        use.tool = parts[0];
        // The numbers are not those of ParseToolUses: here "true" gives 1 and any other word 0.
        use.mode = parts[1] == "true" ? 1 : 0;
        out.push_back(std::move(use));
    }
}

TFrameCuts CutFrames(int frameW, int frameH, int frames, int textureW)
{
    TFrameCuts cuts;
    if (frames <= 0 || frameW <= 0 || frameH <= 0 || textureW < frameW)
        return cuts;
    // A sheet has at most as many frames as fit in a generous texture.
    constexpr int kMaxFrames = 4096;
    cuts.count = frames < kMaxFrames ? frames : kMaxFrames;
    // Whole frames only: a texture 1000 wide with frames 300 wide has 3 columns. The check above
    // keeps this at 1 or more.
    cuts.columns = textureW / frameW;
    cuts.frameW = frameW;
    cuts.frameH = frameH;
    return cuts;
}
