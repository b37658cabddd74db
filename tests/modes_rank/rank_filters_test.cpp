// The rank filters against brute-force references that repeat the image's
// edge samples, their thresholds at the boundary, the radii that object
// text and scripts can bring, and the despeckle boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compositor/compositor_kit.h"
#include "objects/object_text.h"
#include "objects/qz_notify.h"
#include "compositor/magick_kit.h"
#include "support/stored_text.h"

namespace {

using qztest::Document;
using qztest::NoisePixel;
using qztest::Rgb;

// At radius 16 a median window spans 33 samples, more than all 23 columns and 17 rows, so much of
// it is made of repeated edge samples.
constexpr int32_t kW = 23, kH = 17;

// Method ids of the modes under test.
constexpr uint32_t kDespeckleSetRadius = 0x814, kDespeckleGetRadius = 0x81E;
// Despeckle's quality boxes (High, Low) and its Above and Below boxes, each a method of its own.
constexpr uint32_t kDespeckleHigh = 0x828, kDespeckleLow = 0x832, kDespeckleSetThreshold = 0x83C;
constexpr uint32_t kDespeckleAbove = 0x846, kDespeckleBelow = 0x850;
constexpr uint32_t kSetXRadius = 0x9FE, kGetXRadius = 0xA08, kSetYRadius = 0xA12, kGetYRadius = 0xA1C;

// Coordinates outside the image are clamped to the nearest edge, so Sample(-3, 20) reads
// NoisePixel(0, 16); c picks the channel, 0 to 2.
uint8_t Sample(int32_t x, int32_t y, int c) {
  return NoisePixel(std::clamp(x, 0, kW - 1), std::clamp(y, 0, kH - 1))[size_t(c)];
}

// Gathers the (2 rx + 1) by (2 ry + 1) window row by row, edges repeated through Sample; rx 0
// gives one column, as the separable despeckle reference needs, and rx 3, ry 1 gives 21 samples.
std::vector<uint8_t> Window(int32_t x, int32_t y, int c, int32_t rx, int32_t ry) {
  std::vector<uint8_t> v;
  for (int32_t dy = -ry; dy <= ry; ++dy)
    for (int32_t dx = -rx; dx <= rx; ++dx) v.push_back(Sample(x + dx, y + dy, c));
  return v;
}

// Takes the vector by value so sorting leaves the caller's window alone; every window here holds
// an odd count, so (size - 1) / 2 is the exact middle, index 4 of 9.
uint8_t Median(std::vector<uint8_t> v) {
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}

using Reference = std::function<uint8_t(int32_t x, int32_t y, int c)>;

// Renders three blocks (the top rows, an inner block, the bottom-right
// corner) strictly and compares every pixel with the reference.
void ExpectMatches(Document& doc, Qz_Image* layer, const Reference& reference) {
  struct Block {
    int32_t x0, x1, y0, y1;
  };
  // The top block meets the top edge across the whole width; the corner block covers columns
  // 17..22 and rows 14..16, where windows run past the right and bottom edges.
  for (const Block& b : {Block{0, kW - 1, 0, 1}, Block{4, 13, 5, 8}, Block{kW - 6, kW - 1, kH - 3, kH - 1}}) {
    const std::vector<Rgb> out = qztest::StrictRender(doc, layer, b.x0, b.x1, b.y0, b.y1);
    size_t i = 0;
    // Counted per block, and only when a channel differs, so at most three failures are reported
    // for each block.
    int wrong = 0;
    for (int32_t y = b.y0; y <= b.y1; ++y)
      for (int32_t x = b.x0; x <= b.x1; ++x, ++i)
        for (int c = 0; c < 3; ++c)
          if (out[i][size_t(c)] != reference(x, y, c) && ++wrong <= 3)
            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": "
                          << int(out[i][size_t(c)]) << ", expected " << int(reference(x, y, c));
  }
}

using qztest::OpaqueLayer;

// Radius 1 is left out: there the median replaces a sample only when it lies more than 40 away,
// which the threshold test covers.
TEST(RankFilters, MedianOfEveryRadiusMatchesTheBruteForceMedian) {
  Document doc(kW, kH, NoisePixel);
  Qz_Image* layer = OpaqueLayer(doc, "Median");
  ASSERT_NE(layer, nullptr);
  for (int32_t r : {2, 3, 5, 8, 16}) {
    SCOPED_TRACE(r);
    // The setter answers the radius it kept; 2 to 16 all lie within its limits, so it equals r.
    EXPECT_EQ(Qz_DoMethod(layer->mode, kQzModeSetRadius, r), QzWord(r));
    ExpectMatches(doc, layer, [r](int32_t x, int32_t y, int c) { return Median(Window(x, y, c, r, r)); });
  }
}

TEST(RankFilters, DespeckleHighAndLowQualityMatchTheirReferences) {
  Document doc(kW, kH, NoisePixel);
  Qz_Image* layer = OpaqueLayer(doc, "Despeckle");
  ASSERT_NE(layer, nullptr);
  // The low-quality reference: the median of each of the 2 r + 1 columns, taken over 2 r + 1 rows,
  // then the median of those column medians; at r = 1, three medians of three.
  auto separable = [](int32_t x, int32_t y, int c, int32_t r) {
    std::vector<uint8_t> columns;
    for (int32_t dx = -r; dx <= r; ++dx) columns.push_back(Median(Window(x + dx, y, c, 0, r)));
    return Median(columns);
  };
  struct Case {
    int32_t radius, threshold;
    bool high, above;
  };
  // Threshold 0 with Above always replaces, since no distance is below 0; threshold 255 with Below
  // replaces every sample not a full 255 from its median; radius 10 is the largest Despeckle
  // keeps.
  const Case cases[] = {{1, 0, true, true},   {3, 0, true, true},    {10, 0, true, true},
                        {1, 0, false, true},  {2, 0, false, true},   {6, 0, false, true},
                        {2, 40, true, true},  {2, 40, true, false},  {2, 255, false, false},
                        {4, 90, false, true}, {4, 90, false, false}, {1, 255, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << k.radius << " threshold " << k.threshold
                                    << (k.high ? " high" : " low") << (k.above ? " above" : " below"));
    // The layer is reused across cases, so all four settings are written each time; High and Low
    // are sent 0, which still selects each, as the box test further down shows.
    Qz_DoMethod(layer->mode, kDespeckleSetRadius, k.radius);
    Qz_DoMethod(layer->mode, kDespeckleSetThreshold, k.threshold);
    Qz_DoMethod(layer->mode, k.high ? kDespeckleHigh : kDespeckleLow, 0);
    Qz_DoMethod(layer->mode, k.above ? kDespeckleAbove : kDespeckleBelow, 1);
    ExpectMatches(doc, layer, [&](int32_t x, int32_t y, int c) {
      const uint8_t own = Sample(x, y, c);
      const uint8_t m = k.high ? Median(Window(x, y, c, k.radius, k.radius)) : separable(x, y, c, k.radius);
      // Above keeps a sample within the threshold of its median and replaces the rest; Below does
      // the reverse: own 100, median 130, threshold 40 gives 100 with Above and 130 with Below.
      const bool near = std::abs(int(m) - int(own)) < k.threshold;
      return near == k.above ? own : m;
    });
  }
}

// Radii 30 and 20 exceed the 23 by 17 image, so those windows reach past both edges; both radii 0
// leaves each sample as it is.
TEST(RankFilters, MaxAndMinOverARadiusGridMatchTheirReferences) {
  for (const char* mode : {"Max", "Min"}) {
    const bool max = std::string(mode) == "Max";
    Document doc(kW, kH, NoisePixel);
    Qz_Image* layer = OpaqueLayer(doc, mode);
    ASSERT_NE(layer, nullptr);
    for (int32_t rx : {0, 1, 2, 5, 30})
      for (int32_t ry : {0, 1, 3, 20}) {
        SCOPED_TRACE(testing::Message() << mode << " rx " << rx << " ry " << ry);
        // Unlike Median's radius setter, these answer 0, not the radius kept.
        EXPECT_EQ(Qz_DoMethod(layer->mode, kSetXRadius, rx), 0u);
        EXPECT_EQ(Qz_DoMethod(layer->mode, kSetYRadius, ry), 0u);
        ExpectMatches(doc, layer, [&](int32_t x, int32_t y, int c) {
          const std::vector<uint8_t> w = Window(x, y, c, rx, ry);
          return max ? *std::max_element(w.begin(), w.end()) : *std::min_element(w.begin(), w.end());
        });
      }
  }
}

// A flat field of 100 with one pixel off by d in each channel: red 40 away,
// green 41 above, blue 41 below (or the noise threshold's 25 and 26).
struct ThresholdCase {
  // mode names the mode, setter the method id the case sets and value what it is sent; centre is
  // the odd pixel at (4, 3) and expected what that pixel must become.
  const char* mode;
  uint32_t setter;
  int32_t value;
  Rgb centre, expected;
};

TEST(RankFilters, ThresholdsReplaceOnlyBeyondTheirBoundary) {
  // At radius 2 Median replaces the red 40 away as well; RemoveNoise at 1 keeps a distance of 2
  // and replaces 3, and at 100 keeps even 155 and 154 away.
  const ThresholdCase cases[] = {
      {"Median", kQzModeSetRadius, 1, {140, 141, 59}, {140, 100, 100}},
      {"Median", kQzModeSetRadius, 2, {140, 141, 59}, {100, 100, 100}},
      {"RemoveNoise", kQzModeSetThreshold, 10, {125, 126, 74}, {125, 100, 100}},
      {"RemoveNoise", kQzModeSetThreshold, 100, {255, 0, 254}, {255, 0, 254}},
      {"RemoveNoise", kQzModeSetThreshold, 1, {102, 103, 97}, {102, 100, 100}},  // t = 2
  };
  for (const ThresholdCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << " " << k.value);
    // 9 by 7 with the odd pixel at (4, 3): a radius-2 window around it stays inside the image, so
    // no edge sample is repeated.
    Document doc(9, 7, [&](int32_t x, int32_t y) { return x == 4 && y == 3 ? k.centre : Rgb{100, 100, 100}; });
    Qz_Image* layer = OpaqueLayer(doc, k.mode);
    ASSERT_NE(layer, nullptr);
    Qz_DoMethod(layer->mode, k.setter, k.value);
    // The block is columns 2..6 of row 3, so element 2 is (4, 3).
    EXPECT_EQ(qztest::StrictRender(doc, layer, 2, 6, 3, 3)[2], k.expected);
    doc.Composite();
    EXPECT_EQ(doc.Pixel(4, 3), k.expected);
    EXPECT_EQ(doc.Pixel(3, 3), (Rgb{100, 100, 100}));
  }
}

TEST(RankFilters, DefaultsAndOutOfRangeSettingsAreLimited) {
  Document doc(kW, kH, NoisePixel);
  Qz_Image* max = OpaqueLayer(doc, "Max");
  // The others as modes without a layer (a layer would lie below Max's).
  Qz_Object* median = qztest::MakeMode("Median", nullptr);
  Qz_Object* noise = qztest::MakeMode("RemoveNoise", nullptr);
  Qz_Object* despeckle = qztest::MakeMode("Despeckle", nullptr);
  ASSERT_TRUE(median && noise && despeckle && max);
  // Defaults first, then limits: Median's radius runs 1..16, RemoveNoise's threshold starts at 1,
  // Despeckle's radius stops at 10 and Max's radii run 0..100; values past them are held at the
  // nearest limit, -3 becoming 1 and -7 becoming 0.
  EXPECT_EQ(Qz_DoMethod(median, kQzModeGetRadius), 1u);
  EXPECT_EQ(Qz_DoMethod(noise, kQzModeGetThreshold), 10u);
  EXPECT_EQ(Qz_DoMethod(despeckle, kDespeckleGetRadius), 1u);
  EXPECT_EQ(Qz_DoMethod(max->mode, kGetXRadius), 2u);
  EXPECT_EQ(Qz_DoMethod(max->mode, kGetYRadius), 2u);
  EXPECT_EQ(Qz_DoMethod(median, kQzModeSetRadius, 40), 16u);
  EXPECT_EQ(Qz_DoMethod(median, kQzModeSetRadius, QzWord(-3)), 1u);
  EXPECT_EQ(Qz_DoMethod(noise, kQzModeSetThreshold, 0), 1u);
  Qz_DoMethod(despeckle, kDespeckleSetRadius, 50);
  EXPECT_EQ(Qz_DoMethod(despeckle, kDespeckleGetRadius), 10u);
  Qz_DoMethod(max->mode, kSetXRadius, QzWord(-7));
  Qz_DoMethod(max->mode, kSetYRadius, 1000);
  EXPECT_EQ(Qz_DoMethod(max->mode, kGetXRadius), 0u);
  EXPECT_EQ(Qz_DoMethod(max->mode, kGetYRadius), 100u);
  // Max with both radii 0 leaves the picture as it is.
  Qz_DoMethod(max->mode, kSetYRadius, 0);
  ExpectMatches(doc, max, [](int32_t x, int32_t y, int c) { return Sample(x, y, c); });
  for (Qz_Object* mode : {median, noise, despeckle}) Qz_DisposeObject(mode);
}

TEST(RankFilters, StoredAttributesRoundTripAndAStoredMedianRadiusIsLimited) {
  struct Case {
    const char* mode;
    uint32_t setter, getter;
    int32_t value;
  };
  for (const Case& k : {Case{"MedianMode", kQzModeSetRadius, kQzModeGetRadius, 7},
                        Case{"RemoveNoiseMode", kQzModeSetThreshold, kQzModeGetThreshold, 64},
                        Case{"HoneycombMode", kQzModeSetRadius, kQzModeGetRadius, 9}}) {
    SCOPED_TRACE(k.mode);
    Qz_Object* mode = Qz_CreateObject(k.mode);
    ASSERT_NE(mode, nullptr);
    Qz_DoMethod(mode, k.setter, k.value);
    // Each mode is written as text, disposed and rebuilt from that text; the getter must then
    // answer the value set before.
    std::string text = qztest::storedText(mode);
    Qz_DisposeObject(mode);
    // The text is copied into a char vector with a terminating zero before it is parsed.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    Qz_Object* back = Qz_CreateObjectsFromString(buffer.data());
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(Qz_DoMethod(back, k.getter), QzWord(k.value)) << text;
    Qz_DisposeObject(back);
  }
  // A text that names a radius past the largest window renders at 16.
  Document doc(kW, kH, NoisePixel);
  Qz_Image* layer = OpaqueLayer(doc, "Median");
  ASSERT_NE(layer, nullptr);
  std::string text = qztest::storedText(layer->mode);
  // Rewrites the field after the first comma following Qz_SetModeRadius, up to the next comma, as
  // 40, so the text asks for more than the setter allows.
  const size_t at = text.find("Qz_SetModeRadius");
  ASSERT_NE(at, std::string::npos) << text;
  const size_t comma = text.find(',', at);
  text.replace(comma + 1, text.find(',', comma + 1) - comma - 1, "40");
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  Qz_Object* restored = Qz_CreateObjectsFromString(buffer.data());
  ASSERT_NE(restored, nullptr) << text;
  // Reading the text limits the radius as the setter does: 40 becomes 16.
  EXPECT_EQ(Qz_DoMethod(restored, kQzModeGetRadius), 16u) << text;
  // The layer's own mode is disposed before the restored one takes its place; SetImage then hands
  // the restored mode the layer so the render below uses it.
  Qz_DisposeObject(layer->mode);
  layer->mode = restored;
  Qz_DoMethod(restored, kQzModeSetImage, layer);
  ExpectMatches(doc, layer, [](int32_t x, int32_t y, int c) { return Median(Window(x, y, c, 16, 16)); });
}

TEST(RankFilters, DespeckleBoxesSelectTheirOwnSettingWhateverTheirState) {
  Document doc(kW, kH, NoisePixel);
  Qz_Image* layer = OpaqueLayer(doc, "Despeckle");
  ASSERT_NE(layer, nullptr);
  Qz_DoMethod(layer->mode, kDespeckleSetRadius, 2);
  // Row 4 at high quality, the starting setting, taken before the counter exists.
  const std::vector<Rgb> high = qztest::StrictRender(doc, layer, 0, kW - 1, 4, 4);
  qztest::RerenderCounter rerenders;
  // Unticking Low still selects low quality; ticking High again brings it back.
  Qz_DoMethod(layer->mode, kDespeckleLow, 0);
  EXPECT_EQ(rerenders.Count(), 1u);
  const std::vector<Rgb> low = qztest::StrictRender(doc, layer, 0, kW - 1, 4, 4);
  EXPECT_NE(low, high);
  Qz_DoMethod(layer->mode, kDespeckleLow, 1);
  EXPECT_EQ(rerenders.Count(), 1u);  // already low: nothing to redo
  // High sent 0 switches back: the row matches the first render again, at the cost of the second
  // rerender.
  Qz_DoMethod(layer->mode, kDespeckleHigh, 0);
  EXPECT_EQ(qztest::StrictRender(doc, layer, 0, kW - 1, 4, 4), high);
  EXPECT_EQ(rerenders.Count(), 2u);
}

// The panel shows what the hand-written setters keep: each tells of a
// change with the value it kept (a radius limited, the box chosen), and
// of nothing when nothing changed.
TEST(RankFilters, HandWrittenSettersTellThePanelWhatTheyKept) {
  struct Heard {
    std::vector<std::pair<uint32_t, QzWord>> notes;
  } heard;
  // The user word carries the address of heard; each note records the method and the first word of
  // the value reported.
  auto note = [](QzWord user, Qz_Object*, uint32_t method, const QzWord* value) {
    reinterpret_cast<Heard*>(user)->notes.push_back({method, value[0]});
  };
  Qz_Object* max = qztest::MakeMode("Max", nullptr);
  Qz_Object* despeckle = qztest::MakeMode("Despeckle", nullptr);
  ASSERT_TRUE(max && despeckle);
  for (uint32_t id : {kSetXRadius, kSetYRadius})
    Qz_AddCallBackNotify(max, id, kNotifyAnyValue, note, reinterpret_cast<QzWord>(&heard));
  for (uint32_t id : {kDespeckleHigh, kDespeckleLow, kDespeckleAbove, kDespeckleBelow})
    Qz_AddCallBackNotify(despeckle, id, kNotifyAnyValue, note, reinterpret_cast<QzWord>(&heard));
  Qz_DoMethod(max, kSetXRadius, 500);
  Qz_DoMethod(max, kSetXRadius, 100);  // kept already
  Qz_DoMethod(max, kSetYRadius, QzWord(-1));
  Qz_DoMethod(despeckle, kDespeckleHigh, 0);  // high already
  Qz_DoMethod(despeckle, kDespeckleLow, 0);   // a cleared Low box still chooses low
  Qz_DoMethod(despeckle, kDespeckleBelow, 1);
  // 500 is noted as the 100 kept and a second 100 is not heard; -1 is noted as 0; High on a high
  // Despeckle is silent, while Low sent 0 and Below are each noted as 1.
  const std::vector<std::pair<uint32_t, QzWord>> expected = {
      {kSetXRadius, 100}, {kSetYRadius, 0}, {kDespeckleLow, 1}, {kDespeckleBelow, 1}};
  EXPECT_EQ(heard.notes, expected);
  Qz_DisposeObject(max);
  Qz_DisposeObject(despeckle);
}

// ImageMagick's -statistic repeats the edge pixels as we do: the same bytes.
TEST(RankFilters, MedianMaxAndMinMatchImageMagick) {
  if (!qztest::haveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  struct Case {
    const char* mode;
    uint32_t setX, setY;
    int32_t rx, ry;
    const char* statistic;
  };
  // A setY of 0 marks Median's single radius, so only setX is called for it; Median at 16 is
  // compared with a 33 by 33 statistic.
  const Case cases[] = {{"Median", kQzModeSetRadius, 0, 1, 1, "Median"},
                        {"Median", kQzModeSetRadius, 0, 4, 4, "Median"},
                        {"Median", kQzModeSetRadius, 0, 16, 16, "Median"},
                        {"Max", kSetXRadius, kSetYRadius, 3, 1, "Maximum"},
                        {"Min", kSetXRadius, kSetYRadius, 0, 6, "Minimum"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << " " << k.rx << " x " << k.ry);
    const std::string size = std::to_string(2 * k.rx + 1) + "x" + std::to_string(2 * k.ry + 1);
    const std::vector<Rgb> theirs =
        qztest::MagickOf(kW, kH, NoisePixel, std::string("-statistic ") + k.statistic + " " + size);
    ASSERT_EQ(theirs.size(), size_t(kW) * kH);
    // At radius 1 the median replaces only samples more than 40 away from it.
    Document doc(kW, kH, NoisePixel);
    Qz_Image* layer = OpaqueLayer(doc, k.mode);
    ASSERT_NE(layer, nullptr);
    Qz_DoMethod(layer->mode, k.setX, k.rx);
    if (k.setY) Qz_DoMethod(layer->mode, k.setY, k.ry);
    doc.Composite();
    int wrong = 0;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x)
        for (int c = 0; c < 3; ++c) {
          const uint8_t ours = doc.Pixel(x, y)[size_t(c)], own = Sample(x, y, c);
          const uint8_t magick = theirs[size_t(y) * kW + size_t(x)][size_t(c)];
          const bool thresholded = std::string(k.mode) == "Median" && k.rx == 1;
          // Where ImageMagick's median is within 40 of the sample, the sample is kept: own 100
          // with 140 stays 100, with 141 becomes 141.
          const uint8_t expected = thresholded && std::abs(int(magick) - int(own)) <= 40 ? own : magick;
          if (ours != expected && ++wrong <= 3)
            ADD_FAILURE() << x << "," << y << " channel " << c << ": " << int(ours) << ", ImageMagick "
                          << int(magick);
        }
  }
}

}  // namespace
