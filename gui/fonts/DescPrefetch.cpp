#include "gui/fonts/DescPrefetch.h"

#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/work/ThreadStart.h"
#include "engine/work/WorkerWait.h"

#include <future>
#include <map>
#include <memory>

namespace {

// Main thread only: the workers touch nothing but their own text.
std::map<std::string, std::shared_future<std::shared_ptr<const DescScript>>>& Prepared()
{
    static std::map<std::string, std::shared_future<std::shared_ptr<const DescScript>>> prepared;
    return prepared;
}

} // namespace

void PrepareDescriptorFiles(const std::vector<std::string>& paths)
{
    auto& table = Prepared();
    for (const std::string& path : paths) {
        if (path.empty() || table.count(path))
            continue;
        std::string bytes;
        {
            // A refusal is logged when the reader reads the file itself.
            std::vector<std::string> quiet;
            TLogCapture capture(quiet);
            if (!ReadWholeFile(path, bytes))
                continue;
        }
        std::future<std::shared_ptr<const DescScript>> prepared =
            StartAsync("reading font descriptors ahead", "each descriptor is read as its font is loaded", [text = std::move(bytes)] {
                return std::shared_ptr<const DescScript>(std::make_shared<DescScript>(DescParserW::PrepareScript(text)));
            });
        // Without a thread the reader reads the file itself.
        if (!prepared.valid())
            return;
        table.emplace(path, prepared.share());
    }
}

std::shared_ptr<const DescScript> TakePreparedDescriptor(const std::string& path)
{
    auto& table = Prepared();
    auto it = table.find(path);
    if (it == table.end())
        return nullptr;
    if (!WaitUnlessQuit(it->second)) {
        // The game is quitting: the worker is left to itself.
        AbandonWorker(std::move(it->second));
        table.erase(it);
        return nullptr;
    }
    std::shared_ptr<const DescScript> script = it->second.get();
    table.erase(it);
    return script;
}

void ForEachPreparedDescriptor(const std::function<void(const std::string& path, const DescScript& script)>& fn)
{
    for (auto& [path, pending] : Prepared())
        if (WaitUnlessQuit(pending))
            if (const std::shared_ptr<const DescScript>& script = pending.get())
                fn(path, *script);
}

void DropPreparedDescriptors()
{
    // Letting go of a descriptor still being split would wait for it.
    for (auto& [path, pending] : Prepared())
        if (!WaitUnlessQuit(pending))
            AbandonWorker(std::move(pending));
    Prepared().clear();
}
