// The classes the object layer registers when it is opened: the toolkit
// installs its table (gadgets/toolkit_classes.cpp), as it stands above.
#include <atomic>

#include "objects/object_internal.h"
#include "objects/qz_builtin_classes.h"

namespace qz::objects {

namespace {

constinit std::atomic<QzWord (*)(Qz_GlobalData*)> gRegister{nullptr};
constinit std::atomic<void (*)()> gRemove{nullptr};

}  // namespace

QzWord runClassInits(std::span<const InitRow> order, Qz_GlobalData* globalData) {
  for (const InitRow& row : order) {
    if (row.init != nullptr && row.init(globalData) == 0) return 0;
  }
  return 1;
}

void setBuiltInClasses(BuiltInClasses classes) {
  gRegister.store(classes.registerAll, std::memory_order_release);
  gRemove.store(classes.removeAll, std::memory_order_release);
}

QzWord registerBuiltInClasses(Qz_GlobalData* globalData) {
  const auto registerAll = gRegister.load(std::memory_order_acquire);
  return registerAll != nullptr ? registerAll(globalData) : 0;
}

void removeBuiltInClasses(Qz_GlobalData* /*globalData*/) {
  if (const auto removeAll = gRemove.load(std::memory_order_acquire)) removeAll();
}

}  // namespace qz::objects
