// Default host services and the shared front-end helpers.
#include "host.h"

#include <cstdio>
#include <cstring>

#include "morv.h"

namespace {

// Default used until a front end installs its own box. The length is tested before the last
// character is read, so empty text still gets its newline. With nobody to ask, a yes/no question
// is answered No.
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

// The sound is paused around the box because a front end's box may block. The box's answer is
// dropped.
int AppMessageBox(const char* szText, bool bWarning) {
  if (HostSoundPause) HostSoundPause(1);
  HostMessageBox(szText, bWarning ? "Quarnel Warning" : "Quarnel Error", bWarning ? HOST_BOX_WARNING : 0);
  if (HostSoundPause) HostSoundPause(0);
  return 0;
}

// 0x297400 has a zero low byte and gives "2.974"; 0x297440 gives "2.97440".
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

// Returns a pointer into szPath, not a copy; a path that ends in a separator gives "".
const char* AppPathLeaf(const char* szPath) {
  const char* p = szPath;
  for (const char* q = szPath; *q; q++)
    if (*q == '/' || *q == '\\') p = q + 1;
  return p;
}

FILE* AppFileOpen(const char* szPath, const char* szMode) {
  return std::fopen(AppPathNative(szPath).c_str(), szMode);
}

AppFileWriter::AppFileWriter(const char* szPath, bool bBinary)
    : sPath_(AppPathNative(szPath)), sTemp_(sPath_ + ".tmp") {
  h_ = std::fopen(sTemp_.c_str(), bBinary ? "wb" : "w");
}

// A handle still open here means Commit never ran: the temporary file is dropped and the target
// stays untouched.
AppFileWriter::~AppFileWriter() {
  if (h_) {
    std::fclose(h_);
    std::remove(sTemp_.c_str());
  }
}

// ferror catches earlier failed writes that the caller ignored. The file is closed even after an
// error, and h_ is cleared so that the destructor doesn't close it again. The rename comes last,
// so a failed write never replaces the target.
int AppFileWriter::Commit() {
  if (!h_) return 1;
  const bool bOk = std::ferror(h_) == 0 && std::fflush(h_) == 0;
  const bool bClosed = std::fclose(h_) == 0;
  h_ = nullptr;
  if (!bOk || !bClosed || std::rename(sTemp_.c_str(), sPath_.c_str()) != 0) {
    std::remove(sTemp_.c_str());
    return 1;
  }
  return 0;
}
