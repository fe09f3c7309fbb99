#pragma once
// Image files read into SDL surfaces. Every image the program shows comes
// through here: only regular files are read, only PNG and JPEG are decoded,
// and the size written in the file's header is checked before anything is
// decoded, so a small file can't claim gigabytes of memory; so is the data
// the file holds for that size (ImageData.h), so a small file can't keep
// the decoder busy for minutes either. A PNG's decoder is handed only the
// chunks that can change its pixels; the others (text, profiles, suggested
// palettes and the like), which the game never uses, cost only their reading
// (PngChunks.h). A PNG cut short before its pixel data is whole is
// refused before decoding (PngCutShort.h), and the decoder reads through a
// stream that never hands it stale bytes past the file's end (ImageStream.h).
#include <string>
#include <vector>

struct SDL_Surface;

// Longest side of an image that is decoded.
constexpr int kMaxImageSide = 8192;

// The width and height a PNG or JPEG file declares in its header. False
// when the bytes are neither or the header is cut short.
bool ReadImageSize(const std::string& bytes, int& width, int& height);

// Decodes the image file at path (a file-system path, relative to the
// working folder or absolute). Null when it is missing (silently), or not a
// regular file, not a PNG or JPEG, larger than maxSide (at most
// kMaxImageSide) on either side, holding more data than its size can need
// or undecodable (each logged). A file refused once is refused again without
// a line while it holds the same bytes, for the whole run (for a size
// refusal, under the same bound or a smaller one). Within a TImageLoadScope
// a path that gave nothing is not read again: it gives null at once; a path
// refused only for a maxSide below kMaxImageSide is not remembered there, as
// other callers may take it. The caller frees the surface.
SDL_Surface* LoadImageSurface(const std::string& path, int maxSide = kMaxImageSide);

// One load of many images (a room and its objects). While one lives, a path
// whose file could not be read or decoded is remembered and not tried again,
// as a decoded image is kept by the texture cache, so a damaged file named by
// many objects is decoded and logged once; a name with no image file at all is
// logged once (LogMissingImage). Scopes nest: what they remember is forgotten
// when the outermost ends. Main thread only.
class TImageLoadScope
{
public:
    TImageLoadScope();
    ~TImageLoadScope();
    TImageLoadScope(const TImageLoadScope&) = delete;
    TImageLoadScope& operator=(const TImageLoadScope&) = delete;
};

// Within a TImageLoadScope, logs "image <name> not found" the first time
// the name is reported; outside one, nothing (a missing image is normal for
// many callers).
void LogMissingImage(const std::string& name);

// Image files handed to the decoder since the start (prefetch workers
// included); for diagnostics and tests.
size_t ImageFilesDecoded();

// Decoding ahead of time. While one lives, the image files it was given are
// decoded on worker threads; LoadImageSurface of one of these paths then
// takes the decoded surface (waiting for it when needed, unless a quit is
// asked for meanwhile: see engine/work/WorkerWait.h) and writes the log
// lines its decoding wrote at that moment, so the log reads as if the file had
// been decoded there. What nobody took is freed with it. Use it on the main
// thread, for files that are about to be loaded one after the other.
class TImagePrefetch
{
public:
    explicit TImagePrefetch(const std::vector<std::string>& paths);
    ~TImagePrefetch();
    TImagePrefetch(const TImagePrefetch&) = delete;
    TImagePrefetch& operator=(const TImagePrefetch&) = delete;

    // Most files decoded ahead of time at once; further paths are left to
    // LoadImageSurface. Paths the current TImageLoadScope knows to give
    // nothing are left out.
    static constexpr size_t kMaxFiles = 32;

private:
    std::vector<std::string> mPaths;
};

// Tests: called on the worker, with the path, before a file is decoded
// ahead of time (a test makes it wait, as a decoder that never comes back
// would); null for none.
using ImagePrefetchHook = void (*)(const std::string& path);
void SetImagePrefetchHookForTests(ImagePrefetchHook hook);
