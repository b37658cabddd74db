// GlowEdgesMode: each sample glows with the summed difference between it
// and its neighbours in a square window, so edges light up and flat areas
// darken. Every pixel is computed, the window repeating the edge samples.
#include <vector>

#include "modes/mode_kit.h"
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/neighbour_kernels.h"
#include "modes/rank_filters.h"

namespace {

// Makes edges glow by summing the differences between each sample and the rest of its square
// window of side 2w + 1, scaled by the width and brightness settings. Both settings are attributes
// kept in the instance. The render id reaches Qz__RenderGlowEdges, which reads them once, builds
// one plan and lets renderWindowed pass it padded rows one output row at a time. Every other id
// goes to the inherited handler.
constexpr uint32_t kGlowEdgesModeClassId = 0x864;
constexpr uint32_t kSetWidth = 0x86E, kSetBrightness = 0x878;

struct Qz_GlowEdgesModeObject {
  Qz_Object header;
  // Both settings fit int16_t, since the attribute limits below keep width within 1..7 and
  // brightness within 40..500.
  int16_t width = 2;
  int16_t brightness = 255;
};

const qz::kit::Attribute kAttributes[] = {
    {.setter = kSetWidth, .minimum = 1, .maximum = 7, .initial = 2,
     .field = qz::kit::field(&Qz_GlowEdgesModeObject::width), .changed = qz::modes::ownSettingChanged,
     .answersZero = true},
    {.setter = kSetBrightness, .minimum = 40, .maximum = 500, .initial = 255,
     .field = qz::kit::field(&Qz_GlowEdgesModeObject::brightness), .changed = qz::modes::ownSettingChanged,
     .answersZero = true},
};

constexpr qz::modes::PanelRow kPanelRows[] = {
    qz::modes::space(),
    qz::modes::slider("Width", kSetWidth, 1, 7, 2, "%d"),
    qz::modes::space(),
    qz::modes::slider("Brightness", kSetBrightness, 40, 500, 255, "%d")};
constexpr qz::modes::PanelSpec kPanel{"GlowEdges", kPanelRows};

QzWord Qz__RenderGlowEdges(Qz_GlowEdgesModeObject* self, const Qz_ModeRenderMessage* message) {
  const int32_t w = qz::modes::loadSetting(self->width);
  const int32_t b = qz::modes::loadSetting(self->brightness);
  // Width 2 gives n = 5, a 5 by 5 window. With brightness 255 the divisor n * b is 1275, so by the
  // formula below the sum is divided by 5; at the limits n * b is at most 15 * 500 = 7500.
  const int32_t n = 2 * w + 1;
  // S * 255 / (n * b), truncated: exact in integers, as the sum is.
  const qz::modes::GlowPlan plan = qz::modes::glowPlan(n, uint32_t(n * b));
  const qz::modes::NeighbourKernels& kernels = qz::modes::neighbourKernels();
  // Built once per render, outside the row callback, so each row only refills these n pointers.
  std::vector<const uint8_t*> window(static_cast<size_t>(n));
  using qz::modes::rank::PaddedRows;
  return qz::modes::rank::renderWindowed(message, w, w, [&](const PaddedRows& rows, int32_t count, uint8_t* out) {
    for (int32_t j = 0; j < n; ++j) window[size_t(j)] = rows.row(j);
    // The rows are padded by w on every side, so row(w) is the centre row and sample w in it is
    // the first output pixel's own.
    kernels.glowRow(window.data(), rows.row(w) + w, plan, count, out);
  });
}

QzWord Qz__GlowEdgesModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id == kQzModeRender)
    return Qz__RenderGlowEdges(qz::kit::self<Qz_GlowEdgesModeObject>(object), qz::modes::renderMessage(args));
  return qz::kit::inherited(object, id, args);
}

const qz::kit::ClassDecl kGlowEdgesMode = {
    .name = "GlowEdgesMode", .superName = "RootMode", .classId = kGlowEdgesModeClassId,
    .instance = qz::kit::instanceOf<Qz_GlowEdgesModeObject>(), .handler = Qz__GlowEdgesModeDispatch,
    .attributes = kAttributes, .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitGlowEdgesModeClass(Qz_GlobalData*) { return qz::kit::addClass(kGlowEdgesMode); }
QZ_EXPORT void Qz_CleanupGlowEdgesModeClass(void) { qz::kit::removeClass(kGlowEdgesMode); }
QZ_EXTERN_C_END
