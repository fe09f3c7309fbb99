#include "scene/VideoBudget.h"

#include "engine/Log.h"

#include <algorithm>

void TVideoBudget::LeftOut(const std::string& roomFile, const std::string& video, std::size_t bytes)
{
    if (mLeftOut++ != 0)
        return;
    const std::string where = roomFile.empty() ? std::string() : roomFile + ": ";
    TLog::Instance()->Printf("%svideo %s left out: with its %d KB the open videos would hold more than %d MB; "
                             "further videos left out are not logged",
                             where.c_str(), video.c_str(),
                             static_cast<int>(std::min<std::size_t>(bytes >> 10, std::size_t{1} << 30)),
                             static_cast<int>(kMaxRoomVideoBytes >> 20));
}
