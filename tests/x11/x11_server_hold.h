// Another X client that holds the server (a grab of the whole server), so
// that every other client's requests wait until it lets go: a slow server,
// made on purpose. Its own file, as Xlib's names clash with the window
// layer's.
#pragma once

namespace qztest {

class ServerHold {
 public:
  ServerHold();  // holds the server of $DISPLAY
  ~ServerHold();
  ServerHold(const ServerHold&) = delete;
  ServerHold& operator=(const ServerHold&) = delete;
  bool holding() const { return display_ != nullptr; }
  // Lets go of the server (once).
  void release();

 private:
  void* display_ = nullptr;
};

}  // namespace qztest
