// The hand-over socket between two instances: a second process hands its
// path to the first and ends with 0; bad records are refused unread.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/handover.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

constexpr int kTaken = 0, kNotTaken = 3, kNotTakenListens = 6, kNotTakenCannotListen = 5;

// Started again as the second instance: hand the path over, exit 0 when
// taken, else 3; asked to, it then listens as a start would (6, or 5 when
// it cannot).
struct SecondInstance {
  SecondInstance() {
    const char* root = std::getenv("QZTEST_HANDOVER_ROOT");
    const char* path = std::getenv("QZTEST_HANDOVER_PATH");
    if (!root || !path) return;
    if (const char* uid = std::getenv("QZTEST_HANDOVER_UID")) {
      if (::setuid(static_cast<uid_t>(std::atoi(uid))) != 0) _exit(4);
    }
    if (Qz_HandoverToRunningInstance(root, path)) _exit(kTaken);
    if (!std::getenv("QZTEST_HANDOVER_LISTEN")) _exit(kNotTaken);
    const bool listens = qz::handover::startListening(root, [](uint32_t, const uint8_t*, std::size_t) {});
    qz::handover::stopListening();
    _exit(listens ? kNotTakenListens : kNotTakenCannotListen);
  }
} gSecondInstance;

int runSecondInstance(const std::string& root, const std::string& path, const char* uid = nullptr,
                      bool listenWhenNotTaken = false) {
  std::vector<std::string> env = {"QZTEST_HANDOVER_ROOT=" + root, "QZTEST_HANDOVER_PATH=" + path};
  if (uid) env.push_back(std::string("QZTEST_HANDOVER_UID=") + uid);
  if (listenWhenNotTaken) env.push_back("QZTEST_HANDOVER_LISTEN=1");
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) env.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct Record {
  uint32_t tag;
  std::vector<uint8_t> bytes;
};

class HandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("XDG_RUNTIME_DIR");  // the private folder under the state root
    ASSERT_TRUE(qz::handover::startListening(root_.path(), keepRecords()));
  }
  void TearDown() override { qz::handover::stopListening(); }

  // The handler: every record handed on is kept.
  qz::handover::Handler keepRecords() {
    return [this](uint32_t tag, const uint8_t* b, std::size_t n) {
      std::lock_guard<std::mutex> lock(mutex_);
      records_.push_back({tag, std::vector<uint8_t>(b, b + n)});
    };
  }

  std::vector<Record> records() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }
  // Sends raw bytes as a peer that may lie; returns whether the listener confirmed.
  bool sendRaw(const std::vector<uint8_t>& bytes) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = qz::handover::socketPath(root_.path());
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
      close(fd);
      return false;
    }
    (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    uint8_t answer = 0;
    const bool taken = read(fd, &answer, 1) == 1 && answer == 1;
    close(fd);
    return taken;
  }

  qztest::TempDir root_;
  std::mutex mutex_;
  std::vector<Record> records_;
};

std::vector<uint8_t> record(uint32_t tag, uint32_t declared, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> r(8);
  for (int i = 0; i < 4; ++i) {
    r[i] = static_cast<uint8_t>(tag >> (8 * i));
    r[4 + i] = static_cast<uint8_t>(declared >> (8 * i));
  }
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

std::vector<uint8_t> scan(uint32_t width, uint32_t height, std::size_t rowBytes) {
  std::vector<uint8_t> b(16 + rowBytes * height, 0x7F);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<uint8_t>(width >> (8 * i));
    b[4 + i] = static_cast<uint8_t>(height >> (8 * i));
  }
  return b;
}

TEST_F(HandoverTest, ASecondProcessHandsItsPathToTheFirstAndEndsWithZero) {
  EXPECT_EQ(runSecondInstance(root_.path(), "/home/user/picture.qls"), kTaken);
  const std::vector<Record> got = records();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].tag, kHandoverOpenFile);
  EXPECT_STREQ(reinterpret_cast<const char*>(got[0].bytes.data()), "/home/user/picture.qls");
}

TEST_F(HandoverTest, AnotherSpellingOfTheStateRootFindsTheSameInstance) {
  EXPECT_EQ(runSecondInstance(root_.path() + "/./", "/tmp/same.png"), kTaken);
  ASSERT_EQ(records().size(), 1u);
}

TEST_F(HandoverTest, WithNoInstanceForTheStateRootNothingIsHandedOver) {
  qztest::TempDir otherRoot;
  EXPECT_EQ(runSecondInstance(otherRoot.path(), "/tmp/x.png"), kNotTaken);
  EXPECT_TRUE(records().empty());
  // Stopping removes the socket, so the root can be listened on again.
  qz::handover::stopListening();
  ASSERT_TRUE(qz::handover::startListening(root_.path(), [](uint32_t, const uint8_t*, std::size_t) {}));
}

// A first start may be given a state root that does not exist yet: it is
// made, the socket goes into a private folder there, and a later start
// spelling the root otherwise still finds it.
TEST_F(HandoverTest, AStateRootNotMadeYetIsMadeAtTheFirstStart) {
  qz::handover::stopListening();
  const std::string fresh = root_.path() + "/first/start";
  ASSERT_TRUE(qz::handover::startListening(fresh + "/./", keepRecords()));
  struct stat st {};
  ASSERT_EQ(stat((fresh + "/.quillantrix-run").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(runSecondInstance(fresh, "/tmp/first.png"), kTaken);
  EXPECT_EQ(records().size(), 1u);
}

TEST_F(HandoverTest, ScansAreCheckedBeforeTheirRowsAreRead) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool taken;
  };
  const std::vector<uint8_t> good = scan(3, 2, 12);
  const Case cases[] = {
      {"a whole scan", record(kHandoverScanner, static_cast<uint32_t>(good.size()), good), true},
      {"rows promised but not declared", record(kHandoverScanner, 16, scan(100, 100, 0)), false},
      {"declared larger than the limit", record(kHandoverScanner, 0x7FFFFFFF, good), false},
      {"cut short", record(kHandoverScanner, static_cast<uint32_t>(good.size()), scan(3, 1, 12)), false},
      {"a path longer than any path", record(kHandoverOpenFile, 5000, std::vector<uint8_t>(5000, 'a')), false},
      {"an unknown tag", record(0x1234, 4, {1, 2, 3, 4}), false},
      {"half a header", {0x3C, 0x00}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      records_.clear();
    }
    EXPECT_EQ(sendRaw(c.bytes), c.taken);
    const std::vector<Record> got = records();
    ASSERT_EQ(got.size(), c.taken ? 1u : 0u);
    if (c.taken) {
      EXPECT_EQ(got[0].bytes, good);
    }
  }
}

TEST_F(HandoverTest, ThePeerMustBeTheSameUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
  // A folder anyone may enter, so only the uid check stands in the way.
  qztest::TempDir runtime;
  chmod(runtime.path().c_str(), 0777);
  qz::handover::stopListening();
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  ASSERT_TRUE(qz::handover::startListening(root_.path(), keepRecords()));
  chmod(qz::handover::socketPath(root_.path()).c_str(), 0777);
  EXPECT_EQ(runSecondInstance(root_.path(), "/tmp/intruder.png", "65534"), kNotTaken);
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(runSecondInstance(root_.path(), "/tmp/mine.png"), kTaken);
  EXPECT_EQ(records().size(), 1u);
  unsetenv("XDG_RUNTIME_DIR");
}

// A program that has begun to end takes nothing more: a start is refused,
// finds nobody listening and listens itself.
TEST_F(HandoverTest, AProgramThatBeganToEndLeavesTheFileToAStartOfItsOwn) {
  qz::handover::stopTaking();
  EXPECT_EQ(runSecondInstance(root_.path(), "/tmp/late.png", nullptr, true), kNotTakenListens);
  EXPECT_TRUE(records().empty());
}

// The ending program's stop leaves the socket's name to the program that
// was started meanwhile and made it its own.
TEST_F(HandoverTest, StoppingLeavesTheNameToTheProgramStartedMeanwhile) {
  qz::handover::stopTaking();
  const std::string path = qz::handover::socketPath(root_.path());
  ASSERT_EQ(unlink(path.c_str()), 0);  // as that start does once nobody answers
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  const int next = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(next, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  qz::handover::stopListening();
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << "the name of the program started meanwhile was removed";
  close(next);
  unlink(path.c_str());
}

// While the user is asked whether to quit, a record waits for the answer:
// taken when the program goes on, refused when it ends, and not taken when
// its sender gave up waiting meanwhile (that start opens the file itself).
TEST_F(HandoverTest, ARecordWaitsForTheQuitQuestionsAnswer) {
  enum class Answer { GoOn, End, SenderGaveUp };
  struct Case {
    const char* name;
    Answer answer;
    bool taken;
  };
  const Case cases[] = {
      {"the program goes on", Answer::GoOn, true},
      {"the program ends", Answer::End, false},
      {"the sender gave up first", Answer::SenderGaveUp, false},
  };
  const char kPath[] = "/tmp/held.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qz::handover::stopListening();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      records_.clear();
    }
    ASSERT_TRUE(qz::handover::startListening(root_.path(), keepRecords()));
    qz::handover::holdTaking(true);
    bool sent = false;
    const int waitMs = c.answer == Answer::SenderGaveUp ? 200 : 60000;
    std::thread sender([&] { sent = qz::handover::send(root_.path(), kHandoverOpenFile, kPath, sizeof kPath, waitMs); });
    if (c.answer == Answer::SenderGaveUp) sender.join();
    if (c.answer == Answer::End) qz::handover::stopTaking();
    qz::handover::holdTaking(false);
    if (sender.joinable()) sender.join();
    EXPECT_EQ(sent, c.taken);
    // One record comes after: the held one was dealt with before it.
    const char kAfter[] = "/tmp/after.png";
    EXPECT_EQ(qz::handover::send(root_.path(), kHandoverOpenFile, kAfter, sizeof kAfter), c.answer != Answer::End);
    std::vector<std::string> paths;
    for (const Record& r : records()) paths.emplace_back(reinterpret_cast<const char*>(r.bytes.data()));
    std::vector<std::string> expected;
    if (c.taken) expected.push_back(kPath);
    if (c.answer != Answer::End) expected.push_back(kAfter);
    EXPECT_EQ(paths, expected);
  }
}

}  // namespace
