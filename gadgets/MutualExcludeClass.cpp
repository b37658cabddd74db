// MutualExclude: a column of rows of which exactly one is marked, like
// radio buttons. Each row is a mark, a gap, the choice's object and a
// weighted space. In a box Tab stops at each row: a dotted ring round its
// mark and choice shows the row reached, and Space marks it.
#include <algorithm>
#include <utility>

#include "gadgets/focus_ring.h"
#include "gadgets/qz_choice.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_input_event.h"
#include "gadgets/qz_widgets.h"
#include "objects/qz_class_kit.h"
#include "objects/qz_notify.h"
#include "platform/windows.h"

namespace {

struct MutualExcludeObject {
  Qz_Object header;
  Qz_Object* marked = nullptr;   // the marked row
  Qz_Object* focused = nullptr;  // the row Tab reached
};

MutualExcludeObject* asColumn(Qz_Object* o) { return reinterpret_cast<MutualExcludeObject*>(o); }
Qz_Object* markOf(Qz_Object* row) { return reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupFirst)); }

void showMark(Qz_Object* row, uint32_t shape) {
  Qz_Object* mark = markOf(row);
  Qz_DoMethod(mark, kVectorImageSetKind, shape);
  Qz_DoMethod(mark, kRootDraw);
}

QzWord markRow(MutualExcludeObject* m, Qz_Object* row) {
  Qz_Object* self = &m->header;
  if (row == nullptr) return 0;
  if (m->marked != nullptr && m->marked != row) showMark(m->marked, kMarkRadioOff);
  m->marked = row;
  showMark(row, kMarkRadioOn);
  const QzWord index = Qz_DoMethod(self->super, kGroupIndexOf, row);
  Qz_DoNotify(self, kMutualExcludeMark, index);
  return index;
}

QzWord addChoice(MutualExcludeObject* m, QzWord object) {
  if (object == 0) return 0;
  // Weight 0: a row keeps its own height however tall the column is.
  Qz_Object* row = Qz_CreateObject("Group", kGroupSetMode, 2, kRootSetWeight, 0);
  Qz_Object* mark = Qz_CreateObject("VectorImage", kVectorImageSetKind, kMarkRadioOff, kFixWidth, 14, kFixHeight, 14);
  Qz_Object* gap = Qz_CreateObject("Space", kFixWidth, 4);
  Qz_Object* filler = Qz_CreateObject("Space");
  if (row == nullptr || mark == nullptr || gap == nullptr || filler == nullptr) {
    for (Qz_Object* o : {row, mark, gap, filler}) Qz_DisposeObject(o);
    return 0;
  }
  for (QzWord part : {QzWord(mark), QzWord(gap), object, QzWord(filler)}) Qz_DoMethod(row, kGroupAddTail, part);
  return Qz_DoMethod(m->header.super, kGroupAddTail, row);
}

Qz_Object* rowAt(MutualExcludeObject* m, uint32_t index) {
  return index == kMutualExcludeNoRow ? nullptr
                                      : reinterpret_cast<Qz_Object*>(Qz_DoMethod(m->header.super, kGroupMemberAt, index));
}

// The ring goes round the row's mark and choice, not the space after them.
void drawRing(Qz_Object* row) {
  Qz_LayoutBox ring = Qz_RootInstance(row)->box;
  Qz_Object* choice = reinterpret_cast<Qz_Object*>(Qz_DoMethod(row, kGroupNext, Qz_DoMethod(row, kGroupNext, markOf(row))));
  if (const Qz_RootObject* c = choice ? Qz_RootInstance(choice) : nullptr)
    ring.width = int16_t(std::min<int32_t>(ring.width, c->box.left + c->box.width + 2 - ring.left));
  qz::gadgets::drawFocusRing(row, ring, 0);
}

void setFocused(MutualExcludeObject* m, Qz_Object* row) {
  if (row == m->focused) return;
  Qz_Object* left = std::exchange(m->focused, row);
  if (left) qz::gadgets::redrawOverBackground(left);
  if (row) drawRing(row);
}

QzWord draw(MutualExcludeObject* m, const QzWord* args) {
  const QzWord drawn = Qz_DoMethodA(m->header.super, kRootDraw, args);
  if (m->focused) drawRing(m->focused);
  return drawn;
}

// A press on a row that is not marked yet marks it, as Space does on the
// row with the ring; a press anywhere takes the ring away.
QzWord handleInput(MutualExcludeObject* m, const QzWord* args) {
  Qz_Object* self = &m->header;
  const auto* e = reinterpret_cast<const Qz_InputEvent*>(args[0]);
  if (e && e->cls == IDCMP_VANILLAKEY && e->code == ' ' && m->focused && !Qz_DoMethod(self, kRootDisableCount)) {
    if (m->focused != m->marked) markRow(m, m->focused);
    return 1;
  }
  if (e && e->cls == IDCMP_MOUSEBUTTONS && e->code == SELECTDOWN) setFocused(m, nullptr);
  if (e == nullptr || e->cls != IDCMP_MOUSEBUTTONS || e->code != SELECTDOWN ||
      Qz_IsCoordOverObject(self, e->mouseX, e->mouseY) == 0) {
    return Qz_DoMethodA(self->super, kRootHandleIDCMP, args);
  }
  for (auto* row = reinterpret_cast<Qz_Object*>(Qz_DoMethod(self->super, kGroupFirst)); row != nullptr;
       row = reinterpret_cast<Qz_Object*>(Qz_DoMethod(self->super, kGroupNext, row))) {
    if (Qz_IsCoordOverObject(row, e->mouseX, e->mouseY) == 0) continue;
    if (row != m->marked) markRow(m, row);
    break;
  }
  return 1;
}

QzWord columnDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  MutualExcludeObject* m = asColumn(object);
  switch (id) {
    case kGroupAddTail: return addChoice(m, args[0]);
    case kMutualExcludeMark:
      return markRow(m, reinterpret_cast<Qz_Object*>(Qz_DoMethod(object->super, kGroupMemberAt, args[0])));
    case kMutualExcludeGetMarked:
      return m->marked != nullptr ? Qz_DoMethod(object->super, kGroupIndexOf, m->marked) : 0;
    case kMutualExcludeSetFocused: setFocused(m, rowAt(m, uint32_t(args[0]))); return 0;
    case kMutualExcludeGetFocused:
      return m->focused ? Qz_DoMethod(object->super, kGroupIndexOf, m->focused) : kMutualExcludeNoRow;
    case kGroupRemove:
      if (args[0] == reinterpret_cast<QzWord>(m->marked)) m->marked = nullptr;
      if (args[0] == reinterpret_cast<QzWord>(m->focused)) m->focused = nullptr;
      return Qz_DoMethodA(object->super, id, args);
    case kRootDraw: return draw(m, args);
    case kRootHandleIDCMP: return handleInput(m, args);
    default: return qz::kit::inherited(object, id, args);
  }
}

const TagItem kColumnSuperTags[] = {{kGroupSetMode, 1}, {TAG_DONE, 0}};

const qz::kit::ClassDecl kMutualExcludeClass = {
    .name = "MutualExclude", .superName = "Group", .classId = kMutualExcludeClassId,
    .instance = qz::kit::instanceOf<MutualExcludeObject>(), .handler = columnDispatch,
    .superTags = kColumnSuperTags, .notice = "Radio column"};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitMutualExcludeClass(Qz_GlobalData*) { return qz::kit::addClass(kMutualExcludeClass); }
QZ_EXPORT void Qz_CleanupMutualExcludeClass(void) { qz::kit::removeClass(kMutualExcludeClass); }
QZ_EXTERN_C_END
