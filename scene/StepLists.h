#pragma once
// The text syntaxes of scene attributes: ";" separates count steps, ","
// entries and "." the parts of an entry. Pieces are trimmed and empty pieces
// dropped, so ";;" or a trailing separator add nothing.
#include "scene/SceneTypes.h"

#include <cstddef>
#include <string>

// Entries one list holds, all its steps together; the rest is logged and
// left out.
constexpr size_t kMaxStepListEntries = 1024;

// Each parser replaces out with the parsed list; an empty text gives an
// empty list.
void ParseReactionList(const std::string& text, TReactionList& out);
void ParseTaskList(const std::string& text, TTaskList& out);
void ParseFlagList(const std::string& text, TFlagList& out);
void ParseStateList(const std::string& text, TStateList& out);

// "tool[,mode[,text]];..." appended to out, each entry owned by owner.
void ParseToolUses(const std::string& text, TObject* owner, std::vector<TToolUse>& out);
// "tool,true|false;..." appended to out; entries not of two parts are skipped.
void ParseToolUsesAfterEvent(const std::string& text, std::vector<TToolUse>& out);

// Frame rectangles of a sheet of frameW x frameH frames laid out in rows on
// a texture textureW wide. Empty when any size is not positive or the
// texture is narrower than one frame.
TFrameCuts CutFrames(int frameW, int frameH, int frames, int textureW);
