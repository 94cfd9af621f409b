// printf-style formatting into a std::string. Formats are the program's own
// literals; script text only ever goes in as an argument.
#pragma once

#include <string>

std::string VelaFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
