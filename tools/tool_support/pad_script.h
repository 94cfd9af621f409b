// A gamepad script: steps played on a virtual gamepad over time, one per
// line:
//   wait MS            let MS milliseconds pass
//   tap BUTTON         press and release (held for 80 ms)
//   hold BUTTON MS     press, hold for MS, release
//   down BUTTON / up BUTTON
//   stick X Y          the left stick, -32768..32767 on each axis
//   say TEXT           print TEXT (to line the output up with the steps)
// Buttons: a b x y back start up down left right lb rb. "#" starts a comment.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PadScript {
 public:
  // Reads and parses the script file and plugs in a virtual gamepad to play
  // it on; null with *error set when either fails. *pad receives the pad.
  static std::unique_ptr<PadScript> Start(const std::string& path, int* pad, std::string* error);
  // Reads and parses the script file only; false with *error set.
  static bool Check(const std::string& path, std::string* error);

  // False with a message naming the line for anything it cannot read.
  bool Parse(const std::string& text, std::string* error);
  // Plays on pad every step that is due at now_ms (from the start).
  void Play(int pad, int32_t now_ms);
  bool Done() const { return next_ >= steps_.size(); }

 private:
  struct Step {
    enum Kind { kWait, kDown, kUp, kStick, kSay };
    Step(Kind k, uint32_t pad_key = 0, int32_t number = 0) : kind(k), key(pad_key), value(number) {}
    Kind kind;
    uint32_t key;
    int32_t value;  // ms to wait; the stick's x
    int32_t y = 0;
    std::string text;
  };
  static std::unique_ptr<PadScript> Read(const std::string& path, std::string* error);
  bool ParseLine(const std::string& line, std::string* error);

  std::vector<Step> steps_;
  size_t next_ = 0;
  int32_t due_ms_ = 0;  // when the next step may run
};
