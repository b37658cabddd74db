/*
 * Maps the program's own path spellings onto real file paths and opens files through them.
 * normalize turns backslashes into slashes, strips the two volume prefixes and returns absolute
 * paths unchanged. It sends relative paths to resolveLoosely against the data root, or against the
 * state root for Data/Prefs and ImageDatabase. The data root is QZ_DATA_DIR or the executable's
 * folder, looked up once; the state root is worked out again on every call and may create its
 * fallback folder. The C entry points copy results with deliver's truncate-and-report-length
 * convention, and Qz_FOpen makes the program's own state folders before a writing open.
 */
#include "platform/paths.h"

#include "platform/file_internal.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A lone "/" is kept so the root stays a path, while "a//" becomes "a".
std::string withoutTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string programFolder() {
  static std::once_flag once;
  static std::string folder;
  std::call_once(once, [] {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n > 0) {
      std::string exe(buf.data(), static_cast<size_t>(n));
      size_t slash = exe.rfind('/');
      // A program at "/qz" gets "/", one at "/opt/qz/bin/qz" gets "/opt/qz/bin"; a failed or empty
      // readlink gives ".".
      folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : exe.substr(0, slash));
    } else {
      folder = ".";
    }
  });
  return folder;
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // An unset and an empty variable both give the fallback.
  return v && *v ? std::string(v) : fallback;
}

std::string dataRootPath() { return withoutTrailingSlashes(envOr("QZ_DATA_DIR", programFolder())); }

std::string stateRootPath() {
  const char* explicitRoot = std::getenv("QZ_STATE_DIR");
  if (explicitRoot && *explicitRoot) return withoutTrailingSlashes(explicitRoot);
  std::string data = dataRootPath();
  if (access(data.c_str(), W_OK) == 0) return data;
  // Example: with HOME=/home/u and no XDG_STATE_HOME the root is /home/u/.local/state/quillantrix,
  // and its folders are made on every call.
  std::string base = envOr("XDG_STATE_HOME", envOr("HOME", "/tmp") + "/.local/state");
  std::string root = withoutTrailingSlashes(base) + "/quillantrix";
  qz::detail::makeFolders(root);
  return root;
}

size_t deliver(const std::string& s, char* out, size_t size) {
  if (out && size > 0) {
    // Copies at most size - 1 bytes plus a terminator but returns the full length, so a
    // 10-character path into size 4 writes 3 characters and returns 10; a null out or size 0
    // writes nothing.
    size_t n = s.size() < size - 1 ? s.size() : size - 1;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
  }
  return s.size();
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

bool sameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// The entry of folder whose name matches name regardless of case, or "".
std::string looseMatch(const std::string& folder, std::string_view name) {
  DIR* d = opendir(folder.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    // Of several entries equal regardless of case, the smallest in byte order wins, so the choice
    // does not depend on readdir's order.
    if (sameNoCase(e->d_name, name) && (best.empty() || best > e->d_name)) best = e->d_name;
  }
  closedir(d);
  return best;
}

// root + rel, each missing component replaced by a case-insensitive match
// in its folder when there is one.
std::string resolveLoosely(const std::string& root, std::string_view rel) {
  std::string cur = root;
  const bool trailing = !rel.empty() && rel.back() == '/';
  bool lost = false;  // once a folder is missing, nothing below it can match
  size_t pos = 0;
  // Runs once past the last slash so the final component is seen; empty and "." components are
  // dropped, and ".." is appended as it is and never matched.
  while (pos <= rel.size()) {
    size_t end = rel.find('/', pos);
    if (end == std::string_view::npos) end = rel.size();
    std::string_view comp = rel.substr(pos, end - pos);
    pos = end + 1;
    if (comp.empty() || comp == ".") continue;
    std::string cand = (cur == "/" ? "" : cur) + "/" + std::string(comp);
    // Only missing components are looked up, so an existing spelling is kept even when a
    // differently cased one also exists.
    if (!lost && comp != ".." && !exists(cand)) {
      std::string match = looseMatch(cur, comp);
      if (!match.empty()) {
        cand = (cur == "/" ? "" : cur) + "/" + match;
      } else {
        lost = true;
      }
    }
    cur = cand;
  }
  // A trailing slash in rel stays on the result.
  if (trailing && cur.back() != '/') cur += '/';
  return cur;
}

std::string normalize(std::string_view in) {
  if (in.empty()) return {};  // names nothing, so every file call on it fails
  std::string p(in);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  std::string_view rest = p;
  std::string rel;
  // Prefixes are matched without case; "Quillantrix:Data/x" gives "Data/x" and "Qz_Images:/a.png"
  // gives "Data/Images/a.png".
  if (startsWithNoCase(rest, "Quillantrix:")) {
    rest.remove_prefix(12);
    rel = std::string(rest);
  } else if (startsWithNoCase(rest, "Qz_Images:")) {
    rest.remove_prefix(10);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    rel = "Data/Images/" + std::string(rest);
  } else if (!p.empty() && p.front() == '/') {
    return p;  // the user's own path: taken as it is
  } else {
    rel = p;
  }
  size_t skip = 0;
  while (skip < rel.size() && rel[skip] == '/') ++skip;
  std::string_view r = std::string_view(rel).substr(skip);
  while (r.size() >= 2 && r.substr(0, 2) == "./") r.remove_prefix(2);
  auto isFolder = [&](std::string_view name) {
    // Example: "data/prefs/x" matches, but "Data/PrefsOld" does not, because the name must end the
    // path or be followed by "/".
    return startsWithNoCase(r, name) && (r.size() == name.size() || r[name.size()] == '/');
  };
  const bool toState = isFolder("Data/Prefs") || isFolder("ImageDatabase");
  return resolveLoosely(toState ? stateRootPath() : dataRootPath(), r);
}

}  // namespace

// Tries every prefix ending before a slash, plus the whole path, from index 1 so a leading "/" is
// never tried alone; mkdir failing on existing folders is ignored.
void qz::detail::makeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0777);
  }
}

void qz::detail::makeStateFolders(const std::string& path) {
  // Only the program's own folders there; a missing folder anywhere else
  // stays an error for the caller.
  const std::string root = stateRootPath();
  for (const char* own : {"/Data/Prefs", "/ImageDatabase"}) {
    const std::string folder = root + own;
    // The path must lie strictly inside one of the two folders, and only its parent is made:
    // root/Data/Prefs/a/b.cfg creates root/Data/Prefs/a.
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        path[folder.size()] == '/') {
      qz::detail::makeFolders(path.substr(0, path.rfind('/')));
      return;
    }
  }
}

QZ_EXTERN_C_BEGIN

size_t Qz_GetDataRoot(char* out, size_t size) { return deliver(dataRootPath(), out, size); }
size_t Qz_GetStateRoot(char* out, size_t size) { return deliver(stateRootPath(), out, size); }

size_t Qz_NormalizePath(const char* path, char* out, size_t size) {
  // A null path is treated as empty, which normalizes to "".
  return deliver(normalize(path ? path : ""), out, size);
}

FILE* Qz_FOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  const std::string p = normalize(path);
  // A mode with w, a or + can create or write, so the state folders are made first; reading modes
  // leave the file tree untouched.
  if (std::strpbrk(mode, "wa+")) qz::detail::makeStateFolders(p);
  return std::fopen(p.c_str(), mode);
}

QZ_EXTERN_C_END
