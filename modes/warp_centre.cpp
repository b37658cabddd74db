/*
 * Keeps a warp mode's centre in document pixels in step with the panel entries that show it.
 * Stores from the setters, the Centre button and a new layer go through Qz__Put, which records the
 * document's present size with the coordinates. A render can then move the centre when the size
 * has changed or a layer-taken centre has left the layer's middle. The chosen flag, set by the
 * setters, separates a centre scaled in proportion from one put back on the layer's middle. The
 * setter ids noted on a store tell warpCentreFor which entries to update when it moves the centre.
 */
#include "modes/warp_centre.h"

#include <algorithm>

#include "image/image_internal.h"
#include "image/qz_mode_protocol.h"
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "objects/qz_class_kit.h"

namespace qz::modes {

namespace {

// The document the centre's layer lies in, or none.
const Qz_Image* Qz__DocumentOf(const WarpCentre& centre) {
  return centre.layer ? qz::topDocument(centre.layer) : nullptr;
}

// Stores x and/or y (none: kept) as set for the document's present size.
void Qz__Put(WarpCentre& centre, std::optional<int32_t> x, std::optional<int32_t> y) {
  const Qz_Image* document = Qz__DocumentOf(centre);
  // The coordinates are stored inside followed.set with the size they were set for; without a
  // layer or document that size is 0 by 0.
  centre.followed.set(document ? document->width : 0, document ? document->height : 0, [&] {
    if (x) centre.x.store(*x, std::memory_order_relaxed);
    if (y) centre.y.store(*y, std::memory_order_relaxed);
  });
}

void Qz__NoteSetters(WarpCentre& centre, uint32_t setterX, uint32_t setterY) {
  centre.setterX.store(setterX, std::memory_order_relaxed);
  centre.setterY.store(setterY, std::memory_order_relaxed);
}

// The layer's middle, in the document.
WarpPoint Qz__LayerMiddle(const Qz_Image* layer) {
  // Integer halves: a layer at (10, 20) that is 101 by 50 gives (60, 45).
  return {int32_t(layer->placement.layerX) + layer->width / 2, int32_t(layer->placement.layerY) + layer->height / 2};
}

// Stores both coordinates, shows them in both entries and asks for a re-render; the chosen flag is
// left as it was.
void Qz__Store(Qz_Object* mode, WarpCentre& centre, int32_t x, int32_t y, uint32_t setterX, uint32_t setterY) {
  Qz__NoteSetters(centre, setterX, setterY);
  Qz__Put(centre, x, y);
  showInPanel(mode, setterX, QzWord(uint32_t(x)));
  showInPanel(mode, setterY, QzWord(uint32_t(y)));
  ownSettingChanged(mode);
}

}  // namespace

void setWarpCentre(Qz_Object* mode, WarpCentre& centre, int axis, int32_t value, uint32_t setter,
                   bool clampToDocument) {
  int32_t stored = value;
  // Without a layer, a document or a nonzero size, the value is stored as given.
  if (clampToDocument && centre.layer) {
    // The last pixel, not one past it: a centre outside would map pixels off the image.
    const Qz_Image* document = qz::topDocument(centre.layer);
    const int32_t size = document ? (axis == 0 ? document->width : document->height) : 0;
    // For a document 640 wide, 700 is stored as 639 and -5 as 0.
    if (size > 0) stored = std::clamp(value, 0, size - 1);
  }
  // From now on a new layer keeps this centre, and a size change scales it rather than moving it
  // to the layer's middle.
  centre.chosen.store(true, std::memory_order_relaxed);
  Qz__Put(centre, axis == 0 ? std::optional(stored) : std::nullopt, axis == 1 ? std::optional(stored) : std::nullopt);
  // The entry already shows the value sent; only a clamped one is shown back.
  if (stored != value) showInPanel(mode, setter, QzWord(uint32_t(stored)));
  ownSettingChanged(mode);
}

void centreWarpOnLayer(Qz_Object* mode, WarpCentre& centre, uint32_t setterX, uint32_t setterY) {
  Qz_Image* layer = centre.layer;
  if (!layer) return;
  const WarpPoint middle = Qz__LayerMiddle(layer);
  Qz__Store(mode, centre, middle.x, middle.y, setterX, setterY);
}

void warpLayerSet(Qz_Object* mode, WarpCentre& centre, Qz_Image* layer, uint32_t setterX, uint32_t setterY) {
  // Recorded even when null, so later renders and the Centre button see there is no layer.
  centre.layer = layer;
  if (!layer) return;
  Qz__NoteSetters(centre, setterX, setterY);
  if (centre.chosen.load(std::memory_order_relaxed)) {
    Qz__Put(centre, std::nullopt, std::nullopt);  // chosen for the size of the picture it comes to
    showInPanel(mode, setterX, QzWord(uint32_t(centre.x.load(std::memory_order_relaxed))));
    showInPanel(mode, setterY, QzWord(uint32_t(centre.y.load(std::memory_order_relaxed))));
    return;
  }
  centreWarpOnLayer(mode, centre, setterX, setterY);
}

WarpPoint warpCentreFor(Qz_Object* mode, WarpCentre& centre, const Qz_Image* document) {
  // With no usable document size there is nothing to follow, and the stored centre is used as it
  // stands.
  if (!document || document->width <= 0 || document->height <= 0)
    return {centre.x.load(std::memory_order_relaxed), centre.y.load(std::memory_order_relaxed)};
  WarpPoint at;
  const Qz_Image* layer = centre.layer;
  // A centre taken from the layer stays on its middle wherever the layer
  // goes: a half turn or a mirror of a picture larger than the layer moves
  // the layer and keeps the picture's size.
  const auto awayFromLayer = [&] {
    if (centre.chosen.load(std::memory_order_relaxed) || !layer) return false;
    const WarpPoint middle = Qz__LayerMiddle(layer);
    return middle.x != centre.x.load(std::memory_order_relaxed) ||
           middle.y != centre.y.load(std::memory_order_relaxed);
  };
  const bool moved = centre.followed.follow(document->width, document->height, awayFromLayer, [&](int32_t oldWidth,
                                                                                                  int32_t oldHeight) {
    // A set centre, or one without a layer, is scaled from the old size to the new; a layer-taken
    // centre goes back to the layer's middle.
    if (centre.chosen.load(std::memory_order_relaxed) || !layer) {
      at.x = FollowedCentre::inProportion(centre.x.load(std::memory_order_relaxed), document->width, oldWidth);
      at.y = FollowedCentre::inProportion(centre.y.load(std::memory_order_relaxed), document->height, oldHeight);
    } else {
      at = Qz__LayerMiddle(layer);
    }
    centre.x.store(at.x, std::memory_order_relaxed);
    centre.y.store(at.y, std::memory_order_relaxed);
  });
  // When follow reports a move, the point shown and returned is the one the mover wrote to at.
  if (!moved) return {centre.x.load(std::memory_order_relaxed), centre.y.load(std::memory_order_relaxed)};
  // The entries show it, on the panel's own thread.
  showInPanel(mode, centre.setterX.load(std::memory_order_relaxed), QzWord(uint32_t(at.x)));
  showInPanel(mode, centre.setterY.load(std::memory_order_relaxed), QzWord(uint32_t(at.y)));
  return at;
}

std::optional<QzWord> answerWarpCentre(Qz_Object* mode, WarpCentre& centre, const WarpCentreMessages& ids,
                                       uint32_t id, const QzWord* args) {
  // Zero marks a getter the mode lacks, so it is tested first; otherwise a message id of 0 would
  // be answered as that getter.
  if (ids.getX && id == ids.getX) return QzWord(uint32_t(centre.x.load(std::memory_order_relaxed)));
  if (ids.getY && id == ids.getY) return QzWord(uint32_t(centre.y.load(std::memory_order_relaxed)));
  if (id == ids.centre) {
    centreWarpOnLayer(mode, centre, ids.setX, ids.setY);
    return QzWord(0);
  }
  if (id == kQzModeSetImage) {
    // The layer is recorded before the superclass sees the message, and the superclass's answer is
    // returned.
    warpLayerSet(mode, centre, reinterpret_cast<Qz_Image*>(args[0]), ids.setX, ids.setY);
    return qz::kit::inherited(mode, id, args);
  }
  return std::nullopt;
}

}  // namespace qz::modes
