// The blend kernels (blend_kernels.h), written once and built by Highway for
// every vector unit it knows; the best the processor has runs. Channel bytes
// widened to 16-bit lanes, where the formulas' products (at most 255 * 255)
// fit unsigned, and narrowed back with unsigned saturation, which is the
// formulas' own clamp. Division by 255 truncates, as the formulas' integer
// division does.
#include <atomic>
#include <cstdint>

#include "modes/blend_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modes/blend_kernels_hwy.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "modes/row_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace qz::modes {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using wide::D;
using wide::V;
using wide::div255;
using wide::mulHighU;
using wide::splat;

HWY_INLINE V Qz__Screen(V c, V k) {
  const V full = splat(255);
  return hn::Sub(full, div255(hn::Mul(hn::Sub(full, c), hn::Sub(full, k))));
}

// (screen * w + multiply * (255 - w)) / 255; the two products sum to at most 255 * 255.
HWY_INLINE V Qz__Mix(V screen, V multiply, V w) {
  return div255(hn::Add(hn::Mul(screen, w), hn::Mul(multiply, hn::Sub(splat(255), w))));
}
HWY_INLINE V Qz__MultiplyDiv(V c, V k) { return div255(hn::Mul(k, c)); }

// The formulas on 16-bit lanes; results outside 0..255 are clamped by the narrowing.
struct Qz__AddLanes {
  static HWY_INLINE V f(V c, V k) { return hn::Add(c, k); }
};
struct Qz__SubtractLanes {
  static HWY_INLINE V f(V c, V k) { return hn::Sub(c, k); }
};
struct Qz__DarkenLanes {
  static HWY_INLINE V f(V c, V k) { return hn::Min(c, k); }
};
struct Qz__LightenLanes {
  static HWY_INLINE V f(V c, V k) { return hn::Max(c, k); }
};
struct Qz__DifferenceLanes {
  static HWY_INLINE V f(V c, V k) { return hn::Sub(hn::Max(c, k), hn::Min(c, k)); }
};
// ((c * k + 1) * 257) >> 16
struct Qz__MultiplyLanes {
  static HWY_INLINE V f(V c, V k) { return mulHighU(hn::Add(hn::Mul(c, k), splat(1)), splat(257)); }
};
struct Qz__ScreenLanes {
  static HWY_INLINE V f(V c, V k) { return Qz__Screen(c, k); }
};
// c - ((c * (255 - k)) >> 6), below 0 clamped by the narrowing
struct Qz__BurnLanes {
  static HWY_INLINE V f(V c, V k) { return hn::Sub(c, wide::shiftRightU<6>(hn::Mul(c, hn::Sub(splat(255), k)))); }
};
// c + ((c * k) >> 6), above 255 clamped by the narrowing
struct Qz__DodgeLanes {
  static HWY_INLINE V f(V c, V k) { return hn::Add(c, wide::shiftRightU<6>(hn::Mul(c, k))); }
};
struct Qz__OverlayLanes {  // screen weighted by 255 - c
  static HWY_INLINE V f(V c, V k) { return Qz__Mix(Qz__MultiplyDiv(c, k), Qz__Screen(c, k), c); }
};
struct Qz__SoftLightLanes {  // screen weighted by c
  static HWY_INLINE V f(V c, V k) { return Qz__Mix(Qz__Screen(c, k), Qz__MultiplyDiv(c, k), c); }
};
struct Qz__HardLightLanes {  // screen weighted by k
  static HWY_INLINE V f(V c, V k) { return Qz__Mix(Qz__Screen(c, k), Qz__MultiplyDiv(c, k), k); }
};

// The tail runs through the same lanes on a copy, so every byte of a row
// comes from one formula.
template <class Lanes>
void Qz__Kernel(const uint8_t* src, uint8_t* dst, int32_t count, int32_t k) {
  const V kk = splat(k);
  eachVector(&src, 1, &dst, 1, count, int32_t(hn::Lanes(D())),
             [kk](const uint8_t* const* in, uint8_t* const* out, int32_t i) {
               wide::store(out[0] + i, Lanes::f(wide::load(in[0] + i), kk));
             });
}

}  // namespace

const BlendKernels* Qz__BlendTable() {
  static const BlendKernels table{
      Qz__Kernel<Qz__AddLanes>,       Qz__Kernel<Qz__SubtractLanes>,   Qz__Kernel<Qz__DarkenLanes>,
      Qz__Kernel<Qz__LightenLanes>,   Qz__Kernel<Qz__DifferenceLanes>, Qz__Kernel<Qz__MultiplyLanes>,
      Qz__Kernel<Qz__ScreenLanes>,    Qz__Kernel<Qz__BurnLanes>,       Qz__Kernel<Qz__DodgeLanes>,
      Qz__Kernel<Qz__OverlayLanes>,   Qz__Kernel<Qz__SoftLightLanes>,  Qz__Kernel<Qz__HardLightLanes>,
      hwy::TargetName(HWY_TARGET)};
  return &table;
}

}  // namespace HWY_NAMESPACE
}  // namespace qz::modes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace qz::modes {
namespace {

std::atomic<bool> gUseKernels{true};

}  // namespace

HWY_EXPORT(Qz__BlendTable);

// Asked again each time, so a test that narrows the targets gets its choice.
const BlendKernels& blendKernels() { return *HWY_DYNAMIC_DISPATCH(Qz__BlendTable)(); }

ChannelKernel channelKernel(ChannelKernel BlendKernels::*which) {
  if (!gUseKernels.load(std::memory_order_relaxed)) return nullptr;
  return blendKernels().*which;
}

}  // namespace qz::modes

QZ_EXTERN_C_BEGIN

QZ_EXPORT void Qz__UseBlendKernels(int32_t on) { qz::modes::gUseKernels.store(on != 0); }

QZ_EXTERN_C_END
#endif
