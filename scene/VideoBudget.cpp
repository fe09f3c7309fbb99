/*
 * Decides whether a clip may be opened within the room's remaining bytes and remembers the clips
 * that were refused. Open asks that memory first and the window second, but doesn't charge the
 * budget itself: the held total changes through Take and Give.
 */
#include "scene/VideoBudget.h"

#include "engine/files/Log.h"
#include "engine/video/VideoWindow.h"

#include <algorithm>

void TVideoBudget::LeftOut(const std::string& roomFile, const std::string& video, std::size_t bytes)
{
    // Counts each video left out, but logs just the first until Forget resets the count.
    if (mLeftOut++ != 0)
        return;
    const std::string where = roomFile.empty() ? std::string() : roomFile + ": ";
    // The KB figure is capped at 2^30 so that it fits the int printed.
    TLog::Instance()->Printf("%svideo %s left out: with its %d KB the open videos would hold more than %d MB; "
                             "further videos left out are not logged",
                             where.c_str(), video.c_str(),
                             static_cast<int>(std::min<std::size_t>(bytes >> 10, std::size_t{1} << 30)),
                             static_cast<int>(kMaxRoomVideoBytes >> 20));
}

TVideoBudget::Opening TVideoBudget::Open(TVideoWindow& window, const std::string& clip, const std::string& roomFile,
                                         float& rate)
{
    rate = 0.0f;
    const auto known = mKnownClips.find(clip);
    if (known != mKnownClips.end()) {
        if (known->second == 0)
            return Opening::FailedBefore;
        // Compared with what is left now, so a clip refused earlier is tried again once enough has
        // been given back.
        if (known->second > Left()) {
            LeftOut(roomFile, clip, known->second);
            return Opening::LeftOut;
        }
    }
    rate = window.Open(clip, Left());
    if (rate != 0.0f)
        return Opening::Opened;
    // A refused size above 0 means the clip was too big for the budget; otherwise the failure is
    // stored as 0.
    if (window.RefusedBytes() > 0) {
        mKnownClips[clip] = window.RefusedBytes();
        LeftOut(roomFile, clip, window.RefusedBytes());
        return Opening::LeftOut;
    }
    mKnownClips[clip] = 0;
    return Opening::Failed;
}

void TVideoBudget::Forget()
{
    mKnownClips.clear();
    mLeftOut = 0;
}
