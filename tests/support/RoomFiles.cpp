/*
 * Builds the room list by walking assets/rooms/samples under the source folder and keeping the
 * .xml files whose root element is "room". The samples are sorted because the directory walk
 * promises no order; the main menu's room stays in front of them.
 */
#include "support/RoomFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Sample folders also hold other XML files (animations, lists): a room
// file's root element is "room".
bool IsRoomFile(const fs::path& path)
{
    std::ifstream in(path);
    std::string head(4096, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    size_t at = 0;
    while ((at = head.find('<', at)) != std::string::npos) {
        if (at + 1 < head.size() && (head[at + 1] == '?' || head[at + 1] == '!')) {
            at = head.find('>', at);
            if (at == std::string::npos)
                return false;
            continue;
        }
        // The character after the name has to end it: for "<rooms>" at the start, index 5 holds
        // 's' and the file is turned down.
        return head.compare(at + 1, 4, "room") == 0 && at + 5 < head.size() &&
               (head[at + 5] == ' ' || head[at + 5] == '>' || head[at + 5] == '\t' || head[at + 5] == '\n' ||
                head[at + 5] == '\r' || head[at + 5] == '/');
    }
    return false;
}

} // namespace

std::vector<std::string> RoomFiles()
{
    const fs::path assets = fs::path(RZ_SOURCE_DIR) / "assets";
    std::vector<std::string> rooms = {"mainmenu.xml"};
    std::vector<std::string> samples;
    std::error_code ec;
    // With the error code a missing samples folder doesn't throw: the loop is skipped and the main
    // menu's room remains.
    for (fs::recursive_directory_iterator it(assets / "rooms" / "samples", ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".xml" && IsRoomFile(it->path()))
            samples.push_back(fs::relative(it->path(), assets).string());
    }
    std::sort(samples.begin(), samples.end());
    rooms.insert(rooms.end(), samples.begin(), samples.end());
    return rooms;
}
