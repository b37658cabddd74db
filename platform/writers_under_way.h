// The atomic writers of this process between their open and their commit
// or abort. When the program must end at once, those whose content is in
// memory are let finish, those fed from outside (a download) lose their
// temporary file at once, and no new one begins. Internal to platform/.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace qz::detail {

class WritersUnderWay {
 public:
  static WritersUnderWay& of();

  // Before a writer makes its temporary file; waits for ever once the
  // program is ending (a writer begun then would be cut off half way).
  void begin(bool awaited);
  // An awaited writer committed or aborted.
  void end();
  // A writer fed from outside, from when its temporary file (and the note
  // naming it, when there is one) is made until its commit or abort begins.
  void follow(const void* writer, const std::string& tempPath, const std::string& journalEntry);
  void unfollow(const void* writer);
  // Returns once no awaited writer is under way; every writer begun later waits.
  void finish();

 private:
  struct Followed {
    const void* writer;
    std::string tempPath, journalEntry;
  };
  // The names only: the writer goes on into a file nobody sees.
  static void forget(const Followed& f);

  std::mutex mutex_;
  std::condition_variable changed_;
  int awaited_ = 0;
  std::vector<Followed> fedFromOutside_;
  bool closed_ = false;
};

}  // namespace qz::detail
