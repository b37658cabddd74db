/*
 * Checks that the path names a regular file, deciphers it in place through decipherFile, and
 * reports on stderr either that a short file was left as it was or where the previous content was
 * kept, returning kExitOk or kExitFailure.
 */
#include "app/decrypt_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "image/file_encryption.h"

namespace qz::app {

int runDecrypt(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file passes the check below and is then handled
  // through its target.
  if (::stat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "Quillantrix: cannot decrypt %s: %s\n", path.c_str(), std::strerror(errno));
    return kExitFailure;
  }
  if (!S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "Quillantrix: cannot decrypt %s: it is not a file\n", path.c_str());
    return kExitFailure;
  }
  // The backup sits beside the file a link points at, which is the one replaced.
  char* resolved = realpath(path.c_str(), nullptr);
  // realpath gives null when it fails, and then the message names the path as given.
  const std::string target = resolved ? resolved : path;
  std::free(resolved);
  std::string backup;
  if (!qz::decipherFile(path.c_str(), backup)) {
    std::fprintf(stderr, "Quillantrix: cannot decrypt %s: it cannot be read or replaced\n", path.c_str());
    return kExitFailure;
  }
  // The size comes from the stat taken before deciphering; a file at or under kQzCipherPlainTail
  // bytes still returns kExitOk.
  if (static_cast<unsigned long long>(st.st_size) <= kQzCipherPlainTail)
    std::fprintf(stderr, "Quillantrix: %s has %u bytes or fewer and is never enciphered; it is left as it was\n",
                 path.c_str(), kQzCipherPlainTail);
  else
    std::fprintf(stderr, "Quillantrix: deciphered %s in place; its previous content is kept in %s\n",
                 target.c_str(), backup.c_str());
  return kExitOk;
}

}  // namespace qz::app
