// Conversions between the program's code page (CP932) and the outside world.
// The program keeps text as CP932 bytes; only the edges convert.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Invalid sequences come out as '?' rather than failing.
std::string Cp932ToUtf8(std::string_view text);
std::string Utf8ToCp932(std::string_view text);
// To the terminal's character set (the locale's, UTF-8 when it has none).
std::string Cp932ToTerminal(std::string_view text);

// The Unicode code point of one CP932 character code (a byte, or lead * 256
// + trail), or 0 when the code page assigns none.
char32_t Cp932CodeToUnicode(uint16_t code);
// True when the code is a character of JIS X 0208 in its Shift-JIS form
// (the 6,879 characters without the vendor extensions of CP932).
bool IsJisX0208Code(uint16_t code);
// Exact conversions for tools that must say what does not convert: false at
// the first character that has no form in the target (or at an invalid or
// cut sequence), with *bad_offset set to its byte offset in text and *out
// holding what converted before it.
bool Utf8ToCp932Exact(std::string_view text, std::string* out, size_t* bad_offset);
bool Cp932ToUtf8Exact(std::string_view text, std::string* out, size_t* bad_offset);

}  // namespace platform
