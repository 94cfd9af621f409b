/*
 * Reads a command line node's param/<name> strings as text, integers, reals or short integer
 * lists. It reports script errors to the engine when one was given. VelaReadIntList parses lists
 * with a single-line scanner and ReadItem, and VelaEffectParams wraps it and the number checks
 * around lookups in the line node.
 */
#include "performer/effect_params.h"

#include <cctype>
#include <cstdlib>

#include "base/string_format.h"
#include "base/text_scanner.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"

namespace {

bool LooksLikeNumber(std::string_view text) {
  // Only the first character is checked: "12abc" passes and reads 12, "-" passes and reads 0, and
  // " 5" fails.
  return !text.empty() && (text[0] == '+' || text[0] == '-' || std::isdigit(static_cast<unsigned char>(text[0])));
}

// One item of a list: quoted (up to the closing quote) or up to a comma.
bool ReadItem(VelaTextScanner& scanner, std::string* item) {
  const char quote = scanner.Peek();
  if (quote == '"' || quote == '\'') {
    scanner.Advance();
    while (!scanner.AtEnd() && scanner.Peek() != quote) scanner.TakeChar(item);
    // An unclosed quote makes the whole list unreadable.
    if (scanner.AtEnd()) return false;
    scanner.Advance();
    scanner.SkipBlanks();
    // After the closing quote, only blanks may come before a comma or the end, so "'a'b" is
    // unreadable.
    return scanner.AtEnd() || scanner.Peek() == ',';
  }
  while (!scanner.AtEnd() && scanner.Peek() != ',') scanner.TakeChar(item);
  return true;
}

}  // namespace

VelaListRead VelaReadIntList(std::string_view text, std::array<int32_t, 3>* values) {
  values->fill(0);
  VelaTextScanner scanner(text, VelaTextScanner::Storage::kBorrow, VelaTextScanner::Lines::kSingle);
  scanner.SkipBlanks();
  // Blank text is a valid empty list, all zeros.
  if (scanner.AtEnd()) return VelaListRead::kOk;
  for (size_t count = 0;; ++count) {
    scanner.SkipBlanks();
    std::string item;
    if (!ReadItem(scanner, &item)) return VelaListRead::kUnreadable;
    // The count is checked after an item is read, so "1,2,3,4" is kTooMany with the first three
    // kept. A trailing comma after three items also counts as a fourth, empty one.
    if (count == values->size()) return VelaListRead::kTooMany;
    (*values)[count] = std::atoi(item.c_str());
    if (scanner.AtEnd()) return VelaListRead::kOk;
    scanner.Advance();  // the comma
  }
}

VelaEffectParams::VelaEffectParams(IGCDBNode* line, VelaScenario* engine)
    : line_(line), engine_(engine), command_(vela_cdb::ReadString(line, "command")) {}

bool VelaEffectParams::Has(std::string_view name) const {
  return vela_cdb::FindString(line_, "param/" + std::string(name)) != nullptr;
}

std::string VelaEffectParams::Text(std::string_view name, std::string_view fallback) const {
  IGCDBDataString* value = vela_cdb::FindString(line_, "param/" + std::string(name));
  return value ? std::string(value->Get()) : std::string(fallback);
}

void VelaEffectParams::Report(const std::string& text) const {
  if (engine_) engine_->ReportScriptError(text);
}

bool VelaEffectParams::Require(std::string_view name) const {
  if (Has(name)) return true;
  Report(VelaFormat("パラメータ%sが指定されていません", std::string(name).c_str()));
  return false;
}

bool VelaEffectParams::CheckNumber(const std::string& text) const {
  if (LooksLikeNumber(text)) return true;
  Report(VelaFormat("パラメータは、数値である必要があります(%s=%s)", command_.c_str(), text.c_str()));
  return false;
}

int32_t VelaEffectParams::Number(std::string_view name, std::string_view fallback) const {
  const std::string text = Text(name, fallback);
  // A missing parameter's default goes through the same check, so a bad default is reported too.
  return CheckNumber(text) ? std::atoi(text.c_str()) : 0;
}

double VelaEffectParams::Real(std::string_view name, std::string_view fallback) const {
  const std::string text = Text(name, fallback);
  return CheckNumber(text) ? std::atof(text.c_str()) : 0;
}

std::array<int32_t, 3> VelaEffectParams::List(std::string_view name, std::string_view fallback) const {
  // Whether the parameter was given picks the message: a malformed script value or a malformed
  // default.
  const bool given = Has(name);
  const std::string text = Text(name, fallback);
  std::array<int32_t, 3> values{};
  const std::string key(name);
  switch (VelaReadIntList(text, &values)) {
    case VelaListRead::kOk:
      break;
    case VelaListRead::kTooMany:
      Report(VelaFormat("パラメータの書式が異常です。要素が多すぎます(%s=%s)", key.c_str(), text.c_str()));
      break;
    case VelaListRead::kUnreadable:
      Report(given ? VelaFormat("パラメータの書式が異常です(%s=%s)", key.c_str(), text.c_str())
                   : VelaFormat("デフォルト引数のの書式が異常です(%s=%s)", key.c_str(), text.c_str()));
      break;
  }
  return values;
}
