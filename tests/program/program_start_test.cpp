#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/handover.h"
#include "support/temp_dir.h"

// The program starts, runs until told to stop, and exits cleanly; a first
// start on a state folder nobody has made yet makes it and listens for a
// second start there as any later start does.
TEST(ProgramStart, ExitsCleanly) {
  const std::string program = std::string(QZ_BINARY_DIR) + "/Quillantrix";
  struct Case {
    const char* name;
    const char* below;  // the state folder, below a fresh temporary one
  };
  const Case cases[] = {{"a state folder that exists", ""}, {"one not made yet", "/not/made/yet"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qztest::TempDir top;
    const std::string state = top.path() + c.below;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("QZ_STATE_DIR", state.c_str(), 1);
      freopen("/dev/null", "w", stdout);
      if (!std::getenv("QZ_TEST_SHOW_PROGRAM")) freopen("/dev/null", "w", stderr);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // It is running once it listens for a second start. The socket's name is
    // asked for only once the program has made the folder, which asking
    // would otherwise make for it.
    struct stat st {};
    int status = 0;
    bool ended = false, listening = false;
    for (int i = 0; i < 3000 && !listening; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      listening = stat(state.c_str(), &st) == 0 && stat(qz::handover::socketPath(state).c_str(), &st) == 0 &&
                  S_ISSOCK(st.st_mode);
      if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(listening);
    if (!ended) {
      kill(pid, SIGTERM);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}
