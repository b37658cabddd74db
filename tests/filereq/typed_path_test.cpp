// What a path typed into the file requester's fields chooses, against a
// folder tree of the case's own.
#include "gadgets/typed_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace {

using qz::filereq::TypedChoice;

// Relative text is read against the shown folder and ".." climbs to its parent. Text naming a
// folder, whether it exists or ends in '/', leaves the name empty. A folder that does not exist,
// such as nowhere, still becomes the chosen folder.
TEST(TypedPath, TheNameFieldsTextFromTheFolderShown) {
  qztest::TempDir dir;
  const std::string shown = dir.file("shown"), other = dir.file("other");
  // sub must exist so that typing "sub" picks it as a folder rather than as a new file name.
  std::filesystem::create_directories(shown + "/sub");
  std::filesystem::create_directories(other);
  // b.png exists in other, so these cases show an existing file splitting into folder and name
  // just as a new name does.
  std::ofstream(other + "/b.png") << "picture";
  const struct {
    const char* typed;
    std::string folder, name;
  } cases[] = {
      {"b.png", shown, "b.png"},
      {"", shown, ""},
      {"new name.png", shown, "new name.png"},
      {"sub", shown + "/sub", ""},
      {"..", dir.path(), ""},
      {"sub/c.png", shown + "/sub", "c.png"},
      {"../other/b.png", other, "b.png"},
      {"../nowhere/c.png", dir.file("nowhere"), "c.png"},
      {"../other/", other, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedChoice got = qz::filereq::choiceOfTypedName(shown, c.typed);
    EXPECT_EQ(got.folder, c.folder);
    EXPECT_EQ(got.name, c.name);
  }
  const TypedChoice whole = qz::filereq::choiceOfTypedName(shown, other + "/b.png");
  EXPECT_EQ(whole.folder, other) << "a whole path is taken as it is";
  EXPECT_EQ(whole.name, "b.png");
  // A doubled trailing slash still yields other itself as the folder.
  EXPECT_EQ(qz::filereq::choiceOfTypedName(shown, other + "//").folder, other);
}

// With folderOnly set, the whole text is the folder, even when it names the existing file
// other/b.png. Without it, a last part that is not a folder, existing or not, becomes the name.
TEST(TypedPath, ThePathFieldsText) {
  qztest::TempDir dir;
  const std::string other = dir.file("other");
  std::filesystem::create_directories(other);
  std::ofstream(other + "/b.png") << "picture";
  const struct {
    std::string typed;
    bool folderOnly;
    std::string folder, name;
  } cases[] = {
      {other, false, other, ""},
      {other + "/", false, other, ""},
      {other + "/b.png", false, other, "b.png"},
      {other + "/new.png", false, other, "new.png"},
      {dir.file("nowhere/c.png"), false, dir.file("nowhere"), "c.png"},
      {dir.file("nowhere/"), false, dir.file("nowhere"), ""},
      {dir.file("new folder"), true, dir.file("new folder"), ""},
      {other + "/b.png", true, other + "/b.png", ""},
      {"/", false, "/", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedChoice got = qz::filereq::choiceOfTypedPath(c.typed, c.folderOnly);
    EXPECT_EQ(got.folder, c.folder);
    EXPECT_EQ(got.name, c.name);
  }
}

}  // namespace
