#pragma once
// The bytes of an open sound file as vorbisfile reads them (its callbacks).
// vorbisfile is shown one link of the file at a time: that link's Ogg pages,
// one run after the other, as if nothing were between them, and the file as
// ending after its last page. Shown a whole chained file, it would keep the
// headers of every link (tens of kilobytes each) for as long as the file is
// open, and take a link whose stream repeats the serial number of the link
// before it (files joined with cat) for that link going on. It looks for the
// last page by searching back from the end a block at a time and reading
// forward again each time: junk after the last page (the zeros of a file
// extended by a crash, a copy's reserved room) would cost it the square of
// its length.
#include <cstddef>
#include <sys/types.h>
#include <vorbis/vorbisfile.h>

#include <utility>
#include <vector>

class TVorbisFileSource
{
public:
    // Takes the descriptor, closed with the source.
    explicit TVorbisFileSource(int fd);
    ~TVorbisFileSource();
    TVorbisFileSource(const TVorbisFileSource&) = delete;
    TVorbisFileSource& operator=(const TVorbisFileSource&) = delete;

    int Descriptor() const { return mFd; }
    // The runs of the file shown, [begin, end) each, in order; shown from
    // their start.
    void Show(const std::vector<std::pair<off_t, off_t>>& runs);
    // The offset in the file of an offset vorbisfile was shown.
    off_t FileOffset(off_t shown) const;
    // While set, every read is a step of the calling thread's work
    // (engine/work/WorkStop.h) and fails once it was asked to stop.
    void AnswerStop(bool answer) { mAnswerStop = answer; }
    // The bytes the reads may give from now on, -1 for no bound. Once they
    // are given, a read gives nothing and says so in errno (EAGAIN): to
    // vorbisfile's reading that is the end of what it can read now, which it
    // reads on from at its next read; its opening of a link takes it for a
    // failure, so the bound is lifted around one.
    void SetBudget(off_t bytes)
    {
        mBudget = bytes;
        mSpent = false;
    }
    off_t Budget() const { return mBudget; }
    // A read found the budget given since it was set.
    bool Spent() const { return mSpent; }
    // Tests: the furthest byte of the file any read reached.
    off_t FurthestRead() const { return mFurthest; }

    // The callbacks, on a source as vorbisfile's datasource. They close
    // nothing: the source does.
    static ov_callbacks Callbacks();

private:
    static size_t Read(void* dst, size_t size, size_t count, void* source);
    static int Seek(void* source, ogg_int64_t offset, int whence);
    static long Tell(void* source);

    struct Run
    {
        off_t shown; // where it begins in what vorbisfile is shown
        off_t begin; // and in the file
        off_t end;
    };
    // The run that holds the shown offset (shown < mEnd).
    const Run& RunAt(off_t shown) const;

    int mFd;
    std::vector<Run> mRuns;
    off_t mEnd = 0; // of what is shown
    off_t mPosition = 0;
    off_t mFurthest = 0;
    bool mAnswerStop = false;
    off_t mBudget = -1;
    bool mSpent = false;
};
