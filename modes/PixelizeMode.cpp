// PixelizeMode: the picture below as a mosaic of flat cells, each pixel
// taking the colour of its cell's top-left pixel. The grid is anchored at the
// image's corner, so a block that starts mid-cell continues that cell.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/compositor_internal.h"
#include "modes/mode_fetch.h"
#include "modes/mode_kit.h"
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/strip_carry.h"

namespace {

constexpr uint32_t kPixelizeModeClassId = 0x816;
constexpr uint32_t kSetCellWidth = 0x820, kGetCellWidth = 0x82A;
constexpr uint32_t kSetCellHeight = 0x834, kGetCellHeight = 0x83E;
// The sliders go to 256; callers may ask for more, never for less than 1.
constexpr int32_t kLargestCell = 65536;

struct Qz_PixelizeModeObject {
  Qz_Object header;
  int32_t cellWidth = 6, cellHeight = 6;
};

const qz::kit::Attribute kAttributes[] = {
    {.setter = kSetCellWidth, .getter = kGetCellWidth, .minimum = 1, .maximum = kLargestCell, .initial = 6,
     .field = qz::kit::field(&Qz_PixelizeModeObject::cellWidth), .changed = qz::modes::ownSettingChanged},
    {.setter = kSetCellHeight, .getter = kGetCellHeight, .minimum = 1, .maximum = kLargestCell, .initial = 6,
     .field = qz::kit::field(&Qz_PixelizeModeObject::cellHeight), .changed = qz::modes::ownSettingChanged},
};

constexpr qz::modes::PanelRow kPanelRows[] = {qz::modes::slider(9, kSetCellWidth, 1, 256, 6, "%ld"),
                                              qz::modes::slider(10, kSetCellHeight, 1, 256, 6, "%ld")};
constexpr qz::modes::PanelSpec kPanel{"Pixelize", kPanelRows};

// The column a pixel's cell starts at, limited to the image.
inline int32_t Qz__CellStart(int32_t v, int32_t cell, int32_t limit) { return std::clamp(v - v % cell, 0, limit - 1); }

// out[0 .. x1 - x0] = row[cell start of x] for x = x0 .. x1, cell by cell:
// each cell's colour read once and stored as a run. Columns before the
// image belong to the cell at 0. Short runs are stored eight bytes at a
// time, reaching into the next run, which overwrites them; the row's last
// bytes go one at a time.
void Qz__FillCells(const uint8_t* row, int32_t x0, int32_t x1, int32_t cell, int32_t width, uint8_t* out) {
  const int32_t count = x1 - x0 + 1;
  int64_t start = x0 < 0 ? 0 : x0 - x0 % cell;
  for (int32_t k = 0; k < count; start += cell) {
    const uint8_t v = row[std::min<int64_t>(start, width - 1)];
    const auto end = int32_t(std::min<int64_t>(start + cell - x0, count));  // past the run's last byte
    if (end - k > 16) {
      std::memset(out + k, v, size_t(end - k));
      k = end;
      continue;
    }
    const uint64_t word = v * 0x0101010101010101ull;
    for (; k < end && k + 8 <= count; k += 8) std::memcpy(out + k, &word, 8);
    for (; k < end; ++k) out[k] = v;
    k = end;
  }
}

// The row of cells a thread rendered last: the rows below it in the same
// cells are copies of it, so they neither fetch nor fill again.
struct CellRow {
  int32_t cellWidth = 0, width = 0, sourceRow = -1;
  std::vector<uint8_t> planes[3];
};
qz::modes::StripCarry<CellRow> gCellRows;

QzWord Qz__RenderPixelize(Qz_PixelizeModeObject* self, const Qz_ModeRenderMessage* message) {
  const int32_t cw = std::max(qz::modes::loadSetting(self->cellWidth), 1);
  const int32_t ch = std::max(qz::modes::loadSetting(self->cellHeight), 1);
  const Qz_ImageLock* block = message ? message->block : nullptr;
  const qz::modes::ModeSize size = qz::modes::modeSize(block);
  if (size.depth != 24 || block->x0 > block->x1 || block->y0 > block->y1) return 1;
  // Only the cells' first rows and columns are read.
  const int32_t fx0 = Qz__CellStart(block->x0, cw, size.width);
  const int32_t fx1 = std::clamp(block->x1, fx0, size.width - 1);
  const auto count = size_t(block->x1 - block->x0 + 1);
  // A source pixel colours its cell to the right and below, however the
  // block meets the cells (a whole row's fetch starts at its own column).
  qz::noteFetchReach(block->layer, block->x0 - (cw - 1), block->y0 - (ch - 1), block->x1, block->y1);
  auto carry = gCellRows.take(self, block->x0, block->x1, block->y0);
  CellRow& cells = *carry;
  if (carry.fresh() || cells.cellWidth != cw || cells.width != size.width) cells.sourceRow = -1;
  uint8_t* const* dst[3] = {message->r, message->g, message->b};
  for (int32_t y = block->y0; y <= block->y1; ++y) {
    const int32_t sy = Qz__CellStart(y, ch, size.height);
    if (sy != cells.sourceRow) {
      qz::modes::SpareFetch below(message, {fx0, sy, fx1, sy});
      if (!below.ok()) return 1;
      const qz::modes::SourceView& view = below.view();
      for (int c = 0; c < 3; ++c) {
        cells.planes[c].resize(count);
        const uint8_t* row = view.row(c, sy).from(fx0, fx1 - fx0 + 1) - fx0;
        Qz__FillCells(row, block->x0, block->x1, cw, size.width, cells.planes[c].data());
      }
      cells.cellWidth = cw, cells.width = size.width, cells.sourceRow = sy;
    }
    for (int c = 0; c < 3; ++c) std::memcpy(dst[c][y - block->y0], cells.planes[c].data(), count);
  }
  carry.keep(block->y1);
  return 1;
}

QzWord Qz__PixelizeModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id == kQzModeRender)
    return Qz__RenderPixelize(qz::kit::self<Qz_PixelizeModeObject>(object), qz::modes::renderMessage(args));
  return qz::kit::inherited(object, id, args);
}

const qz::kit::ClassDecl kPixelizeMode = {
    .name = "PixelizeMode", .superName = "RootMode", .classId = kPixelizeModeClassId,
    .instance = qz::kit::instanceOf<Qz_PixelizeModeObject>(), .handler = Qz__PixelizeModeDispatch,
    .attributes = kAttributes, .setUp = qz::modes::panelSetUp<kPanel>};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitPixelizeModeClass(Qz_GlobalData*) { return qz::kit::addClass(kPixelizeMode); }
QZ_EXPORT void Qz_CleanupPixelizeModeClass(void) { qz::kit::removeClass(kPixelizeMode); }
QZ_EXTERN_C_END
