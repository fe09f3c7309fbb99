#pragma once
// Readers for INI values beyond those of IniSection: decimal fractions and
// comma-separated lists.
#include "engine/files/IniFile.h"
#include "engine/text/StringUtils.h"

#include <cstdlib>
#include <string>
#include <vector>

// The value as a decimal fraction when the key is present, else def.
inline float IniGetFloat(const IniSection& section, const std::string& key, float def)
{
    const std::string* value = section.Find(key);
    return value ? static_cast<float>(std::atof(value->c_str())) : def;
}

// The value cut at ',' (blank items dropped), each read with atoi.
inline std::vector<int> IniGetIntList(const IniSection& section, const std::string& key)
{
    std::vector<std::string> items;
    SplitString(section.GetString(key, "").c_str(), ',', items);
    std::vector<int> out;
    for (const std::string& item : items)
        out.push_back(std::atoi(item.c_str()));
    return out;
}

// The value cut at ',' (blank items dropped), each read with atof.
inline std::vector<float> IniGetFloatList(const IniSection& section, const std::string& key)
{
    std::vector<std::string> items;
    SplitString(section.GetString(key, "").c_str(), ',', items);
    std::vector<float> out;
    for (const std::string& item : items)
        out.push_back(static_cast<float>(std::atof(item.c_str())));
    return out;
}
