#pragma once
// Font descriptor files read ahead of time: their text is split into
// commands and tokenized on worker threads while start-up loads other data,
// and reading the descriptor later (DescParserW::ReadFile) runs the
// prepared commands instead of reading the file again. Main thread only.
#include "gui/fonts/DescParser.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Reads these descriptor files (names through the file layer) and starts
// preparing each on a worker. A file that can't be read now is left to the
// reader, which then reads and logs it as usual.
void PrepareDescriptorFiles(const std::vector<std::string>& paths);
// Takes the prepared script of path, waiting for its worker; null when
// none was prepared (or it was taken already).
std::shared_ptr<const DescScript> TakePreparedDescriptor(const std::string& path);
// Waits for every descriptor being prepared and calls fn(path, script) for
// each that was not taken yet, in path order.
void ForEachPreparedDescriptor(const std::function<void(const std::string& path, const DescScript& script)>& fn);
// Forgets every prepared descriptor that was not taken.
void DropPreparedDescriptors();
