/*
 * Keeps the log on a bare descriptor, where -1 means closed and makes Write fail.
 */
#include "engine/files/LogFile.h"

#include "engine/files/Files.h"

#include <cerrno>
#include <unistd.h>

bool TLogFile::Open(const std::string& path)
{
    Close();
    const std::string resolved = ResolvePath(path);
    if (resolved.empty())
        return false;
    mFd = OpenRegularFile(resolved, true);
    return mFd >= 0;
}

void TLogFile::Close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

bool TLogFile::Write(const std::string& text)
{
    if (mFd < 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        // Continues after a partial write: with 60 of 100 bytes taken, the next pass offers 40. A
        // call interrupted by a signal is repeated.
        const ssize_t written = ::write(mFd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}
