// Layer methods of the Image class: the percent and raw opacity and blend
// pairs, the edge mask, the layer list (link-in position, the parent's watch,
// make-active notices), source images (placement, relayed changes, a source
// disposed while attached, also from another thread), moving, hiding and
// showing a layer over the document's background.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "image/image_shell.h"
#include "image/image_text.h"
#include "image/qz_compositor.h"
#include "image_fixture.h"
#include "modes/mode_kit.h"
#include "objects/qz_class_record.h"
#include "objects/qz_notify.h"

namespace {

using qztest::ImageTest;
using qztest::NoticeRecorder;

// Method ids sent through Qz_DoMethod. For the three placing ids, the first two arguments land in
// the matching X and Y placement fields, as the tests read back.
constexpr uint32_t kPlaceLayer = 0x10024e;
constexpr uint32_t kPlaceFirst = 0x100244;
constexpr uint32_t kPlaceSecond = 0x10023a;
// Hide and show return 1 and set the layer's visible field to 0 and 1.
constexpr uint32_t kHide = 0x1002c6;
constexpr uint32_t kShow = 0x1002bc;
// Received by the probe mode below when its second source changes.
constexpr uint32_t kSecondSourceChanged = 0x1002b2;

// The user word carries the address of a NoticeCounter's count, which is cast back and
// incremented; the other arguments are ignored.
void Count(QzWord counter, Qz_Object*, uint32_t, const QzWord*) {
  ++*reinterpret_cast<std::atomic<int>*>(counter);
}

// Counts the notices of one id on an object while it lives.
class NoticeCounter {
 public:
  // Registers for every value of the id and keeps the record so the destructor can remove exactly
  // this callback.
  NoticeCounter(Qz_Image* image, uint32_t id) : image_(image) {
    record_ = Qz_AddCallBackNotify(&image->object, id, kNotifyAnyValue, Count,
                                   reinterpret_cast<QzWord>(&count));
  }
  ~NoticeCounter() { Qz_RemoveNotify(&image_->object, record_); }
  // The member is initialised before the constructor body runs, so its address is valid when
  // registration passes it.
  std::atomic<int> count{0};

 private:
  Qz_Image* image_;
  QzWord record_;
};

// The helpers build composited documents whose background can be told apart pixel by pixel, plus
// opaque single-colour layers to stack on them.
class LayerTest : public ImageTest {
 protected:
  // A document whose background (undo planes) is a pattern, composited.
  Qz_Image* Document(int32_t width, int32_t height) {
    Qz_Image* doc = Make(kQzDocument, width, height, 24);
    // The same pattern goes to all three planes. At (1,2) each plane holds 1*16+2 = 18, so
    // Background reads 0x121212 there.
    for (Qz_Plane plane : {doc->undoR, doc->undoG, doc->undoB})
      qztest::FillPlane(plane, width, height,
                        [](int32_t x, int32_t y) { return uint8_t(x * 16 + y); });
    // Copying the undo planes into the image data makes the document show its background before
    // any layer is composited.
    Qz_CopyUndoToImageData(doc, 0, 0, width - 1, height - 1, 0, 0);
    return doc;
  }
  // An opaque paint layer of one colour (0x00BBGGRR) linked into `parent`.
  Qz_Image* Paint(Qz_Image* parent, int32_t width, int32_t height, uint32_t colour) {
    Qz_Image* layer = Make(kQzPaintLayer, width, height, 8);
    qz::copyName(layer->modeName, sizeof layer->modeName, "Paint");
    for (int i = 0; i < 3; ++i)
      layer->committedColour[i] = layer->chosenColour[i] = uint8_t(colour >> (8 * i));
    qztest::FillPlane(layer->grey, width, height, [](int32_t, int32_t) { return uint8_t(255); });
    // Marking the whole layer before linking it gives every row a span, so the first composite
    // paints all of it.
    Qz_ModifiedLayer(layer, 0, 0, width - 1, height - 1);
    EXPECT_NE(Qz_DoMethod(&parent->object, kQzImageAddLayer, layer), 0u);
    return layer;
  }
  static uint32_t Pixel(Qz_Image* doc, int32_t x, int32_t y) {
    // Packs pixels in the same 0x00BBGGRR layout as Paint's colour argument, so results compare
    // directly with those colours.
    return doc->r[y][x] | doc->g[y][x] << 8 | uint32_t(doc->b[y][x]) << 16;
  }
  static uint32_t Background(Qz_Image* doc, int32_t x, int32_t y) {
    return doc->undoR[y][x] | doc->undoG[y][x] << 8 | uint32_t(doc->undoB[y][x]) << 16;
  }
};

TEST_F(LayerTest, PercentAndRawPairsAndEdgeMaskStoreAndReCompositeOncePerChange) {
  Qz_Image* doc = Document(6, 4);
  Qz_Image* layer = Paint(doc, 6, 4, 0x102030);
  // Progress-start notices on the document stand in for composites.
  NoticeCounter recomposites(doc, kQzProgressStart);
  // The re-renders still run, but their passes leave the layer alone: a pass
  // would rebuild the tone table and clear the flag under test.
  doc->compositingCount.store(0);
  // word points at a 16-bit opacity or blend slot, and field at an int edge setting; exactly one
  // of the two is set.
  struct Case {
    uint32_t setId, getId;  // getId 0: read the field instead
    int32_t value;
    int32_t stored;
    uint16_t* word;
    int32_t* field;
    bool toneFlag;
  };
  // Each set id is tried with input values whose stored word differs from the input, so the table
  // pins the conversion. Only blend slots 6 to 8 raise the tone-table flag.
  const Case cases[] = {
      {0x10006e, 0, 50, 128, &layer->opacity, nullptr, false},
      {0x10006f, 0, 64, 192, &layer->opacity, nullptr, false},
      {0x100320, 0, 25, 192, &layer->blend[0], nullptr, false},
      {0x10032a, 0, 1, 255, &layer->blend[0], nullptr, false},
      {0x100334, 0, 100, 0, &layer->blend[1], nullptr, false},
      {0x10033e, 0, 0, 256, &layer->blend[1], nullptr, false},
      {0x100348, 0, 10, 231, &layer->blend[2], nullptr, false},
      {0x100352, 0, 300, 0, &layer->blend[2], nullptr, false},
      {0x10035c, 0, 33, 172, &layer->blend[3], nullptr, false},
      {0x100366, 0, -8, 256, &layer->blend[3], nullptr, false},
      {0x100370, 0, 150, 0, &layer->blend[4], nullptr, false},
      {0x10037a, 0, 128, 128, &layer->blend[4], nullptr, false},
      {0x100384, 0, 1, 254, &layer->blend[5], nullptr, false},
      {0x10038e, 0, 200, 56, &layer->blend[5], nullptr, false},
      {0x100398, 0, 75, 64, &layer->blend[6], nullptr, true},
      {0x1003a2, 0, 16, 240, &layer->blend[6], nullptr, true},
      {0x1003ac, 0, 60, 103, &layer->blend[7], nullptr, true},
      {0x1003b6, 0, 100, 156, &layer->blend[7], nullptr, true},
      {0x1003c0, 0, 99, 3, &layer->blend[8], nullptr, true},
      {0x1003ca, 0, 255, 1, &layer->blend[8], nullptr, true},
      {0x1003e8, 0x1003f2, 2, 2, nullptr, &layer->edgeShape, false},
      {0x1003fc, 0x100406, 45, 45, nullptr, &layer->edgeSize, false},
      {0x100410, 0x10041a, 80, 80, nullptr, &layer->edgeSoftness, false},
      {0x100424, 0x10042e, 1, 1, nullptr, &layer->edgeInvert, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.setId << std::dec << " " << c.value);
    // Cleared before each set, so the flag check sees only this case's effect.
    layer->toneTableFlag = 0;
    const int before = recomposites.count.load();
    // The set returns the value it stored.
    EXPECT_EQ(Qz_DoMethod(&layer->object, c.setId, c.value), QzWord(uint32_t(c.stored)));
    EXPECT_EQ(c.word ? int32_t(*c.word) : *c.field, c.stored);
    if (c.getId) {
      EXPECT_EQ(Qz_DoMethod(&layer->object, c.getId), QzWord(uint32_t(c.stored)));
    }
    EXPECT_EQ(layer->toneTableFlag, c.toneFlag ? 1 : 0);
    EXPECT_EQ(recomposites.count.load(), before + 1) << "changed: composited once";
    // Repeating the same input stores the same word, which must not trigger another composite.
    Qz_DoMethod(&layer->object, c.setId, c.value);
    EXPECT_EQ(recomposites.count.load(), before + 1) << "the same value again: not composited";
  }
}

TEST_F(LayerTest, LinkedLayersGoAfterTheActiveOneAndTheParentWatchesOnlyLinkedLayers) {
  Qz_Image* doc = Document(4, 4);
  Qz_Image* a = Paint(doc, 4, 4, 0x0000FF);
  Qz_Image* b = Paint(doc, 4, 4, 0x00FF00);
  // Walks the document's layer list and spells it as letters. Any other non-image layer, here the
  // third paint layer, reads C.
  auto order = [&] {
    std::string s;
    for (Qz_Image* l = first_layer(doc); l; l = next_layer(l))
      s += l == a ? 'A' : l == b ? 'B' : l->type == kQzImageLayer ? 'I' : 'C';
    return s;
  };
  // Each added layer went to the end, and the newest became active.
  EXPECT_EQ(order(), "AB");
  EXPECT_EQ(doc->activeLayer, b);
  ASSERT_EQ(Qz_DoMethod(&doc->object, kQzImageMakeActive, a), QzWord(a));
  // The new layer goes right after the active layer A, giving ACB.
  Paint(doc, 4, 4, 0xFF0000);
  EXPECT_EQ(order(), "ACB") << "after the active layer";
  Qz_Image* active = doc->activeLayer;
  // Re-adding the active layer (C) moves it to the end and returns it.
  ASSERT_EQ(Qz_DoMethod(&doc->object, kQzImageAddLayer, active), QzWord(active));
  EXPECT_EQ(order(), "ABC") << "the active layer again goes to the end";

  // An image layer whose own paint layer is what the document paints on: a
  // new layer goes after the image layer.
  Qz_Image* image = Make(kQzImageLayer, 4, 4, 24);
  Qz_Image* inside = Make(kQzPaintLayer, 4, 4, 8);
  Qz_DoMethod(&image->object, kQzImageAddLayer, inside);
  // With A active again, the image layer is linked right after it.
  ASSERT_EQ(Qz_DoMethod(&doc->object, kQzImageMakeActive, a), QzWord(a));
  Qz_DoMethod(&doc->object, kQzImageAddLayer, image);
  EXPECT_EQ(order(), "AIBC");
  EXPECT_EQ(doc->paintLayer, inside);
  // Set directly to a layer that lives inside the image layer, not in the document's own list.
  doc->activeLayer = inside;
  Qz_Image* d = Make(kQzPaintLayer, 4, 4, 8);
  // The new layer lands after the image layer that holds the active one, and it is made visible
  // and parented to the document.
  Qz_DoMethod(&doc->object, kQzImageAddLayer, d);
  EXPECT_EQ(next_layer(image), d);
  EXPECT_EQ(d->visible, 1);
  EXPECT_EQ(d->parent, doc);

  // A layer of another image cannot become active here.
  Qz_Image* other = Document(4, 4);
  Qz_Image* foreign = Paint(other, 4, 4, 0);
  // Refused with 0, and the active layer stays as it was.
  EXPECT_EQ(Qz_DoMethod(&doc->object, kQzImageMakeActive, foreign), 0u);
  EXPECT_EQ(doc->activeLayer, d);

  // Linked, each notice of the layer composites the document once; unlinked, none.
  NoticeRecorder documentNotices(doc);
  // Layer b sits at the document's origin, so its rectangle reaches the document unchanged.
  Qz_ModifiedImageData(b, 1, 1, 2, 2);
  ASSERT_EQ(documentNotices.notices.size(), 1u);
  EXPECT_EQ(documentNotices.notices[0].x0, 1);
  EXPECT_EQ(documentNotices.notices[0].y1, 2);
  // Removal returns 1 once; a second removal finds nothing linked.
  EXPECT_EQ(Qz_DoMethod(&doc->object, kQzImageRemoveLayer, b), 1u);
  EXPECT_EQ(Qz_DoMethod(&doc->object, kQzImageRemoveLayer, b), 0u) << "not linked any more";
  Qz_ModifiedImageData(b, 1, 1, 2, 2);
  EXPECT_EQ(documentNotices.notices.size(), 1u);
  Qz_DoMethod(&doc->object, kQzImageAddLayer, b);
  // Added twice, but the document keeps a single watch, so one change yields one notice.
  Qz_DoMethod(&doc->object, kQzImageAddLayer, b);
  documentNotices.notices.clear();
  Qz_ModifiedImageData(b, 0, 0, 0, 0);
  EXPECT_EQ(documentNotices.notices.size(), 1u) << "linked twice, watched once";
}

// Choosing a layer leaves the current picture as it is: the document hears
// of it, and the application too only while the document is current.
TEST_F(LayerTest, MakingALayerActiveTellsTheApplicationOnlyOfTheCurrentPicture) {
  Qz_ImageBase* base = Qz_GetImageBase();
  Qz_Image* app = base->applicationImage;
  ASSERT_NE(app, nullptr);
  Qz_Image* doc = Document(4, 4);
  Qz_Image* a = Paint(doc, 4, 4, 1);
  Qz_Image* b = Paint(doc, 4, 4, 2);
  // Makes doc a document; the last line of the test takes it back out.
  Qz_DoMethod(&doc->object, kQzImageMakeDocument, doc);
  NoticeCounter onDocument(doc, kQzImageMakeActive), onApp(app, kQzImageMakeActive);
  NoticeCounter secondOnDocument(doc, kQzImageActiveLayerNotice), secondOnApp(app, kQzImageActiveLayerNotice);
  // The current picture must be some other image, so the first case really runs with doc not
  // current.
  Qz_Image* const currentBefore = base->activeImage;
  ASSERT_NE(currentBefore, doc);
  struct Case {
    const char* name;
    bool current;  // the document shown as the current picture first
    Qz_Image* layer;
  } const cases[] = {{"a picture not current", false, a}, {"the current picture", true, b}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases run in order, so only the second makes doc the application's current picture.
    if (c.current) Qz_DoMethod(&app->object, kQzAppMakeActiveImage, doc);
    const int documentHeard = onDocument.count.load(), secondDocumentHeard = secondOnDocument.count.load();
    const int appHeard = onApp.count.load(), secondAppHeard = secondOnApp.count.load();
    EXPECT_EQ(Qz_DoMethod(&doc->object, kQzImageMakeActive, c.layer), QzWord(c.layer));
    EXPECT_EQ(base->activeImage, c.current ? doc : currentBefore);
    EXPECT_EQ(doc->activeLayer, c.layer);
    EXPECT_EQ(doc->paintLayer, c.layer);
    EXPECT_GT(onDocument.count.load(), documentHeard);
    EXPECT_GT(secondOnDocument.count.load(), secondDocumentHeard);
    // The application hears both notices exactly when doc is current.
    EXPECT_EQ(onApp.count.load() > appHeard, c.current);
    EXPECT_EQ(secondOnApp.count.load() > secondAppHeard, c.current);
  }
  // A layer of a layer: no document notices.
  const int before = onApp.count.load();
  Qz_Image* image = Make(kQzImageLayer, 4, 4, 24);
  Qz_Image* inside = Make(kQzPaintLayer, 4, 4, 8);
  Qz_DoMethod(&image->object, kQzImageAddLayer, inside);
  // An image layer in no document makes a layer active without reaching the application.
  Qz_DoMethod(&image->object, kQzImageMakeActive, inside);
  EXPECT_EQ(onApp.count.load(), before);
  Qz_DoMethod(&doc->object, 0x130014);  // out of the document list before disposal
}

// A mode stand-in that asks for the second source and records what it is told.
struct ProbeMode {
  Qz_Object header;
  int attached, changed;
  Qz_Image* source;
};
Qz_Class gProbeModeClass;

// Reports kQzModeCombinesSource so the layer hands it the second source. It counts attaches
// (keeping the pointer, null on detach) and relayed changes. Every other id goes to the Root
// superobject.
QzWord ProbeModeDispatch(Qz_Object* object, uint32_t id, const QzWord* args) {
  auto* probe = reinterpret_cast<ProbeMode*>(object);
  switch (id) {
    case kQzModeGetFlags: return kQzModeCombinesSource;
    case kQzImageSetSecondSource:
      ++probe->attached;
      probe->source = reinterpret_cast<Qz_Image*>(args[0]);
      return 0;
    case kSecondSourceChanged: ++probe->changed; return 0;
    default: return Qz_DoMethodA(object->super, id, args);
  }
}
// The Root superobject made here is what unhandled ids are passed on to; dispose frees it before
// the object's own memory.
Qz_Object* ProbeModeNew(Qz_Class* c, const QzWord*) {
  Qz_Object* o = Qz_AllocObjectMem(c);
  if (o) o->super = Qz_CreateObject("Root");
  return o;
}
void ProbeModeDispose(Qz_Object* o) {
  Qz_DisposeObject(o->super);
  Qz_FreeObjectMem(o);
}
const Qz_Method kNoMethods[] = {{0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0}};

TEST_F(LayerTest, SourcesArePlacedWatchedAndLetGoWhenTheyAreDisposed) {
  // The registration outlives one run of the test, so it is only done the first time, for example
  // under repeated runs.
  if (!gProbeModeClass.registered) {
    static const Qz_ClassSpec spec = {"SourceProbeMode", "test", 0x7B0000, "Root", ProbeModeNew,
                                      ProbeModeDispose, ProbeModeDispatch, kNoMethods,
                                      sizeof(ProbeMode), 0};
    ASSERT_EQ(Qz_RegisterClassRecord(&gProbeModeClass, &spec), 1u);
  }
  Qz_Image* doc = Document(8, 8);
  Qz_Image* layer = Paint(doc, 8, 8, 0x808080);
  Qz_Image* first = Make(kQzDocument, 5, 3, 24);
  Qz_Image* second = Make(kQzDocument, 7, 2, 24);
  NoticeCounter attachedOnParent(doc, kQzImageSetFirstSource);
  NoticeCounter attachedOnApp(Qz_GetImageBase()->applicationImage, kQzImageSetFirstSource);

  // A layer cannot take itself as source and returns 0.
  EXPECT_EQ(Qz_DoMethod(&layer->object, kQzImageSetFirstSource, layer), 0u) << "not itself";
  ASSERT_EQ(Qz_DoMethod(&layer->object, kQzImageSetFirstSource, first), 1u);
  EXPECT_EQ(layer->firstSource, first);
  EXPECT_EQ(layer->placement.firstWidth, 5);
  EXPECT_EQ(layer->placement.firstHeight, 3);
  EXPECT_EQ(layer->placement.firstSourceWidth, 5);
  EXPECT_EQ(layer->placement.firstSourceHeight, 3);
  // Both the parent and the application hear the attach once.
  EXPECT_EQ(attachedOnParent.count.load(), 1);
  EXPECT_EQ(attachedOnApp.count.load(), 1);

  // The source's changes come to the layer moved to where the source lies.
  ASSERT_EQ(Qz_DoMethod(&layer->object, kPlaceFirst, 2, 3, 5, 3), 1u);
  EXPECT_EQ(layer->placement.firstX, 2);
  EXPECT_EQ(layer->placement.firstY, 3);
  {
    NoticeRecorder layerNotices(layer);
    // The source's (1,0)-(2,1), shifted by the placement (2,3), reaches the layer as (3,3)-(4,4).
    Qz_ModifiedImageData(first, 1, 0, 2, 1);
    ASSERT_EQ(layerNotices.notices.size(), 1u);
    const qztest::Notice& n = layerNotices.notices[0];
    EXPECT_EQ(n.image, layer);
    EXPECT_EQ(n.x0, 3);
    EXPECT_EQ(n.y0, 3);
    EXPECT_EQ(n.x1, 4);
    EXPECT_EQ(n.y1, 4);
  }

  // The second source goes to a mode that asks for it, and so do its changes.
  auto* mode = reinterpret_cast<ProbeMode*>(Qz_CreateObject("SourceProbeMode"));
  ASSERT_NE(mode, nullptr);
  // Set directly so the layer has a mode to hand the second source to.
  layer->mode = &mode->header;
  ASSERT_EQ(Qz_DoMethod(&layer->object, kQzImageSetSecondSource, second), 1u);
  EXPECT_EQ(mode->attached, 1);
  EXPECT_EQ(mode->source, second);
  EXPECT_EQ(layer->placement.secondSourceWidth, 7);
  Qz_ModifiedAllImageData(second);
  EXPECT_EQ(mode->changed, 1);
  // Placing the second source accepts a negative X.
  ASSERT_EQ(Qz_DoMethod(&layer->object, kPlaceSecond, -1, 4, 3, 2), 1u);
  EXPECT_EQ(layer->placement.secondX, -1);
  EXPECT_EQ(layer->placement.secondHeight, 2);

  // Detached: its changes no longer reach the layer or the mode.
  ASSERT_EQ(Qz_DoMethod(&layer->object, kQzImageSetSecondSource, 0u), 1u);
  EXPECT_EQ(layer->secondSource, nullptr);
  EXPECT_EQ(layer->secondSourceNotify, 0u);
  EXPECT_EQ(mode->attached, 2);
  Qz_ModifiedAllImageData(second);
  EXPECT_EQ(mode->changed, 1);

  // Disposed while attached: let go before it is freed; compositing goes on.
  Dispose(first);
  EXPECT_EQ(layer->firstSource, nullptr);
  EXPECT_EQ(layer->firstSourceNotify, 0u);
  EXPECT_EQ(attachedOnParent.count.load(), 2) << "the detach is told too";
  Qz_FullProcessImage(doc);
  // With no source, the corner still shows the layer's own opaque colour.
  EXPECT_EQ(Pixel(doc, 7, 7), 0x808080u);

  // A layer disposed while attached leaves the source without a watch on it.
  Qz_Image* third = Make(kQzDocument, 2, 2, 24);
  ASSERT_EQ(Qz_DoMethod(&layer->object, kQzImageSetFirstSource, third), 1u);
  // The mode is cleared and disposed before the layer, so disposing the layer does not reach a
  // freed mode.
  layer->mode = nullptr;
  Qz_DisposeObject(&mode->header);
  Dispose(layer);
  // Nothing is expected here: the call drives the source's notice path after its watching layer is
  // gone.
  Qz_ModifiedAllImageData(third);
}

TEST_F(LayerTest, SourceDisposedOnAnotherThreadWhileBeingAttachedIsNeverKept) {
  Qz_Image* doc = Document(8, 8);
  Qz_Image* layer = Paint(doc, 8, 8, 0x808080);
  // Forty rounds vary which of attach and dispose wins, and odd rounds yield to shift the timing.
  // Whichever wins, the layer must end with no source and no watch.
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    auto* source =
        reinterpret_cast<Qz_Image*>(Qz_CreateObject("Image", kQzImageSetType, kQzDocument));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(Qz_AllocImage(source, 3, 3, 24, kQzAllocNoThread, nullptr), nullptr);
    std::atomic<bool> go{false};
    std::thread attacher([&] {
      while (!go.load()) std::this_thread::yield();
      Qz_DoMethod(&layer->object, kQzImageSetFirstSource, source);
    });
    go.store(true);
    if (round % 2) std::this_thread::yield();
    Qz_DisposeObject(&source->object);
    attacher.join();
    EXPECT_EQ(layer->firstSource, nullptr);
    EXPECT_EQ(layer->firstSourceNotify, 0u);
  }
  // A final composite runs after all rounds, with no attached source.
  Qz_FullProcessImage(doc);
}

// A 2x2 layer starts at the origin and moves to (5,3). Its old pixels return to the background,
// and its new area shows its colour.
TEST_F(LayerTest, MovingALayerPutsTheBackgroundBackWhereItWas) {
  Qz_Image* doc = Document(8, 6);
  Qz_Image* layer = Paint(doc, 2, 2, 0x0A0B0C);
  Qz_FullProcessImage(doc);
  ASSERT_EQ(Pixel(doc, 0, 0), 0x0A0B0Cu);
  ASSERT_EQ(Qz_DoMethod(&layer->object, kPlaceLayer, 5, 3, 2, 2), 1u);
  EXPECT_EQ(layer->placement.layerX, 5);
  EXPECT_EQ(layer->placement.layerY, 3);
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {4, 3}})
    EXPECT_EQ(Pixel(doc, x, y), Background(doc, x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{5, 3}, {6, 4}})
    EXPECT_EQ(Pixel(doc, x, y), 0x0A0B0Cu) << x << "," << y;
  // Partly outside the document: the part inside shows, nothing else is touched.
  ASSERT_EQ(Qz_DoMethod(&layer->object, kPlaceLayer, 7, -1, 0, 0), 1u);
  EXPECT_EQ(Pixel(doc, 7, 0), 0x0A0B0Cu);
  EXPECT_EQ(Pixel(doc, 6, 4), Background(doc, 6, 4));
}

// Lower covers 3x4 at the origin and upper covers 6x2 above it. Hiding upper shows lower where it
// lies and the background elsewhere. With both hidden, every pixel is background. Showing upper
// again leaves lower's hidden area as background.
TEST_F(LayerTest, HidingShowsWhatLiesBelowAndShowingBringsTheLayerBack) {
  Qz_Image* doc = Document(6, 4);
  Qz_Image* lower = Paint(doc, 3, 4, 0x111111);
  Qz_Image* upper = Paint(doc, 6, 2, 0x222222);
  Qz_FullProcessImage(doc);
  ASSERT_EQ(Pixel(doc, 0, 0), 0x222222u);
  ASSERT_EQ(Pixel(doc, 1, 3), 0x111111u);
  ASSERT_EQ(Qz_DoMethod(&upper->object, kHide), 1u);
  EXPECT_EQ(upper->visible, 0);
  EXPECT_EQ(Pixel(doc, 0, 0), 0x111111u) << "the layer below shows";
  EXPECT_EQ(Pixel(doc, 5, 1), Background(doc, 5, 1)) << "the background from the undo planes";
  ASSERT_EQ(Qz_DoMethod(&lower->object, kHide), 1u);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(Pixel(doc, x, y), Background(doc, x, y));
  ASSERT_EQ(Qz_DoMethod(&upper->object, kShow), 1u);
  EXPECT_EQ(upper->visible, 1);
  EXPECT_EQ(Pixel(doc, 0, 0), 0x222222u);
  EXPECT_EQ(Pixel(doc, 1, 3), Background(doc, 1, 3));
}

}  // namespace
