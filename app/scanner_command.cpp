// The scanner commands: the request goes to the scanner program (started
// when it is installed and not running); when it cannot take it, a box
// says why, so the command never passes in silence.
#include <string>

#include "app/menu_commands.h"
#include "objects/qz_object.h"
#include "platform/paths.h"
#include "platform/scanner_program.h"

namespace qz::app {
namespace {

constexpr const char* kTitle = "Quillantrix";
constexpr uint32_t kOkBox = 1;

}  // namespace

uint32_t Qz__SendScannerRequest(uint32_t message, QzWord wParam, QzWord lParam) {
  const std::string program = qz::normalizePath(qz::scanner::kProgram);
  const qz::scanner::Answer answer = qz::scanner::request(qz::stateRoot(), program, message,
                                                          static_cast<uint64_t>(wParam), static_cast<uint64_t>(lParam));
  if (answer == qz::scanner::Answer::Taken) return 1;
  const std::string text =
      answer == qz::scanner::Answer::NotInstalled
          ? "No scanner program is installed.\nScanning needs a scanner program installed as\n\"" + program + "\"."
          : "The scanner program \"" + program + "\" did not start or did not answer.";
  Qz_MessageBoxA(kTitle, text.c_str(), kOkBox, nullptr);
  return 0;
}

}  // namespace qz::app
