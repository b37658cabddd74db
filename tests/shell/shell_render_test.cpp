// Documents shown and re-rendered: views at several zooms, the re-render in
// strips and when it gives way, layer order and opacity, preview rows.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "host/raster/pixel_buffer.h"
#include "image/image_shell.h"
#include "objects/async_methods.h"
#include "objects/qz_class_record.h"
#include "objects/qz_object.h"
#include "objects/qz_root.h"
#include "platform/graphics.h"
#include "shell/shell_kit.h"

namespace {

using namespace qztest::shell;

class ViewTest : public ShellTest {
 protected:
  // The view's rast port is pointed at the pixel buffer, so whatever the view draws lands in
  // memory the test reads back; if the view can't be made, the buffer is left unattached.
  Qz_Object* MakeView(Qz_Image* image, qz::raster::PixelBuffer& target) {
    Qz_Object* view = Qz_CreateObject("ImageView", kQzViewSetImage, image);
    if (view) Qz_AttachRastPort(Qz__ImageViewRastPort(view), &target);
    return view;
  }
};

TEST_F(ViewTest, DrawsTheImageAtSeveralZooms) {
  const std::string path = dir_.file("pattern.ppm");
  WritePattern(path, 16, 12);
  Qz_Image* image = Load(path);
  ASSERT_NE(image, nullptr);
  qz::raster::PixelBuffer target(200, 200);
  Qz_Object* view = MakeView(image, target);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Qz_CurrentViewOf(image), view);
  // Before each zoom the whole buffer is filled with 0xABCDEF, so any pixel the view does not draw
  // keeps that marker.
  for (int32_t zoom : {25, 50, 100, 200, 400}) {
    SCOPED_TRACE(zoom);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) target.at(x, y) = 0xABCDEF;
    Qz_DoMethod(view, kQzViewZoom, zoom, 1);
    EXPECT_EQ(Qz_DoMethod(view, kQzViewGetZoom), QzWord(zoom));
    Qz_DoMethod(view, kRootDraw);
    // Drawn size: at zoom 25 the 16x12 picture covers 4x3 pixels, at 400 it covers 64x48.
    const int32_t zw = 16 * zoom / 100, zh = 12 * zoom / 100;
    for (int32_t y = 0; y < zh; ++y)
      for (int32_t x = 0; x < zw; ++x) {
        // Each screen pixel maps back to an image pixel by rounding down: at zoom 200 (zw 32),
        // screen x 7 gives 7*16/32 = 3.
        const int32_t ix = x * 16 / zw, iy = y * 12 / zh;
        const uint32_t want = uint32_t(PatternRed(ix, iy)) << 16 | uint32_t(PatternGreen(ix, iy)) << 8 | PatternBlue(ix, iy);
        ASSERT_EQ(target.at(x, y) & 0xFFFFFF, want) << x << "," << y;
      }
    // The column just right of and the row just below the drawn area keep the marker, so the view
    // draws no more than the zoomed size.
    EXPECT_EQ(target.at(zw, 0) & 0xFFFFFF, 0xABCDEFu);
    EXPECT_EQ(target.at(0, zh) & 0xFFFFFF, 0xABCDEFu);
  }
  // A change notice reaches the screen through the view's redraw thread.
  Qz_DoMethod(view, kQzViewZoom, 100, 1);
  // One pixel is written directly and announced; settling waits for the view's redraw thread, so
  // the buffer is read only after it drew. At zoom 100, screen (5,3) is image (5,3).
  image->r[3][5] = 1, image->g[3][5] = 2, image->b[3][5] = 3;
  Qz_ModifiedImageData(image, 5, 3, 5, 3);
  Qz__SettleImageView(view);
  EXPECT_EQ(target.at(5, 3) & 0xFFFFFF, 0x010203u);
}

// The 8x8 buffer is only a drawing target here; this test reads zoom values, not pixels.
TEST_F(ViewTest, ZoomStepsAndLimits) {
  const std::string path = dir_.file("wide.ppm");
  WritePattern(path, 100, 80);
  Qz_Image* image = Load(path);
  ASSERT_NE(image, nullptr);
  qz::raster::PixelBuffer target(8, 8);
  Qz_Object* view = MakeView(image, target);
  ASSERT_NE(view, nullptr);
  struct Case {
    int32_t from;
    uint32_t method;
    QzWord expected;
  };
  // Zooming in goes from 100 to 150, and from 30 or 35 up by 5; zooming out goes from 100 to 90
  // and from 150 back to 100. The limits 5 and 800 are held when stepping past them.
  const Case cases[] = {{100, kQzViewZoomIn, 150},  {35, kQzViewZoomIn, 40},
                        {30, kQzViewZoomIn, 35},    {100, kQzViewZoomOut, 90},
                        {10, kQzViewZoomOut, 5},    {5, kQzViewZoomOut, 5},
                        {150, kQzViewZoomOut, 100}, {800, kQzViewZoomIn, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Qz_DoMethod(view, kQzViewZoom, c.from, 1);
    EXPECT_EQ(Qz_DoMethod(view, c.method), c.expected);
    EXPECT_EQ(Qz_DoMethod(view, kQzViewGetZoom), c.expected);
  }
  // After a 0x0 size the zoom reads 1, and after a 100000x100000 size it reads 800.
  Qz__SetImageViewWidthHeight(view, 0, 0);
  EXPECT_EQ(Qz_DoMethod(view, kQzViewGetZoom), 1u);
  Qz__SetImageViewWidthHeight(view, 100000, 100000);
  EXPECT_EQ(Qz_DoMethod(view, kQzViewGetZoom), 800u);
}

// Counts the re-render's strip and progress notices.
struct Progress {
  // The counters are atomic because they are written from the notify callback while the test reads
  // them. lastWasDone is reset by every strip, so it stays 1 only when Done came last.
  std::atomic<int> strips{0}, done{0}, started{0};
  std::atomic<int> lastWasDone{0};
};
// user carries the Progress pointer given at registration; any other method id is ignored.
void OnProgress(QzWord user, Qz_Object*, uint32_t method, const QzWord*) {
  auto* p = reinterpret_cast<Progress*>(user);
  if (method == kQzProgressStep) ++p->strips, p->lastWasDone = 0;
  if (method == kQzProgressDone) ++p->done, p->lastWasDone = 1;
  if (method == kQzProgressStart) ++p->started;
}

TEST_F(ShellTest, RerenderRunsInStripsOfATenth) {
  struct Case {
    int32_t height, strips;
  };
  // The strip count is not always ten: 5 rows take one strip, 101 rows take eleven, and 95, 110
  // and 250 rows take ten.
  const Case cases[] = {{5, 1}, {95, 10}, {101, 11}, {110, 10}, {250, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    auto* image = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image"));
    ASSERT_NE(image, nullptr);
    made_.push_back(image);
    ASSERT_NE(Qz_AllocImage(image, 4, c.height, 24, kQzAllocNoThread, nullptr), nullptr);
    // A paint layer of the same size gives the re-render something to composite.
    ASSERT_NE(Qz_DoMethod(&image->object, kMakeLayer, kQzPaintLayer, 4, c.height, 8), 0u);
    Progress progress;
    QzWord notes[3];
    const uint32_t ids[3] = {kQzProgressStart, kQzProgressStep, kQzProgressDone};
    // One notify is registered for each of start, step and done, all counting into the same
    // Progress; they are removed at the end because progress lives only in this iteration.
    for (int i = 0; i < 3; ++i)
      notes[i] = Qz_AddCallBackNotify(&image->object, ids[i], kNotifyAnyValue, OnProgress,
                                      reinterpret_cast<QzWord>(&progress));
    EXPECT_EQ(Qz_DoMethod(&image->object, kQzImageRerender), 1u);
    EXPECT_EQ(progress.started.load(), 1);
    EXPECT_EQ(progress.strips.load(), c.strips);
    EXPECT_EQ(progress.done.load(), 1);
    EXPECT_EQ(progress.lastWasDone.load(), 1);
    for (QzWord note : notes) Qz_RemoveNotify(&image->object, note);
  }
}

// A probe whose one method blocks until released, to keep a document's
// thread busy while more messages queue up behind it.
struct Gate {
  // Guarded by mutex: entered tells the test the document's thread is inside the gate, and open
  // lets that thread leave.
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, open = false;
};
Gate gGate;
constexpr uint32_t kGateWait = 0x7A0001;
Qz_Class gGateClass;
const Qz_Method kNoMethods[] = {{0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0}};

// Any other id is passed to the Root object made in GateNew. kGateWait marks entry, wakes the
// waiting test, then blocks until open is set and returns 1.
QzWord GateDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  if (id != kGateWait) return Qz_DoMethodA(object->super, id, args);
  std::unique_lock<std::mutex> hold(gGate.mutex);
  gGate.entered = true;
  gGate.changed.notify_all();
  gGate.changed.wait(hold, [] { return gGate.open; });
  return 1;
}
// Each gate owns its own Root super object, which GateDispose disposes before freeing the gate's
// memory.
Qz_Object* GateNew(Qz_Class* c, const QzWord*) {
  Qz_Object* o = Qz_AllocObjectMem(c);
  if (o) o->super = Qz_CreateObject("Root");
  return o;
}
void GateDispose(Qz_Object* o) {
  Qz_DisposeObject(o->super);
  Qz_FreeObjectMem(o);
}

// A re-render gives way to a newer re-render waiting for the document's
// thread, which composites the rows again; any other message waiting (the
// settle marker a caller waits on, a draw) leaves it to finish, or the rows
// not yet done would show the picture as it was, with nothing to redo them.
TEST_F(ShellTest, RerenderStopsOnlyWhenANewerRerenderWaits) {
  // gGateClass is global, so the class is registered only on the first run of this test in the
  // process.
  if (!gGateClass.registered) {
    static const Qz_ClassSpec spec = {"ShellGateProbe", "test", 0x7A0000, "Root", GateNew,
                                      GateDispose, GateDispatch, kNoMethods, sizeof(Qz_Object), 0};
    ASSERT_EQ(Qz_RegisterClassRecord(&gGateClass, &spec), 1u);
  }
  enum class Waiting { Rerender, SettleMarker, Draw };
  struct Case {
    const char* name;
    Waiting waiting;
    // When a posted re-render waits, the direct one gives way before compositing any strip; behind
    // anything else it finishes all 10 strips.
    int directStrips;  // strips the re-render sent meanwhile composites
  } const cases[] = {
      {"a posted re-render", Waiting::Rerender, 0},
      {"a settle marker", Waiting::SettleMarker, 10},
      {"a draw", Waiting::Draw, 10},
  };
  const std::string path = dir_.file("tall.ppm");
  WritePattern(path, 4, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qz_Image* image = Load(path);
    ASSERT_NE(image, nullptr);
    Qz_Object* gate = Qz_CreateObject("ShellGateProbe");
    ASSERT_NE(gate, nullptr);
    {
      std::lock_guard<std::mutex> hold(gGate.mutex);
      // gGate is shared by every case, so each case starts it closed and not entered.
      gGate.entered = gGate.open = false;
    }
    Progress progress;
    QzWord notes[2];
    notes[0] = Qz_AddCallBackNotify(&image->object, kQzProgressStep, kNotifyAnyValue, OnProgress,
                                    reinterpret_cast<QzWord>(&progress));
    notes[1] = Qz_AddCallBackNotify(&image->object, kQzProgressDone, kNotifyAnyValue, OnProgress,
                                    reinterpret_cast<QzWord>(&progress));
    // The document's thread is held inside the gate; the message waits behind it.
    ASSERT_EQ(Qz_DoAsyncMethod(&image->object, kRootAsyncCall, gate, kGateWait), 1u);
    {
      // Waits until the document's thread is held in the gate, so the message queued next is sure
      // to wait behind it and not run first.
      std::unique_lock<std::mutex> hold(gGate.mutex);
      gGate.changed.wait(hold, [] { return gGate.entered; });
    }
    std::thread settler;
    switch (c.waiting) {
      case Waiting::Rerender: ASSERT_EQ(Qz_DoAsyncMethod(&image->object, kQzImageRerender), 1u); break;
      case Waiting::Draw: ASSERT_EQ(Qz_DoAsyncMethod(&image->object, kRootDraw, nullptr), 1u); break;
      case Waiting::SettleMarker:
        // Settling blocks until the document's thread reaches its marker, so it runs on its own
        // thread; the loop waits until the port reports something waiting, so the marker is queued
        // before the direct re-render.
        settler = std::thread([image] { Qz__SettleImage(image); });
        while (Qz_CheckImageMsgPort(image, 0) == 0) std::this_thread::yield();
        break;
    }
    // The direct re-render runs on the test's thread while the document's thread is held, so it
    // finds the queued message and must choose whether to give way.
    EXPECT_EQ(Qz_DoMethod(&image->object, kQzImageRerender), 1u);
    EXPECT_EQ(progress.strips.load(), c.directStrips);
    EXPECT_EQ(progress.done.load(), 1);  // the progress display is finished either way
    {
      std::lock_guard<std::mutex> hold(gGate.mutex);
      // Opening the gate lets the document's thread run the queued messages; the settler's join
      // then returns.
      gGate.open = true;
      gGate.changed.notify_all();
    }
    if (settler.joinable()) settler.join();
    // A posted re-render runs in full once nothing waits behind it; the
    // settle marker behind it no longer cuts it short.
    Qz__SettleImage(image);
    // A posted re-render adds the only 10 strips and a second done, after the direct one gave way;
    // in the other cases the direct re-render supplied all 10 strips and the one done.
    const bool posted = c.waiting == Waiting::Rerender;
    EXPECT_EQ(progress.strips.load(), 10);
    EXPECT_EQ(progress.done.load(), posted ? 2 : 1);
    // Notes and gate go each case; the image was recorded by Load and is disposed in TearDown.
    for (QzWord note : notes) Qz_RemoveNotify(&image->object, note);
    Qz_DisposeObject(gate);
  }
}

class LayerTest : public ShellTest {
 protected:
  // The three paint layers are 6x4 like the document; Order names layers_[0..2] A, B and C.
  void SetUp() override {
    doc_ = reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image"));
    ASSERT_NE(doc_, nullptr);
    made_.push_back(doc_);
    ASSERT_NE(Qz_AllocImage(doc_, 6, 4, 24, kQzAllocNoThread, nullptr), nullptr);
    for (Qz_Image*& layer : layers_) {
      layer = reinterpret_cast<Qz_Image*>(
          Qz_DoMethod(&doc_->object, kMakeLayer, kQzPaintLayer, 6, 4, 8));
      ASSERT_NE(layer, nullptr);
    }
  }
  // Spells the layer list from first to last as letters; a layer not in layers_ adds nothing.
  std::string Order() {
    std::string order;
    for (Qz_Image* l = first_layer(doc_); l; l = next_layer(l))
      for (int i = 0; i < 3; ++i)
        if (layers_[i] == l) order += char('A' + i);
    return order;
  }
  Qz_Image* doc_ = nullptr;
  Qz_Image* layers_[3] = {};
};

TEST_F(LayerTest, MovesUpAndDownTheList) {
  ASSERT_EQ(Order(), "ABC");
  struct Case {
    uint32_t id;
    int layer;
    QzWord result;
    const char* order;
  };
  const uint32_t top = 0x100262, up = 0x10026c, down = 0x100276, bottom = 0x100280;
  // Each case starts from the order the last one left. "top" sends A to the end of the list (ABC
  // to BCA), and a move that can't happen returns 0 and changes nothing, as moving the last layer
  // up does.
  const Case cases[] = {{top, 0, 1, "BCA"},   {top, 0, 0, "BCA"},  {bottom, 0, 1, "ABC"},
                        {bottom, 0, 0, "ABC"}, {up, 0, 1, "BAC"},   {down, 0, 1, "ABC"},
                        {down, 0, 0, "ABC"},  {up, 2, 0, "ABC"},   {down, 2, 1, "ACB"},
                        {up, 1, 0, "ACB"}, {up, 2, 1, "ABC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id << " " << char('A' + c.layer));
    EXPECT_EQ(Qz_DoMethod(&layers_[c.layer]->object, c.id), c.result);
    EXPECT_EQ(Order(), c.order);
  }
}

TEST_F(LayerTest, OpacityIsStoredAsTransparencyAndReCompositesOnlyOnChange) {
  Qz_Image* layer = doc_->paintLayer;
  ASSERT_NE(layer, nullptr);
  Progress progress;
  const QzWord note = Qz_AddCallBackNotify(&doc_->object, kQzProgressDone, kNotifyAnyValue,
                                           OnProgress, reinterpret_cast<QzWord>(&progress));
  struct Case {
    uint32_t id;
    int32_t value;
    uint16_t stored;
  };
  // The first id takes a percentage stored as 256 minus value*256/100, so 33 gives 256 - 84 = 172.
  // The second id stores 256 minus the value, clamped to 0..256, so 300 gives 0 and -5 gives 256.
  const Case cases[] = {{0x10006e, 0, 256},   {0x10006e, 33, 172}, {0x10006e, 50, 128},
                        {0x10006e, 100, 0},   {0x10006f, 0, 256},  {0x10006f, 256, 0},
                        {0x10006f, 300, 0},   {0x10006f, -5, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id << std::dec << " " << c.value);
    EXPECT_EQ(Qz_DoMethod(&layer->object, c.id, c.value), QzWord(c.stored));
    EXPECT_EQ(layer->opacity, c.stored);
  }
  // Setting 40 twice adds only one done notice, so an unchanged value does not re-composite.
  const int before = progress.done.load();
  Qz_DoMethod(&layer->object, 0x10006e, 40);
  Qz_DoMethod(&layer->object, 0x10006e, 40);
  EXPECT_EQ(progress.done.load(), before + 1);
  // The flag is cleared first so only the calls below can set it; word 1 turns 10 into 256 - 25
  // and leaves the flag alone, while word 7 sets it.
  layer->toneTableFlag = 0;
  Qz_DoMethod(&layer->object, 0x100320, 10);  // blend word 1
  EXPECT_EQ(layer->toneTableFlag, 0);
  EXPECT_EQ(layer->blend[0], 256 - 25);
  Qz_DoMethod(&layer->object, 0x100398, 10);  // blend word 7
  EXPECT_EQ(layer->toneTableFlag, 1);
  Qz_RemoveNotify(&doc_->object, note);
}

TEST(PreviewRows, FollowTheThumbnailShape) {
  struct Case {
    uint32_t w, h, k, m, rows;
  };
  // The cases match rows = height*k/width, capped by the height (5x3 gives 3) and by m (10x300
  // gives 48), and never below 1 (1000x1): for example, 200x100 with k 10 gives 5.
  const Case cases[] = {{64, 64, 64, 48, 48}, {200, 100, 10, 48, 5}, {1000, 1, 64, 48, 1},
                        {10, 300, 64, 48, 48}, {5, 3, 64, 48, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(qz::previewRows(c.w, c.h, c.k, c.m), c.rows);
  }
}

}  // namespace
