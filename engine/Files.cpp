/*
 * Turns the program's file names into real paths and does the reading and writing on them.
 * ResolvePath sends "user:" names to the user's folder and other names to the assets, and answers
 * an empty string for a refused name, which the callers here check before touching the disk. TFile
 * holds one open stream, and ReadWholeFile is built on it.
 */
#include "engine/Files.h"

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/SaveWriter.h"

#include <fstream>

bool IsSafeRelativeName(const std::string& name)
{
    if (name.empty())
        return true;
    if (name[0] == '/' || name[0] == '\\')
        return false;
    // Compares whole parts between slashes of either kind: "maps/../x" is refused at its second
    // part, while "maps..old" is a single part and passes.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string ResolvePath(const std::string& path)
{
    static const std::string kUser = "user:";
    if (path.compare(0, kUser.size(), kUser) == 0) {
        const std::string rest = path.substr(kUser.size());
        if (!IsSafeRelativeName(rest)) {
            TLog::Instance()->Printf("refused path %s", path.c_str());
            return std::string();
        }
        return TPlatform::Instance()->GetUserFolder() + "/" + rest;
    }
    if (!IsSafeRelativeName(path)) {
        TLog::Instance()->Printf("refused path %s", path.c_str());
        return std::string();
    }
    // "cursors.xml" becomes "assets/cursors.xml"; a path that already contains "assets/" is
    // returned unchanged.
    if (path.find("assets/") != std::string::npos)
        return path;
    return "assets/" + path;
}

bool FileExists(const std::string& path)
{
    WaitForSaveOf(path);
    const std::string resolved = ResolvePath(path);
    if (resolved.empty())
        return false;
    std::ifstream in(resolved, std::ios::binary);
    return in.good();
}

bool RemoveFile(const std::string& path)
{
    // Cancelled before the removal, since a save finishing afterwards would bring the file back.
    CancelSaveOf(path);
    const std::string resolved = ResolvePath(path);
    if (!resolved.empty())
        std::remove(resolved.c_str());
    return true;
}

TFile::TFile(const std::string& path, const char* mode)
{
    // Only the first letter counts: anything but 'r', a null mode included, opens for writing and
    // empties an existing file.
    OpenFile(path, !(mode && mode[0] == 'r'));
}

bool TFile::Open(const std::string& path, bool write)
{
    mWrite = write;
    mName = ResolvePath(path);
    if (mName.empty())
        return false;
    FILE* f = std::fopen(mName.c_str(), write ? "wb" : "rb");
    if (f)
        mStream.reset(f, [](FILE* s) { std::fclose(s); });
    return f != nullptr;
}

bool TFile::OpenFile(const std::string& path, bool write)
{
    Close();
    Open(path, write);
    if (!IsOpen())
        mName.clear();
    return IsOpen();
}

void TFile::Close()
{
    mStream.reset();
    mName.clear();
}

int TFile::Size() const
{
    if (!IsOpen())
        return -1;
    // Measured through a second stream, which leaves the read position alone; bytes written but
    // not yet flushed are not counted.
    std::ifstream in(mName, std::ios::binary | std::ios::ate);
    if (!in)
        return -1;
    return static_cast<int>(in.tellg());
}

int TFile::Read(void* buffer, size_t size)
{
    if (!IsOpen())
        return -1;
    // fread answers 0 for a size of 0, which would look like a failed read.
    if (size == 0)
        return 1;
    // Asks for one item of the full size, so a short read gives 0 and not a partial count.
    return std::fread(buffer, size, 1, mStream.get()) == 1 ? 1 : 0;
}

bool TFile::Write(const void* buffer, size_t size)
{
    if (!IsOpen())
        return false;
    if (size == 0)
        return true;
    return std::fwrite(buffer, size, 1, mStream.get()) == 1;
}

bool TFile::Flush()
{
    return IsOpen() && std::fflush(mStream.get()) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& out)
{
    out.clear();
    TFile file;
    if (!file.OpenFile(path, false))
        return false;
    const int size = file.Size();
    if (size < 0)
        return false;
    // If the read below fails, out keeps this full size, so callers must go by the result and not
    // by the length.
    out.resize(static_cast<size_t>(size));
    return size == 0 || file.Read(out.data(), out.size()) == 1;
}
