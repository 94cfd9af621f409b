// Variables, page nodes, the text-macro replacement, the snapshot and the
// restoring of saved positions.
#include "base/string_format.h"
#include "framework/component/output.h"
#include "scenario/engine/cdb_access.h"
#include "scenario/engine/effect_parser.h"
#include "scenario/engine/scenario.h"

using namespace vela_cdb;

namespace {

// Every variable lives at "flags/<name>" in the local or the global tree, so "%jump%" is stored at
// "flags/%jump%".
std::string FlagPath(std::string_view name) { return "flags/" + std::string(name); }

// Declares every long value of a table node as a variable.
template <class Declare>
void ForEachLong(IGCDBNode* node, Declare declare) {
  // A missing table node declares nothing.
  if (!node) return;
  VelaCDBDataEnum* cursor = node->BeginData();
  // Only data of type long is passed to declare; other kinds of data in the node are skipped. The
  // cursor from BeginData is closed by EndData once the loop ends.
  while (IGCDBData* data = node->NextData(cursor))
    if (data->GetType() == kCDBTypeLong) declare(data->GetName(), static_cast<IGCDBDataLong*>(data)->Get());
  node->EndData(cursor);
}

}  // namespace

// ---- variables --------------------------------------------------------------

void VelaScenario::DeclareLocalVariables() {
  // Both local trees start empty. local_defaults_ collects the declared value of every local so
  // ResetLocalVariables can copy them back later.
  local_defaults_ = NewTree();
  local_ = NewTree();
  // The two built-in locals are declared first with overwrite on, so a /variable/local entry with
  // the same name replaces their 0.
  DeclareVariable("%cmp_flag%", true, 0, true);
  DeclareVariable("%jump%", true, 0, true);
  ForEachLong(table_->FindNode("/variable/local"),
              [this](const char* name, int32_t value) { DeclareVariable(name, true, value, true); });
}

void VelaScenario::SetupGlobalState() {
  global_ = NewTree();
  // The system "app" node, when there is one, is copied into the fresh global tree before
  // LoadGlobal runs.
  if (IGCDBNode* app = system_ ? system_->FindNode("app") : nullptr) global_->GetNode("app")->CopyFrom(app);
  LoadGlobal();
  // "%memory%" is declared with overwrite on, so it is 0 after every setup. The table globals
  // below use overwrite off, so a value already present after LoadGlobal is kept and only new
  // names get the table value.
  DeclareVariable("%memory%", false, 0, true);
  ForEachLong(table_->FindNode("/variable/global"),
              [this](const char* name, int32_t value) { DeclareVariable(name, false, value, false); });
}

// The live local tree becomes a copy of the declared values, so any local set since its
// declaration returns to that value.
void VelaScenario::ResetLocalVariables() { local_ = CopyTree(local_defaults_.get()); }

void VelaScenario::DeclareVariable(std::string_view name, bool local, int32_t value, bool overwrite) {
  IGCDBNode* tree = local ? local_.get() : global_.get();
  std::string path = FlagPath(name);
  // An existing variable keeps its value unless overwrite is set. The local default is always
  // updated. Example: declaring local "x" as 3 and then as 5 without overwrite leaves x at 3, but
  // a later reset gives 5.
  IGCDBDataLong* existing = FindLong(tree, path);
  if (!existing)
    WriteLong(tree, path, value);
  else if (overwrite)
    existing->Set(value);
  if (local) WriteLong(local_defaults_.get(), path, value);
}

IGCDBDataLong* VelaScenario::FindVariable(std::string_view name) const {
  std::string path = FlagPath(name);
  // A name starting with '$' is looked up in the global tree first, any other name (an empty one
  // too) in the local tree first. The other tree is always the fallback, so the same name in both
  // trees is resolved by its prefix.
  bool global_first = !name.empty() && name[0] == '$';
  IGCDBNode* first = global_first ? global_.get() : local_.get();
  IGCDBNode* second = global_first ? local_.get() : global_.get();
  if (IGCDBDataLong* value = FindLong(first, path)) return value;
  return FindLong(second, path);
}

bool VelaScenario::VariableExists(std::string_view name) const {
  std::string path = FlagPath(name);
  // Unlike FindVariable, this matches data of any type at the path, not only longs.
  return local_->FindData(path) || global_->FindData(path);
}

int32_t VelaScenario::GetVariable(std::string_view name) {
  if (IGCDBDataLong* value = FindVariable(name)) return value->Get();
  // An undefined name is reported as a script error and reads as 0, so the script goes on.
  ReportScriptError(VelaFormat("定義されていない変数が参照されました(%s)", std::string(name).c_str()));
  return 0;
}

bool VelaScenario::SetVariable(std::string_view name, int32_t value) {
  if (IGCDBDataLong* variable = FindVariable(name)) {
    variable->Set(value);
    return true;
  }
  // Nothing is created for an unknown name. The error goes through ShowError, not
  // ReportScriptError, and the caller gets false.
  ShowError("定義されていない変数が参照されました(%s)", std::string(name).c_str());
  return false;
}

// ---- pages ------------------------------------------------------------------

void VelaScenario::ResetPages() {
  // Both pages are rebuilt; previous_page_ starts as an empty tree.
  page_ = NewTree();
  previous_page_ = NewTree();
  IGCDBNode* page = page_.get();
  WriteLong(page, "plane/bg/no", 0);
  IGCDBDataLongArray* pos = page->GetLongArray("plane/bg/plane_info/pos");
  // SetAt takes the value first and the index second: both position components start at 0.
  pos->SetAt(0, 0);
  pos->SetAt(0, 1);
  IGCDBDataLongArray* zoom = page->GetLongArray("plane/bg/plane_info/zoom");
  zoom->SetAt(4096, 0);
  zoom->SetAt(4096, 1);
  WriteLong(page, "plane/bg/plane_info/alpha", 0);
  WriteLong(page, "music/no", 0);
  WriteLong(page, "music/volume", 0);
  WriteLong(page, "music_fade/fadeout_time", 700);
  WriteLong(page, "music_fade/fadein_time", 0);
}

void VelaScenario::RotatePage() {
  // previous_page_ is copied before the per-page nodes are removed, so it holds the page as it was
  // formed last.
  previous_page_ = CopyTree(page_.get());
  IGCDBNode* page = page_.get();
  // Only these nodes are dropped. bg, music, music_fade, effect/setting and cloth_info carry over
  // to the next page.
  for (const char* path : {"info", "sequence", "effect/line", "text", "page_setting", "plane/cg"})
    page->RemoveNode(path);
  // The stands shift by one page. The old last_stand is dropped, the current stand is copied into
  // it, then stand is removed. FormStands can then compare each slot with
  // "plane/last_stand/<slot>/". With no stand there is no last_stand either.
  page->RemoveNode("plane/last_stand");
  if (IGCDBNode* stand = page->FindNode("plane/stand")) page->GetNode("plane/last_stand")->CopyFrom(stand);
  page->RemoveNode("plane/stand");
  page->RemoveNode("plane/overlap");
}

std::string VelaScenario::ReplaceTextMacros(std::string_view text) const {
  std::string out;
  size_t pos = 0;
  // Each "<!key>" becomes the string at "define/key", looked up in the local tree first, then the
  // table, else an error marker. Example: "a<!x>b" becomes "a", the value of x, then "b".
  while (pos < text.size()) {
    size_t open = text.find("<!", pos);
    // With no "<!" left, close is set to npos, so the loop ends and the rest is appended
    // unchanged. An unterminated "<!" likewise leaves the rest of the text as it is.
    size_t close = open == std::string_view::npos ? open : text.find('>', open + 2);
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    std::string path = "define/" + std::string(text.substr(open + 2, close - open - 2));
    if (IGCDBDataString* local = FindString(local_.get(), path))
      out += local->Get();
    else if (IGCDBDataString* table = FindString(table_.get(), path))
      out += table->Get();
    else
      out += "[置き換えエラー]";
    // The key ends at the first '>' after "<!", and scanning resumes after it.
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

void VelaScenario::FormPage(IGCDBNode* source, IGCDBNode* page) {
  // The source is copied only when it is a different node. When called with the same page twice,
  // the page is built on in place.
  if (source && source != page) page->CopyFrom(source);
  // Without a frame that has a file, the page is only the copy of the source.
  if (frames_.empty() || !frames_.back().file) return;
  const ExecFrame& frame = frames_.back();
  const ScenarioFile& file = *frame.file;
  const int row = frame.row;
  // Every cell read for the page goes through the macro replacement first.
  auto cell = [&](int role) { return ReplaceTextMacros(file.Cell(role, row)); };

  // An empty bg cell keeps the carried bg number. cg and overlap were removed by RotatePage, so an
  // empty cell leaves them absent.
  if (std::string bg = cell(kColBg); !bg.empty()) WriteLong(page, "plane/bg/no", VelaAtolSaturated(bg));
  if (std::string cg = cell(kColCg); !cg.empty()) WriteLong(page, "plane/cg/no", VelaAtolSaturated(cg));
  FormStands(file, row, page);
  if (std::string ov = cell(kColOv); !ov.empty()) WriteString(page, "plane/overlap/name", ov);
  if (file.columns.Has(kColEffect)) FormEffects(file, row, page);
  if (file.columns.Has(kColMusic)) FormMusic(file, row, page);
  // The page flag is written on every page, also when the cell is empty.
  WriteString(page, "page_setting/page_skip/pageflag", cell(kColPageFlag));
  const struct {
    int role;
    const char* path;
  } texts[] = {{kColText, "text/text"},
               {kColName, "text/name"},
               {kColTrueName, "text/true_name"},
               {kColVoice, "text/voice"},
               {kColComment, "text/comment"}};
  // A text field is written whenever its column exists, even with an empty cell, so it replaces
  // the previous page's text.
  for (const auto& text : texts)
    if (file.columns.Has(text.role)) WriteString(page, text.path, cell(text.role));
  // The page records where it was formed: the frame's label key and line.
  WriteString(page, "exec_ptr/label", frame.label.key);
  WriteLong(page, "exec_ptr/lineno", frame.line);
}

void VelaScenario::FormStands(const ScenarioFile& file, int row, IGCDBNode* page) {
  for (int slot = 0; slot < kStandSlots; ++slot) {
    // A slot without a name column gets no node. With the column, GetNode creates
    // "plane/stand/<slot>" even when the cell turns out empty.
    if (!file.columns.Has(kColStandName0 + slot)) continue;
    IGCDBNode* node = page->GetNode(VelaFormat("plane/stand/%d", slot));
    std::string name_cell = ReplaceTextMacros(file.Cell(kColStandName0 + slot, row));
    if (name_cell.empty()) continue;
    // The name cell holds the character id, with an optional cloth after a comma.
    std::vector<std::string> fields = SplitFields(name_cell, ',', 2);
    const std::string& id = fields[0];
    if (id.empty()) continue;  // no character: the slot stays empty
    WriteString(node, "name", id);
    std::string face = ReplaceTextMacros(file.Cell(kColStandFace0 + slot, row));
    // With the continue mark, the face is taken from last_stand only if the same character stood
    // in that slot on the last page. Otherwise the name is blanked.
    if (face == kVelaContinueMark) {
      std::string last = VelaFormat("plane/last_stand/%d/", slot);
      if (ReadString(page, last + "name") == id)
        WriteLong(node, "face", ReadLong(page, last + "face"));
      else
        WriteString(node, "name", "");
    } else if (!face.empty()) {
      // An empty face cell writes no face.
      WriteLong(node, "face", VelaAtolSaturated(face));
    }
    // The cloth is remembered per character in "cloth_info/<id>", which RotatePage keeps. A named
    // cloth replaces it; otherwise the last remembered one is used, or "default" when none was
    // ever given.
    std::string cloth_path = "cloth_info/" + id;
    if (fields.size() > 1) WriteString(page, cloth_path, fields[1]);
    std::string cloth = ReadString(page, cloth_path);
    WriteString(node, "cloth", cloth.empty() ? "default" : cloth);
  }
}

void VelaScenario::FormEffects(const ScenarioFile& file, int row, IGCDBNode* page) {
  VelaEffectParse parsed = ParseEffectCell(ReplaceTextMacros(file.Cell(kColEffect, row)));
  // An error value of 0 or more is reported and no effect line is written.
  if (parsed.error >= 0) {
    ReportScriptError(VelaFormat("コマンド書式エラー(%d)", parsed.error));
    return;
  }
  if (parsed.commands.empty()) return;
  // uid_count sits under effect/setting, which RotatePage keeps, so uids keep rising across pages.
  // Example: a count of 5 and two commands give uids 5 and 6 and leave 7.
  IGCDBDataLong* uid = page->GetLong("effect/setting/uid_count");
  const std::string major = frames_.back().label.major;
  for (size_t n = 0; n < parsed.commands.size(); ++n) {
    const VelaEffectCommand& command = parsed.commands[n];
    IGCDBNode* line = page->GetNode(VelaFormat("effect/line/%zu", n));
    WriteLong(line, "uid", uid->Get());
    uid->Set(uid->Get() + 1);
    WriteString(line, "command", command.command);
    for (const auto& [key, value] : command.params) WriteString(line, "param/" + key, value);
    // Each line is tagged with the current major label, stack level and exec count of the run that
    // formed it.
    WriteString(line, "sys/label", major);
    WriteLong(line, "sys/lifetime", 0);
    WriteLong(line, "sys/stack_level", StackLevel());
    WriteLong(line, "sys/exec_count", exec_count_);
  }
}

void VelaScenario::FormMusic(const ScenarioFile& file, int row, IGCDBNode* page) {
  // The music cell reads as number, volume, from. A number resets the volume to 0 unless a volume
  // follows. Example: "12" gives no 12 with volume 0, while ",80" keeps the number and sets volume
  // 80.
  std::vector<std::string> parts = SplitFields(ReplaceTextMacros(file.Cell(kColMusic, row)), ',', 3);
  int32_t volume = ReadLong(page, "music/volume");
  if (!parts[0].empty()) {
    WriteLong(page, "music/no", VelaAtolSaturated(parts[0]));
    volume = 0;
  }
  if (parts.size() > 1 && !parts[1].empty()) volume = VelaAtolSaturated(parts[1]);
  WriteLong(page, "music/volume", volume);
  // "from" is written on every music cell, as 0 when the third field is absent.
  WriteLong(page, "music/from", parts.size() > 2 ? VelaAtolSaturated(parts[2]) : 0);
}

// ---- snapshot and restore ---------------------------------------------------

void VelaScenario::TakeSnapshot() {
  // With snapshots off, the previous snapshot stays as it was.
  if (!snapshot_on_) return;
  snapshot_.page = CopyTree(page_.get());
  IGBuffer* local = nullptr;
  // The buffer returned by SaveToBuffer is adopted, so the snapshot owns that reference.
  local_->SaveToBuffer(&local);
  snapshot_.local = ref_ptr<IGBuffer>::Adopt(local);
  snapshot_.sequence = NewTree();
  // Frames are written outermost first, at "0", "1" and so on, which is the order RestoreSequence
  // reads them back.
  for (size_t i = 0; i < frames_.size(); ++i) {
    IGCDBNode* entry = snapshot_.sequence->GetNode(VelaFormat("%zu", i));
    WriteLong(entry, "lineno", frames_[i].line);
    WriteString(entry, "label", frames_[i].label.key);
  }
  // History entries are never changed in place (a merge replaces the
  // entry), so holding them is as good as copying them.
  snapshot_.history.clear();
  // Only up to MaxSnapshotPages history pages are held.
  for (int i = 0; i < history_.Count() && i < history_.MaxSnapshotPages(); ++i)
    snapshot_.history.emplace_back(history_.Page(i));
  // valid is set only after every part has been taken.
  snapshot_.valid = true;
}

VelaResult VelaScenario::RestorePosition(std::string_view label, int line) {
  const LabelEntry* entry = FindLabel(label);
  // An unknown label, or one whose file is not loaded, fails before any frame is pushed.
  if (!entry || !FindFile(entry->file)) return E_FAIL;
  frames_.emplace_back();
  SetPosition(*entry);
  ExecFrame& frame = frames_.back();
  // Row 0 is the header, never a position.
  for (int row = std::max(entry->row, 1); row < frame.file->RowCount(); ++row) {
    if (frame.file->IsContinuation(row) || frame.file->IsLineEmpty(row)) continue;
    if (frame.file->CellInt(kColLine, row) != line) continue;
    frame.row = row;
    frame.line = line;
    return S_OK;
  }
  // A line that is not found pops the frame pushed above, so the stack is as before.
  frames_.pop_back();
  return E_FAIL;
}

VelaResult VelaScenario::RestoreSequence(IGCDBNode* sequence) {
  // The old stack is dropped first. Entries are read from "0" up to the first gap, and a null
  // sequence yields an empty stack with S_OK.
  frames_.clear();
  for (int i = 0;; ++i) {
    IGCDBNode* entry = sequence ? sequence->FindNode(VelaFormat("%d", i)) : nullptr;
    if (!entry) return S_OK;
    VelaResult result = RestorePosition(ReadString(entry, "label"), ReadLong(entry, "lineno"));
    if (Failed(result)) {
      // One failed entry clears every frame, so a partly restored stack never remains.
      frames_.clear();
      return result;
    }
  }
}
