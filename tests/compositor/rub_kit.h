// What the tests of the rub modes and of the other modes that read a
// secondary picture or shade a relief along a light share: pictures to rub
// with, a document with a lower layer (so the layer under test is not the
// bottom one), the scene of an upper layer with an offset picture that the
// cut and settings-race tests use, the light's directions, the setter
// checks and the full-width notice of the picture's pass.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "compositor/compositor_kit.h"
#include "compositor/settings_race.h"
#include "objects/qz_notify.h"

namespace rubtest {

using qztest::Document;
using qztest::Rgb;

inline Rgb Below(int32_t x, int32_t y) { return qztest::NoisePixel(x, y); }
inline Rgb Picture(int32_t x, int32_t y) {
  return {qztest::Noise(x, y, 7), qztest::Noise(x, y, 8), qztest::Noise(x, y, 9)};
}
inline uint8_t Opaque(int32_t, int32_t) { return 255; }
inline uint8_t Half(int32_t, int32_t) { return 128; }

// A document whose bottom layer, half painted with Multiply, changes what
// lies below the layer under test.
struct Stack {
  Stack(int32_t width, int32_t height) : doc(width, height, Below) {
    lower = doc.AddPaintLayer("Multiply", {200, 150, 90}, 0, 0, width, height, Half);
  }
  // The layer under test, placed at (x, y), painted with `alpha`.
  Qz_Image* Add(const std::string& mode, int32_t x, int32_t y, int32_t width, int32_t height,
                const qztest::AlphaFn& alpha, Rgb colour = {60, 120, 240}) {
    return doc.AddPaintLayer(mode, colour, x, y, width, height, alpha);
  }
  Document doc;
  Qz_Image* lower = nullptr;
};

// The layer under test at (4, 2) of a 210 x 30 Stack, 200 x 27 and painted
// with clear gaps so its rows split into runs, with a 150 x 30 picture
// placed at (7, -3) inside it, or with none.
struct OffsetPictureScene {
  explicit OffsetPictureScene(const std::string& mode, bool withPicture = true)
      : picture(150, 30, Picture), stack(210, 30) {
    layer = stack.Add(mode, 4, 2, 200, 27, qztest::GappedAlpha);
    if (layer) stack.doc.AttachSecondary(layer, withPicture ? picture.image : nullptr, 7, -3);
  }
  Document& doc() { return stack.doc; }

  Document picture;
  Stack stack;
  Qz_Image* layer = nullptr;
};

// Settings changed by change(mode, i) on another thread while passes render
// the scene with its picture: once last(mode) is applied, one worker gives
// the picture eight gave.
inline void ExpectSettingsRaceSettlesOnTheScene(const std::string& mode,
                                                const std::function<void(Qz_Object*, uint32_t)>& change,
                                                const std::function<void(Qz_Object*)>& last) {
  OffsetPictureScene scene(mode);
  ASSERT_NE(scene.layer, nullptr);
  qztest::ExpectSettingsRaceSettles(
      scene.doc(), [&](uint32_t i) { change(scene.layer->mode, i); }, [&] { last(scene.layer->mode); });
}

// What lies below `layer` in the document, fetched whole: the block's source
// rows and the fallback picture of a layer without a secondary image.
inline std::vector<Rgb> DataBelow(Document& doc, Qz_Image* layer) {
  Qz_ImageLock lock{};
  lock.image = doc.image, lock.layer = layer;
  lock.x0 = 0, lock.y0 = 0, lock.x1 = doc.width() - 1, lock.y1 = doc.height() - 1;
  std::vector<Rgb> pixels;
  if (!Qz_GetImageDataBelowLayer(&lock)) {
    ADD_FAILURE() << "no data below";
    return pixels;
  }
  for (int32_t y = 0; y < doc.height(); ++y)
    for (int32_t x = 0; x < doc.width(); ++x) pixels.push_back({lock.r[y][x], lock.g[y][x], lock.b[y][x]});
  Qz_FreeImageLock(&lock);
  return pixels;
}

// A light's angle and the step it takes through the relief.
struct Light {
  int32_t angle;
  int32_t dx, dy;  // 1025 (cos, sin) of angle + 90 degrees, rounded up, 513..1023 made 1024
};
inline constexpr Light kLights[] = {{0, 1, 1025},    {45, -724, 1024}, {90, -1025, 1},  {135, -724, -724},
                                    {180, 0, -1025}, {270, 1025, 0},   {315, 1024, 1024}};

// A setter, its getter (0 where the mode has setters only), the value
// before, the value set and the value the mode keeps.
struct SettingCase {
  uint32_t setter, getter;
  int32_t initial, set, stored;
};

// Each setter answers 0 and keeps the value limited to its range; a change
// asks for one re-render of the document, the same value again for none.
inline void ExpectSettersKeepAndReRender(Document& doc, Qz_Object* mode, std::span<const SettingCase> cases) {
  qztest::RerenderCounter rerenders;
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setter << " = " << c.set);
    if (c.getter) {
      EXPECT_EQ(int32_t(Qz_DoMethod(mode, c.getter)), c.initial);
    }
    rerenders.Reset();
    EXPECT_EQ(Qz_DoMethod(mode, c.setter, uint32_t(c.set)), 0u);
    if (c.getter) {
      EXPECT_EQ(int32_t(Qz_DoMethod(mode, c.getter)), c.stored);
    }
    EXPECT_EQ(rerenders.Count(doc.image), c.stored == c.initial ? 0u : 1u);
    rerenders.Reset();
    Qz_DoMethod(mode, c.setter, uint32_t(c.set));  // the same again: nothing
    EXPECT_EQ(rerenders.Count(), 0u);
  }
}

inline void RecordRect(QzWord rects, Qz_Object*, uint32_t, const QzWord* words) {
  reinterpret_cast<std::vector<std::array<int32_t, 4>>*>(rects)->push_back(
      {int32_t(words[2]), int32_t(words[3]), int32_t(words[4]), int32_t(words[5])});
}

// The picture's strip pass brings one notice over the layer's full width
// when it ends, not one per strip.
inline void ExpectThePicturesPassEndsInOneFullWidthNotice(const std::string& mode) {
  Document doc(12, 9, Below);
  Qz_Image* layer = doc.AddPaintLayer(mode, {0, 0, 0}, 0, 0, 12, 9, Opaque);
  ASSERT_NE(layer, nullptr);
  Document picture(5, 4, Picture);
  ASSERT_NE(picture.AddPaintLayer("Paint", {1, 2, 3}, 0, 0, 5, 4, Opaque), nullptr);
  doc.AttachSecondary(layer, picture.image, 0, 2);
  std::vector<std::array<int32_t, 4>> rects;
  const QzWord watch = Qz_AddCallBackNotify(&layer->object, kQzImageChanged, kNotifyAnyValue, RecordRect,
                                            reinterpret_cast<QzWord>(&rects));
  Qz_DoMethod(&picture.image->object, kQzImageRerender);
  Qz_RemoveNotify(&layer->object, watch);
  EXPECT_EQ(rects, (std::vector<std::array<int32_t, 4>>{{0, 2, 11, 5}}));
}

}  // namespace rubtest
