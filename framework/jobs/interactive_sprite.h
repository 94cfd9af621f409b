// Interactive sprites: the sprites the root job hit-tests, keeps one of
// focused, moves the focus among with the direction keys, and hands each
// frame's input to. The widgets implement this interface.
#pragma once

#include <cstdint>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/sprite.h"

class IGInput;
class IGMouse;
class IGUISprite;

// Input flags of an interactive sprite (its state's inputFlags).
enum VelaUIFlag : int32_t {
  kUIExcluded = 0x01,  // not hit, not focusable
  kUIDisabled = 0x02,
};

// Where the focus goes from a sprite in one direction: another sprite, or
// a search among the sprites on screen.
enum VelaNavSearch : int32_t {
  kNavNone = 0,
  kNavSearchPressed = -1,  // search in the direction that was pressed
  kNavSearchLeft = -2,
  kNavSearchRight = -3,
  kNavSearchUp = -4,
  kNavSearchDown = -5,
};

// A neighbour named explicitly is held, so that it never goes while a record
// names it; the sprite holding the record lets go of it when it leaves the
// tree (two neighbours naming each other would otherwise keep each other).
struct VelaNavTarget {
  ref_ptr<IGUISprite> sprite;  // used when search is kNavNone
  int32_t search = kNavNone;
  bool IsSet() const { return sprite || search != kNavNone; }
  static VelaNavTarget To(IGUISprite* target);
  static VelaNavTarget Search(int32_t code) { return VelaNavTarget{nullptr, code}; }
};

// A sprite without a navigation record cannot take the focus by key.
struct VelaNavigation {
  VelaNavTarget left;
  VelaNavTarget right;
  VelaNavTarget up;
  VelaNavTarget down;
  int32_t extra = 0;
};

class IGUISprite : public IGSprite {
 public:
  // Asks the root job for the focus; KillFocus drops it only when held.
  virtual void SetFocus() = 0;
  virtual void KillFocus() = 0;
  virtual bool IsFocused() = 0;
  // false sets kUIDisabled.
  virtual void SetEnable(bool enable) = 0;
  virtual bool IsEnabled() = 0;
  virtual void SetExclude(bool exclude) = 0;
  virtual bool IsExcluded() = 0;
  // Copies the record; null removes it.
  virtual void SetNavigation(const VelaNavigation* navigation) = 0;
  virtual const VelaNavigation* GetNavigation() = 0;
  // The help text when the sprite's level is at least level, else null.
  virtual const char* GetHelpText(int32_t level) = 0;
  virtual void SetHelpText(const char* text) = 0;
  virtual IUnknown* GetUser(int32_t level) = 0;
  virtual void SetUser(IUnknown* user) = 0;
  virtual void SetLevel(int32_t level) = 0;
  virtual int32_t GetLevel() = 0;
  // This frame's input: the disabled flags, the mouse, and the keyboard
  // (null for sprites without a navigation record). True when handled.
  virtual bool UpdateUI(int32_t flags, IGMouse* mouse, IGInput* input) = 0;
  virtual void OnFocusGained() = 0;
  virtual void OnFocusLost() = 0;
};

inline VelaNavTarget VelaNavTarget::To(IGUISprite* target) {
  return VelaNavTarget{ref_ptr<IGUISprite>(target), kNavNone};
}
