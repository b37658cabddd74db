// PCDQZIO: Kodak Photo CD image packs at one of five resolutions, turned
// or not; cannot save. Its load options choose the turn and the resolution
// of each object (768 x 512 unturned until the user picks others); the
// preview identify switches the object to the smallest resolution.
#include <atomic>
#include <new>

#include "gadgets/qz_choice.h"
#include "qzio/codec_pcd.h"
#include "qzio/format_options.h"
#include "qzio/qzio_internal.h"
#include "qzio/root_qzio.h"
#include "qzio/whole_file_format.h"

namespace {

using namespace qz::codec;

// An object's choice, written by its option gadgets on the requester's
// thread and read by the load that follows.
struct PcdState {
  std::atomic<int32_t> resolution{2};
  std::atomic<int32_t> turn{0};
  // The resolution's gadget in the load options (owned by them), so a
  // choice the object makes itself shows there too; null until they are built.
  Qz_Object* resolutionGadget = nullptr;
};

PcdState& Qz__State(const qzio::FormatCall& call) { return *static_cast<PcdState*>(call.state); }

void Qz__InitState(void* state) { new (state) PcdState; }

PcdChoice Qz__Choice(const qzio::FormatCall& call) {
  const PcdState& state = Qz__State(call);
  return {uint32_t(state.resolution.load(std::memory_order_relaxed)),
          uint32_t(state.turn.load(std::memory_order_relaxed))};
}

uint32_t Qz__PCDIdentify(const qzio::FormatCall& call, QZIO_Header* header) {
  const PcdChoice choice = Qz__Choice(call);
  return identifyFromHead(header, kPcdHeadBytes, [&](std::span<const uint8_t> head, uint64_t size, ImageInfo& info) {
    return pcdIdentify(head, size, choice, info);
  });
}

// A preview reads the smallest picture, and the object keeps that choice:
// its options mark it, so the next load the user is asked about starts from it.
uint32_t Qz__PCDIdentifyPreview(const qzio::FormatCall& call, QZIO_Header* header) {
  PcdState& state = Qz__State(call);
  state.resolution.store(0, std::memory_order_relaxed);
  if (state.resolutionGadget && Qz_DoMethod(state.resolutionGadget, kMutualExcludeGetMarked) != 0)
    Qz_DoMethod(state.resolutionGadget, kMutualExcludeMark, 0u);
  return Qz__PCDIdentify(call, header);
}

uint32_t Qz__PCDLoad(const qzio::FormatCall& call, QZIO_Header* header) {
  const PcdChoice choice = Qz__Choice(call);
  return loadWholeFile(
      header,
      [&](std::span<const uint8_t> head, uint64_t size, ImageInfo& info) { return pcdIdentify(head, size, choice, info); },
      [&](std::span<const uint8_t> file, PixelRows& rows) { return pcdDecode(file, choice, rows); });
}

// Shown before the load: the turn (none, a quarter turn clockwise or
// anticlockwise, as the decoder's turns 1 and 2 give them) and the resolution.
Qz_Object* Qz__PCDOptions(const qzio::FormatCall& call) {
  PcdState& state = Qz__State(call);
  return qzio::OptionsColumn()
      .mutualExclude({qzio::CatalogText(78, "None"), qzio::CatalogText(251, "90\u00b0 Clockwise"),
                      qzio::CatalogText(248, "90\u00b0 Anticlockwise")},
                     state.turn)
      .mutualExclude({"192x128", "384x256", "768x512", "1536x1024", "3072x2048"}, state.resolution,
                     &state.resolutionGadget)
      .take();
}

const qzio::FormatClass kPCDClass = {
    .className = "PCDQZIO", .classIdField = 7633, .capabilities = kQzioCapsDetect,
    .flags = kQzioFlagFile | kQzioFlagDirect, .extension = "pcd",
    .identify = Qz__PCDIdentify, .load = Qz__PCDLoad, .save = nullptr,
    .identifyDirect = Qz__PCDIdentifyPreview, .buildLoadOptions = Qz__PCDOptions,
    .stateSize = sizeof(PcdState), .initState = Qz__InitState};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitPCDQZIOClass(Qz_GlobalData* global) { return qzio::RegisterFormatClass(&kPCDClass, global); }
QZ_EXPORT void Qz_CleanupPCDQZIOClass(void) { qzio::UnregisterFormatClass(&kPCDClass); }
QZ_EXTERN_C_END
