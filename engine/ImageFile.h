#pragma once
// Image files read into SDL surfaces. Every image the program shows comes
// through here: only regular files are read, only PNG and JPEG are decoded,
// and the size written in the file's header is checked before anything is
// decoded, so a small file can't claim gigabytes of memory.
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
// regular file, not a PNG or JPEG, larger than kMaxImageSide on either side
// or undecodable (each logged). The caller frees the surface.
SDL_Surface* LoadImageSurface(const std::string& path);

// Decoding ahead of time. While one lives, the image files it was given are
// decoded on worker threads; LoadImageSurface of one of these paths then
// takes the decoded surface (waiting for it when needed) and writes the log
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
    // LoadImageSurface.
    static constexpr size_t kMaxFiles = 32;

private:
    std::vector<std::string> mPaths;
};
