// Window and screen records, boxes, limits, stacking in bands and what the
// composed desktop shows.
#include <cstring>

#include "platform/clipboard.h"
#include "tests/windows/window_fixture.h"

using namespace qztest;
namespace hl = qz::headless;

namespace {

// Colours are written in COLORREF byte order, red in the low byte. The window buffers and the
// composed desktop read the same colour back with red and blue swapped, so each colour has two
// constants.
constexpr uint32_t kRed = 0x0000FF;    // COLORREF
constexpr uint32_t kBlue = 0xFF0000;   // COLORREF
constexpr uint32_t kRedRgb = 0xFF0000;
constexpr uint32_t kBlueRgb = 0x0000FF;

// Covers the whole buffer, frame included, from (0,0) to (Width-1, Height-1). A desktop pixel
// anywhere over the window then shows this colour unless another window lies above it.
void fill(Window* w, uint32_t colorRef) {
  SetAPen(w->RPort, kDirectColourFlag | colorRef);
  RectFill(w->RPort, 0, 0, w->Width - 1, w->Height - 1);
}

// The hook ignores its owner argument and hands back whatever gKind holds. Tests set it just
// before opening the window they mean to mark and put it back to 0 before opening the others.
uint32_t gKind = 0;
uint32_t kindHook(void*) { return gKind; }

class RecordsTest : public WindowTest {
 protected:
  void useKind(uint32_t kind) {
    gKind = kind;
    // The braces value-initialise the hooks, so every hook other than windowKind is left null,
    // mainWindow included.
    QzWindowHooks hooks{};
    hooks.windowKind = kindHook;
    Qz_SetWindowHooks(&hooks);
  }
  Window* openOwned(int left, int top, int w, int h, uint32_t flags) {
    // One static address serves as owner for every window made here. WA_Width and WA_Height are
    // used, not the inner sizes open passes, so a borderless box is exactly left, top, w, h.
    static int owner;
    Window* win = OpenWindowTags(nullptr, WA_Left, left, WA_Top, top, WA_Width, w, WA_Height, h, WA_Flags, flags,
                                 WA_OwnerObject, &owner, TAG_DONE);
    if (win) open_.push_back(win);
    return win;
  }
};

// Whatever size or title the tags ask for, OpenScreenTags returns the screen the fixture opened,
// with its size and title unchanged. LockPubScreen finds the same screen by name.
TEST_F(RecordsTest, TheScreenIsMadeOnceWhateverTheTags) {
  EXPECT_EQ(screen_->Width, 1024);
  EXPECT_EQ(screen_->Height, 768);
  EXPECT_STREQ(screen_->Title, "Quillantrix");
  EXPECT_EQ(screen_->Pens[1], 0x000000u);
  EXPECT_EQ(screen_->Pens[2], 0xFFFFFFu);
  EXPECT_EQ(screen_->Pens[3], 0xFFB43Cu);
  Screen* again = OpenScreenTags(nullptr, SA_Width, 10, SA_Height, 10, SA_Title, "Other", TAG_DONE);
  EXPECT_EQ(again, screen_);
  EXPECT_EQ(again->Width, 1024);
  EXPECT_STREQ(again->Title, "Quillantrix");
  EXPECT_EQ(LockPubScreen("Desktop"), screen_);
}

TEST_F(RecordsTest, AClosedScreenStaysReadableAndTakesNoNewWindows) {
  Window* left = open(10, 10, 40, 30);
  ASSERT_NE(left, nullptr);
  Screen* closed = screen_;
  // CloseScreen reports 1, yet the record stays readable: the window already on it keeps it as
  // WScreen and can still be activated.
  EXPECT_EQ(CloseScreen(closed), 1);
  // A window left open still draws its frame from its screen's pens.
  ActivateWindow(left);
  EXPECT_EQ(left->WScreen, closed);
  // One that was on its way to the closed screen does not open.
  EXPECT_EQ(OpenWindowTags(nullptr, WA_CustomScreen, closed, WA_InnerWidth, 20, WA_InnerHeight, 20, TAG_DONE),
            nullptr);
  // Opening with no tags gives a screen that new windows open on. screen_ is pointed at it so the
  // rest of the fixture refers to the live screen.
  Screen* reopened = OpenScreenTags(nullptr);
  ASSERT_NE(reopened, nullptr);
  Window* fresh = OpenWindowTags(nullptr, WA_CustomScreen, reopened, WA_InnerWidth, 20, WA_InnerHeight, 20, TAG_DONE);
  EXPECT_NE(fresh, nullptr);
  CloseWindow(fresh);
  screen_ = reopened;
}

TEST_F(RecordsTest, FramedAndBorderlessWindows) {
  struct Case {
    const char* name;
    uint32_t flags;
    int border, top;
  };
  // Framed windows get kFrameWidth on the left, right and bottom, and frame plus caption on top;
  // borderless ones get no border. Width and Height include the borders, so a framed 200x100
  // client is 200+2*kFrameWidth wide and 100+kFrameWidth+kCaptionHeight+kFrameWidth high.
  for (const Case& c : {Case{"framed", 0, kFrameWidth, kFrameWidth + kCaptionHeight},
                        Case{"borderless", WFLG_BORDERLESS, 0, 0}}) {
    SCOPED_TRACE(c.name);
    Window* w = open(30, 40, 200, 100, c.flags, "Tools");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->BorderLeft, c.border);
    EXPECT_EQ(w->BorderRight, c.border);
    EXPECT_EQ(w->BorderBottom, c.border);
    EXPECT_EQ(w->BorderTop, c.top);
    EXPECT_EQ(w->LeftEdge, 30);
    EXPECT_EQ(w->TopEdge, 40);
    EXPECT_EQ(w->Width, 200 + 2 * c.border);
    EXPECT_EQ(w->Height, 100 + c.top + c.border);
    EXPECT_STREQ(w->Title, "Tools");
    EXPECT_EQ(w->WScreen, screen_);
    ASSERT_NE(w->RPort, nullptr);
    EXPECT_EQ(w->RPort->Layer->window, w);
    EXPECT_EQ(w->RPort->Target->width(), w->Width);
    EXPECT_EQ(w->RPort->Target->height(), w->Height);
    // The first paint asks for the client area.
    Message* m = GetMsg(w->UserPort);
    ASSERT_NE(m, nullptr);
    auto* refresh = reinterpret_cast<InputMessage*>(m);
    EXPECT_EQ(refresh->Class, IDCMP_REFRESHWINDOW);
    EXPECT_EQ(refresh->RefreshLeft, c.border);
    EXPECT_EQ(refresh->RefreshTop, c.top);
    EXPECT_EQ(refresh->RefreshRight, 200 + c.border + 1);
    EXPECT_EQ(refresh->RefreshBottom, 100 + c.top + 1);
    FreeVec(m);
    EXPECT_TRUE(drain(w).empty());
  }
}

TEST_F(RecordsTest, TopLevelWindowsStayInsideTheDesktop) {
  useKind(kWindowKindTopLevel);
  struct Case {
    const char* name;
    int left, top;
    int expectLeft, expectTop;
  };
  // A 100x50 box asked at x 1000 is pulled back to 924 so its right edge is 1024. One asked at y
  // 760 goes to 718. Negative coordinates become 0.
  const Case cases[] = {
      {"inside", 100, 100, 100, 100},
      {"past the right edge", 1000, 100, 1024 - 100, 100},
      {"past the bottom", 10, 760, 10, 768 - 50},
      {"negative", -20, -5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window* w = openOwned(c.left, c.top, 100, 50, WFLG_BORDERLESS);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LeftEdge, c.expectLeft);
    EXPECT_EQ(w->TopEdge, c.expectTop);
  }
}

TEST_F(RecordsTest, TheScreenFollowsTheHostAndKeepsTopLevelWindowsInside) {
  useKind(kWindowKindTopLevel);
  Window* top = openOwned(900, 700, 100, 50, WFLG_BORDERLESS);
  useKind(0);
  Window* child = open(900, 700, 100, 50, WFLG_BORDERLESS);
  drain(top);
  drain(child);
  // The top-level box at 900,700 moves to 700,550, so its 100x50 box ends exactly at 800x600, and
  // it hears one IDCMP_NEWSIZE. The kind-0 window keeps x 900 and hears nothing. The last call
  // puts the host back at 1024x768.
  qz::host::hostResized(800, 600);
  EXPECT_EQ(screen_->Width, 800);
  EXPECT_EQ(screen_->Height, 600);
  EXPECT_EQ(top->LeftEdge, 700);
  EXPECT_EQ(top->TopEdge, 550);
  EXPECT_EQ(drain(top), (std::vector<Msg>{{IDCMP_NEWSIZE, 0, 0}}));
  EXPECT_EQ(child->LeftEdge, 900);  // the main window's children may lie outside
  EXPECT_TRUE(drain(child).empty());
  qz::host::hostResized(1024, 768);
}

TEST_F(RecordsTest, ChangeWindowBoxAddsTheWindowsOwnBorders) {
  Window* framed = open(10, 10, 100, 100);
  Window* popUp = open(300, 10, 100, 100, WFLG_BORDERLESS);
  drain(framed);
  drain(popUp);
  // The framed window grows by 2*kFrameWidth across and by 2*kFrameWidth+kCaptionHeight down. Its
  // buffer follows the new outer size. The borderless one gets exactly 80x40.
  ChangeWindowBox(framed, 20, 30, 150, 60);
  EXPECT_EQ(framed->LeftEdge, 20);
  EXPECT_EQ(framed->TopEdge, 30);
  EXPECT_EQ(framed->Width, 150 + 2 * kFrameWidth);
  EXPECT_EQ(framed->Height, 60 + kFrameWidth * 2 + kCaptionHeight);
  EXPECT_EQ(framed->RPort->Target->width(), framed->Width);
  EXPECT_EQ(drain(framed), (std::vector<Msg>{{IDCMP_NEWSIZE, 0, 0}}));
  ChangeWindowBox(popUp, 300, 10, 80, 40);
  EXPECT_EQ(popUp->Width, 80);
  EXPECT_EQ(popUp->Height, 40);
  EXPECT_EQ(drain(popUp), (std::vector<Msg>{{IDCMP_NEWSIZE, 0, 0}}));
  // Nothing changed, nothing said.
  ChangeWindowBox(popUp, 300, 10, 80, 40);
  EXPECT_TRUE(drain(popUp).empty());
  // WindowLimits returns 1 and stores the limits on the record as given.
  EXPECT_EQ(WindowLimits(popUp, 10, 20, 300, 400), 1);
  EXPECT_EQ(popUp->MinWidth, 10);
  EXPECT_EQ(popUp->MaxHeight, 400);
}

TEST_F(RecordsTest, StackingAndTheComposedDesktop) {
  Window* a = open(100, 100, 100, 100, WFLG_BORDERLESS);
  Window* b = open(150, 150, 100, 100, WFLG_BORDERLESS);
  fill(a, kRed);
  fill(b, kBlue);
  Qz_HostFlush();
  EXPECT_EQ(hl::screenPixel(110, 110), kRedRgb);
  EXPECT_EQ(hl::screenPixel(160, 160), kBlueRgb);  // b opened later, on top
  EXPECT_EQ(hl::screenPixel(50, 50), qz::raster::rgbFromColorRef(screen_->Pens[0]));
  WindowToFront(a);
  EXPECT_EQ(hl::screenPixel(160, 160), kRedRgb);

  // A top-level window stays above the main window's children opened after it.
  useKind(kWindowKindTopLevel);
  Window* top = openOwned(400, 400, 50, 50, WFLG_BORDERLESS);
  useKind(0);
  Window* child = open(420, 420, 50, 50, WFLG_BORDERLESS);
  fill(top, kBlue);
  fill(child, kRed);
  WindowToFront(child);
  EXPECT_EQ(hl::screenPixel(430, 430), kBlueRgb);
  EXPECT_EQ(hl::screenPixel(460, 460), kRedRgb);

  // A pop-up, of the main window or of a top-level one, shows above both,
  // also above a top-level window brought to the front while it is open.
  for (const uint32_t kind : {uint32_t{kWindowKindPopUpChild}, uint32_t{0x0A}}) {
    useKind(kind);
    // Each pop-up spans 380..419 and so overlaps top. After WindowToFront(top), 410,410 still
    // shows the pop-up's red; once the pop-up closes, the same point shows top's blue again.
    Window* popUp = openOwned(380, 380, 40, 40, WFLG_BORDERLESS);
    useKind(0);
    fill(popUp, kRed);
    WindowToFront(top);
    EXPECT_EQ(hl::screenPixel(410, 410), kRedRgb) << "kind " << kind;
    close(popUp);
    EXPECT_EQ(hl::screenPixel(410, 410), kBlueRgb) << "kind " << kind;
  }

  // Closing uncovers what lay below.
  close(b);
  // 240,240 lay only under b, so it now shows desktop pen 0. 190,190 lies inside a (100..199) and
  // shows a's red.
  EXPECT_EQ(hl::screenPixel(240, 240), qz::raster::rgbFromColorRef(screen_->Pens[0]));
  EXPECT_EQ(hl::screenPixel(190, 190), kRedRgb);
}

TEST_F(RecordsTest, SetWindowTitlesRedrawsTheCaption) {
  Window* w = open(100, 100, 200, 50, 0, "");
  // The 100x12 strip from 108,106 lies in the caption of a framed window at 100,100. A null title
  // empties Title and brings back exactly the pixels of the blank caption.
  const std::vector<uint32_t> before = hl::screenPixels(108, 106, 100, 12);
  SetWindowTitles(w, "Colours", "ignored");
  EXPECT_STREQ(w->Title, "Colours");
  EXPECT_NE(hl::screenPixels(108, 106, 100, 12), before);
  SetWindowTitles(w, nullptr, nullptr);
  EXPECT_STREQ(w->Title, "");
  EXPECT_EQ(hl::screenPixels(108, 106, 100, 12), before);
}

TEST_F(RecordsTest, FindWindowUnderTheMouse) {
  Window* a = open(100, 100, 100, 100, WFLG_BORDERLESS);
  Window* b = open(150, 150, 100, 100, WFLG_BORDERLESS);
  // MouseX and MouseY count from the given window's origin, so 60,60 on a at 100,100 is desktop
  // 160,160, inside b. 10,60 lies only in a. -50 lies outside both, giving nullptr.
  a->MouseX = 60;  // 160,160: b covers it
  a->MouseY = 60;
  EXPECT_EQ(Qz_FindWindowUnderMouse(a), b);
  a->MouseX = 10;
  EXPECT_EQ(Qz_FindWindowUnderMouse(a), a);
  a->MouseX = -50;
  EXPECT_EQ(Qz_FindWindowUnderMouse(a), nullptr);
  EXPECT_EQ(Qz_FindWindowUnderMouse(nullptr), nullptr);
}

TEST_F(RecordsTest, HatchedRectangleIsACheckerboardOfBothPens) {
  Window* w = open(0, 0, 20, 20, WFLG_BORDERLESS);
  SetAPen(w->RPort, kDirectColourFlag | kRed);
  SetBPen(w->RPort, kDirectColourFlag | kBlue);
  // Corners are reordered, and both are inclusive, so x 2..5 and y 2..4 are filled. Pixels where
  // x+y is even take the A pen, e.g. (2,2) and (4,4). Odd ones take the B pen, e.g. (3,2) and
  // (5,4).
  Qz_FillHatchedRectangle(w->RPort, 5, 4, 2, 2);  // corners in any order
  const qz::raster::PixelBuffer& b = *w->RPort->Target;
  EXPECT_EQ(b.at(2, 2), kRedRgb);
  EXPECT_EQ(b.at(3, 2), kBlueRgb);
  EXPECT_EQ(b.at(2, 3), kBlueRgb);
  EXPECT_EQ(b.at(5, 4), kBlueRgb);
  EXPECT_EQ(b.at(4, 4), kRedRgb);
  EXPECT_NE(b.at(6, 4), kBlueRgb);  // outside, untouched
  EXPECT_NE(b.at(2, 5), kRedRgb);
}

TEST_F(RecordsTest, ClipboardText) {
  // Non-ASCII text comes back unchanged, in a fresh allocation the caller frees with FreeVec.
  EXPECT_EQ(Qz_ClipboardSetText("Grüße"), 1);
  char* text = Qz_ClipboardGetText();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Grüße");
  FreeVec(text);
  EXPECT_EQ(Qz_ClipboardHoldsImage(), 0);
  const uint8_t png[] = {0x89, 'P', 'N', 'G'};
  // Setting PNG data replaces the text, so a text read then gives nullptr. The data returns byte
  // for byte. A type not offered gives nullptr and sets the size to 0.
  EXPECT_EQ(Qz_ClipboardSetData("image/png", png, sizeof(png)), 1);
  EXPECT_EQ(Qz_ClipboardHoldsImage(), 1);
  EXPECT_EQ(Qz_ClipboardGetText(), nullptr);  // the new owner offers no text
  size_t n = 0;
  void* data = Qz_ClipboardGetData("image/png", &n);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(n, sizeof(png));
  EXPECT_EQ(std::memcmp(data, png, n), 0);
  FreeVec(data);
  EXPECT_EQ(Qz_ClipboardGetData("image/bmp", &n), nullptr);
  EXPECT_EQ(n, 0u);
}

}  // namespace
