// app.h - the desktop program's spine: start-up and shutdown order, the run
// loop that pumps messages and paces the emulation, starting and stopping
// games, and one frame step.
//
//   AppEntry(argc, argv): working folder, folders, configuration, library,
//   window and devices, AppMainLoop(), shutdown.
//
// Pacing: while sound plays on a device that keeps real time, the device is
// the clock (a frame for every segment it has freed); otherwise a millisecond
// timer runs 60.0 frames per second, at most ten per step, and a playing
// device gets one segment per frame. Only the last frame of a step is drawn.
// Every frame, drawn or not, goes through AppRunFrame, which lends the
// picture and sample targets for the driver's frame and sends both out.
#pragma once
#include <string>

#include "morv.h"
#include "platform/platform.h"

extern int nAppFrameRate;  // tenths of a hertz
extern int nTurboFactor;
extern bool bTurbo, bTurboNow, bPaused, bStepFrame, bFullScreen;
extern bool bPrevStretch;
extern u32 tAppNext;       // pacing clock: when the next frame is due, in milliseconds
extern int nAppRemainder;  // and the rest, in 1/nAppFrameRate ms
extern bool bAppSaidNoSound;  // "No sound device" has been said (once a run)

// The input Parts plug in here; a null slot does nothing. Polls the devices and
// writes the game's input bytes.
extern int (*AppInputPoll)();
extern int (*AppKeyCaptureStep)();
extern int (*AppInputListSettings)();  // the value column of the input dialog
extern void (*AppInputSliders)();
extern int (*AppDinpInit)();
extern int (*AppDinpExit)();
extern int (*AppInputBindingsCreate)();
extern int (*AppInputBindingsDefault)();
extern int (*AppInputBindingsFree)();
extern int (*AppInputDialogToggle)();       // the panel's "Input" button
extern int (*AppInputDialogsDestroy)();     // the Game Input dialog and the two it owns
extern bool (*AppInputIsDialogMessage)(const PlatMsg& m);  // input, key-capture, constant dialogs
extern bool (*AppInputDialogActive)();      // the Game Input dialog is the active window

int AppEntry(int argc, char** argv);
// The shared core's message boxes, title, paint and sound slots on the platform.
int AppInstallHost();
// The command line as the system would give it: the program path quoted when the
// program was started through a path (argv[0] holds a "/"), the arguments after it.
std::string AppCommandLine(int argc, char** argv);
// A command line that begins with a quoted path makes that path's folder the working folder.
int AppSetWorkingDir(const char* szCommandLine);
// Makes the folder (and those above it) when missing and works in it; else a
// line "FOLDER: reason" with its absolute path, and the working folder stays.
std::string AppFolderEnter(const char* szFolder);
// Makes the folders roms/, cfg/ and state/ in the working folder; for each one
// that cannot be made, or (cfg/ and state/) written, a line "FOLDER: reason"
// with the folder's absolute path. Empty when all is well.
std::string AppFoldersMake();
// The ROM folder: AppRomFolderRefusal gives "The ROM folder FOLDER does not
// exist" (absolute) for a folder that is not there, else nothing;
// AppRomFolderSet shows that refusal and keeps the setting, or makes the
// folder szAppRomPath (with its final "/"). 0 when set.
std::string AppRomFolderRefusal(const char* szFolder);
int AppRomFolderSet(const char* szFolder);
int AppInit();   // window and devices; 1 when the window cannot be made
int AppExit();
int AppMainLoop();
int AppStartGame(int i);
int AppStopGame();
int AppPace();
// One frame step; with bSound (and sound playing) the frame's samples go to the device.
int AppRunFrame(bool bDraw, bool bPollOnly, bool bSound = false);
int AppKeyCommand(int nKey);  // Alt + key
int AppPaceReset();
// Advances the pacing clock to now and returns how many frames fell due.
int AppFramesDue(u32 nNow);
// How many of nDue frames are emulated (turbo, the ten-frame cap).
int AppFramesToRun(int nDue);
// The message pump's keyboard and dialog handling of one message; true to leave the pump.
bool AppHandleMessage(const PlatMsg& m, bool* pbQuit);
bool AppStarting();  // a game is being started (AppStartGame is running)
// A notice over the picture for about two seconds (null: away with the one
// shown); never in the picture itself. While paused, "Paused" stays.
int AppNotice(const char* szText);
// F5 quick save, F6 the next slot, F7 quick load (each says how it went in a
// notice); 1 for any other key.
int AppStateKey(int nKey);
// The sound output made again with the settings now in force (the sound lag).
int AppSoundRestart();
