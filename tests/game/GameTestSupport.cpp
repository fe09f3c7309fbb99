/*
 * Copies fixtures into a test's user folder and appends expected bytes to the caller's vector, a
 * string as its 16-bit length and then its characters without a terminator.
 */
#include "GameTestSupport.h"

#include <fstream>
#include <iterator>

bool InstallFixture(const TempDataHome& home, const std::string& fixture, const std::string& userName)
{
    const std::string content = ReadTextFile(FixturePath(fixture));
    // Empty content counts as failure, and nothing is written then.
    return !content.empty() && WriteTextFile(home.UserFolder() + "/" + userName, content);
}

void PutInt(std::vector<uint8_t>& out, int32_t value)
{
    // Unsigned, so the shifts bring in zeros: -2 becomes FE FF FF FF.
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
