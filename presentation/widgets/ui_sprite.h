// Interactive sprites: a sprite that takes part in input. The root job hit-
// tests it, may give it the focus, and hands it each frame's input through
// UpdateUI; buttons and sliders build on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/interactive_sprite.h"
#include "framework/jobs/root_job.h"
#include "presentation/sprite_base.h"

// The job kind of interactive sprites: a sprite state and input.
inline constexpr int32_t kJobKindUISprite = kJobHasState | kJobInput;

template <class Interface = IGUISprite>
class VelaUISpriteImpl : public VelaSpriteImpl<Interface> {
 protected:
  using VelaSpriteImpl<Interface>::base_;

 public:
  VelaUISpriteImpl() { base_.SetKind(kJobKindUISprite); }

  void SetFocus() override {
    if (IGRootJob* root = this->GetRoot()) root->SetFocus(this);
  }
  void KillFocus() override {
    IGRootJob* root = this->GetRoot();
    if (root && root->GetFocus() == this) root->SetFocus(nullptr);
  }
  bool IsFocused() override {
    IGRootJob* root = this->GetRoot();
    return root && root->GetFocus() == this;
  }
  void SetEnable(bool enable) override { SetFlag(kUIDisabled, !enable); }
  bool IsEnabled() override { return !(base_.Pending().inputFlags & kUIDisabled); }
  void SetExclude(bool exclude) override { SetFlag(kUIExcluded, exclude); }
  bool IsExcluded() override { return (base_.Pending().inputFlags & kUIExcluded) != 0; }
  void SetNavigation(const VelaNavigation* navigation) override {
    navigation_ = navigation ? std::optional<VelaNavigation>(*navigation) : std::nullopt;
  }
  const VelaNavigation* GetNavigation() override { return navigation_ ? &*navigation_ : nullptr; }
  const char* GetHelpText(int32_t level) override {
    return help_text_ && level_ >= level ? help_text_->c_str() : nullptr;
  }
  void SetHelpText(const char* text) override { help_text_ = text ? std::optional<std::string>(text) : std::nullopt; }
  IUnknown* GetUser(int32_t level) override { return level_ >= level ? user_.get() : nullptr; }
  void SetUser(IUnknown* user) override { user_ = user; }
  void SetLevel(int32_t level) override { level_ = level; }
  int32_t GetLevel() override { return level_; }
  bool UpdateUI(int32_t, IGMouse*, IGInput*) override { return false; }
  void OnFocusGained() override {}
  void OnFocusLost() override {}
  // Off the tree the record lets go of the neighbours it names.
  void OnDetached() override {
    if (navigation_) {
      for (VelaNavTarget* target : {&navigation_->left, &navigation_->right, &navigation_->up, &navigation_->down})
        target->sprite = nullptr;
    }
    VelaSpriteImpl<Interface>::OnDetached();
  }

 private:
  void SetFlag(int32_t flag, bool on) {
    int32_t& flags = base_.Pending().inputFlags;
    int32_t before = flags;
    flags = on ? (flags | flag) : (flags & ~flag);
    if (flags != before) base_.Invalidate();
  }

  std::optional<VelaNavigation> navigation_;
  std::optional<std::string> help_text_;
  ref_ptr<IUnknown> user_;
  int32_t level_ = 0;
};

// A plain interactive sprite: takes input and draws nothing of its own.
class VelaUISprite : public VelaUISpriteImpl<IGUISprite> {};
