// Object text sends every method it finds by name, actions included: none
// that a text can reach may harm the object tree, whichever class it is
// sent to, whatever values follow it.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "objects/object_text.h"
#include "objects/qz_object.h"
#include "support/ui_harness.h"

namespace {

std::vector<std::string> registeredClasses() {
  std::vector<std::string> names;
  const Qz_GlobalData* g = Qz_GetGlobalData();
  for (Node* n = g->classList->lh_Head; n->ln_Succ != nullptr; n = n->ln_Succ)
    names.emplace_back(reinterpret_cast<const Qz_Class*>(n)->name);
  return names;
}

// Every method name of every class that is no setter: the ones object text
// did not reach before it sent actions.
std::set<std::string> methodsThatAreNoSetters() {
  std::set<std::string> names;
  const Qz_GlobalData* g = Qz_GetGlobalData();
  for (Node* n = g->classList->lh_Head; n->ln_Succ != nullptr; n = n->ln_Succ) {
    for (const Qz_Method* m = reinterpret_cast<const Qz_Class*>(n)->methods; m && m->id != 0; ++m)
      if (m->name != nullptr && !(m->flags & kQzMethodSetter)) names.insert(m->name);
  }
  return names;
}

TEST(ObjectTextActions, NoMethodReachableByNameHarmsAnyBuiltInClass) {
  qztest::UiHarness ui;
  const std::set<std::string> methods = methodsThatAreNoSetters();
  ASSERT_TRUE(methods.count("Qz_DisableObject"));
  ASSERT_TRUE(methods.count("Qz_AddTail"));
  // Values of every kind the formats read, and stray ones after them.
  const std::vector<std::string> valueRuns = {"", "1, 2, 3,", "-1, 0x7fffffff, \"text\", 12345678,"};
  std::size_t made = 0;
  for (const std::string& className : registeredClasses()) {
    for (const std::string& method : methods) {
      for (const std::string& values : valueRuns) {
        SCOPED_TRACE(className + " " + method + " " + values);
        std::string text = className + "\n{\n" + method + ", " + values + "\nQz_Text, \"after\",\n}\n";
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        Qz_Object* root = Qz__CreateObjectsFromText(buffer.data(), text.size());
        if (root != nullptr) {
          ++made;
          EXPECT_EQ(Qz_GetTopMostObject(root), root);
          Qz_DisposeObject(root);
        }
      }
    }
  }
  std::printf("%zu classes, %zu methods, %zu trees made\n", registeredClasses().size(), methods.size(), made);
  EXPECT_GT(made, methods.size() * 30);
}

}  // namespace
