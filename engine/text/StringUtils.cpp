/*
 * Formats, compares, splits, trims and parses text, and takes apart or joins file paths. The
 * functions keep no state of their own between calls; FormatString reports refused text to the
 * log, and RandomFloat draws from the process-wide std::rand sequence. Case changes and number
 * parsing work on plain character ranges, so the locale has no say in them. The path functions
 * work on the text alone and don't look at the disk.
 */
#include "engine/text/StringUtils.h"

#include "engine/text/Utf.h"

#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Formats into a stack buffer first and goes on by the length vsnprintf reports: short text is
// returned from there, longer text is formatted again into a string of the right size. A null
// format or a formatting error gives an empty string.
std::string FormatString(const char* format, ...)
{
    if (!format)
        return std::string();
    char small[160];
    va_list args;
    va_start(args, format);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0)
        return std::string();
    // The length leaves out the closing zero byte, so 159 characters fit in the 160 bytes, while
    // 160 would be cut and need the second pass.
    if (static_cast<size_t>(needed) < sizeof small)
        return std::string(small, static_cast<size_t>(needed));
    if (static_cast<size_t>(needed) > kMaxFormattedLength) {
        TLog::Instance()->Printf("FormatString: text of %d bytes refused", needed);
        return std::string();
    }
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    // The first vsnprintf used up args, so the list must be started again.
    va_start(args, format);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(static_cast<size_t>(needed));
    return out;
}

// A null other equals nothing, not even an empty text.
bool StrEquals(const std::string& text, const char* other)
{
    return other && text == other;
}

// Bytes from 0x80 up stay as they are, so multi-byte UTF-8 characters survive.
std::string ToLower(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::u16string ToUpperW(const std::u16string& text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

// Items that are empty after trimming are dropped, so an item's index need not match its field in
// the text: "a, ,b" cut at ',' gives "a" and "b", and returns 2.
int SplitString(const char* text, char separator, std::vector<std::string>& out)
{
    out.clear();
    if (!text || !*text)
        return 0;
    const char* start = text;
    for (;;) {
        const char* end = std::strchr(start, separator);
        const char* stop = end ? end : start + std::strlen(start);
        const char* a = start;
        const char* b = stop;
        while (a < b && *a == ' ')
            ++a;
        while (b > a && b[-1] == ' ')
            --b;
        if (b > a)
            out.emplace_back(a, b);
        if (!end)
            break;
        start = end + 1;
    }
    return static_cast<int>(out.size());
}

// Works in the caller's buffer. The result may point past its start, so a heap buffer must still
// be freed by the original pointer.
char* TrimSpaces(char* text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = '\0';
    while (*text == ' ')
        ++text;
    return text;
}

std::string TrimSpaces(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Only the colon in second place is looked at, not the character before it.
bool HasDrive(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':';
}

} // namespace

std::string GetDirectory(const std::string& path, bool keepSeparator)
{
    const size_t pos = path.find_last_of("/\\");
    if (pos == std::string::npos)
        return std::string();
    return path.substr(0, keepSeparator ? pos + 1 : pos);
}

std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder is cut off before the dot is sought, so a dot in a folder name doesn't count. Only
// the last extension goes: "a.tar.gz" gives "a.tar", and ".cfg" gives an empty name.
std::string GetFileName(bool withoutExtension, const std::string& path)
{
    const size_t sep = path.find_last_of("/\\");
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    std::string name = path.substr(start);
    if (withoutExtension) {
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos)
            name.resize(dot);
    }
    return name;
}

// A relative path with a drive is returned untouched. Otherwise its leading components are folded
// into the base one by one until an ordinary name comes up: "../a/b.txt" on "/x/y" turns the
// folder "/x/y/" into "/x/", then "/x/a/", and the rest "b.txt" is appended. A ".." after that
// first name is kept as text.
std::string CombinePath(const std::string& relative, const std::string& base)
{
    if (HasDrive(relative))
        return relative;
    // One backslash in either path makes the whole result use backslashes.
    const bool backslash = relative.find('\\') != std::string::npos || base.find('\\') != std::string::npos;
    const char sep = backslash ? '\\' : '/';
    const char other = backslash ? '/' : '\\';

    std::string drive;
    std::string folder = base;
    if (HasDrive(folder)) {
        drive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += sep;

    std::string rest = relative;
    // Ends when the base is used up, leaving further ".." in the rest: "../../a" on "x" gives
    // "../a".
    while (!folder.empty()) {
        const size_t cut = rest.find_first_of("/\\");
        if (cut == std::string::npos)
            break;
        const std::string component = rest.substr(0, cut);
        rest.erase(0, cut + 1);
        if (component == "..") {
            // folder always ends with a separator here.
            const size_t end = folder.size() - 1;
            const size_t prev = end == 0 ? std::string::npos : folder.find_last_of("/\\", end - 1);
            const size_t begin = prev == std::string::npos ? 0 : prev + 1;
            // A base that itself ends in ".." can't be shortened by removing that part, so another
            // ".." is added: "../" becomes "../../".
            if (folder.compare(begin, end - begin, "..") == 0)
                folder += std::string("..") + sep;
            else
                folder.erase(begin);
        } else if (component == ".") {
            continue;
        } else if (component.empty()) {
            // A leading separator means the root, so the base folder is dropped but its drive
            // stays: "\y\z" on "C:\x" gives "C:\y\z".
            folder = std::string(1, sep);
            break;
        } else {
            folder += component;
            folder += sep;
            break;
        }
    }

    std::string result = drive + folder + rest;
    for (char& c : result)
        if (c == other)
            c = sep;
    return result;
}

std::u16string WidenBytes(const std::string& bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    // Read as unsigned, byte 0xE9 becomes 0x00E9; a signed char would be sign-extended to 0xFFE9.
    for (unsigned char c : bytes)
        out.push_back(static_cast<char16_t>(c));
    return out;
}

std::string NarrowW(const std::u16string& text)
{
    return Utf16ToUtf8(text);
}

bool ParseIntW(const std::u16string& text, int& value)
{
    value = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    const bool negative = text[0] == u'-';
    if (negative)
        i = 1;
    int base = 10;
    // Hexadecimal is taken only without a minus sign: "0x1F" gives 31, while "-0x1F" fails at the
    // 'x'.
    if (!negative && text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        i = 2;
    }
    long long acc = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // The range is checked after each digit, so acc can't overflow its long long however long
        // the text is. The extra 1 for negatives admits -2147483648.
        acc = acc * base + digit;
        // Beyond the int range the text is not a number we can hold.
        if (acc > static_cast<long long>(INT_MAX) + (negative ? 1 : 0))
            return false;
    }
    value = static_cast<int>(negative ? -acc : acc);
    return true;
}

// Takes an optional minus, digits and a fraction after '.'; a plus sign, an exponent or spaces
// make it fail. "-1.25" adds up 1 + 2 * 0.1 + 5 * 0.01 and is negated at the end.
bool ParseFloatW(const std::u16string& text, float& value)
{
    value = 0.0f;
    if (text.empty())
        return false;
    size_t i = 0;
    const bool negative = text[0] == u'-';
    if (negative)
        i = 1;
    double acc = 0.0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        acc = acc * 10.0 + (text[i] - u'0');
    if (i < text.size() && text[i] == u'.') {
        double weight = 0.1;
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            acc += (text[i] - u'0') * weight;
            weight *= 0.1;
        }
    }
    if (i != text.size())
        return false;
    value = static_cast<float>(negative ? -acc : acc);
    return true;
}

float RandomFloat(float a, float b)
{
    // The remainder is at most 32766, which keeps t below 1.
    const float t = static_cast<float>(std::rand() % 32767) / 32767.0f;
    const float r = a + t * (b - a);
    // Rounding may land exactly on b for a wide range; keep the result below it.
    if (a < b && r >= b)
        return std::nextafter(b, a);
    return r;
}
