/*
 * Reads through pread and tells one process-wide hook what came.
 */
#include "sound/FileReads.h"

#include <atomic>
#include <unistd.h>

namespace {

std::atomic<FileReadHook> gHook{nullptr};

} // namespace

ssize_t ReadFileAt(int fd, void* dst, size_t bytes, off_t offset)
{
    const ssize_t got = ::pread(fd, dst, bytes, offset);
    if (got > 0) {
        // Loaded once, so a hook cleared meanwhile by another thread isn't called as null.
        if (FileReadHook hook = gHook.load())
            hook(fd, offset, static_cast<size_t>(got));
    }
    return got;
}

void SetFileReadHook(FileReadHook hook)
{
    gHook = hook;
}
