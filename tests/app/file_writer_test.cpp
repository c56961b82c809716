// Files written through a temporary file beside them, and files read only
// when they are regular files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "common/config.h"

namespace {

using apptest::FilesIn;
using apptest::ReadFile;
using apptest::WriteFile;
namespace fs = apptest::fs;

int Write(const char* szPath, const char* szText) {
  AppFileWriter w(szPath);
  if (!w.File()) return 1;
  std::fputs(szText, w.File());
  return w.Commit();
}

mode_t Mode(const char* szPath) {
  struct stat st{};
  return lstat(szPath, &st) == 0 ? st.st_mode : 0;
}

// A link planted where the file or its temporary file goes is never written
// through: the file that the link names keeps its bytes, and the new file is
// a regular file of its own.
TEST(FileWriter, NeverWritesThroughALink) {
  for (const char* szLink : {"out.png.tmp", "out.png"}) {
    apptest::ScratchDir dir;
    WriteFile("victim.txt", "mine");
    fs::create_symlink("victim.txt", szLink);
    ASSERT_EQ(Write("out.png", "new"), 0) << szLink;
    EXPECT_EQ(ReadFile("victim.txt"), "mine") << szLink;
    EXPECT_TRUE(S_ISREG(Mode("out.png"))) << szLink;
    EXPECT_EQ(ReadFile("out.png"), "new") << szLink;
  }
}

TEST(FileWriter, LeavesNothingButTheFile) {
  apptest::ScratchDir dir;
  ASSERT_EQ(Write("state/a.qs", "one"), 0);
  {
    AppFileWriter w("state/a.qs");
    ASSERT_TRUE(w.File());
    std::fputs("abandoned", w.File());
    EXPECT_EQ(FilesIn("state").size(), 2u);  // the temporary file beside it
  }
  EXPECT_EQ(FilesIn("state"), (std::vector<std::string>{"a.qs"}));
  EXPECT_EQ(ReadFile("state/a.qs"), "one");
  // Two writers of the same file at once have temporary files of their own.
  AppFileWriter a("state/b.qs"), b("state/b.qs");
  ASSERT_TRUE(a.File() && b.File());
  std::fputs("a", a.File());
  std::fputs("b", b.File());
  EXPECT_EQ(a.Commit(), 0);
  EXPECT_EQ(b.Commit(), 0);
  EXPECT_EQ(ReadFile("state/b.qs"), "b");
  EXPECT_EQ(FilesIn("state"), (std::vector<std::string>{"a.qs", "b.qs"}));
  EXPECT_EQ(AppFileWriter("").File(), nullptr);
}

// A replaced file keeps its permissions; a new one gets what the umask allows.
TEST(FileWriter, KeepsThePermissions) {
  apptest::ScratchDir dir;
  const mode_t nOldMask = umask(027);
  ASSERT_EQ(Write("new.ini", "x"), 0);
  EXPECT_EQ(Mode("new.ini") & 0777, 0640u);
  WriteFile("old.ini", "x");
  chmod("old.ini", 0604);
  ASSERT_EQ(Write("old.ini", "y"), 0);
  EXPECT_EQ(Mode("old.ini") & 0777, 0604u);
  umask(nOldMask);
}

// Reading waits on nothing and reads no endless device: only regular files open.
TEST(FileReader, OpensOnlyRegularFiles) {
  apptest::ScratchDir dir;
  ASSERT_EQ(mkfifo("cfg/quarnel.ini", 0600), 0);
  EXPECT_EQ(AppConfigRead(), 1);
  fs::remove("cfg/quarnel.ini");
  fs::create_symlink("/dev/zero", "cfg/quarnel.ini");
  EXPECT_EQ(AppConfigRead(), 1);
  fs::create_directory("folder");
  for (const char* sz : {"folder", "/dev/null", "cfg/quarnel.ini"}) {
    errno = 0;
    EXPECT_EQ(AppFileOpen(sz, "r"), nullptr) << sz;
    EXPECT_EQ(errno, EINVAL) << sz;
  }
  WriteFile("plain.txt", "text");
  FILE* h = AppFileOpen("plain.txt", "r");
  ASSERT_NE(h, nullptr);
  char sz[8] = {};
  EXPECT_EQ(std::fread(sz, 1, sizeof sz, h), 4u);
  EXPECT_STREQ(sz, "text");
  std::fclose(h);
}

}  // namespace
