/*
 * Lists and feeds CUPS destinations by starting lpstat and lp as child programs, reading lpstat's
 * standard output through a pipe and treating exit status 0 as success.
 */
#include "app/print_destinations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/child_program.h"

namespace qz::print {
namespace {

// Runs the program found on PATH with argv, collecting its standard output
// when asked; its exit status, or -1 when it could not be started.
int run(std::vector<std::string> args, std::string* output) {
  int pipeEnds[2] = {-1, -1};
  if (output != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  qz::child::ChildProgram program;
  program.arguments = std::move(args);
  program.output = pipeEnds[1];
  const pid_t pid = qz::child::startChild(program);
  if (output != nullptr) {
    // The parent drops its write end before reading so read reports end of file once the child
    // exits; otherwise the loop would block.
    close(pipeEnds[1]);
    if (pid > 0) {
      char buffer[4096];
      ssize_t got;
      // Reads until end of file or error, retrying reads cut short by a signal.
      while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) output->append(buffer, size_t(got));
    }
    close(pipeEnds[0]);
  }
  return pid > 0 ? qz::child::waitForChild(pid) : -1;
}

}  // namespace

std::vector<std::string> printerNames() {
  std::string listing;
  std::vector<std::string> names;
  // Any non-zero status, including -1 when lpstat cannot start, gives an empty list.
  if (run({"lpstat", "-e"}, &listing) != 0) return names;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    // Empty lines are skipped: "a\n\nb" gives {"a", "b"}.
    if (end > start) names.push_back(listing.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

bool sendToPrinter(const std::string& postScriptFile, const std::string& printer, int copies,
                   const std::string& title) {
  // Copies below 1 are sent as 1, and "--" keeps a path starting with '-' from being read as an
  // option.
  return run({"lp", "-d", printer, "-n", std::to_string(copies < 1 ? 1 : copies), "-t", title, "--", postScriptFile},
             nullptr) == 0;
}

}  // namespace qz::print
