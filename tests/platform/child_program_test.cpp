// Programs we start: they begin with every signal at its default handling,
// none blocked and none of our descriptors beyond the standard three,
// whatever the starting thread blocks and the process ignores; one that
// cannot start says why; one marked to end with us ends when we are
// killed, and any other lives on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_program.h"
#include "support/signal_report.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using qz::child::ChildProgram;

constexpr const char* kKeeperVariable = "QZTEST_CHILD_KEEPER";  // "<pid file> <1 to end with us>"

// Started again with the variable set: starts a program that writes its
// process id to the file and sleeps, then is killed.
struct StartAndBeKilled {
  StartAndBeKilled() {
    const char* setting = std::getenv(kKeeperVariable);
    if (!setting) return;
    const std::string words = setting;
    const std::string pidFile = words.substr(0, words.rfind(' '));
    ChildProgram sleeper;
    sleeper.arguments = {"sh", "-c", "echo $$ > '" + pidFile + ".part' && mv '" + pidFile + ".part' '" + pidFile +
                                         "' && exec sleep 60"};
    sleeper.endsWithUs = words.back() == '1';
    if (!qz::child::startChildInBackground(sleeper)) _exit(3);
    for (int i = 0; i < 3000 && access(pidFile.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    raise(SIGKILL);
    _exit(4);
  }
} gStartAndBeKilled;

// What a started shell says about itself: its blocked and ignored signals
// and its open descriptors.
std::string startedShellReport() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return "no pipe";
  ChildProgram shell;
  // Descriptors are looked for one by one: listing the folder would open one.
  shell.arguments = {"sh", "-c",
                     std::string(qztest::kSignalLines) +
                         "; n=0; while [ $n -lt 256 ]; do [ -e /proc/$$/fd/$n ] && echo $n; n=$((n+1)); done"};
  shell.output = ends[1];
  const pid_t pid = qz::child::startChild(shell);
  close(ends[1]);
  std::string report;
  char buffer[256];
  ssize_t got;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) report.append(buffer, size_t(got));
  close(ends[0]);
  if (pid <= 0) return "not started";
  return qz::child::waitForChild(pid) == 0 ? report : "failed: " + report;
}

TEST(ChildProgram, StartsWithDefaultSignalsNoneBlockedAndOnlyTheStandardDescriptors) {
  // As the program runs: the stop signals blocked in every thread, and
  // SIGINT and SIGQUIT ignored as a shell leaves them for a program it
  // starts in the background; a descriptor of ours open.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &ignore, &oldInt), 0);
  ASSERT_EQ(sigaction(SIGQUIT, &ignore, &oldQuit), 0);
  const int ours = open("/dev/null", O_RDONLY);
  ASSERT_GE(ours, 0);
  ASSERT_LT(ours, 256) << "beyond the descriptors the shell looks for";
  std::string report;
  std::thread([&report] {
    sigset_t stop;
    sigemptyset(&stop);
    for (int sig : {SIGINT, SIGTERM, SIGUSR1}) sigaddset(&stop, sig);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    report = startedShellReport();
  }).join();
  close(ours);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  EXPECT_EQ(report, std::string(qztest::kDefaultSignals) + "0\n1\n2\n");
}

TEST(ChildProgram, OneThatCannotStartSaysWhy) {
  qztest::TempDir dir;
  std::ofstream(dir.file("plain")) << "not a program\n";
  struct Case {
    std::string program;
    int error;
  };
  const Case cases[] = {{"no-such-program-on-any-path", ENOENT},
                        {dir.file("missing"), ENOENT},
                        {dir.file("plain"), EACCES},
                        {"", EINVAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ChildProgram program;
    program.arguments = {c.program};
    int error = 0;
    EXPECT_EQ(qz::child::startChild(program, &error), -1);
    EXPECT_EQ(error, c.error);
  }
}

// Whether the process is gone or dead and not yet reaped.
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t name = line.rfind(')');
  return name == std::string::npos || name + 2 >= line.size() || line[name + 2] == 'Z' || line[name + 2] == 'X';
}

TEST(ChildProgram, OneMarkedToEndWithUsEndsWhenWeAreKilledAndAnyOtherLivesOn) {
  for (const bool endsWithUs : {true, false}) {
    SCOPED_TRACE(endsWithUs ? "ends with us" : "lives on");
    qztest::TempDir dir;
    const std::string pidFile = dir.file("sleeper.pid");
    ChildProgram keeperProgram;
    keeperProgram.arguments = {"/proc/self/exe"};
    keeperProgram.environment.emplace();
    for (char** e = environ; *e; ++e) keeperProgram.environment->emplace_back(*e);
    keeperProgram.environment->push_back(std::string(kKeeperVariable) + "=" + pidFile + " " +
                                         (endsWithUs ? "1" : "0"));
    const pid_t keeper = qz::child::startChild(keeperProgram);
    ASSERT_GT(keeper, 0);
    int status = 0;
    ASSERT_EQ(waitpid(keeper, &status, 0), keeper);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const pid_t sleeper = std::atoi(qztest::fileContents(pidFile).c_str());
    ASSERT_GT(sleeper, 0);
    if (!endsWithUs) {
      EXPECT_FALSE(ended(sleeper));
      kill(sleeper, SIGKILL);
      continue;
    }
    // The signal is on its way once we are gone; it ends the sleeper soon after.
    for (int i = 0; i < 3000 && !ended(sleeper); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ended(sleeper));
  }
}

}  // namespace
