#pragma once
// Looks at a window from the X server's side, for the window tests: its
// pixels as the server shows them, whether it is mapped, and key presses
// sent to it as the server would deliver them.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// Returns the window's pixels read back from the X server; nothing when the
// window is not an X window.
std::optional<WindowImage> ReadWindow(SDL_Window* window);

// Returns whether the X server shows the window (mapped and viewable).
bool WindowViewable(SDL_Window* window);

// Returns the window's size as the X server has it.
bool WindowServerSize(SDL_Window* window, int& width, int& height);

// Sends a key press and release of the given key symbol to the window.
bool SendKey(SDL_Window* window, unsigned long keysym);

}  // namespace testing_support
