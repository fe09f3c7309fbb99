#pragma once
// The bytes of an open sound file as vorbisfile reads them (its callbacks).
// The file is seen as ending where its last Ogg page ends: vorbisfile looks
// for the last page by searching back from the end a block at a time and
// reading forward again each time, so whatever follows that page (the zeros
// of a file extended by a crash, a copy's reserved room) would cost it the
// square of its length.
#include <sys/types.h>
#include <vorbis/vorbisfile.h>

class TVorbisFileSource
{
public:
    // Takes the descriptor, closed with the source.
    explicit TVorbisFileSource(int fd);
    ~TVorbisFileSource();
    TVorbisFileSource(const TVorbisFileSource&) = delete;
    TVorbisFileSource& operator=(const TVorbisFileSource&) = delete;

    int Descriptor() const { return mFd; }
    // Where the file is seen to end.
    void EndAt(off_t end) { mEnd = end; }
    // While set, every read is a step of the calling thread's work
    // (engine/WorkStop.h) and fails once it was asked to stop.
    void AnswerStop(bool answer) { mAnswerStop = answer; }
    // Tests: the furthest byte any read reached.
    off_t FurthestRead() const { return mFurthest; }

    // The callbacks, on a source as vorbisfile's datasource. They close
    // nothing: the source does.
    static ov_callbacks Callbacks();

private:
    static size_t Read(void* dst, size_t size, size_t count, void* source);
    static int Seek(void* source, ogg_int64_t offset, int whence);
    static long Tell(void* source);

    int mFd;
    off_t mEnd = 0;
    off_t mPosition = 0;
    off_t mFurthest = 0;
    bool mAnswerStop = false;
};
