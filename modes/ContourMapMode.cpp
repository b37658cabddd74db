// ContourMapMode: moves every pixel along a direction by its own brightness
// and snaps it to a grid, so the picture breaks into terraces of contours.
// Answers its amount, grid and angle methods and the render method.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "modes/direction.h"
#include "modes/mode_fetch.h"
#include "modes/mode_kit.h"
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/qz_relief_modes.h"
#include "modes/shared_below.h"
#include "modes/shared_table.h"

namespace {

// v moved down to its grid line; the remainder takes v's sign, so a negative
// v moves up toward 0 (and is then limited to the image).
inline int32_t Qz__Snap(int32_t v, int32_t grid) { return v - v % grid; }

// What a render needs besides the pixels: how far each brightness moves a
// pixel, and every moved column and row snapped to the grid and limited to
// the image, made once per setting and size and shared by every strip.
struct ContourKey {
  int32_t width = 0, height = 0, gridX = 0, gridY = 0, cx = 0, cy = 0;
  bool operator==(const ContourKey&) const = default;
};

struct ContourTables {
  int32_t moveX[256], moveY[256];
  // Column v lands at snapX[v + reachX], row v at snapY[v + reachY], for
  // v from -reach to size - 1 + reach.
  int32_t reachX = 0, reachY = 0;
  std::vector<int32_t> snapX, snapY;
  uint8_t third[766];  // s / 3 for the sums of three channels

  explicit ContourTables(const ContourKey& k) {
    for (int32_t b = 0; b < 256; ++b) moveX[b] = (b * k.cx) >> 10, moveY[b] = (b * k.cy) >> 10;
    // A brightness of at most 255 moves a pixel less than |c| / 4 + 1.
    reachX = std::abs(k.cx) / 4 + 1, reachY = std::abs(k.cy) / 4 + 1;
    for (int32_t v = -reachX; v < k.width + reachX; ++v)
      snapX.push_back(std::clamp(Qz__Snap(v, k.gridX), 0, k.width - 1));
    for (int32_t v = -reachY; v < k.height + reachY; ++v)
      snapY.push_back(std::clamp(Qz__Snap(v, k.gridY), 0, k.height - 1));
    for (int32_t s = 0; s < 766; ++s) third[s] = uint8_t(s / 3);
  }
};

struct Qz_ContourMapModeObject {
  Qz_Object header;
  int16_t angle = 0, amount = 0, gridX = 0, gridY = 0;  // kit attribute rows
  qz::modes::SharedTable<ContourKey, ContourTables, 2> tables;
};

template <int16_t Qz_ContourMapModeObject::*Member>
constexpr qz::kit::Attribute Qz__Setting(uint32_t setter, uint32_t getter, int64_t minimum, int64_t maximum,
                                         int64_t initial) {
  return {.setter = setter, .getter = getter, .minimum = minimum, .maximum = maximum, .initial = initial,
          .field = qz::kit::field(Member), .changed = qz::modes::ownSettingChanged, .answersZero = true};
}

// A grid below 1 would divide by zero.
const qz::kit::Attribute kAttributes[] = {
    Qz__Setting<&Qz_ContourMapModeObject::amount>(kQzContourSetAmount, kQzContourGetAmount, 0, 255, 20),
    Qz__Setting<&Qz_ContourMapModeObject::gridX>(kQzContourSetGridX, kQzContourGetGridX, 1, 255, 10),
    Qz__Setting<&Qz_ContourMapModeObject::gridY>(kQzContourSetGridY, kQzContourGetGridY, 1, 255, 10),
    Qz__Setting<&Qz_ContourMapModeObject::angle>(kQzContourSetAngle, kQzContourGetAngle, INT16_MIN, INT16_MAX, 45),
};

constexpr qz::modes::PanelRow kPanelRows[] = {
    qz::modes::angle(91, kQzContourSetAngle, 45),
    qz::modes::slider(11, kQzContourSetAmount, 0, 255, 20),
    qz::modes::slider("Grid X", kQzContourSetGridX, 1, 255, 10),
    qz::modes::slider("Grid Y", kQzContourSetGridY, 1, 255, 10)};
constexpr qz::modes::PanelSpec kPanel{"ContourMap", kPanelRows};

constexpr int32_t kFewRows = 32;

QzWord Qz__RenderContours(Qz_Object* object, const Qz_ModeRenderMessage* message) {
  auto* self = qz::kit::self<Qz_ContourMapModeObject>(object);
  const Qz_ImageLock* block = message ? message->block : nullptr;
  const qz::modes::ModeSize size = qz::modes::modeSize(block);
  if (!block || size.depth != 24 || block->x0 > block->x1 || block->y0 > block->y1) return 1;
  const int32_t amount = std::clamp<int32_t>(qz::modes::loadSetting(self->amount), 0, 255);
  const int32_t gridX = std::clamp<int32_t>(qz::modes::loadSetting(self->gridX), 1, 255);
  const int32_t gridY = std::clamp<int32_t>(qz::modes::loadSetting(self->gridY), 1, 255);
  const qz::modes::Direction d = qz::modes::directionFloor(qz::modes::loadSetting(self->angle));
  const int32_t cx = int16_t(d.dx * amount / 256), cy = int16_t(d.dy * amount / 256);
  // A brightness of at most 255 moves a pixel less than |cx| columns, and the
  // snap at most a grid less one further.
  const int32_t reachX = gridX + std::abs(cx), reachY = gridY + std::abs(cy);
  const qz::modes::FetchRect rect{std::max(block->x0 - reachX, 0), std::max(block->y0 - reachY, 0),
                                  std::min(block->x1 + reachX, size.width - 1),
                                  std::min(block->y1 + reachY, size.height - 1)};
  // A few rows either side are fetched for the block; a long move reaches
  // hundreds, and then the whole image below, fetched once for every strip
  // and kept between passes, costs less than compositing that many rows for
  // each one.
  std::optional<qz::modes::SpareFetch> rows;
  std::optional<qz::modes::SharedBelow> whole;
  if (rect.y1 - rect.y0 > block->y1 - block->y0 + kFewRows)
    whole.emplace(message);
  else
    rows.emplace(message, rect);
  if (whole ? !whole->ok() : !rows->ok()) return 1;
  const qz::modes::SourceView& view = whole ? whole->view() : rows->view();
  const ContourKey key{size.width, size.height, gridX, gridY, cx, cy};
  const auto tables = self->tables.get(key, [&] { return ContourTables(key); });
  if (!tables) return 1;
  const ContourTables& t = *tables;
  // The block's columns within the image, as the compositor gives them.
  const int32_t x0 = std::max(block->x0, 0), x1 = std::min(block->x1, size.width - 1);
  const int32_t count = x1 - x0 + 1;
  // Per row, the rows each brightness lands on, read from the fetch once.
  std::vector<qz::modes::SourceRow> landing(size_t(3) * size_t(2 * t.reachY + 1));
  for (int32_t y = std::max(block->y0, 0); y <= std::min(block->y1, size.height - 1); ++y) {
    for (int32_t dy = -t.reachY; dy <= t.reachY; ++dy)
      for (int c = 0; c < 3; ++c)
        landing[size_t(3 * (dy + t.reachY) + c)] = view.row(c, t.snapY[size_t(y + dy + t.reachY)]);
    const uint8_t* r = view.row(0, y).from(x0, count);
    const uint8_t* g = view.row(1, y).from(x0, count);
    const uint8_t* b = view.row(2, y).from(x0, count);
    const int32_t row = y - block->y0;
    uint8_t* out[3] = {message->r[row] + (x0 - block->x0), message->g[row] + (x0 - block->x0),
                       message->b[row] + (x0 - block->x0)};
    const int32_t* snapX = t.snapX.data() + t.reachX + x0;
    for (int32_t i = 0; i < count; ++i) {
      // The mean of the three channels, not R + G + B / 3, which would reach 595.
      const uint8_t brightness = t.third[r[i] + g[i] + b[i]];
      const int32_t sx = snapX[i + t.moveX[brightness]];
      const qz::modes::SourceRow* from = &landing[size_t(3 * (t.moveY[brightness] + t.reachY))];
      out[0][i] = from[0][sx];
      out[1][i] = from[1][sx];
      out[2][i] = from[2][sx];
    }
  }
  return 1;
}

QzWord Qz__ContourMapDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id == kQzModeRender) return Qz__RenderContours(object, qz::modes::renderMessage(args));
  return qz::kit::inherited(object, id, args);
}

const qz::kit::ClassDecl kContourMapMode = {
    .name = "ContourMapMode", .superName = "RootMode", .classId = kQzContourMapModeClassId,
    .instance = qz::kit::instanceOf<Qz_ContourMapModeObject>(), .handler = Qz__ContourMapDispatch,
    .attributes = kAttributes, .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitContourMapModeClass(Qz_GlobalData*) { return qz::kit::addClass(kContourMapMode); }
QZ_EXPORT void Qz_CleanupContourMapModeClass(void) { qz::kit::removeClass(kContourMapMode); }
QZ_EXTERN_C_END
