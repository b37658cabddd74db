// Starting another program with a clean slate of signals and descriptors;
// see child_program.h.
//
// fork and exec, not posix_spawn: only a child of our own can ask, before it
// becomes the program, for a signal when its parent goes. Everything the
// child needs is prepared before the fork; after it the child calls only
// functions that are safe in the child of a threaded process.
#include "platform/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

extern char** environ;

namespace qz::child {
namespace {

constexpr int kExecFailed = 127;
constexpr int kLastSignal = 64;
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

// Where the program may be: the first word itself when it names a path,
// else that name in each folder of PATH, in order, as a shell looks.
std::vector<std::string> candidatePaths(const std::string& name) {
  if (name.find('/') != std::string::npos) return {name};
  const char* path = std::getenv("PATH");
  const std::string folders = path && *path ? path : kDefaultSearchPath;
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = folders.find(':', start);
    const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    out.push_back((folder.empty() ? "." : folder) + "/" + name);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

// Everything the child uses, made before the fork.
struct Prepared {
  std::vector<std::string> candidates;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;  // empty: ours
  int output = -1;
  bool endsWithUs = false;
  pid_t parent = 0;
};

// Closes every descriptor above the standard three but `keep` (one of them).
void closeOursBut(unsigned keep) {
  constexpr unsigned kFirst = STDERR_FILENO + 1;
  if (keep > kFirst) close_range(kFirst, keep - 1, 0);
  close_range(keep + 1, ~0u, 0);
}

// The kernel's record of a signal's handling (x86-64), for the raw call:
// the C library's sigaction refuses the two real-time signals it keeps for
// itself, and a program we start must not find them ignored either.
struct KernelSigaction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  uint64_t mask;
};

// Every signal to its default handling, as a new program expects; the
// handlers we caught with would go at exec anyway, but what we ignore
// would stay ignored in it.
void resetSignalHandling() {
  const KernelSigaction byDefault{SIG_DFL, 0, nullptr, 0};
  for (int sig = 1; sig <= kLastSignal; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) syscall(SYS_rt_sigaction, sig, &byDefault, nullptr, sizeof byDefault.mask);
}

// In the child: becomes the program, or tells the parent why not through
// the error pipe and ends.
[[noreturn]] void becomeProgram(const Prepared& p, int errorPipe) {
  resetSignalHandling();
  int error = 0;
  // A parent gone before the request took hold would never send it.
  if (p.endsWithUs && (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != p.parent)) error = ECHILD;
  if (error == 0 && p.output >= 0) {
    if (p.output == STDOUT_FILENO) fcntl(STDOUT_FILENO, F_SETFD, 0);
    else if (dup2(p.output, STDOUT_FILENO) < 0) error = errno;
  }
  if (error == 0) {
    closeOursBut(unsigned(errorPipe));
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    char* const* envp = p.envp.empty() ? environ : p.envp.data();
    for (const std::string& path : p.candidates) {
      execve(path.c_str(), p.argv.data(), envp);
      // As a shell does: a name not found in one folder is looked for in the next.
      if (error == 0 || errno != ENOENT) error = errno;
    }
  }
  while (write(errorPipe, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(kExecFailed);
}

// The pipe's write end kept above the standard three, so closing ours in
// the child never closes it.
bool errorPipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  if (ends[1] > STDERR_FILENO) return true;
  const int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(ends[1]);
  ends[1] = moved;
  if (moved >= 0) return true;
  close(ends[0]);
  return false;
}

}  // namespace

pid_t startChild(const ChildProgram& program, int* error) {
  int ignored = 0;
  int& why = error ? *error : ignored;
  why = 0;
  if (program.arguments.empty() || program.arguments[0].empty()) {
    why = EINVAL;
    return -1;
  }
  Prepared p;
  p.candidates = candidatePaths(program.arguments[0]);
  p.arguments = program.arguments;
  p.argv = pointers(p.arguments);
  if (program.environment) {
    p.environment = *program.environment;
    p.envp = pointers(p.environment);
  }
  p.output = program.output;
  p.endsWithUs = program.endsWithUs;
  p.parent = getpid();
  int ends[2];
  if (!errorPipe(ends)) {
    why = errno;
    return -1;
  }
  const pid_t pid = fork();
  if (pid == 0) becomeProgram(p, ends[1]);
  const int forkError = errno;
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    why = forkError;
    return -1;
  }
  // The pipe closes unwritten at a successful exec.
  int childError = 0;
  ssize_t got;
  while ((got = read(ends[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
  }
  close(ends[0]);
  if (got <= 0) return pid;
  waitForChild(pid);
  why = childError ? childError : ECHILD;
  return -1;
}

int waitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool startChildInBackground(const ChildProgram& program) {
  auto started = std::make_shared<std::promise<pid_t>>();
  std::future<pid_t> pid = started->get_future();
  try {
    std::thread([program, started] {
      const pid_t child = startChild(program);
      started->set_value(child);
      if (child > 0) waitForChild(child);
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return pid.get() > 0;
}

}  // namespace qz::child
