#include "scenario/skip_level.h"

#include "storage/cdb_access.h"

using namespace vela_cdb;

namespace {

int32_t LevelOfKeys(const VelaSkipInput& input) {
  int32_t level = 0;
  if (input.advance_pressed) level = 1;
  if (input.skip_held) level = 2;
  if (input.message_skip_held) level = 3;
  return level;
}

}  // namespace

int32_t VelaComputeSkipLevel(IGCDBNode* system, const VelaSkipInput& input, bool request_running,
                             bool request_pending) {
  if (!system) return 0;
  if (request_running) {
    WriteLong(system, "avg/auto_play/state", 0);
    WriteLong(system, "avg/skip_to_menu/state", 0);
    return 0;
  }
  int32_t level = 0;
  if (input.readable) {
    level = LevelOfKeys(input);
    // A key press, or a request waiting to run, ends skip-to-menu.
    if (request_pending) level = 3;
    if (level > 0) WriteLong(system, "avg/skip_to_menu/state", 0);
  }
  if (ReadLong(system, "avg/skip_to_menu/enable") == 1) {
    if (ReadLong(system, "avg/skip_to_menu/state") != 0) level = kVelaSkipToMenuLevel;
  } else {
    WriteLong(system, "avg/skip_to_menu/state", 0);
  }
  if (ReadLong(system, "avg/auto_play/enable") == 0 || ReadLong(system, "avg/skip_to_menu/state") == 1)
    WriteLong(system, "avg/auto_play/state", 0);
  return level;
}
