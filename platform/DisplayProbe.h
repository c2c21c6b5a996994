#pragma once
// Asks a desktop display whether it answers, before the window library
// connects to it: that library waits for the display's first answer without
// any time limit, so a display that takes the connection and never answers
// would hang the program before its picture.

#include <chrono>

namespace platform {

inline constexpr std::chrono::milliseconds DISPLAY_ANSWER_TIMEOUT{3000};

// Returns whether the X display named by DISPLAY answers the opening of a
// connection within the timeout. A name it cannot read counts as answering,
// so that the window library decides.
bool XDisplayAnswers(std::chrono::milliseconds timeout);

// Returns whether the Wayland display named by WAYLAND_DISPLAY answers a
// round trip within the timeout.
bool WaylandDisplayAnswers(std::chrono::milliseconds timeout);

}  // namespace platform
