// Finding gadgets in a window's tree by class name (through the groups'
// member lists, which are read under the tree lock).
#pragma once

#include <string>
#include <vector>

#include "objects/qz_object.h"

namespace qztest {

// Every object below root (root included) made from the class, in tree order.
std::vector<Qz_Object*> FindAllOf(Qz_Object* root, const char* className);

// The labels of every Text object below root, in tree order.
std::vector<std::string> TextLabels(Qz_Object* root);

}  // namespace qztest
