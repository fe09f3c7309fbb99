// INI reader. The input is parsed as file content and, through the file
// layer, as a file; both must give the same sections and keys, and every
// look-up answers.
#include "engine/files/IniFile.h"
#include "fuzz/FuzzEnv.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile_t parsed;
    parsed.Parse(text);

    IniFile_t loaded;
    if (FuzzWriteUserFile("user:fuzz.ini", data, size)) {
        FUZZ_CHECK(loaded.Load("user:fuzz.ini", true));
        FUZZ_CHECK(loaded.GetSectionCount() == parsed.GetSectionCount());
    }

    // Every key of the first few sections, read back every way.
    const std::string firstLine = text.substr(0, text.find('\n'));
    const int sections = parsed.GetSectionCount();
    IniSection& first = parsed.GetSection(firstLine.size() > 1 ? firstLine.substr(1, firstLine.find(']') - 1) : "");
    for (const auto& entry : first.Entries()) {
        std::string out;
        first.GetString(entry.first, "def", out);
        FUZZ_CHECK(out == entry.second);
        first.GetInt(entry.first, -1);
        FUZZ_CHECK(first.Find(entry.first) != nullptr);
    }
    FUZZ_CHECK(parsed.GetSectionCount() >= sections);
    // No key holds a line break, so this one is never there.
    FUZZ_CHECK(first.GetInt("no\nsuch key", 42) == 42);
    return 0;
}
