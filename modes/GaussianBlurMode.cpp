// GaussianBlurMode: blurs what lies below its layer with a bell-shaped
// integer kernel, weights (r + 1 - d)^2 along each axis; colour documents
// at radius 1 take the 1-2-1 binomial kernel. Its Radius is RootMode's
// (0..29, 3 at first), kept in object text.
#include <algorithm>
#include <vector>

#include "modes/blur_kernels.h"
#include "modes/mode_fetch.h"
#include "modes/mode_kit.h"
#include "modes/mode_panel.h"
#include "modes/mode_settings.h"
#include "modes/neighbour_kernels.h"

namespace {

constexpr uint32_t kGaussianBlurModeClassId = 2448;
constexpr int32_t kDefaultRadius = 3;

// Above 29 the kernel's sums outgrow what the weights were made for.
constexpr qz::modes::SettingRange kRanges[] = {{kQzModeSetRadius, 0, 29}};

const Qz_Method kMethods[] = {
    {kQzModeSetRadius, "Qz_SetModeRadius", kQzMethodSetter, kQzModeGetRadius, "%ld", 0, nullptr, 0, 0},
    {kQzModeGetRadius, "Qz_GetModeRadius", kQzMethodStoredGetter, kQzModeSetRadius, nullptr, 0, "%ld", 0, 0},
    {0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0}};

// The catalogue's "Blur" and "Radius".
constexpr qz::modes::PanelRow kPanelRows[] = {qz::modes::slider(89, kQzModeSetRadius, 0, 29, kDefaultRadius, "%ld.5")};
constexpr qz::modes::PanelSpec kPanel{"Blur", kPanelRows};

// The general kernel over one channel: a vertical weighted sum per column,
// then a horizontal one whose terms are each divided by the centre weight
// (truncated one by one, so small radii brighten flat areas a little).
void Qz__GaussianChannel(const qz::modes::SourceView& view, int channel, uint8_t* const* out,
                         const Qz_ImageLock* block, const qz::modes::GaussianPlan& plan, int32_t width) {
  const int32_t r = plan.radius;
  const int32_t base = block->x0 - r, span = block->x1 - block->x0 + 1 + 2 * r;
  // Columns inside the image; the ones beyond repeat the edge column's sum.
  const int32_t cl = std::max(base, 0), cr = std::min(block->x1 + r, width - 1), count = cr - cl + 1;
  const qz::modes::NeighbourKernels& kernels = qz::modes::neighbourKernels();
  const uint8_t* rows[2 * 29 + 1];
  for (int32_t y = block->y0; y <= block->y1; ++y) {
    for (int32_t j = -r; j <= r; ++j) rows[j + r] = view.row(channel, y + j).from(cl, count);
    kernels.gaussianRow(rows, cl - base, count, span - (cl - base) - count, plan, out[y - block->y0]);
  }
}

// Radius 1 on a colour document: 1 2 1 / 2 4 2 / 1 2 1, sixteenths, over
// rows with the edge columns repeated.
void Qz__Binomial3(const qz::modes::SourceView& view, int channel, uint8_t* const* out, const Qz_ImageLock* block,
                   int32_t width) {
  const int32_t n = block->x1 - block->x0 + 1;
  thread_local std::vector<uint8_t> padded;
  padded.resize(3 * size_t(n + 2));
  uint8_t* lined[3] = {padded.data(), padded.data() + (n + 2), padded.data() + 2 * (n + 2)};
  const qz::modes::NeighbourKernels& kernels = qz::modes::neighbourKernels();
  for (int32_t y = block->y0; y <= block->y1; ++y) {
    for (int32_t j = 0; j < 3; ++j) qz::modes::lineUpRow(view.row(channel, y - 1 + j), block->x0 - 1, n + 2, width, lined[j]);
    kernels.binomialRow(lined[0], lined[1], lined[2], n, out[y - block->y0]);
  }
}

// The plan of the radius last rendered on this thread (built in a few
// microseconds, but a render is one row).
const qz::modes::GaussianPlan& Qz__Plan(int32_t radius) {
  thread_local qz::modes::GaussianPlan plan = qz::modes::gaussianPlan(0);
  if (plan.radius != radius) plan = qz::modes::gaussianPlan(radius);
  return plan;
}

QzWord Qz__RenderGaussian(Qz_Object* object, const Qz_ModeRenderMessage* message) {
  const Qz_ImageLock* block = message ? message->block : nullptr;
  if (!block || !block->image || block->y0 > block->y1 || block->x0 > block->x1) return 1;
  const qz::modes::ModeSize size = qz::modes::modeSize(block);
  if (size.depth != 8 && size.depth != 24) return 1;
  const int32_t r = qz::modes::readRootSettings(object, kRanges).radius;
  qz::modes::SpareFetch below(message, {block->x0 - r, block->y0 - r, block->x1 + r, block->y1 + r});
  if (!below.ok()) return 0;
  const qz::modes::GaussianPlan& plan = Qz__Plan(r);
  uint8_t** const outputs[4] = {message->r, message->g, message->b, message->grey};
  if (size.depth == 8) {
    Qz__GaussianChannel(below.view(), 3, outputs[3], block, plan, size.width);
    return 1;
  }
  for (int c = 0; c < 3; ++c) {
    if (r == 1)
      Qz__Binomial3(below.view(), c, outputs[c], block, size.width);
    else
      Qz__GaussianChannel(below.view(), c, outputs[c], block, plan, size.width);
  }
  return 1;
}

QzWord Qz__GaussianBlurDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id == kQzModeRender) return Qz__RenderGaussian(object, qz::modes::renderMessage(args));
  const QzWord answer = qz::modes::inheritedInRange(object, id, args, kRanges);
  // The radius lives in the RootMode instance, which notifies only itself.
  if (id == kQzModeSetRadius) qz::modes::showInPanel(object, id, answer);
  return answer;
}

bool Qz__SetUpGaussian(Qz_Object* object) {
  Qz_DoMethod(object->super, kQzModeSetRadius, uint32_t(kDefaultRadius));
  qz::modes::buildPanel(object, kPanel);
  return true;
}

const qz::kit::ClassDecl kGaussianBlurMode = {
    .name = "GaussianBlurMode", .superName = "RootMode", .classId = kGaussianBlurModeClassId,
    .handler = Qz__GaussianBlurDispatch, .methods = kMethods, .setUp = Qz__SetUpGaussian};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitGaussianBlurModeClass(Qz_GlobalData*) { return qz::kit::addClass(kGaussianBlurMode); }
QZ_EXPORT void Qz_CleanupGaussianBlurModeClass(void) { qz::kit::removeClass(kGaussianBlurMode); }
QZ_EXTERN_C_END
