// Files written through a temporary file beside them, and files read only
// when they are regular files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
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

// Only an absent or regular file is replaced. A FIFO or a character device
// (or a link to one) is written in place and stays what it was; a FIFO
// without a reader fails at once; a folder is refused. A failure leaves its
// reason in errno, and no temporary file.
TEST(FileWriter, DevicesAndFifosAreWrittenInPlace) {
  apptest::ScratchDir dir;
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  fs::create_symlink("pipe", "to-pipe");
  fs::create_directory("folder");
  struct Refused {
    const char* szPath;
    int nErrno;
  };
  for (const Refused& c : {Refused{"pipe", ENXIO}, Refused{"to-pipe", ENXIO}, Refused{"folder", EISDIR},
                           Refused{"nofolder/x.png", ENOENT}}) {
    errno = 0;
    EXPECT_EQ(Write(c.szPath, "x"), 1) << c.szPath;
    EXPECT_EQ(errno, c.nErrno) << c.szPath;
    EXPECT_EQ(AppWriteFailure(c.szPath), std::string(c.szPath) + ": " + std::strerror(c.nErrno));
  }
  for (const char* szPath : {"pipe", "to-pipe"}) {
    const int fd = open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Write(szPath, "through"), 0) << szPath;
    char sz[16] = {};
    EXPECT_EQ(read(fd, sz, sizeof sz), 7) << szPath;
    EXPECT_STREQ(sz, "through");
    close(fd);
  }
  {  // a reader that goes away: the write fails with its reason, the program goes on
    const int fd = open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    AppFileWriter w("pipe");
    ASSERT_NE(w.File(), nullptr);
    close(fd);
    std::fputs(std::string(1 << 16, 'x').c_str(), w.File());
    EXPECT_EQ(w.Commit(), 1);
    EXPECT_EQ(errno, EPIPE);
  }
  EXPECT_TRUE(S_ISFIFO(Mode("pipe")));
  EXPECT_TRUE(S_ISLNK(Mode("to-pipe")));
  EXPECT_TRUE(fs::is_directory("folder"));

  // Character devices made here (root only; never the system's own).
  const bool bDevices =
      mknod("null", S_IFCHR | 0600, makedev(1, 3)) == 0 && mknod("full", S_IFCHR | 0600, makedev(1, 7)) == 0;
  if (bDevices) {
    EXPECT_EQ(Write("null", "gone"), 0);
    errno = 0;
    EXPECT_EQ(Write("full", "no room"), 1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(S_ISCHR(Mode("null")));
    EXPECT_TRUE(S_ISCHR(Mode("full")));
  }
  std::vector<std::string> Want = {"cfg", "folder", "pipe", "roms", "state", "to-pipe"};
  if (bDevices) Want.insert(Want.begin() + 2, {"full", "null"});
  EXPECT_EQ(FilesIn("."), Want);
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
