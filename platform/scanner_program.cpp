// Asking the scanner program for a scan; see scanner_program.h.
#include "platform/scanner_program.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/child_program.h"
#include "platform/handover.h"

// The process environment, which POSIX leaves the program to declare; childEnvironment copies
// every entry from it.
extern char** environ;

namespace qz::scanner {
namespace {

// Both prefixes end in '=', so startsWith matches only the exact variable name and not a longer
// one that begins the same way.
constexpr const char* kListenVariable = "QZ_SCANNER_SOCKET=";
constexpr const char* kDeliverVariable = "QZ_HANDOVER_SOCKET=";
constexpr int kAnswerTimeoutMs = 2000;

// Packs both words little-endian into 16 bytes: a wParam of 0x0102 gives words[0] = 0x02 and
// words[1] = 0x01, with words[2..7] zero.
bool sendRequest(const std::string& path, uint32_t message, uint64_t wParam, uint64_t lParam) {
  uint8_t words[16];
  for (int i = 0; i < 8; ++i) {
    words[i] = static_cast<uint8_t>(wParam >> (8 * i));
    words[8 + i] = static_cast<uint8_t>(lParam >> (8 * i));
  }
  return qz::handover::sendTo(path, message, words, sizeof words, kAnswerTimeoutMs);
}

// An empty path, a directory or a file without execute permission all count as not installed.
bool executableFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Our environment with the two socket paths in place of any it had.
std::vector<std::string> childEnvironment(const std::string& listenPath, const std::string& deliverPath) {
  // Inherited QZ_SCANNER_SOCKET and QZ_HANDOVER_SOCKET entries are dropped, so the child sees only
  // the paths added below.
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e)
    if (!startsWith(*e, kListenVariable) && !startsWith(*e, kDeliverVariable)) out.emplace_back(*e);
  out.push_back(kListenVariable + listenPath);
  out.push_back(kDeliverVariable + deliverPath);
  return out;
}

// Starts the program, reaped in the background. It is our helper, not the
// user's: it ends when we do, however we end.
bool start(const std::string& program, const std::string& listenPath, const std::string& deliverPath) {
  qz::child::ChildProgram child;
  child.arguments = {program};
  child.environment = childEnvironment(listenPath, deliverPath);
  child.endsWithUs = true;
  return qz::child::startChildInBackground(child);
}

}  // namespace

std::string requestSocketPath(const std::string& stateRoot) {
  const std::string handover = qz::handover::socketPath(stateRoot);
  const std::string path = handover.empty() ? "" : handover + "-scanner";
  // sun_path must also hold the terminating NUL, so a path exactly as long as sun_path is refused
  // and gives "".
  return path.size() < sizeof(sockaddr_un::sun_path) ? path : "";
}

Answer request(const std::string& stateRoot, const std::string& program, uint32_t message, uint64_t wParam,
               uint64_t lParam) {
  const std::string listenPath = requestSocketPath(stateRoot);
  // A program that is already running is tried first, so a running scanner program is reached even
  // when `program` is missing.
  if (!listenPath.empty() && sendRequest(listenPath, message, wParam, lParam)) return Answer::Taken;
  // The executable check comes before the empty-path check, so a missing program reports
  // NotInstalled even when there is no socket path.
  if (!executableFile(program)) return Answer::NotInstalled;
  if (listenPath.empty() || !start(program, listenPath, qz::handover::socketPath(stateRoot)))
    return Answer::NotAnswering;
  // Waits before each try, so a freshly started program gets at least kStartTries *
  // kStartTryWaitMs (4 seconds) plus the send timeouts to begin listening.
  for (int i = 0; i < kStartTries; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kStartTryWaitMs));
    if (sendRequest(listenPath, message, wParam, lParam)) return Answer::Taken;
  }
  return Answer::NotAnswering;
}

}  // namespace qz::scanner
