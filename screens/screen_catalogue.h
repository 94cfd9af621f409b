// The screens around the story: the one list of them, the record of which
// the game has, and the one place each is opened through.
//
// The game registers each screen it has once, in its composition root
// (VelaRegisterScreens, game/program_classes.h), binding to it the part of
// the engine it works on. Everything that offers a screen reads the record
// (the title's buttons, the system menu's items, the toolbar's buttons);
// everything that opens one (the system requests, the title loop, the
// history request) goes through Open, which tells the player with the
// screen's notice when the game has no such screen yet.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/app/frame_host.h"
#include "storage/cdb.h"

enum class VelaScreenId : int32_t {
  kSave,        // the save/load screen saving
  kLoad,        // the save/load screen loading
  kConfig,      // the configuration screen on its first page
  kVolume,      // the configuration screen on its volume page
  kHistory,     // the history (backlog)
  kGallery,     // pictures, scene replay and music, from the title
  kNameEntry,   // the protagonist's name ("$name_entry")
  kSystemMenu,  // the story's system menu (the "system" request)
};
inline constexpr int32_t kVelaScreenCount = 8;

// What the list says of each screen: its name for the developer, and the
// notice that tells the player it is not built yet (none: nothing is said).
struct VelaScreenInfo {
  VelaScreenId id;
  const char* name;
  const char* not_built_notice;
  int32_t notice_ms;
};
const VelaScreenInfo& VelaScreenInfoOf(VelaScreenId id);

// How a screen ended.
enum class VelaScreenOutcome {
  kUnavailable,  // the game has no such screen: nothing was shown
  kClosed,       // shown and left
  kLoadChosen,   // a save was chosen (it is the engine's pending load)
  kAbandoned,    // given up where the story cannot go on (the name entry)
};

class IGHistoryStage;

// What a screen is opened with: the frame it runs in, and for the history
// the pages to show (the engine's history node) and the page on the screen
// it shows them over (history_screen.h).
struct VelaScreenCall {
  IGFrameHost& host;
  IGCDBNode* history = nullptr;
  IGHistoryStage* stage = nullptr;
};

// Which screens the game has: a plain value the screens that offer others
// keep.
class VelaScreenSet {
 public:
  static VelaScreenSet All();
  bool Has(VelaScreenId id) const { return (bits_ & Bit(id)) != 0; }
  void Add(VelaScreenId id) { bits_ |= Bit(id); }

 private:
  static uint32_t Bit(VelaScreenId id) { return 1u << static_cast<int32_t>(id); }
  uint32_t bits_ = 0;
};

class VelaScreenCatalogue {
 public:
  // Runs the screen to its end. The engine parts the screen works on are
  // bound into it when it is registered.
  using Opener = std::function<VelaScreenOutcome(const VelaScreenCall&)>;
  // What tells the player a screen is not built yet: its notice and how
  // long it stays.
  using Teller = std::function<void(const char* notice, int32_t ms)>;

  // A second registration of a screen replaces the first.
  void Register(VelaScreenId id, Opener opener);
  bool IsAvailable(VelaScreenId id) const;
  VelaScreenSet Available() const;
  void SetTeller(Teller teller) { teller_ = std::move(teller); }
  // Opens the screen. One the game does not have shows nothing: its
  // notice is told, and the outcome is kUnavailable.
  VelaScreenOutcome Open(VelaScreenId id, const VelaScreenCall& call) const;

 private:
  Opener openers_[kVelaScreenCount];
  Teller teller_;
};
