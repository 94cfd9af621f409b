// A performer that prints each page as text and answers menus from a list.
// Its pages run the performer's own page loop without a window: commands,
// the page mode, requests and the waits of the auto and skip modes, on the
// runner's clock.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "performer/performer.h"

// How the runner's player lets pages go.
enum class VelaRunnerMode {
  kClick,  // every page as soon as it may go (a click at once)
  kAuto,   // auto play: pages go by themselves after their waits
  kSkip,   // the message-skip key held
};

class VelaTextPerformer final : public VelaPerformer {
 public:
  // Menus take the next id of choices; when none is left, the first shown item.
  VelaTextPerformer(std::FILE* out, std::deque<int> choices, VelaRunnerMode mode, IGFrameHost& host);

  int PerformPage() override;
  int RunMenu(IGCDBNode* menu) override;
  int SpecialCommand(IGCDBNode* page) override;
  void ShowHistory(IGCDBNode* history) override;

  // Prints a line of program text (CP932) in the terminal's encoding
  // (nothing without an output).
  void Print(const std::string& text);
  // Told of every menu: the ids that may be chosen (shown and enabled) and
  // the id chosen; false stops the story there.
  using MenuHook = std::function<bool(const std::vector<int>& choosable, int chosen)>;
  void SetMenuHook(MenuHook hook) { menu_hook_ = std::move(hook); }
  // The runner's clock: called once a frame.
  void OnStep();

  // In the auto and skip modes a page that would wait for the player (a
  // stop page while skipping) gets a click after this much game time.
  static constexpr int32_t kClickAfterFrames = 600;

 private:
  void PrintPictures(IGCDBNode* page);
  void PrintStands(IGCDBNode* page);
  void PrintEffects(IGCDBNode* page);
  void PrintMode();

  std::FILE* out_;
  MenuHook menu_hook_;
  std::deque<int> choices_;
  VelaRunnerMode mode_;
  int32_t page_frames_ = 0;
  bool clicked_ = false;
};
