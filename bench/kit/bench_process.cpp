/*
 * Reads this process's memory from /proc/self/status, finds the program's own path, and starts
 * other programs with posix_spawn, collecting their standard output. A parent can find its own
 * executable with SelfPath and start it through RunProcess with the child flag. In that child,
 * MainWithChildren runs the work callback instead of the benchmarks, and the parent reads what the
 * child prints.
 */
#include "bench_process.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace qzbench {

namespace {

// rfind at 0 tests that the line starts with field, and stol then skips the spaces and stops at
// the unit: "VmRSS:   12345 kB" gives 12345.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return 0;
}

}  // namespace

long ResidentKiB() { return StatusKiB("VmRSS:"); }

long PeakKiB() { return StatusKiB("VmHWM:"); }

std::string SelfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

bool RunProcess(const std::vector<std::string>& words, std::string* output,
                const std::vector<std::string>& environment) {
  std::vector<char*> argv, envp;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  // The inherited environment comes first and the added "NAME=value" entries follow it.
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output)
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_t pid = 0;
  // words[0] is taken as a path, not searched in PATH; the child closes both pipe ends, so only
  // its standard output holds the write end.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The write end is closed before reading, else read never sees end of file; the pipe is drained
  // before waitpid, so a child that fills it is not left waiting.
  close(out[1]);
  char chunk[256];
  for (ssize_t n; spawned == 0 && output && (n = read(out[0], chunk, sizeof chunk)) > 0;)
    output->append(chunk, size_t(n));
  close(out[0]);
  if (spawned != 0) return false;
  int status = 0;
  // A child killed by a signal counts as a failure, as does any exit status other than 0.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int MainWithChildren(int argc, char** argv, const char* flag,
                     const std::function<int(const std::string& work, const std::string& argument)>& child,
                     const std::function<void()>& after) {
  // The work is what follows the flag inside argv[1]: with a flag of "--child=", "prog
  // --child=decode x" gives work "decode" and argument "x".
  if (argc == 3 && std::strncmp(argv[1], flag, std::strlen(flag)) == 0)
    return child(argv[1] + std::strlen(flag), argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (after) after();
  return 0;
}

}  // namespace qzbench
