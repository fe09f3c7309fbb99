#include "engine/files/UserFolderFault.h"

#include "engine/process/StartWatch.h"
#include "engine/text/StringUtils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write that failed for a cause the player is not told by name still
// leaves the folder unwritten.
UserFolderFault WriteFault(const std::string& folder, int error)
{
    const FolderFault kind = WriteErrorFault(error);
    return {kind == FolderFault::None ? FolderFault::CantWrite : kind, folder, error};
}

} // namespace

FolderFault WriteErrorFault(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return FolderFault::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return FolderFault::CantWrite;
    default:
        return FolderFault::None;
    }
}

UserFolderFault MakeFolderPath(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/')
            continue;
        const std::string folder = path.substr(0, i);
        if (::mkdir(folder.c_str(), 0755) == 0)
            continue;
        const int error = errno;
        struct stat info{};
        // Folders above the user's own may be links to folders.
        if (::stat(folder.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            return {FolderFault::NotFolder, folder, ENOTDIR};
        }
        const int lookError = errno;
        if (::lstat(folder.c_str(), &info) == 0)
            return {S_ISLNK(info.st_mode) ? FolderFault::Link : FolderFault::NotFolder, folder, lookError};
        // It is not there and could not be made, or can't be looked at: the
        // folder it goes in can't be written or entered.
        return WriteFault(FolderOfPath(folder), error == EEXIST ? lookError : error);
    }
    return {};
}

UserFolderFault CheckOwnFolder(const std::string& folder)
{
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0)
        return WriteFault(FolderOfPath(folder), errno);
    if (S_ISLNK(info.st_mode))
        return {FolderFault::Link, folder, 0};
    if (!S_ISDIR(info.st_mode))
        return {FolderFault::NotFolder, folder, ENOTDIR};
    if (info.st_uid != ::geteuid())
        return {FolderFault::OtherUser, folder, 0};
    return {};
}

UserFolderFault TryWritingIn(const std::string& folder)
{
    // A quit signal that ends the start waits until the file is gone.
    const TStartEndHold hold;
    // A name of its own: nothing that stands in the folder is touched.
    std::string name = folder + "/.write-check-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return WriteFault(folder, errno);
    const char byte = 0;
    ssize_t written = 0;
    do {
        written = ::write(fd, &byte, 1);
    } while (written < 0 && errno == EINTR);
    const bool ok = written == 1 && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    return ok ? UserFolderFault{} : WriteFault(folder, error);
}

std::string DescribeFolderFault(const UserFolderFault& fault)
{
    const std::string cause = fault.error != 0 ? std::string(" (") + std::strerror(fault.error) + ")" : "";
    switch (fault.kind) {
    case FolderFault::None:
        return "usable";
    case FolderFault::NoHome:
        return "no home folder is known";
    case FolderFault::HomeGone:
        return "its home folder doesn't exist";
    case FolderFault::Link:
        return "a link, not a folder";
    case FolderFault::NotFolder:
        return "not a folder";
    case FolderFault::OtherUser:
        return "it belongs to another user";
    case FolderFault::CantWrite:
        return "can't be written" + cause;
    case FolderFault::DiskFull:
        return "its disk is full" + cause;
    }
    return std::string();
}
