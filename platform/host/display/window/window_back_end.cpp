#include "platform/host/display/window/window_back_end.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/host/display/window/child_cursor_blink.h"
#include "platform/host/display/window/child_terminal.h"
#include "platform/host/display/window/pc_speaker.h"
#include "platform/host/display/window/sdl_keys.h"
#include "platform/host/display/window/window_picture.h"
#include "platform/host/display/window/x11_errors.h"
#include "platform/host/display/window/x11_surface.h"
#include "platform/host/display/window/x11_wait.h"
#include "platform/host/picture/frame_appearance.h"
#include "platform/host/picture/vga_font.h"
#include "platform/host/picture/vga_renderer.h"
#include "platform/host/text/break_keys.h"
#include "platform/machine/exit_codes.h"

namespace platform::host::display::window {

namespace {

// A VGA monitor shows the 400 scanlines over 3/4 of the width the 720 dots take: each
// scanline 1.35 dots high. The border scales with the picture. The picture already has this
// shape (the renderer repeats rows), so a window of this size shows it without scaling.
constexpr int kLogicalWidth = kPictureWidth;
constexpr int kLogicalHeight = kPictureHeight;

// Frames faster than the display's 70 a second (a speed above 1) are presented at most this
// often; a little under a frame, so that frames in step with the display are never held back.
constexpr Uint64 kMinPresentMilliseconds = 12;
// Holding the last screen only waits for a key, the window's close or a signal's halt.
constexpr int kHoldWaitMilliseconds = 100;

// SDL's drivers that show nothing; used only when asked for by name (tests, benchmarks).
bool DrawsNowhere(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool AskedForDriver(const char* driver) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && driver && std::strstr(asked, driver) != nullptr;
}

// Keys that alone do not end the hold of the last screen.
bool IsModifierKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
  }
}

bool DrawsWithSoftwareOpenGl(const SDL_RendererInfo& info) {
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(name, software)) return true;
  }
  return false;
}

// A renderer that draws on a GPU: copying and scaling the picture costs the CPU nothing there.
bool DrawsOnGpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  return (info.flags & SDL_RENDERER_ACCELERATED) != 0 && !DrawsWithSoftwareOpenGl(info);
}

// Sleeps (on X11 in X11Wait, elsewhere in SDL's event wait) until there is something to do: an
// event of the window, a frame that changes what it shows (the frame slot's waker), the child's
// screen changing, the display handed back. Nothing wakes it while the show holds a still screen.
//
// Without a GPU the window's own pixels (on X11 an X11Surface, memory shared with the X server
// and put without a round trip; elsewhere SDL's window surface) get only the rows of the picture
// that changed, scaled by WindowPicture, and only those rows are presented; a cursor blink is a
// few rows. With a GPU a renderer's texture gets the changed
// rows and the GPU scales and presents the rest.
constexpr const char* kTitle = "nocarrier";

class WindowBackEnd final : public BackEnd, private machine::FrameWaker {
 public:
  explicit WindowBackEnd(bool sound) : sound_(sound) {}
  ~WindowBackEnd() override { Close(); }

  bool Open() override;
  int OpenFailureExitCode() const override { return open_failure_exit_code_; }
  void Run(machine::HostPort& port) override;
  void HoldLastScreen(machine::HostPort& port) override;
  void Close() override;

  void HandDisplayToChild() override { child_running_.store(true, std::memory_order_release); }
  void TakeDisplayBack() override {
    child_running_.store(false, std::memory_order_release);
    redraw_.store(true, std::memory_order_release);
    Wake();
  }
  child::ChildRunner* OwnChildRunner() override { return &child_; }

 private:
  bool OpenDisplay();
  // Any thread: the window's loop looks again. One wake waits at most.
  void Wake();
  // The next event, or false once woken or after `timeout_ms` (-1: no timeout) without one.
  bool WaitEvent(SDL_Event& event, int timeout_ms);
  void WakeForFrame() override { Wake(); }
  void Handle(const SDL_Event& event, machine::HostPort& port);
  void Press(const KeyAction& action, machine::HostPort& port);
  void ToggleFullScreen();
  // The title says what the host controls hold (the clock, a recording, another speed).
  void ShowControlsInTitle();
  void ShowNewerFrame(machine::HostPort& port);
  void ShowChildScreen();
  void Show(const machine::Frame& frame);
  // Draws the frame's image rows in `bands` (all by default) and presents them: `frame` is
  // then the one on the screen.
  void Draw(const machine::Frame& frame, const picture::ImageBands& bands = picture::ImageBands::Whole());
  bool CreateDisplay();
  SDL_Window* CreateWindow();
  void DestroyDisplay();
  // Shows the picture rows of the `count` bands `rows` of picture_ in the window.
  void Present(const RowBand* rows, int count);
  // The whole window again: after it opens, is exposed or resized, or is taken back.
  void PresentAll();
  void PresentTexture();
  // Shows the `count` areas of the window surface in the window.
  void UpdateWindowSurface(const SDL_Rect* areas, int count);
  // The window surface, laid out for its size; null when there is none.
  SDL_Surface* WindowSurface();
  void RequestClose(machine::HostPort& port);
  // After a look at the events: the window destroyed from outside ends the show as a close does;
  // a lost display ends it at once, said once. True when nothing more can be shown.
  bool DisplayLost(machine::HostPort& port);

  bool sound_;
  int open_failure_exit_code_ = machine::kOutputFailedExitCode;
  SDL_Window* window_ = nullptr;
  // Either the window surface (drawing without a GPU) or a renderer with its texture.
  bool draws_into_surface_ = false;
  WindowLayout layout_;  // of the window surface
  // The window surface is new (resized): what it holds is not the picture yet.
  bool window_pixels_stale_ = true;
  // At the picture's size the frames are drawn straight into the window surface, the
  // picture's rows not copied there; picture_ is then behind, drawn again on a resize.
  bool picture_in_window_ = false;
  const machine::Frame* on_screen_ = nullptr;  // shown_ or the child's screen
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  WindowPicture picture_;
  bool sdl_started_ = false;
  bool close_requested_ = false;
  bool display_lost_said_ = false;
  bool shown_any_ = false;
  std::atomic<bool> child_running_{false};
  std::atomic<bool> redraw_{false};
  X11Wait x11_wait_;        // on X11: the loop's sleep and Wake
  X11Errors x11_errors_;    // on X11: the window closed or the display lost from outside
  X11Surface x11_surface_;  // on X11 without a GPU: the window's pixels, put without a round trip
  Uint32 wake_event_ = 0;   // elsewhere: SDL's event type of Wake, 0 before the window opens
  std::atomic<bool> wake_pending_{false};
  Uint64 next_present_ = 0;  // SDL ticks before which a newer frame waits
  machine::Frame shown_{};   // the frame on the screen, for skipping frames that look the same
  text::BreakKeys break_keys_;
  PcSpeaker speaker_;
  std::uint32_t beeps_sounded_ = 0;  // the machine's beep count last sounded

  // A child on the window's own pseudo-terminal, and its screen while it runs.
  ChildTerminal child_{[this] { Wake(); }};
  bool showing_child_ = false;
  std::unique_ptr<machine::Frame> child_frame_ = std::make_unique<machine::Frame>();
  std::unique_ptr<machine::Frame> child_shown_ = std::make_unique<machine::Frame>();  // in the window
  bool child_shown_any_ = false;
  std::uint64_t child_generation_ = 0;
  bool child_cursor_on_ = false;
  bool text_with_alt_ = false;  // the last key was pressed with left Alt: its text is Meta
  std::string title_ = kTitle;
  std::uint32_t child_bells_sounded_ = 0;
};

SDL_Window* WindowBackEnd::CreateWindow() {
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kLogicalWidth, kLogicalHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  return window_;
}

void WindowBackEnd::DestroyDisplay() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  draws_into_surface_ = false;
}

// A renderer on a GPU where there is one; otherwise the window surface in the format the
// picture has (X11's at 24 bits), and else SDL's software renderer into the window.
bool WindowBackEnd::CreateDisplay() {
  if (!CreateWindow()) return false;
  if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ && DrawsOnGpu(renderer_)) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth,
                                   kPictureHeight);
      return texture_ && SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight) == 0;
    }
    // An OpenGL without a GPU (llvmpipe under Xvfb or a remote display) costs many times the
    // CPU of drawing straight into the window; SDL's window surface is X11's shared memory
    // only while SDL does not draw it through a renderer of its own.
    DestroyDisplay();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!CreateWindow()) return false;
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface && surface->format->format == SDL_PIXELFORMAT_RGB888) {
      draws_into_surface_ = true;
      return true;
    }
    DestroyDisplay();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (!CreateWindow()) return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth,
                                 kPictureHeight);
  }
  return texture_ && SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight) == 0;
}

// A display to open the window on, and SDL's video on it: otherwise "no display" and the
// exit code of a command that cannot be used here, rather than a run nobody sees.
bool WindowBackEnd::OpenDisplay() {
  open_failure_exit_code_ = machine::kUsageExitCode;
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "nocarrier: no display for --window (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
    return false;
  }
  // With only DISPLAY set, X is the display: SDL would also try Wayland (whose library writes its
  // own error about XDG_RUNTIME_DIR) and then fall back to drivers that show nothing.
  const bool x_only = !SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY");
  if (x_only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (x_only) {
      std::fprintf(stderr, "nocarrier: no display for --window (cannot open the X display %s)\n",
                   SDL_getenv("DISPLAY"));
    } else {
      std::fprintf(stderr, "nocarrier: no display for --window: %s\n", SDL_GetError());
    }
    return false;
  }
  sdl_started_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (DrawsNowhere(driver) && !AskedForDriver(driver)) {
    std::fprintf(stderr, "nocarrier: no display for --window (SDL has only its %s video driver)\n", driver);
    Close();
    return false;
  }
  open_failure_exit_code_ = machine::kOutputFailedExitCode;
  return true;
}

bool WindowBackEnd::Open() {
  try {
    picture::SharedVgaFont();
  } catch (const picture::FontUnavailable& error) {
    std::fprintf(stderr, "nocarrier: %s\n", error.what());
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (!OpenDisplay()) return false;
  if (!CreateDisplay()) {
    std::fprintf(stderr, "nocarrier: no window: %s\n", SDL_GetError());
    Close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kLogicalWidth / 2, kLogicalHeight / 2);
  SDL_StartTextInput();
  x11_errors_.Open(window_);
  if (draws_into_surface_) x11_surface_.Open(window_);
  if (!x11_wait_.Open(window_)) {
    wake_event_ = SDL_RegisterEvents(1);
    if (wake_event_ == static_cast<Uint32>(-1)) wake_event_ = 0;
  }
  PresentAll();
  if (sound_) speaker_.Open();  // without audio the beeps are silent
  return true;
}

void WindowBackEnd::Run(machine::HostPort& port) {
  // The window draws the emulated cursor, so a flip of its blink phase is worth a wake too.
  port.frames.SetWaker(this, true);
  int timeout_ms = 0;  // the first look waits for nothing
  for (;;) {
    // Read before taking the frame: once the program has ended, the frame taken below is its
    // last one. Its end wakes the wait.
    const bool ended = port.program_end.ended();
    SDL_Event event;
    if (ended) timeout_ms = 0;
    if (WaitEvent(event, timeout_ms)) {
      do {
        Handle(event, port);
      } while (SDL_PollEvent(&event));
      ShowControlsInTitle();
    }
    timeout_ms = -1;
    if (DisplayLost(port)) return;
    if (child_.active()) {
      wake_pending_.store(false, std::memory_order_release);
      // A halt (a signal, the window closed) hangs the child up, as a terminal going away does.
      if (port.halt.pending()) child_.HangUp();
      ShowChildScreen();
      // The child's cursor blinks; looking at least that often also notices a signal's halt.
      timeout_ms = static_cast<int>(MillisecondsToChildCursorFlip(SDL_GetTicks64()));
    } else if (const Uint64 now = SDL_GetTicks64(); ended || now >= next_present_) {
      // Cleared before taking: a frame published from here on wakes the loop again.
      wake_pending_.store(false, std::memory_order_release);
      ShowNewerFrame(port);
    } else {
      // Too soon after the last frame: the newest is taken when the interval is over.
      timeout_ms = static_cast<int>(next_present_ - now);
    }
    if (redraw_.exchange(false, std::memory_order_acq_rel)) PresentAll();
    if (ended) break;
  }
  // The slot may outlive the window; the held last screen needs no frames.
  port.frames.SetWaker(nullptr, false);
}

bool WindowBackEnd::DisplayLost(machine::HostPort& port) {
  if (x11_errors_.window_gone()) RequestClose(port);
  if (!x11_errors_.display_lost()) return false;
  if (!display_lost_said_) {
    display_lost_said_ = true;
    std::fputs("nocarrier: the display went away (the X connection was lost); the show is ended\n", stderr);
  }
  port.RequestHalt(machine::kBreakExitCode);
  child_.HangUp();
  return true;
}

bool WindowBackEnd::WaitEvent(SDL_Event& event, int timeout_ms) {
  if (x11_errors_.display_lost()) return false;  // nothing more will come
  if (!x11_wait_.open())
    return timeout_ms < 0 ? SDL_WaitEvent(&event) == 1 : SDL_WaitEventTimeout(&event, timeout_ms) == 1;
  // SDL reads the X connection empty (and Xlib's queue, which presenting may have filled)
  // before the sleep watches it.
  if (SDL_PollEvent(&event)) return true;
  // Woken for a frame alone, SDL's look at the connection (reads that find nothing) is saved.
  return x11_wait_.Sleep(timeout_ms) && SDL_PollEvent(&event) == 1;
}

void WindowBackEnd::Wake() {
  if (x11_wait_.open()) {
    if (!wake_pending_.exchange(true, std::memory_order_acq_rel)) x11_wait_.Wake();
    return;
  }
  if (wake_event_ == 0 || wake_pending_.exchange(true, std::memory_order_acq_rel)) return;
  SDL_Event event{};
  event.type = wake_event_;
  if (SDL_PushEvent(&event) != 1) wake_pending_.store(false, std::memory_order_release);
}

void WindowBackEnd::HoldLastScreen(machine::HostPort& port) {
  while (!close_requested_ && !port.halt.pending()) {
    SDL_Event event;
    const bool got = SDL_WaitEventTimeout(&event, kHoldWaitMilliseconds) == 1;
    // A window closed or a display lost from outside ends the hold as a close does.
    if (got) x11_errors_.NoteWindowDestroyed(event);
    if (x11_errors_.display_lost() || x11_errors_.window_gone()) return;
    if (!got) continue;
    switch (event.type) {
      case SDL_QUIT: return;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          PresentAll();
        }
        break;
      case SDL_KEYDOWN:
        if (KeyDownAction(KeyOf(event.key.keysym), event.key.keysym.mod).kind == KeyAction::Kind::kToggleFullScreen) {
          ToggleFullScreen();
          break;
        }
        if (!IsModifierKey(event.key.keysym.sym)) return;
        break;
      default: break;
    }
  }
}

void WindowBackEnd::ShowNewerFrame(machine::HostPort& port) {
  if (showing_child_) {
    // The child has ended: the presentation's screen comes back as it was left.
    showing_child_ = false;
    child_bells_sounded_ = 0;
    if (shown_any_) Show(shown_);
  }
  const machine::Frame* frame = port.frames.TakeNewer();
  if (!frame) return;
  if (frame->beep_count > beeps_sounded_) speaker_.Beep(frame->beep_count - beeps_sounded_);
  beeps_sounded_ = frame->beep_count;
  if (!shown_any_ || !picture::LooksTheSame(*frame, shown_)) {
    Show(*frame);
    shown_any_ = true;
    next_present_ = SDL_GetTicks64() + kMinPresentMilliseconds;
  }
}

void WindowBackEnd::ShowChildScreen() {
  if (!showing_child_) {
    showing_child_ = true;
    child_generation_ = ~std::uint64_t{0};
    child_shown_any_ = false;
  }
  const bool cursor_on = ChildCursorOn(SDL_GetTicks64());
  const bool changed = child_.DrawIfChanged(child_generation_, *child_frame_);
  if (changed || cursor_on != child_cursor_on_) {
    child_cursor_on_ = cursor_on;
    child_frame_->cursor_blink_on = cursor_on;
    child_frame_->attribute_blink_on = true;
    // After its first screen the rows where the child's screen changed: a blink is the cursor's.
    const picture::ImageBands bands =
        child_shown_any_ ? picture::ChangedImageBands(*child_frame_, *child_shown_) : picture::ImageBands::Whole();
    machine::CopyFrame(*child_frame_, *child_shown_);
    child_shown_any_ = true;
    Draw(*child_shown_, bands);
  }
  const std::uint32_t bells = child_.bells();
  if (bells > child_bells_sounded_) speaker_.Beep(bells - child_bells_sounded_);
  child_bells_sounded_ = bells;
}

void WindowBackEnd::Handle(const SDL_Event& event, machine::HostPort& port) {
  if (x11_errors_.NoteWindowDestroyed(event)) RequestClose(port);
  switch (event.type) {
    case SDL_QUIT: RequestClose(port); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestClose(port);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        redraw_.store(true, std::memory_order_release);
      }
      break;
    case SDL_KEYDOWN: {
      // SDL gives the text of Alt+letter as the letter alone; the text input that follows its
      // key goes to a child as Meta. Right Alt is AltGr on many layouts and types its own text.
      const std::uint16_t modifiers = event.key.keysym.mod;
      text_with_alt_ = (modifiers & KMOD_LALT) != 0 && (modifiers & (KMOD_CTRL | KMOD_MODE)) == 0;
      const KeyAction action = KeyDownAction(KeyOf(event.key.keysym), event.key.keysym.mod);
      // A child on the window's terminal types its own keys; the full-screen toggle stays ours.
      if (child_.active() && action.kind != KeyAction::Kind::kToggleFullScreen) {
        child_.TypeKey(event.key.keysym.sym, event.key.keysym.mod);
      } else {
        Press(action, port);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      if (child_.active()) {
        child_.TypeText(event.text.text, text_with_alt_);
        text_with_alt_ = false;
        break;
      }
      const TextKeystrokes text = KeystrokesOfText(event.text.text);
      for (int i = 0; i < text.count; ++i) {
        Press({KeyAction::Kind::kKeystroke, text.keystrokes[static_cast<std::size_t>(i)]}, port);
      }
      break;
    }
    default: break;
  }
}

void WindowBackEnd::Press(const KeyAction& action, machine::HostPort& port) {
  if (action.kind == KeyAction::Kind::kToggleFullScreen) {
    ToggleFullScreen();
    return;
  }
  // Between the hand-over and the child's start, and after its end until the display is taken
  // back, keys are nobody's.
  if (close_requested_ || child_running_.load(std::memory_order_acquire)) return;
  if (action.kind == KeyAction::Kind::kHostControl) Act(action.control);
  if (action.kind == KeyAction::Kind::kKeystroke) port.keys.Press(action.keystroke);
  if (action.kind == KeyAction::Kind::kBreak) break_keys_.Press(port);
  if (action.kind == KeyAction::Kind::kPause) port.keys.PressPause();
}

void WindowBackEnd::ShowControlsInTitle() {
  if (host_controls() == nullptr) return;
  const std::string status = host_controls()->Status();
  std::string title = status.empty() ? kTitle : std::string(kTitle) + " - " + status;
  if (title == title_) return;
  title_ = std::move(title);
  SDL_SetWindowTitle(window_, title_.c_str());
}

void WindowBackEnd::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowBackEnd::RequestClose(machine::HostPort& port) {
  if (close_requested_) return;
  close_requested_ = true;
  SDL_HideWindow(window_);
  port.RequestHalt(machine::kBreakExitCode);
  child_.HangUp();
}

void WindowBackEnd::Show(const machine::Frame& frame) {
  // A frame after the one on the screen: the rows where they differ (a fade step changes only
  // the rows that show a colour that changed, often in a few bands far apart).
  const bool after_shown = shown_any_ && &frame != &shown_;
  const picture::ImageBands bands =
      after_shown ? picture::ChangedImageBands(frame, shown_) : picture::ImageBands::Whole();
  if (&frame != &shown_) machine::CopyFrame(frame, shown_);
  Draw(shown_, bands);
}

PixelTarget TargetOf(SDL_Surface* surface) {
  return {static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h};
}

void WindowBackEnd::Draw(const machine::Frame& frame, const picture::ImageBands& bands) {
  on_screen_ = &frame;
  std::array<RowBand, picture::ImageBands::kMaxBands> drawn;
  int count = 0;
  SDL_Surface* surface = draws_into_surface_ ? WindowSurface() : nullptr;
  if (surface && picture_in_window_) {
    std::array<SDL_Rect, picture::ImageBands::kMaxBands> areas;
    for (int i = 0; i < bands.count; ++i) {
      const RowBand band = WindowPicture::DrawInto(TargetOf(surface), frame, bands.bands[static_cast<std::size_t>(i)]);
      if (!band.empty())
        areas[static_cast<std::size_t>(count++)] = {0, band.first, kPictureWidth, band.end - band.first};
    }
    // One put of each band's rows, and one round trip to the X server for them all.
    if (count > 0) UpdateWindowSurface(areas.data(), count);
    return;
  }
  for (int i = 0; i < bands.count; ++i) {
    const RowBand band = picture_.Draw(frame, bands.bands[static_cast<std::size_t>(i)]);
    if (!band.empty()) drawn[static_cast<std::size_t>(count++)] = band;
  }
  Present(drawn.data(), count);
}

SDL_Surface* WindowBackEnd::WindowSurface() {
  // The surface is made anew after a resize; the layout follows its size. A shared image that
  // could not be made anew leaves SDL's surface, which holds nothing of the picture yet.
  const bool shared = x11_surface_.open();
  SDL_Surface* surface = shared ? x11_surface_.Surface() : nullptr;
  const bool shared_lost = shared && surface == nullptr;
  if (surface == nullptr) surface = SDL_GetWindowSurface(window_);
  if (surface && (shared_lost || surface->w != layout_.width() || surface->h != layout_.height())) {
    layout_ = WindowLayout(surface->w, surface->h);
    window_pixels_stale_ = true;
    if (picture_in_window_ && on_screen_) picture_.Draw(*on_screen_);  // it was in the old surface alone
    picture_in_window_ = false;
  }
  return surface;
}

void WindowBackEnd::Present(const RowBand* rows, int count) {
  if (count == 0) return;
  if (!draws_into_surface_) {
    for (int i = 0; i < count; ++i) {
      const SDL_Rect area{0, rows[i].first, kPictureWidth, rows[i].end - rows[i].first};
      SDL_UpdateTexture(texture_, &area,
                        picture_.pixels() + static_cast<std::size_t>(rows[i].first) * WindowPicture::kPitch,
                        WindowPicture::kPitch);
    }
    PresentTexture();
    return;
  }
  SDL_Surface* surface = WindowSurface();
  if (!surface) return;
  if (window_pixels_stale_) {
    PresentAll();  // resized before its event came
    return;
  }
  std::array<SDL_Rect, picture::ImageBands::kMaxBands> areas;
  int written_count = 0;
  for (int i = 0; i < count; ++i) {
    const PixelArea written = picture_.ScaleRows(layout_, TargetOf(surface), rows[i]);
    if (!written.empty())
      areas[static_cast<std::size_t>(written_count++)] = {written.x, written.y, written.w, written.h};
  }
  if (written_count > 0) UpdateWindowSurface(areas.data(), written_count);
}

void WindowBackEnd::UpdateWindowSurface(const SDL_Rect* areas, int count) {
  if (x11_surface_.open()) {
    x11_surface_.Put(areas, count);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, areas, count);
  }
}

void WindowBackEnd::PresentAll() {
  if (!draws_into_surface_) {
    SDL_UpdateTexture(texture_, nullptr, picture_.pixels(), WindowPicture::kPitch);
    PresentTexture();
    return;
  }
  SDL_Surface* surface = WindowSurface();
  if (!surface) return;
  if (!picture_in_window_) picture_.ScaleAll(layout_, TargetOf(surface));
  window_pixels_stale_ = false;
  picture_in_window_ = layout_.one_to_one();
  const SDL_Rect whole{0, 0, surface->w, surface->h};
  UpdateWindowSurface(&whole, 1);
}

void WindowBackEnd::PresentTexture() {
  // Black bars where the window's shape is not 4:3; a picture that fills the window covers
  // every pixel, and clearing first would only double the pixels written.
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (width * kLogicalHeight != height * kLogicalWidth) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void WindowBackEnd::Close() {
  speaker_.Close();
  x11_wait_.Close();
  x11_surface_.Close(x11_errors_.display_lost());
  if (x11_errors_.display_lost()) {
    // SDL's teardown waits for the X server's answers, which will never come; the process is
    // about to end, and takes the rest with it.
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    sdl_started_ = false;
  }
  DestroyDisplay();
  x11_errors_.Sync();
  if (sdl_started_) SDL_Quit();
  sdl_started_ = false;
  x11_errors_.Close();
}

}  // namespace

std::unique_ptr<BackEnd> MakeWindowBackEnd(bool sound) { return std::make_unique<WindowBackEnd>(sound); }

}  // namespace platform::host::display::window
