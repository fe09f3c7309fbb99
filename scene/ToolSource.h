#pragma once
// What a tool carries from the object that gave it: a places piece taken
// with its tool rides on the tool until the tool is used or takes another
// piece. Objects and hosts know tools by their names, and a host may hand
// out a tool of the name that no tool list holds, so what a tool carries is
// kept by the tool's name.
#include <memory>
#include <string>

class TToolSource
{
public:
    virtual ~TToolSource() = default;
    // The tool that carried the source let go of it (another tool may still
    // carry it: IsToolSourceCarried).
    virtual void PutDown() = 0;
};

// The tool of this name carries the source from now on; what it carried
// before is put down. The tool holds no share of it: a source that goes is
// carried no more.
void SetToolSource(const std::string& tool, const std::shared_ptr<TToolSource>& source);
// What the tool of this name carries; null when nothing.
TToolSource* ToolSource(const std::string& tool);
// The tool of this name was used: what it carried is put down.
void PutDownToolSource(const std::string& tool);
// Whether a tool of any name still carries the source.
bool IsToolSourceCarried(const TToolSource& source);
