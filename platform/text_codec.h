// Conversions between the program's code page (CP932) and the outside world.
// The program keeps text as CP932 bytes; only the edges convert.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Invalid sequences come out as '?' rather than failing.
std::string Cp932ToUtf8(std::string_view text);
std::string Utf8ToCp932(std::string_view text);
// To the terminal's character set (the locale's, UTF-8 when it has none).
std::string Cp932ToTerminal(std::string_view text);

// Exact conversions for tools that must say what does not convert: false at
// the first character that has no form in the target (or at an invalid or
// cut sequence), with *bad_offset set to its byte offset in text and *out
// holding what converted before it.
bool Utf8ToCp932Exact(std::string_view text, std::string* out, size_t* bad_offset);
bool Cp932ToUtf8Exact(std::string_view text, std::string* out, size_t* bad_offset);

}  // namespace platform
