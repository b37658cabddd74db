/*
 * Holds the paper pop-up's table and the single process-wide page. settings snapshots the page
 * into the writer's form, but it reads each atomic on its own with relaxed loads. A save that runs
 * while the panel is writing can therefore mix old and new fields.
 */
#include "qzio/postscript_page.h"

namespace qz::codec {
namespace {

// Letter and Legal are their inches in millimetres as the fields convert
// them (8.5 / 0.03937); their heights are the exact 11 and 14 inches.
constexpr PaperRow kPaperRows[kPaperCount] = {
    {"Letter", 215.90044f, 279.4f, kUnitInches},
    {"Legal", 215.90044f, 355.6f, kUnitInches},
    {"A4", 210.0f, 297.0f, kUnitCentimetres},
    {"    Custom (inches)   ", 0.0f, 0.0f, kUnitInches},
    {"Custom (cm)", 0.0f, 0.0f, kUnitCentimetres},
};

}  // namespace

// An out-of-range index falls back to row 0, Letter, instead of reading past the table.
const PaperRow& paperRow(uint32_t index) { return kPaperRows[index < kPaperCount ? index : 0]; }

PostScriptSettings PostScriptPage::settings(bool encapsulated) const {
  PostScriptSettings s;
  s.pageWidth = pageWidth.load(std::memory_order_relaxed);
  s.pageHeight = pageHeight.load(std::memory_order_relaxed);
  s.left = borders[kBorderLeft].load(std::memory_order_relaxed);
  s.right = borders[kBorderRight].load(std::memory_order_relaxed);
  s.top = borders[kBorderTop].load(std::memory_order_relaxed);
  s.bottom = borders[kBorderBottom].load(std::memory_order_relaxed);
  s.resolution = resolution.load(std::memory_order_relaxed);
  s.fitToPage = fit.load(std::memory_order_relaxed);
  s.encapsulated = encapsulated;
  return s;
}

// Atomics cannot be assigned as a whole, so each field is copied from a freshly built page. The
// defaults therefore live only in the member initializers.
void PostScriptPage::restoreDefaults() {
  const PostScriptPage fresh;
  paper = fresh.paper.load();
  pageWidth = fresh.pageWidth.load();
  pageHeight = fresh.pageHeight.load();
  for (uint32_t b = 0; b < kBorderCount; ++b) borders[b] = fresh.borders[b].load();
  imageWidth = fresh.imageWidth.load();
  imageHeight = fresh.imageHeight.load();
  resolution = fresh.resolution.load();
  fit = fresh.fit.load();
}

// This is a function-local static, built on first call with thread-safe initialization and shared
// by every caller.
PostScriptPage& postScriptPage() {
  static PostScriptPage page;
  return page;
}

}  // namespace qz::codec
