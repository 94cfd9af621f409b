/*
 * Turns a gamepad script into a list of steps and plays them on a virtual gamepad as time passes.
 * Parse hands each line to ParseLine, which appends one step, or three for tap and hold (down,
 * wait, up); Play then runs every step that is due, moving next_ and due_ms_ forward. Read loads a
 * file and parses it, Check only reports whether that works, and Start also plugs in a pad, so a
 * caller runs Start once, then Play with growing times until Done.
 */
#include "tools/tool_support/pad_script.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/input_injection.h"
#include "platform/keys.h"

namespace {

// The hold time of a tap; "tap a" plays like "hold a 80".
constexpr int32_t kTapMs = 80;

// Exact, case-sensitive names; for an unknown name, false with *key left unchanged.
bool PadKey(const std::string& name, uint32_t* key) {
  static const std::map<std::string, uint32_t> kKeys = {{"a", platform::kPadA},
                                                        {"b", platform::kPadB},
                                                        {"x", platform::kPadX},
                                                        {"y", platform::kPadY},
                                                        {"back", platform::kPadBack},
                                                        {"start", platform::kPadStart},
                                                        {"up", platform::kPadUp},
                                                        {"down", platform::kPadDown},
                                                        {"left", platform::kPadLeft},
                                                        {"right", platform::kPadRight},
                                                        {"lb", platform::kPadLeftShoulder},
                                                        {"rb", platform::kPadRightShoulder}};
  auto found = kKeys.find(name);
  if (found == kKeys.end()) return false;
  *key = found->second;
  return true;
}

}  // namespace

bool PadScript::Parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  // Lines count from 1 to match an editor; the first bad line stops parsing, keeping the steps of
  // the lines before it.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!ParseLine(line, error)) {
      *error = "line " + std::to_string(number) + ": " + *error;
      return false;
    }
  }
  return true;
}

bool PadScript::ParseLine(const std::string& line, std::string* error) {
  // Everything from the first '#' is dropped; a blank or comment-only line has no verb and adds
  // nothing.
  std::istringstream words(line.substr(0, line.find('#')));
  std::string verb;
  if (!(words >> verb)) return true;
  Step step(Step::kWait);
  if (verb == "wait" || verb == "stick") {
    step.kind = verb == "wait" ? Step::kWait : Step::kStick;
    // wait needs one number, stick two, so "stick 0" fails.
    if (!(words >> step.value) || (verb == "stick" && !(words >> step.y)) || step.value < -32768) {
      *error = "numbers expected after " + verb;
      return false;
    }
    steps_.push_back(step);
    return true;
  }
  if (verb == "say") {
    // The rest of the line after its leading spaces, inner spaces kept; it may be empty.
    std::getline(words >> std::ws, step.text);
    step.kind = Step::kSay;
    steps_.push_back(step);
    return true;
  }
  std::string name;
  uint32_t key = 0;
  if (!(words >> name) || !PadKey(name, &key)) {
    *error = "a gamepad button expected after " + verb;
    return false;
  }
  // tap keeps kTapMs; only hold reads its own time.
  int32_t hold = kTapMs;
  if (verb == "hold" && !(words >> hold)) {
    *error = "milliseconds expected after hold " + name;
    return false;
  }
  if (verb == "down" || verb == "up") {
    // down and up make one step; tap and hold make three, so "hold b 500" gives down b, wait 500,
    // up b.
    steps_.push_back(Step{verb == "down" ? Step::kDown : Step::kUp, key});
  } else if (verb == "tap" || verb == "hold") {
    steps_.push_back(Step{Step::kDown, key});
    steps_.push_back(Step{Step::kWait, 0, hold});
    steps_.push_back(Step{Step::kUp, key});
  } else {
    *error = "unknown step " + verb;
    return false;
  }
  return true;
}

void PadScript::Play(int pad, int32_t now_ms) {
  // Runs every due step in one call; a wait counts from the now_ms of the call that reaches it,
  // not from the previous due time, so a late frame delays the rest: wait 100 reached at 30 sets
  // due to 130, and a call at 140 runs the steps after it.
  while (!Done() && now_ms >= due_ms_) {
    const Step& step = steps_[next_++];
    switch (step.kind) {
      case Step::kWait:
        due_ms_ = now_ms + step.value;
        break;
      case Step::kDown:
      case Step::kUp:
        platform::SetVirtualGamepadButton(pad, step.key, step.kind == Step::kDown);
        break;
      case Step::kStick:
        platform::SetVirtualGamepadStick(pad, step.value, step.y);
        break;
      case Step::kSay:
        std::printf("pad: %s\n", step.text.c_str());
        std::fflush(stdout);
        break;
    }
  }
}

std::unique_ptr<PadScript> PadScript::Read(const std::string& path, std::string* error) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  auto script = std::make_unique<PadScript>();
  if (!file || !script->Parse(text.str(), error)) {
    *error = path + ": " + (error->empty() ? "cannot be read" : *error);
    return nullptr;
  }
  return script;
}

// The parsed script is thrown away; only success counts.
bool PadScript::Check(const std::string& path, std::string* error) { return Read(path, error) != nullptr; }

std::unique_ptr<PadScript> PadScript::Start(const std::string& path, int* pad, std::string* error) {
  std::unique_ptr<PadScript> script = Read(path, error);
  if (!script) return nullptr;
  *pad = platform::AttachVirtualGamepad();
  if (*pad < 0) {
    *error = "no virtual gamepad can be plugged in";
    return nullptr;
  }
  return script;
}
