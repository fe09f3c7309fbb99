#pragma once
// The log's file: written with write(2) straight to its descriptor, so no
// buffer of the C library's ever holds a line of it. A disk that never
// takes a write holds the one thread in that write, and nothing is left
// for the process's end (exit() flushes every stdio stream) to write.
#include <string>

class TLogFile
{
public:
    TLogFile() = default;
    ~TLogFile() { Close(); }
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // Created anew (path scheme applies), never through a link planted in
    // its place, and only as a regular file.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return mFd >= 0; }
    // Writes text whole (what a write leaves is written next); false when
    // the file refuses it.
    bool Write(const std::string& text);

private:
    int mFd = -1;
};
