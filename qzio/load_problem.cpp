/*
 * Holds the last problem a decoder reported on the calling thread, as text with its partial and
 * intact flags. The size and memory reports compose their message and answer the result code for
 * the decoder to return; takeLoadProblem hands the problem over and clears it.
 */
#include "qzio/load_problem.h"

#include <utility>

#include "platform/memory_budget.h"
#include "qzio/codec_rows.h"

namespace qz::codec {
namespace {

// Per thread, so a load on one thread never picks up another thread's report.
thread_local LoadProblem tProblem;

}  // namespace

// Each report replaces any unread one, so only the last report before a take is shown.
void reportDamage(const std::string& text) { tProblem = {text, false, false}; }

void reportMissing(const std::string& text) { tProblem = {text, false, true}; }

void reportPartial(const std::string& text) { tProblem = {text, true, false}; }

uint32_t reportTooShort(const char* format, uint32_t width, uint32_t height) {
  reportDamage(std::string(format) + ": the file is far too short for a picture of " + std::to_string(width) +
               " x " + std::to_string(height) + " pixels");
  return 3;
}

uint32_t reportImpossibleSize(const char* format, uint64_t width, uint64_t height) {
  reportDamage(std::string(format) + ": a picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels cannot be: a side is at most " + std::to_string(kMaxSide) + " pixels");
  return 3;
}

uint32_t reportShortOfMemory(uint64_t width, uint64_t height, uint64_t needed, uint64_t free) {
  reportDamage(qz::memory::shortageText(
      "A picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels", needed, free));
  return kNoMemory;
}

// Resetting to an empty problem lets a later load that reports nothing read empty text.
LoadProblem takeLoadProblem() { return std::exchange(tProblem, LoadProblem{}); }

}  // namespace qz::codec
