/*
 * Gives tests a private user folder, plus file and text helpers. TempDataHome redirects
 * XDG_DATA_HOME and the shared platform object for its lifetime, then restores the variable and
 * deletes the folder. Both are process-wide, so objects whose lifetimes overlap have to end in
 * reverse order of their creation. The file helpers report failure through their results rather
 * than by throwing file errors, and the text helpers build predictable input or split output for
 * comparison.
 */
#include "support/TestEnv.h"

#include "engine/files/Platform.h"
#include "engine/text/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

TempDataHome::TempDataHome()
{
    // mkdtemp replaces the X's in place, so it needs a writable string of its own.
    std::string templ = (fs::temp_directory_path() / "rztest-XXXXXX").string();
    char* made = mkdtemp(templ.data());
    mPath = made ? made : templ;
    // Copied before the setenv below, which may invalidate the pointer getenv returned. The flag
    // tells a variable that was unset from one set to an empty value.
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
        mHadXdg = true;
        mOldXdg = old;
    }
    // Set before MakeUserFolders, so that the folders are made under the temporary one.
    setenv("XDG_DATA_HOME", mPath.c_str(), 1);
    TPlatform* platform = TPlatform::Instance();
    platform->SetCompanyFolderName("Kestrune Games");
    platform->SetGameFolderName("Rizurude1");
    platform->MakeUserFolders();
}

TempDataHome::~TempDataHome()
{
    if (mHadXdg)
        setenv("XDG_DATA_HOME", mOldXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    RemoveTree(mPath);
}

std::string TempDataHome::UserFolder() const
{
    // Has to match the company and game folder names given to the platform in the constructor.
    return mPath + "/Kestrune Games/Rizurude1";
}

std::string FixturePath(const std::string& name)
{
    return std::string(RZ_FIXTURES_DIR) + "/" + name;
}

bool WriteTextFile(const std::string& path, const std::string& content)
{
    // A failure here isn't checked by itself: the file then can't be opened and the stream reports
    // it.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Unlike WriteTextFile this makes no folders; the parent has to exist.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void RemoveTree(const std::string& path)
{
    // The error code keeps a failed removal from throwing, which matters as the destructor of
    // TempDataHome calls this.
    std::error_code ec;
    fs::remove_all(path, ec);
}

const std::vector<std::string>& StartupProgressLines()
{
    // "load settings complete" stands here twice, so compare by position and not as a set.
    static const std::vector<std::string> lines = {
        "int start",
        "load ui/interface.xml complete",
        "load settings complete",
        "load stages complete",
        "load fonts complete",
        "load sounds complete",
        "load settings complete",
        "load userinfo complete",
        "InitGameToSettings complete",
        "load rewards complete",
        "load tilesets complete",
        "LayoutsInit complete",
        "int complete",
    };
    return lines;
}

std::u16string U(const std::string& text)
{
    return Utf8ToUtf16(text);
}

std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A final line end adds no empty line, while empty lines inside are kept: "a\n\nb\n" gives
    // "a", "" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string RepeatText(const std::string& piece, int times)
{
    std::string text;
    // A negative count is raised to 0 first, as the cast would turn it into a huge size.
    text.reserve(piece.size() * static_cast<size_t>(std::max(times, 0)));
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string NumberedText(const std::string& prefix, int count, const std::string& suffix)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += prefix + std::to_string(i) + suffix;
    return text;
}

std::string LongNamedAttributes(int count, size_t nameBytes)
{
    // The width of the largest number sets the padding: 11 names of 5 bytes run from "aaa00" to
    // "aaa10". At least one 'a' is kept so that a name never starts with a digit, even if it then
    // exceeds nameBytes.
    const size_t digits = std::to_string(count > 0 ? count - 1 : 0).size();
    const std::string run(nameBytes > digits ? nameBytes - digits : 1, 'a');
    std::string text;
    text.reserve(static_cast<size_t>(count) * (run.size() + digits + 6));
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        text += ' ' + run + std::string(digits - number.size(), '0') + number + "=\"1\"";
    }
    return text;
}
