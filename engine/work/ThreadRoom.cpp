/*
 * Works out how many more threads can be started, from the user's process limit and the pids
 * limits of the process's cgroups, and names the limit that binds. CgroupThreadsLeft finds the
 * process's folders in the cgroup list, and RoomUpFrom walks each one up to its mount, keeping the
 * smallest room. Throughout, a negative number means that no limit is known, while 0 is a real
 * answer: no room left.
 */
#include "engine/work/ThreadRoom.h"

#include "engine/work/ThreadStart.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Bounds on what is read: the files are a line each, the list of cgroups a
// line per hierarchy.
constexpr std::streamsize kMostFileBytes = 64;
constexpr std::streamsize kMostListBytes = 64 * 1024;
constexpr int kMostLevels = 64;

// A file that cannot be opened gives an empty text, which the callers take as no limit. The text
// is cut to the bytes really read, so no padding zeros remain.
std::string ReadSome(const std::string& path, std::streamsize most)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::string text(static_cast<size_t>(most), '\0');
    file.read(text.data(), most);
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// A count of tasks: -2 when the text is not one.
long Count(const std::string& text)
{
    const std::string value = Trimmed(text);
    // Eighteen digits fit a 64-bit long, so the sum below cannot overflow there. A sign is not a
    // digit and makes the text invalid.
    if (value.empty() || value.size() > 18)
        return -2;
    long number = 0;
    for (const char c : value) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -2;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The room a cgroup folder and every folder above it up to root leave; -1
// when none of them limits.
long RoomUpFrom(const std::string& root, const std::string& path)
{
    // The path's folders, none of them ".." (a cgroup outside this mount's
    // view is read from the mount's own root only).
    std::vector<std::string> parts;
    std::istringstream names(path);
    for (std::string name; std::getline(names, name, '/');) {
        if (name.empty() || name == ".")
            continue;
        // Leaves no parts, so the loop below reads the root folder alone.
        if (name == "..") {
            parts.clear();
            break;
        }
        parts.push_back(name);
    }
    if (parts.size() > static_cast<size_t>(kMostLevels))
        parts.resize(static_cast<size_t>(kMostLevels));
    long room = -1;
    // Goes from the deepest folder to the root itself at depth 0, because a limit on a parent also
    // binds its children. For /a/b these are root/a/b, root/a and root.
    for (size_t depth = parts.size() + 1; depth-- > 0;) {
        std::string folder = root;
        for (size_t i = 0; i < depth; ++i)
            folder += "/" + parts[i];
        const long most = PidsMaxValue(ReadSome(folder + "/pids.max", kMostFileBytes));
        // Covers both "max" and a file that is missing or unreadable.
        if (most < 0)
            continue;
        const long current = Count(ReadSome(folder + "/pids.current", kMostFileBytes));
        // An unreadable current count is taken as 0, and a count above the limit leaves 0, not a
        // negative number that would read as unlimited. With 100 allowed and 40 running the room
        // is 60; a parent with 50 and 45 then brings it down to 5.
        const long left = std::max(0L, most - std::max(0L, current));
        room = room < 0 ? left : std::min(room, left);
    }
    return room;
}

// The smaller of two rooms, where a negative one sets no limit and gives way to the other.
long Tighter(long a, long b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

} // namespace

// Answers -1 for "max" and -2 for text that is no count; RoomUpFrom treats the two alike.
long PidsMaxValue(const std::string& text)
{
    const std::string value = Trimmed(text);
    if (value == "max")
        return -1;
    const long number = Count(value);
    return number < 0 ? -2 : number;
}

long CgroupThreadsLeft(const std::string& cgroupList, const std::string& mount)
{
    std::istringstream lines(ReadSome(cgroupList, kMostListBytes));
    long room = -1;
    for (std::string line; std::getline(lines, line);) {
        // "hierarchy:controllers:path"; the path may hold ':' itself.
        const size_t first = line.find(':');
        // Only the first two colons separate fields; "7:pids:/a:b" has the path "/a:b".
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string hierarchy = line.substr(0, first);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (hierarchy == "0" && controllers.empty()) {
            // cgroup v2, mounted alone or beside v1 hierarchies.
            room = Tighter(room, RoomUpFrom(mount, path));
            // Both places are tried, as a folder that does not exist reads as no limit and leaves
            // the room unchanged.
            room = Tighter(room, RoomUpFrom(mount + "/unified", path));
            continue;
        }
        // A v1 hierarchy can list several controllers separated by commas; only pids limits tasks
        // here.
        std::istringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');) {
            if (name == "pids")
                room = Tighter(room, RoomUpFrom(mount + "/pids", path));
        }
    }
    return room;
}

ThreadRoom ThreadRoomNow()
{
    ThreadRoom room;
    const long user = ThreadsLeftToStart();
    if (user >= 0) {
        room.left = user;
        room.limit = "the user's process limit";
    }
    const long cgroup = CgroupThreadsLeft("/proc/self/cgroup", "/sys/fs/cgroup");
    // The cgroup takes over only when it is strictly tighter or the user's limit is unknown, so on
    // a tie the user's limit is named.
    if (cgroup >= 0 && (room.left < 0 || cgroup < room.left)) {
        room.left = cgroup;
        room.limit = "the cgroup's pids.max";
    }
    return room;
}
