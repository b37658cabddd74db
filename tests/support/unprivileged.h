// Work run as a user whom permissions bind: this process when it is not
// root, else a child that has given up root for "nobody" (root passes every
// permission check, so a test of "may not write" needs the child).
#pragma once

#include <sys/types.h>

#include <functional>

namespace qztest {

// Whom the work runs as when this process is root.
inline constexpr uid_t kNobodyId = 65534;

// The work's answer (0..254), or -1 when no child could run it as nobody.
int runUnprivileged(const std::function<int()>& work);

// In a child process of its own: gives up root for nobody (nothing when this
// process is not root); false when it cannot.
bool becomeUnprivileged();

// Hands a file or folder to the user the work runs as (nothing when this
// process is not root); false on failure.
bool giveToUnprivileged(const char* path);

}  // namespace qztest
