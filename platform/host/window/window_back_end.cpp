#include "platform/host/window/window_back_end.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/host/pixels/frame_appearance.h"
#include "platform/host/pixels/vga_font.h"
#include "platform/host/pixels/vga_renderer.h"
#include "platform/host/window/sdl_keys.h"

namespace platform::host::window {

namespace {

using pixels::kImageHeight;
using pixels::kImageWidth;

// A VGA monitor shows the 400 scanlines over 3/4 of the width the 720 dots take: each
// scanline 1.35 dots high. The border scales with the picture. The texture already has this
// shape (the renderer repeats rows), so a window of this size shows it without scaling.
constexpr int kLogicalWidth = kImageWidth;
constexpr int kLogicalHeight = (kImageHeight * 135 + 50) / 100;  // 562

// Frames come every 14.3 ms at 70 Hz; waking twice as often shows each one within 7 ms
// without spinning.
constexpr int kEventWaitMilliseconds = 7;

bool DrawsWithSoftwareOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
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

class WindowBackEnd final : public BackEnd {
 public:
  ~WindowBackEnd() override { Close(); }

  bool Open() override;
  void Run(machine::HostPort& port) override;
  void Close() override;

  void HandDisplayToChild() override { child_running_.store(true, std::memory_order_release); }
  void TakeDisplayBack() override {
    child_running_.store(false, std::memory_order_release);
    redraw_.store(true, std::memory_order_release);
  }

 private:
  void Handle(const SDL_Event& event, machine::HostPort& port);
  void Press(const KeyAction& action, machine::HostPort& port);
  void Show(const machine::Frame& frame);
  void CreateWindowAndRenderer();
  bool ClearTexture();
  void Present();
  void RequestClose(machine::HostPort& port);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool sdl_started_ = false;
  bool close_requested_ = false;
  bool shown_any_ = false;
  std::atomic<bool> child_running_{false};
  std::atomic<bool> redraw_{false};
  machine::Frame shown_{};  // the frame on the screen, for skipping frames that look the same
};

void WindowBackEnd::CreateWindowAndRenderer() {
  window_ = SDL_CreateWindow("nocarrier", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kLogicalWidth, kLogicalHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
}

bool WindowBackEnd::Open() {
  try {
    pixels::SharedVgaFont();
  } catch (const pixels::FontUnavailable& error) {
    std::fprintf(stderr, "nocarrier: %s\n", error.what());
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "nocarrier: no window: %s\n", SDL_GetError());
    return false;
  }
  sdl_started_ = true;
  CreateWindowAndRenderer();
  if (renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && DrawsWithSoftwareOpenGl(renderer_)) {
    // An OpenGL without a GPU (llvmpipe under Xvfb or a remote display) costs many times the
    // CPU of SDL's own software renderer drawing straight into the window.
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    CreateWindowAndRenderer();
  }
  if (renderer_) {
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kImageWidth, kLogicalHeight);
  }
  if (!texture_ || !ClearTexture() || SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight) != 0) {
    std::fprintf(stderr, "nocarrier: no window: %s\n", SDL_GetError());
    Close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kImageWidth / 2, kLogicalHeight / 2);
  SDL_StartTextInput();
  Present();
  return true;
}

void WindowBackEnd::Run(machine::HostPort& port) {
  for (;;) {
    // Read before taking the frame: once the program has ended, the frame taken below is its
    // last one.
    const bool ended = port.program_end.ended();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kEventWaitMilliseconds)) {
      do {
        Handle(event, port);
      } while (SDL_PollEvent(&event));
    }
    if (const machine::Frame* frame = port.frames.TakeNewer()) {
      if (!shown_any_ || !pixels::LooksTheSame(*frame, shown_)) {
        Show(*frame);
        shown_any_ = true;
      }
    }
    if (redraw_.exchange(false, std::memory_order_acq_rel)) Present();
    if (ended) return;
  }
}

void WindowBackEnd::Handle(const SDL_Event& event, machine::HostPort& port) {
  switch (event.type) {
    case SDL_QUIT: RequestClose(port); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestClose(port);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        redraw_.store(true, std::memory_order_release);
      }
      break;
    case SDL_KEYDOWN: Press(KeyDownAction(event.key.keysym.sym, event.key.keysym.mod), port); break;
    case SDL_TEXTINPUT: {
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
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // While a child program runs, its keys are typed on its own terminal.
  if (close_requested_ || child_running_.load(std::memory_order_acquire)) return;
  if (action.kind == KeyAction::Kind::kKeystroke) port.keys.Press(action.keystroke);
  if (action.kind == KeyAction::Kind::kBreak) port.keys.PressBreak();
}

void WindowBackEnd::RequestClose(machine::HostPort& port) {
  if (close_requested_) return;
  close_requested_ = true;
  SDL_HideWindow(window_);
  port.RequestHalt(machine::kBreakExitCode);
}

void WindowBackEnd::Show(const machine::Frame& frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  pixels::RenderFrameXrgb8888(frame, static_cast<std::uint8_t*>(pixels), pitch, kLogicalHeight);
  SDL_UnlockTexture(texture_);
  machine::CopyFrame(frame, shown_);
  Present();
}

// Black until the first frame.
bool WindowBackEnd::ClearTexture() {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  std::memset(pixels, 0, static_cast<std::size_t>(pitch) * kLogicalHeight);
  SDL_UnlockTexture(texture_);
  return true;
}

void WindowBackEnd::Present() {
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
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdl_started_) SDL_Quit();
  sdl_started_ = false;
}

}  // namespace

std::unique_ptr<BackEnd> MakeWindowBackEnd() { return std::make_unique<WindowBackEnd>(); }

}  // namespace platform::host::window
