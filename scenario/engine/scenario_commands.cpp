// The commands of command rows.
#include <climits>

#include "base/sjis.h"
#include "base/string_format.h"
#include "scenario/engine/cdb_access.h"
#include "scenario/engine/scenario.h"

using namespace vela_cdb;

namespace {

constexpr int kUnbounded = -1;

// Gives the empty string for an index past the end, so optional parameters can be read without a
// size check. For example, `$exit` with no parameters calls `Exit("")`.
const char* Param(const VelaCommandLine& line, size_t index) {
  return index < line.params.size() ? line.params[index].c_str() : "";
}

// Additions and products wrap around instead of overflowing.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

// Maps each lowercase command name to its handler and its minimum and maximum parameter counts.
// Handlers shared by several names read `line.name` again to tell which one they run as. The table
// is built once, on the first call.
const std::unordered_map<std::string, VelaScenario::CommandRule>& VelaScenario::CommandTable() {
  static const std::unordered_map<std::string, CommandRule> table = {
      {"$go", {&VelaScenario::CmdGo, 1, 1}},
      {"$gosub", {&VelaScenario::CmdGosub, 2, 2}},
      {"$return", {&VelaScenario::CmdReturn, 0, 0}},
      {"$event_return", {&VelaScenario::CmdEventReturn, 0, 0}},
      {"$exit", {&VelaScenario::CmdExit, 0, 1}},
      {"$cmp", {&VelaScenario::CmdCompare, 0, kUnbounded}},
      {"$and_cmp", {&VelaScenario::CmdCompare, 0, kUnbounded}},
      {"$or_cmp", {&VelaScenario::CmdCompare, 0, kUnbounded}},
      {"$true", {&VelaScenario::CmdTrue, 0, 0}},
      {"$false", {&VelaScenario::CmdTrue, 0, 0}},
      {"$true_begin", {&VelaScenario::CmdBegin, 0, 0}},
      {"$false_begin", {&VelaScenario::CmdBegin, 0, 0}},
      {"$true_end", {&VelaScenario::CmdEnd, 0, 0}},
      {"$false_end", {&VelaScenario::CmdEnd, 0, 0}},
      {"$fset", {&VelaScenario::CmdSet, 2, 2}},
      {"$frand", {&VelaScenario::CmdRandom, 2, 2}},
      {"$fadd", {&VelaScenario::CmdArithmetic, 2, 2}},
      {"$fsub", {&VelaScenario::CmdArithmetic, 2, 2}},
      {"$fmul", {&VelaScenario::CmdArithmetic, 2, 2}},
      {"$fdiv", {&VelaScenario::CmdArithmetic, 2, 2}},
      {"$fmod", {&VelaScenario::CmdArithmetic, 2, 2}},
      {"$fcdb_get_local", {&VelaScenario::CmdCdbGet, 2, 2}},
      {"$fcdb_get_global", {&VelaScenario::CmdCdbGet, 2, 2}},
      {"$fcdb_get_table", {&VelaScenario::CmdCdbGet, 2, 2}},
      {"$fcdb_set_local", {&VelaScenario::CmdCdbSet, 2, 2}},
      {"$fcdb_set_global", {&VelaScenario::CmdCdbSet, 2, 2}},
      {"$fcdb_set_table", {&VelaScenario::CmdCdbSet, 2, 2}},
      {"$request_enable", {&VelaScenario::CmdRequestSwitch, 0, 0}},
      {"$request_disable", {&VelaScenario::CmdRequestSwitch, 0, 0}},
      {"$request", {&VelaScenario::CmdRequest, 1, 2}},
      {"$request_proc", {&VelaScenario::CmdRequestProc, 0, 0}},
      {"$stand", {&VelaScenario::CmdStand, 1, 2}},
      {"$stand_reset", {&VelaScenario::CmdStandReset, 0, 0}},
      {"$menu_begin", {&VelaScenario::CmdMenuBegin, 0, 2}},
      {"$menu_item", {&VelaScenario::CmdNothing, 0, kUnbounded}},
      {"$menu_disable", {&VelaScenario::CmdNothing, 0, kUnbounded}},
      {"$menu_end", {&VelaScenario::CmdNothing, 0, kUnbounded}},
      {"$jump_begin", {&VelaScenario::CmdJumpBegin, 0, 0}},
      {"$jump_item", {&VelaScenario::CmdJumpItem, 3, 3}},
      {"$jump_end", {&VelaScenario::CmdNothing, 0, kUnbounded}},
      {"$macro", {&VelaScenario::CmdMacro, 1, 11}},
  };
  return table;
}

// Lowercasing makes the lookup case-insensitive. Unknown names go to the performer's
// `SpecialCommand` in normal runs, or are reported and passed over in check mode.
int VelaScenario::Execute(const VelaCommandLine& line) {
  std::string name = vela_sjis::ToLowerAscii(line.name);
  const auto& table = CommandTable();
  auto it = table.find(name);
  if (it == table.end()) {
    if (check_mode_) {
      ReportScriptError(VelaFormat("未定義のシーケンスコマンドかも知れません:%s", line.name.c_str()));
      return kCommandGoOn;
    }
    return performer_ ? performer_->SpecialCommand(page_.get()) : kCommandGoOn;
  }
  const CommandRule& rule = it->second;
  int count = static_cast<int>(line.params.size());
  // Counts are checked before the handler runs, so a handler may index `params` up to `min_params
  // - 1` directly. For example, `$gosub` with three parameters fails here because 3 > 2.
  if (rule.max_params != kUnbounded && count > rule.max_params) {
    ReportScriptError(VelaFormat("%s:パラメータの数が多すぎます(%d/%d)", line.name.c_str(), count, rule.max_params));
    return kCommandError;
  }
  if (count < rule.min_params) {
    ReportScriptError(VelaFormat("%s:パラメータの数が不足しています", line.name.c_str()));
    return kCommandError;
  }
  return (this->*rule.run)(line);
}

// Text starting with a sign or a digit is a saturated integer literal, so "-5" gives -5. Any other
// text, the empty string included, is read as a variable name.
int32_t VelaScenario::Operand(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
    return VelaAtolSaturated(text);
  return GetVariable(text);
}

// ---- flow -------------------------------------------------------------------------

int VelaScenario::CmdGo(const VelaCommandLine& line) {
  return Failed(GoInternal(line.params[0], true)) ? kCommandError : kCommandGoOn;
}

int VelaScenario::CmdGosub(const VelaCommandLine& line) {
  // Both labels are required here. `Gosub` itself also accepts an empty return label and then
  // resumes at the row after the call.
  return Failed(Gosub(line.params[0], line.params[1])) ? kCommandError : kCommandGoOn;
}

int VelaScenario::CmdReturn(const VelaCommandLine&) {
  if (!check_mode_) Return();
  return kCommandGoOn;
}

int VelaScenario::CmdEventReturn(const VelaCommandLine&) {
  // This returns only while `flags/%memory%` is nonzero, which `PlayMemory` keeps as 1 or 2 during
  // its nested run. Elsewhere the row does nothing.
  if (!check_mode_ && ReadLong(global_.get(), "flags/%memory%") != 0) Return();
  return kCommandGoOn;
}

int VelaScenario::CmdExit(const VelaCommandLine& line) {
  if (!check_mode_) Exit(Param(line, 0));
  return kCommandGoOn;
}

int VelaScenario::CmdNothing(const VelaCommandLine&) { return kCommandGoOn; }

int VelaScenario::CmdJumpItem(const VelaCommandLine& line) {
  // Only check mode looks at this row; it validates the third parameter as a label and otherwise
  // has no effect.
  if (check_mode_ && !ResolveMenuLabel(line.params[2]))
    ReportScriptError(VelaFormat("go:指定ラベルが見つからない:(%s);", line.params[2].c_str()));
  return kCommandGoOn;
}

// ---- comparisons and conditionals -----------------------------------------------------

int VelaScenario::CmdCompare(const VelaCommandLine& line) {
  // The table allows any count for the comparison commands, so the exact form of left, operator
  // and right is enforced here.
  if (line.params.size() != 3) {
    ReportScriptError("$cmp:パラメータが異常です");
    return kCommandError;
  }
  const std::string& op = line.params[1];
  static const char* const kOperators[] = {"==", "!=", "<", "<=", ">", ">=", "||", "&&"};
  bool known = false;
  for (const char* candidate : kOperators) known = known || op == candidate;
  if (!known) {
    ReportScriptError("$cmp:演算子が異常です");
    return kCommandError;
  }
  // Both operands are read before the check-mode return.
  int32_t a = Operand(line.params[0]);
  int32_t b = Operand(line.params[2]);
  if (check_mode_) return kCommandGoOn;
  // The "||" and "&&" operators treat nonzero operands as true, so 0 || 5 gives true.
  bool result = op == "=="   ? a == b
                : op == "!=" ? a != b
                : op == "<"  ? a < b
                : op == "<=" ? a <= b
                : op == ">"  ? a > b
                : op == ">=" ? a >= b
                : op == "||" ? (a != 0 || b != 0)
                             : (a != 0 && b != 0);
  std::string name = vela_sjis::ToLowerAscii(line.name);
  // `$and_cmp` and `$or_cmp` fold the new result into the stored flag. For example, a flag of 1
  // followed by `$and_cmp 3 < 2` gives 1 && 0, which stores 0.
  bool old = GetVariable("%cmp_flag%") != 0;
  if (name == "$and_cmp") result = old && result;
  if (name == "$or_cmp") result = old || result;
  SetVariable("%cmp_flag%", result ? 1 : 0);
  return kCommandGoOn;
}

// A `$true` row lets the rows after it run only when `%cmp_flag%` is set, and a `$false` row only
// when it is clear. On a mismatch this walks forward and stops at the first row that is not a
// continuation or that holds the opposite marker. Because the row has moved, `RunCommandRow` adds
// no further advance.
int VelaScenario::CmdTrue(const VelaCommandLine& line) {
  if (check_mode_) return kCommandGoOn;
  bool is_true = vela_sjis::ToLowerAscii(line.name) == "$true";
  bool flag = GetVariable("%cmp_flag%") != 0;
  if (flag == is_true) return kCommandGoOn;
  const char* stop = is_true ? "$false" : "$true";
  const size_t depth = frames_.size();
  for (;;) {
    Advance();
    // `Advance` may pop the frame at the end of a file or label, and then nothing is left to skip.
    if (frames_.size() < depth || IsIdle()) return kCommandGoOn;  // the block ended
    const ExecFrame& frame = frames_.back();
    // This compares the raw cell exactly, so unlike `Execute` it is case-sensitive.
    if (!frame.file->IsContinuation(frame.row) || frame.file->Cell(kColSeq, frame.row) == stop) return kCommandGoOn;
  }
}

// When the flag matches the block kind, the kind is pushed so that the matching end restores it as
// `%cmp_flag%`. Otherwise the block is skipped and nothing is pushed.
int VelaScenario::CmdBegin(const VelaCommandLine& line) {
  if (check_mode_) return kCommandGoOn;
  bool true_block = vela_sjis::ToLowerAscii(line.name) == "$true_begin";
  bool flag = GetVariable("%cmp_flag%") != 0;
  if (flag == true_block) {
    scope_stack_.push_back(true_block ? 1 : 0);
    return kCommandGoOn;
  }
  return SkipBlock(true_block) ? kCommandGoOn : kCommandError;
}

// Every begin marker of either kind raises the nesting and every end marker lowers it. Success is
// the end that brings the nesting to zero and matches this block's kind. For example, a true block
// skipping `$true_begin`, `$false_end`, `$true_end` goes 1→2→1→0 and stops at the last row. For
// non-continuation rows and negative nesting, a false block reports and aborts, while a true block
// reports and keeps scanning.
bool VelaScenario::SkipBlock(bool true_block) {
  const char* message = true_block ? "$true_begin:スコープ対応が異常です" : "$false_begin:スコープ対応が異常です";
  const char* own_end = true_block ? "$true_end" : "$false_end";
  const size_t depth = frames_.size();
  int nesting = 1;
  for (;;) {
    Advance();
    if (frames_.size() < depth || IsIdle()) {
      ReportScriptError(message);
      return false;
    }
    const ExecFrame& frame = frames_.back();
    if (!frame.file->IsContinuation(frame.row)) {
      ReportScriptError(message);
      if (!true_block) return false;
    }
    std::string seq = frame.file->Cell(kColSeq, frame.row);
    if (seq == "$true_begin" || seq == "$false_begin") ++nesting;
    if (seq != "$true_end" && seq != "$false_end") continue;
    --nesting;
    if (nesting == 0 && seq == own_end) {
      // Stepping past the end row makes execution resume after it, and `RunCommandRow` sees the
      // moved row and does not advance again.
      Advance();
      return true;
    }
    if (nesting < 0) {
      ReportScriptError(message);
      if (!true_block) return false;
    }
  }
}

int VelaScenario::CmdEnd(const VelaCommandLine& line) {
  // An empty stack is an error even in check mode.
  if (scope_stack_.empty()) {
    bool true_end = vela_sjis::ToLowerAscii(line.name) == "$true_end";
    ReportScriptError(true_end ? "$true_end:スコープ対応が異常です" : "$false_end:スコープ対応が異常です");
    return kCommandError;
  }
  if (check_mode_) return kCommandGoOn;
  // Restores the flag held at block entry, so comparisons inside the block do not leak to a
  // `$true` or `$false` after it.
  SetVariable("%cmp_flag%", scope_stack_.back());
  scope_stack_.pop_back();
  return kCommandGoOn;
}

// ---- variables ------------------------------------------------------------------------

int VelaScenario::CmdSet(const VelaCommandLine& line) {
  // The source goes through `Operand`, so `$fset x, y` copies the variable y, while `$fset x, 7`
  // stores 7.
  int32_t value = Operand(line.params[1]);
  if (!check_mode_) SetVariable(line.params[0], value);
  return kCommandGoOn;
}

int VelaScenario::CmdRandom(const VelaCommandLine& line) {
  // The bound is a literal only. A bound of 0 gives 0, and -1 gives 0 without evaluating the
  // modulo, which keeps `INT_MIN % -1` out. Otherwise the result is `drawn % n`, whose sign
  // follows `drawn`.
  int32_t n = VelaAtolSaturated(line.params[1]);
  if (check_mode_) return kCommandGoOn;
  int32_t value = 0;
  if (n != 0) {
    int32_t drawn = random_();
    value = (n == -1) ? 0 : drawn % n;
  }
  SetVariable(line.params[0], value);
  return kCommandGoOn;
}

int VelaScenario::CmdArithmetic(const VelaCommandLine& line) {
  const std::string& variable = line.params[0];
  // The operand is a literal only, not a variable.
  int32_t n = VelaAtolSaturated(line.params[1]);
  if (check_mode_) return kCommandGoOn;
  int32_t v = GetVariable(variable);
  std::string name = vela_sjis::ToLowerAscii(line.name);
  // Addition, subtraction and multiplication run in `uint32_t`, so results wrap modulo 2^32;
  // INT_MAX + 1 stores INT_MIN. The product is widened to 64 bits and then truncated.
  auto u = [](int32_t x) { return static_cast<uint32_t>(x); };
  int32_t result;
  if (name == "$fadd") {
    result = Wrap(u(v) + u(n));
  } else if (name == "$fsub") {
    result = Wrap(u(v) - u(n));
  } else if (name == "$fmul") {
    result = Wrap(static_cast<uint32_t>(static_cast<uint64_t>(u(v)) * u(n)));
  } else {
    // $fdiv divides the variable by n; $fmod divides n by the variable.
    bool div = name == "$fdiv";
    // For example, `$fmod x, 10` with x=3 stores 10 % 3 = 1 in x.
    int32_t dividend = div ? v : n;
    int32_t divisor = div ? n : v;
    // Error returns happen before `SetVariable`, so the variable keeps its old value.
    if (divisor == 0) {
      ReportScriptError(VelaFormat("%s:0で割ることはできません(%s)", line.name.c_str(), variable.c_str()));
      return kCommandError;
    }
    // INT_MIN / -1 and INT_MIN % -1 do not fit in `int32_t`, so both are rejected.
    if (dividend == INT_MIN && divisor == -1) {
      ReportScriptError(VelaFormat("%s:計算結果が範囲を超えています(%s)", line.name.c_str(), variable.c_str()));
      return kCommandError;
    }
    result = div ? dividend / divisor : dividend % divisor;
  }
  SetVariable(variable, result);
  return kCommandGoOn;
}

// Any name not ending in `_local` or `_global`, `_table` included, selects `table_`. Callers pass
// the lowercased name.
IGCDBNode* VelaScenario::CdbFor(std::string_view command) const {
  if (command.ends_with("_local")) return local_.get();
  if (command.ends_with("_global")) return global_.get();
  return table_.get();
}

// Here `params[0]` is the variable and `params[1]` is the tree path. A path with no long value
// leaves the variable unchanged.
int VelaScenario::CmdCdbGet(const VelaCommandLine& line) {
  IGCDBNode* tree = CdbFor(vela_sjis::ToLowerAscii(line.name));
  IGCDBDataLong* value = FindLong(tree, line.params[1]);
  if (check_mode_ || !value) return kCommandGoOn;
  SetVariable(line.params[0], value->Get());
  return kCommandGoOn;
}

int VelaScenario::CmdCdbSet(const VelaCommandLine& line) {
  IGCDBNode* tree = CdbFor(vela_sjis::ToLowerAscii(line.name));
  // For this command the path is `params[0]` and the value is `params[1]`. A missing long value
  // means nothing is written.
  IGCDBDataLong* value = FindLong(tree, line.params[0]);
  if (check_mode_ || !value) return kCommandGoOn;
  value->Set(Operand(line.params[1]));
  return kCommandGoOn;
}

// ---- requests, stands, macros -------------------------------------------------------------

int VelaScenario::CmdRequestSwitch(const VelaCommandLine& line) {
  // This stores true only for `$request_enable`, so `$request_disable` stores false.
  if (!check_mode_) requests_enabled_ = vela_sjis::ToLowerAscii(line.name) == "$request_enable";
  return kCommandGoOn;
}

int VelaScenario::CmdRequest(const VelaCommandLine& line) {
  if (!check_mode_) Request(line.params[0], Param(line, 1));
  return kCommandGoOn;
}

int VelaScenario::CmdRequestProc(const VelaCommandLine&) {
  // The snapshot is taken before processing, and `ProcessRequest`'s result is handed back to
  // `RunCommandRow` as the command result.
  if (check_mode_) return kCommandGoOn;
  TakeSnapshot();
  return ProcessRequest();
}

int VelaScenario::CmdStand(const VelaCommandLine& line) {
  if (check_mode_) return kCommandGoOn;
  // The clothing name is stored under `cloth_info/<name>` in the page tree and falls back to
  // "default". `$stand_reset` drops the whole `cloth_info` node.
  std::string cloth = line.params.size() > 1 ? line.params[1] : std::string("default");
  WriteString(page_.get(), "cloth_info/" + line.params[0], cloth);
  return kCommandGoOn;
}

int VelaScenario::CmdStandReset(const VelaCommandLine&) {
  if (!check_mode_) page_->RemoveNode("cloth_info");
  return kCommandGoOn;
}

// Parameters 2 to 10 fill `define/arg1` to `define/arg9`, and missing ones are written as empty
// strings so an earlier macro's arguments do not remain. The gosub runs in check mode too, which
// validates both labels.
int VelaScenario::CmdMacro(const VelaCommandLine& line) {
  if (!check_mode_)
    for (int i = 1; i <= 9; ++i) WriteString(local_.get(), VelaFormat("define/arg%d", i), Param(line, i + 1));
  return Failed(Gosub(line.params[0], Param(line, 1))) ? kCommandError : kCommandGoOn;
}
