// Asking the scanner program for a scan: none installed, a stand-in started
// once and found running afterwards (also when the thread that asked for
// it has ended), its scan arriving over the hand-over socket, and a program
// that never answers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/handover.h"
#include "platform/scanner_block.h"
#include "platform/scanner_program.h"
#include "support/temp_dir.h"

namespace {

using qz::scanner::Answer;

// What reaches this process's hand-over socket.
class Received {
 public:
  void take(uint32_t tag, const uint8_t* bytes, std::size_t length) {
    std::lock_guard<std::mutex> hold(lock_);
    tag_ = tag;
    bytes_.assign(bytes, bytes + length);
    arrived_.notify_all();
  }
  // The record once it came; the stand-in sends it right after it answers.
  std::vector<uint8_t> wait(uint32_t* tag) {
    std::unique_lock<std::mutex> hold(lock_);
    arrived_.wait_for(hold, std::chrono::seconds(30), [this] { return !bytes_.empty(); });
    *tag = tag_;
    return bytes_;
  }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  uint32_t tag_ = 0;
  std::vector<uint8_t> bytes_;
};

int lines(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

TEST(ScannerProgram, NoneInstalledIsToldApartFromOneThatDoesNotAnswer) {
  qztest::TempDir dir;
  const std::string root = dir.path();
  ::mkdir(dir.file("folder").c_str(), 0755);
  std::ofstream(dir.file("plain")) << "not a program\n";
  std::ofstream(dir.file("silent")) << "#!/bin/sh\nexit 0\n";
  ::chmod(dir.file("silent").c_str(), 0755);
  struct Case {
    const char* program;
    Answer answer;
  };
  const Case cases[] = {{"missing", Answer::NotInstalled},
                        {"folder", Answer::NotInstalled},
                        {"plain", Answer::NotInstalled},
                        {"silent", Answer::NotAnswering}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(qz::scanner::request(root, dir.file(c.program), qz::scanner::kAcquire, 0, 0), c.answer);
  }
}

TEST(ScannerProgram, StartedOnceTheRunningOneTakesTheNextAndItsScanArrives) {
  qztest::TempDir dir;
  const std::string root = dir.path();
  const std::string starts = dir.file("starts.txt");
  ASSERT_EQ(::setenv("QZTEST_SCANNER_STARTS", starts.c_str(), 1), 0);
  Received received;
  ASSERT_TRUE(qz::handover::startListening(
      root, [&received](uint32_t tag, const uint8_t* bytes, std::size_t length) { received.take(tag, bytes, length); }));

  EXPECT_EQ(qz::scanner::request(root, QZ_SCANNER_STANDIN, qz::scanner::kSelectSource, 7, 9), Answer::Taken);
  EXPECT_EQ(lines(starts), 1);
  EXPECT_EQ(qz::scanner::request(root, QZ_SCANNER_STANDIN, qz::scanner::kAcquire, 0, 0), Answer::Taken);
  EXPECT_EQ(lines(starts), 1) << "the running program took it: no second copy";

  uint32_t tag = 0;
  const std::vector<uint8_t> bytes = received.wait(&tag);
  qz::handover::stopListening();
  ::unsetenv("QZTEST_SCANNER_STARTS");
  EXPECT_EQ(tag, kHandoverScanner);
  qz::ScannerPicture picture;
  ASSERT_TRUE(qz::parseScannerBlock(bytes.data(), bytes.size(), &picture));
  ASSERT_EQ(picture.width, 40u);
  ASSERT_EQ(picture.height, 30u);
  const uint8_t red[] = {0, 0, 255}, blue[] = {255, 0, 0};  // blue, green, red
  EXPECT_EQ(std::memcmp(picture.row(0), red, 3), 0) << "the top row";
  EXPECT_EQ(std::memcmp(picture.row(29) + 39 * 3, blue, 3), 0) << "the bottom row";
}

// Whether the thread of that id still runs in this process.
bool threadRuns(pid_t tid) { return ::access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0; }

// The scanner program ends when we end; a thread that asked for it and
// ended (a menu's, a plug-in's) is not the end of us: the program started
// for it keeps running and takes the next request.
TEST(ScannerProgram, StartedForAThreadThatEndsItKeepsRunning) {
  qztest::TempDir dir;
  const std::string root = dir.path();
  const std::string starts = dir.file("starts.txt");
  ASSERT_EQ(::setenv("QZTEST_SCANNER_STARTS", starts.c_str(), 1), 0);
  Answer first = Answer::NotAnswering;
  pid_t asker = 0;
  std::thread([&] {
    asker = static_cast<pid_t>(::gettid());
    first = qz::scanner::request(root, QZ_SCANNER_STANDIN, qz::scanner::kSelectSource, 0, 0);
  }).join();
  // Gone from the process table: whatever its end sends its children has been sent.
  for (int i = 0; i < 3000 && threadRuns(asker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(threadRuns(asker));
  EXPECT_EQ(first, Answer::Taken);
  // An acquire: the stand-in ends once it has tried to send its scan.
  EXPECT_EQ(qz::scanner::request(root, QZ_SCANNER_STANDIN, qz::scanner::kAcquire, 0, 0), Answer::Taken);
  ::unsetenv("QZTEST_SCANNER_STARTS");
  EXPECT_EQ(lines(starts), 1) << "the first program ended with the thread, and a second was started";
}

}  // namespace
