/*
 * Holds a fixed table of the mode options a journey changes; OptionsOf finds a mode's entries as
 * one adjacent run of the table, and CopyOptions reads each option from one mode object with its
 * getter and sends the value to another with its setter.
 */
#include "journey/mode_options.h"

#include <iterator>

#include "image/qz_mode_protocol.h"
#include "modes/qz_displace_map_mode.h"
#include "modes/qz_rub_modes.h"
#include "modes/qz_warp_modes.h"

namespace qztest::journey {
namespace {

// Keep each mode's entries next to each other: OptionsOf returns only the first run, so
// SuperNova's two entries must stay adjacent.
constexpr ModeOption kOptions[] = {
    {"GaussianBlur", "radius", kQzModeSetRadius, kQzModeGetRadius, 0, 29},
    {"Swirl", "strength", kQzSwirlSetStrength, kQzSwirlGetStrength, -255, 255},
    {"SuperNova", "strength", kQzSwirlSetStrength, kQzSwirlGetStrength, -255, 255},
    {"SuperNova", "quality", kQzSwirlSetQuality, kQzSwirlGetQuality, 1, 100},
    {"Spherize", "size", kQzSpherizeSetSize, kQzSpherizeGetSize, 1, 200},
    {"RubEmboss", "amount", kQzRubEmbossSetAmount, kQzRubEmbossGetAmount, -200, 200},
    {"DisplaceMap", "strength", kQzDisplaceSetStrength, kQzDisplaceGetStrength, 0, 255},
};

}  // namespace

std::span<const ModeOption> OptionsOf(const std::string& mode) {
  // An unknown mode leaves first at the end, giving an empty span.
  const auto* first = std::begin(kOptions);
  while (first != std::end(kOptions) && first->mode != mode) ++first;
  const auto* last = first;
  while (last != std::end(kOptions) && last->mode == mode) ++last;
  return {first, last};
}

void CopyOptions(const std::string& mode, Qz_Object* from, Qz_Object* to) {
  if (!from || !to) return;
  // The value read is cut to int32_t and then passed as uint32_t, so a negative strength such as
  // -255 goes through as its 32-bit pattern.
  for (const ModeOption& option : OptionsOf(mode))
    Qz_DoMethod(to, option.setter, uint32_t(int32_t(Qz_DoMethod(from, option.getter))));
}

}  // namespace qztest::journey
