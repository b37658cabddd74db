// What the document tests share: the fixture whose quiet loads are disposed
// after each test, the pattern file's checks and reading results back.
#pragma once

#include <gtest/gtest.h>
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/image_shell.h"
#include "objects/qz_object.h"
#include "platform/exec.h"
#include "qzio/qzio.h"
#include "support/pattern_ppm.h"
#include "support/temp_dir.h"

namespace qztest::shell {

inline constexpr uint32_t kQuiet = 4;  // the library shows no boxes

// A save that shows the file requester, answered as a stopping program
// answers it: the calling task's break signal ends the requester unchosen.
inline int32_t SaveWithRequesterCancelled(Qz_Image* image, const char* target, const char* format) {
  // The break signal is set before the save so the requester finds it already pending; the second
  // call clears it again, or it would stay set for later calls on this task.
  SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
  const int32_t result = Qz__SaveImageA(image, target, format, nullptr, kQuiet, nullptr);
  SetSignal(0, SIGBREAKF_CTRL_C);
  return result;
}
inline constexpr uint32_t kMakeLayer = 0x100078;
inline constexpr uint32_t kMakeActiveImage = 0x13001e;

using qztest::PatternBlue;
using qztest::PatternGreen;
using qztest::PatternRed;
using qztest::WritePattern;

// Reads the whole file as raw bytes; a file that can't be read gives an empty string.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Names are sorted so a comparison doesn't depend on readdir's order; "." and ".." are left out,
// and a folder that can't be opened gives an empty list.
inline std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Size is asserted first so the loops never index past the planes; the first wrong channel ends
// the check and reports its x,y.
inline void ExpectPattern(Qz_Image* image, int32_t w, int32_t h) {
  ASSERT_EQ(image->width, w);
  ASSERT_EQ(image->height, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      ASSERT_EQ(image->r[y][x], PatternRed(x, y)) << x << "," << y;
      ASSERT_EQ(image->g[y][x], PatternGreen(x, y)) << x << "," << y;
      ASSERT_EQ(image->b[y][x], PatternBlue(x, y)) << x << "," << y;
    }
}

inline int32_t LayerCount(Qz_Image* image) {
  int32_t n = 0;
  for (Qz_Image* l = first_layer(image); l; l = next_layer(l)) ++n;
  return n;
}

// The documents list is walked under the base's semaphore; the node whose ln_Succ is null is the
// list's tail marker and is not read as a document.
inline bool IsDocument(Qz_Image* image) {
  Qz_ImageBase* base = Qz_GetImageBase();
  ObtainSemaphore(&base->semaphore);
  bool found = false;
  for (Node* n = base->documents.lh_Head; n && n->ln_Succ; n = n->ln_Succ)
    found = found || reinterpret_cast<Qz_ImageNode*>(n)->image == image;
  ReleaseSemaphore(&base->semaphore);
  return found;
}

class ShellTest : public ::testing::Test {
 protected:
  // Disposes every image recorded in made_, then zeroes the backups counter so each test starts
  // from 0.
  void TearDown() override {
    for (Qz_Image* image : made_) Qz_DisposeObject(&image->object);
    Qz_GetImageBase()->backups.store(0);
  }
  // kQuiet is always added to the caller's flags; an image that fails to load is not recorded, so
  // TearDown never disposes a null.
  Qz_Image* Load(const std::string& path, uint32_t flags = kQzLoadNoView) {
    Qz_Image* image = Qz__LoadImageA(path.c_str(), nullptr, nullptr, flags | kQuiet, nullptr);
    if (image) made_.push_back(image);
    return image;
  }
  // Call this when an image is disposed elsewhere, or TearDown would dispose it a second time.
  void Forget(Qz_Image* image) { made_.erase(std::remove(made_.begin(), made_.end(), image), made_.end()); }
  qztest::TempDir dir_;
  std::vector<Qz_Image*> made_;
};

}  // namespace qztest::shell
