#include "gadgets/box_keys.h"

#include "gadgets/qz_group.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "objects/qz_notify.h"

namespace qz::gadgets {
namespace {

constexpr QzWord kReturnKey = 13;
constexpr QzWord kEscapeKey = 27;

// Escape does what the close box does: it reports the same notification.
void closeAsTheCloseBox(QzWord window, Qz_Object*, uint32_t, const QzWord*) {
  Qz_DoNotify(reinterpret_cast<Qz_Object*>(window), kWindowClose, 1);
}

}  // namespace

bool setAnswerButtons(Qz_Object* window, Qz_Object* defaultButton, Qz_Object* cancelButton) {
  if (defaultButton) Qz_DoMethod(defaultButton, kButtonSetKey, kReturnKey);
  if (cancelButton) {
    Qz_DoMethod(cancelButton, kButtonSetKey, kEscapeKey);
    return true;
  }
  if (!window) return false;
  // A button with no face and no frame takes no room and no clicks; it only answers the key.
  Qz_Object* escape = Qz_CreateObject("Button", kRootSetWeight, 0, kGroupSetFrame, 0, kGroupSetSelectedFrame, 0,
                                      kButtonSetKey, kEscapeKey);
  if (!escape) return false;
  Qz_DoMethod(window, kGroupAddTail, escape);
  Qz_AddCallBackNotify(escape, kButtonPressed, kNotifyAnyValue, closeAsTheCloseBox, reinterpret_cast<QzWord>(window));
  return true;
}

}  // namespace qz::gadgets
