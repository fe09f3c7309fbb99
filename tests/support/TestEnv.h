#pragma once
// Helpers shared by the tests: a temporary user data folder and the paths of
// the fixture assets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Creates a fresh temporary folder, points XDG_DATA_HOME at it and removes it
// again on destruction. The platform object's folder names are set to the
// game's defaults, so "user:" names land inside the temporary folder.
class TempDataHome
{
public:
    TempDataHome();
    ~TempDataHome();
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    const std::string& Path() const { return mPath; }
    // The user folder under the temporary folder.
    std::string UserFolder() const;

private:
    std::string mPath;
    std::string mOldXdg;
    bool mHadXdg = false;
};

// Absolute path of a file under tests/fixtures.
std::string FixturePath(const std::string& name);

// Writes a file (creating its folders); false on failure.
bool WriteTextFile(const std::string& path, const std::string& content);
// Reads a whole file; empty when it can't be read.
std::string ReadTextFile(const std::string& path);
// The bytes of a file, empty when it can't be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Writes bytes to a file; false on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Removes a folder tree.
void RemoveTree(const std::string& path);

// UTF-8 text as UTF-16, as the fonts take it.
std::u16string U(const std::string& text);
// The lines of a text, without their line ends.
std::vector<std::string> TextLines(const std::string& text);
// Whether the lines hold this line.
bool HasLine(const std::vector<std::string>& lines, const std::string& line);
// The piece written times times over.
std::string RepeatText(const std::string& piece, int times);
// prefix, 0, suffix, then prefix, 1, suffix ... count times.
std::string NumberedText(const std::string& prefix, int count, const std::string& suffix);
// count attributes ` name="1"` whose names all have nameBytes bytes and
// differ only at their end: a run of 'a', then the number, zero-padded.
std::string LongNamedAttributes(int count, size_t nameBytes);

// The start-up's progress lines, from "int start" to "int complete", in the
// order the program writes them (the first screen's line follows them).
const std::vector<std::string>& StartupProgressLines();
