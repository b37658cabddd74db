// The chosen format names; see io_format_names.h.
#include "image/io_format_names.h"

#include <array>
#include <mutex>

namespace qz::image {
namespace {

struct Names {
  std::mutex lock;
  std::array<std::string, 3> names;
};

Names& names() {
  static auto* n = new Names;  // outlives every thread that asks at exit
  return *n;
}

}  // namespace

void setChosenFormatName(FormatUse use, const std::string& name) {
  Names& n = names();
  std::lock_guard<std::mutex> hold(n.lock);
  n.names[static_cast<size_t>(use)] = name;
}

std::string chosenFormatName(FormatUse use) {
  Names& n = names();
  std::lock_guard<std::mutex> hold(n.lock);
  return n.names[static_cast<size_t>(use)];
}

}  // namespace qz::image
