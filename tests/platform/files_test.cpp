#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/atomic_file_writer.h"
#include "platform/filesystem.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

bool isLink(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Every path below root with what it is: file contents, "<dir>" or "-> target".
std::map<std::string, std::string> snapshot(const std::string& root, const std::string& rel = "") {
  std::map<std::string, std::string> out;
  Qz_DirectoryEntry* e = Qz_OpenDirectory((root + rel).c_str());
  if (!e) return out;
  while (Qz_ScanDirectory(e)) {
    std::string name = e->de_Name;
    if (name == "." || name == "..") continue;
    std::string r = rel + "/" + name, full = root + r;
    struct stat st;
    lstat(full.c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
      char buf[512] = {};
      readlink(full.c_str(), buf, sizeof buf - 1);
      out[r] = std::string("-> ") + buf;
    } else if (S_ISDIR(st.st_mode)) {
      out[r] = "<dir>";
      auto sub = snapshot(root, r);
      out.insert(sub.begin(), sub.end());
    } else {
      out[r] = qztest::fileContents(full);
    }
  }
  Qz_CloseDirectory(e);
  return out;
}

// a/b holds a small tree and a link to a folder outside the tree.
struct TreeFixture : ::testing::Test {
  qztest::TempDir tmp;
  std::string a, outside;
  void SetUp() override {
    a = tmp.file("a");
    outside = tmp.file("outside");
    mkdir(a.c_str(), 0777);
    mkdir((a + "/b").c_str(), 0777);
    mkdir((a + "/b/sub").c_str(), 0777);
    writeFile(a + "/b/one.txt", "one");
    writeFile(a + "/b/sub/two.txt", "two");
    mkdir(outside.c_str(), 0777);
    writeFile(outside + "/keep.txt", "keep");
    ASSERT_EQ(symlink(outside.c_str(), (a + "/b/out").c_str()), 0);
  }
};

TEST_F(TreeFixture, CopyDirWithAndWithoutTrailingSeparator) {
  const auto source = snapshot(a + "/b");
  ASSERT_EQ(source.size(), 4u);  // one.txt, sub, sub/two.txt, out
  struct Case {
    std::string from;
    std::string into;
    std::string expectAt;  // where b's contents end up
  };
  const Case cases[] = {
      {a + "/b", tmp.file("c1"), tmp.file("c1") + "/b"},
      {a + "\\b\\", tmp.file("c2"), tmp.file("c2")},  // backslashes as separators
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ASSERT_EQ(Qz_CreateDir(c.into.c_str()), 1);
    EXPECT_EQ(Qz_CopyDir(c.from.c_str(), c.into.c_str()), 1);
    EXPECT_EQ(snapshot(c.expectAt), source);
    EXPECT_TRUE(isLink(c.expectAt + "/out"));  // copied as a link, not followed
    // diff, on its own, finds the two trees alike.
    const std::string diff = "diff -r --no-dereference '" + a + "/b' '" + c.expectAt + "' >/dev/null 2>&1";
    if (std::system("command -v diff >/dev/null 2>&1") == 0) {
      EXPECT_EQ(std::system(diff.c_str()), 0);
    }
  }
  EXPECT_EQ(snapshot(outside).size(), 1u);
}

TEST_F(TreeFixture, CopyDirRefusesItsOwnSubtreeAndMissingSource) {
  EXPECT_EQ(Qz_CopyDir((a + "/b").c_str(), (a + "/b/sub").c_str()), 0);
  EXPECT_EQ(Qz_CopyDir((a + "/b/").c_str(), (a + "/b").c_str()), 0);
  EXPECT_EQ(Qz_CopyDir(tmp.file("nothing").c_str(), tmp.path().c_str()), 0);
  EXPECT_EQ(snapshot(a + "/b").size(), 4u);
}

TEST_F(TreeFixture, DeleteDirNeverFollowsLinks) {
  // With the separator the folder is emptied and kept.
  EXPECT_EQ(Qz_DeleteDir((a + "/b/").c_str()), 1);
  EXPECT_TRUE(snapshot(a + "/b").empty());
  EXPECT_EQ(Qz_DoesFileExist((a + "/b").c_str()), 1);
  EXPECT_EQ(qztest::fileContents(outside + "/keep.txt"), "keep");
  // Without it the folder goes too.
  EXPECT_EQ(Qz_DeleteDir((a + "/b").c_str()), 1);
  EXPECT_EQ(Qz_DoesFileExist((a + "/b").c_str()), 0);
  // A link named as the folder is removed alone.
  const std::string link = tmp.file("link");
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
  EXPECT_EQ(Qz_DeleteDir((link + "/").c_str()), 0);
  EXPECT_EQ(Qz_DeleteDir(link.c_str()), 1);
  EXPECT_FALSE(isLink(link));
  EXPECT_EQ(qztest::fileContents(outside + "/keep.txt"), "keep");
}

TEST(Files, ScanEmptyDirectoryListsDotEntries) {
  qztest::TempDir tmp;
  Qz_DirectoryEntry* e = Qz_OpenDirectory(tmp.path().c_str());
  ASSERT_NE(e, nullptr);
  std::set<std::string> names;
  while (Qz_ScanDirectory(e)) names.insert(e->de_Name);
  EXPECT_EQ(names, (std::set<std::string>{".", ".."}));
  EXPECT_EQ(Qz_ScanDirectory(e), 0);
  Qz_CloseDirectory(e);
  Qz_CloseDirectory(nullptr);
  EXPECT_EQ(Qz_OpenDirectory(tmp.file("missing").c_str()), nullptr);
}

TEST(Files, SingleFileCalls) {
  qztest::TempDir tmp;
  const std::string f = tmp.file("f.txt"), g = tmp.file("g.txt"), d = tmp.file("d");
  writeFile(f, "hello");
  EXPECT_EQ(Qz_DoesFileExist(f.c_str()), 1);
  EXPECT_EQ(Qz_CopyFile(f.c_str(), g.c_str()), 1);
  EXPECT_EQ(qztest::fileContents(g), "hello");
  writeFile(f, "second");
  EXPECT_EQ(Qz_CopyFile(f.c_str(), g.c_str()), 1);  // overwrites
  EXPECT_EQ(qztest::fileContents(g), "second");
  EXPECT_EQ(Qz_CopyFile(tmp.file("none").c_str(), g.c_str()), 0);
  EXPECT_EQ(qztest::fileContents(g), "second");  // a failed copy leaves the target alone
  // Rename never replaces an existing file.
  EXPECT_EQ(Qz_RenameFile(f.c_str(), g.c_str()), 0);
  EXPECT_EQ(qztest::fileContents(g), "second");
  EXPECT_EQ(Qz_RenameFile(f.c_str(), tmp.file("h.txt").c_str()), 1);
  EXPECT_EQ(Qz_DoesFileExist(f.c_str()), 0);
  // Folders: one level, and deleting an empty one with the file call.
  EXPECT_EQ(Qz_CreateDir(d.c_str()), 1);
  EXPECT_EQ(Qz_CreateDir(d.c_str()), 0);
  EXPECT_EQ(Qz_CreateDir(tmp.file("x/y").c_str()), 0);
  EXPECT_EQ(Qz_DeleteFile(d.c_str()), 1);
  EXPECT_EQ(Qz_DoesFileExist(d.c_str()), 0);
  EXPECT_EQ(Qz_DeleteFile(g.c_str()), 1);
  EXPECT_EQ(Qz_DeleteFile(g.c_str()), 0);
}

TEST(Files, TempFileNameMakesAnEmptyQuiFile) {
  qztest::TempDir tmp;
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  setenv("TMPDIR", tmp.path().c_str(), 1);
  char name[QZ_TEMP_NAME_SIZE];
  ASSERT_EQ(Qz_GetTempFileName(name), 1);
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  std::string n = name;
  EXPECT_EQ(n.rfind(tmp.path() + "/Qui", 0), 0u) << n;
  struct stat st;
  ASSERT_EQ(stat(name, &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

// --- atomic writer ----------------------------------------------------

TEST(AtomicWriter, CommitReplacesAbortKeepsOld) {
  qztest::TempDir tmp;
  const std::string target = tmp.file("picture.png");
  writeFile(target, "old");
  {
    qz::AtomicFileWriter w(target);
    ASSERT_TRUE(w.ok());
    std::fputs("half written", w.stream());
    EXPECT_EQ(qztest::fileContents(target), "old");  // nothing visible before the commit
  }  // dropped without commit
  EXPECT_EQ(qztest::fileContents(target), "old");
  EXPECT_EQ(snapshot(tmp.path()).size(), 1u);  // no temporary file left
  {
    qz::AtomicFileWriter w(target);
    std::fputs("new ", w.stream());
    std::fflush(w.stream());
    ASSERT_EQ(write(w.fd(), "bytes", 5), 5);  // both reach the one file
    EXPECT_TRUE(w.commit());
  }
  EXPECT_EQ(qztest::fileContents(target), "new bytes");
  EXPECT_EQ(snapshot(tmp.path()).size(), 1u);
  // A name of the longest length a folder takes still gets its temporary file.
  const std::string longName = tmp.file(std::string(255, 'n'));
  {
    qz::AtomicFileWriter w(longName);
    ASSERT_TRUE(w.ok());
    std::fputs("long", w.stream());
    EXPECT_TRUE(w.commit());
  }
  EXPECT_EQ(qztest::fileContents(longName), "long");
  // A folder that does not exist: no writer, and nothing is made.
  qz::AtomicFileWriter bad(tmp.file("missing/x.png"));
  EXPECT_FALSE(bad.ok());
  EXPECT_FALSE(bad.commit());
}

TEST(AtomicWriter, NewFileGetsUsualPermissionsOldFileKeepsItsOwn) {
  qztest::TempDir tmp;
  const std::string fresh = tmp.file("fresh"), kept = tmp.file("kept");
  writeFile(kept, "x");
  chmod(kept.c_str(), 0640);
  // Another user's file, where this process may give it to them (root).
  ASSERT_TRUE(qztest::giveToUnprivileged(kept.c_str()));
  struct stat before;
  ASSERT_EQ(stat(kept.c_str(), &before), 0);
  for (const std::string& p : {fresh, kept}) {
    qz::AtomicFileWriter w(p, kQzAtomicUsersFile);
    std::fputs("y", w.stream());
    ASSERT_TRUE(w.commit());
  }
  struct stat st;
  stat(kept.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_uid, before.st_uid);
  EXPECT_EQ(st.st_gid, before.st_gid);
  stat(fresh.c_str(), &st);
  EXPECT_NE(st.st_mode & 0044, 0u);  // not the temporary file's 0600
}

// --- a user's file ----------------------------------------------------

// What a case's folder holds before the write: a file (its content), a
// symbolic link (what it names; "$F" stands for the folder), a hard link
// (to the file named) or a folder; with the permissions given, if any.
struct Entry {
  enum Kind { kFile, kLink, kHardLink, kFolder } kind;
  std::string name, what;
  mode_t mode = 0;
};

std::string expand(std::string text, const std::string& folder) {
  for (size_t at; (at = text.find("$F")) != std::string::npos;) text.replace(at, 2, folder);
  return text;
}

// Makes the entries in folder, all of them the unprivileged user's; folder
// permissions are set last, so a read-only folder can still be filled.
void makeEntries(const std::string& folder, const std::vector<Entry>& entries) {
  mkdir(folder.c_str(), 0755);
  ASSERT_TRUE(qztest::giveToUnprivileged(folder.c_str()));
  for (const Entry& e : entries) {
    const std::string path = folder + "/" + e.name;
    switch (e.kind) {
      case Entry::kFile: writeFile(path, e.what); break;
      case Entry::kLink: ASSERT_EQ(symlink(expand(e.what, folder).c_str(), path.c_str()), 0) << path; break;
      case Entry::kHardLink: ASSERT_EQ(link((folder + "/" + e.what).c_str(), path.c_str()), 0) << path; break;
      case Entry::kFolder: ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; break;
    }
    if (geteuid() == 0) {
      ASSERT_EQ(lchown(path.c_str(), qztest::kNobodyId, qztest::kNobodyId), 0) << path;
    }
    if (e.mode && e.kind == Entry::kFile) {
      ASSERT_EQ(chmod(path.c_str(), e.mode), 0) << path;
    }
  }
  for (const Entry& e : entries) {
    if (e.mode && e.kind == Entry::kFolder) {
      ASSERT_EQ(chmod((folder + "/" + e.name).c_str(), e.mode), 0);
    }
  }
}

// A user's file is written where its name leads, as the user it belongs to:
// through links (the links stay), as one file with its hard links, and not
// at all where the user may not write it; what the folder holds afterwards
// is exactly what is listed (no temporary file is left).
TEST(AtomicWriter, AUsersFileIsWrittenWhereItsNameLeads) {
  qztest::ScopedStateRoot state;
  qztest::TempDir tmp;
  ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);  // the unprivileged user reaches the cases' folders
  using Files = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    std::vector<Entry> made;
    const char* written;  // the name written through
    bool backup;
    int error;  // why the writer is refused; 0 when it writes
    Files after;
    const char* twin = nullptr;  // a name that must stay the same file as `written`
  };
  const Case cases[] = {
      {"a plain file", {{Entry::kFile, "pic.png", "old"}}, "pic.png", false, 0, {{"/pic.png", "new"}}},
      {"a link",
       {{Entry::kFile, "target.png", "old"}, {Entry::kLink, "link.png", "$F/target.png"}},
       "link.png", false, 0, {{"/target.png", "new"}, {"/link.png", "-> $F/target.png"}}},
      {"a relative link into a folder",
       {{Entry::kFolder, "sub", ""}, {Entry::kFile, "sub/target.png", "old"}, {Entry::kLink, "link.png", "sub/target.png"}},
       "link.png", false, 0, {{"/sub", "<dir>"}, {"/sub/target.png", "new"}, {"/link.png", "-> sub/target.png"}}},
      {"a relative link out of its folder",
       {{Entry::kFolder, "in", ""}, {Entry::kFile, "target.png", "old"}, {Entry::kLink, "in/link.png", "../target.png"}},
       "in/link.png", false, 0, {{"/in", "<dir>"}, {"/in/link.png", "-> ../target.png"}, {"/target.png", "new"}}},
      {"a chain of links",
       {{Entry::kFolder, "sub", ""},
        {Entry::kFile, "sub/c.png", "old"},
        {Entry::kLink, "b.png", "sub/c.png"},
        {Entry::kLink, "a.png", "b.png"}},
       "a.png", false, 0,
       {{"/sub", "<dir>"}, {"/sub/c.png", "new"}, {"/b.png", "-> sub/c.png"}, {"/a.png", "-> b.png"}}},
      {"a dangling link", {{Entry::kLink, "link.png", "new.png"}}, "link.png", false, 0,
       {{"/link.png", "-> new.png"}, {"/new.png", "new"}}},
      {"a link into a folder that is not there", {{Entry::kLink, "link.png", "gone/new.png"}}, "link.png", false,
       ENOENT, {{"/link.png", "-> gone/new.png"}}},
      {"links that go round", {{Entry::kLink, "a.png", "b.png"}, {Entry::kLink, "b.png", "a.png"}}, "a.png", false,
       ELOOP, {{"/a.png", "-> b.png"}, {"/b.png", "-> a.png"}}},
      {"a file with a second hard link",
       {{Entry::kFile, "pic.png", "old"}, {Entry::kHardLink, "twin.png", "pic.png"}},
       "pic.png", false, 0, {{"/pic.png", "new"}, {"/twin.png", "new"}}, "twin.png"},
      {"a link, with a backup",
       {{Entry::kFolder, "sub", ""}, {Entry::kFile, "sub/target.png", "old"}, {Entry::kLink, "link.png", "sub/target.png"}},
       "link.png", true, 0,
       {{"/sub", "<dir>"}, {"/sub/target.png", "new"}, {"/sub/target.bak.png", "old"}, {"/link.png", "-> sub/target.png"}}},
      {"a hard-linked file, with a backup",
       {{Entry::kFile, "pic.png", "old"}, {Entry::kHardLink, "twin.png", "pic.png"}},
       "pic.png", true, 0, {{"/pic.png", "new"}, {"/twin.png", "new"}, {"/pic.bak.png", "old"}}, "twin.png"},
      {"a read-only file in a folder that may be written", {{Entry::kFile, "pic.png", "old", 0444}}, "pic.png",
       false, EACCES, {{"/pic.png", "old"}}},
      {"a link to a read-only file",
       {{Entry::kFile, "target.png", "old", 0444}, {Entry::kLink, "link.png", "target.png"}},
       "link.png", false, EACCES, {{"/target.png", "old"}, {"/link.png", "-> target.png"}}},
      {"a file in a read-only folder",
       {{Entry::kFolder, "locked", "", 0555}, {Entry::kFile, "locked/pic.png", "old"}},
       "locked/pic.png", false, EACCES, {{"/locked", "<dir>"}, {"/locked/pic.png", "old"}}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = tmp.file(std::to_string(index++));
    makeEntries(folder, c.made);
    const std::string written = folder + "/" + c.written;
    const int answer = qztest::runUnprivileged([&] {
      qz::AtomicFileWriter w(written, kQzAtomicUsersFile | (c.backup ? kQzAtomicBackup : 0));
      if (!w.ok()) return w.error();
      std::fputs("new", w.stream());
      return w.commit() ? 0 : 254;
    });
    EXPECT_EQ(answer, c.error) << std::strerror(answer);
    Files expected;
    for (const auto& [name, what] : c.after) expected[name] = expand(what, folder);
    EXPECT_EQ(snapshot(folder), expected);
    if (c.twin) {
      struct stat a, b;
      ASSERT_EQ(stat(written.c_str(), &a), 0);
      ASSERT_EQ(stat((folder + "/" + c.twin).c_str(), &b), 0);
      EXPECT_EQ(a.st_ino, b.st_ino) << "the hard links were parted";
    }
  }
}

// A file with other hard links is written in place; when that write fails
// (here a file-size limit the new content passes), the old content is put
// back and the commit says why.
TEST(AtomicWriter, AFailedWriteInPlacePutsTheOldContentBack) {
  qztest::TempDir tmp;
  const std::string pic = tmp.file("pic.png"), twin = tmp.file("twin.png");
  const std::string old(4096, 'o'), fresh(3 * 4096, 'n');
  writeFile(pic, old);
  ASSERT_EQ(link(pic.c_str(), twin.c_str()), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    qz::AtomicFileWriter w(pic, kQzAtomicUsersFile);
    if (!w.ok() || std::fwrite(fresh.data(), 1, fresh.size(), w.stream()) != fresh.size() ||
        std::fflush(w.stream()) != 0)
      _exit(100);
    // The new content is whole in the temporary file; the file itself may
    // now grow no further than twice its old size.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2 * 4096, 2 * 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(101);
    _exit(!w.commit() && w.error() == EFBIG ? 0 : 102);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(qztest::fileContents(pic), old);
  EXPECT_EQ(qztest::fileContents(twin), old);
  EXPECT_EQ(snapshot(tmp.path()).size(), 2u) << "a temporary file was left";
}

TEST(AtomicWriter, BackupKeepsTheOldFile) {
  qztest::TempDir tmp;
  struct Case {
    const char* name;
    const char* backup;
  };
  const Case cases[] = {
      {"image.tar.gz", "image.bak.tar.gz"},
      {"photo.jpg", "photo.bak.jpg"},
      {"README", "README.bak"},
      {".profile", ".profile.bak"},
      {".hidden.txt", ".hidden.bak.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = tmp.file(c.name);
    EXPECT_EQ(qz::backupFileName(target), tmp.file(c.backup));
    writeFile(target, "old");
    qz::AtomicFileWriter w(target, kQzAtomicBackup);
    std::fputs("new", w.stream());
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(qztest::fileContents(target), "new");
    EXPECT_EQ(qztest::fileContents(tmp.file(c.backup)), "old");
  }
  EXPECT_EQ(qz::backupFileName("dir.v2/name"), "dir.v2/name.bak");
  // No old file: nothing to back up, the commit still works.
  qz::AtomicFileWriter w(tmp.file("first.png"), kQzAtomicBackup);
  std::fputs("1", w.stream());
  EXPECT_TRUE(w.commit());
  EXPECT_EQ(Qz_DoesFileExist(tmp.file("first.bak.png").c_str()), 0);
}

// A writer killed half way leaves its temporary file; the next writer of the
// same target removes it, but never a live writer's, in this process or another.
TEST(AtomicWriter, NextWriterRemovesADeadWritersLeftoverOnly) {
  qztest::TempDir tmp;
  const std::string target = tmp.file("picture.png");
  writeFile(target, "old");
  // A process that is gone, with its temporary file left behind.
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string leftover = tmp.file(".picture.png.qztmp-" + std::to_string(dead) + "-AbC123");
  writeFile(leftover, "half a picture");
  const std::string otherTarget = tmp.file(".other.png.qztmp-" + std::to_string(dead) + "-AbC123");
  writeFile(otherTarget, "not ours");
  // Another process in the middle of writing the same target.
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    qz::AtomicFileWriter w(target);
    char c = w.ok() ? 'y' : 'n';
    if (write(fromChild[1], &c, 1) != 1) _exit(1);
    if (read(toChild[0], &c, 1) != 1) _exit(1);
    _exit(0);  // the writer's file stays: no destructor runs
  }
  char started = 0;
  ASSERT_EQ(read(fromChild[0], &started, 1), 1);
  ASSERT_EQ(started, 'y');
  // A live writer of this process too.
  qz::AtomicFileWriter mine(target);
  ASSERT_TRUE(mine.ok());
  {
    qz::AtomicFileWriter w(target);
    std::fputs("new", w.stream());
    ASSERT_TRUE(w.commit());
  }
  const auto names = snapshot(tmp.path());
  EXPECT_EQ(Qz_DoesFileExist(leftover.c_str()), 0) << "the dead writer's leftover stays";
  EXPECT_EQ(qztest::fileContents(otherTarget), "not ours");
  const std::string liveMark = ".picture.png.qztmp-" + std::to_string(live) + "-";
  const std::string ownMark = ".picture.png.qztmp-" + std::to_string(getpid()) + "-";
  int liveFiles = 0, ownFiles = 0;
  for (const auto& entry : names) {
    if (entry.first.find(liveMark) != std::string::npos) ++liveFiles;
    if (entry.first.find(ownMark) != std::string::npos) ++ownFiles;
  }
  EXPECT_EQ(liveFiles, 1) << "another process's live temporary file was removed";
  EXPECT_EQ(ownFiles, 1) << "this process's live temporary file was removed";
  EXPECT_EQ(qztest::fileContents(target), "new");
  ASSERT_EQ(write(toChild[1], "x", 1), 1);
  ASSERT_EQ(waitpid(live, nullptr, 0), live);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

// A writer killed half way leaves its temporary file beside a file nobody
// may save again: the next start removes it wherever it is, but never a live
// writer's, nor anything a stray note names that is no temporary file.
TEST(AtomicWriter, NextStartRemovesWhatADeadWriterLeft) {
  qztest::ScopedStateRoot state;
  qztest::TempDir tmp;
  const std::string target = tmp.file("picture.png");
  writeFile(target, "old");
  auto tempsOf = [&](pid_t pid) {
    int n = 0;
    for (const auto& entry : snapshot(tmp.path()))
      if (entry.first.find(".picture.png.qztmp-" + std::to_string(pid) + "-") != std::string::npos) ++n;
    return n;
  };
  // A writer killed half way: no destructor runs.
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) {
    auto* w = new qz::AtomicFileWriter(target);
    std::fputs("half a picture", w->stream());
    std::fflush(w->stream());
    _exit(w->ok() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(dead, &status, 0), dead);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(tempsOf(dead), 1);
  // A note of a process gone that names the picture itself.
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) _exit(0);
  ASSERT_EQ(waitpid(other, nullptr, 0), other);
  const std::string notes = state.path() + "/Saving";
  writeFile(notes + "/" + std::to_string(other) + "-AbC123", target);
  // Another process in the middle of writing, and a writer of this one.
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    qz::AtomicFileWriter w(target);
    char c = w.ok() ? 'y' : 'n';
    if (write(fromChild[1], &c, 1) != 1) _exit(1);
    if (read(toChild[0], &c, 1) != 1) _exit(1);
    _exit(0);
  }
  char started = 0;
  ASSERT_EQ(read(fromChild[0], &started, 1), 1);
  ASSERT_EQ(started, 'y');
  qz::AtomicFileWriter mine(target);
  ASSERT_TRUE(mine.ok());

  Qz_RemoveDeadWritersLeftovers();
  EXPECT_EQ(tempsOf(dead), 0) << "the dead writer's file stays";
  EXPECT_EQ(tempsOf(live), 1) << "another process's live file was removed";
  EXPECT_EQ(tempsOf(getpid()), 1) << "this process's live file was removed";
  EXPECT_EQ(qztest::fileContents(target), "old");
  const auto left = snapshot(notes);
  EXPECT_EQ(left.size(), 2u) << "the notes of the two live writers stay, the others go";
  for (const auto& entry : left) EXPECT_EQ(entry.first.find("/" + std::to_string(dead) + "-"), std::string::npos);
  ASSERT_EQ(write(toChild[1], "x", 1), 1);
  ASSERT_EQ(waitpid(live, nullptr, 0), live);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

// A writer killed half way whose process its parent has not reaped yet (a
// zombie, still in the process table) is gone all the same: the next start
// and the next writer of the same target both remove what it left.
TEST(AtomicWriter, AKilledWriterNotYetReapedCountsAsGone) {
  struct Case {
    const char* name;
    void (*cleanUp)(const std::string& target);
  };
  const Case cases[] = {
      {"the next start", [](const std::string&) { Qz_RemoveDeadWritersLeftovers(); }},
      {"the next writer", [](const std::string& target) { qz::AtomicFileWriter next(target); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qztest::ScopedStateRoot state;
    qztest::TempDir tmp;
    const std::string target = tmp.file("picture.png");
    writeFile(target, "old");
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) {
      auto* w = new qz::AtomicFileWriter(target);  // no destructor runs
      std::fputs("half a picture", w->stream());
      std::fflush(w->stream());
      _exit(w->ok() ? 0 : 1);
    }
    // Ended, and left unreaped.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(dead), &info, WEXITED | WNOWAIT), 0);
    ASSERT_EQ(info.si_status, 0);
    const std::string mark = ".picture.png.qztmp-" + std::to_string(dead) + "-";
    auto left = [&] {
      int n = 0;
      for (const auto& entry : snapshot(tmp.path())) n += entry.first.find(mark) != std::string::npos;
      return n;
    };
    ASSERT_EQ(left(), 1);
    c.cleanUp(target);
    EXPECT_EQ(left(), 0) << "the leftover of a process not yet reaped stays";
    EXPECT_EQ(qztest::fileContents(target), "old");
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  }
}

// A program that must end at once lets its writers under way finish: the
// wait returns only after the save committed, the file whole. A download's
// writer is not waited for; its temporary file goes at once. (In a child
// process: a process that finished its writers opens no other.)
TEST(AtomicWriter, EndingAtOnceWaitsForTheSavesUnderWay) {
  qztest::TempDir tmp;
  const std::string picture = tmp.file("picture.png"), download = tmp.file("release.tar");
  writeFile(picture, "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    qz::AtomicFileWriter save(picture);
    qz::AtomicFileWriter fetch(download, kQzAtomicFedFromOutside);
    if (!save.ok() || !fetch.ok()) _exit(10);
    std::fputs("new", save.stream());
    std::fputs("part", fetch.stream());
    std::string seen;
    int temps = -1;
    std::thread ending([&] {
      Qz_AtomicFileFinishWriters();
      seen = qztest::fileContents(picture);
      temps = 0;
      for (const auto& entry : snapshot(tmp.path())) temps += entry.first.find(".qztmp-") != std::string::npos;
    });
    // The wait has begun once the download's temporary file is gone; the
    // save commits only then.
    auto downloading = [&] {
      for (const auto& entry : snapshot(tmp.path()))
        if (entry.first.find(".release.tar.qztmp-") != std::string::npos) return true;
      return false;
    };
    while (downloading()) usleep(1000);
    const bool committed = save.commit();
    ending.join();
    if (!committed) _exit(11);
    if (seen != "new") _exit(12);  // the wait ended before the commit
    if (temps != 0) _exit(13);     // a temporary file was left
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no writer, 11: no commit, 12: the wait ended first, 13: a file was left";
  EXPECT_EQ(qztest::fileContents(picture), "new");
}

}  // namespace
