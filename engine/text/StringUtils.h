#pragma once
// Small string and number helpers shared across the engine and the game:
// formatting, splitting and trimming, path components, byte/wide conversions and
// strict number parsers for wide text. Byte strings hold UTF-8 where they
// carry text; wide strings are UTF-16 (see engine/text/Utf.h).
#include "engine/files/Log.h"

#include <string>
#include <vector>

// printf-style formatting. Texts that would exceed kMaxFormattedLength bytes
// are refused: the result is empty and the refusal is logged.
std::string FormatString(const char* format, ...) RZ_PRINTF_FORMAT(1, 2);
constexpr size_t kMaxFormattedLength = 1310720;

bool StrEquals(const std::string& text, const char* other);
// ASCII letters only; every other byte is kept.
std::string ToLower(const std::string& text);
// Units 'a'..'z' become 'A'..'Z'; every other unit is kept.
std::u16string ToUpperW(const std::u16string& text);

// Cuts text at every separator; items are trimmed of ' ' at both ends and the
// non-empty ones appended to out (which is emptied first). Returns out.size().
int SplitString(const char* text, char separator, std::vector<std::string>& out);
// Overwrites trailing spaces with zero bytes; returns a pointer to the first
// non-space character (null for null).
char* TrimSpaces(char* text);
// The same on a std::string: a copy without leading and trailing ' '.
std::string TrimSpaces(const std::string& text);

// Paths: '/' and '\' both count as separators.
std::string GetDirectory(const std::string& path, bool keepSeparator);
std::string GetFileName(bool withoutExtension, const std::string& path);
// The folder a file system path names its last part in, '/' only: "." for
// a bare name, "/" for a part at the root.
std::string FolderOfPath(const std::string& path);
// Joins a relative path to a base folder, folding "." and ".." components at
// the join.
std::string CombinePath(const std::string& relative, const std::string& base);

// Every byte becomes the UTF-16 unit of the same value (no decoding).
std::u16string WidenBytes(const std::string& bytes);
// Wide text to a byte string, UTF-8 encoded, so every character survives
// (units up to 127 stay single bytes).
std::string NarrowW(const std::u16string& text);

// Strict parsers: any unexpected character gives false and value 0.
bool ParseIntW(const std::u16string& text, int& value);
bool ParseFloatW(const std::u16string& text, float& value);

// a + (rand() % 32767) / 32767 * (b - a): in [a, b), never b (unless a == b).
float RandomFloat(float a, float b);

// Deletes every element and empties the vector.
template <class T>
void DeletePointerVector(std::vector<T*>& items)
{
    for (T* item : items)
        delete item;
    std::vector<T*>().swap(items);
}
