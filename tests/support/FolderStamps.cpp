/*
 * Takes inode and modification time from stat, so that two stamps of a path differ once the file
 * is replaced or rewritten, and searches the process's own memory map for a loaded library.
 */
#include "support/FolderStamps.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>

PathStamp StampOfPath(const std::string& path)
{
    PathStamp stamp;
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.inode = info.st_ino;
    // One count of nanoseconds: 2 s and 5 ns become 2000000005.
    stamp.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

std::map<std::string, std::string> StampsUnder(const std::string& folder)
{
    std::map<std::string, std::string> stamps;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string path = it->path().string();
        const std::string relative = path.substr(folder.size());
        // Matches only when the folder is given without a closing slash, since the relative path
        // then starts with one.
        if (relative == "/log.txt")
            continue;
        struct stat info{};
        if (::stat(path.c_str(), &info) != 0)
            continue;
        stamps[relative] = std::to_string(info.st_ino) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                           std::to_string(info.st_mtim.tv_nsec);
    }
    return stamps;
}

std::string AddressSanitizerRuntime()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t at = line.find('/');
        // The library's path is the rest of the line from its first slash.
        if (at != std::string::npos && line.find("/libasan.so", at) != std::string::npos)
            return line.substr(at);
    }
    return "";
}
