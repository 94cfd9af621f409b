// printf-style formatting into a std::string. Formats are the program's own
// literals; text from scripts or files only ever goes in as an argument.
#pragma once

#include <cstdarg>
#include <string>

std::string VelaFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VelaFormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
