/*
 * Asks the X server directly what became of an SDL window, so that a test need not rely on SDL's
 * own account. Each of the four entry points first turns the SDL window into an X display and
 * window id through XWindowOf, then makes plain Xlib calls, and reports failure by its return
 * value. Nothing is kept between calls, so each answer reflects the server's state at that moment.
 */
#include "WindowProbe.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>

namespace testing_support {
namespace {

// Returns the X display and window of an SDL window, false when it is none.
bool XWindowOf(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  // SDL compares this version with its own before it fills info, so it must be set before the call
  // below.
  SDL_VERSION(&info.version);
  // The order matters: the subsystem, and the x11 member read after it, mean something only once
  // SDL has filled info.
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

}  // namespace

std::optional<WindowImage> ReadWindow(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!XWindowOf(window, display, xwindow)) return std::nullopt;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return std::nullopt;
  // The size comes from the attributes just fetched, so the whole window is asked for. The X
  // server refuses this request for a window that is not viewable, so the window must be mapped
  // first.
  XImage* image = XGetImage(display, xwindow, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  WindowImage result;
  result.width = attributes.width;
  result.height = attributes.height;
  result.rgb.reserve(static_cast<std::size_t>(result.width) * result.height);
  // Each pixel value is looked up in the window's colour map once: whatever
  // the visual, that gives the colour the server shows.
  std::map<unsigned long, std::uint32_t> colours;
  for (int y = 0; y < result.height; ++y)
    for (int x = 0; x < result.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      auto found = colours.find(pixel);
      if (found == colours.end()) {
        XColor colour{};
        colour.pixel = pixel;
        // Each query waits for an answer from the server, so the map saves a round trip for each
        // repeated pixel value.
        XQueryColor(display, attributes.colormap, &colour);
        // X colour components have 16 bits, and the shift keeps the upper eight: red 0xFFFF, green
        // 0x8080 and blue 0 give 0xFF8000.
        const std::uint32_t rgb = static_cast<std::uint32_t>(colour.red >> 8) << 16 |
                                  static_cast<std::uint32_t>(colour.green >> 8) << 8 |
                                  static_cast<std::uint32_t>(colour.blue >> 8);
        found = colours.emplace(pixel, rgb).first;
      }
      result.rgb.push_back(found->second);
    }
  XDestroyImage(image);
  return result;
}

bool WindowViewable(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!XWindowOf(window, display, xwindow)) return false;
  XWindowAttributes attributes;
  // A mapped window inside an unmapped parent is not IsViewable, so this asks for more than being
  // mapped.
  return XGetWindowAttributes(display, xwindow, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool WindowServerSize(SDL_Window* window, int& width, int& height) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!XWindowOf(window, display, xwindow)) return false;
  XWindowAttributes attributes;
  // width and height are written only after this succeeds; on false they keep the caller's values.
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool SendKey(SDL_Window* window, unsigned long keysym) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!XWindowOf(window, display, xwindow)) return false;
  XKeyEvent key{};
  key.display = display;
  key.window = xwindow;
  key.root = DefaultRootWindow(display);
  key.subwindow = None;
  key.time = CurrentTime;
  key.same_screen = True;
  key.keycode = XKeysymToKeycode(display, static_cast<KeySym>(keysym));
  // Keycode 0 means that no key of the current keyboard mapping produces the symbol, so nothing is
  // sent.
  if (key.keycode == 0) return false;
  for (int type : {KeyPress, KeyRelease}) {
    key.type = type;
    XEvent event;
    event.xkey = key;
    if (XSendEvent(display, xwindow, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) == 0) return false;
  }
  XSync(display, False);  // the events are queued for the window once the server answers
  return true;
}

}  // namespace testing_support
