// A performer that prints each page as text and answers menus from a list.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "scenario/engine/performer.h"

class VelaTextPerformer final : public VelaTracked<IGPerformer> {
 public:
  // Menus take the next id of choices; when none is left, the first shown item.
  VelaTextPerformer(std::FILE* out, std::deque<int> choices) : out_(out), choices_(std::move(choices)) {}

  void Attach(VelaScenario* engine) override { engine_ = engine; }
  void Detach() override { engine_ = nullptr; }
  int PerformPage() override;
  void LabelEntered(std::string_view) override {}
  int RunMenu(IGCDBNode* menu) override;
  int SpecialCommand(IGCDBNode* page) override;
  void ShowHistory(IGCDBNode* history) override;

  // Prints a line of program text (CP932) in the terminal's encoding.
  void Print(const std::string& text);

 private:
  void PrintPictures(IGCDBNode* page);
  void PrintStands(IGCDBNode* page);
  void PrintEffects(IGCDBNode* page);

  std::FILE* out_;
  std::deque<int> choices_;
  VelaScenario* engine_ = nullptr;
};
