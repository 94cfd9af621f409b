/*
 * Formats in two passes: vsnprintf with no buffer gives the length, then a second call writes into
 * a string one byte longer, and the terminator is cut off.
 */
#include "base/string_format.h"

#include <cstdio>

std::string VelaFormatV(const char* format, va_list args) {
  va_list measure;
  // The measuring call uses up its va_list, so it gets a copy.
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string VelaFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = VelaFormatV(format, args);
  va_end(args);
  return text;
}
