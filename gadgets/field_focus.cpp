#include "gadgets/field_focus.h"

#include <vector>

#include "gadgets/qz_group.h"
#include "gadgets/qz_text_entry.h"
#include "objects/object_services.h"
#include "objects/qz_root.h"

namespace qz::gadgets {
namespace {

// The text fields shown under o, in tree order; a hidden group (a page not
// shown) hides its fields.
void collectFields(Qz_Object* o, std::vector<Qz_Object*>& out, int depth) {
  if (!o || depth > 32) return;
  if (Qz_RootObject* root = Qz_RootInstance(o); root && (root->box.flags & kQzBoxHidden)) return;
  if (Qz_GetObjectClassID(o) == kStringEditClassId) {
    out.push_back(o);
    return;
  }
  for (auto* m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupFirst)); m;
       m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupNext, m)))
    collectFields(m, out, depth + 1);
}

}  // namespace

bool focusNextField(Qz_Object* root) {
  std::vector<Qz_Object*> fields;
  collectFields(root, fields, 0);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!Qz_DoMethod(fields[i], kStringEditGetEditing)) continue;
    Qz_DoMethod(fields[i], kStringEditEndEditing);
    // Disabled fields are passed over; back at the start, the field keeps the typing.
    for (size_t step = 1; step <= fields.size(); ++step)
      if (Qz_DoMethod(fields[(i + step) % fields.size()], kStringEditBeginEditing)) return true;
    return false;
  }
  return false;
}

}  // namespace qz::gadgets
