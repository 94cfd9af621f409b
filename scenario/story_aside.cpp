/*
 * Takes the interpreter's set-aside state and both pages on construction and hands them back in
 * the destructor.
 */
#include "scenario/story_aside.h"

#include "scenario/scenario.h"

VelaStoryAside::VelaStoryAside(VelaScenario& engine)
    : engine_(engine),
      interpreter_(engine.Interpreter().SetAside()),
      page_(engine.GetPage()),
      previous_(engine.GetPreviousPage()) {}

VelaStoryAside::~VelaStoryAside() {
  engine_.Interpreter().PutBack(std::move(interpreter_));
  engine_.SetPage(page_);
  engine_.SetPreviousPage(previous_);
}
