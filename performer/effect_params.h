// Reading the parameters of a page command from its line node
// ("param/<name>"), with the checks that report script errors: a missing
// required parameter, a number that is not one, a malformed list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/cdb.h"

class VelaScenario;

// What a list of up to three integers read as.
enum class VelaListRead { kOk, kTooMany, kUnreadable };
// Up to three comma-separated integers; an item may be quoted (with
// commas inside); missing items are 0.
VelaListRead VelaReadIntList(std::string_view text, std::array<int32_t, 3>* values);

class VelaEffectParams {
 public:
  // engine: where errors are reported (none: nothing is reported).
  VelaEffectParams(IGCDBNode* line, VelaScenario* engine);

  const std::string& Command() const { return command_; }
  bool Has(std::string_view name) const;
  // The parameter's text, or the default.
  std::string Text(std::string_view name, std::string_view fallback) const;
  // False, reported, when the parameter is missing.
  bool Require(std::string_view name) const;
  // A number as atoi reads it; a text that does not begin with +, - or a
  // digit is reported and reads as 0.
  int32_t Number(std::string_view name, std::string_view fallback) const;
  // The same as a real number.
  double Real(std::string_view name, std::string_view fallback) const;
  // A list of up to three integers; a malformed list is reported and the
  // items read so far are kept.
  std::array<int32_t, 3> List(std::string_view name, std::string_view fallback) const;

 private:
  bool CheckNumber(const std::string& text) const;
  void Report(const std::string& text) const;

  IGCDBNode* line_;
  VelaScenario* engine_;
  std::string command_;
};
