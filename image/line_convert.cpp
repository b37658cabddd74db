// Conversions between planar rows and the interleaved B, G, R rows that the
// screen redraw writes, plain and zoomed by 10-bit fixed-point steps.
#include <algorithm>
#include <cstdint>

#include "image/qz_image.h"

QZ_EXTERN_C_BEGIN

QZ_EXPORT void Qz_MakeRGBLine(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* out,
                              int32_t count) {
  // Any null pointer leaves the output untouched; a count of zero or less writes nothing.
  if (!r || !g || !b || !out) return;
  // Each pixel takes three bytes in B, G, R order, so out steps by 3 while the planes step by 1.
  for (int32_t i = 0; i < count; ++i, out += 3) {
    out[0] = b[i];
    out[1] = g[i];
    out[2] = r[i];
  }
}

QZ_EXPORT void Qz_MakeScaledRGBLine(const uint8_t* r, const uint8_t* g, const uint8_t* b,
                                    uint8_t* out, int32_t from, int32_t to, int32_t step) {
  if (!r || !g || !b || !out) return;
  for (int64_t i = from; i <= to; ++i, out += 3) {
    // step is the source advance per output pixel in 1024ths: 1024 copies one to one, and 512
    // shows each source pixel twice (i = 5 reads source 2). i covers from..to inclusive and is
    // 64-bit, so i * step cannot overflow.
    const int64_t source = (i * step) >> 10;
    out[0] = b[source];
    out[1] = g[source];
    out[2] = r[source];
  }
}

QZ_EXPORT void Qz_MakeScaledGreyLine(uint8_t* out, const uint8_t* grey, int32_t from, int32_t to,
                                     int32_t step) {
  if (!grey || !out) return;
  for (int64_t i = from; i <= to; ++i, out += 3) out[0] = out[1] = out[2] = grey[(i * step) >> 10];
}

// This is the reverse of Qz_MakeRGBLine: in is read as B, G, R triples.
QZ_EXPORT void Qz_SplitRGB(uint8_t* r, uint8_t* g, uint8_t* b, const uint8_t* in, int32_t count) {
  if (!r || !g || !b || !in) return;
  for (int32_t i = 0; i < count; ++i, in += 3) {
    b[i] = in[0];
    g[i] = in[1];
    r[i] = in[2];
  }
}

QZ_EXPORT void Qz_MakeSmoothScaledRGBLine(const uint8_t* const* r, const uint8_t* const* g,
                                          const uint8_t* const* b, int32_t sourceHeight, uint8_t* out,
                                          int32_t from, int32_t to, int32_t row, int32_t step,
                                          int32_t zoomedHeight) {
  if (!r || !g || !b || !out || sourceHeight < 1 || zoomedHeight < 1 || row < 0) return;
  // The row's place in source rows, in 256ths: row `above` and the one below it.
  const int64_t place = (int64_t(row) * sourceHeight << 8) / zoomedHeight;
  const int32_t above = int32_t(std::min<int64_t>(place >> 8, sourceHeight - 1));
  const int32_t below = std::min(above + 1, sourceHeight - 1);
  // On the last source row there is no row below, so the weight is 0 and the row is copied.
  const uint32_t towardsBelow = above == sourceHeight - 1 ? 0 : uint32_t(place & 255);
  const auto blend = [towardsBelow](uint8_t a, uint8_t z) {
    // The two weights sum to 256, so the result is at most 255 even before the min.
    return uint8_t(std::min<uint32_t>(255, (a * (256 - towardsBelow) + z * towardsBelow) >> 8));
  };
  for (int64_t i = from; i <= to; ++i, out += 3) {
    const int64_t source = (i * step) >> 10;
    out[0] = blend(b[above][source], b[below][source]);
    out[1] = blend(g[above][source], g[below][source]);
    out[2] = blend(r[above][source], r[below][source]);
  }
}

QZ_EXTERN_C_END
