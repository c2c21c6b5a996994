#pragma once
// The one place that changes the terminal's modes. Showing a picture switches
// the terminal to its alternate screen, hides the cursor and turns off the
// echo of typed keys (so Enter does not scroll the picture); while a drawing
// runs, keys can also be read one by one, without waiting for Enter.
//
// Every way out gives the terminal back (normal screen, cursor shown, modes as
// they were, then the cleared text screen): leaving the picture, a normal exit,
// the error stops, std::terminate, and every signal whose default is to end the
// program, which then ends by that same signal. A signal that was ignored when
// the program started stays ignored. The handlers write without blocking, with
// a bounded number of tries, so a terminal whose output is held (Ctrl-S) does
// not keep the program from ending.
//
// The ending signals are caught by the one catcher (StopSignals.h), whose
// ending hook gives the terminal back. While a batch that may be stopped runs
// (ArmBatchStop), Ctrl-C (SIGINT) only asks for the batch to end
// (BatchStopRequested); a second Ctrl-C within STOP_REPEAT_MS of the first
// ends the program as at any other time.
//
// Ctrl-Z (SIGTSTP) gives the terminal back and then stops the program; when it
// is continued, the picture's modes are taken again and a full redraw is asked
// for (TakeRedrawNeeded), as after a resized window.

#include "StopSignals.h"

namespace platform {

// Installs the handlers that restore the terminal before a signal ends the
// program, the stop and continue handlers, the one that notes a resized
// window, and the std::terminate handler. Call once at start.
void InstallTerminalHandlers();

// Switches the terminal on descriptor fd to picture mode.
void EnterPictureMode(int fd);
// In picture mode: whether keys are read one by one (true, while a drawing
// runs) or as lines (false, the default, for the wait for Enter).
void ReadKeysSingly(bool singly);
// Leaves picture mode: normal screen, cursor shown, modes as they were. Safe to call at any time.
void RestoreTerminal();
bool InPictureMode();

// Returns whether the screen must be drawn whole again (the window was resized,
// or the program was continued after a stop) since the last call.
bool TakeRedrawNeeded();

// Returns how many times the program has been continued after a stop; a
// change tells that the time in between was partly spent stopped.
unsigned ContinueCount();

// How soon a second Ctrl-C during a batch ends the program instead.
inline constexpr long STOP_REPEAT_MS = 1000;

// Lets Ctrl-C stop batches from now on (when standard input is a terminal).
void AllowBatchStops(bool allowed);
// Returns whether Ctrl-C stops batches.
bool BatchStopsAllowed();
// Starts (true) or ends (false) a stretch in which Ctrl-C, where batch stops
// are allowed, asks for the batch to end instead of ending the program; each
// start forgets an earlier request.
void ArmBatchStop(bool armed);
// Returns whether Ctrl-C has asked for the running batch to end: one load of
// a flag, cheap enough for every trial.
inline bool BatchStopRequested();

// Returns the window's size in character cells (either may be 0); false when
// it cannot be asked.
bool WindowSize(int fd, int& columns, int& rows);

inline bool BatchStopRequested() { return StopRequested(); }

}  // namespace platform
