#pragma once
// UTF-8 <-> UTF-16 conversion. Displayed text is held as std::u16string.
#include <string>

// Invalid or truncated UTF-8 sequences become U+FFFD; text is never dropped.
std::u16string Utf8ToUtf16(const std::string& text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);
// Decodes one code point starting at text[pos]; advances pos. Returns U+FFFD on error.
char32_t DecodeUtf8(const std::string& text, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(std::u16string& out, char32_t cp);
