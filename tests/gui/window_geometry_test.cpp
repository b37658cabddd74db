// Window placement arithmetic: the opening box, keeping to the screen,
// growing to the content, the document window's corner and zoom, and the
// memory of keyed windows' positions.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "gadgets/qz_window.h"
#include "gadgets/window_geometry.h"

namespace qz::gui {
// gtest finds PrintTo through the box type's namespace, so a failed comparison prints the box as
// {left, top, width, height}.
void PrintTo(const WindowBox& b, std::ostream* out) {
  *out << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
}
}  // namespace qz::gui

namespace {

using namespace qz::gui;

// kWindowCentred as a signed coordinate, to fit the request's int32_t x and y.
constexpr int32_t kCentred = static_cast<int32_t>(kWindowCentred);

// Sizes are clamped between the limits, with the minimum winning when the maximum is smaller. A
// remembered box that has a size replaces the request entirely. When bottom anchored, y is the
// bottom edge: 200 - 40 = 160.
TEST(WindowGeometry, OpeningBoxTakesTheSizeAskedForWithinTheContentsLimits) {
  struct Case {
    const char* name;
    OpeningRequest request;
    SizeLimits limits;
    std::optional<WindowBox> remembered;
    WindowBox want;
  };
  // Minimum width and height, then maximum width and height.
  const SizeLimits usual{50, 40, 400, 300};
  const Case cases[] = {
      {"nothing asked: the minimum", {.x = 10, .y = 20}, usual, std::nullopt, {10, 20, 50, 40}},
      {"size asked", {.x = 10, .y = 20, .width = 120, .height = 90}, usual, std::nullopt, {10, 20, 120, 90}},
      {"defaults when no size", {.defaultWidth = 230, .defaultHeight = 230}, usual, std::nullopt, {0, 0, 230, 230}},
      {"size over the maximum", {.width = 900, .height = 900}, usual, std::nullopt, {0, 0, 400, 300}},
      {"maximum under the minimum", {.width = 900}, {50, 40, 10, 10}, std::nullopt, {0, 0, 50, 40}},
      {"remembered box wins", {.x = 5, .y = 5, .width = 100, .height = 100}, usual, WindowBox{70, 80, 200, 150},
       {70, 80, 200, 150}},
      {"remembered without a size is ignored", {.x = 5, .y = 5}, usual, WindowBox{70, 80, 0, 0}, {5, 5, 50, 40}},
      {"no room at all", {.x = 5, .y = 6}, {0, 0, 0, 0}, std::nullopt, {5, 6, 0, 0}},
      {"bottom anchored opens upwards", {.x = 10, .y = 200, .bottomAnchored = true}, usual, std::nullopt,
       {10, 160, 50, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(openingBox(c.request, c.limits, c.remembered), c.want);
  }
}

// Boxes give the inner size, and the frame of 8 across and 26 down counts against the screen.
// Centring gives (800 - 100 - 8) / 2 = 346 and (600 - 80 - 26) / 2 = 247. At top 550 a window
// gives up height down to its minimum of 40 but, unless kept whole, stays at 550. Kept whole, it
// then moves up to 600 - 40 - 26 = 534.
TEST(WindowGeometry, PlacementCentresFollowsNeighboursAndKeepsToTheScreen) {
  struct Case {
    const char* name;
    WindowBox box;
    OpeningRequest request;  // x and y default to the box's corner
    Surroundings extra;      // centre and neighbours only
    WindowBox want;
    // A minimum of 50 x 40 applies unless a case gives its own limits.
    SizeLimits limits = {50, 40, 1000, 1000};
  };
  // Kept whole at the right edge, a window first shrinks to its minimum of 50 and then moves left
  // to 800 - 50 - 8 = 742. Not kept whole, it shrinks to 50 and stays at 750. A kept-whole window
  // taller than the screen is cut to 600 - 26 = 574 at top 0. Above the screen, top -30 becomes 0
  // and 30 comes off the height. A pop-up keeps its size and only moves, to 600 - 80 - 26 = 494
  // from the bottom.
  const Case cases[] = {
      {"offsets added", {10, 20, 100, 80}, {.xOffset = 5, .yOffset = 7}, {}, {15, 27, 100, 80}},
      {"centred on the screen", {0, 0, 100, 80}, {.x = kCentred, .y = kCentred}, {}, {346, 247, 100, 80}},
      {"centred on an object", {200, 200, 100, 80}, {}, {.centreOn = std::make_pair(30, 20)}, {170, 180, 100, 80}},
      {"right of one, below another", {10, 10, 100, 80}, {},
       {.rightOf = WindowBox{0, 0, 150, 300}, .below = WindowBox{0, 0, 400, 90}}, {150, 90, 100, 80}},
      {"too tall gives up height down to the minimum", {0, 550, 100, 80}, {}, {}, {0, 550, 100, 40}},
      // A floating panel's window: moved up, and cut only when larger than the screen.
      {"kept whole gives up height, then moves up", {0, 550, 100, 80}, {.keptWhole = true}, {}, {0, 534, 100, 40}},
      {"kept whole at its minimum moves up", {30, 580, 100, 200}, {.keptWhole = true}, {}, {30, 374, 100, 200},
       {50, 200, 1000, 1000}},
      {"kept whole and taller than the screen is cut to it", {30, 100, 100, 700}, {.keptWhole = true}, {},
       {30, 0, 100, 574}, {50, 700, 1000, 1000}},
      {"kept whole at the right edge moves left", {750, 10, 100, 80}, {.keptWhole = true}, {}, {742, 10, 50, 80}},
      {"above the screen moves down and shrinks", {0, -30, 100, 80}, {}, {}, {0, 0, 100, 50}},
      {"a pop-up moves left of the right edge", {750, 10, 100, 80}, {.popUp = true}, {}, {684, 10, 100, 80}},
      {"a pop-up moves up from the bottom edge", {300, 560, 100, 80}, {.popUp = true}, {}, {300, 494, 100, 80}},
      {"a pop-up moves down from above the screen", {300, -500, 100, 80}, {.popUp = true}, {}, {300, 0, 100, 80}},
      {"a pop-up moves right from the left edge", {-60, 10, 100, 80}, {.popUp = true}, {}, {0, 10, 100, 80}},
      {"a window shrinks at the right edge", {750, 10, 100, 80}, {}, {}, {750, 10, 50, 80}},
      {"left of the screen moves right and shrinks", {-20, 10, 100, 80}, {}, {}, {0, 10, 80, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpeningRequest request = c.request;
    // A zero x or y in the request is replaced by the box's corner, so these cases cannot ask for
    // 0 explicitly; the boxes that need 0 already have it.
    if (request.x == 0) request.x = c.box.left;
    if (request.y == 0) request.y = c.box.top;
    Surroundings around = c.extra;
    around.screenWidth = 800;
    around.screenHeight = 600;
    around.borderWidth = 8;
    around.borderHeight = 26;
    EXPECT_EQ(placeOnScreen(c.box, request, c.limits, around), c.want);
  }
}

// Here the limits carry only the content's minimum. Nothing comes back while the box still holds
// it. Otherwise the box grows and moves back: at left 700 a 300-wide box would end past 800, so
// left becomes 800 - 300 - 8 = 492 and top becomes 600 - 200 - 26 = 374. Width stops at 800 - 8 =
// 792.
TEST(WindowGeometry, GrowsToAContentThatOutgrewItAndStaysOnTheScreen) {
  struct Case {
    const char* name;
    WindowBox inner;
    SizeLimits limits;
    std::optional<WindowBox> want;
  };
  const Case cases[] = {
      {"still fits", {100, 100, 200, 150}, {150, 100, 0, 0}, std::nullopt},
      {"wider", {100, 100, 200, 150}, {300, 100, 0, 0}, WindowBox{100, 100, 300, 150}},
      {"grows and moves back onto the screen", {700, 500, 200, 150}, {300, 200, 0, 0}, WindowBox{492, 374, 300, 200}},
      {"no wider than the screen", {100, 100, 200, 150}, {2000, 100, 0, 0}, WindowBox{0, 100, 792, 150}},
  };
  Surroundings around;
  around.screenWidth = 800;
  around.screenHeight = 600;
  around.borderWidth = 8;
  around.borderHeight = 26;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(grownToContent(c.inner, c.limits, around), c.want);
  }
}

// The corner goes right of the panel and below the main window. A panel far from the corner or
// reaching too far, or a main window low on the screen, leaves that coordinate at 0.
TEST(WindowGeometry, DocumentWindowsGoBesideNearbyPanelAndMainWindows) {
  struct Case {
    const char* name;
    WindowBox panel, main;
    std::pair<int32_t, int32_t> want;
  };
  const Case cases[] = {
      {"beside the panel, below the main window", {0, 0, 120, 400}, {0, 0, 800, 60}, {120, 60}},
      {"no windows", {}, {}, {0, 0}},
      {"panel far from the corner", {350, 0, 120, 400}, {0, 0, 800, 60}, {0, 60}},
      {"panel reaching too far", {200, 0, 150, 10}, {}, {0, 0}},
      {"main window low on the screen", {}, {0, 250, 800, 100}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(documentWindowCorner(c.panel, c.main), c.want);
  }
}

// The percent is rounded down: 1001 / 2000 gives 50, 727 / 2000 gives 36 and 1001 / 3000 gives 33,
// while the stepped zoom drops to 25. With the corner at (200, 100) and a 20-pixel status line,
// the room is 801 x 607. That limits the 1602-wide picture to 50 %, though its height alone would
// allow 100.
TEST(WindowGeometry, DocumentZoomFitsThePictureBesideThePanels) {
  struct Case {
    const char* name;
    int32_t width, height;
    std::pair<int32_t, int32_t> corner;
    int32_t status;
    bool stepped;
    int32_t want;
    int32_t frame = 0;
  };
  // A 1024 x 768 screen leaves 1001 x 727 from its corner.
  const Case cases[] = {
      {"small picture at full size", 400, 300, {0, 0}, 0, false, 100},
      {"wide picture", 2000, 1000, {0, 0}, 0, false, 50},
      {"wide picture, stepped", 3000, 1000, {0, 0}, 0, true, 25},
      {"wide picture, free zoom", 3000, 1000, {0, 0}, 0, false, 33},
      {"tall picture", 1000, 2000, {0, 0}, 0, false, 36},
      {"beside the panels, above the status line", 1602, 607, {200, 100}, 20, false, 50},
      {"a corner past the middle takes no room", 2002, 100, {600, 0}, 0, false, 50},
      {"never below 1 %", 1000000, 10, {0, 0}, 0, false, 1},
      {"no picture", 0, 0, {0, 0}, 0, false, 100},
      {"a frame round the picture takes its room", 2002, 100, {0, 0}, 0, false, 49, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fittingZoomPercent(c.width, c.height, 1024, 768, c.corner, c.status, c.stepped, c.frame), c.want);
  }
}

// enrol returns the key the first time and 1 once the key is known. keep ignores keys that were
// never enrolled. forgetAll drops enrolment too, since 7 enrols as new afterwards.
TEST(WindowGeometry, PositionMemoryKeepsOnlyEnrolledKeys) {
  PositionMemory memory;
  EXPECT_EQ(memory.enrol(7), 7u);
  EXPECT_EQ(memory.enrol(7), 1u);  // known already
  EXPECT_EQ(memory.recall(7), std::nullopt);  // nothing kept yet
  memory.keep(7, {10, 20, 300, 200});
  memory.keep(8, {1, 2, 3, 4});  // never enrolled
  EXPECT_EQ(memory.recall(7), (WindowBox{10, 20, 300, 200}));
  EXPECT_EQ(memory.recall(8), std::nullopt);
  memory.forgetAll();
  EXPECT_EQ(memory.recall(7), std::nullopt);
  EXPECT_EQ(memory.enrol(7), 7u);
}

}  // namespace
