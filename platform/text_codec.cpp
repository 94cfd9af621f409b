/*
 * Converts text between CP932, UTF-8 and the terminal's codeset with iconv. Convert replaces each
 * byte it cannot convert with '?', while ConvertExact stops at the first refused sequence and
 * reports its offset. BuildTable runs every candidate single- and double-byte code through
 * ConvertOne once, giving lookup tables built lazily on first use.
 */
#include "platform/text_codec.h"

#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {

namespace {

std::string Convert(std::string_view text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // A converter that cannot be opened leaves the text unchanged.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  // Room for four output bytes per input byte plus slack, e.g. 56 for 10 bytes; E2BIG doubles it
  // while keeping the bytes already written.
  out.resize(text.size() * 4 + 16);
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* dst = out.data();
  size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      out_left = out.size() - used;
      continue;
    }
    // An invalid or truncated sequence: write '?' and skip one byte.
    if (out_left == 0) continue;
    *dst++ = '?';
    --out_left;
    ++in;
    --in_left;
  }
  iconv_close(cd);
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

// One character through iconv: its UTF-32 value, or 0 when the converter
// refuses it or makes more than one code point of it.
char32_t ConvertOne(iconv_t cd, uint16_t code) {
  char in_bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  // A code above 0xFF goes in as two bytes, lead first: 0x82A0 becomes 0x82, 0xA0; a smaller code
  // is one byte.
  char* in = code > 0xFF ? in_bytes : in_bytes + 1;
  size_t in_left = code > 0xFF ? 2 : 1;
  char32_t out[2] = {0, 0};
  char* dst = reinterpret_cast<char*>(out);
  size_t out_left = sizeof out;
  // Resets the converter's shift state so each character converts on its own.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1) || in_left != 0) return 0;
  // Exactly one UTF-32 unit written leaves four of the eight bytes free; zero or two units give 0.
  return out_left == sizeof out - sizeof(char32_t) ? out[0] : 0;
}

// Every 16-bit code through one converter, made once.
using CodeTable = std::array<char32_t, 0x10000>;

std::unique_ptr<CodeTable> BuildTable(const char* from) {
  auto table = std::make_unique<CodeTable>();
  table->fill(0);
  iconv_t cd = iconv_open("UTF-32LE", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (uint32_t code = 0; code < 0x100; ++code) (*table)[code] = ConvertOne(cd, static_cast<uint16_t>(code));
  // Only leads 0x81..0xFC with trails 0x40..0xFC are tried; every other double-byte code stays 0.
  for (uint32_t lead = 0x81; lead <= 0xFC; ++lead)
    for (uint32_t trail = 0x40; trail <= 0xFC; ++trail)
      (*table)[lead << 8 | trail] = ConvertOne(cd, static_cast<uint16_t>(lead << 8 | trail));
  iconv_close(cd);
  return table;
}

// Converts all of text or stops at the first sequence iconv refuses.
bool ConvertExact(std::string_view text, const char* to, const char* from, std::string* out, size_t* bad_offset) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *bad_offset = 0;
    return false;
  }
  out->resize(text.size() * 4 + 16);
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* dst = out->data();
  size_t out_left = out->size();
  bool whole = true;
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<size_t>(-1)) break;
    // Any error other than lack of room stops here, with in left at the refused sequence.
    if (errno != E2BIG) {
      whole = false;
      break;
    }
    size_t used = static_cast<size_t>(dst - out->data());
    out->resize(out->size() * 2);
    dst = out->data() + used;
    out_left = out->size() - used;
  }
  // A stateless pair has nothing left to flush, but the call is cheap.
  if (whole) iconv(cd, nullptr, nullptr, &dst, &out_left);
  iconv_close(cd);
  // The output is cut to what was written; bad_offset becomes text.size() on success, else the
  // offset of the first refused byte.
  out->resize(static_cast<size_t>(dst - out->data()));
  *bad_offset = whole ? text.size() : static_cast<size_t>(in - text.data());
  return whole;
}

}  // namespace

char32_t Cp932CodeToUnicode(uint16_t code) {
  static const std::unique_ptr<CodeTable> table = BuildTable("CP932");
  return (*table)[code];
}

bool IsJisX0208Code(uint16_t code) {
  static const std::unique_ptr<CodeTable> table = BuildTable("SHIFT_JIS");
  // Single-byte codes are excluded, so only double-byte codes the converter maps count.
  return code > 0xFF && (*table)[code] != 0;
}

bool Utf8ToCp932Exact(std::string_view text, std::string* out, size_t* bad_offset) {
  return ConvertExact(text, "CP932", "UTF-8", out, bad_offset);
}
bool Cp932ToUtf8Exact(std::string_view text, std::string* out, size_t* bad_offset) {
  return ConvertExact(text, "UTF-8", "CP932", out, bad_offset);
}

std::string Cp932ToUtf8(std::string_view text) { return Convert(text, "UTF-8", "CP932"); }
std::string Utf8ToCp932(std::string_view text) { return Convert(text, "CP932", "UTF-8"); }

std::string Cp932ToTerminal(std::string_view text) {
  const char* codeset = nl_langinfo(CODESET);
  // An empty codeset or the plain-ASCII one is taken as UTF-8.
  if (!codeset || !*codeset || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) codeset = "UTF-8";
  return Convert(text, codeset, "CP932");
}

}  // namespace platform
