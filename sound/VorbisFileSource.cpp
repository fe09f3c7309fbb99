/*
 * Serves vorbisfile's callbacks from chosen runs of a file, laid end to end as one stream. Show
 * records where each run begins in that stream and returns the position to 0; Read turns the
 * position into a file offset through RunAt, while Seek and Tell know shown offsets alone. A read
 * can also give nothing because of a stop request or a spent budget, and errno tells those from
 * the end.
 */
#include "sound/VorbisFileSource.h"

#include "engine/work/WorkStop.h"
#include "sound/FileReads.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <unistd.h>

TVorbisFileSource::TVorbisFileSource(int fd) : mFd(fd) {}

TVorbisFileSource::~TVorbisFileSource()
{
    if (mFd >= 0)
        ::close(mFd);
}

void TVorbisFileSource::Show(const std::vector<std::pair<off_t, off_t>>& runs)
{
    mRuns.clear();
    mEnd = 0;
    for (const auto& run : runs) {
        // Empty runs are dropped so that the shown offsets strictly rise, as RunAt's search
        // expects.
        if (run.first >= run.second)
            continue;
        // Runs [100, 150) and [200, 230) begin at shown 0 and 50, and mEnd becomes 80.
        mRuns.push_back({mEnd, run.first, run.second});
        mEnd += run.second - run.first;
    }
    mPosition = 0;
}

const TVorbisFileSource::Run& TVorbisFileSource::RunAt(off_t shown) const
{
    // The last run that begins at or before shown.
    auto it = std::upper_bound(mRuns.begin(), mRuns.end(), shown,
                               [](off_t at, const Run& run) { return at < run.shown; });
    // The first run begins at shown 0, so for an offset of 0 or more there is a run to step back
    // to.
    return *(it - 1);
}

off_t TVorbisFileSource::FileOffset(off_t shown) const
{
    if (mRuns.empty() || shown < 0)
        return shown;
    // Past the end, offsets count on from the last run's end.
    if (shown >= mEnd) {
        const Run& last = mRuns.back();
        return last.end + (shown - mEnd);
    }
    const Run& run = RunAt(shown);
    return run.begin + (shown - run.shown);
}

ov_callbacks TVorbisFileSource::Callbacks()
{
    return ov_callbacks{&TVorbisFileSource::Read, &TVorbisFileSource::Seek, nullptr, &TVorbisFileSource::Tell};
}

size_t TVorbisFileSource::Read(void* dst, size_t size, size_t count, void* source)
{
    auto* self = static_cast<TVorbisFileSource*>(source);
    // vorbisfile takes a read of nothing for an error when errno is set,
    // for the end otherwise.
    if (self->mAnswerStop && WorkStopRequested()) {
        errno = ECANCELED;
        return 0;
    }
    errno = 0;
    if (size == 0 || count == 0 || self->mPosition >= self->mEnd)
        return 0;
    // Tested after the end, so reaching the end never counts as a spent budget.
    if (self->mBudget == 0) {
        self->mSpent = true;
        errno = EAGAIN;
        return 0;
    }
    off_t left = self->mEnd - self->mPosition;
    // A budget below one item still lets a whole item through.
    if (self->mBudget > 0)
        left = std::min(left, std::max<off_t>(self->mBudget, static_cast<off_t>(size)));
    // Dividing first keeps count * size from overflowing.
    size_t wanted = count > static_cast<size_t>(left) / size ? static_cast<size_t>(left) / size : count;
    wanted *= size;
    if (wanted == 0)
        return 0;
    size_t done = 0;
    while (done < wanted) {
        // A read goes on into the next run where one ends.
        const off_t shown = self->mPosition + static_cast<off_t>(done);
        const Run& run = self->RunAt(shown);
        const off_t at = run.begin + (shown - run.shown);
        const size_t inRun = static_cast<size_t>(std::min<off_t>(run.end - at, static_cast<off_t>(wanted - done)));
        const ssize_t got = ReadFileAt(self->mFd, static_cast<char*>(dst) + done, inRun, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && done == 0)
            return 0; // errno tells
        if (got <= 0)
            break; // the file grew shorter
        done += static_cast<size_t>(got);
        self->mFurthest = std::max(self->mFurthest, at + static_cast<off_t>(got));
    }
    // A failure after some bytes is not reported: those bytes are given, and the next read starts
    // where it failed.
    errno = 0;
    self->mPosition += static_cast<off_t>(done);
    if (self->mBudget > 0)
        self->mBudget = std::max<off_t>(0, self->mBudget - static_cast<off_t>(done));
    return done / size;
}

int TVorbisFileSource::Seek(void* source, ogg_int64_t offset, int whence)
{
    auto* self = static_cast<TVorbisFileSource*>(source);
    ogg_int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = self->mPosition;
        break;
    case SEEK_END:
        base = self->mEnd;
        break;
    default:
        return -1;
    }
    // As with a file, a place past the end reads nothing.
    if (offset < -base || offset > std::numeric_limits<off_t>::max() - base)
        return -1;
    // The limits were tested without adding, so this sum can't overflow or be negative.
    self->mPosition = static_cast<off_t>(base + offset);
    return 0;
}

long TVorbisFileSource::Tell(void* source)
{
    return static_cast<long>(static_cast<TVorbisFileSource*>(source)->mPosition);
}
