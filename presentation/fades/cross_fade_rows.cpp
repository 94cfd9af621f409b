/*
 * Supplies the row blends of the cross fades as tables of function pointers. One table holds a
 * portable form built on VelaCrossFadePixel. When built with SSE2, a second table blends four
 * pixels a step and finishes each row with the portable pixel. VelaCrossFadeRowsInUse takes the
 * SSE2 table, which is the portable one in builds without SSE2.
 */
#include "presentation/fades/cross_fade_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void BlendPlain(uint32_t* out, const uint32_t* old_row, const uint32_t* new_row, int32_t count, int16_t k) {
  for (int32_t i = 0; i < count; ++i) out[i] = VelaCrossFadePixel(old_row[i], new_row[i], k);
}

void BlendRulePlain(uint32_t* out, const uint32_t* old_row, const uint32_t* new_row, const uint8_t* rule, int32_t count,
                    const VelaRuleTable& table) {
  for (int32_t i = 0; i < count; ++i) out[i] = VelaCrossFadePixel(old_row[i], new_row[i], table[rule[i]]);
}

constexpr VelaCrossFadeRows kPlain{"plain", BlendPlain, BlendRulePlain};

#if defined(__SSE2__)

// Two pixels in 16-bit lanes: mulhi gives (d * k) >> 16 with the sign kept,
// as the plain form's arithmetic shift; packus clamps.
inline __m128i Mix(__m128i old16, __m128i new16, __m128i k) {
  __m128i m = _mm_mulhi_epi16(_mm_sub_epi16(old16, new16), k);
  // Adding m twice gives the plain form's * 2; with |old - new| up to 255 and k up to 32640, m
  // stays within -128..127, so the 16-bit sum cannot overflow before packus.
  return _mm_add_epi16(new16, _mm_add_epi16(m, m));
}

inline __m128i MixFour(__m128i o, __m128i n, __m128i k_lo, __m128i k_hi) {
  const __m128i zero = _mm_setzero_si128();
  // The low eight bytes hold pixels i and i + 1, and the high eight bytes pixels i + 2 and i + 3,
  // each widened to four 16-bit lanes.
  __m128i lo = Mix(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(n, zero), k_lo);
  __m128i hi = Mix(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi8(n, zero), k_hi);
  return _mm_packus_epi16(lo, hi);
}

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

void BlendSse(uint32_t* out, const uint32_t* old_row, const uint32_t* new_row, int32_t count, int16_t k) {
  const __m128i kv = _mm_set1_epi16(k);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) Store(out + i, MixFour(Load(old_row + i), Load(new_row + i), kv, kv));
  for (; i < count; ++i) out[i] = VelaCrossFadePixel(old_row[i], new_row[i], k);
}

// The shares of two pixels, each over its four lanes.
inline __m128i PairShares(int16_t first, int16_t second) {
  // _mm_set_epi16 takes the highest lane first, so first fills lanes 0..3, which hold the lower
  // pixel in memory.
  return _mm_set_epi16(second, second, second, second, first, first, first, first);
}

void BlendRuleSse(uint32_t* out, const uint32_t* old_row, const uint32_t* new_row, const uint8_t* rule, int32_t count,
                  const VelaRuleTable& table) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i k_lo = PairShares(table[rule[i]], table[rule[i + 1]]);
    __m128i k_hi = PairShares(table[rule[i + 2]], table[rule[i + 3]]);
    Store(out + i, MixFour(Load(old_row + i), Load(new_row + i), k_lo, k_hi));
  }
  for (; i < count; ++i) out[i] = VelaCrossFadePixel(old_row[i], new_row[i], table[rule[i]]);
}

constexpr VelaCrossFadeRows kSse{"sse2", BlendSse, BlendRuleSse};

#endif

}  // namespace

const VelaCrossFadeRows& VelaPlainCrossFadeRows() { return kPlain; }

#if defined(__SSE2__)
const VelaCrossFadeRows& VelaSseCrossFadeRows() { return kSse; }
#else
const VelaCrossFadeRows& VelaSseCrossFadeRows() { return kPlain; }
#endif

const VelaCrossFadeRows& VelaCrossFadeRowsInUse() { return VelaSseCrossFadeRows(); }
