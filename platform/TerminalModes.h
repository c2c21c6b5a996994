#pragma once
// The one place that changes the terminal's modes. Showing a picture switches
// the terminal to its alternate screen, hides the cursor and turns off the
// echo of typed keys (so Enter does not scroll the picture); every way out
// restores it: leaving the picture, a normal exit, the error stops, and the
// signals that end a program (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT).

namespace platform {

// Installs the handlers that restore the terminal before a signal ends the
// program, and the one that notes a resized window. Call once at start.
void InstallTerminalHandlers();

// Switches the terminal on descriptor fd to picture mode.
void EnterPictureMode(int fd);
// Leaves picture mode: normal screen, cursor shown, modes as they were. Safe to call at any time.
void RestoreTerminal();
bool InPictureMode();

// Returns whether the window was resized since the last call.
bool TakeWindowResized();

// Returns the window's size in character cells; false when it cannot be asked.
bool WindowSize(int fd, int& columns, int& rows);

}  // namespace platform
