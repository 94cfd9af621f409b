/*
 * Holds the screen's surface, an opaque picture filled with black when created, and the dirty set
 * laid over it. Init must succeed first: with no surface, GetScreenPicture returns null and
 * ClearRect does nothing, and with no dirty set, ResetRects does nothing.
 */
#include "modules/display_dib/frame_renderer.h"

#include <algorithm>
#include <cstring>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/root/multi_rects.h"

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int32_t kCellWidth = 16;
constexpr int32_t kCellHeight = 32;
}  // namespace

VelaResult VelaFrameRenderer::Init(void* argument) {
  VelaRendererSetup setup;
  // With no argument, the setup's defaults of 800 x 600 apply.
  if (argument) setup = *static_cast<const VelaRendererSetup*>(argument);
  surface_ = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!surface_ || Failed(surface_->Create(setup.width, setup.height, kPixelOpaque))) {
    // A failed creation leaves no surface, so GetMode then reports that rendering is off.
    surface_ = nullptr;
    return E_FAIL;
  }
  std::fill_n(surface_->GetPixels(), static_cast<size_t>(setup.width) * setup.height, kBlack);
  dirty_ = ref_ptr<IGMultiRects>(new VelaMultiRects());
  // The dirty set covers the whole surface and is set up with cells of 16 x 32 pixels.
  dirty_->Setup(VelaRect{0, 0, setup.width, setup.height}, kCellWidth, kCellHeight);
  return S_OK;
}

IGBg* VelaFrameRenderer::GetScreenPicture() {
  if (!surface_) return nullptr;
  ref_ptr<IGBg> copy = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!copy || Failed(copy->Create(surface_->GetWidth(), surface_->GetHeight(), kPixelOpaque))) return nullptr;
  // The whole buffer is copied in one block, row padding included.
  std::memcpy(copy->GetPixels(), surface_->GetPixels(),
              static_cast<size_t>(surface_->GetPitch()) * static_cast<size_t>(surface_->GetHeight()));
  IGBg* result = copy.get();
  // The local ref_ptr drops its own reference on return, so this extra reference is what keeps the
  // copy alive for the caller.
  result->AddRef();  // the caller's reference
  return result;
}

void VelaFrameRenderer::ClearRect(const VelaRect& rect) {
  if (!surface_) return;
  int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  int32_t right = std::min(rect.right, surface_->GetWidth()), bottom = std::min(rect.bottom, surface_->GetHeight());
  uint32_t* pixels = surface_->GetPixels();
  // Pitch is in bytes, and each pixel is four bytes, so this is the row stride in pixels.
  int32_t stride = surface_->GetPitch() / 4;
  for (int32_t y = top; y < bottom; ++y) std::fill(pixels + y * stride + left, pixels + y * stride + right, kBlack);
}

void VelaFrameRenderer::ResetRects(int32_t mode) {
  if (!dirty_) return;
  dirty_->Clear();
  // Mode zero leaves the set empty. Any other mode also calls AddRect with null.
  if (mode != 0) dirty_->AddRect(nullptr);
}
