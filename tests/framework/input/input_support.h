// A window with the keyboard input and the mouse attached, a frame counter
// on a test clock, and frames run one at a time: scripted events go through
// the window system's queue, as real ones do.
#pragma once

#include <gtest/gtest.h>

#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/input/input_device.h"
#include "framework/input/mouse.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/job_support.h"
#include "framework/window/window.h"
#include "platform/clock.h"
#include "platform/input_injection.h"
#include "platform/input_state.h"
#include "platform/window_system.h"
#include "support/video.h"

namespace inputtest {

class InputTest : public jobtest::ManagedTest {
 protected:
  InputTest() {
    vela_test::UseDummyVideoWithoutDisplay();
    platform::SetClockSource([this] { return now; });
    counter = VelaCreate<IGCounter>(vela_id::kCounterClass);
    counter->Reset(0);
    VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter.get());
    window = VelaCreate<IGWindow>(vela_id::kWindowClass);
    if (!window || Failed(window->Create("input test", 0, 0, 0, 800, 600, "test"))) {
      window = nullptr;
      return;
    }
    mouse = VelaCreate<IGMouse>(vela_id::kMouseClass);
    input = VelaCreate<IGInput>(vela_id::kInputClass);
    GetInterfaceMng()->SetSingleton(vela_id::kMouse, mouse.get());
    GetInterfaceMng()->SetSingleton(vela_id::kInput, input.get());
    mouse->Attach(window.get());
    input->Attach(window.get());
    Drain();
    platform::ClearKeys();
  }
  ~InputTest() override {
    if (mouse) mouse->Attach(nullptr);
    GetInterfaceMng()->SetSingleton(vela_id::kMouse, nullptr);
    GetInterfaceMng()->SetSingleton(vela_id::kInput, nullptr);
    input = nullptr;
    mouse = nullptr;
    if (window) window->Detach();
    window = nullptr;
    platform::ClearKeys();
  }

  platform::NativeWindow Handle() const { return window->GetHandle(); }

  // Hands every queued message to the window, as the application does.
  void Drain() {
    platform::Message message;
    while (platform::PeekMessage(&message))
      if (message.window == Handle() || message.window == nullptr)
        window->WindowProc(message.id, message.wparam, message.lparam);
  }

  // One frame ms after the last: messages, then the mouse and the input.
  void Frame(uint32_t ms, bool active = true) {
    now += ms;
    counter->Advance();
    Drain();
    mouse->Update(active);
    input->Update(active);
  }

  void Key(uint32_t key, bool down) { platform::InjectKey(Handle(), key, down); }

  uint32_t now = 1000;
  ref_ptr<IGCounter> counter;
  ref_ptr<IGWindow> window;
  ref_ptr<IGMouse> mouse;
  ref_ptr<IGInput> input;
};

// Skips a test that needs a window when none can be made.
#define REQUIRE_WINDOW() \
  if (!window) GTEST_SKIP() << "no window can be made here"

}  // namespace inputtest
