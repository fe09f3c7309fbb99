#pragma once
// The path scheme and file access.
//   "user:name"          -> user folder + "/" + name
//   "...assets/..."      -> unchanged
//   anything else        -> "assets/" + name
// Names holding ".." components or absolute names are refused: the result is
// empty, the refusal is logged, and nothing can be opened with it. Without a
// user folder every "user:" name gives an empty result.
#include <cstdio>
#include <memory>
#include <string>

std::string ResolvePath(const std::string& path);
// True when the resolved path is a regular file that may be read. Anything
// else found there (a folder, a FIFO, a device) is refused with a log line.
bool FileExists(const std::string& path);
// Deletes the file at the resolved path; always true.
bool RemoveFile(const std::string& path);
// True when a name read from data or a save may be used as a path: not
// absolute and without ".." components.
bool IsSafeRelativeName(const std::string& name);

class TFile
{
public:
    TFile() = default;
    // Opens at once, for writing unless the mode begins with 'r'.
    TFile(const std::string& path, const char* mode);
    ~TFile() { Close(); }
    // Copies share the open stream; it is closed by the last holder.
    TFile(const TFile&) = default;
    TFile& operator=(const TFile&) = default;

    bool OpenFile(const std::string& path, bool write);
    bool Open(const std::string& path, bool write);
    void Close();
    bool IsOpen() const { return mStream != nullptr; }
    // Length in bytes; -1 when closed.
    int Size() const;
    // Reads size bytes: 1 when all were read, 0 when fewer, -1 when closed.
    int Read(void* buffer, size_t size);
    // Writes size bytes: true when all were written.
    bool Write(const void* buffer, size_t size);
    bool Flush();

    FILE* Stream() const { return mStream.get(); }
    const std::string& Name() const { return mName; }
    bool IsWrite() const { return mWrite; }

private:
    std::shared_ptr<FILE> mStream;
    std::string mName;
    bool mWrite = false;
};

// Opens an already resolved path as a regular file, for reading, or for
// writing (created or truncated; a link in its last component is refused).
// Never waits on a FIFO or a device. The descriptor, or -1 with errno set
// (ENOTSUP when something other than a regular file is there).
int OpenRegularFile(const std::string& resolved, bool write);
// Keeps a descriptor opened with O_NONBLOCK when it is a regular file (and
// makes it blocking again); otherwise closes it and answers -1 with errno
// ENOTSUP. A negative fd is passed on.
int KeepIfRegularFile(int fd);
// Logs that path names something other than a regular file.
void LogNotRegularFile(const std::string& path);

// Longest file ReadWholeFile takes.
constexpr int kMaxWholeFileBytes = 64 << 20;

// Reads a whole file through the path scheme; false when it can't be opened,
// can't be read whole or is longer than kMaxWholeFileBytes (logged). opened,
// when given, tells whether the file could be opened at all.
bool ReadWholeFile(const std::string& path, std::string& out, bool* opened = nullptr);
