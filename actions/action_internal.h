// Shared pieces of the action modules: the family layer every action class
// is declared with, over what the steps share with the undo list below them.
#pragma once

#include <cstdint>

#include "actions/qz_actions.h"
#include "image/undo_list_internal.h"
#include "objects/qz_class_kit.h"

namespace qz::actions {

// The steps work in the terms of the undo list they go on.
using namespace qz::undo;

// What an action class gives its RootAction part when it is made: the
// toolbar picture and the action flags:
//   const ActionTraits kTraits = {"Data/Images/ToolBar/Colour", 0x201};
//   const qz::kit::ClassDecl kColourAction = actionClass(
//       {.name = "ColourAction", .classId = kColourActionClassId, ...}, kTraits);
struct ActionTraits {
  const char* toolbarImage;
  uint32_t flags;
};

// The superclass instance of an action class: a RootAction made with the
// ActionTraits of the class's declaration.
Qz_Object* makeRootActionPart(Qz_Object* self);

// An action class's declaration: its own fields, with what every action
// class shares filled in (superclass RootAction, made with the traits).
inline qz::kit::ClassDecl actionClass(qz::kit::ClassDecl decl, const ActionTraits& traits) {
  decl.superName = "RootAction";
  decl.makeSuper = makeRootActionPart;
  decl.family = &traits;
  return decl;
}

}  // namespace qz::actions
