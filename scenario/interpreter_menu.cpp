// Choice menus ($menu_begin ... $menu_end) and computed jumps
// ($jump_begin ... $jump_end).
#include "base/sjis.h"
#include "base/string_format.h"
#include "scenario/interpreter.h"
#include "scenario/loaded_script.h"
#include "scenario/story_state.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

// Item id that CmdJumpBegin reserves for the entry that follows the %jump% variable; a $jump_item
// given this same id writes over that entry's fields and its order slot.
constexpr int kFlagItem = 99999;

// Builds the tree path of one item's field: id 3 with "jump" gives "menu_item/3/jump". The
// builders write items through it, and the chosen id is read back through it.
std::string ItemPath(int id, const char* field) { return VelaFormat("menu_item/%d/%s", id, field); }

}  // namespace

// A name is tried first as a minor label of the current frame's major label, using the
// "major.name" key that RegisterLabels gives "*" labels, and only then as a full key. In major
// "intro", "a" finds "intro.a" before "a". With no frame, only the full key is tried.
const LabelEntry* VelaInterpreter::ResolveMenuLabel(std::string_view name) const {
  if (!frames_.empty())
    if (const LabelEntry* minor = script_.FindLabel(frames_.back().label.major + "." + std::string(name))) return minor;
  return script_.FindLabel(name);
}

// Moves one row and accepts it only as a continuation of the same line within a frame no shallower
// than depth. Otherwise it reports line_message and returns false, which both block loops turn
// into kCommandError. Each accepted row is passed to row_observer_.
bool VelaInterpreter::NextBlockRow(size_t depth, const char* line_message) {
  Advance();
  // Advance left the block's frame, or left every frame, before the end command was reached.
  if (IsIdle() || frames_.size() < depth) {
    ReportScriptError(line_message);
    return false;
  }
  const ExecFrame& now = frames_.back();
  if (!now.file->IsContinuation(now.row)) {
    ReportScriptError(line_message);
    return false;
  }
  if (row_observer_) row_observer_(*now.file, now.row);
  return true;
}

// A malformed cell is reported, but the parsed line is still returned, so the caller goes on with
// whatever name it holds.
VelaCommandLine VelaInterpreter::ParseBlockRow() {
  const ExecFrame& frame = frames_.back();
  const std::string cell = frame.file->Cell(kColSeq, frame.row);
  VelaCommandLine line = ParseCommandCell(cell);
  if (!line.well_formed) ReportScriptError(VelaFormat("書式エラー [%s]", cell.c_str()));
  return line;
}

// The page a menu stands on: the pictures of the page before, without its
// text and commands, with the text window hidden, so that no empty window
// stays under the menu. Before the first page of a run it comes from an
// empty screen; later it follows the page shown, whose window it takes away.
int VelaInterpreter::PerformBarePage() {
  ref_ptr<IGCDBNode> shown(state_.Page());
  ref_ptr<IGCDBNode> bare = CopyTree(shown.get());
  bare->RemoveNode("text");
  bare->RemoveNode(vela_page_key::kEffectLine);
  bare->RemoveNode("page_setting");
  WriteLong(bare.get(), vela_page_key::kWindowHide, 1);
  state_.SetPage(bare);
  state_.SetPreviousPage(first_page_ ? NewTree() : shown);
  first_page_ = false;
  // With no performer, nothing is shown and the command goes on.
  return performer_ ? performer_->PerformPage() : kCommandGoOn;
}

// Shows the menu through the performer; *chosen receives "result/id".
int VelaInterpreter::RunMenuNode(IGCDBNode* menu, int* chosen) {
  // With no performer this returns kCommandGoOn without writing *chosen, so the caller's initial
  // value stands.
  int result = performer_ ? performer_->RunMenu(menu) : kCommandGoOn;
  if (result != kCommandGoOn) return result;
  // The performer is expected to leave the chosen item's id in the menu node; without it the menu
  // counts as failed.
  IGCDBDataLong* id = FindLong(menu, vela_menu_key::kChosen);
  if (!id) {
    ReportScriptError("$menu_end:メニューからの戻り値が異常です(1)");
    return kCommandError;
  }
  *chosen = id->Get();
  return kCommandGoOn;
}

int VelaInterpreter::CmdMenuBegin(const VelaCommandLine& line) {
  {
    const ExecFrame& frame = frames_.back();
    // A menu that does not stand at the top of its line is reported but still run.
    if (frame.file->IsContinuation(frame.row))
      ReportScriptError(VelaFormat("%s:このコマンドはライントップである必要があります", line.name.c_str()));
  }
  const std::string mode = line.params.size() > 1 ? line.params[1] : std::string();
  IGCDBDataLong* memory_value = FindLong(state_.Global(), vela_global_key::kMemory);
  const int32_t memory = memory_value ? memory_value->Get() : 0;
  const bool mem_only = vela_sjis::EqualsNoCase(mode, "mem_only");
  const bool mem_no = vela_sjis::EqualsNoCase(mode, "mem_no");
  // Hidden in two cases: mem_only while memory is 0, and mem_no while memory is nonzero. For
  // example, mem_no with memory 1 is hidden and jumps to the remembered choice below.
  const bool shown = !(mem_only && memory == 0) && !(mem_no && memory != 0);

  // Checking changes nothing: no frame runs, no save point is taken.
  if (!check_mode_) {
    Step();
    TakeSnapshot();
  }
  ref_ptr<IGCDBNode> menu = NewTree();
  if (!line.params.empty()) WriteString(menu.get(), vela_menu_key::kTitle, line.params[0]);
  if (line.params.size() > 1) WriteString(menu.get(), vela_menu_key::kParam, line.params[1]);
  IGCDBDataLongArray* order = menu->GetLongArray(vela_menu_key::kOrder);
  int items = 0;
  // Depth is taken before the loop, so NextBlockRow can tell when Advance has left this frame.
  const size_t depth = frames_.size();
  for (;;) {
    if (!NextBlockRow(depth, "$menu_begin:同一の行番号である必要があります")) return kCommandError;
    VelaCommandLine row = ParseBlockRow();
    std::string name = vela_sjis::ToLowerAscii(row.name);
    if (name == "$menu_end") break;
    if (name == "$menu_disable") {
      // Show 2 marks the item disabled. A $menu_item row for the same id that comes later writes
      // show again, so a disable only holds when it follows its item.
      if (!row.params.empty()) WriteLong(menu.get(), ItemPath(VelaAtolSaturated(row.params[0]), "show"), 2);
      continue;
    }
    if (name != "$menu_item") {
      ReportScriptError(VelaFormat("$menu_begin...$menu_end 使用できないコマンドが存在します(%s)", row.name.c_str()));
      // Unusable commands and bad parameter counts are reported and skipped; the loop still runs
      // on to $menu_end.
      continue;
    }
    if (row.params.size() < 3 || row.params.size() > 4) {
      ReportScriptError("$menu_item:パラメータが異常です");
      continue;
    }
    const int id = VelaAtolSaturated(row.params[0]);
    const LabelEntry* target = ResolveMenuLabel(row.params[2]);
    // An item whose label does not resolve counts as unread.
    const bool read = target && state_.HasReadMark(target->key);
    // Memory mode 2 drops unread items entirely: they are neither written nor counted.
    if (memory == 2 && !read) continue;
    WriteString(menu.get(), ItemPath(id, "text"), row.params[1]);
    WriteString(menu.get(), ItemPath(id, "jump"), row.params[2]);
    WriteLong(menu.get(), ItemPath(id, "jumpflag"), read ? 1 : 0);
    // An optional fourth parameter is evaluated by Operand; nonzero gives show 1 and zero gives 0.
    WriteLong(menu.get(), ItemPath(id, "show"), row.params.size() == 4 ? (Operand(row.params[3]) != 0) : 1);
    // Order maps an id to its position. A repeated id overwrites its fields and slot, but items
    // still grows, so positions can skip.
    order->SetAt(id, items++);
  }
  // In check mode the rows have been walked and checked up to $menu_end, but nothing is shown and
  // no jump is made.
  if (check_mode_) return kCommandGoOn;

  if (!shown) {
    // This return is reached only by mem_only while memory is 0: the menu is skipped and the story
    // goes on.
    if (!(mem_no && memory != 0)) return kCommandGoOn;
    int id = ReadLong(state_.Local(), "system/menu/memory/pre_select");
    std::string jump = ReadString(menu.get(), ItemPath(id, "jump"));
    if (jump.empty()) {
      ReportScriptError(VelaFormat("$menu_end(MEM_NO):選択IDに対応するラベルが異常です(ID=%d)", id));
      return kCommandError;
    }
    return Failed(GoInternal(jump, true)) ? kCommandError : kCommandGoOn;
  }
  if (items == 0) {
    Exit("");
    return kCommandGoOn;
  }
  // Only kCommandStop from the bare page ends the command; any other result goes on to the menu.
  if (int bare = PerformBarePage(); bare == kCommandStop) return bare;
  int chosen = 0;
  int result = RunMenuNode(menu.get(), &chosen);
  if (result != kCommandGoOn) return result;
  // A mem_only menu shown while memory is set only records the choice, for a later mem_no menu,
  // and makes no jump.
  if (mem_only && memory != 0) {
    WriteLong(state_.Local(), "system/menu/memory/pre_select", chosen);
    return kCommandGoOn;
  }
  // An id the performer returns that has no item yields an empty jump, which is treated as an
  // error.
  std::string jump = ReadString(menu.get(), ItemPath(chosen, "jump"));
  if (jump.empty()) {
    ReportScriptError("$menu_end:メニューからの戻り値が異常です(0)");
    return kCommandError;
  }
  return Failed(GoInternal(jump, true)) ? kCommandError : kCommandGoOn;
}

int VelaInterpreter::CmdJumpBegin(const VelaCommandLine& line) {
  {
    const ExecFrame& frame = frames_.back();
    if (frame.file->IsContinuation(frame.row))
      ReportScriptError(VelaFormat("%s:このコマンドはライントップである必要があります", line.name.c_str()));
  }
  if (!check_mode_) {
    Step();
    TakeSnapshot();
  }
  // A missing %jump% variable selects id 0.
  IGCDBDataLong* flag = state_.FindVariable("%jump%");
  const int32_t selector = flag ? flag->Get() : 0;
  ref_ptr<IGCDBNode> menu = NewTree();
  WriteString(menu.get(), ItemPath(kFlagItem, "text"), VelaFormat("フラグの状態に従う(%d)", selector));
  WriteLong(menu.get(), ItemPath(kFlagItem, "show"), 1);
  IGCDBDataLongArray* order = menu->GetLongArray(vela_menu_key::kOrder);
  order->SetAt(kFlagItem, 0);
  // Counting starts at 1 because the flag entry holds position 0.
  int items = 1;
  const size_t depth = frames_.size();
  for (;;) {
    if (!NextBlockRow(depth, "$jump_begin:同一の行番号である必要があります")) return kCommandError;
    VelaCommandLine row = ParseBlockRow();
    std::string name = vela_sjis::ToLowerAscii(row.name);
    if (name == "$jump_end") break;
    if (name != "$jump_item") {
      ReportScriptError(VelaFormat("$jump_begin...$jump_end 使用できないコマンドが存在します(%s)", row.name.c_str()));
      continue;
    }
    if (row.params.size() != 3) {
      ReportScriptError("$jump_item:パラメータが異常です");
      continue;
    }
    const int id = VelaAtolSaturated(row.params[0]);
    WriteString(menu.get(), ItemPath(id, "text"), row.params[1]);
    WriteString(menu.get(), ItemPath(id, "jump"), row.params[2]);
    WriteLong(menu.get(), ItemPath(id, "show"), 1);
    order->SetAt(id, items++);
  }
  if (check_mode_) return kCommandGoOn;

  int id = selector;
  IGCDBDataLong* debug = state_.FindVariable("%debug%");
  if (debug && debug->Get() == 1) {
    int chosen = 0;
    int result = RunMenuNode(menu.get(), &chosen);
    if (result != kCommandGoOn) return result;
    // Picking the flag entry keeps the %jump% value; any other pick overrides it.
    id = chosen == kFlagItem ? selector : chosen;
  }
  std::string jump = ReadString(menu.get(), ItemPath(id, "jump"));
  // No item for the id means no jump: with %jump% 5 and items 1 to 3, the story just moves on past
  // the block.
  if (jump.empty()) {
    Advance();
    return kCommandGoOn;
  }
  return Failed(GoInternal(jump, true)) ? kCommandError : kCommandGoOn;
}
