// Figures that come from processes: a benchmark starts a peer's program, or
// itself as a child that does one piece of work in a fresh process, and
// reads what it prints; memory is read from /proc.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qzbench {

// This process's resident memory now (VmRSS) and at its peak (VmHWM), in
// KiB; 0 when /proc does not say.
long ResidentKiB();
long PeakKiB();

// The running program's own path, to start it again as a child.
std::string SelfPath();

// Runs words[0] with the words after it as arguments, in this process's
// environment with `environment` ("NAME=value") added, and waits for it.
// Its standard error is thrown away, and its standard output too unless
// `output` is given, which then receives it. True when it exited with 0.
bool RunProcess(const std::vector<std::string>& words, std::string* output = nullptr,
                const std::vector<std::string>& environment = {});

// The main of a benchmark program whose figures come from children of
// itself: started as `program <flag><work> <argument>` it is a child and
// answers child(work, argument); otherwise it runs the benchmarks, then
// `after` (its clean-up).
int MainWithChildren(int argc, char** argv, const char* flag,
                     const std::function<int(const std::string& work, const std::string& argument)>& child,
                     const std::function<void()>& after);

}  // namespace qzbench
