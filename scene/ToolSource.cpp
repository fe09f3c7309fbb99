/*
 * Keeps one map from tool name to a weak reference, whose entry can outlast its source until a
 * lookup, a put-down or a new source removes it.
 */
#include "scene/ToolSource.h"

#include <map>

namespace {

std::map<std::string, std::weak_ptr<TToolSource>>& Sources()
{
    static std::map<std::string, std::weak_ptr<TToolSource>> sources;
    return sources;
}

} // namespace

void SetToolSource(const std::string& tool, const std::shared_ptr<TToolSource>& source)
{
    // Runs for a null source too, which therefore just empties the tool's entry.
    PutDownToolSource(tool);
    if (source)
        Sources()[tool] = source;
}

TToolSource* ToolSource(const std::string& tool)
{
    auto& sources = Sources();
    const auto at = sources.find(tool);
    if (at == sources.end())
        return nullptr;
    const std::shared_ptr<TToolSource> source = at->second.lock();
    if (!source)
        sources.erase(at);
    return source.get();
}

void PutDownToolSource(const std::string& tool)
{
    auto& sources = Sources();
    const auto at = sources.find(tool);
    if (at == sources.end())
        return;
    // The lock keeps the source alive through PutDown. The entry goes first, so
    // IsToolSourceCarried, asked from inside PutDown, no longer counts this tool.
    const std::shared_ptr<TToolSource> source = at->second.lock();
    sources.erase(at);
    if (source)
        source->PutDown();
}

bool IsToolSourceCarried(const TToolSource& source)
{
    for (const auto& [tool, carried] : Sources()) {
        (void)tool;
        // An expired entry locks to null, which can't equal the address of a source.
        if (const std::shared_ptr<TToolSource> held = carried.lock(); held.get() == &source)
            return true;
    }
    return false;
}
