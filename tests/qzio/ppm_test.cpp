// PPM and PGM through the drivers: header forms, text and 16-bit files,
// bands and progress, exact bytes written, netpbm reading what we write and
// writing what we read, and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qzio/qzio.h"
#include "qzio/root_qzio.h"
#include "qzio_test_env.h"

namespace {

using qztest::Ui;

// Fixture giving each test a fresh library whose detection list names only PPM, with UI recorders
// installed; the helpers share the same temporary folder, so each LoadBytes call overwrites the
// same in.ppm.
class PpmTest : public ::testing::Test {
 protected:
  PpmTest() : library_({"PPM"}) {}
  std::string Path(const std::string& name) { return library_.dir().file(name); }
  // Writes the bytes to disk and auto-detects them, with the outcome code stored through result (1
  // on success). Tests that inspect progress calls pass 0 for the flags instead of kQzioQuiet.
  QZIO_ImageBuffer* LoadBytes(const std::string& bytes, uint32_t* result, uint32_t flags = kQzioQuiet) {
    const std::string path = Path("in.ppm");
    qztest::WriteFile(path, bytes);
    return QZIO_AutoLoadBuffer(path.c_str(), flags, kQzioTagResult, result, TAG_DONE);
  }
  // Saves through the PPM driver with a zeroed header that carries only the buffer, and returns
  // the driver's code: 1 on success, an error code otherwise.
  uint32_t Save(QZIO_ImageBuffer* b, const std::string& path) {
    QZIO_Header h{};
    h.buffer = b;
    uint32_t flags = kQzioQuiet;
    return QZIO_SaveBufferA(&h, path.c_str(), "PPM", nullptr, &flags);
  }
  qztest::QzioLibrary library_;
};

// Builds a string from byte values, so sample bytes such as 0, 0x80 or 0xFF can sit inside a file
// body; each int is truncated to a char.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int c : v) s += static_cast<char>(c);
  return s;
}

TEST_F(PpmTest, HeaderFormsAndSampleKinds) {
  struct Case {
    const char* name;
    std::string file;
    uint32_t result;
    std::vector<uint8_t> rgb;  // expected pixels when the result is 1
  };
  // Header faults (bad magic, zero or oversize width, maxval outside 1..65535, cut header) give
  // kQzioNotRecognised, while body faults give kQzioReadError. Samples are scaled to 8 bits:
  // 0x8080 of 65535 gives 128, 0x03FF of 1023 gives 255, and 15 of 15 gives 255. "pixels missing"
  // needs 2*2*3 = 12 bytes but holds 3.
  const Case cases[] = {
      {"binary P6", "P6\n2 1\n255\n" + Bytes({1, 2, 3, 250, 251, 252}), 1, {1, 2, 3, 250, 251, 252}},
      {"comment after the magic", "P6\n# made by hand\n1 1\n255\n" + Bytes({9, 8, 7}), 1, {9, 8, 7}},
      {"one-line header", "P6 1 1 255 " + Bytes({4, 5, 6}), 1, {4, 5, 6}},
      {"comment inside the numbers", "P6\n1#x\n 1\n255\n" + Bytes({4, 5, 6}), 1, {4, 5, 6}},
      {"grey P5", "P5\n3 1\n255\n" + Bytes({0, 128, 255}), 1, {0, 0, 0, 128, 128, 128, 255, 255, 255}},
      {"text P3", "P3\n2 1\n255\n1 2 3\n# c\n 40 50 60\n", 1, {1, 2, 3, 40, 50, 60}},
      {"text P2 with max 15", "P2\n2 1\n15\n0 15\n", 1, {0, 0, 0, 255, 255, 255}},
      {"16-bit P6", "P6\n1 1\n65535\n" + Bytes({0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00}), 1, {255, 128, 0}},
      {"16-bit P5", "P5\n1 1\n1023\n" + Bytes({0x03, 0xFF}), 1, {255, 255, 255}},
      {"pixels missing", "P6\n2 2\n255\n" + Bytes({1, 2, 3}), kQzioReadError, {}},
      {"far more pixels declared than held", "P6\n4000 4000\n255\n" + Bytes({1, 2, 3}), kQzioReadError, {}},
      {"text samples cannot fit", "P3\n3000 3000\n255\n1 2 3\n", kQzioReadError, {}},
      {"text sample above the maximum", "P2\n1 1\n15\n16\n", kQzioReadError, {}},
      {"text sample not a number", "P3\n1 1\n255\n1 x 3\n", kQzioReadError, {}},
      {"bitmap P4 is another format", "P4\n8 1\n" + Bytes({0xAA}), kQzioNotRecognised, {}},
      {"P7", "P7\n1 1\n255\n" + Bytes({1}), kQzioNotRecognised, {}},
      {"width 0", "P6\n0 1\n255\n", kQzioNotRecognised, {}},
      {"too wide", "P6\n70000 1\n255\n", kQzioNotRecognised, {}},
      {"max 0", "P5\n1 1\n0\n" + Bytes({0}), kQzioNotRecognised, {}},
      {"max 65536", "P5\n1 1\n65536\n" + Bytes({0, 0}), kQzioNotRecognised, {}},
      {"header cut short", "P6\n12 ", kQzioNotRecognised, {}},
  };
  // Every loaded result, grey ones included, must come back as a 24-bit buffer. Whatever the load
  // returned is freed, failed cases included.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t result = 0;
    QZIO_ImageBuffer* b = LoadBytes(c.file, &result);
    EXPECT_EQ(result, c.result);
    if (c.result == 1) {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->depth, 24u);
      EXPECT_EQ(qztest::RgbBytes(b), c.rgb);
    }
    QZIO_FreeBuffer(b);
  }
}

// Each case's file is a 2-pixel-wide greymap, so band counts depend only on height. With 250 rows
// and b = 8, 250 / 8 = 31, giving 8 bands of 31 rows plus one band of 2, which is 9 calls. With
// 100 rows and b = 3, that is 3 bands of 33 plus 1, which is 4.
TEST_F(PpmTest, RowsMoveInBands) {
  struct Case {
    uint32_t height;
    uint32_t progressCalls;  // one a band, besides the driver's closing call
  };
  // Bands of h / b rows, b = 1, 2, 3 or 8 by height, and one band for the rest.
  const Case cases[] = {{19, 1}, {20, 2}, {99, 3}, {100, 4}, {199, 4}, {200, 8}, {250, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    // Pixel byte i is i & 255, so the last pixel of the last row holds (2h - 1) mod 256; for h =
    // 250 that is 499 & 255 = 243.
    std::string file = "P5\n2 " + std::to_string(c.height) + "\n255\n";
    for (uint32_t i = 0; i < 2 * c.height; ++i) file += static_cast<char>(i & 255);
    // The recorder is one static object shared by every case, so the previous case's entries must
    // be dropped.
    Ui().progress.clear();
    uint32_t result = 0;
    QZIO_ImageBuffer* b = LoadBytes(file, &result, 0);
    ASSERT_EQ(result, 1u);
    ASSERT_EQ(Ui().progress.size(), c.progressCalls + 1);
    // The last band's entry reports done equal to total, both being the band count; the extra
    // entry that follows is the driver's closing call.
    EXPECT_EQ(Ui().progress[c.progressCalls - 1].first, c.progressCalls);
    EXPECT_EQ(Ui().progress[c.progressCalls - 1].second, c.progressCalls);
    // The last row came from the last band.
    EXPECT_EQ(b->red[(c.height - 1) * b->bytesPerRow + 1], uint8_t(2 * c.height - 1));
    QZIO_FreeBuffer(b);
  }
  // A stop request ends the load quietly with 9.
  Ui().progressCalls = 0;
  Ui().stopAtCall = 2;
  Ui().boxes.clear();
  uint32_t result = 0;
  std::string file = "P5\n1 250\n255\n" + std::string(250, 'x');
  EXPECT_EQ(LoadBytes(file, &result, 0), nullptr);
  EXPECT_EQ(result, kQzioCancelled);
  // No message box may appear for a cancelled load.
  EXPECT_TRUE(Ui().boxes.empty());
}

// The saved file must be exactly the header followed by interleaved RGB rows with no padding, and
// loading it back must be detected as PPM with identical pixels.
TEST_F(PpmTest, SaveWritesExactBytesAndRoundTrips) {
  QZIO_ImageBuffer* b = qztest::MakePattern(3, 2);
  const std::string path = Path("out.ppm");
  ASSERT_EQ(Save(b, path), 1u);
  const std::vector<uint8_t> rgb = qztest::RgbBytes(b);
  EXPECT_EQ(qztest::ReadFile(path), "P6\n3 2\n255\n" + std::string(rgb.begin(), rgb.end()));
  uint32_t result = 0;
  QZIO_ImageBuffer* back = QZIO_AutoLoadBuffer(path.c_str(), kQzioQuiet, kQzioTagResult, &result, TAG_DONE);
  ASSERT_EQ(result, 1u);
  EXPECT_STREQ(back->header->acceptedFormat, "PPM");
  EXPECT_EQ(qztest::RgbBytes(back), rgb);
  QZIO_FreeBuffer(back);
  QZIO_FreeBuffer(b);

  // A grey buffer is written as a pixmap, each grey three times.
  QZIO_ImageBuffer* grey = QZIO_AllocBuffer(2, 1, 8, 0, kQzioFormatGrey);
  // Two assignments joined by the comma operator.
  grey->grey[0] = 10, grey->grey[1] = 200;
  ASSERT_EQ(Save(grey, path), 1u);
  const std::string greyPixmap = "P6\n2 1\n255\n" + Bytes({10, 10, 10, 200, 200, 200});
  EXPECT_EQ(qztest::ReadFile(path), greyPixmap);
  QZIO_FreeBuffer(grey);

  // Kinds it cannot write are refused and the file stays as it was.
  QZIO_ImageBuffer* indexed = QZIO_AllocBuffer(2, 1, 8, 0, kQzioFormatIndexed);
  // The unchanged file proves an indexed buffer is refused before the file is opened for writing.
  EXPECT_EQ(Save(indexed, path), kQzioBadArguments);
  EXPECT_EQ(qztest::ReadFile(path), greyPixmap);
  QZIO_FreeBuffer(indexed);
}

// Skips the whole test unless all four netpbm tools are on the shell path.
TEST_F(PpmTest, NetpbmReadsWhatWeWriteAndWritesWhatWeRead) {
  if (!qztest::ToolAvailable("ppmtoppm") || !qztest::ToolAvailable("pamfile") ||
      !qztest::ToolAvailable("pnmtoplainpnm") || !qztest::ToolAvailable("pamdepth"))
    GTEST_SKIP() << "netpbm is not installed";
  QZIO_ImageBuffer* b = qztest::MakePattern(17, 9);
  const std::vector<uint8_t> rgb = qztest::RgbBytes(b);
  const std::string ours = Path("ours.ppm");
  ASSERT_EQ(Save(b, ours), 1u);
  QZIO_FreeBuffer(b);

  // pamfile must read our output and report the 17 by 9 size.
  ASSERT_EQ(qztest::Run("pamfile '" + ours + "' > '" + Path("info") + "'"), 0);
  EXPECT_NE(qztest::ReadFile(Path("info")).find("17 by 9"), std::string::npos);
  // A grey picture is a binary pixmap to them as well.
  QZIO_ImageBuffer* grey = QZIO_AllocBuffer(5, 2, 8, 0, kQzioFormatGrey);
  ASSERT_EQ(Save(grey, Path("grey.ppm")), 1u);
  QZIO_FreeBuffer(grey);
  ASSERT_EQ(qztest::Run("pamfile '" + Path("grey.ppm") + "' > '" + Path("grey-info") + "'"), 0);
  // "PPM raw" confirms the grey buffer was written as a binary P6 pixmap, not as a greymap.
  EXPECT_NE(qztest::ReadFile(Path("grey-info")).find("PPM raw, 5 by 2"), std::string::npos)
      << qztest::ReadFile(Path("grey-info"));
  // ppmtoppm may write its header differently, so only the trailing 17*9*3 = 459 pixel bytes are
  // compared.
  ASSERT_EQ(qztest::Run("ppmtoppm < '" + ours + "' > '" + Path("theirs.ppm") + "'"), 0);
  const std::string theirs = qztest::ReadFile(Path("theirs.ppm"));
  ASSERT_GE(theirs.size(), rgb.size());
  EXPECT_EQ(theirs.substr(theirs.size() - rgb.size()), std::string(rgb.begin(), rgb.end()));

  // Their text form, their 16-bit form and their greymap load pixel for pixel.
  struct Case {
    const char* name;
    std::string command;
  };
  // The 16-bit forms must come back to the exact original 8-bit values, which checks the scaling
  // from 65535 down to 255.
  const Case cases[] = {
      {"plain", "pnmtoplainpnm '" + ours + "'"},
      {"16-bit", "pamdepth 65535 '" + ours + "'"},
      {"16-bit plain", "pamdepth 65535 '" + ours + "' | pnmtoplainpnm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("converted.pnm");
    ASSERT_EQ(qztest::Run(c.command + " > '" + path + "'"), 0);
    uint32_t result = 0;
    QZIO_ImageBuffer* back = QZIO_AutoLoadBuffer(path.c_str(), kQzioQuiet, kQzioTagResult, &result, TAG_DONE);
    ASSERT_EQ(result, 1u);
    EXPECT_EQ(qztest::RgbBytes(back), rgb);
    QZIO_FreeBuffer(back);
  }
  // Optional: a left-to-right 11-by-3 grey ramp must load identically in binary and text form,
  // running from 0 at the first column to 255 at the last.
  if (qztest::ToolAvailable("pgmramp")) {
    const std::string ramp = Path("ramp.pgm");
    ASSERT_EQ(qztest::Run("pgmramp -lr 11 3 > '" + ramp + "'"), 0);
    ASSERT_EQ(qztest::Run("pnmtoplainpnm '" + ramp + "' > '" + Path("ramp.txt") + "'"), 0);
    uint32_t r1 = 0, r2 = 0;
    QZIO_ImageBuffer* binary = QZIO_AutoLoadBuffer(ramp.c_str(), kQzioQuiet, kQzioTagResult, &r1, TAG_DONE);
    const std::string text = Path("ramp.txt");
    QZIO_ImageBuffer* plain = QZIO_AutoLoadBuffer(text.c_str(), kQzioQuiet, kQzioTagResult, &r2, TAG_DONE);
    ASSERT_EQ(r1, 1u);
    ASSERT_EQ(r2, 1u);
    EXPECT_EQ(qztest::RgbBytes(binary), qztest::RgbBytes(plain));
    EXPECT_EQ(binary->red[0], 0);
    EXPECT_EQ(binary->red[10], 255);
    QZIO_FreeBuffer(binary);
    QZIO_FreeBuffer(plain);
  }
}

// Turns on text output through the PPM class directly, leaves it on across both saves, then turns
// it off again.
TEST_F(PpmTest, PlainOutputOption) {
  QZIO_ImageBuffer* b = qztest::MakePattern(40, 3);
  const std::vector<uint8_t> rgb = qztest::RgbBytes(b);
  const std::string path = Path("plain.ppm");
  const qzio::FormatClass* ppm = qzio::FindFormatClass("PPMQZIO");
  ASSERT_NE(ppm, nullptr);
  QzWord answer = 0;
  const QzWord on[8] = {1};
  // Option 7013 with a first word of 1 must be accepted and answered 1; every save after it, until
  // it is switched off, writes P3 text.
  ASSERT_TRUE(ppm->option(qzio::FormatCall{nullptr, nullptr}, 7013, on, &answer));
  EXPECT_EQ(answer, 1u);
  ASSERT_EQ(Save(b, path), 1u);
  // A grey picture in text is a text pixmap too.
  QZIO_ImageBuffer* grey = QZIO_AllocBuffer(2, 1, 8, 0, kQzioFormatGrey);
  grey->grey[0] = 7, grey->grey[1] = 255;
  const std::string greyPath = Path("grey.ppm");
  ASSERT_EQ(Save(grey, greyPath), 1u);
  EXPECT_EQ(qztest::ReadFile(greyPath), "P3\n2 1\n255\n7 7 7 255 255 255\n");
  QZIO_FreeBuffer(grey);
  const QzWord off[8] = {0};
  ppm->option(qzio::FormatCall{nullptr, nullptr}, 7013, off, &answer);
  // The file was written while text output was on, so reading it after the option was switched off
  // still shows P3.
  const std::string text = qztest::ReadFile(path);
  EXPECT_EQ(text.substr(0, 3), "P3\n");
  // Measures the longest line without its newline. A 40-pixel row holds 120 numbers of up to 4
  // characters each, about 480 characters, so the rows must be wrapped to fit 70.
  size_t longest = 0, start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    longest = std::max(longest, nl - start);
  EXPECT_LE(longest, 70u);
  uint32_t result = 0;
  QZIO_ImageBuffer* back = QZIO_AutoLoadBuffer(path.c_str(), kQzioQuiet, kQzioTagResult, &result, TAG_DONE);
  ASSERT_EQ(result, 1u);
  EXPECT_EQ(qztest::RgbBytes(back), rgb);
  QZIO_FreeBuffer(back);
  QZIO_FreeBuffer(b);
}

// Three valid files, binary 8-bit, text, and binary 16-bit (3*3*2*... exactly 18 bytes), are
// loaded cut short at every length and with every third byte flipped. Each load must return a
// buffer exactly when its code is 1.
TEST_F(PpmTest, DamagedFilesEndWithACode) {
  std::string p6 = "P6\n# c\n5 4\n255\n";
  for (int i = 0; i < 60; ++i) p6 += static_cast<char>(i * 37);
  std::string p3 = "P3\n3 2\n255\n";
  // The 18 values are i*13, from 0 to 221, with a newline after values 0, 5, 10 and 15 and a space
  // otherwise.
  for (int i = 0; i < 18; ++i) p3 += std::to_string(i * 13) + (i % 5 ? " " : "\n");
  std::string p5wide = "P5\n3 3\n65535\n";
  for (int i = 0; i < 18; ++i) p5wide += static_cast<char>(i * 91);
  struct Sample {
    std::string bytes;
    size_t headerEnd;
    bool text;  // a cut inside the last number still leaves a valid file
  };
  // headerEnd is the index just past the maxval line; any prefix shorter than this must fail in
  // every sample.
  const Sample samples[] = {{p6, p6.find("255\n") + 4, false},
                            {p3, p3.find("255\n") + 4, true},
                            {p5wide, p5wide.find("65535\n") + 6, false}};
  for (const Sample& sample : samples) {
    const std::string& good = sample.bytes;
    // The loop stops before n reaches the full size, so every prefix lacks at least one byte.
    // Binary files must then fail, while a text file cut inside its last number, for example "221"
    // cut to "22", stays readable.
    for (size_t n = 0; n < good.size(); ++n) {
      SCOPED_TRACE("prefix " + std::to_string(n) + " of " + good.substr(0, 2));
      uint32_t result = 0;
      QZIO_ImageBuffer* b = LoadBytes(good.substr(0, n), &result);
      EXPECT_EQ(b != nullptr, result == 1u);
      if (!sample.text || n < sample.headerEnd) {
        EXPECT_NE(result, 1u);
      }
      QZIO_FreeBuffer(b);
    }
    for (size_t i = 0; i < good.size(); i += 3) {
      SCOPED_TRACE("flip at " + std::to_string(i));
      std::string bad = good;
      // XOR with 0xA5 changes every bit pattern, and whether the flipped file loads depends on the
      // byte hit. Only the agreement between buffer and code is checked.
      bad[i] = static_cast<char>(bad[i] ^ 0xA5);
      uint32_t result = 0;
      QZIO_ImageBuffer* b = LoadBytes(bad, &result);
      EXPECT_EQ(b != nullptr, result == 1u);
      QZIO_FreeBuffer(b);
    }
  }
}

// A few hundred bytes claiming 64518 x 64507 pixels are damaged, found from
// the header before any buffer is made (identify alone refuses them); a
// file one sample short is damaged too.
TEST_F(PpmTest, AFileTooSmallForItsClaimedSizeIsDamaged) {
  struct Case {
    std::string bytes;
    uint32_t identifyOnly;  // the answer with kQzioIdentifyOnly
  };
  const Case cases[] = {{"P6\n64518 64507\n255\n" + std::string(404, '7'), kQzioReadError},
                        {"P3\n64518 64507\n255\n" + std::string(404, '7'), kQzioReadError},
                        {"P5\n2 2\n255\n777", kQzioSuccess}};
  // 64518*64507*3 bytes far exceeds the 404 present, so even identify-only answers kQzioReadError.
  // The P5 case claims 4 bytes, holds 3, and passes identify; only the full load below finds it
  // short.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 2));
    uint32_t result = 0;
    QZIO_FreeBuffer(LoadBytes(c.bytes, &result, kQzioQuiet | kQzioIdentifyOnly));
    EXPECT_EQ(result, c.identifyOnly);
    EXPECT_EQ(LoadBytes(c.bytes, &result), nullptr);
    EXPECT_EQ(result, kQzioReadError);
  }
}

}  // namespace
