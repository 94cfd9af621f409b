/*
 * Holds the state every fade shares. Setup stores the screen size and the old picture only when
 * that picture has pixels of exactly that size, then calls the plug-in's OnSetup and undoes
 * everything through Reset if it fails. CanDraw checks each frame's pictures against the stored
 * size.
 */
#include "presentation/fades/fader_base.h"

#include <algorithm>

namespace {

bool HasSize(IGBg* picture, const VelaSize& size) {
  return picture && picture->GetPixels() && picture->GetWidth() == size.width && picture->GetHeight() == size.height;
}

}  // namespace

VelaResult VelaFaderBase::Setup(const VelaSize& screen, IGBg* old_picture) {
  // Clears any earlier setup first, so a rejected call leaves no old picture behind.
  Reset();
  if (screen.width <= 0 || screen.height <= 0 || !HasSize(old_picture, screen)) return E_FAIL;
  screen_ = screen;
  old_ = old_picture;
  VelaResult result = OnSetup();
  if (Failed(result)) Reset();
  return result;
}

void VelaFaderBase::Reset() {
  OnReset();
  old_ = nullptr;
}

bool VelaFaderBase::CanDraw(IGBg* destination, IGBg* new_picture) const {
  return old_ && HasSize(destination, screen_) && HasSize(new_picture, screen_);
}

VelaRect VelaFaderBase::ClipToScreen(const VelaRect& rect) const {
  return VelaRect{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, screen_.width),
                  std::min(rect.bottom, screen_.height)};
}
