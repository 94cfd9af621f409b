#include "framework/component/if_debug.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/component/output.h"
#include "platform/message_box.h"

// A place for a debugger breakpoint on a chosen object's registration.
static void BreakpointHit(uintptr_t) {}

int32_t VelaIfDebug::Register(const void* record) {
  auto address = reinterpret_cast<uintptr_t>(record);
  bool twice = false;
  int32_t live = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (breakpoints_.count(address)) BreakpointHit(address);
    twice = !alive_.Insert(address);
    live = ++live_;
  }
  // Reported outside the lock: showing the error uses tracked objects too.
  if (twice) ShowSystemError("リソース取り扱い異常（生成時）");
  return live;
}

int32_t VelaIfDebug::Unregister(const void* record) {
  auto address = reinterpret_cast<uintptr_t>(record);
  bool not_alive = false;
  int32_t live = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    not_alive = !alive_.Erase(address);
    live = --live_;
  }
  if (not_alive) ShowSystemError("リソース取り扱い異常（開放時）");
  return live;
}

void VelaIfDebug::SetBreakpoints(const uintptr_t* addresses) {
  std::lock_guard<std::mutex> lock(mutex_);
  breakpoints_.clear();
  for (; addresses && *addresses; ++addresses) breakpoints_.insert(*addresses);
}

// The leak report: the live addresses in the form SetBreakpoints accepts,
// then a box with the count.
VelaIfDebug::~VelaIfDebug() {
  if (live_ <= 0) return;
  std::vector<uintptr_t> alive = alive_.Addresses();
  std::sort(alive.begin(), alive.end());
  std::string report = "DWORD breakpoint[]={\n";
  int listed = 0;
  for (uintptr_t address : alive) {
    char item[32];
    std::snprintf(item, sizeof item, "0x%0*jx,", int(sizeof(uintptr_t) * 2), static_cast<uintmax_t>(address));
    report += item;
    if (++listed % 10 == 0) report += "\n";
  }
  report += "0 };\n";
  platform::DebugOutput(report);
  char text[64];
  std::snprintf(text, sizeof text, "InterfaceResource Left:( %d )", live_);
  platform::ShowMessageBox("異常", text, platform::BoxKind::kOk, /*owned=*/false);
}
