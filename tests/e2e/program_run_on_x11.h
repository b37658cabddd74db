// The fixture of the whole-program cases: a folder of the case's own with
// the photo the cases open and a state folder of a returning user, the
// script the case writes, and its run under a virtual X server.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "e2e/program_script.h"
#include "e2e/user_steps.h"
#include "support/temp_dir.h"

namespace qztest {

class ProgramRunOnX11 : public testing::Test {
 protected:
  // Skipped where a tool the steps need is missing.
  void SetUp() override {
    if (const std::string tool = missingUserTool(); !tool.empty()) GTEST_SKIP() << tool << " is not installed";
    ASSERT_TRUE(writeRedAndBluePhoto(photo));
    ASSERT_TRUE(makeQuietState(state, formatAskedFirst()));
  }
  // A failed case's folder (its script, the program's stderr, the screens
  // it took) is copied into the folder QZ_KEEP_FAILED names, for a flake
  // seen in a long run to be looked at afterwards.
  void TearDown() override {
    const char* keep = std::getenv("QZ_KEEP_FAILED");
    if (keep == nullptr || !HasFailure()) return;
    static int kept = 0;
    const std::string to = std::string(keep) + "/" + std::to_string(getpid()) + "-" + std::to_string(++kept);
    if (std::system(("mkdir -p '" + to + "' && cp -r '" + dir.path() + "/.' '" + to + "/'").c_str()) == 0)
      std::fprintf(stderr, "the case's folder is kept in %s\n", to.c_str());
  }
  // Whether Save As asks for the format first, as the preferences have it
  // when they come, instead of in the file requester alone.
  virtual bool formatAskedFirst() const { return false; }

  // The script's first lines: the program started in the case's folder on
  // `picture` (the photo unless named), waited for until `colour` shows.
  std::string startLines(const std::string& colour, const std::string& environment = {},
                         const std::string& picture = "photo.png") const {
    return programStartLines(program, state, dir.path(), picture, colour, environment);
  }

  // Writes the lines given to `script` so far as the case's script, empties
  // `script` for the next one and runs it under a virtual X server of that
  // screen size, `seconds` at most; true when it ended by itself.
  bool run(const std::string& screen = "1600x1000", int seconds = 240) {
    {
      std::ofstream file(dir.file("run.sh"));
      file << script.str();
    }
    script.str({});
    return runUnderVirtualX(dir.file("run.sh"), screen, seconds);
  }

  // What the script left in the case's folder: a file's text, or the number
  // it starts with (0 when it holds none).
  std::string contents(const std::string& name) const { return fileContents(dir.file(name)); }
  long number(const std::string& name) const { return std::atol(contents(name).c_str()); }

  // How many pixels of exactly that colour (#RRGGBB) a screenshot shows, in
  // its part `geometry` (WxH+X+Y) when one is given; -1 when it cannot be read.
  // The scripts' own countColour counts.
  static long colourCount(const std::string& shot, const std::string& hex, const std::string& geometry = {}) {
    const std::string command = screenFunctionLines() + "countColour '" + shot + "' '" +
                                (hex.starts_with('#') ? hex.substr(1) : hex) + "' '" + geometry + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[64] = {0};
    const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
    pclose(p);
    return got ? std::atol(buf) : -1;
  }

  // The program, stopped by stopLines(..., "exit.rc"), ended by itself and
  // with success; `err` is what it wrote to stderr.
  void expectCleanStop(const std::string& err) const {
    EXPECT_EQ(contents("exit.rc"), "0\n") << "137: still running after the TERM\n" << err << contents("stacks.txt");
  }

  TempDir dir;
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  // The 400x300 photo, left half red and right half blue.
  const std::string photo = dir.file("photo.png");
  // Preferences that skip the tip of the day.
  const std::string state = dir.file("state");
  std::ostringstream script;
};

}  // namespace qztest
