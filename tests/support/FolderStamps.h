#pragma once
// What a run of the program left in a folder, and what it runs with: the
// whole-program tests compare a user folder before and after a start.
#include <cstdint>
#include <map>
#include <string>

// What a file on disk is now, by its plain path.
struct PathStamp
{
    bool exists = false;
    uint64_t inode = 0;
    int64_t modifiedNs = 0;
};
PathStamp StampOfPath(const std::string& path);

// Every file and folder under a folder but its log, by its path there, as
// "inode modified" (nothing when the folder isn't there).
std::map<std::string, std::string> StampsUnder(const std::string& folder);

// The address sanitizer's runtime this process runs with, empty without
// one: a library preloaded into a sanitized program comes after it.
std::string AddressSanitizerRuntime();
