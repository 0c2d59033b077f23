// The program's start, its message loop and its end.
#pragma once

#include "platform/os/hook.h"
#include "shell/command_line.h"

// The startup steps, in their order.
enum StartupStep : int {
  kStepSingleInstance = 1,  // another program of this user and settings directory runs: raise it, end
  kStepQueue = 2,
  kStepCommandLine = 3,
  kStepSplash = 4,    // the About box as splash, unless /nosplash
  kStepSettings = 5,  // the window layer's settings answers, then every settings group
  kStepHourglass = 6,
  kStepWindow = 7,    // the classes and the main window at its saved placement
  kStepView = 8,      // toolbar and status bar flags, the saved view, the window shown
  kStepDatabase = 9,  // the default item database
  kStepQueued = 10,   // the messages queued so far
  kStepPosted = 11,   // command 119 when the database failed
  kStepFile = 12,     // command 120 (the named estimate) or 101 (the File Open dialog)
  kStepAccelerators = 13,
  kStepSplashWait = 14,
  kStepLoop = 15,  // startup finished: the message loop
};

// Called at the start of every step with its number (tests).
extern Hook<void(int step)> g_hookStartupStep;

// The exit code of a failed main window.
inline constexpr int kExitNoWindow = 42;

// Steps 2 to 14 and the startup-finished flag: the window system must be
// started. Returns -1 when the program is ready for its loop, else the exit
// code to end with.
int StartupRun(const CommandLine& commandLine);

// The message loop: accelerators first, then translation and dispatch.
// Returns the quit message's value.
int MessageLoopRun();

// The whole program after CoreInit (which the caller makes first, so that
// it may set hooks): the single-instance check (before the window system
// starts), startup, the loop, the shutdown and the release of the instance
// socket. Returns the exit code.
int TarvikMain(int argc, char** argv);
