// What a user does in the whole-program cases, as shell lines, on a
// 1600x1000 screen with the panel column and the tool bar where they first
// show and the picture's window where it first opens, and the picture the
// cases open. Each line puts the pointer aside where no tip shows; they use
// the screen functions of program_script.h.
#pragma once

#include <cstdlib>
#include <string>

#include "e2e/program_script.h"

namespace qztest {

// The first of the tools these steps need that is not installed; empty when all are.
inline std::string missingUserTool() { return missingTool({"Xvfb", "xdotool", "xwd", "compare", "convert"}); }

// Writes the 400x300 picture the cases open as `path`: left half red
// (FF0000), right half blue (0000FF). False when it cannot be written.
inline bool writeRedAndBluePhoto(const std::string& path) {
  return std::system(
             ("convert -size 400x300 xc:'#FF0000' -fill '#0000FF' -draw 'rectangle 200,0 399,299' '" + path + "'")
                 .c_str()) == 0;
}

// What the screen shows of the windows and boxes: an active caption's
// colour, the question mark of the question boxes (a box shows while it
// does), and where a question box, over the middle of the screen, names
// its picture.
inline constexpr const char* kActiveCaption = "0A246A";
inline constexpr const char* kQuestionIcon = "1E64B4";
inline constexpr const char* kQuestionText = "240x32+700+488";

}  // namespace qztest

// An xdotool command, then a wait until the screen stands still.
#define QZ_STEP(command) "xdotool " command " mousemove 1500 900; steady\n"

// The width of the screen the cases run on (runUnderVirtualX's "1600x1000").
#define QZ_SCREEN_WIDTH 1600
#define QZ_TEXT_OF(x) #x
#define QZ_TEXT(x) QZ_TEXT_OF(x)

// A screen wider than 820 gives the undo/redo buttons under the paint-mode
// selector's row the room past 800 pixels. The row stands centred over them
// and is 84 pixels wider than they are without that room, so it moves right
// by half of what the room adds beyond those 84, and the buttons then stand
// at the panel's left. This is where a place of the row that stands at `x`
// while the room adds nothing beyond those 84 (a screen at most 884 wide)
// stands on the cases' screen, as a shell expression.
#define QZ_SELECTOR_X(x) "$((" #x " + (" QZ_TEXT(QZ_SCREEN_WIDTH) " - 800 - 84) / 2))"

// The mode selector's arrow to the previous mode.
#define QZ_PREVIOUS_MODE QZ_STEP("mousemove " QZ_SELECTOR_X(832) " 25 click 1")

// A stroke with the first button from (x0, y0) to (x1, y1) in ten moves.
#define QZ_STROKE(x0, y0, x1, y1)                                                                           \
  "xdotool mousemove " #x0 " " #y0 " mousedown 1; for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove "  \
  "$((" #x0 " + (" #x1 " - " #x0 ") * i / 10)) $((" #y0 " + (" #y1 " - " #y0 ") * i / 10)); sleep 0.05; " \
  "done; xdotool mouseup 1; xdotool mousemove 1500 900; steady\n"

// Layer > Transparency Off (or On, as the item reads after it was chosen).
#define QZ_TRANSPARENCY_ITEM "xdotool mousemove 147 9 click 1; steady\n" QZ_STEP("mousemove 194 294 click 1")

// Image > Scale > Double Size.
#define QZ_DOUBLE_SIZE_ITEM                                                                 \
  "xdotool mousemove 100 9 click 1; steady\nxdotool mousemove 108 71 click 1; steady\n" \
  QZ_STEP("mousemove 232 72 click 1")

// Image > Duplicate, its menu waited for.
#define QZ_DUPLICATE_ITEM "xdotool mousemove 100 9 click 1; steady\n" QZ_STEP("mousemove 110 132 click 1")

// Image > Hide View (Show View, as the item reads once the view is hidden).
#define QZ_HIDE_VIEW_ITEM "xdotool mousemove 100 9 click 1; steady\n" QZ_STEP("mousemove 120 226 click 1")

// The File menu's item at height y (Revert 171, Close 273, Close All 293,
// Quit 400), the menu waited for.
#define QZ_FILE_ITEM(y) "xdotool mousemove 18 9 click 1; steady\n" QZ_STEP("mousemove 40 " #y " click 1")

// File > Revert, the menu waited for.
#define QZ_REVERT_ITEM QZ_FILE_ITEM(171)

// Image > Scale > Half Size.
#define QZ_HALF_SIZE_ITEM                                                                   \
  "xdotool mousemove 100 9 click 1; steady\nxdotool mousemove 108 71 click 1; steady\n" \
  QZ_STEP("mousemove 232 92 click 1")

// Image > Scale > Scale..., which opens the scale requester.
#define QZ_SCALE_ITEM                                                                       \
  "xdotool mousemove 100 9 click 1; steady\nxdotool mousemove 108 71 click 1; steady\n" \
  QZ_STEP("mousemove 232 113 click 1")

// Image > Rotate > 90°.
#define QZ_TURN_ITEM                                                                        \
  "xdotool mousemove 98 9 click 1; steady\nxdotool mousemove 112 52 click 1; steady\n" \
  QZ_STEP("mousemove 252 52 click 1")

// The button held down at (x, y) until what it opens changes the screen's
// `geometry` (as `region` takes it), then released at (toX, toY): how a
// pop-up, a menu or a compact slider's slider is used.
#define QZ_HOLD_AND_RELEASE(x, y, geometry, toX, toY) QZ_HOLD_AND_RELEASE_TEXT(#x, #y, geometry, toX, toY)
#define QZ_HOLD_AND_RELEASE_TEXT(x, y, geometry, toX, toY)                                            \
  "region " geometry " held.png; xdotool mousemove " x " " y " mousedown 1; waitForRegionChange " \
  geometry " held.png; xdotool mousemove " toX " " toY " mouseup 1 mousemove 1500 900\n"

// The mode whose name shows at `place` (one of those below) in the mode
// selector's pop-up of families, chosen from it.
#define QZ_CHOOSE_MODE(place) QZ_CHOOSE_MODE_AT(place)
#define QZ_CHOOSE_MODE_AT(x, y)                                                                            \
  QZ_HOLD_AND_RELEASE_TEXT(QZ_SELECTOR_X(761), "29", "100x100+1000+300",                                   \
                           "$((" QZ_TEXT(QZ_SCREEN_WIDTH) " - " #x "))", #y)

// Where the modes' names show in that pop-up: how far left of the screen's
// right side, and how far down. The pop-up opens below the selector and is
// wider than the room right of it, so it stands against that side.
#define QZ_ADJUST 629, 137
#define QZ_CONVOLVE 288, 209
#define QZ_EMBOSS 289, 263
#define QZ_NEGATIVE 766, 281
#define QZ_PIXELIZE 288, 335
#define QZ_RUB_THROUGH 169, 362
#define QZ_SOLARIZE 629, 389
#define QZ_SWIRL 402, 362

// The compact slider of the Method page's first row (Solarize's threshold,
// Adjust's hue) moved `by` up from where it stood.
#define QZ_FIRST_SLIDER_UP(by) QZ_HOLD_AND_RELEASE(155, 114, "40x20+135+160", "155", "$((114 - " #by "))")

// The Method page's tab.
#define QZ_METHOD_TAB "xdotool mousemove 10 317 click 1 mousemove 1500 900\n"

// Layer > New Layer > Paint Layer, the menu and its submenu each waited for.
#define QZ_NEW_PAINT_LAYER                                                                               \
  "region 80x30+140+100 page.png; region 80x30+305+22 bar.png; xdotool mousemove 147 9 click 1; "       \
  "waitForRegionChange 80x30+140+100 page.png; xdotool mousemove 175 32; "                             \
  "waitForRegionChange 80x30+305+22 bar.png; xdotool mousemove 300 32 mousemove 342 31 click 1 "        \
  "mousemove 1500 900\n"

// A tool bar button chosen: it is clicked on the main window's thread and
// what follows goes to the view's, so this waits until the button shows
// the tool chosen.
#define QZ_CHOOSE_TOOL(button) QZ_CHOOSE_TOOL_AT(button)
#define QZ_CHOOSE_TOOL_AT(x, y)                                                                         \
  "region 28x28+$((" #x " - 14))+$((" #y " - 14)) was.png; xdotool mousemove " #x " " #y " click 1 "    \
  "mousemove 1500 900; waitForRegionChange 28x28+$((" #x " - 14))+$((" #y " - 14)) was.png; steady\n"

// Where the tool bar's buttons are.
#define QZ_FREEHAND_TOOL 74, 44
#define QZ_CROP_TOOL 547, 44

// The panel column's Tool page (a tool's box shows it already).
#define QZ_TOOL_TAB QZ_STEP("mousemove 10 250 click 1")

// Layer > New Layer > Image Layer, the menu and its submenu each waited for.
#define QZ_NEW_IMAGE_LAYER                                                                               \
  "region 80x30+140+100 page.png; region 80x30+305+22 bar.png; xdotool mousemove 147 9 click 1; "       \
  "waitForRegionChange 80x30+140+100 page.png; xdotool mousemove 175 32; "                             \
  "waitForRegionChange 80x30+305+22 bar.png; xdotool mousemove 300 32 mousemove 342 51 click 1 "        \
  "mousemove 1500 900\n"

// The tool bar's Fill Layer button.
#define QZ_FILL_LAYER_BUTTON QZ_STEP("mousemove 579 44 click 1")

// The tool bar's Fix button.
#define QZ_FIX_BUTTON QZ_STEP("mousemove 638 44 click 1")

// The tool bar's Clear Layer button.
#define QZ_CLEAR_LAYER_BUTTON QZ_STEP("mousemove 608 44 click 1")

// The tool bar's redo button, at the left of the undo/redo panel since the
// screen gives that panel more room than the selector's row over it needs.
#define QZ_REDO_BUTTON "xdotool mousemove 741 55 click 1 mousemove 1500 900\n"

// File > Convert Files..., the menu waited for.
#define QZ_CONVERT_FILES                                                                              \
  "region 80x30+40+310 menu.png; xdotool mousemove 18 9 click 1; waitForRegionChange 80x30+40+310 "  \
  "menu.png; xdotool mousemove 60 320 click 1 mousemove 1500 900; steady\n"

// The new-picture requester's choices, where they are as it opens: the first
// layer an image layer, no fill, and the Image and Layer buttons pressed so
// that they read Greyscale.
#define QZ_REQUESTER_IMAGE_LAYER QZ_STEP("mousemove 793 527 click 1")
#define QZ_REQUESTER_NO_FILL QZ_STEP("mousemove 731 555 click 1")
#define QZ_REQUESTER_GREY_IMAGE QZ_STEP("mousemove 830 498 click 1")
#define QZ_REQUESTER_GREY_LAYER QZ_STEP("mousemove 830 544 click 1")

// The file requester's Ok when it saves.
#define QZ_SAVE_OK "xdotool mousemove 151 478 click 1 mousemove 1500 900\n"

namespace qztest {

// File > New by its key (the requester opens over the middle of the screen),
// the clicks `choices` in the requester, then its Ok: the new picture then
// covers the desktop beside the requester.
inline std::string newPictureLines(const std::string& choices = {}) {
  return "region 150x250+715+370 none.png; xdotool key ctrl+n; waitForRegionChange 150x250+715+370 none.png; "
         "steady\n" +
         choices +
         "region 100x100+350+150 desktop.png; xdotool mousemove 748 634 click 1 mousemove 1500 900\n"
         "waitForRegionChange 100x100+350+150 desktop.png; steady\n";
}

// The save requester's format pop-up held at (x, y) and released on the
// entry `to` of the save-format list while `from` is chosen: the list opens
// with the chosen entry under the pointer, the entries 15 pixels apart.
inline std::string chooseFormatLines(int x, int y, int from, int to) {
  constexpr int kEntryStep = 15;
  return "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1; sleep 1; xdotool mousemove " +
         std::to_string(x - 1) + " " + std::to_string(y + (to - from) * kEntryStep) +
         "; sleep 0.5; xdotool mouseup 1 mousemove 1500 900; steady\n";
}

}  // namespace qztest
