/*
 * Converts and parses 16-bit text unit by unit with plain range tests, so no result depends on the
 * C locale. Both parsers clear the value first and return false as soon as something does not fit
 * the number format.
 */
#include "gui/fonts/WideText.h"

namespace widetext {

std::u16string ToUpper(const std::u16string& text)
{
    std::u16string out(text);
    for (auto& c : out)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

std::u16string Widen(const std::string& bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    // Going through unsigned char keeps bytes from 0x80 up positive; a signed char would turn 0xE9
    // into 0xFFE9.
    for (unsigned char c : bytes)
        out += static_cast<char16_t>(c);
    return out;
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // One large unit discards the whole result, so an empty answer also comes from non-empty
        // input.
        if (c > 0xFF)
            return {};
        out += static_cast<char>(c);
    }
    return out;
}

bool ParseInt(const std::u16string& text, int& value)
{
    value = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    const bool negative = text[0] == u'-';
    if (negative)
        ++i;
    long long result = 0;
    int base = 10;
    // The prefix counts only with a digit position after it and no minus sign: "-0x10" stays
    // decimal and fails at the x.
    if (!negative && text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        i = 2;
    }
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else {
            value = 0;
            return false;
        }
        result = result * base + digit;
        // Capping after each digit keeps the 64-bit sum from overflowing, however long the text
        // is.
        if (result > 0xFFFFFFFFLL)
            result = 0xFFFFFFFFLL;
    }
    const auto bits = static_cast<unsigned int>(result);
    // Negating as unsigned avoids signed overflow. "0xFFFFFFFF" comes out as -1.
    value = static_cast<int>(negative ? 0u - bits : bits);
    return true;
}

bool ParseFloat(const std::u16string& text, float& value)
{
    value = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    const bool negative = text[0] == u'-';
    if (negative)
        ++i;
    double result = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        result = result * 10 + (text[i] - u'0');
    if (i < text.size() && text[i] == u'.') {
        // Each further digit weighs a tenth of the one before: "1.25" is 1 + 2 * 0.1 + 5 * 0.01.
        double weight = 0.1;
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            result += (text[i] - u'0') * weight;
            weight /= 10;
        }
    }
    if (i != text.size())
        return false;
    value = static_cast<float>(negative ? -result : result);
    return true;
}

} // namespace widetext
