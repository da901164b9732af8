// RGBA to 4:2:0 Y'CbCr for the encoder; see yuv420.h.
//
// Fixed point, coefficients scaled by 2^15: BT.601's weights times 219/255
// for Y' and 224/255 for Cb and Cr, rounded so that each chroma row sums to
// zero (grey stays exactly 128). Chroma is computed from the sum of its 2 x 2
// pixels, hence the two extra bits of shift. Every product fits 16 x 16 ->
// 32 bits, which is what the SSE2 path's multiply-add gives.
#include "capture/yuv420.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KELVRA_YUV_AVX2 1
#endif

namespace {
constexpr int kYR = 8414, kYG = 16519, kYB = 3208;
constexpr int kUR = -4857, kUG = -9535, kUB = 14392;
constexpr int kVR = 14392, kVG = -12052, kVB = -2340;
constexpr int kYBias = (16 << 15) + (1 << 14);
constexpr int kCBias = (128 << 17) + (1 << 16);

inline uint8_t lumaOf(const uint8_t* p) {
  return static_cast<uint8_t>((kYR * p[0] + kYG * p[1] + kYB * p[2] + kYBias) >> 15);
}

// r, g, b: sums over four pixels (a missing pixel counted as its neighbour).
inline void chromaOf(int r, int g, int b, uint8_t* u, uint8_t* v) {
  *u = static_cast<uint8_t>((kUR * r + kUG * g + kUB * b + kCBias) >> 17);
  *v = static_cast<uint8_t>((kVR * r + kVG * g + kVB * b + kCBias) >> 17);
}

// Where output rows 2j and 2j+1 and their chroma row start.
struct RowPair {
  uint8_t *y0, *y1, *u, *v;
};

struct Planes {
  uint8_t *y, *u, *v;
  int width, height, chromaWidth;
  RowPair rowPair(int j) const {
    uint8_t* y0 = y + static_cast<size_t>(2 * j) * width;
    const size_t chroma = static_cast<size_t>(j) * chromaWidth;
    return {y0, y0 + width, u + chroma, v + chroma};
  }
};

Planes planesOf(std::vector<uint8_t>& out, int width, int height) {
  out.resize(yuv420Bytes(width, height));
  const size_t lumaBytes = static_cast<size_t>(width) * height;
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  uint8_t* y = out.data();
  uint8_t* u = y + lumaBytes;
  return {y, u, u + static_cast<size_t>(cw) * ch, width, height, cw};
}

// Output rows 2j and 2j+1 (the second may not exist), from column x on.
void rowPairFrom(const uint8_t* top, const uint8_t* below, const Planes& p, int j, int x) {
  const RowPair r = p.rowPair(j);
  uint8_t *y0 = r.y0, *u = r.u, *v = r.v;
  uint8_t* y1 = below ? r.y1 : nullptr;
  for (; x < p.width; x += 2) {
    const uint8_t* a = top + static_cast<size_t>(x) * 4;
    const uint8_t* b = below ? below + static_cast<size_t>(x) * 4 : a;
    const bool pair = x + 1 < p.width;
    const uint8_t* a1 = pair ? a + 4 : a;
    const uint8_t* b1 = pair ? b + 4 : b;
    y0[x] = lumaOf(a);
    if (pair) y0[x + 1] = lumaOf(a1);
    if (y1) {
      y1[x] = lumaOf(b);
      if (pair) y1[x + 1] = lumaOf(b1);
    }
    chromaOf(a[0] + a1[0] + b[0] + b1[0], a[1] + a1[1] + b[1] + b1[1], a[2] + a1[2] + b[2] + b1[2], &u[x / 2],
             &v[x / 2]);
  }
}

// GL's row for output row `row`.
inline const uint8_t* sourceRow(const uint8_t* rgba, int width, int height, int row) {
  return rgba + static_cast<size_t>(height - 1 - row) * width * 4;
}

#if defined(__SSE2__)
// Four pixels' weighted sums: `lo` and `hi` hold pixels 0-1 and 2-3 as
// 16-bit channels; each multiply-add gives R*cr+G*cg and B*cb per pixel.
inline __m128i weigh4(__m128i lo, __m128i hi, __m128i coeffs) {
  const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(lo, coeffs));
  const __m128 b = _mm_castsi128_ps(_mm_madd_epi16(hi, coeffs));
  return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                       _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

inline __m128i lumaOf8(__m128i px03, __m128i px47, __m128i coeffs, __m128i bias) {
  const __m128i zero = _mm_setzero_si128();
  __m128i first = weigh4(_mm_unpacklo_epi8(px03, zero), _mm_unpackhi_epi8(px03, zero), coeffs);
  __m128i second = weigh4(_mm_unpacklo_epi8(px47, zero), _mm_unpackhi_epi8(px47, zero), coeffs);
  first = _mm_srai_epi32(_mm_add_epi32(first, bias), 15);
  second = _mm_srai_epi32(_mm_add_epi32(second, bias), 15);
  const __m128i words = _mm_packs_epi32(first, second);
  return _mm_packus_epi16(words, words);  // 8 bytes, in the low half
}

// Two chroma samples' 2 x 2 sums, from four pixels of each row, as 16-bit
// channels: sample 0 in the low half, sample 1 in the high half.
inline __m128i sums2x2(__m128i top, __m128i below) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(below, zero));
  const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(below, zero));
  return _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)), _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
}

inline uint32_t chroma4(__m128i s01, __m128i s23, __m128i coeffs, __m128i bias) {
  const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(s01, coeffs));
  const __m128 b = _mm_castsi128_ps(_mm_madd_epi16(s23, coeffs));
  __m128i sum = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                              _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
  sum = _mm_srai_epi32(_mm_add_epi32(sum, bias), 17);
  const __m128i words = _mm_packs_epi32(sum, sum);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// Both rows of a pair, eight columns at a time; returns the first column left.
int rowPairVector(const uint8_t* top, const uint8_t* below, const Planes& p, int j) {
  const __m128i yCoeffs = _mm_setr_epi16(kYR, kYG, kYB, 0, kYR, kYG, kYB, 0);
  const __m128i uCoeffs = _mm_setr_epi16(kUR, kUG, kUB, 0, kUR, kUG, kUB, 0);
  const __m128i vCoeffs = _mm_setr_epi16(kVR, kVG, kVB, 0, kVR, kVG, kVB, 0);
  const __m128i yBias = _mm_set1_epi32(kYBias), cBias = _mm_set1_epi32(kCBias);
  const RowPair r = p.rowPair(j);
  uint8_t *y0 = r.y0, *y1 = r.y1, *u = r.u, *v = r.v;
  int x = 0;
  for (; x + 8 <= p.width; x += 8) {
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x * 4));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x * 4 + 16));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x * 4));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x * 4 + 16));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(y0 + x), lumaOf8(a0, a1, yCoeffs, yBias));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(y1 + x), lumaOf8(b0, b1, yCoeffs, yBias));
    const __m128i s01 = sums2x2(a0, b0), s23 = sums2x2(a1, b1);
    const uint32_t us = chroma4(s01, s23, uCoeffs, cBias), vs = chroma4(s01, s23, vCoeffs, cBias);
    std::copy_n(reinterpret_cast<const uint8_t*>(&us), 4, u + x / 2);
    std::copy_n(reinterpret_cast<const uint8_t*>(&vs), 4, v + x / 2);
  }
  return x;
}
#endif

#if defined(KELVRA_YUV_AVX2)
// The same sums as weigh4, for eight pixels held as 4 + 4 in the two
// 128-bit lanes: lane 0 gives pixels 0-3, lane 1 pixels 4-7.
__attribute__((target("avx2"))) inline __m256i weigh8(__m256i px, __m256i coeffs) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256 a = _mm256_castsi256_ps(_mm256_madd_epi16(_mm256_unpacklo_epi8(px, zero), coeffs));
  const __m256 b = _mm256_castsi256_ps(_mm256_madd_epi16(_mm256_unpackhi_epi8(px, zero), coeffs));
  return _mm256_add_epi32(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                          _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

__attribute__((target("avx2"))) inline __m256i luma8(__m256i px, __m256i coeffs, __m256i bias) {
  return _mm256_srai_epi32(_mm256_add_epi32(weigh8(px, coeffs), bias), 15);
}

// Four chroma samples' 2 x 2 sums from eight pixels of each row: lane 0
// holds samples 0 and 1, lane 1 samples 2 and 3.
__attribute__((target("avx2"))) inline __m256i sums2x2x2(__m256i top, __m256i below) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(below, zero));
  const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(below, zero));
  return _mm256_unpacklo_epi64(_mm256_add_epi16(lo, _mm256_srli_si256(lo, 8)),
                               _mm256_add_epi16(hi, _mm256_srli_si256(hi, 8)));
}

// Eight int32 in lane order (0-3 | 4-7) and eight more, as 16 bytes in order.
__attribute__((target("avx2"))) inline __m128i bytes16(__m256i first, __m256i second) {
  const __m128i a = _mm_packs_epi32(_mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1));
  const __m128i b = _mm_packs_epi32(_mm256_castsi256_si128(second), _mm256_extracti128_si256(second, 1));
  return _mm_packus_epi16(a, b);
}

// Eight chroma values, from the sums of pixels 0-7 and 8-15.
__attribute__((target("avx2"))) inline __m128i chroma8(__m256i s0, __m256i s1, __m256i coeffs, __m256i bias) {
  const __m256 a = _mm256_castsi256_ps(_mm256_madd_epi16(s0, coeffs));
  const __m256 b = _mm256_castsi256_ps(_mm256_madd_epi16(s1, coeffs));
  __m256i sum = _mm256_add_epi32(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                                 _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
  sum = _mm256_srai_epi32(_mm256_add_epi32(sum, bias), 17);
  // Lane 0 holds samples 0, 1, 4, 5; lane 1 samples 2, 3, 6, 7.
  const __m128i lo = _mm256_castsi256_si128(sum), hi = _mm256_extracti128_si256(sum, 1);
  const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
  return _mm_packus_epi16(words, words);
}

// rowPairVector sixteen columns at a time.
__attribute__((target("avx2"))) int rowPairAvx2(const uint8_t* top, const uint8_t* below, const Planes& p, int j) {
  const __m256i yCoeffs = _mm256_setr_epi16(kYR, kYG, kYB, 0, kYR, kYG, kYB, 0, kYR, kYG, kYB, 0, kYR, kYG, kYB, 0);
  const __m256i uCoeffs = _mm256_setr_epi16(kUR, kUG, kUB, 0, kUR, kUG, kUB, 0, kUR, kUG, kUB, 0, kUR, kUG, kUB, 0);
  const __m256i vCoeffs = _mm256_setr_epi16(kVR, kVG, kVB, 0, kVR, kVG, kVB, 0, kVR, kVG, kVB, 0, kVR, kVG, kVB, 0);
  const __m256i yBias = _mm256_set1_epi32(kYBias), cBias = _mm256_set1_epi32(kCBias);
  const RowPair r = p.rowPair(j);
  uint8_t *y0 = r.y0, *y1 = r.y1, *u = r.u, *v = r.v;
  int x = 0;
  for (; x + 16 <= p.width; x += 16) {
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + x * 4));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + x * 4 + 32));
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + x * 4));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + x * 4 + 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y0 + x),
                     bytes16(luma8(a0, yCoeffs, yBias), luma8(a1, yCoeffs, yBias)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y1 + x),
                     bytes16(luma8(b0, yCoeffs, yBias), luma8(b1, yCoeffs, yBias)));
    const __m256i s0 = sums2x2x2(a0, b0), s1 = sums2x2x2(a1, b1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x / 2), chroma8(s0, s1, uCoeffs, cBias));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x / 2), chroma8(s0, s1, vCoeffs, cBias));
  }
  return x;
}
#endif

bool haveAvx2() {
#if defined(KELVRA_YUV_AVX2)
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
#else
  return false;
#endif
}
}  // namespace

size_t yuv420Bytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  const size_t cw = (static_cast<size_t>(width) + 1) / 2, ch = (static_cast<size_t>(height) + 1) / 2;
  return static_cast<size_t>(width) * static_cast<size_t>(height) + 2 * cw * ch;
}

void rgbaBottomUpToYuv420Reference(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
  const Planes p = planesOf(out, width, height);
  for (int j = 0; 2 * j < height; ++j) {
    const uint8_t* top = sourceRow(rgba, width, height, 2 * j);
    const uint8_t* below = 2 * j + 1 < height ? sourceRow(rgba, width, height, 2 * j + 1) : nullptr;
    rowPairFrom(top, below, p, j, 0);
  }
}

bool rgbaBottomUpToYuv420Using(Yuv420Code code, const uint8_t* rgba, int width, int height,
                               std::vector<uint8_t>& out) {
  if (code == Yuv420Code::Best) code = haveAvx2() ? Yuv420Code::Avx2 : Yuv420Code::Sse2;
  int (*rowPair)(const uint8_t*, const uint8_t*, const Planes&, int) = nullptr;
#if defined(__SSE2__)
  if (code == Yuv420Code::Sse2) rowPair = rowPairVector;
#endif
#if defined(KELVRA_YUV_AVX2)
  if (code == Yuv420Code::Avx2 && haveAvx2()) rowPair = rowPairAvx2;
#endif
  if (!rowPair) return false;
  const Planes p = planesOf(out, width, height);
  for (int j = 0; 2 * j < height; ++j) {
    const uint8_t* top = sourceRow(rgba, width, height, 2 * j);
    if (2 * j + 1 < height) {
      const uint8_t* below = sourceRow(rgba, width, height, 2 * j + 1);
      rowPairFrom(top, below, p, j, rowPair(top, below, p, j));
    } else {
      rowPairFrom(top, nullptr, p, j, 0);
    }
  }
  return true;
}

void rgbaBottomUpToYuv420(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
  if (!rgbaBottomUpToYuv420Using(Yuv420Code::Best, rgba, width, height, out))
    rgbaBottomUpToYuv420Reference(rgba, width, height, out);
}
