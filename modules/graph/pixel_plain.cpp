/*
 * Provides the portable kernel set and the module-wide pointer to the kernels in use, which starts
 * at this set and is replaced by VelaUseKernels.
 */
#include <cstring>

#include "modules/graph/pixel_kernels.h"

namespace {

void BlendOpaque(uint32_t* destination, const uint32_t* source, int32_t count, uint32_t opacity, bool source_alpha) {
  if (opacity == 0) return;
  // An opaque source at full opacity is copied straight across, with alpha forced to 255.
  if (!source_alpha && opacity == 255) {
    for (int32_t i = 0; i < count; ++i) destination[i] = source[i] | 0xFF000000u;
    return;
  }
  for (int32_t i = 0; i < count; ++i)
    destination[i] = VelaBlendOpaquePixel(destination[i], source[i], opacity, source_alpha);
}

constexpr VelaPixelKernels kPlain{"plain", BlendOpaque};
// Holds whatever VelaUseKernels last set; the referenced set must stay alive.
const VelaPixelKernels* g_kernels = &kPlain;

}  // namespace

const VelaPixelKernels& VelaPlainKernels() { return kPlain; }
const VelaPixelKernels& VelaKernels() { return *g_kernels; }
void VelaUseKernels(const VelaPixelKernels& kernels) { g_kernels = &kernels; }
