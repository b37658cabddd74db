// Every mode after every transform of its picture: a document composited
// once at its old size (so what a mode keeps from a pass, the shared image
// below included, was made for that size), then cropped, enlarged, turned,
// mirrored or scaled with its layers, composites byte for byte as a document
// made fresh at the new size from the same pixels, with the same layers and
// modes handed the new layers. The layer under test lies over a Multiply
// layer, so the modes that read the whole picture below read it from the
// shared image below; it covers the picture, or a part of it off the middle. Left out: the modes whose picture hangs on more than
// the pixels below and their settings (noise, statistics and tile sizes
// taken when they were given their layer; kNotCompared says which).
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "actions/crop_image.h"
#include "app/class_registration.h"
#include "compositor/compositor_kit.h"
#include "image/qz_mirror.h"
#include "image/qz_rotation.h"
#include "image/qz_scaling.h"

namespace {

using qztest::Document;

constexpr int32_t kWidth = 48, kHeight = 30;

struct Transform {
  const char* name;
  bool (*apply)(Qz_Image* document);
};

constexpr uint32_t kScaleFlags = kQzScaleLayers | kQzScaleNoProgress;

// As the menu commands and the crop tool do them: the layers go with the picture.
const Transform kTransforms[] = {
    {"Crop", [](Qz_Image* d) { return qz::actions::cropOrEnlarge(d, 5, 3, kWidth - 13, kHeight - 7, 0); }},
    {"AddSpace", [](Qz_Image* d) { return qz::actions::cropOrEnlarge(d, -6, -2, kWidth + 10, kHeight + 5, 0x336699); }},
    {"Rotate90", [](Qz_Image* d) { return Qz__RotateImage(d, -9000, kQzRotateLayers) == 1; }},
    {"Rotate180", [](Qz_Image* d) { return Qz__RotateImage(d, 18000, kQzRotateLayers) == 1; }},
    {"Rotate270", [](Qz_Image* d) { return Qz__RotateImage(d, 9000, kQzRotateLayers) == 1; }},
    {"FlipAcross", [](Qz_Image* d) { return Qz__MirrorImage(d, kQzFlipLayers | kQzFlipHorizontally) == 1; }},
    {"FlipDown", [](Qz_Image* d) { return Qz__MirrorImage(d, kQzFlipLayers | kQzFlipVertically) == 1; }},
    {"HalfSize", [](Qz_Image* d) { return Qz__ScaleImage(d, kWidth / 2, kHeight / 2, kScaleFlags) == 1; }},
    {"DoubleSize", [](Qz_Image* d) { return Qz__ScaleImage(d, kWidth * 2, kHeight * 2, kScaleFlags) == 1; }},
    {"ScaleSmooth", [](Qz_Image* d) { return Qz__ScaleImage(d, 37, 41, kScaleFlags | kQzScaleSmooth) == 1; }},
};

// Modes whose picture is not a function of the pixels below and their settings alone.
const std::set<std::string> kNotCompared = {
    // Noise: each pass draws anew from the generator.
    "AddNoise", "ChannelRandomize", "Randomize",
    // Statistics of the picture, taken once when the mode is given its layer.
    "AutoContrast", "AutoEnhance", "AutoEqualize", "Histogram", "RemoveColourCast",
    // Tiles of the size set when given the layer (an eighth of the picture then): a setting.
    "RubTiled", "Tile"};

// Every mode class but the root of them all and those above.
std::vector<std::string> ModeNames() {
  std::vector<std::string> names;
  for (const char* className : qz::app::classGroup(qz::app::ClassGroup::Modes)) {
    std::string name = className;
    name.resize(name.size() - 4);  // "Mode"
    if (name != "Root" && !kNotCompared.contains(name)) names.push_back(name);
  }
  return names;
}

constexpr qztest::Rgb kMultiplyColour{200, 150, 90};
constexpr qztest::Rgb kTestedColour{30, 160, 220};

// The Multiply layer's cover: stripes and a clear corner, so what lies below
// the tested layer is no plain tint of the background.
uint8_t LowerCover(int32_t x, int32_t y) { return x < 6 && y < 5 ? 0 : uint8_t(40 + 23 * ((x + 2 * y) % 9)); }

// Where a layer lies in its document, and its size.
struct Place {
  int32_t x, y, width, height;
};

Place PlaceOf(const Qz_Image* layer) {
  return {layer->placement.layerX, layer->placement.layerY, layer->width, layer->height};
}

// Two layers over a noise background: Multiply over all of it, then the
// mode under test painted opaque where `tested` says.
void AddLayers(Document& doc, const std::string& mode, const qztest::AlphaFn& lower, const qztest::AlphaFn& cover,
               const Place& lowerPlace, const Place& tested) {
  const Place& l = lowerPlace;
  doc.AddPaintLayer("Multiply", kMultiplyColour, l.x, l.y, l.width, l.height, lower);
  doc.AddPaintLayer(mode, kTestedColour, tested.x, tested.y, tested.width, tested.height, cover);
}

// A fresh document from what the transformed one holds: its background and
// its layers' covers where they lie now, with new modes handed the new layers.
std::vector<uint8_t> FreshComposite(Qz_Image* transformed, const std::string& mode) {
  const Qz_Image* d = transformed;
  Document fresh(d->width, d->height, [d](int32_t x, int32_t y) {
    return qztest::Rgb{d->undoR[y][x], d->undoG[y][x], d->undoB[y][x]};
  });
  Qz_Image* lower = first_layer(transformed);
  Qz_Image* tested = lower ? next_layer(lower) : nullptr;
  if (!tested) {
    ADD_FAILURE() << "the transformed document lost its layers";
    return {};
  }
  AddLayers(fresh, mode, [lower](int32_t x, int32_t y) { return lower->grey[y][x]; },
            [tested](int32_t x, int32_t y) { return tested->grey[y][x]; }, PlaceOf(lower), PlaceOf(tested));
  fresh.ClearResult();
  fresh.Composite();
  return fresh.Planes();
}

class AfterTransformTest : public ::testing::TestWithParam<Transform> {
 protected:
  void SetUp() override {
    Qz__SetModeRerenderPoster([](Qz_Image*) {});
    Qz__SetCompositorWorkers(4);
  }
  void TearDown() override {
    Qz__SetCompositorWorkers(0);
    Qz__SetModeRerenderPoster(nullptr);
  }
};

// Every mode with its layer where `tested` says, composited once at the
// old size, transformed, composited again and compared with a fresh picture.
void ExpectEveryModeAsFresh(const Transform& transform, const Place& tested) {
  for (const std::string& mode : ModeNames()) {
    SCOPED_TRACE(mode + " after " + transform.name);
    Document doc(kWidth, kHeight, qztest::NoisePixel);
    AddLayers(doc, mode, LowerCover, [](int32_t, int32_t) { return uint8_t(255); }, {0, 0, kWidth, kHeight}, tested);
    doc.Composite();  // what the modes keep, made at the old size
    ASSERT_TRUE(transform.apply(doc.image));
    doc.ClearResult();
    doc.Composite();
    const std::vector<uint8_t> shown = doc.Planes();
    const std::vector<uint8_t> fresh = FreshComposite(doc.image, mode);
    ASSERT_EQ(shown.size(), fresh.size());
    size_t differ = 0, first = shown.size();
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] != fresh[i]) {
        ++differ;
        if (first == shown.size()) first = i;
      }
    const size_t plane = size_t(doc.width()) * size_t(doc.height());
    EXPECT_EQ(differ, 0u) << doc.width() << "x" << doc.height() << ": first at channel " << first / plane << " ("
                          << first % plane % size_t(doc.width()) << ", " << first % plane / size_t(doc.width())
                          << ")";
  }
}

TEST_P(AfterTransformTest, EveryModeRendersAsOnAFreshPictureOfTheNewSize) {
  ExpectEveryModeAsFresh(GetParam(), {0, 0, kWidth, kHeight});
}

// A layer smaller than its picture, off its middle (as a picture turned by
// an angle without its layers leaves them): a half turn or a mirror keeps
// the picture's size and moves the layer, and a centre taken from the
// layer goes with it.
TEST_P(AfterTransformTest, EveryModeOnALayerOffTheMiddleRendersAsOnAFreshPicture) {
  ExpectEveryModeAsFresh(GetParam(), {5, 3, kWidth / 2, kHeight / 2});
}

INSTANTIATE_TEST_SUITE_P(Transforms, AfterTransformTest, ::testing::ValuesIn(kTransforms),
                         [](const ::testing::TestParamInfo<Transform>& info) { return std::string(info.param.name); });

}  // namespace
