#include "GameTestSupport.h"

#include <fstream>
#include <iterator>

bool InstallFixture(const TempDataHome& home, const std::string& fixture, const std::string& userName)
{
    const std::string content = ReadTextFile(FixturePath(fixture));
    return !content.empty() && WriteTextFile(home.UserFolder() + "/" + userName, content);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void PutInt(std::vector<uint8_t>& out, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    Put16(out, static_cast<int>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}
