// The effect column of a page row: tags separated by blanks,
// <command name=value name="quoted value" flag>.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct VelaEffectCommand {
  std::string command;
  std::map<std::string, std::string> params;  // a flag without "=" is "true"
};

struct VelaEffectParse {
  std::vector<VelaEffectCommand> commands;
  int error = -1;  // -1 when the cell is well formed, else the error number 0..12
};

// Parses one effect cell. On an error no commands are returned.
VelaEffectParse ParseEffectCell(std::string_view cell);
