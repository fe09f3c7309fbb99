#pragma once
// Small helpers for the 16-bit texts of the font descriptor language.
#include <string>

namespace widetext {

// ASCII letters a..z upper-cased; every other unit unchanged.
std::u16string ToUpper(const std::u16string& text);
// Each byte becomes the unit of the same value.
std::u16string Widen(const std::string& bytes);
// Units up to 255 become the byte of the same value; "" when any is larger.
std::string Narrow(const std::u16string& text);
// Decimal integer with an optional '-', or hexadecimal after "0x"; false
// (value 0) for an empty text or any other character.
bool ParseInt(const std::u16string& text, int& value);
// Optional '-', digits, optionally '.' and digits; false (value 0) otherwise.
bool ParseFloat(const std::u16string& text, float& value);

} // namespace widetext
