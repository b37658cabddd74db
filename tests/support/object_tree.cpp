/*
 * Walks an object tree depth first, each parent before its members, by asking every object for its
 * group members in turn, and gathers the objects whose class name matches. TextLabels builds on
 * that walk to read the label of each Text object.
 */
#include "support/object_tree.h"

#include <cstring>

#include "gadgets/qz_group.h"
#include "objects/qz_root.h"

namespace qztest {
namespace {

void Collect(Qz_Object* o, const char* className, std::vector<Qz_Object*>& out, int depth) {
  // The depth cap of 32 ends the walk below that level, so a member list that leads back into
  // itself cannot recurse without end.
  if (!o || depth > 32) return;
  if (o->objectClass && std::strcmp(o->objectClass->name, className) == 0) out.push_back(o);
  for (auto* m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupFirst)); m;
       m = reinterpret_cast<Qz_Object*>(Qz_DoMethod(o, kGroupNext, m)))
    Collect(m, className, out, depth + 1);
}

}  // namespace

std::vector<Qz_Object*> FindAllOf(Qz_Object* root, const char* className) {
  std::vector<Qz_Object*> out;
  Collect(root, className, out, 0);
  return out;
}

std::vector<std::string> TextLabels(Qz_Object* root) {
  std::vector<std::string> labels;
  for (Qz_Object* text : FindAllOf(root, "Text"))
    if (auto* label = reinterpret_cast<const char*>(Qz_DoMethod(text, kRootGetLabel))) labels.push_back(label);
  return labels;
}

}  // namespace qztest
