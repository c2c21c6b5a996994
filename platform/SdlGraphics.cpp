#include "SdlGraphics.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#ifdef HAVE_X11
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "DisplayProbe.h"

namespace platform {
namespace {

// Room left for the window's title bar and the desktop's panels when choosing the scale.
constexpr int DECORATION_ALLOWANCE = 64;
constexpr std::chrono::milliseconds SLEEP_SLICE{5};

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Returns the largest whole scale at which the window fits the usable desktop.
int ChooseScale() {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 1;
  const int byWidth = bounds.w / GraphicsScreen::WIDTH;
  const int byHeight = (bounds.h - DECORATION_ALLOWANCE) / GraphicsScreen::HEIGHT;
  return std::max(1, std::min(byWidth, byHeight));
}

// Returns whether typed input is waiting on the descriptor.
bool InputWaiting(int fd) {
  if (fd < 0) return false;
  pollfd input{fd, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP)) != 0;
}

bool IsEnterKey(const SDL_KeyboardEvent& key) {
  return key.repeat == 0 && (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER);
}

#ifdef HAVE_X11
// The loss of the display is noted by the handlers below and dealt with by
// SdlGraphics after the call that met it; the display library then returns
// from its calls without doing anything, instead of ending the program.
std::atomic<bool> displayLost{false};

extern "C" int OnDisplayError(Display*) { return 0; }
extern "C" void OnDisplayLost(Display*, void*) { displayLost = true; }

// Has the display library report the loss of the window's display to the handlers above.
void WatchForLoss(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(OnDisplayError);
  XSetIOErrorExitHandler(info.info.x11.display, OnDisplayLost, nullptr);
}

// Returns whether the window's display has been lost.
bool DisplayLost() { return displayLost.load(); }
#else
void WatchForLoss(SDL_Window*) {}
bool DisplayLost() { return false; }
#endif

}  // namespace

SdlGraphics::SdlGraphics(TextOutput& output, bool onTerminal, int inputFd, std::unique_ptr<GraphicsScreen> fallback,
                         std::string programName)
    : output_(output),
      onTerminal_(onTerminal),
      inputFd_(inputFd),
      inputIsTerminal_(inputFd >= 0 && ::isatty(inputFd) != 0),
      fallback_(std::move(fallback)),
      programName_(programName.empty() ? std::string(program_invocation_short_name) : std::move(programName)) {}

SdlGraphics::~SdlGraphics() { Shutdown(); }

bool SdlGraphics::StartVideo() {
  if (videoStarted_) return true;
  if (displayUnusable_) return false;
  // Only the desktop drivers: without a display the other screens serve, so
  // no off-screen driver is taken and nothing grabs a text console. A display
  // that does not answer within a few seconds is not used for the rest of the
  // run, so that the picture is not held up again.
  if (!IsSet("SDL_VIDEODRIVER")) {
    std::string drivers;
    if (IsSet("DISPLAY") && XDisplayAnswers(DISPLAY_ANSWER_TIMEOUT)) drivers = "x11";
    if (IsSet("WAYLAND_DISPLAY") && WaylandDisplayAnswers(DISPLAY_ANSWER_TIMEOUT))
      drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) {
      displayUnusable_ = true;
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // The terminal's own handlers restore it at Ctrl-C and the other ending signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Typing goes to the terminal; the window only needs its key presses.
  SDL_StopTextInput();
  videoStarted_ = true;
  return true;
}

bool SdlGraphics::MakeWindow() {
  scale_ = ChooseScale();
  hintShown_ = nullptr;
  window_ = SDL_CreateWindow(programName_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             WIDTH * scale_, HEIGHT * scale_, SDL_WINDOW_HIDDEN);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT);
  if (texture_ == nullptr) {
    DestroyWindow();
    return false;
  }
  if (!frame_) frame_ = std::make_unique<SdlPixelFrame>();
  WatchForLoss(window_);
  return true;
}

void SdlGraphics::DestroyWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

bool SdlGraphics::Open() {
  // The text written before the picture is on the screen while it is drawn.
  output_.Flush();
  lines_.clear();
  displayLost_ = displayLost_ || DisplayLost();  // also when lost while the window was hidden
  if (displayLost_ || !StartVideo()) {
    inWindow_ = false;
    fallback_->EnterGraphics();
    return fallback_->Shown();
  }
  if (window_ == nullptr && !MakeWindow()) return false;
  inWindow_ = true;
  frame_->Clear();
  frameChanged_ = true;
  skipPauses_ = false;
  ShowHint(HINT_LEAVE);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  DropPendingInput();
  Present();
  if (CheckDisplay()) return true;
  return fallback_->Shown();
}

void SdlGraphics::DrawSegment(const LineSegment& line) {
  if (!inWindow_) {
    fallback_->Line(line.x1, line.y1, line.x2, line.y2);
    return;
  }
  lines_.push_back(line);
  frame_->DrawLine(line);
  frameChanged_ = true;
}

bool SdlGraphics::CheckDisplay() {
  if (!inWindow_ || !DisplayLost()) return inWindow_;
  // The display is gone: the window is dropped without another word to it,
  // and the picture goes on where the display is not needed, with what was
  // drawn so far.
  displayLost_ = true;
  inWindow_ = false;
  window_ = nullptr;
  renderer_ = nullptr;
  texture_ = nullptr;
  fallback_->EnterGraphics();
  for (const LineSegment& line : lines_) fallback_->Line(line.x1, line.y1, line.x2, line.y2);
  lines_.clear();
  return false;
}

void SdlGraphics::Hide(bool release) {
  if (!inWindow_) {
    if (release)
      fallback_->CloseGraphics();
    else
      fallback_->ReturnToText();
    return;
  }
  inWindow_ = false;
  if (window_ != nullptr) SDL_HideWindow(window_);
  if (release) DestroyWindow();
  lines_.clear();
  // The cleared text screen, in order with the text around it.
  output_.Write(onTerminal_ ? "\x1b[H\x1b[2J" : "\f");
}

void SdlGraphics::Wait(std::int64_t units) {
  if (!inWindow_) {
    fallback_->Pause(units);
    return;
  }
  output_.Flush();
  // A drawing with a large slowness could otherwise go on for hours.
  HandleEvents();
  if (!CheckDisplay()) {
    fallback_->Pause(units);
    return;
  }
  if (PausesEnded()) {
    ShowHint(HINT_LEAVE);
    PresentIfDue();
    return;
  }
  ShowHint(HINT_FINISH);
  const auto end = std::chrono::steady_clock::now() + PAUSE_UNIT * units;
  for (;;) {
    PresentIfDue();
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, SLEEP_SLICE));
    HandleEvents();
    if (!CheckDisplay()) {
      fallback_->Pause(std::chrono::duration_cast<std::chrono::microseconds>(end - now) / PAUSE_UNIT);
      return;
    }
    if (PausesEnded()) {
      ShowHint(HINT_LEAVE);
      return;
    }
  }
}

bool SdlGraphics::TypedInputEndsDrawing() {
  if (!InputWaiting(inputFd_)) return false;
  // With the window up the terminal reads whole lines: the line typed to
  // finish the drawing is dropped, so that the picture stays until Enter.
  if (inputIsTerminal_) ::tcflush(inputFd_, TCIFLUSH);
  return true;
}

bool SdlGraphics::PausesEnded() {
  if (!skipPauses_ && (keyOrClick_ || closeRequested_ || TypedInputEndsDrawing())) {
    // A key or a click in the window only ends the drawing; the picture
    // stays until Enter. A close request also ends the wait that follows.
    skipPauses_ = true;
    keyOrClick_ = false;
    enterPressed_ = false;
  }
  return skipPauses_;
}

void SdlGraphics::BeforeWait() {
  if (inWindow_) {
    ShowHint(HINT_LEAVE);
    HandleEvents();
    Present();
  }
  if (!CheckDisplay()) {
    fallback_->BeforeWait();
    return;
  }
  keyOrClick_ = false;
}

bool SdlGraphics::WhileWaiting() {
  if (!inWindow_) return fallback_->WhileWaiting();
  HandleEvents();
  PresentIfDue();
  if (!CheckDisplay()) {
    fallback_->BeforeWait();
    return fallback_->WhileWaiting();
  }
  return TakeEnter();
}

void SdlGraphics::ShowHint(const char* hint) {
  if (window_ == nullptr || hint == hintShown_) return;
  SDL_SetWindowTitle(window_, (programName_ + " - " + hint).c_str());
  hintShown_ = hint;
}

void SdlGraphics::Present() {
  if (frameChanged_) SDL_UpdateTexture(texture_, nullptr, frame_->Data(), SdlPixelFrame::PITCH_BYTES);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  frameChanged_ = false;
  lastPresent_ = std::chrono::steady_clock::now();
}

void SdlGraphics::PresentIfDue() {
  if (frameChanged_ && std::chrono::steady_clock::now() - lastPresent_ >= FRAME_INTERVAL) Present();
}

void SdlGraphics::HandleEvents() {
  bool repaint = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) {
    if (event.type == SDL_KEYDOWN) {
      if (IsEnterKey(event.key)) enterPressed_ = true;
      if (event.key.repeat == 0) keyOrClick_ = true;
    } else if (event.type == SDL_MOUSEBUTTONDOWN) {
      keyOrClick_ = true;
    } else if (event.type == SDL_QUIT) {
      closeRequested_ = true;
    } else if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          repaint = true;
          break;
        default:
          break;
      }
    }
  }
  if (repaint && inWindow_) Present();
}

void SdlGraphics::DropPendingInput() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  SDL_FlushEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP);
  SDL_FlushEvent(SDL_QUIT);
  enterPressed_ = false;
  closeRequested_ = false;
  keyOrClick_ = false;
}

bool SdlGraphics::TakeEnter() {
  const bool pressed = enterPressed_ || closeRequested_;
  enterPressed_ = false;
  closeRequested_ = false;
  return pressed;
}

void SdlGraphics::Shutdown() {
  // A lost display is not spoken to again: its window and library are left as they are.
  displayLost_ = displayLost_ || DisplayLost();
  if (!displayLost_) DestroyWindow();
  inWindow_ = false;
  if (videoStarted_ && !displayLost_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }
  fallback_->Shutdown();
}

}  // namespace platform
