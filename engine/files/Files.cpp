/*
 * Turns names of the path scheme into real paths and does file access on them. An empty result
 * from ResolvePath means refused, and the functions that open, check or delete stop there. Opening
 * runs from ResolvePath through OpenRegularFile to KeepIfRegularFile, and TFile then wraps the
 * descriptor in a shared stdio stream. FileExists and RemoveFile turn to the save writer before
 * they touch the disk.
 */
#include "engine/files/Files.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "engine/files/SaveWriter.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsSafeRelativeName(const std::string& name)
{
    // An empty name passes, so "user:" alone resolves to the user folder plus "/". Opening that
    // still fails, since a folder is no regular file.
    if (name.empty())
        return true;
    if (name[0] == '/' || name[0] == '\\')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        // Whole components are compared: "a/../b" is refused at its second component, while "a..b"
        // passes.
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string ResolvePath(const std::string& path)
{
    static const std::string kUser = "user:";
    if (path.compare(0, kUser.size(), kUser) == 0) {
        const std::string rest = path.substr(kUser.size());
        if (!IsSafeRelativeName(rest)) {
            TLog::Instance()->Printf("refused path %s", path.c_str());
            return std::string();
        }
        // Without a user folder (refused or unknown, logged once) nothing
        // of the player's is read or written.
        const std::string folder = TPlatform::Instance()->GetUserFolder();
        return folder.empty() ? std::string() : folder + "/" + rest;
    }
    if (!IsSafeRelativeName(path)) {
        TLog::Instance()->Printf("refused path %s", path.c_str());
        return std::string();
    }
    // A match anywhere counts, not just at the front: "mods/assets/a.png" stays as it is, "a.png"
    // becomes "assets/a.png".
    if (path.find("assets/") != std::string::npos)
        return path;
    return "assets/" + path;
}

int OpenRegularFile(const std::string& resolved, bool write)
{
    if (resolved.empty())
        return -1;
    // Without O_NONBLOCK opening a FIFO would wait for a writer (or reader).
    const int flags = write ? O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW : O_RDONLY;
    return KeepIfRegularFile(::open(resolved.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644));
}

int KeepIfRegularFile(int fd)
{
    // Returns before any other call, so errno still tells why the open failed.
    if (fd < 0)
        return -1;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after close, which could overwrite errno; TFile::Open tests for this value.
        errno = ENOTSUP;
        return -1;
    }
    // O_NONBLOCK was wanted for the open alone; the other status flags are kept.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

void LogNotRegularFile(const std::string& path)
{
    TLog::Instance()->Printf("refused %s: not a regular file", path.c_str());
}

bool FileExists(const std::string& path)
{
    WaitForSaveOf(path);
    const std::string resolved = ResolvePath(path);
    if (resolved.empty())
        return false;
    struct stat info{};
    // stat follows links, so a link to a regular file counts as existing.
    if (::stat(resolved.c_str(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        LogNotRegularFile(path);
        return false;
    }
    return ::access(resolved.c_str(), R_OK) == 0;
}

bool RemoveFile(const std::string& path)
{
    // Cancelled before the delete, because a save written afterwards would bring the file back.
    CancelSaveOf(path);
    ForgetSaveFailureOf(path);
    const std::string resolved = ResolvePath(path);
    if (!resolved.empty())
        std::remove(resolved.c_str());
    return true;
}

TFile::TFile(const std::string& path, const char* mode)
{
    // A null or empty mode opens for writing, which truncates the file; "r+" opens for reading
    // only.
    OpenFile(path, !(mode && mode[0] == 'r'));
}

bool TFile::Open(const std::string& path, bool write)
{
    mWrite = write;
    mName = ResolvePath(path);
    if (mName.empty())
        return false;
    const int fd = OpenRegularFile(mName, write);
    if (fd < 0) {
        // The log opens its own file through here and can't log about it.
        if (!write && errno == ENOTSUP)
            LogNotRegularFile(path);
        return false;
    }
    FILE* f = ::fdopen(fd, write ? "wb" : "rb");
    // fdopen takes over the descriptor only when it succeeds, so here it must be closed by hand.
    if (!f) {
        ::close(fd);
        return false;
    }
    mStream.reset(f, [](FILE* s) { std::fclose(s); });
    return true;
}

bool TFile::OpenFile(const std::string& path, bool write)
{
    // Open leaves an earlier stream in place when it fails. Without this Close, IsOpen would then
    // answer for the old file.
    Close();
    Open(path, write);
    if (!IsOpen())
        mName.clear();
    return IsOpen();
}

void TFile::Close()
{
    mStream.reset();
    mName.clear();
}

int TFile::Size() const
{
    if (!IsOpen())
        return -1;
    struct stat info{};
    // Counts what the file itself holds: bytes still in the stdio buffer are missing until Flush.
    // A length that doesn't fit the int result also gives -1.
    if (::fstat(::fileno(mStream.get()), &info) != 0 || info.st_size > INT32_MAX)
        return -1;
    return static_cast<int>(info.st_size);
}

int TFile::Read(void* buffer, size_t size)
{
    if (!IsOpen())
        return -1;
    // fread answers 0 for a zero size, which would look like a short read.
    if (size == 0)
        return 1;
    // Asks for one item of size bytes, so 7 bytes left of 10 wanted gives 0, though the buffer may
    // be partly filled.
    return std::fread(buffer, size, 1, mStream.get()) == 1 ? 1 : 0;
}

bool TFile::Write(const void* buffer, size_t size)
{
    if (!IsOpen())
        return false;
    if (size == 0)
        return true;
    return std::fwrite(buffer, size, 1, mStream.get()) == 1;
}

bool TFile::Flush()
{
    // Write may only have filled the stdio buffer, so a full disk can show here first.
    return IsOpen() && std::fflush(mStream.get()) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& out, bool* opened)
{
    out.clear();
    TFile file;
    const bool open = file.OpenFile(path, false);
    // Set before the size checks, so a caller can tell a file that can't be opened from one
    // refused or not read whole.
    if (opened)
        *opened = open;
    if (!open)
        return false;
    const int size = file.Size();
    if (size < 0)
        return false;
    if (size > kMaxWholeFileBytes) {
        TLog::Instance()->Printf("refused %s: %d bytes, more than %d", path.c_str(), size, kMaxWholeFileBytes);
        return false;
    }
    out.resize(static_cast<size_t>(size));
    // An empty file succeeds without a read. When the read falls short, out keeps its full length
    // and must not be used.
    return size == 0 || file.Read(out.data(), out.size()) == 1;
}
