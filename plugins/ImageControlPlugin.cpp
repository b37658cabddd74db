// ImageControlPlugin: the panel that picks the active image, its current
// layer and the layer's alpha and secondary images, with pop-up menus of the
// image and layer commands. It also wires the main menu: the global keys,
// the screen's menu notification, and the switch between the bar for no
// image and the full bar.
#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "app/icon_geometry.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/waiting_documents.h"
#include "app/menu_commands.h"
#include "app/qz_image_icon.h"
#include "gadgets/qz_group.h"
#include "gadgets/qz_popups.h"
#include "gadgets/qz_screen.h"
#include "gadgets/qz_widgets.h"
#include "gadgets/qz_window.h"
#include "image/image_shell.h"
#include "image/qz_image.h"
#include "objects/async_methods.h"
#include "objects/object_services.h"
#include "objects/qz_class_kit.h"
#include "objects/qz_notify.h"
#include "objects/qz_root.h"
#include "plugins/plugin_family.h"

namespace {

using qz::app::MenuSelector;

constexpr uint32_t kImageControlClassId = 0x3E80003;
constexpr uint32_t kTitleText = 184;
constexpr uint32_t kMenuCommand = 0x4601CC;
constexpr uint32_t kIconSetImage = 0x19000A;
constexpr uint32_t kLayerChanged = 0x1000B4;
constexpr uint32_t kSecondarySet = 0x100226;
constexpr uint32_t kAlphaSet = 0x100230;
constexpr uint32_t kShowImage = 0x1002EE;
constexpr uint32_t kAnswersStore = 0x10154;
constexpr QzWord kCtrl = 123456;  // the global-key qualifier word for Ctrl
// The size of one icon entry in the alpha and secondary choosers: it sets their column count, and
// the "none" button is fixed at 62 by 46, two pixels smaller.
constexpr int32_t kIconWidth = 64, kIconHeight = 48;
constexpr uint32_t kNoneText = 78;

// The seven keys the menu labels promise, plus Ctrl+S and Ctrl+C.
struct GlobalKey {
  uint32_t code;
  QzWord qualifier;
  uint16_t command;
};
// SetUp registers each entry as a global shortcut that sends kMenuCommand with the entry's command
// as argument, and Qz__Dispatch passes that command on to MenuFunc under the image selector; an
// entry with qualifier 0 fires without Ctrl.
constexpr GlobalKey kGlobalKeys[] = {{'n', kCtrl, 60},  {'o', kCtrl, 51},  {'b', kCtrl, 139},
                                     {112, 0, 124},     {'p', kCtrl, 57},  {'z', kCtrl, 135},
                                     {'v', kCtrl, 138}, {'s', kCtrl, 52},  {'c', kCtrl, 137}};

// The panel's instance data. Qz__MakePanel fills the object pointers, and each stays null when its
// creation fails. The notify callbacks get this struct's address as their user word and cast it
// back.
struct Qz_ImageControlObject {
  Qz_Object header{};
  // Only the two flags are read and written under it; the enable, disable and draw calls that
  // follow a change run after it is released.
  std::mutex stateMutex;  // the two state flags
  Qz_Object* layerIcon = nullptr;
  Qz_Object* secondaryIcon = nullptr;
  Qz_Object* alphaIcon = nullptr;
  Qz_Object* imageChooser = nullptr;
  Qz_Object* layerChooser = nullptr;
  Qz_Object* alphaChooser = nullptr;
  Qz_Object* secondaryChooser = nullptr;
  Qz_Object* layerMenu = nullptr;
  Qz_Object* imageMenu = nullptr;
  Qz_Object* alphaMenu = nullptr;
  Qz_Object* secondaryMenu = nullptr;
  bool noImage = false;
  bool layerGadgetsDisabled = false;
  // The global shortcuts that SetUp added, kept so that TearDown can remove them.
  std::vector<Qz_ShortcutKey*> keys;
  // Notify handles on the application image, kept so that TearDown can remove them.
  std::vector<QzWord> appNotifies;
  // Texts of the open chooser's entries (labels keep the pointer).
  std::deque<std::string> labels;
};

Qz_ImageControlObject* Qz__Self(Qz_Object* o) { return qz::kit::self<Qz_ImageControlObject>(o); }
Qz_Object* asObject(QzWord w) { return reinterpret_cast<Qz_Object*>(w); }
const char* text(uint32_t n) { return qz::plugins::catalogueText(n); }
// Looked up on every call rather than cached, so the entries built and the icon updates all follow
// the same class lookup.
bool hasIcons() { return Qz_FindClassFromName("ImageIcon") != nullptr; }

// ---- menus ------------------------------------------------------------------------------

Qz_Object* menuItem(uint16_t id) {
  const qz::app::MenuCommand* c = qz::app::findMenuCommand(id);
  // An id with no known command gets an empty text. An item whose command is unavailable at
  // creation is disabled, and nothing here enables it later.
  Qz_Object* item = Qz_CreateObject("MenuItem", kMenuItemSetText, c ? qz::app::menuText(*c) : "", kRootSetUserData, id);
  if (item && !qz::app::menuCommandAvailable(id)) Qz_DoMethod(item, kRootDisable);
  return item;
}

// Items are added in the order of ids, under a catalogue title; it returns null when the sub-menu
// itself cannot be made.
Qz_Object* subMenu(uint32_t title, std::initializer_list<uint16_t> ids) {
  Qz_Object* sub = Qz_CreateObject("MenuItem", kMenuItemSetText, text(title));
  if (!sub) return nullptr;
  for (uint16_t id : ids) Qz_DoMethod(sub, kGroupAddTail, menuItem(id));
  return sub;
}

Qz_Object* spacer() { return Qz_CreateObject("Space", kFixHeight, 4); }

// A null item is skipped, so one failed creation leaves the rest of the menu in place.
void addAll(Qz_Object* menu, std::initializer_list<Qz_Object*> items) {
  for (Qz_Object* i : items)
    if (i) Qz_DoMethod(menu, kGroupAddTail, i);
}

Qz_Object* makeMenu(uint32_t title) { return Qz_CreateObject("Menu", kMenuSetTitle, text(title)); }

Qz_Object* imageMenu() {
  Qz_Object* m = makeMenu(0);
  if (!m) return nullptr;
  addAll(m, {subMenu(215, {89, 91, 90}), subMenu(246, {95, 96, 97, 98}), subMenu(220, {78, 79, 80}), menuItem(112),
             menuItem(100), menuItem(133), spacer(), menuItem(85), menuItem(86), menuItem(87), spacer(),
             menuItem(65)});
  return m;
}

Qz_Object* layerMenu() {
  Qz_Object* m = makeMenu(1);
  if (!m) return nullptr;
  addAll(m, {subMenu(186, {73, 74}), spacer(), subMenu(215, {92, 94, 93}), spacer(),
             subMenu(198, {115, 116, 117, 118}), subMenu(203, {76, 77}), spacer(), menuItem(119), menuItem(120),
             menuItem(114), spacer(), menuItem(81), menuItem(113), spacer(), menuItem(101), menuItem(102), spacer(),
             menuItem(88), spacer(), menuItem(75)});
  return m;
}

// Lays out new, open and save, then a spacer, then close. Qz__MakePanel passes 108–111 for the
// alpha menu and 106, 104, 105, 107 for the secondary one.
Qz_Object* attachedMenu(uint32_t title, uint16_t newId, uint16_t openId, uint16_t saveId, uint16_t closeId) {
  Qz_Object* m = makeMenu(title);
  if (!m) return nullptr;
  addAll(m, {menuItem(newId), menuItem(openId), menuItem(saveId), spacer(), menuItem(closeId)});
  return m;
}

// A pick in one of the panel's menus: the item's id is the command.
void Qz__MenuPicked(QzWord selector, Qz_Object*, uint32_t, const QzWord* words) {
  // words[0] is the picked item. The selector is the user word that SetUp gave this menu's notify,
  // so MenuFunc can tell which of the four menus was picked.
  Qz_Object* item = words ? asObject(words[0]) : nullptr;
  qz::app::MenuFunc(selector, item, kPopUpChosen, nullptr);
}

// ---- choosers ----------------------------------------------------------------------------

// An entry showing the image: its icon, or its name where icons are not built.
Qz_Object* imageEntry(Qz_ImageControlObject* self, const char* kind, Qz_Image* image, const std::string& name) {
  // The image pointer becomes the entry's user data; pickedId reads it back when the entry is
  // chosen.
  Qz_Object* entry = Qz_CreateObject(kind, kRootSetUserData, image);
  if (!entry) return nullptr;
  // The name is stored before the Text is made because the Text keeps only the pointer. A deque
  // keeps earlier elements in place on push_back, so the pointers handed out before stay valid
  // until closeChooser clears it.
  if (!hasIcons()) self->labels.push_back(name);
  Qz_Object* face = hasIcons() ? Qz_CreateObject("ImageIcon", kIconSetImage, image)
                               : Qz_CreateObject("Text", kRootSetLabel, self->labels.back().c_str());
  if (face) Qz_DoMethod(entry, kGroupAddTail, face);
  return entry;
}

// The name is the part after the last '/': "/pics/cat.png" gives "cat.png". An image with no name
// uses its one-based position, so index 2 gives "Image 3".
std::string nameOf(Qz_Image* image, int index) {
  if (image->name && image->name[0]) {
    const std::string path = image->name;
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  return "Image " + std::to_string(index + 1);
}

// The entry's id: the released-over object may be the face inside the button.
QzWord pickedId(Qz_Object* picked) {
  // It walks up from the released-over object until one carries a nonzero user data, which is the
  // entry's image or layer pointer. It returns 0 when no ancestor carries one.
  for (Qz_Object* o = picked; o; o = Qz_GetParentObject(o))
    if (QzWord id = Qz_DoMethod(o, kRootGetUserData)) return id;
  return 0;
}

void fillSlot(const QzWord* words, Qz_Object* contents) {
  // words[0] is where the pop-up takes its contents. With no slot given, the contents built are
  // disposed instead.
  if (auto** slot = reinterpret_cast<Qz_Object**>(words ? words[0] : 0)) *slot = contents;
  else Qz_DisposeObject(contents);
}

// A chooser's pop-up closed: its contents go, and their texts with them.
void closeChooser(Qz_ImageControlObject* self, const QzWord* words) {
  // words[0] holds the contents that were shown. The stored texts are cleared only after those
  // contents are disposed, because their Text objects point into them.
  Qz_DisposeObject(asObject(words[0]));
  self->labels.clear();
}

// One handler serves all three pop-up events. Closing frees the list and picking shows the chosen
// image; any other method, which is opening, builds one button per open document.
void Qz__ImageChooser(QzWord user, Qz_Object*, uint32_t method, const QzWord* words) {
  auto* self = reinterpret_cast<Qz_ImageControlObject*>(user);
  if (method == kPopUpClosed) {
    closeChooser(self, words);
    return;
  }
  if (method == kPopUpChosen) {
    // The user data of the picked entry is the image object, and kShowImage is sent to it
    // asynchronously.
    if (QzWord image = pickedId(asObject(words[0]))) Qz_DoAsyncMethod(asObject(image), kShowImage);
    return;
  }
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_Object* group = Qz_CreateObject("Group", kGroupSetMode, 1);
  int index = 0;
  // The document list is walked under the image base's semaphore. The index counts every document,
  // the application image too, even though that image gets no entry.
  ObtainSemaphore(&base->semaphore);
  for (Node* n = base->documents.lh_Head; group && n && n->ln_Succ; n = n->ln_Succ, ++index) {
    Qz_Image* image = reinterpret_cast<Qz_ImageNode*>(n)->image;
    if (image != base->applicationImage)
      Qz_DoMethod(group, kGroupAddTail, imageEntry(self, "Button", image, nameOf(image, index)));
  }
  ReleaseSemaphore(&base->semaphore);
  // A group that ends up with no first child is disposed, so the pop-up gets a null slot rather
  // than an empty list.
  if (group && !Qz_DoMethod(group, kGroupFirst)) {
    Qz_DisposeObject(group);
    group = nullptr;
  }
  fillSlot(words, group);
}

// The ImagePopUp's pick: the image is announced as selected.
void Qz__ImagePicked(QzWord, Qz_Object*, uint32_t, const QzWord* words) {
  if (Qz_Object* image = words ? asObject(words[0]) : nullptr) Qz_DoAsyncMethod(image, kShowImage);
}

void Qz__LayerChooser(QzWord user, Qz_Object*, uint32_t method, const QzWord* words) {
  auto* self = reinterpret_cast<Qz_ImageControlObject*>(user);
  if (method == kPopUpClosed) {
    closeChooser(self, words);
    return;
  }
  // The active image stays read-locked while its layer list is read. On a pick it is unlocked
  // before kLayerChanged is sent to the layer's parent.
  Qz_Image* image = Qz_LockActiveImageA(kQzLockRead, nullptr);
  if (method == kPopUpChosen) {
    auto* layer = reinterpret_cast<Qz_Image*>(pickedId(asObject(words[0])));
    Qz_Image* owner = layer ? layer->parent : nullptr;
    Qz_UnlockImageA(image, kQzLockRead, nullptr);
    if (owner) Qz_DoMethod(&owner->object, kLayerChanged, layer);
    return;
  }
  Qz_Object* group = nullptr;
  if (image && image->activeLayer) {
    group = Qz_CreateObject("Group", kGroupSetMode, 2);
    int index = 0;
    for (Node* n = image->layers.lh_Head; group && n && n->ln_Succ; n = n->ln_Succ, ++index) {
      Qz_Image* layer = reinterpret_cast<Qz_ImageNode*>(n)->image;
      // The active layer's entry is a plain Group, not a Button, so it shows among the layers
      // without being one of the buttons to press.
      const char* kind = layer == image->activeLayer ? "Group" : "Button";
      Qz_DoMethod(group, kGroupAddTail, imageEntry(self, kind, layer, "Layer " + std::to_string(index + 1)));
    }
  }
  Qz_UnlockImageA(image, kQzLockRead, nullptr);
  fillSlot(words, group);
}

// The alpha (method 0x100230) and secondary (0x100226) choosers.
void attachedChooser(Qz_ImageControlObject* self, uint32_t attachMethod, uint32_t method, const QzWord* words) {
  if (method == kPopUpClosed) {
    closeChooser(self, words);
    return;
  }
  // With no active layer, opening gets a null slot, while a pick or any other method only releases
  // the lock.
  Qz_Image* image = Qz_LockActiveImageA(kQzLockRead, nullptr);
  Qz_Image* layer = image ? image->activeLayer : nullptr;
  if (!layer) {
    Qz_UnlockImageA(image, kQzLockRead, nullptr);
    if (method == kPopUpOpening) fillSlot(words, nullptr);
    return;
  }
  if (method == kPopUpChosen) {
    const QzWord picked = pickedId(asObject(words[0]));
    // The "none" entry carries the layer itself: it detaches.
    Qz_DoMethod(&layer->object, attachMethod, picked == qz::toWord(layer) ? 0 : picked);
    Qz_UnlockImageA(image, kQzLockRead, nullptr);
    return;
  }
  Qz_ImageBase* base = Qz_GetImageBase();
  // The images offered are the open documents other than the one already attached, the active
  // image and the application image. The one extra place in count is for the "none" button, which
  // appears only when an image is attached.
  Qz_Image* attached = attachMethod == kAlphaSet ? layer->firstSource : layer->secondSource;
  std::vector<Qz_Image*> others;
  ObtainSemaphore(&base->semaphore);
  for (Node* n = base->documents.lh_Head; n && n->ln_Succ; n = n->ln_Succ) {
    Qz_Image* other = reinterpret_cast<Qz_ImageNode*>(n)->image;
    if (other != attached && other != image && other != base->applicationImage) others.push_back(other);
  }
  ReleaseSemaphore(&base->semaphore);
  const int32_t count = int32_t(others.size()) + (attached ? 1 : 0);
  // Without a screen, a width of 1024 is assumed. With a 200-pixel panel window, the room passed
  // on is 1024 − 60 − 200 = 764 pixels for 64-pixel icons.
  const int32_t screenWidth = base->screen ? int32_t(Qz_DoMethod(base->screen, kScreenGetWidth)) : 1024;
  const int32_t panelWidth = base->panelWindow ? int32_t(Qz_DoMethod(base->panelWindow, kWindowGetW)) : 0;
  // The room beside the panel window; a screen too narrow for one icon still gets one column.
  const int32_t columns = std::max(1, qz::app::popUpRowLength(count, screenWidth - 60 - panelWidth, kIconWidth));
  Qz_Object* group = count > 0 ? Qz_CreateObject("Group", kGroupSetMode, 1) : nullptr;
  Qz_Object* row = nullptr;
  int32_t position = 0;
  // A new row starts whenever position wraps to 0. With 3 columns, entries 0–2 fill the first row
  // and entry 3 starts the second; a null entry takes no place.
  auto place = [&](Qz_Object* entry) {
    if (!entry) return;
    if (position == 0) {
      row = Qz_CreateObject("Group", kGroupSetMode, 2);
      Qz_DoMethod(group, kGroupAddTail, row);
    }
    Qz_DoMethod(row, kGroupAddTail, entry);
    position = (position + 1) % columns;
  };
  if (group && attached) {
    // The padded label is kept in labels because the Text inside the button holds only its
    // pointer.
    self->labels.push_back(std::string("\n  ") + text(kNoneText) + "  \n");
    place(Qz_CreateObject("Button", kRootSetUserData, layer, kFixWidth, kIconWidth - 2, kFixHeight, kIconHeight - 2,
                          kGroupAddTail, Qz_CreateObject("Text", kRootSetLabel, self->labels.back().c_str())));
  }
  int index = 0;
  for (Qz_Image* other : others)
    if (group) place(imageEntry(self, "Button", other, nameOf(other, index++)));
  // The lock is held until the entries are built because attached and the layer's user data come
  // from the locked image.
  Qz_UnlockImageA(image, kQzLockRead, nullptr);
  fillSlot(words, group);
}

// Alpha and secondary differ only in the attach method, which also selects firstSource or
// secondSource as the image now attached.
void Qz__AlphaChooser(QzWord user, Qz_Object*, uint32_t method, const QzWord* words) {
  attachedChooser(reinterpret_cast<Qz_ImageControlObject*>(user), kAlphaSet, method, words);
}
void Qz__SecondaryChooser(QzWord user, Qz_Object*, uint32_t method, const QzWord* words) {
  attachedChooser(reinterpret_cast<Qz_ImageControlObject*>(user), kSecondarySet, method, words);
}

// A chooser's pop-up: its face (an icon, else a label) and an arrow.
Qz_Object* chooser(Qz_Object** icon, uint32_t tip) {
  // The face is handed back through icon so that later layer changes can set its image. Without
  // the ImageIcon class it is a Text with the tip, and the hasIcons checks then skip the icon
  // updates.
  Qz_Object* popUp = Qz_CreateObject("PopUp", kRootSetToolTip, text(tip));
  if (!popUp) return nullptr;
  *icon = hasIcons() ? Qz_CreateObject("ImageIcon") : Qz_CreateObject("Text", kRootSetLabel, text(tip));
  if (*icon) Qz_DoMethod(popUp, kGroupAddTail, *icon);
  return popUp;
}

// ---- states -------------------------------------------------------------------------------

void sendAll(std::initializer_list<Qz_Object*> objects, uint32_t method) {
  for (Qz_Object* o : objects)
    if (o) Qz_DoMethod(o, method);
}

// The flag records disabled, so the two being unequal means the state already matches. For
// example, enabled true with the flag false returns at once. Otherwise the six layer objects are
// switched and the panel redrawn.
void setLayerGadgets(Qz_ImageControlObject* self, bool enabled) {
  {
    std::lock_guard<std::mutex> lock(self->stateMutex);
    if (self->layerGadgetsDisabled != enabled) return;
    self->layerGadgetsDisabled = !enabled;
  }
  sendAll({self->layerChooser, self->layerMenu, self->alphaMenu, self->alphaChooser, self->secondaryMenu,
           self->secondaryChooser},
          enabled ? kRootEnable : kRootDisable);
  Qz_DoMethod(&self->header, kRootDraw);
}

// It does nothing when the no-image state is already set. It also disables the layer gadgets,
// which imageState does not turn back on; Qz__LayerSelected does that.
void noImageState(Qz_ImageControlObject* self) {
  {
    std::lock_guard<std::mutex> lock(self->stateMutex);
    if (self->noImage) return;
    self->noImage = true;
  }
  sendAll({self->imageMenu, self->imageChooser}, kRootDisable);
  sendAll({self->imageMenu, self->imageChooser}, kRootDraw);
  qz::app::setNoImageMenus();
  setLayerGadgets(self, false);
}

void imageState(Qz_ImageControlObject* self) {
  {
    std::lock_guard<std::mutex> lock(self->stateMutex);
    if (!self->noImage) return;
    self->noImage = false;
  }
  // Enabling comes before drawing so that the redraw shows the new state, and the main menu then
  // switches to the full bar.
  sendAll({self->imageMenu, self->imageChooser}, kRootEnable);
  sendAll({self->imageMenu, self->imageChooser}, kRootDraw);
  qz::app::setImageMenus();
}

void Qz__ImageSelected(QzWord user, Qz_Object*, uint32_t, const QzWord*) {
  auto* self = reinterpret_cast<Qz_ImageControlObject*>(user);
  Qz_Image* image = Qz_LockActiveImageA(kQzLockRead, nullptr);
  // Only an ImagePopUp is told the image, which may be null; a plain PopUp builds its list when it
  // opens.
  if (Qz_GetObjectClassID(self->imageChooser) == kImagePopUpClassId)
    Qz_DoMethod(self->imageChooser, kImagePopUpSetImage, image);
  // The lock is released only on the path where an image was returned.
  if (!image) {
    noImageState(self);
    return;
  }
  imageState(self);
  Qz_UnlockImageA(image, kQzLockRead, nullptr);
}

// With no active image, the three icons are cleared and the layer gadgets disabled. Otherwise the
// layer and view menu items are relabelled from the layer's visibility and the view window's
// state, the icons are set to the layer and its two sources, and the gadgets are enabled.
void Qz__LayerSelected(QzWord user, Qz_Object*, uint32_t, const QzWord*) {
  auto* self = reinterpret_cast<Qz_ImageControlObject*>(user);
  Qz_Image* image = Qz_LockActiveImageA(kQzLockRead, nullptr);
  if (!image) {
    for (Qz_Object* icon : {self->layerIcon, self->alphaIcon, self->secondaryIcon})
      if (icon && hasIcons()) Qz_DoMethod(icon, kIconSetImage, 0);
    setLayerGadgets(self, false);
    return;
  }
  Qz_Image* layer = image->activeLayer;
  if (layer) qz::app::relabelLayerItem(layer->visible != 0);
  if (Qz_Object* view = Qz_CurrentViewOf(image))
    qz::app::relabelViewItem(Qz_DoMethod(view, kQzViewWindowShown) != 0);
  if (hasIcons()) {
    Qz_DoMethod(self->layerIcon, kIconSetImage, layer);
    Qz_DoMethod(self->alphaIcon, kIconSetImage, layer ? layer->firstSource : nullptr);
    Qz_DoMethod(self->secondaryIcon, kIconSetImage, layer ? layer->secondSource : nullptr);
  }
  setLayerGadgets(self, true);
  Qz_UnlockImageA(image, kQzLockRead, nullptr);
}

// An alpha or secondary image was set: (layer, image) follow the notification.
void Qz__AttachedSet(QzWord user, Qz_Object*, uint32_t method, const QzWord* words) {
  auto* self = reinterpret_cast<Qz_ImageControlObject*>(user);
  Qz_Object* icon = method == kAlphaSet ? self->alphaIcon : self->secondaryIcon;
  // Nothing changes when there are no icons, when the icon is missing, or when no words came with
  // the notification.
  if (icon && hasIcons() && words) Qz_DoMethod(icon, kIconSetImage, words[1]);
}

// ---- the screen's menu notification and the first draw ------------------------------------------

// The first draw of the program puts the menus in step with the images
// (none, at a start) and opens the command line's document.
void firstDraw(Qz_ImageControlObject* self) {
  // It returns at once unless firstPanelDraw reports that this is the first panel draw.
  if (!qz::app::firstPanelDraw()) return;
  {
    std::lock_guard<std::mutex> lock(self->stateMutex);
    // Clearing the flag forces the switch: with no image active at start, noImageState would
    // otherwise return early and never set the no-image menus.
    self->noImage = false;  // so the switch below runs
  }
  // Both handlers ignore their object and words, so they are called directly with nulls to bring
  // the panel into step.
  Qz__ImageSelected(reinterpret_cast<QzWord>(self), nullptr, 0, nullptr);
  Qz__LayerSelected(reinterpret_cast<QzWord>(self), nullptr, 0, nullptr);
  const std::string document = qz::app::takePendingDocument();
  // The command line's document is opened later, and only when there is one.
  if (!document.empty()) qz::app::openDocumentLater(document);
}

// ---- the class ----------------------------------------------------------------------------

Qz_Object* Qz__MakePanel(Qz_Object* object) {
  // It builds the four menus and the four choosers and lays them out in menu-then-chooser pairs
  // inside one group, which makePanel wraps with the title and tab image. A menu or chooser that
  // failed to be created is left out of the group.
  Qz_ImageControlObject* self = Qz__Self(object);
  self->imageMenu = imageMenu();
  self->layerMenu = layerMenu();
  self->alphaMenu = attachedMenu(4, 108, 109, 110, 111);
  self->secondaryMenu = attachedMenu(6, 106, 104, 105, 107);
  // The image chooser is an ImagePopUp over the open images where the build has one.
  Qz_ImageBase* base = Qz_GetImageBase();
  // An ImagePopUp gets the base's semaphore so it can walk the documents itself. The fallback
  // PopUp shows a fixed label and is filled by Qz__ImageChooser when it opens.
  self->imageChooser = Qz_FindClassFromName("ImagePopUp")
                           ? Qz_CreateObject("ImagePopUp", kImagePopUpSetSemaphore, &base->semaphore,
                                             kImagePopUpSetEnabled, 1, kRootSetToolTip, text(408))
                           : Qz_CreateObject("PopUp", kRootSetToolTip, text(408), kGroupAddTail,
                                             Qz_CreateObject("Text", kRootSetLabel, text(408)));
  self->layerChooser = chooser(&self->layerIcon, 409);
  self->alphaChooser = chooser(&self->alphaIcon, 410);
  self->secondaryChooser = chooser(&self->secondaryIcon, 411);
  Qz_Object* content = Qz_CreateObject("Group", kGroupSetMode, 1);
  if (content)
    addAll(content, {self->imageMenu, self->imageChooser, self->layerMenu, self->layerChooser, self->alphaMenu,
                     self->alphaChooser, self->secondaryMenu, self->secondaryChooser});
  return qz::plugins::makePanel({text(kTitleText), text(kTitleText), "Data/Images/Tabs/ImageControl256"}, content);
}

bool Qz__SetUp(Qz_Object* object) {
  Qz_ImageControlObject* self = Qz__Self(object);
  const QzWord me = reinterpret_cast<QzWord>(self);
  const std::pair<Qz_Object*, MenuSelector> menus[] = {{self->imageMenu, qz::app::kSelectImage},
                                                       {self->layerMenu, qz::app::kSelectLayer},
                                                       {self->alphaMenu, qz::app::kSelectAlpha},
                                                       {self->secondaryMenu, qz::app::kSelectSecondary}};
  for (const auto& [menu, selector] : menus)
    if (menu) Qz_AddCallBackNotify(menu, kPopUpChosen, kNotifyAnyValue, Qz__MenuPicked, selector);
  const bool imagePopUp = Qz_GetObjectClassID(self->imageChooser) == kImagePopUpClassId;
  // An ImagePopUp reports picks through its own notification, so it is left out of the generic
  // chooser callbacks below.
  if (imagePopUp) Qz_AddCallBackNotify(self->imageChooser, kImagePopUpChosen, kNotifyAnyValue, Qz__ImagePicked, me);
  const std::pair<Qz_Object*, Qz_NotifyCallBack> choosers[] = {{imagePopUp ? nullptr : self->imageChooser,
                                                                Qz__ImageChooser},
                                                               {self->layerChooser, Qz__LayerChooser},
                                                               {self->alphaChooser, Qz__AlphaChooser},
                                                               {self->secondaryChooser, Qz__SecondaryChooser}};
  for (const auto& [popUp, callback] : choosers) {
    if (!popUp) continue;
    // Each chooser gets opening, chosen and closed, with the panel's address as user word; the
    // three handlers tell these apart by their method argument.
    for (uint32_t method : {kPopUpOpening, kPopUpChosen, kPopUpClosed})
      Qz_AddCallBackNotify(popUp, method, kNotifyAnyValue, callback, me);
  }
  // These follow the application image's notifications about the active image, its layer and the
  // attached images. They are added only when that image exists, and their handles are kept for
  // TearDown.
  if (Qz_Image* app = Qz_GetImageBase()->applicationImage) {
    Qz_Object* a = &app->object;
    self->appNotifies = {Qz_AddCallBackNotify(a, kQzAppMakeActiveImage, kNotifyAnyValue, Qz__ImageSelected, me),
                         Qz_AddCallBackNotify(a, kLayerChanged, kNotifyAnyValue, Qz__LayerSelected, me),
                         Qz_AddCallBackNotify(a, kSecondarySet, kNotifyAnyValue, Qz__AttachedSet, me),
                         Qz_AddCallBackNotify(a, kAlphaSet, kNotifyAnyValue, Qz__AttachedSet, me)};
  }
  // A shortcut that fails to register is skipped, so keys holds only the ones to remove.
  for (const GlobalKey& k : kGlobalKeys)
    if (Qz_ShortcutKey* key = Qz_AddGlobalShortcutKey(k.code, k.qualifier, 0, object, 2, kMenuCommand, k.command))
      self->keys.push_back(key);
  qz::app::registerImageControlPanel(true);
  return true;
}

void Qz__TearDown(Qz_Object* object) {
  Qz_ImageControlObject* self = Qz__Self(object);
  for (Qz_ShortcutKey* key : self->keys) Qz_RemoveGlobalShortcutKey(key);
  self->keys.clear();
  // Notifies are removed only while the application image exists, and the list is cleared either
  // way.
  if (Qz_Image* app = Qz_GetImageBase()->applicationImage)
    for (QzWord n : self->appNotifies) Qz_RemoveNotify(&app->object, n);
  self->appNotifies.clear();
  qz::app::registerImageControlPanel(false);
}

QzWord Qz__Dispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  // Called for every method the class receives, before it is dispatched.
  qz::app::registerScreenMenuFunc();
  switch (id) {
    // The first-draw work runs before the inherited draw, so the panel is drawn in its updated
    // state.
    case kRootDraw: firstDraw(Qz__Self(object)); return qz::kit::inherited(object, id, args);
    case kAnswersStore: return 1;
    case kMenuCommand:
      // A global shortcut arrives here with its command in args and is handled as an image-menu
      // command.
      qz::app::MenuFunc(qz::app::kSelectImage, object, kMenuCommand, args);
      return 0;
    default: return qz::kit::inherited(object, id, args);
  }
}

// The class registers under RootPlugin: makeSuper builds the panel, while setUp and tearDown add
// and remove its notifies and keys.
const qz::kit::ClassDecl kImageControlPlugin = {
    .name = "ImageControlPlugin", .superName = "RootPlugin", .classId = kImageControlClassId,
    .instance = qz::kit::instanceOf<Qz_ImageControlObject>(), .handler = Qz__Dispatch,
    .makeSuper = Qz__MakePanel, .setUp = Qz__SetUp, .tearDown = Qz__TearDown};

}  // namespace

QZ_EXTERN_C_BEGIN
QZ_EXPORT QzWord Qz_InitImageControlPluginClass(Qz_GlobalData*) { return qz::kit::addClass(kImageControlPlugin); }
QZ_EXPORT void Qz_CleanupImageControlPluginClass(void) { qz::kit::removeClass(kImageControlPlugin); }
QZ_EXTERN_C_END
