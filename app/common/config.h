// config.h - the global configuration file "cfg/quarnel.ini" and the frame of
// the per-game file "cfg/NAME.ini".
//
// Every global setting is defined here, with its default and the range of
// values that work, to which a value read is bounded; each module owns the
// meaning of its keys. AppConfigRead/Write and GameConfigRead/Write return 0
// on success and 1 when the file cannot be opened or written (a failed write
// leaves errno saying why). Writes replace the old file only once the new one
// is complete.
#pragma once
#include <cstdio>
#include <string>

// Video (full-screen mode, stretching, scanlines, buffering).
extern int nVidWidth, nVidHeight, nVidDepth, nVidRefresh;
extern int bDtoStretch, bDtoTripleBuffer;
extern int bVidScanlines, bVidScanHalf, bVidScanDelay;
extern int nUseSysMemory;  // -1 automatic, 0 video memory, 1 system memory
// Sound.
extern int nDSoundSamRate, nDSoundSegCount;
extern int bAppBassFilter;
// (nMorvSoundChoice is the library's, in morv.h.)
// Other.
extern char szAppRomPath[256];  // folder of the zips, ending with a separator
// The longest folder szAppRomPath holds with its final separator.
constexpr int APP_ROM_PATH_MAX = 254;
// Sets szAppRomPath to the folder, with a "/" added when it has no final
// separator; 1 (the setting unchanged) when it does not fit.
int AppRomPathSet(const char* szFolder);
extern int bDrvSaveAll;          // the automatic state holds the whole machine
extern int bReadInputEveryFrame;
// The desktop program's choices, appended after the keys above.
extern int nAppRunAhead;  // frames the picture runs ahead of the input, 0-2
extern int bVidAspect, bVidZoomBeyond2, bVidDesktopFull;  // 4:3; zoom beyond 2; borderless full screen
extern int nWinX, nWinY, nWinWidth, nWinHeight;  // the window the player sized; width 0: the zoom rule

constexpr const char* APP_CONFIG_FILE = "cfg/quarnel.ini";
int AppConfigRead();
int AppConfigWrite();
// Every setting of the global file back to its default.
void AppConfigDefaults();

// The per-game file's input lines belong to the input mapping, which plugs in here:
// each line that begins (after blanks and tabs) with "input" is handed over
// without that word, and the writer adds the input lines after the header
// (when it returns non-zero the file is not replaced).
extern int (*AppInputFileLine)(const char* szText);
extern int (*AppInputFileWrite)(FILE* h);

int GameConfigRead();
int GameConfigWrite();
// "cfg/NAME.ini" of the active driver.
std::string GameConfigName();

// The next line as the configuration files are read: the whole line up to its
// line feed (and a carriage return before it), at most 255 characters; a
// longer line is skipped as a whole. False at the end of the file.
bool AppReadLine(FILE* h, char (&szLine)[256]);
// The text after blanks and tabs at the start of a line.
const char* AppSkipBlanks(const char* sz);
