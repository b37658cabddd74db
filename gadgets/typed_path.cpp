/*
 * Turns text typed into the file requester's fields into a folder to show and, when the text names
 * a file, that file's name. Paths are joined and normalised as text, and the disk is only asked
 * whether a folder exists.
 */
#include "gadgets/typed_path.h"

#include <filesystem>

namespace qz::filereq {

namespace {

namespace fs = std::filesystem;

// "/a/b/" and "/a/b" are one folder; "/" stays itself.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// For example, "/a/b.png" gives {"/a", "b.png"}.
TypedChoice splitFile(const std::string& path) {
  const fs::path p(path);
  return {p.parent_path().string(), p.filename().string()};
}

}  // namespace

bool isExistingFolder(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && fs::is_directory(path, ignored);
}

TypedChoice choiceOfTypedName(const std::string& folder, const std::string& typed) {
  const bool path = typed.find('/') != std::string::npos;
  // A bare name that is not an existing subfolder stays a name in the shown folder.
  if (typed.empty() || (!path && !isExistingFolder((fs::path(folder) / typed).string()))) return {folder, typed};
  const fs::path from = typed.front() == '/' ? fs::path(typed) : fs::path(folder) / typed;
  // Normalising resolves ".." as text: folder "/a/sub" with "../b.png" gives "/a/b.png".
  const std::string whole = withoutTrailingSlash(from.lexically_normal().string());
  // A trailing slash chooses a folder even when none exists yet.
  if (isExistingFolder(whole) || typed.back() == '/') return {whole, {}};
  return splitFile(whole);
}

TypedChoice choiceOfTypedPath(const std::string& typed, bool folderOnly) {
  const std::string path = withoutTrailingSlash(typed);
  if (folderOnly || path.empty() || isExistingFolder(path) || typed.back() == '/') return {path, {}};
  TypedChoice file = splitFile(path);
  // A lone name such as "b.png" has no folder part, so the whole text is kept as the folder.
  if (file.name.empty() || file.folder.empty()) return {path, {}};
  return file;
}

}  // namespace qz::filereq
