// RemoveNoiseMode: a 3 by 3 median that replaces only the samples it
// differs from by more than the threshold (a percentage of full scale), so
// isolated specks go and edges stay. The threshold is stored in object text.
#include "modes/mode_kit.h"
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/rank_filters.h"

namespace {

constexpr uint32_t kRemoveNoiseModeClassId = 0x808;

// Every message not handled here goes through inheritedInRange with these ranges, and renders read
// the threshold with them too, so it stays within 1..100.
constexpr qz::modes::SettingRange kRanges[] = {{kQzModeSetThreshold, 1, 100}};

constexpr auto kMethods = qz::modes::rank::storedRootAttribute(
    kQzModeSetThreshold, "Qz_SetModeThreshold", kQzModeGetThreshold, "Qz_GetModeThreshold");

constexpr qz::modes::PanelRow kPanelRows[] = {qz::modes::slider(90, kQzModeSetThreshold, 1, 100, 10, "%ld%%")};
constexpr qz::modes::PanelSpec kPanel{"RemoveNoise", kPanelRows};

QzWord Qz__RenderRemoveNoise(Qz_Object* object, const Qz_ModeRenderMessage* message) {
  // Converts the percentage to sample units with integer division: 10 gives 2550 / 100 = 25, 1
  // gives 2 and 100 gives 255.
  const int32_t t = qz::modes::readRootSettings(object, kRanges).threshold * 255 / 100;
  using qz::modes::rank::PaddedRows;
  // The lambda captures t by value, so every row of this render uses the threshold read once
  // above.
  return qz::modes::rank::renderWindowed(message, 1, 1, [t](const PaddedRows& rows, int32_t count, uint8_t* out) {
    qz::modes::rank::median3x3BeyondRow(rows, t, count, out);
  });
}

QzWord Qz__RemoveNoiseModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  // Only render is answered here; the threshold's setter and getter reach the stored root
  // attribute declared in kMethods.
  if (id == kQzModeRender) return Qz__RenderRemoveNoise(object, qz::modes::renderMessage(args));
  return qz::modes::inheritedInRange(object, id, args, kRanges);
}

bool Qz__SetUpRemoveNoise(Qz_Object* object) {
  qz::modes::buildPanel(object, kPanel);
  // Starts the threshold at 10, the same value the panel's slider shows at first.
  Qz_DoMethod(object, kQzModeSetThreshold, 10);
  return true;
}

// No instance type is given, because this class keeps no fields of its own.
const qz::kit::ClassDecl kRemoveNoiseMode = {
    .name = "RemoveNoiseMode", .superName = "RootMode", .classId = kRemoveNoiseModeClassId,
    .handler = Qz__RemoveNoiseModeDispatch, .methods = kMethods.data(), .setUp = Qz__SetUpRemoveNoise};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitRemoveNoiseModeClass(Qz_GlobalData*) { return qz::kit::addClass(kRemoveNoiseMode); }
QZ_EXPORT void Qz_CleanupRemoveNoiseModeClass(void) { qz::kit::removeClass(kRemoveNoiseMode); }
QZ_EXTERN_C_END
