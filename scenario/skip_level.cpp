/*
 * Turns one frame's action keys into a skip level, with the later tests winning over the earlier
 * ones. It then reconciles the skip-to-menu and autoplay states in the system CDB, so that a
 * running request, a key press or a disabled mode clears them.
 */
#include "scenario/skip_level.h"

#include "storage/cdb_access.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

int32_t LevelOfKeys(const VelaSkipInput& input) {
  int32_t level = 0;
  // Each test overrides the one before, so the strongest action wins: advance pressed while skip
  // is held gives 2.
  if (input.advance_pressed) level = 1;
  if (input.skip_held) level = 2;
  if (input.message_skip_held) level = 3;
  return level;
}

}  // namespace

int32_t VelaComputeSkipLevel(IGCDBNode* system, const VelaSkipInput& input, bool request_running, bool request_pending,
                             int32_t* without_request) {
  if (without_request) *without_request = 0;
  if (!system) return 0;
  // While a request runs, both modes are switched off and nothing is skipped.
  if (request_running) {
    WriteLong(system, vela_system_key::kAutoPlayState, 0);
    WriteLong(system, vela_system_key::kSkipToMenuState, 0);
    return 0;
  }
  int32_t level = 0;
  int32_t keys = 0;
  if (input.readable) {
    level = keys = LevelOfKeys(input);
    // A key press, or a request waiting to run, ends skip-to-menu.
    if (request_pending) level = 3;
    if (level > 0) WriteLong(system, vela_system_key::kSkipToMenuState, 0);
  }
  if (ReadLong(system, vela_system_key::kSkipToMenuEnable) == 1) {
    // An active skip-to-menu replaces both the returned level and the key-only level with 5, so
    // without_request reports it too.
    if (ReadLong(system, vela_system_key::kSkipToMenuState) != 0) level = keys = kVelaSkipToMenuLevel;
  } else {
    WriteLong(system, vela_system_key::kSkipToMenuState, 0);
  }
  // Autoplay is stopped when it is disabled or while skip-to-menu is on.
  if (ReadLong(system, vela_system_key::kAutoPlayEnable) == 0 ||
      ReadLong(system, vela_system_key::kSkipToMenuState) == 1)
    WriteLong(system, vela_system_key::kAutoPlayState, 0);
  if (without_request) *without_request = keys;
  return level;
}
