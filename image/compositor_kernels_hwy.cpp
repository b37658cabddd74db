// The vector form of the layer blends, written once and built by Highway for
// every instruction set it knows; the best one the processor has is picked
// at run time. A whole vector of pixels a step, the last pixels through the
// scalar reference.
//
// Per channel the formula is below + floor(((k - below) * 257 a + 257) / 65536)
// = floor((257 S + below) / 65536) with S = below (255 - a) + k a + 1, which
// is at most 65026; that is (S + ((S + below) >> 8)) >> 8, whose sums stay
// below 65536, so the blend works in unsigned 16-bit lanes: the even bytes of
// each pair in one vector, the odd bytes in another, each result the high
// byte of its lane, so no lane ever crosses a block.
//
// A vector of pixels all untouched (a = 0) or all fully covered (a = 255) is
// decided by one test; the formula gives the same bytes for them (below and
// the colour), so the shortcuts change nothing.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "image/compositor_kernels_hwy.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "image/compositor_kernel_forms.h"

HWY_BEFORE_NAMESPACE();
namespace qz {
namespace HWY_NAMESPACE {
namespace {

#if HWY_TARGET == HWY_SCALAR
// Vectors of one lane cannot pair bytes into 16-bit lanes, and one lane a step
// is the scalar reference anyway: all the pixels go through it.
template <class Source>
int32_t Walk(uint8_t* const[3], const uint8_t* const[3], const Source&, const uint8_t*, int32_t) {
  return 0;
}
struct OneColour {
  const uint8_t* colour;
};
struct ColourRows {
  const uint8_t* const* out;
};
#else
namespace hn = hwy::HWY_NAMESPACE;

// Vectors of at most 32 pixels: the blend runs in every pass, between the
// modes' scalar code, and 512-bit multiplies slow the core's clock for all
// of it (Fire, TVScanlines and MakeSeamless ran 6 % slower with them, the
// blend itself no faster). The narrowest take what a row has left over after
// the wide ones, too many pixels for the scalar tail where the runs are short.
using D8 = hn::CappedTag<uint8_t, 32>;
using D8Narrow = hn::CappedTag<uint8_t, 16>;

// One channel's pixels in 16-bit lanes: b below, k the colour, a and
// na = 255 - a the weights. The blended byte is the high byte of the lane.
template <class D16, class V16>
HWY_INLINE V16 BlendLanes(D16 d16, V16 b, V16 k, V16 a, V16 na) {
  const V16 s = hn::Add(hn::Add(hn::Mul(b, na), hn::Mul(k, a)), hn::Set(d16, 1));
  return hn::Add(s, hn::ShiftRight<8>(hn::Add(s, b)));
}

// The even and the odd bytes of v, each in the 16-bit lane of its pair.
template <class D16, class V8>
HWY_INLINE hn::Vec<D16> EvenBytes(D16 d16, V8 v) {
  return hn::And(hn::BitCast(d16, v), hn::Set(d16, 0xFF));
}
template <class D16, class V8>
HWY_INLINE hn::Vec<D16> OddBytes(D16 d16, V8 v) {
  return hn::ShiftRight<8>(hn::BitCast(d16, v));
}

// What a layer blends towards: one colour, or a colour per pixel. lanes()
// gives channel c's pixels from i as even and odd bytes; whole() gives them
// as they are.
struct OneColour {
  const uint8_t* colour;
  template <class D16, class V16>
  HWY_INLINE void lanes(D16 d16, int c, int32_t, V16& even, V16& odd) const {
    even = odd = hn::Set(d16, colour[c]);
  }
  template <class D8x>
  HWY_INLINE hn::Vec<D8x> whole(D8x d8, int c, int32_t) const {
    return hn::Set(d8, colour[c]);
  }
};
struct ColourRows {
  const uint8_t* const* out;
  template <class D16, class V16>
  HWY_INLINE void lanes(D16 d16, int c, int32_t i, V16& even, V16& odd) const {
    const auto o = hn::LoadU(hn::Repartition<uint8_t, D16>(), out[c] + i);
    even = EvenBytes(d16, o), odd = OddBytes(d16, o);
  }
  template <class D8x>
  HWY_INLINE hn::Vec<D8x> whole(D8x d8, int c, int32_t i) const {
    return hn::LoadU(d8, out[c] + i);
  }
};

// The blend a vector of d8's pixels a step from pixel from; answers the first
// pixel left.
template <class D8x, class Source>
HWY_INLINE int32_t WalkWith(D8x d8, uint8_t* const dst[3], const uint8_t* const below[3], const Source& source,
                            const uint8_t* a, int32_t from, int32_t count) {
  using V8 = hn::Vec<D8x>;
  const hn::Repartition<uint16_t, D8x> d16;
  using V16 = hn::Vec<decltype(d16)>;
  const int32_t n = int32_t(hn::Lanes(d8));
  const V8 clear = hn::Zero(d8), full = hn::Set(d8, 0xFF);
  const V16 most = hn::Set(d16, 255), highBytes = hn::Set(d16, 0xFF00);
  int32_t i = from;
  for (; i + n <= count; i += n) {
    if ((i & 63) == 0) prefetchAhead(dst, below, a, i);
    const V8 alpha = hn::LoadU(d8, a + i);
    if (hn::AllTrue(d8, hn::Eq(alpha, clear))) {
      for (int c = 0; c < 3; ++c)
        if (below[c] != dst[c]) hn::StoreU(hn::LoadU(d8, below[c] + i), d8, dst[c] + i);
      continue;
    }
    if (hn::AllTrue(d8, hn::Eq(alpha, full))) {
      for (int c = 0; c < 3; ++c) hn::StoreU(source.whole(d8, c, i), d8, dst[c] + i);
      continue;
    }
    const V16 aEven = EvenBytes(d16, alpha), aOdd = OddBytes(d16, alpha);
    const V16 naEven = hn::Sub(most, aEven), naOdd = hn::Sub(most, aOdd);
    for (int c = 0; c < 3; ++c) {
      V16 kEven, kOdd;
      source.lanes(d16, c, i, kEven, kOdd);
      const V8 b = hn::LoadU(d8, below[c] + i);
      const V16 even = BlendLanes(d16, EvenBytes(d16, b), kEven, aEven, naEven);
      const V16 odd = BlendLanes(d16, OddBytes(d16, b), kOdd, aOdd, naOdd);
      // The even pixels' bytes moved down into place, the odd ones' already there.
      hn::StoreU(hn::BitCast(d8, hn::OrAnd(hn::ShiftRight<8>(even), odd, highBytes)), d8, dst[c] + i);
    }
  }
  return i;
}

// The wide vectors first, then the narrowest for what they leave; answers
// the first pixel left for the scalar tail.
template <class Source>
HWY_INLINE int32_t Walk(uint8_t* const dst[3], const uint8_t* const below[3], const Source& source,
                        const uint8_t* a, int32_t count) {
  const int32_t i = WalkWith(D8(), dst, below, source, a, 0, count);
  if (hn::Lanes(D8()) <= hn::Lanes(D8Narrow())) return i;
  return WalkWith(D8Narrow(), dst, below, source, a, i, count);
}
#endif  // HWY_TARGET == HWY_SCALAR

void BlendColour(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t colour[3], const uint8_t* a,
                 int32_t count) {
  const int32_t done = Walk(dst, below, OneColour{colour}, a, count);
  if (done < count) blendColourTail(dst, below, colour, a, done, count);
}

void BlendRows(uint8_t* const dst[3], const uint8_t* const below[3], const uint8_t* const out[3], const uint8_t* a,
               int32_t count) {
  const int32_t done = Walk(dst, below, ColourRows{out}, a, count);
  if (done < count) blendRowsTail(dst, below, out, a, done, count);
}

}  // namespace

const CompositorKernels* VectorCompositorKernels() {
  static const CompositorKernels kernels = {BlendColour, BlendRows, hwy::TargetName(HWY_TARGET)};
  return &kernels;
}

}  // namespace HWY_NAMESPACE
}  // namespace qz
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace qz {

HWY_EXPORT(VectorCompositorKernels);

// Not kept in a static: a test that narrows the targets gets the kernels of
// each in turn. The dispatch is one indexed load.
const CompositorKernels& compositorKernels() { return *HWY_DYNAMIC_DISPATCH(VectorCompositorKernels)(); }

}  // namespace qz
#endif  // HWY_ONCE
