#include "engine/images/ImageFile.h"

#include "engine/files/Files.h"
#include "engine/images/ImageData.h"
#include "engine/images/ImageStream.h"
#include "engine/files/Log.h"
#include "engine/images/PngChunks.h"
#include "engine/images/PngCutShort.h"
#include "engine/work/SdlWorkerScope.h"
#include "engine/work/ThreadStart.h"
#include "engine/work/WorkStop.h"
#include "engine/work/WorkerWait.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

enum class ImageKind { Unknown, Png, Jpeg };

int BigEndian16(const std::string& b, size_t at)
{
    return static_cast<uint8_t>(b[at]) << 8 | static_cast<uint8_t>(b[at + 1]);
}

ImageKind KindOf(const std::string& b)
{
    static const char kPng[] = "\x89PNG\r\n\x1a\n";
    if (b.compare(0, 8, kPng, 8) == 0)
        return ImageKind::Png;
    if (b.size() >= 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8 &&
        static_cast<uint8_t>(b[2]) == 0xFF)
        return ImageKind::Jpeg;
    return ImageKind::Unknown;
}

// The first frame header of a JPEG stream, found by walking its segments.
bool JpegSize(const std::string& b, int& width, int& height)
{
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<uint8_t>(b[at]) != 0xFF)
            return false;
        const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // image end, or scan data before any frame
            return false;
        const int length = BigEndian16(b, at + 2);
        if (length < 2)
            return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size())
                return false;
            height = BigEndian16(b, at + 5);
            width = BigEndian16(b, at + 7);
            return true;
        }
        at += 2 + static_cast<size_t>(length);
    }
    return false;
}

// Files that gave nothing, by absolute path: their size, the hash of their
// bytes and the widest side they were refused at (INT_MAX: refused whatever
// the bound). The same bytes asked for again at that path give nothing at
// once, without a second line. Shared by the workers that decode ahead.
struct RefusedFile
{
    size_t size = 0;
    size_t hash = 0;
    int side = INT_MAX;
};

// More damaged files than this are still refused, each time with its line.
constexpr size_t kMostRefusedFiles = 4096;
// The hash of a file refused before its bytes were read.
constexpr size_t kUnreadBytes = 0;

std::mutex gRefusedMutex;
std::unordered_map<std::string, RefusedFile>& RefusedFiles()
{
    static std::unordered_map<std::string, RefusedFile> files;
    return files;
}

std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char folder[4096];
    return ::getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : path;
}

size_t HashOf(const std::string& bytes)
{
    const size_t hash = std::hash<std::string>{}(bytes);
    return hash == kUnreadBytes ? 1 : hash;
}

// Whether the file, with this size and these bytes (hash), was refused
// before for a request of maxSide or less; then refusedSide tells the side
// it was refused at.
bool RefusedBefore(const std::string& path, size_t size, const std::string* bytes, int maxSide, int& refusedSide)
{
    RefusedFile refused;
    {
        std::lock_guard<std::mutex> lock(gRefusedMutex);
        const auto& files = RefusedFiles();
        if (files.empty())
            return false;
        const auto it = files.find(AbsolutePath(path));
        if (it == files.end())
            return false;
        refused = it->second;
    }
    if (refused.size != size || maxSide > refused.side ||
        refused.hash != (bytes ? HashOf(*bytes) : kUnreadBytes))
        return false;
    refusedSide = refused.side;
    return true;
}

// A file that gave nothing, to be remembered once its line is written (a
// file decoded ahead of time whose result nobody takes is not).
struct Refusal
{
    std::string path; // empty: nothing to remember
    RefusedFile file;
};

Refusal RefusalOf(const std::string& path, size_t size, const std::string* bytes, int side)
{
    return Refusal{path, RefusedFile{size, bytes ? HashOf(*bytes) : kUnreadBytes, side}};
}

void Remember(const Refusal& refusal)
{
    if (refusal.path.empty())
        return;
    const RefusedFile& refused = refusal.file;
    std::lock_guard<std::mutex> lock(gRefusedMutex);
    auto& files = RefusedFiles();
    const std::string key = AbsolutePath(refusal.path);
    const auto it = files.find(key);
    if (it != files.end()) {
        const bool same = it->second.size == refused.size && it->second.hash == refused.hash;
        it->second.side = same ? std::max(it->second.side, refused.side) : refused.side;
        it->second.size = refused.size;
        it->second.hash = refused.hash;
    } else if (files.size() < kMostRefusedFiles) {
        files.emplace(key, refused);
    }
}

// Reads a regular file whole; false when it is missing or refused (logged,
// unless the same file was refused before).
bool ReadImageFile(const std::string& path, std::string& bytes, Refusal& refusal)
{
    const int fd = OpenRegularFile(path, false);
    if (fd < 0) {
        if (errno == ENOTSUP)
            LogNotRegularFile(path);
        return false;
    }
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && info.st_size > kMaxWholeFileBytes) {
        const size_t size = static_cast<size_t>(info.st_size);
        int side = 0;
        if (!RefusedBefore(path, size, nullptr, INT_MAX, side)) {
            TLog::Instance()->Printf("image %s refused: %lld bytes, more than %d", path.c_str(),
                                     static_cast<long long>(info.st_size), kMaxWholeFileBytes);
            refusal = RefusalOf(path, size, nullptr, INT_MAX);
        }
        ok = false;
    }
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, &bytes[done], bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            done += n > 0 ? static_cast<size_t>(n) : 0;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

bool ReadImageSize(const std::string& bytes, int& width, int& height)
{
    switch (KindOf(bytes)) {
    case ImageKind::Png:
        return PngHeaderSize(bytes, width, height);
    case ImageKind::Jpeg:
        return JpegSize(bytes, width, height);
    case ImageKind::Unknown:
        break;
    }
    return false;
}

namespace {

// Decodes a file no larger than maxSide a side; sets tooLarge when it is
// refused for its size, and refusal to what is to be remembered of a file
// that gave nothing once its line is written.
SDL_Surface* DecodeImageFile(const std::string& path, int maxSide, bool& tooLarge, Refusal& refusal);

void LogTooLarge(const std::string& path, int width, int height, int maxSide)
{
    TLog::Instance()->Printf("image %s refused: %dx%d is larger than %dx%d", path.c_str(), width, height, maxSide,
                             maxSide);
}

std::atomic<size_t> gFilesDecoded{0};

// What the open image load scopes of a thread remember: the scopes are the
// main thread's, and a worker decoding at the same time neither sees nor adds
// to what they remember.
struct LoadScopeMemory
{
    int depth = 0;
    std::set<std::string> unreadablePaths;
    std::set<std::string> missingNames;
};

LoadScopeMemory& ScopeMemory()
{
    thread_local LoadScopeMemory memory;
    return memory;
}

bool KnownUnreadable(const std::string& path)
{
    const LoadScopeMemory& memory = ScopeMemory();
    return memory.depth > 0 && memory.unreadablePaths.count(path) != 0;
}

void RememberUnreadable(const std::string& path)
{
    LoadScopeMemory& memory = ScopeMemory();
    if (memory.depth > 0)
        memory.unreadablePaths.insert(path);
}

// A file decoded on a worker: the surface (or null) and the log lines.
struct Decoded
{
    SDL_Surface* surface = nullptr;
    std::vector<std::string> lines;
    Refusal refusal;
};

std::mutex gPrefetchMutex;

// Tests: called on the worker before it decodes a file ahead of time.
std::atomic<ImagePrefetchHook> gPrefetchHook{nullptr};

// A decoding started ahead of time, and the stop it answers to: a worker
// given up for a quit reads nothing more.
struct PendingDecode
{
    std::future<Decoded> result;
    std::shared_ptr<TWorkStop> stop;

    bool Valid() const { return result.valid(); }

    // Waits for the result unless a quit comes first; then the worker is
    // told to stop and left to itself, and the result is invalid.
    bool Wait()
    {
        if (WaitUnlessQuit(result))
            return true;
        stop->Request();
        AbandonWorker(std::move(result));
        return false;
    }
};

std::map<std::string, PendingDecode>& Prefetched()
{
    static std::map<std::string, PendingDecode> prefetched;
    return prefetched;
}

// The decoding of a path started ahead of time, taken out of the table;
// invalid when there is none.
PendingDecode TakePrefetched(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gPrefetchMutex);
    auto& table = Prefetched();
    auto it = table.find(path);
    if (it == table.end())
        return {};
    PendingDecode pending = std::move(it->second);
    table.erase(it);
    return pending;
}

} // namespace

TImagePrefetch::TImagePrefetch(const std::vector<std::string>& paths)
{
    TLog::Instance(); // made here, not by a worker
    std::lock_guard<std::mutex> lock(gPrefetchMutex);
    auto& table = Prefetched();
    for (const std::string& path : paths) {
        if (mPaths.size() >= kMaxFiles)
            break;
        if (path.empty() || table.count(path) || KnownUnreadable(path))
            continue;
        auto stop = std::make_shared<TWorkStop>();
        std::future<Decoded> result = StartAsync("decoding images ahead", "each image is decoded as it is loaded", [path, stop] {
            SdlWorkerScope sdlThread;
            const TWorkStopScope stopScope(*stop);
            Decoded out;
            if (const ImagePrefetchHook hook = gPrefetchHook.load())
                hook(path);
            if (WorkStopRequested())
                return out;
            TLogCapture capture(out.lines);
            bool tooLarge = false;
            out.surface = DecodeImageFile(path, kMaxImageSide, tooLarge, out.refusal);
            return out;
        });
        // Without a thread the image is decoded when it is loaded.
        if (!result.valid())
            break;
        table.emplace(path, PendingDecode{std::move(result), std::move(stop)});
        mPaths.push_back(path);
    }
}

TImagePrefetch::~TImagePrefetch()
{
    for (const std::string& path : mPaths) {
        PendingDecode pending = TakePrefetched(path);
        if (pending.Valid() && pending.Wait())
            SDL_FreeSurface(pending.result.get().surface);
    }
}

void SetImagePrefetchHookForTests(ImagePrefetchHook hook)
{
    gPrefetchHook.store(hook);
}

SDL_Surface* LoadImageSurface(const std::string& path, int maxSide)
{
    if (KnownUnreadable(path))
        return nullptr;
    maxSide = std::min(maxSide, kMaxImageSide);
    SDL_Surface* surface = nullptr;
    bool tooLarge = false;
    PendingDecode pending = TakePrefetched(path);
    // A quit came while the worker was still at it: the program ends
    // without the image.
    if (pending.Valid() && !pending.Wait())
        return nullptr;
    if (pending.Valid()) {
        Decoded decoded = pending.result.get();
        for (const std::string& line : decoded.lines)
            TLog::Instance()->Write(line);
        Remember(decoded.refusal);
        surface = decoded.surface;
        // Decoded ahead of time under the widest bound.
        if (surface && (surface->w > maxSide || surface->h > maxSide)) {
            LogTooLarge(path, surface->w, surface->h, maxSide);
            std::string bytes; // remembered as if refused here
            Refusal unread;
            if (ReadImageFile(path, bytes, unread))
                Remember(RefusalOf(path, bytes.size(), &bytes, maxSide));
            SDL_FreeSurface(surface);
            surface = nullptr;
            tooLarge = true;
        }
    } else {
        Refusal refusal;
        // The main thread's decoding answers to a quit: a decoder that runs
        // on long after one was asked for, or never ends, gives up at its
        // next read. Work that answers to a stop of its own keeps it.
        const TQuitPatienceScope quitStop;
        surface = DecodeImageFile(path, maxSide, tooLarge, refusal);
        Remember(refusal);
    }
    if (!surface && !(tooLarge && maxSide < kMaxImageSide))
        RememberUnreadable(path);
    return surface;
}

TImageLoadScope::TImageLoadScope()
{
    ++ScopeMemory().depth;
}

TImageLoadScope::~TImageLoadScope()
{
    LoadScopeMemory& memory = ScopeMemory();
    if (--memory.depth > 0)
        return;
    memory.depth = 0;
    memory.unreadablePaths.clear();
    memory.missingNames.clear();
}

void LogMissingImage(const std::string& name)
{
    LoadScopeMemory& memory = ScopeMemory();
    // A load given up for a quit says nothing about its file.
    if (memory.depth > 0 && !QuitGaveUpLoads() && memory.missingNames.insert(name).second)
        TLog::Instance()->Printf("image %s not found", name.c_str());
}

size_t ImageFilesDecoded()
{
    return gFilesDecoded.load();
}

namespace {

SDL_Surface* DecodeImageFile(const std::string& path, int maxSide, bool& tooLarge, Refusal& refusal)
{
    std::string bytes;
    if (path.empty() || !ReadImageFile(path, bytes, refusal))
        return nullptr;
    int refusedSide = INT_MAX;
    if (RefusedBefore(path, bytes.size(), &bytes, maxSide, refusedSide)) {
        tooLarge = refusedSide != INT_MAX;
        return nullptr;
    }
    TLog* log = TLog::Instance();
    const ImageKind kind = KindOf(bytes);
    int width = 0;
    int height = 0;
    if (kind == ImageKind::Unknown || !ReadImageSize(bytes, width, height)) {
        log->Printf("image %s refused: not a PNG or JPEG image", path.c_str());
        refusal = RefusalOf(path, bytes.size(), &bytes, INT_MAX);
        return nullptr;
    }
    if (width > maxSide || height > maxSide) {
        LogTooLarge(path, width, height, maxSide);
        refusal = RefusalOf(path, bytes.size(), &bytes, maxSide);
        tooLarge = true;
        return nullptr;
    }
    // What the decoder reads: a PNG with only the chunks that make its
    // pixels, walked once for the checks below.
    std::string kept;
    std::optional<PngChunks> png;
    if (kind == ImageKind::Png)
        png.emplace(bytes, kept);
    const std::string& decoded = png ? png->Handed() : bytes;
    // Data past what the image can need would be inflated or walked through
    // to its end, however long it goes on.
    const std::string excess = png ? PngDataExcess(*png) : ImageDataExcess(bytes);
    if (!excess.empty()) {
        log->Printf("image %s refused: %s", path.c_str(), excess.c_str());
        refusal = RefusalOf(path, bytes.size(), &bytes, INT_MAX);
        return nullptr;
    }
    // A PNG that ends before its pixel data is whole can't give its image,
    // and its decoder would first walk whatever the cut chunk claims.
    const std::string cutShort = png ? PngCutShortBeforeItsPixels(*png) : std::string();
    if (!cutShort.empty()) {
        log->Printf("image %s can't be decoded: %s", path.c_str(), cutShort.c_str());
        refusal = RefusalOf(path, bytes.size(), &bytes, INT_MAX);
        return nullptr;
    }
    ++gFilesDecoded;
    SDL_RWops* rw = ImageStream(decoded);
    SDL_Surface* surface = rw ? IMG_LoadTyped_RW(rw, 1, kind == ImageKind::Png ? "PNG" : "JPG") : nullptr;
    // A decoding given up because its work was to stop says nothing (the
    // file may be fine) and gives nothing, even where the decoder made an
    // image of what it read so far.
    if (WorkStopRequested()) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    if (!surface) {
        log->Printf("image %s can't be decoded: %s", path.c_str(), IMG_GetError());
        refusal = RefusalOf(path, bytes.size(), &bytes, INT_MAX);
    }
    return surface;
}

} // namespace
