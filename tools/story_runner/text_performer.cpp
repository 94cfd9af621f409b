/*
 * Prints each page, menu, special command and history as text lines instead of showing them, and
 * prints nothing when the output is null. It answers menus from a queue of ids, or else takes the
 * first shown item. The frame host calls OnStep each frame. OnStep counts the page's frames and
 * ends the page wait: every frame in click mode, or once at kClickAfterFrames in the auto and skip
 * modes. PerformPage prints the page, resets those counts, runs the base page loop, and outside
 * click mode prints the page report. A menu hook lets the caller record each menu or refuse it.
 */
#include "tools/story_runner/text_performer.h"

#include <map>
#include <vector>

#include "base/ascii.h"
#include "base/string_format.h"
#include "platform/text_codec.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"

using namespace vela_cdb;

namespace {

// Children of a node sorted by number (CDB enumeration has no order).
std::map<int, IGCDBNode*> NumberedChildren(IGCDBNode* node) {
  // atoi maps a non-numeric name to 0, so among children with the same number only the last one
  // visited is kept.
  std::map<int, IGCDBNode*> children;
  if (!node) return children;
  VelaCDBChildEnum* cursor = node->BeginChildren();
  while (IGCDBNode* child = node->NextChild(cursor)) children[std::atoi(child->GetName())] = child;
  node->EndChildren(cursor);
  return children;
}

}  // namespace

VelaTextPerformer::VelaTextPerformer(std::FILE* out, std::deque<int> choices, VelaRunnerMode mode, IGFrameHost& host)
    : VelaPerformer(host), out_(out), choices_(std::move(choices)), mode_(mode) {}

// A click lets every page go at its first chance.
void VelaTextPerformer::OnStep() {
  ++page_frames_;
  // page_frames_ is reset in PerformPage, so outside click mode this fires at most once per page.
  if (mode_ == VelaRunnerMode::kClick || page_frames_ == kClickAfterFrames) {
    clicked_ = mode_ != VelaRunnerMode::kClick;
    EndPageWait();
  }
}

void VelaTextPerformer::Print(const std::string& text) {
  // With no output stream every print is dropped, as the coverage plays use it.
  if (!out_) return;
  std::fputs(platform::Cp932ToTerminal(text).c_str(), out_);
  std::fputc('\n', out_);
}

int VelaTextPerformer::PerformPage() {
  VelaScenario* engine = Engine();
  IGCDBNode* page = engine->GetPage();
  const ExecFrame* frame = engine->CurrentFrame();
  // "memory" is printed when there is no current frame or the frame has no file.
  Print(VelaFormat("--- page %s line %d (%s)", frame && frame->file ? frame->file->name.c_str() : "memory",
                   ReadLong(page, "exec_ptr/lineno"), ReadString(page, "exec_ptr/label").c_str()));
  PrintPictures(page);
  PrintStands(page);
  Print(VelaFormat("music %d volume %d from %d", ReadLong(page, "music/no"), ReadLong(page, "music/volume"),
                   ReadLong(page, "music/from")));
  const struct {
    const char* path;
    const char* title;
  } texts[] = {{"text/voice", "voice"},     {"text/true_name", "true name"},
               {"text/name", "name"},       {"text/text", "text"},
               {"text/comment", "comment"}, {"page_setting/page_skip/pageflag", "pageflag"}};
  for (const auto& text : texts) {
    std::string value = ReadString(page, text.path);
    if (!value.empty()) Print(std::string(text.title) + " " + value);
  }
  if (ReadLong(page, "page_setting/page_skip/readflag")) Print("read before");
  PrintEffects(page);
  // The engine turns auto play off as a run starts: the player turns it on.
  if (mode_ == VelaRunnerMode::kAuto) WriteLong(engine->GetSystemCDB(), "avg/auto_play/state", 1);
  // Reset before the base page loop starts, so OnStep counts from this page's first frame.
  page_frames_ = 0;
  clicked_ = false;
  const int result = VelaPerformer::PerformPage();
  if (mode_ != VelaRunnerMode::kClick) PrintMode();
  return result;
}

// The page as the page loop saw it: its mode, the wait it ended with, and
// how many frames it took.
void VelaTextPerformer::PrintMode() {
  const VelaPageReport& page = LastPage();
  std::string line = VelaFormat("mode %s%s skip cap %d", page.mode.skippable ? "skippable" : "unskippable",
                                page.mode.ends_message ? "" : " pause", page.mode.skip_cap);
  if (page.mode.automatic) line += " auto";
  line += VelaFormat(" wait %d frames %d", page.wait_ms, page.frames);
  if (clicked_) line += " clicked";
  // A page loop result of 2 is printed as "stopped".
  if (page.result == 2) line += " stopped";
  Print(line);
}

void VelaTextPerformer::PrintPictures(IGCDBNode* page) {
  std::string line = VelaFormat("bg %d", ReadLong(page, "plane/bg/no"));
  // The cg is printed only when its number is not zero.
  if (int cg = ReadLong(page, "plane/cg/no")) line += VelaFormat(" cg %d", cg);
  std::string overlap = ReadString(page, "plane/overlap/name");
  if (!overlap.empty()) line += " ov " + overlap;
  if (ReadLong(page, "page_setting/window/hide")) line += " window hidden";
  Print(line);
}

void VelaTextPerformer::PrintStands(IGCDBNode* page) {
  // Stands print in slot order, and slots with no name are skipped.
  for (const auto& [slot, node] : NumberedChildren(page->FindNode("plane/stand"))) {
    std::string name = ReadString(node, "name");
    if (name.empty()) continue;
    Print(VelaFormat("stand %d %s cloth %s face %d", slot, name.c_str(), ReadString(node, "cloth").c_str(),
                     ReadLong(node, "face")));
  }
}

void VelaTextPerformer::PrintEffects(IGCDBNode* page) {
  for (const auto& [index, line] : NumberedChildren(page->FindNode("effect/line"))) {
    std::string text = "effect " + ReadString(line, "command");
    std::map<std::string, std::string> params;
    if (IGCDBNode* node = line->FindNode("param")) {
      VelaCDBDataEnum* cursor = node->BeginData();
      while (IGCDBData* data = node->NextData(cursor))
        if (data->GetType() == kCDBTypeString) params[data->GetName()] = static_cast<IGCDBDataString*>(data)->Get();
      node->EndData(cursor);
    }
    for (const auto& [key, value] : params) text += " " + key + "=" + value;
    Print(text);
  }
}

// The choosable items are those with show 1. The choice is the next queued id, otherwise the first
// shown item, otherwise the first id in order. For example, order {3,5,7} with show {0,1,1} and no
// queue chooses 5, with choosable {5,7}. A queued id is used even when it is not choosable.
int VelaTextPerformer::RunMenu(IGCDBNode* menu) {
  Print("--- menu " + ReadString(menu, "menu_info/title"));
  auto* order = static_cast<IGCDBDataLongArray*>(menu->FindData("menu_info/order"));
  std::vector<int> ids;
  for (int i = 0; order && i < order->GetCount(); ++i) ids.push_back(order->GetAt(i));
  int first_shown = -1;
  std::vector<int> choosable;
  for (int id : ids) {
    std::string base = VelaFormat("menu_item/%d/", id);
    int show = ReadLong(menu, base + "show");
    if (show == 1) choosable.push_back(id);
    Print(VelaFormat("item %d %s -> %s show %d%s", id, ReadString(menu, base + "text").c_str(),
                     ReadString(menu, base + "jump").c_str(), show, ReadLong(menu, base + "jumpflag") ? " read" : ""));
    if (show == 1 && first_shown < 0) first_shown = id;
  }
  int chosen = first_shown;
  if (!choices_.empty()) {
    chosen = choices_.front();
    choices_.pop_front();
  }
  if (chosen < 0 && !ids.empty()) chosen = ids.front();
  // A refusing hook returns 2 before anything is printed or written as the result.
  if (menu_hook_ && !menu_hook_(choosable, chosen)) return 2;
  Print(VelaFormat("choose %d", chosen));
  WriteLong(menu, "result/id", chosen);
  return 1;
}

int VelaTextPerformer::SpecialCommand(IGCDBNode* page) {
  std::string text = "command " + ReadString(page, "sequence/command");
  // Parameters are joined as " a, b, c" after the command name.
  if (auto* params = static_cast<IGCDBDataStringArray*>(page->FindData("sequence/param")))
    for (int i = 0; i < params->GetCount(); ++i) text += std::string(i ? ", " : " ") + params->GetAt(i);
  Print(text);
  return 1;
}

void VelaTextPerformer::ShowHistory(IGCDBNode* history) {
  // The count is read from info/num, and entries 0 to count-1 are printed by index.
  int count = ReadLong(history, "info/num");
  Print(VelaFormat("--- history %d", count));
  for (int i = 0; i < count; ++i)
    Print(VelaFormat("%d %s", i, ReadString(history, VelaFormat("history/%d/text/text", i)).c_str()));
}
