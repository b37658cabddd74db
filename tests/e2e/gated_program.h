// The program with the write gate loaded (a stand-in for a slow disk): by
// default it holds the save of photo.ppm once a third of the picture has
// been written, until a line is written to the fifo "gate" in the case's
// folder; `hold` may name another (see write_gate.cpp).
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace qztest {

// Writes gated.sh, which starts the program so, and the fifo into the
// case's folder; false when either cannot be made.
inline bool makeGatedProgram(const TempDir& dir,
                             const std::string& hold = "QZ_GATE_NAME=photo.ppm QZ_GATE_AFTER=120000") {
  {
    std::ofstream gated(dir.file("gated.sh"));
    gated << "#!/bin/sh\nLD_PRELOAD='" QZ_WRITE_GATE "' " << hold << " QZ_GATE_FIFO='"
          << dir.file("gate") << "' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" exec '"
          << QZ_BINARY_DIR << "/Quillantrix' \"$@\"\n";
    if (!gated) return false;
  }
  return std::system(("chmod +x '" + dir.file("gated.sh") + "' && mkfifo '" + dir.file("gate") + "'").c_str()) == 0;
}

}  // namespace qztest
