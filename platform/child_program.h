// Starting another program: the print system's tools, the desktop's opener
// and the scanner program all start through here.
//
// A program we start begins as if started from a shell: every signal at
// its default handling and none blocked (our threads block the stop
// signals, and a shell may have left SIGINT and SIGQUIT ignored for us),
// and none of our descriptors beyond the standard three. One marked to end
// with us gets SIGTERM when this process ends, however it ends (a crash or
// SIGKILL too).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "host/qz_export.h"

namespace qz::child {

struct ChildProgram {
  // The program and its arguments; a first word without '/' is looked up on PATH.
  std::vector<std::string> arguments;
  // Its environment; ours when not given.
  std::optional<std::vector<std::string>> environment;
  // A descriptor that becomes its standard output; -1 leaves it ours.
  int output = -1;
  // Ended with SIGTERM when this process ends. Otherwise it may outlive us,
  // as the work handed to a printer or a web browser should.
  bool endsWithUs = false;
};

// Starts it; the caller waits for it (waitForChild). Its process id, or -1
// with *error (when given) set to why it could not start (as errno).
QZ_EXPORT pid_t startChild(const ChildProgram& program, int* error = nullptr);
// Waits until it ends: its exit status, or -1 when it did not exit by itself.
QZ_EXPORT int waitForChild(pid_t pid);
// Starts it on a thread of its own that waits for it, so it leaves no zombie;
// false when it could not start. That thread is its parent: with endsWithUs
// it ends only after the program, so only the end of this process sends the
// program its SIGTERM.
QZ_EXPORT bool startChildInBackground(const ChildProgram& program);

}  // namespace qz::child
