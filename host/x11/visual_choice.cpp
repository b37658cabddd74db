/*
 * Chooses the true-colour visual the host window draws with, and names a visual for messages; the
 * default visual wins as soon as it is seen, otherwise the best of the rest by better().
 */
#include "host/x11/visual_choice.h"

#include <bit>

namespace qz::x11 {
namespace {

// A 32-deep visual with 8-bit red, green and blue masks has only 24 colour bits, so it is not all
// colour.
bool allColour(const XVisualInfo& v) {
  return std::popcount(v.red_mask | v.green_mask | v.blue_mask) == v.depth;
}

// Better: all colour first, then deeper.
bool better(const XVisualInfo& a, const XVisualInfo& b) {
  if (allColour(a) != allColour(b)) return allColour(a);
  return a.depth > b.depth;
}

}  // namespace

const XVisualInfo* chooseVisual(const XVisualInfo* visuals, int count, VisualID defaultVisual) {
  const XVisualInfo* best = nullptr;
  for (int i = 0; i < count; ++i) {
    const XVisualInfo& v = visuals[i];
    if (v.c_class != TrueColor) continue;
    if (v.visualid == defaultVisual) return &v;
    if (!best || better(v, *best)) best = &v;
  }
  return best;
}

std::string describeVisual(int depth, int visualClass) {
  static const char* const kClasses[] = {"StaticGray", "GrayScale", "StaticColor",
                                         "PseudoColor", "TrueColor", "DirectColor"};
  const char* name = visualClass >= 0 && visualClass < 6 ? kClasses[visualClass] : "unknown";
  return std::to_string(depth) + "-bit " + name;
}

}  // namespace qz::x11
