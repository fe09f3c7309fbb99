#pragma once
// Small INI files (particle systems, some frame animations): "[section]"
// headers and "key=value" lines, read through the file layer. No writer.
#include <map>
#include <string>

class IniSection
{
public:
    // The value when the key is present (also when empty), else def.
    void GetString(const std::string& key, const std::string& def, std::string& out) const;
    std::string GetString(const std::string& key, const std::string& def = std::string()) const;
    // atoi of the value when the key is present, else def.
    int GetInt(const std::string& key, int def) const;
    // Hexadecimal value ("%x") when the key is present and readable, else def.
    int GetHex(const std::string& key, int def) const;
    bool HasKey(const std::string& key) const { return Find(key) != nullptr; }
    void SetString(const std::string& key, const std::string& value);
    // The value of a key, or null.
    const std::string* Find(const std::string& key) const;
    const std::map<std::string, std::string>& Entries() const { return mEntries; }

private:
    std::map<std::string, std::string> mEntries;
};

class IniFile_t
{
public:
    IniFile_t() = default;
    virtual ~IniFile_t() = default;

    // Reads and parses the file (path scheme applies); with clearFirst the
    // sections read before are dropped first. A file that can't be opened
    // leaves the object as it was and gives false.
    bool Load(const std::string& path, bool clearFirst);
    // Parses text as file content (a zero byte ends it).
    void Parse(const std::string& text);

    // The section of that name; a new empty one when it is not there yet.
    IniSection& GetSection(const std::string& name);
    int GetSectionCount() const { return static_cast<int>(mSections.size()); }

private:
    std::map<std::string, IniSection> mSections;
};
