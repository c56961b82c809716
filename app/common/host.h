// host.h - what the front end core needs from the program it runs in.
//
// The core (configuration, ROM check, state files) shows messages, sets the
// window title and keeps the window painted through these slots. The defaults
// suit a program without a window: messages go to standard error with
// "warning: " or "error: " before the text, Yes/No questions are answered No,
// titles and painting do nothing. The desktop program installs its own.
#pragma once
#include <cstdio>
#include <string>

// HostMessageBox flags and answers.
enum : int { HOST_BOX_WARNING = 1, HOST_BOX_YESNO = 2 };  // no warning flag: error icon
enum : int { HOST_ANSWER_OK = 0, HOST_ANSWER_YES = 1, HOST_ANSWER_NO = 2 };

// A box with the text, the caption and OK (or Yes/No with No as the default).
extern int (*HostMessageBox)(const char* szText, const char* szCaption, int nFlags);
extern void (*HostSetTitle)(const char* szTitle);
// Dispatch the window messages that are waiting (paint only, no input).
extern void (*HostDispatchPaint)();
// Called with 1 before and 0 after an AppMessageBox box, to stop the sound meanwhile; may be null.
extern void (*HostSoundPause)(int bPause);

// The one box for user-visible errors and warnings: caption "Quarnel Warning"
// when bWarning, else "Quarnel Error"; OK only. Returns 0.
int AppMessageBox(const char* szText, bool bWarning);

// Version text for titles and file headers, made from nMorvVersion by AppVersionInit.
extern char szAppVersion[16];
int AppVersionInit();

// A driver was started and has not been stopped (set by the program's game start/stop).
extern bool bGameRunning;

// File names are written with "/" but may come from old files with "\":
// both are folder separators here.
std::string AppPathNative(const char* szPath);
// The path as the messages name it: native separators, and a relative path
// taken from the working folder ("." steps left out), so that it says where
// the file is whatever folder the reader thinks of.
std::string AppPathAbsolute(const char* szPath);
// The name after the last "/" or "\".
const char* AppPathLeaf(const char* szPath);
// Opens a file for reading ("r" or "rb"). Only a regular file is opened: a
// folder, FIFO or device fails with errno EINVAL, without waiting on it.
FILE* AppFileOpen(const char* szPath, const char* szMode);

// Writing a file without losing the old one: the bytes go to a temporary
// file beside it, which replaces the old file only when complete. The
// temporary file has a name of its own, is created exclusively (a link or
// file already at that name is never followed or reused) with the old
// file's permissions, and is removed when the write is abandoned. Only an
// absent or regular file is replaced so: a character device or a FIFO (or a
// link to one) is written in place, as a stream (a FIFO without a reader
// fails at once rather than waiting for one), and a folder or any other kind
// of file is refused.
//
// A failed writer, and every writer of the front end's files that returns 1
// (PNG, WAV, state and configuration files), leaves errno saying why, for
// AppWriteFailure.
class AppFileWriter {
 public:
  explicit AppFileWriter(const char* szPath, bool bBinary = false);
  ~AppFileWriter();  // abandons an uncommitted file
  AppFileWriter(const AppFileWriter&) = delete;
  AppFileWriter& operator=(const AppFileWriter&) = delete;
  FILE* File() const { return h_; }
  // Written in place (a device or FIFO): no seeking back.
  bool Stream() const { return bStream_; }
  // Closes and renames over the old file; 0 on success, 1 (old file kept) otherwise.
  int Commit();

 private:
  void OpenStream(bool bBinary);
  void Forget(bool bRemove);  // drops the temporary name, removing the file when bRemove
  FILE* h_ = nullptr;
  std::string sPath_, sTemp_;
  int nSlot_ = -1;  // where the temporary name is listed for AppRemoveTempFilesOnSignal
  bool bStream_ = false;
  int nError_ = 0;  // errno of the first failure
};

// The line below a failed write's headline: "FILE: " and the system's reason
// for errno.
std::string AppWriteFailure(const char* szFile);

// From now on SIGINT and SIGTERM remove the temporary files of writes in
// progress before the program ends (for a program without a window; the
// desktop program turns these signals into a normal quit).
void AppRemoveTempFilesOnSignal();
