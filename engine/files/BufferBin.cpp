#include "engine/files/BufferBin.h"

#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/files/SaveWriter.h"
#include "engine/text/StringUtils.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::array<uint32_t, 256>& CrcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
            t[i] = c;
        }
        return t;
    }();
    return table;
}

void AppendLE32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

int32_t FloatToThousandths(float value)
{
    const double scaled = std::round(static_cast<double>(value) * 1000.0);
    if (std::isnan(scaled))
        return 0;
    if (scaled >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (scaled <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t seed)
{
    const auto& table = CrcTable();
    uint32_t crc = seed;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFFu];
    return crc;
}

// ---- TBaseBuffer -----------------------------------------------------------

bool TBaseBuffer::Save(const std::string&, bool, uint32_t)
{
    return false;
}

bool TBaseBuffer::Load(const std::string&, bool, uint32_t)
{
    return false;
}

void TBaseBuffer::Clear()
{
    mBytes.clear();
    mHighWater = 0;
    mReadPos = 0;
    mWritePos = 0;
    mReadFailed = false;
    mWriteFailed = false;
}

void TBaseBuffer::WriteByte(int value)
{
    mBytes.push_back(static_cast<uint8_t>(value & 0xFF));
    mWritePos += 8;
    if (mWritePos > mHighWater)
        mHighWater = mWritePos;
}

uint8_t TBaseBuffer::ReadByte()
{
    const size_t index = static_cast<size_t>(mReadPos / 8);
    if (index >= mBytes.size()) {
        mReadFailed = true;
        return 0;
    }
    mReadPos += 8;
    return mBytes[index];
}

size_t TBaseBuffer::BytesLeft() const
{
    const size_t index = static_cast<size_t>(mReadPos / 8);
    return index >= mBytes.size() ? 0 : mBytes.size() - index;
}

void TBaseBuffer::FailRead()
{
    mReadFailed = true;
    mReadPos = static_cast<int>(mBytes.size() * 8);
}

void TBaseBuffer::Assign(std::vector<uint8_t> bytes)
{
    Clear();
    mBytes = std::move(bytes);
    mHighWater = mWritePos = static_cast<int>(mBytes.size() * 8);
}

uint32_t TBaseBuffer::Crc(uint32_t seed) const
{
    if (mBytes.empty())
        return 0;
    return Crc32(mBytes.data(), mBytes.size(), seed);
}

void TBaseBuffer::WriteInt(int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        WriteByte(static_cast<int>((bits >> (8 * i)) & 0xFFu));
}

int32_t TBaseBuffer::ReadInt()
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(ReadByte()) << (8 * i);
    return static_cast<int32_t>(bits);
}

void TBaseBuffer::WriteFloat(float value)
{
    WriteInt(FloatToThousandths(value));
}

float TBaseBuffer::ReadFloat()
{
    return static_cast<float>(ReadInt() / 1000.0);
}

void TBaseBuffer::WriteBool(bool value)
{
    WriteByte(value ? 1 : 0);
}

bool TBaseBuffer::ReadBool()
{
    return ReadByte() != 0;
}

bool TBaseBuffer::WriteString(const std::string& text)
{
    if (text.size() > kMaxBufferString) {
        TLog::Instance()->Printf("save buffer: string of %zu bytes is too long to store (at most %zu)", text.size(),
                                 kMaxBufferString);
        FailWrite();
        return false;
    }
    WriteByte(static_cast<int>(text.size() & 0xFF));
    WriteByte(static_cast<int>((text.size() >> 8) & 0xFF));
    for (unsigned char c : text)
        WriteByte(c);
    return true;
}

std::string TBaseBuffer::ReadString()
{
    if (BytesLeft() < 2) {
        FailRead();
        return std::string();
    }
    const size_t low = ReadByte();
    const size_t length = low | (static_cast<size_t>(ReadByte()) << 8);
    if (length > kMaxBufferString)
        return std::string();
    if (length > BytesLeft()) {
        FailRead();
        return std::string();
    }
    const size_t start = static_cast<size_t>(mReadPos / 8);
    mReadPos += static_cast<int>(length * 8);
    return std::string(reinterpret_cast<const char*>(mBytes.data() + start), length);
}

void TBaseBuffer::WriteBytes(const void* data, size_t size)
{
    if (size > static_cast<size_t>(INT32_MAX)) {
        TLog::Instance()->Printf("save buffer: block of %zu bytes is too long to store", size);
        FailWrite();
        return;
    }
    WriteInt(static_cast<int32_t>(size));
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        WriteByte(bytes[i]);
}

bool TBaseBuffer::ReadBytes(std::vector<uint8_t>& out)
{
    out.clear();
    if (BytesLeft() < 4) {
        FailRead();
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(ReadInt());
    if (length > BytesLeft()) {
        FailRead();
        return false;
    }
    const size_t start = static_cast<size_t>(mReadPos / 8);
    out.assign(mBytes.begin() + static_cast<std::ptrdiff_t>(start),
               mBytes.begin() + static_cast<std::ptrdiff_t>(start + length));
    mReadPos += static_cast<int>(length * 8);
    return true;
}

void TBaseBuffer::WriteBuffer(const TBaseBuffer& other)
{
    if (other.mWriteFailed)
        FailWrite();
    // Copy first: other may be this buffer.
    const std::vector<uint8_t> bytes = other.mBytes;
    const uint32_t crc = other.Crc(0);
    WriteBytes(bytes);
    WriteInt(static_cast<int32_t>(crc));
}

bool TBaseBuffer::ReadBuffer(TBaseBuffer& other)
{
    std::vector<uint8_t> bytes;
    if (!ReadBytes(bytes)) {
        other.Clear();
        return false;
    }
    if (BytesLeft() < 4) {
        FailRead();
        other.Clear();
        return false;
    }
    ReadInt(); // the nested check value; the file's own check covers it
    other.Assign(std::move(bytes));
    return true;
}

namespace {

std::function<void(const SaveFailure&)>& SaveFailureListener()
{
    static std::function<void(const SaveFailure&)> listener;
    return listener;
}

// The listener is the main thread's; a failure on the save writer's thread
// waits there until the main thread passes it on.
const std::thread::id gMainThread = std::this_thread::get_id();
std::mutex gPendingMutex;
std::optional<SaveFailure> gPendingFailure;

// The files whose last save failed, by the name they were saved by, and
// how often all of them have been written since (shared by both threads).
std::mutex gOutcomeMutex;
std::map<std::string, SaveFailure> gFailedSaves;
bool gFailedSinceRecovery = false;
int gRecoveries = 0;
std::function<int(const std::string&)> gFaultForTests;
std::function<int(SaveCall, const std::string&)> gCallHookForTests;

void NoteSaveFailed(const SaveFailure& failure)
{
    std::lock_guard<std::mutex> lock(gOutcomeMutex);
    gFailedSaves[failure.path] = failure;
    gFailedSinceRecovery = true;
}

void NoteSaveWritten(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gOutcomeMutex);
    gFailedSaves.erase(path);
    if (gFailedSaves.empty() && gFailedSinceRecovery) {
        gFailedSinceRecovery = false;
        ++gRecoveries;
    }
}

// The error a test makes this save fail with; 0 for none.
int FaultForTests(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gOutcomeMutex);
    return gFaultForTests ? gFaultForTests(path) : 0;
}

// Asks the tests' hook before a call of a save's on the disk: the error to
// fail the call with, 0 to make it.
int CallHookForTests(SaveCall call, const std::string& path)
{
    std::function<int(SaveCall, const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(gOutcomeMutex);
        hook = gCallHookForTests;
    }
    return hook ? hook(call, path) : 0;
}

// One call of a save's on the disk: the tests' hook first, then the call;
// its coming back is a step of the save writer's (the disk takes the save,
// however slowly).
template <class Call>
bool SaveStep(SaveCall call, const std::string& path, Call&& make)
{
    const int fault = CallHookForTests(call, path);
    bool ok = false;
    if (fault != 0)
        errno = fault;
    else
        ok = make();
    const int error = errno;
    NoteSaveStep();
    errno = error;
    return ok;
}

// Opens the temporary file of a save and locks it, waiting while another
// save holds it. When the file was renamed into place by that save while
// this one waited, a fresh one is opened. -1 when it can't be opened.
int OpenLockedTemp(const std::string& temp, const std::string& path)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Never through a link planted in its place, never waiting on a FIFO.
        // The tests' hook may slow the open; a failed open is the tests'
        // fault hook's (SetSaveFaultForTests).
        CallHookForTests(SaveCall::Open, path);
        const int fd =
            KeepIfRegularFile(::open(temp.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
        const int openErrno = errno;
        NoteSaveStep();
        errno = openErrno;
        if (fd < 0)
            return -1;
        const int locked = ::flock(fd, LOCK_EX);
        const int lockErrno = errno;
        NoteSaveStep();
        if (locked != 0) {
            if (lockErrno == EINTR) {
                ::close(fd);
                continue;
            }
            // No locks on this file system: save unlocked.
            return fd;
        }
        struct stat opened{};
        struct stat named{};
        if (::fstat(fd, &opened) == 0 && ::stat(temp.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Writes content whole; each write call is a step of its own.
bool WriteSteps(int fd, const std::vector<uint8_t>& content, const std::string& path)
{
    size_t done = 0;
    do {
        ssize_t n = 0;
        const bool ok = SaveStep(SaveCall::Write, path, [&] {
            if (done == content.size())
                return true;
            do {
                n = ::write(fd, content.data() + done, content.size() - done);
            } while (n < 0 && errno == EINTR);
            if (n == 0)
                errno = EIO;
            return n > 0;
        });
        if (!ok)
            return false;
        done += static_cast<size_t>(n);
    } while (done < content.size());
    return true;
}

void ReportSaveFailure(SaveFailure failure)
{
    NoteSaveFailed(failure);
    if (std::this_thread::get_id() != gMainThread) {
        std::lock_guard<std::mutex> lock(gPendingMutex);
        gPendingFailure = std::move(failure);
        return;
    }
    if (SaveFailureListener())
        SaveFailureListener()(failure);
}

} // namespace

void SetSaveFailureListener(std::function<void(const SaveFailure& failure)> listener)
{
    SaveFailureListener() = std::move(listener);
}

std::optional<SaveFailure> FailedSaveOf(const std::string& path)
{
    WaitForSaveOf(path);
    std::lock_guard<std::mutex> lock(gOutcomeMutex);
    const auto failed = gFailedSaves.find(path);
    if (failed == gFailedSaves.end())
        return std::nullopt;
    return failed->second;
}

int SaveRecoveryCount()
{
    std::lock_guard<std::mutex> lock(gOutcomeMutex);
    return gRecoveries;
}

void ForgetSaveFailureOf(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gOutcomeMutex);
    gFailedSaves.erase(path);
}

void SetSaveFaultForTests(std::function<int(const std::string& path)> fault)
{
    std::lock_guard<std::mutex> lock(gOutcomeMutex);
    gFaultForTests = std::move(fault);
}

void SetSaveCallHookForTests(std::function<int(SaveCall call, const std::string& path)> hook)
{
    std::lock_guard<std::mutex> lock(gOutcomeMutex);
    gCallHookForTests = std::move(hook);
}

void PassOnSaveFailures()
{
    std::optional<SaveFailure> failure;
    {
        std::lock_guard<std::mutex> lock(gPendingMutex);
        failure.swap(gPendingFailure);
    }
    if (failure)
        ReportSaveFailure(std::move(*failure));
}

std::string KeepDamagedFile(const std::string& path)
{
    const std::string target = ResolvePath(path);
    struct stat info{};
    // An empty file holds nothing worth keeping.
    if (target.empty() || ::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return std::string();
    // An earlier damaged copy is not replaced: the first free name is taken.
    for (int i = 0; i < 100; ++i) {
        const std::string suffix = i == 0 ? ".damaged" : ".damaged" + std::to_string(i);
        const std::string kept = target + suffix;
        if (::link(target.c_str(), kept.c_str()) == 0) {
            ::unlink(target.c_str());
        } else if (errno == EEXIST) {
            continue;
        } else if (::lstat(kept.c_str(), &info) == 0 || ::rename(target.c_str(), kept.c_str()) != 0) {
            // No hard links on this file system: moved when the name is free.
            break;
        }
        TLog::Instance()->Printf("%s can't be read; it is kept as %s%s", path.c_str(), path.c_str(), suffix.c_str());
        return path + suffix;
    }
    TLog::Instance()->Printf("%s can't be read and can't be kept aside (%s)", path.c_str(), std::strerror(errno));
    return std::string();
}

// ---- TBufferBin ------------------------------------------------------------

bool TBufferBin::Save(const std::string& path, bool withCheck, uint32_t seed)
{
    PassOnSaveFailures();
    if (WriteFailed()) {
        TLog::Instance()->Printf("save refused for %s: the data holds a value that could not be stored",
                                 path.c_str());
        ReportSaveFailure({path, std::string(), 0});
        return false;
    }
    const std::string target = ResolvePath(path);
    if (target.empty()) {
        ReportSaveFailure({path, std::string(), 0});
        return false;
    }

    std::vector<uint8_t> content;
    content.reserve(Size() + 4);
    if (withCheck)
        AppendLE32(content, Crc(seed));
    const size_t dataBytes = static_cast<size_t>((HighWaterBits() + 7) / 8);
    content.insert(content.end(), Data().begin(), Data().begin() + static_cast<std::ptrdiff_t>(dataBytes));

    // While the save writer runs, the file is written on its thread.
    if (TSaveWriter* writer = GetSaveWriter()) {
        writer->Queue(target, path, std::move(content));
        return true;
    }
    return WriteSaveFile(target, path, content);
}

bool WriteSaveFile(const std::string& target, const std::string& path, const std::vector<uint8_t>& content)
{
    TLog* log = TLog::Instance();
    // The data goes to one temporary file beside the target, renamed over it
    // when complete, so a save cut short never costs the previous file. The
    // name is fixed: a save killed halfway leaves at most that one file,
    // which the next save takes over. Saves of the same file, from this or
    // another process, take turns through a lock on it.
    const std::string temp = target + ".tmp";
    // Once the game ends without its main thread, nothing more begins.
    const TSaveBegun begun(path);
    if (!begun)
        return false;
    struct stat before{};
    const char* const outcome = ::lstat(target.c_str(), &before) == 0 ? "the previous file is kept" : "nothing was written";
    const int testFault = FaultForTests(path);
    const int fd = testFault != 0 ? -1 : OpenLockedTemp(temp, path);
    if (fd < 0) {
        const int openErrno = testFault != 0 ? testFault : errno;
        log->Printf("save failed: can't create a temporary file for %s (%s); %s", path.c_str(),
                    std::strerror(openErrno), outcome);
        ReportSaveFailure({path, FolderOfPath(target), openErrno});
        return false;
    }
    errno = 0;
    bool ok = SaveStep(SaveCall::Truncate, path, [&] { return ::ftruncate(fd, 0) == 0; }) &&
              WriteSteps(fd, content, path) && SaveStep(SaveCall::Fsync, path, [&] { return ::fsync(fd) == 0; });
    int error = errno;
    if (ok && !SaveStep(SaveCall::Rename, path, [&] { return ::rename(temp.c_str(), target.c_str()) == 0; })) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        log->Printf("save failed for %s (%s); %s", path.c_str(), std::strerror(error), outcome);
        ::unlink(temp.c_str());
        ::close(fd);
        ReportSaveFailure({path, FolderOfPath(target), error});
        return false;
    }
    // Make the rename itself durable, then let the next save in. The file
    // is whole in its place from here: a folder that never answers leaves
    // it written, its folder not flushed.
    const TSaveRenamed renamed(path);
    const std::string folder = FolderOfPath(target);
    int dirFd = -1;
    if (SaveStep(SaveCall::FolderOpen, path, [&] {
            dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            return dirFd >= 0;
        })) {
        SaveStep(SaveCall::FolderFsync, path, [&] { return ::fsync(dirFd) == 0; });
        ::close(dirFd);
    }
    ::close(fd);
    NoteSaveWritten(path);
    return true;
}

bool TBufferBin::Load(const std::string& path, bool withCheck, uint32_t seed)
{
    Clear();
    WaitForSaveOf(path);
    std::string content;
    if (!ReadWholeFile(path, content)) {
        // A file that opens but can't be read whole is damaged, not missing.
        if (FileExists(path))
            mError = true;
        return false;
    }
    size_t offset = 0;
    uint32_t stored = 0;
    if (withCheck) {
        if (content.size() < 4) {
            mError = true;
            return false;
        }
        for (int i = 0; i < 4; ++i)
            stored |= static_cast<uint32_t>(static_cast<uint8_t>(content[static_cast<size_t>(i)])) << (8 * i);
        offset = 4;
    }
    Assign(std::vector<uint8_t>(content.begin() + static_cast<std::ptrdiff_t>(offset), content.end()));
    if (withCheck && Crc(seed) != stored) {
        Clear();
        mError = true;
        return false;
    }
    mError = false;
    return true;
}
