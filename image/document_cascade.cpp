// Which cascade steps the open document windows hold.
#include "image/document_cascade.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace qz::view {
namespace {

std::mutex gMutex;
std::vector<int32_t> gHeld;  // windows on each step

// Steps whose corner stays within half the screen each way: the room a
// document window is given beside the panels counts on that.
int32_t stepsThatFit(std::pair<int32_t, int32_t> corner, int32_t screenWidth, int32_t screenHeight) {
  const int32_t across = (screenWidth / 2 - corner.first) / kCascadeStep;
  const int32_t down = (screenHeight / 2 - corner.second) / kCascadeStep;
  return std::max<int32_t>(1, std::min(across, down) + 1);
}

}  // namespace

int32_t takeCascadeStep(std::pair<int32_t, int32_t> corner, int32_t screenWidth, int32_t screenHeight) {
  const int32_t steps = stepsThatFit(corner, screenWidth, screenHeight);
  std::lock_guard<std::mutex> lock(gMutex);
  if (int32_t(gHeld.size()) < steps) gHeld.resize(std::size_t(steps), 0);
  const auto first = gHeld.begin();
  const auto chosen = std::min_element(first, first + steps);  // the first free one, else the least held
  ++*chosen;
  return int32_t(chosen - first);
}

void releaseCascadeStep(int32_t step) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (step >= 0 && std::size_t(step) < gHeld.size() && gHeld[std::size_t(step)] > 0) --gHeld[std::size_t(step)];
}

std::pair<int32_t, int32_t> cascadedCorner(std::pair<int32_t, int32_t> corner, int32_t step) {
  return {corner.first + step * kCascadeStep, corner.second + step * kCascadeStep};
}

}  // namespace qz::view
