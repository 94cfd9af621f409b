/*
 * Holds the story's CDB trees and forms each page from a scenario row. Variables live under
 * "flags/" in the local or global tree, and local_defaults_ records every local declaration so
 * that ResetLocalVariables can restore it. A page is formed by copying a source tree and then
 * overlaying the row's cells after "<!name>" macros are replaced. RotatePage first copies the page
 * to previous_page_, then drops the per-row nodes while keeping the stands as last_stand for the
 * continue mark. Read marks sit in the global tree, and continual effects sit under the page's
 * "effect/continual".
 */
#include "scenario/story_state.h"

#include "base/string_format.h"
#include "framework/component/output.h"
#include "scenario/command_parser.h"
#include "scenario/effect_parser.h"
#include "scenario/table_loader.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"

using namespace vela_cdb;

namespace {

// Every variable is stored under "flags/" in whichever tree holds it, so "a" becomes "flags/a".
std::string FlagPath(std::string_view name) { return "flags/" + std::string(name); }

// Declares every long value of a table node as a variable.
template <class Declare>
void ForEachLong(IGCDBNode* node, Declare declare) {
  // A table that lacks the section declares nothing.
  if (!node) return;
  VelaCDBDataEnum* cursor = node->BeginData();
  while (IGCDBData* data = node->NextData(cursor))
    if (data->GetType() == kCDBTypeLong) declare(data->GetName(), static_cast<IGCDBDataLong*>(data)->Get());
  node->EndData(cursor);
}

// A stand cell "id,cloth": the id runs to the first comma; after it blanks
// are skipped and one word, up to the next blank, is the cloth. A cell
// without a cloth word ("hana" or "hana,") leaves the cloth empty, so the
// cloth chosen before for the character stays.
struct StandCell {
  std::string id;
  std::string cloth;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

StandCell SplitStandCell(std::string_view cell) {
  StandCell stand;
  // Without a comma, the whole cell is the id.
  size_t comma = cell.find(',');
  stand.id = std::string(cell.substr(0, comma));
  if (comma == std::string_view::npos) return stand;
  size_t begin = comma + 1;
  while (begin < cell.size() && IsBlank(cell[begin])) ++begin;
  size_t end = begin;
  while (end < cell.size() && !IsBlank(cell[end])) ++end;
  stand.cloth = std::string(cell.substr(begin, end - begin));
  return stand;
}

}  // namespace

// system_ stays null until SetSystem is called; CreateGlobal checks for that.
VelaStoryState::VelaStoryState() {
  table_ = NewTree();
  global_ = NewTree();
  local_defaults_ = NewTree();
  local_ = NewTree();
  ResetPages();
}

// A null system gets an empty tree, so System() is not null after this call.
void VelaStoryState::SetSystem(IGCDBNode* system) { system_ = system ? ref_ptr<IGCDBNode>(system) : NewTree(); }

VelaResult VelaStoryState::LoadTables() {
  // The table tree is replaced rather than cleared, so definitions from the previous load
  // disappear, and the notes reflect only this load.
  table_ = NewTree();
  table_notes_.clear();
  return VelaLoadTables(table_.get(), &table_notes_);
}

void VelaStoryState::Clear() {
  // Besides the trees, this also empties the history and the snapshot; system_ is kept.
  table_ = NewTree();
  global_ = NewTree();
  local_defaults_ = NewTree();
  local_ = NewTree();
  ResetPages();
  history_.Clear();
  snapshot_ = VelaSnapshot();
}

// ---- variables --------------------------------------------------------------

void VelaStoryState::DeclareNewTableVariables() {
  // The local section is done first, so a name found in both sections is declared only as local:
  // the global pass sees it already exists. Variables that already exist keep their values.
  for (const bool local : {true, false})
    ForEachLong(table_->FindNode(local ? "/variable/local" : "/variable/global"),
                [this, local](const char* name, int32_t value) {
                  if (!VariableExists(name)) DeclareVariable(name, local, value, false);
                });
}

void VelaStoryState::DeclareLocalVariables() {
  // Both local trees are rebuilt, so values from the previous run are lost. The two built-ins come
  // first, and a table entry with the same name overwrites one of them.
  local_defaults_ = NewTree();
  local_ = NewTree();
  DeclareVariable("%cmp_flag%", true, 0, true);
  DeclareVariable("%jump%", true, 0, true);
  ForEachLong(table_->FindNode("/variable/local"),
              [this](const char* name, int32_t value) { DeclareVariable(name, true, value, true); });
}

void VelaStoryState::CreateGlobal() {
  global_ = NewTree();
  // Only the "app" branch is carried over; with no system tree, the global tree stays empty.
  if (IGCDBNode* app = system_ ? system_->FindNode("app") : nullptr) global_->GetNode("app")->CopyFrom(app);
}

void VelaStoryState::DeclareGlobalVariables() {
  // "%memory%" is forced to 0, while the table's globals use overwrite false so that values
  // already in the global tree stay.
  DeclareVariable("%memory%", false, 0, true);
  ForEachLong(table_->FindNode("/variable/global"),
              [this](const char* name, int32_t value) { DeclareVariable(name, false, value, false); });
}

// local_ becomes a copy of the recorded defaults, so later writes to it leave the defaults alone.
void VelaStoryState::ResetLocalVariables() { local_ = CopyTree(local_defaults_.get()); }

void VelaStoryState::DeclareVariable(std::string_view name, bool local, int32_t value, bool overwrite) {
  IGCDBNode* tree = local ? local_.get() : global_.get();
  std::string path = FlagPath(name);
  IGCDBDataLong* existing = FindLong(tree, path);
  if (!existing)
    WriteLong(tree, path, value);
  else if (overwrite)
    existing->Set(value);
  // The default is always recorded as value, even when an existing value was kept. A later
  // ResetLocalVariables therefore gives value, not the kept one.
  if (local) WriteLong(local_defaults_.get(), path, value);
}

IGCDBDataLong* VelaStoryState::FindVariable(std::string_view name) const {
  std::string path = FlagPath(name);
  // A name starting with "$" tries the global tree first, and any other name tries the local tree
  // first. For example, "$x" declared only locally is still found on the second try.
  bool global_first = !name.empty() && name[0] == '$';
  IGCDBNode* first = global_first ? global_.get() : local_.get();
  IGCDBNode* second = global_first ? local_.get() : global_.get();
  if (IGCDBDataLong* value = FindLong(first, path)) return value;
  return FindLong(second, path);
}

bool VelaStoryState::VariableExists(std::string_view name) const {
  std::string path = FlagPath(name);
  // Unlike FindVariable, this accepts data of any type at the path, not only long values.
  return local_->FindData(path) || global_->FindData(path);
}

int32_t VelaStoryState::GetVariable(std::string_view name) const {
  if (IGCDBDataLong* value = FindVariable(name)) return value->Get();
  // The error goes through the report callback, which does nothing when none is set; SetVariable
  // uses ShowError instead.
  Report(VelaFormat("定義されていない変数が参照されました(%s)", std::string(name).c_str()));
  return 0;
}

bool VelaStoryState::SetVariable(std::string_view name, int32_t value) {
  if (IGCDBDataLong* variable = FindVariable(name)) {
    variable->Set(value);
    return true;
  }
  ShowError("定義されていない変数が参照されました(%s)", std::string(name).c_str());
  return false;
}

// ---- pages ------------------------------------------------------------------

void VelaStoryState::ResetPages() {
  // Only the current page gets default values; the previous page starts as an empty tree.
  page_ = NewTree();
  previous_page_ = NewTree();
  IGCDBNode* page = page_.get();
  WriteLong(page, vela_page_key::kBgNo, 0);
  IGCDBDataLongArray* pos = page->GetLongArray("plane/bg/plane_info/pos");
  pos->SetAt(0, 0);
  pos->SetAt(0, 1);
  IGCDBDataLongArray* zoom = page->GetLongArray("plane/bg/plane_info/zoom");
  zoom->SetAt(4096, 0);
  zoom->SetAt(4096, 1);
  WriteLong(page, "plane/bg/plane_info/alpha", 0);
  WriteLong(page, vela_page_key::kMusicNo, 0);
  WriteLong(page, vela_page_key::kMusicVolume, 0);
  WriteLong(page, "music_fade/fadeout_time", 700);
  WriteLong(page, "music_fade/fadein_time", 0);
}

void VelaStoryState::RotatePage() {
  // The copy is taken before the per-row nodes are dropped, so the previous page still holds the
  // last row's text, effects and stands.
  previous_page_ = CopyTree(page_.get());
  IGCDBNode* page = page_.get();
  for (const char* path : {"info", "sequence", vela_page_key::kEffectLine, "text", "page_setting", vela_page_key::kCg})
    page->RemoveNode(path);
  // The old last_stand is cleared first, so after a page with no stands, last_stand is empty
  // rather than holding stands from two rows back.
  page->RemoveNode("plane/last_stand");
  if (IGCDBNode* stand = page->FindNode(vela_page_key::kStand)) page->GetNode("plane/last_stand")->CopyFrom(stand);
  page->RemoveNode(vela_page_key::kStand);
  // Everything else on the page carries over to the next row, which overwrites only what its cells
  // set.
  page->RemoveNode(vela_page_key::kOverlap);
}

std::string VelaStoryState::ReplaceTextMacros(std::string_view text) const {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    // A "<!" with no closing ">", or no "<!" at all, ends the loop, and the rest is appended
    // unchanged. Example: "Hi <!who>!" with a local define/who of "Ann" gives "Hi Ann!".
    size_t open = text.find("<!", pos);
    // When no "<!" is found, close is npos as well, which ends the loop.
    size_t close = open == std::string_view::npos ? open : text.find('>', open + 2);
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    // Replaced text is not scanned again, so macros inside a definition stay as written.
    std::string path = "define/" + std::string(text.substr(open + 2, close - open - 2));
    if (IGCDBDataString* local = FindString(local_.get(), path))
      out += local->Get();
    else if (IGCDBDataString* table = FindString(table_.get(), path))
      out += table->Get();
    else
      out += "[置き換えエラー]";
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

void VelaStoryState::FormPage(IGCDBNode* source, IGCDBNode* page, const VelaPagePosition& position) {
  // Copying is skipped when source is the page itself, so forming in place keeps the current
  // contents under the overlays.
  if (source && source != page) page->CopyFrom(source);
  if (!position.file) return;
  const ScenarioFile& file = *position.file;
  const int row = position.row;
  auto cell = [&](int role) { return ReplaceTextMacros(file.Cell(role, row)); };

  // An empty cell keeps the value copied from source; only a filled cell overwrites it.
  if (std::string bg = cell(kColBg); !bg.empty()) WriteLong(page, vela_page_key::kBgNo, VelaAtolSaturated(bg));
  if (std::string cg = cell(kColCg); !cg.empty()) WriteLong(page, vela_page_key::kCgNo, VelaAtolSaturated(cg));
  FormStands(file, row, page);
  if (std::string ov = cell(kColOv); !ov.empty()) WriteString(page, vela_page_key::kOverlapName, ov);
  if (file.columns.Has(kColEffect)) FormEffects(file, position, page);
  if (file.columns.Has(kColMusic)) FormMusic(file, row, page);
  // The page flag is written even when its cell is empty, so a flag copied from source never
  // survives into this row.
  WriteString(page, vela_page_key::kPageFlag, cell(kColPageFlag));
  const struct {
    int role;
    const char* path;
  } texts[] = {{kColText, vela_page_key::kText},
               {kColName, vela_page_key::kName},
               {kColTrueName, vela_page_key::kTrueName},
               {kColVoice, vela_page_key::kVoice},
               {kColComment, vela_page_key::kComment}};
  // A text column that the file has overwrites the value even with an empty cell, clearing the
  // copied text; a column the file lacks leaves it.
  for (const auto& text : texts)
    if (file.columns.Has(text.role)) WriteString(page, text.path, cell(text.role));
  WriteString(page, "exec_ptr/label", position.label_key);
  WriteLong(page, vela_page_key::kExecLine, position.line);
}

void VelaStoryState::FormStands(const ScenarioFile& file, int row, IGCDBNode* page) {
  for (int slot = 0; slot < kStandSlots; ++slot) {
    // A slot without a name column, or with an empty name cell, keeps whatever was copied into it.
    if (!file.columns.Has(kColStandName0 + slot)) continue;
    IGCDBNode* node = page->GetNode(VelaFormat(vela_page_key::kStandSlot, slot));
    std::string name_cell = ReplaceTextMacros(file.Cell(kColStandName0 + slot, row));
    if (name_cell.empty()) continue;
    const StandCell stand = SplitStandCell(name_cell);
    const std::string& id = stand.id;
    if (id.empty()) continue;  // no character: the slot stays empty
    WriteString(node, "name", id);
    std::string face = ReplaceTextMacros(file.Cell(kColStandFace0 + slot, row));
    // The continue mark keeps the face the same character had in this slot on the previous row. If
    // a different character stood there, the name is set to empty instead.
    if (face == kVelaContinueMark) {
      std::string last = VelaFormat("plane/last_stand/%d/", slot);
      if (ReadString(page, last + "name") == id)
        WriteLong(node, "face", ReadLong(page, last + "face"));
      else
        WriteString(node, "name", "");
    } else if (!face.empty()) {
      WriteLong(node, "face", VelaAtolSaturated(face));
    }
    // Cloth choices persist per character id on the page. "hana,red" stores red for hana, and a
    // later bare "hana" reads red back; with nothing ever stored, the slot gets "default".
    std::string cloth_path = vela_page_key::kClothInfo + id;
    if (!stand.cloth.empty()) WriteString(page, cloth_path, stand.cloth);
    std::string cloth = ReadString(page, cloth_path);
    WriteString(node, "cloth", cloth.empty() ? "default" : cloth);
  }
}

void VelaStoryState::FormEffects(const ScenarioFile& file, const VelaPagePosition& position, IGCDBNode* page) {
  VelaEffectParse parsed = ParseEffectCell(ReplaceTextMacros(file.Cell(kColEffect, position.row)));
  // An error value of 0 or more is reported with its code, and no effect line is written for the
  // row.
  if (parsed.error >= 0) {
    Report(VelaFormat("コマンド書式エラー(%d)", parsed.error));
    return;
  }
  if (parsed.commands.empty()) return;
  // The uid counter lives on the page, and each command takes its current value before
  // incrementing it. With the count at 7, two commands get 7 and 8 and leave 9.
  IGCDBDataLong* uid = page->GetLong("effect/setting/uid_count");
  for (size_t n = 0; n < parsed.commands.size(); ++n) {
    const VelaEffectCommand& command = parsed.commands[n];
    IGCDBNode* line = page->GetNode(VelaFormat("effect/line/%zu", n));
    WriteLong(line, "uid", uid->Get());
    uid->Set(uid->Get() + 1);
    WriteString(line, "command", command.command);
    for (const auto& [key, value] : command.params) WriteString(line, "param/" + key, value);
    // These sys fields record the scope the effect was started in; PruneContinualEffects compares
    // them with the current frame.
    WriteString(line, "sys/label", position.major);
    WriteLong(line, "sys/lifetime", 0);
    WriteLong(line, "sys/stack_level", position.stack_level);
    WriteLong(line, "sys/exec_count", position.exec_count);
  }
}

void VelaStoryState::FormMusic(const ScenarioFile& file, int row, IGCDBNode* page) {
  // The cell reads "music,volume,from". "12" sets music 12 and volume 0; ",80" keeps the music and
  // sets volume 80; "12,,300" sets music 12, volume 0 and from 300. From falls back to 0 whenever
  // it is absent.
  std::vector<std::string> parts = SplitFields(ReplaceTextMacros(file.Cell(kColMusic, row)), ',', 3);
  int32_t volume = ReadLong(page, vela_page_key::kMusicVolume);
  if (!parts[0].empty()) {
    WriteLong(page, vela_page_key::kMusicNo, VelaAtolSaturated(parts[0]));
    volume = 0;
  }
  if (parts.size() > 1 && !parts[1].empty()) volume = VelaAtolSaturated(parts[1]);
  WriteLong(page, vela_page_key::kMusicVolume, volume);
  WriteLong(page, vela_page_key::kMusicFrom, parts.size() > 2 ? VelaAtolSaturated(parts[2]) : 0);
}

// ---- macro arguments -------------------------------------------------------------

VelaMacroArgs VelaStoryState::MacroArgs() const {
  VelaMacroArgs args;
  // Slot i maps to "define/arg" followed by i+1; a slot whose string is missing stays empty.
  for (size_t i = 0; i < args.size(); ++i)
    if (IGCDBDataString* arg = FindString(local_.get(), VelaFormat("define/arg%zu", i + 1))) args[i] = arg->Get();
  return args;
}

void VelaStoryState::SetMacroArgs(const VelaMacroArgs& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string path = VelaFormat("define/arg%zu", i + 1);
    // An empty slot removes the argument, so MacroArgs reads back the same array.
    if (args[i])
      WriteString(local_.get(), path, *args[i]);
    else
      local_->RemoveData(path);
  }
}

// ---- read marks ---------------------------------------------------------------

bool VelaStoryState::IsLineRead(const std::string& label_key, int line) const {
  int32_t stored = ReadLong(global_.get(), "labels/" + label_key);
  return stored != 0 && stored >= line;
}

void VelaStoryState::MarkLineRead(const std::string& label_key, int line) {
  if (!IsLineRead(label_key, line)) WriteLong(global_.get(), "labels/" + label_key, line);
}

bool VelaStoryState::HasReadMark(const std::string& label_key) const {
  return ReadLong(global_.get(), "labels/" + label_key) != 0;
}

// ---- snapshot -------------------------------------------------------------------

void VelaStoryState::TakeSnapshot(ref_ptr<IGCDBNode> sequence) {
  // The page is copied and the local tree is saved to a buffer, so later changes to either leave
  // the snapshot as taken; the sequence is kept as it was passed in.
  snapshot_.page = CopyTree(page_.get());
  IGBuffer* local = nullptr;
  local_->SaveToBuffer(&local);
  snapshot_.local = ref_ptr<IGBuffer>::Adopt(local);
  snapshot_.sequence = std::move(sequence);
  // History entries are never changed in place (a merge replaces the
  // entry), so holding them is as good as copying them.
  snapshot_.history.clear();
  // At most MaxSnapshotPages entries are kept, taken from index 0 upward.
  for (int i = 0; i < history_.Count() && i < history_.MaxSnapshotPages(); ++i)
    snapshot_.history.emplace_back(history_.Page(i));
  snapshot_.valid = true;
  // The hook runs after valid is set, so it sees a complete snapshot.
  if (snapshot_hook_) snapshot_hook_();
}

// ---- history --------------------------------------------------------------------

void VelaStoryState::SetHistoryLimits(int max_pages, int max_snapshot_pages) {
  history_.SetLimits(max_pages, max_snapshot_pages);
  // New limits drop the snapshot's history entries but leave the rest of the snapshot.
  snapshot_.history.clear();
}

void VelaStoryState::ClearPageHistory() {
  history_.Clear();
  snapshot_.history.clear();
}

// ---- continual effects ------------------------------------------------------

void VelaStoryState::StartContinualEffect(std::string_view id, IGCDBNode* line) {
  std::string path = "effect/continual/" + std::string(id);
  // Starting an id that is already running replaces the whole node rather than merging into it.
  StopContinualEffect(id);
  page_->GetNode(path)->CopyFrom(line);
}

void VelaStoryState::StopContinualEffect(std::string_view id) {
  page_->RemoveNode("effect/continual/" + std::string(id));
}

void VelaStoryState::ContinueEffect(std::string_view id) {
  std::string path = "effect/continual/" + std::string(id);
  // Only an effect that is running gets the flag, which lets it survive one scope exit in
  // PruneContinualEffects.
  if (page_->FindNode(path)) WriteLong(page_.get(), path + "/sys/continual", 1);
}

void VelaStoryState::PruneContinualEffects(const VelaEffectScope& scope) {
  IGCDBNode* continual = page_ ? page_->FindNode(vela_page_key::kEffectContinual) : nullptr;
  if (!continual) return;
  // All children are gathered before any is removed, so nothing is removed during the enumeration.
  std::vector<ref_ptr<IGCDBNode>> effects;
  VelaCDBChildEnum* cursor = continual->BeginChildren();
  while (IGCDBNode* child = continual->NextChild(cursor)) effects.emplace_back(child);
  continual->EndChildren(cursor);
  for (const ref_ptr<IGCDBNode>& effect : effects) {
    IGCDBNode* node = effect.get();
    // Effects from a different exec count are left alone.
    if (ReadLong(node, "sys/exec_count") != scope.exec_count) continue;
    int effect_level = ReadLong(node, "sys/stack_level");
    // An effect has left its scope when it was started deeper in the stack, or at the same depth
    // under another label. An effect at level 2, checked from level 1, has left.
    bool left = effect_level > scope.stack_level ||
                (effect_level == scope.stack_level && ReadString(node, "sys/label") != scope.major);
    if (!left) continue;
    // A continued effect is moved into the current scope once and its flag is cleared, so at the
    // next exit it is removed unless ContinueEffect is called again.
    if (ReadLong(node, "sys/continual") == 1) {
      WriteLong(node, "sys/continual", 0);
      WriteLong(node, "sys/stack_level", scope.stack_level);
      WriteLong(node, "sys/exec_count", scope.exec_count);
      WriteString(node, "sys/label", scope.major);
    } else {
      continual->RemoveChild(node->GetName());
    }
  }
}

void VelaStoryState::AgeContinualEffects() {
  IGCDBNode* continual = page_->FindNode(vela_page_key::kEffectContinual);
  if (!continual) return;
  VelaCDBChildEnum* cursor = continual->BeginChildren();
  while (IGCDBNode* child = continual->NextChild(cursor)) {
    // Lifetime counts up from the value already stored, which is 0 for the lines FormEffects
    // writes.
    IGCDBDataLong* lifetime = child->GetLong("sys/lifetime");
    lifetime->Set(lifetime->Get() + 1);
  }
  continual->EndChildren(cursor);
}
