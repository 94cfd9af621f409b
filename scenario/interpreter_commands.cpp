// The interpreter's commands of command rows.
#include <climits>

#include "base/sjis.h"
#include "base/string_format.h"
#include "scenario/interpreter.h"
#include "scenario/loaded_script.h"
#include "scenario/request_queue.h"
#include "scenario/story_state.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

// Marks a command whose parameter count has no upper bound in the table, so the command checks its
// own count (as $cmp does).
constexpr int kUnbounded = -1;
constexpr bool kAtPosition = true;

// The parameter at index, or an empty string when the row has fewer parameters, so optional
// parameters need no size check at each use.
const char* Param(const VelaCommandLine& line, size_t index) {
  return index < line.params.size() ? line.params[index].c_str() : "";
}

// Additions and products wrap around instead of overflowing.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

// Built once on first use; keyed by the lowercase command name. A min/max pair bounds the
// parameter count Execute accepts, and kAtPosition marks commands that move through the rows of
// the current frame.
const std::unordered_map<std::string, VelaInterpreter::CommandRule>& VelaInterpreter::CommandTable() {
  static const std::unordered_map<std::string, CommandRule> table = {
      {"$go", {&VelaInterpreter::CmdGo, 1, 1}},
      {"$gosub", {&VelaInterpreter::CmdGosub, 2, 2}},
      {"$return", {&VelaInterpreter::CmdReturn, 0, 0}},
      {"$event_return", {&VelaInterpreter::CmdEventReturn, 0, 0}},
      {"$exit", {&VelaInterpreter::CmdExit, 0, 1}},
      {"$cmp", {&VelaInterpreter::CmdCompare, 0, kUnbounded}},
      {"$and_cmp", {&VelaInterpreter::CmdCompare, 0, kUnbounded}},
      {"$or_cmp", {&VelaInterpreter::CmdCompare, 0, kUnbounded}},
      {"$true", {&VelaInterpreter::CmdTrue, 0, 0, kAtPosition}},
      {"$false", {&VelaInterpreter::CmdTrue, 0, 0, kAtPosition}},
      {"$true_begin", {&VelaInterpreter::CmdBegin, 0, 0, kAtPosition}},
      {"$false_begin", {&VelaInterpreter::CmdBegin, 0, 0, kAtPosition}},
      {"$true_end", {&VelaInterpreter::CmdEnd, 0, 0, kAtPosition}},
      {"$false_end", {&VelaInterpreter::CmdEnd, 0, 0, kAtPosition}},
      {"$fset", {&VelaInterpreter::CmdSet, 2, 2}},
      {"$frand", {&VelaInterpreter::CmdRandom, 2, 2}},
      {"$fadd", {&VelaInterpreter::CmdArithmetic, 2, 2}},
      {"$fsub", {&VelaInterpreter::CmdArithmetic, 2, 2}},
      {"$fmul", {&VelaInterpreter::CmdArithmetic, 2, 2}},
      {"$fdiv", {&VelaInterpreter::CmdArithmetic, 2, 2}},
      {"$fmod", {&VelaInterpreter::CmdArithmetic, 2, 2}},
      {"$fcdb_get_local", {&VelaInterpreter::CmdCdbGet, 2, 2}},
      {"$fcdb_get_global", {&VelaInterpreter::CmdCdbGet, 2, 2}},
      {"$fcdb_get_table", {&VelaInterpreter::CmdCdbGet, 2, 2}},
      {"$fcdb_set_local", {&VelaInterpreter::CmdCdbSet, 2, 2}},
      {"$fcdb_set_global", {&VelaInterpreter::CmdCdbSet, 2, 2}},
      {"$fcdb_set_table", {&VelaInterpreter::CmdCdbSet, 2, 2}},
      {"$request_enable", {&VelaInterpreter::CmdRequestSwitch, 0, 0}},
      {"$request_disable", {&VelaInterpreter::CmdRequestSwitch, 0, 0}},
      {"$request", {&VelaInterpreter::CmdRequest, 1, 2}},
      {"$request_proc", {&VelaInterpreter::CmdRequestProc, 0, 0}},
      {"$stand", {&VelaInterpreter::CmdStand, 1, 2}},
      {"$stand_reset", {&VelaInterpreter::CmdStandReset, 0, 0}},
      {"$chapter", {&VelaInterpreter::CmdChapter, 0, 1}},
      {"$menu_begin", {&VelaInterpreter::CmdMenuBegin, 0, 2, kAtPosition}},
      {"$menu_item", {&VelaInterpreter::CmdNothing, 0, kUnbounded}},
      {"$menu_disable", {&VelaInterpreter::CmdNothing, 0, kUnbounded}},
      {"$menu_end", {&VelaInterpreter::CmdNothing, 0, kUnbounded}},
      {"$jump_begin", {&VelaInterpreter::CmdJumpBegin, 0, 0, kAtPosition}},
      {"$jump_item", {&VelaInterpreter::CmdJumpItem, 3, 3}},
      {"$jump_end", {&VelaInterpreter::CmdNothing, 0, kUnbounded}},
      {"$macro", {&VelaInterpreter::CmdMacro, 1, 11}},
  };
  return table;
}

// Looks up one parsed command, checks its parameter count and position needs, and calls its
// member. Its result is one of kCommandError, kCommandGoOn or kCommandStop (or whatever an
// extension or request handler returns).
int VelaInterpreter::Execute(const VelaCommandLine& line) {
  // The lookup ignores ASCII case, so "$GO" and "$Go" both reach CmdGo.
  std::string name = vela_sjis::ToLowerAscii(line.name);
  const auto& table = CommandTable();
  auto it = table.find(name);
  // A name missing from the table is an extension command. In check mode it only produces a
  // warning when the performer does not know it; in a run the performer receives the current page,
  // and with no performer the row is skipped.
  if (it == table.end()) {
    if (check_mode_) {
      if (!performer_ || !performer_->KnowsCommand(line.name))
        ReportScriptError(VelaFormat("未定義のシーケンスコマンドかも知れません:%s", line.name.c_str()));
      return kCommandGoOn;
    }
    return performer_ ? performer_->SpecialCommand(state_.Page()) : kCommandGoOn;
  }
  const CommandRule& rule = it->second;
  int count = static_cast<int>(line.params.size());
  // The upper bound is tested before the lower one; with kUnbounded only the minimum applies here.
  if (rule.max_params != kUnbounded && count > rule.max_params) {
    ReportScriptError(VelaFormat("%s:パラメータの数が多すぎます(%d/%d)", line.name.c_str(), count, rule.max_params));
    return kCommandError;
  }
  if (count < rule.min_params) {
    ReportScriptError(VelaFormat("%s:パラメータの数が不足しています", line.name.c_str()));
    return kCommandError;
  }
  // Blocks, skips and menus work at the current row: an idle engine (a
  // single command of the debug link) has none.
  if (rule.needs_position && IsIdle()) {
    ReportScriptError(VelaFormat("%s:シナリオの実行中ではありません", line.name.c_str()));
    return kCommandError;
  }
  return (this->*rule.run)(line);
}

// A value that starts with a sign or a digit is read as a number clamped to the 32-bit range (e.g.
// "+7" gives 7, "-3" gives -3); anything else is a variable name, and an undeclared one yields 0
// with a script error.
int32_t VelaInterpreter::Operand(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
    return VelaAtolSaturated(text);
  return GetVariable(text);
}

// ---- flow -------------------------------------------------------------------------

int VelaInterpreter::CmdGo(const VelaCommandLine& line) {
  // The scope rules apply here, unlike a Go made from outside the script.
  return Failed(GoInternal(line.params[0], true)) ? kCommandError : kCommandGoOn;
}

int VelaInterpreter::CmdGosub(const VelaCommandLine& line) {
  return Failed(Gosub(line.params[0], line.params[1])) ? kCommandError : kCommandGoOn;
}

// Every flow command leaves the stack alone in check mode, so checking can walk all rows without
// jumping.
int VelaInterpreter::CmdReturn(const VelaCommandLine&) {
  if (!check_mode_) Return();
  return kCommandGoOn;
}

int VelaInterpreter::CmdEventReturn(const VelaCommandLine&) {
  // Returns only while the global memory key holds a nonzero value; otherwise the row does nothing
  // and the story goes on below it.
  if (!check_mode_ && ReadLong(state_.Global(), vela_global_key::kMemory) != 0) Return();
  return kCommandGoOn;
}

int VelaInterpreter::CmdExit(const VelaCommandLine& line) {
  if (!check_mode_) Exit(Param(line, 0));
  return kCommandGoOn;
}

// Shares the table with rows that only matter when read by a menu or jump block: run on their own
// they do nothing.
int VelaInterpreter::CmdNothing(const VelaCommandLine&) { return kCommandGoOn; }

int VelaInterpreter::CmdJumpItem(const VelaCommandLine& line) {
  // The third parameter is the target label, which is only resolved while checking; in a run the
  // jump block reads these rows itself.
  if (check_mode_ && !ResolveMenuLabel(line.params[2]))
    ReportScriptError(VelaFormat("go:指定ラベルが見つからない:(%s);", line.params[2].c_str()));
  return kCommandGoOn;
}

// ---- comparisons and conditionals -----------------------------------------------------

int VelaInterpreter::CmdCompare(const VelaCommandLine& line) {
  // The table allows any count so that this message, not the generic one, reports a wrong count;
  // exactly left operand, operator, right operand.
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
  // Operands are read before the check-mode return, so checking still reports undeclared variables
  // in either operand.
  int32_t a = Operand(line.params[0]);
  int32_t b = Operand(line.params[2]);
  if (check_mode_) return kCommandGoOn;
  bool result = op == "=="   ? a == b
                : op == "!=" ? a != b
                : op == "<"  ? a < b
                : op == "<=" ? a <= b
                : op == ">"  ? a > b
                : op == ">=" ? a >= b
                : op == "||" ? (a != 0 || b != 0)
                             : (a != 0 && b != 0);
  // $and_cmp and $or_cmp combine the new result with the flag left by the previous comparison;
  // e.g. flag 1, $and_cmp 2 < 1 stores 0.
  std::string name = vela_sjis::ToLowerAscii(line.name);
  bool old = GetVariable("%cmp_flag%") != 0;
  if (name == "$and_cmp") result = old && result;
  if (name == "$or_cmp") result = old || result;
  state_.SetVariable("%cmp_flag%", result ? 1 : 0);
  return kCommandGoOn;
}

// $true runs the following rows when the flag is set; $false runs them when it is clear. Otherwise
// the rows are skipped.
int VelaInterpreter::CmdTrue(const VelaCommandLine& line) {
  if (check_mode_) return kCommandGoOn;
  bool is_true = vela_sjis::ToLowerAscii(line.name) == "$true";
  bool flag = GetVariable("%cmp_flag%") != 0;
  if (flag == is_true) return kCommandGoOn;
  const char* stop = is_true ? "$false" : "$true";
  const size_t depth = frames_.size();
  // Skips continuation rows until it reaches a row holding the opposite command or a row that
  // starts a new line, and stops on that row. It also stops when the frame is left (a return pops
  // below depth) or the stack empties.
  for (;;) {
    Advance();
    if (frames_.size() < depth || IsIdle()) return kCommandGoOn;  // the block ended
    const ExecFrame& frame = frames_.back();
    if (!frame.file->IsContinuation(frame.row) || frame.file->Cell(kColSeq, frame.row) == stop) return kCommandGoOn;
  }
}

// An entered block pushes the flag value it was entered with onto the frame's scopes, and the
// matching end restores it. A block not entered is skipped past its end.
int VelaInterpreter::CmdBegin(const VelaCommandLine& line) {
  if (check_mode_) {
    // Checking runs through every row: the block is counted, not entered.
    ++check_scopes_;
    return kCommandGoOn;
  }
  bool true_block = vela_sjis::ToLowerAscii(line.name) == "$true_begin";
  bool flag = GetVariable("%cmp_flag%") != 0;
  if (flag == true_block) {
    frames_.back().scopes.push_back(true_block ? 1 : 0);
    return kCommandGoOn;
  }
  return SkipBlock(true_block) ? kCommandGoOn : kCommandError;
}

// Walks forward counting nested begin rows until the end row that closes the block, then steps
// past it. Leaving the frame always fails; the other mismatches are reported, but only a
// $false_begin skip stops on them.
bool VelaInterpreter::SkipBlock(bool true_block) {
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
    // A nested block's ends bring nesting back down; only the block's own end kind at depth zero
    // closes it.
    if (nesting == 0 && seq == own_end) {
      Advance();
      return true;
    }
    if (nesting < 0) {
      ReportScriptError(message);
      if (!true_block) return false;
    }
  }
}

// An end with no open block is an error. In a run the open blocks are the frame's scopes; in check
// mode they are the shared counter that CmdBegin raised.
int VelaInterpreter::CmdEnd(const VelaCommandLine& line) {
  std::vector<int>& scopes = frames_.back().scopes;
  if (check_mode_ ? check_scopes_ == 0 : scopes.empty()) {
    bool true_end = vela_sjis::ToLowerAscii(line.name) == "$true_end";
    ReportScriptError(true_end ? "$true_end:スコープ対応が異常です" : "$false_end:スコープ対応が異常です");
    return kCommandError;
  }
  if (check_mode_) {
    --check_scopes_;
    return kCommandGoOn;
  }
  // Restores the flag the block was entered with, so comparisons inside the block do not leak out
  // of it.
  state_.SetVariable("%cmp_flag%", scopes.back());
  scopes.pop_back();
  return kCommandGoOn;
}

// ---- variables ------------------------------------------------------------------------

int VelaInterpreter::CmdSet(const VelaCommandLine& line) {
  // The value may be a number or another variable (see Operand); the target is set by name.
  int32_t value = Operand(line.params[1]);
  if (!check_mode_) state_.SetVariable(line.params[0], value);
  return kCommandGoOn;
}

// The bound is read as a literal number, never a variable. 0 and -1 give 0 without using the
// source; otherwise the result is the drawn value modulo n, e.g. drawn 17 with n 5 gives 2.
int VelaInterpreter::CmdRandom(const VelaCommandLine& line) {
  int32_t n = VelaAtolSaturated(line.params[1]);
  if (check_mode_) return kCommandGoOn;
  int32_t value = 0;
  if (n != 0) {
    int32_t drawn = random_();
    value = (n == -1) ? 0 : drawn % n;
  }
  state_.SetVariable(line.params[0], value);
  return kCommandGoOn;
}

// The second parameter is a literal number, not a variable. Sums, differences and products are
// taken on unsigned 32-bit values, so they wrap: $fadd of 1 to 2147483647 stores -2147483648.
int VelaInterpreter::CmdArithmetic(const VelaCommandLine& line) {
  const std::string& variable = line.params[0];
  int32_t n = VelaAtolSaturated(line.params[1]);
  if (check_mode_) return kCommandGoOn;
  int32_t v = GetVariable(variable);
  std::string name = vela_sjis::ToLowerAscii(line.name);
  auto u = [](int32_t x) { return static_cast<uint32_t>(x); };
  int32_t result;
  if (name == "$fadd") {
    result = Wrap(u(v) + u(n));
  } else if (name == "$fsub") {
    result = Wrap(u(v) - u(n));
  } else if (name == "$fmul") {
    // The 64-bit product keeps its low 32 bits only, e.g. 65536 × 65536 stores 0.
    result = Wrap(static_cast<uint32_t>(static_cast<uint64_t>(u(v)) * u(n)));
  } else {
    // $fdiv divides the variable by n; $fmod divides n by the variable.
    bool div = name == "$fdiv";
    // For $fmod the literal is the dividend, e.g. variable 3 and parameter 10 store 10 % 3 = 1.
    int32_t dividend = div ? v : n;
    int32_t divisor = div ? n : v;
    if (divisor == 0) {
      ReportScriptError(VelaFormat("%s:0で割ることはできません(%s)", line.name.c_str(), variable.c_str()));
      return kCommandError;
    }
    // The quotient 2147483648 does not fit in 32 bits, so this pair is refused for both commands.
    if (dividend == INT_MIN && divisor == -1) {
      ReportScriptError(VelaFormat("%s:計算結果が範囲を超えています(%s)", line.name.c_str(), variable.c_str()));
      return kCommandError;
    }
    result = div ? dividend / divisor : dividend % divisor;
  }
  state_.SetVariable(variable, result);
  return kCommandGoOn;
}

// Chosen by the suffix of the lowercase command name; any name without _local or _global uses the
// table tree.
IGCDBNode* VelaInterpreter::CdbFor(std::string_view command) const {
  if (command.ends_with("_local")) return state_.Local();
  if (command.ends_with("_global")) return state_.Global();
  return state_.Table();
}

int VelaInterpreter::CmdCdbGet(const VelaCommandLine& line) {
  IGCDBNode* tree = CdbFor(vela_sjis::ToLowerAscii(line.name));
  IGCDBDataLong* value = FindLong(tree, line.params[1]);
  // A key that is missing or not a long value is skipped with no error, leaving the variable as it
  // was.
  if (check_mode_ || !value) return kCommandGoOn;
  state_.SetVariable(line.params[0], value->Get());
  return kCommandGoOn;
}

int VelaInterpreter::CmdCdbSet(const VelaCommandLine& line) {
  IGCDBNode* tree = CdbFor(vela_sjis::ToLowerAscii(line.name));
  IGCDBDataLong* value = FindLong(tree, line.params[0]);
  if (check_mode_ || !value) return kCommandGoOn;
  // Unlike the get form, the value written may be a number or a variable.
  value->Set(Operand(line.params[1]));
  return kCommandGoOn;
}

// ---- requests, stands, macros -------------------------------------------------------------

int VelaInterpreter::CmdRequestSwitch(const VelaCommandLine& line) {
  if (!check_mode_) requests_.SetEnabled(vela_sjis::ToLowerAscii(line.name) == "$request_enable");
  return kCommandGoOn;
}

int VelaInterpreter::CmdRequest(const VelaCommandLine& line) {
  if (!check_mode_) requests_.Request(line.params[0], Param(line, 1));
  return kCommandGoOn;
}

int VelaInterpreter::CmdRequestProc(const VelaCommandLine&) {
  if (check_mode_) return kCommandGoOn;
  // A snapshot is taken before the queued requests run, and the handlers' result becomes the
  // command's result, so a request can stop the story.
  TakeSnapshot();
  return requests_.Process(exec_count_, &engine_);
}

int VelaInterpreter::CmdStand(const VelaCommandLine& line) {
  if (check_mode_) return kCommandGoOn;
  // With no second parameter the stand is written with the cloth "default".
  std::string cloth = line.params.size() > 1 ? line.params[1] : std::string("default");
  WriteString(state_.Page(), vela_page_key::kClothInfo + line.params[0], cloth);
  return kCommandGoOn;
}

int VelaInterpreter::CmdStandReset(const VelaCommandLine&) {
  if (!check_mode_) state_.Page()->RemoveNode("cloth_info");
  return kCommandGoOn;
}

// The chapter the story is in, as the saves made from here on show it (the
// text's "<!name>" macros, a macro's arguments among them, in place); none
// clears it.
int VelaInterpreter::CmdChapter(const VelaCommandLine& line) {
  if (!check_mode_)
    WriteString(state_.Local(), vela_local_key::kChapterTitle, state_.ReplaceTextMacros(Param(line, 0)));
  return kCommandGoOn;
}

// The arguments are those of the call: the caller's own are set aside in
// the callee's frame and come back when it returns.
int VelaInterpreter::CmdMacro(const VelaCommandLine& line) {
  // Checking only validates the call target; the arguments are neither set nor set aside.
  if (check_mode_) return Failed(Gosub(line.params[0], Param(line, 1))) ? kCommandError : kCommandGoOn;
  // Copied before the call replaces them, so they can be put back on failure or stored in the
  // callee's frame.
  const VelaMacroArgs callers = state_.MacroArgs();
  VelaMacroArgs args;
  // Parameters from the third on fill the argument slots in order; slots beyond the given
  // parameters are set to empty strings.
  for (size_t i = 0; i < args.size(); ++i) args[i] = Param(line, i + 2);
  state_.SetMacroArgs(args);
  const size_t depth = frames_.size();
  if (Failed(Gosub(line.params[0], Param(line, 1)))) {
    state_.SetMacroArgs(callers);  // no call took place
    return kCommandError;
  }
  // Only when Gosub pushed a frame does it carry the caller's arguments; otherwise the new
  // arguments stay in place.
  if (frames_.size() > depth) frames_.back().caller_args = callers;
  return kCommandGoOn;
}
