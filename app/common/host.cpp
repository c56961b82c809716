// Default host services and the shared front-end helpers.
#include "host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "morv.h"

namespace {

int StderrMessageBox(const char* szText, const char* /*szCaption*/, int nFlags) {
  const size_t n = std::strlen(szText);
  std::fprintf(stderr, "%s%s%s", (nFlags & HOST_BOX_WARNING) ? "warning: " : "error: ", szText,
               (n && szText[n - 1] == '\n') ? "" : "\n");
  return (nFlags & HOST_BOX_YESNO) ? HOST_ANSWER_NO : HOST_ANSWER_OK;
}
void NoTitle(const char*) {}
void NoPaint() {}

}  // namespace

int (*HostMessageBox)(const char*, const char*, int) = StderrMessageBox;
void (*HostSetTitle)(const char*) = NoTitle;
void (*HostDispatchPaint)() = NoPaint;
void (*HostSoundPause)(int) = nullptr;

char szAppVersion[16];
bool bGameRunning = false;

int AppMessageBox(const char* szText, bool bWarning) {
  if (HostSoundPause) HostSoundPause(1);
  HostMessageBox(szText, bWarning ? "Quarnel Warning" : "Quarnel Error", bWarning ? HOST_BOX_WARNING : 0);
  if (HostSoundPause) HostSoundPause(0);
  return 0;
}

int AppVersionInit() {
  const unsigned v = static_cast<unsigned>(nMorvVersion);
  if ((v & 0xFF) == 0)
    std::snprintf(szAppVersion, sizeof szAppVersion, "%x.%.3x", v >> 20, (v >> 8) & 0xFFF);
  else
    std::snprintf(szAppVersion, sizeof szAppVersion, "%x.%.5x", v >> 20, v & 0xFFFFF);
  return 0;
}

std::string AppPathNative(const char* szPath) {
  std::string s(szPath);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string AppPathAbsolute(const char* szPath) {
  const std::string sNative = AppPathNative(szPath);
  std::string s;
  if (sNative.empty() || sNative[0] != '/') {
    char szCwd[4096];
    if (!getcwd(szCwd, sizeof szCwd)) return sNative;
    if (std::strcmp(szCwd, "/") != 0) s = szCwd;
  }
  // One "/" between the parts and none for ".": "roms/./a.zip" is "/cwd/roms/a.zip".
  size_t i = 0;
  while (i <= sNative.size()) {
    size_t e = sNative.find('/', i);
    if (e == std::string::npos) e = sNative.size();
    const std::string sPart = sNative.substr(i, e - i);
    if (!sPart.empty() && sPart != ".") s += "/" + sPart;
    else if (e == sNative.size() && !sNative.empty() && sNative.back() == '/') s += "/";  // a folder keeps its final "/"
    i = e + 1;
  }
  return s.empty() ? "/" : s;
}

const char* AppPathLeaf(const char* szPath) {
  const char* p = szPath;
  for (const char* q = szPath; *q; q++)
    if (*q == '/' || *q == '\\') p = q + 1;
  return p;
}

FILE* AppFileOpen(const char* szPath, const char* szMode) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = open(AppPathNative(szPath).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* h = fdopen(fd, szMode);
  if (!h) close(fd);
  return h;
}

namespace {

// The temporary files of writes in progress, for the signal handler: a slot
// holds a name from its AppFileWriter while that writer is open. Four writes
// at once is more than any program here makes; a fifth is simply not listed.
std::atomic<const char*> TempNames[4];

void RemoveTempFiles(int nSignal) {
  for (std::atomic<const char*>& t : TempNames)
    if (const char* sz = t.load()) unlink(sz);
  std::signal(nSignal, SIG_DFL);
  std::raise(nSignal);
}

// The permissions for the new file: those of the file it replaces, or what a
// file created here gets (0666 less the umask).
mode_t NewFileMode(const std::string& sPath) {
  struct stat st{};
  if (lstat(sPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t nMask = umask(0);
  umask(nMask);
  return 0666 & ~nMask;
}

}  // namespace

void AppRemoveTempFilesOnSignal() {
  struct sigaction sa{};
  sa.sa_handler = RemoveTempFiles;
  sigemptyset(&sa.sa_mask);
  for (int nSignal : {SIGINT, SIGTERM}) sigaction(nSignal, &sa, nullptr);
}

AppFileWriter::AppFileWriter(const char* szPath, bool bBinary) : sPath_(AppPathNative(szPath)) {
  struct stat st{};
  if (sPath_.empty()) {
    nError_ = ENOENT;
  } else if (stat(sPath_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // Renaming over a device or FIFO would put a plain file in its place.
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) OpenStream(bBinary);
    else nError_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else {
    sTemp_ = sPath_ + ".XXXXXX";
    const int fd = mkostemp(sTemp_.data(), O_CLOEXEC);  // O_CREAT | O_EXCL: never through a link
    if (fd < 0) {
      nError_ = errno;
      sTemp_.clear();
    } else {
      for (int k = 0; k < static_cast<int>(std::size(TempNames)) && nSlot_ < 0; k++) {
        const char* szFree = nullptr;
        if (TempNames[k].compare_exchange_strong(szFree, sTemp_.c_str())) nSlot_ = k;
      }
      h_ = fchmod(fd, NewFileMode(sPath_)) == 0 ? fdopen(fd, bBinary ? "wb" : "w") : nullptr;
      if (!h_) {
        nError_ = errno;
        close(fd);
        Forget(true);
      }
    }
  }
  if (!h_) errno = nError_;
}

void AppFileWriter::OpenStream(bool bBinary) {
  // Non-blocking only for the open: a FIFO without a reader fails with ENXIO.
  const int fd = open(sPath_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st{};
  if (fd < 0) {
    nError_ = errno;
    return;
  }
  if (fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    close(fd);  // it changed kind since it was looked at
    nError_ = EINVAL;
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // A reader that goes away makes the writes fail (EPIPE) rather than end the program.
  if (S_ISFIFO(st.st_mode)) std::signal(SIGPIPE, SIG_IGN);
  h_ = fdopen(fd, bBinary ? "wb" : "w");
  if (!h_) {
    nError_ = errno;
    close(fd);
    return;
  }
  bStream_ = true;
}

AppFileWriter::~AppFileWriter() {
  const int nErrno = errno;  // a caller's failure keeps its reason
  if (h_) std::fclose(h_);
  h_ = nullptr;
  Forget(true);
  errno = nErrno;
}

void AppFileWriter::Forget(bool bRemove) {
  if (bRemove && !sTemp_.empty()) unlink(sTemp_.c_str());
  if (nSlot_ >= 0) TempNames[nSlot_].store(nullptr);  // before the name it points to goes
  nSlot_ = -1;
  sTemp_.clear();
}

int AppFileWriter::Commit() {
  if (!h_) {
    errno = nError_ ? nError_ : EBADF;
    return 1;
  }
  // A write that failed before left its reason in errno; one found now sets it afresh.
  const int nEarlier = std::ferror(h_) ? (errno ? errno : EIO) : 0;
  errno = 0;
  const bool bFlushed = std::fflush(h_) == 0;
  const bool bClosed = std::fclose(h_) == 0;
  h_ = nullptr;
  int nError = nEarlier;
  if (!nError && (!bFlushed || !bClosed)) nError = errno ? errno : EIO;
  if (!nError && !bStream_ && std::rename(sTemp_.c_str(), sPath_.c_str()) != 0) nError = errno;
  if (nError) {
    Forget(true);
    errno = nError;
    return 1;
  }
  Forget(false);  // the name is now the file itself
  return 0;
}

std::string AppWriteFailure(const char* szFile) { return std::string(szFile) + ": " + std::strerror(errno); }
