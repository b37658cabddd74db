// The redraws under way per document, counted by the turn they began in.
// One mutex serves every document and is taken last of all locks: nothing
// else is taken while it is held.
#include "image/view_drawing.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <unordered_map>

namespace qz {
namespace {

struct Drawing {
  std::map<uint64_t, int32_t> underWay;  // turn begun in -> redraws of it not yet ended
  int32_t waiting = 0;
};

std::mutex gMutex;
std::condition_variable gEnded;
// Raised by every wait that starts: redraws that begin afterwards belong to a later turn.
uint64_t gTurn = 0;
std::unordered_map<const Qz_Image*, Drawing> gDrawing;

void forgetWhenIdle(const Qz_Image* image, const Drawing& drawing) {
  if (drawing.underWay.empty() && drawing.waiting == 0) gDrawing.erase(image);
}

}  // namespace

uint64_t beginViewDrawing(Qz_Image* image) {
  std::lock_guard<std::mutex> hold(gMutex);
  ++gDrawing[image].underWay[gTurn];
  image->redrawNesting.fetch_add(1);
  return gTurn;
}

void endViewDrawing(Qz_Image* image, uint64_t stamp) {
  std::lock_guard<std::mutex> hold(gMutex);
  image->redrawNesting.fetch_sub(1);
  const auto found = gDrawing.find(image);
  if (found == gDrawing.end()) return;
  Drawing& drawing = found->second;
  const auto turn = drawing.underWay.find(stamp);
  if (turn != drawing.underWay.end() && --turn->second == 0) {
    drawing.underWay.erase(turn);
    gEnded.notify_all();
  }
  forgetWhenIdle(image, drawing);
}

void waitForViewsDrawing(Qz_Image* image) {
  std::unique_lock<std::mutex> hold(gMutex);
  const auto found = gDrawing.find(image);
  if (found == gDrawing.end() || found->second.underWay.empty()) return;
  // References to the map's elements outlive its rehashing.
  Drawing& drawing = found->second;
  const uint64_t asked = gTurn++;
  ++drawing.waiting;
  gEnded.wait(hold, [&] { return drawing.underWay.empty() || drawing.underWay.begin()->first > asked; });
  --drawing.waiting;
  forgetWhenIdle(image, drawing);
}

int32_t waitsForViewsDrawing(const Qz_Image* image) {
  std::lock_guard<std::mutex> hold(gMutex);
  const auto found = gDrawing.find(image);
  return found == gDrawing.end() ? 0 : found->second.waiting;
}

}  // namespace qz
