// The staff roll after an ending: the game's credits rising over a dark
// screen, ended early by a click or a key. A player who had reached an
// ending before is thanked with the game's other last line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/app/frame_host.h"
#include "game/game_identity.h"

class VelaTimeCounter;

// Where the credits stand and when they are through.
struct VelaStaffRollMotion {
  static constexpr int32_t kScreenHeight = 600;
  static constexpr int32_t kPixelsPerSecond = 45;
  // The top of the credits of the given height at t ms: from the bottom
  // edge of the screen up until their last line has left the top.
  static int32_t TopAt(int32_t t_ms, int32_t height);
  static int32_t DurationMs(int32_t height);
};

// The game's credits as markup, one line each: the text of its credits file
// (read through the stream manager; UTF-8 or Shift-JIS), or its title alone
// when it has none or the file cannot be read, then its thanks, or its
// thanks to a player who has seen an ending before.
std::string VelaStaffRollText(const VelaGameIdentity& identity, bool seen);

class VelaStaffRoll {
 public:
  // Runs in the host's frame; a key or button pressed there ends the roll.
  explicit VelaStaffRoll(IGFrameHost& host) : host_(host) {}
  // Fades in over the kept screen, rolls the credits (markup), and returns
  // with the roll kept as the screen the next fade starts from.
  void Run(const std::string& credits);
  // The frames alone: until the roll is through or a press (tests); clock
  // is the roll's time.
  void Roll(int32_t height, VelaTimeCounter& clock, const std::function<void(int32_t top)>& place);

 private:
  IGFrameHost& host_;
};
