/*
 * Supplies the SSE2 kernel set, which blends four pixels per step with the plain kernel's integer
 * arithmetic so that both give the same bytes. Tails shorter than four pixels go through
 * VelaBlendOpaquePixel, and builds without SSE2 hand back the plain set.
 */
#include "modules/graph/pixel_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// Four pixels at a time in 16-bit lanes: t = s * a + d * (255 - a) + 128,
// then (t + (t >> 8)) >> 8, exactly the plain kernel's arithmetic (no sum
// exceeds 16 bits).
inline __m128i Blend16(__m128i s, __m128i d, __m128i a) {
  const __m128i k255 = _mm_set1_epi16(255);
  const __m128i k128 = _mm_set1_epi16(128);
  // With every input at most 255, s * a + d * (255 - a) + 128 is at most 65153, so the 16-bit
  // lanes never wrap. For s = 255, d = 0, a = 128: t = 32768, and (32768 + 128) >> 8 = 128.
  __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(k255, a))), k128);
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// The alpha of each of two pixels spread over its four lanes.
inline __m128i SpreadAlpha(__m128i pixels16) {
  // In B, G, R, A order, lanes 3 and 7 hold the alphas; each is copied across its pixel's four
  // lanes.
  __m128i lo = _mm_shufflelo_epi16(pixels16, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i Mul255(__m128i x, __m128i y) {
  // The lane form of VelaMul255, rounding to the nearest.
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

void BlendOpaque(uint32_t* destination, const uint32_t* source, int32_t count, uint32_t opacity, bool source_alpha) {
  if (opacity == 0) return;
  // ORed into every result so the row comes out opaque, as in the plain kernel.
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int32_t i = 0;
  if (!source_alpha && opacity == 255) {
    for (; i + 4 <= count; i += 4) {
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_or_si128(s, opaque));
    }
    for (; i < count; ++i) destination[i] = source[i] | 0xFF000000u;
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  // Without source alpha, this opacity weights all four channels; the alpha result is then
  // overwritten by the OR.
  const __m128i op = _mm_set1_epi16(static_cast<int16_t>(opacity));
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
    // Unpacking against zero widens each byte to a 16-bit lane: lo holds pixels 0 and 1, hi holds
    // pixels 2 and 3.
    __m128i s_lo = _mm_unpacklo_epi8(s, zero), s_hi = _mm_unpackhi_epi8(s, zero);
    __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
    __m128i a_lo = source_alpha ? Mul255(SpreadAlpha(s_lo), op) : op;
    __m128i a_hi = source_alpha ? Mul255(SpreadAlpha(s_hi), op) : op;
    // packus saturates, but each blended lane is already within 0..255.
    __m128i out = _mm_packus_epi16(Blend16(s_lo, d_lo, a_lo), Blend16(s_hi, d_hi, a_hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_or_si128(out, opaque));
  }
  // The last count % 4 pixels.
  for (; i < count; ++i) destination[i] = VelaBlendOpaquePixel(destination[i], source[i], opacity, source_alpha);
}

constexpr VelaPixelKernels kSse{"sse2", BlendOpaque};

}  // namespace

const VelaPixelKernels& VelaSseKernels() { return kSse; }

#else

// Without SSE2 at build time, both entries are the same plain set.
const VelaPixelKernels& VelaSseKernels() { return VelaPlainKernels(); }

#endif
