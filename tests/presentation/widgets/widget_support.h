// Widgets in a root job with the real input and mouse behind a window, fed
// scripted events frame by frame; parts sprites of a given size stand for
// their pictures.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/input/input_support.h"
#include "framework/jobs/root_job.h"
#include "platform/input_injection.h"
#include "platform/keys.h"
#include "presentation/sprite_parts.h"

namespace widgettest {

// A parts sprite's state names, sorted and joined with "|".
inline std::string Look(IGSpriteParts* parts) {
  std::string joined;
  for (int32_t i = 0; const char* name = parts->GetStateName(i); ++i) joined += (i ? "|" : "") + std::string(name);
  return joined;
}

// The same form for a list written in any order ("on|disable").
inline std::string Names(const std::string& list) {
  std::set<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find('|', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) names.insert(list.substr(start, end - start));
    start = end + 1;
  }
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : "|") + name;
  return joined;
}

inline ref_ptr<IGSpriteParts> Parts(int32_t width, int32_t height) {
  ref_ptr<IGSpriteParts> parts(new VelaSpriteParts());
  parts->SetSize(width, height);
  return parts;
}

// A navigation record that searches in the direction pressed.
inline VelaNavigation SearchEverywhere() {
  VelaNavigation navigation;
  navigation.left = navigation.right = navigation.up = navigation.down = VelaNavTarget::Search(kNavSearchPressed);
  return navigation;
}

class WidgetTest : public inputtest::InputTest {
 protected:
  WidgetTest() {
    GetInterfaceMng()->RegisterFactory(vela_id::kFrameRendererClass, new VelaFactory<jobtest::FakeRenderer>());
    root = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
    EXPECT_EQ(root->Init(nullptr), S_OK);  // an 800 x 600 screen
    root->SetInput(mouse.get(), input.get());
    // The pointer stays where the last test left it: out of the way, in the
    // bottom-right corner, where no test puts a widget.
    if (window) PointAt(799, 599);
  }
  ~WidgetTest() override {
    root->Shutdown();
    root = nullptr;
  }

  // A frame of the application: input, then the root job's frame.
  void Step(uint32_t ms = 5) {
    Frame(ms);
    root->Frame();
  }
  void KeyFrame(uint32_t key, bool down) {
    Key(key, down);
    Step();
  }
  void Tap(uint32_t key) {
    KeyFrame(key, true);
    KeyFrame(key, false);
  }
  void PointAt(int32_t x, int32_t y) {
    platform::InjectPointerMove(Handle(), x, y);
    Step();
  }
  void PointerButton(bool down, int32_t x, int32_t y) {
    platform::InjectPointerButton(Handle(), 1, down, x, y);
    Step();
  }
  void Wheel(int notches) {
    platform::InjectWheel(Handle(), notches);
    Step();
  }

  ref_ptr<IGRootJob> root;
};

}  // namespace widgettest
