/*
 * Parses INI text into sections of string entries and converts values only when they are asked
 * for. Load reads the whole file and hands it to Parse, which fills the sections through
 * SetString. The getters all go through Find, where null means the key is absent and the default
 * applies.
 */
#include "engine/files/IniFile.h"

#include "engine/files/Files.h"
#include "engine/text/StringUtils.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

void IniSection::GetString(const std::string& key, const std::string& def, std::string& out) const
{
    const std::string* value = Find(key);
    out = value ? *value : def;
}

std::string IniSection::GetString(const std::string& key, const std::string& def) const
{
    const std::string* value = Find(key);
    return value ? *value : def;
}

int IniSection::GetInt(const std::string& key, int def) const
{
    const std::string* value = Find(key);
    if (!value)
        return def;
    // Text without a leading number gives 0, not def. Values out of range are clamped:
    // "3000000000" gives 2147483647.
    const long long v = std::strtoll(value->c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int IniSection::GetHex(const std::string& key, int def) const
{
    const std::string* value = Find(key);
    unsigned int v = 0;
    if (!value || std::sscanf(value->c_str(), "%x", &v) != 1)
        return def;
    // The bits are kept, so "FFFFFFFF" comes out as -1.
    return static_cast<int>(v);
}

void IniSection::SetString(const std::string& key, const std::string& value)
{
    mEntries[key] = value;
}

const std::string* IniSection::Find(const std::string& key) const
{
    const auto it = mEntries.find(key);
    return it == mEntries.end() ? nullptr : &it->second;
}

bool IniFile_t::Load(const std::string& path, bool clearFirst)
{
    std::string content;
    // Read before anything is cleared, so a failed load leaves the old sections alone.
    if (!ReadWholeFile(path, content))
        return false;
    // Without clearing, the new content is merged in and replaces values of keys already there.
    // Clearing ends every reference GetSection gave out.
    if (clearFirst)
        mSections.clear();
    Parse(content);
    return true;
}

void IniFile_t::Parse(const std::string& content)
{
    const size_t zero = content.find('\0');
    const std::string text = zero == std::string::npos ? content : content.substr(0, zero);

    IniSection* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        // Lines end at "\n", with or without a "\r" before it.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a ';' in the first column starts a comment; in "a=1 ;x" the value is "1 ;x".
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']', 1);
            // Text after ']' is ignored, and a header without ']' takes the rest of the line as
            // its name.
            const std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            // Map elements don't move when others are added, so the pointer stays good. A repeated
            // header continues its earlier section.
            current = &mSections[name];
            continue;
        }
        // Entries before the first header belong to no section and are dropped.
        if (!current)
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            const std::string key = TrimSpaces(line);
            if (!key.empty())
                current->SetString(key, std::string());
            continue;
        }
        // Split at the first '=', with only the key trimmed: "a = b=c" stores " b=c" under "a".
        current->SetString(TrimSpaces(line.substr(0, equals)), line.substr(equals + 1));
    }
}

IniSection& IniFile_t::GetSection(const std::string& name)
{
    return mSections[name];
}
